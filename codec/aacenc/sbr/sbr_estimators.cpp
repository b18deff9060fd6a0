/*
 * Estimates the side information of one SBR frame from per-subband tonality and energy:
 * inverse-filtering modes, added sinusoids, noise-floor levels and envelope values, and turns
 * quantised values into deltas along frequency or time. Tonality is compared between a subband and
 * the lower subband that patchIndex copies into it. The functions carry state between frames
 * (tonality histories, previous regions, detections, last coded values), so a call both reads and
 * advances that state and belongs to one frame. Sinusoid estimation has to come before noise and
 * envelope estimation, which take its harmonic flags.
 */
#include "codec/aacenc/sbr/sbr_estimators.h"

#include <cmath>
#include <cstring>

#include "codec/aacenc/sbr/sbr_setup.h"

namespace {

// 3 / ln 2 and 1.5 / ln 2 as single-precision values.
const float kInvfScale = 4.3280849f;
const float kInvfEnergyScale = 2.1640425f;
// Both are 1 / ln 2 to about single precision, held as doubles. A more exact value could move a
// result across a rounding boundary.
const double kLog2e = 1.4426950216293335;
const double kLog2eNoise = 1.4426950216;

// Four thresholds split a logarithmic value into regions 0 to 4, which index the 5 x 5 mode tables
// and the energy offsets.
const float kInputThresholds[4] = {0.0f, 3.0f, 7.0f, 10.0f};
const float kSbrThresholds[4] = {1.0f, 10.0f, 14.0f, 19.0f};
const float kEnergyThresholds[4] = {25.0f, 30.0f, 35.0f, 40.0f};

// [SBR region][input region], with a transient at the frame's end and
// without.
const int32_t kInvfTableTransient[5][5] = {
    {1, 1, 1, 0, 0}, {1, 1, 1, 0, 0}, {3, 2, 2, 0, 0}, {3, 3, 2, 0, 0}, {3, 3, 2, 0, 0}};
const int32_t kInvfTableSteady[5][5] = {
    {2, 1, 0, 0, 0}, {2, 1, 0, 0, 0}, {3, 2, 1, 0, 0}, {3, 3, 2, 0, 0}, {3, 3, 2, 0, 0}};
// Added to the table's mode, whose maximum is 3, so energy regions 0 and 1 (offsets -4 and -3)
// always end at mode 0.
const int32_t kEnergyOffsets[5] = {-4, -3, -2, -1, 0};

// When original and source tonality are both below kSilentTonality, both are replaced by
// kSilentLevel. The noise level is then about 1/101.6, which quantises to 13 once the whole
// history holds it.
const float kSilentTonality = 0.0009765620f;
const float kSilentLevel = 101.59367f;
// Oldest to newest; the weights sum to 1, so a constant level passes through unchanged.
const float kNoiseWeights[4] = {0.0585786f, 0.2f, 0.3414214f, 0.4f};

// Marks a subband without a patch source in patchIndex. Test for it before using the entry as an
// index.
const int32_t kNoSource = -100;

// The number of thresholds at or below value, the band's previous region
// p widening the region it was in (hysteresis) when hysteresis is on.
int32_t regionOf(float value, const float* thresholds, int32_t p, bool hysteresis) {
  float t[4] = {thresholds[0], thresholds[1], thresholds[2], thresholds[3]};
  if (hysteresis) {
    // Region p lies between t[p - 1] and t[p], so p must be 0 to 4. With thresholds 0, 3, 7, 10
    // and p = 1 the limits become -1 and 4: a value of 3.5 stays in region 1, where without
    // hysteresis it would be in region 2.
    if (p <= 3) t[p] += 1.0f;
    if (p >= 1) t[p - 1] -= 1.0f;
  }
  int32_t r = 0;
  for (int i = 0; i < 4; ++i) r += t[i] <= value ? 1 : 0;
  return r;
}

// The 1e-18 keeps the logarithm finite for zero input, which then lands far below the thresholds.
// With kInvfScale the result is 3 log2(x), close to decibels: x = 2 gives 3.
float scaledLog(float x, float k) { return static_cast<float>(std::log(static_cast<double>(x) + 1e-18) * k); }

// Ratio of the geometric to the arithmetic mean of the band's values; 1.0
// for bands narrower than two subbands and for a zero product.
float flatness(const float* v, int32_t w) {
  if (w < 2) return 1.0f;
  float sum = 0.0f;
  float product = 1.0f;
  for (int32_t i = 0; i < w; ++i) {
    sum += v[i];
    product *= v[i];
  }
  // Also catches a product that underflowed, and keeps the negative power below from becoming
  // infinite.
  if (product == 0.0f) return 1.0f;
  // The negative exponent gives the reciprocal of the geometric mean. For values 1 and 4, g is 0.5
  // and the mean 2.5, so the result is 1 / 1.25 = 0.8.
  const float g = static_cast<float>(std::pow(static_cast<double>(product), -1.0 / w));
  return 1.0f / (g * sum * (1.0f / static_cast<float>(w)));
}

float sourceOf(const float* tnr, int32_t source) { return source == kNoSource ? 0.0f : tnr[source]; }

}  // namespace

