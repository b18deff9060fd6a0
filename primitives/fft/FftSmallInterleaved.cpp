// The small complex kernels on interleaved data: two complex values per
// register, re-paired between the passes with moves that round nothing.
#include <smmintrin.h>

#include <cstdint>
#include <cstring>

#include "primitives/core/Access.h"
#include "primitives/fft/FftSimd.h"
#include "primitives/fft/FftSmallKernels.h"

namespace {

using nrx::fft::b4;
using nrx::fft::b4First;
using nrx::fft::B4Level;
using nrx::fft::b4Second;
using nrx::fft::cosSixteenth;
using nrx::fft::Cv;
using nrx::fft::cvTwiddle;
using nrx::fft::Dir;
using nrx::fft::flip;
using nrx::fft::kR;
using nrx::fft::mulJ;
using nrx::fft::signMask;
using nrx::fft::sinSixteenth;
using nrx::fft::swapParts;

// Computes complex transforms of 1, 2, 4, 8, 16 and 32 points in either direction, with outputs in
// natural order. The exported functions only fix direction and scaling as template arguments. Up
// to 8 points the work stays in a few registers; 16 and 32 points run as column transforms,
// twiddles and row transforms, after a run-time test picks aligned or unaligned moves. No state is
// kept between calls. The inverse does not divide by N, so a forward and a plain inverse call
// together return N times the input.
template <bool kAligned>
inline Cv load(const float* p) {
  if constexpr (kAligned) {
    return {_mm_load_ps(p)};
  } else {
    return {_mm_loadu_ps(p)};
  }
}

template <bool kAligned>
inline void store(float* p, Cv v) {
  if constexpr (kAligned) {
    _mm_store_ps(p, v.v);
  } else {
    _mm_storeu_ps(p, v.v);
  }
}

inline const float* floats(const nrx32fc* p) { return reinterpret_cast<const float*>(p); }
inline float* floats(nrx32fc* p) { return reinterpret_cast<float*>(p); }

// One flag selects both the loads and the stores of a body, and the aligned moves may fault on a
// misaligned address, so one misaligned pointer sends the whole call down the unaligned path.
// Testing the base is enough, because the bodies step in multiples of four floats, 16 bytes.
inline bool bothAligned16(const void* a, const void* b) {
  return nrx::isAligned(a, 16) && nrx::isAligned(b, 16);
}

// Low halves of a and b, and high halves of a and b.
inline Cv lows(Cv a, Cv b) { return {_mm_movelh_ps(a.v, b.v)}; }
// movehl puts the high half of its second operand first, hence the swapped arguments: the result
// is (a2, a3, b2, b3).
inline Cv highs(Cv a, Cv b) { return {_mm_movehl_ps(b.v, a.v)}; }

// Applies a scale only in the scaled members.
template <bool kScaled>
inline Cv maybeScaled(Cv v, __m128 s) {
  if constexpr (kScaled) {
    return {_mm_mul_ps(v.v, s)};
  } else {
    return v;
  }
}

template <bool kScaled>
void one(const nrx32fc* src, nrx32fc* dst, float scale) {
  if constexpr (kScaled) {
    const nrx32fc x = *src;
    dst->re = x.re * scale;
    dst->im = x.im * scale;
  } else {
    uint64_t bits;
    std::memcpy(&bits, src, sizeof bits);
    std::memcpy(dst, &bits, sizeof bits);
  }
}

template <bool kScaled>
void two(const nrx32fc* src, nrx32fc* dst, float scale) {
  const __m128 x = _mm_loadu_ps(floats(src));
  const __m128 x0 = _mm_movelh_ps(x, x);
  const __m128 x1 = _mm_movehl_ps(x, x);
  // Flipping the sign of the upper copy of x1 lets one addition give (x0 + x1, x0 - x1): inputs 3
  // and 1 yield 4 and 2. No rotation occurs, so the direction makes no difference.
  const Cv y{_mm_add_ps(x0, flip(x1, signMask(false, false, true, true)))};
  _mm_storeu_ps(floats(dst), maybeScaled<kScaled>(y, _mm_set1_ps(scale)).v);
}

// B4 of (x0, x1, x2, x3) held as (x0, x1), (x2, x3): the first level gives
// (a, b) and (c, d), the second (a, c) +- (b, J d) = (o0, o1), (o2, o3).
template <Dir D>
inline void fourInRegisters(Cv x01, Cv x23, Cv* o01, Cv* o23) {
  // For x = 1, 2, 3, 4: ab = (4, 6) and cd = (-2, -2), so o0 = 4 + 6 = 10 and o2 = 4 - 6 = -2,
  // while o1 and o3 are -2 plus and minus J times -2.
  const Cv ab = x01 + x23;
  const Cv cd = x01 - x23;
  const Cv ac = lows(ab, cd);
  const Cv bjd = highs(ab, mulJ<D>(cd));
  *o01 = ac + bjd;
  *o23 = ac - bjd;
}

template <Dir D, bool kScaled>
void four(const nrx32fc* src, nrx32fc* dst, float scale) {
  const float* s = floats(src);
  Cv o01, o23;
  fourInRegisters<D>(load<false>(s), load<false>(s + 4), &o01, &o23);
  const __m128 sc = _mm_set1_ps(scale);
  float* d = floats(dst);
  store<false>(d, maybeScaled<kScaled>(o01, sc));
  store<false>(d + 4, maybeScaled<kScaled>(o23, sc));
}

template <Dir D, bool kScaled>
void eight(const nrx32fc* src, nrx32fc* dst, float scale) {
  const float* s = floats(src);
  const Cv x01 = load<false>(s), x23 = load<false>(s + 4), x45 = load<false>(s + 8), x67 = load<false>(s + 12);
  Cv y02, y46;
  // The even outputs are the 4-point transform of x_n + x_(n+4), so they arrive as (y0, y2) and
  // (y4, y6).
  fourInRegisters<D>(x01 + x45, x23 + x67, &y02, &y46);
  const Cv b01 = x01 - x45;
  const Cv jb23 = mulJ<D>(x23 - x67);
  const Cv f = b01 + jb23;  // (f0, f1)
  const Cv g = b01 - jb23;  // (g0, g1)
  // (f1, g1) rotated: the sums and differences of their parts, rounded,
  // times (r, r, -r, -r) give (p, q).
  const __m128 h = _mm_movehl_ps(g.v, f.v);
  // Turning by an eighth of a circle needs only sums of parts. Forward, f1 = (1, 0) gives sums (1,
  // -1) and p = (r, -r), the product with W_8; g1 takes W_8^3 through the same multiply, its minus
  // sign sitting in the -kR lanes. The inverse mask swaps each sign and so gives the conjugate
  // factors.
  const __m128 partSigns = D == Dir::kForward ? signMask(false, true, true, false) : signMask(true, false, false, true);
  const __m128 sums = _mm_add_ps(h, flip(swapParts(h), partSigns));
  const Cv pq{_mm_mul_ps(sums, _mm_setr_ps(kR, kR, -kR, -kR))};
  const Cv fg0 = lows(f, g);
  const Cv y13 = fg0 + pq;
  const Cv y57 = fg0 - pq;
  const __m128 sc = _mm_set1_ps(scale);
  float* d = floats(dst);
  // y13 holds (y1, y3) and y57 holds (y5, y7), so taking low and high halves interleaves evens and
  // odds into natural order.
  store<false>(d, maybeScaled<kScaled>(lows(y02, y13), sc));
  store<false>(d + 4, maybeScaled<kScaled>(highs(y02, y13), sc));
  store<false>(d + 8, maybeScaled<kScaled>(lows(y46, y57), sc));
  store<false>(d + 12, maybeScaled<kScaled>(highs(y46, y57), sc));
}

// The twiddle product of lanes 2 and 3 only: lanes 0 and 1 hold column 0,
// which takes none.
inline Cv twiddleUpper(Cv v, const nrx::fft::CvTwiddle& w) {
  // Mask 0xC takes lanes 2 and 3 from the product and lanes 0 and 1 from v, so column 0 keeps the
  // exact bits b4 gave it.
  return {_mm_blend_ps(v.v, nrx::fft::twiddle(v, w).v, 0xC)};
}

// 16 points as 4 x 4: columns j of x_(j + 4i), twiddles W_16^(jk), rows.
template <Dir D, bool kScaled, bool kAligned>
void sixteenBody(const float* s, float* d, float scale) {
  Cv x[8];
#pragma GCC unroll 16
  // Register p holds points 2p and 2p + 1, so x[0], x[2], x[4], x[6] carry points 0, 4, 8, 12 in
  // the low half and 1, 5, 9, 13 in the high half: one b4 call transforms two columns at once.
  for (int p = 0; p < 8; ++p) x[p] = load<kAligned>(s + 4 * p);
  Cv y[4];  // (Y[0][k], Y[1][k])
  Cv z[4];  // (Y[2][k], Y[3][k])
  b4<D>(x[0], x[2], x[4], x[6], &y[0], &y[1], &y[2], &y[3]);
  b4<D>(x[1], x[3], x[5], x[7], &z[0], &z[1], &z[2], &z[3]);
#pragma GCC unroll 16
  // W_16^(jk) is an angle of 2jk sixteenths of pi, hence the arguments 2k, 4k and 6k for columns
  // 1, 2 and 3, at most 18. Row 0 is skipped because its factors are all 1.
  for (int k = 1; k < 4; ++k) {
    y[k] = twiddleUpper(y[k], cvTwiddle<D>(1.0f, 0.0f, cosSixteenth(2 * k), sinSixteenth(2 * k)));
    z[k] = nrx::fft::twiddle(
        z[k], cvTwiddle<D>(cosSixteenth(4 * k), sinSixteenth(4 * k), cosSixteenth(6 * k), sinSixteenth(6 * k)));
  }
  const __m128 sc = _mm_set1_ps(scale);
#pragma GCC unroll 16
  for (int k = 0; k < 4; k += 2) {
    // The halves are re-paired so that each register holds one column at rows k and k + 1; the
    // butterfly then runs across the columns for two rows together.
    B4Level<Cv> l = b4First(lows(y[k], y[k + 1]), highs(y[k], y[k + 1]), lows(z[k], z[k + 1]), highs(z[k], z[k + 1]));
    l.a = maybeScaled<kScaled>(l.a, sc);
    l.b = maybeScaled<kScaled>(l.b, sc);
    l.c = maybeScaled<kScaled>(l.c, sc);
    l.d = maybeScaled<kScaled>(l.d, sc);
    Cv o0, o1, o2, o3;
    b4Second<D>(l, &o0, &o1, &o2, &o3);
    // Output m of row k is X(k + 4m): at k = 2 and m = 3 the store goes to float 28, elements 14
    // and 15. The first round already writes elements up to 13, so an in-place call relies on x
    // having been loaded in full.
    store<kAligned>(d + 2 * k, o0);
    store<kAligned>(d + 2 * (k + 4), o1);
    store<kAligned>(d + 2 * (k + 8), o2);
    store<kAligned>(d + 2 * (k + 12), o3);
  }
}

template <Dir D, bool kScaled>
void sixteen(const nrx32fc* src, nrx32fc* dst, float scale) {
  if (bothAligned16(src, dst)) {
    sixteenBody<D, kScaled, true>(floats(src), floats(dst), scale);
  } else {
    sixteenBody<D, kScaled, false>(floats(src), floats(dst), scale);
  }
}

// 32 points as 4 x 8: columns j of x_(j + 8i), twiddles W_32^(jk), then
// per row the 8-point transform with the factored odd outputs.
template <Dir D, bool kScaled, bool kAligned>
void thirtyTwoBody(const float* s, float* d, float scale) {
  Cv x[16];
#pragma GCC unroll 16
  for (int p = 0; p < 16; ++p) x[p] = load<kAligned>(s + 4 * p);
  Cv y[4][4];  // y[jp][k] = (Y[2jp][k], Y[2jp + 1][k])
#pragma GCC unroll 16
  for (int jp = 0; jp < 4; ++jp)
    b4<D>(x[jp], x[4 + jp], x[8 + jp], x[12 + jp], &y[jp][0], &y[jp][1], &y[jp][2], &y[jp][3]);
#pragma GCC unroll 16
  for (int k = 1; k < 4; ++k) {
    y[0][k] = twiddleUpper(y[0][k], cvTwiddle<D>(1.0f, 0.0f, cosSixteenth(k), sinSixteenth(k)));
#pragma GCC unroll 16
    for (int jp = 1; jp < 4; ++jp) {
      // W_32^(jk) is jk sixteenths of pi, so the exponent itself is the argument, with column 2jp
      // in the low lanes and 2jp + 1 in the high ones; the largest is 7 * 3 = 21.
      const int m0 = 2 * jp * k;
      const int m1 = (2 * jp + 1) * k;
      y[jp][k] = nrx::fft::twiddle(
          y[jp][k], cvTwiddle<D>(cosSixteenth(m0), sinSixteenth(m0), cosSixteenth(m1), sinSixteenth(m1)));
    }
  }
  const __m128 sc = _mm_set1_ps(scale);
#pragma GCC unroll 16
  for (int k = 0; k < 4; k += 2) {
    Cv z[8];
#pragma GCC unroll 16
    for (int jp = 0; jp < 4; ++jp) {
      z[2 * jp] = lows(y[jp][k], y[jp][k + 1]);
      z[2 * jp + 1] = highs(y[jp][k], y[jp][k + 1]);
    }
    Cv out[8];
    nrx::fft::eightPointOddFactored<D>(z, out);
#pragma GCC unroll 16
    // out[m] holds X(k + 4m) and X(k + 4m + 1); k = 2, m = 7 lands on float 60, elements 30 and
    // 31. Unlike in the 16-point body, the scale meets finished results.
    for (int m = 0; m < 8; ++m) store<kAligned>(d + 2 * (k + 4 * m), maybeScaled<kScaled>(out[m], sc));
  }
}

template <Dir D, bool kScaled>
void thirtyTwo(const nrx32fc* src, nrx32fc* dst, float scale) {
  if (bothAligned16(src, dst)) {
    thirtyTwoBody<D, kScaled, true>(floats(src), floats(dst), scale);
  } else {
    thirtyTwoBody<D, kScaled, false>(floats(src), floats(dst), scale);
  }
}

constexpr Dir kF = Dir::kForward;
constexpr Dir kI = Dir::kInverse;

}  // namespace

