/*
 * The SBR time/frequency grid of a channel and frame: transient detection
 * in the band energies, the decision to split a frame without a transient
 * into two envelopes, and the grid (frame class, coded borders, derived
 * envelope and noise-floor borders, in time slots).
 */
#ifndef QAST_CODEC_AACENC_SBR_SBR_GRID_H
#define QAST_CODEC_AACENC_SBR_SBR_GRID_H

#include <stdint.h>

#include "codec/aacenc/sbr/sbr_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One band's threshold update and its contributions to the accumulator;
 * bandRow holds the band's 64 energies (nrgT row). */
void sbrencTransientThreshold(const float* bandRow, float* threshold, float* transAcc);

/* All 64 bands of nrgT; *tranPos in time slots (0..15). */
void sbrencTransientDetector(const float* nrgT, float* transThreshold, float* transAcc, int32_t* tranPos,
                             int32_t* tranFlag);

/* 1 when the frame in nrg slots 0..31 is to be split in two envelopes. */
int32_t sbrencFrameSplitter(const float* nrg, const int32_t* high, int32_t nHigh, float* splitPrevEnergy,
                            float splitThreshold);

/* The splitter's decision on given band energies of the two halves. */
int32_t sbrencDecisionSplitFrame(const float* e0, const float* e1, int32_t count, float total, float threshold);

/* Builds channel->grid from tranPos, tranFlag and the builder's state. */
int32_t sbrencFrameGenerator(SbrChannelState* channel, int32_t split);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
