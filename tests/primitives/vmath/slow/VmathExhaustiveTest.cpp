// Every one of the 2^32 float patterns through both generic kernels: equal
// to the replica of the recipe everywhere, and correctly rounded everywhere
// but at the six known inputs.
#include <gtest/gtest.h>

#include <nrx.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "primitives/vmath/VmathKernels.h"
#include "tests/primitives/vmath/VmathTestSupport.h"
#include "tests/support/primitives/VmathReference.h"
#include "tests/support/primitives/VmathReplica.h"

namespace {

using nrxtest::floatBits;
using nrxtest::floatFromBits;

struct Findings {
  std::mutex mutex;
  uint64_t replicaMismatches = 0;
  uint64_t roundingMismatches = 0;
  uint64_t knownExceptionsSeen = 0;
  uint64_t badStatuses = 0;
  std::vector<std::string> examples;

  void note(const char* what, uint32_t x, uint32_t got, uint32_t want) {
    std::lock_guard<std::mutex> lock(mutex);
    if (examples.size() < 20) {
      char line[128];
      std::snprintf(line, sizeof line, "%s of 0x%08X: 0x%08X, expected 0x%08X", what, x, got, want);
      examples.emplace_back(line);
    }
  }
};

void sweepChunk(uint64_t first, int n, std::vector<float>& x, std::vector<float>& s, std::vector<float>& c,
                Findings& f) {
  for (int i = 0; i < n; ++i) x[i] = floatFromBits(static_cast<uint32_t>(first + i));
  const nrxStatus ss = own_nrxs_sSin_GenHA(x.data(), s.data(), n);
  const nrxStatus cs = own_nrxs_sCos_GenHA(x.data(), c.data(), n);
  // Only the chunks with the two infinities report them.
  const bool hasInfinity = (first <= 0x7F800000u && 0x7F800000u < first + n) ||
                           (first <= 0xFF800000u && 0xFF800000u < first + n);
  const nrxStatus wantStatus = hasInfinity ? nrxStatusInfiniteInput : nrxStatusOk;
  uint64_t replicaBad = 0;
  uint64_t roundingBad = 0;
  uint64_t known = 0;
  for (int i = 0; i < n; ++i) {
    const uint32_t xb = static_cast<uint32_t>(first + i);
    const uint32_t sb = floatBits(s[i]);
    const uint32_t cb = floatBits(c[i]);
    const uint32_t rs = floatBits(nrxtest::replicaSin(x[i]));
    const uint32_t rc = floatBits(nrxtest::replicaCos(x[i]));
    if (sb != rs) {
      ++replicaBad;
      f.note("replica sin", xb, sb, rs);
    }
    if (cb != rc) {
      ++replicaBad;
      f.note("replica cos", xb, cb, rc);
    }
    if ((xb & 0x7F800000u) == 0x7F800000u) continue;
    float ws;
    float wc;
    nrxtest::correctlyRoundedSinCos(x[i], &ws, &wc);
    for (int fn = 0; fn < 2; ++fn) {
      const uint32_t got = fn == 0 ? sb : cb;
      const uint32_t want = floatBits(fn == 0 ? ws : wc);
      if (got == want) continue;
      if (nrxtest::isKnownRoundingException(fn == 1, xb)) {
        ++known;
      } else {
        ++roundingBad;
        f.note(fn == 0 ? "rounded sin" : "rounded cos", xb, got, want);
      }
    }
  }
  std::lock_guard<std::mutex> lock(f.mutex);
  f.replicaMismatches += replicaBad;
  f.roundingMismatches += roundingBad;
  f.knownExceptionsSeen += known;
  f.badStatuses += (ss != wantStatus ? 1 : 0) + (cs != wantStatus ? 1 : 0);
}

TEST(VmathExhaustive, EveryFloatPatternMatchesTheReplicaAndIsCorrectlyRounded) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sweep of every float runs in the default build only";
#endif
  constexpr int kChunk = 1 << 16;
  constexpr uint64_t kPatterns = uint64_t{1} << 32;
  std::atomic<uint64_t> next{0};
  Findings findings;
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      std::vector<float> x(kChunk);
      std::vector<float> s(kChunk);
      std::vector<float> c(kChunk);
      for (uint64_t first; (first = next.fetch_add(kChunk)) < kPatterns;) sweepChunk(first, kChunk, x, s, c, findings);
    });
  }
  for (std::thread& th : pool) th.join();

  for (const std::string& e : findings.examples) ADD_FAILURE() << e;
  EXPECT_EQ(findings.replicaMismatches, 0u);
  EXPECT_EQ(findings.roundingMismatches, 0u);
  EXPECT_EQ(findings.badStatuses, 0u);
  EXPECT_EQ(findings.knownExceptionsSeen, 6u) << "each known input differs once, no more";
}

}  // namespace
