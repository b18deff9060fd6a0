// The power spectra against an element-by-element reference: double or
// single products with contraction off, exact int64_t sums with the
// truncating shift and saturation, and the conversion of the exact sum
// rounded by hand in each rounding mode.
#include <gtest/gtest.h>
#include <nrx.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace {

using nrxtest::GuardedBuffer;

// ---- References -------------------------------------------------------------------

template <typename T>
T powerRef(T re, T im) {
  // T comes from the arguments, so the caller chooses the precision by casting. Each square is
  // rounded to T before the addition, as in code without fused operations.
  const T a = re * re;
  const T b = im * im;
  return a + b;
}

// Widened because two parts of -32768 sum to 2^31, one more than a signed 32-bit integer can hold.
int64_t exactSum(int16_t re, int16_t im) { return int64_t{re} * re + int64_t{im} * im; }

int16_t sfsRef(int64_t s, int scaleFactor) {
  int64_t v;
  if (scaleFactor >= 0) {
    // The sum is at most 2^31, so a shift of 31 can still leave 1 but 32 leaves nothing. The
    // cutoff also keeps large factors away from the shift operator, where they would be undefined.
    v = scaleFactor >= 32 ? 0 : s / (int64_t{1} << scaleFactor);  // s >= 0: division truncates as floor
  } else {
    const int64_t k = -static_cast<int64_t>(scaleFactor);
    // Any nonzero sum times 2^15 already saturates, so the cap at 20 changes no result, and 2^31 *
    // 2^20 stays within int64_t.
    v = s * (int64_t{1} << (k < 20 ? k : 20));
  }
  // Only the upper limit is needed, as a sum of squares is never negative.
  return static_cast<int16_t>(v > 32767 ? 32767 : v);
}

// s in [0, 2^31] to float under an MXCSR rounding field (0 nearest, 1
// down, 2 up, 3 toward zero), rounded by integer arithmetic.
float toFloatRef(int64_t s, uint32_t rc) {
  uint64_t q = static_cast<uint64_t>(s);
  int e = 0;
  while ((q >> e) >= (uint64_t{1} << 24)) ++e;
  // Integers below 2^24 are exact in float. Returning here also keeps the shift by e - 1 below
  // from being negative.
  if (e == 0) return static_cast<float>(q);
  const uint64_t r = q & ((uint64_t{1} << e) - 1), half = uint64_t{1} << (e - 1);
  q >>= e;
  // Ties go to the even q in nearest mode. 4097^2 = 16785409 gives e = 1, q = 8392704 and r = half
  // = 1; q is even, so it stays and the result is 16785408, while rounding up gives 16785410.
  // Modes 1 and 3 both just drop r, as s is not negative.
  if ((rc == 0 && (r > half || (r == half && (q & 1)))) || (rc == 2 && r != 0)) ++q;
  // Rounding up can carry q to 2^24, which is still exact in float, and ldexp only moves the
  // exponent. The result therefore does not depend on the current rounding mode.
  return std::ldexp(static_cast<float>(q), e);
}

// ---- The forms ---------------------------------------------------------------------

enum class Form { k64fc, k64f, k32fc, k32f, k16scSfs, k16sSfs, k16sc32f, k16s32f };
const Form kAllForms[] = {Form::k64fc,    Form::k64f,    Form::k32fc,    Form::k32f,
                          Form::k16scSfs, Form::k16sSfs, Form::k16sc32f, Form::k16s32f};

std::string nameOf(Form f) {
  // Indexed by the enumerator's value, so the order must match Form.
  static const char* names[] = {"64fc", "64f", "32fc", "32f", "16sc_Sfs", "16s_Sfs", "16sc32f", "16s32f"};
  return names[static_cast<int>(f)];
}
// Split forms take the real and imaginary parts from two arrays; the others read them interleaved
// from one.
bool isSplit(Form f) { return f == Form::k64f || f == Form::k32f || f == Form::k16sSfs || f == Form::k16s32f; }
// This helper and the two below compare enumerators by order: double sources, then float, then
// 16-bit. A form added out of that order would get wrong sizes.
bool is16(Form f) { return f >= Form::k16scSfs; }
// Size of one real or imaginary part, so an interleaved element takes twice as much.
size_t partBytes(Form f) { return f <= Form::k64f ? 8 : f <= Form::k32f ? 4 : 2; }
size_t outBytes(Form f) { return f <= Form::k64f ? 8 : (f == Form::k16scSfs || f == Form::k16sSfs) ? 2 : 4; }

