/*
 * The frame driver's decisions between the psychoacoustic results and the
 * rate loop, per channel element: mid/side coding band by band, the
 * perceptual entropy (PE) of each channel, the element's bit target from its
 * budget, reservoir and PE, each channel's share and budget, and the
 * booking of the bits written against the reservoir.
 *
 * The functions check nothing; band arrays hold `bands` entries.
 */
#ifndef QAST_CODEC_AACENC_BIT_ALLOCATION_H
#define QAST_CODEC_AACENC_BIT_ALLOCATION_H

#include <stdint.h>

#include "codec/aacenc/channel_elements.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The reservoir stays within these bounds. */
#define AACENC_RESERVOIR_LIMIT (1 << 30)

/* Mid/side decision of a pair: stereo mode 1 none, 2 every band (the lines
 * are M and S already), 3 band by band from the mid and side lines, which
 * replace the bands' lines, energies and thresholds where chosen. msUsed
 * receives each band's flag; returns ms_mask_present (0, 1 or 2). */
int aacencMsDecision(int stereoMode, int bands, const int32_t* offsets, float* specL, float* specR, const float* mid,
                     const float* side, float* energyL, float* energyR, float* thrL, float* thrR, int32_t* msUsed);

/* Band log energies and PE (-1: no PE) of a channel; returns its PE, x 1.3
 * for EIGHT_SHORT. */
float aacencChannelPe(int bands, const float* energies, const float* thresholds, const int32_t* widths,
                      int eightShort, float* logEnergies, float* bandPe);

/* 1 when both channels have the same window sequence, group count and group
 * lengths (shapes are not compared). */
int aacencCommonWindow(const IcsRecord* first, const IcsRecord* second);

/* The per-channel side share of s side bits counted by the element writer:
 * s + 3 for one channel, (s + 4) / 2 for a pair. */
int aacencSideShare(int sideBits, int channels);

/* The element target (steps 4.1 to 4.8). elementPe P, with pPeMin and
 * pPeMax adapted (not for an LFE); sideBits S = s + 3; with sbrOn the fill
 * element of sbrPayloadBits is deducted. *pRemaining receives Q. */
int aacencElementTarget(int budget, int reservoir, int maxBits, float elementPe, float* pPeMin, float* pPeMax,
                        int lfe, int anyShort, int sideBits, int sbrOn, int sbrPayloadBits, int* pRemaining);

/* A channel's share of target T, limited to 0 .. 6144 - side share. */
int aacencChannelShare(int target, float elementPe, float channelPe, int channels, int sideShare);

/* A channel's budget: the share in the plain mode; per-band, from the
 * remaining bits Q (the whole of Q for the last channel). */
int aacencChannelBudget(int perBand, int share, int remaining, float elementPe, float channelPe, int lastChannel,
                        int sideShare);

/* c = 0.9 c + 0.1 P / sum, when the positive final PE values sum above 0. */
void aacencUpdatePeTargetFactor(float* peTargetFactor, float elementPe, const float* finalPe, int channels);

/* R += B - written, held within -2^30 .. 2^30. */
void aacencBookReservoir(int32_t* reservoir, int budget, int written);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
