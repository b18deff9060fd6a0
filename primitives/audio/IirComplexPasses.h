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

// Outputs of the MA pass in one register (two outputs, or one in lanes 0
// and 1) or in two (outputs k, k+1 and k+2, k+3), with one add for both
// forms, so that each output's sum is written once.
struct Quad {
  __m128 lo;
  __m128 hi;
};

inline __m128 add(__m128 a, __m128 b) noexcept { return _mm_add_ps(a, b); }
inline Quad add(const Quad& a, const Quad& b) noexcept { return {_mm_add_ps(a.lo, b.lo), _mm_add_ps(a.hi, b.hi)}; }

template <class V>
V zeroOf() noexcept;
template <>
inline __m128 zeroOf<__m128>() noexcept {
  return _mm_setzero_ps();
}
template <>
inline Quad zeroOf<Quad>() noexcept {
  return {_mm_setzero_ps(), _mm_setzero_ps()};
}

// The two halves of b'j x[k + N - j] for the MA row pair j.
template <class V>
struct Halves {
  V re;
  V im;
};

enum class Outputs { kOne, kTwo, kFour };

template <Outputs kOut>
struct OutputsType {
  using type = __m128;
};
template <>
struct OutputsType<Outputs::kFour> {
  using type = Quad;
};
template <Outputs kOut>
using OutputsOf = typename OutputsType<kOut>::type;

// For four outputs one row pair serves both pairs of outputs.
template <Outputs kOut, class Src>
NRX_ALWAYS_INLINE Halves<OutputsOf<kOut>> halves(const Src& src, size_t k, const float* ma, int n, int j) noexcept {
  const size_t i = k + static_cast<size_t>(n - j);
  if constexpr (kOut == Outputs::kFour) {
    const __m128 re = _mm_load_ps(ma + 8 * j);
    const __m128 im = _mm_load_ps(ma + 8 * j + 4);
    const __m128 x0 = src.two(i);
    const __m128 x1 = src.two(i + 2);
    return {{_mm_mul_ps(x0, re), _mm_mul_ps(x1, re)}, {_mm_mul_ps(swapParts(x0), im), _mm_mul_ps(swapParts(x1), im)}};
  } else {
    const __m128 x = kOut == Outputs::kOne ? src.one(i) : src.two(i);
    return {_mm_mul_ps(x, _mm_load_ps(ma + 8 * j)), _mm_mul_ps(swapParts(x), _mm_load_ps(ma + 8 * j + 4))};
  }
}

