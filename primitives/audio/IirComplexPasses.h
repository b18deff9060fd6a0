// The moving-average and autoregressive passes of the complex IIR filters,
// written once for the float kernels and their 16-bit twins. Two complex
// values fill one register as (re, im, re, im); every sum is formed in the
// one order the twins share.
#ifndef NRX_AUDIO_IIRCOMPLEXPASSES_H
#define NRX_AUDIO_IIRCOMPLEXPASSES_H

#include <smmintrin.h>

#include <nrx.h>

#include <cstddef>
#include <cstdint>

#include "primitives/audio/IirRealPasses.h"
#include "primitives/core/Access.h"

namespace nrx {
namespace iir {

// ---- Scalar complex arithmetic, single precision -------------------------

inline nrx32fc cadd(nrx32fc a, nrx32fc b) noexcept { return {a.re + b.re, a.im + b.im}; }
inline nrx32fc csub(nrx32fc a, nrx32fc b) noexcept { return {a.re - b.re, a.im - b.im}; }
// t x = (t.re x.re - t.im x.im, t.re x.im + t.im x.re).
inline nrx32fc cmul(nrx32fc t, nrx32fc x) noexcept { return {t.re * x.re - t.im * x.im, t.re * x.im + t.im * x.re}; }

inline nrx32fc loadComplex(const nrx32fc* p) noexcept { return loadElement(p); }

inline void storeComplex(nrx32fc* p, nrx32fc v) noexcept { storeElement(p, v); }

// ---- Register forms ------------------------------------------------------

inline __m128 loadTwo(const nrx32fc* p) noexcept { return _mm_loadu_ps(reinterpret_cast<const float*>(p)); }
// One complex value in lanes 0 and 1, zeros above.
inline __m128 loadOne(const nrx32fc* p) noexcept {
  return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
inline void storeTwo(nrx32fc* p, __m128 v) noexcept { _mm_storeu_ps(reinterpret_cast<float*>(p), v); }
inline void storeOne(nrx32fc* p, __m128 v) noexcept {
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(v));
}

// (re, im) swapped within each complex value.
inline __m128 swapParts(__m128 v) noexcept { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)); }

// A complex value's parts, each over four lanes.
struct Spread {
  __m128 re;
  __m128 im;
};

template <int Index>  // which of the register's two values
inline Spread spread(__m128 v) noexcept {
  return {broadcast<2 * Index>(v), broadcast<2 * Index + 1>(v)};
}

// Q(v, R) = v.re (real row) + v.im (imaginary row): v times the pair of
// coefficients the rows hold.
inline __m128 q(const Spread& v, const float* rows) noexcept {
  return _mm_add_ps(_mm_mul_ps(v.re, _mm_load_ps(rows)), _mm_mul_ps(v.im, _mm_load_ps(rows + 4)));
}

// ---- MA pass ------------------------------------------------------------

struct ComplexSource {
  const nrx32fc* p;
  __m128 two(size_t i) const noexcept { return loadTwo(p + i); }
  __m128 one(size_t i) const noexcept { return loadOne(p + i); }
};

// Complex 16-bit inputs, each part converted exactly.
struct ComplexInt16Source {
  const nrx16sc* p;
  __m128 two(size_t i) const noexcept {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
    return _mm_cvtepi32_ps(_mm_cvtepi16_epi32(v));
  }
  __m128 one(size_t i) const noexcept {
    const int32_t bits = loadUnaligned<int32_t>(p + i);
    return _mm_cvtepi32_ps(_mm_cvtepi16_epi32(_mm_cvtsi32_si128(bits)));
  }
};

// The two halves of b'j x[k + N - j] for the MA row pair j.
struct Halves {
  __m128 re;
  __m128 im;
};

template <bool One, class Src>
inline Halves halves(const Src& src, size_t k, const float* ma, int n, int j) noexcept {
  const size_t i = k + static_cast<size_t>(n - j);
  const __m128 x = One ? src.one(i) : src.two(i);
  return {_mm_mul_ps(x, _mm_load_ps(ma + 8 * j)), _mm_mul_ps(swapParts(x), _mm_load_ps(ma + 8 * j + 4))};
}

