/*
 * The SBR analysis front end: the 2:1 down-sampler that feeds the core, the
 * 64-band complex QMF analysis of the full-rate signal, the squared
 * magnitudes in the layouts the later stages read, and the tonality of each
 * band by second-order linear prediction over each half frame.
 *
 * Nothing here allocates: the QMF context holds the FFT's memory and work
 * buffer.
 */
#ifndef QAST_CODEC_AACENC_SBR_SBR_ANALYSIS_H
#define QAST_CODEC_AACENC_SBR_SBR_ANALYSIS_H

#include <stdint.h>

#include <nrx.h>

#include "codec/aacenc/sbr/sbr_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* context null: *size only. Otherwise builds the context in *size bytes at
 * context. Returns 0, or aacencStatusPrimitiveFailed when the FFT's size
 * query or initialisation fails. */
int32_t ownAnalysisFilterInitAlloc_SBREnc_RToC_32f32fc(SbrQmfAnalysis* context, int32_t* size);

/* One QMF slot: 640 samples from src (src[639] the newest) into 64 complex
 * values. */
int32_t ownAnalysisFilter_SBREnc_RToC_32f32fc(const float* src, nrx32fc* dst, const SbrQmfAnalysis* context);

/* The modulation half of the analysis on a folded vector u[0..127]. */
int32_t ownsAnalysisFilter_SBREnc_FT_fp(const float* u, nrx32fc* dst, const nrxsFFTContext_C_32fc* spec,
                                        uint8_t* workBuffer);

/* 1024 core-rate samples: dst[i] = sum_j h[j] src[65 + 2i - j], j = 0..63;
 * reads src[2..2111]. */
int32_t sbrencResampler_v2_32f(const float* src, float* dst);

/* Moves the previous frame's energies down, adds this frame's and writes the
 * band-major copies. */
void sbrencCalcNrg(const nrx32fc* qmf, nrx32fc* qmfT, float* nrg, float* nrgT);

/* Tonality of each half of one band's 32 values and their mean energy. */
int32_t ownEstimateTNR_SBR_32f(const nrx32fc* bandRow, float* tnrFirstHalf, float* tnrSecondHalf,
                               float* meanEnergy);

/* The decimation filter's 64 taps. */
extern const float sbrDecimationTaps[64];

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
