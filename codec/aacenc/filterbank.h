/*
 * The encoder's filterbank: windowing and MDCT analysis of 2048-sample
 * blocks into 1024-line spectra (one long or eight short transforms), and
 * the matching synthesis with overlap-add.
 *
 * Window sequences: 0 ONLY_LONG, 1 LONG_START, 2 EIGHT_SHORT, 3 LONG_STOP.
 * Window shapes: 0 sine, any other value KBD. The current frame's shape
 * governs the falling half of the window (and every short window but the
 * rising half of the first); the previous frame's shape the rising half.
 *
 * The per-frame functions check nothing beyond the window sequence: they
 * expect a state built by InitFilterbank with the directions they use, and
 * buffers of the sizes given below. A window sequence outside 0..3 makes
 * them return without writing anything.
 */
#ifndef QAST_CODEC_AACENC_FILTERBANK_H
#define QAST_CODEC_AACENC_FILTERBANK_H

#include <stdint.h>

#include <nrx.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  aacencOnlyLong = 0,
  aacencLongStart = 1,
  aacencEightShort = 2,
  aacencLongStop = 3
};

/* The state is read-only once built. Its contexts and buffer fields hold
 * absolute addresses inside the caller's pMem, so it stays valid only while
 * that memory stays where it was. */
typedef struct FilterbankRecord {
  nrxsMDCTInvContext_32f* invLong;
  nrxsMDCTInvContext_32f* invShort;
  uint8_t* invWork;
  nrxsMDCTFwdContext_32f* fwdLong;
  nrxsMDCTFwdContext_32f* fwdShort;
  uint8_t* fwdWork;
  /* Full windows; only the first N_long (2048, or 512 for SSR) and N_short
   * (256, or 64) entries are set. */
  float kbdLong[2048];
  float kbdShort[256];
  float sineLong[2048];
  float sineShort[256];
} FilterbankRecord;

/* flags bit 0 builds the two inverse contexts, bit 1 the two forward ones.
 * audioObjectType 3 (SSR) selects the lengths 512 and 64, any other value
 * 2048 and 256. *pSize receives the bytes of pMem needed: the contexts the
 * flags ask for, the largest work buffer and the largest initialisation
 * buffer. With a null state only *pSize is computed, for 2048 and 256 (an
 * upper bound for SSR). Returns aacencStatusOk, or
 * aacencStatusPrimitiveFailed as soon as an MDCT size query or Init fails
 * (the state then is partly built). */
int InitFilterbank(FilterbankRecord* state, void* pMem, int flags, int audioObjectType, int* pSize);

/* x = pPrev (older 1024 samples) followed by pCur (newer 1024). pSpec
 * receives 1024 coefficients, or eight blocks of 128 (window k at
 * pSpec + 128k). With singleShort set and EIGHT_SHORT only one short
 * transform of pPrev[0..255] is made, into pSpec[0..127]. Needs the forward
 * contexts. */
void FilterbankEnc(const FilterbankRecord* state, const float* pPrev, const float* pCur, int windowSequence,
                   int windowShape, int prevWindowShape, float* pSpec, int singleShort);

/* pTime receives 1024 output samples, pOverlapOut the 1024 samples to add
 * to the next frame. pOverlapIn may equal pOverlapOut: the input overlap is
 * consumed before the output overlap is written. Needs the inverse
 * contexts. */
void FilterbankDec(const FilterbankRecord* state, const float* pSpec, const float* pOverlapIn, int windowSequence,
                   int windowShape, int prevWindowShape, float* pTime, float* pOverlapOut);

/* SSR synthesis of one frame into pOut[0..511], windowed, without overlap-
 * add: 256 coefficients (long) or eight blocks of 32 (short). Needs a state
 * built for audio object type 3 with the inverse contexts. */
void FilterbankDecSSR(const FilterbankRecord* state, const float* pSpec, int windowSequence, int windowShape,
                      int prevWindowShape, float* pOut);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
