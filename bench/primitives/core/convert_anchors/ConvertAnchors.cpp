/*
 * Converts arrays between integer and floating-point samples one element at a time. Three
 * templates hold the loops: one casts straight across, one scales, rounds and then clamps, and one
 * scales, clamps and then casts. The named overloads pick the template and let the argument types
 * select the instantiation, so a change in one template reaches each overload built on it.
 */
#include "bench/primitives/core/convert_anchors/ConvertAnchors.h"

#include <immintrin.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace anchors {

namespace {

// 8-bit and 16-bit sources fit a float exactly, as int32_t fits a double. From int32_t to float
// the cast rounds above 2^24, so 16777217 becomes 16777216.
template <typename S, typename D>
void widenLoop(const S* src, D* dst, int n) {
  for (int i = 0; i < n; ++i) dst[i] = static_cast<D>(src[i]);
}

template <typename S, typename T>
void nearestLoop(const S* src, T* dst, int n, S scale) {
  // long is what lrint returns, and it holds both limits of each destination type used below, the
  // unsigned ones included.
  constexpr long lo = std::numeric_limits<T>::min();
  constexpr long hi = std::numeric_limits<T>::max();
  for (int i = 0; i < n; ++i) {
    // lrint follows the current rounding mode, by default nearest with ties to even, so 2.5 gives
    // 2 and 3.5 gives 4. Clamping after rounding turns 127.6 into 127 for int8_t.
    const long v = std::lrint(src[i] * scale);
    dst[i] = static_cast<T>(v < lo ? lo : (v > hi ? hi : v));
  }
}

// The clamp first, so that the truncating cast is always defined; 32-bit
// destinations from float clamp at the largest float below 2^31.
template <typename S, typename T>
void truncateLoop(const S* src, T* dst, int n, S scale) {
  const S lo = static_cast<S>(std::numeric_limits<T>::min());
  // The largest int32_t has no exact float and would round up to 2^31, which no longer fits the
  // destination. A double holds it exactly, so only the float case needs the literal.
  const S hi =
      sizeof(T) == 4 && sizeof(S) == 4 ? static_cast<S>(2147483520.0) : static_cast<S>(std::numeric_limits<T>::max());
  for (int i = 0; i < n; ++i) {
    S y = src[i] * scale;
    // For int8_t at scale 1, 200.7 clamps to 127, while -3.9 passes through and the cast drops the
    // fraction to give -3.
    y = y < lo ? lo : (y > hi ? hi : y);
    dst[i] = static_cast<T>(y);
  }
}

}  // namespace

void widen(const int8_t* src, float* dst, int n) { widenLoop(src, dst, n); }
void widen(const uint8_t* src, float* dst, int n) { widenLoop(src, dst, n); }
void widen(const int16_t* src, float* dst, int n) { widenLoop(src, dst, n); }
void widen(const uint16_t* src, float* dst, int n) { widenLoop(src, dst, n); }
void widen(const int32_t* src, double* dst, int n) { widenLoop(src, dst, n); }
void widen(const int32_t* src, float* dst, int n) { widenLoop(src, dst, n); }

void narrowNearest(const float* src, int8_t* dst, int n, float scale) { nearestLoop(src, dst, n, scale); }
void narrowNearest(const float* src, uint8_t* dst, int n, float scale) { nearestLoop(src, dst, n, scale); }
void narrowNearest(const float* src, int16_t* dst, int n, float scale) { nearestLoop(src, dst, n, scale); }
void narrowNearest(const float* src, uint16_t* dst, int n, float scale) { nearestLoop(src, dst, n, scale); }
void narrowNearest(const double* src, int32_t* dst, int n, double scale) { nearestLoop(src, dst, n, scale); }
void narrowNearest(const float* src, int32_t* dst, int n, float scale) { nearestLoop(src, dst, n, scale); }
void narrowTruncate(const float* src, int8_t* dst, int n, float scale) { truncateLoop(src, dst, n, scale); }
void narrowTruncate(const float* src, uint8_t* dst, int n, float scale) { truncateLoop(src, dst, n, scale); }
void narrowTruncate(const float* src, int16_t* dst, int n, float scale) { truncateLoop(src, dst, n, scale); }
void narrowTruncate(const float* src, uint16_t* dst, int n, float scale) { truncateLoop(src, dst, n, scale); }
void narrowTruncate(const double* src, int32_t* dst, int n, double scale) { truncateLoop(src, dst, n, scale); }
void narrowTruncate(const float* src, int32_t* dst, int n, float scale) { truncateLoop(src, dst, n, scale); }

}  // namespace anchors
