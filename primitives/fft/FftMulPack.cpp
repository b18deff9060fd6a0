// The products of packed spectra: the public functions, which multiply the
// real terms themselves and hand the complex pairs to a kernel or walk them
// in scalar steps, the complex-vector kernels and the conjugate products.
// Every product part is the same rounded sequence in vector steps, scalar
// steps and remainders, so no value depends on its position or on the
// alignment of the arrays.
#include "primitives/core/Access.h"
#include "primitives/fft/FftMulPack.h"

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/core/ArgChecks.h"
#include "primitives/fft/FftSpectrumScale.h"
#include "primitives/fft/FftVectorAccess.h"

namespace {

using nrx::isAligned;
using nrx::fft::countOf;
using nrx::fft::loadPd;
using nrx::fft::loadPs;
using nrx::fft::storePd;
using nrx::fft::storePs;
using Aligned = nrx::fft::Aligned;
using Unaligned = nrx::fft::Unaligned;

// ---- The layout ------------------------------------------------------------

enum class Layout { kPack, kPerm };

// Where the second real term and the first pair of a packed vector of len
// elements lie, and how many pairs it holds.
struct Split {
  bool secondReal;
  size_t second;  // element of the second real term when secondReal
  size_t first;   // element of the real part of pair 1
  size_t pairs;
};

inline Split splitOf(Layout layout, int len) {
  const size_t n = static_cast<size_t>(len);
  if (n % 2 == 1) return {false, 0, 1, (n - 1) / 2};
  if (layout == Layout::kPack) return {true, n - 1, 1, (n - 2) / 2};
  return {true, 1, 2, (n - 2) / 2};
}

// ---- Scalar products ---------------------------------------------------------

// a b and a conj(b), each product and the sum rounded in T.
template <typename T>
inline void product(const T* a, const T* b, T* out) {
  const T re = a[0] * b[0] - a[1] * b[1];
  const T im = a[1] * b[0] + a[0] * b[1];
  out[0] = re;
  out[1] = im;
}
template <typename T>
inline void conjProduct(const T* a, const T* b, T* out) {
  const T re = a[0] * b[0] + a[1] * b[1];
  const T im = a[1] * b[0] - a[0] * b[1];
  out[0] = re;
  out[1] = im;
}

// The float and double forms without a kernel: the real terms, then the
// pairs `perStep` at a time (the four inputs of a pair read before its two
// results are stored), the step's remainder one pair at a time.
template <typename T, size_t kPerStep, typename Op>
void walkPacked(const T* a, const T* b, T* out, int len, Layout layout, Op op) {
  const Split sp = splitOf(layout, len);
  out[0] = a[0] * b[0];
  if (sp.secondReal) out[sp.second] = a[sp.second] * b[sp.second];
  const T* pa = a + sp.first;
  const T* pb = b + sp.first;
  T* po = out + sp.first;
  size_t k = 0;
  for (; sp.pairs - k >= kPerStep; k += kPerStep) {
    T r[2 * kPerStep];
    for (size_t j = 0; j < kPerStep; ++j) op(pa + 2 * (k + j), pb + 2 * (k + j), r + 2 * j);
    for (size_t j = 0; j < 2 * kPerStep; ++j) po[2 * k + j] = r[j];
  }
  for (; k < sp.pairs; ++k) op(pa + 2 * k, pb + 2 * k, po + 2 * k);
}

struct Multiply {
  template <typename T>
  void operator()(const T* a, const T* b, T* out) const {
    product(a, b, out);
  }
};
struct MultiplyConj {
  template <typename T>
  void operator()(const T* a, const T* b, T* out) const {
    conjProduct(a, b, out);
  }
};

// ---- Float kernels -------------------------------------------------------------

// Two products: (ar br, ai br) and (ai bi, ar bi), subtracted in the real
// lanes and added in the imaginary ones.
inline __m128 product2(__m128 a, __m128 b) {
  const __m128 swapped = _mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1));
  return _mm_addsub_ps(_mm_mul_ps(a, _mm_moveldup_ps(b)), _mm_mul_ps(swapped, _mm_movehdup_ps(b)));
}