// Where the destination lies: in its own buffer, on the first source, or on the imaginary source
// of a split form.
enum class Alias { kNone, kSrc, kIm };

// One call on guarded bytes: the source parts given as doubles (exact for
// every element type), the result as doubles.
struct Result {
  nrxStatus status;
  // Filled whatever the status is, so the status has to be checked before these values mean
  // anything.
  std::vector<double> out;
};

template <typename T>
void put(uint8_t* p, size_t i, double v) {
  const T t = static_cast<T>(v);
  // Copying bytes avoids reading or writing a T through a pointer to raw bytes.
  std::memcpy(p + i * sizeof(T), &t, sizeof(T));
}
template <typename T>
double get(const uint8_t* p, size_t i) {
  T t;
  std::memcpy(&t, p + i * sizeof(T), sizeof(T));
  return static_cast<double>(t);
}

// Here i counts parts, not complex elements; interleaved callers pass 2i and 2i + 1.
void putPart(Form f, uint8_t* p, size_t i, double v) {
  if (partBytes(f) == 8) {
    put<double>(p, i, v);
  } else if (partBytes(f) == 4) {
    put<float>(p, i, v);
  } else {
    put<int16_t>(p, i, v);
  }
}

// Each output type converts to double exactly, so comparing doubles loses nothing.
double getOut(Form f, const uint8_t* p, size_t i) {
  if (outBytes(f) == 8) return get<double>(p, i);
  if (outBytes(f) == 2) return get<int16_t>(p, i);
  return get<float>(p, i);
}

// One untyped signature lets the tests loop over all forms. b is ignored by the interleaved forms,
// and sf by those without a scale factor.
nrxStatus call(Form f, const void* a, const void* b, void* d, int len, int sf) {
  switch (f) {
    case Form::k64fc:
      return nrxsPowerSpectr_64fc(static_cast<const nrx64fc*>(a), static_cast<double*>(d), len);
    case Form::k64f:
      return nrxsPowerSpectr_64f(static_cast<const double*>(a), static_cast<const double*>(b), static_cast<double*>(d),
                                 len);
    case Form::k32fc:
      return nrxsPowerSpectr_32fc(static_cast<const nrx32fc*>(a), static_cast<float*>(d), len);
    case Form::k32f:
      return nrxsPowerSpectr_32f(static_cast<const float*>(a), static_cast<const float*>(b), static_cast<float*>(d),
                                 len);
    case Form::k16scSfs:
      return nrxsPowerSpectr_16sc_Sfs(static_cast<const nrx16sc*>(a), static_cast<int16_t*>(d), len, sf);
    case Form::k16sSfs:
      return nrxsPowerSpectr_16s_Sfs(static_cast<const int16_t*>(a), static_cast<const int16_t*>(b),
                                     static_cast<int16_t*>(d), len, sf);
    case Form::k16sc32f:
      return nrxsPowerSpectr_16sc32f(static_cast<const nrx16sc*>(a), static_cast<float*>(d), len);
    case Form::k16s32f:
      // This form is called after the switch, so every path ends in a return.
      break;
  }
  return nrxsPowerSpectr_16s32f(static_cast<const int16_t*>(a), static_cast<const int16_t*>(b), static_cast<float*>(d),
                                len);
}

struct Placement {
  // Byte offsets within the separate buffers; dst has no effect on an aliased call, which writes
  // at the offset of its source.
  size_t src = 0, im = 0, dst = 0;
  Alias alias = Alias::kNone;
};

