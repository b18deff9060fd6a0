/*
 * The encoder's psychoacoustic model: per channel and frame the window
 * sequence and shape (from an attack detector that looks one frame ahead),
 * the analysis filterbank with them, and an allowed distortion energy per
 * scale-factor band of the resulting spectrum.
 *
 * The model serves one channel element (one or two channels) at a time.
 * Before each call of Psychoacoustic the caller writes the common record's
 * input pointers (oldest, middle and newest 1024-sample time buffers A, B
 * and N of each channel); after each frame it toggles both long buffer
 * indices (x = (x + 1) & 1). The caller also sets the common record's
 * filterbank, band counts, bandwidth lines and attack ratio after
 * InitPsychoacousticCom.
 *
 * The per-frame functions check nothing: channelCount is 1 or 2, the input
 * pointers are valid, and the records were built by the set-up functions
 * below with a filterbank that has its forward contexts.
 */
#ifndef QAST_CODEC_AACENC_PSYCHOACOUSTIC_H
#define QAST_CODEC_AACENC_PSYCHOACOUSTIC_H

#include <stdint.h>

#include <nrx.h>

#include "codec/aacenc/aac_tables.h"
#include "codec/aacenc/filterbank.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PsyCommonRecord {
  /* Output: channel i of the element at entry 128i; long windows use
   * entries 0 .. numLongSfb - 1, short windows entry 16w + s. */
  float bandThreshold[2 * 128];
  /* S[r][c], P entries per row (P of the rate's partition row). */
  float spreadLong[72 * 72];
  float spreadShort[48 * 48];
  float rnormLong[72];
  float rnormShort[48];
  /* Per channel of the element: A (oldest), B (middle), N (newest). */
  const float* input[2][3];
  int32_t longFrameLength;
  int32_t shortFrameLength;
  int32_t currentLongBuffer;
  int32_t previousLongBuffer;
  const int32_t* longBandOffsets;
  const int32_t* shortBandOffsets;
  int32_t numLongSfb;
  int32_t numShortSfb;
  int32_t nsMode;
  const PsyPartitionTable* longPartitions;
  const PsyPartitionTable* shortPartitions;
  const PsyBandMapRecord* longBandMap;
  const PsyBandMapRecord* shortBandMap;
  /* Two real FFTs (orders 11 and 8) and their work buffer; nothing of the
   * model uses them. */
  nrxsFFTContext_R_32f* fftLong;
  nrxsFFTContext_R_32f* fftShort;
  uint8_t* fftWork;
  FilterbankRecord* filterbank;
  int32_t longBandwidthLine;
  int32_t shortBandwidthLine;
  float attackRatio;
} PsyCommonRecord;

typedef struct PsyChannelRecord {
  float spectrum[1024];
  float msSpectrum[1024];
  float longThreshold[2][80];
  float shortThreshold[8][48];
  int32_t windowSequence;
  int32_t prevAttackFlag;
  int32_t attackFlag;
  nrxsIIRContext_32f* hpFilter;
  void* filterMemory;
  float smoothedEnergy;
  float pePerBit;
  float smoothedSfBits;
  float peTargetFactor;
  float peMin;
  float peMax;
  int32_t currentAttackBlock;
  int32_t nextAttackBlock;
  /* The frame driver's side bits S of the last frame's element, counted
   * before quantisation, in the element's first channel. Nothing reads them
   * back: they let the count be held against the element as written. */
  int32_t sideBits;
} PsyChannelRecord;

/* *pSize receives the bytes of pMem needed: two real FFT contexts (orders
 * 11 and 8, no scaling), the larger work buffer and the larger
 * initialisation buffer. With a null com only that. Otherwise the record
 * is zeroed and filled for sfIndex (0..11). Returns aacencStatusOk,
 * aacencStatusBadParam for an sfIndex outside 0..11 (nothing written), or
 * aacencStatusPrimitiveFailed when an FFT size query or Init fails. */
int InitPsychoacousticCom(PsyCommonRecord* com, void* pMem, int sfIndex, int nsMode, int* pSize);

/* The FFT part of InitPsychoacousticCom: builds the two FFT contexts, their
 * work buffer and their initialisation buffer in pMem, laid out as there,
 * and sets fftLong, fftShort and fftWork; nothing else of com is touched.
 * Also rebuilds them after pMem moved. aacencStatusOk or
 * aacencStatusPrimitiveFailed. */
int InitPsychoacousticFfts(PsyCommonRecord* com, void* pMem);

/* Sets a channel up and builds its attack filter in memory from nrxMalloc,
 * kept in filterMemory for the caller to release with nrxFree. Returns the
 * status of nrxsIIRInit_32f (a failed allocation leaves filterMemory null
 * and returns nrxStatusNullPointer). */
int InitPsychoacoustic(const PsyCommonRecord* com, PsyChannelRecord* ch);

/* One element's frame: pSpecOut[i] receives channel i's spectrum,
 * pWindowShapeOut[i] its window shape; pPrevWindowShape[i] is the shape of
 * its previous frame. */
void Psychoacoustic(PsyChannelRecord** chs, PsyCommonRecord* com, float** pSpecOut, int* pWindowShapeOut,
                    const int* pPrevWindowShape, int stereoMode, int channelCount);

/* The steps of Psychoacoustic, for channel i of the element. */
void psy_detect_attack(PsyChannelRecord* ch, PsyCommonRecord* com, int i);
void psy_long_window(PsyChannelRecord* ch, PsyCommonRecord* com, int i);
void psy_short_window(PsyChannelRecord* ch, PsyCommonRecord* com, int i, int prevWindowSequence);

/* The spreading function from Bark value b1 to Bark value b2. */
float sprdngf(float b1, float b2);

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(PsyChannelRecord) <= 11968, "channel records lie 11968 bytes apart in the core state");
#endif

#endif
