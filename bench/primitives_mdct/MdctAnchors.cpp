/*
 * Computes the MDCT in two ways, through a quarter-length complex FFT and by direct summation. In
 * the FFT form, pre() folds and rotates the input into mZ, the plan transforms mZ in place, and
 * post() rotates and unfolds it into the output. Since mZ is shared scratch, one FftwMdct object
 * cannot run on two threads at once.
 */
#include "bench/primitives_mdct/MdctAnchors.h"

#include <fftw3.h>

#include <cmath>

namespace mdctbench {

FftwMdct::FftwMdct(int n, bool forward) : mN(n), mForward(forward), mS(static_cast<size_t>(n / 4)), mC(mS.size()) {
  // The tables are applied in both pre() and post(), so the result carries s squared: 2 forward,
  // 2/n inverse, as in DirectMdct.
  const double s = forward ? std::sqrt(2.0) : 1.0 / std::sqrt(n / 2.0);
  for (int k = 0; k < n / 4; ++k) {
    const double theta = (k + 0.125) * (6.283185307179586 / n);
    mS[static_cast<size_t>(k)] = static_cast<float>(s * std::sin(theta));
    mC[static_cast<size_t>(k)] = static_cast<float>(s * std::cos(theta));
  }
  mZ = static_cast<float*>(fftwf_malloc(sizeof(fftwf_complex) * static_cast<size_t>(n / 4)));
  fftwf_complex* z = reinterpret_cast<fftwf_complex*>(mZ);
  // FFTW_MEASURE overwrites the buffer while planning, so mZ gets its data only afterwards, in
  // pre().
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
      // The fold changes signs halfway, where 2k - q reaches 0. This needs q even, so n must be a
      // multiple of 8; an odd q would index x[-1].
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
  // The loop above filled only the outer quarters; the middle half follows by symmetry. With n =
  // 16, y[4] = -y[3] and y[11] = y[12].
  if (!mForward) {
    for (int p = 0; p < q; ++p) {
      y[q + p] = -y[q - 1 - p];
      y[3 * q - 1 - p] = y[3 * q + p];
    }
  }
}

void FftwMdct::run(const float* src, float* dst) {
  // All of src is read before post() writes, so dst may be the same array.
  pre(src);
  fftwf_execute(static_cast<fftwf_plan>(mPlan));
  post(dst);
}

DirectMdct::DirectMdct(int n, bool forward) : mN(n), mForward(forward), mCos(static_cast<size_t>(n) * (n / 2)) {
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n / 2; ++k) {
      const double c = std::cos(2 * pi / n * (i + 0.5 + n / 4.0) * (k + 0.5));
      mCos[static_cast<size_t>(i) * (n / 2) + k] = static_cast<float>(forward ? 2 * c : 2.0 / n * c);
    }
  }
}

__attribute__((noinline)) void DirectMdct::run(const float* src, float* dst) const {
  const int h = mN / 2;
  if (mForward) {
    for (int k = 0; k < h; ++k) {
      float sum = 0;
      // Both directions share one layout, a row per time index i, so this sum strides by h while
      // the inverse reads contiguously. Here dst must not overlap src.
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
