// Complex values in SSE registers for the FFT kernels, in the two shapes
// the kernels use, and the butterflies written once over them.
//
//   Cv  two complex values interleaved in one register (re0, im0, re1, im1)
//   Sv  four complex values split over two registers (re0..re3, im0..im3)
//   Cs  one complex value in two floats
//
// Every operation is lane-wise, so a butterfly computes each lane with the
// same rounded operations as the scalar formula; multiplying by +-i and
// changing a sign flip sign bits and round nothing.
#ifndef NRX_FFT_FFTSIMD_H
#define NRX_FFT_FFTSIMD_H

#include <smmintrin.h>

#include "primitives/core/Access.h"

namespace nrx {
namespace fft {

enum class Dir { kForward, kInverse };

// Constants by their bits (in the comments): the nearest floats to
// cos(pi/4), cos and sin of pi/8, pi/16 and 3 pi/16.
constexpr float kR = 0x1.6a09e6p-1f;       // 3F3504F3
constexpr float kCos8 = 0x1.d906bcp-1f;    // 3F6C835E
constexpr float kSin8 = 0x1.87de2ap-2f;    // 3EC3EF15
constexpr float kCos16 = 0x1.f6297cp-1f;   // 3F7B14BE
constexpr float kSin16 = 0x1.8f8b84p-3f;   // 3E47C5C2
constexpr float kCos316 = 0x1.a9b662p-1f;  // 3F54DB31
constexpr float kSin316 = 0x1.1c73b4p-1f;  // 3F0E39DA

// cos(m pi / 16) for any m from those constants by symmetry, exactly +0.0
// and +-1 at multiples of pi/2; sin(m pi / 16) = cos((m - 8) pi / 16).
constexpr float cosSixteenth(int m) {
  constexpr float kFirstQuadrant[9] = {1.0f, kCos16, kCos8, kCos316, kR, kSin316, kSin8, kSin16, 0.0f};
  m = ((m % 32) + 32) % 32;
  if (m == 8 || m == 24) return 0.0f;
  if (m <= 8) return kFirstQuadrant[m];
  if (m <= 16) return -kFirstQuadrant[16 - m];
  if (m <= 24) return -kFirstQuadrant[m - 16];
  return kFirstQuadrant[32 - m];
}
constexpr float sinSixteenth(int m) { return cosSixteenth(m - 8); }

NRX_ALWAYS_INLINE __m128 signMask(bool l0, bool l1, bool l2, bool l3) {
  return _mm_setr_ps(l0 ? -0.0f : 0.0f, l1 ? -0.0f : 0.0f, l2 ? -0.0f : 0.0f, l3 ? -0.0f : 0.0f);
}
NRX_ALWAYS_INLINE __m128 flip(__m128 v, __m128 mask) { return _mm_xor_ps(v, mask); }

// ---- One complex value --------------------------------------------------

struct Cs {
  float re;
  float im;
};

NRX_ALWAYS_INLINE Cs operator+(Cs a, Cs b) { return {a.re + b.re, a.im + b.im}; }
NRX_ALWAYS_INLINE Cs operator-(Cs a, Cs b) { return {a.re - b.re, a.im - b.im}; }
// -i v and +i v.
NRX_ALWAYS_INLINE Cs mulNegI(Cs v) { return {v.im, -v.re}; }
NRX_ALWAYS_INLINE Cs mulPosI(Cs v) { return {-v.im, v.re}; }
NRX_ALWAYS_INLINE Cs scaled(Cs v, float s) { return {v.re * s, v.im * s}; }

// ---- Two interleaved complex values ------------------------------------

struct Cv {
  __m128 v;
};

NRX_ALWAYS_INLINE Cv operator+(Cv a, Cv b) { return {_mm_add_ps(a.v, b.v)}; }
NRX_ALWAYS_INLINE Cv operator-(Cv a, Cv b) { return {_mm_sub_ps(a.v, b.v)}; }
NRX_ALWAYS_INLINE __m128 swapParts(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)); }
NRX_ALWAYS_INLINE Cv mulNegI(Cv a) { return {flip(swapParts(a.v), signMask(false, true, false, true))}; }
NRX_ALWAYS_INLINE Cv mulPosI(Cv a) { return {flip(swapParts(a.v), signMask(true, false, true, false))}; }
NRX_ALWAYS_INLINE Cv scaled(Cv a, __m128 s) { return {_mm_mul_ps(a.v, s)}; }

// ---- Four split complex values -------------------------------------------

struct Sv {
  __m128 re;
  __m128 im;
};

NRX_ALWAYS_INLINE Sv operator+(Sv a, Sv b) { return {_mm_add_ps(a.re, b.re), _mm_add_ps(a.im, b.im)}; }
NRX_ALWAYS_INLINE Sv operator-(Sv a, Sv b) { return {_mm_sub_ps(a.re, b.re), _mm_sub_ps(a.im, b.im)}; }
NRX_ALWAYS_INLINE Sv mulNegI(Sv a) { return {a.im, flip(a.re, _mm_set1_ps(-0.0f))}; }
NRX_ALWAYS_INLINE Sv mulPosI(Sv a) { return {flip(a.im, _mm_set1_ps(-0.0f)), a.re}; }
NRX_ALWAYS_INLINE Sv scaled(Sv a, __m128 s) { return {_mm_mul_ps(a.re, s), _mm_mul_ps(a.im, s)}; }

