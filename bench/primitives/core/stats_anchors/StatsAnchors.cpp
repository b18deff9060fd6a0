/*
 * Reduces arrays to sums, a deviation, dot products and extremes, and also takes element-wise
 * extremes and sorts in place. The functions share no state and do not call one another; each
 * works through the pointers and length it is given. ANCHOR keeps each one a real call instead of
 * letting it be inlined.
 */
#include "bench/primitives/core/stats_anchors/StatsAnchors.h"

#include <algorithm>
#include <cmath>

namespace statsanchor {

#define ANCHOR __attribute__((noinline))

ANCHOR float sumLongDouble(const float* x, int n) {
  long double s = 0;
  for (int i = 0; i < n; ++i) s += x[i];
  return static_cast<float>(s);
}

ANCHOR float sumSixteen(const float* x, int n) {
  float s[16] = {};
  int i = 0;
  // Sixteen independent partial sums let the additions run in parallel without reordering any one
  // sum. With n = 35, two blocks cover indices 0 to 31 and the last three values go into s[0].
  for (; i + 16 <= n; i += 16) {
    for (int k = 0; k < 16; ++k) s[k] += x[i + k];
  }
  for (; i < n; ++i) s[0] += x[i];
  float t = 0;
  for (float v : s) t += v;
  return t;
}

ANCHOR float stdDevTwoPass(const float* x, int n) {
  double mean = 0;
  for (int i = 0; i < n; ++i) mean += x[i];
  mean /= n;
  double ss = 0;
  // Deviations are taken in double from the finished mean, hence the second pass; the divisor n -
  // 1 needs n of at least 2.
  for (int i = 0; i < n; ++i) ss += (x[i] - mean) * (x[i] - mean);
  return static_cast<float>(std::sqrt(ss / (n - 1)));
}

ANCHOR float dotSixteen(const float* a, const float* b, int n) {
  float s[16] = {};
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    for (int k = 0; k < 16; ++k) s[k] += a[i + k] * b[i + k];
  }
  for (; i < n; ++i) s[0] += a[i] * b[i];
  float t = 0;
  for (float v : s) t += v;
  return t;
}

ANCHOR int64_t dot16s(const int16_t* a, const int16_t* b, int n) {
  int64_t s = 0;
  // Two products of -32768 by -32768 already reach 2^31, past int32_t, so the sum is kept in 64
  // bits.
  for (int i = 0; i < n; ++i) s += static_cast<int64_t>(a[i]) * b[i];
  return s;
}

ANCHOR float min32f(const float* x, int n) {
  // Seeding from x[0] requires n >= 1.
  float m = x[0];
  for (int i = 1; i < n; ++i) m = x[i] < m ? x[i] : m;
  return m;
}

ANCHOR float max32f(const float* x, int n) {
  float m = x[0];
  for (int i = 1; i < n; ++i) m = x[i] > m ? x[i] : m;
  return m;
}

// The same reductions as a vectorising compiler builds them when told the
// order of the comparisons may change (the data holds no NaN).
ANCHOR float min32fSimd(const float* x, int n) {
  float m = x[0];
#pragma omp simd reduction(min : m)
  for (int i = 1; i < n; ++i) m = x[i] < m ? x[i] : m;
  return m;
}

ANCHOR float max32fSimd(const float* x, int n) {
  float m = x[0];
#pragma omp simd reduction(max : m)
  for (int i = 1; i < n; ++i) m = x[i] > m ? x[i] : m;
  return m;
}

ANCHOR int16_t min16s(const int16_t* x, int n) {
  int16_t m = x[0];
  for (int i = 1; i < n; ++i) m = x[i] < m ? x[i] : m;
  return m;
}

ANCHOR int16_t max16s(const int16_t* x, int n) {
  int16_t m = x[0];
  for (int i = 1; i < n; ++i) m = x[i] > m ? x[i] : m;
  return m;
}

// Among equal maxima the lowest index wins; n = 0 gives 0.
ANCHOR int maxIndex32f(const float* x, int n) { return static_cast<int>(std::max_element(x, x + n) - x); }

ANCHOR void minEvery32f(const float* src, float* srcDst, int n) {
  for (int i = 0; i < n; ++i) srcDst[i] = src[i] < srcDst[i] ? src[i] : srcDst[i];
}

ANCHOR void maxEvery32f(const float* src, float* srcDst, int n) {
  for (int i = 0; i < n; ++i) srcDst[i] = src[i] > srcDst[i] ? src[i] : srcDst[i];
}

ANCHOR void sort32s(int32_t* x, int n) { std::sort(x, x + n); }
ANCHOR void sort8u(uint8_t* x, int n) { std::sort(x, x + n); }

}  // namespace statsanchor
