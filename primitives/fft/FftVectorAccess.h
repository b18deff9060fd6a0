// How the FFT's loop kernels reach memory: the 16-byte alignment test that
// picks a loop once on entry, and loads and stores tagged aligned or
// unaligned so that one loop body serves both loops.
//
//   if (allAligned16(pSrc, pDst)) run(Aligned{}); else run(Unaligned{});
//   ... loadPs(p, a) ... storePs(q, v, a) ...
#ifndef NRX_FFT_FFTVECTORACCESS_H
#define NRX_FFT_FFTVECTORACCESS_H

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "primitives/core/Access.h"

namespace nrx {
namespace fft {

// The core's access layer, for the sources that use this namespace.
using nrx::address;
using nrx::isAligned;
using nrx::loadUnaligned;
using nrx::misalignment;
using nrx::storeUnaligned;

using Aligned = std::true_type;
using Unaligned = std::false_type;

template <typename... P>
inline bool allAligned16(const P*... p) {
  return (isAligned(p, 16) && ...);
}

// An i32 count of a kernel as a size, 0 for a negative one.
inline size_t countOf(int n) { return n > 0 ? static_cast<size_t>(n) : 0; }

template <typename A>
inline __m128 loadPs(const float* p, A) {
  if constexpr (A::value) {
    return _mm_load_ps(p);
  } else {
    return _mm_loadu_ps(p);
  }
}
template <typename A>
inline void storePs(float* p, __m128 v, A) {
  if constexpr (A::value) {
    _mm_store_ps(p, v);
  } else {
    _mm_storeu_ps(p, v);
  }
}
template <typename A>
inline __m128d loadPd(const double* p, A) {
  if constexpr (A::value) {
    return _mm_load_pd(p);
  } else {
    return _mm_loadu_pd(p);
  }
}
template <typename A>
inline void storePd(double* p, __m128d v, A) {
  if constexpr (A::value) {
    _mm_store_pd(p, v);
  } else {
    _mm_storeu_pd(p, v);
  }
}
template <typename A>
inline __m128i loadSi(const void* p, A) {
  if constexpr (A::value) {
    return _mm_load_si128(static_cast<const __m128i*>(p));
  } else {
    return _mm_lddqu_si128(static_cast<const __m128i*>(p));
  }
}
template <typename A>
inline void storeSi(void* p, __m128i v, A) {
  if constexpr (A::value) {
    _mm_store_si128(static_cast<__m128i*>(p), v);
  } else {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
  }
}

}  // namespace fft
}  // namespace nrx

#endif
