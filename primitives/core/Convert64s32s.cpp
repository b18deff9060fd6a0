// 64-bit to 32-bit integers with a positive scale factor, rounded half away
// from zero and saturated by sign.
#include <cstddef>
#include <cstdint>

#include "primitives/core/ConvertKernels.h"
#include "primitives/core/ConvertLoop.h"
#include "primitives/core/ScaleRule.h"

extern "C" {

void ownsConvert_64s32s_SfPosFin(const int64_t* pSrc, int32_t* pDst, int len, int scaleFactor) {
  const int s = scaleFactor;
  // Formed in 128 bits: near INT64_MAX the rounding increment would wrap a
  // 64-bit sum round to a large negative value.
  const nrx::int128 increment = (static_cast<nrx::int128>(1) << (s - 1)) - 1;
  const size_t n = static_cast<size_t>(len);
  for (size_t i = 0; i < n; ++i) {
    const int64_t x = nrx::loadElement(pSrc + i);
    const nrx::int128 r = (static_cast<nrx::int128>(x) + increment + (x >= 0 ? 1 : 0)) >> s;
    // Each element saturates on its own, so one out-of-range value never
    // disturbs its neighbours.
    nrx::storeElement(pDst + i, nrx::saturate<int32_t>(r));
  }
}

}  // extern "C"
