// Memory access shared by every family of primitives: the always-inline
// attribute of their inner steps, addresses and alignment, and scalar
// loads and stores at any address.
//
// No primitive requires its arrays to be aligned, not even to the element
// size, so a kernel never dereferences a typed element pointer it was
// given: scalars go through loadUnaligned/storeUnaligned, which the
// compiler turns into one move each, never a library call.
#ifndef NRX_CORE_ACCESS_H
#define NRX_CORE_ACCESS_H

#include <cstddef>
#include <cstdint>

// For the inner steps of kernels (element peels and tails, butterflies),
// where a call would cost more than the step.
#define NRX_ALWAYS_INLINE inline __attribute__((always_inline))

namespace nrx {

NRX_ALWAYS_INLINE uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Bytes of p past the last multiple of bytes (a power of two).
NRX_ALWAYS_INLINE uintptr_t misalignment(const void* p, uintptr_t bytes) { return address(p) & (bytes - 1); }

NRX_ALWAYS_INLINE bool isAligned(const void* p, uintptr_t bytes) { return misalignment(p, bytes) == 0; }

template <typename T>
NRX_ALWAYS_INLINE T loadUnaligned(const void* p) {
  T v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
NRX_ALWAYS_INLINE void storeUnaligned(void* p, T v) {
  __builtin_memcpy(p, &v, sizeof v);
}

// The same for a typed element pointer that need not be aligned to its
// type.
template <typename T>
NRX_ALWAYS_INLINE T loadElement(const T* p) {
  return loadUnaligned<T>(p);
}

template <typename T>
NRX_ALWAYS_INLINE void storeElement(T* p, T v) {
  storeUnaligned(p, v);
}

}  // namespace nrx

#endif
