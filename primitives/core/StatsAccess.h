// Element access, x87 steps and lane helpers shared by the statistics,
// dot-product and sorting kernels.
//
// No primitive requires its arrays to be aligned, not even to the element
// size, so every scalar element goes through load/store (a memcpy the
// compiler turns into one move) instead of a typed dereference. The x87
// helpers pin the instructions the results are defined by: GCC would
// otherwise be free to pick an SSE conversion, which rounds under MXCSR
// instead of the x87 control word.
#ifndef NRX_CORE_STATSACCESS_H
#define NRX_CORE_STATSACCESS_H

#include <smmintrin.h>

#include <cstdint>
#include <cstring>

#include "primitives/core/Access.h"

namespace nrx {
namespace stats {

// The core's access layer, for the sources that use this namespace.
using nrx::address;
using nrx::isAligned;
using nrx::loadElement;
using nrx::misalignment;
using nrx::storeElement;

// Elements of size es before the first 16-byte boundary at or after p, for
// an array aligned to its element size.
NRX_ALWAYS_INLINE int leadTo16(const void* p, uintptr_t es) {
  return static_cast<int>(((16 - misalignment(p, 16)) & 15) / es);
}

// Four floats, with an aligned load where the caller knows p is 16-byte
// aligned.
template <bool kAligned>
NRX_ALWAYS_INLINE __m128 ld4(const float* p) {
  if constexpr (kAligned) {
    return _mm_load_ps(p);
  } else {
    return _mm_loadu_ps(p);
  }
}

// Two floats into lanes 0 and 1, zeros above.
NRX_ALWAYS_INLINE __m128 ldPair(const float* p) {
  return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// Lanes 0 and 1 (or lane 0) of v + w, the other lanes of v unchanged: the
// lanes an accumulation does not name must not even receive a zero, which
// would turn a negative zero positive.
NRX_ALWAYS_INLINE __m128 addLow2(__m128 v, __m128 w) { return _mm_blend_ps(v, _mm_add_ps(v, w), 0x3); }
NRX_ALWAYS_INLINE __m128 addLow1(__m128 v, __m128 w) { return _mm_move_ss(v, _mm_add_ss(v, w)); }

// Square root on the x87 under its own precision and rounding control.
NRX_ALWAYS_INLINE long double x87Sqrt(long double v) {
  asm("fsqrt" : "+t"(v));
  return v;
}

// The x87 integer store (fistp) under the current x87 rounding control; the
// caller keeps v inside the 32-bit range.
NRX_ALWAYS_INLINE int32_t x87StoreInt32(long double v) {
  int32_t r;
  asm("fistpl %0" : "=m"(r) : "t"(v) : "st");
  return r;
}

// An exact 64-bit integer loaded on the x87 (fild) and stored as a single
// (fstp), so the one rounding follows the x87 rounding control.
NRX_ALWAYS_INLINE float x87Int64ToFloat(int64_t v) {
  long double wide;
  asm("fildll %1" : "=t"(wide) : "m"(v));
  float r;
  asm("fstps %0" : "=m"(r) : "t"(wide) : "st");
  return r;
}

// The SSE conversion (cvtsd2si) under the current MXCSR rounding: values
// beyond the 32-bit range give 0x80000000.
NRX_ALWAYS_INLINE int32_t sseToInt32(double v) { return _mm_cvtsd_si32(_mm_set_sd(v)); }

// Multiplies v by factor (0.5 or 2) up to count times, stopping once a step
// no longer changes it: zero, a denormal the rounding holds in place, or an
// infinity. Gives what all count steps give, in at most about 1100 steps.
template <typename F>
F scaleRepeated(F v, F factor, uint64_t count) {
  for (uint64_t k = 0; k < count; ++k) {
    const F next = v * factor;
    if (next == v) break;
    v = next;
  }
  return v;
}

// The step count and factor of 2^-scaleFactor as repeated halving or
// doubling; the count is taken in 64 bits, since -INT_MIN does not fit.
template <typename F>
NRX_ALWAYS_INLINE F scaleByFactor(F v, int32_t scaleFactor) {
  if (scaleFactor > 0) return scaleRepeated<F>(v, static_cast<F>(0.5), static_cast<uint64_t>(scaleFactor));
  if (scaleFactor < 0) {
    return scaleRepeated<F>(v, static_cast<F>(2.0), static_cast<uint64_t>(-static_cast<int64_t>(scaleFactor)));
  }
  return v;
}

}  // namespace stats
}  // namespace nrx

#endif
