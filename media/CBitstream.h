#ifndef QAST_MEDIA_CBITSTREAM_H
#define QAST_MEDIA_CBITSTREAM_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

namespace norla {
namespace qast {

// The length of one transport stream packet.
constexpr int TS_PACK_LEN = 188;

// A big-endian bit writer over bytes the caller owns, inline where the TS
// packets are written. Bits are OR-ed into
// bytes that must be zero where they land, so the bytes need no clearing
// between fields.
class CBitstream {
 public:
  CBitstream(uint8_t* data, int32_t size) : mData(data), mSize(size), mBytePos(0), mBitPos(0) {}
  virtual ~CBitstream() {}

  // Appends the low `bits` bits of value, most significant first (bits 0 to
  // 64). A field that does not fit whole writes nothing and moves nothing.
  void Add(uint64_t value, int bits) {
    if (bits <= 0 || bits > 64 || bitsLeft() < bits) return;
    if (mBitPos == 0 && (bits & 7) == 0) {
      // Byte-aligned fields, most of a TS header, go in a byte at a time.
      uint8_t* p = mData + mBytePos;
      for (int shift = bits - 8; shift >= 0; shift -= 8) *p++ |= uint8_t(value >> shift);
      mBytePos += bits >> 3;
      return;
    }
    AddUnaligned(value, bits);
  }
  // Appends bytes at a byte boundary; like Add, all or nothing.
  void AddBytes(const uint8_t* bytes, int32_t count) {
    if (count <= 0 || mBitPos != 0 || bitsLeft() < int64_t(count) * 8) return;
    memcpy(mData + mBytePos, bytes, size_t(count));
    mBytePos += count;
  }
  // Appends count copies of one byte at a byte boundary; all or nothing.
  void Fill(uint8_t byte, int32_t count) {
    if (count <= 0 || mBitPos != 0 || bitsLeft() < int64_t(count) * 8) return;
    memset(mData + mBytePos, byte, size_t(count));
    mBytePos += count;
  }

  int32_t bytePosition() const { return mBytePos; }
  int32_t bitPosition() const { return mBitPos; }
  uint8_t* data() const { return mData; }

 protected:
  // Bits still free.
  int64_t bitsLeft() const {
    return int64_t(mSize) * 8 - int64_t(mBytePos) * 8 - mBitPos;
  }

  // Add for a field that does fit but starts or ends inside a byte.
  void AddUnaligned(uint64_t value, int bits);

  uint8_t* mData;
  int32_t mSize;
  int32_t mBytePos;
  int32_t mBitPos;  // 0 to 7, from the most significant bit
};

// One transport stream packet of TS_PACK_LEN bytes.
class CTSPacket : public CBitstream {
 public:
  explicit CTSPacket(uint8_t* data) : CBitstream(data, TS_PACK_LEN) {}
  ~CTSPacket() override {}
};

}  // namespace qast
}  // namespace norla

#endif
