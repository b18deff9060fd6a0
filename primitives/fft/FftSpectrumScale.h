// The 16-bit scale rule of the power spectra and the products of packed
// spectra: unlike the library's other Sfs functions they truncate toward
// minus infinity instead of rounding to nearest.
//
//   pDst[i] = nrx::fft::floorScale16(x, scaleFactor);
//
// gives floor(x 2^-scaleFactor) for a positive factor (an arithmetic shift),
// x 2^-scaleFactor for a negative one, then saturates to the 16-bit range.
// Every int32_t factor is defined: a factor of 32 or more leaves 0 or -1
// of any x, and from -16 down every non-zero x saturates, so the shifts
// stop at 32 places right and 31 left, short of the 64-bit width.
#ifndef NRX_FFT_FFTSPECTRUMSCALE_H
#define NRX_FFT_FFTSPECTRUMSCALE_H

#include <cstdint>

#include "primitives/core/ScaleRule.h"

namespace nrx {
namespace fft {

// x is an exact sum or product of 16-bit values: |x| <= 2^31.
constexpr int16_t floorScale16(int64_t x, int32_t scaleFactor) noexcept {
  if (scaleFactor > 0) {
    const int s = scaleFactor < 32 ? scaleFactor : 32;
    return nrx::saturate<int16_t>(x >> s);
  }
  const int64_t k = -static_cast<int64_t>(scaleFactor);
  const int s = k < 31 ? static_cast<int>(k) : 31;
  return nrx::saturate<int16_t>(x * (int64_t{1} << s));
}

}  // namespace fft
}  // namespace nrx

#endif