// ---- Butterflies over any of the three ------------------------------------

// The forward transforms multiply by -i where the inverse ones take +i.
template <Dir D, typename V>
NRX_ALWAYS_INLINE V mulJ(V a) {
  if constexpr (D == Dir::kForward) {
    return mulNegI(a);
  } else {
    return mulPosI(a);
  }
}
template <Dir D, typename V>
NRX_ALWAYS_INLINE V mulJConj(V a) {
  if constexpr (D == Dir::kForward) {
    return mulPosI(a);
  } else {
    return mulNegI(a);
  }
}

// The first level of the 4-point butterfly: a = h0 + h2, c = h0 - h2,
// b = h1 + h3, d = h1 - h3.
template <typename V>
struct B4Level {
  V a, b, c, d;
};

template <typename V>
NRX_ALWAYS_INLINE B4Level<V> b4First(V h0, V h1, V h2, V h3) {
  return {h0 + h2, h1 + h3, h0 - h2, h1 - h3};
}

// The second level: o0 = a + b, o1 = c + J d, o2 = a - b, o3 = c - J d.
template <Dir D, typename V>
NRX_ALWAYS_INLINE void b4Second(const B4Level<V>& l, V* o0, V* o1, V* o2, V* o3) {
  const V jd = mulJ<D>(l.d);
  *o0 = l.a + l.b;
  *o2 = l.a - l.b;
  *o1 = l.c + jd;
  *o3 = l.c - jd;
}

// Split values take +-i d by exchanging parts: c + (-x) and c - x are the
// same IEEE operation, so subtracting the part instead of adding its
// negation gives the same bits without a sign flip.
template <Dir D>
NRX_ALWAYS_INLINE void b4Second(const B4Level<Sv>& l, Sv* o0, Sv* o1, Sv* o2, Sv* o3) {
  *o0 = l.a + l.b;
  *o2 = l.a - l.b;
  if constexpr (D == Dir::kForward) {
    *o1 = {_mm_add_ps(l.c.re, l.d.im), _mm_sub_ps(l.c.im, l.d.re)};
    *o3 = {_mm_sub_ps(l.c.re, l.d.im), _mm_add_ps(l.c.im, l.d.re)};
  } else {
    *o1 = {_mm_sub_ps(l.c.re, l.d.im), _mm_add_ps(l.c.im, l.d.re)};
    *o3 = {_mm_add_ps(l.c.re, l.d.im), _mm_sub_ps(l.c.im, l.d.re)};
  }
}

template <Dir D, typename V>
NRX_ALWAYS_INLINE void b4(V h0, V h1, V h2, V h3, V* o0, V* o1, V* o2, V* o3) {
  b4Second<D>(b4First(h0, h1, h2, h3), o0, o1, o2, o3);
}

// ---- Twiddle products -------------------------------------------------------

// a w forward, a conj(w) inverse: (a.re w.re - a.im w.im, a.im w.re +
// a.re w.im) and its conjugate form, each product rounded, then summed.
// With w = (cos, -sin) of an angle this is the twiddle product v.re c +
// v.im t, v.im c + v.re (-t) to the bit.
template <Dir D>
NRX_ALWAYS_INLINE Cs product(Cs a, float wr, float wi) {
  if constexpr (D == Dir::kForward) {
    return {a.re * wr - a.im * wi, a.im * wr + a.re * wi};
  } else {
    return {a.re * wr + a.im * wi, a.im * wr - a.re * wi};
  }
}

// The sums of a product from its four rounded partial products a.re w.re,
// a.im w.im, a.im w.re and a.re w.im.
template <Dir D>
NRX_ALWAYS_INLINE Sv productSums(__m128 rr, __m128 ii, __m128 ir, __m128 ri) {
  if constexpr (D == Dir::kForward) {
    return {_mm_sub_ps(rr, ii), _mm_add_ps(ir, ri)};
  } else {
    return {_mm_add_ps(rr, ii), _mm_sub_ps(ir, ri)};
  }
}

template <Dir D>
NRX_ALWAYS_INLINE Sv product(Sv a, __m128 wr, __m128 wi) {
  return productSums<D>(_mm_mul_ps(a.re, wr), _mm_mul_ps(a.im, wi), _mm_mul_ps(a.im, wr), _mm_mul_ps(a.re, wi));
}

// The constants of a twiddle product of two interleaved values:
// c = (c0, c0, c1, c1) and t signed per part for the direction.
struct CvTwiddle {
  __m128 c;
  __m128 t;
};

