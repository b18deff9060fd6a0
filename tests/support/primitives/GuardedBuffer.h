#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_GUARDEDBUFFER_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_GUARDEDBUFFER_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nrxtest {

// Raw bytes with at least 64 guard bytes of a fixed pattern on each side of
// the data, which starts at a chosen byte offset (0 to 63) from a 64-byte
// aligned address. The data is pre-filled with a sentinel byte, so a test
// can tell what a call wrote and that it wrote nothing past either end.
class GuardedBytes {
 public:
  static constexpr size_t kGuard = 64;
  static constexpr uint8_t kSentinel = 0xCD;

  GuardedBytes(size_t bytes, size_t offset);

  uint8_t* data() { return mData; }
  const uint8_t* data() const { return mData; }
  size_t bytes() const { return mBytes; }

  void fillSentinel();
  // Deterministic pseudo-random bytes.
  void fillRandom(uint32_t seed);

  // The guard bytes on both sides still hold their pattern.
  ::testing::AssertionResult guardsIntact() const;
  // Guards intact and every data byte still the sentinel.
  ::testing::AssertionResult untouched() const;
  // Guards intact and the data equal to an earlier snapshot.
  ::testing::AssertionResult unchangedSince(const std::vector<uint8_t>& snapshot) const;
  std::vector<uint8_t> snapshot() const;

  // The pattern byte at a position of the whole allocation.
  static uint8_t guardByte(size_t position) { return static_cast<uint8_t>(0xA5 ^ (position * 29)); }

 private:
  std::vector<uint8_t> mStorage;
  uint8_t* mBase;  // 64-byte aligned start of the guarded region
  uint8_t* mData;
  size_t mBytes;
  size_t mFront;   // guard bytes before the data
  size_t mBack;    // guard bytes after the data
};

// A vector of count elements of T in guarded bytes.
template <typename T>
class GuardedBuffer : public GuardedBytes {
 public:
  explicit GuardedBuffer(size_t count, size_t byteOffset = 0)
      : GuardedBytes(count * sizeof(T), byteOffset), mCount(count) {}

  // The data may sit at an offset that is not a multiple of sizeof(T); the
  // library allows any alignment, so tests reach it through these pointers
  // and compare bytes.
  T* ptr() { return reinterpret_cast<T*>(data()); }
  const T* ptr() const { return reinterpret_cast<const T*>(data()); }
  size_t count() const { return mCount; }

 private:
  size_t mCount;
};

}  // namespace nrxtest

#endif
