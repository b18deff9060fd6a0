// Plain-loop anchors of the MDCT benchmark.
#ifndef QAST_BENCH_PRIMITIVES_MDCT_MDCTANCHORS_H
#define QAST_BENCH_PRIMITIVES_MDCT_MDCTANCHORS_H

#include <vector>

namespace mdctbench {

// The MDCT of one length and direction: fold and pre-twiddle, an FFTW
// in-place complex plan of N/4 points (planned with FFTW_MEASURE when
// built), post-twiddle and unfold, with the library's scale factors.
class FftwMdct {
 public:
  FftwMdct(int n, bool forward);
  ~FftwMdct();
  FftwMdct(const FftwMdct&) = delete;
  FftwMdct& operator=(const FftwMdct&) = delete;

  void run(const float* src, float* dst);
  // The two linear passes alone, around the complex buffer.
  void pre(const float* src);
  void post(float* dst);

 private:
  int mN;
  bool mForward;
  std::vector<float> mS;
  std::vector<float> mC;
  float* mZ;  // N/4 complex values, FFTW-aligned
  void* mPlan;
};

// The O(N^2) sums with a precomputed cosine matrix.
class DirectMdct {
 public:
  DirectMdct(int n, bool forward);
  void run(const float* src, float* dst) const;

 private:
  int mN;
  bool mForward;
  std::vector<float> mCos;  // N x N/2, scaled by 2 or 2/N
};

}  // namespace mdctbench

#endif
