#include "codec/aacenc/sbr/sbr_analysis.h"

#include <pmmintrin.h>

#include <cstring>

#include "codec/aacenc/aacenc_core.h"
#include "codec/aacenc/sbr/sbr_tables.h"

namespace {

const int kFftOrder = 6;
const int kFftHint = 2;

// The first half of the symmetric decimation filter.
constexpr float kTapsHalf[32] = {
    0.00152804784f,  0.00104161515f, 9.78228563e-05f, -0.00129941152f, -0.00231795665f, -0.00165043387f,
    0.000601873558f, 0.00332712196f, 0.00417100126f,  0.00194622786f,  -0.00272584218f, -0.00660261f,
    -0.00642214902f, -0.000916257792f, 0.00689179637f, 0.0115355486f,  0.00822831411f,  -0.00252181734f,
    -0.0143943336f,  -0.0181459188f, -0.00856658351f, 0.0107755614f,   0.0274010506f,   0.0273229852f,
    0.00487142755f,  -0.0301467255f, -0.05480019f,    -0.0441868864f,  0.0132769039f,   0.106258586f,
    0.202606261f,    0.26376012f};

// Two products at once: (ar + i ai)·(wr + i wi) per lane, with the
// products and sums in double precision, rounded to single; the pair comes
// back as [re0, im0, re1, im1].
inline __m128 times2(__m128d ar, __m128d ai, __m128d wr, __m128d wi) {
  const __m128d re = _mm_sub_pd(_mm_mul_pd(ar, wr), _mm_mul_pd(ai, wi));
  const __m128d im = _mm_add_pd(_mm_mul_pd(ar, wi), _mm_mul_pd(ai, wr));
  return _mm_unpacklo_ps(_mm_cvtpd_ps(re), _mm_cvtpd_ps(im));
}

// A double pair rounded to single and back.
inline __m128d rounded(__m128d v) { return _mm_cvtps_pd(_mm_cvtpd_ps(v)); }

// Two complex values [re0, im0, re1, im1] as their real and imaginary pairs.
inline void split2(__m128 v, __m128d* re, __m128d* im) {
  const __m128 s = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 1, 2, 0));
  *re = _mm_cvtps_pd(s);
  *im = _mm_cvtps_pd(_mm_movehl_ps(s, s));
}

// The modulation twiddles as doubles (exact), real and imaginary parts
// apart; the final twiddles in the order the post-twiddle reads them:
// fin[2m] for m < 32, fin[127 - 2m] for m >= 32.
struct SplitTwiddles {
  alignas(16) double preRe[64];
  alignas(16) double preIm[64];
  alignas(16) double postRe[64];
  alignas(16) double postIm[64];
  alignas(16) double finRe[64];
  alignas(16) double finIm[64];
};

SplitTwiddles splitTwiddles() {
  SplitTwiddles t;
  for (int k = 0; k < 64; ++k) {
    t.preRe[k] = sbrQmfPreTwiddle[k].re;
    t.preIm[k] = sbrQmfPreTwiddle[k].im;
    t.postRe[k] = sbrQmfPostTwiddle[k].re;
    t.postIm[k] = sbrQmfPostTwiddle[k].im;
    const int j = k < 32 ? 2 * k : 127 - 2 * k;
    t.finRe[k] = sbrQmfFinalTwiddle[j].re;
    t.finIm[k] = sbrQmfFinalTwiddle[j].im;
  }
  return t;
}

const SplitTwiddles kSplitTwiddles = splitTwiddles();

// The QMF window with every group of four reversed, so a window pass reads
// the input forwards: reversedWindow[4i + l] = c[4i + 3 - l].
struct ReversedWindow {
  alignas(16) float c[640];
};

ReversedWindow reversedWindow() {
  ReversedWindow w;
  for (int i = 0; i < 640; i += 4) {
    for (int l = 0; l < 4; ++l) w.c[i + l] = sbrQmfWindow[i + 3 - l];
  }
  return w;
}

const ReversedWindow kReversedWindow = reversedWindow();