extern "C" {

void nrxs_cFFT_1_32fc(const nrx32fc* pSrc, nrx32fc* pDst) { one<false>(pSrc, pDst, 1.0f); }
void nrxs_cFFT_1_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale) { one<true>(pSrc, pDst, scale); }
void nrxs_cFFT_2_32fc(const nrx32fc* pSrc, nrx32fc* pDst) { two<false>(pSrc, pDst, 1.0f); }
void nrxs_cFFT_2_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale) { two<true>(pSrc, pDst, scale); }

void nrxs_cFFTfwd_4_32fc(const nrx32fc* pSrc, nrx32fc* pDst) { four<kF, false>(pSrc, pDst, 1.0f); }
void nrxs_cFFTfwd_4_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale) { four<kF, true>(pSrc, pDst, scale); }
void nrxs_cFFTfwd_8_32fc(const nrx32fc* pSrc, nrx32fc* pDst) { eight<kF, false>(pSrc, pDst, 1.0f); }
void nrxs_cFFTfwd_8_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale) { eight<kF, true>(pSrc, pDst, scale); }
void nrxs_cFFTfwd_16_32fc(const nrx32fc* pSrc, nrx32fc* pDst) { sixteen<kF, false>(pSrc, pDst, 1.0f); }
void nrxs_cFFTfwd_16_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale) {
  sixteen<kF, true>(pSrc, pDst, scale);
}
void nrxs_cFFTfwd_32_32fc(const nrx32fc* pSrc, nrx32fc* pDst) { thirtyTwo<kF, false>(pSrc, pDst, 1.0f); }
void nrxs_cFFTfwd_32_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale) {
  thirtyTwo<kF, true>(pSrc, pDst, scale);
}

