#ifndef QAST_TESTS_SUPPORT_AUDIO_REFBITS_H
#define QAST_TESTS_SUPPORT_AUDIO_REFBITS_H

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace nrxtest {

// Bit pos of a byte array, counted from the most significant bit of byte 0.
int bitAt(const uint8_t* data, size_t pos);

// A most-significant-bit-first writer over a byte vector that sets one bit
// at a time, as the reference for the library's word-wise writers.
class RefBitWriter {
 public:
  RefBitWriter() = default;
  // Continues at bit pos of the given bytes; the bits before it are kept.
  RefBitWriter(std::vector<uint8_t> bytes, size_t pos) : mBytes(std::move(bytes)), mPos(pos) {}

  void putBit(int bit);
  // The low len bits of value, most significant first.
  void put(uint64_t value, int len);

  size_t pos() const { return mPos; }
  const std::vector<uint8_t>& bytes() const { return mBytes; }

 private:
  std::vector<uint8_t> mBytes;
  size_t mPos = 0;
};

// Reads one bit at a time, most significant first.
class RefBitReader {
 public:
  RefBitReader(const uint8_t* data, size_t pos = 0) : mData(data), mPos(pos) {}
  int bit() { return bitAt(mData, mPos++); }
  uint64_t read(int len);
  size_t pos() const { return mPos; }

 private:
  const uint8_t* mData;
  size_t mPos;
};

}  // namespace nrxtest

#endif
