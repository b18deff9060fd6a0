/*
 * The AAC encoder core's interface: its statuses, its state block and the
 * set-up functions that lay the block out.
 *
 * aacencInit works in two modes: with a null state it only reports the
 * bytes the block needs; with a block of that size it lays the block out
 * and sets every module up. Everything lives inside the block except one
 * attack-filter object per channel from nrxMalloc, which aacencClose
 * releases. The block holds absolute addresses: after it moved,
 * aacencUpdateMemMap must run before any other call.
 */
#ifndef QAST_CODEC_AACENC_AACENC_CORE_H
#define QAST_CODEC_AACENC_AACENC_CORE_H

#include <stdint.h>

#include <nrx.h>

#include "codec/aacenc/bit_buffer.h"
#include "codec/aacenc/filterbank.h"
#include "codec/aacenc/psychoacoustic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Core statuses: signed 32-bit values, 0 for success. A module set-up
 * returns aacencStatusPrimitiveFailed when a primitive's size query or
 * initialisation fails. aacencStatusSbrRange is the SBR parameter check's
 * own code for a rate or channel count out of range. */
enum {
  aacencStatusOk = 0,
  aacencStatusPrimitiveFailed = 3,
  aacencStatusNullPointer = 5,
  aacencStatusBadParam = 8,
  aacencStatusSbrRange = 9,
  aacencStatusSbrSetup = 10
};

/* Syntactic element types of the element map. */
enum { aacencElementSce = 0, aacencElementCpe = 1, aacencElementLfe = 3 };

/* One per channel. The element words (type, tag, bits used, maximum bits,
 * budget) live in the record of the element's first channel. */
typedef struct aacencElementRecord {
  int32_t elementType;
  int32_t elementInstanceTag;
  int32_t prevWindowShape;
  /* The element's bit reservoir. */
  int32_t bitsUsed;
  int32_t maxBits;
  int32_t bitBudget;
  /* The channel's rate-loop memories. */
  int32_t stepMemory;
  int32_t globalGainMemory;
} aacencElementRecord;

/* The fixed part of the state block; the variable area follows it. */
typedef struct aacencState {
  /* 1: pointer arrays of the per-channel area. */
  float** timeBuffers;
  float** ltpHistory;
  float** ltpPrediction;
  void* ltpFftSpec;
  uint8_t* ltpFftWork;
  PsyChannelRecord* psyChannels;
  /* 2, 3 */
  PsyCommonRecord psyCom;
  FilterbankRecord filterbank;
  /* 4: SBR only. */
  void* sbrState;
  void* sbrAnalysis;
  /* 5 */
  float minSnrLong[51];
  float minSnrShort[15];
  /* 6 */
  int32_t channels;
  int32_t sampleRate;
  int32_t bitrate;
  int32_t framesEncoded;
  /* Oldest, middle, newest time buffer. */
  int32_t historyIndex[3];
  int32_t sampleFrequencyIndex;
  int32_t objectType;
  int32_t auxObjectType;
  /* 7: per window sequence (ONLY_LONG, LONG_START, EIGHT_SHORT, LONG_STOP). */
  const int32_t* sfbOffsets[4];
  int32_t maxSfb[4];
  /* Where band maxSfb starts (eight times the short offset for EIGHT_SHORT). */
  int32_t maxSfbLine[4];
  int32_t bandwidthLine[4];
  int32_t lowBandMaxSfb[4];
  int32_t lowBandMaxSfbLine[4];
  int32_t lowBandLine[4];
  /* Nothing writes these after the zeroing. */
  const int32_t* unusedTableA[4];
  const int32_t* unusedTableB[4];
  int32_t halfBandMaxSfb[4];
  /* 8: the short offsets of the eight windows, 0 to 1024. */
  int32_t shortOffsets8[8 * 15 + 1];
  /* 9 */
  int32_t stereoMode;
  int32_t lfePresent;
  /* 10 */
  nrxsVLCEncodeContext_32s* huffman[12];
  void* sbrHuffman[10];
  /* 11 */
  int16_t** inputBuffers;
  aacencElementRecord* elementMap;
  aacencCrcSaveRecord* crcSaveTable;
} aacencState;

/* sampleRate is the core rate. *pSize receives the bytes the block needs
 * in both modes (0 on a parameter failure). The size query checks the
 * rate, the channel count and the object types only. */
int aacencInit(aacencState* state, int sampleRate, int channels, int bitrate, int objectType, int auxObjectType,
               int stereoMode, int nsMode, int* pSize);
/* With a null state only the size of the per-channel area; else lays it out
 * at memory (any address), builds the element map and the channels'
 * psychoacoustic records. */
int aacencSetNumChannel(int channels, aacencState* state, void* memory, int objectType, int auxObjectType,
                        int* pSize);
/* Bit budgets, bandwidth and minimum-SNR tables. */
int aacencSetBitrate(int bitrate, aacencState* state);
/* After the block was copied to state (displacement: new address minus
 * old; the old copy need not survive): adds displacement to the block's own
 * pointers and builds the primitives' contexts inside the block again in
 * place, as the set-up built them; the encoder's running state is kept as
 * it was. The attack filters outside the block are not touched. */
void aacencUpdateMemMap(aacencState* state, intptr_t displacement);
/* One frame of interleaved 16-bit PCM (1024 samples per channel, 2048 with
 * SBR) into one raw data block at out (any alignment; the bytes before it
 * in its 32-bit word are kept), ending byte-aligned after END; *pOutBytes
 * receives its length. The room behind out is not checked: 768 bytes per
 * channel hold any block of the budgets, but not every block a frame can
 * produce; with SBR each SCE and CPE adds a fill element of up to 271
 * bytes.
 * aacencStatusNullPointer for a null pcm or out, else aacencStatusOk. */
int aacencGetFrame(const short* pcm, int* pOutBytes, unsigned char* out, aacencState* state);
/* Releases each channel's attack-filter object; always 0. */
int aacencClose(aacencState* state);

struct ProgramConfig;
int aacencFillProgramConfigElement(struct ProgramConfig* pce, int elementInstanceTag, const aacencState* state);
int aacencGetCrcSaveTable(aacencCrcSaveRecord** pTable, aacencState* state);
int aacencGetSampleFrequencyIndex(int* pIndex, const aacencState* state);
int aacencGetNumEncodedFrames(int* pCount, const aacencState* state);
int aacencGetDuration(float* pSeconds, const aacencState* state);

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(aacencElementRecord) == 32, "element records are eight 32-bit words");
#endif

#endif
