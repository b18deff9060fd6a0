// The small real kernels: scalar straight-line code, every operation
// rounded to single precision in the order written, so the bits of orders
// 0 to 4 are fixed by the formulas alone. All N inputs are read into locals
// before the first store, which makes the in-place call safe.
#include "primitives/fft/FftSmallReal.h"

#include <cstdint>
#include <cstring>

#include "primitives/fft/FftSimd.h"

namespace {

using nrx::fft::cosSixteenth;
using nrx::fft::Cs;
using nrx::fft::Dir;
using nrx::fft::sinSixteenth;

// Computes real transforms of 1 to 32 points between samples and a packed half spectrum: from 2
// points up, slot 0 holds X0, slot 1 holds X(N/2), and slots 2k and 2k + 1 hold the parts of Xk.
// Forward kernels start from sums and differences of samples half a length apart; inverse kernels
// from 8 points up start from those of bins k and N/2 - k. The 32-point kernels reuse the 16-point
// cores for the even bins and a complex 8-point transform for the odd ones. Nothing divides by N,
// so forward then plain inverse returns N times the input.
constexpr float kR = nrx::fft::kR;  // cos(pi/4)
constexpr float kNegR = -nrx::fft::kR;
constexpr float kC1 = nrx::fft::kCos8;  // cos(pi/8)
constexpr float kS1 = nrx::fft::kSin8;  // sin(pi/8)
constexpr float kNegS1 = -nrx::fft::kSin8;
constexpr float kNegC1 = -nrx::fft::kCos8;
constexpr float kQ2 = 0x1.6a09e6p+0f;  // 2 cos(pi/4), 3FB504F3
constexpr float kNegQ2 = -kQ2;

// The scale of the scaled members, applied where the first-level values
// are formed; the plain members pass through.
template <bool kScaled>
struct Scale {
  float s;
  float operator()(float v) const {
    if constexpr (kScaled) {
      return v * s;
    } else {
      return v;
    }
  }
};

// Doubling by addition is exact unless it overflows, so it adds no rounding of its own.
inline float twice(float v) { return v + v; }

// ---- 1 and 2 points ---------------------------------------------------------

template <bool kScaled>
void one(const float* src, float* dst, float scale) {
  if constexpr (kScaled) {
    dst[0] = src[0] * scale;
  } else {
    uint32_t bits;
    std::memcpy(&bits, src, sizeof bits);
    std::memcpy(dst, &bits, sizeof bits);
  }
}

template <bool kScaled>
void two(const float* src, float* dst, float scale) {
  const Scale<kScaled> sc{scale};
  const float x0 = src[0], x1 = src[1];
  dst[0] = sc(x0 + x1);
  dst[1] = sc(x0 - x1);
}

// ---- 4 points ---------------------------------------------------------------

template <bool kScaled>
void forward4(const float* src, float* dst, float scale) {
  const Scale<kScaled> sc{scale};
  const float x0 = src[0], x1 = src[1], x2 = src[2], x3 = src[3];
  // Input 1, 2, 3, 4 gives a = 4, c = -2, b = 6, d = 2, hence X0 = 10, X2 = -2 and X1 = -2 + 2i,
  // stored as 10, -2, -2, 2. d takes x3 first because it is the imaginary part of X1.
  const float a = sc(x0 + x2), c = sc(x0 - x2), b = sc(x3 + x1), d = sc(x3 - x1);
  dst[0] = a + b;
  dst[1] = a - b;
  dst[2] = c;
  dst[3] = d;
}

template <bool kScaled>
void inverse4(const float* src, float* dst, float scale) {
  const Scale<kScaled> sc{scale};
  const float r0 = src[0], r2 = src[1], r1 = src[2], i1 = src[3];
  // Bin 3 is the conjugate of bin 1 and is not stored; doubling r1 and i1 accounts for both. The
  // spectrum 10, -2, -2, 2 gives u = 8, v = 12, w = -4, wi = 4 and so 4, 8, 12, 16, four times the
  // samples 1, 2, 3, 4; a scale of 0.25 restores them.
  const float u = sc(r0 + r2), v = sc(r0 - r2), w = sc(twice(r1)), wi = sc(twice(i1));
  dst[0] = u + w;
  dst[1] = v - wi;
  dst[2] = u - w;
  dst[3] = v + wi;
}

// ---- 8 points ---------------------------------------------------------------

// The 8-point spectrum from its first level a_n = x_n + x_(n+4), b_n = x_n
// - x_(n+4); out in Perm order.
void forward8Core(const float* a, const float* b, float* out) {
  const float s02 = a[0] + a[2], s13 = a[1] + a[3];
  const float p = kR * (b[1] - b[3]);
  const float q = kNegR * (b[1] + b[3]);
  out[0] = s02 + s13;
  out[1] = s02 - s13;
  out[2] = b[0] + p;
  out[3] = q - b[2];
  out[4] = a[0] - a[2];
  // Subtracting from 0.0f yields +0 when a[1] equals a[3]; a unary minus would yield -0 and change
  // the bits.
  out[5] = 0.0f - (a[1] - a[3]);
  out[6] = b[0] - p;
  out[7] = b[2] + q;
}

template <bool kScaled>
void forward8(const float* src, float* dst, float scale) {
  const Scale<kScaled> sc{scale};
  float x[8];
#pragma GCC unroll 32
  for (int n = 0; n < 8; ++n) x[n] = src[n];
  float a[4], b[4];
#pragma GCC unroll 32
  for (int n = 0; n < 4; ++n) {
    a[n] = sc(x[n] + x[n + 4]);
    b[n] = sc(x[n] - x[n + 4]);
  }
  forward8Core(a, b, dst);
}

template <bool kScaled>
void inverse8(const float* src, float* dst, float scale) {
  const Scale<kScaled> sc{scale};
  float y[8];
#pragma GCC unroll 32
  for (int n = 0; n < 8; ++n) y[n] = src[n];
  const float r0 = y[0], r4 = y[1], r1 = y[2], i1 = y[3], r2 = y[4], i2 = y[5], r3 = y[6], i3 = y[7];
  const float u = sc(r0 + r4), v = sc(r0 - r4), w = sc(twice(r2)), wp = sc(twice(i2));
  const float sr = sc(r1 + r3), dr = sc(r1 - r3), si = sc(i1 + i3), di = sc(i1 - i3);
  // Bins 0, 4 and 2 form the part that repeats after four samples, bins 1 and 3 the part that
  // changes sign, so dst[n] and dst[n + 4] are e_n plus and minus one odd term.
  const float e0 = u + w, e2 = u - w, e1 = v - wp, e3 = v + wp;
  const float s = twice(sr), d = twice(di);
  // kQ2 folds the doubling for the conjugate bins and the cos(pi/4) of the rotation into one
  // multiplication. With r1 = 1 and the other bins zero, p is about 1.41421, which is 2 cos(pi/4),
  // sample 1 of that cosine.
  const float p = kQ2 * (dr - si);
  const float q = kNegQ2 * (dr + si);
  dst[0] = e0 + s;
  dst[4] = e0 - s;
  dst[2] = e2 - d;
  dst[6] = e2 + d;
  dst[1] = e1 + p;
  dst[5] = e1 - p;
  dst[3] = e3 + q;
  dst[7] = e3 - q;
}

// ---- 16 points --------------------------------------------------------------

// The 16-point spectrum from its first level a_n, b_n (n = 0..7); out in
// Perm order.
void forward16Core(const float* a, const float* b, float* out) {
  float A[4], B[4];
#pragma GCC unroll 32
  for (int n = 0; n < 4; ++n) {
    A[n] = a[n] + a[n + 4];
    B[n] = a[n] - a[n + 4];
  }
  const float s02 = A[0] + A[2], s13 = A[1] + A[3];
  // Here the products are formed before they are combined, whereas forward8Core subtracts before
  // its one multiplication. The two forms agree mathematically but can round differently, so
  // exchanging them may alter the output bits.
  const float g = kR * B[1] + kNegR * B[3];
  const float h = kNegR * B[3] - kR * B[1];
  out[0] = s02 + s13;
  out[1] = s02 - s13;
  out[8] = A[0] - A[2];
  out[9] = A[3] - A[1];
  out[4] = g + B[0];
  out[5] = h - B[2];
  out[12] = B[0] - g;
  out[13] = h + B[2];

  // Odd bins come in mirror pairs (1, 7) and (3, 5), whose cosines agree for even n and are
  // opposite for odd n, and whose sines do the reverse. The terms of even n (be, bf, bme, fmb) and
  // of odd n (su, sv, du, dv) are therefore formed once, and only their signs vary between
  // partners.
  const float e = kR * (b[2] - b[6]);
  const float f = kR * (b[2] + b[6]);
  const float u1 = kC1 * b[1] - kS1 * b[5];
  const float u3 = kS1 * b[3] - kC1 * b[7];
  const float v1 = kS1 * b[1] + kC1 * b[5];
  const float v3 = kC1 * b[3] + kS1 * b[7];
  const float be = b[0] + e, bme = b[0] - e, bf = b[4] + f, fmb = f - b[4];
  const float su = u1 + u3, sv = v1 + v3, dv = v3 - v1, du = u3 - u1;
  out[2] = be + su;
  out[14] = be - su;
  out[3] = -(bf + sv);
  out[15] = bf - sv;
  out[6] = bme - dv;
  out[10] = bme + dv;
  out[7] = du - fmb;
  out[11] = du + fmb;
}

template <bool kScaled>
void forward16(const float* src, float* dst, float scale) {
  const Scale<kScaled> sc{scale};
  float x[16];
#pragma GCC unroll 32
  for (int n = 0; n < 16; ++n) x[n] = src[n];
  float a[8], b[8];
#pragma GCC unroll 32
  for (int n = 0; n < 8; ++n) {
    a[n] = sc(x[n] + x[n + 8]);
    b[n] = sc(x[n] - x[n + 8]);
  }
  forward16Core(a, b, dst);
}

// The first level of the 16-point inverse: u, v, the doubled middle bin w,
// w', and the sums and differences of the bin pairs (1, 7), (2, 6) and
// (5, 3).
struct Inverse16Level {
  // Values arrive already scaled, since inverse16Core applies no scale. The suffix is the first
  // bin of the pair, and the order matters for the differences: dr5 is bin 5 minus bin 3.
  float u, v, w, wp;
  float sr1, dr1, si1, di1;
  float sr2, dr2, si2, di2;
  float sr5, dr5, si5, di5;
};

void inverse16Core(const Inverse16Level& l, float* x) {
  // The e values come from even bins and repeat after eight samples; the o and t values come from
  // odd bins and change sign, so each block below writes x[n] and x[n + 8] as a sum and a
  // difference.
  const float uw = l.u + l.w, umw = l.u - l.w, vmw = l.v - l.wp, vpw = l.v + l.wp;
  const float sr2x2 = twice(l.sr2), di2x2 = twice(l.di2);

  const float e0 = uw + sr2x2;
  const float o0 = twice(l.sr1 + l.sr5);
  x[0] = e0 + o0;
  x[8] = e0 - o0;

  const float e4 = uw - sr2x2;
  const float o4 = twice(l.di1 + l.di5);
  x[4] = e4 - o4;
  x[12] = e4 + o4;

  const float ds = l.sr1 - l.sr5, dd = l.di1 - l.di5;
  const float e2 = umw - di2x2;
  const float o2 = twice(kR * (ds - dd));
  x[2] = e2 + o2;
  x[10] = e2 - o2;

  const float e6 = umw + di2x2;
  const float o6 = twice(kR * (ds + dd));
  x[6] = e6 - o6;
  x[14] = e6 + o6;

  const float p2 = kQ2 * (l.dr2 - l.si2);
  const float e1 = vmw + p2;
  const float o1 = twice(kC1 * (l.dr1 - l.si5) + kNegS1 * (l.si1 + l.dr5));
  x[1] = e1 + o1;
  x[9] = e1 - o1;

  const float e5 = vmw - p2;
  // t5 reuses the two bracketed terms of o1 with cosine and sine exchanged, because sample 5 lies
  // four places after sample 1; subtracting a kNegS1 product adds the kS1 one. t7 relates to o3 in
  // the same way.
  const float t5 = twice(kC1 * (l.si1 + l.dr5) - kNegS1 * (l.dr1 - l.si5));
  x[5] = e5 - t5;
  x[13] = e5 + t5;

  const float q2 = kNegQ2 * (l.dr2 + l.si2);
  const float e3 = vpw + q2;
  const float o3 = twice(kS1 * (l.dr1 + l.si5) + kNegC1 * (l.si1 - l.dr5));
  x[3] = e3 + o3;
  x[11] = e3 - o3;

  const float e7 = vpw - q2;
  const float t7 = twice(kS1 * (l.si1 - l.dr5) - kNegC1 * (l.dr1 + l.si5));
  x[7] = e7 - t7;
  x[15] = e7 + t7;
}

template <bool kScaled>
void inverse16(const float* src, float* dst, float scale) {
  const Scale<kScaled> sc{scale};
  float y[16];
#pragma GCC unroll 32
  for (int n = 0; n < 16; ++n) y[n] = src[n];
  // These helpers hold from k = 1 up, since y[0] and y[1] are the real bins 0 and 8. Bin 4, at
  // y[8] and y[9], is its own partner and is doubled instead of paired.
  auto re = [&](int k) { return y[2 * k]; };
  auto im = [&](int k) { return y[2 * k + 1]; };
  Inverse16Level l;
  l.u = sc(y[0] + y[1]);
  l.v = sc(y[0] - y[1]);
  l.w = sc(twice(re(4)));
  l.wp = sc(twice(im(4)));
  l.sr2 = sc(re(2) + re(6));
  l.dr2 = sc(re(2) - re(6));
  l.si2 = sc(im(2) + im(6));
  l.di2 = sc(im(2) - im(6));
  l.sr1 = sc(re(1) + re(7));
  l.dr1 = sc(re(1) - re(7));
  l.si1 = sc(im(1) + im(7));
  l.di1 = sc(im(1) - im(7));
  l.sr5 = sc(re(5) + re(3));
  l.dr5 = sc(re(5) - re(3));
  l.si5 = sc(im(5) + im(3));
  l.di5 = sc(im(5) - im(3));
  inverse16Core(l, dst);
}

// ---- 32 points --------------------------------------------------------------

// The 8-point transform of z from its first level a_n = z_n + z_(n+4),
// b_n = z_n - z_(n+4), with the rotations by pi/4 of the complex kernels.
template <Dir D>
void eightFromLevel(const Cs* a, const Cs* b, Cs* y) {
  // The sums alone give outputs 0, 2, 4, 6 and the differences alone give 1, 3, 5, 7, so a caller
  // that can form the first level directly, as inverse32 does, never needs z.
  nrx::fft::b4<D>(a[0], a[1], a[2], a[3], &y[0], &y[2], &y[4], &y[6]);
  const Cs jb2 = nrx::fft::mulJ<D>(b[2]);
  const Cs jb3 = nrx::fft::mulJ<D>(b[3]);
  const Cs f0 = b[0] + jb2, g0 = b[0] - jb2;
  const Cs f1 = b[1] + jb3, g1 = b[1] - jb3;
  const Cs p = nrx::fft::rotateW8<D>(f1);
  const Cs q = nrx::fft::rotateJW8<D>(g1);
  y[1] = f0 + p;
  y[5] = f0 - p;
  y[3] = g0 + q;
  y[7] = g0 - q;
}

// Even bins: the 16-point transform of the sums a_n. Odd bins: each pair
// (b_n, b_(n+8)) turned by the angle n pi/16 into t_n = W_32^n (b_n - i
// b_(n+8)); the 8-point transform Y of t gives X(4j+1) = Y_j and X(4j+3) =
// conj(Y_(7-j)).
template <bool kScaled>
void forward32(const float* src, float* dst, float scale) {
  const Scale<kScaled> sc{scale};
  float x[32];
#pragma GCC unroll 32
  for (int n = 0; n < 32; ++n) x[n] = src[n];
  float a[16], b[16];
#pragma GCC unroll 32
  for (int n = 0; n < 16; ++n) {
    a[n] = sc(x[n] + x[n + 16]);
    b[n] = sc(x[n] - x[n + 16]);
  }
  float ea[8], eb[8], even[16];
#pragma GCC unroll 32
  for (int n = 0; n < 8; ++n) {
    ea[n] = a[n] + a[n + 8];
    eb[n] = a[n] - a[n + 8];
  }
  forward16Core(ea, eb, even);

  Cs t[8];
  t[0] = {b[0], -b[8]};
#pragma GCC unroll 32
  for (int n = 1; n < 8; ++n) {
    const float c = cosSixteenth(n), s = sinSixteenth(n);
    // The factor is c - i s, so the product has real part c b_n - s b_(n+8) and imaginary part -(s
    // b_n + c b_(n+8)). At n = 0 this reduces to (b_0, -b_8), set above without multiplying.
    t[n] = {c * b[n] - s * b[n + 8], -(s * b[n] + c * b[n + 8])};
  }
  Cs ta[4], tb[4], y[8];
#pragma GCC unroll 32
  for (int n = 0; n < 4; ++n) {
    ta[n] = t[n] + t[n + 4];
    tb[n] = t[n] - t[n + 4];
  }
  eightFromLevel<Dir::kForward>(ta, tb, y);

  dst[0] = even[0];
  dst[1] = even[1];
#pragma GCC unroll 32
  // Bin k of the 16-point result is bin 2k here, so its parts move from slot 2k to slot 4k.
  // even[1], the real bin 8 of 16, has become bin 16 in dst[1].
  for (int k = 1; k < 8; ++k) {
    dst[4 * k] = even[2 * k];
    dst[4 * k + 1] = even[2 * k + 1];
  }
#pragma GCC unroll 32
  for (int j = 0; j < 4; ++j) {
    dst[2 * (4 * j + 1)] = y[j].re;
    dst[2 * (4 * j + 1) + 1] = y[j].im;
    dst[2 * (4 * j + 3)] = y[7 - j].re;
    dst[2 * (4 * j + 3) + 1] = -y[7 - j].im;
  }
}

// The mirror of forward32: the even part is the 16-point inverse of the
// even bins, the odd part O_n the 8-point inverse of the odd bins turned
// back by n pi/16; x_n = E_n + O_n, x_(n+16) = E_n - O_n.
template <bool kScaled>
void inverse32(const float* src, float* dst, float scale) {
  const Scale<kScaled> sc{scale};
  float y[32];
#pragma GCC unroll 32
  for (int n = 0; n < 32; ++n) y[n] = src[n];
  float sr[8], dr[8], si[8], di[8];
#pragma GCC unroll 32
  for (int k = 1; k < 8; ++k) {
    // Bin k is paired with bin 16 - k. The loop stops at 7 because bin 8 is its own partner and
    // enters through w and wp; bins 0 and 16 enter through u and v.
    const float rk = y[2 * k], ik = y[2 * k + 1], rm = y[2 * (16 - k)], im = y[2 * (16 - k) + 1];
    sr[k] = sc(rk + rm);
    dr[k] = sc(rk - rm);
    si[k] = sc(ik + im);
    di[k] = sc(ik - im);
  }
  Inverse16Level l;
  l.u = sc(y[0] + y[1]);
  l.v = sc(y[0] - y[1]);
  l.w = sc(twice(y[16]));
  l.wp = sc(twice(y[17]));
  l.sr1 = sr[2];
  l.dr1 = dr[2];
  l.si1 = si[2];
  l.di1 = di[2];
  l.sr2 = sr[4];
  l.dr2 = dr[4];
  l.si2 = si[4];
  l.di2 = di[4];
  l.sr5 = sr[6];
  // The level wants the pair (5, 3) of the 16-point numbering, here bins 10 and 6, while dr[6] is
  // bin 6 minus bin 10. The differences therefore change sign and the sums do not.
  l.dr5 = -dr[6];
  l.si5 = si[6];
  l.di5 = -di[6];
  float even[16];
  inverse16Core(l, even);

  // The 8-point inputs are bins 4j + 1, and 17, 21, 25, 29 are the conjugates of 15, 11, 7, 3. So
  // a[0] = X1 + conj(X15) = (sr[1], di[1]), while a[2] = X9 + conj(X7) = (sr[7], -di[7]), the
  // minus arising because di[7] is bin 7 minus bin 9.
  const Cs a[4] = {{sr[1], di[1]}, {sr[5], di[5]}, {sr[7], -di[7]}, {sr[3], -di[3]}};
  const Cs b[4] = {{dr[1], si[1]}, {dr[5], si[5]}, {-dr[7], si[7]}, {-dr[3], si[3]}};
  Cs p[8];
  eightFromLevel<Dir::kInverse>(a, b, p);
  float odd[16];
  odd[0] = twice(p[0].re);
  odd[8] = -twice(p[0].im);
#pragma GCC unroll 32
  for (int n = 1; n < 8; ++n) {
    const float c = cosSixteenth(n), s = sinSixteenth(n);
    // The other odd bins are conjugates of those transformed, so the sum is twice the real part of
    // (c + i s) p_n. Eight samples later the factor gains a quarter turn, which selects minus
    // twice the imaginary part.
    odd[n] = twice(c * p[n].re - s * p[n].im);
    odd[n + 8] = -twice(s * p[n].re + c * p[n].im);
  }
#pragma GCC unroll 32
  for (int n = 0; n < 16; ++n) {
    dst[n] = even[n] + odd[n];
    dst[n + 16] = even[n] - odd[n];
  }
}

}  // namespace

