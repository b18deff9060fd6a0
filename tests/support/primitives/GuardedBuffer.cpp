/*
 * Lays out front guard, data and back guard in one over-allocated vector and later compares the
 * bytes with what was put there. Guard bytes depend on their position, so a check recomputes each
 * expected value instead of keeping a copy. The two data checks test the guards first and return
 * that failure if there is one.
 */
#include "tests/support/primitives/GuardedBuffer.h"

#include <cstring>

namespace nrxtest {

GuardedBytes::GuardedBytes(size_t bytes, size_t offset) : mBytes(bytes) {
  offset %= 64;
  // With mBase aligned, this puts the data at the wanted offset. Offset 3 with 10 bytes gives
  // mFront = 67 and mBack = 64 + 51 = 115, 192 bytes in total.
  mFront = kGuard + offset;
  // Guards end on a 64-byte boundary, never shorter than kGuard.
  mBack = kGuard + ((64 - ((offset + bytes) % 64)) % 64);
  // The 64 spare bytes leave room to move mBase up by as much as 63. The vector must not be
  // resized afterwards, since mBase and mData point into it.
  mStorage.resize(mFront + bytes + mBack + 64);
  const uintptr_t raw = reinterpret_cast<uintptr_t>(mStorage.data());
  mBase = mStorage.data() + ((64 - raw % 64) % 64);
  mData = mBase + mFront;
  const size_t total = mFront + mBytes + mBack;
  for (size_t i = 0; i < total; ++i) mBase[i] = guardByte(i);
  fillSentinel();
}

void GuardedBytes::fillSentinel() { std::memset(mData, kSentinel, mBytes); }

void GuardedBytes::fillRandom(uint32_t seed) {
  // Adding 1 keeps seed 0 from giving state 0, which the xorshift steps below would never leave.
  uint32_t x = seed * 2654435761u + 1;
  for (size_t i = 0; i < mBytes; ++i) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    mData[i] = static_cast<uint8_t>(x >> 7);
  }
}

::testing::AssertionResult GuardedBytes::guardsIntact() const {
  for (size_t i = 0; i < mFront; ++i) {
    if (mBase[i] != guardByte(i)) {
      // Counts back from the data, so the nearest front byte is 1, while the nearest byte behind
      // the data is reported as 0.
      return ::testing::AssertionFailure() << "guard byte " << (mFront - i) << " before the data was overwritten";
    }
  }
  for (size_t i = 0; i < mBack; ++i) {
    const size_t pos = mFront + mBytes + i;
    if (mBase[pos] != guardByte(pos)) {
      return ::testing::AssertionFailure() << "guard byte " << i << " after the data (of " << mBytes
                                           << " bytes) was overwritten";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult GuardedBytes::untouched() const {
  ::testing::AssertionResult guards = guardsIntact();
  if (!guards) return guards;
  for (size_t i = 0; i < mBytes; ++i) {
    if (mData[i] != kSentinel) return ::testing::AssertionFailure() << "data byte " << i << " was written";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult GuardedBytes::unchangedSince(const std::vector<uint8_t>& snapshot) const {
  ::testing::AssertionResult guards = guardsIntact();
  if (!guards) return guards;
  // Must come before the loop, which indexes the snapshot up to mBytes.
  if (snapshot.size() != mBytes) return ::testing::AssertionFailure() << "snapshot of another size";
  for (size_t i = 0; i < mBytes; ++i) {
    if (mData[i] != snapshot[i]) return ::testing::AssertionFailure() << "data byte " << i << " changed";
  }
  return ::testing::AssertionSuccess();
}

std::vector<uint8_t> GuardedBytes::snapshot() const { return std::vector<uint8_t>(mData, mData + mBytes); }

}  // namespace nrxtest
