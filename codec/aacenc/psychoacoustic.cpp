#include "codec/aacenc/psychoacoustic.h"

#include <math.h>
#include <stddef.h>
#include <string.h>

#include <smmintrin.h>

#include "codec/aacenc/aacenc_core.h"

namespace {

constexpr int kRateCount = 12;
constexpr int kLongFftOrder = 11;
constexpr int kShortFftOrder = 8;

// Short-window energy above about 1e6 is needed before a jump in block
// energy counts as an attack.
constexpr float kMinAttackEnergy = 1e6f;
constexpr int kAttack = 2;

// Caps of the band thresholds.
constexpr float kBandCap = 1e9f;
constexpr int kLastCappedLongBand = 10;
constexpr int kLastCappedShortBand = 1;
constexpr float kAttackWindowCap = 100000.0f;

float floatOfBits(uint32_t bits) {
  float f;
  memcpy(&f, &bits, sizeof f);
  return f;
}

// The fixed signal-to-mask offset, 10^-2.9, as the float 0x3AA501AD.
float snrOffset() { return floatOfBits(0x3AA501ADu); }

// S[r][c] = sprdngf(b[c], b[r]) and rnorm[r] = 1 / sum_c S[r][c], the sum
// in column order in single precision.
void buildSpreading(const PsyPartitionTable* t, float* s, float* rnorm) {
  const int p = t->P;
  for (int r = 0; r < p; ++r) {
    float sum = 0.0f;
    for (int c = 0; c < p; ++c) {
      const float v = sprdngf(t->bval[c], t->bval[r]);
      s[r * p + c] = v;
      sum += v;
    }
    rnorm[r] = 1.0f / sum;
  }
}

// The spread energies of one window into g: line energies of spec (lines
// from bandwidthLine on zeroed first), partition sums, one spreading row
// per partition.
void spreadEnergies(float* spec, int lines, int bandwidthLine, const PsyPartitionTable* t, const float* s, float* g) {
  alignas(16) float energy[1024];
  alignas(16) float e[72];
  const int p = t->P;
  if (bandwidthLine < lines) nrxsZero_32f(spec + bandwidthLine, lines - bandwidthLine);
  nrxsSqr_32f(spec, energy, lines);
  for (int q = 0; q < p; ++q) {
    nrxsSum_32f(energy + t->w_low[q], t->w_high[q] - t->w_low[q] + 1, &e[q], nrxAlgorithmDefault);
  }
  for (int q = 0; q < p; ++q) nrxsDotProd_32f(e, s + q * p, p, &g[q]);
}

// Each maximum and minimum below gives its second operand unless the first
// lies strictly beyond it, as maxps and minps do.
inline float maxOf(float a, float b) { return a > b ? a : b; }
inline float minOf(float a, float b) { return a < b ? a : b; }

// Partitions from..to-1 of thresholdsFromSpread, four at a time while they
// last; kFloorReference says whether the reference takes the floor too.
template <bool kFloorReference>
void thresholdRange(const float* g, const float* rnorm, const float* qsthr, int from, int to, bool replace, float* nb,
                    float* r) {
  const __m128 offset = _mm_set1_ps(snrOffset());
  const __m128 hundredth = _mm_set1_ps(0.01f);
  const __m128 two = _mm_set1_ps(2.0f);
  int q = from;
  for (; q + 4 <= to; q += 4) {
    const __m128 n = _mm_mul_ps(_mm_mul_ps(_mm_loadu_ps(g + q), offset), _mm_loadu_ps(rnorm + q));
    __m128 ref = n;
    if (!replace) {
      const __m128 old = _mm_loadu_ps(r + q);
      ref = _mm_min_ps(_mm_max_ps(n, _mm_mul_ps(old, hundredth)), _mm_mul_ps(old, two));
    }
    const __m128 quiet = _mm_loadu_ps(qsthr + q);
    if (kFloorReference) ref = _mm_max_ps(quiet, ref);
    _mm_storeu_ps(r + q, ref);
    _mm_storeu_ps(nb + q, _mm_max_ps(quiet, n));
  }
  for (; q < to; ++q) {
    const float n = g[q] * snrOffset() * rnorm[q];
    float ref = replace ? n : minOf(maxOf(n, r[q] * 0.01f), r[q] * 2.0f);
    if (kFloorReference) ref = maxOf(qsthr[q], ref);
    r[q] = ref;
    nb[q] = maxOf(qsthr[q], n);
  }
}

// From the spread energies g of a window, in one pass over its partitions:
// nb = g x 0.0012589 x rnorm; the pre-echo control of the reference r,
// r = nb when replace, else r = min(2 r, max(0.01 r, nb)); then the
// threshold in quiet as a floor of nb for every partition and of r for the
// first p / 2.
void thresholdsFromSpread(const float* g, const float* rnorm, const float* qsthr, int p, bool replace, float* nb,
                          float* r) {
  thresholdRange<true>(g, rnorm, qsthr, 0, p / 2, replace, nb, r);
  thresholdRange<false>(g, rnorm, qsthr, p / 2, p, replace, nb, r);
}

// The threshold of one band from the partition thresholds r.
inline float bandThreshold(const PsyBandMapRecord& m, const float* r) {
  float t = m.firstWeight * r[m.first] + m.lastWeight * r[m.last];
  for (int q = m.first + 1; q < m.last; ++q) t += r[q];
  return t;
}

}  // namespace

