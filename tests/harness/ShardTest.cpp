// The shards of a sweep cover its range exactly once, for the counts the
// sharded sweeps use and for awkward ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "tests/primitives/vmath/slow/VmathSweepRecord.h"
#include "tests/support/Shard.h"

namespace {

struct Split {
  uint64_t total;
  int count;
};

// Every float pattern, the 16-bit second operands, the points of an MDCT
// length; then counts that do not divide the total, more shards than
// indices, an empty range and the largest total.
const Split kSplits[] = {
    {nrxtest::kSweepPatterns, nrxtest::kSweepShards},
    {65536, 8},
    {32, 4},
    {10, 3},
    {3, 7},
    {0, 5},
    {1, 1},
    {UINT64_MAX, 3},
    {UINT64_MAX, 64},
};

TEST(Shard, RangesAreDisjointAndTheirUnionIsTheWholeRange) {
  for (const Split& s : kSplits) {
    SCOPED_TRACE("total " + std::to_string(s.total) + " in " + std::to_string(s.count));
    // Contiguous, in order, from 0 to the total: disjoint and complete.
    uint64_t next = 0;
    uint64_t smallest = UINT64_MAX;
    uint64_t largest = 0;
    for (int i = 0; i < s.count; ++i) {
      const qast_test::ShardRange r = qast_test::shardRange(s.total, i, s.count);
      ASSERT_EQ(r.begin, next) << "shard " << i;
      ASSERT_LE(r.begin, r.end) << "shard " << i;
      next = r.end;
      smallest = std::min(smallest, r.size());
      largest = std::max(largest, r.size());
    }
    EXPECT_EQ(next, s.total);
    EXPECT_LE(largest - smallest, 1u) << "shards as even as the total allows";
  }
}

TEST(Shard, TheFloatSweepsShardsAreWholeChunks) {
  constexpr uint64_t kChunk = 1 << 16;
  for (int i = 0; i < nrxtest::kSweepShards; ++i) {
    const qast_test::ShardRange r = qast_test::shardRange(nrxtest::kSweepPatterns, i, nrxtest::kSweepShards);
    EXPECT_EQ(r.begin % kChunk, 0u);
    EXPECT_EQ(r.size() % kChunk, 0u);
  }
}

TEST(Shard, NamesAreReadableUniqueAndSortInOrder) {
  EXPECT_EQ(qast_test::shardName(7, 64), "shard_07_of_64");
  EXPECT_EQ(qast_test::shardName(0, 8), "shard_0_of_8");
  EXPECT_EQ(qast_test::shardName(9, 10), "shard_9_of_10");
  EXPECT_EQ(qast_test::shardName(10, 11), "shard_10_of_11");
  EXPECT_EQ(qast_test::shardName(5, 128), "shard_005_of_128");
  for (int count : {1, 4, 8, 10, 64, 100, 128}) {
    std::string previous;
    for (int i = 0; i < count; ++i) {
      const std::string name = qast_test::shardName(i, count);
      EXPECT_LT(previous, name) << count;
      previous = name;
    }
  }
}

TEST(ShardDeathTest, AShardThatDoesNotExistAborts) {
  EXPECT_DEATH(qast_test::shardRange(10, 0, 0), "does not exist");
  EXPECT_DEATH(qast_test::shardRange(10, -1, 4), "does not exist");
  EXPECT_DEATH(qast_test::shardRange(10, 4, 4), "does not exist");
}

}  // namespace
