#ifndef QAST_TESTS_SUPPORT_SHARD_H
#define QAST_TESTS_SUPPORT_SHARD_H

#include <cstdint>
#include <string>

namespace qast_test {

// A half-open range [begin, end) of a sweep's indices.
struct ShardRange {
  uint64_t begin = 0;
  uint64_t end = 0;
  uint64_t size() const { return end - begin; }
};

// Shard `index` of `count` over [0, total): the shards are disjoint, their
// union is the whole range, and their sizes differ by at most one.
// Aborts on a count below 1 or an index outside [0, count).
ShardRange shardRange(uint64_t total, int index, int count);

// "shard_07_of_64": the readable name of a shard, zero-padded to the width of
// the count so names sort in order.
std::string shardName(int index, int count);

}  // namespace qast_test

// Instantiates a value-parameterized suite over shards 0 .. count-1 with the
// names of shardName, so each shard is a CTest test of its own.
#define QAST_INSTANTIATE_SHARDS(prefix, suite, count)                                \
  INSTANTIATE_TEST_SUITE_P(prefix, suite, ::testing::Range(0, (count)),              \
                           [](const ::testing::TestParamInfo<int>& info) {           \
                             return ::qast_test::shardName(info.param, (count));     \
                           })

#endif