// Four values per step as two vectors, then the rest one at a time.
template <typename A>
void mpy32fc(const float* a, const float* b, float* out, size_t count, A al) {
  size_t k = 0;
  for (; count - k >= 4; k += 4) {
    const __m128 r0 = product2(loadPs(a + 2 * k, al), loadPs(b + 2 * k, al));
    const __m128 r1 = product2(loadPs(a + 2 * k + 4, al), loadPs(b + 2 * k + 4, al));
    storePs(out + 2 * k, r0, al);
    storePs(out + 2 * k + 4, r1, al);
  }
  for (; k < count; ++k) product(a + 2 * k, b + 2 * k, out + 2 * k);
}

// One value per vector, the second operand's parts loaded duplicated, two
// values per step and at most one left for a scalar step.
template <typename A>
void mpy64fc(const double* a, const double* b, double* out, size_t count, A al) {
  size_t k = 0;
  for (; count - k >= 2; k += 2) {
    __m128d r[2];
    for (size_t j = 0; j < 2; ++j) {
      const double* pb = b + 2 * (k + j);
      const __m128d va = loadPd(a + 2 * (k + j), al);
      const __m128d swapped = _mm_shuffle_pd(va, va, 1);
      r[j] = _mm_addsub_pd(_mm_mul_pd(va, _mm_loaddup_pd(pb)), _mm_mul_pd(swapped, _mm_loaddup_pd(pb + 1)));
    }
    storePd(out + 2 * k, r[0], al);
    storePd(out + 2 * k + 2, r[1], al);
  }
  for (; k < count; ++k) product(a + 2 * k, b + 2 * k, out + 2 * k);
}

void mpy32fcAny(const nrx32fc* a, const nrx32fc* b, nrx32fc* out, int count) {
  const float* fa = reinterpret_cast<const float*>(a);
  const float* fb = reinterpret_cast<const float*>(b);
  float* fo = reinterpret_cast<float*>(out);
  if (isAligned(a, 16) && isAligned(b, 16) && isAligned(out, 16)) {
    mpy32fc(fa, fb, fo, countOf(count), Aligned{});
  } else {
    mpy32fc(fa, fb, fo, countOf(count), Unaligned{});
  }
}

void mpy64fcAny(const nrx64fc* a, const nrx64fc* b, nrx64fc* out, int count) {
  const double* da = reinterpret_cast<const double*>(a);
  const double* db = reinterpret_cast<const double*>(b);
  double* dout = reinterpret_cast<double*>(out);
  if (isAligned(a, 16) && isAligned(out, 16)) {
    mpy64fc(da, db, dout, countOf(count), Aligned{});
  } else {
    mpy64fc(da, db, dout, countOf(count), Unaligned{});
  }
}

// ---- 16-bit kernels -------------------------------------------------------------

enum class FactorSign { kZero, kPositive, kNegative };

inline __m128i constVector(int v) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(ownps_Mpy16scConsts) + v); }

// The exact real parts ar br - ai bi and the imaginary parts ar bi + ai br
// of four products as 32-bit lanes, the imaginary 2^31 saturated.
inline void exactParts(__m128i a, __m128i b, __m128i* re, __m128i* im) {
  const __m128i imagHalves = constVector(0);
  // A bi of -32768 cannot be negated in 16 bits: it enters as -32767 and
  // the missing ai is added to the sum.
  const __m128i minBi = _mm_and_si128(_mm_cmpeq_epi16(b, constVector(2)), imagHalves);
  const __m128i bFixed = _mm_sub_epi16(b, minBi);
  const __m128i bNegIm = _mm_sign_epi16(bFixed, _mm_or_si128(imagHalves, _mm_set1_epi32(1)));
  const __m128i aiWhereMin = _mm_and_si128(_mm_srai_epi32(a, 16), _mm_srai_epi32(minBi, 16));
  *re = _mm_add_epi32(_mm_madd_epi16(bNegIm, a), aiWhereMin);
  const __m128i bSwapped = _mm_or_si128(_mm_slli_epi32(b, 16), _mm_and_si128(_mm_srli_epi32(b, 16), constVector(1)));
  const __m128i sum = _mm_madd_epi16(bSwapped, a);
  *im = _mm_add_epi32(sum, _mm_cmpeq_epi32(sum, constVector(3)));
}