extern "C" float sprdngf(float b1, float b2) {
  const float d = b2 - b1;
  const float x = b2 >= b1 ? 3.0f * d : 1.5f * d;
  const float v = x - 0.5f;
  const float w = v * v - 2.0f * v;
  const float z = w < 0.0f ? 8.0f * w : 0.0f;
  const float a = x + 0.474f;
  const float root = static_cast<float>(sqrt(static_cast<double>(1.0f + a * a)));
  const float y = 15.811389f + 7.5f * a - 17.5f * root;
  if (y < -100.0f) return 0.0f;
  return static_cast<float>(pow(10.0, static_cast<double>((z + y) / 10.0f)));
}

namespace {

struct FftSizes {
  int longContext = 0, longInit = 0, longWork = 0;
  int shortContext = 0, shortInit = 0, shortWork = 0;
  int work() const { return longWork > shortWork ? longWork : shortWork; }
  int init() const { return longInit > shortInit ? longInit : shortInit; }
  int total() const { return longContext + shortContext + work() + init(); }
};

bool fftSizes(FftSizes* z) {
  return nrxsFFTGetSize_R_32f(kLongFftOrder, nrxFftNoScale, nrxAlgorithmSpeed, &z->longContext, &z->longInit,
                              &z->longWork) == nrxStatusOk &&
         nrxsFFTGetSize_R_32f(kShortFftOrder, nrxFftNoScale, nrxAlgorithmSpeed, &z->shortContext, &z->shortInit,
                              &z->shortWork) == nrxStatusOk;
}

}  // namespace

extern "C" int InitPsychoacousticFfts(PsyCommonRecord* com, void* pMem) {
  FftSizes z;
  if (!fftSizes(&z)) return aacencStatusPrimitiveFailed;
  // A null pMem stays null so that the FFT's own checks refuse it.
  uint8_t* const base = static_cast<uint8_t*>(pMem);
  uint8_t* const shortAt = base == nullptr ? nullptr : base + z.longContext;
  uint8_t* const workAt = base == nullptr ? nullptr : shortAt + z.shortContext;
  uint8_t* const initAt = base == nullptr ? nullptr : workAt + z.work();
  if (nrxsFFTInit_R_32f(&com->fftLong, kLongFftOrder, nrxFftNoScale, nrxAlgorithmSpeed, base, initAt) !=
          nrxStatusOk ||
      nrxsFFTInit_R_32f(&com->fftShort, kShortFftOrder, nrxFftNoScale, nrxAlgorithmSpeed, shortAt, initAt) !=
          nrxStatusOk) {
    return aacencStatusPrimitiveFailed;
  }
  com->fftWork = workAt;
  return aacencStatusOk;
}

