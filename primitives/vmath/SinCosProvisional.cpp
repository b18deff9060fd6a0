// A provisional vector sine and cosine for the FFT sine tables, until the
// dispatched kernels of this folder exist: each element is the float
// nearest to the long-double sine or cosine of its value.
#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

extern "C" {
nrxStatus nrxsSin_32f_A24(const float* pSrc, float* pDst, int len);
nrxStatus nrxsCos_32f_A24(const float* pSrc, float* pDst, int len);
}

namespace {

float quieted(float x) {
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits |= 0x00400000u;
  std::memcpy(&x, &bits, sizeof bits);
  return x;
}

// Element i is read before it is written, so pSrc may equal pDst.
template <typename Fn>
nrxStatus apply(const float* pSrc, float* pDst, int len, Fn fn) {
  if (len < 1) return nrxStatusBadLength;
  if (pSrc == nullptr || pDst == nullptr) return nrxStatusNullPointer;
  nrxStatus st = nrxStatusOk;
  for (int i = 0; i < len; ++i) {
    const float x = pSrc[i];
    if (std::isinf(x)) {
      pDst[i] = std::numeric_limits<float>::quiet_NaN();
      st = nrxStatusInfiniteInput;
    } else if (std::isnan(x)) {
      pDst[i] = quieted(x);
    } else {
      pDst[i] = static_cast<float>(fn(static_cast<long double>(x)));
    }
  }
  return st;
}

}  // namespace

extern "C" {

nrxStatus nrxsSin_32f_A24(const float* pSrc, float* pDst, int len) {
  return apply(pSrc, pDst, len, [](long double x) { return sinl(x); });
}

nrxStatus nrxsCos_32f_A24(const float* pSrc, float* pDst, int len) {
  return apply(pSrc, pDst, len, [](long double x) { return cosl(x); });
}

}  // extern "C"
