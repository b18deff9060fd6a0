// The kernels of the 8-bit unsigned products. Each takes its public
// function's arguments in the same order without the scale factor; the
// _PosSfs kernels take the scale factor (2 to 16), the _NegSfs kernels the
// shift k = -scaleFactor (1 to 7). They check nothing, take non-null
// pointers and len >= 1, and accept a destination that is the same array
// as a source; ownsMul_8u16u's destination overlaps no source. The
// constant products' bound lies with the addition family's 8-bit bound
// kernels, which need no constant.
#ifndef NRX_MUL_MUL8UKERNELS_H
#define NRX_MUL_MUL8UKERNELS_H

#include <cstdint>

extern "C" {

void ownsMulC_8u(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len);
void ownsMulC_8u_1Sfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len);
void ownsMulC_8u_PosSfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int scaleFactor);
void ownsMulC_8u_NegSfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int shift);

void ownsMulC_8u_I(uint8_t val, uint8_t* pSrcDst, int len);
void ownsMulC_8u_I_1Sfs(uint8_t val, uint8_t* pSrcDst, int len);
void ownsMulC_8u_I_PosSfs(uint8_t val, uint8_t* pSrcDst, int len, int scaleFactor);
void ownsMulC_8u_I_NegSfs(uint8_t val, uint8_t* pSrcDst, int len, int shift);

void ownsMul_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len);
void ownsMul_8u_1Sfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len);
void ownsMul_8u_PosSfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int scaleFactor);
void ownsMul_8u_NegSfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int shift);
void ownsMul_8u_Bound(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len);

void ownsMul_8u_I(const uint8_t* pSrc, uint8_t* pSrcDst, int len);
void ownsMul_8u_I_1Sfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len);
void ownsMul_8u_I_PosSfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int scaleFactor);
void ownsMul_8u_I_NegSfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int shift);
void ownsMul_8u_I_Bound(const uint8_t* pSrc, uint8_t* pSrcDst, int len);

// The exact product as a 16u element.
void ownsMul_8u16u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint16_t* pDst, int len);

}  // extern "C"

#endif
