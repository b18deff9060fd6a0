// The anchors of the SBR analysis benchmarks: one QMF analysis slot as (a)
// the encoder's fold, twiddles and interleave as plain loops around an
// FFTW single-precision 64-point complex transform and (b) the fold and
// the direct 64 x 128 product of the modulation over a precomputed table;
// and the 2:1 down-sampler as the plain loop of its formula.
#ifndef QAST_BENCH_AACENC_ANCHORS_PLAINSBR_H
#define QAST_BENCH_AACENC_ANCHORS_PLAINSBR_H

#include <vector>

namespace aacbench {

// A QMF slot: 640 samples from src (src[639] the newest), windowed by
// window[0..639], into 64 complex values (dst[2k] real, dst[2k + 1]
// imaginary).
class FftwQmfSlot {
 public:
  // Plans the transform with FFTW_MEASURE; window is kept by pointer.
  explicit FftwQmfSlot(const float* window);
  ~FftwQmfSlot();
  FftwQmfSlot(const FftwQmfSlot&) = delete;
  FftwQmfSlot& operator=(const FftwQmfSlot&) = delete;

  void run(const float* src, float* dst);

 private:
  const float* mWindow;
  float mPre[128];
  float mPost[128];
  float mFinal[128];
  float* mIn;   // 64 complex values, FFTW-aligned
  float* mOut;  // the same
  void* mPlan;
};

class DirectQmfSlot {
 public:
  explicit DirectQmfSlot(const float* window);
  void run(const float* src, float* dst) const;

 private:
  const float* mWindow;
  std::vector<float> mCos;  // 64 x 128: cos and sin of pi (k + 1/2)(2n + 1)/128
  std::vector<float> mSin;
};

// dst[i] = sum_{j=0..63} taps[j] src[65 + 2i - j], i = 0..1023, each sum
// from j = 0 upwards.
void plainResampler(const float* taps, const float* src, float* dst);

}  // namespace aacbench

#endif
