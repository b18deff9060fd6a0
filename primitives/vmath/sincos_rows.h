// Row fetches for the tables of the vector sine and cosine: the four
// 32-bit indices of a register move to integer registers through two
// 64-bit moves. A vector store read back lane by lane would stall on the
// store's forwarding, once for every fetch. SSE2 only, so every lane policy
// can use it.
#ifndef NRX_VMATH_SINCOS_ROWS_H
#define NRX_VMATH_SINCOS_ROWS_H

#include <emmintrin.h>

#include <cstdint>

namespace nrx {
namespace vmath {
namespace {

// The rows of table at the four indices in v, as four registers.
template <typename Row>
inline void loadRows4(const Row* table, __m128i v, __m128& r0, __m128& r1, __m128& r2, __m128& r3) {
  const uint64_t lo = static_cast<uint64_t>(_mm_cvtsi128_si64(v));
  const uint64_t hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(v, v)));
  r0 = _mm_load_ps(reinterpret_cast<const float*>(table + static_cast<uint32_t>(lo)));
  r1 = _mm_load_ps(reinterpret_cast<const float*>(table + (lo >> 32)));
  r2 = _mm_load_ps(reinterpret_cast<const float*>(table + static_cast<uint32_t>(hi)));
  r3 = _mm_load_ps(reinterpret_cast<const float*>(table + (hi >> 32)));
}

}  // namespace
}  // namespace vmath
}  // namespace nrx

#endif
