// The kernels of the widening (16s by 16s into 32s) and mixed-sign (16u by
// 16s into 16s) products. They take the public function's pointers and
// length (len >= 1), check nothing and return nothing; the _PosSfs kernels
// take the scale factor (16s32s: 2 to 30; 16u16s: 2 to 31, never 1), the
// _NegSfs kernel the shift -scaleFactor (1 to 14). The 32-bit destination
// overlaps no source; the 16-bit one may be the same array as a source.
#ifndef NRX_MUL_MULWIDENKERNELS_H
#define NRX_MUL_MULWIDENKERNELS_H

#include <cstdint>

extern "C" {

// The exact product; the public function computes its scale factor 0 in
// its own loop instead.
void ownsMul_16s32s(const int16_t* pSrc1, const int16_t* pSrc2, int32_t* pDst, int len);
void ownsMul_16s32s_1Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int32_t* pDst, int len);
void ownsMul_16s32s_PosSfs(const int16_t* pSrc1, const int16_t* pSrc2, int32_t* pDst, int len, int scaleFactor);

void ownsMul_16u16s(const uint16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len);
void ownsMul_16u16s_1Sfs(const uint16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len);
void ownsMul_16u16s_PosSfs(const uint16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor);
void ownsMul_16u16s_NegSfs(const uint16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int shift);
// 0 where either source is 0, else the bound of the second source's sign.
void ownsMul_16u16s_Bound(const uint16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len);

}  // extern "C"

#endif
