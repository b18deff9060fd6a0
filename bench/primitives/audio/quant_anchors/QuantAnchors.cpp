/*
 * Computes power laws, scale-factor gains, band scaling and two-channel splits one element at a
 * time. The functions share no state, and the table variants read what the caller filled in
 * beforehand. Being noinline, each loop stays a real call.
 */
#include "bench/primitives/audio/quant_anchors/QuantAnchors.h"

#include <cmath>

namespace quantbench {

__attribute__((noinline)) void pow34Powf(const float* src, float* dst, int n) {
  for (int i = 0; i < n; ++i) dst[i] = powf(fabsf(src[i]), 0.75f);
}

__attribute__((noinline)) void pow34Sqrt(const float* src, float* dst, int n) {
  for (int i = 0; i < n; ++i) {
    const float a = fabsf(src[i]);
    // The exponents 1/2 and 1/4 add up to 3/4: 16 gives 4 * 2 = 8.
    dst[i] = sqrtf(a) * sqrtf(sqrtf(a));
  }
}

__attribute__((noinline)) void pow43Powf(const int16_t* src, float* dst, int n) {
  for (int i = 0; i < n; ++i) {
    const float a = powf(static_cast<float>(src[i] < 0 ? -src[i] : src[i]), 4.0f / 3.0f);
    dst[i] = src[i] < 0 ? -a : a;
  }
}

__attribute__((noinline)) void pow43Table(const int16_t* src, float* dst, int n, const float* table) {
  for (int i = 0; i < n; ++i) {
    const int m = src[i] < 0 ? -src[i] : src[i];
    // Magnitudes can reach 32768 but the table ends at 8191, so larger ones take its last entry.
    const float a = table[m > 8191 ? 8191 : m];
    dst[i] = src[i] < 0 ? -a : a;
  }
}

__attribute__((noinline)) void calcSfExp2(const int16_t* src, int offset, float* dst, int n) {
  for (int i = 0; i < n; ++i) dst[i] = exp2f(static_cast<float>(src[i] - offset) * 0.25f);
}

__attribute__((noinline)) void calcSfTable(const int16_t* src, int offset, float* dst, int n, const float* table) {
  // Entry 512 is gain 1: source 104 with offset 100 reads entry 516, gain 2. The mask wraps
  // differences outside -512 to 511.
  for (int i = 0; i < n; ++i) dst[i] = table[(src[i] - offset + 512) & 1023];
}

__attribute__((noinline)) void scaleBands(float* data, const float* scale, const int* offsets, int bands) {
  for (int b = 0; b < bands; ++b) {
    // offsets holds bands + 1 entries; equal neighbours make an empty band.
    for (int i = offsets[b]; i < offsets[b + 1]; ++i) data[i] *= scale[b];
  }
}

__attribute__((noinline)) void deinterleave16(const int16_t* src, int16_t* left, int16_t* right, int frames) {
  for (int i = 0; i < frames; ++i) {
    left[i] = src[2 * i];
    right[i] = src[2 * i + 1];
  }
}

__attribute__((noinline)) void deinterleave32f(const float* src, float* left, float* right, int frames) {
  for (int i = 0; i < frames; ++i) {
    left[i] = src[2 * i];
    right[i] = src[2 * i + 1];
  }
}

}  // namespace quantbench
