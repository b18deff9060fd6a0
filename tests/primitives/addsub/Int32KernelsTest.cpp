/*
 * Runs the 32-bit integer add and subtract kernels from int32Kernels() and compares their output
 * with int32Expected, scalar by scalar. argsOf picks the scale arguments to try, operandsFor works
 * back from a wanted exact result to operands, and matchesOracle makes one call and reports the
 * first scalar that differs. walkMatches does the same on guarded buffers at chosen byte offsets,
 * with pointers that may share memory, and also looks for stray writes. A table of written-out
 * results closes the file and does not go through the oracle. The random tests seed their
 * generators with constants, so a failure repeats from run to run.
 */
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/primitives/addsub/Int32Functions.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace nrxtest {
namespace {

constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;

// Values where 32-bit arithmetic changes behaviour: both extremes, the neighbourhood of plus and
// minus 2^30 where doubling starts to overflow, and small values of both signs for rounding.
const std::vector<int32_t>& specials() {
  static const std::vector<int32_t> v{kMin,       kMin + 1,    kMin + 2,    -(1 << 30) - 1, -(1 << 30), -(1 << 30) + 1,
                                      -3,         -2,          -1,          0,              1,          2,
                                      3,          (1 << 30) - 1, 1 << 30,   (1 << 30) + 1,  kMax - 2,   kMax - 1,
                                      kMax};
  return v;
}

// The scale arguments a kernel serves: sf 2 to 32, or n 1 to 30.
std::vector<int> argsOf(const IntKernel& k) {
  std::vector<int> v;
  if (k.variant == Variant::kPos) {
    for (int sf = 2; sf <= 32; ++sf) v.push_back(sf);
  } else if (k.variant == Variant::kNeg) {
    for (int n = 1; n <= 30; ++n) v.push_back(n);
  } else {
    // Plain and halving kernels ignore arg, so a single 0 makes the callers' loops run once for
    // them. The list must never be empty, because callers also take an index modulo its size.
    v.push_back(0);
  }
  return v;
}

// Takes int64_t so that a sum or difference of two int32 values arrives here unwrapped.
bool fits(int64_t v) { return v >= kMin && v <= kMax; }

// Operands of the kernel's formula that give the exact result r, or false.
bool operandsFor(const IntKernel& k, int64_t r, int32_t c, int32_t* first, int32_t* second) {
  // For a constant kernel y stays 0, so it passes the range check below and the caller gets a
  // harmless second operand.
  int64_t x = 0;
  int64_t y = 0;
  switch (k.op) {
    case IntOp::kAdd:  // first + second
      // Halving first keeps both operands as small as possible: r = 7 gives x = 3 and y = 4.
      // Taking y as the remainder keeps the sum exact for odd and negative r.
      x = r / 2;
      y = r - x;
      break;
    case IntOp::kSub:  // second - first
      // The operands get opposite signs, which reaches the widest difference: r = 2^32 - 1 gives y
      // = 2^31 - 1 and x = -2^31, both just in range. One more and y no longer fits.
      y = r / 2;
      x = y - r;
      break;
    case IntOp::kAddC:
      x = r - c;
      break;
    case IntOp::kSubC:
      x = r + c;
      break;
    case IntOp::kSubCRev:
      x = c - r;
      break;
  }
  // The outputs are written only on success, so a caller may use x and y only after a true result.
  if (!fits(x) || !fits(y)) return false;
  *first = static_cast<int32_t>(x);
  *second = static_cast<int32_t>(y);
  return true;
}

// Runs k over first (and second) at arg and compares every scalar with
// Oracle A; the destination is a separate buffer, or pSrcDst in place.
::testing::AssertionResult matchesOracle(const IntKernel& k, const std::vector<int32_t>& first,
                                         const std::vector<int32_t>& second, nrx32sc val, int arg) {
  // The vectors hold scalars while a kernel counts elements, so a complex call over 10 scalars has
  // len 5. An odd scalar count would lose its last scalar here.
  const int len = static_cast<int>(first.size()) / k.parts();
  // In place the destination must start with the operand the kernel reads from it: second for two
  // sources, first for a constant. Out of place it starts with a fill value, so a scalar the
  // kernel skips shows up as a mismatch.
  std::vector<int32_t> dst = k.inPlace ? second : std::vector<int32_t>(first.size(), 0x5A5A5A5A);
  if (k.inPlace && !k.twoSources()) dst = first;
  k.call(first.data(), second.data(), dst.data(), len, val, arg);
  // The oracle works from the untouched input vectors, not from dst, which an in-place kernel has
  // overwritten by now.
  const std::vector<int32_t> want = int32Expected(k, first, second, val, k.scaleFactor(arg));
  for (size_t j = 0; j < want.size(); ++j) {
    if (dst[j] != want[j]) {
      return ::testing::AssertionFailure() << k.name << " arg " << arg << " val (" << val.re << ", " << val.im
                                           << "): scalar " << j << " of " << first[j] << " and "
                                           << (second.empty() ? 0 : second[j]) << " gives " << dst[j] << ", want "
                                           << want[j];
    }
  }
  return ::testing::AssertionSuccess();
}

// Specials in all pairs, the operands just inside and outside the range
// that still fits after a shift by n, ties of the rounding and random pairs.
TEST(Int32Kernels, EveryKernelMatchesOracleAOnSpecialBoundaryTieAndRandomOperands) {
  std::mt19937 rng(21);
  const std::vector<int32_t>& sp = specials();
  for (const IntKernel& k : int32Kernels()) {
    SCOPED_TRACE(k.name);
    for (int arg : argsOf(k)) {
      const int32_t sf = k.scaleFactor(arg);
      std::vector<int32_t> extra;
      if (sf < 0) {
        // After a left shift by n a result r fits from -2^(31-n) to 2^(31-n) - 1. For n = 3 the
        // edge is 2^28: 2^28 - 1 becomes 2^31 - 8, 2^28 saturates to the maximum, and -2^28 lands
        // exactly on the minimum.
        const int64_t edge = int64_t{1} << (31 + sf);
        for (int64_t e : {edge, -edge}) {
          for (int64_t d : {-1, 0, 1}) {
            if (fits(e + d)) extra.push_back(static_cast<int32_t>(e + d));
          }
        }
      }
      // Constants that reach every loop set: odd, even, the extremes, both
      // signs; with complex kernels the two parts differ.
      std::vector<int32_t> constants{0, 1, -1, 2, -2, 7, -8, kMin, kMax, kMin + 1, kMax - 1, 1 << 30};
      for (int i = 0; i < 4; ++i) constants.push_back(static_cast<int32_t>(rng()));
      // Two-source kernels take no constant, so one pass is enough. The four random draws above
      // still happen, which keeps the generator's sequence independent of this choice.
      if (k.twoSources()) constants = {0};
      for (size_t ci = 0; ci < constants.size(); ++ci) {
        // The imaginary part comes from five places further on, wrapping round the list. The first
        // pass, for instance, pairs re = 0 with im = 7.
        const nrx32sc val{constants[ci], constants[(ci + 5) % constants.size()]};
        std::vector<int32_t> first;
        std::vector<int32_t> second;
        // Keeps first and second the same length, so index j names one operand pair in both.
        auto add = [&](int32_t x, int32_t y) {
          first.push_back(x);
          second.push_back(y);
        };
        if (k.twoSources()) {
          for (int32_t x : sp) {
            for (int32_t y : sp) add(x, y);
          }
          for (int32_t e : extra) {
            // Each edge value is used on both sides, because subtraction is not symmetric: second
            // - first reaches the positive edge with one order and the negative edge with the
            // other.
            for (int32_t s : {0, 1, -1, 2, -2, kMin, kMax}) {
              add(e, s);
              add(s, e);
            }
          }
        } else {
          for (int32_t x : sp) add(x, 0);
          for (int32_t e : extra) add(e, 0);
          // r itself at the shift's edge.
          for (int64_t r : {int64_t{1} << (31 + (sf < 0 ? sf : -31)), -(int64_t{1} << (31 + (sf < 0 ? sf : -31)))}) {
            // With sf = -3 this visits r around 2^28 and -2^28. With sf of 0 or more the shift
            // count is 31 - 31 = 0, so r only runs from -2 to 2.
            for (int64_t d : {-1, 0, 1}) {
              int32_t x;
              int32_t y;
              // Solves for the vector operand so that the result including the constant sits on
              // the edge. A large constant can put that operand outside int32, and then the case
              // is dropped.
              if (operandsFor(k, r + d, val.re, &x, &y)) add(x, 0);
            }
          }
        }
        // Ties r = (2m + 1) * 2^(sf - 1) and their neighbours.
        if (sf >= 1) {
          // Even i picks m from -32 to 31, so r stays near zero on both sides. Odd i moves m close
          // below 2^(31-sf), which brings r near 2^31 for small sf.
          for (int i = 0; i < 24; ++i) {
            const int64_t m = static_cast<int64_t>(rng() % 64) - 32 + (i & 1 ? (int64_t{1} << (32 - sf)) / 2 - 40 : 0);
            // With sf = 2 and m = 1 this is r = 6. Then 6 / 4 = 1.5 is a tie and goes to the even
            // 2, while the neighbours 5 and 7 are no ties and give 1 and 2.
            const int64_t r = (2 * m + 1) * (int64_t{1} << (sf - 1));
            for (int64_t d : {-1, 0, 1}) {
              int32_t x;
              int32_t y;
              // For scale factors near 32 many r are larger than two int32 operands can produce,
              // so operandsFor filters them out.
              if (operandsFor(k, r + d, val.re, &x, &y)) add(x, y);
            }
          }
        }
        for (int i = 0; i < 64; ++i) add(static_cast<int32_t>(rng()), static_cast<int32_t>(rng()));
        // Completes the last complex element. Otherwise the element count, which is the scalar
        // count divided by 2, would leave one scalar out of the call.
        if (k.complex && first.size() % 2) add(0, 0);
        if (!k.twoSources()) second.assign(first.size(), 0);
        ASSERT_TRUE(matchesOracle(k, first, k.twoSources() ? second : std::vector<int32_t>{}, val, arg));
      }
    }
  }
}

TEST(Int32Kernels, EveryKernelMatchesOracleAOnOneHundredThousandRandomPairs) {
  std::mt19937 rng(22);
  for (const IntKernel& k : int32Kernels()) {
    SCOPED_TRACE(k.name);
    const std::vector<int> args = argsOf(k);
    // 100 blocks of 1000 scalars make the hundred thousand. A complex kernel sees each block as
    // 500 elements, and a block has one constant and one scale argument drawn at random.
    for (int block = 0; block < 100; ++block) {
      std::vector<int32_t> first(1000);
      std::vector<int32_t> second;
      for (int32_t& x : first) x = static_cast<int32_t>(rng());
      if (k.twoSources()) {
        second.resize(1000);
        for (int32_t& y : second) y = static_cast<int32_t>(rng());
      }
      const nrx32sc val{static_cast<int32_t>(rng()), static_cast<int32_t>(rng())};
      ASSERT_TRUE(matchesOracle(k, first, second, val, args[rng() % args.size()]));
    }
  }
}

// ---- The walks -----------------------------------------------------------

struct WalkCase {
  // Byte offsets, not element offsets, for the buffers behind pSrc1, pSrc2 and pDst. Values that
  // are not multiples of 4 give int32 pointers without natural alignment.
  size_t oa;
  size_t ob;
  size_t od;
};

// Guarded operands at byte offsets: the result, the guards, the bytes past
// len and the sources must all hold.
::testing::AssertionResult walkMatches(const IntKernel& k, size_t len, WalkCase off, int arg, std::mt19937& rng,
                                       int alias) {
  const size_t scalars = len * static_cast<size_t>(k.parts());
  // Two spare words follow the data. They stay at the sentinel value, which reveals a write just
  // past len, and the first of them serves as real input when the sources overlap.
  const size_t cap = scalars + 2;
  GuardedBytes a(cap * 4, off.oa);
  GuardedBytes b(cap * 4, off.ob);
  GuardedBytes d(cap * 4, off.od);
  const std::vector<int32_t>& sp = specials();
  std::vector<int32_t> x(scalars);
  std::vector<int32_t> y(scalars);
  for (size_t j = 0; j < scalars; ++j) {
    // About half of the operands are special values, so saturation also occurs at arbitrary
    // positions and not only among random numbers.
    x[j] = rng() & 1 ? sp[rng() % sp.size()] : static_cast<int32_t>(rng());
    y[j] = rng() & 1 ? sp[rng() % sp.size()] : static_cast<int32_t>(rng());
  }
  // len 0 has no data to place (and memcpy no null pointer to take).
  if (scalars > 0) {
    std::memcpy(a.data(), x.data(), scalars * 4);
    std::memcpy(b.data(), y.data(), scalars * 4);
    // The destination gets y because an in-place kernel reads its operand there. For other kernels
    // these are old contents that the call must replace.
    std::memcpy(d.data(), y.data(), scalars * 4);
  }
  const nrx32sc val{sp[rng() % sp.size()], static_cast<int32_t>(rng())};
  const int32_t* pa = reinterpret_cast<const int32_t*>(a.data());
  const int32_t* pb = reinterpret_cast<const int32_t*>(b.data());
  int32_t* pd = reinterpret_cast<int32_t*>(d.data());
  GuardedBytes* written = &d;
  std::vector<int32_t> first = x;
  std::vector<int32_t> second = y;
  // alias 1: pDst is a source (pSrc1 or pSrc); 2: pDst is pSrc2; 3: the
  // two sources overlap, pSrc2 = pSrc1 + 1.
  if (alias == 1) {
    pd = reinterpret_cast<int32_t*>(a.data());
    written = &a;
  } else if (alias == 2) {
    pd = reinterpret_cast<int32_t*>(b.data());
    written = &b;
  } else if (alias == 3) {
    // pSrc2 reads one element further into pSrc1's buffer, up to the first
    // sentinel word.
    pb = pa + 1;
    second.resize(scalars);
    // The oracle needs what the kernel will really read: x shifted by one scalar, with the
    // sentinel word as the last one. An update of y alone would not show that.
    if (scalars > 0) std::memcpy(second.data(), a.data() + 4, scalars * 4);
  }
  // An in-place constant kernel works on d, which was loaded with y, so y and not x is its input.
  if (k.inPlace && !k.twoSources()) first = y;
  k.call(pa, pb, pd, static_cast<int>(len), val, arg);
  const std::vector<int32_t> want =
      int32Expected(k, first, k.twoSources() ? second : std::vector<int32_t>{}, val, k.scaleFactor(arg));
  for (size_t j = 0; j < scalars; ++j) {
    int32_t got;
    // pd may sit at any byte offset, so the result is copied out instead of being read through a
    // misaligned int32_t pointer.
    std::memcpy(&got, reinterpret_cast<const uint8_t*>(pd) + 4 * j, 4);
    if (got != want[j]) {
      return ::testing::AssertionFailure() << "len " << len << " offsets " << off.oa << "/" << off.ob << "/"
                                           << off.od << " alias " << alias << " arg " << arg << ": scalar " << j
                                           << " is " << got << ", want " << want[j];
    }
  }
  // The sources are scanned as well as the destination, so a write that goes to the wrong buffer
  // beyond the data is caught too.
  for (GuardedBytes* g : {&a, &b, &d}) {
    ::testing::AssertionResult r = g->guardsIntact();
    if (!r) return r << " at len " << len;
    for (size_t i = scalars * 4; i < g->bytes(); ++i) {
      if (g->data()[i] != GuardedBytes::kSentinel) {
        return ::testing::AssertionFailure() << "byte " << i << " past len " << len << " written";
      }
    }
  }
  // With alias 1 the first source is the destination and is expected to change, so this comparison
  // applies only to the other cases.
  if (written != &a && scalars > 0 && std::memcmp(a.data(), x.data(), scalars * 4) != 0) {
    return ::testing::AssertionFailure() << "pSrc changed at len " << len;
  }
  return ::testing::AssertionSuccess();
}

TEST(Int32Kernels, EveryLengthOffsetAndAliasingGivesTheSameElements) {
  std::mt19937 rng(23);
  std::vector<size_t> lengths;
  // Length 0 must write nothing, and 1 to 24 plus 32 to 47 take in every remainder modulo 16, both
  // for short vectors and for longer ones.
  for (size_t n = 0; n <= 24; ++n) lengths.push_back(n);
  for (size_t n = 32; n < 48; ++n) lengths.push_back(n);
  std::vector<WalkCase> offsets;
  // One pointer moves through 16 byte offsets while the other two stay at multiples of 4.
  for (size_t o = 0; o < 16; ++o) {
    offsets.push_back({0, 0, o});
    offsets.push_back({o, 8, 4});
    offsets.push_back({12, o, 0});
  }
  // In these two cases none of the three offsets is a multiple of 4, so no pointer is aligned to
  // its element.
  offsets.push_back({5, 10, 7});
  offsets.push_back({3, 1, 13});
  for (const IntKernel& k : int32Kernels()) {
    SCOPED_TRACE(k.name);
    const std::vector<int> args = argsOf(k);
    std::vector<int> aliases{0};
    if (!k.inPlace) aliases.push_back(1);
    if (k.twoSources() && !k.inPlace) {
      aliases.push_back(2);
      // The overlap shifts pSrc2 by one int32, which would be half an element for a complex
      // kernel.
      if (!k.complex) aliases.push_back(3);
    }
    size_t turn = 0;
    for (size_t len : lengths) {
      for (const WalkCase& off : offsets) {
        for (int alias : aliases) {
          // Taking the next argument on each call spreads the scale arguments over the walk
          // without multiplying its length. A kernel gets at least 41 * 50 = 2050 calls, so its 30
          // or 31 arguments all come up many times.
          const int arg = args[turn++ % args.size()];
          ASSERT_TRUE(walkMatches(k, len, off, arg, rng, alias));
        }
      }
    }
  }
}

// ---- The edge lines ------------------------------------------------------

struct Edge {
  const char* kernel;
  int arg;
  nrx32sc val;
  std::vector<int32_t> first;  // pSrc1, pSrc or the in-place vector
  std::vector<int32_t> second; // pSrc2 (two sources)
  std::vector<int32_t> want;
};

TEST(Int32Kernels, TheEdgeLinesHold) {
  const nrx32sc none{0, 0};
  // Each row can be checked by hand. Subtraction is second - first, so 0 - kMin = 2^31 saturates
  // to kMax. Halving kMax + (kMax - 1) = 2^32 - 3 gives 2^31 - 1.5, a tie that goes to the even
  // kMax - 1. With scale factor 32, kMax + 1 = 2^31 is exactly one half and gives 0, while kMax +
  // 2 gives 1.
  const Edge edges[] = {
      // Saturating and halving.
      {"ownsSub_32s", 0, none, {kMin, 1, 0, 5}, {0, kMin, kMax, 5}, {kMax, kMin, kMax, 0}},
      {"ownsAdd_32s", 0, none, {kMax, kMin, kMax}, {1, -1, kMin}, {kMax, kMin, -1}},
      {"ownsSubC_32s", 0, {kMin, 0}, {0, -1, kMin, -2}, {}, {kMax, kMax, 0, kMax - 1}},
      {"ownsSubCRev_32s", 0, {kMin, 0}, {1, -1}, {}, {kMin, -kMax}},
      {"ownsSub_32s_1Sfs", 0, none, {kMin, kMax, 0, 0, 0, 0, 1}, {kMax, kMin, 3, 1, -1, -3, 0}, {kMax, kMin, 2, 0, 0, -2, 0}},
      {"ownsAdd_32s_1Sfs", 0, none, {kMax, kMin, kMax, kMax}, {kMax, kMin, kMin, kMax - 1}, {kMax, kMin, 0, kMax - 1}},
      {"ownsAddC_32s_1Sfs", 0, {1, 0}, {0, 1, 2, -2, kMax}, {}, {0, 1, 2, 0, 1 << 30}},
      {"ownsAddC_32s_1Sfs", 0, {2, 0}, {1, 3}, {}, {2, 2}},
      {"ownsSubC_32s_1Sfs", 0, {kMin, 0}, {kMax, kMax - 1, 0}, {}, {kMax, kMax, 1 << 30}},
      {"ownsSubCRev_32s_1Sfs", 0, {kMax, 0}, {kMin, kMin + 1}, {}, {kMax, kMax}},
      {"ownsAddC_32sc", 0, {kMax, kMin}, {1, 1}, {}, {kMax, kMin + 1}},
      {"ownsSubC_32sc_1Sfs", 0, {kMin, 1}, {kMax, 2}, {}, {kMax, 0}},
      // Rounding.
      {"ownsAdd_32s_PosSfs", 2, none, {3, 5, 1, -3, -5, kMax, kMin, kMax}, {3, 5, 1, -3, -5, kMax, kMin, kMin},
       {2, 2, 0, -2, -2, 1 << 30, -(1 << 30), 0}},
      {"ownsAdd_32s_PosSfs", 31, none, {kMax, kMax, kMin}, {kMax, 1, 0}, {2, 1, -1}},
      {"ownsAdd_32s_PosSfs", 32, none, {kMax, kMax, kMax, kMin, kMin, kMin}, {1, 2, kMax, 0, -1, kMin},
       {0, 1, 1, 0, -1, -1}},
      {"ownsSub_32s_PosSfs", 2, none, {kMin, kMax}, {kMax, kMin}, {1 << 30, -(1 << 30)}},
      {"ownsSub_32s_PosSfs", 31, none, {kMin, kMax}, {kMax, kMin}, {2, -2}},
      {"ownsSub_32s_PosSfs", 32, none, {kMin, kMax}, {kMax, kMin}, {1, -1}},
      {"ownsSub_32s_PosSfs", 2, none, {0, 0, 0, 0, 0, 2}, {6, 10, -6, 2, -2, 0}, {2, 2, -2, 0, 0, 0}},
      {"ownsSubC_32s_PosSfs", 2, {kMin, 0}, {kMax, 0, kMin}, {}, {1 << 30, 1 << 29, 0}},
      {"ownsSubC_32s_PosSfs", 32, {kMin, 0}, {kMax, 0, 1, kMin}, {}, {1, 0, 1, 0}},
      {"ownsSubCRev_32s_PosSfs", 2, {kMin, 0}, {kMax}, {}, {-(1 << 30)}},
      {"ownsSubCRev_32s_PosSfs", 32, {kMin, 0}, {kMax, 1, 0}, {}, {-1, -1, 0}},
      {"ownsAddC_32s_I_PosSfs", 2, {1, 0}, {0, 1, 2, 3, 4, 5}, {}, {0, 0, 1, 1, 1, 2}},
      {"ownsAddC_32sc_PosSfs", 2, {4, -4}, {0, 0}, {}, {1, -1}},
      {"ownsSubCRev_32sc_PosSfs", 2, {6, -6}, {0, 0, 1, 1, -2, 2}, {}, {2, -2, 1, -2, 2, -2}},
      {"ownsSubC_32sc_PosSfs", 32, {kMin, kMax}, {kMax, kMin}, {}, {1, -1}},
      // Left shifts.
      {"ownsAdd_32s_NegSfs", 30, none, {1, 2, -2, -3, 0}, {0, 0, 0, 0, 0}, {1 << 30, kMax, kMin, kMin, 0}},
      {"ownsAdd_32s_NegSfs", 1, none, {(1 << 30) - 1, 1 << 30, -(1 << 30), kMax, kMin}, {0, 0, 0, 1, kMin},
       {kMax - 1, kMax, kMin, kMax, kMin}},
      {"ownsSub_32s_NegSfs", 1, none, {1, kMin}, {kMin, 0}, {kMin, kMax}},
      {"ownsSubC_32s_NegSfs", 1, {kMin, 0}, {0}, {}, {kMax}},
      {"ownsSubC_32s_NegSfs", 1, {kMax, 0}, {-2}, {}, {kMin}},
      {"ownsSubC_32s_NegSfs", 3, {0, 0}, {1, -1, 1 << 28, -(1 << 28), (1 << 28) + 1}, {}, {8, -8, kMax, kMin, kMax}},
      {"ownsSubCRev_32s_I_NegSfs", 1, {0, 0}, {kMin}, {}, {kMax}},
      {"ownsSubCRev_32s_I_NegSfs", 1, {-1, 0}, {kMax}, {}, {kMin}},
      {"ownsAddC_32sc_NegSfs", 1, {1, -1}, {1 << 30, -(1 << 30)}, {}, {kMax, kMin}},
  };
  for (const Edge& e : edges) {
    const IntKernel& k = int32Kernel(e.kernel);
    SCOPED_TRACE(::testing::Message() << e.kernel << " arg " << e.arg);
    std::vector<int32_t> dst = k.inPlace && !k.twoSources() ? e.first : std::vector<int32_t>(e.first.size());
    if (k.inPlace && k.twoSources()) dst = e.second;
    k.call(e.first.data(), e.second.data(), dst.data(), static_cast<int>(e.first.size()) / k.parts(), e.val, e.arg);
    EXPECT_EQ(dst, e.want);
    // Every length of the same inputs repeated gives the same elements.
    std::vector<int32_t> first;
    std::vector<int32_t> second;
    std::vector<int32_t> want;
    // Nine copies of a row put each value at nine different indices, so a row of 7 scalars becomes
    // a vector of 63. Whole rows are appended, so complex pairs stay together.
    for (int rep = 0; rep < 9; ++rep) {
      first.insert(first.end(), e.first.begin(), e.first.end());
      second.insert(second.end(), e.second.begin(), e.second.end());
      want.insert(want.end(), e.want.begin(), e.want.end());
    }
    // dst holds the results of the first call by now, so an in-place kernel needs fresh input.
    dst = k.inPlace && !k.twoSources() ? first : std::vector<int32_t>(first.size());
    k.call(first.data(), second.data(), dst.data(), static_cast<int>(first.size()) / k.parts(), e.val, e.arg);
    EXPECT_EQ(dst, want) << "repeated";
  }
}

}  // namespace
}  // namespace nrxtest
