// Complex transforms of 2^18 points and more, and real ones of 2^19 and
// more, through the public functions against FFTW in double precision.
#include <fftw3.h>
#include <gtest/gtest.h>
#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/primitives/fft/FftLargeSupport.h"
#include "tests/primitives/fft/FftTestUtil.h"
#include "tests/support/fft/FftLargeModel.h"
#include "tests/support/fft/FftOracle.h"
#include "tests/support/primitives/AllocHook.h"

namespace {

using fftmodel::Cf;
using ffttest::BuiltContext;
using ffttest::Type;
using namespace ffttest::large;  // NOLINT

// The complex and split rows are the plan's own sizes plus fixed additions: at order 18 the
// context is 1441920 + 192 and the work size 131072 + 64, while init is 2^18 + 128. A real row
// reports the work size of the complex order one lower, so real 19 shows the 131136 of complex 18.
TEST(LargeSizes, PublicGetSizeReportsThePlanWithTheHeader) {
  const struct {
    Type type;
    int order, context, init, work;
  } rows[] = {{Type::kComplex, 18, 1442112, 262272, 131136},    {Type::kComplex, 19, 2364224, 524416, 262208},
              {Type::kComplex, 25, 135303488, 33554560, 1048640}, {Type::kComplex, 26, 269685056, 67108992, 131136},
              {Type::kComplex, 28, 1078726976, 268435584, 524352}, {Type::kSplit, 18, 1442112, 262272, 131136},
              {Type::kReal, 19, 3539264, 524416, 131136},          {Type::kReal, 20, 2384704, 1048704, 262208},
              {Type::kReal, 29, 1080840512, 536871040, 524352}};
  for (const auto& r : rows) {
    const ffttest::Sizes s = ffttest::getSizes(r.type, r.order, nrxFftNoScale);
    EXPECT_EQ(s.context, r.context) << r.order;
    EXPECT_EQ(s.init, r.init) << r.order;
    EXPECT_EQ(s.work, r.work) << r.order;
  }
  // One order past the largest accepted row of each type: complex stops at 28 and real at 29.
  int a = -1, b = -1, c = -1;
  EXPECT_EQ(nrxsFFTGetSize_C_32fc(29, nrxFftNoScale, 0, &a, &b, &c), nrxStatusBadFftOrder);
  EXPECT_EQ(nrxsFFTGetSize_R_32f(30, nrxFftNoScale, 0, &a, &b, &c), nrxStatusBadFftOrder);
}

// Word 6 is the reported work size less 64, the tables end inside the
// reported context size wherever the memory starts, GetBufSize is word 6
// plus 64.
TEST(LargeSizes, InitStaysInsideTheReportedSizes) {
  // Real order 18 is skipped because large real transforms start at 2^19 points. For complex order
  // 18 the numbers are 131136 reported, 131072 in word 6 and 131136 again from GetBufSize.
  for (Type t : {Type::kComplex, Type::kReal}) {
    for (int order = 18; order <= 20; ++order) {
      if (t == Type::kReal && order == 18) continue;
      for (size_t offset : {0, 1, 63}) {
        const BuiltContext ctx(t, order, nrxFftNoScale, offset);
        ASSERT_EQ(ctx.status(), nrxStatusOk);
        ASSERT_TRUE(ctx.memory().guardsIntact()) << order << " " << offset;
        EXPECT_EQ(ffttest::word32(ctx.ctx(), 6), ctx.sizes().work - 64);
        int buf = -1;
        if (t == Type::kComplex) {
          nrxsFFTGetBufSize_C_32fc(ctx.complex(), &buf);
        } else {
          nrxsFFTGetBufSize_R_32f(static_cast<const nrxsFFTContext_R_32f*>(ctx.ctx()), &buf);
        }
        EXPECT_EQ(buf, ctx.sizes().work);
      }
    }
  }
}

class LargeComplex : public ::testing::TestWithParam<int> {};

// Both storage forms, both placements, both directions, every flag.
TEST_P(LargeComplex, MatchesFftwDoubleInEveryForm) {
  const int order = GetParam();
  const size_t n = size_t{1} << order;
  const std::vector<Cf> x = fftoracle::randomSignal(n, 500 + order);
  // The reference depends on the direction alone, so one FFTW result serves both placements. It is
  // unscaled, which is why the output is divided by the context's factor before the comparison;
  // with the square-root flag at order 18, s is 1/512 and each value grows 512 times.
  for (int flag : ffttest::kFlags) {
    for (Type t : {Type::kComplex, Type::kSplit}) {
      const BuiltContext ctx(t, order, flag, 5);
      ASSERT_EQ(ctx.status(), nrxStatusOk);
      for (bool inverse : {false, true}) {
        const std::vector<fftoracle::Cld> ref = fftwDouble(x, inverse);
        const double s = scaleOf(flag, inverse, n);
        for (bool inPlace : {false, true}) {
          SCOPED_TRACE(testing::Message() << "flag " << flag << (t == Type::kSplit ? " split" : " interleaved")
                                          << (inverse ? " inverse" : " forward") << (inPlace ? " in place" : ""));
          std::vector<Cf> y = run(ctx, t, inverse, inPlace, x);
          for (Cf& v : y) {
            v.re = static_cast<float>(v.re / s);
            v.im = static_cast<float>(v.im / s);
          }
          EXPECT_LE(fftoracle::compare(y, ref).rmsRelative, 2 * fftoracle::rmsBound(order));
        }
      }
    }
  }
}

// Both orders split off a factor of order 4, leaving sub-transforms of order 14 and 15, one even
// and one odd.
INSTANTIATE_TEST_SUITE_P(Orders, LargeComplex, ::testing::Values(18, 19));

// These inputs have integer results that a float holds exactly, so equality replaces a tolerance.
// The largest magnitude is 5 * 2^19 = 2621440, well under 2^24. The comparisons are numeric, so a
// zero of either sign passes.
TEST(LargeComplexClosedForms, ImpulseConstantAndAlternatingSignsAreExact) {
  for (int order : {18, 19}) {
    const size_t n = size_t{1} << order;
    const BuiltContext ctx(Type::kComplex, order, nrxFftNoScale);
    std::vector<Cf> impulse(n, Cf{0.0f, 0.0f});
    impulse[0] = {1.0f, 0.0f};
    for (const Cf& v : run(ctx, Type::kComplex, false, false, impulse)) {
      ASSERT_EQ(v.re, 1.0f);
      ASSERT_EQ(v.im, 0.0f);
    }
    // A constant c sums to n * c in bin 0: at order 18 that is -786432 for the real part and
    // 1310720 for the imaginary part.
    const std::vector<Cf> yc = run(ctx, Type::kComplex, false, false, std::vector<Cf>(n, Cf{-3.0f, 5.0f}));
    EXPECT_EQ(yc[0].re, -3.0f * n);
    EXPECT_EQ(yc[0].im, 5.0f * n);
    std::vector<Cf> alt(n);
    for (size_t i = 0; i < n; ++i) alt[i] = {i % 2 == 0 ? 1.0f : -1.0f, 0.0f};
    // Alternating signs are a pure tone at half the sampling rate, so everything lands in bin n/2:
    // at order 18, bin 131072 holds 262144. The inverse direction yields n here because the
    // context applies no scale.
    const std::vector<Cf> ya = run(ctx, Type::kComplex, true, false, alt);
    for (size_t k = 0; k < n; ++k) {
      ASSERT_EQ(ya[k].re, k == n / 2 ? static_cast<float>(n) : 0.0f) << k;
      ASSERT_EQ(ya[k].im, 0.0f) << k;
      // Bin 0 holds the sum checked above; the other bins of the constant must have a zero real
      // part.
      if (k > 0) {
        ASSERT_EQ(yc[k].re, 0.0f) << k;
      }
    }
  }
}

// Out of place leaves the source alone; the split form takes the real
// array in place and the imaginary one out of place in one call.
TEST(LargeComplexPlacement, MixedSplitPlacementAndUntouchedSource) {
  const int order = 19;
  const size_t n = size_t{1} << order;
  const std::vector<Cf> x = fftoracle::randomSignal(n, 77);
  const BuiltContext ctx(Type::kSplit, order, nrxFftNoScale);
  // The expected bits come from a fully out-of-place call on the same context, so only the
  // placement differs between the two results.
  const std::vector<Cf> want = run(ctx, Type::kSplit, false, false, x);
  std::vector<float> re(n), im(n), imOut(n);
  for (size_t i = 0; i < n; ++i) {
    re[i] = x[i].re;
    im[i] = x[i].im;
  }
  const std::vector<float> im0 = im;
  // The real array is both source and destination and ends up overwritten, while im must still
  // equal its saved copy.
  ASSERT_EQ(nrxsFFTFwd_CToC_32f(re.data(), im.data(), re.data(), imOut.data(), ctx.split(), nullptr), nrxStatusOk);
  EXPECT_EQ(im, im0);
  std::vector<Cf> got(n);
  for (size_t i = 0; i < n; ++i) got[i] = {re[i], imOut[i]};
  EXPECT_TRUE(ffttest::sameBits(got, want));
}

// Four threads on one context, each with its own buffer, agree.
TEST(LargeComplexPlacement, ThreadsOnOneContextGiveTheSingleThreadBits) {
  const int order = 19;
  const size_t n = size_t{1} << order;
  const BuiltContext ctx(Type::kComplex, order, nrxFftScaleForward);
  const std::vector<Cf> x = fftoracle::randomSignal(n, 3);
  const std::vector<Cf> alone = run(ctx, Type::kComplex, false, false, x);
  // Every call passes a null work buffer and transforms its own copy of x, so the threads share
  // just the context and the read-only input. Bits are compared rather than a tolerance, so even a
  // small disturbance through shared state would show.
  ffttest::expectThreadsAgree(4, [&](int) { return ffttest::sameBits(run(ctx, Type::kComplex, false, false, x), alone) == true; });
}

// A null buffer under an allocation failure reports -9 and leaves the
// destination alone.
TEST(LargeComplexPlacement, NullBufferUnderAllocationFailureWritesNothing) {
  const int order = 18;
  const size_t n = size_t{1} << order;
  const BuiltContext ctx(Type::kComplex, order, nrxFftNoScale);
  const std::vector<Cf> x = fftoracle::randomSignal(n, 9);
  // A nonzero pattern in the destination makes even a cleared output visible.
  std::vector<Cf> dst(n, Cf{7.0f, -7.0f});
  const std::vector<Cf> before = dst;
  // Created after the context and the vectors, so their allocations are over before the hook
  // starts. The final count of zero shows that the failed call left no allocation behind.
  nrxtest::CountingAllocator fail(1);
  EXPECT_EQ(nrxsFFTFwd_CToC_32fc(reinterpret_cast<const nrx32fc*>(x.data()), reinterpret_cast<nrx32fc*>(dst.data()),
                                 ctx.complex(), nullptr),
            nrxStatusNoMemory);
  EXPECT_TRUE(ffttest::sameBits(dst, before));
  EXPECT_EQ(fail.outstanding(), 0);
}

class LargeReal : public ::testing::TestWithParam<int> {};

TEST_P(LargeReal, ForwardMatchesFftwDoubleAndRoundTrips) {
  const int order = GetParam();
  const std::vector<float> x = randomReal(size_t{1} << order, 900 + order);
  // Without scaling only the forward result can be checked, since the inverse would return n times
  // x. The second context applies 1/n on the inverse alone, which keeps its forward output
  // comparable with FFTW and brings the round trip back to x.
  checkReal(BuiltContext(Type::kReal, order, nrxFftNoScale), x, false);
  checkReal(BuiltContext(Type::kReal, order, nrxFftScaleInverse), x, true);
}

INSTANTIATE_TEST_SUITE_P(Orders, LargeReal, ::testing::Values(19, 20));

}  // namespace