Result run(Form f, const std::vector<double>& re, const std::vector<double>& im, int sf, Placement p = {}) {
  const size_t n = re.size();
  const size_t pb = partBytes(f);
  // The first buffer holds n parts for a split form and 2n for an interleaved one. b is filled
  // only for split forms but always exists, which keeps the later checks uniform.
  nrxtest::GuardedBytes a((isSplit(f) ? 1 : 2) * n * pb, p.src), b(n * pb, p.im), d(n * outBytes(f), p.dst);
  for (size_t i = 0; i < n; ++i) {
    if (isSplit(f)) {
      putPart(f, a.data(), i, re[i]);
      putPart(f, b.data(), i, im[i]);
    } else {
      putPart(f, a.data(), 2 * i, re[i]);
      putPart(f, a.data(), 2 * i + 1, im[i]);
    }
  }
  // Taken after the data is in place, so that any later difference comes from the call.
  const std::vector<uint8_t> a0 = a.snapshot(), b0 = b.snapshot();
  // An aliased destination needs n outputs to fit in that source: 16sc32f writes 4 bytes over 4,
  // but 16s32f would write 4 over 2.
  uint8_t* dst = p.alias == Alias::kSrc ? a.data() : p.alias == Alias::kIm ? b.data() : d.data();
  Result r;
  r.status = call(f, a.data(), isSplit(f) ? b.data() : nullptr, dst, static_cast<int>(n), sf);
  for (size_t i = 0; i < n; ++i) r.out.push_back(getOut(f, dst, i));
  EXPECT_TRUE(d.guardsIntact() && a.guardsIntact() && b.guardsIntact());
  // With aliasing a source is overwritten on purpose, so the comparison applies only to separate
  // buffers.
  if (p.alias == Alias::kNone) {
    EXPECT_TRUE(a.unchangedSince(a0));
    EXPECT_TRUE(b.unchangedSince(b0));
  }
  return r;
}

// rc matters only to the forms that convert a 16-bit sum to float; its default is rounding to
// nearest.
double reference(Form f, double re, double im, int sf, uint32_t rc = 0) {
  if (partBytes(f) == 8) return powerRef(re, im);
  if (partBytes(f) == 4) return powerRef(static_cast<float>(re), static_cast<float>(im));
  const int64_t s = exactSum(static_cast<int16_t>(re), static_cast<int16_t>(im));
  if (outBytes(f) == 2) return sfsRef(s, sf);
  return toFloatRef(s, rc);
}