inline __m128d pairFrom(const float* at) {
  return _mm_cvtps_pd(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(at)));
}

struct Layout {
  int specSize;
  int initSize;
  int workSize;
};

bool fftSizes(Layout* l) {
  int spec = 0;
  int init = 0;
  int work = 0;
  if (nrxsFFTGetSize_C_32fc(kFftOrder, nrxFftNoScale, kFftHint, &spec, &init, &work) != nrxStatusOk) return false;
  l->specSize = spec;
  l->initSize = init;
  l->workSize = work;
  return true;
}

}  // namespace

extern "C" {

const float sbrDecimationTaps[64] = {
#define QAST_TAP(j) kTapsHalf[(j) < 32 ? (j) : 63 - (j)]
    QAST_TAP(0),  QAST_TAP(1),  QAST_TAP(2),  QAST_TAP(3),  QAST_TAP(4),  QAST_TAP(5),  QAST_TAP(6),  QAST_TAP(7),
    QAST_TAP(8),  QAST_TAP(9),  QAST_TAP(10), QAST_TAP(11), QAST_TAP(12), QAST_TAP(13), QAST_TAP(14), QAST_TAP(15),
    QAST_TAP(16), QAST_TAP(17), QAST_TAP(18), QAST_TAP(19), QAST_TAP(20), QAST_TAP(21), QAST_TAP(22), QAST_TAP(23),
    QAST_TAP(24), QAST_TAP(25), QAST_TAP(26), QAST_TAP(27), QAST_TAP(28), QAST_TAP(29), QAST_TAP(30), QAST_TAP(31),
    QAST_TAP(32), QAST_TAP(33), QAST_TAP(34), QAST_TAP(35), QAST_TAP(36), QAST_TAP(37), QAST_TAP(38), QAST_TAP(39),
    QAST_TAP(40), QAST_TAP(41), QAST_TAP(42), QAST_TAP(43), QAST_TAP(44), QAST_TAP(45), QAST_TAP(46), QAST_TAP(47),
    QAST_TAP(48), QAST_TAP(49), QAST_TAP(50), QAST_TAP(51), QAST_TAP(52), QAST_TAP(53), QAST_TAP(54), QAST_TAP(55),
    QAST_TAP(56), QAST_TAP(57), QAST_TAP(58), QAST_TAP(59), QAST_TAP(60), QAST_TAP(61), QAST_TAP(62), QAST_TAP(63),
#undef QAST_TAP
};

int32_t ownAnalysisFilterInitAlloc_SBREnc_RToC_32f32fc(SbrQmfAnalysis* context, int32_t* size) {
  Layout l;
  if (!fftSizes(&l)) return aacencStatusPrimitiveFailed;
  *size = static_cast<int32_t>(sizeof(SbrQmfAnalysis)) + l.specSize + l.initSize + l.workSize;
  if (context == nullptr) return aacencStatusOk;
  uint8_t* base = reinterpret_cast<uint8_t*>(context);
  uint8_t* specMem = base + sizeof(SbrQmfAnalysis);
  uint8_t* work = specMem + l.specSize;
  uint8_t* init = work + l.workSize;
  context->workBuffer = work;
  context->specMem = specMem;
  context->spec = nullptr;
  std::memset(context->reserved, 0, sizeof context->reserved);
  if (nrxsFFTInit_C_32fc(&context->spec, kFftOrder, nrxFftNoScale, kFftHint, specMem,
                         l.initSize > 0 ? init : nullptr) != nrxStatusOk) {
    return aacencStatusPrimitiveFailed;
  }
  return aacencStatusOk;
}

}  // extern "C"

