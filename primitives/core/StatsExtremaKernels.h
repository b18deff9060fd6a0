// The kernels behind the extremes of one vector and their indices. They
// check nothing; lengths are at least 1.
//
// The float kernels use the keep rule: the current value c stays only when
// it is strictly better than the candidate x (c < x for a minimum), so a
// NaN candidate or an equal one replaces it, as the SSE minimum and maximum
// instructions do with c as first operand.
#ifndef NRX_CORE_STATSEXTREMAKERNELS_H
#define NRX_CORE_STATSEXTREMAKERNELS_H

#include <cstdint>

extern "C" {

void ownnrxsMin_16s(const int16_t* pSrc, int len, int16_t* pDst);
void ownnrxsMax_16s(const int16_t* pSrc, int len, int16_t* pDst);
void ownnrxsMin_32f(const float* pSrc, int len, float* pDst);
void ownnrxsMax_32f(const float* pSrc, int len, float* pDst);
void ownnrxsMin_64f(const double* pSrc, int len, double* pDst);
void ownnrxsMax_64f(const double* pSrc, int len, double* pDst);

void ownps_Min_32s(const int32_t* pSrc, int len, int32_t* pDst);
void ownps_Max_32s(const int32_t* pSrc, int len, int32_t* pDst);
void ownps_MinIndx_32s(const int32_t* pSrc, int len, int32_t* pMin, int* pIndx);
void ownps_MaxIndx_32s(const int32_t* pSrc, int len, int32_t* pMax, int* pIndx);

// Block extreme by the keep rule in two groups of four lanes; the block is
// 16-byte aligned and its length a nonzero multiple of 8.
void ownsMinFind_32f(const float* pBlock, int len, float* pResult);
void ownsMaxFind_32f(const float* pBlock, int len, float* pResult);
// Position of the first element whose bit pattern equals *pValue, which
// must occur in the block (the search has no bound).
int ownsIndx_32f(const float* pBlock, const float* pValue);

// Block extreme of a 16-byte aligned block whose length is a nonzero
// multiple of 16.
int16_t ownsMinFind_16s(const int16_t* pBlock, int len);
int16_t ownsMaxFind_16s(const int16_t* pBlock, int len);
// Position of the first element equal to value, which must occur.
int ownsIndx_16s(const int16_t* pBlock, int16_t value);

// The two-pass search of 8-byte aligned vectors of at least 32 elements.
void ownsMinIndx_64f(const double* pSrc, int len, double* pMin, int* pIndx);
void ownsMaxIndx_64f(const double* pSrc, int len, double* pMax, int* pIndx);

// Saturated absolute values: |-32768| is 32767, |-2^31| is 2^31 - 1.
void ownps_MinAbs_16s(const int16_t* pSrc, int len, int16_t* pDst);
void ownps_MaxAbs_16s(const int16_t* pSrc, int len, int16_t* pDst);
void ownps_MinAbs_32s(const int32_t* pSrc, int len, int32_t* pDst);
void ownps_MaxAbs_32s(const int32_t* pSrc, int len, int32_t* pDst);
void ownps_MinAbsIndx_16s(const int16_t* pSrc, int len, int16_t* pDst, int* pIndx);
void ownps_MaxAbsIndx_16s(const int16_t* pSrc, int len, int16_t* pDst, int* pIndx);

}  // extern "C"

#endif
