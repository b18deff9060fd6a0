/*
 * Searches the long-term predictor of a frame and maintains the history it predicts from.
 * ltpEncode correlates the target with a channel's history, picks lag and gain and writes the
 * scaled prediction. ltpBufferUpdate decodes the quantised frame and shifts the result into that
 * history, so it must run in frame order, before the next frame's search.
 */
#include "codec/aacenc/ltp.h"

namespace {

constexpr int kN = 4096;
constexpr int kFrame = 1024;

// The integer part of v + 0.5 (v > 0) or v - 0.5, held to the 16-bit range.
inline float roundToSample(float v) {
  if (v > 0.0f) {
    const float w = v + 0.5f;
    // The cast truncates toward zero, so with the half added 2.5 gives 3 and -2.5 gives -3;
    // testing the limit first keeps the cast in range.
    return w >= 32767.0f ? 32767.0f : static_cast<float>(static_cast<int>(w));
  }
  const float w = v - 0.5f;
  return w > -32768.0f ? static_cast<float>(static_cast<int>(w)) : -32768.0f;
}

// The spectrum of one channel dequantised in the record's own (grouped)
// order: sign(q) |q|^(4/3) 2^((sf - 100)/4).
void dequantise(const IcsRecord* r, float* d) {
  const int lines = r->codedLines;
  const int bands = r->numWindowGroups * r->maxSfb;
  if (lines <= 0 || bands <= 0) return;
  float gains[AACENC_MAX_GROUPED_BANDS];
  nrxsPow43_16s32f(r->quantSpectrum, d, lines);
  nrxsCalcSF_16s32f(r->scaleFactor, 100, gains, bands);
  nrxsScale_32f_I(d, gains, r->bandOffsets, bands);
}

// EIGHT_SHORT: the grouped lines back into eight windows of 128; out is zero.
void ungroup(const IcsRecord* r, const int* so, const float* d, float* out) {
  int at = 0;
  int w0 = 0;
  for (int g = 0; g < r->numWindowGroups; ++g) {
    const int len = r->windowGroupLength[g];
    for (int b = 0; b < r->maxSfb; ++b) {
      const int width = so[b + 1] - so[b];
      for (int w = w0; w < w0 + len; ++w) {
        // Within each band the windows of a group lie side by side. With 3 windows in the first
        // group and bands 4 wide, d[12..15] is band 1 of window 0 and goes to out[4..7], d[16..19]
        // is window 1 and goes to out[132..135].
        if (width > 0) nrxsCopy_32f(d + at, out + 128 * w + so[b], width);
        at += width;
      }
    }
    w0 += len;
  }
}

// The circular correlation r[k] = sum over n of target[n] history[1 + (n + k)
// mod 4096], so that lag L correlates as r[2047 - L]:
// r = IFFT(H conj(X)) / 4096 with X and H the Pack spectra of the target and
// of history[1..4096].
void ltpCorrelation(const float* target, const float* history, float* r, float* spectrum,
                    const nrxsFFTContext_R_32f* fft, uint8_t* work) {
  nrxsFFTFwd_RToPack_32f(target, spectrum, fft, work);
  nrxsFFTFwd_RToPack_32f(history + 1, r, fft, work);
  nrxsMulPackConj_32f_I(r, spectrum, kN);
  nrxsFFTInv_PackToR_32f(spectrum, r, fft, work);
}

}  // namespace

