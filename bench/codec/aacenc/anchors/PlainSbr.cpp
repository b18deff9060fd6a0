/*
 * Computes one QMF analysis slot in two ways, and a 2:1 down-sampling filter. Both slot classes
 * first fold 640 windowed samples to 128; one then reaches the 64 complex outputs through twiddles
 * around a 64-point FFT, the other by direct multiplication with cosine and sine tables. They
 * evaluate the same modulation, so their results differ only by rounding. The constructors build
 * the tables and the plan, leaving run with the arithmetic alone.
 */
#include "bench/codec/aacenc/anchors/PlainSbr.h"

#include <fftw3.h>

#include <cmath>

namespace aacbench {

namespace {

constexpr double kPi = 3.14159265358979323846;

// e^(i theta) rounded to float, as (re, im).
void unit(double theta, float* at) {
  at[0] = static_cast<float>(std::cos(theta));
  at[1] = static_cast<float>(std::sin(theta));
}

// (re + i im) w, each product in double rounded to float.
inline void times(float re, float im, const float* w, float* out) {
  out[0] = static_cast<float>(static_cast<double>(re) * w[0] - static_cast<double>(im) * w[1]);
  out[1] = static_cast<float>(static_cast<double>(re) * w[1] + static_cast<double>(im) * w[0]);
}

// u[n] = sum_j src[639 - n - 128 j] c[n + 128 j], j ascending, in float.
inline void fold(const float* src, const float* c, float* u) {
  for (int n = 0; n < 128; ++n) {
    float s = src[639 - n] * c[n];
    // The five terms lie 128 samples apart: n = 0 reads src[639], 511, 383, 255 and 127. Their
    // order fixes the float rounding.
    for (int j = 1; j < 5; ++j) s += src[639 - n - 128 * j] * c[n + 128 * j];
    u[n] = s;
  }
}

}  // namespace

FftwQmfSlot::FftwQmfSlot(const float* window) : mWindow(window) {
  for (int k = 0; k < 64; ++k) {
    unit(-kPi * (4 * k + 1) / 512, mPre + 2 * k);
    unit(-kPi * k / 128, mPost + 2 * k);
    unit(kPi * (6 * k + 3) / 512, mFinal + 2 * k);
  }
  mIn = static_cast<float*>(fftwf_malloc(sizeof(fftwf_complex) * 64));
  mOut = static_cast<float*>(fftwf_malloc(sizeof(fftwf_complex) * 64));
  // FFTW_MEASURE may overwrite both arrays while planning, so the plan is made before they hold
  // data. It is bound to these two buffers, which therefore live as long as the plan.
  mPlan = fftwf_plan_dft_1d(64, reinterpret_cast<fftwf_complex*>(mIn), reinterpret_cast<fftwf_complex*>(mOut),
                            FFTW_FORWARD, FFTW_MEASURE);
}

FftwQmfSlot::~FftwQmfSlot() {
  fftwf_destroy_plan(static_cast<fftwf_plan>(mPlan));
  fftwf_free(mOut);
  fftwf_free(mIn);
}

__attribute__((noinline)) void FftwQmfSlot::run(const float* src, float* dst) {
  float u[128];
  fold(src, mWindow, u);
  times(u[0], u[64], mPre, mIn);
  // The 128 real values pack into 64 complex ones, each used once: k = 1 pairs -u[127] with u[63].
  // The shared buffers mean one object can't run on two threads at once.
  for (int k = 1; k < 64; ++k) times(-u[128 - k], u[64 - k], mPre + 2 * k, mIn + 2 * k);
  fftwf_execute(static_cast<fftwf_plan>(mPlan));
  float q[128];
  for (int m = 0; m < 64; ++m) {
    float v[2];
    times(mOut[2 * m], mOut[2 * m + 1], mPost + 2 * m, v);
    // Real parts fill the even places upwards and negated imaginary parts the odd places
    // downwards, so m = 0 sets q[0] and q[127], and m = 63 sets q[126] and q[1].
    q[2 * m] = v[0];
    q[127 - 2 * m] = -v[1];
  }
  for (int j = 0; j < 64; ++j) times(q[j], -q[127 - j], mFinal + 2 * j, dst + 2 * j);
}

DirectQmfSlot::DirectQmfSlot(const float* window) : mWindow(window), mCos(64 * 128), mSin(64 * 128) {
  for (int k = 0; k < 64; ++k) {
    for (int n = 0; n < 128; ++n) {
      const double theta = kPi * (k + 0.5) * (2 * n + 1) / 128;
      mCos[static_cast<size_t>(128 * k + n)] = static_cast<float>(std::cos(theta));
      mSin[static_cast<size_t>(128 * k + n)] = static_cast<float>(std::sin(theta));
    }
  }
}

__attribute__((noinline)) void DirectQmfSlot::run(const float* src, float* dst) const {
  float u[128];
  fold(src, mWindow, u);
  for (int k = 0; k < 64; ++k) {
    const float* c = mCos.data() + 128 * k;
    const float* s = mSin.data() + 128 * k;
    float re = 0.0f;
    float im = 0.0f;
    for (int n = 0; n < 128; ++n) {
      re += u[n] * c[n];
      im += u[n] * s[n];
    }
    dst[2 * k] = re;
    dst[2 * k + 1] = im;
  }
}

__attribute__((noinline)) void plainResampler(const float* taps, const float* src, float* dst) {
  for (int i = 0; i < 1024; ++i) {
    float s = 0.0f;
    // The reads span src[2] (i = 0, j = 63) to src[2111] (i = 1023, j = 0), so src must hold 2112
    // samples.
    for (int j = 0; j < 64; ++j) s += taps[j] * src[65 + 2 * i - j];
    dst[i] = s;
  }
}

}  // namespace aacbench
