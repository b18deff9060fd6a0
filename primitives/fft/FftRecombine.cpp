// The real and CCS recombination kernels. Each step takes a group of four
// pairs k = 4g+1 .. 4g+4 as two registers of two complex values, in the
// order (4g+2, 4g+1) and (4g+4, 4g+3) that the tables store their entries
// in; the mirrored elements n-k then lie in ascending order, so they move
// as whole 16-byte units where the array allows, while the front elements
// move in 8-byte halves. All eight elements of a group are loaded before
// any is stored, and the front elements are stored first, so at k = n/2,
// where both are one element, the mirrored result stays.
#include "primitives/core/Access.h"
#include "primitives/fft/FftRecombine.h"

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/fft/FftVectorAccess.h"

namespace {

// From this length on, the twiddles are products of a coarse and a fine
// table.
constexpr size_t kLargeLen = static_cast<size_t>(1) << 19;
constexpr size_t kFine = 1024;  // fine entries, pairs of one block
constexpr size_t kFineFloats = 2 * kFine;
constexpr size_t kGroupsPerBlock = kFine / 4;

using nrx::isAligned;

inline __m128 signIm() { return _mm_setr_ps(0.0f, -0.0f, 0.0f, -0.0f); }
inline __m128 conjugated(__m128 v) { return _mm_xor_ps(v, signIm()); }
inline __m128 swapParts(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)); }

// Element hi in the upper lanes, element lo in the lower, 8 bytes each.
inline __m128 loadHalves(const float* lo, const float* hi) {
  const __m128 l = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(lo));
  return _mm_loadh_pi(l, reinterpret_cast<const __m64*>(hi));
}
inline void storeHalves(float* lo, float* hi, __m128 v) {
  _mm_storel_pi(reinterpret_cast<__m64*>(lo), v);
  _mm_storeh_pi(reinterpret_cast<__m64*>(hi), v);
}

// Two consecutive mirrored elements.
template <bool kAligned>
inline __m128 loadMirror(const float* p) {
  if constexpr (kAligned) {
    return _mm_load_ps(p);
  } else {
    return loadHalves(p, p + 2);
  }
}
template <bool kAligned>
inline void storeMirror(float* p, __m128 v) {
  if constexpr (kAligned) {
    _mm_store_ps(p, v);
  } else {
    storeHalves(p, p + 2, v);
  }
}

// c w for one c and two w: (cr wr - ci wi, cr wi + ci wr).
inline __m128 coarseTimesFine(__m128 crr, __m128 cii, __m128 f) {
  return _mm_addsub_ps(_mm_mul_ps(crr, f), _mm_mul_ps(cii, swapParts(f)));
}

// -i w d of the forward kernels: (wi dr + wr di, wi di - wr dr).
inline __m128 forwardTurn(__m128 w, __m128 d) {
  const __m128 wii = _mm_movehdup_ps(w);
  const __m128 wrr = _mm_moveldup_ps(w);
  return _mm_add_ps(_mm_mul_ps(wii, d), conjugated(_mm_mul_ps(wrr, swapParts(d))));
}

// i conj(w) d of the inverse kernel: (wi dr - wr di, wi di + wr dr).
inline __m128 inverseTurn(__m128 w, __m128 d) {
  const __m128 wii = _mm_movehdup_ps(w);
  const __m128 wrr = _mm_moveldup_ps(w);
  return _mm_addsub_ps(_mm_mul_ps(wii, d), _mm_mul_ps(wrr, swapParts(d)));
}

// Forward, table form: W = (w + i)/2, D = A - conj(B), T = -i W D;
// X(k) = conj(B) + T, X(n-k) = conj(A - T).
struct ForwardTable {
  void operator()(__m128 a, __m128 b, __m128 w, __m128* front, __m128* mirror) const {
    const __m128 t = forwardTurn(w, _mm_addsub_ps(a, b));
    *front = _mm_add_ps(conjugated(b), t);
    *mirror = _mm_addsub_ps(conjugated(a), t);
  }
};

// Forward, coarse and fine form: halves of A and B, s = a + conj(b), d =
// a - conj(b), T = -i w d; X(k) = s + T, X(n-k) = conj(s - T).
struct ForwardProduct {
  void operator()(__m128 a, __m128 b, __m128 w, __m128* front, __m128* mirror) const {
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 ha = _mm_mul_ps(half, a);
    const __m128 hb = _mm_mul_ps(half, b);
    const __m128 s = _mm_add_ps(ha, conjugated(hb));
    const __m128 t = forwardTurn(w, _mm_addsub_ps(ha, hb));
    *front = _mm_add_ps(s, t);
    *mirror = _mm_addsub_ps(conjugated(s), t);
  }
};

