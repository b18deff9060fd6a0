/*
 * Turns band energies and thresholds into bit numbers for the rate loop. The mid/side decision can
 * replace a pair's lines, energies and thresholds, so it comes before the channel entropies
 * computed from them. Those entropies set the element target, which is then divided among the
 * channels by their part of the sum. The reservoir, the entropy range and the target factor belong
 * to the caller and carry history from one call to the next.
 */
#include "codec/aacenc/bit_allocation.h"

#include <math.h>

#include <nrx.h>

namespace {

constexpr int kChannelBits = 6144;

// The side share comes off the 6144 bits first, so spectrum and side bits together keep within one
// channel's limit. A negative input, possible once a fill element is deducted from a small target,
// becomes 0.
inline int limitShare(int v, int sideShare) {
  const int hi = kChannelBits - sideShare;
  if (v > hi) v = hi;
  return v < 0 ? 0 : v;
}

inline float clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// The floor of -1e8 lies far below the log of any positive float, so a band without energy never
// counts as above its threshold.
inline float log10Of(float v) { return v > 0.0f ? static_cast<float>(log10(static_cast<double>(v))) : -1e8f; }

}  // namespace

extern "C" {

int aacencMsDecision(int stereoMode, int bands, const int32_t* offsets, float* specL, float* specR, const float* mid,
                     const float* side, float* energyL, float* energyR, float* thrL, float* thrR, int32_t* msUsed) {
  if (stereoMode == 1 || bands <= 0) {
    for (int b = 0; b < bands; ++b) msUsed[b] = 0;
    return 0;
  }
  if (stereoMode == 2) {
    for (int b = 0; b < bands; ++b) msUsed[b] = 1;
    return 2;
  }
  int used = 0;
  for (int b = 0; b < bands; ++b) {
    const int start = offsets[b];
    const int len = offsets[b + 1] - start;
    float em = 0.0f;
    float es = 0.0f;
    if (len > 0) {
      nrxsDotProd_32f(mid + start, mid + start, len, &em);
      nrxsDotProd_32f(side + start, side + start, len, &es);
    }
    const float tmin = thrL[b] < thrR[b] ? thrL[b] : thrR[b];
    const float tmax = thrL[b] < thrR[b] ? thrR[b] : thrL[b];
    // Compares the entropies of both codings without logarithms: EL/tL * ER/tR > em/tmin *
    // es/tmin, multiplied out with tL * tR = tmin * tmax. With energies 100 and 100, thresholds 2
    // and 1, em 100 and es 1, 10000 > 200 chooses mid/side.
    if (energyL[b] * energyR[b] * tmin > tmax * em * es) {
      msUsed[b] = 1;
      ++used;
      energyL[b] = em;
      energyR[b] = es;
      thrL[b] = tmin;
      thrR[b] = tmin;
      if (len > 0) {
        nrxsCopy_32f(mid + start, specL + start, len);
        nrxsCopy_32f(side + start, specR + start, len);
      }
    } else {
      msUsed[b] = 0;
    }
  }
  return used == 0 ? 0 : (used == bands ? 2 : 1);
}

float aacencChannelPe(int bands, const float* energies, const float* thresholds, const int32_t* widths,
                      int eightShort, float* logEnergies, float* bandPe) {
  float pe = 0.0f;
  for (int b = 0; b < bands; ++b) {
    const float le = log10Of(energies[b]);
    const float lt = log10Of(thresholds[b]);
    logEnergies[b] = le;
    if (le > lt) {
      // Width 4, energy 1000 and threshold 10 give 4 * (3 - 1) = 8.
      bandPe[b] = static_cast<float>(widths[b]) * (le - lt);
      pe += bandPe[b];
    } else {
      bandPe[b] = -1.0f;
    }
  }
  return eightShort ? pe * 1.3f : pe;
}

int aacencCommonWindow(const IcsRecord* first, const IcsRecord* second) {
  if (first->windowSequence != second->windowSequence) return 0;
  if (first->numWindowGroups != second->numWindowGroups) return 0;
  for (int g = 0; g < first->numWindowGroups; ++g) {
    if (first->windowGroupLength[g] != second->windowGroupLength[g]) return 0;
  }
  return 1;
}

// Half of s + 3, rounded up so that two shares cover the whole: 40 side bits give 22 per channel,
// 44 against the 43 needed.
int aacencSideShare(int sideBits, int channels) { return channels == 2 ? (sideBits + 4) / 2 : sideBits + 3; }

int aacencElementTarget(int budget, int reservoir, int maxBits, float elementPe, float* pPeMin, float* pPeMax,
                        int lfe, int anyShort, int sideBits, int sbrOn, int sbrPayloadBits, int* pRemaining) {
  const int available = static_cast<int>(0.7 * budget + reservoir);
  float x = 0.5f;
  if (!lfe) {
    // The position is taken within the old range; only then does the range adapt. With a range of
    // 100 to 200, an entropy of 300 gives x = 1 and moves the range to 110 to 300.
    x = clamp01((elementPe - *pPeMin) / (*pPeMax - *pPeMin));
    if (elementPe > 0.0f) {
      if (elementPe > *pPeMax) {
        *pPeMin += 0.1f * (elementPe - *pPeMax);
        *pPeMax = elementPe;
      } else if (elementPe < *pPeMin) {
        *pPeMax -= 0.1f * (*pPeMin - elementPe);
        *pPeMin = elementPe;
      }
    }
  }
  // A negative reservoir counts as empty. Budget 1000, reservoir 500 of 1000 and x 0.5 without
  // short windows give lo 0.875, hi 1.15 and a target of 1012.
  const float f = clamp01(static_cast<float>(reservoir) / static_cast<float>(maxBits));
  const float lo = anyShort ? 0.8f + 0.2f * f : 0.7f + 0.35f * f;
  const float hi = anyShort ? 0.95f + 0.55f * f : 0.9f + 0.5f * f;
  const float factor = lo + x * (hi - lo);
  int target = static_cast<int>(static_cast<float>(budget) * factor);
  int remaining = budget + reservoir - sideBits;
  if (sbrOn) {
    // A fill element has 3 bits of type and 4 of count; from 15 bytes (120 bits) on, the count
    // needs 8 more, so 120 payload bits cost 135.
    const int fill = sbrPayloadBits + 7 + (sbrPayloadBits > 119 ? 8 : 0);
    target -= fill;
    remaining -= fill;
  }
  if (target > available) target = available;
  *pRemaining = remaining;
  return target;
}

int aacencChannelShare(int target, float elementPe, float channelPe, int channels, int sideShare) {
  // A target of 1000 with 200 of 300 entropy gives 666; without any entropy the channels share
  // equally.
  const int share = elementPe > 0.0f ? static_cast<int>(static_cast<float>(target) * channelPe / elementPe)
                                     : target / channels;
  return limitShare(share, sideShare);
}

int aacencChannelBudget(int perBand, int share, int remaining, float elementPe, float channelPe, int lastChannel,
                        int sideShare) {
  if (!perBand) return share;
  int budget = remaining;
  if (!lastChannel && elementPe > 0.0f) {
    budget = static_cast<int>(static_cast<float>(remaining) * channelPe / elementPe);
  }
  return limitShare(budget, sideShare);
}

void aacencUpdatePeTargetFactor(float* peTargetFactor, float elementPe, const float* finalPe, int channels) {
  float sum = 0.0f;
  for (int c = 0; c < channels; ++c) sum += finalPe[c] > 0.0f ? finalPe[c] : 0.0f;
  if (sum > 0.0f) *peTargetFactor = 0.9f * *peTargetFactor + 0.1f * (elementPe / sum);
}

void aacencBookReservoir(int32_t* reservoir, int budget, int written) {
  // The sum is formed in 64 bits, so it cannot overflow before the limits apply.
  int64_t r = static_cast<int64_t>(*reservoir) + budget - written;
  if (r > AACENC_RESERVOIR_LIMIT) r = AACENC_RESERVOIR_LIMIT;
  if (r < -AACENC_RESERVOIR_LIMIT) r = -AACENC_RESERVOIR_LIMIT;
  *reservoir = static_cast<int32_t>(r);
}

}  // extern "C"
