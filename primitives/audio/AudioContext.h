// Where a context of the audio-coding primitives begins.
//
// Every context of this folder lives at the pointer its functions are given
// rounded up to the context's alignment (64 bytes; 32 for IIR contexts), so
// a caller can build contexts back to back at any address and the reserved
// slack absorbs the rounding. On this 64-bit build a header keeps its
// fields in their documented order: each pointer field takes 8 bytes at the
// next multiple of 8, every other field stays a 32-bit word.
#ifndef NRX_AUDIO_AUDIOCONTEXT_H
#define NRX_AUDIO_AUDIOCONTEXT_H

#include <cstdint>

namespace nrx::audio {

template <uintptr_t Align, typename T>
T* contextAt(T* p) noexcept {
  static_assert((Align & (Align - 1)) == 0, "a power of two");
  const uintptr_t a = (reinterpret_cast<uintptr_t>(p) + (Align - 1)) & ~(Align - 1);
  return reinterpret_cast<T*>(a);
}

}  // namespace nrx::audio

#endif
