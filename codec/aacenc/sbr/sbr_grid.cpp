/*
 * Works out, per channel and frame, how the time slots are divided into envelopes and noise
 * floors. The detector turns band energies into a transient position and flag, and the splitter
 * compares the energy of the two halves of a frame. The generator picks a frame class from the
 * transient flag and the class before it, and uses the split argument only when that class is
 * FIXFIX. For the other classes it fills in the coded fields, from which deriveBorders computes
 * absolute borders. Thresholds, accumulator, previous low-band energy and follow borders carry
 * over between calls, so frames must be processed in order, with separate state for each channel.
 */
#include "codec/aacenc/sbr/sbr_grid.h"

#include <nrx.h>
#include <smmintrin.h>

#include <cmath>
#include <cstring>

namespace {

const float kThresholdFloor = 128000.0f;
const float kTransientLevel = 203.125f;

// Constant FIXFIX grids with one and two envelopes.
SbrFrameGrid fixFixGrid(int32_t numEnv) {
  SbrFrameGrid g;
  std::memset(&g, 0, sizeof g);
  g.frameClass = sbrFixFix;
  g.numEnv = numEnv;
  g.numNoiseEnv = numEnv;
  if (numEnv == 1) {
    g.envBorders[0] = 0;
    g.envBorders[1] = 16;
    g.freqRes[0] = 1;
    g.noiseBorders[0] = 0;
    g.noiseBorders[1] = 16;
  } else {
    g.envBorders[0] = 0;
    g.envBorders[1] = 8;
    g.envBorders[2] = 16;
    g.freqRes[0] = 1;
    g.freqRes[1] = 1;
    g.noiseBorders[0] = 0;
    g.noiseBorders[1] = 8;
    g.noiseBorders[2] = 16;
  }
  return g;
}
const SbrFrameGrid kFixFixOne = fixFixGrid(1);
const SbrFrameGrid kFixFixTwo = fixFixGrid(2);

// A border vector with its frequency resolutions.
struct Borders {
  int32_t* bord;
  int32_t* freq;
  int32_t* n;

