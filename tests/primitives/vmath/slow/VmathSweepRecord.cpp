/*
 * Stores the figures of one sweep shard as a line of text and reads them back. Writer and reader
 * share no format description: five integers come first, then 20 doubles, and a change to the
 * order or number of fields has to be made in both. The shard number names the file and is also
 * stored in it.
 */
#include "tests/primitives/vmath/slow/VmathSweepRecord.h"

#include <cstdio>

#include <sys/stat.h>

#include "tests/support/Shard.h"

namespace nrxtest {

std::string sweepRecordPath(int shard) {
  return std::string(QAST_VMATH_SWEEP_DIR) + "/" + qast_test::shardName(shard, kSweepShards) + ".txt";
}

bool writeSweepRecord(const VmathSweepRecord& r) {
  ::mkdir(QAST_VMATH_SWEEP_DIR, 0755);
  const std::string path = sweepRecordPath(r.shard);
  // Written under another name and renamed at the end, so a run that stops halfway leaves no
  // partial record at the final path.
  const std::string temporary = path + ".new";
  std::FILE* f = std::fopen(temporary.c_str(), "w");
  if (f == nullptr) return false;
  std::fprintf(f, "%d %d %llu %llu %llu", r.shard, r.vectors ? 1 : 0,
               static_cast<unsigned long long>(r.knownExceptionsSeen),
               static_cast<unsigned long long>(r.avx2BigDifferences[0]),
               static_cast<unsigned long long>(r.avx2BigDifferences[1]));
  // Hexadecimal floating point keeps every bit of the double, so the maxima read back equal those
  // measured.
  for (double v : r.worst[0][0]) std::fprintf(f, " %a", v);
  for (double v : r.worst[0][1]) std::fprintf(f, " %a", v);
  for (double v : r.worst[1][0]) std::fprintf(f, " %a", v);
  for (double v : r.worst[1][1]) std::fprintf(f, " %a", v);
  for (double v : r.classWorst[0][0]) std::fprintf(f, " %a", v);
  for (double v : r.classWorst[0][1]) std::fprintf(f, " %a", v);
  for (double v : r.classWorst[1][0]) std::fprintf(f, " %a", v);
  for (double v : r.classWorst[1][1]) std::fprintf(f, " %a", v);
  for (double v : r.seconds) std::fprintf(f, " %a", v);
  std::fprintf(f, "\n");
  // Closing flushes the buffered text, so its result has to be known before the rename puts the
  // file in place.
  const bool ok = std::fclose(f) == 0;
  return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool readSweepRecord(int shard, VmathSweepRecord& r) {
  std::FILE* f = std::fopen(sweepRecordPath(shard).c_str(), "r");
  if (f == nullptr) return false;
  int vectors = 0;
  unsigned long long known = 0, big0 = 0, big1 = 0;
  bool ok = std::fscanf(f, "%d %d %llu %llu %llu", &r.shard, &vectors, &known, &big0, &big1) == 5;
  // The blocks stand in the order of the writer, whose rows follow memory order: 8 of worst, 8 of
  // classWorst, 4 of seconds.
  double* const doubles[] = {&r.worst[0][0][0], &r.classWorst[0][0][0], &r.seconds[0]};
  const int counts[] = {8, 8, 4};
  for (int block = 0; block < 3 && ok; ++block) {
    for (int i = 0; i < counts[block] && ok; ++i) ok = std::fscanf(f, "%la", doubles[block] + i) == 1;
  }
  std::fclose(f);
  // The fields are filled in even after a failed read, so r means something only when the result
  // is true.
  r.vectors = vectors != 0;
  r.knownExceptionsSeen = known;
  r.avx2BigDifferences[0] = big0;
  r.avx2BigDifferences[1] = big1;
  return ok && r.shard == shard;
}

}  // namespace nrxtest
