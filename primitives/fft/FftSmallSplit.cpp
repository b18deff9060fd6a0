// The small complex kernels on split real and imaginary arrays: up to 8
// points one complex value at a time, 16 and 32 points four columns per
// register pair, transposed between the passes.
#include <smmintrin.h>

#include <cstdint>
#include <cstring>

#include "primitives/fft/FftSimd.h"
#include "primitives/fft/FftSmallKernels.h"

namespace {

using nrx::fft::b4;
using nrx::fft::b4First;
using nrx::fft::B4Level;
using nrx::fft::b4Second;
using nrx::fft::cosSixteenth;
using nrx::fft::Cs;
using nrx::fft::Dir;
using nrx::fft::sinSixteenth;
using nrx::fft::Sv;

// The caller's four arrays.
struct Split {
  // Each kernel below loads all its input before its first store, so the destination arrays may be
  // the source arrays, even with the real and imaginary ones exchanged. A store moved ahead of a
  // load would break this.
  const float* sr;
  const float* si;
  float* dr;
  float* di;
};

inline Cs loadCs(const Split& a, int n) { return {a.sr[n], a.si[n]}; }
inline void storeCs(const Split& a, int n, Cs v) {
  a.dr[n] = v.re;
  a.di[n] = v.im;
}
// n counts floats, not registers: one call covers elements n to n + 3 of both arrays. The
// unaligned loads, like the stores below, put no 16-byte demand on the caller's pointers.
inline Sv loadSv(const Split& a, int n) { return {_mm_loadu_ps(a.sr + n), _mm_loadu_ps(a.si + n)}; }
inline void storeSv(const Split& a, int n, Sv v) {
  _mm_storeu_ps(a.dr + n, v.re);
  _mm_storeu_ps(a.di + n, v.im);
}

// With kScaled false the value passes through with no multiplication and s is ignored, so the
// unscaled kernels gain no extra rounding step.
template <bool kScaled>
inline Cs maybeScaled(Cs v, float s) {
  return kScaled ? nrx::fft::scaled(v, s) : v;
}
template <bool kScaled>
inline Sv maybeScaled(Sv v, __m128 s) {
  if constexpr (kScaled) {
    return nrx::fft::scaled(v, s);
  } else {
    return v;
  }
}

template <bool kScaled>
void one(const Split& a, float scale) {
  if constexpr (kScaled) {
    storeCs(a, 0, nrx::fft::scaled(loadCs(a, 0), scale));
  } else {
    // The copy goes through integers, so every bit pattern, NaN payloads included, arrives
    // unchanged. Both words are read before either is written, which keeps the copy right when
    // a.dr is a.si.
    uint32_t re, im;
    std::memcpy(&re, a.sr, sizeof re);
    std::memcpy(&im, a.si, sizeof im);
    std::memcpy(a.dr, &re, sizeof re);
    std::memcpy(a.di, &im, sizeof im);
  }
}

// The only factors of a 2-point transform are 1 and -1, so forward and inverse coincide and no
// direction parameter is needed. Real inputs 3 and 1 with scale 0.5 give 2 and 1.
template <bool kScaled>
void two(const Split& a, float scale) {
  const Cs x0 = loadCs(a, 0), x1 = loadCs(a, 1);
  const Cs y0 = maybeScaled<kScaled>(x0 + x1, scale);
  const Cs y1 = maybeScaled<kScaled>(x0 - x1, scale);
  storeCs(a, 0, y0);
  storeCs(a, 1, y1);
}

// The scale enters on the first level, before the second.
template <Dir D, bool kScaled>
void four(const Split& a, float scale) {
  B4Level<Cs> l = b4First(loadCs(a, 0), loadCs(a, 1), loadCs(a, 2), loadCs(a, 3));
  // All four intermediate values need the factor, because the second level combines them into the
  // outputs. Scaling the outputs instead, as the larger kernels do, could change the last bits of
  // the results.
  l.a = maybeScaled<kScaled>(l.a, scale);
  l.b = maybeScaled<kScaled>(l.b, scale);
  l.c = maybeScaled<kScaled>(l.c, scale);
  l.d = maybeScaled<kScaled>(l.d, scale);
  Cs o[4];
  b4Second<D>(l, &o[0], &o[1], &o[2], &o[3]);
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) storeCs(a, k, o[k]);
}

template <Dir D, bool kScaled>
void eight(const Split& a, float scale) {
  Cs x[8];
#pragma GCC unroll 8
  for (int n = 0; n < 8; ++n) x[n] = loadCs(a, n);
  Cs y[8];
  nrx::fft::eightPoint<D>(x, y);
#pragma GCC unroll 8
  // Here the factor is applied to the finished outputs, not between the levels as in four.
  for (int k = 0; k < 8; ++k) storeCs(a, k, maybeScaled<kScaled>(y[k], scale));
}

