#include "media/CRC.h"

#include <mutex>

namespace norla {
namespace qast {

namespace {

const uint32_t kPolynomial = 0x04C11DB7;

uint32_t gCrcTable[256];
std::once_flag gCrcTableOnce;

void buildTable() {
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t crc = i << 24;
    for (int bit = 0; bit < 8; bit++) {
      crc = (crc & 0x80000000u) ? (crc << 1) ^ kPolynomial : crc << 1;
    }
    gCrcTable[i] = crc;
  }
}

}  // namespace

// Two writers may start together: the one-time flag keeps either from
// reading a half-built table.
void InitCRCTable() { std::call_once(gCrcTableOnce, buildTable); }

uint32_t CalculateCRC(const uint8_t* data, uint32_t len) {
  InitCRCTable();
  uint32_t crc = 0xFFFFFFFFu;
  for (uint32_t i = 0; i < len; i++) {
    crc = (crc << 8) ^ gCrcTable[((crc >> 24) ^ data[i]) & 0xFF];
  }
  return crc;
}

}  // namespace qast
}  // namespace norla
