/*
 * Windows two 1024-sample halves into MDCT input and, in the other direction, windows the inverse
 * transform's output and overlap-adds it. Both directions branch on the window sequence: eight
 * short transforms have a path of their own, while the long shapes share one transform and differ
 * in how each half is windowed. The overlap between frames lives in the caller's buffer, so
 * synthesis calls must follow frame order.
 */
#include "bench/codec/aacenc/anchors/PlainFilterbank.h"

namespace aacbench {

namespace {

constexpr int kLongStart = 1;
constexpr int kEightShort = 2;
constexpr int kLongStop = 3;

inline void mulInto(const float* a, const float* w, float* d, int n) {
  for (int i = 0; i < n; ++i) d[i] = a[i] * w[i];
}

inline void copyInto(const float* a, float* d, int n) {
  for (int i = 0; i < n; ++i) d[i] = a[i];
}

inline void zeroInto(float* d, int n) {
  for (int i = 0; i < n; ++i) d[i] = 0.0f;
}

// d = x[start .. start + n - 1] * w, x being prev followed by cur; a span
// across the two halves is split between them.
inline void windowSpan(const float* prev, const float* cur, int start, int n, const float* w, float* d) {
  // first counts the samples that still lie in prev, clamped to 0..n. For start = 960 and n = 128
  // it is 64: 64 samples end prev, 64 begin cur, and the window index runs on across the split.
  int first = 1024 - start;
  if (first < 0) first = 0;
  if (first > n) first = n;
  if (first > 0) mulInto(prev + start, w, d, first);
  if (first < n) mulInto(cur + (start + first - 1024), w + first, d + first, n - first);
}

}  // namespace

__attribute__((noinline)) void plainAnalysis(mdctbench::FftwMdct& longFwd, mdctbench::FftwMdct& shortFwd,
                                             const float* prev, const float* cur, int windowSequence,
                                             const PlainWindows& w, float* spec) {
  alignas(32) float z[2048];
  if (windowSequence == kEightShort) {
    for (int k = 0; k < 8; ++k) {
      const int start = 448 + 128 * k;
      windowSpan(prev, cur, start, 128, k == 0 ? w.shortPrev : w.shortCur, z);
      windowSpan(prev, cur, start + 128, 128, w.shortCur + 128, z + 128);
      shortFwd.run(z, spec + 128 * k);
    }
    return;
  }
  if (windowSequence == kLongStop) {
    // The rising half is 448 zeros, a 128-sample short rise and 448 samples at unit gain;
    // LONG_START mirrors this in the falling half.
    zeroInto(z, 448);
    mulInto(prev + 448, w.shortPrev, z + 448, 128);
    copyInto(prev + 576, z + 576, 448);
  } else {
    mulInto(prev, w.longPrev, z, 1024);
  }
  if (windowSequence == kLongStart) {
    copyInto(cur, z + 1024, 448);
    mulInto(cur + 448, w.shortCur + 128, z + 1472, 128);
    zeroInto(z + 1600, 448);
  } else {
    mulInto(cur, w.longCur + 1024, z + 1024, 1024);
  }
  longFwd.run(z, spec);
}

__attribute__((noinline)) void plainSynthesis(mdctbench::FftwMdct& longInv, mdctbench::FftwMdct& shortInv,
                                              const float* spec, const float* overlapIn, int windowSequence,
                                              const PlainWindows& w, float* time, float* overlapOut) {
  if (windowSequence == kEightShort) {
    alignas(32) float u[2048];
    alignas(32) float y[256];
    zeroInto(u, 2048);
    // Block 0 stays outside the loop because its rise takes the previous frame's shape. The later
    // blocks each start 128 samples on and overlap the one before by half, so they must add.
    shortInv.run(spec, y);
    mulInto(y, w.shortPrev, u + 448, 128);
    mulInto(y + 128, w.shortCur + 128, u + 576, 128);
    for (int k = 1; k < 8; ++k) {
      shortInv.run(spec + 128 * k, y);
      float* const at = u + 448 + 128 * k;
      for (int i = 0; i < 256; ++i) at[i] += y[i] * w.shortCur[i];
    }
    // time is finished before overlapOut is written, as the two overlap pointers may be the same
    // buffer.
    for (int i = 0; i < 1024; ++i) time[i] = overlapIn[i] + u[i];
    copyInto(u + 1024, overlapOut, 1024);
    return;
  }
  alignas(32) float y[2048];
  longInv.run(spec, y);
  if (windowSequence == kLongStop) {
    zeroInto(time, 448);
    mulInto(y + 448, w.shortPrev, time + 448, 128);
    copyInto(y + 576, time + 576, 448);
  } else {
    mulInto(y, w.longPrev, time, 1024);
  }
  // The input overlap is used up before the output overlap is written.
  for (int i = 0; i < 1024; ++i) time[i] += overlapIn[i];
  if (windowSequence == kLongStart) {
    copyInto(y + 1024, overlapOut, 448);
    mulInto(y + 1472, w.shortCur + 128, overlapOut + 448, 128);
    zeroInto(overlapOut + 576, 448);
  } else {
    mulInto(y + 1024, w.longCur + 1024, overlapOut, 1024);
  }
}

}  // namespace aacbench
