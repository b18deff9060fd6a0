#ifndef QAST_MEDIA_CRC_H
#define QAST_MEDIA_CRC_H

#include <stdint.h>

namespace norla {
namespace qast {

// Builds the table of the MPEG-2 section CRC (polynomial 0x04C11DB7, most
// significant bit first). Once per process; later calls do nothing.
void InitCRCTable();

// The CRC-32 of an MPEG-2 section: initial value 0xFFFFFFFF, no reflection,
// no final XOR; 0xFFFFFFFF for length 0.
uint32_t CalculateCRC(const uint8_t* data, uint32_t len);

}  // namespace qast
}  // namespace norla

#endif
