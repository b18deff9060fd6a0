// The kernels of the 16-bit signed products. Each takes its public
// function's arguments in the same order without the scale factor; the
// _PosSfs kernels take the scale factor (1 to 30), the _NegSfs kernels the
// shift k = -scaleFactor (1 to 15). They check nothing, take non-null
// pointers and len >= 1, and accept a destination that is the same array
// as a source (the in-place Mul kernels also pSrc equal to pSrcDst). The
// constant _Bound kernels take val as non-zero.
#ifndef NRX_MUL_MUL16SKERNELS_H
#define NRX_MUL_MUL16SKERNELS_H

#include <cstdint>

extern "C" {

void ownsMul_16s(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len);
void ownsMul_16s_1Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len);
void ownsMul_16s_PosSfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor);
void ownsMul_16s_NegSfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int shift);
void ownsMul_16s_Bound(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len);

void ownsMul_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len);
void ownsMul_16s_I_1Sfs(const int16_t* pSrc, int16_t* pSrcDst, int len);
void ownsMul_16s_I_PosSfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int scaleFactor);
void ownsMul_16s_I_NegSfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int shift);
void ownsMul_16s_I_Bound(const int16_t* pSrc, int16_t* pSrcDst, int len);

void ownsMulC_16s(const int16_t* pSrc, int16_t val, int16_t* pDst, int len);
// Computes what ownsMulC_16s_PosSfs computes at scale factor 1; the public
// function calls that one instead.
void ownsMulC_16s_1Sfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len);
void ownsMulC_16s_PosSfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int scaleFactor);
void ownsMulC_16s_NegSfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int shift);
void ownsMulC_16s_Bound(const int16_t* pSrc, int16_t val, int16_t* pDst, int len);

void ownsMulC_16s_I(int16_t val, int16_t* pSrcDst, int len);
void ownsMulC_16s_I_1Sfs(int16_t val, int16_t* pSrcDst, int len);
void ownsMulC_16s_I_PosSfs(int16_t val, int16_t* pSrcDst, int len, int scaleFactor);
void ownsMulC_16s_I_NegSfs(int16_t val, int16_t* pSrcDst, int len, int shift);
void ownsMulC_16s_I_Bound(int16_t val, int16_t* pSrcDst, int len);

}  // extern "C"

#endif
