#ifndef QAST_TESTS_SUPPORT_SAMPLEEDID_H
#define QAST_TESTS_SUPPORT_SAMPLEEDID_H

#include <stdint.h>

#include <string>
#include <vector>

namespace qast_test {

// A sink's EDID as a sink would send it: a base block with the monitor name
// descriptor and one CEA-861 extension with a speaker allocation block,
// 256 bytes with valid checksums.
extern const char kSampleEdidName[];          // "QAST SINK"
extern const uint16_t kSampleEdidSpeakerMap;  // 0x004F
std::vector<uint8_t> sampleEdid();

// Makes the block of 128 bytes at offset sum to 0 through its last byte.
void fixEdidChecksum(std::vector<uint8_t>& edid, size_t blockOffset);

}  // namespace qast_test

#endif