// The outputs from k on by the sums of their order.
template <Outputs kOut, class Src>
NRX_ALWAYS_INLINE OutputsOf<kOut> cmaOutputs(const Src& src, size_t k, const float* ma, int n) noexcept {
  auto h = [&](int j) { return halves<kOut>(src, k, ma, n, j); };
  if (n == 0) {
    const auto p0 = h(0);
    return add(p0.re, p0.im);
  }
  if (n == 1) {
    const auto p1 = h(1);
    const auto p0 = h(0);
    return add(add(p1.re, p1.im), add(p0.re, p0.im));
  }
  if (n == 2) {
    const auto p2 = h(2);
    const auto p1 = h(1);
    const auto p0 = h(0);
    return add(add(p2.re, p1.re), add(add(p0.re, p2.im), add(p1.im, p0.im)));
  }
  if (n == 3) {
    const auto p3 = h(3);
    const auto p2 = h(2);
    const auto p1 = h(1);
    const auto p0 = h(0);
    return add(add(add(p3.re, p2.re), add(p1.re, p0.re)), add(add(p3.im, p2.im), add(p1.im, p0.im)));
  }
  auto s = zeroOf<OutputsOf<kOut>>();
  int j = n;
  for (; j >= 3; j -= 4) {
    const auto a = h(j);
    const auto b = h(j - 1);
    const auto c = h(j - 2);
    const auto d = h(j - 3);
    s = add(add(s, add(add(a.re, b.re), add(c.re, d.re))), add(add(a.im, b.im), add(c.im, d.im)));
  }
  switch (j + 1) {
    case 3: {
      const auto a = h(j);
      const auto b = h(j - 1);
      const auto c = h(j - 2);
      return add(add(s, add(b.im, c.im)), add(add(a.re, b.re), add(c.re, a.im)));
    }
    case 2: {
      const auto a = h(j);
      const auto b = h(j - 1);
      return add(s, add(add(a.re, b.re), add(a.im, b.im)));
    }
    case 1: {
      const auto a = h(j);
      return add(s, add(a.re, a.im));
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
    const auto p = halves<Outputs::kOne>(src, k, ma, n, j);
    s = _mm_add_ps(_mm_add_ps(s, p.re), p.im);
  }
  return s;
}

template <class Src>
inline void cmaPass(const Src& src, nrx32fc* w, int len, const float* ma, int n) noexcept {
  const size_t count = static_cast<size_t>(len);
  size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const Quad v = cmaOutputs<Outputs::kFour>(src, k, ma, n);
    storeTwo(w + k, v.lo);
    storeTwo(w + k + 2, v.hi);
  }
  for (; k + 2 <= count; k += 2) storeTwo(w + k, cmaOutputs<Outputs::kTwo>(src, k, ma, n));
  if (k < count) {
    storeOne(w + k, n >= 4 ? cmaOutputSerial(src, k, ma, n) : cmaOutputs<Outputs::kOne>(src, k, ma, n));
  }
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

// Groups of four outputs as the pairs A01 and A23; then the last len mod 4
// outputs one at a time. Up to order 4 the past outputs of a group are the
// group before it, kept in registers, so that the serial dependency from
// one group to the next does not wait for a store to be read back; from
// order 5 on they are read from memory, which measured faster there than
// carrying the newest four.
template <int Fixed, class Sink>
inline void carPassWith(const nrx32fc* work, const nrx32fc* y, int len, const float* ar, int nRuntime,
                        const Sink& sink) noexcept {
  const int n = Fixed > 0 ? Fixed : nRuntime;
  const size_t nn = static_cast<size_t>(n);
  const size_t count = static_cast<size_t>(len);
  const float* rowN = ar + 16 * nn;
  const __m128 zero = _mm_setzero_ps();
  // Up to order 4, the past outputs (y[n-4], y[n-3]) and (y[n-2], y[n-1]);
  // lanes for outputs before y[0] are zero and never used.
  __m128 hi = n >= 2 ? loadTwo(y + nn - 2) : _mm_movelh_ps(zero, loadOne(y + nn - 1));
  __m128 lo = n == 4 ? loadTwo(y + nn - 4) : (n == 3 ? _mm_movelh_ps(zero, loadOne(y + nn - 3)) : zero);
  size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const size_t pos = nn + k;
    auto fromMemory = [&](int i) { return spread<0>(loadOne(y + (pos - 1 - static_cast<size_t>(i)))); };
    __m128 a01 = zero;
    __m128 a23 = zero;
    // Past outputs i (older) and i - 1 (newer), i odd from the top.
    auto pair = [&](int i, const Spread& o, const Spread& e) {
      const float* ro = ar + 16 * static_cast<size_t>(i);
      const float* re = ro - 16;
      a01 = _mm_add_ps(a01, _mm_add_ps(q(o, ro), q(e, re)));
      a23 = _mm_add_ps(a23, _mm_add_ps(q(e, re + 8), q(o, ro + 8)));
    };
    auto single = [&](const Spread& v) {
      a01 = _mm_add_ps(a01, q(v, ar));
      a23 = _mm_add_ps(a23, q(v, ar + 8));
    };
    if (n == 1) {
      single(spread<1>(hi));
    } else if (n == 2) {
      pair(1, spread<0>(hi), spread<1>(hi));
    } else if (n == 3) {
      pair(2, spread<1>(lo), spread<0>(hi));
      single(spread<1>(hi));
    } else if (n == 4) {
      pair(3, spread<0>(lo), spread<1>(lo));
      pair(1, spread<0>(hi), spread<1>(hi));
    } else {
      int i = n - 1;
      for (; i >= 1; i -= 2) pair(i, fromMemory(i), fromMemory(i - 1));
      if (i == 0) single(fromMemory(0));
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
    lo = a01;
    hi = a23;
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
    case 3: carPassWith<3>(work, y, len, ar, 3, sink); break;
    default: carPassWith<0>(work, y, len, ar, n, sink); break;
  }
}

}  // namespace iir
}  // namespace nrx

#endif
