/*
 * Compares scaledOracleA with scaledOracleB over unscaled results r, scale factors sf and kinds,
 * then pins both to written-out values. The two sweeps show agreement alone, so a rule that both
 * got wrong would pass them; the closing table is what settles the rule. Both sweeps take a dense
 * range of scale factors plus the 32-bit extremes from one helper.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/support/primitives/ScaledOracle.h"

namespace nrxtest {
namespace {

// The bound to must stay below INT32_MAX, since ++sf would overflow before the loop could end.
// INT32_MIN has no 32-bit negation, so it probes how an oracle flips the sign of sf.
std::vector<int32_t> withExtremes(int32_t from, int32_t to) {
  std::vector<int32_t> v;
  for (int32_t sf = from; sf <= to; ++sf) v.push_back(sf);
  v.push_back(INT32_MIN);
  v.push_back(INT32_MAX);
  return v;
}

// The two oracles agree on every result r of a kind's operations that the
// 16-bit range holds, at every scale factor from -40 to 40 and the extremes.
TEST(ScaledOracles, AgreeExhaustivelyOverTheSixteenBitResults) {
  const std::vector<int32_t> sfs = withExtremes(-40, 40);
  for (const ScaledKind* k : {&kScaled8uAdd, &kScaled8uSub, &kScaled16s, &kScaled32s}) {
    SCOPED_TRACE(k->name);
    const int64_t from = k->rMin > -65536 ? k->rMin : -65536;
    const int64_t to = k->rMax < 65535 ? k->rMax : 65535;
    for (int32_t sf : sfs) {
      for (int64_t r = from; r <= to; ++r) {
        const int64_t a = scaledOracleA(r, sf, *k);
        const int64_t b = scaledOracleB(r, sf, *k);
        if (a != b) FAIL() << "r " << r << " sf " << sf << ": A " << a << ", B " << b;
      }
    }
  }
}

TEST(ScaledOracles, AgreeOnThirtyTwoBitSpecialsAndRandomResults) {
  const ScaledKind& k = kScaled32s;
  const std::vector<int32_t> sfs = withExtremes(-70, 70);
  std::vector<int64_t> rs{k.rMin, k.rMin + 1, k.rMax, k.rMax - 1, INT32_MIN, INT32_MIN - 1LL, INT32_MAX,
                          INT32_MAX + 1LL, 0, 1, -1};
  for (int s = 1; s <= 33; ++s) {
    // p is half of the divisor 2^s, so p and 3p are ties: at s = 1 they are 0.5 and 1.5, which go
    // to the even neighbours 0 and 2, while p - 1 and p + 1 fall just beside the tie.
    const int64_t p = int64_t{1} << (s - 1);
    for (int64_t v : {p, -p, 3 * p, -3 * p, p - 1, p + 1, -p - 1, -p + 1}) {
      if (v >= k.rMin && v <= k.rMax) rs.push_back(v);
    }
  }
  for (int32_t sf : sfs) {
    for (int64_t r : rs) ASSERT_EQ(scaledOracleA(r, sf, k), scaledOracleB(r, sf, k)) << "r " << r << " sf " << sf;
  }
  std::mt19937_64 rng(31);
  std::uniform_int_distribution<int64_t> r(k.rMin, k.rMax);
  std::uniform_int_distribution<int32_t> sf(-70, 70);
  for (int i = 0; i < 1000000; ++i) {
    const int64_t v = r(rng);
    const int32_t s = sf(rng);
    if (scaledOracleA(v, s, k) != scaledOracleB(v, s, k)) FAIL() << "r " << v << " sf " << s;
  }
}

// A few values written out, so both oracles cannot share one mistake.
TEST(ScaledOracles, KnownValues) {
  struct Row {
    const ScaledKind* k;
    int64_t r;
    int32_t sf;
    int64_t want;
  };
  // 65535 at sf 1 is 32767.5, rounds to 32768 and saturates to 32767. 40000 at sf 2 gives 10000,
  // which shows that scaling comes before saturation.
  const Row rows[] = {
      {&kScaled16s, 3, 1, 2},          {&kScaled16s, 1, 1, 0},         {&kScaled16s, -3, 1, -2},
      {&kScaled16s, 65535, 1, 32767},  {&kScaled16s, 40000, 2, 10000}, {&kScaled16s, -65536, 16, -1},
      {&kScaled16s, 32768, 16, 0},     {&kScaled16s, 2, -14, 32767},   {&kScaled16s, -1, -15, -32768},
      {&kScaled8uAdd, 510, 9, 1},      {&kScaled8uAdd, 256, 9, 0},     {&kScaled8uSub, 129, 8, 1},
      {&kScaled8uSub, -5, 3, 0},       {&kScaled8uAdd, 2, -7, 255},    {&kScaled32s, 4294967295LL, 1, INT32_MAX},
      {&kScaled32s, -4294967296LL, 32, -1}, {&kScaled32s, -4294967296LL, 33, 0}, {&kScaled32s, 2147483649LL, 32, 1},
      {&kScaled32s, 1, -30, 1 << 30},  {&kScaled32s, -2, -30, INT32_MIN}, {&kScaled32s, 1, INT32_MIN, INT32_MAX},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(scaledOracleA(row.r, row.sf, *row.k), row.want) << row.k->name << " r " << row.r << " sf " << row.sf;
    EXPECT_EQ(scaledOracleB(row.r, row.sf, *row.k), row.want) << row.k->name << " r " << row.r << " sf " << row.sf;
  }
}

}  // namespace
}  // namespace nrxtest
