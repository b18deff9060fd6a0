// The 1- to 32-point complex kernels and their dispatch tables, against
// the scalar model bit for bit and the long-double DFT in value.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "primitives/fft/FftSmallKernels.h"
#include "tests/primitives/fft/FftTestUtil.h"
#include "tests/support/fft/FftModel.h"
#include "tests/support/fft/FftOracle.h"
#include "tests/support/primitives/GuardedBuffer.h"
#include "tests/support/primitives/PageGuard.h"

namespace {

using fftmodel::Cf;
using fftmodel::Direction;
using fftmodel::Storage;
using ffttest::sameBits;
using ffttest::sameValues;
using nrxtest::GuardedBuffer;

// One member: its form, direction, scaling and entry point.
struct Member {
  // Exactly one of the four function pointers is set, the one that matches storage and scaled.
  // Callers must test those two fields before calling, since the other three pointers stay null.
  std::string name;
  // The base-2 logarithm of the number of points, also the index into the dispatch tables.
  int order;
  Storage storage;
  Direction dir;
  bool scaled;
  nrxsFftSmall_32fc interleaved = nullptr;
  nrxsFftSmallScale_32fc interleavedScaled = nullptr;
  nrxsFftSmall_32f split = nullptr;
  nrxsFftSmallScale_32f splitScaled = nullptr;
};

// Lists 48 members: six orders in two directions, each as interleaved and split, plain and scaled.
// The suites and find() all draw on this list, so a new kernel added here is covered by the
// parameterised tests.
std::vector<Member> members() {
  std::vector<Member> m;
  auto add = [&](std::string name, int order, Direction d, nrxsFftSmall_32fc i, nrxsFftSmallScale_32fc is,
                 nrxsFftSmall_32f s, nrxsFftSmallScale_32f ss) {
    // The pointers are filled by position in the order of the struct's fields, so moving a field
    // there would misplace them here.
    m.push_back({"c" + name + "_32fc", order, Storage::kInterleaved, d, false, i, nullptr, nullptr, nullptr});
    m.push_back({"c" + name + "_scale_32fc", order, Storage::kInterleaved, d, true, nullptr, is, nullptr, nullptr});
    m.push_back({"cr" + name + "_32f", order, Storage::kSplit, d, false, nullptr, nullptr, s, nullptr});
    m.push_back({"cr" + name + "_scale_32f", order, Storage::kSplit, d, true, nullptr, nullptr, nullptr, ss});
  };
  const Direction F = Direction::kForward, I = Direction::kInverse;
  // One- and two-point transforms use no factor other than 1 and -1, so forward and inverse are
  // the same function. Each is entered once per direction, which lets lookups by direction work at
  // every order.
  for (Direction d : {F, I}) {
    add("FFT_1", 0, d, nrxs_cFFT_1_32fc, nrxs_cFFT_1_scale_32fc, nrxs_crFFT_1_32f, nrxs_crFFT_1_scale_32f);
    add("FFT_2", 1, d, nrxs_cFFT_2_32fc, nrxs_cFFT_2_scale_32fc, nrxs_crFFT_2_32f, nrxs_crFFT_2_scale_32f);
  }
  add("FFTfwd_4", 2, F, nrxs_cFFTfwd_4_32fc, nrxs_cFFTfwd_4_scale_32fc, nrxs_crFFTfwd_4_32f, nrxs_crFFTfwd_4_scale_32f);
  add("FFTfwd_8", 3, F, nrxs_cFFTfwd_8_32fc, nrxs_cFFTfwd_8_scale_32fc, nrxs_crFFTfwd_8_32f, nrxs_crFFTfwd_8_scale_32f);
  add("FFTfwd_16", 4, F, nrxs_cFFTfwd_16_32fc, nrxs_cFFTfwd_16_scale_32fc, nrxs_crFFTfwd_16_32f,
      nrxs_crFFTfwd_16_scale_32f);
  add("FFTfwd_32", 5, F, nrxs_cFFTfwd_32_32fc, nrxs_cFFTfwd_32_scale_32fc, nrxs_crFFTfwd_32_32f,
      nrxs_crFFTfwd_32_scale_32f);
  add("FFTinv_4", 2, I, nrxs_cFFTinv_4_32fc, nrxs_cFFTinv_4_scale_32fc, nrxs_crFFTinv_4_32f, nrxs_crFFTinv_4_scale_32f);
  add("FFTinv_8", 3, I, nrxs_cFFTinv_8_32fc, nrxs_cFFTinv_8_scale_32fc, nrxs_crFFTinv_8_32f, nrxs_crFFTinv_8_scale_32f);
  add("FFTinv_16", 4, I, nrxs_cFFTinv_16_32fc, nrxs_cFFTinv_16_scale_32fc, nrxs_crFFTinv_16_32f,
      nrxs_crFFTinv_16_scale_32f);
  add("FFTinv_32", 5, I, nrxs_cFFTinv_32_32fc, nrxs_cFFTinv_32_scale_32fc, nrxs_crFFTinv_32_32f,
      nrxs_crFFTinv_32_scale_32f);
  return m;
}

const Member& find(Storage s, int order, Direction d, bool scaled) {
  // Built once and never changed afterwards, so the returned references stay valid for the whole
  // run.
  static const std::vector<Member> all = members();
  for (const Member& m : all) {
    if (m.storage == s && m.order == order && m.dir == d && m.scaled == scaled) return m;
  }
  ADD_FAILURE() << "no member";
  // A reference has to be returned even when nothing matches. The failure is already recorded, so
  // the test fails whatever this stand-by entry does.
  return all[0];
}

// Runs a member with the source and destination at the given byte offsets
// from 16-byte alignment (in place when inPlace), in guarded memory.
std::vector<Cf> run(const Member& m, const std::vector<Cf>& x, float scale, size_t srcOffset = 0, size_t dstOffset = 0,
                    bool inPlace = false) {
  const size_t n = x.size();
  if (m.storage == Storage::kInterleaved) {
    GuardedBuffer<nrx32fc> src(n, srcOffset), dst(n, dstOffset);
    ffttest::fromCf(x, src.ptr());
    // In place, the source doubles as output. The destination is still created and its guards
    // checked, though the kernel is not given it.
    nrx32fc* out = inPlace ? src.ptr() : dst.ptr();
    if (m.scaled) {
      m.interleavedScaled(src.ptr(), out, scale);
    } else {
      m.interleaved(src.ptr(), out);
    }
    EXPECT_TRUE(src.guardsIntact());
    EXPECT_TRUE(dst.guardsIntact());
    if (!inPlace) {
      EXPECT_TRUE(sameBits(ffttest::toCf(src.ptr(), n), x)) << "source changed";
    }
    return ffttest::toCf(out, n);
  }
  // The real and imaginary arrays get different offsets, so even the default call mixes
  // alignments: 0 and 4 for the source, 0 and 8 for the destination.
  ffttest::SplitVectors src(n, srcOffset, srcOffset + 4), dst(n, dstOffset, dstOffset + 8);
  src.set(x);
  // A reference rather than a copy, so that in place the results are read back from the arrays the
  // kernel wrote.
  ffttest::SplitVectors& out = inPlace ? src : dst;
  if (m.scaled) {
    m.splitScaled(src.re.ptr(), src.im.ptr(), out.re.ptr(), out.im.ptr(), scale);
  } else {
    m.split(src.re.ptr(), src.im.ptr(), out.re.ptr(), out.im.ptr());
  }
  EXPECT_TRUE(src.re.guardsIntact() && src.im.guardsIntact() && dst.re.guardsIntact() && dst.im.guardsIntact());
  return out.get();
}

// Takes the same arguments as run(), so that both can be called on one input and compared. Storage
// matters to the model too, because the two forms do not round alike at every order.
std::vector<Cf> model(const Member& m, const std::vector<Cf>& x, float scale) {
  return fftmodel::smallKernel(m.order, m.storage, m.dir, m.scaled, scale, x);
}

// NaN-aware bit equality: NaN payloads follow the operand order the
// vector code happens to use, and are left open.
::testing::AssertionResult sameBitsOrNan(const std::vector<Cf>& a, const std::vector<Cf>& b) {
  for (size_t i = 0; i < a.size(); ++i) {
    for (int part = 0; part < 2; ++part) {
      const float x = part == 0 ? a[i].re : a[i].im;
      const float y = part == 0 ? b[i].re : b[i].im;
      // Two NaNs pass whatever their bits. A NaN on one side only falls through to the byte
      // comparison and fails.
      if (std::isnan(x) && std::isnan(y)) continue;
      // Comparing bytes tells 0.0 from -0.0, which == would not.
      if (std::memcmp(&x, &y, 4) != 0) {
        return ::testing::AssertionFailure() << "element " << i << (part == 0 ? " re " : " im ") << x << " vs " << y;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Values drawn from the specials (signed zeros, subnormals, infinities,
// NaN, powers of two) mixed with ordinary ones.
std::vector<Cf> specialSignal(size_t n, uint32_t seed) {
  const float specials[] = {0.0f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            -1e-40f,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(),
                            1.0f,
                            -2.0f,
                            0.5f,
                            65536.0f,
                            std::numeric_limits<float>::max(),
                            1.1754944e-38f};
  std::mt19937 gen(seed);
  // Both ends are included, so with 13 specials the draw is from 27 values. The 13 lowest select a
  // special and the other 14 an ordinary number, which makes slightly under half of the parts
  // special.
  std::uniform_int_distribution<int> pick(0, 2 * static_cast<int>(std::size(specials)));
  std::uniform_real_distribution<float> any(-4.0f, 4.0f);
  std::vector<Cf> x(n);
  for (auto& v : x) {
    // Real and imaginary parts are drawn separately, so an infinity can sit beside a NaN, a
    // subnormal or an ordinary value in one element.
    const int a = pick(gen), b = pick(gen);
    v.re = a < static_cast<int>(std::size(specials)) ? specials[a] : any(gen);
    v.im = b < static_cast<int>(std::size(specials)) ? specials[b] : any(gen);
  }
  return x;
}

// The parameter is one kernel, so each kernel reports its results under its own name.
class SmallKernel : public ::testing::TestWithParam<Member> {};

TEST_P(SmallKernel, MatchesTheModelBitForBit) {
  const Member& m = GetParam();
  const size_t n = 1u << m.order;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    // Scales run from 1/3 to 1/42. Most are not powers of two, so the multiplication rounds and a
    // scale applied at a different step than in the model shows up in the bits.
    const float scale = m.scaled ? 1.0f / static_cast<float>(seed + 2) : 1.0f;
    const std::vector<Cf> x = fftoracle::randomSignal(n, seed);
    EXPECT_TRUE(sameBits(run(m, x, scale), model(m, x, scale))) << "seed " << seed;
    const std::vector<Cf> s = specialSignal(n, seed);
    // Infinities can cancel into NaN inside the butterflies, so this comparison needs the form
    // that accepts any NaN for a NaN.
    EXPECT_TRUE(sameBitsOrNan(run(m, s, scale), model(m, s, scale))) << "special seed " << seed;
  }
}

TEST_P(SmallKernel, IsTheTransformWithinRounding) {
  const Member& m = GetParam();
  const size_t n = 1u << m.order;
  // 0.125 is a power of two, so scaling ordinary values adds no rounding of its own and the bound
  // measures the transform.
  const float scale = m.scaled ? 0.125f : 1.0f;
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    const std::vector<Cf> x = fftoracle::randomSignal(n, seed);
    std::vector<fftoracle::Cld> ref = fftoracle::naiveDft(x, m.dir == Direction::kInverse);
    // The reference sum is unscaled and has to receive the same factor before the comparison.
    for (auto& v : ref) v *= scale;
    const fftoracle::Errors e = fftoracle::compare(run(m, x, scale), ref);
    EXPECT_LE(e.rmsRelative, fftoracle::rmsBound(m.order)) << "seed " << seed;
    EXPECT_LE(e.maxAbs, 10 * fftoracle::rmsBound(m.order) * e.rmsRef) << "seed " << seed;
  }
}

TEST_P(SmallKernel, GivesTheSameBitsInPlaceAndAtEveryAlignment) {
  const Member& m = GetParam();
  const std::vector<Cf> x = fftoracle::randomSignal(1u << m.order, 77);
  // Plain members ignore the scale, so one call serves both kinds.
  const std::vector<Cf> want = run(m, x, 0.25f);
  EXPECT_TRUE(sameBits(run(m, x, 0.25f, 0, 0, true), want)) << "in place";
  for (size_t so : {0, 4, 8, 12}) {
    for (size_t dof : {0, 4, 8, 12}) {
      EXPECT_TRUE(sameBits(run(m, x, 0.25f, so, dof), want)) << "offsets " << so << ", " << dof;
      // In place there is a single offset, so it is tried once for each value rather than for all
      // sixteen pairs.
      if (so == dof) {
        EXPECT_TRUE(sameBits(run(m, x, 0.25f, so, so, true), want)) << "in place at " << so;
      }
    }
  }
}

// A vector that ends, or begins, at an inaccessible page: any access past
// the N elements faults.
TEST_P(SmallKernel, TouchesNothingPastItsElements) {
  const Member& m = GetParam();
  const size_t n = 1u << m.order;
  const std::vector<Cf> x = fftoracle::randomSignal(n, 5);
  const std::vector<Cf> want = run(m, x, 0.5f);
  // kAfter catches reads and writes beyond the last element, kBefore those ahead of the first. A
  // vector load wider than the remaining data would fault even if the surplus were thrown away.
  for (nrxtest::PageSide side : {nrxtest::PageSide::kAfter, nrxtest::PageSide::kBefore}) {
    std::vector<Cf> got;
    if (m.storage == Storage::kInterleaved) {
      nrxtest::PageGuarded<nrx32fc> src(n, side), dst(n, side);
      ffttest::fromCf(x, src.ptr());
      if (m.scaled) {
        m.interleavedScaled(src.ptr(), dst.ptr(), 0.5f);
      } else {
        m.interleaved(src.ptr(), dst.ptr());
      }
      got = ffttest::toCf(dst.ptr(), n);
    } else {
      // The four arrays have separate guarded pages, so an overrun in one cannot land unnoticed in
      // another.
      nrxtest::PageGuarded<float> sr(n, side), si(n, side), dr(n, side), di(n, side);
      for (size_t i = 0; i < n; ++i) {
        sr.ptr()[i] = x[i].re;
        si.ptr()[i] = x[i].im;
      }
      if (m.scaled) {
        m.splitScaled(sr.ptr(), si.ptr(), dr.ptr(), di.ptr(), 0.5f);
      } else {
        m.split(sr.ptr(), si.ptr(), dr.ptr(), di.ptr());
      }
      got.resize(n);
      for (size_t i = 0; i < n; ++i) got[i] = {dr.ptr()[i], di.ptr()[i]};
    }
    // Also compares the values, since a kernel could stay within bounds by leaving out elements.
    EXPECT_TRUE(sameBits(got, want));
  }
}

TEST(SmallKernels, ScaledMembersWithOneGiveThePlainBits) {
  for (const Member& m : members()) {
    if (!m.scaled) continue;
    SCOPED_TRACE(m.name);
    // The unscaled member of the same storage, order and direction, whose results the scaled one
    // has to reproduce.
    const Member& plain = find(m.storage, m.order, m.dir, false);
    // Where the scale falls on the results, the scaled member is the plain
    // one times the scale, each part rounded once.
    const bool onResults =
        !((m.order == 2 && m.storage == Storage::kSplit) || (m.order == 4 && m.storage == Storage::kInterleaved));
    // The split 4-point and interleaved 16-point kernels are the exceptions to onResults. They are
    // checked with a scale of 1 alone, because scaling at an earlier step can round differently
    // from scaling the finished results.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      const std::vector<Cf> x = fftoracle::randomSignal(1u << m.order, seed);
      const std::vector<Cf> p = run(plain, x, 1.0f);
      EXPECT_TRUE(sameBits(run(m, x, 1.0f), p));
      if (onResults) {
        // An exact power of two, a value that rounds, and a negative one that also flips signs.
        for (float s : {0.03125f, 0.3f, -3.5f}) {
          std::vector<Cf> scaled = p;
          for (Cf& v : scaled) v = {v.re * s, v.im * s};
          EXPECT_TRUE(sameBits(run(m, x, s), scaled)) << "scale " << s;
        }
      }
    }
  }
}

TEST(SmallKernels, InverseIsTheMirrorOfTheForwardInValue) {
  for (const Member& m : members()) {
    if (m.dir != Direction::kInverse) continue;
    SCOPED_TRACE(m.name);
    // Uses the identity that an inverse transform equals the conjugate of the forward transform of
    // the conjugated input. The scale is real, so it passes through unchanged and scaled members
    // can be tested the same way.
    const Member& fwd = find(m.storage, m.order, Direction::kForward, m.scaled);
    // Takes its argument by value, so x itself keeps its signs for the other side of the
    // comparison.
    auto conj = [](std::vector<Cf> v) {
      for (Cf& c : v) c.im = -c.im;
      return v;
    };
    for (uint32_t seed = 1; seed <= 20; ++seed) {
      const std::vector<Cf> x = fftoracle::randomSignal(1u << m.order, seed);
      // Compared by value because conjugation negates zeros too, and a 0.0 on one side may be a
      // -0.0 on the other.
      EXPECT_TRUE(sameValues(run(m, x, 0.75f), conj(run(fwd, conj(x), 0.75f)))) << "seed " << seed;
    }
  }
}

std::string memberName(const ::testing::TestParamInfo<Member>& info) {
  // Test names must be unique within the suite. Orders 0 and 1 list the same function for both
  // directions, so the direction is added to their names; from order 2 on the name already
  // contains fwd or inv.
  return info.param.name + (info.param.order <= 1 ? (info.param.dir == Direction::kForward ? "_asFwd" : "_asInv") : "");
}

INSTANTIATE_TEST_SUITE_P(AllMembers, SmallKernel, ::testing::ValuesIn(members()), memberName);

TEST(SmallKernels, SplitEqualsInterleavedExceptWhereTheirOperationsDiffer) {
  // (order, scaled) -> the two forms give the same bits.
  const struct {
    int order;
    bool scaled;
    // A false entry is a requirement as well: the test fails if forms that are listed as different
    // start to agree on every seed.
    bool equal;
  } table[] = {{0, false, true}, {0, true, true},  {1, false, true},  {1, true, true},
               {2, false, true}, {2, true, false}, {3, false, true},  {3, true, true},
               {4, false, true}, {4, true, false}, {5, false, false}, {5, true, false}};
  for (const auto& row : table) {
    for (Direction d : {Direction::kForward, Direction::kInverse}) {
      const Member& i = find(Storage::kInterleaved, row.order, d, row.scaled);
      const Member& s = find(Storage::kSplit, row.order, d, row.scaled);
      // One differing seed out of 30 is enough to clear this, while a row marked equal needs all
      // of them to match.
      bool allEqual = true;
      for (uint32_t seed = 1; seed <= 30; ++seed) {
        const std::vector<Cf> x = fftoracle::randomSignal(1u << row.order, seed);
        // 0.1 has no exact binary form, so scaling at different steps leaves visible differences.
        // Plain rows are unaffected by it.
        const std::vector<Cf> a = run(i, x, 0.1f), b = run(s, x, 0.1f);
        allEqual = allEqual && sameBits(a, b);
        // Where they differ, only by rounding.
        std::vector<fftoracle::Cld> other(b.size());
        for (size_t k = 0; k < b.size(); ++k) other[k] = fftoracle::Cld(b[k].re, b[k].im);
        // Applies to all rows, so forms that are allowed to differ must still agree within the
        // error bound of the order.
        EXPECT_LE(fftoracle::compare(a, other).rmsRelative, fftoracle::rmsBound(row.order));
      }
      EXPECT_EQ(allEqual, row.equal) << "order " << row.order << (row.scaled ? " scaled" : " plain");
    }
  }
}

TEST(SmallKernels, ClosedFormInputs) {
  for (int order = 0; order <= 5; ++order) {
    const size_t n = 1u << order;
    for (Storage st : {Storage::kInterleaved, Storage::kSplit}) {
      for (Direction d : {Direction::kForward, Direction::kInverse}) {
        std::vector<Cf> impulse(n, Cf{0.0f, 0.0f});
        // A unit impulse at index 0 has the value 1 in every bin, in either direction.
        impulse[0] = {1.0f, 0.0f};
        for (const Cf& v : run(find(st, order, d, false), impulse, 1.0f)) {
          EXPECT_EQ(v.re, 1.0f);
          EXPECT_EQ(v.im, 0.0f);
        }
        // Scaled members must turn the same impulse into the scale itself.
        for (const Cf& v : run(find(st, order, d, true), impulse, 0.5f)) EXPECT_EQ(v.re, 0.5f);
        // A constant gathers in bin 0 as n times its value, for example 96 - 64i at 32 points, and
        // cancels elsewhere. These small whole numbers leave no rounding, so exact zeros are
        // expected.
        const std::vector<Cf> constant(n, Cf{3.0f, -2.0f});
        const std::vector<Cf> y = run(find(st, order, d, false), constant, 1.0f);
        EXPECT_EQ(y[0].re, 3.0f * n);
        EXPECT_EQ(y[0].im, -2.0f * n);
        for (size_t k = 1; k < n; ++k) {
          EXPECT_EQ(y[k].re, 0.0f) << "order " << order << " k " << k;
          EXPECT_EQ(y[k].im, 0.0f) << "order " << order << " k " << k;
        }
      }
    }
  }
  // The 8-point impulse at n = 1.
  std::vector<Cf> x(8, Cf{0.0f, 0.0f});
  // Moving the impulse to index 1 makes bin k equal to exp(-2 pi i k / 8), so bin 1 is the cosine
  // and negated sine of 45 degrees and bin 2 is -i. A forward kernel with the wrong sign in its
  // exponent would pass the index-0 checks but fail here.
  x[1] = {1.0f, 0.0f};
  for (Storage st : {Storage::kInterleaved, Storage::kSplit}) {
    const std::vector<Cf> y = run(find(st, 3, Direction::kForward, false), x, 1.0f);
    EXPECT_EQ(y[1].re, 0.70710677f);
    EXPECT_EQ(y[1].im, -0.70710677f);
    EXPECT_EQ(y[2].re, 0.0f);
    EXPECT_EQ(y[2].im, -1.0f);
  }
}

TEST(SmallKernels, DispatchTablesHoldTheNamedKernels) {
  for (int order = 0; order <= 5; ++order) {
    for (Direction d : {Direction::kForward, Direction::kInverse}) {
      const bool f = d == Direction::kForward;
      // Compares addresses, not results, so an entry filled with the wrong kernel is caught even
      // if its output would look right. The order is the table index.
      EXPECT_EQ((f ? nrxs_cFFTfwd_tab_32fc : nrxs_cFFTinv_tab_32fc)[order],
                find(Storage::kInterleaved, order, d, false).interleaved);
      EXPECT_EQ((f ? nrxs_cFFTfwd_scale_tab_32fc : nrxs_cFFTinv_scale_tab_32fc)[order],
                find(Storage::kInterleaved, order, d, true).interleavedScaled);
      EXPECT_EQ((f ? nrxs_crFFTfwd_tab_32f : nrxs_crFFTinv_tab_32f)[order],
                find(Storage::kSplit, order, d, false).split);
      EXPECT_EQ((f ? nrxs_crFFTfwd_scale_tab_32f : nrxs_crFFTinv_scale_tab_32f)[order],
                find(Storage::kSplit, order, d, true).splitScaled);
    }
  }
  // Spelled out without find(), so these entries are checked independently of the member list. The
  // forward and inverse tables share the two-point kernel.
  EXPECT_EQ(nrxs_cFFTfwd_tab_32fc[1], nrxs_cFFT_2_32fc);
  EXPECT_EQ(nrxs_cFFTinv_tab_32fc[1], nrxs_cFFT_2_32fc);
  EXPECT_EQ(nrxs_crFFTinv_scale_tab_32f[0], nrxs_crFFT_1_scale_32f);
}

}  // namespace