extern "C" {

// Smooths the tonality of each noise band over three calls, for the original and for its patch
// source, and looks the mode up from the two regions. Steady table, SBR region 3, input region 0
// and energy region 3 give 3 - 1 = 2.
int32_t sbrencInvfEstimation(SbrInvfRecord* records, int32_t* prevRegionSbr, int32_t* prevRegionOrig,
                             const float* tnrAPrev, const float* tnrBPrev, const float* nrgSumPrev,
                             const int32_t* patchIndex, int32_t tranAtEnd, const int32_t* noise, int32_t nNoise,
                             int32_t* modes) {
  for (int32_t b = 0; b < nNoise; ++b) {
    const int32_t lo = noise[b];
    const int32_t hi = noise[b + 1];
    float orig = 0.0f;
    float sbr = 0.0f;
    for (int32_t q = lo; q < hi; ++q) {
      orig += tnrAPrev[q] + tnrBPrev[q];
      const int32_t s = patchIndex[q];
      if (s != kNoSource) sbr += tnrAPrev[s] + tnrBPrev[s];
    }
    // The 0.5 averages the two half frames. Subbands without a source still count in the width and
    // so pull the source mean down; an empty band gives 0.
    const float f = hi > lo ? 0.5f / static_cast<float>(hi - lo) : 0.0f;
    SbrInvfRecord& r = records[b];
    // Shift from the oldest entry, or the newer one would be overwritten before it is copied.
    r.origHist[2] = r.origHist[1];
    r.origHist[1] = r.origHist[0];
    r.origHist[0] = orig * f;
    r.sbrHist[2] = r.sbrHist[1];
    r.sbrHist[1] = r.sbrHist[0];
    r.sbrHist[0] = sbr * f;
    // Weights 4/8, 3/8 and 1/8, newest first.
    r.origSmooth = 0.5f * r.origHist[0] + 0.375f * r.origHist[1] + 0.125f * r.origHist[2];
    r.sbrSmooth = 0.5f * r.sbrHist[0] + 0.375f * r.sbrHist[1] + 0.125f * r.sbrHist[2];
    r.bandEnergy = *nrgSumPrev;

    const float o = scaledLog(r.origSmooth, kInvfScale);
    const float s = scaledLog(r.sbrSmooth, kInvfScale);
    // One energy value serves all noise bands of the call.
    const float e = scaledLog(*nrgSumPrev, kInvfEnergyScale);
    const int32_t regionOrig = regionOf(o, kInputThresholds, prevRegionOrig[b], true);
    const int32_t regionSbr = regionOf(s, kSbrThresholds, prevRegionSbr[b], true);
    const int32_t regionEnergy = regionOf(e, kEnergyThresholds, 0, false);
    const int32_t(*table)[5] = tranAtEnd == 1 ? kInvfTableTransient : kInvfTableSteady;
    const int32_t mode = table[regionSbr][regionOrig] + kEnergyOffsets[regionEnergy];
    modes[b] = mode > 0 ? mode : 0;
    // Stored only after both regions are known, as the hysteresis of the next call starts from
    // them.
    prevRegionSbr[b] = regionSbr;
    prevRegionOrig[b] = regionOrig;
  }
  return 0;
}

void sbrencSinDetection(const float* tnrA, const float* tnrB, float (*tonalRatio)[64], float (*flatOrig)[64],
                        float (*flatPatch)[64], const int32_t* patchIndex, const int32_t* high, int32_t nHigh) {
  // Rows 0 and 1 hold the previous frame's halves, rows 2 and 3 this frame's. A second call in the
  // same frame would push the previous frame out.
  for (int r = 0; r < 2; ++r) {
    std::memcpy(tonalRatio[r], tonalRatio[r + 2], sizeof tonalRatio[r]);
    std::memcpy(flatOrig[r], flatOrig[r + 2], sizeof flatOrig[r]);
    std::memcpy(flatPatch[r], flatPatch[r + 2], sizeof flatPatch[r]);
  }
  for (int h = 0; h < 2; ++h) {
    const float* tnr = h == 0 ? tnrA : tnrB;
    const int row = 2 + h;
    for (int32_t k = 0; k < nHigh; ++k) {
      const int32_t lo = high[k];
      const int32_t hi = high[k + 1];
      float maxOrig = 0.0f;
      float maxSbr = 0.0f;
      float patched[64];
      for (int32_t q = lo; q < hi; ++q) {
        if (tnr[q] > maxOrig) maxOrig = tnr[q];
        const int32_t s = patchIndex[q];
        patched[q - lo] = sourceOf(tnr, s);
        if (s != kNoSource && tnr[s] > maxSbr) maxSbr = tnr[s];
      }
      // Divides only by a source peak above 1, so a weak or missing source neither inflates the
      // ratio nor divides by zero: 30 over 2 gives 15, 30 over 0.5 stays 30.
      tonalRatio[row][k] = maxSbr > 1.0f ? maxOrig / maxSbr : maxOrig;
      flatOrig[row][k] = flatness(tnr + lo, hi - lo);
      flatPatch[row][k] = flatness(patched, hi - lo);
    }
  }
}

// Decides per high-resolution band whether a sinusoid is added, from up to four half frames of
// tonality. New sinusoids start only around a transient; otherwise a band can only continue one it
// had in the previous frame.
int32_t sbrencSinEstimation(SbrChannelState* ch, const SbrFreqTables* tables) {
  const SbrFrameGrid& g = ch->grid;
  const int32_t t = ch->tranPos;
  const int32_t nHigh = tables->nHigh;
  const int32_t* high = tables->high;

  // 1. May a new sinusoid start in this frame?
  int32_t newTone = 0;
  // Either this frame's transient lies more than four units before the last envelope border, or
  // the previous frame had one that did not open a start then and this frame has none.
  if ((ch->tranFlag != 0 && t + 4 < g.envBorders[g.numEnv]) ||
      (ch->prevTranFlag != 0 && ch->newToneFlag == 0 && ch->tranFlag == 0)) {
    newTone = 1;
    ch->newToneFlag = 1;
  } else {
    // Extends a start into the following frame when the old transient was close: with a first
    // border of 0, positions 4 to 20 qualify. Clearing the flag limits this to one frame.
    // prevTranPos must still be the old position here.
    newTone = (std::abs(g.envBorders[0] + 12 - ch->prevTranPos) < 9 && ch->newToneFlag != 0) ? 1 : 0;
    ch->newToneFlag = 0;
  }
  ch->prevTranFlag = ch->tranFlag;
  ch->prevTranPos = t;

  // 2.
  sbrencSinDetection(ch->tnrA, ch->tnrB, ch->tonalRatio, ch->flatOrig, ch->flatPatch, ch->patchIndex, high, nHigh);
  for (int32_t k = 0; k < 64; ++k) ch->addHarmonic[k] = 0;
  // With a new start the previous frame's two rows are left out, since they describe the signal
  // before it.
  const int start = newTone != 0 ? 2 : 0;
  const float* rows[4] = {ch->tnrAPrev, ch->tnrBPrev, ch->tnrA, ch->tnrB};

  // 3. The three detection tests per half frame and band.
  const float lowRatio = 1.0f / 15.0f;
  for (int r = start; r < 4; ++r) {
    const float* tnr = rows[r];
    for (int32_t k = 0; k < 64; ++k) ch->detection[r][k] = 0;
    for (int32_t k = 0; k < nHigh; ++k) {
      const int32_t lo = high[k];
      const int32_t w = high[k + 1] - lo;
      // First test: the original's peak stands more than 25 times above the source's, or above 25
      // where the source peak is at most 1.
      bool found = ch->tonalRatio[r][k] > 25.0f;
      // Second test: the patch would be flat while the original is peaky, and some subband is
      // strongly tonal.
      if (!found && w >= 2 && ch->flatPatch[r][k] > 0.3f && ch->flatOrig[r][k] < 0.1f) {
        for (int32_t q = lo; q < lo + w && !found; ++q) found = tnr[q] > 15.0f;
      }
      // Third test, for single-subband bands, whose flatness is fixed at 1: a strong tone beside a
      // neighbour with a very low ratio. The top band is excluded, so k + 1 stays inside the
      // table.
      if (!found && w == 1 && k < nHigh - 1 && tnr[lo] > 15.0f) {
        if (k == 0) {
          found = ch->tonalRatio[r][1] < lowRatio;
        } else {
          found = ch->tonalRatio[r][k - 1] < lowRatio || ch->tonalRatio[r][k + 1] < lowRatio;
        }
      }
      ch->detection[r][k] = found ? 1 : 0;
    }
  }

  // 4. Of two detected neighbours whose peaks touch across their shared
  // border, only the stronger stays.
  if (newTone != 0 && nHigh >= 3) {
    int32_t detected[64];
    float peak[64];
    int32_t position[64];
    const float* last = rows[3];
    for (int32_t k = 0; k < nHigh; ++k) {
      detected[k] = 0;
      for (int r = start; r < 4; ++r) detected[k] |= ch->detection[r][k];
      const int32_t lo = high[k];
      peak[k] = last[lo];
      position[k] = lo;
      for (int32_t q = lo + 1; q < high[k + 1]; ++q) {
        if (last[q] > peak[k]) {
          peak[k] = last[q];
          position[k] = q;
        }
      }
    }
    for (int32_t k = 1; k <= nHigh - 2; ++k) {
      if (detected[k - 1] == 0 || detected[k] == 0) continue;
      // Peaks touch only in adjacent subbands. For bands 10-11 and 12-13, peaks at 11 and 12
      // conflict, peaks at 10 and 12 do not. On equal peaks the lower band is cleared.
      if (position[k - 1] + 1 < position[k]) continue;
      const int32_t cleared = peak[k - 1] > peak[k] ? k : k - 1;
      for (int r = start; r < 4; ++r) ch->detection[r][cleared] = 0;
    }
  }

  // 5, 6.
  int32_t any = 0;
  for (int32_t k = 0; k < nHigh; ++k) {
    int32_t d = 0;
    for (int r = start; r < 4; ++r) d |= ch->detection[r][k];
    // Without a start, a detection counts only where the previous frame already had a sinusoid.
    if (newTone == 0 && ch->prevAddHarmonic[k] == 0) d = 0;
    ch->addHarmonic[k] = d;
    any |= d;
  }
  ch->addHarmonicFlag = any;
  std::memcpy(ch->prevAddHarmonic, ch->addHarmonic, sizeof ch->prevAddHarmonic);
  return 0;
}

// The level is the reciprocal of the original's tonality, raised when the patch source is much
// more tonal, then smoothed over the last four noise envelopes and quantised. Any envelope count
// other than 1 or 2 returns -1 before state or output is touched.
int32_t sbrencNoisefEstimation(SbrChannelState* ch, const int32_t* noise, int32_t nNoise, int16_t* noiseData) {
  const int32_t numNoiseEnv = ch->grid.numNoiseEnv;
  if (numNoiseEnv != 1 && numNoiseEnv != 2) return -1;
  const bool harmonic = ch->addHarmonicFlag != 0;
  const float* halves[2] = {ch->tnrAPrev, ch->tnrBPrev};
  for (int32_t env = 0; env < numNoiseEnv; ++env) {
    // One noise envelope covers both halves; two take one half each.
    const int first = numNoiseEnv == 1 ? 0 : env;
    const int nh = numNoiseEnv == 1 ? 2 : 1;
    float levels[sbrMaxNoiseBands];
    for (int32_t b = 0; b < nNoise; ++b) {
      const int32_t lo = noise[b];
      const int32_t hi = noise[b + 1];
      float o = 0.0f;
      float s = 0.0f;
      for (int32_t q = lo; q < hi; ++q) {
        float oq = 0.0f;
        float sq = 0.0f;
        for (int h = first; h < first + nh; ++h) {
          oq += halves[h][q];
          sq += sourceOf(halves[h], ch->patchIndex[q]);
        }
        // With sinusoids present the most tonal subband sets the value instead of the mean, so the
        // width is not divided out below.
        if (harmonic) {
          if (q == lo || oq > o) o = oq;
          if (q == lo || sq > s) s = sq;
        } else {
          o += oq;
          s += sq;
        }
      }
      float scale = 1.0f / static_cast<float>(nh);
      if (!harmonic && hi > lo) scale *= 1.0f / static_cast<float>(hi - lo);
      const float origV = o * scale;
      const float sbrV = s * scale;
      float origT = kSilentLevel;
      float sbrT = kSilentLevel;
      if (origV >= kSilentTonality || sbrV >= kSilentTonality) {
        origT = origV > 1.0f ? origV : 1.0f;
        sbrT = sbrV > 1.0f ? sbrV : 1.0f;
      }
      float gain = 1.0f;
      if (!harmonic) {
        // Source 40 and original 2 give a gain of 5 and a level of 2.5 before the cap. The gain
        // survives only at inverse-filtering mode 3, so invfMode must be filled before this call.
        const float r = 0.25f * sbrT / origT;
        gain = r > 1.0f ? r : 1.0f;
      }
      if (ch->invfMode[b] < 3) gain = 1.0f;
      const float level = gain / origT;
      levels[b] = level < ch->noiseMax ? level : ch->noiseMax;
      ch->noiseLevel[env * nNoise + b] = levels[b];
    }
    // The history advances per noise envelope, so a frame with two moves it twice.
    for (int row = 0; row < 3; ++row) std::memcpy(ch->noiseHist[row], ch->noiseHist[row + 1], sizeof ch->noiseHist[row]);
    for (int32_t b = 0; b < nNoise; ++b) ch->noiseHist[3][b] = levels[b];
    for (int32_t b = 0; b < nNoise; ++b) {
      float level = 0.0f;
      for (int row = 0; row < 4; ++row) level += kNoiseWeights[row] * ch->noiseHist[row][b];
      const float log2Level = static_cast<float>(std::log(static_cast<double>(level)) * kLog2eNoise);
      // A zero level (no history yet) gives the largest value.
      double v = (6.0 - static_cast<double>(log2Level)) + 0.5;
      // The negated test also catches NaN. Adding 0.5 and truncating rounds: a level of 0.25 gives
      // 6 + 2 = 8.
      if (!(v < 30.0)) v = 30.0;
      if (v < 0.0) v = 0.0;
      noiseData[env * nNoise + b] = static_cast<int16_t>(static_cast<int>(v));
    }
  }
  return 0;
}

// Writes the envelopes' values back to back, without gaps, each as long as its resolution's band
// count. A value is the rounded log2 of the mean energy, or of the strongest subband where a
// sinusoid is added.
int32_t sbrencEnvEstimation(const float* nrg, const SbrFrameGrid* grid, int16_t* envData, const int32_t* counts,
                            const int32_t* const* tables, int32_t ampRes, const int32_t* addHarmonic,
                            int32_t addHarmonicFlag) {
  const int32_t* high = tables[1];
  const int32_t nHigh = counts[1];
  int16_t* out = envData;
  for (int32_t e = 0; e < grid->numEnv; ++e) {
    const int32_t res = grid->freqRes[e];
    const int32_t* table = tables[res == 1 ? 1 : 0];
    const int32_t n = counts[res == 1 ? 1 : 0];
    // Borders count pairs of QMF slots, and nrg holds 64 subbands per slot.
    const int32_t s0 = 2 * grid->envBorders[e];
    int32_t s1 = 2 * grid->envBorders[e + 1];
    // The envelope before the transient envelope ends two QMF slots early.
    if (e == grid->tranEnv - 1) s1 -= 2;
    const int32_t slots = s1 - s0;
    for (int32_t b = 0; b < n; ++b) {
      int32_t lo = table[b];
      const int32_t hi = table[b + 1];
      // The lowest band gives up its first subband when it is wide enough: at least two subbands
      // in high resolution, three in low.
      if (b == 0 && ((res != 1 && hi - lo >= 3) || (res == 1 && hi - lo >= 2))) ++lo;
      const int32_t width = hi - lo;
      bool sine = false;
      if (addHarmonicFlag != 0) {
        if (res == 1) {
          sine = addHarmonic[b] != 0;
        } else {
          int32_t j = 0;
          while (j < nHigh && high[j] < table[b]) ++j;
          // A low-resolution band counts as sinusoidal if any high-resolution band starting inside
          // it has a sinusoid.
          for (; j < nHigh && high[j] < table[b + 1]; ++j) sine = sine || addHarmonic[j] != 0;
        }
      }
      float energy = 0.0f;
      if (width > 0 && slots > 0) {
        if (sine) {
          float largest = 0.0f;
          for (int32_t q = lo; q < hi; ++q) {
            float sum = 0.0f;
            for (int32_t s = s0; s < s1; ++s) sum += nrg[64 * s + q];
            if (sum > largest) largest = sum;
          }
          // Scales the peak down by about 4 dB for three or more subbands and 3 dB for two.
          const float weight = width >= 3 ? 0.39810726f : (width == 2 ? 0.5f : 1.0f);
          energy = largest * weight / static_cast<float>(slots * 64);
        } else {
          float sum = 0.0f;
          for (int32_t q = lo; q < hi; ++q) {
            for (int32_t s = s0; s < s1; ++s) sum += nrg[64 * s + q];
          }
          energy = sum / static_cast<float>(width * slots * 64);
        }
      }
      float value = static_cast<float>(std::log(static_cast<double>(energy) + 1e-18) * kLog2e);
      if (value < 0.0f) value = 0.0f;
      // ampRes 0 doubles the log2 value for finer steps, ampRes 1 keeps it: energy 1024 gives 20
      // or 10.
      out[b] = static_cast<int16_t>(static_cast<int>(value * static_cast<float>(2 - ampRes) + 0.5f));
    }
    out += n;
  }
  return 0;
}

// Replaces the values in place by differences, per envelope in the cheaper direction, and records
// the choice in dirs. prev holds the decoder's values at high-resolution positions, so envelopes
// of different resolution can predict one another.
int32_t sbrencDeltaCoding(int16_t* values, int16_t* prev, const int32_t* freqRes, const int32_t* counts, int32_t ampRes,
                          int32_t* dirs, int32_t resOffset, int32_t numEnv, int32_t sendHeader, int32_t* timeOk,
                          int32_t timeRunCount, int32_t isEnvelope, nrxsVLCEncodeContext_32s* const* huffCtx) {
  int16_t lav = 0;
  int32_t startBits = 0;
  nrxsVLCEncodeContext_32s* timeCtx = nullptr;
  nrxsVLCEncodeContext_32s* freqCtx = nullptr;
  sbrencSetEnvHuffTabs(ampRes, &lav, &startBits, &timeCtx, &freqCtx, huffCtx, isEnvelope);
  // Makes the first envelope's time coding harder to choose the longer the run: a count of 2 gives
  // 0.9, so frequency coding must cost more than 1.9 times as much.
  const float bias = isEnvelope == 1 ? 0.3f + 0.3f * static_cast<float>(timeRunCount) : 0.0f;
  // A header forbids time coding for the first envelope only; later ones can refer to the one
  // before.
  int32_t ok = sendHeader != 0 ? 0 : *timeOk;
  const int32_t startMax = (1 << startBits) - 1;
  const int32_t R = resOffset;

  int16_t* v = values;
  for (int32_t e = 0; e < numEnv; ++e) {
    const bool highRes = freqRes[e] == 1;
    const int32_t n = counts[highRes ? 1 : 0];
    int16_t freq[64];
    int16_t recon[64];
    int16_t timeForm[64];
    int32_t map[64];

    // The frequency form against the reconstruction, clamped into range.
    int32_t bitsF = startBits;
    for (int32_t k = 0; k < n; ++k) {
      int32_t f;
      if (k == 0) {
        f = v[0] < 0 ? 0 : (v[0] > startMax ? startMax : v[0]);
        recon[0] = static_cast<int16_t>(f);
      } else {
        // Predicts from the reconstruction, not the input, so a clamped step is made up later.
        // With lav 31, inputs 0, 50, 50 give differences 31 and 19 and reconstruct as 0, 31, 50.
        f = v[k] - recon[k - 1];
        f = f < -lav ? -lav : (f > lav ? lav : f);
        recon[k] = static_cast<int16_t>(recon[k - 1] + f);
        bitsF += ownVLCCountBits_16s32s(static_cast<int16_t>(f + lav), freqCtx);
      }
      freq[k] = static_cast<int16_t>(f);
    }

    // The time form; a difference outside the codebook rules it out.
    for (int32_t k = 0; k < n; ++k) {
      // Maps a band to its first high-resolution position. R = 0 pairs the bands; R > 0 keeps the
      // first R bands single (R = 1: 0, 1, 3, 5); R < 0 makes the first -R bands three wide (R =
      // -1: 0, 3, 5).
      if (highRes || k == 0) {
        map[k] = k;
        if (!highRes && k == 0) map[k] = 0;
      } else if (R > 0 && k < R) {
        map[k] = k;
      } else if (R < 0 && k < -R) {
        map[k] = 3 * k;
      } else {
        map[k] = 2 * k - R;
      }
    }
    bool timeUsable = ok != 0;
    int32_t bitsT = 0;
    for (int32_t k = 0; k < n && timeUsable; ++k) {
      // Time differences are not clamped, so this form is exact or not used at all.
      const int32_t d = v[k] - prev[map[k]];
      if (d < -lav || d > lav) {
        timeUsable = false;
        break;
      }
      timeForm[k] = static_cast<int16_t>(d);
      bitsT += ownVLCCountBits_16s32s(static_cast<int16_t>(d + lav), timeCtx);
    }

    bool useTime = false;
    if (timeUsable) {
      if (e == 0) {
        useTime = static_cast<float>(bitsF) > static_cast<float>(bitsT) * (1.0f + bias);
      } else {
        useTime = bitsT < bitsF;
      }
    }
    dirs[e] = useTime ? 1 : 0;

    // What a decoder holds after this block, at high-resolution positions.
    for (int32_t k = 0; k < n; ++k) {
      const int16_t r = useTime ? v[k] : recon[k];
      if (highRes) {
        prev[k] = r;
      } else if (k == 0) {
        // Band 0 fills as many positions as it spans: two, three or one.
        const int32_t upto = R == 0 ? 2 : (R < 0 ? 3 : 1);
        for (int32_t i = 0; i < upto; ++i) prev[i] = r;
      } else if (R > 0 && k < R) {
        prev[k] = r;
      } else if (R < 0 && k < -R) {
        for (int32_t i = 0; i < 3; ++i) prev[3 * k + i] = r;
      } else {
        prev[2 * k - R] = r;
        prev[2 * k - R + 1] = r;
      }
    }
    // Must follow the update of prev, which still reads the original values from v.
    for (int32_t k = 0; k < n; ++k) v[k] = useTime ? timeForm[k] : freq[k];
    v += n;
    ok = 1;
  }
  *timeOk = 1;
  return 0;
}

}  // extern "C"
