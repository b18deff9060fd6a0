/*
 * Picks quantiser steps for one channel's spectrum so that its coded size approaches a bit budget.
 * Quantization raises the magnitudes to the power 3/4; when mode is nonzero it estimates an index
 * per band, limits their spread, refines them with a trellis and folds the differences into the
 * powered values. main_loop then needs to search only one global gain. The gain, its search step
 * and the average pePerBit live behind pointers in the records, so results of one call steer the
 * next. aac_UpdateThr stands apart: it raises band thresholds towards a perceptual entropy (PE)
 * target, which matters only if it runs before Quantization reads them.
 */
#include "codec/aacenc/quantizer.h"

#include <math.h>
#include <string.h>

#include "codec/aacenc/huffman.h"

namespace {

// Entry k of quantStepTable belongs to index s = k - 100 and holds 2^(-3s/16): entry 100 is 1,
// entry 116 is 1/8. A larger index is therefore a coarser quantiser.
float stepOf(int k) { return static_cast<float>(pow(2.0, -3.0 * (k - 100) / 16.0)); }

constexpr int kMaxLines = 1024;
constexpr int kBands = AACENC_MAX_GROUPED_BANDS;
// After the spread limit no band has more than 61 candidates.
constexpr int kMaxCandidates = 64;
constexpr int kMaxDiff = 60;

inline int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

inline int bandCount(const IcsRecord* ics) { return ics->numWindowGroups * ics->maxSfb; }

inline int bandStart(const IcsRecord* ics, int b) { return ics->bandOffsets[b]; }
inline int bandLen(const IcsRecord* ics, int b) { return ics->bandOffsets[b + 1] - ics->bandOffsets[b]; }

// The largest value of a run (0 for an empty one).
float maxOf(const float* x, int n) {
  float m = 0.0f;
  for (int i = 0; i < n; ++i) m = x[i] > m ? x[i] : m;
  return m;
}

// Quantised magnitudes of a run at index s (the trial rule, step 1).
void quantiseRun(const float* pow34, int s, float* work, int16_t* mag, int n) {
  // s must lie in -100..155 to stay inside the table. The offset is divided by q because the
  // multiplication follows it, so a line ends as pow34 * q - 0.0946 before conversion to an
  // integer.
  const float q = quantStepTable[s + 100];
  nrxsAddC_32f(pow34, -0.0946f / q, work, n);
  nrxsMulC_Low_32f16s(work, q, mag, n);
}

// The error energy of magnitudes mag at index s against absX.
float errorOf(const int16_t* mag, const float* absX, int s, float* work, int n) {
  const int16_t sf = static_cast<int16_t>(s);
  float gain = 0.0f;
  nrxsCalcSF_16s32f(&sf, 0, &gain, 1);
  nrxsPow43_16s32f(mag, work, n);
  nrxsMulC_32f_I(gain, work, n);
  nrxsSub_32f_I(absX, work, n);
  float e = 0.0f;
  nrxsDotProd_32f(work, work, n, &e);
  return e;
}

bool activeBand(const int16_t* maxQ, int b) { return maxQ[b] != 0; }

// Offsets of the inactive bands of each group: before the group's first
// active band that band's offset, after it the offset of the band before;
// a group without active band 0 everywhere.
void fillInactiveOffsets(const IcsRecord* ics, const int16_t* maxQ, int16_t* offsets) {
  const int groups = ics->numWindowGroups;
  const int bands = ics->maxSfb;
  for (int g = 0; g < groups; ++g) {
    int16_t* o = offsets + g * bands;
    const int16_t* m = maxQ + g * bands;
    int first = -1;
    for (int b = 0; b < bands && first < 0; ++b) {
      if (m[b] != 0) first = b;
    }
    if (first < 0) {
      for (int b = 0; b < bands; ++b) o[b] = 0;
      continue;
    }
    for (int b = 0; b < first; ++b) o[b] = o[first];
    for (int b = first + 1; b < bands; ++b) {
      // Copying the offset before it adds no jump at an inactive band. Offsets 2 and 7 at active
      // bands 1 and 3 of four give 2, 2, 2, 7.
      if (m[b] == 0) o[b] = o[b - 1];
    }
  }
}

// The first form of the spread limit (step 3 of the per-band estimate) or,
// with lowerMax, the second. The pow34 values of inactive bands are zeroed.
void spreadLimit(const IcsRecord* ics, float* pow34, const float* absX, const int* lo, int16_t* sf, int16_t* maxQ,
                 int* pMin, int* pMax, int maxDiff, bool lowerMax) {
  (void)absX;
  const int n = bandCount(ics);
  int mn = 1000;
  int mx = -1000;
  for (int b = 0; b < n; ++b) {
    if (activeBand(maxQ, b)) {
      mn = sf[b] < mn ? sf[b] : mn;
      mx = sf[b] > mx ? sf[b] : mx;
    } else {
      // With its lines zeroed, a band given up here stays at zero in every later quantisation,
      // whatever gain is tried.
      float* p = pow34 + bandStart(ics, b);
      for (int i = 0; i < bandLen(ics, b); ++i) p[i] = 0.0f;
    }
  }
  if (mx < mn) {
    *pMin = -100;
    *pMax = -100;
    return;
  }
  if (mx - mn > maxDiff) {
    const int before = mn;
    for (int b = 0; b < n; ++b) {
      // Bands above mn + maxDiff are pulled down to it later, but below its own lo a band's
      // largest magnitude would exceed 8191. So the minimum rises instead. With maxDiff 60,
      // indices -10 and 70 and lo 55 for the second, mn becomes -5 and the indices end as -5 and
      // 55.
      if (activeBand(maxQ, b) && lo[b] > mn + maxDiff) mn = lo[b] - maxDiff;
    }
    if (mn != before) {
      float work[kMaxLines];
      int16_t mag[kMaxLines];
      for (int b = 0; b < n; ++b) {
        if (sf[b] >= mn) continue;
        const int len = bandLen(ics, b);
        if (len > 0) {
          quantiseRun(pow34 + bandStart(ics, b), mn, work, mag, len);
          // A raised index quantises more coarsely, so the stored maximum is stale and is taken
          // again.
          int16_t m = 0;
          nrxsMax_16s(mag, len, &m);
          maxQ[b] = m;
        }
        sf[b] = static_cast<int16_t>(mn);
      }
    }
    if (mx - mn > maxDiff) {
      for (int b = 0; b < n; ++b) {
        if (activeBand(maxQ, b) && sf[b] > mn + maxDiff) sf[b] = static_cast<int16_t>(mn + maxDiff);
      }
      // Only this form reports the lowered maximum, which Quantization needs as the reference its
      // band offsets are measured from.
      if (lowerMax) mx = mn + maxDiff;
    }
  }
  *pMin = mn;
  *pMax = mx;
}

// Sums of sqrt(|x|) per band, and the per-band estimate of step 2.
void findScaleFactors(const IcsRecord* ics, const QuantChannelRecord* ch, const float* pow34, const float* absX,
                      const int* lo, const int* hi, int16_t* sf, int16_t* maxQ) {
  const int n = bandCount(ics);
  for (int b = 0; b < n; ++b) {
    const int start = bandStart(ics, b);
    const int len = bandLen(ics, b);
    const float t = ch->thresholds[b];
    const float e = ch->energies[b];
    sf[b] = -100;
    maxQ[b] = 0;
    // A band whose energy lies below its threshold may vanish entirely and keeps maxQ 0, the mark
    // of an inactive band. aac_UpdateThr relies on this test to drop bands.
    if (!(t > 0.0f && e >= t) || len <= 0) continue;
    float s = 0.0f;
    for (int i = 0; i < len; ++i) s += static_cast<float>(sqrt(static_cast<double>(absX[start + i])));
    // An all-zero band would otherwise divide by zero in the logarithm below.
    if (!(s > 0.0f)) continue;
    // The noise of a 3/4-power quantiser with gain 2^(sf/4) is about 4/27 * s * 2^(3sf/8). Setting
    // that equal to t and solving gives sf = 8/3 * log2(6.75 t / s); 0.6931472 is ln 2. With t = s
    // this is 7.35, and s0 becomes 7.
    const float l = static_cast<float>(log(6.75 * static_cast<double>(t) / static_cast<double>(s)));
    int s0 = static_cast<int>(static_cast<double>(l / 0.6931472f * (8.0f / 3.0f)) + 0.5);
    s0 = s0 > lo[b] ? s0 : lo[b];
    s0 = s0 < hi[b] ? s0 : hi[b];
    int count = hi[b] - s0 + 1;
    count = count < 5 ? count : 5;
    float best = 0.0f;
    int bestSf = s0;
    int16_t bestMax = 0;
    // The estimate is only approximate, so up to five indices from s0 upwards are really
    // quantised. The strict comparison keeps the smaller index on equal error.
    for (int k = 0; k < count; ++k) {
      const int16_t cand = static_cast<int16_t>(s0 + k);
      int16_t m = 0;
      const float err = aac_TrySF(pow34 + start, absX + start, &cand, &m, len);
      if (k == 0 || err < best) {
        best = err;
        bestSf = cand;
        bestMax = m;
      }
    }
    sf[b] = static_cast<int16_t>(bestSf);
    maxQ[b] = bestMax;
  }
}

// Band limits lo and hi of each band's largest pow34.
void bandLimits(const IcsRecord* ics, const float* pow34, int* lo, int* hi) {
  const int n = bandCount(ics);
  for (int b = 0; b < n; ++b) aacencScaleFactorLimits(maxOf(pow34 + bandStart(ics, b), bandLen(ics, b)), &lo[b], &hi[b]);
}

// The clamp keeps the table index in 0..120; larger differences are priced like a difference of
// 60.
int sfCodeLength(int diff) { return static_cast<int>(sf_huff_codebook[clampInt(diff, -60, 60) + 60][0]); }

// The rescaled pow34 requantised band by band at the final gain, its error
// against |x| with each band's own gain, and the resulting PE.
float finalPe(const IcsRecord* ics, const QuantChannelRecord* ch, const float* pow34, const float* absX, int g,
              const int16_t* offsets) {
  float work[kMaxLines];
  int16_t mag[kMaxLines];
  const int n = bandCount(ics);
  float sum = 0.0f;
  for (int b = 0; b < n; ++b) {
    const int len = bandLen(ics, b);
    if (len <= 0) continue;
    const int start = bandStart(ics, b);
    quantiseRun(pow34 + start, g, work, mag, len);
    // The lines of band b were already multiplied by 2^(3 * offset / 16), so quantising them at g
    // equals quantising the originals at g - offset. The gain used to rebuild them must therefore
    // be that of g - offset: with g 20 and offset 4, index 16.
    const float d = errorOf(mag, absX + start, g - offsets[b], work, len);
    const float e = ch->energies[b];
    // An exact band (no error at all) adds nothing rather than infinity.
    if (e > d && d > 0.0f) {
      sum += static_cast<float>(bandLen(ics, b)) * static_cast<float>(log10(static_cast<double>(e) / d));
    }
  }
  return sum;
}

}  // namespace