namespace {

// The modulation of one slot from the windowed sums in reverse order,
// r[i] = u[127 - i].
void modulate(const float* r, nrx32fc* dst, const nrxsFFTContext_C_32fc* spec, uint8_t* workBuffer) {
  const SplitTwiddles& tw = kSplitTwiddles;
  // Pre-twiddle, two k at a time: w[k] = (-u[128 - k] + i u[64 - k])·pre[k]
  // for k >= 1, (u[0] + i u[64])·pre[0].
  alignas(16) nrx32fc w[64];
  alignas(16) nrx32fc W[64];
  const __m128d sign = _mm_set1_pd(-0.0);
  {
    const __m128d ar = _mm_setr_pd(r[127], -r[0]);
    const __m128d ai = _mm_setr_pd(r[63], r[64]);
    _mm_store_ps(&w[0].re, times2(ar, ai, _mm_load_pd(tw.preRe), _mm_load_pd(tw.preIm)));
  }
  for (int k = 2; k < 64; k += 2) {
    const __m128d ar = _mm_xor_pd(pairFrom(r + k - 1), sign);
    const __m128d ai = pairFrom(r + 63 + k);
    _mm_store_ps(&w[k].re, times2(ar, ai, _mm_load_pd(tw.preRe + k), _mm_load_pd(tw.preIm + k)));
  }
  nrxsFFTFwd_CToC_32fc(w, W, spec, workBuffer);
  // Post-twiddle v[m] = W[m]·post[m] (rounded to single), then the final
  // twiddle: dst[2m] = v[m]·fin[2m] for m < 32 and dst[127 - 2m] =
  // (-Im v[m] - i Re v[m])·fin[127 - 2m] for m >= 32.
  auto post = [&](int m, __m128d* vr, __m128d* vi) {
    __m128d ar, ai;
    split2(_mm_load_ps(&W[m].re), &ar, &ai);
    const __m128d pr = _mm_load_pd(tw.postRe + m);
    const __m128d pi = _mm_load_pd(tw.postIm + m);
    *vr = rounded(_mm_sub_pd(_mm_mul_pd(ar, pr), _mm_mul_pd(ai, pi)));
    *vi = rounded(_mm_add_pd(_mm_mul_pd(ar, pi), _mm_mul_pd(ai, pr)));
  };
  for (int m = 0; m < 32; m += 2) {
    __m128d vr, vi;
    post(m, &vr, &vi);
    const __m128 v = times2(vr, vi, _mm_load_pd(tw.finRe + m), _mm_load_pd(tw.finIm + m));
    _mm_storel_pi(reinterpret_cast<__m64*>(&dst[2 * m]), v);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&dst[2 * m + 2]), v);
  }
  for (int m = 32; m < 64; m += 2) {
    __m128d vr, vi;
    post(m, &vr, &vi);
    const __m128 v = times2(_mm_xor_pd(vi, sign), _mm_xor_pd(vr, sign), _mm_load_pd(tw.finRe + m),
                            _mm_load_pd(tw.finIm + m));
    _mm_storel_pi(reinterpret_cast<__m64*>(&dst[127 - 2 * m]), v);
    _mm_storeh_pi(reinterpret_cast<__m64*>(&dst[125 - 2 * m]), v);
  }
}

}  // namespace

