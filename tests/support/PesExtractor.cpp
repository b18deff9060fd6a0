/*
 * Runs a whole transport stream through the TS reader and joins the payloads of one PID's PES
 * packets, either in memory or from file to file.
 */
#include "tests/support/PesExtractor.h"

#include "tests/support/EsFiles.h"

namespace qast_test {

ExtractedStream extractPesPayloads(const std::vector<uint8_t>& ts, uint16_t pid) {
  TsReaderOptions options;
  options.keepPackets = false;
  options.keepPayloads = true;
  ExtractedStream out;
  TsStreamReader reader(options);
  reader.feed(ts.data(), ts.size());
  TsReport report = reader.finish();
  for (const TsPes* pes : report.pesOf(pid)) {
    out.bytes.insert(out.bytes.end(), pes->payload.begin(), pes->payload.end());
    out.pesCount++;
  }
  // The faults are those of the whole stream, not just of the chosen PID.
  out.faults = report.faults;
  return out;
}

bool extractPesPayloadsToFile(const std::string& tsPath, uint16_t pid, const std::string& outPath,
                              ExtractedStream* stream) {
  const std::vector<uint8_t> ts = readBytes(tsPath);
  // Empty input counts as failure and leaves *stream untouched, whereas a PID without PES packets
  // still goes on to the write, with no bytes.
  if (ts.empty()) return false;
  *stream = extractPesPayloads(ts, pid);
  return writeBytes(outPath, stream->bytes);
}

}  // namespace qast_test
