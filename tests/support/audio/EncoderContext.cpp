#include "tests/support/audio/EncoderContext.h"

namespace nrxtest {

EncoderContext::EncoderContext(const std::vector<nrxsVLCCodeRecord_32s>& records, size_t offset) {
  int size = 0;
  mStatus = nrxsVLCEncodeGetSize_32s(records.data(), static_cast<int>(records.size()), &size);
  if (mStatus != nrxStatusOk) return;
  mStorage.assign(static_cast<size_t>(size) + 128, 0xEE);
  const uintptr_t raw = reinterpret_cast<uintptr_t>(mStorage.data());
  mStart = mStorage.data() + ((64 - raw % 64) % 64) + offset % 64;
  mStatus = nrxsVLCEncodeInit_32s(records.data(), static_cast<int>(records.size()), get());
}

const uint8_t* EncoderContext::header() const {
  const uintptr_t a = (reinterpret_cast<uintptr_t>(mStart) + 63) & ~uintptr_t{63};
  return reinterpret_cast<const uint8_t*>(a);
}

}  // namespace nrxtest
