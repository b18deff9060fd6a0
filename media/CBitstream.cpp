#include "media/CBitstream.h"

namespace norla {
namespace qast {

void CBitstream::AddUnaligned(uint64_t value, int bits) {
  // As many bits as the current byte takes at each step, never one bit at a
  // time.
  while (bits > 0) {
    int room = 8 - mBitPos;
    int n = bits < room ? bits : room;
    uint64_t chunk = (value >> (bits - n)) & ((uint64_t(1) << n) - 1);
    mData[mBytePos] |= uint8_t(chunk << (room - n));
    bits -= n;
    mBitPos += n;
    if (mBitPos == 8) {
      mBitPos = 0;
      mBytePos++;
    }
  }
}

}  // namespace qast
}  // namespace norla
