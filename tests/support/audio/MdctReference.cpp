/*
 * Evaluates the forward and inverse MDCT straight from their defining sums, and errorsOf measures
 * a float result against such values. The constructor tabulates one full cosine period, and both
 * transforms fetch their factors from it through basis. An output therefore costs N products
 * forward and N/2 inverse.
 */
#include "tests/support/audio/MdctReference.h"

#include <cmath>

namespace nrxtest {
namespace mdct {

MdctReference::MdctReference(int n) : mN(n), mCos(4 * static_cast<size_t>(n)) {
  const long double pi = 3.141592653589793238462643383279502884L;
  for (size_t m = 0; m < mCos.size(); ++m) {
    mCos[m] = std::cos(2 * pi * static_cast<long double>(m) / static_cast<long double>(mCos.size()));
  }
}

// For N = 8 and n = k = 0 the phase is 5 * 1 = 5, which picks cos(2 pi 5/32). Both factors must be
// non-negative, since a negative remainder would index outside the table.
long double MdctReference::basis(long long n, long long k) const {
  const long long period = 4LL * mN;
  const long long a = (2 * n + 1 + mN / 2) % period;
  const long long b = (2 * k + 1) % period;
  return mCos[static_cast<size_t>((a * b) % period)];
}

std::vector<long double> MdctReference::forward(const float* x, const std::vector<int>& ks) const {
  std::vector<int> which = ks;
  if (which.empty()) {
    for (int k = 0; k < mN / 2; ++k) which.push_back(k);
  }
  std::vector<long double> out;
  for (int k : which) {
    long double sum = 0;
    for (int n = 0; n < mN; ++n) sum += static_cast<long double>(x[n]) * basis(n, k);
    out.push_back(2 * sum);
  }
  return out;
}

std::vector<long double> MdctReference::inverse(const float* X, const std::vector<int>& ns) const {
  std::vector<int> which = ns;
  if (which.empty()) {
    for (int n = 0; n < mN; ++n) which.push_back(n);
  }
  std::vector<long double> out;
  for (int n : which) {
    long double sum = 0;
    for (int k = 0; k < mN / 2; ++k) sum += static_cast<long double>(X[k]) * basis(n, k);
    out.push_back(2 * sum / mN);
  }
  return out;
}

ErrorFigures errorsOf(const float* actual, const std::vector<long double>& ref) {
  long double err2 = 0;
  long double ref2 = 0;
  long double maxErr = 0;
  long double maxRef = 0;
  for (size_t i = 0; i < ref.size(); ++i) {
    const long double e = std::fabs(static_cast<long double>(actual[i]) - ref[i]);
    err2 += e * e;
    ref2 += ref[i] * ref[i];
    maxErr = e > maxErr ? e : maxErr;
    maxRef = std::fabs(ref[i]) > maxRef ? std::fabs(ref[i]) : maxRef;
  }
  // The element count cancels in the rms ratio. For an all-zero reference both figures are
  // absolute instead, which avoids dividing by zero.
  return {ref2 > 0 ? std::sqrt(err2 / ref2) : std::sqrt(err2), maxRef > 0 ? maxErr / maxRef : maxErr};
}

}  // namespace mdct
}  // namespace nrxtest
