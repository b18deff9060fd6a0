#ifndef QAST_TESTS_SUPPORT_AUDIO_MDCTREFERENCE_H
#define QAST_TESTS_SUPPORT_AUDIO_MDCTREFERENCE_H

// The MDCT by its definition, in long double, with the cosine's argument
// reduced exactly in integers: the phase of sample n and coefficient k is
// (2n + 1 + N/2)(2k + 1) mod 4N quarter-periods of 2 pi / (4N).

#include <cstddef>
#include <vector>

namespace nrxtest {
namespace mdct {

class MdctReference {
 public:
  explicit MdctReference(int n);

  int length() const { return mN; }
  // cos(2 pi/N (n + 1/2 + N/4)(k + 1/2)).
  long double basis(long long n, long long k) const;
  // X[k] = 2 sum x[n] basis(n, k), for the given coefficients k (all when
  // empty).
  std::vector<long double> forward(const float* x, const std::vector<int>& ks = {}) const;
  // y[n] = (2/N) sum X[k] basis(n, k), for the given samples n (all when
  // empty).
  std::vector<long double> inverse(const float* X, const std::vector<int>& ns = {}) const;

 private:
  int mN;
  std::vector<long double> mCos;  // cos(2 pi m / (4N)), m = 0 .. 4N - 1
};

// Error figures of a result against a reference: the root-mean-square
// error relative to the reference's rms, and the largest error relative to
// the reference's largest magnitude.
struct ErrorFigures {
  long double rmsRelative;
  long double maxRelative;
};
ErrorFigures errorsOf(const float* actual, const std::vector<long double>& ref);

}  // namespace mdct
}  // namespace nrxtest

#endif
