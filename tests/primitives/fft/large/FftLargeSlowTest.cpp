// The large-order path at its single-level limit, the copy step of the
// bit reversal and the first two-level plan, against FFTW double.
#include <gtest/gtest.h>
#include <nrx.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/primitives/fft/FftLargeSupport.h"
#include "tests/primitives/fft/FftTestUtil.h"
#include "tests/support/fft/FftOracle.h"

namespace {

using fftmodel::Cf;
using ffttest::BuiltContext;
using ffttest::Type;
using namespace ffttest::large;  // NOLINT

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

class LargeSlow : public ::testing::TestWithParam<int> {};

// Forward with flag 8 against FFTW double in both storage forms and both
// placements (order 23 and up copy before the in-place exchange), then a
// round trip with flag 1.
TEST_P(LargeSlow, ForwardMatchesFftwDoubleAndRoundTrips) {
  if (kSanitized) GTEST_SKIP() << "gigabyte transforms run only without sanitizers";
  const int order = GetParam();
  const size_t n = size_t{1} << order;
  const std::vector<Cf> x = fftoracle::randomSignal(n, 300 + order);
  {
    const std::vector<fftoracle::Cld> ref = fftwDouble(x, false);
    for (Type t : {Type::kComplex, Type::kSplit}) {
      const BuiltContext ctx(t, order, nrxFftNoScale);
      ASSERT_EQ(ctx.status(), nrxStatusOk);
      for (bool inPlace : {false, true}) {
        const std::vector<Cf> y = run(ctx, t, false, inPlace, x);
        EXPECT_LE(fftoracle::compare(y, ref).rmsRelative, 2 * fftoracle::rmsBound(order))
            << (t == Type::kSplit ? "split" : "interleaved") << (inPlace ? " in place" : "");
      }
    }
  }
  const BuiltContext ctx(Type::kComplex, order, nrxFftScaleForward);
  const std::vector<Cf> back = run(ctx, Type::kComplex, true, true, run(ctx, Type::kComplex, false, true, x));
  std::vector<fftoracle::Cld> xl(n);
  for (size_t i = 0; i < n; ++i) xl[i] = fftoracle::Cld(x[i].re, x[i].im);
  EXPECT_LE(fftoracle::compare(back, xl).rmsRelative, 4 * fftoracle::rmsBound(order));
}

INSTANTIATE_TEST_SUITE_P(Orders, LargeSlow, ::testing::Values(23, 25, 26));

TEST(LargeSlowReal, OrderTwentyFourForwardAndRoundTrip) {
  if (kSanitized) GTEST_SKIP() << "gigabyte transforms run only without sanitizers";
  const int order = 24;
  checkReal(BuiltContext(Type::kReal, order, nrxFftScaleInverse), randomReal(size_t{1} << order, 24), true);
}

}  // namespace