// Inverse, both forms: S = A + conj(B), D = A - conj(B), T = i conj(w) D;
// Y(k) = S + T, Y(n-k) = conj(S - T).
struct Inverse {
  void operator()(__m128 a, __m128 b, __m128 w, __m128* front, __m128* mirror) const {
    const __m128 s = _mm_add_ps(a, conjugated(b));
    const __m128 t = inverseTurn(w, _mm_addsub_ps(a, b));
    *front = _mm_add_ps(s, t);
    *mirror = _mm_addsub_ps(conjugated(s), t);
  }
};

// Group g of n elements: front elements f = 4g+1 .. 4g+4, mirrored n-f;
// w0 serves k = 4g+2, 4g+1 and w1 serves k = 4g+4, 4g+3.
template <bool kAligned, typename Op>
inline void group(const float* src, float* dst, size_t n, size_t g, __m128 w0, __m128 w1, Op op) {
  const size_t f = 4 * g + 1;
  const __m128 a0 = loadHalves(src + 2 * (f + 1), src + 2 * f);
  const __m128 a1 = loadHalves(src + 2 * (f + 3), src + 2 * (f + 2));
  const __m128 b0 = loadMirror<kAligned>(src + 2 * (n - f - 1));
  const __m128 b1 = loadMirror<kAligned>(src + 2 * (n - f - 3));
  __m128 x0, x1, y0, y1;
  op(a0, b0, w0, &x0, &y0);
  op(a1, b1, w1, &x1, &y1);
  storeHalves(dst + 2 * (f + 1), dst + 2 * f, x0);
  storeHalves(dst + 2 * (f + 3), dst + 2 * (f + 2), x1);
  storeMirror<kAligned>(dst + 2 * (n - f - 1), y0);
  storeMirror<kAligned>(dst + 2 * (n - f - 3), y1);
}

template <bool kAligned, typename Op>
void tableForm(const float* src, float* dst, size_t n, const float* twd, Op op) {
  for (size_t g = 0; g < n / 8; ++g) {
    group<kAligned>(src, dst, n, g, _mm_load_ps(twd + 8 * g), _mm_load_ps(twd + 8 * g + 4), op);
  }
}

// Blocks of 1024 pairs: c(j) read once per block, the fine entries read
// again from the first.
template <bool kAligned, typename Op>
void productForm(const float* src, float* dst, size_t n, const float* twd, Op op) {
  const float* coarse = twd + kFineFloats;
  for (size_t j = 0; j < n / (2 * kFine); ++j) {
    const __m128 crr = _mm_set1_ps(coarse[2 * j]);
    const __m128 cii = _mm_set1_ps(coarse[2 * j + 1]);
    for (size_t q = 0; q < kGroupsPerBlock; ++q) {
      const __m128 w0 = coarseTimesFine(crr, cii, _mm_load_ps(twd + 8 * q));
      const __m128 w1 = coarseTimesFine(crr, cii, _mm_load_ps(twd + 8 * q + 4));
      group<kAligned>(src, dst, n, kGroupsPerBlock * j + q, w0, w1, op);
    }
  }
}

template <typename TableOp, typename ProductOp>
void recombine(const float* src, float* dst, size_t n, const float* twd, bool aligned, TableOp tableOp,
               ProductOp productOp) {
  if (n < kLargeLen) {
    if (aligned) {
      tableForm<true>(src, dst, n, twd, tableOp);
    } else {
      tableForm<false>(src, dst, n, twd, tableOp);
    }
  } else if (aligned) {
    productForm<true>(src, dst, n, twd, productOp);
  } else {
    productForm<false>(src, dst, n, twd, productOp);
  }
}

}  // namespace

extern "C" {

void nrxs_cRealRecombine_32f(nrx32fc* pSrcDst, int len, int, const float* pTwd) {
  float* data = reinterpret_cast<float*>(pSrcDst);
  recombine(data, data, static_cast<size_t>(len), pTwd, isAligned(pSrcDst, 16), ForwardTable{}, ForwardProduct{});
}

void nrxs_cCcsRecombine_32f(const nrx32fc* pSrc, nrx32fc* pDst, int len, int, const float* pTwd) {
  recombine(reinterpret_cast<const float*>(pSrc), reinterpret_cast<float*>(pDst), static_cast<size_t>(len), pTwd,
            isAligned(pSrc, 16) && isAligned(pDst, 16), Inverse{}, Inverse{});
}

}  // extern "C"
