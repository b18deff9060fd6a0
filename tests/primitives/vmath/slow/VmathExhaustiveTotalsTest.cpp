// The counts of the float sweep that only hold over every pattern, summed
// from the records of its shards. CTest runs every shard first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

#include "tests/primitives/vmath/VmathTestSupport.h"
#include "tests/primitives/vmath/slow/VmathSweepRecord.h"

namespace {

// Modification time of a file in nanoseconds, or -1.
long long modified(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return -1;
  // Two seconds and 5 ns become 2000000005, so a record written in the same second as the program
  // still sorts before or after it. The -1 of a missing file lies below every built that passes
  // the check in the test, so it cannot pass as a fresh record.
  return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

TEST(VmathExhaustiveTotals, EveryShardRanAndTheWholeSweepCountsHold) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sweep of every float runs in the default build only";
#endif
  // A record older than the sweep's program is from an earlier build.
  const long long built = modified(QAST_VMATH_SWEEP_PROGRAM);
  ASSERT_GE(built, 0) << QAST_VMATH_SWEEP_PROGRAM;
  nrxtest::VmathSweepRecord total;
  int vectorShards = 0;
  for (int shard = 0; shard < nrxtest::kSweepShards; ++shard) {
    nrxtest::VmathSweepRecord r;
    const std::string path = nrxtest::sweepRecordPath(shard);
    // The ASSERT leaves the test at the first missing or unreadable record, so no count is judged
    // on part of the shards.
    ASSERT_TRUE(nrxtest::readSweepRecord(shard, r)) << "no record of " << path << ": run every shard first";
    ASSERT_GE(modified(path), built) << path << " is older than the sweep's program";
    total.knownExceptionsSeen += r.knownExceptionsSeen;
    // Ends at 0 when no shard ran the vector kernels and at kSweepShards when all did; a value in
    // between fails further down.
    vectorShards += r.vectors ? 1 : 0;
    for (int fn = 0; fn < 2; ++fn) total.avx2BigDifferences[fn] += r.avx2BigDifferences[fn];
    // Walks each 2x2x2 array as eight doubles in memory order: index 5 is [1][0][1], in worst the
    // AVX2 sine beyond 10000.0. Errors take the maximum over the shards, while counts and seconds
    // add up.
    for (int i = 0; i < 8; ++i) {
      (&total.worst[0][0][0])[i] = std::max((&total.worst[0][0][0])[i], (&r.worst[0][0][0])[i]);
      (&total.classWorst[0][0][0])[i] = std::max((&total.classWorst[0][0][0])[i], (&r.classWorst[0][0][0])[i]);
    }
    for (int i = 0; i < 4; ++i) total.seconds[i] += r.seconds[i];
  }
  std::printf("CPU seconds: reference %.0f, generic kernels %.0f, high-accuracy vector kernels %.0f, the other "
              "vector kernels %.0f\n",
              total.seconds[0], total.seconds[1], total.seconds[2], total.seconds[3]);
  // Taken from the table's size, so the expected count follows when an entry is added or removed.
  constexpr uint64_t kKnown = sizeof nrxtest::kKnownRoundingExceptions / sizeof nrxtest::kKnownRoundingExceptions[0];
  EXPECT_EQ(total.knownExceptionsSeen, kKnown) << "each known input differs once, no more";
  if (vectorShards == 0) {
    std::printf("the vector kernels were left out: this processor lacks AVX2 or FMA\n");
    return;
  }
  // The expected difference counts belong to the whole sweep, so a sum over some of the shards
  // could not be compared with them.
  ASSERT_EQ(vectorShards, nrxtest::kSweepShards) << "the vector kernels ran in some shards only";
  EXPECT_EQ(total.avx2BigDifferences[0], nrxtest::kAvx2BigDifferences[0]);
  EXPECT_EQ(total.avx2BigDifferences[1], nrxtest::kAvx2BigDifferences[1]);
  const char* const kForms[] = {"SSE2 and AVX", "AVX2"};
  const char* const kFunctions[] = {"sine", "cosine"};
  for (int form = 0; form < 2; ++form) {
    for (int fn = 0; fn < 2; ++fn) {
      std::printf("%s %s: largest error %.4f ulp on the main path, %.4f beyond 10000.0\n", kForms[form],
                  kFunctions[fn], total.worst[form][fn][0], total.worst[form][fn][1]);
      // classWorst has the accuracy class as its first index, then form and function, whereas
      // worst starts with the form and ends with the path.
      std::printf("low accuracy, %s %s: largest error %.4f ulp; enhanced performance: %.4g\n", kForms[form],
                  kFunctions[fn], total.classWorst[0][form][fn], total.classWorst[1][form][fn]);
    }
  }
}

}  // namespace