extern "C" {

int32_t ownsAnalysisFilter_SBREnc_FT_fp(const float* u, nrx32fc* dst, const nrxsFFTContext_C_32fc* spec,
                                        uint8_t* workBuffer) {
  alignas(16) float r[128];
  for (int i = 0; i < 128; ++i) r[i] = u[127 - i];
  modulate(r, dst, spec, workBuffer);
  return 0;
}

int32_t ownAnalysisFilter_SBREnc_RToC_32f32fc(const float* src, nrx32fc* dst, const SbrQmfAnalysis* context) {
  // Four n at a time, u[n] = sum over j of x[639 - n - 128j]·c[n + 128j]:
  // the inputs of n+3..n are a forward load, which gives the sums in
  // reverse order, r[124 - n..127 - n].
  alignas(16) float r[128];
  const float* c = kReversedWindow.c;
  for (int n = 0; n < 128; n += 4) {
    const float* x = src + 636 - n;
    __m128 s = _mm_mul_ps(_mm_loadu_ps(x), _mm_load_ps(c + n));
    for (int j = 1; j < 5; ++j) {
      s = _mm_add_ps(s, _mm_mul_ps(_mm_loadu_ps(x - 128 * j), _mm_load_ps(c + n + 128 * j)));
    }
    _mm_store_ps(r + 124 - n, s);
  }
  modulate(r, dst, context->spec, context->workBuffer);
  return 0;
}

int32_t sbrencResampler_v2_32f(const float* src, float* dst) {
  // Split the 2112 input samples by parity: src[65 + 2i - j] is
  // odd[32 + i - j/2] for even j and even[32 + i - (j-1)/2] for odd j, so
  // every tap reads consecutive values for consecutive outputs.
  alignas(16) float even[1056];
  alignas(16) float odd[1056];
  for (int m = 0; m < 1056; m += 4) {
    const __m128 lo = _mm_loadu_ps(src + 2 * m);
    const __m128 hi = _mm_loadu_ps(src + 2 * m + 4);
    _mm_store_ps(even + m, _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_store_ps(odd + m, _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
  }
  // Thirty-two outputs at a time in eight independent sums, each in its
  // own order from j = 0 upwards.
  for (int i = 0; i < 1024; i += 32) {
    __m128 a0 = _mm_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;
    auto tap = [&](const float* x, float h) {
      const __m128 c = _mm_set1_ps(h);
      a0 = _mm_add_ps(a0, _mm_mul_ps(c, _mm_loadu_ps(x)));
      a1 = _mm_add_ps(a1, _mm_mul_ps(c, _mm_loadu_ps(x + 4)));
      a2 = _mm_add_ps(a2, _mm_mul_ps(c, _mm_loadu_ps(x + 8)));
      a3 = _mm_add_ps(a3, _mm_mul_ps(c, _mm_loadu_ps(x + 12)));
      a4 = _mm_add_ps(a4, _mm_mul_ps(c, _mm_loadu_ps(x + 16)));
      a5 = _mm_add_ps(a5, _mm_mul_ps(c, _mm_loadu_ps(x + 20)));
      a6 = _mm_add_ps(a6, _mm_mul_ps(c, _mm_loadu_ps(x + 24)));
      a7 = _mm_add_ps(a7, _mm_mul_ps(c, _mm_loadu_ps(x + 28)));
    };
    for (int t = 0; t < 32; ++t) {
      tap(odd + 32 + i - t, sbrDecimationTaps[2 * t]);
      tap(even + 32 + i - t, sbrDecimationTaps[2 * t + 1]);
    }
    float* out = dst + i;
    _mm_storeu_ps(out, a0);
    _mm_storeu_ps(out + 4, a1);
    _mm_storeu_ps(out + 8, a2);
    _mm_storeu_ps(out + 12, a3);
    _mm_storeu_ps(out + 16, a4);
    _mm_storeu_ps(out + 20, a5);
    _mm_storeu_ps(out + 24, a6);
    _mm_storeu_ps(out + 28, a7);
  }
  return 0;
}

void sbrencCalcNrg(const nrx32fc* qmf, nrx32fc* qmfT, float* nrg, float* nrgT) {
  std::memmove(nrg, nrg + 2048, 2048 * sizeof(float));
  nrxsPowerSpectr_32fc(qmf, nrg + 2048, 2048);
  // The 64 slots of both halves by 64 bands, transposed in 4 x 4 blocks.
  for (int s = 0; s < 64; s += 4) {
    for (int k = 0; k < 64; k += 4) {
      __m128 r0 = _mm_loadu_ps(nrg + 64 * s + k);
      __m128 r1 = _mm_loadu_ps(nrg + 64 * (s + 1) + k);
      __m128 r2 = _mm_loadu_ps(nrg + 64 * (s + 2) + k);
      __m128 r3 = _mm_loadu_ps(nrg + 64 * (s + 3) + k);
      _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
      _mm_storeu_ps(nrgT + 64 * k + s, r0);
      _mm_storeu_ps(nrgT + 64 * (k + 1) + s, r1);
      _mm_storeu_ps(nrgT + 64 * (k + 2) + s, r2);
      _mm_storeu_ps(nrgT + 64 * (k + 3) + s, r3);
    }
  }
  // The 32 new slots by 64 bands, one complex value per double lane, in
  // 2 x 2 blocks.
  for (int s = 0; s < 32; s += 2) {
    for (int k = 0; k < 64; k += 2) {
      const __m128d a = _mm_loadu_pd(reinterpret_cast<const double*>(qmf + 64 * s + k));
      const __m128d b = _mm_loadu_pd(reinterpret_cast<const double*>(qmf + 64 * (s + 1) + k));
      _mm_storeu_pd(reinterpret_cast<double*>(qmfT + 32 * k + s), _mm_unpacklo_pd(a, b));
      _mm_storeu_pd(reinterpret_cast<double*>(qmfT + 32 * (k + 1) + s), _mm_unpackhi_pd(a, b));
    }
  }
}

int32_t ownEstimateTNR_SBR_32f(const nrx32fc* bandRow, float* tnrFirstHalf, float* tnrSecondHalf,
                               float* meanEnergy) {
  // The lag-0, -1 and -2 products of every value, four values at a time:
  // p0[n] = |x[n]|², p1 = x[n]·conj(x[n-1]), p2 = x[n]·conj(x[n-2]) (p2
  // interleaved re, im). Entries whose lag reaches before the row are
  // never read.
  alignas(16) float re[36], im[36];
  alignas(16) float p0[36], p1r[32], p1i[32], p2[64];
  p0[32] = p0[33] = p0[34] = p0[35] = 0.0f;
  re[0] = re[1] = re[2] = re[3] = im[0] = im[1] = im[2] = im[3] = 0.0f;
  for (int n = 0; n < 32; n += 4) {
    const __m128 lo = _mm_loadu_ps(&bandRow[n].re);
    const __m128 hi = _mm_loadu_ps(&bandRow[n + 2].re);
    _mm_store_ps(re + 4 + n, _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_store_ps(im + 4 + n, _mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)));
  }
  for (int n = 0; n < 32; n += 4) {
    const __m128 ar = _mm_load_ps(re + 4 + n), ai = _mm_load_ps(im + 4 + n);
    const __m128 br = _mm_loadu_ps(re + 3 + n), bi = _mm_loadu_ps(im + 3 + n);
    const __m128 cr = _mm_loadu_ps(re + 2 + n), ci = _mm_loadu_ps(im + 2 + n);
    _mm_store_ps(p0 + n, _mm_add_ps(_mm_mul_ps(ar, ar), _mm_mul_ps(ai, ai)));
    _mm_store_ps(p1r + n, _mm_add_ps(_mm_mul_ps(ar, br), _mm_mul_ps(ai, bi)));
    _mm_store_ps(p1i + n, _mm_sub_ps(_mm_mul_ps(ai, br), _mm_mul_ps(ar, bi)));
    const __m128 qr = _mm_add_ps(_mm_mul_ps(ar, cr), _mm_mul_ps(ai, ci));
    const __m128 qi = _mm_sub_ps(_mm_mul_ps(ai, cr), _mm_mul_ps(ar, ci));
    _mm_store_ps(p2 + 2 * n, _mm_unpacklo_ps(qr, qi));
    _mm_store_ps(p2 + 2 * n + 4, _mm_unpackhi_ps(qr, qi));
  }
  // Both halves' sums over n = 2..15, each in its own order, in lanes:
  // e0/e1 = [r22, r11, r00, -] of half 0/1, f = [r12, r01] of both halves
  // (re and im), l2 = [r02] of both halves.
  __m128 e0 = _mm_setzero_ps(), e1 = e0, fr = e0, fi = e0, l2 = e0;
  auto pairs = [](const float* first, const float* second) {
    return _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(first)),
                        reinterpret_cast<const __m64*>(second));
  };
  for (int n = 2; n < 16; ++n) {
    e0 = _mm_add_ps(e0, _mm_loadu_ps(p0 + n - 2));
    e1 = _mm_add_ps(e1, _mm_loadu_ps(p0 + n + 14));
    fr = _mm_add_ps(fr, pairs(p1r + n - 1, p1r + n + 15));
    fi = _mm_add_ps(fi, pairs(p1i + n - 1, p1i + n + 15));
    l2 = _mm_add_ps(l2, pairs(p2 + 2 * n, p2 + 2 * n + 32));
  }
  // The two halves' solutions side by side in lanes 0 and 1; a
  // coefficient whose guard fails is zero.
  const __m128 lo = _mm_unpacklo_ps(e0, e1), hi = _mm_unpackhi_ps(e0, e1);
  const __m128 r22 = lo, r11 = _mm_movehl_ps(lo, lo), r00 = hi;
  const __m128 r12r = _mm_shuffle_ps(fr, fr, _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 r01r = _mm_shuffle_ps(fr, fr, _MM_SHUFFLE(3, 1, 3, 1));
  const __m128 r12i = _mm_shuffle_ps(fi, fi, _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 r01i = _mm_shuffle_ps(fi, fi, _MM_SHUFFLE(3, 1, 3, 1));
  const __m128 r02r = _mm_shuffle_ps(l2, l2, _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 r02i = _mm_shuffle_ps(l2, l2, _MM_SHUFFLE(3, 1, 3, 1));
  const __m128 zero = _mm_setzero_ps();
  const __m128 negate = _mm_set1_ps(-0.0f);
  const __m128 det = _mm_sub_ps(_mm_mul_ps(r11, r22), _mm_add_ps(_mm_mul_ps(r12r, r12r), _mm_mul_ps(r12i, r12i)));
  const __m128 useA2 = _mm_cmpnle_ps(_mm_mul_ps(det, det), zero);
  const __m128 useA1 = _mm_and_ps(useA2, _mm_cmpnle_ps(_mm_mul_ps(r11, r11), zero));
  // a2 = (r01 r12 - r02 r11) / det
  const __m128 a2r = _mm_and_ps(
      useA2, _mm_div_ps(_mm_sub_ps(_mm_sub_ps(_mm_mul_ps(r01r, r12r), _mm_mul_ps(r01i, r12i)), _mm_mul_ps(r02r, r11)),
                        det));
  const __m128 a2i = _mm_and_ps(
      useA2, _mm_div_ps(_mm_sub_ps(_mm_add_ps(_mm_mul_ps(r01r, r12i), _mm_mul_ps(r01i, r12r)), _mm_mul_ps(r02i, r11)),
                        det));
  // a1 = -(r01 + a2 conj(r12)) / r11
  const __m128 a1r = _mm_and_ps(
      useA1, _mm_div_ps(_mm_xor_ps(_mm_add_ps(r01r, _mm_add_ps(_mm_mul_ps(a2r, r12r), _mm_mul_ps(a2i, r12i))), negate),
                        r11));
  const __m128 a1i = _mm_and_ps(
      useA1, _mm_div_ps(_mm_xor_ps(_mm_add_ps(r01i, _mm_sub_ps(_mm_mul_ps(a2i, r12r), _mm_mul_ps(a2r, r12i))), negate),
                        r11));
  // Re(conj(a) r) = ar rr + ai ri
  const __m128 g = _mm_div_ps(
      _mm_xor_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(a1r, r01r), _mm_mul_ps(a1i, r01i)),
                            _mm_add_ps(_mm_mul_ps(a2r, r02r), _mm_mul_ps(a2i, r02i))),
                 negate),
      r00);
  const __m128 t = _mm_and_ps(_mm_cmpnle_ps(_mm_mul_ps(r00, r00), zero),
                              _mm_div_ps(g, _mm_add_ps(_mm_sub_ps(_mm_set1_ps(1.0f), g), _mm_set1_ps(1e-18f))));
  alignas(16) float tnr[4], energy[4];
  _mm_store_ps(tnr, t);
  _mm_store_ps(energy, r00);
  *tnrFirstHalf = tnr[0];
  *tnrSecondHalf = tnr[1];
  *meanEnergy = (energy[0] + energy[1]) * 0.5f;
  return 0;
}

}  // extern "C"