void nrxs_cFFTinv_4_32fc(const nrx32fc* pSrc, nrx32fc* pDst) { four<kI, false>(pSrc, pDst, 1.0f); }
void nrxs_cFFTinv_4_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale) { four<kI, true>(pSrc, pDst, scale); }
void nrxs_cFFTinv_8_32fc(const nrx32fc* pSrc, nrx32fc* pDst) { eight<kI, false>(pSrc, pDst, 1.0f); }
void nrxs_cFFTinv_8_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale) { eight<kI, true>(pSrc, pDst, scale); }
void nrxs_cFFTinv_16_32fc(const nrx32fc* pSrc, nrx32fc* pDst) { sixteen<kI, false>(pSrc, pDst, 1.0f); }
void nrxs_cFFTinv_16_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale) {
  sixteen<kI, true>(pSrc, pDst, scale);
}
void nrxs_cFFTinv_32_32fc(const nrx32fc* pSrc, nrx32fc* pDst) { thirtyTwo<kI, false>(pSrc, pDst, 1.0f); }
void nrxs_cFFTinv_32_scale_32fc(const nrx32fc* pSrc, nrx32fc* pDst, float scale) {
  thirtyTwo<kI, true>(pSrc, pDst, scale);
}

// Entry i is the kernel for 2^i points, so valid indices are 0 to 5 and entry 3 is the 8-point
// one.
const nrxsFftSmall_32fc nrxs_cFFTfwd_tab_32fc[6] = {nrxs_cFFT_1_32fc,    nrxs_cFFT_2_32fc,     nrxs_cFFTfwd_4_32fc,
                                                    nrxs_cFFTfwd_8_32fc, nrxs_cFFTfwd_16_32fc, nrxs_cFFTfwd_32_32fc};
