/*
 * What the SBR payload carries for a channel, estimated from its analysis
 * and grid: the inverse-filtering mode of each noise band, the bands that
 * get an added sinusoid, the noise-floor levels and the envelope energies,
 * and the delta coding of envelopes and noise floors in time or frequency
 * direction, whichever costs fewer bits.
 *
 * The coded frame lags the analysis by one frame: envelope borders 0..16
 * map to QMF slots 0..32 of nrg (the previous analysis frame); the
 * inverse-filtering and noise-floor estimators read the previous frame's
 * tonality (tnrAPrev, tnrBPrev).
 */
#ifndef QAST_CODEC_AACENC_SBR_SBR_ESTIMATORS_H
#define QAST_CODEC_AACENC_SBR_SBR_ESTIMATORS_H

#include <stdint.h>

#include <nrx.h>

#include "codec/aacenc/sbr/sbr_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The inverse-filtering mode of each of the nNoise noise bands (borders in
 * noise) into modes; records and the previous regions are the channel's
 * histories. Returns 0. */
int32_t sbrencInvfEstimation(SbrInvfRecord* records, int32_t* prevRegionSbr, int32_t* prevRegionOrig,
                             const float* tnrAPrev, const float* tnrBPrev, const float* nrgSumPrev,
                             const int32_t* patchIndex, int32_t tranAtEnd, const int32_t* noise, int32_t nNoise,
                             int32_t* modes);

/* Moves rows 2 and 3 of the measures to rows 0 and 1 and fills rows 2 and
 * 3 from this frame's two half-frame tonality rows, per high-resolution
 * band. */
void sbrencSinDetection(const float* tnrA, const float* tnrB, float (*tonalRatio)[64], float (*flatOrig)[64],
                        float (*flatPatch)[64], const int32_t* patchIndex, const int32_t* high, int32_t nHigh);

/* addHarmonic, addHarmonicFlag and the detector's state of the channel
 * from its grid and tonality. Returns 0. */
int32_t sbrencSinEstimation(SbrChannelState* channel, const SbrFreqTables* tables);

/* The noise-floor values of the channel's noise envelopes into noiseData.
 * Returns 0, or -1 when the grid has neither one nor two noise envelopes. */
int32_t sbrencNoisefEstimation(SbrChannelState* channel, const int32_t* noise, int32_t nNoise, int16_t* noiseData);

/* The envelope values of every envelope of grid, envelope after envelope
 * (nLow or nHigh values by its resolution). counts {nLow, nHigh}; tables
 * {low, high}. Returns 0. */
int32_t sbrencEnvEstimation(const float* nrg, const SbrFrameGrid* grid, int16_t* envData, const int32_t* counts,
                            const int32_t* const* tables, int32_t ampRes, const int32_t* addHarmonic,
                            int32_t addHarmonicFlag);

/* Delta codes numEnv blocks of values in place (the first value of a
 * frequency-coded block the start value, then differences; a time-coded
 * block differences against prev) and records each block's direction in
 * dirs (1 time). prev is kept at high-resolution positions; resOffset maps
 * low-resolution blocks onto them. A block whose time differences leave the
 * codebook is frequency coded, and a frequency form clamps its start value
 * and differences into range, coding against what a decoder reconstructs.
 * Returns 0. */
int32_t sbrencDeltaCoding(int16_t* values, int16_t* prev, const int32_t* freqRes, const int32_t* counts, int32_t ampRes,
                          int32_t* dirs, int32_t resOffset, int32_t numEnv, int32_t sendHeader, int32_t* timeOk,
                          int32_t timeRunCount, int32_t isEnvelope, nrxsVLCEncodeContext_32s* const* huffCtx);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
