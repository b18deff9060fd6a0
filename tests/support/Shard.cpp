/*
 * Splits a sweep into contiguous, nearly equal shards and gives them names.
 */
#include "tests/support/Shard.h"

#include <cstdio>
#include <cstdlib>

namespace qast_test {

ShardRange shardRange(uint64_t total, int index, int count) {
  if (count < 1 || index < 0 || index >= count) {
    std::fprintf(stderr, "shardRange: shard %d of %d does not exist\n", index, count);
    std::abort();
  }
  // 128-bit products, so any 64-bit total splits without overflow.
  using u128 = unsigned __int128;
  ShardRange r;
  // Neighbours compute their common boundary alike, so no index is lost or repeated: 10 over 3
  // shards gives [0, 3), [3, 6) and [6, 10).
  r.begin = static_cast<uint64_t>(u128{total} * static_cast<unsigned>(index) / static_cast<unsigned>(count));
  r.end = static_cast<uint64_t>(u128{total} * (static_cast<unsigned>(index) + 1) / static_cast<unsigned>(count));
  return r;
}

std::string shardName(int index, int count) {
  int width = 1;
  // Measures the largest index, count - 1: a count of 10 needs one digit, 11 needs two.
  for (int c = count - 1; c >= 10; c /= 10) ++width;
  char buf[64];
  std::snprintf(buf, sizeof buf, "shard_%0*d_of_%d", width, index, count);
  return buf;
}

}  // namespace qast_test