// NaN differs from itself and needs its own case. Zeros of either sign compare equal here, so the
// sign of zero is tested separately.
bool sameValue(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void randomData(Form f, size_t n, uint32_t seed, std::vector<double>* re, std::vector<double>* im) {
  std::mt19937 gen(seed);
  re->resize(n);
  im->resize(n);
  for (size_t i = 0; i < n; ++i) {
    if (is16(f)) {
      const int16_t extremes[] = {-32768, 32767, 0, -1, 1};
      auto one = [&]() -> double {
        // About one part in five is an extreme; the others span the full 16-bit range.
        return gen() % 5 == 0 ? extremes[gen() % 5] : static_cast<int16_t>(gen() & 0xFFFF);
      };
      (*re)[i] = one();
      (*im)[i] = one();
    } else {
      // Drawn as float even for the double forms, so putPart stores each value exactly.
      std::uniform_real_distribution<float> dist(-1e3f, 1e3f);
      (*re)[i] = dist(gen);
      (*im)[i] = dist(gen);
    }
  }
}

// ---- Tests ---------------------------------------------------------------------------

TEST(PowerSpectra, StatusesComeBeforeAnyWrite) {
  for (Form f : kAllForms) {
    SCOPED_TRACE(nameOf(f));
    nrxtest::GuardedBytes a(64, 0), b(64, 0), d(64, 0);
    for (int len : {0, -1, INT_MIN}) {
      EXPECT_EQ(call(f, a.data(), b.data(), d.data(), len, 0), nrxStatusBadLength) << len;
    }
    // With length 0 both errors apply, and the null pointer must be the one reported.
    for (int len : {0, 5}) {
      EXPECT_EQ(call(f, nullptr, b.data(), d.data(), len, 0), nrxStatusNullPointer);
      EXPECT_EQ(call(f, a.data(), b.data(), nullptr, len, 0), nrxStatusNullPointer);
      // For interleaved forms call does not pass b on, so a null there is no error.
      if (isSplit(f)) {
        EXPECT_EQ(call(f, a.data(), nullptr, d.data(), len, 0), nrxStatusNullPointer);
      }
    }
    EXPECT_TRUE(d.untouched());
  }
}

TEST(PowerSpectra, EqualTheElementReferenceAtEveryLengthAndPlacement) {
  // The factors gather where results change: 1 * 2^14 fits in 16 bits but 1 * 2^15 does not, and a
  // sum of 2^31 gives 1 at factor 31 and 0 at 32.
  const int factors[] = {INT_MIN, -100, -17, -15, -14, -9, -1, 0, 1, 3, 15, 16, 17, 31, 32, 100, INT_MAX};
  for (Form f : kAllForms) {
    SCOPED_TRACE(nameOf(f));
    const std::vector<size_t> lens =
        is16(f) ? std::vector<size_t>{1, 15, 16, 17, 33, 2051} : std::vector<size_t>{1, 7, 8, 9, 17, 2051};
    // Every element at its natural alignment, on and off 16-byte boundaries.
    auto offsetsFor = [](size_t bytes) {
      return bytes == 2   ? std::vector<size_t>{0, 2, 6, 12}
             : bytes == 8 ? std::vector<size_t>{0, 8}
                          : std::vector<size_t>{0, 4, 8, 12};
    };
    const std::vector<size_t> offsets = offsetsFor(partBytes(f));
    const std::vector<size_t> dstOffsets = offsetsFor(outBytes(f));
    for (size_t n : lens) {
      std::vector<double> re, im;
      randomData(f, n, static_cast<uint32_t>(n * 7 + static_cast<int>(f)), &re, &im);
      for (int sf : factors) {
        // Forms without a scale factor would only repeat the same call, so they run once, at 0.
        if (outBytes(f) != 2 && sf != 0) continue;
        for (size_t i1 = 0; i1 < offsets.size(); ++i1) {
          for (size_t i2 = 0; i2 < dstOffsets.size(); ++i2) {
            const size_t os = offsets[i1], od = dstOffsets[i2];
            // The imaginary source's offset is derived from the other two indices, so it varies
            // without another loop: with four offsets, i1 = 3 and i2 = 2 select offset 2.
            const Placement p{os, offsets[(i1 + i2 + 1) % offsets.size()], od};
            const Result r = run(f, re, im, sf, p);
            ASSERT_EQ(r.status, nrxStatusOk);
            for (size_t i = 0; i < n; ++i) {
              ASSERT_TRUE(sameValue(r.out[i], reference(f, re[i], im[i], sf)))
                  << "len " << n << " factor " << sf << " offsets " << os << "/" << od << " element " << i << ": "
                  << r.out[i] << " for (" << re[i] << ", " << im[i] << ")";
            }
          }
        }
      }
    }
  }
}

TEST(PowerSpectra, SixteenBitEdgeCases) {
  struct Row {
    int16_t re, im;
    // All these factors must give the same result for the row's operands.
    std::vector<int> factors;
    int16_t want;
  };
  // In the first rows the sum is 2^31: shifted by 16 it is 32768 and saturates, by 17 it is 16384.
  // For (2, 3), 13 / 8 truncates to 1.
  const Row rows[] = {
      {-32768, -32768, {0, 1, 5, 15, 16}, 32767},
      {-32768, -32768, {17}, 16384},
      {-32768, -32768, {31}, 1},
      {-32768, -32768, {32, 33, 100, INT_MAX}, 0},
      {32767, 32767, {16}, 32766},
      {32767, 32767, {17}, 16383},
      {2, 3, {3}, 1},
      {1, 2, {3}, 0},
      {1, 0, {-14}, 16384},
      {1, 0, {-15}, 32767},
      {1, 1, {-14}, 32767},
      {0, 0, {INT_MIN, -100, -15, -14, -1, 0, 5, 32, INT_MAX}, 0},
      {5, -7, {-15, -16, -31, -32, -100, INT_MIN}, 32767},
      {-32768, 1, {INT_MAX}, 0},
  };
  for (Form f : {Form::k16scSfs, Form::k16sSfs}) {
    for (const Row& row : rows) {
      for (int sf : row.factors) {
        // 33 equal elements: the block loop and the remainder alike.
        const Result r = run(f, std::vector<double>(33, row.re), std::vector<double>(33, row.im), sf, {2, 4, 6});
        for (double v : r.out) {
          ASSERT_EQ(v, row.want) << nameOf(f) << " (" << row.re << ", " << row.im << ") factor " << sf;
        }
      }
    }
  }
  for (Form f : {Form::k16sc32f, Form::k16s32f}) {
    const Result r = run(f, std::vector<double>(17, -32768), std::vector<double>(17, -32768), 0);
    // 2^31 is a power of two and exact in float; a sum held as a signed 32-bit integer would come
    // out negative.
    for (double v : r.out) EXPECT_EQ(v, 2147483648.0) << nameOf(f);
  }
}

TEST(PowerSpectra, SixteenBitFloatsRoundInTheCallersMode) {
  const uint32_t saved = nrxtest::readMxcsr();
  for (Form f : {Form::k16sc32f, Form::k16s32f}) {
    SCOPED_TRACE(nameOf(f));
    // 4097^2 lies halfway between two floats: nearest gives the even one.
    EXPECT_EQ(run(f, std::vector<double>(16, 4097), std::vector<double>(16, 0), 0).out[3], 4097.0 * 4097 - 1);
    std::vector<double> re, im;
    randomData(f, 37, 5, &re, &im);
    // Adds the tie to the random data, so that the modes are sure to differ on at least one
    // element.
    re.push_back(4097);
    im.push_back(0);
    for (uint32_t rc = 0; rc < 4; ++rc) {
      // The rounding field is bits 13 and 14 of MXCSR, so it is cleared with 0x6000 before rc is
      // shifted in. The conversions inside run are exact and do not notice the mode.
      nrxtest::writeMxcsr((saved & ~0x6000u) | (rc << 13));
      const Result r = run(f, re, im, 0);
      // Restored before the assertions, which may leave the function early.
      nrxtest::writeMxcsr(saved);
      for (size_t i = 0; i < re.size(); ++i) {
        ASSERT_EQ(r.out[i], reference(f, re[i], im[i], 0, rc)) << "mode " << rc << " element " << i;
      }
    }
  }
}

TEST(PowerSpectra, FloatZerosInfinitiesAndNaNs) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (Form f : {Form::k64fc, Form::k64f, Form::k32fc, Form::k32f}) {
    SCOPED_TRACE(nameOf(f));
    // 2e19 squared is 4e38, above the largest float but well within double, so only the
    // single-precision forms overflow to infinity.
    const std::vector<double> re = {-0.0, -0.0, nan, 1.0, 2e19, -inf, 3.0, -0.0, 0.5};
    const std::vector<double> im = {0.0, -0.0, 1.0, nan, 0.0, 0.0, 4.0, -0.0, -0.25};
    const Result r = run(f, re, im, 0);
    EXPECT_EQ(r.out[0], 0.0);
    // The square of -0 is +0, so even a pair of negative zeros must give a positive zero.
    EXPECT_FALSE(std::signbit(r.out[0]));
    EXPECT_FALSE(std::signbit(r.out[1]));
    EXPECT_TRUE(std::isnan(r.out[2]));
    EXPECT_TRUE(std::isnan(r.out[3]));
    EXPECT_EQ(r.out[4], partBytes(f) == 4 ? inf : 4e38);
    EXPECT_EQ(r.out[5], inf);
    EXPECT_EQ(r.out[6], 25.0);
  }
}

