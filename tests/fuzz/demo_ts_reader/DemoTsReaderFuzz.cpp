// The transport stream reader fed datagram by datagram in the demo's light
// mode, and the same bytes in one piece to a reader that keeps everything:
// what the light reader's callbacks and counts saw must be what the full
// reader kept.
//
// Input: pieces of a two-byte big-endian length and that many bytes (the
// last piece may be short).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/streamcheck/TsReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> whole;
  size_t pes = 0;
  size_t pcrs = 0;
  size_t faults = 0;
  qast_test::TsReaderOptions light;
  light.keepPackets = false;
  light.keepPayloads = false;
  light.keepRecords = false;
  light.onPes = [&pes](const qast_test::TsPes&) { ++pes; };
  light.onPcr = [&pcrs](const qast_test::TsPcr&) { ++pcrs; };
  light.onFault = [&faults](const qast_test::TsFault&) { ++faults; };
  qast_test::TsStreamReader reader(light);
  size_t at = 0;
  int64_t tag = 0;
  while (at + 2 <= size) {
    size_t length = size_t(data[at]) << 8 | data[at + 1];
    at += 2;
    if (length > size - at) length = size - at;
    std::vector<uint8_t> piece(data + at, data + at + length);
    at += length;
    reader.feed(piece.data(), piece.size(), ++tag);
    whole.insert(whole.end(), piece.begin(), piece.end());
  }
  qast_test::TsReport got = reader.finish();
  qast_test::TsReport full = qast_test::readTransportStream(whole);
  if (got.packetCount != full.packetCount || got.faultCount != full.faults.size() ||
      faults != full.faults.size() || pes != full.pes.size() || pcrs != full.pcrs.size() ||
      got.patCount != full.pats.size() || got.pmtCount != full.pmts.size() ||
      got.pesStarts != full.pesStarts || got.packetsPerPid != full.packetsPerPid) {
    __builtin_trap();
  }
  if (got.faults.size() > light.keptFaults || got.pats.size() > qast_test::TsReaderOptions::kKeptTables ||
      got.pmts.size() > qast_test::TsReaderOptions::kKeptTables || !got.pes.empty() ||
      !got.pcrs.empty() || !got.packets.empty()) {
    __builtin_trap();
  }
  return 0;
}
