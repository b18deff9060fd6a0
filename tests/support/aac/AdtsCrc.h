// The CRC-16 that protects an ADTS frame, computed one bit at a time as the
// standard defines it: generator x^16 + x^15 + x^2 + 1, register preset to
// 0xFFFF, message bits most significant first, no reflection and no final
// inversion. The reference for the encoder's table-driven CRC and for every
// check of a frame's CRC field.
#ifndef QAST_TESTS_SUPPORT_AAC_ADTSCRC_H
#define QAST_TESTS_SUPPORT_AAC_ADTSCRC_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace aactest {

constexpr uint16_t kAdtsCrcInit = 0xFFFF;

// One message bit (0 or 1) into the register.
uint16_t adtsCrcBit(uint16_t crc, int bit);

// count bits of data starting at bit start (bit 0 the most significant bit
// of data[0]), fed into crc.
uint16_t adtsCrc(const uint8_t* data, size_t start, size_t count, uint16_t crc = kAdtsCrcInit);

// Each element (0 or 1) one message bit.
uint16_t adtsCrc(const std::vector<int>& bits, uint16_t crc = kAdtsCrcInit);

}  // namespace aactest

#endif