template <Dir D>
NRX_ALWAYS_INLINE CvTwiddle cvTwiddle(float c0, float t0, float c1, float t1) {
  if constexpr (D == Dir::kForward) {
    return {_mm_setr_ps(c0, c0, c1, c1), _mm_setr_ps(t0, -t0, t1, -t1)};
  } else {
    return {_mm_setr_ps(c0, c0, c1, c1), _mm_setr_ps(-t0, t0, -t1, t1)};
  }
}

NRX_ALWAYS_INLINE Cv twiddle(Cv v, const CvTwiddle& w) {
  return {_mm_add_ps(_mm_mul_ps(v.v, w.c), _mm_mul_ps(swapParts(v.v), w.t))};
}

// ---- The 8-point rotations --------------------------------------------------

// p = W_8 f and q = -i W_8 g forward (their mirrors inverse), each sum or
// difference rounded before the multiplication by +-r.
template <Dir D>
NRX_ALWAYS_INLINE Cs rotateW8(Cs f) {
  if constexpr (D == Dir::kForward) {
    return {kR * (f.re + f.im), kR * (f.im - f.re)};
  } else {
    return {kR * (f.re - f.im), kR * (f.im + f.re)};
  }
}
template <Dir D>
NRX_ALWAYS_INLINE Cs rotateJW8(Cs g) {
  if constexpr (D == Dir::kForward) {
    return {-kR * (g.re - g.im), -kR * (g.im + g.re)};
  } else {
    return {-kR * (g.re + g.im), -kR * (g.im - g.re)};
  }
}
template <Dir D>
NRX_ALWAYS_INLINE Sv rotateW8(Sv f) {
  const __m128 r = _mm_set1_ps(kR);
  if constexpr (D == Dir::kForward) {
    return {_mm_mul_ps(r, _mm_add_ps(f.re, f.im)), _mm_mul_ps(r, _mm_sub_ps(f.im, f.re))};
  } else {
    return {_mm_mul_ps(r, _mm_sub_ps(f.re, f.im)), _mm_mul_ps(r, _mm_add_ps(f.im, f.re))};
  }
}
template <Dir D>
NRX_ALWAYS_INLINE Sv rotateJW8(Sv g) {
  const __m128 nr = _mm_set1_ps(-kR);
  if constexpr (D == Dir::kForward) {
    return {_mm_mul_ps(nr, _mm_sub_ps(g.re, g.im)), _mm_mul_ps(nr, _mm_add_ps(g.im, g.re))};
  } else {
    return {_mm_mul_ps(nr, _mm_add_ps(g.re, g.im)), _mm_mul_ps(nr, _mm_sub_ps(g.im, g.re))};
  }
}

// ---- 8-point transforms over lanes ----------------------------------------

// y = 8-point transform of z: a_n = z_n + z_(n+4) through the 4-point
// butterfly for the even outputs; b_n = z_n - z_(n+4) through f, g and the
// two rotations for the odd ones.
template <Dir D, typename V>
NRX_ALWAYS_INLINE void eightPoint(const V* z, V* y) {
  const V a0 = z[0] + z[4], a1 = z[1] + z[5], a2 = z[2] + z[6], a3 = z[3] + z[7];
  const V b0 = z[0] - z[4], b1 = z[1] - z[5], b2 = z[2] - z[6], b3 = z[3] - z[7];
  b4<D>(a0, a1, a2, a3, &y[0], &y[2], &y[4], &y[6]);
  const V jb2 = mulJ<D>(b2);
  const V jb3 = mulJ<D>(b3);
  const V f0 = b0 + jb2, g0 = b0 - jb2;
  const V f1 = b1 + jb3, g1 = b1 - jb3;
  const V p = rotateW8<D>(f1);
  const V q = rotateJW8<D>(g1);
  y[1] = f0 + p;
  y[5] = f0 - p;
  y[3] = g0 + q;
  y[7] = g0 - q;
}

// The interleaved 32-point kernels' second pass: the even outputs as
// above, the odd ones with the cos(pi/4) factor on the first-level
// differences.
template <Dir D>
NRX_ALWAYS_INLINE void eightPointOddFactored(const Cv* z, Cv* y) {
  const Cv a0 = z[0] + z[4], a1 = z[1] + z[5], a2 = z[2] + z[6], a3 = z[3] + z[7];
  b4<D>(a0, a1, a2, a3, &y[0], &y[2], &y[4], &y[6]);
  const __m128 r = _mm_set1_ps(kR);
  const Cv d0 = z[0] - z[4];
  const Cv d2 = z[6] - z[2];
  const Cv p = scaled(z[1] - z[5], r);
  const Cv q = scaled(z[7] - z[3], r);
  const Cv qp = q + p;
  const Cv qm = q - p;
  const Cv a = d0 + qp;
  const Cv g = d0 - qp;
  const Cv b = d2 + qm;
  const Cv e = qm - d2;
  const Cv kb = mulJConj<D>(b);
  const Cv ke = mulJConj<D>(e);
  y[1] = a + kb;
  y[7] = a - kb;
  y[3] = g + ke;
  y[5] = g - ke;
}

}  // namespace fft
}  // namespace nrx

#endif
