/*
 * Reads and writes bit strings one bit at a time, most significant bit first, with each position
 * mapped to a byte and a shift.
 */
#include "tests/support/audio/RefBits.h"

namespace nrxtest {

int bitAt(const uint8_t* data, size_t pos) { return (data[pos / 8] >> (7 - pos % 8)) & 1; }

void RefBitWriter::putBit(int bit) {
  if (mPos / 8 >= mBytes.size()) mBytes.resize(mPos / 8 + 1, 0);
  const uint8_t mask = static_cast<uint8_t>(0x80u >> (mPos % 8));
  // Clearing as well as setting lets the writer overwrite bytes it was given.
  mBytes[mPos / 8] = static_cast<uint8_t>(bit ? (mBytes[mPos / 8] | mask) : (mBytes[mPos / 8] & ~mask));
  ++mPos;
}

void RefBitWriter::put(uint64_t value, int len) {
  for (int i = len - 1; i >= 0; --i) putBit(static_cast<int>((value >> i) & 1));
}

uint64_t RefBitReader::read(int len) {
  uint64_t v = 0;
  for (int i = 0; i < len; ++i) v = (v << 1) | static_cast<uint64_t>(bit());
  return v;
}

}  // namespace nrxtest