extern "C" int InitPsychoacousticCom(PsyCommonRecord* com, void* pMem, int sfIndex, int nsMode, int* pSize) {
  if (sfIndex < 0 || sfIndex >= kRateCount) return aacencStatusBadParam;
  FftSizes z;
  if (!fftSizes(&z)) return aacencStatusPrimitiveFailed;
  if (pSize != nullptr) *pSize = z.total();
  if (com == nullptr) return aacencStatusOk;

  nrxsZero_8u(reinterpret_cast<uint8_t*>(com), static_cast<int>(sizeof(PsyCommonRecord)));
  com->longFrameLength = 1024;
  com->shortFrameLength = 128;
  com->currentLongBuffer = 1;
  com->previousLongBuffer = 0;
  com->longBandMap = aacenc_p2sb_l[sfIndex];
  com->shortBandMap = aacenc_p2sb_s[sfIndex];
  com->longBandOffsets = sfb_tables[sfIndex].longOffsets;
  com->shortBandOffsets = sfb_tables[sfIndex].shortOffsets;
  com->longPartitions = &psy_partition_tables_long[sfIndex];
  com->shortPartitions = &psy_partition_tables_short[sfIndex];
  com->nsMode = nsMode;
  buildSpreading(com->longPartitions, com->spreadLong, com->rnormLong);
  buildSpreading(com->shortPartitions, com->spreadShort, com->rnormShort);
  return InitPsychoacousticFfts(com, pMem);
}

extern "C" int InitPsychoacoustic(const PsyCommonRecord* com, PsyChannelRecord* ch) {
  nrxsZero_8u(reinterpret_cast<uint8_t*>(ch), static_cast<int>(sizeof(PsyChannelRecord)));
  ch->windowSequence = aacencOnlyLong;
  ch->pePerBit = 0.35f;
  ch->smoothedSfBits = 100.0f;
  ch->peTargetFactor = 1.0f;
  nrxsSet_32f(1.0f, ch->spectrum, 1024);
  nrxsSet_32f(1.0f, ch->msSpectrum, 1024);
  const PsyPartitionTable* longRow = com->longPartitions;
  nrxsCopy_32f(longRow->qsthr, ch->longThreshold[0], longRow->P);
  nrxsCopy_32f(longRow->qsthr, ch->longThreshold[1], longRow->P);

  // A first-order high-pass, b0 b1 a0 a1, kept bit for bit.
  static const uint32_t kTapBits[4] = {0x3EDE4196u, 0xBEDE4196u, 0x3F800000u, 0x3E06F9AAu};
  float taps[4];
  for (int k = 0; k < 4; ++k) taps[k] = floatOfBits(kTapBits[k]);
  int size = 0;
  const nrxStatus sizeStatus = nrxsIIRGetStateSize_32f(1, &size);
  if (sizeStatus != nrxStatusOk) return sizeStatus;
  // The allocation is not checked here: a null block is refused by the
  // filter's Init, whose status is the result.
  ch->filterMemory = nrxMalloc(size);
  return nrxsIIRInit_32f(&ch->hpFilter, taps, 1, nullptr, static_cast<uint8_t*>(ch->filterMemory));
}

extern "C" void psy_detect_attack(PsyChannelRecord* ch, PsyCommonRecord* com, int i) {
  ch->currentAttackBlock = ch->nextAttackBlock;
  const float* const b = com->input[i][1];
  const float* const n = com->input[i][2];
  alignas(16) float filtered[128];
  float e[8];
  for (int k = 0; k < 8; ++k) {
    const int start = 576 + 128 * k;  // in B followed by N
    if (k == 3) {
      nrxsIIR_32f(b + 960, filtered, 64, ch->hpFilter);
      nrxsIIR_32f(n, filtered + 64, 64, ch->hpFilter);
    } else {
      nrxsIIR_32f(start < 1024 ? b + start : n + (start - 1024), filtered, 128, ch->hpFilter);
    }
    nrxsDotProd_32f(filtered, filtered, 128, &e[k]);
  }

  ch->nextAttackBlock = -1;
  bool found = false;
  float m = 0.0f;
  float s = ch->smoothedEnergy;
  for (int k = 0; k < 8; ++k) {
    if (e[k] > com->attackRatio * s) {
      ch->nextAttackBlock = k;
      found = true;
    }
    if (e[k] > m) m = e[k];
    s = 0.7f * s + 0.3f * e[k];
  }
  ch->smoothedEnergy = s;
  ch->attackFlag = found && m >= kMinAttackEnergy ? kAttack : 0;
}

