/*
 * SBR set-up: the tuning table, the choice of tuning rows for a core rate,
 * channel count and bit rate, the reset of the SBR state from those rows,
 * and the SBR Huffman contexts.
 */
#ifndef QAST_CODEC_AACENC_SBR_SBR_SETUP_H
#define QAST_CODEC_AACENC_SBR_SBR_SETUP_H

#include <stdint.h>

#include <nrx.h>

#include "codec/aacenc/sbr/sbr_records.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Columns of a tuning row. */
enum {
  sbrTuneBitRateFrom = 0,
  sbrTuneBitRateBelow = 1,
  sbrTuneCoreRate = 2,
  sbrTuneStereo = 3,
  sbrTuneStartFreq = 4,
  sbrTuneStopFreq = 5,
  sbrTuneNoiseBands = 6,
  sbrTuneFreqScale = 7,
  sbrTuneNoiseOffset = 8,
  sbrTuningRows = 91,
  sbrNoRow = -100
};

/* The rows in search order: bit rates [from, below), core rate, mode (0
 * mono, 1 stereo), bs_start_freq, bs_stop_freq, bs_noise_bands,
 * bs_freq_scale, noise offset. */
extern const int32_t SBR_TUNING_TABS[91][9];

/* rows[0..2] hold -100 on entry; on success the row of each tuning slot,
 * then -100. Returns 0, aacencStatusSbrRange (rate or channel count out of
 * range) or aacencStatusSbrSetup (no row). */
int32_t sbrencCheckParams(int32_t coreRate, int32_t channels, int32_t bitRate, int32_t* rows);
int32_t sbrencGetTuningTab(int32_t coreRate, int32_t stereo, int32_t bitRate, int32_t* row);

/* Builds the header records, frequency tables and slot map of the rows and
 * prepares the channel states of elementType up to its end or first LFE
 * entry. The state's arrays must be in place and the channel states zeroed.
 * Returns 0 or aacencStatusSbrSetup. */
int32_t sbrencReset(SbrEncState* state, const int32_t* rows);

/* contexts null: *totalSize only. Otherwise contexts[0] is the start of
 * *totalSize bytes; the ten contexts are built back to back from there and
 * contexts[1..9] set. Returns 0 or the first failing VLC status. */
int32_t ownInitSBREncHuffTabs(nrxsVLCEncodeContext_32s** contexts, int32_t* totalSize);

/* The contexts, LAV and start-value width of envelope (isEnvelope 1) or
 * noise-floor data at amplitude resolution ampRes (0: 1.5 dB). */
int32_t sbrencSetEnvHuffTabs(int32_t ampRes, int16_t* lav, int32_t* startBits, nrxsVLCEncodeContext_32s** timeCtx,
                             nrxsVLCEncodeContext_32s** freqCtx, nrxsVLCEncodeContext_32s* const* huffCtx,
                             int32_t isEnvelope);

/* The code length of one value; 0 for a value the table does not hold. */
int32_t ownVLCCountBits_16s32s(int16_t value, const nrxsVLCEncodeContext_32s* context);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