// Four (re, im) results of 32 bits each to 16-bit pairs, saturated.
inline __m128i packPairs(__m128i re, __m128i im) {
  return _mm_packs_epi32(_mm_unpacklo_epi32(re, im), _mm_unpackhi_epi32(re, im));
}

// The scale step of one call, chosen by the factor's sign once.
struct PairScale {
  explicit PairScale(int scaleFactor) {
    if (scaleFactor == 0) {
      sign = FactorSign::kZero;
    } else if (scaleFactor > 0) {
      sign = FactorSign::kPositive;
      // An arithmetic shift by 32 or more leaves the sign, as floor does.
      count = _mm_cvtsi32_si128(scaleFactor < 32 ? scaleFactor : 32);
    } else {
      sign = FactorSign::kNegative;
      // 16 places left already saturate every non-zero 16-bit value.
      const int64_t k = -static_cast<int64_t>(scaleFactor);
      count = _mm_cvtsi32_si128(16 - static_cast<int>(k < 16 ? k : 16));
    }
  }
  FactorSign sign;
  __m128i count = _mm_setzero_si128();
};

template <FactorSign S>
inline __m128i scaledPairs(__m128i a, __m128i b, const PairScale& sc) {
  __m128i re, im;
  exactParts(a, b, &re, &im);
  if constexpr (S == FactorSign::kPositive) {
    re = _mm_sra_epi32(re, sc.count);
    im = _mm_sra_epi32(im, sc.count);
  }
  __m128i p = packPairs(re, im);
  if constexpr (S == FactorSign::kNegative) {
    // Each saturated result in the upper half of a 32-bit lane, shifted
    // back by 16 - k: a multiplication by 2^k, saturated again.
    const __m128i lo = _mm_sra_epi32(_mm_unpacklo_epi16(_mm_setzero_si128(), p), sc.count);
    const __m128i hi = _mm_sra_epi32(_mm_unpackhi_epi16(_mm_setzero_si128(), p), sc.count);
    p = _mm_packs_epi32(lo, hi);
  }
  return p;
}

inline __m128i load8(const nrx16sc* p) {
  const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
  return _mm_unpacklo_epi64(lo, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 2)));
}
inline void store8(nrx16sc* p, __m128i v) {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 2), _mm_unpackhi_epi64(v, v));
}
inline __m128i load4(const nrx16sc* p) {
  int32_t v;
  __builtin_memcpy(&v, p, sizeof v);
  return _mm_cvtsi32_si128(v);
}
inline void store4(nrx16sc* p, __m128i v) {
  const int32_t w = _mm_cvtsi128_si32(v);
  __builtin_memcpy(p, &w, sizeof w);
}

// Four values per step (two 8-byte halves of each operand), then a step of
// two, then one.
template <FactorSign S>
void mpy16sc(const nrx16sc* a, const nrx16sc* b, nrx16sc* out, size_t count, const PairScale& sc) {
  size_t k = 0;
  for (; count - k >= 4; k += 4) store8(out + k, scaledPairs<S>(load8(a + k), load8(b + k), sc));
  if (count - k >= 2) {
    const __m128i v = scaledPairs<S>(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a + k)),
                                     _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + k)), sc);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), v);
    k += 2;
  }
  if (k < count) store4(out + k, scaledPairs<S>(load4(a + k), load4(b + k), sc));
}

void mpy16scAny(const nrx16sc* a, const nrx16sc* b, nrx16sc* out, int count, int scaleFactor) {
  const PairScale sc(scaleFactor);
  const size_t n = countOf(count);
  switch (sc.sign) {
    case FactorSign::kZero:
      mpy16sc<FactorSign::kZero>(a, b, out, n, sc);
      break;
    case FactorSign::kPositive:
      mpy16sc<FactorSign::kPositive>(a, b, out, n, sc);
      break;
    case FactorSign::kNegative:
      mpy16sc<FactorSign::kNegative>(a, b, out, n, sc);
      break;
  }
}

