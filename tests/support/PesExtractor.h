#ifndef QAST_TESTS_SUPPORT_PESEXTRACTOR_H
#define QAST_TESTS_SUPPORT_PESEXTRACTOR_H

// The elementary stream of one PID of a transport stream, as the
// independent TS reader finds it: the payloads of its PES packets in stream
// order, concatenated. Decoders that read no transport stream take it.

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "support/streamcheck/TsReader.h"

namespace qast_test {

struct ExtractedStream {
  std::vector<uint8_t> bytes;
  size_t pesCount = 0;
  std::vector<TsFault> faults;  // what the reader found wrong in the stream
};

ExtractedStream extractPesPayloads(const std::vector<uint8_t>& ts, uint16_t pid);
// From the file at tsPath into the file at outPath; false when either
// cannot be read or written.
bool extractPesPayloadsToFile(const std::string& tsPath, uint16_t pid, const std::string& outPath,
                              ExtractedStream* stream);

}  // namespace qast_test

#endif
