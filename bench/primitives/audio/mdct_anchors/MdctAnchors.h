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
  // The same transform with the two passes written in SSE intrinsics, four
  // values a step, as a caller who vectorises them by hand would (the
  // compiler leaves the loops above scalar: their reversed, strided
  // indexing defeats it). N a multiple of 32.
  void runSse(const float* src, float* dst);
  void preSse(const float* src);
  void postSse(float* dst);

 private:
  int mN;
  bool mForward;
  std::vector<float> mS;
  std::vector<float> mC;
  std::vector<float> mWr;  // the post-twiddled values, real and imaginary
  std::vector<float> mWi;  // parts apart, for the SSE unfold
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