// The 16-bit forms: the real terms scaled here, the pairs by the kernel.
nrxStatus mul16s(const int16_t* a, const int16_t* b, int16_t* out, int len, int scaleFactor, Layout layout) {
  const Split sp = splitOf(layout, len);
  out[0] = nrx::fft::floorScale16(static_cast<int64_t>(a[0]) * b[0], scaleFactor);
  if (sp.secondReal) {
    out[sp.second] = nrx::fft::floorScale16(static_cast<int64_t>(a[sp.second]) * b[sp.second], scaleFactor);
  }
  if (sp.pairs > 0) {
    mpy16scAny(reinterpret_cast<const nrx16sc*>(a + sp.first), reinterpret_cast<const nrx16sc*>(b + sp.first),
               reinterpret_cast<nrx16sc*>(out + sp.first), static_cast<int>(sp.pairs), scaleFactor);
  }
  return nrxStatusOk;
}

// The Perm float forms: the real terms here, the pairs by the kernel.
template <typename T, typename C, typename Kernel>
nrxStatus mulPermKernel(const T* a, const T* b, T* out, int len, Kernel kernel) {
  const Split sp = splitOf(Layout::kPerm, len);
  out[0] = a[0] * b[0];
  if (sp.secondReal) out[sp.second] = a[sp.second] * b[sp.second];
  if (sp.pairs > 0) {
    kernel(reinterpret_cast<const C*>(a + sp.first), reinterpret_cast<const C*>(b + sp.first),
           reinterpret_cast<C*>(out + sp.first), static_cast<int>(sp.pairs));
  }
  return nrxStatusOk;
}

}  // namespace

extern "C" {

alignas(16) const uint32_t ownps_Mpy16scConsts[16] = {
    0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0xFFFF0000u, 0x0000FFFFu, 0x0000FFFFu, 0x0000FFFFu, 0x0000FFFFu,
    0x80008000u, 0x80008000u, 0x80008000u, 0x80008000u, 0x80000000u, 0x80000000u, 0x80000000u, 0x80000000u};

// ---- Kernels -------------------------------------------------------------------

void ownps_Mpy2_16sc(const nrx16sc* pSrc, nrx16sc* pSrcDst, int count, int scaleFactor) {
  mpy16scAny(pSrc, pSrcDst, pSrcDst, count, scaleFactor);
}
void ownps_Mpy3_16sc(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int count, int scaleFactor) {
  mpy16scAny(pSrc1, pSrc2, pDst, count, scaleFactor);
}
void ownps_Mpy2_32fc(const nrx32fc* pSrc, nrx32fc* pSrcDst, int count) { mpy32fcAny(pSrc, pSrcDst, pSrcDst, count); }
void ownps_Mpy3_32fc(const nrx32fc* pSrc1, const nrx32fc* pSrc2, nrx32fc* pDst, int count) {
  mpy32fcAny(pSrc1, pSrc2, pDst, count);
}
void ownps_Mpy2_64fc(const nrx64fc* pSrc, nrx64fc* pSrcDst, int count) { mpy64fcAny(pSrc, pSrcDst, pSrcDst, count); }
void ownps_Mpy3_64fc(const nrx64fc* pSrc1, const nrx64fc* pSrc2, nrx64fc* pDst, int count) {
  mpy64fcAny(pSrc1, pSrc2, pDst, count);
}

nrxStatus ownsMulPackConj_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len) {
  walkPacked<float, 1>(pSrc1, pSrc2, pDst, len, Layout::kPack, MultiplyConj{});
  return nrxStatusOk;
}
nrxStatus ownsMulPackConj_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len) {
  walkPacked<double, 1>(pSrc1, pSrc2, pDst, len, Layout::kPack, MultiplyConj{});
  return nrxStatusOk;
}

// ---- Public functions ------------------------------------------------------------

nrxStatus nrxsMulPack_16s_ISfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int scaleFactor) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSrcDst)) return st;
  return mul16s(pSrc, pSrcDst, pSrcDst, len, scaleFactor, Layout::kPack);
}
nrxStatus nrxsMulPack_16s_Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc1, pSrc2, pDst)) return st;
  return mul16s(pSrc1, pSrc2, pDst, len, scaleFactor, Layout::kPack);
}
nrxStatus nrxsMulPerm_16s_ISfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int scaleFactor) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSrcDst)) return st;
  return mul16s(pSrc, pSrcDst, pSrcDst, len, scaleFactor, Layout::kPerm);
}
nrxStatus nrxsMulPerm_16s_Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc1, pSrc2, pDst)) return st;
  return mul16s(pSrc1, pSrc2, pDst, len, scaleFactor, Layout::kPerm);
}

