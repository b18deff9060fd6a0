// The MDCT at lengths of 2^20 and 2^23 points. Each point of the
// definition in long double sums over the whole window, so these take about
// a minute and run only where slow tests run.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/primitives/audio/MdctTestUtil.h"
#include "tests/support/audio/MdctReference.h"

namespace nrxtest {
namespace mdct {
namespace {

struct Direction {
  bool forward;
  const char* name;
};
constexpr Direction kDirections[] = {{true, "forward"}, {false, "inverse"}};

// 2^20 and 2^23 points, which take FFT orders from 18 on, against the
// definition at a few random points of each direction.
TEST(MdctTransform, LargeLengthsAgainstTheDefinitionAtSomePoints) {
  for (int n : {1 << 20, 1 << 23}) {
    const MdctReference ref(n);
    std::vector<int> ks;
    std::vector<int> ns;
    std::mt19937 rng(static_cast<uint32_t>(n));
    for (int j = 0; j < 32; ++j) {
      ks.push_back(std::uniform_int_distribution<int>(0, n / 2 - 1)(rng));
      ns.push_back(std::uniform_int_distribution<int>(0, n - 1)(rng));
    }
    for (const Direction& d : kDirections) {
      SCOPED_TRACE(::testing::Message() << d.name << " N = " << n);
      nrxsMDCTFwdContext_32f* f = nullptr;
      nrxsMDCTInvContext_32f* v = nullptr;
      ASSERT_EQ(d.forward ? nrxsMDCTFwdInitAlloc_32f(&f, n) : nrxsMDCTInvInitAlloc_32f(&v, n), nrxStatusOk);
      const size_t in = static_cast<size_t>(d.forward ? n : n / 2);
      const std::vector<float> x = randomSignal(in, 4);
      std::vector<float> y(static_cast<size_t>(d.forward ? n / 2 : n));
      ASSERT_EQ(d.forward ? nrxsMDCTFwd_32f(x.data(), y.data(), f, nullptr) : nrxsMDCTInv_32f(x.data(), y.data(), v, nullptr),
                nrxStatusOk);
      const std::vector<int>& at = d.forward ? ks : ns;
      const std::vector<long double> want = d.forward ? ref.forward(x.data(), ks) : ref.inverse(x.data(), ns);
      long double rms = 0;
      for (float value : y) rms += static_cast<long double>(value) * value;
      rms = std::sqrt(rms / static_cast<long double>(y.size()));
      for (size_t j = 0; j < at.size(); ++j) {
        EXPECT_LE(std::fabs(y[static_cast<size_t>(at[j])] - want[j]), 10 * fftBound(n) * rms) << "at " << at[j];
      }
      if (d.forward) {
        EXPECT_EQ(nrxsMDCTFwdFree_32f(f), nrxStatusOk);
      } else {
        EXPECT_EQ(nrxsMDCTInvFree_32f(v), nrxStatusOk);
      }
    }
  }
}

}  // namespace
}  // namespace mdct
}  // namespace nrxtest
