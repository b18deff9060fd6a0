// Floating-point to integer conversions against an exact double oracle:
// y = x * 2^-scaleFactor by ldexp, then nearbyint (mode 1), trunc (mode 0)
// or round (every other mode), then the destination's bounds.
#include <gtest/gtest.h>

#include <nrx.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "primitives/core/ConvertKernels.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/GuardedBuffer.h"
#include "tests/support/primitives/IntOracle.h"

namespace {

using nrxtest::GuardedBuffer;

// One narrowing function behind a common signature: values travel as
// doubles (narrowed to float for single-precision sources) and results as
// int64_t.
struct NarrowFn {
  std::string name;
  bool doubleSource;
  int64_t lo;
  int64_t hi;
  int64_t nanHalfAwayPositive;
  int64_t nanHalfAwayNegative;
  // Converts the values with the source and destination at the given byte
  // offsets, calling with MXCSR set to mxcsr (the vectors are prepared
  // under the default word); fails the test if a guard was overwritten.
  std::function<std::vector<int64_t>(const std::vector<double>&, int mode, int sf, size_t srcOffset, size_t dstOffset,
                                     uint32_t mxcsr, uint32_t* mxcsrAfter)>
      call;
  std::vector<int64_t> run(const std::vector<double>& values, int mode, int sf, size_t srcOffset = 0,
                           size_t dstOffset = 0) const {
    uint32_t after;
    return call(values, mode, sf, srcOffset, dstOffset, 0x1F80, &after);
  }
  size_t srcSize;
  size_t dstSize;
};

template <typename S, typename D>
NarrowFn makeFn(const char* name, nrxStatus (*fn)(const S*, D*, int, nrxRoundingMode, int), int64_t nanPositive,
                int64_t nanNegative) {
  NarrowFn f;
  f.name = name;
  f.doubleSource = sizeof(S) == 8;
  f.lo = std::numeric_limits<D>::min();
  f.hi = std::numeric_limits<D>::max();
  f.nanHalfAwayPositive = nanPositive;
  f.nanHalfAwayNegative = nanNegative;
  f.srcSize = sizeof(S);
  f.dstSize = sizeof(D);
  f.call = [fn](const std::vector<double>& values, int mode, int sf, size_t so, size_t dof, uint32_t mxcsr,
                uint32_t* mxcsrAfter) {
    GuardedBuffer<S> src(values.size(), so);
    GuardedBuffer<D> dst(values.size(), dof);
    for (size_t i = 0; i < values.size(); ++i) {
      const S v = static_cast<S>(values[i]);
      std::memcpy(src.ptr() + i, &v, sizeof v);
    }
    dst.fillSentinel();
    const uint32_t saved = nrxtest::readMxcsr();
    nrxtest::writeMxcsr(mxcsr);
    const nrxStatus st = fn(src.ptr(), dst.ptr(), static_cast<int>(values.size()), mode, sf);
    *mxcsrAfter = nrxtest::readMxcsr();
    nrxtest::writeMxcsr(saved);
    EXPECT_EQ(st, nrxStatusOk);
    EXPECT_TRUE(dst.guardsIntact());
    std::vector<int64_t> out(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      D d;
      std::memcpy(&d, dst.ptr() + i, sizeof d);
      out[i] = d;
    }
    return out;
  };
  return f;
}

const std::vector<NarrowFn>& narrowFns() {
  static const std::vector<NarrowFn> fns = {
      makeFn("32f8s", nrxsConvert_32f8s_Sfs, 127, 127),
      makeFn("32f8u", nrxsConvert_32f8u_Sfs, 255, 255),
      makeFn("32f16s", nrxsConvert_32f16s_Sfs, 32767, 32767),
      makeFn("32f16u", nrxsConvert_32f16u_Sfs, 0, 0),
      makeFn("64f32s", nrxsConvert_64f32s_Sfs, INT32_MAX, INT32_MAX),
      makeFn("32f32s", nrxsConvert_32f32s_Sfs, INT32_MAX, INT32_MIN),
  };
  return fns;
}

// The source value the function really sees.
double asSource(const NarrowFn& f, double v) { return f.doubleSource ? v : static_cast<double>(static_cast<float>(v)); }

int64_t oracle(const NarrowFn& f, double x, int mode, int32_t sf) {
  const bool halfAway = mode != 0 && mode != 1;
  if (std::isnan(x)) return halfAway ? (std::signbit(x) ? f.nanHalfAwayNegative : f.nanHalfAwayPositive) : 0;
  if (std::isinf(x)) return x > 0 ? f.hi : f.lo;
  const int64_t e = std::clamp<int64_t>(-static_cast<int64_t>(sf), -4000, 4000);
  const double y = std::ldexp(x, static_cast<int>(e));
  const double r = mode == 1 ? std::nearbyint(y) : (mode == 0 ? std::trunc(y) : std::round(y));
  if (r <= static_cast<double>(f.lo)) return f.lo;
  if (r >= static_cast<double>(f.hi)) return f.hi;
  return static_cast<int64_t>(r);
}

std::vector<int64_t> oracleAll(const NarrowFn& f, const std::vector<double>& values, int mode, int32_t sf) {
  std::vector<int64_t> out;
  for (double v : values) out.push_back(oracle(f, asSource(f, v), mode, sf));
  return out;
}

::testing::AssertionResult sameResults(const NarrowFn& f, const std::vector<double>& values,
                                       const std::vector<int64_t>& actual, const std::vector<int64_t>& expected) {
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] != expected[i]) {
      char x[48];
      std::snprintf(x, sizeof x, "%.17g (%a)", asSource(f, values[i]), asSource(f, values[i]));
      return ::testing::AssertionFailure()
             << "element " << i << ": " << x << " gives " << actual[i] << ", expected " << expected[i];
    }
  }
  return ::testing::AssertionSuccess();
}