TEST(PowerSpectra, ADestinationOnItsSourceGivesTheSameResults) {
  for (Form f : kAllForms) {
    if (f == Form::k16s32f) continue;  // its output is wider than each source
    SCOPED_TRACE(nameOf(f));
    for (size_t n : {7u, 33u, 2048u}) {
      std::vector<double> re, im;
      randomData(f, n, 17, &re, &im);
      for (int sf : {0, 3, -2}) {
        if (outBytes(f) != 2 && sf != 0) continue;
        // The separate run serves as the expected value; another test compares such runs with the
        // reference.
        const Result separate = run(f, re, im, sf);
        for (Alias a : {Alias::kSrc, Alias::kIm}) {
          if (a == Alias::kIm && !isSplit(f)) continue;
          // The second offset is one element of the wider type, so the output stays aligned on its
          // source: 16sc32f uses 4, not 2.
          for (size_t off : {size_t{0}, std::max(partBytes(f), outBytes(f))}) {
            const Result aliased = run(f, re, im, sf, {off, off, 0, a});
            for (size_t i = 0; i < n; ++i) {
              ASSERT_TRUE(sameValue(aliased.out[i], separate.out[i])) << n << " " << i;
            }
          }
        }
      }
    }
  }
}

TEST(PowerSpectra, LeaveTheFloatingPointControlAlone) {
  for (Form f : kAllForms) {
    std::vector<double> re, im;
    randomData(f, 41, 3, &re, &im);
    nrxtest::forEachSseMode([&](uint32_t) {
      // Created inside the callback, so it records the state of the current mode and not the one
      // before the loop.
      const nrxtest::FpEnvGuard guard;
      // The values are dropped because they may depend on the mode; run still checks the guards
      // and the sources.
      run(f, re, im, 2);
      EXPECT_TRUE(guard.check(nrxtest::StickyFlags::kMaySet)) << nameOf(f);
    });
  }
}

}  // namespace
