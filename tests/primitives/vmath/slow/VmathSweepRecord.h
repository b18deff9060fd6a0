#ifndef QAST_TESTS_PRIMITIVES_VMATH_SLOW_VMATHSWEEPRECORD_H
#define QAST_TESTS_PRIMITIVES_VMATH_SLOW_VMATHSWEEPRECORD_H

#include <cstdint>
#include <string>

namespace nrxtest {

// The sweep of every float pattern, in shards of 2^24 patterns.
inline constexpr uint64_t kSweepPatterns = uint64_t{1} << 32;
inline constexpr int kSweepShards = 256;

// The inputs below 10000.0 in magnitude where the AVX2 form of the
// high-accuracy kernels parts from the SSE2 one: [sine, cosine].
inline constexpr uint32_t kAvx2MainSin[] = {0x45E8225F, 0xC5E8225F, 0x4601845F, 0xC601845F};
inline constexpr uint32_t kAvx2MainCos[] = {0x454CFD2B, 0xC567E38A, 0x45CA0B2F, 0x45D7FC09, 0xC5E4F18E,
                                            0xC5E6CF14, 0xC5FFD7ED, 0x4601006D, 0xC60A6D2A, 0x460B687F,
                                            0x460D4605, 0x461260EC, 0x461B2A4D};
struct Avx2MainDifferences {
  const uint32_t* first;
  const uint32_t* last;
  const uint32_t* begin() const { return first; }
  const uint32_t* end() const { return last; }
};
inline constexpr Avx2MainDifferences kAvx2MainDifferences[2] = {
    {kAvx2MainSin, kAvx2MainSin + sizeof kAvx2MainSin / sizeof kAvx2MainSin[0]},
    {kAvx2MainCos, kAvx2MainCos + sizeof kAvx2MainCos / sizeof kAvx2MainCos[0]}};
// Beyond 10000.0, the two forms part this often over the whole sweep.
inline constexpr uint64_t kAvx2BigDifferences[2] = {440620, 438050};

// The largest errors the kernels may show.
inline constexpr double kHaWorstUlp = 0.61;
inline constexpr double kLaWorstUlp = 2.5;
inline constexpr double kEpWorstAbs = 1.5e-4;

// What one shard leaves for the totals.
struct VmathSweepRecord {
  int shard = -1;
  bool vectors = false;
  uint64_t knownExceptionsSeen = 0;
  uint64_t avx2BigDifferences[2] = {0, 0};
  double worst[2][2][2] = {};       // [SSE2 or AVX2][sine or cosine][main or big path]
  double classWorst[2][2][2] = {};  // [LA or EP][SSE2 or AVX2 form][sine or cosine]
  double seconds[4] = {0, 0, 0, 0};
};

// The record file of a shard, in the build tree.
std::string sweepRecordPath(int shard);
bool writeSweepRecord(const VmathSweepRecord& record);
// False when the file is missing, unreadable or of another shard.
bool readSweepRecord(int shard, VmathSweepRecord& record);

}  // namespace nrxtest

#endif
