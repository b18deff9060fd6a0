/*
 * The SBR frequency band tables: start and stop bands, master, high, low,
 * noise-floor and limiter tables and the patches, band for band as a decoder
 * derives them from the SBR header, computed in integer and fixed-point
 * arithmetic.
 *
 * Every builder returns 0, or sbrTableError on an inconsistency; what it
 * wrote before finding one stays written. Rate index: the SBR output rate's
 * sampling-frequency index (0 = 96000 ... 8 = 16000 Hz). Band tables are
 * 64-entry arrays; a table of count N holds N + 1 borders.
 */
#ifndef QAST_CODEC_AACENC_SBR_SBR_FREQ_TABLES_H
#define QAST_CODEC_AACENC_SBR_SBR_FREQ_TABLES_H

#include <stdint.h>

#include "codec/aacenc/sbr/sbr_records.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { sbrTableError = -13 };

/* k0 from the start index (0..15), k2 from the stop index (0..13 by table,
 * 14 and 15 as 2 k0 and 3 k0 up to 64, 16 or more: *k2 as the caller set it,
 * which must lie in 1..64). Rate indices 9 to 11 are refused. */
int32_t sbrCalcMasterFreqBoundary(int32_t startFreq, int32_t stopFreq, int32_t rateIndex, int32_t* k0, int32_t* k2);

/* freqScale 0 linear, 1..3 logarithmic with 12, 10, 8 bands per octave; any
 * non-zero alterScale means 1. Zeroes master[0..63] first. */
int32_t sbrCalcMasterFreqBandTab(int32_t k0, int32_t k2, int32_t freqScale, int32_t alterScale, int32_t* master,
                                 int32_t* nMaster);
int32_t sbrCalcMasterFreqBandTabLinear(int32_t k0, int32_t k2, int32_t alterScale, int32_t* master,
                                       int32_t* nMaster);
int32_t sbrCalcMasterFreqBandTabBark(int32_t k0, int32_t k2, int32_t freqScale, int32_t alterScale, int32_t* master,
                                     int32_t* nMaster);

int32_t sbrCalcHiFreqTab(const int32_t* master, int32_t nMaster, int32_t xoverBand, int32_t* high, int32_t* nHigh);
int32_t sbrCalcLoFreqTab(const int32_t* high, int32_t nHigh, int32_t* low, int32_t* nLow);
int32_t sbrCalcNoiseTab(const int32_t* low, int32_t nLow, int32_t noiseBands, int32_t k2, int32_t kx, int32_t* noise,
                        int32_t* nNoise);

/* From tables->master and nMaster: zeroes high, low and noise, builds them
 * and returns kx and M; kx above 32 is refused before the noise table. */
int32_t sbrCalcDerivedFreqTabs(SbrFreqTables* tables, int32_t xoverBand, int32_t noiseBands, int32_t k2, int32_t* kx,
                               int32_t* M);

/* limiterBands 0..3 (0: one limiter band). */
int32_t sbrCalcLimBandTab(int32_t limiterBands, const int32_t* low, int32_t nLow, int32_t numPatches,
                          const int32_t* patchNumSubbands, int32_t* lim, int32_t* nLim);

/* The patches; the two patch arrays have room for 64 entries. *numPatches is
 * written even when there are more than five (then refused). */
int32_t sbrCalcPatchConstructTab(const int32_t* master, int32_t nMaster, int32_t M, int32_t kx, int32_t k0,
                                 int32_t rateIndex, int32_t* patchNumSubbands, int32_t* patchStartSubband,
                                 int32_t* numPatches);

/* The source subband of every QMF band (kx = master[0]): itself below kx,
 * the patch's source from kx on, -100 above the last patch. */
int32_t sbrCalcPatchConstruct_indxTab(const int32_t* master, int32_t nMaster, int32_t k0, int32_t M,
                                      int32_t rateIndex, int32_t* index);

/* numBands + 1 values of kStart (kEnd/kStart)^(i/numBands), rounded; -1
 * for numBands below 1 (nothing written). Outside 1..64 for kEnd or kStart,
 * or above 64 bands, the values after kStart are 0. */
int32_t sbrGetPowerVector(int32_t numBands, int32_t kEnd, int32_t kStart, int32_t* out);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
