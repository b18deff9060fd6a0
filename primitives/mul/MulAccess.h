// Memory access of the multiplication kernels: scalars at any address,
// 16-byte loads and stores by the kind a kernel chose for its block loop.
//
// Callers may pass vectors at any byte address, also one that is no
// multiple of the element size, so a kernel never dereferences a typed
// element pointer: scalars go through the alignment-1 types below, vectors
// through the intrinsics of the chosen kind. Non-temporal stores are weakly
// ordered, so a kernel that used them ends with streamFence() before it
// returns.
#ifndef NRX_MUL_MULACCESS_H
#define NRX_MUL_MULACCESS_H

#include <pmmintrin.h>
#include <smmintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "primitives/core/Access.h"

namespace nrx {
namespace mul {

// The core's access layer, for the sources that use this namespace.
using nrx::address;
using nrx::isAligned;
using nrx::loadUnaligned;
using nrx::misalignment;
using nrx::storeUnaligned;


inline const uint8_t* bytes(const void* p) { return static_cast<const uint8_t*>(p); }
inline uint8_t* bytes(void* p) { return static_cast<uint8_t*>(p); }

// ---- Scalars at any address ---------------------------------------------

// Scalars: loadUnaligned and storeUnaligned of the core.

// ---- 16-byte vectors ------------------------------------------------------

enum class Load {
  kAligned,
  kUnaligned,
  kLddqu,  // the SSE3 unaligned load, for sources of any alignment
};

enum class Store {
  kAligned,
  kUnaligned,
  kStream,  // non-temporal, destination 16-byte aligned
};

template <typename V>
inline V fromBits(__m128i v);
template <>
inline __m128i fromBits<__m128i>(__m128i v) {
  return v;
}
template <>
inline __m128 fromBits<__m128>(__m128i v) {
  return _mm_castsi128_ps(v);
}
template <>
inline __m128d fromBits<__m128d>(__m128i v) {
  return _mm_castsi128_pd(v);
}

inline __m128i toBits(__m128i v) { return v; }
inline __m128i toBits(__m128 v) { return _mm_castps_si128(v); }
inline __m128i toBits(__m128d v) { return _mm_castpd_si128(v); }

template <Load L, typename V>
inline V load(const uint8_t* p) {
  const __m128i* q = reinterpret_cast<const __m128i*>(p);
  if constexpr (L == Load::kAligned) {
    return fromBits<V>(_mm_load_si128(q));
  } else if constexpr (L == Load::kLddqu) {
    return fromBits<V>(_mm_lddqu_si128(q));
  } else {
    return fromBits<V>(_mm_loadu_si128(q));
  }
}

template <Store S, typename V>
inline void store(uint8_t* p, V v) {
  __m128i* q = reinterpret_cast<__m128i*>(p);
  if constexpr (S == Store::kAligned) {
    _mm_store_si128(q, toBits(v));
  } else if constexpr (S == Store::kStream) {
    _mm_stream_si128(q, toBits(v));
  } else {
    _mm_storeu_si128(q, toBits(v));
  }
}

// The first N bytes (1, 2, 4, 8 or 16) at p repeated across a vector, so
// every lane holds a real element and no lane raises a flag of its own.
template <size_t N>
inline __m128i loadRepeated(const uint8_t* p) {
  static_assert(N == 1 || N == 2 || N == 4 || N == 8 || N == 16, "a power of two up to 16 bytes");
  if constexpr (N == 1) {
    return _mm_set1_epi8(static_cast<char>(loadUnaligned<uint8_t>(p)));
  } else if constexpr (N == 2) {
    return _mm_set1_epi16(static_cast<short>(loadUnaligned<uint16_t>(p)));
  } else if constexpr (N == 4) {
    return _mm_set1_epi32(static_cast<int>(loadUnaligned<uint32_t>(p)));
  } else if constexpr (N == 8) {
    return _mm_set1_epi64x(static_cast<long long>(loadUnaligned<uint64_t>(p)));
  } else {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
}

// Stores the low N bytes of v at p.
template <size_t N>
inline void storeLow(uint8_t* p, __m128i v) {
  static_assert(N == 1 || N == 2 || N == 4 || N == 8 || N == 16, "a power of two up to 16 bytes");
  if constexpr (N == 1) {
    storeUnaligned<uint8_t>(p, static_cast<uint8_t>(_mm_cvtsi128_si32(v)));
  } else if constexpr (N == 2) {
    storeUnaligned<uint16_t>(p, static_cast<uint16_t>(_mm_cvtsi128_si32(v)));
  } else if constexpr (N == 4) {
    storeUnaligned<uint32_t>(p, static_cast<uint32_t>(_mm_cvtsi128_si32(v)));
  } else if constexpr (N == 8) {
    storeUnaligned<uint64_t>(p, static_cast<uint64_t>(_mm_cvtsi128_si64(v)));
  } else {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
  }
}

inline void streamFence() { _mm_sfence(); }

// f(0), f(1), ..., f(N - 1) with compile-time indices: the vectors of a
// block then live in registers instead of an array on the stack.
template <typename F, size_t... I>
inline void unrollWith(F& f, std::index_sequence<I...>) {
  (f(std::integral_constant<size_t, I>{}), ...);
}

template <size_t N, typename F>
inline void unroll(F&& f) {
  unrollWith(f, std::make_index_sequence<N>{});
}

}  // namespace mul
}  // namespace nrx

#endif