extern "C" {

void nrxs_rFFT_1_32f(const float* pSrc, float* pDst) { one<false>(pSrc, pDst, 1.0f); }
void nrxs_rFFT_1_scale_32f(const float* pSrc, float* pDst, float scale) { one<true>(pSrc, pDst, scale); }
void nrxs_rFFT_2_32f(const float* pSrc, float* pDst) { two<false>(pSrc, pDst, 1.0f); }
void nrxs_rFFT_2_scale_32f(const float* pSrc, float* pDst, float scale) { two<true>(pSrc, pDst, scale); }

void nrxs_rFFTfwd_4_32f(const float* pSrc, float* pDst) { forward4<false>(pSrc, pDst, 1.0f); }
void nrxs_rFFTfwd_4_scale_32f(const float* pSrc, float* pDst, float scale) { forward4<true>(pSrc, pDst, scale); }
void nrxs_rFFTfwd_8_32f(const float* pSrc, float* pDst) { forward8<false>(pSrc, pDst, 1.0f); }
void nrxs_rFFTfwd_8_scale_32f(const float* pSrc, float* pDst, float scale) { forward8<true>(pSrc, pDst, scale); }
void nrxs_rFFTfwd_16_32f(const float* pSrc, float* pDst) { forward16<false>(pSrc, pDst, 1.0f); }
void nrxs_rFFTfwd_16_scale_32f(const float* pSrc, float* pDst, float scale) { forward16<true>(pSrc, pDst, scale); }
void nrxs_rFFTfwd_32_32f(const float* pSrc, float* pDst) { forward32<false>(pSrc, pDst, 1.0f); }
void nrxs_rFFTfwd_32_scale_32f(const float* pSrc, float* pDst, float scale) { forward32<true>(pSrc, pDst, scale); }

void nrxs_rFFTinv_4_32f(const float* pSrc, float* pDst) { inverse4<false>(pSrc, pDst, 1.0f); }
void nrxs_rFFTinv_4_scale_32f(const float* pSrc, float* pDst, float scale) { inverse4<true>(pSrc, pDst, scale); }
void nrxs_rFFTinv_8_32f(const float* pSrc, float* pDst) { inverse8<false>(pSrc, pDst, 1.0f); }
void nrxs_rFFTinv_8_scale_32f(const float* pSrc, float* pDst, float scale) { inverse8<true>(pSrc, pDst, scale); }
void nrxs_rFFTinv_16_32f(const float* pSrc, float* pDst) { inverse16<false>(pSrc, pDst, 1.0f); }
void nrxs_rFFTinv_16_scale_32f(const float* pSrc, float* pDst, float scale) { inverse16<true>(pSrc, pDst, scale); }
void nrxs_rFFTinv_32_32f(const float* pSrc, float* pDst) { inverse32<false>(pSrc, pDst, 1.0f); }
void nrxs_rFFTinv_32_scale_32f(const float* pSrc, float* pDst, float scale) { inverse32<true>(pSrc, pDst, scale); }

// Index i selects 2^i points, for i from 0 to 5; the inverse tables share entries 0 and 1, whose
// arithmetic has no direction.
const nrxsFftSmallReal_32f nrxs_rFFTfwd_tab_32f[6] = {nrxs_rFFT_1_32f,    nrxs_rFFT_2_32f,     nrxs_rFFTfwd_4_32f,
                                                      nrxs_rFFTfwd_8_32f, nrxs_rFFTfwd_16_32f, nrxs_rFFTfwd_32_32f};
const nrxsFftSmallRealScale_32f nrxs_rFFTfwd_scale_tab_32f[6] = {nrxs_rFFT_1_scale_32f,     nrxs_rFFT_2_scale_32f,
                                                                 nrxs_rFFTfwd_4_scale_32f,  nrxs_rFFTfwd_8_scale_32f,
                                                                 nrxs_rFFTfwd_16_scale_32f, nrxs_rFFTfwd_32_scale_32f};
const nrxsFftSmallReal_32f nrxs_rFFTinv_tab_32f[6] = {nrxs_rFFT_1_32f,    nrxs_rFFT_2_32f,     nrxs_rFFTinv_4_32f,
                                                      nrxs_rFFTinv_8_32f, nrxs_rFFTinv_16_32f, nrxs_rFFTinv_32_32f};
const nrxsFftSmallRealScale_32f nrxs_rFFTinv_scale_tab_32f[6] = {nrxs_rFFT_1_scale_32f,     nrxs_rFFT_2_scale_32f,
                                                                 nrxs_rFFTinv_4_scale_32f,  nrxs_rFFTinv_8_scale_32f,
                                                                 nrxs_rFFTinv_16_scale_32f, nrxs_rFFTinv_32_scale_32f};

}  // extern "C"