  void insert(int32_t at, int32_t b, int32_t f) {
    for (int32_t i = *n; i > at; --i) {
      bord[i] = bord[i - 1];
      freq[i] = freq[i - 1];
    }
    bord[at] = b;
    freq[at] = f;
    ++*n;
  }
  void erase(int32_t at) {
    for (int32_t i = at; i + 1 < *n; ++i) {
      bord[i] = bord[i + 1];
      freq[i] = freq[i + 1];
    }
    --*n;
  }
};

// Spacing and count of the fill borders of a gap g with limit L.
void fillSpacing(int32_t g, int32_t limit, int32_t* spacing, int32_t* count) {
  int32_t k = 2;
  int32_t s = 0;
  for (;; ++k) {
    s = 2 * static_cast<int32_t>(std::floor(static_cast<float>(g / k) * 0.5f));
    if (s > limit) s = limit;
    // A gap never exceeds 22 time slots, so k stays small; the bound only
    // guards the loop.
    if (g - (k - 1) * s <= 12 || k > 32) break;
  }
  *spacing = s;
  *count = k - 1;
}

// Fill borders before the border at index `at`, which is b.
void fillBefore(Borders& v, int32_t at, int32_t gap, int32_t limit) {
  int32_t s, count;
  fillSpacing(gap, limit, &s, &count);
  const int32_t b = v.bord[at];
  for (int32_t m = count; m >= 1; --m) v.insert(at + (count - m), b - m * s, 1);
}

// Fill borders after the last one; returns how many.
int32_t fillAfter(Borders& v, int32_t gap, int32_t limit) {
  int32_t s, count;
  fillSpacing(gap, limit, &s, &count);
  const int32_t b = v.bord[*v.n - 1];
  for (int32_t m = 1; m <= count; ++m) v.insert(*v.n, b + m * s, 1);
  return count;
}

// Rebuilds absolute borders from the coded fields, so frameClass, the border and resolution fields
// and pointer must be set first. The envelope count is one more than the number of relative
// borders.
void deriveBorders(SbrFrameGrid* g) {
  if (g->frameClass == sbrFixVar) {
    g->numEnv = g->numRel + 1;
    g->envBorders[0] = 0;
    g->envBorders[g->numEnv] = g->absBord;
    for (int32_t m = 1; m <= g->numRel; ++m) {
      // Relative borders are stored from the closing border backwards. With absBord 19 and relBord
      // 4, 2, 6 this yields 15, 13, 7, and the envelope borders are 0, 7, 13, 15, 19.
      g->envBorders[g->numEnv - m] = g->envBorders[g->numEnv - m + 1] - g->relBord[m - 1];
    }
    for (int32_t e = 0; e < g->numEnv; ++e) g->freqRes[e] = g->freqResVec[g->numRel - e];
    // The pointer counts back from the closing border, which is 1. With numRel 3 and pointer 3,
    // tranEnv is 2, the envelope starting at the third border.
    g->tranEnv = g->pointer > 0 ? g->numRel + 2 - g->pointer : 0;
  } else if (g->frameClass == sbrVarFix) {
    g->numEnv = g->numRel + 1;
    g->envBorders[0] = g->absBord;
    for (int32_t e = 0; e < g->numRel; ++e) g->envBorders[e + 1] = g->envBorders[e] + g->relBord[e];
    g->envBorders[g->numEnv] = 16;
    for (int32_t e = 0; e < g->numEnv; ++e) g->freqRes[e] = g->freqResVec[e];
    g->tranEnv = g->pointer > 1 ? g->pointer - 1 : 0;
  } else {
    g->numEnv = g->numRel0 + g->numRel1 + 1;
    g->envBorders[0] = g->absBord0;
    for (int32_t e = 0; e < g->numRel0; ++e) g->envBorders[e + 1] = g->envBorders[e] + g->relBord0[e];
    g->envBorders[g->numEnv] = g->absBord1;
    for (int32_t m = 1; m <= g->numRel1; ++m) {
      g->envBorders[g->numEnv - m] = g->envBorders[g->numEnv - m + 1] - g->relBord1[m - 1];
    }
    for (int32_t e = 0; e < g->numEnv; ++e) g->freqRes[e] = g->freqResVecVV[e];
    g->tranEnv = g->pointer > 0 ? g->numRel0 + g->numRel1 + 2 - g->pointer : 0;
  }
  if (g->numEnv == 1) {
    g->numNoiseEnv = 1;
    g->noiseBorders[0] = g->envBorders[0];
    g->noiseBorders[1] = g->envBorders[1];
  } else {
    g->numNoiseEnv = 2;
    g->noiseBorders[0] = g->envBorders[0];
    // Two noise floors meet at the transient envelope when the pointer marks a border before the
    // closing one. Otherwise they meet at the start of the last envelope.
    g->noiseBorders[1] = g->pointer > 1 ? g->envBorders[g->tranEnv] : g->envBorders[g->numEnv - 1];
    g->noiseBorders[2] = g->envBorders[g->numEnv];
  }
}

}  // namespace

