/*
 * Checks how a scale factor is turned into a route and a shift, and that the dispatcher then runs
 * the matching code. The first test crosses a table of integer families with a table of scale
 * factors; the factors and expected shifts are functions of the family's limits, so one set of
 * rows serves them all. The second test leaves the families out and gives the dispatcher its own
 * limits, with callables whose results show which one ran and with what argument.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "primitives/addsub/ScaledInt.h"
#include "primitives/core/ScaleRoute.h"
#include "primitives/mul/ScaleFamilies.h"

namespace {

using nrx::ScaleRoute;
using nrx::ScaleStep;

struct Family {
  const char* name;
  // A plain function pointer, so that families of different types fit in one array.
  ScaleStep (*route)(int32_t);
  int32_t t;  // the largest right shift that computes
  int32_t b;  // the smallest left shift that goes to the bound
};

template <class F>
constexpr Family family(const char* name) {
  return {name, &nrx::scaleStepOf<F>, F::kMaxRightShift, F::kMinBoundShift};
}

const Family kFamilies[] = {
    family<nrx::addsub::U8Add>("addsub 8u add"),  family<nrx::addsub::U8Sub>("addsub 8u sub"),
    family<nrx::addsub::S16>("addsub 16s"),       family<nrx::addsub::S32>("addsub 32s"),
    family<nrx::mul::Family8u>("mul 8u"),         family<nrx::mul::Family16s>("mul 16s"),
    family<nrx::mul::Family16sc>("mul 16sc"),     family<nrx::mul::Family16s32s>("mul 16s32s"),
    family<nrx::mul::Family16u16s>("mul 16u16s"), family<nrx::mul::Family32s>("mul 32s"),
    family<nrx::mul::Family32sc>("mul 32sc"),
};

// A scale factor in terms of the family's limits, and where it must go.
struct Row {
  const char* sf;
  int32_t (*at)(const Family&);
  ScaleRoute route;
  int32_t (*shift)(const Family&);  // the shift the route's kernel receives
};

// The expected shift for routes that take none: the step must then carry 0.
int32_t none(const Family&) { return 0; }

// With both limits at 16, -17 and -16 go to the bound, -15 shifts left by 15, 16 shifts right by
// 16 and 17 fills with zeros. The rows assume T and B of at least 2; with T = 1 the row for T
// would contradict the row for 1. INT_MIN has no positive counterpart in 32 bits, so it tests that
// the route doesn't hang on negating it.
const Row kRows[] = {
    {"INT_MIN", [](const Family&) { return INT32_MIN; }, ScaleRoute::kBound, none},
    {"-B-1", [](const Family& f) { return -f.b - 1; }, ScaleRoute::kBound, none},
    {"-B", [](const Family& f) { return -f.b; }, ScaleRoute::kBound, none},
    {"-B+1", [](const Family& f) { return -f.b + 1; }, ScaleRoute::kLeftShift,
     [](const Family& f) { return f.b - 1; }},
    {"-1", [](const Family&) { return -1; }, ScaleRoute::kLeftShift, [](const Family&) { return 1; }},
    {"0", [](const Family&) { return 0; }, ScaleRoute::kPlain, none},
    {"1", [](const Family&) { return 1; }, ScaleRoute::kHalf, none},
    {"2", [](const Family&) { return 2; }, ScaleRoute::kRightShift, [](const Family&) { return 2; }},
    {"T", [](const Family& f) { return f.t; }, ScaleRoute::kRightShift, [](const Family& f) { return f.t; }},
    {"T+1", [](const Family& f) { return f.t + 1; }, ScaleRoute::kZeroFill, none},
    {"INT_MAX", [](const Family&) { return INT32_MAX; }, ScaleRoute::kZeroFill, none},
};

TEST(ScaleRoute, EveryFamilyRoutesTheEdgesOfItsLimits) {
  for (const Family& f : kFamilies) {
    for (const Row& row : kRows) {
      const int32_t sf = row.at(f);
      // Names the family, the row and the actual number, since a row's factor differs between
      // families.
      SCOPED_TRACE(std::string(f.name) + ", sf " + row.sf + " = " + std::to_string(sf));
      const ScaleStep step = f.route(sf);
      EXPECT_EQ(step.route, row.route);
      EXPECT_EQ(step.shift, row.shift(f));
    }
  }
}

// The step reaches the callable of its route with its shift, and the
// status that callable returns is the call's.
TEST(ScaleRoute, ByScaleFactorRunsTheCallableOfTheRoute) {
  using L = nrx::ScaleLimits<16, 16>;
  struct Case {
    int32_t sf;
    int expected;  // the callable's number times 100 plus its argument
  };
  // 305 is the right shift callable given 5, and 515 the left shift callable given 15, the factor
  // without its sign. Arguments stay below 100, so a wrong callable and a wrong shift can't be
  // mistaken for each other.
  const Case cases[] = {{0, 100}, {1, 200}, {5, 305}, {16, 316}, {17, 400},
                        {-3, 503}, {-15, 515}, {-16, 600}, {INT32_MIN, 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sf);
    // The callables go in the order plain, half, right shift, zero fill, left shift, bound. Only
    // the two shifts take an argument.
    const int got = nrx::byScaleFactor<L>(
        c.sf, [] { return 100; }, [] { return 200; }, [](int32_t s) { return 300 + s; }, [] { return 400; },
        [](int32_t k) { return 500 + k; }, [] { return 600; });
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace
