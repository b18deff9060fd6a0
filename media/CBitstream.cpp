#include "media/CBitstream.h"

#include <string.h>

namespace norla {
namespace qast {

CBitstream::CBitstream(uint8_t* data, int32_t size)
    : mData(data), mSize(size), mBytePos(0), mBitPos(0) {}

CBitstream::~CBitstream() {}

CTSPacket::~CTSPacket() {}

void CBitstream::Add(uint64_t value, int bits) {
  if (bits <= 0 || bits > 64 || bitsLeft() < bits) return;
  // Whole bytes at a time where the field is aligned, the partial bytes at
  // its ends otherwise: never one bit at a time.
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

void CBitstream::AddBytes(const uint8_t* bytes, int32_t count) {
  if (count <= 0 || mBitPos != 0 || bitsLeft() < int64_t(count) * 8) return;
  memcpy(mData + mBytePos, bytes, size_t(count));
  mBytePos += count;
}

void CBitstream::Fill(uint8_t byte, int32_t count) {
  if (count <= 0 || mBitPos != 0 || bitsLeft() < int64_t(count) * 8) return;
  memset(mData + mBytePos, byte, size_t(count));
  mBytePos += count;
}

}  // namespace qast
}  // namespace norla
