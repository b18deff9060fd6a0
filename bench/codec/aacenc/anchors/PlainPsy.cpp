/*
 * Turns spectral lines into a masking threshold per band. Line energies are summed into
 * partitions, spread across them and scaled, then limited against an earlier window's thresholds,
 * floored and mapped to bands. The long path takes that reference from the caller, while the short
 * path passes it from window to window through the slots, so windows must run in order.
 */
#include "bench/codec/aacenc/anchors/PlainPsy.h"

namespace aacbench {

namespace {

// 10^-2.9, the fixed signal-to-mask offset.
constexpr float kOffset = 0.0012589f;
constexpr float kBandCap = 1e9f;
constexpr float kAttackWindowCap = 100000.0f;

void spread(const PlainPsyTables& t, float* spec, int lines, float* nb) {
  const PsyPartitionTable& pt = *t.partitions;
  const int p = pt.P;
  for (int k = t.bandwidthLine; k < lines; ++k) spec[k] = 0.0f;
  float energy[1024];
  for (int k = 0; k < lines; ++k) energy[k] = spec[k] * spec[k];
  float e[72];
  for (int q = 0; q < p; ++q) {
    float sum = 0.0f;
    for (int k = pt.w_low[q]; k <= pt.w_high[q]; ++k) sum += energy[k];
    e[q] = sum;
  }
  for (int r = 0; r < p; ++r) {
    const float* row = t.spread + r * p;
    float g = 0.0f;
    for (int c = 0; c < p; ++c) g += e[c] * row[c];
    nb[r] = g * kOffset * t.rnorm[r];
  }
}

void limitAndFloor(const PsyPartitionTable& pt, float* nb, float* r, bool replace) {
  const int p = pt.P;
  for (int q = 0; q < p; ++q) {
    if (replace) {
      // The limit uses nb before its floor is applied below; nb then becomes the reference for the
      // next window. With r = 100, an nb of 500 gives 200 and an nb of 0.5 gives 1.
      r[q] = nb[q];
    } else {
      const float low = 0.01f * r[q] > nb[q] ? 0.01f * r[q] : nb[q];
      const float high = 2.0f * r[q];
      r[q] = high < low ? high : low;
    }
  }
  for (int q = 0; q < p; ++q) {
    if (nb[q] < pt.qsthr[q]) nb[q] = pt.qsthr[q];
  }
  for (int q = 0; q < p / 2; ++q) {
    if (r[q] < pt.qsthr[q]) r[q] = pt.qsthr[q];
  }
}

float mapBand(const PsyBandMapRecord& m, const float* r) {
  // Edge partitions count by weight, inner ones in full: first = 3 and last = 6 add r[4] and r[5]
  // whole. If first equals last, both weights apply to the same partition.
  float v = m.firstWeight * r[m.first] + m.lastWeight * r[m.last];
  for (int q = m.first + 1; q < m.last; ++q) v += r[q];
  return v;
}

}  // namespace

__attribute__((noinline)) void plainLongWindow(const PlainPsyTables& t, float* spec, float* nb, float* r,
                                               bool longStop, float* bandOut) {
  spread(t, spec, 1024, nb);
  limitAndFloor(*t.partitions, nb, r, longStop);
  for (int s = 0; s < t.bands; ++s) {
    float v = mapBand(t.bandMap[s], r);
    if (s <= 10 && v > kBandCap) v = kBandCap;
    bandOut[s] = v;
  }
}

__attribute__((noinline)) void plainShortWindow(const PlainPsyTables& t, float* spec, float (*slots)[48],
                                                bool afterLongStart, int attackBlock, float* bandOut) {
  for (int w = 0; w < 8; ++w) {
    float* const nb = slots[w];
    // The reference slot is overwritten with the limited thresholds, which is harmless as its
    // window is done. Slot 7 must survive between calls, since window 0 reads it before window 7
    // refills it.
    float* const r = slots[w == 0 ? 7 : w - 1];
    spread(t, spec + 128 * w, 128, nb);
    limitAndFloor(*t.partitions, nb, r, w == 0 && afterLongStart);
    for (int s = 0; s < t.bands; ++s) {
      float v = mapBand(t.bandMap[s], r);
      if (w == attackBlock) {
        v = 0.01f * v;
        if (v > kAttackWindowCap) v = kAttackWindowCap;
      } else if (s <= 1 && v > kBandCap) {
        v = kBandCap;
      }
      bandOut[16 * w + s] = v;
    }
  }
}

}  // namespace aacbench