extern "C" void psy_long_window(PsyChannelRecord* ch, PsyCommonRecord* com, int i) {
  const PsyPartitionTable* t = com->longPartitions;
  const int p = t->P;
  float* const nb = ch->longThreshold[com->currentLongBuffer];
  float* const r = ch->longThreshold[com->previousLongBuffer];
  alignas(16) float g[72];
  spreadEnergies(ch->spectrum, 1024, com->longBandwidthLine, t, com->spreadLong, g);
  thresholdsFromSpread(g, com->rnormLong, t->qsthr, p, ch->windowSequence == aacencLongStop, nb, r);

  float* const out = com->bandThreshold + 128 * i;
  for (int s = 0; s < com->numLongSfb; ++s) {
    float v = bandThreshold(com->longBandMap[s], r);
    if (v > kBandCap && s <= kLastCappedLongBand) v = kBandCap;
    out[s] = v;
  }
}

extern "C" void psy_short_window(PsyChannelRecord* ch, PsyCommonRecord* com, int i, int prevWindowSequence) {
  const PsyPartitionTable* t = com->shortPartitions;
  const int p = t->P;
  float* const out = com->bandThreshold + 128 * i;
  for (int w = 0; w < 8; ++w) {
    float* const nb = ch->shortThreshold[w];
    float* const r = ch->shortThreshold[w == 0 ? 7 : w - 1];
    alignas(16) float g[48];
    spreadEnergies(ch->spectrum + 128 * w, 128, com->shortBandwidthLine, t, com->spreadShort, g);
    thresholdsFromSpread(g, com->rnormShort, t->qsthr, p, w == 0 && prevWindowSequence == aacencLongStart, nb, r);

    const bool attackWindow = w == ch->currentAttackBlock;
    for (int s = 0; s < com->numShortSfb; ++s) {
      float v = bandThreshold(com->shortBandMap[s], r);
      if (attackWindow) {
        v = 0.01f * v;
        if (v > kAttackWindowCap) v = kAttackWindowCap;
      } else if (v > kBandCap && s <= kLastCappedShortBand) {
        v = kBandCap;
      }
      out[16 * w + s] = v;
    }
  }
}

extern "C" void Psychoacoustic(PsyChannelRecord** chs, PsyCommonRecord* com, float** pSpecOut, int* pWindowShapeOut,
                               const int* pPrevWindowShape, int stereoMode, int channelCount) {
  for (int i = 0; i < channelCount; ++i) psy_detect_attack(chs[i], com, i);

  // Outside stereo mode 1 an attack in one channel of a pair switches both.
  if (channelCount == 2 && stereoMode != 1 && chs[0]->attackFlag != chs[1]->attackFlag) {
    chs[0]->attackFlag = kAttack;
    chs[1]->attackFlag = kAttack;
  }

  int oldSequence[2] = {0, 0};
  for (int i = 0; i < channelCount; ++i) {
    PsyChannelRecord* ch = chs[i];
    const int old = ch->windowSequence;
    oldSequence[i] = old;
    if (old == aacencLongStart || old == aacencEightShort) {
      ch->windowSequence = ch->prevAttackFlag != 0 || ch->attackFlag != 0 ? aacencEightShort : aacencLongStop;
    } else {
      ch->windowSequence = ch->attackFlag == kAttack ? aacencLongStart : aacencOnlyLong;
    }
    ch->prevAttackFlag = ch->attackFlag;
  }

  for (int i = 0; i < channelCount; ++i) {
    PsyChannelRecord* ch = chs[i];
    const int seq = ch->windowSequence;
    const int shape = seq == aacencOnlyLong || seq == aacencLongStop ? 1 : 0;
    pWindowShapeOut[i] = shape;
    FilterbankEnc(com->filterbank, com->input[i][0], com->input[i][1], seq, shape, pPrevWindowShape[i],
                  ch->spectrum, 0);
    pSpecOut[i] = ch->spectrum;
  }

  for (int i = 0; i < channelCount; ++i) {
    if (chs[i]->windowSequence == aacencEightShort) {
      psy_short_window(chs[i], com, i, oldSequence[i]);
    } else {
      psy_long_window(chs[i], com, i);
    }
  }
}