extern "C" {

// Must stay in ascending order: ltpEncode stops at the first entry not below the gain.
const float ltpCoefTable[8] = {0.5708289742f, 0.6966159940f, 0.8130040169f, 0.9113039970f,
                               0.9848999977f, 1.0678939819f, 1.1946010590f, 1.3695329428f};

void ltpEncode(const float* target, const float* history, float* pred, int* pLag, int* pCoef,
               const nrxsFFTContext_R_32f* fft, uint8_t* work) {
  alignas(64) float x[kN];
  alignas(64) float r[kN];
  ltpCorrelation(target, history, r, x, fft, work);

  float energy = 0.0f;
  nrxsDotProd_32f(history + 2048, history + 2048, kFrame, &energy);
  int lag = 0;
  float c = r[2047];
  float score = c < 0.0f ? -(c * c) : c * c;
  float bestEnergy = energy;
  for (int l = 1; l < 2048; ++l) {
    const float a = history[2048 - l];
    energy += a * a;
    // One older sample enters per lag, but one leaves only from lag 1025 on; until then the
    // window's end lies in the zeros past entry 3071.
    if (l > kFrame) {
      const float b = history[4096 - l];
      energy -= b * b;
    }
    const float cl = r[2047 - l];
    // Maximises c^2 / energy without dividing: a score of 36 at energy 9 loses to 25 at energy 5,
    // as 25 * 9 = 225 exceeds 36 * 5 = 180.
    if (cl >= 0.0f && cl * cl * bestEnergy > score * energy) {
      lag = l;
      c = cl;
      score = cl * cl;
      bestEnergy = energy;
    }
  }
  if (c < 0.0f) {
    *pLag = -1;
    return;
  }

  const float g = bestEnergy > 0.0f ? c / bestEnergy : 0.0f;
  int index = 7;
  for (int i = 0; i < 8; ++i) {
    if (ltpCoefTable[i] >= g) {
      index = i;
      break;
    }
  }
  // A gain of 0.75 stops at index 2 (0.813), but 0.6966 is nearer, so index 1 is taken.
  if (index > 0 && g - ltpCoefTable[index - 1] < ltpCoefTable[index] - g) index -= 1;

  // The history's samples end at entry 3071, so lag 100 yields 1124 predicted samples and 924
  // zeros.
  const int count = lag + kFrame < 2048 ? lag + kFrame : 2048;
  nrxsMulC_32f(history + 2048 - lag, ltpCoefTable[index], pred, count);
  if (count < 2048) nrxsSet_32f(0.0f, pred + count, 2048 - count);
  *pLag = lag;
  *pCoef = index;
}

void ltpBufferUpdate(float** history, float** overlap, float** predSpec, const CpeRecord* cpe,
                     const FilterbankRecord* fb, const int* shortBandOffsets, const int* prevWindowShape,
                     int channelCount) {
  alignas(64) float d[2][kFrame];
  const IcsRecord* rec[2] = {cpe->first, channelCount > 1 ? cpe->second : nullptr};
  for (int i = 0; i < channelCount; ++i) {
    nrxsZero_32f(d[i], kFrame);
    dequantise(rec[i], d[i]);
  }

  // Mid/side is undone while both spectra are still grouped, as bandOffsets refers to that order,
  // and before each channel's own prediction is added.
  if (channelCount == 2 && cpe->msMaskPresent > 0) {
    const IcsRecord* f = rec[0];
    const int bands = f->numWindowGroups * f->maxSfb;
    for (int b = 0; b < bands; ++b) {
      if (cpe->msMaskPresent != 2 && cpe->msUsed[b] == 0) continue;
      for (int k = f->bandOffsets[b]; k < f->bandOffsets[b + 1]; ++k) {
        const float m = d[0][k];
        const float s = d[1][k];
        d[0][k] = m + s;
        d[1][k] = m - s;
      }
    }
  }

  for (int i = 0; i < channelCount; ++i) {
    const IcsRecord* r = rec[i];
    alignas(64) float spec[kFrame];
    const float* in = d[i];
    if (r->windowSequence == AACENC_EIGHT_SHORT) {
      nrxsZero_32f(spec, kFrame);
      ungroup(r, shortBandOffsets, d[i], spec);
      in = spec;
    } else {
      const int lines = r->codedLines;
      // in already points at d[i], so the in-place sum reaches the filterbank.
      if (r->predictorDataPresent != 0 && lines > 0) nrxsAdd_32f_I(predSpec[i], d[i], lines);
    }
    alignas(64) float t[kFrame];
    FilterbankDec(fb, in, overlap[i], r->windowSequence, r->windowShape, prevWindowShape[i], t, overlap[i]);

    float* hist = history[i];
    // The newer frame must move down before its place is overwritten. Only the history gets
    // rounded values; overlap[i] keeps full precision for the next synthesis.
    nrxsCopy_32f(hist + kFrame, hist, kFrame);
    for (int n = 0; n < kFrame; ++n) hist[kFrame + n] = roundToSample(t[n]);
    for (int n = 0; n < kFrame; ++n) hist[2 * kFrame + n] = roundToSample(overlap[i][n]);
  }
}

}  // extern "C"
