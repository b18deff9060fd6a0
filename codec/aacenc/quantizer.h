/*
 * Quantisation and the rate loop: one channel's spectrum quantised so that
 * its coded size meets a bit budget, with one global gain (plain mode) or
 * per-band scale factors shifted together (per-band mode).
 *
 * A scale-factor index s is the bitstream's scale factor (or global gain)
 * minus 100, -100 to 155. The quantiser step of s is 2^(-3s/16); a line x
 * quantises to the nearest integer to |x|^(3/4) x step - 0.0946.
 *
 * The per-frame functions check nothing: records are filled by the frame
 * driver, the band tables of the IcsRecord cover its coded lines, and the
 * per-band arrays hold num_window_groups x max_sfb entries.
 */
#ifndef QAST_CODEC_AACENC_QUANTIZER_H
#define QAST_CODEC_AACENC_QUANTIZER_H

#include <stdint.h>

#include "codec/aacenc/channel_elements.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Entry k is 2^(-3(k - 100)/16), k = 0..255. */
extern const float quantStepTable[256];

typedef struct QuantControlRecord {
  int32_t* stepMemory;
  int32_t* globalGainMemory;
  int32_t sfMin;
  int32_t sfMax;
  int32_t budget;
  int32_t channelShare;
  /* Output: spectral, section and scale-factor bits of the final trial. */
  int32_t bitsUsed;
  /* 0 plain, any other value per-band. */
  int32_t mode;
  /* Per-band mode: each band's distance below the global gain. */
  int16_t bandOffsets[AACENC_MAX_GROUPED_BANDS];
} QuantControlRecord;

/* Twelve entries: 0 spectrum, 1 thresholds, 2 minimum SNRs, 3 cell: PE per
 * bit, 4 energies, 5 log energies, 6 band PE (-1: none), 7 cell: smoothed
 * scale-factor bits, 8 cell: PE target factor, 9 output: final PE,
 * 10 the group before the attack (int32, -1 none), 11 halfBandMaxSfb. */
typedef struct QuantChannelRecord {
  float* spectrum;
  float* thresholds;
  float* minSnr;
  float* pePerBit;
  float* energies;
  float* logEnergies;
  float* bandPe;
  float* smoothedSfBits;
  float* peTargetFactor;
  float* finalPe;
  int32_t* groupBeforeAttack;
  int32_t* halfBandMaxSfb;
} QuantChannelRecord;

/* The limits of a run whose largest |x|^(3/4) is m: *pLo the smallest index
 * whose largest value is at most 8191, *pHi the first from which every
 * value is 0; both -100 for m = 0. */
void aacencScaleFactorLimits(float m, int* pLo, int* pHi);

void Quantization(QuantControlRecord* q, IcsRecord* ics, QuantChannelRecord* ch);
int main_loop(QuantControlRecord* q, IcsRecord* ics, const float* spectrum, const float* pow34, int* pSfBits);

/* Trial quantisation of one band at index *sf: the error energy; *maxQ the
 * largest quantised value. */
float aac_TrySF(const float* pow34, const float* absX, const int16_t* sf, int16_t* maxQ, int len);
/* The per-band estimate of each band (silent bands -100 and 0). */
void aac_FindSF(IcsRecord* ics, QuantChannelRecord* ch, const float* pow34, const float* absX, const int* lo,
                const int* hi, int16_t* sf, int16_t* maxQ);
/* The spread limit (the form that also lowers the maximum); zeroes the
 * pow34 values of inactive bands. */
void aac_MinMaxSF(IcsRecord* ics, float* pow34, const int* lo, int16_t* sf, int16_t* maxQ, int* pMin, int* pMax,
                  int maxDiff);
void aac_UpdateSF(IcsRecord* ics, const float* pow34, const float* absX, const int* lo, int16_t* sf,
                  int16_t* maxQ, int globalMin, float lambda, float slack);
/* ics and ch: the element's first channel, the second directly behind. */
void aac_UpdateThr(IcsRecord* ics, QuantChannelRecord* ch, float peTarget, const int* msUsed, int msOn,
                   int channelCount);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
