// The 16-bit product at scale factor 0 over all 2^32 pairs of operands,
// against the exact product clamped by the integer oracle, in shards of the
// second operand.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cstdint>
#include <vector>

#include "tests/support/Shard.h"
#include "tests/support/primitives/ProductOracle.h"

namespace {

constexpr int kShards = 8;

class Mul16sExhaustive : public ::testing::TestWithParam<int> {};

TEST_P(Mul16sExhaustive, EveryPairAtScaleFactorZero) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "too slow under a sanitizer";
#endif
  constexpr size_t kN = 65536;
  const qast_test::ShardRange shard = qast_test::shardRange(kN, GetParam(), kShards);
  std::vector<int16_t> x(kN);
  for (size_t i = 0; i < kN; ++i) x[i] = static_cast<int16_t>(i);
  std::vector<int16_t> y(kN);
  std::vector<int16_t> out(kN + 8);
  std::vector<int16_t> want(kN);
  uint64_t wrong = 0;
  for (size_t j = shard.begin; j < shard.end; ++j) {
    const int16_t e = static_cast<int16_t>(j);
    for (size_t i = 0; i < kN; ++i) {
      y[i] = e;
      want[i] = nrxtest::scaledProduct<int16_t>(nrxtest::int128{x[i]} * e, 0);
    }
    // A destination start that moves with j takes every head length.
    int16_t* d = out.data() + j % 8;
    ASSERT_EQ(nrxsMul_16s(x.data(), y.data(), d, static_cast<int>(kN)), nrxStatusOk);
    for (size_t i = 0; i < kN; ++i) wrong += d[i] != want[i];
  }
  EXPECT_EQ(wrong, 0u);
}

QAST_INSTANTIATE_SHARDS(Pairs, Mul16sExhaustive, kShards);

}  // namespace
