#ifndef QAST_TESTS_SUPPORT_AUDIO_ENCODERCONTEXT_H
#define QAST_TESTS_SUPPORT_AUDIO_ENCODERCONTEXT_H

#include <nrx.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace nrxtest {

// An encoder context built by nrxsVLCEncodeInit_32s in caller memory that
// starts offset bytes (0 to 63) after a 64-byte boundary, in a heap block
// that ends exactly where the reported size does, so the address sanitizer
// sees any read past the context.
class EncoderContext {
 public:
  explicit EncoderContext(const std::vector<nrxsVLCCodeRecord_32s>& records, size_t offset = 0);
  ~EncoderContext();
  EncoderContext(const EncoderContext&) = delete;
  EncoderContext& operator=(const EncoderContext&) = delete;

  nrxStatus status() const { return mStatus; }
  const nrxsVLCEncodeContext_32s* get() const { return reinterpret_cast<const nrxsVLCEncodeContext_32s*>(mStart); }
  nrxsVLCEncodeContext_32s* get() { return reinterpret_cast<nrxsVLCEncodeContext_32s*>(mStart); }
  // The header at the context pointer rounded up to 64.
  const uint8_t* header() const;
  uint32_t word(size_t byteOffset) const {
    uint32_t w;
    std::memcpy(&w, header() + byteOffset, 4);
    return w;
  }

 private:
  void* mBlock = nullptr;
  uint8_t* mStart = nullptr;
  nrxStatus mStatus = nrxStatusOk;
};

}  // namespace nrxtest

#endif
