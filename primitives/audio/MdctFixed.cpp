// The 12- and 36-point MDCT of the short blocks of the SSR layout: the
// forward transform as scalar pre- and post-twiddles around a fixed 3-point
// or 3 x 3 DFT, the inverse as straight-line factorisations with their
// constants as six-digit decimals.
#include <cstddef>

#include "primitives/audio/MdctContext.h"

namespace nrx::mdct {
namespace {

struct Cx {
  float re;
  float im;
};

inline Cx add(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
inline Cx sub(Cx a, Cx b) { return {a.re - b.re, a.im - b.im}; }
inline Cx scale(float k, Cx a) { return {k * a.re, k * a.im}; }
// a times (c + i d).
inline Cx mul(Cx a, float c, float d) { return {a.re * c - a.im * d, a.re * d + a.im * c}; }

// The forward 3-point DFT: Z1 = z0 - a/2 - i (sqrt(3)/2) d and Z2 the same
// with + i, for a = z1 + z2 and d = z1 - z2.
inline void dft3(Cx* z0, Cx* z1, Cx* z2) {
  const Cx a = add(*z1, *z2);
  const Cx d = sub(*z1, *z2);
  const Cx t = add(*z0, scale(-0.5f, a));
  const Cx m = scale(-0.8660254f, d);
  *z0 = add(*z0, a);
  *z1 = {t.re - m.im, t.im + m.re};
  *z2 = {t.re + m.im, t.im - m.re};
}

// The 9-point DFT as 3 x 3, decimated in time: 3-point DFTs of the triples
// z[n1], z[n1 + 3], z[n1 + 6], the twiddles e^(-2 pi i n1 m / 9), then
// 3-point DFTs across them give Z[m], Z[m + 3], Z[m + 6].
void dft9(Cx* z) {
  Cx alpha[3] = {z[0], z[3], z[6]};
  Cx beta[3] = {z[1], z[4], z[7]};
  Cx gamma[3] = {z[2], z[5], z[8]};
  dft3(&alpha[0], &alpha[1], &alpha[2]);
  dft3(&beta[0], &beta[1], &beta[2]);
  dft3(&gamma[0], &gamma[1], &gamma[2]);
  beta[1] = mul(beta[1], 0.76604444f, -0.64278764f);   // 40 degrees
  beta[2] = mul(beta[2], 0.17364818f, -0.98480773f);   // 80 degrees
  gamma[1] = mul(gamma[1], 0.17364818f, -0.98480773f); // 80 degrees
  gamma[2] = mul(gamma[2], -0.9396926f, -0.34202015f); // 160 degrees
  for (int m = 0; m < 3; ++m) {
    Cx a = alpha[m];
    Cx b = beta[m];
    Cx c = gamma[m];
    dft3(&a, &b, &c);
    z[m] = a;
    z[m + 3] = b;
    z[m + 6] = c;
  }
}

// The forward path for Q = N/4 = 3 or 9, with Q fixed so the loops unroll.
// The sequence stays in locals rather than in the work area: no store of
// the output can alias it, so it lives in registers, with the same values.
template <size_t q>
void forwardFixed(const float* x, float* X, const float* pairs) {
  Cx z[q];
  for (size_t k = 0; k < q; ++k) {
    const float s = pairs[2 * k];
    const float c = pairs[2 * k + 1];
    float u;
    float v;
    if (k < (q + 1) / 2) {
      u = -x[3 * q + 2 * k] - x[3 * q - 1 - 2 * k];
      v = x[q - 1 - 2 * k] - x[q + 2 * k];
    } else {
      u = x[2 * k - q] - x[3 * q - 1 - 2 * k];
      v = -x[5 * q - 1 - 2 * k] - x[q + 2 * k];
    }
    z[k] = {c * u + s * v, c * v - s * u};
  }
  if constexpr (q == 3) {
    dft3(&z[0], &z[1], &z[2]);
  } else {
    dft9(z);
  }
  for (size_t k = 0; k < q; ++k) {
    const float s = pairs[2 * k];
    const float c = pairs[2 * k + 1];
    const float wr = c * z[k].re + s * z[k].im;
    const float wi = c * z[k].im - s * z[k].re;
    X[2 * k] = wr;
    X[2 * q - 1 - 2 * k] = -wi;
  }
}

}  // namespace

void forward12or36(const float* x, float* X, int n, const float* pairs) {
  if (n == 12) {
    forwardFixed<3>(x, X, pairs);
  } else {
    forwardFixed<9>(x, X, pairs);
  }
}

void inverse12(const float* src, float* y) {
  const float x0 = src[0], x1 = src[1], x2 = src[2], x3 = src[3], x4 = src[4], x5 = src[5];
  const float a = x0 + x1;
  const float b = x0 - x3 - x4;
  const float s = x2 + x3 + x4 + x5;
  const float p = x0 + 0.8660254f * (x1 + x2) + 0.5f * (x3 + x4);
  const float m = x0 - 0.8660254f * (x1 + x2) + 0.5f * (x3 + x4);
  const float r = -0.8660254f * (x0 + x1 + x2 + x3);
  const float d = 0.70710677f * (a - s);
  const float u = 1.9318516f * (a + r + 0.5f * s);
  const float v = 0.5176381f * (a - r + 0.5f * s);
  // h[m] = 1 / (12 cos((2m + 1) pi / 24)) as six-digit decimals.
  constexpr float h[6] = {0.084052f, 0.090199f, 0.105039f, 0.13689f, 0.217761f, 0.638442f};
  const float y0 = (m - u) * h[3];
  const float y1 = (b - d) * h[4];
  const float y2 = (p - v) * h[5];
  const float y6 = -(m + u) * h[2];
  const float y7 = -(b + d) * h[1];
  const float y8 = -(p + v) * h[0];
  y[0] = y0;
  y[1] = y1;
  y[2] = y2;
  y[3] = -y2;
  y[4] = -y1;
  y[5] = -y0;
  y[6] = y6;
  y[11] = y6;
  y[7] = y7;
  y[10] = y7;
  y[8] = y8;
  y[9] = y8;
}

namespace {

// The even-index or odd-index half of the 36-point inverse: from the nine
// sums e[0..8] (P[0], P[2], ... or F[1], F[3], ...) the five cosine rows
// E[0..4] and the four sine rows G[0..3].
void half36(const float* e, float* rowsE, float* rowsG) {
  constexpr float c20 = 1.8793852f, c40 = 1.5320889f, c80 = 0.34729636f;
  constexpr float s20 = 0.6840403f, s40 = 1.2855753f, s80 = 1.9696155f;
  constexpr float r3 = 1.7320508f;
  const float p0 = e[0], p2 = e[1], p4 = e[2], p6 = e[3], p8 = e[4], p10 = e[5], p12 = e[6], p14 = e[7],
              p16 = e[8];
  const float t = p12 + 2 * p0;
  rowsE[0] = c20 * p4 + c40 * p8 + c80 * p16 + t;
  rowsE[1] = p4 - p8 - 2 * p12 - p16 + 2 * p0;
  rowsE[2] = t - c80 * p4 - c20 * p8 + c40 * p16;
  rowsE[3] = t - c40 * p4 + c80 * p8 - c20 * p16;
  rowsE[4] = p0 - p4 + p8 - p12 + p16;
  const float sq = r3 * p6;
  rowsG[0] = s80 * p2 + s40 * p10 + s20 * p14 + sq;
  rowsG[1] = r3 * (p2 - p10 - p14);
  rowsG[2] = s40 * p2 - s20 * p10 + s80 * p14 - sq;
  rowsG[3] = s20 * p2 + s80 * p10 - s40 * p14 - sq;
}

// c[r], u[r], l[r] for the rows r = 0 .. 8, without c[4] (row 4 has no
// product): c[r] = 1 / (2 cos((2r + 1) pi / 36)), u[r] = -1 / (72 cos((2r +
// 1) pi / 72)) and l[r] = 1 / (72 sin((2r + 1) pi / 72)), u and l doubled
// in row 4.
constexpr float kRowFactors[26] = {
    0.501909912f, -0.013902f, 0.318411f,  // 0
    0.517638f,    -0.014009f, 0.106407f,  // 1
    0.551688969f, -0.014226f, 0.06417f,   // 2
    0.610387266f, -0.014563f, 0.046188f,  // 3
    -0.030066f,   0.072587f,              // 4
    0.871723413f, -0.015658f, 0.030079f,  // 5
    1.18310082f,  -0.016468f, 0.025849f,  // 6
    1.93185163f,  -0.017507f, 0.022815f,  // 7
    5.73685646f,  -0.018838f, 0.020558f,  // 8
};

}  // namespace

void inverse36(const float* src, float* y) {
  // Every input is in a local before the first store, so src may be y.
  float x[18];
  for (int i = 0; i < 18; ++i) x[i] = src[i];
  float even[9];
  float odd[9];
  even[0] = x[0];
  for (int i = 2; i <= 16; i += 2) even[i / 2] = x[i] + x[i - 1];
  odd[0] = x[1] + x[0];
  for (int i = 3; i <= 17; i += 2) odd[i / 2] = x[i] + x[i - 1] + x[i - 2] + x[i - 3];
  float e[5];
  float g[4];
  float h[5];
  float k[4];
  half36(even, e, g);
  half36(odd, h, k);
  h[4] = h[4] * 0.70710677f;
  // Rows 0..8: e and o, and where lo, -lo and hi go.
  const float rowE[9] = {e[0] + g[0], e[1] + g[1], e[2] + g[2], e[3] + g[3], e[4],
                         e[3] - g[3], e[2] - g[2], e[1] - g[1], e[0] - g[0]};
  const float rowO[9] = {h[0] + k[0], h[1] + k[1], h[2] + k[2], h[3] + k[3], h[4],
                         h[3] - k[3], h[2] - k[2], h[1] - k[1], h[0] - k[0]};
  const float* f = kRowFactors;
  for (int r = 0; r < 9; ++r) {
    float t;
    if (r == 4) {
      t = rowO[r];
    } else {
      t = rowO[r] * *f++;
    }
    const float u = *f++;
    const float l = *f++;
    const float lo = (rowE[r] - t) * l;
    const float hi = (rowE[r] + t) * u;
    y[8 - r] = lo;
    y[9 + r] = -lo;
    y[26 - r] = hi;
    y[27 + r] = hi;
  }
}

}  // namespace nrx::mdct