extern "C" {

#define QSTEP4(k) stepOf(k), stepOf(k + 1), stepOf(k + 2), stepOf(k + 3)
#define QSTEP16(k) QSTEP4(k), QSTEP4(k + 4), QSTEP4(k + 8), QSTEP4(k + 12)
#define QSTEP64(k) QSTEP16(k), QSTEP16(k + 16), QSTEP16(k + 32), QSTEP16(k + 48)
// Filled at start-up, each entry rounded once from double.
const float quantStepTable[256] = {QSTEP64(0), QSTEP64(64), QSTEP64(128), QSTEP64(192)};
#undef QSTEP64
#undef QSTEP16
#undef QSTEP4

void aacencScaleFactorLimits(float m, int* pLo, int* pHi) {
  // Written as a negation so that a NaN also takes this exit, along with zero.
  if (!(m > 0.0f)) {
    *pLo = -100;
    *pHi = -100;
    return;
  }
  // Returns the smallest index s for which quotient * 2^(-3s/16) is at most 1. For the lower limit
  // this keeps the largest magnitude within 8191; for the upper, 0.5946 is 0.5 plus the 0.0946
  // offset, the point where a line falls to zero. m = 100 gives limits -33 and 41.
  const auto ceilOf = [](double quotient) {
    const float v = static_cast<float>(log(quotient)) / 0.6931472f * (16.0f / 3.0f);
    const float f = floorf(v);
    return static_cast<int>(f) + (v > f ? 1 : 0);
  };
  *pLo = clampInt(ceilOf(static_cast<double>(m) / 8191.0), -100, 155);
  *pHi = clampInt(ceilOf(static_cast<double>(m) / 0.5946) + 1, -100, 155);
}

float aac_TrySF(const float* pow34, const float* absX, const int16_t* sf, int16_t* maxQ, int len) {
  float work[kMaxLines];
  int16_t mag[kMaxLines];
  quantiseRun(pow34, *sf, work, mag, len);
  nrxsMax_16s(mag, len, maxQ);
  return errorOf(mag, absX, *sf, work, len);
}

void aac_FindSF(IcsRecord* ics, QuantChannelRecord* ch, const float* pow34, const float* absX, const int* lo,
                const int* hi, int16_t* sf, int16_t* maxQ) {
  findScaleFactors(ics, ch, pow34, absX, lo, hi, sf, maxQ);
}

void aac_MinMaxSF(IcsRecord* ics, float* pow34, const int* lo, int16_t* sf, int16_t* maxQ, int* pMin, int* pMax,
                  int maxDiff) {
  spreadLimit(ics, pow34, nullptr, lo, sf, maxQ, pMin, pMax, maxDiff, true);
}

// A trellis over the active bands: state k of stage j means band j's index lowered by k. Each
// state keeps the predecessor it came from, and the path is walked back from the last band at the
// end. sf and maxQ are overwritten with the result. lambda must be positive, as it divides.
void aac_UpdateSF(IcsRecord* ics, const float* pow34, const float* absX, const int* lo, int16_t* sf,
                  int16_t* maxQ, int globalMin, float lambda, float slack) {
  int bandOf[kBands];
  int J = 0;
  const int n = bandCount(ics);
  for (int b = 0; b < n; ++b) {
    if (activeBand(maxQ, b)) bandOf[J++] = b;
  }
  if (J == 0) return;
  int count[kBands];
  for (int j = 0; j < J; ++j) {
    const int b = bandOf[j];
    const int floorSf = lo[b] > globalMin ? lo[b] : globalMin;
    // Lowering stops at the band's own limit and at the common minimum, so the spread established
    // by spreadLimit is not widened. At least the unchanged index remains as a candidate.
    count[j] = clampInt(sf[b] - floorSf + 1, 1, kMaxCandidates);
  }
  const float c = 0.1125f / (3.32f * lambda);
  static_assert(kBands * kMaxCandidates * 4 * 3 < 200000, "trellis tables stay on the stack");
  float acc[kBands][kMaxCandidates];
  uint8_t chosen[kBands][kMaxCandidates];
  int16_t chosenMax[kBands][kMaxCandidates];
  float cacheErr[kMaxCandidates];
  int16_t cacheMax[kMaxCandidates];
  bool cached[kMaxCandidates];

  // The price of finer quantisation, growing with the steps taken and the band's width. A larger
  // lambda makes each step cheaper against the scale factor code lengths.
  const auto cost = [&](int j, int k) { return static_cast<float>(k) * c * static_cast<float>(bandLen(ics, bandOf[j])); };
  const auto trial = [&](int j, int k, int16_t* m) {
    const int b = bandOf[j];
    const int16_t s = static_cast<int16_t>(sf[b] - k);
    return aac_TrySF(pow34 + bandStart(ics, b), absX + bandStart(ics, b), &s, m, bandLen(ics, b));
  };

  for (int k = 0; k < count[0]; ++k) acc[0][k] = cost(0, k);
  float running = slack;
  for (int j = 1; j < J; ++j) {
    // The slack is shared out over the remaining stages: with five active bands the first may use
    // a fifth of it, the next a quarter of what is left.
    const float stageSlack = running / static_cast<float>(J + 1 - j);
    for (int m = 0; m < count[j - 1]; ++m) cached[m] = false;
    const int sj = sf[bandOf[j]];
    const int sp = sf[bandOf[j - 1]];
    for (int k = 0; k < count[j]; ++k) {
      float tr[kMaxCandidates] = {};
      int m0 = 0;
      for (int m = 0; m < count[j - 1]; ++m) {
        tr[m] = static_cast<float>(sfCodeLength((sj - k) - (sp - m))) + acc[j - 1][m];
        if (tr[m] < tr[m0]) m0 = m;
      }
      // The error of the previous band depends on m but not on k, so it is computed at most once
      // per stage and only for predecessors that come into question.
      const auto errOf = [&](int m) {
        if (!cached[m]) {
          cacheErr[m] = trial(j - 1, m, &cacheMax[m]);
          cached[m] = true;
        }
        return cacheErr[m];
      };
      int pick = m0;
      float pickErr = errOf(m0);
      for (int m = 0; m < count[j - 1]; ++m) {
        // A predecessor slightly dearer than the cheapest is accepted if it quantises its band
        // more accurately; equal errors go to the finer index. Once running has gone negative, at
        // most exact ties with the cheapest still pass.
        if (m == m0 || !(tr[m] <= tr[m0] + stageSlack)) continue;
        const float e = errOf(m);
        if (e < pickErr || (e == pickErr && m > pick)) {
          pick = m;
          pickErr = e;
        }
      }
      acc[j][k] = cost(j, k) + tr[pick];
      running -= tr[pick] - tr[m0];
      chosen[j][k] = static_cast<uint8_t>(pick);
      chosenMax[j][k] = cacheMax[pick];
    }
  }
  // The last band: the cheaper and more accurate candidate.
  const int last = J - 1;
  int16_t lastMax = 0;
  float lastErr = trial(last, 0, &lastMax);
  int kLast = 0;
  for (int k = 1; k < count[last]; ++k) {
    int16_t m = 0;
    const float e = trial(last, k, &m);
    // No later stage judges the last band, so a lower index must win on both counts. With a single
    // active band the cost only grows with k, and its index stays as it was.
    if (acc[last][k] < acc[last][kLast] && e < lastErr) {
      kLast = k;
      lastErr = e;
      lastMax = m;
    }
  }
  int k = kLast;
  sf[bandOf[last]] = static_cast<int16_t>(sf[bandOf[last]] - k);
  maxQ[bandOf[last]] = lastMax;
  for (int j = last; j > 0; --j) {
    // chosen[j][k] belongs to the band before j, so each step settles that band and yields the
    // state to continue from.
    const int m = chosen[j][k];
    const int b = bandOf[j - 1];
    maxQ[b] = chosenMax[j][k];
    sf[b] = static_cast<int16_t>(sf[b] - m);
    k = m;
  }
}

// Searches the gain with a step that halves at each trial, going coarser when over budget and
// finer when under. From gain 40 and step 8: fits, 36 is over, 38 fits, 37 is over, 38 fits again
// with step 1 and ends the search. The step memory must not be zero on entry, or the gain would
// never move.
int main_loop(QuantControlRecord* q, IcsRecord* ics, const float* spectrum, const float* pow34, int* pSfBits) {
  const int lines = ics->codedLines;
  const int n = bandCount(ics);
  const bool perBand = q->mode != 0;
  float work[kMaxLines];
  int16_t mag[kMaxLines];
  int16_t sign[kMaxLines];
  // Zero lines get -1, which is harmless because their magnitude is zero.
  for (int i = 0; i < lines; ++i) sign[i] = spectrum[i] > 0.0f ? 1 : -1;
  const int first = *q->globalGainMemory;
  int g = clampInt(first, q->sfMin, q->sfMax);
  int step = *q->stepMemory;
  int bits = 0;
  int sfBits = 0;
  for (;;) {
    if (lines > 0) {
      quantiseRun(pow34, g, work, mag, lines);
      nrxsMul_16s(sign, mag, ics->quantSpectrum, lines);
    }
    if (perBand) {
      int16_t maxQ[kBands];
      for (int b = 0; b < n; ++b) {
        int16_t m = 0;
        if (bandLen(ics, b) > 0) nrxsMax_16s(mag + bandStart(ics, b), bandLen(ics, b), &m);
        maxQ[b] = m;
      }
      fillInactiveOffsets(ics, maxQ, q->bandOffsets);
      for (int b = 0; b < n; ++b) ics->scaleFactor[b] = static_cast<int16_t>(g + 100 - q->bandOffsets[b]);
    }
    bits = 0;
    sfBits = 0;
    if (n > 0) {
      bits = best_codebooks_search(ics, mag, ics->quantSpectrum, nullptr, nullptr);
      if (perBand) {
        sfBits = enc_scale_factor_data(ics, nullptr, 0);
      } else {
        // With one gain for all bands every scale factor difference is zero, and its code is one
        // bit long; bands with codebook 0 carry none.
        for (int b = 0; b < n; ++b) sfBits += ics->bandCodebook[b] != 0 ? 1 : 0;
      }
    }
    bits += sfBits;
    if (bits == q->budget) break;
    if (bits < q->budget) {
      // A step of +1 means the next finer gain has just proved too large, so this one is the
      // finest that fits. Quantization stores 1 beforehand in per-band mode, so there a first gain
      // that fits is accepted at once.
      if (g == q->sfMin || step == 1) break;
      const int size = step < 0 ? -step : step;
      step = -((size + 1) / 2);
    } else {
      // At the coarsest gain the loop gives up, so the result can still exceed the budget.
      if (g == q->sfMax) break;
      const int size = step < 0 ? -step : step;
      step = (size + 1) / 2;
    }
    g = clampInt(g + step, q->sfMin, q->sfMax);
  }
  int change = g - first;
  // The distance travelled becomes the next call's first step, kept at a size of at least 2. Zero
  // would stall the search, and 1 would end it at the first fit without trying a finer gain.
  if (change >= -2 && change <= -1) change = -2;
  if (change >= 0 && change <= 2) change = 2;
  *q->stepMemory = change;
  *q->globalGainMemory = g;
  q->bitsUsed = bits;
  *pSfBits = sfBits;
  if (!perBand) {
    for (int b = 0; b < n; ++b) ics->scaleFactor[b] = static_cast<int16_t>(g + 100);
  }
  return bits;
}

// The records must hold at most 1024 coded lines and kBands grouped bands, the sizes of the local
// arrays.
void Quantization(QuantControlRecord* q, IcsRecord* ics, QuantChannelRecord* ch) {
  const int lines = ics->codedLines;
  const int n = bandCount(ics);
  const bool perBand = q->mode != 0;
  float absX[kMaxLines];
  float pow34[kMaxLines];
  if (lines > 0) {
    nrxsAbs_32f(ch->spectrum, absX, lines);
    nrxsPow34_32f(absX, pow34, lines);
  }
  q->sfMin = -100;
  q->sfMax = -100;
  for (int b = 0; b < kBands; ++b) q->bandOffsets[b] = 0;
  int maxOffset = 0;
  if (perBand && n > 0) {
    int lo[kBands];
    int hi[kBands];
    int16_t sf[kBands];
    int16_t maxQ[kBands];
    bandLimits(ics, pow34, lo, hi);
    findScaleFactors(ics, ch, pow34, absX, lo, hi, sf, maxQ);
    int mn = 0;
    int mx = 0;
    // This first limit bounds the number of trellis candidates and supplies its floor mn. The
    // trellis moves indices again, so the limit is applied a second time, and that call's mx is
    // the one used.
    spreadLimit(ics, pow34, absX, lo, sf, maxQ, &mn, &mx, kMaxDiff, false);
    aac_UpdateSF(ics, pow34, absX, lo, sf, maxQ, mn, *ch->pePerBit, 0.2f * static_cast<float>(q->channelShare));
    spreadLimit(ics, pow34, absX, lo, sf, maxQ, &mn, &mx, kMaxDiff, true);
    for (int b = 0; b < n; ++b) {
      if (!activeBand(maxQ, b)) continue;
      const int d = mx - sf[b];
      q->bandOffsets[b] = static_cast<int16_t>(d);
      maxOffset = d > maxOffset ? d : maxOffset;
      // Amplifying the band by 2^(3d/16) lets the one gain mx act on it like its own index mx - d.
      // The limit of 60 keeps 100 - d inside the table.
      if (d > 0) nrxsMulC_32f_I(quantStepTable[100 - d], pow34 + bandStart(ics, b), bandLen(ics, b));
    }
    fillInactiveOffsets(ics, maxQ, q->bandOffsets);
    *q->globalGainMemory = mx;
    *q->stepMemory = 1;
  }
  // Taken after the rescaling, which can change the largest line and with it the usable gains.
  aacencScaleFactorLimits(maxOf(pow34, lines), &q->sfMin, &q->sfMax);
  if (perBand) {
    // Every written scale factor g + 100 - offset stays at or above 0.
    const int floorSf = maxOffset - 100;
    // For a largest offset of 60 the gain may not go below -40, where that band's scale factor is
    // exactly 0.
    if (q->sfMin < floorSf) q->sfMin = floorSf;
    if (q->sfMax < q->sfMin) q->sfMax = q->sfMin;
  }
  int sfBits = 0;
  main_loop(q, ics, ch->spectrum, pow34, &sfBits);
  if (!perBand) return;
  *ch->smoothedSfBits = 0.9f * *ch->smoothedSfBits + 0.1f * static_cast<float>(sfBits);
  const float pe = finalPe(ics, ch, pow34, absX, *q->globalGainMemory, q->bandOffsets);
  *ch->finalPe = pe;
  const int spectral = q->bitsUsed - sfBits;
  // The average is the lambda of the next trellis, so it moves only when both figures are
  // positive; a silent frame leaves it alone.
  if (pe > 0.0f && spectral > 0) *ch->pePerBit = 0.9f * *ch->pePerBit + 0.1f * pe / static_cast<float>(spectral);
}

// Raises thresholds in two stages. First, a common amount is added to them in the power domain, in
// up to three rounds; then, if the PE still exceeds 1.4 times the target, low-energy bands are
// dropped. Flag 0 marks a free band, 1 one held at its cap of energy times minSnr, and 2 one
// exempt from that cap. minSnr is scaled in place, so repeating the call with the same array
// scales it again.
void aac_UpdateThr(IcsRecord* ics, QuantChannelRecord* ch, float peTarget, const int* msUsed, int msOn,
                   int channelCount) {
  constexpr double r = 1.0 / 4.35;
  int count[2];
  int flag[2][kBands];
  double eR[2][kBands];
  double tR[2][kBands];
  bool changed[2][kBands];
  for (int c = 0; c < channelCount; ++c) {
    count[c] = bandCount(&ics[c]);
    for (int b = 0; b < count[c]; ++b) {
      flag[c][b] = 0;
      changed[c][b] = false;
    }
    const int before = *ch[c].groupBeforeAttack;
    if (before >= 0 && before < ics[c].numWindowGroups) {
      for (int b = 0; b < ics[c].maxSfb; ++b) flag[c][before * ics[c].maxSfb + b] = 2;
    }
  }
  if (channelCount == 2 && msOn) {
    for (int b = 0; b < count[0] && b < count[1]; ++b) {
      if (msUsed[b] != 1) continue;
      const float e0 = ch[0].energies[b];
      const float e1 = ch[1].energies[b];
      if (e0 > e1 && e1 > 0.0f) {
        // Multiplying by the energy ratio ties the weaker channel's cap to the stronger one's
        // energy. Energies 100 and 10 with minSnr 0.2 give 2.0; at 1 or more the cap no longer
        // protects the band, so it becomes exempt.
        ch[1].minSnr[b] *= e0 / e1;
        if (ch[1].minSnr[b] >= 1.0f) flag[1][b] = 2;
      } else if (e1 > e0 && e0 > 0.0f) {
        ch[0].minSnr[b] *= e1 / e0;
        if (ch[0].minSnr[b] >= 1.0f) flag[0][b] = 2;
      }
    }
  }
  double pf = 0.0;
  double pv = 0.0;
  double nw = 0.0;
  double w = 0.0;
  for (int c = 0; c < channelCount; ++c) {
    const int32_t* width = ics[c].bandWidths;
    for (int b = 0; b < count[c]; ++b) {
      eR[c][b] = pow(static_cast<double>(ch[c].energies[b]) * ch[c].minSnr[b], r);
      tR[c][b] = pow(static_cast<double>(ch[c].thresholds[b]), r);
      if (flag[c][b] != 2 && tR[c][b] > eR[c][b]) flag[c][b] = 1;
      const float pe = ch[c].bandPe[b];
      if (!(pe > 0.0f)) continue;
      // Capped bands cannot give up any more PE, so pf is a fixed share and only pv, the rest, can
      // be reduced.
      if (flag[c][b] == 1) {
        pf += pe;
      } else {
        pv += pe;
        nw += width[b];
        w += static_cast<double>(width[b]) * ch[c].logEnergies[b];
      }
    }
  }
  const double target = peTarget;
  if (target - pf > pv) return;
  for (int it = 0; it < 3 && fabs(target - pv - pf) > 0.02 * target && nw > 0.0; ++it) {
    // If all free bands shared one power-domain threshold T, their PE would be w - nw * 4.35 *
    // log10(T). Solving for T at the wanted and at the present PE gives the amount to add as the
    // difference. With w 300, nw 100, pv 200 and 100 wanted, it is 2.88 - 1.70, about 1.18.
    double red = pow(10.0, (w - (target - pf)) / (4.35 * nw)) - pow(10.0, (w - pv) / (4.35 * nw));
    red = red > 0.0 ? red : 0.0;
    pv = 0.0;
    nw = 0.0;
    w = 0.0;
    for (int c = 0; c < channelCount; ++c) {
      const int32_t* width = ics[c].bandWidths;
      for (int b = 0; b < count[c]; ++b) {
        if (flag[c][b] == 1) continue;
        changed[c][b] = true;
        tR[c][b] += red;
        // A band reaching its cap stops there, and its remaining PE moves to the fixed share for
        // the next round.
        if (flag[c][b] != 2 && tR[c][b] > eR[c][b]) {
          tR[c][b] = eR[c][b];
          flag[c][b] = 1;
        }
        if (tR[c][b] < 0.0) tR[c][b] = 0.0;
        const float v = tR[c][b] > 0.0 ? static_cast<float>(4.35 * log10(tR[c][b])) : -1e8f;
        const float le = ch[c].logEnergies[b];
        if (le > v) {
          const float pe = static_cast<float>(width[b]) * (le - v);
          ch[c].bandPe[b] = pe;
          if (flag[c][b] == 1) {
            pf += pe;
          } else {
            pv += pe;
            nw += width[b];
            w += static_cast<double>(width[b]) * le;
          }
        } else {
          // -1 marks a band without PE; the drop stage below passes over it.
          ch[c].bandPe[b] = -1.0f;
        }
      }
    }
  }
  // Untouched bands keep their thresholds; a raised one never falls below
  // its old value through the power's rounding.
  for (int c = 0; c < channelCount; ++c) {
    for (int b = 0; b < count[c]; ++b) {
      if (!changed[c][b]) continue;
      const float t = static_cast<float>(pow(tR[c][b], 4.35));
      if (t > ch[c].thresholds[b]) ch[c].thresholds[b] = t;
    }
  }
  double total = pf + pv;
  if (!(total > 1.4 * target)) return;
  // Band dropping, from the top band down, at four rising energy levels.
  float emin = 0.0f;
  double esum = 0.0;
  int nb = 0;
  for (int c = 0; c < channelCount; ++c) {
    for (int b = 0; b < count[c]; ++b) {
      const float e = ch[c].energies[b];
      if (nb == 0 || e < emin) emin = e;
      esum += e;
      ++nb;
    }
  }
  if (nb == 0) return;
  emin = emin > 1.0f ? emin : 1.0f;
  double eavg = esum / nb;
  eavg = eavg > 1.0 ? eavg : 1.0;
  for (int k = 1; k <= 4 && total > 1.4 * target; ++k) {
    // The levels rise geometrically from the smallest energy to the mean: 1 and 10000 give 10,
    // 100, 1000 and 10000. The weakest bands thus go first.
    const double level = emin * pow(eavg / emin, k / 4.0);
    int cursor[2];
    bool live[2];
    for (int c = 0; c < channelCount; ++c) {
      cursor[c] = count[c] - 1;
      live[c] = count[c] > 0;
    }
    bool dropped = true;
    while (total > 1.4 * target && dropped) {
      dropped = false;
      // The channels take turns, one band each. The total is tested only between rounds, so the
      // second channel may still lose a band after the goal is met.
      for (int c = 0; c < channelCount; ++c) {
        if (!live[c]) continue;
        const int groups = ics[c].numWindowGroups;
        const int bands = ics[c].maxSfb;
        int at = cursor[c];
        // With two groups of three bands the walk visits 5, 2, 4, 1, 3, 0 and then ends the
        // channel's turn for this level.
        for (;;) {
          if (at < 0) {
            live[c] = false;
            break;
          }
          const float e = ch[c].energies[at];
          if (e <= level && !(ch[c].bandPe[at] < 0.0f)) break;
          // The same band of the previous group; from the first group the
          // previous band of the last group.
          const int g = at / bands;
          const int b = at % bands;
          at = g > 0 ? at - bands : (b > 0 ? (groups - 1) * bands + b - 1 : -1);
        }
        if (!live[c]) continue;
        cursor[c] = at;
        // Ten times the energy fails the energy test in findScaleFactors, so the band is quantised
        // to nothing. A band of zero energy gets threshold 0, which that test rejects too.
        ch[c].thresholds[at] = 10.0f * ch[c].energies[at];
        total -= ch[c].bandPe[at];
        ch[c].bandPe[at] = -1.0f;
        dropped = true;
      }
    }
  }
}

}  // extern "C"
