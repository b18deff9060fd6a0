/*
 * Pins down two shared building blocks: the argument checks, through direct calls, and the scaling
 * of an integer by a power of two with rounding and a clamp. The scaling is tested on worked
 * values and then against a 128-bit oracle, which has a hand-worked table of its own. scaleInputs
 * and scaleFactors supply the values, and each value meets each factor. A sweep stops at its first
 * mismatch.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "primitives/core/ArgChecks.h"
#include "primitives/core/ScaleRule.h"
#include "tests/support/primitives/IntOracle.h"

namespace {

using nrxtest::int128;

TEST(ArgChecks, PointersInOrderThenLength) {
  int a = 0;
  int b = 0;
  EXPECT_EQ(nrx::checkPointersThenLength(5, &a, &b), nrxStatusOk);
  EXPECT_EQ(nrx::checkPointersThenLength(0, &a, &b), nrxStatusBadLength);
  EXPECT_EQ(nrx::checkPointersThenLength(INT_MIN, &a, &b), nrxStatusBadLength);
  // A null pointer wins over a bad length.
  EXPECT_EQ(nrx::checkPointersThenLength(0, &a, static_cast<int*>(nullptr)), nrxStatusNullPointer);
  EXPECT_EQ(nrx::checkPointersThenLength(5, static_cast<const float*>(nullptr), &b), nrxStatusNullPointer);
  EXPECT_EQ(nrx::checkPointers(&a, static_cast<const void*>(nullptr), &b), nrxStatusNullPointer);
  // The second argument is the smallest length allowed and is itself accepted: 1 is below 2, 2 is
  // not.
  EXPECT_EQ(nrx::checkLength(1, 2), nrxStatusBadLength);
  EXPECT_EQ(nrx::checkLength(2, 2), nrxStatusOk);
  EXPECT_EQ(nrx::checkObjectId(0x1234, 0x1234), nrxStatusOk);
  EXPECT_EQ(nrx::checkObjectId(0x1235, 0x1234), nrxStatusWrongObject);
}

TEST(ScaleRule, TheRoundingAndSaturationExamples) {
  // The factor divides by 2^sf and ties go to the even neighbour: 7 / 2 = 3.5 gives 4, while 5 / 2
  // = 2.5 gives 2.
  EXPECT_EQ(nrx::scaleSaturate<int16_t>(int64_t{7}, 1), 4);
  EXPECT_EQ(nrx::scaleSaturate<int16_t>(int64_t{5}, 1), 2);
  EXPECT_EQ(nrx::scaleSaturate<int16_t>(int64_t{-5}, 1), -2);
  EXPECT_EQ(nrx::scaleSaturate<int16_t>(int64_t{40000}, 0), 32767);
  EXPECT_EQ(nrx::scaleSaturate<int16_t>(int64_t{-40000}, 0), -32768);
  EXPECT_EQ(nrx::scaleSaturate<uint8_t>(int64_t{-3}, 0), 0);
  // A negative factor multiplies, and the clamp acts on the scaled value: 3 * 2^14 = 49152 becomes
  // 32767, while -1 * 2^15 = -32768 on the next line just fits.
  EXPECT_EQ(nrx::scaleSaturate<int16_t>(int64_t{3}, -14), 32767);
  EXPECT_EQ(nrx::scaleSaturate<int16_t>(int64_t{-1}, -15), -32768);
}

TEST(ScaleRule, OracleAgreesWithHandWorkedValues) {
  struct Row {
    int64_t r;
    int32_t sf;
    int64_t expected;
  };
  // Each expected value is r / 2^sf worked by hand: -10 / 4 = -2.5 goes to the even -2, and
  // INT64_MIN / 2^64 = -0.5 goes to 0.
  const Row rows[] = {
      {3, 1, 2},   {1, 1, 0},   {-1, 1, 0},   {-3, 1, -2},  {-7, 2, -2}, {-6, 2, -2}, {-10, 2, -2},
      {10, 2, 2},  {14, 2, 4},  {-14, 2, -4}, {5, -2, 20},  {-5, 3, -1}, {-4, 3, 0},  {-12, 3, -2},
      {INT64_MIN, 63, -1},      {INT64_MIN, 64, 0},         {INT64_MAX, 63, 1},       {INT64_MAX, 64, 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(static_cast<int64_t>(nrxtest::oracleRoundShift(row.r, row.sf)), row.expected)
        << row.r << " at " << row.sf;
  }
}

std::vector<int32_t> scaleFactors() {
  std::vector<int32_t> v;
  for (int32_t s = -70; s <= 70; ++s) v.push_back(s);
  // INT_MIN has no positive counterpart in 32 bits, so a rule that shifts left by -sf must cope
  // with it; 126 to 128 surround the 128-bit shift width.
  for (int32_t s : {INT_MIN, INT_MIN + 1, -1000, -127, -128, 126, 127, 128, 1000, INT_MAX - 1, INT_MAX}) {
    v.push_back(s);
  }
  return v;
}

std::vector<int64_t> scaleInputs() {
  std::vector<int64_t> v;
  for (int64_t r = -40; r <= 40; ++r) v.push_back(r);
  const int64_t p40 = int64_t{1} << 40;
  for (int64_t r : {p40, -p40, p40 - 1, -p40 + 1, p40 + 1, -p40 - 1}) v.push_back(r);
  // k stops at 62 because 2^63 does not fit int64_t. The value p + p / 2 is 1.5 * 2^k, an exact
  // tie when shifted by k.
  for (int k = 1; k < 63; ++k) {
    const int64_t p = int64_t{1} << k;
    for (int64_t r : {p, -p, p - 1, -p + 1, p + 1, -p - 1, p + p / 2, -p - p / 2}) v.push_back(r);
  }
  for (int64_t r : {INT64_MIN, INT64_MIN + 1, INT64_MAX, INT64_MAX - 1}) v.push_back(r);
  std::mt19937_64 rng(1234);
  std::uniform_int_distribution<int64_t> within40(-p40, p40);
  for (int i = 0; i < 300; ++i) v.push_back(within40(rng));
  for (int i = 0; i < 300; ++i) v.push_back(static_cast<int64_t>(rng()));
  return v;
}

template <typename T>
void expectScaleMatchesOracle(const std::vector<int64_t>& inputs, const std::vector<int32_t>& factors) {
  for (int64_t r : inputs) {
    for (int32_t sf : factors) {
      const T got = nrx::scaleSaturate<T>(r, sf);
      const T want = nrxtest::oracleScale<T>(r, sf);
      if (got != want) {
        ADD_FAILURE() << "r " << r << " scale factor " << sf << ": " << +got << ", oracle " << +want;
        return;
      }
    }
  }
}

TEST(ScaleRule, EqualsTheExactOracleForEveryDestinationRange) {
  const auto inputs = scaleInputs();
  const auto factors = scaleFactors();
  expectScaleMatchesOracle<int8_t>(inputs, factors);
  expectScaleMatchesOracle<uint8_t>(inputs, factors);
  expectScaleMatchesOracle<int16_t>(inputs, factors);
  expectScaleMatchesOracle<uint16_t>(inputs, factors);
  expectScaleMatchesOracle<int32_t>(inputs, factors);
  expectScaleMatchesOracle<uint32_t>(inputs, factors);
  expectScaleMatchesOracle<int64_t>(inputs, factors);
}

TEST(ScaleRule, WideResultsEqualTheOracle) {
  std::vector<int128> inputs;
  for (int64_t r : scaleInputs()) {
    inputs.push_back(r);
    // The magnitude is at most 2^63 * 2^60 = 2^123, so the product fits int128.
    inputs.push_back(static_cast<int128>(r) * (int128{1} << 60));
  }
  const int128 max = std::numeric_limits<int128>::max();
  const int128 min = std::numeric_limits<int128>::min();
  for (int128 r : {max, min, max - 1, min + 1, max / 2, min / 2, int128{1} << 126, -(int128{1} << 126)}) {
    inputs.push_back(r);
  }
  std::vector<int32_t> factors = scaleFactors();
  for (int32_t s = 100; s <= 130; ++s) factors.push_back(s);
  const int128 bound = int128{1} << 126;
  for (int128 r : inputs) {
    for (int32_t sf : factors) {
      const int128 got = nrx::roundShift(r, sf);
      const int128 want = nrxtest::oracleRoundShift(r, sf);
      // The oracle is exact inside +-2^126 and clamps beyond it.
      const bool comparable = want > -bound && want < bound;
      // Beyond the bound only the sign is compared, since the oracle's clamped value need not
      // equal the true result there.
      if (comparable ? got != want : (got > 0) != (want > 0)) {
        ADD_FAILURE() << "wide result differs at scale factor " << sf << " (high word "
                      << static_cast<int64_t>(r >> 64) << ", low " << static_cast<uint64_t>(r) << ")";
        return;
      }
      // These destinations are far narrower than the bound, so equality is required even where the
      // wide results were compared by sign.
      if (nrx::scaleSaturate<int64_t>(r, sf) != nrxtest::oracleScale<int64_t>(r, sf) ||
          nrx::scaleSaturate<int16_t>(r, sf) != nrxtest::oracleScale<int16_t>(r, sf)) {
        ADD_FAILURE() << "wide saturation differs at scale factor " << sf;
        return;
      }
    }
  }
}

}  // namespace
