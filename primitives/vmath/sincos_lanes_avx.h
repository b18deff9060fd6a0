// The lane policy of the AVX vector sine and cosine kernels: eight floats
// and four doubles per ymm register; the integer steps, which AVX offers
// only on four lanes, run on the two halves. Included only by sources built
// with -mavx and without -mfma.
#ifndef NRX_VMATH_SINCOS_LANES_AVX_H
#define NRX_VMATH_SINCOS_LANES_AVX_H

#include <immintrin.h>

#include <cstdint>

#include "primitives/vmath/sincos_lanes_xmm.h"
#include "primitives/vmath/sincos_lanes_ymm.h"

namespace nrx {
namespace vmath {
namespace {

struct AvxLanes : XmmPairInts, YmmFloatLanes<AvxLanes> {
  using F = YmmFloatLanes<AvxLanes>::F;

  static constexpr bool kFma = false;
  static constexpr int kLanes = 8;

  static I asI(F a) {
    return {_mm_castps_si128(_mm256_castps256_ps128(a)), _mm_castps_si128(_mm256_extractf128_ps(a, 1))};
  }
  static F asF(I a) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_castsi128_ps(a.lo)), _mm_castsi128_ps(a.hi), 1);
  }

  // The row indices of lanes 0 to 3 and 4 to 7.
  static __m128i lowIndices(I a) { return a.lo; }
  static __m128i highIndices(I a) { return a.hi; }
};

}  // namespace
}  // namespace vmath
}  // namespace nrx

#endif
