// The large-order plan: a transform of 2^order points (18..28) splits into
// Q = 2^a sub-transforms combined by a/2 radix-4 factor passes over gathered
// blocks of 64 columns; sub-orders above 17 split once more. The sizes and
// the table builder here lay out, behind the context header, the
// bit-reversal table, the radix-4 table of the innermost sub-order and one
// factor-pass table per level (innermost first).
#ifndef NRX_FFT_FFTLARGEPLAN_H
#define NRX_FFT_FFTLARGEPLAN_H

#include <cstdint>

extern "C" {

// a (log2 of the sub-transform count) and b = a + 6 (log2 of the elements
// of one gathered block), indexed by order, entries for orders 18 to 30.
extern const int32_t fft_large_factor_order[31];
extern const int32_t fft_large_block_order[31];

// Context bytes of the large-path tables (without header), init bytes (0)
// and work bytes.
void nrxs_getSizesTwd_Large_32f(int order, int* pContextSize, int* pInitBufSize, int* pBufSize);

// Builds the tables from pMem (the byte after the header) and sets context
// words 6, 11, 19 and 20; returns the byte after the level-0 table.
uint8_t* nrxs_initTabTwd_Large_32f(void* pContext, int order, const float* pSine, int sineOrder, uint8_t* pMem,
                                   uint8_t* pInitBuf);

}  // extern "C"

#endif
