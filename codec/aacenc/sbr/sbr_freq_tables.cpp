/*
 * Derives the SBR frequency tables, all of them lists of QMF band borders, from a few header
 * parameters. The start and stop bands come first, then the master table between them, then the
 * high, low and noise tables, each cut from the one before, and last the patch and limiter tables.
 * The arithmetic is fixed point on table logarithms, so results do not depend on floating-point
 * behaviour. A table of n bands holds n + 1 borders, which is why counts stop at 63 for 64-entry
 * arrays. Several functions write outputs before they detect an error, so check the status before
 * using them.
 */
#include "codec/aacenc/sbr/sbr_freq_tables.h"

#include <nrx.h>

#include "codec/aacenc/sbr/sbr_tables.h"

namespace {

const int32_t kStartMin[12] = {7, 7, 10, 11, 12, 16, 16, 17, 24, 32, 35, 48};
const int32_t kStopMin[12] = {13, 15, 20, 21, 23, 32, 32, 35, 48, 64, 70, 96};
const int32_t kGoalSb[12] = {21, 23, 32, 43, 46, 64, 85, 93, 128, 171, 186, 256};

const int32_t kStartOffset[7][16] = {
    {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20, 24},     // rates 0, 1
    {-4, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20},     // rates 2, 3, 4
    {-6, -4, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16},     // rate 5
    {-5, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16},     // rate 6
    {-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13},     // rate 7
    {-8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7},    // rate 8
};
// Maps rateIndex to a row of kStartOffset, since several rates share one. It ends at index 8, so
// larger indices must be rejected before the lookup.
const int32_t kStartRow[9] = {0, 0, 1, 1, 1, 2, 3, 4, 5};

const int32_t kStopOffset[8][14] = {
    {0, 2, 4, 6, 8, 11, 14, 18, 22, 26, 31, 37, 44, 51},  // rate 0
    {0, 2, 4, 6, 8, 11, 14, 18, 22, 26, 31, 36, 42, 49},  // rate 1
    {0, 2, 4, 6, 8, 11, 14, 17, 21, 25, 29, 34, 39, 44},  // rate 2
    {0, 2, 4, 6, 8, 11, 14, 17, 20, 24, 28, 33, 38, 43},  // rate 3
    {0, 2, 4, 6, 8, 11, 14, 17, 20, 24, 28, 32, 36, 41},  // rate 4
    {0, 2, 4, 6, 8, 10, 12, 14, 17, 20, 23, 26, 29, 32},  // rates 5, 6
    {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 20, 23, 26, 29},   // rate 7
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 14, 16},       // rate 8
};
const int32_t kStopRow[9] = {0, 1, 2, 3, 4, 5, 5, 6, 7};

// 2^31 / 2, 3, 4, 5 to the nearest integer: the Taylor series of e^x.
const int32_t kReciprocal[4] = {1073741824, 715827883, 536870912, 429496730};
// Half the bands per octave: callers round with this figure and then double, which keeps every
// band count even. One octave at freqScale 1 gives 2 * 6 = 12 bands.
const int32_t kHalfBandsPerOctave[3] = {6, 5, 4};
// 6/1.3, 5/1.3, 4/1.3 in Q14, truncated.
const int32_t kWarpedHalfBands[3] = {75618, 63015, 50412};
// 1.2, 2 and 3 limiter bands per octave, divided by 4, in Q16.
const int32_t kLimiterBands[3] = {19661, 32768, 49152};
// 0.49 / 4 in Q30.
const int32_t kLimiterMergeLimit = 131533372;

int32_t high32(int64_t v) { return static_cast<int32_t>(v >> 32); }
// Keeps the low 32 bits, so an overflowing intermediate wraps around instead of being undefined
// signed overflow.
int32_t wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }
bool inBands(int32_t k) { return k >= 1 && k <= 64; }

// A band count from a Q28 octave count times a plain factor, rounded.
int32_t roundedQ28(int64_t product) { return static_cast<int32_t>((product + (int64_t{1} << 27)) >> 28); }

// Reads n widths but writes n + 1 borders, so out needs one more entry than widths.
void cumulate(int32_t start, const int32_t* widths, int32_t n, int32_t* out) {
  out[0] = start;
  for (int32_t i = 1; i <= n; ++i) out[i] = out[i - 1] + widths[i - 1];
}

