// The MDCT at lengths of 2^20 and 2^23 points. Each point of the
// definition in long double sums over the whole window, so the 32 points of
// each length and direction are split into shards of their own, and run
// only where slow tests run.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "tests/primitives/audio/MdctTestUtil.h"
#include "tests/support/Shard.h"
#include "tests/support/audio/MdctReference.h"

namespace nrxtest {
namespace mdct {
namespace {

constexpr int kPoints = 32;       // random points of each length and direction
constexpr int kPointShards = 4;  // shards of those points

// The points of a length: the same for every shard, drawn from one seed.
void pointsOf(int n, std::vector<int>* ks, std::vector<int>* ns) {
  std::mt19937 rng(static_cast<uint32_t>(n));
  for (int j = 0; j < kPoints; ++j) {
    ks->push_back(std::uniform_int_distribution<int>(0, n / 2 - 1)(rng));
    ns->push_back(std::uniform_int_distribution<int>(0, n - 1)(rng));
  }
}

// (length, forward, shard of the points)
class MdctLarge : public ::testing::TestWithParam<std::tuple<int, bool, int>> {};

// 2^20 and 2^23 points, which take FFT orders from 18 on, against the
// definition at the shard's points of one direction.
TEST_P(MdctLarge, AgainstTheDefinitionAtSomePoints) {
  const int n = std::get<0>(GetParam());
  const bool forward = std::get<1>(GetParam());
  const qast_test::ShardRange shard = qast_test::shardRange(kPoints, std::get<2>(GetParam()), kPointShards);
  std::vector<int> ks;
  std::vector<int> ns;
  pointsOf(n, &ks, &ns);
  const std::vector<int>& all = forward ? ks : ns;
  const std::vector<int> at(all.begin() + static_cast<long>(shard.begin), all.begin() + static_cast<long>(shard.end));

  const MdctReference ref(n);
  nrxsMDCTFwdContext_32f* f = nullptr;
  nrxsMDCTInvContext_32f* v = nullptr;
  ASSERT_EQ(forward ? nrxsMDCTFwdInitAlloc_32f(&f, n) : nrxsMDCTInvInitAlloc_32f(&v, n), nrxStatusOk);
  const size_t in = static_cast<size_t>(forward ? n : n / 2);
  const std::vector<float> x = randomSignal(in, 4);
  std::vector<float> y(static_cast<size_t>(forward ? n / 2 : n));
  ASSERT_EQ(forward ? nrxsMDCTFwd_32f(x.data(), y.data(), f, nullptr) : nrxsMDCTInv_32f(x.data(), y.data(), v, nullptr),
            nrxStatusOk);
  const std::vector<long double> want = forward ? ref.forward(x.data(), at) : ref.inverse(x.data(), at);
  long double rms = 0;
  for (float value : y) rms += static_cast<long double>(value) * value;
  rms = std::sqrt(rms / static_cast<long double>(y.size()));
  for (size_t j = 0; j < at.size(); ++j) {
    EXPECT_LE(std::fabs(y[static_cast<size_t>(at[j])] - want[j]), 10 * fftBound(n) * rms) << "at " << at[j];
  }
  if (forward) {
    EXPECT_EQ(nrxsMDCTFwdFree_32f(f), nrxStatusOk);
  } else {
    EXPECT_EQ(nrxsMDCTInvFree_32f(v), nrxStatusOk);
  }
}

INSTANTIATE_TEST_SUITE_P(Lengths, MdctLarge,
                         ::testing::Combine(::testing::Values(1 << 20, 1 << 23), ::testing::Bool(),
                                            ::testing::Range(0, kPointShards)),
                         [](const ::testing::TestParamInfo<MdctLarge::ParamType>& info) {
                           const int n = std::get<0>(info.param);
                           return std::string(n == (1 << 20) ? "n2e20_" : "n2e23_") +
                                  (std::get<1>(info.param) ? "forward_" : "inverse_") +
                                  qast_test::shardName(std::get<2>(info.param), kPointShards);
                         });

}  // namespace
}  // namespace mdct
}  // namespace nrxtest
