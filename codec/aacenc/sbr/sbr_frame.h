/*
 * The SBR data of one element (a single channel or a channel pair) for one
 * frame: the header schedule, the QMF analysis of each channel, transient
 * detection, the grid and the estimators, leaving the coded values in the
 * channel states for the payload writer.
 */
#ifndef QAST_CODEC_AACENC_SBR_SBR_FRAME_H
#define QAST_CODEC_AACENC_SBR_SBR_FRAME_H

#include <stdint.h>

#include "codec/aacenc/sbr/sbr_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The element whose first channel is state->currentElement; its channels'
 * timeBuf hold this frame's input. Returns 0. */
int32_t sbrencGetFrame(SbrEncState* state, const SbrQmfAnalysis* qmfContext);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
