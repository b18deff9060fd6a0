#include "tests/support/fft/FftLargeModel.h"

#include <cstddef>

namespace fftmodel {

int largeFactorOrder(int order) { return order <= 20 ? 4 : 8; }

LargeSizes largeSizes(int order) {
  // Walk the levels outward from the innermost radix-4 sub-transform.
  std::vector<int> levels;
  int l = order;
  while (l >= 18) {
    levels.push_back(l);
    l -= largeFactorOrder(l);
  }
  const int64_t inner = int64_t{8} << l;
  LargeSizes s{inner + 64, inner};
  for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
    s.context += int64_t{4} << *it;
    const int64_t block = int64_t{8} << (largeFactorOrder(*it) + 6);
    if (block > s.work) s.work = block;
  }
  if (order == 18) {
    s.context += (int64_t{4} << 16) + 64;  // Norm table: 2^16 + 1 words, rounded up
  } else {
    s.context += (int64_t{4} << (order - 12)) + 4096 + 64;  // block offsets, swap table of order 12
    if (s.work < 65536) s.work = 65536;
  }
  return s;
}

namespace {

// sin(2*pi*x/n) for 0 <= x < n from the quarter wave S, stride s; a
// negation is 0 - v, so no entry is ever -0.
float sinQuarter(const float* S, int64_t s, int64_t n, int64_t x) {
  const int64_t q = n / 4;
  if (x <= q) return S[s * x];
  if (x <= 2 * q) return S[s * (2 * q - x)];
  if (x <= 3 * q) return 0.0f - S[s * (x - 2 * q)];
  return 0.0f - S[s * (n - x)];
}

}  // namespace

int64_t factorPassGroupBytes(int order) {
  const int a = largeFactorOrder(order);
  int64_t runs = 0;
  for (int t = 0, u = 1; t < a / 2; ++t, u *= 4) runs += t == a / 2 - 1 ? (u / 2) * 16 * 2 : u * 16 * 3;
  return runs * 32;
}

std::vector<float> factorPassTable(int order, const float* sine, int sineOrder, int64_t firstGroup,
                                   int64_t groupCount) {
  const int a = largeFactorOrder(order);
  const int64_t p = int64_t{1} << (order - a);
  if (groupCount < 0) groupCount = p / 64;
  std::vector<float> out;
  out.reserve(static_cast<size_t>(groupCount * factorPassGroupBytes(order) / 4));
  for (int64_t g = firstGroup; g < firstGroup + groupCount; ++g) {
    for (int t = 0; t < a / 2; ++t) {
      const int64_t n = p << (2 * (t + 1));
      const int64_t stride = (int64_t{1} << sineOrder) / n;
      const bool last = t == a / 2 - 1;
      const int64_t uCount = (int64_t{1} << (2 * t)) / (last ? 2 : 1);
      for (int64_t u = 0; u < uCount; ++u) {
        for (int64_t r = 0; r < 16; ++r) {
          for (int64_t m = 1; m <= (last ? 2 : 3); ++m) {
            float run[8];
            for (int64_t e = 0; e < 4; ++e) {
              const int64_t k = m * (64 * g + 4 * r + e + p * u);
              // cos(2 pi k/n) = sin(2 pi (k + n/4)/n); -sin(x) = sin(n - x).
              run[e] = sinQuarter(sine, stride, n, (k + n / 4) % n);
              run[4 + e] = k == 0 ? 0.0f : sinQuarter(sine, stride, n, n - k);
            }
            out.insert(out.end(), run, run + 8);
          }
        }
      }
    }
  }
  return out;
}

}  // namespace fftmodel