extern "C" {

// Adds one band's energy rises to transAcc, so the result over several bands is a sum. The
// threshold is updated first and the new value is already used for this row.
void sbrencTransientThreshold(const float* bandRow, float* threshold, float* transAcc) {
  float sd = 0.0f;
  nrxsStdDev_32f(bandRow + 16, 48, &sd, nrxAlgorithmSpeed);
  const float t = 0.66f * *threshold + 0.34f * sd;
  float thr, inv;
  if (t < kThresholdFloor) {
    thr = kThresholdFloor;
    // Equals 1 / 128000, the reciprocal of the floor, so both branches leave inv as 1 / thr.
    inv = 7.8125e-6f;
  } else {
    thr = t;
    inv = 1.0f / t;
  }
  *threshold = thr;
  // Entries 32 and 33 are padding.
  alignas(16) float p[36];
  for (int j = 0; j < 32; ++j) p[j] = (bandRow[2 * j] + bandRow[2 * j + 1]) * 0.5f;
  p[32] = p[33] = 0.0f;
  // The differences of each j: d[j] = p[j+1] - p[j], and the second and
  // third terms of the running sums, a[j] (even slot), b[j] (odd slot) and
  // c[j] (both). Entries 30 and 31 are padding.
  alignas(16) float d[32], a[32], b[32], c[32];
  d[7] = p[8] - p[7];
  a[7] = p[9] - p[7];
  b[7] = p[8] - p[6];
  c[7] = p[9] - p[6];
  for (int j = 8; j < 32; j += 4) {
    const __m128 p0 = _mm_load_ps(p + j), p1 = _mm_loadu_ps(p + j + 1);
    const __m128 p2 = _mm_loadu_ps(p + j + 2), pm = _mm_loadu_ps(p + j - 1);
    _mm_store_ps(d + j, _mm_sub_ps(p1, p0));
    _mm_store_ps(a + j, _mm_sub_ps(p2, p0));
    _mm_store_ps(b + j, _mm_sub_ps(p1, pm));
    _mm_store_ps(c + j, _mm_sub_ps(p2, pm));
  }
  for (int j = 30; j < 32; ++j) d[j] = a[j] = b[j] = c[j] = 0.0f;
  // Slot 2j+2 takes d, d + a, d + a + c; slot 2j+1 (j >= 8) d, d + b,
  // d + b + c. Every slot gets its three values in that order, each added
  // only above the threshold.
  {
    // Index 7 feeds only slot 16, the even slot 2j+2. Its odd slot, 15, lies in the part of the
    // accumulator carried over from the previous call. With thr = 128000, a rise of 384000 adds 2.
    float v = d[7];
    if (v > thr) transAcc[16] += v * inv - 1.0f;
    v = v + a[7];
    if (v > thr) transAcc[16] += v * inv - 1.0f;
    v = v + c[7];
    if (v > thr) transAcc[16] += v * inv - 1.0f;
  }
  const __m128 vThr = _mm_set1_ps(thr);
  const __m128 vInv = _mm_set1_ps(inv);
  const __m128 one = _mm_set1_ps(1.0f);
  // One vector holds slots 2j+1, 2j+2, 2j+3, 2j+4.
  auto slots = [&](float* at, __m128 dd, __m128 second, __m128 third) {
    __m128 acc = _mm_loadu_ps(at);
    __m128 v = dd;
    // The compare mask keeps the old sum in lanes at or below the threshold, which matches the
    // scalar if above.
    acc = _mm_blendv_ps(acc, _mm_add_ps(acc, _mm_sub_ps(_mm_mul_ps(v, vInv), one)), _mm_cmpgt_ps(v, vThr));
    v = _mm_add_ps(v, second);
    acc = _mm_blendv_ps(acc, _mm_add_ps(acc, _mm_sub_ps(_mm_mul_ps(v, vInv), one)), _mm_cmpgt_ps(v, vThr));
    v = _mm_add_ps(v, third);
    acc = _mm_blendv_ps(acc, _mm_add_ps(acc, _mm_sub_ps(_mm_mul_ps(v, vInv), one)), _mm_cmpgt_ps(v, vThr));
    _mm_storeu_ps(at, acc);
  };
  for (int j = 8; j <= 28; j += 4) {
    const __m128 vd = _mm_loadu_ps(d + j);
    const __m128 va = _mm_loadu_ps(a + j);
    const __m128 vb = _mm_loadu_ps(b + j);
    const __m128 vc = _mm_loadu_ps(c + j);
    // Interleaving b and a puts the odd-slot term and the even-slot term in alternate lanes, in
    // the order of the four consecutive slots. d and c are duplicated because both slots use them.
    slots(transAcc + 2 * j + 1, _mm_unpacklo_ps(vd, vd), _mm_unpacklo_ps(vb, va), _mm_unpacklo_ps(vc, vc));
    if (j + 2 <= 29) {
      slots(transAcc + 2 * j + 5, _mm_unpackhi_ps(vd, vd), _mm_unpackhi_ps(vb, va), _mm_unpackhi_ps(vc, vc));
    }
  }
}

void sbrencTransientDetector(const float* nrgT, float* transThreshold, float* transAcc, int32_t* tranPos,
                             int32_t* tranFlag) {
  // Slots 32 to 47 become the history at 0 to 15, and must move before the clearing below erases
  // them. The scan needs that history from slot 7 on.
  std::memmove(transAcc, transAcc + 32, 16 * sizeof(float));
  for (int i = 16; i < 48; ++i) transAcc[i] = 0.0f;
  for (int k = 0; k < 64; ++k) sbrencTransientThreshold(nrgT + 64 * k, &transThreshold[k], transAcc);
  *tranFlag = 0;
  *tranPos = 0;
  for (int i = 8; i < 40; ++i) {
    // A transient is a peak above the level that falls by more than a tenth in the next slot; the
    // first one wins. A fall seen at i = 21 gives position 6, and i = 8 to 39 maps to 0 to 15.
    if (transAcc[i - 1] > kTransientLevel && 0.9f * transAcc[i - 1] > transAcc[i]) {
      *tranPos = (i - 8) >> 1;
      *tranFlag = 1;
      break;
    }
  }
}

// Sums the absolute log ratio of the two halves over the bands, weighted by the root of each
// band's share of total, which must be positive.
int32_t sbrencDecisionSplitFrame(const float* e0, const float* e1, int32_t count, float total, float threshold) {
  float sum = 0.0f;
  for (int32_t b = 0; b < count; ++b) {
    // The offset avoids division by zero and damps changes in quiet bands: energies 0 and 8e6 give
    // a ratio of 2 and a level of about 0.69.
    const float ratio = (e1[b] + 8e6f) / (e0[b] + 8e6f);
    const float level = static_cast<float>(std::fabs(std::log(static_cast<double>(ratio))));
    const float weight = static_cast<float>(std::sqrt(static_cast<double>((e0[b] + e1[b] + 1.6e7f) / total)));
    sum += level * weight;
  }
  return sum > threshold ? 1 : 0;
}

int32_t sbrencFrameSplitter(const float* nrg, const int32_t* high, int32_t nHigh, float* splitPrevEnergy,
                            float splitThreshold) {
  float lowNrg = 0.0f;
  for (int s = 16; s < 48; ++s) {
    for (int k = 0; k < high[0]; ++k) lowNrg += nrg[64 * s + k];
  }
  float e0[64];
  float e1[64];
  float bandSum = 0.0f;
  const int32_t count = nHigh > 0 ? nHigh : 0;
  for (int32_t b = 0; b < count; ++b) {
    // The two halves' sums side by side, each in its own order.
    float a = 0.0f, c = 0.0f;
    for (int s = 0; s < 16; ++s) {
      for (int k = high[b]; k < high[b + 1]; ++k) {
        a += nrg[64 * s + k];
        c += nrg[64 * (s + 16) + k];
      }
    }
    e0[b] = a;
    e1[b] = c;
    bandSum += a + c;
  }
  // Averages the low-band energy of this call and the last, then adds the energy of the SBR bands.
  // The 2 keeps the divisor above zero for silent input.
  const float total = 0.5f * (*splitPrevEnergy + lowNrg) + (bandSum + 2.0f);
  *splitPrevEnergy = lowNrg;
  return sbrencDecisionSplitFrame(e0, e1, count, total, splitThreshold);
}

int32_t sbrencFrameGenerator(SbrChannelState* ch, int32_t split) {
  const int32_t t = ch->tranPos;
  const bool transient = ch->tranFlag != 0;
  const bool prevVar = ch->prevFrameClass == sbrFixVar || ch->prevFrameClass == sbrVarVar;
  // A previous class with a variable end forces a variable start here, as its closing border may
  // lie past slot 16. The follow vectors are read only in that case, so FIXFIX and VARFIX can
  // leave them stale.
  const int32_t cls = prevVar ? (transient ? sbrVarVar : sbrVarFix) : (transient ? sbrFixVar : sbrFixFix);
  ch->prevFrameClass = cls;
  SbrFrameGrid* g = &ch->grid;

  if (cls == sbrFixFix) {
    *g = split != 0 ? kFixFixTwo : kFixFixOne;
    return 0;
  }
  g->frameClass = cls;
  if (cls == sbrVarFix) {
    // Follow borders are already relative to this frame's start, so the first one opens the frame
    // and the rest become differences.
    g->absBord = ch->bordFollow[0];
    g->numRel = ch->nBordFollow > 1 ? ch->nBordFollow - 1 : 0;
    for (int32_t m = 0; m < g->numRel; ++m) g->relBord[m] = ch->bordFollow[m + 1] - ch->bordFollow[m];
    for (int32_t m = 0; m < ch->nFreqFollow && m < 5; ++m) g->freqResVec[m] = ch->freqFollow[m];
    g->pointer = 1;
    deriveBorders(g);
    return 0;
  }

  Borders v{ch->bordVec, ch->freqVec, &ch->nBordVec};
  // A transient starts two short low-resolution envelopes, of 2 and 4 slots, followed by a
  // high-resolution one. For t = 9 the borders are 13, 15 and 19.
  ch->bordVec[0] = t + 4;
  ch->bordVec[1] = t + 6;
  ch->bordVec[2] = t + 10;
  ch->freqVec[0] = 0;
  ch->freqVec[1] = 0;
  ch->freqVec[2] = 1;
  ch->nBordVec = 3;

  int32_t n = 0;
  if (cls == sbrFixVar) {
    // A transient border at 16 or later moves whole into the next frame.
    if (ch->bordVec[0] >= 13 && ch->bordVec[0] <= 15) fillBefore(v, 0, ch->bordVec[0], 8);
  } else {
    // Fill borders planned by the previous frame are dropped when real ones remain, since the new
    // transient sets its own layout.
    if (ch->fillFollow > 0) {
      ch->nBordFollow = ch->fillFollow;
      ch->nFreqFollow = ch->fillFollow;
    }
    n = ch->nBordFollow;
    while (n > 1 && ch->bordVec[0] - ch->bordFollow[n - 1] < 0) --n;
    // Distance from the last kept follow border to the transient. From 13 up it is filled; from 4
    // to 12 both borders stay. At 3 or less one must go: the transient's first border if only the
    // opening border is left, because the previous frame fixed that, otherwise the last follow
    // border.
    const int32_t diff = ch->bordVec[0] - ch->bordFollow[n - 1];
    int32_t take = n;
    if (diff >= 13) {
      fillBefore(v, 0, diff, 8);
    } else if (diff <= 3) {
      if (n <= 1) {
        v.erase(0);
      } else {
        take = n - 1;
      }
    }
    for (int32_t m = take - 1; m >= 0; --m) v.insert(0, ch->bordFollow[m], ch->freqFollow[m]);
  }

  const int32_t limit = t <= 3 ? 6 : (t <= 5 ? 4 : 8);
  // The vector must cover the next frame too, up to slot 32, leaving no more than 12 slots open.
  // For t = 9 the rest is 13, which adds a border at 25.
  const int32_t rest = 32 - ch->bordVec[ch->nBordVec - 1];
  int32_t fillCount = 0;
  if (rest < 1) {
    --ch->nBordVec;
  } else if (rest >= 13) {
    fillCount = fillAfter(v, rest, limit);
  }
  ch->nFreqVec = ch->nBordVec;

  int32_t i = 0;
  // Finds i, the first border at 16 or later, which closes this frame. Borders 7, 13, 15, 19, 25
  // give i = 3.
  if (ch->bordVec[0] < 16) {
    i = 1;
    while (i < ch->nBordVec && ch->bordVec[i] <= 15) ++i;
  }
  int32_t j = -1;
  if (ch->bordVec[0] >= t + 4) {
    j = 0;
  } else {
    for (int32_t x = 1; x < ch->nBordVec; ++x) {
      if (ch->bordVec[x] >= t + 4) {
        j = x;
        break;
      }
    }
  }
  // With i = 3 and the transient at j = 1 the pointer is 3. It is 0 when the transient starts
  // after the closing border.
  g->pointer = (j >= 0 && j <= i) ? i - j + 1 : 0;

  ch->nBordFollow = ch->nBordVec - i;
  ch->nFreqFollow = ch->nBordFollow;
  for (int32_t m = 0; m < ch->nBordFollow; ++m) {
    // The closing border is carried along as the next frame's opening one: 19 and 25 become 3 and
    // 9.
    ch->bordFollow[m] = ch->bordVec[i + m] - 16;
    ch->freqFollow[m] = ch->freqVec[i + m];
  }
  ch->fillFollow = ch->nBordFollow - fillCount;

  if (cls == sbrFixVar) {
    g->absBord = ch->bordVec[i];
    g->numRel = i;
    for (int32_t m = 0; m < i; ++m) {
      g->relBord[m] = ch->bordVec[i - m] - ch->bordVec[i - m - 1];
      g->freqResVec[m] = ch->freqVec[i - 1 - m];
    }
    // The envelope starting at slot 0 has no entry in the border vector, so its resolution is set
    // here.
    g->freqResVec[i] = 1;
  } else {
    g->absBord0 = ch->bordVec[0];
    g->absBord1 = ch->bordVec[i];
    g->numRel0 = n - 1;
    for (int32_t m = 0; m < g->numRel0; ++m) g->relBord0[m] = ch->bordVec[m + 1] - ch->bordVec[m];
    g->numRel1 = i - g->numRel0 - 1;
    for (int32_t m = 0; m < g->numRel1; ++m) g->relBord1[m] = ch->bordVec[i - m] - ch->bordVec[i - m - 1];
    for (int32_t m = 0; m < i; ++m) g->freqResVecVV[m] = ch->freqVec[m];
  }
  deriveBorders(g);
  return 0;
}

}  // extern "C"