// Afterwards lane k of v[j] holds what lane j of v[k] held. Real and imaginary parts are
// transposed independently.
inline void transpose(Sv* v) {
  _MM_TRANSPOSE4_PS(v[0].re, v[1].re, v[2].re, v[3].re);
  _MM_TRANSPOSE4_PS(v[0].im, v[1].im, v[2].im, v[3].im);
}

// Twiddle products by (c, -s) on lanes 1 to 3 only: lane 0 is column 0,
// which takes none.
template <Dir D>
inline Sv twiddleUpper(Sv v, __m128 c, __m128 minusSin) {
  const Sv w = nrx::fft::product<D>(v, c, minusSin);
  // The mask 0xE (binary 1110) takes lanes 1 to 3 from the product and lane 0 from v. Lane 0 thus
  // keeps its exact bits, whereas multiplying an infinity by the zero sine would turn it into a
  // NaN.
  return {_mm_blend_ps(v.re, w.re, 0xE), _mm_blend_ps(v.im, w.im, 0xE)};
}

// 16 points as 4 x 4, lane j holding column j in the first pass and lane k
// holding row k in the second.
template <Dir D, bool kScaled>
void sixteen(const Split& a, float scale) {
  Sv y[4];
  // The loads are four apart, so lane j gathers x[j], x[4 + j], x[8 + j] and x[12 + j], and one
  // call transforms all four columns.
  b4<D>(loadSv(a, 0), loadSv(a, 4), loadSv(a, 8), loadSv(a, 12), &y[0], &y[1], &y[2], &y[3]);
#pragma GCC unroll 4
  for (int k = 1; k < 4; ++k) {
    // Lane j of row k needs the angle jk/16 of a turn, given here as 2jk thirty-seconds. For k =
    // 3, lane 2 uses 12, which is 6/16 of a turn. Row 0 has angle 0 throughout, so the loop starts
    // at 1.
    y[k] = twiddleUpper<D>(y[k], _mm_setr_ps(1.0f, cosSixteenth(2 * k), cosSixteenth(4 * k), cosSixteenth(6 * k)),
                           _mm_setr_ps(0.0f, -sinSixteenth(2 * k), -sinSixteenth(4 * k), -sinSixteenth(6 * k)));
  }
  // The second pass must combine the columns j of one row, but these still sit in the lanes of one
  // register. The transpose spreads them over y[0] to y[3]; it has to follow the twiddles, whose
  // lanes are laid out by column.
  transpose(y);
  Sv o[4];
  b4<D>(y[0], y[1], y[2], y[3], &o[0], &o[1], &o[2], &o[3]);
  const __m128 sc = _mm_set1_ps(scale);
#pragma GCC unroll 4
  // Lane k of o[q] is output k + 4q, so storing at 4q gives natural order with no reordering pass:
  // lane 3 of o[2] is output 11.
  for (int q = 0; q < 4; ++q) storeSv(a, 4 * q, maybeScaled<kScaled>(o[q], sc));
}

// 32 points as 4 x 8: columns 0..3 and 4..7 in two register pairs, then
// the 8-point transform of every row, four rows at once.
template <Dir D, bool kScaled>
void thirtyTwo(const Split& a, float scale) {
  Sv lo[4];  // lane j: Y[j][k], j = 0..3
  Sv hi[4];  // lane j: Y[4 + j][k]
  b4<D>(loadSv(a, 0), loadSv(a, 8), loadSv(a, 16), loadSv(a, 24), &lo[0], &lo[1], &lo[2], &lo[3]);
  b4<D>(loadSv(a, 4), loadSv(a, 12), loadSv(a, 20), loadSv(a, 28), &hi[0], &hi[1], &hi[2], &hi[3]);
#pragma GCC unroll 4
  for (int k = 1; k < 4; ++k) {
    lo[k] = twiddleUpper<D>(lo[k], _mm_setr_ps(1.0f, cosSixteenth(k), cosSixteenth(2 * k), cosSixteenth(3 * k)),
                            _mm_setr_ps(0.0f, -sinSixteenth(k), -sinSixteenth(2 * k), -sinSixteenth(3 * k)));
    // Columns 4 to 7 include no column 0, so all four lanes are multiplied. The angle is jk
    // thirty-seconds of a turn: for k = 3 the last lane, column 7, uses 21.
    hi[k] = nrx::fft::product<D>(
        hi[k], _mm_setr_ps(cosSixteenth(4 * k), cosSixteenth(5 * k), cosSixteenth(6 * k), cosSixteenth(7 * k)),
        _mm_setr_ps(-sinSixteenth(4 * k), -sinSixteenth(5 * k), -sinSixteenth(6 * k), -sinSixteenth(7 * k)));
  }
  transpose(lo);
  transpose(hi);
  // After the transposes z[j] holds column j with row k in lane k, the order in which the 8-point
  // transform expects its inputs.
  const Sv z[8] = {lo[0], lo[1], lo[2], lo[3], hi[0], hi[1], hi[2], hi[3]};
  Sv o[8];
  nrx::fft::eightPoint<D>(z, o);
  const __m128 sc = _mm_set1_ps(scale);
#pragma GCC unroll 8
  // Lane k of o[m] is output k + 4m; lane 2 of o[5], for example, is stored as output 22.
  for (int m = 0; m < 8; ++m) storeSv(a, 4 * m, maybeScaled<kScaled>(o[m], sc));
}

