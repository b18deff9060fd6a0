#include "tests/support/SampleEdid.h"

#include <string.h>

namespace qast_test {

const char kSampleEdidName[] = "QAST SINK";
const uint16_t kSampleEdidSpeakerMap = 0x004F;

void fixEdidChecksum(std::vector<uint8_t>& edid, size_t blockOffset) {
  uint8_t sum = 0;
  for (size_t i = blockOffset; i < blockOffset + 127; ++i) sum = uint8_t(sum + edid[i]);
  edid[blockOffset + 127] = uint8_t(0x100 - sum);
}

std::vector<uint8_t> sampleEdid() {
  std::vector<uint8_t> e(256, 0);
  const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  memcpy(e.data(), header, sizeof(header));
  e[18] = 1;  // EDID 1.3
  e[19] = 3;
  // Display descriptor 2 (byte 72): monitor name, ended by a line feed and
  // padded with blanks.
  e[72 + 3] = 0xFC;
  size_t n = strlen(kSampleEdidName);
  memcpy(&e[72 + 5], kSampleEdidName, n);
  e[72 + 5 + n] = 0x0A;
  for (size_t i = 72 + 5 + n + 1; i < 90; ++i) e[i] = 0x20;
  e[126] = 1;  // one extension block
  fixEdidChecksum(e, 0);

  // CEA-861 extension: a speaker allocation data block (tag 4, 3 bytes)
  // right before the detailed timings, which start at byte 8 of the block.
  e[128] = 0x02;
  e[129] = 0x03;
  e[130] = 8;
  e[132] = (4 << 5) | 3;
  e[133] = uint8_t(kSampleEdidSpeakerMap & 0xFF);
  e[134] = uint8_t(kSampleEdidSpeakerMap >> 8);
  e[135] = 0;
  fixEdidChecksum(e, 128);
  return e;
}

}  // namespace qast_test
