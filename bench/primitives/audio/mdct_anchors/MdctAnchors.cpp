/*
 * Computes the MDCT and its inverse in two ways: through a complex FFT of a quarter of the window
 * length, and by direct cosine sums. The FFT way folds and rotates the input into one buffer,
 * transforms it in place, then rotates and unfolds into the output, so the three steps must run in
 * that order. The scalar and SSE passes share this buffer and its layout, so one object serves one
 * call at a time. Both ways end with the same scale, 2 forward and 2/N inverse.
 */
#include "bench/primitives/audio/mdct_anchors/MdctAnchors.h"

#include <fftw3.h>
#include <xmmintrin.h>

#include <cmath>

namespace mdctbench {

FftwMdct::FftwMdct(int n, bool forward)
    : mN(n), mForward(forward), mS(static_cast<size_t>(n / 4)), mC(mS.size()), mWr(mS.size()), mWi(mS.size()) {
  // The factor enters twice, once in each twiddle pass, so it is the square root of the wanted
  // scale. For an inverse of n = 32 it is 1/4, and 1/4 squared is 2/32.
  const double s = forward ? std::sqrt(2.0) : 1.0 / std::sqrt(n / 2.0);
  for (int k = 0; k < n / 4; ++k) {
    const double theta = (k + 0.125) * (6.283185307179586 / n);
    mS[static_cast<size_t>(k)] = static_cast<float>(s * std::sin(theta));
    mC[static_cast<size_t>(k)] = static_cast<float>(s * std::cos(theta));
  }
  mZ = static_cast<float*>(fftwf_malloc(sizeof(fftwf_complex) * static_cast<size_t>(n / 4)));
  fftwf_complex* z = reinterpret_cast<fftwf_complex*>(mZ);
  // Planning with FFTW_MEASURE overwrites z, so it has to happen before pre puts data there. The
  // plan is bound to this buffer, which must outlive it.
  mPlan = fftwf_plan_dft_1d(n / 4, z, z, FFTW_FORWARD, FFTW_MEASURE);
}

FftwMdct::~FftwMdct() {
  fftwf_destroy_plan(static_cast<fftwf_plan>(mPlan));
  fftwf_free(mZ);
}

__attribute__((noinline)) void FftwMdct::pre(const float* x) {
  const int q = mN / 4;
  float* z = mZ;
  for (int k = 0; k < q; ++k) {
    float a;
    float b;
    if (mForward) {
      // From q/2 on, 3q + 2k would pass the window's end, so the terms wrap with other signs. With
      // N = 32, q = 8: k = 0 takes a = -x[24] - x[23], b = x[7] - x[8]; k = 4 takes a = x[0] -
      // x[15], b = -x[31] - x[16].
      if (k < q / 2) {
        a = -x[3 * q + 2 * k] - x[3 * q - 1 - 2 * k];
        b = x[q - 1 - 2 * k] - x[q + 2 * k];
      } else {
        a = x[2 * k - q] - x[3 * q - 1 - 2 * k];
        b = -x[5 * q - 1 - 2 * k] - x[q + 2 * k];
      }
    } else {
      a = x[2 * k];
      b = x[mN / 2 - 1 - 2 * k];
    }
    // The complex product (a + ib)(C - iS), a rotation by -theta; post applies the same one after
    // the FFT.
    z[2 * k] = mC[k] * a + mS[k] * b;
    z[2 * k + 1] = mC[k] * b - mS[k] * a;
  }
}

__attribute__((noinline)) void FftwMdct::post(float* y) {
  const int q = mN / 4;
  const float* z = mZ;
  for (int k = 0; k < q; ++k) {
    const float wr = mC[k] * z[2 * k] + mS[k] * z[2 * k + 1];
    const float wi = mC[k] * z[2 * k + 1] - mS[k] * z[2 * k];
    if (mForward) {
      y[2 * k] = wr;
      y[mN / 2 - 1 - 2 * k] = -wi;
    } else if (k < q / 2) {
      y[q - 1 - 2 * k] = -wi;
      y[3 * q + 2 * k] = -wr;
    } else {
      y[2 * k - q] = wr;
      y[5 * q - 1 - 2 * k] = wi;
    }
  }
  // The loop filled only the outer quarters; the middle follows by symmetry, odd about N/4 and
  // even about 3N/4. For q = 8, y[8] = -y[7] and y[23] = y[24].
  if (!mForward) {
    for (int p = 0; p < q; ++p) {
      y[q + p] = -y[q - 1 - p];
      y[3 * q - 1 - p] = y[3 * q + p];
    }
  }
}

void FftwMdct::run(const float* src, float* dst) {
  pre(src);
  fftwf_execute(static_cast<fftwf_plan>(mPlan));
  post(dst);
}

namespace {

inline __m128 ld(const float* p) { return _mm_loadu_ps(p); }
inline __m128 rev(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }
inline __m128 neg(__m128 v) { return _mm_xor_ps(v, _mm_set1_ps(-0.0f)); }
// p[0], p[2], p[4], p[6] and p[1], p[3], p[5], p[7].
inline __m128 evens(const float* p) { return _mm_shuffle_ps(ld(p), ld(p + 4), _MM_SHUFFLE(2, 0, 2, 0)); }
inline __m128 odds(const float* p) { return _mm_shuffle_ps(ld(p), ld(p + 4), _MM_SHUFFLE(3, 1, 3, 1)); }
// p[7], p[5], p[3], p[1]: the odd elements read downwards from p + 7.
inline __m128 oddsDown(const float* p) { return rev(odds(p)); }
// Eight floats e0 o0 e1 o1 ...
inline void storeInterleaved(float* p, __m128 e, __m128 o) {
  _mm_storeu_ps(p, _mm_unpacklo_ps(e, o));
  _mm_storeu_ps(p + 4, _mm_unpackhi_ps(e, o));
}

}  // namespace

__attribute__((noinline)) void FftwMdct::preSse(const float* x) {
  const int q = mN / 4;
  float* z = mZ;
  // With N a multiple of 32, q/2 is a multiple of 4, so no step of four straddles the branch
  // below.
  for (int k = 0; k < q; k += 4) {
    __m128 a;
    __m128 b;
    if (mForward) {
      if (k < q / 2) {
        // The offset -8 puts p[7], the first lane of oddsDown, at the scalar index 3q - 1 - 2k.
        a = _mm_sub_ps(neg(evens(x + 3 * q + 2 * k)), oddsDown(x + 3 * q - 8 - 2 * k));
        b = _mm_sub_ps(oddsDown(x + q - 8 - 2 * k), evens(x + q + 2 * k));
      } else {
        a = _mm_sub_ps(evens(x + 2 * k - q), oddsDown(x + 3 * q - 8 - 2 * k));
        b = _mm_sub_ps(neg(oddsDown(x + 5 * q - 8 - 2 * k)), evens(x + q + 2 * k));
      }
    } else {
      a = evens(x + 2 * k);
      b = oddsDown(x + mN / 2 - 8 - 2 * k);
    }
    const __m128 c = ld(mC.data() + k);
    const __m128 s = ld(mS.data() + k);
    const __m128 re = _mm_add_ps(_mm_mul_ps(c, a), _mm_mul_ps(s, b));
    const __m128 im = _mm_sub_ps(_mm_mul_ps(c, b), _mm_mul_ps(s, a));
    storeInterleaved(z + 2 * k, re, im);
  }
}

__attribute__((noinline)) void FftwMdct::postSse(float* y) {
  const int q = mN / 4;
  const float* z = mZ;
  float* wr = mWr.data();
  float* wi = mWi.data();
  // All of wr and wi is computed first, because the unfold pairs wr read upwards with wi read
  // downwards.
  for (int k = 0; k < q; k += 4) {
    const __m128 zr = evens(z + 2 * k);
    const __m128 zi = odds(z + 2 * k);
    const __m128 c = ld(mC.data() + k);
    const __m128 s = ld(mS.data() + k);
    _mm_storeu_ps(wr + k, _mm_add_ps(_mm_mul_ps(c, zr), _mm_mul_ps(s, zi)));
    _mm_storeu_ps(wi + k, _mm_sub_ps(_mm_mul_ps(c, zi), _mm_mul_ps(s, zr)));
  }
  if (mForward) {
    // y[2k] = wr[k], y[N/2 - 1 - 2k] = -wi[k].
    for (int k = 0; k < q; k += 4) storeInterleaved(y + 2 * k, ld(wr + k), neg(rev(ld(wi + q - 4 - k))));
    return;
  }
  // y[2m] = wr[q/2 + m] and y[2m + 1] = -wi[q/2 - 1 - m] below q; y[3q + 2m]
  // = -wr[m] and y[3q + 2m + 1] = wi[q - 1 - m] from 3q; the middle mirrors.
  for (int m = 0; m < q / 2; m += 4) {
    storeInterleaved(y + 2 * m, ld(wr + q / 2 + m), neg(rev(ld(wi + q / 2 - 4 - m))));
    storeInterleaved(y + 3 * q + 2 * m, neg(ld(wr + m)), rev(ld(wi + q - 4 - m)));
  }
  for (int p = 0; p < q; p += 4) {
    _mm_storeu_ps(y + q + p, neg(rev(ld(y + q - 4 - p))));
    _mm_storeu_ps(y + 3 * q - 4 - p, rev(ld(y + 3 * q + p)));
  }
}

void FftwMdct::runSse(const float* src, float* dst) {
  preSse(src);
  fftwf_execute(static_cast<fftwf_plan>(mPlan));
  postSse(dst);
}

// The product is taken in size_t, so a large n does not overflow int.
DirectMdct::DirectMdct(int n, bool forward) : mN(n), mForward(forward), mCos(static_cast<size_t>(n) * (n / 2)) {
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n / 2; ++k) {
      const double c = std::cos(2 * pi / n * (i + 0.5 + n / 4.0) * (k + 0.5));
      mCos[static_cast<size_t>(i) * (n / 2) + k] = static_cast<float>(forward ? 2 * c : 2.0 / n * c);
    }
  }
}

// Every output sums over the whole input, so src and dst must not overlap.
__attribute__((noinline)) void DirectMdct::run(const float* src, float* dst) const {
  const int h = mN / 2;
  if (mForward) {
    for (int k = 0; k < h; ++k) {
      float sum = 0;
      for (int i = 0; i < mN; ++i) sum += src[i] * mCos[static_cast<size_t>(i) * h + k];
      dst[k] = sum;
    }
  } else {
    for (int i = 0; i < mN; ++i) {
      float sum = 0;
      for (int k = 0; k < h; ++k) sum += src[k] * mCos[static_cast<size_t>(i) * h + k];
      dst[i] = sum;
    }
  }
}

}  // namespace mdctbench