// Two outputs (or one in lanes 0 and 1) by the sums of their order.
template <bool One, class Src>
inline __m128 cmaOutputs(const Src& src, size_t k, const float* ma, int n) noexcept {
  auto h = [&](int j) { return halves<One>(src, k, ma, n, j); };
  if (n == 0) {
    const Halves p0 = h(0);
    return _mm_add_ps(p0.re, p0.im);
  }
  if (n == 1) {
    const Halves p1 = h(1);
    const Halves p0 = h(0);
    return _mm_add_ps(_mm_add_ps(p1.re, p1.im), _mm_add_ps(p0.re, p0.im));
  }
  if (n == 2) {
    const Halves p2 = h(2);
    const Halves p1 = h(1);
    const Halves p0 = h(0);
    return _mm_add_ps(_mm_add_ps(p2.re, p1.re), _mm_add_ps(_mm_add_ps(p0.re, p2.im), _mm_add_ps(p1.im, p0.im)));
  }
  if (n == 3) {
    const Halves p3 = h(3);
    const Halves p2 = h(2);
    const Halves p1 = h(1);
    const Halves p0 = h(0);
    return _mm_add_ps(_mm_add_ps(_mm_add_ps(p3.re, p2.re), _mm_add_ps(p1.re, p0.re)),
                      _mm_add_ps(_mm_add_ps(p3.im, p2.im), _mm_add_ps(p1.im, p0.im)));
  }
  __m128 s = _mm_setzero_ps();
  int j = n;
  for (; j >= 3; j -= 4) {
    const Halves a = h(j);
    const Halves b = h(j - 1);
    const Halves c = h(j - 2);
    const Halves d = h(j - 3);
    s = _mm_add_ps(_mm_add_ps(s, _mm_add_ps(_mm_add_ps(a.re, b.re), _mm_add_ps(c.re, d.re))),
                   _mm_add_ps(_mm_add_ps(a.im, b.im), _mm_add_ps(c.im, d.im)));
  }
  switch (j + 1) {
    case 3: {
      const Halves a = h(j);
      const Halves b = h(j - 1);
      const Halves c = h(j - 2);
      return _mm_add_ps(_mm_add_ps(s, _mm_add_ps(b.im, c.im)),
                        _mm_add_ps(_mm_add_ps(a.re, b.re), _mm_add_ps(c.re, a.im)));
    }
    case 2: {
      const Halves a = h(j);
      const Halves b = h(j - 1);
      return _mm_add_ps(s, _mm_add_ps(_mm_add_ps(a.re, b.re), _mm_add_ps(a.im, b.im)));
    }
    case 1: {
      const Halves a = h(j);
      return _mm_add_ps(s, _mm_add_ps(a.re, a.im));
    }
    default:
      return s;
  }
}

// The odd last output from order 4 on: one half-product at a time.
template <class Src>
inline __m128 cmaOutputSerial(const Src& src, size_t k, const float* ma, int n) noexcept {
  __m128 s = _mm_setzero_ps();
  for (int j = n; j >= 0; --j) {
    const Halves p = halves<true>(src, k, ma, n, j);
    s = _mm_add_ps(_mm_add_ps(s, p.re), p.im);
  }
  return s;
}

template <class Src>
inline void cmaPass(const Src& src, nrx32fc* w, int len, const float* ma, int n) noexcept {
  const size_t count = static_cast<size_t>(len);
  size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const __m128 a = cmaOutputs<false>(src, k, ma, n);
    const __m128 b = cmaOutputs<false>(src, k + 2, ma, n);
    storeTwo(w + k, a);
    storeTwo(w + k + 2, b);
  }
  for (; k + 2 <= count; k += 2) storeTwo(w + k, cmaOutputs<false>(src, k, ma, n));
  if (k < count) storeOne(w + k, n >= 4 ? cmaOutputSerial(src, k, ma, n) : cmaOutputs<true>(src, k, ma, n));
}

// ---- AR pass ------------------------------------------------------------

struct ComplexSink {
  nrx32fc* y;
  void four(size_t n, __m128 a01, __m128 a23, bool /*last*/) const noexcept {
    storeTwo(y + n, a01);
    storeTwo(y + n + 2, a23);
  }
  void one(size_t n, __m128 v) const noexcept { storeOne(y + n, v); }
};