const int kModes[] = {0, 1, 2, 3, -1};
const int32_t kScaleFactors[] = {-300, -200, -150, -128, -127, -31, -2,  -1,      0,      1,
                                 3,    31,   126,  127,  149,  150, 300, INT_MIN, INT_MAX};

double bitsToDouble(uint64_t b) {
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

// Halves, the largest values below one half, every destination's bounds
// and their neighbours, values that only the extreme scale factors bring
// into range, infinities, NaNs of both signs and both kinds, zeros and
// denormals of both precisions.
std::vector<double> valueSet() {
  std::vector<double> v;
  for (int k = 0; k <= 6; ++k) {
    v.push_back(k + 0.5);
    v.push_back(-(k + 0.5));
  }
  for (double b : {127.0, 128.0, 255.0, 256.0, 32767.0, 32768.0, 65535.0, 65536.0, 2147483647.0, 2147483648.0}) {
    for (double d : {-1.0, -0.5, 0.0, 0.5, 1.0}) {
      v.push_back(b + d);
      v.push_back(-(b + d));
    }
  }
  v.insert(v.end(),
           {static_cast<double>(0.49999997f), 0.49999999999999994, -0.49999999999999994, 2147483520.0, 2147483904.0,
            -2147483904.0, 4294967296.0, 1e10, -1e10, 2.7, -2.7, 1000.0, 3.0, 100.0, 300.0, -1.0, 70000.0});
  // Brought into range by the scale factors beyond the single multiplier.
  v.insert(v.end(), {FLT_MAX, -FLT_MAX, std::ldexp(1.5, 127), std::ldexp(1.0, 127), std::ldexp(1.0, -149),
                     std::ldexp(3.0, -149), -std::ldexp(5.0, -149), std::ldexp(1.0, -126), std::ldexp(1.0, -127),
                     1e-300, -1e-300, 1e300, DBL_MAX, -DBL_MAX, std::ldexp(1.0, -1074), std::ldexp(3.0, -1074),
                     std::ldexp(1.0, -1022), std::ldexp(1.0, -160), std::ldexp(1.0, 200)});
  v.insert(v.end(), {INFINITY, -INFINITY, NAN, -NAN, bitsToDouble(0x7FF0000000000001ull),
                     bitsToDouble(0xFFF4000000000000ull), 0.0, -0.0});
  // A float signalling NaN keeps its kind through the narrowing to float.
  v.push_back(static_cast<double>(std::numeric_limits<float>::signaling_NaN()));
  return v;
}

class ConvertNarrow : public nrxtest::FpEnvTest, public ::testing::WithParamInterface<size_t> {
 protected:
  const NarrowFn& fn() const { return narrowFns()[GetParam()]; }
};

// Every mode and scale factor of the list over the whole value set, for a
// caller at each rounding control with DAZ and FTZ each on and off, once
// with the flags clear and once with the invalid flag already set: the
// values never depend on the caller's state, which comes back unchanged,
// and the invalid flag ends as it began, also after NaNs were converted.
TEST_P(ConvertNarrow, MatchesTheExactOracleAndRestoresTheCallersMxcsr) {
  const NarrowFn& f = fn();
  const std::vector<double> values = valueSet();
  for (int mode : kModes) {
    for (int32_t sf : kScaleFactors) {
      SCOPED_TRACE(::testing::Message() << f.name << " mode " << mode << " scale factor " << sf);
      const std::vector<int64_t> expected = oracleAll(f, values, mode, sf);
      nrxtest::forEachSseMode([&](uint32_t mxcsr) {
        nrxtest::writeMxcsr(0x1F80);
        for (uint32_t invalid : {0u, 1u}) {
          uint32_t after;
          const std::vector<int64_t> got = f.call(values, mode, sf, 0, 0, mxcsr | invalid, &after);
          ASSERT_TRUE(sameResults(f, values, got, expected)) << "MXCSR 0x" << std::hex << (mxcsr | invalid);
          ASSERT_EQ(after & nrxtest::kMxcsrControl, mxcsr & nrxtest::kMxcsrControl)
              << std::hex << "entry 0x" << (mxcsr | invalid) << " exit 0x" << after;
          ASSERT_EQ(after & 1u, invalid) << std::hex << "entry 0x" << (mxcsr | invalid) << " exit 0x" << after;
        }
      });
    }
  }
}

// Random values around the destination's range with infinities and NaNs
// mixed in, at every length up to 40 and at 10^5, at every element-aligned
// placement of both vectors (and one odd byte offset for each), so heads,
// blocks, tails and the NaN rescan all meet every alignment.
TEST_P(ConvertNarrow, EveryLengthAndPlacementMatchesTheOracle) {
  const NarrowFn& f = fn();
  std::mt19937 rng(static_cast<uint32_t>(GetParam()) + 3);
  const double span = 2.5 * static_cast<double>(f.hi);
  std::uniform_real_distribution<double> uni(-span, span);
  std::uniform_int_distribution<int> pick(0, 15);
  auto randomValues = [&](size_t n) {
    std::vector<double> v(n);
    for (double& x : v) {
      switch (pick(rng)) {
        case 0:
          x = NAN;
          break;
        case 1:
          x = -INFINITY;
          break;
        case 2:
          x = std::floor(uni(rng)) + 0.5;
          break;
        default:
          x = uni(rng) / 16.0;
          break;
      }
    }
    return v;
  };
  std::vector<size_t> srcOffsets;
  for (size_t o = 0; o < 16; o += f.srcSize) srcOffsets.push_back(o);
  srcOffsets.push_back(1);
  std::vector<size_t> dstOffsets;
  for (size_t o = 0; o < 16; o += f.dstSize) dstOffsets.push_back(o);
  if (f.dstSize > 1) dstOffsets.push_back(1);
  const std::vector<double> longValues = randomValues(100000);
  for (int mode : {0, 1, 2}) {
    for (int32_t sf : {0, 3, -200}) {
      SCOPED_TRACE(::testing::Message() << f.name << " mode " << mode << " scale factor " << sf);
      for (int len = 1; len <= 40; ++len) {
        const std::vector<double> values = randomValues(static_cast<size_t>(len));
        const std::vector<int64_t> expected = oracleAll(f, values, mode, sf);
        for (size_t so : srcOffsets) {
          for (size_t dof : dstOffsets) {
            ASSERT_TRUE(sameResults(f, values, f.run(values, mode, sf, so, dof), expected))
                << "len " << len << " offsets " << so << ", " << dof;
          }
        }
      }
    }
    const std::vector<int64_t> expected = oracleAll(f, longValues, mode, 3);
    for (size_t so : srcOffsets) {
      for (size_t dof : dstOffsets) {
        ASSERT_TRUE(sameResults(f, longValues, f.run(longValues, mode, 3, so, dof), expected))
            << "mode " << mode << " len 100000 offsets " << so << ", " << dof;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllDestinations, ConvertNarrow, ::testing::Range<size_t>(0, 6),
                         [](const ::testing::TestParamInfo<size_t>& info) { return narrowFns()[info.param].name; });

class ConvertNarrowCases : public nrxtest::FpEnvTest {};

enum Dst { k8s, k8u, k16s, k16u, k32sFrom64f, k32sFrom32f };

struct EdgeCase {
  Dst dst;
  double x;
  int mode;
  int sf;
  int64_t expected;
};

// The listed rounding, scaling, saturation, infinity and NaN cases.
const EdgeCase kEdgeCases[] = {
    {k16s, 2.5, 1, 0, 2},
    {k16s, 3.5, 1, 0, 4},
    {k16s, -2.5, 1, 0, -2},
    {k16s, 2.5, 0, 0, 2},
    {k16s, 3.5, 0, 0, 3},
    {k16s, -2.5, 0, 0, -2},
    {k16s, -2.7, 0, 0, -2},
    {k16s, 2.5, 2, 0, 3},
    {k16s, 3.5, 2, 0, 4},
    {k16s, -2.5, 2, 0, -3},
    {k8s, 2.5, 3, 0, 3},
    {k8s, -2.5, -1, 0, -3},
    {k32sFrom32f, 3.5, -1, 0, 4},
    {k32sFrom64f, -2.5, 3, 0, -3},
    {k32sFrom32f, static_cast<double>(0.49999997f), 2, 0, 0},
    {k32sFrom64f, 0.49999999999999994, 2, 0, 0},
    {k16s, static_cast<double>(0.49999997f), 2, 0, 0},
    {k16s, 1000.0, 1, 3, 125},
    {k16s, 3.0, 0, -2, 12},
    {k8s, 100.0, 1, -1, 127},
    {k8u, 100.0, 1, -1, 200},
    {k8u, 300.0, 1, 0, 255},
    {k8s, 300.0, 1, 0, 127},
    {k8u, -1.0, 1, 0, 0},
    {k16u, -1.0, 1, 0, 0},
    {k16u, 70000.0, 1, 0, 65535},
    {k16s, 70000.0, 1, 0, 32767},
    {k32sFrom32f, 1e10, 1, 0, INT32_MAX},
    {k32sFrom32f, -1e10, 1, 0, INT32_MIN},
    {k32sFrom64f, 1e10, 0, 0, INT32_MAX},
    {k32sFrom64f, -1e10, 2, 0, INT32_MIN},
    {k32sFrom32f, 2147483520.0, 1, 0, 2147483520},
    {k32sFrom32f, 2147483520.0, 2, 0, 2147483520},
    {k8s, NAN, 2, 0, 127},
    {k8u, NAN, 2, 0, 255},
    {k16s, NAN, 2, 0, 32767},
    {k16u, NAN, 2, 0, 0},
    {k32sFrom64f, NAN, 2, 0, INT32_MAX},
    {k32sFrom32f, NAN, 2, 0, INT32_MAX},
    {k32sFrom32f, -NAN, 2, 0, INT32_MIN},
    // The extreme scale factors take the exact value.
    {k16s, 0.0, 1, -128, 0},
    {k8s, 0.0, 0, INT_MIN, 0},
    {k32sFrom32f, 0.0, 2, -200, 0},
    {k16u, INFINITY, 1, 150, 65535},
    {k32sFrom32f, INFINITY, 0, INT_MAX, INT32_MAX},
    {k8s, -INFINITY, 1, 150, -128},
    {k32sFrom64f, -INFINITY, 2, 300, INT32_MIN},
    {k16s, 1e-30, 2, -200, 32767},
    {k32sFrom64f, 1e-300, 1, -200, 0},
    {k16s, 1.5 * 1.7014118346046923e38, 1, 127, 2},
};

TEST_F(ConvertNarrowCases, ListedCasesHold) {
  for (const EdgeCase& c : kEdgeCases) {
    const NarrowFn& f = narrowFns()[static_cast<size_t>(c.dst)];
    SCOPED_TRACE(::testing::Message() << f.name << " x " << c.x << " mode " << c.mode << " scale factor " << c.sf);
    EXPECT_EQ(f.run({c.x}, c.mode, c.sf)[0], c.expected);
    // The oracle agrees, so the table and the grid test check one rule.
    EXPECT_EQ(oracle(f, asSource(f, c.x), c.mode, c.sf), c.expected);
  }
}

// NaN gives 0 in modes 0 and 1 and infinities their bounds, in every
// destination, mode and scale factor.
TEST_F(ConvertNarrowCases, InfinitiesGiveTheirBoundsAndNaNsZeroInModesZeroAndOne) {
  for (const NarrowFn& f : narrowFns()) {
    for (int mode : kModes) {
      for (int32_t sf : kScaleFactors) {
        SCOPED_TRACE(::testing::Message() << f.name << " mode " << mode << " scale factor " << sf);
        const std::vector<int64_t> got = f.run({INFINITY, -INFINITY, NAN, -NAN}, mode, sf);
        EXPECT_EQ(got[0], f.hi);
        EXPECT_EQ(got[1], f.lo);
        if (mode == 0 || mode == 1) {
          EXPECT_EQ(got[2], 0);
          EXPECT_EQ(got[3], 0);
        }
      }
    }
  }
}

TEST_F(ConvertNarrowCases, MultiplierIsExactWhereItIsANormalSingleAndAbsentElsewhere) {
  for (int32_t sf = -140; sf <= 140; ++sf) {
    float m[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    const int32_t ok = ownnrxsCnvrt_SfsScale(sf, m);
    float fin[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    EXPECT_EQ(ownnrxsCnvrtFin_SfsScale(sf, fin), ok);
    if (sf >= -127 && sf <= 126) {
      ASSERT_EQ(ok, 1) << sf;
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(m[k], std::ldexp(1.0f, -sf)) << sf;
        EXPECT_EQ(fin[k], m[k]) << sf;
      }
    } else {
      EXPECT_EQ(ok, 0) << sf;
      EXPECT_EQ(m[0], -1.0f) << sf;
    }
  }
  float m[4];
  EXPECT_EQ(ownnrxsCnvrt_SfsScale(INT_MIN, m), 0);
  EXPECT_EQ(ownnrxsCnvrt_SfsScale(INT_MAX, m), 0);
}

// ---- 64-bit to 32-bit ----------------------------------------------------

// Half away from zero by magnitude and floor division, then the bounds.
int32_t oracle64s32s(int64_t x, int s) {
  const nrxtest::int128 mag = x < 0 ? -static_cast<nrxtest::int128>(x) : x;
  const nrxtest::int128 q =
      (mag + (static_cast<nrxtest::int128>(1) << (s - 1))) / (static_cast<nrxtest::int128>(1) << s);
  const nrxtest::int128 r = x < 0 ? -q : q;
  if (r > INT32_MAX) return INT32_MAX;
  if (r < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(r);
}

TEST(Convert64s32s, MatchesTheHalfAwayReferenceForEveryScaleFactor) {
  std::vector<int64_t> src = {INT64_MIN,
                              INT64_MAX,
                              INT64_MAX - INT64_C(0x7FFFFFFF),
                              INT64_MAX - INT64_C(0x80000000),
                              INT64_MAX - INT64_C(0x80000001),
                              INT64_MIN + INT64_C(0x80000000),
                              4294967295,
                              -4294967295,
                              0,
                              1,
                              -1,
                              2,
                              -2,
                              3,
                              -3};
  std::mt19937_64 rng(17);
  for (int i = 0; i < 400; ++i) {
    const uint64_t r = rng();
    src.push_back(static_cast<int64_t>(r >> (r % 64)) * ((r & 1) != 0 ? -1 : 1));
  }
  std::vector<int32_t> dst(src.size());
  for (int s = 1; s <= 32; ++s) {
    ownsConvert_64s32s_SfPosFin(src.data(), dst.data(), static_cast<int>(src.size()), s);
    for (size_t i = 0; i < src.size(); ++i) {
      ASSERT_EQ(dst[i], oracle64s32s(src[i], s)) << "x " << src[i] << " scale factor " << s;
    }
  }
}

TEST(Convert64s32s, ListedCasesHold) {
  struct Case {
    int64_t x;
    int s;
    int32_t expected;
  };
  const Case cases[] = {
      {5, 1, 3},
      {-5, 1, -3},
      {4, 1, 2},
      {4294967295, 1, INT32_MAX},
      {6, 2, 2},
      {-6, 2, -2},
      {INT64_C(1) << 40, 1, INT32_MAX},
      {-(INT64_C(1) << 40), 1, INT32_MIN},
      {INT64_MAX, 32, INT32_MAX},
      {INT64_MAX - INT64_C(0x7FFFFFFF), 32, INT32_MAX},
      {INT64_MIN, 32, INT32_MIN},
  };
  for (const Case& c : cases) {
    int32_t out = 0;
    ownsConvert_64s32s_SfPosFin(&c.x, &out, 1, c.s);
    EXPECT_EQ(out, c.expected) << c.x << " at " << c.s;
  }
  // Only the first of a group of four saturates; the other three keep
  // their own results.
  const int64_t group[] = {INT64_C(1) << 40, 5, -5, 7, 9};
  int32_t out[5];
  ownsConvert_64s32s_SfPosFin(group, out, 5, 1);
  EXPECT_EQ(std::vector<int32_t>(out, out + 5), (std::vector<int32_t>{INT32_MAX, 3, -3, 4, 5}));
}

}  // namespace