constexpr Dir kF = Dir::kForward;
constexpr Dir kI = Dir::kInverse;

}  // namespace

// Each kernel forwards its four arrays and, when scaled, its scale.
#define NRX_SPLIT_KERNEL(name, body)                                                  \
  void name(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm) { \
    body(Split{pSrcRe, pSrcIm, pDstRe, pDstIm}, 1.0f);                                \
  }
// A body with a comma in its template arguments must be passed in parentheses, as in (four<dir,
// true>), or the preprocessor would split it into two macro arguments.
#define NRX_SPLIT_SCALE_KERNEL(name, body)                                                         \
  void name(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, float scale) { \
    body(Split{pSrcRe, pSrcIm, pDstRe, pDstIm}, scale);                                            \
  }

extern "C" {

NRX_SPLIT_KERNEL(nrxs_crFFT_1_32f, one<false>)
NRX_SPLIT_SCALE_KERNEL(nrxs_crFFT_1_scale_32f, one<true>)
NRX_SPLIT_KERNEL(nrxs_crFFT_2_32f, two<false>)
NRX_SPLIT_SCALE_KERNEL(nrxs_crFFT_2_scale_32f, two<true>)

#define NRX_SPLIT_KERNEL_DIR(dir, tag)                                         \
  NRX_SPLIT_KERNEL(nrxs_crFFT##tag##_4_32f, (four<dir, false>))                \
  NRX_SPLIT_SCALE_KERNEL(nrxs_crFFT##tag##_4_scale_32f, (four<dir, true>))     \
  NRX_SPLIT_KERNEL(nrxs_crFFT##tag##_8_32f, (eight<dir, false>))               \
  NRX_SPLIT_SCALE_KERNEL(nrxs_crFFT##tag##_8_scale_32f, (eight<dir, true>))    \
  NRX_SPLIT_KERNEL(nrxs_crFFT##tag##_16_32f, (sixteen<dir, false>))            \
  NRX_SPLIT_SCALE_KERNEL(nrxs_crFFT##tag##_16_scale_32f, (sixteen<dir, true>)) \
  NRX_SPLIT_KERNEL(nrxs_crFFT##tag##_32_32f, (thirtyTwo<dir, false>))          \
  NRX_SPLIT_SCALE_KERNEL(nrxs_crFFT##tag##_32_scale_32f, (thirtyTwo<dir, true>))

NRX_SPLIT_KERNEL_DIR(kF, fwd)
NRX_SPLIT_KERNEL_DIR(kI, inv)

const nrxsFftSmall_32f nrxs_crFFTfwd_tab_32f[6] = {nrxs_crFFT_1_32f,    nrxs_crFFT_2_32f,     nrxs_crFFTfwd_4_32f,
                                                   nrxs_crFFTfwd_8_32f, nrxs_crFFTfwd_16_32f, nrxs_crFFTfwd_32_32f};
// The index is the order, log2 of the length, from 0 to 5: entry 3 is the 8-point kernel. The
// tables hold no bounds check, so the caller must keep the order in range.
const nrxsFftSmallScale_32f nrxs_crFFTfwd_scale_tab_32f[6] = {nrxs_crFFT_1_scale_32f,     nrxs_crFFT_2_scale_32f,
                                                              nrxs_crFFTfwd_4_scale_32f,  nrxs_crFFTfwd_8_scale_32f,
                                                              nrxs_crFFTfwd_16_scale_32f, nrxs_crFFTfwd_32_scale_32f};
const nrxsFftSmall_32f nrxs_crFFTinv_tab_32f[6] = {nrxs_crFFT_1_32f,    nrxs_crFFT_2_32f,     nrxs_crFFTinv_4_32f,
                                                   nrxs_crFFTinv_8_32f, nrxs_crFFTinv_16_32f, nrxs_crFFTinv_32_32f};
// Entries 0 and 1 are the same functions as in the forward table; the directions differ only from
// 4 points up. The factor comes from the caller, as no kernel derives 1/N itself.
const nrxsFftSmallScale_32f nrxs_crFFTinv_scale_tab_32f[6] = {nrxs_crFFT_1_scale_32f,     nrxs_crFFT_2_scale_32f,
                                                              nrxs_crFFTinv_4_scale_32f,  nrxs_crFFTinv_8_scale_32f,
                                                              nrxs_crFFTinv_16_scale_32f, nrxs_crFFTinv_32_scale_32f};

}  // extern "C"