nrxStatus nrxsMulPack_32f_I(const float* pSrc, float* pSrcDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSrcDst)) return st;
  walkPacked<float, 2>(pSrc, pSrcDst, pSrcDst, len, Layout::kPack, Multiply{});
  return nrxStatusOk;
}
// A destination equal to a source is the in-place product over the other
// source, tested before anything else.
nrxStatus nrxsMulPack_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len) {
  if (pSrc2 == pDst) return nrxsMulPack_32f_I(pSrc1, pDst, len);
  if (pSrc1 == pDst) return nrxsMulPack_32f_I(pSrc2, pDst, len);
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc1, pSrc2, pDst)) return st;
  walkPacked<float, 2>(pSrc1, pSrc2, pDst, len, Layout::kPack, Multiply{});
  return nrxStatusOk;
}
nrxStatus nrxsMulPack_64f_I(const double* pSrc, double* pSrcDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSrcDst)) return st;
  walkPacked<double, 1>(pSrc, pSrcDst, pSrcDst, len, Layout::kPack, Multiply{});
  return nrxStatusOk;
}
nrxStatus nrxsMulPack_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len) {
  if (pSrc2 == pDst) return nrxsMulPack_64f_I(pSrc1, pDst, len);
  if (pSrc1 == pDst) return nrxsMulPack_64f_I(pSrc2, pDst, len);
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc1, pSrc2, pDst)) return st;
  walkPacked<double, 1>(pSrc1, pSrc2, pDst, len, Layout::kPack, Multiply{});
  return nrxStatusOk;
}

nrxStatus nrxsMulPerm_32f_I(const float* pSrc, float* pSrcDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSrcDst)) return st;
  return mulPermKernel<float, nrx32fc>(
      pSrc, pSrcDst, pSrcDst, len,
      [](const nrx32fc* a, const nrx32fc*, nrx32fc* o, int c) { ownps_Mpy2_32fc(a, o, c); });
}
nrxStatus nrxsMulPerm_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len) {
  if (pSrc2 == pDst) return nrxsMulPerm_32f_I(pSrc1, pDst, len);
  if (pSrc1 == pDst) return nrxsMulPerm_32f_I(pSrc2, pDst, len);
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc1, pSrc2, pDst)) return st;
  return mulPermKernel<float, nrx32fc>(pSrc1, pSrc2, pDst, len, ownps_Mpy3_32fc);
}
nrxStatus nrxsMulPerm_64f_I(const double* pSrc, double* pSrcDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSrcDst)) return st;
  return mulPermKernel<double, nrx64fc>(
      pSrc, pSrcDst, pSrcDst, len,
      [](const nrx64fc* a, const nrx64fc*, nrx64fc* o, int c) { ownps_Mpy2_64fc(a, o, c); });
}
nrxStatus nrxsMulPerm_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len) {
  if (pSrc2 == pDst) return nrxsMulPerm_64f_I(pSrc1, pDst, len);
  if (pSrc1 == pDst) return nrxsMulPerm_64f_I(pSrc2, pDst, len);
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc1, pSrc2, pDst)) return st;
  return mulPermKernel<double, nrx64fc>(pSrc1, pSrc2, pDst, len, ownps_Mpy3_64fc);
}

nrxStatus nrxsMulPackConj_32f_I(const float* pSrc, float* pSrcDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSrcDst)) return st;
  walkPacked<float, 2>(pSrc, pSrcDst, pSrcDst, len, Layout::kPack, MultiplyConj{});
  return nrxStatusOk;
}
nrxStatus nrxsMulPackConj_64f_I(const double* pSrc, double* pSrcDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSrcDst)) return st;
  walkPacked<double, 1>(pSrc, pSrcDst, pSrcDst, len, Layout::kPack, MultiplyConj{});
  return nrxStatusOk;
}

}  // extern "C"