// The widths of a geometric band division from kStart to kEnd, sorted
// ascending; false when one of them is negative.
bool geometricWidths(int32_t numBands, int32_t kEnd, int32_t kStart, int32_t* widths) {
  int32_t borders[130];
  sbrGetPowerVector(numBands, kEnd, kStart, borders);
  // The widths leave here in border order. Sorting them and rejecting a negative one is done in
  // sbrCalcMasterFreqBandTabBark.
  nrxsSub_32s_Sfs(borders, borders + 1, widths, numBands, 0);
  return true;
}

bool isPatchBorder(int32_t v, const int32_t* pb, int32_t numPatches) {
  for (int32_t p = 0; p <= numPatches; ++p) {
    if (pb[p] == v) return true;
  }
  return false;
}

}  // namespace

extern "C" {

int32_t sbrCalcMasterFreqBoundary(int32_t startFreq, int32_t stopFreq, int32_t rateIndex, int32_t* k0,
                                  int32_t* k2) {
  if (rateIndex < 0 || rateIndex > 11) return sbrTableError;
  // No start-offset rows exist below 16000 Hz output.
  if (rateIndex > 8) return sbrTableError;
  if (startFreq < 0 || startFreq > 15 || stopFreq < 0) return sbrTableError;
  // For rateIndex 3 and startFreq 5 this is 11 plus entry 5 of row 1, which is 2, so k0 = 13. With
  // stopFreq 3 the stop band is 21 + 6 = 27; stopFreq 14 and 15 would give 26 and 39, twice and
  // three times k0.
  const int32_t start = kStartMin[rateIndex] + kStartOffset[kStartRow[rateIndex]][startFreq];
  *k0 = start;
  if (stopFreq < 14) {
    const int32_t v = kStopMin[rateIndex] + kStopOffset[kStopRow[rateIndex]][stopFreq];
    *k2 = v < 64 ? v : 64;
  } else if (stopFreq == 14) {
    *k2 = 2 * start < 64 ? 2 * start : 64;
  } else if (stopFreq == 15) {
    *k2 = 3 * start < 64 ? 3 * start : 64;
  }
  const int32_t stop = *k2;
  if (!inBands(start) || !inBands(stop)) return sbrTableError;
  const int32_t width = stop - start;
  if (width < 0) return sbrTableError;
  if (rateIndex <= 3 && width > 32) return sbrTableError;
  if (rateIndex == 4 && width > 35) return sbrTableError;
  if (rateIndex >= 6 && width > 48) return sbrTableError;
  return 0;
}

int32_t sbrGetPowerVector(int32_t numBands, int32_t kEnd, int32_t kStart, int32_t* out) {
  if (numBands < 1) return -1;
  int32_t acc = 0;
  // acc becomes the ratio between neighbouring borders in Q24, the numBands-th root of kEnd /
  // kStart, computed as e^d with a series up to the fifth power of d. For arguments outside these
  // ranges it stays 0, and every border after the first comes out as 0.
  if (numBands <= 64 && inBands(kEnd) && inBands(kStart)) {
    const int32_t d = (sbrLnQ28[kEnd] - sbrLnQ28[kStart]) / numBands;  // Q28
    int32_t term = d >> 4;                                             // Q24
    acc = term + (1 << 24);
    for (int32_t r : kReciprocal) {
      const int32_t t = high32(static_cast<int64_t>(term) * r);
      // Doubling makes up for the bit lost by taking the high word of a Q31 product. Q24 times Q28
      // then leaves Q20 in the high word, and the factor 16 restores Q24.
      term = wrap(static_cast<int64_t>(high32(static_cast<int64_t>(wrap(int64_t{2} * t)) * d)) * 16);
      acc = wrap(static_cast<int64_t>(acc) + term);
    }
  }
  out[0] = kStart;
  int32_t v = wrap(static_cast<int64_t>(kStart) * (1 << 24));
  // The running value v stays in Q24 and only the stored border is rounded, so rounding errors do
  // not build up along the table. From 8 to 16 in two bands the factor is about 1.414 and the
  // borders are 8, 11 and 16.
  for (int32_t i = 1; i <= numBands; ++i) {
    const int64_t p = static_cast<int64_t>(v) * acc;
    v = wrap(static_cast<int64_t>(high32(p)) * 256);
    out[i] = wrap(static_cast<int64_t>(v) + (1 << 23)) >> 24;
  }
  return 0;
}

int32_t sbrCalcMasterFreqBandTabLinear(int32_t k0, int32_t k2, int32_t alterScale, int32_t* master,
                                       int32_t* nMaster) {
  nrxsZero_8u(reinterpret_cast<uint8_t*>(master), 64 * static_cast<int>(sizeof(int32_t)));
  if (!inBands(k0) || !inBands(k2)) return sbrTableError;
  int32_t dk;
  int32_t numBands;
  if (alterScale == 0) {
    dk = 1;
    numBands = 2 * ((k2 - k0) >> 1);
  } else {
    dk = 2;
    numBands = 2 * ((k2 - k0 + 2) >> 2);
  }
  if (numBands <= 0) return sbrTableError;
  int32_t widths[64];
  nrxsSet_32s(dk, widths, numBands);
  // The even band count rarely fits the span exactly. Missing subbands widen bands from the top
  // down, surplus ones narrow bands from the bottom up, so widths never decrease with frequency.
  // For k0 = 10 and k2 = 21, alterScale 0 gives ten bands of 1 with the last widened to 2;
  // otherwise six bands of 2 overshoot by one and the first shrinks to 1.
  int32_t diff = k2 - (k0 + numBands * dk);
  for (int32_t i = numBands - 1; diff > 0 && i >= 0; --i, --diff) widths[i] += 1;
  for (int32_t i = 0; diff < 0 && i < numBands; ++i, ++diff) widths[i] -= 1;
  cumulate(k0, widths, numBands, master);
  *nMaster = numBands;
  return 0;
}

int32_t sbrCalcMasterFreqBandTabBark(int32_t k0, int32_t k2, int32_t freqScale, int32_t alterScale, int32_t* master,
                                     int32_t* nMaster) {
  nrxsZero_8u(reinterpret_cast<uint8_t*>(master), 64 * static_cast<int>(sizeof(int32_t)));
  if (!inBands(k0) || !inBands(k2) || freqScale < 1 || freqScale > 3) return sbrTableError;
  const int32_t b = kHalfBandsPerOctave[freqScale - 1];
  // k2 / k0 > 2.2449 in exact integer arithmetic.
  const bool twoRegions = static_cast<int64_t>(k0) * 9436764 < static_cast<int64_t>(k2) * (1 << 22);
  // Above the ratio limit the range is split one octave above k0, and the upper region gets its
  // own band density. Otherwise a single region reaches up to k2.
  const int32_t k1 = twoRegions ? 2 * k0 : k2;

  const int32_t numBands0 = 2 * roundedQ28(static_cast<int64_t>(b) * (sbrLog2Q28[k1] - sbrLog2Q28[k0]));
  if (numBands0 < 0) return sbrTableError;
  int32_t vDk0[64] = {0};
  int32_t max0 = 0;
  if (numBands0 > 0) {
    if (numBands0 > 63) return sbrTableError;
    geometricWidths(numBands0, k1, k0, vDk0);
    // Rounded borders can yield widths that go up and down; sorting puts the narrow bands at the
    // low end.
    nrxsSortAscend_32s_I(vDk0, numBands0);
    int32_t min0 = 0;
    nrxsMin_32s(vDk0, numBands0, &min0);
    if (min0 < 0) return sbrTableError;
    nrxsMax_32s(vDk0, numBands0, &max0);
  }
  int32_t vk0[64];
  cumulate(k0, vDk0, numBands0, vk0);
  if (!twoRegions) {
    for (int32_t i = 0; i <= numBands0; ++i) master[i] = vk0[i];
    *nMaster = numBands0;
    return 0;
  }

  // Example with k0 = 10, k2 = 40 and freqScale 1: k1 = 20 leaves one octave here. Without
  // alterScale that is 12 bands; with it 4.6 rounds to 5, giving 10 wider ones.
  const int32_t octaves = sbrLog2Q28[k2] - sbrLog2Q28[k1];
  // The warped count is formed in 64 bits: in 32 it overflows for a few
  // combinations outside the tuning rows.
  const int32_t numBands1 =
      alterScale == 0 ? 2 * roundedQ28(static_cast<int64_t>(b) * octaves)
                      : 2 * roundedQ28(static_cast<int64_t>(octaves >> 14) * kWarpedHalfBands[freqScale - 1]);
  if (numBands1 < 1 || numBands0 + numBands1 > 63) return sbrTableError;
  int32_t vDk1[64];
  geometricWidths(numBands1, k2, k1, vDk1);
  int32_t min1 = 0;
  nrxsMin_32s(vDk1, numBands1, &min1);
  if (min1 < 0) return sbrTableError;
  // The upper region should not begin with a band narrower than the widest one below it. Width
  // moves from its widest band to its narrowest, so the sum and the end border k2 stay put. Taking
  // at most half the spread keeps the two from swapping roles: with max0 = 3, widths 2, 3, 3, 6
  // become 3, 3, 3, 5.
  if (min1 < max0) {
    nrxsSortAscend_32s_I(vDk1, numBands1);
    const int32_t spread = (vDk1[numBands1 - 1] - vDk1[0]) >> 1;
    const int32_t lift = max0 - vDk1[0];
    const int32_t change = spread < lift ? spread : lift;
    vDk1[0] += change;
    vDk1[numBands1 - 1] -= change;
  }
  // Needed on both paths: without the adjustment the widths are still unsorted, and the adjustment
  // itself can upset the order, as when 1, 1, 1, 5 turns into 3, 1, 1, 3.
  nrxsSortAscend_32s_I(vDk1, numBands1);
  int32_t vk1[64];
  cumulate(k1, vDk1, numBands1, vk1);
  for (int32_t i = 0; i <= numBands0; ++i) master[i] = vk0[i];
  // Starts at 1 because vk1[0] is k1, the border that already closes the lower region.
  for (int32_t i = 1; i <= numBands1; ++i) master[numBands0 + i] = vk1[i];
  *nMaster = numBands0 + numBands1;
  return 0;
}

int32_t sbrCalcMasterFreqBandTab(int32_t k0, int32_t k2, int32_t freqScale, int32_t alterScale, int32_t* master,
                                 int32_t* nMaster) {
  if (freqScale == 0) return sbrCalcMasterFreqBandTabLinear(k0, k2, alterScale, master, nMaster);
  return sbrCalcMasterFreqBandTabBark(k0, k2, freqScale, alterScale, master, nMaster);
}

int32_t sbrCalcHiFreqTab(const int32_t* master, int32_t nMaster, int32_t xoverBand, int32_t* high, int32_t* nHigh) {
  const int32_t n = nMaster - xoverBand;
  *nHigh = n;
  if (n < 0 || xoverBand < 0 || nMaster > 63) return sbrTableError;
  // The crossover drops the lowest xoverBand master bands; the copy includes the closing border.
  for (int32_t i = 0; i <= n; ++i) high[i] = master[xoverBand + i];
  return 0;
}

int32_t sbrCalcLoFreqTab(const int32_t* high, int32_t nHigh, int32_t* low, int32_t* nLow) {
  const int32_t n = nHigh - (nHigh >> 1);
  *nLow = n;
  low[0] = high[0];
  // Joins high bands in pairs. With an odd count the lowest band stays single: five high bands
  // give the borders high[0], high[1], high[3] and high[5], four give high[0], high[2] and
  // high[4].
  for (int32_t i = 1; i <= n; ++i) low[i] = high[2 * i - (nHigh & 1)];
  return 0;
}

int32_t sbrCalcNoiseTab(const int32_t* low, int32_t nLow, int32_t noiseBands, int32_t k2, int32_t kx, int32_t* noise,
                        int32_t* nNoise) {
  if (k2 < 0 || k2 > 64 || kx < 0 || kx > 64) return sbrTableError;
  int32_t n = roundedQ28(static_cast<int64_t>(noiseBands) * (sbrLog2Q28[k2] - sbrLog2Q28[kx]));
  if (n < 1) n = 1;
  *nNoise = n;
  if (n > 5) return sbrTableError;
  int32_t idx = 0;
  noise[0] = low[0];
  for (int32_t k = 1; k <= n; ++k) {
    // Spreads the low bands over the noise bands that remain. Seven low bands in three noise bands
    // give the indices 2, 4 and 7; the final division is by 1, so the last border meets the end of
    // the low table.
    idx += (nLow - idx) / (n + 1 - k);
    noise[k] = low[idx];
  }
  return 0;
}

int32_t sbrCalcDerivedFreqTabs(SbrFreqTables* tables, int32_t xoverBand, int32_t noiseBands, int32_t k2, int32_t* kx,
                               int32_t* M) {
  // Cleared first so that a shorter table does not keep borders from an earlier, longer one.
  nrxsZero_8u(reinterpret_cast<uint8_t*>(tables->high), static_cast<int>(sizeof tables->high));
  nrxsZero_8u(reinterpret_cast<uint8_t*>(tables->low), static_cast<int>(sizeof tables->low));
  nrxsZero_8u(reinterpret_cast<uint8_t*>(tables->noise), static_cast<int>(sizeof tables->noise));
  int32_t status = sbrCalcHiFreqTab(tables->master, tables->nMaster, xoverBand, tables->high, &tables->nHigh);
  if (status != 0) return status;
  sbrCalcLoFreqTab(tables->high, tables->nHigh, tables->low, &tables->nLow);
  *kx = tables->high[0];
  *M = tables->high[tables->nHigh] - tables->high[0];
  if (*kx > 32) return sbrTableError;
  return sbrCalcNoiseTab(tables->low, tables->nLow, noiseBands, k2, *kx, tables->noise, &tables->nNoise);
}

int32_t sbrCalcLimBandTab(int32_t limiterBands, const int32_t* low, int32_t nLow, int32_t numPatches,
                          const int32_t* patchNumSubbands, int32_t* lim, int32_t* nLim) {
  nrxsZero_8u(reinterpret_cast<uint8_t*>(lim), 64 * static_cast<int>(sizeof(int32_t)));
  if (limiterBands < 0 || limiterBands > 3) return sbrTableError;
  if (limiterBands == 0) {
    lim[0] = low[0];
    lim[1] = low[nLow];
    *nLim = 1;
    return 0;
  }
  if (numPatches < 1 || numPatches > 5 || nLow < 0 || nLow + numPatches > 64) return sbrTableError;
  int32_t pb[6];
  pb[0] = low[0];
  for (int32_t k = 1; k < numPatches; ++k) pb[k] = pb[k - 1] + patchNumSubbands[k - 1];
  // The end is taken from the low table rather than from the last patch width, because patch
  // construction may drop a narrow last patch and the widths then fall short of it.
  pb[numPatches] = low[nLow];
  for (int32_t k = 0; k <= nLow; ++k) lim[k] = low[k];
  for (int32_t k = 1; k < numPatches; ++k) lim[nLow + k] = pb[k];
  int32_t n = nLow + numPatches - 1;
  // Patch borders that coincide with low borders now stand next to their duplicates, which the
  // loop below removes.
  nrxsSortAscend_32s_I(lim, n + 1);
  const int32_t bands = kLimiterBands[limiterBands - 1];
  int32_t k = 1;
  while (k <= n) {
    if (lim[k] < 0 || lim[k] > 64 || lim[k - 1] < 0 || lim[k - 1] > 64) return sbrTableError;
    // Q14 times Q16 gives Q30, matching the limit: neighbours merge when octaves times bands per
    // octave is at most 0.49. At 2 bands per octave, borders 20 and 22 (0.275) merge, while 20 and
    // 24 (0.526) both stay.
    const int64_t octaves = static_cast<int64_t>((sbrLog2Q28[lim[k]] - sbrLog2Q28[lim[k - 1]]) >> 14) * bands;
    if (octaves > kLimiterMergeLimit) {
      ++k;
      continue;
    }
    int32_t removed;
    if (lim[k] == lim[k - 1]) {
      removed = k;
    } else if (isPatchBorder(lim[k], pb, numPatches)) {
      // Patch borders win over ordinary ones: two of them are both kept however close they lie,
      // and otherwise the ordinary border goes. The first and last borders are patch borders, so
      // the table's range survives.
      if (isPatchBorder(lim[k - 1], pb, numPatches)) {
        ++k;
        continue;
      }
      removed = k - 1;
    } else {
      removed = k;
    }
    // Deletes by overwriting with the highest border, sorting that to the end and shortening the
    // range. k stays where it is, so the new pair at this position is tested next.
    lim[removed] = low[nLow];
    nrxsSortAscend_32s_I(lim, n + 1);
    --n;
  }
  *nLim = n;
  for (int32_t i = n + 1; i < 64; ++i) lim[i] = 0;
  return 0;
}

int32_t sbrCalcPatchConstructTab(const int32_t* master, int32_t nMaster, int32_t M, int32_t kx, int32_t k0,
                                 int32_t rateIndex, int32_t* patchNumSubbands, int32_t* patchStartSubband,
                                 int32_t* numPatches) {
  if (rateIndex < 0 || rateIndex > 11 || nMaster < 0 || nMaster > 63) return sbrTableError;
  const int32_t goal = kGoalSb[rateIndex];
  int32_t k = nMaster;
  // The first patches aim at the goal border rather than the top of the range when the goal lies
  // inside it.
  if (goal < kx + M) {
    k = 0;
    while (k < nMaster && master[k] < goal) ++k;
  }
  int32_t msb = k0;
  int32_t usb = kx;
  int32_t count = 0;
  int32_t sb;
  int32_t rounds = 0;
  do {
    // Bounded: a table that never reaches kx + M is inconsistent.
    if (++rounds > 64 || count >= 64) return sbrTableError;
    int32_t j = k;
    sb = master[j];
    // odd makes the distance from source to target band, sb - k0 + odd, even. For sb = 25 and k0 =
    // 10 it is 1 and the distance 16.
    int32_t odd = (sb - 2 + k0) & 1;
    // Lowers the target border until the source range fits under k0. As long as usb is not below
    // msb, the source start stays at 1 or higher, so band 0 is not copied.
    while (sb > k0 - 1 + msb - odd) {
      if (--j < 0) return sbrTableError;
      sb = master[j];
      odd = (sb - 2 + k0) & 1;
    }
    const int32_t width = sb - usb > 0 ? sb - usb : 0;
    patchNumSubbands[count] = width;
    patchStartSubband[count] = k0 - odd - width;
    if (width > 0) {
      usb = msb = sb;
      ++count;
    } else {
      // Nothing fitted, so the next round gets a higher limit and reuses the same patch entry.
      msb = kx;
    }
    // Once within 3 subbands of the goal, the target becomes the end of the table. For k0 = 10, kx
    // = 14, M = 16 and even master borders up to 30, with a goal not below 30, the patches end at
    // 18, 26 and 30, with widths 4, 8, 4 and source starts 6, 2, 6.
    if (master[k] - sb < 3) k = nMaster;
  } while (sb != kx + M);
  // A last patch narrower than 3 subbands is dropped unless it is the only one, so the widths may
  // sum to less than M.
  if (count > 1 && patchNumSubbands[count - 1] < 3) --count;
  *numPatches = count;
  if (count > 5) return sbrTableError;
  return 0;
}

int32_t sbrCalcPatchConstruct_indxTab(const int32_t* master, int32_t nMaster, int32_t k0, int32_t M,
                                      int32_t rateIndex, int32_t* index) {
  // Sized for the 64-round bound of the patch loop, since more than 5 patches are rejected only
  // after it ends.
  int32_t numSubbands[64];
  int32_t startSubband[64];
  int32_t numPatches = 0;
  // The first border of the table passed in is taken as the crossover, so that table has to begin
  // there.
  const int32_t kx = master[0];
  const int32_t status =
      sbrCalcPatchConstructTab(master, nMaster, M, kx, k0, rateIndex, numSubbands, startSubband, &numPatches);
  if (status != 0) return status;
  // Bands that no patch reaches keep -100, and those below kx map to themselves. With the patches
  // 4, 8, 4 from starts 6, 2, 6 and kx = 14, bands 14 to 17 read from 6 to 9 and bands 18 to 25
  // from 2 to 9.
  nrxsSet_32s(-100, index, 64);
  for (int32_t i = 0; i < kx && i < 64; ++i) index[i] = i;
  int32_t base = kx;
  for (int32_t p = 0; p < numPatches; ++p) {
    for (int32_t j = 0; j < numSubbands[p] && base + j < 64; ++j) index[base + j] = startSubband[p] + j;
    base += numSubbands[p];
  }
  return 0;
}

}  // extern "C"
