// The large-order path at its single-level limit, the copy step of the
// bit reversal and the first two-level plan, against FFTW double.
#include <gtest/gtest.h>
#include <nrx.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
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

// The three checks of an order, each a test of its own so no one test
// takes minutes: the two storage forms against FFTW double, then the round
// trip.
enum class Check { kInterleaved, kSplit, kRoundTrip };

class LargeSlow : public ::testing::TestWithParam<std::tuple<int, Check>> {};

// Forward with flag 8 against FFTW double in one storage form and both
// placements (order 23 and up copy before the in-place exchange), or a round
// trip with flag 1.
TEST_P(LargeSlow, ForwardMatchesFftwDoubleAndRoundTrips) {
  if (kSanitized) GTEST_SKIP() << "gigabyte transforms run only without sanitizers";
  const int order = std::get<0>(GetParam());
  const Check check = std::get<1>(GetParam());
  const size_t n = size_t{1} << order;
  const std::vector<Cf> x = fftoracle::randomSignal(n, 300 + order);
  if (check != Check::kRoundTrip) {
    const std::vector<fftoracle::Cld> ref = fftwDouble(x, false);
    const Type t = check == Check::kSplit ? Type::kSplit : Type::kComplex;
    const BuiltContext ctx(t, order, nrxFftNoScale);
    ASSERT_EQ(ctx.status(), nrxStatusOk);
    for (bool inPlace : {false, true}) {
      const std::vector<Cf> y = run(ctx, t, false, inPlace, x);
      EXPECT_LE(fftoracle::compare(y, ref).rmsRelative, 2 * fftoracle::rmsBound(order))
          << (t == Type::kSplit ? "split" : "interleaved") << (inPlace ? " in place" : "");
    }
    return;
  }
  const BuiltContext ctx(Type::kComplex, order, nrxFftScaleForward);
  const std::vector<Cf> back = run(ctx, Type::kComplex, true, true, run(ctx, Type::kComplex, false, true, x));
  std::vector<fftoracle::Cld> xl(n);
  for (size_t i = 0; i < n; ++i) xl[i] = fftoracle::Cld(x[i].re, x[i].im);
  EXPECT_LE(fftoracle::compare(back, xl).rmsRelative, 4 * fftoracle::rmsBound(order));
}

std::string checkName(const ::testing::TestParamInfo<LargeSlow::ParamType>& info) {
  static const char* const kNames[] = {"interleaved", "split", "round_trip"};
  return std::to_string(std::get<0>(info.param)) + "_" + kNames[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Orders, LargeSlow,
                         ::testing::Combine(::testing::Values(23, 25, 26),
                                            ::testing::Values(Check::kInterleaved, Check::kSplit,
                                                              Check::kRoundTrip)),
                         checkName);

TEST(LargeSlowReal, OrderTwentyFourForwardAndRoundTrip) {
  if (kSanitized) GTEST_SKIP() << "gigabyte transforms run only without sanitizers";
  const int order = 24;
  checkReal(BuiltContext(Type::kReal, order, nrxFftScaleInverse), randomReal(size_t{1} << order, 24), true);
}

}  // namespace
