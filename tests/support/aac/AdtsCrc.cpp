/*
 * Keeps the CRC as a plain 16-bit register that both adtsCrc overloads feed through adtsCrcBit, so
 * a message can be continued across calls.
 */
#include "tests/support/aac/AdtsCrc.h"

namespace aactest {

uint16_t adtsCrcBit(uint16_t crc, int bit) {
  // x^16 + x^15 + x^2 + 1 without its x^16 term.
  constexpr uint16_t kPoly = 0x8005;
  const int top = (crc >> 15) & 1;
  crc = static_cast<uint16_t>(crc << 1);
  return (top ^ (bit & 1)) != 0 ? static_cast<uint16_t>(crc ^ kPoly) : crc;
}

uint16_t adtsCrc(const uint8_t* data, size_t start, size_t count, uint16_t crc) {
  // Bit 10, for example, is data[1] shifted right by 5.
  for (size_t i = start; i < start + count; ++i) crc = adtsCrcBit(crc, (data[i / 8] >> (7 - i % 8)) & 1);
  return crc;
}

uint16_t adtsCrc(const std::vector<int>& bits, uint16_t crc) {
  for (int b : bits) crc = adtsCrcBit(crc, b);
  return crc;
}

}  // namespace aactest