namespace {

// Bit for bit against the model at orders 18 to 22, both storage forms,
// with a flag that scales each innermost sub-transform.
class LargeModel : public ::testing::TestWithParam<int> {};

// A tolerance against FFTW accepts any reasonable rounding; equal bits also pin down the order of
// operations and the twiddle values. Both storage forms must reproduce the same model output, so
// they must agree with each other too.
TEST_P(LargeModel, EqualsTheModelBitForBit) {
  const int order = GetParam();
  const size_t n = size_t{1} << order;
  int sineOrder = 0;
  // The table's own order comes back in sineOrder and goes to the model with the table, as it need
  // not be assumed equal to the transform order.
  const std::vector<float> sine = ffttest::sineTableFor(order, &sineOrder);
  const std::vector<Cf> x = fftoracle::randomSignal(n, 40 + order);
  for (int flag : {nrxFftScaleSqrt, nrxFftNoScale}) {
    for (Type t : {Type::kComplex, Type::kSplit}) {
      const BuiltContext ctx(t, order, flag);
      for (bool inverse : {false, true}) {
        // The scale is read from the context, so the model multiplies by the very float the
        // transform uses; the boolean before it turns scaling on for the square-root flag only.
        const std::vector<Cf> want =
            fftmodel::largeTransform(inverse ? fftmodel::Direction::kInverse : fftmodel::Direction::kForward, x,
                                     sine.data(), sineOrder, flag == nrxFftScaleSqrt, ctx.scale());
        EXPECT_TRUE(ffttest::sameBits(run(ctx, t, inverse, false, x), want))
            << "flag " << flag << (t == Type::kSplit ? " split" : "") << (inverse ? " inverse" : "");
      }
    }
  }
}

// The range excludes 23. Orders 18 to 20 use a factor of order 4 and 21 and 22 one of order 8, so
// both factor sizes are covered.
INSTANTIATE_TEST_SUITE_P(Orders, LargeModel, ::testing::Range(18, 23));

}  // namespace
