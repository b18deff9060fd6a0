// The bit-reversal permutations of the large-order path: the swap-table
// family (pairwise exchanges listed by nrxs_initTabBitRev) and the block
// family (4 x 4 blocks moved and transposed as the Norm table directs).
// A digit 1 permutes in place, 2 from pSrc into a separate pDst; the last
// letter (or the one before _Blk) gives the element: 4/S/s 4 bytes,
// 8/C/c/D/d 8 bytes, Z/z 16 bytes. Nothing is checked.
#ifndef NRX_FFT_FFTBITREV_H
#define NRX_FFT_FFTBITREV_H

#include <cstdint>

extern "C" {

void nrxs_BitRev1_4(void* pSrcDst, int len, const uint32_t* pTable);
void nrxs_BitRev1_8(void* pSrcDst, int len, const uint32_t* pTable);
void nrxs_BitRev2_4(const void* pSrc, void* pDst, int len, const uint32_t* pTable);
void nrxs_BitRev2_8(const void* pSrc, void* pDst, int len, const uint32_t* pTable);
void nrxs_sBitRev1_Blk(void* pSrcDst, int len, const uint32_t* pTable);
void nrxs_cBitRev1_Blk(void* pSrcDst, int len, const uint32_t* pTable);
void nrxs_dBitRev1_Blk(void* pSrcDst, int len, const uint32_t* pTable);
void nrxs_zBitRev1_Blk(void* pSrcDst, int len, const uint32_t* pTable);

void nrxs_BitRev1_S(void* pSrcDst, int len, const uint32_t* pTable);
void nrxs_BitRev1_C(void* pSrcDst, int len, const uint32_t* pTable);
void nrxs_BitRev1_D(void* pSrcDst, int len, const uint32_t* pTable);
void nrxs_BitRev1_Z(void* pSrcDst, int len, const uint32_t* pTable);
void nrxs_BitRev2_S(const void* pSrc, void* pDst, int len, const uint32_t* pTable);
void nrxs_BitRev2_C(const void* pSrc, void* pDst, int len, const uint32_t* pTable);
void nrxs_BitRev2_D(const void* pSrc, void* pDst, int len, const uint32_t* pTable);
void nrxs_BitRev2_Z(const void* pSrc, void* pDst, int len, const uint32_t* pTable);

}  // extern "C"

#endif