// Groups of four outputs as the pairs A01 and A23, the past outputs taken
// from memory, or for N <= 2 from the group before in registers; then the
// last len mod 4 outputs one at a time.
template <int Fixed, class Sink>
inline void carPassWith(const nrx32fc* work, const nrx32fc* y, int len, const float* ar, int nRuntime,
                        const Sink& sink) noexcept {
  const int n = Fixed > 0 ? Fixed : nRuntime;
  const size_t nn = static_cast<size_t>(n);
  const size_t count = static_cast<size_t>(len);
  const float* rowN = ar + 16 * nn;
  const __m128 zero = _mm_setzero_ps();
  // The two newest past outputs (y[n-2], y[n-1]), kept for N <= 2.
  __m128 prev = n >= 2 ? loadTwo(y + nn - 2) : _mm_movelh_ps(zero, loadOne(y + nn - 1));
  size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const size_t pos = nn + k;
    auto past = [&](int i) -> Spread {
      if (Fixed == 1 || Fixed == 2) return i == 0 ? spread<1>(prev) : spread<0>(prev);
      return spread<0>(loadOne(y + (pos - 1 - static_cast<size_t>(i))));
    };
    __m128 a01 = zero;
    __m128 a23 = zero;
    int i = n - 1;
    for (; i >= 1; i -= 2) {
      const Spread o = past(i);
      const Spread e = past(i - 1);
      const float* ro = ar + 16 * static_cast<size_t>(i);
      const float* re = ro - 16;
      a01 = _mm_add_ps(a01, _mm_add_ps(q(o, ro), q(e, re)));
      a23 = _mm_add_ps(a23, _mm_add_ps(q(e, re + 8), q(o, ro + 8)));
    }
    if (i == 0) {
      const Spread v = past(0);
      a01 = _mm_add_ps(a01, q(v, ar));
      a23 = _mm_add_ps(a23, q(v, ar + 8));
    }
    const __m128 w01 = loadTwo(work + k);
    const __m128 w23 = loadTwo(work + k + 2);
    const Spread w0 = spread<0>(w01);
    const Spread w1 = spread<1>(w01);
    const Spread w2 = spread<0>(w23);
    a01 = _mm_add_ps(a01, q(w0, rowN));
    a23 = _mm_add_ps(a23, q(w0, rowN + 8));
    a01 = _mm_add_ps(a01, _mm_blend_ps(zero, w01, 0xC));
    a23 = _mm_add_ps(a23, q(w1, ar));
    a23 = _mm_add_ps(a23, q(w2, rowN));
    a23 = _mm_add_ps(a23, _mm_blend_ps(zero, w23, 0xC));
    sink.four(pos, a01, a23, k + 8 > count);
    prev = a23;
  }
  for (; k < count; ++k) {
    const size_t pos = nn + k;
    const __m128 w = loadOne(work + k);
    auto past = [&](int i) { return spread<0>(loadOne(y + (pos - 1 - static_cast<size_t>(i)))); };
    __m128 out;
    if (n == 1) {
      const Spread y1 = past(0);
      out = _mm_add_ps(_mm_mul_ps(y1.re, _mm_load_ps(ar)), _mm_add_ps(w, _mm_mul_ps(y1.im, _mm_load_ps(ar + 4))));
    } else if (n == 2) {
      const Spread y1 = past(0);
      const Spread y2 = past(1);
      out = _mm_add_ps(
          _mm_add_ps(_mm_mul_ps(y1.re, _mm_load_ps(ar)), _mm_mul_ps(y2.re, _mm_load_ps(ar + 16))),
          _mm_add_ps(w, _mm_add_ps(_mm_mul_ps(y1.im, _mm_load_ps(ar + 4)), _mm_mul_ps(y2.im, _mm_load_ps(ar + 20)))));
    } else {
      __m128 s = zero;
      for (int i = n - 1; i >= 0; --i) s = _mm_add_ps(s, q(past(i), ar + 16 * static_cast<size_t>(i)));
      out = _mm_add_ps(s, w);
    }
    sink.one(pos, out);
  }
}

template <class Sink>
inline void carPass(const nrx32fc* work, const nrx32fc* y, int len, const float* ar, int n,
                    const Sink& sink) noexcept {
  switch (n) {
    case 1: carPassWith<1>(work, y, len, ar, 1, sink); break;
    case 2: carPassWith<2>(work, y, len, ar, 2, sink); break;
    default: carPassWith<0>(work, y, len, ar, n, sink); break;
  }
}

}  // namespace iir
}  // namespace nrx

#endif
