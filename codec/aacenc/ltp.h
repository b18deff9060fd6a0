/*
 * Long-term prediction of the AAC-LTP object type: the lag and gain search
 * that predicts a long-window frame from what a decoder has already
 * reconstructed, and the reconstruction that keeps each channel's history
 * equal to the decoder's output.
 *
 * A channel's history holds 4128 floats: entries 0..2047 are the decoder's
 * last two output frames (older first), 2048..3071 the overlap half of the
 * last frame's inverse transform, all rounded to 16-bit integers; the rest
 * stays zero. Its overlap memory (1024 floats) is the unrounded synthesis
 * overlap.
 *
 * The functions check nothing: the FFT context is the order-12 real FFT
 * with the inverse scaled by 1/4096, and the buffers have the sizes given.
 */
#ifndef QAST_CODEC_AACENC_LTP_H
#define QAST_CODEC_AACENC_LTP_H

#include <nrx.h>

#include "codec/aacenc/channel_elements.h"
#include "codec/aacenc/filterbank.h"

#ifdef __cplusplus
extern "C" {
#endif

#define AACENC_LTP_HISTORY 4128
#define AACENC_LTP_SCRATCH 4096

/* The gains of ltp_coef 0..7. */
extern const float ltpCoefTable[8];

/* target: 4096 floats, the frame's 2048 input samples then 2048 zeros.
 * history: a channel's history (4128 floats). On return *pLag is the lag
 * (0..2047), *pCoef the ltp_coef index and pred the 2048 predicted
 * samples; or *pLag is -1 and pred and *pCoef are untouched. work: the
 * context's work buffer. */
void ltpEncode(const float* target, const float* history, float* pred, int* pLag, int* pCoef,
               const nrxsFFTContext_R_32f* fft, uint8_t* work);

/* Rebuilds the decoder's output of one quantised element (channelCount 1
 * or 2; a single channel element passes its IcsRecord as cpe->first) and
 * shifts it into the channels' histories. history, overlap and predSpec:
 * one buffer per channel; predSpec is added where predictorDataPresent is
 * set. shortBandOffsets: the short band offsets of the rate (0..128).
 * prevWindowShape[i]: channel i's window shape of the previous frame. */
void ltpBufferUpdate(float** history, float** overlap, float** predSpec, const CpeRecord* cpe,
                     const FilterbankRecord* fb, const int* shortBandOffsets, const int* prevWindowShape,
                     int channelCount);

#ifdef __cplusplus
}  // extern "C"

#endif

#endif
