#ifndef QAST_TESTS_SUPPORT_ESFILES_H
#define QAST_TESTS_SUPPORT_ESFILES_H

// Elementary stream files split into the access units that a source would
// deliver, written from the H.264 standard (Annex B byte streams, clause
// 7.4.1.2.3 for where an access unit begins) and ISO/IEC 13818-7 (ADTS).

#include <stdint.h>

#include <string>
#include <vector>

namespace qast_test {

// The file's bytes; empty when it cannot be read.
std::vector<uint8_t> readBytes(const std::string& path);
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// The access units of an Annex B stream, each with the start codes of its
// NAL units. A unit begins at a delimiter, SPS, PPS, SEI or NAL unit of type
// 14 to 18, or at a slice with first_mb_in_slice 0, once the unit before it
// holds a slice. Delimiters are left out when dropDelimiters is set.
std::vector<std::vector<uint8_t>> h264AccessUnits(const std::vector<uint8_t>& annexB,
                                                  bool dropDelimiters);

// The ADTS frames of an AAC stream, headers included, up to the first byte
// that does not start a whole frame.
std::vector<std::vector<uint8_t>> adtsFrames(const std::vector<uint8_t>& es);

}  // namespace qast_test

#endif
