/*
 * Allocates an encoder context at a chosen distance from a 64-byte boundary, initialises it and
 * locates its aligned header.
 */
#include "tests/support/audio/EncoderContext.h"

#include <cstdlib>

namespace nrxtest {

EncoderContext::EncoderContext(const std::vector<nrxsVLCCodeRecord_32s>& records, size_t offset) {
  int size = 0;
  mStatus = nrxsVLCEncodeGetSize_32s(records.data(), static_cast<int>(records.size()), &size);
  // After a failed size query nothing is allocated and get() returns null.
  if (mStatus != nrxStatusOk) return;
  offset %= 64;
  if (posix_memalign(&mBlock, 64, offset + static_cast<size_t>(size)) != 0) std::abort();
  std::memset(mBlock, 0xEE, offset + static_cast<size_t>(size));
  mStart = static_cast<uint8_t*>(mBlock) + offset;
  mStatus = nrxsVLCEncodeInit_32s(records.data(), static_cast<int>(records.size()), get());
}

EncoderContext::~EncoderContext() { std::free(mBlock); }

const uint8_t* EncoderContext::header() const {
  // Rounds up: a start 4 bytes past a boundary puts the header 60 bytes further on.
  const uintptr_t a = (reinterpret_cast<uintptr_t>(mStart) + 63) & ~uintptr_t{63};
  return reinterpret_cast<const uint8_t*>(a);
}

}  // namespace nrxtest