const nrxsFftSmallScale_32fc nrxs_cFFTfwd_scale_tab_32fc[6] = {nrxs_cFFT_1_scale_32fc,     nrxs_cFFT_2_scale_32fc,
                                                               nrxs_cFFTfwd_4_scale_32fc,  nrxs_cFFTfwd_8_scale_32fc,
                                                               nrxs_cFFTfwd_16_scale_32fc, nrxs_cFFTfwd_32_scale_32fc};
const nrxsFftSmall_32fc nrxs_cFFTinv_tab_32fc[6] = {nrxs_cFFT_1_32fc,    nrxs_cFFT_2_32fc,     nrxs_cFFTinv_4_32fc,
                                                    nrxs_cFFTinv_8_32fc, nrxs_cFFTinv_16_32fc, nrxs_cFFTinv_32_32fc};
const nrxsFftSmallScale_32fc nrxs_cFFTinv_scale_tab_32fc[6] = {nrxs_cFFT_1_scale_32fc,     nrxs_cFFT_2_scale_32fc,
                                                               nrxs_cFFTinv_4_scale_32fc,  nrxs_cFFTinv_8_scale_32fc,
                                                               nrxs_cFFTinv_16_scale_32fc, nrxs_cFFTinv_32_scale_32fc};

}  // extern "C"
