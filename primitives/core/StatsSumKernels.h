// The kernels behind the sums and standard deviations. They check nothing:
// the public functions pass a valid pointer and a length they accepted (at
// least 1 for sums, 2 for standard deviations).
//
// The float kernels return or write extended-format (long double) or double
// totals; the public functions round them as their results require. Hints:
// 1 selects the fast kernel, every other value the accurate one.
#ifndef NRX_CORE_STATSSUMKERNELS_H
#define NRX_CORE_STATSSUMKERNELS_H

#include <nrx.h>

#include <cstdint>

extern "C" {

double ownnrxsSum_32f(const float* pSrc, int len, nrxHintAlgorithm hint);
long double ownnrxsSum_32f_Accur(const float* pSrc, int len);
long double ownnrxsSum_32f_Fast(const float* pSrc, int len);

// Real and imaginary totals as two doubles in pDst.
void ownnrxsSum_32fc(const nrx32fc* pSrc, int len, double* pDst, nrxHintAlgorithm hint);
void ownnrxsSum_32fc_Accur(const nrx32fc* pSrc, int len, double* pDst);
void ownnrxsSum_32fc_Fast(const nrx32fc* pSrc, int len, double* pDst);

// The single-precision chunk core of the fast sums: writes the lane sums
// L0 + L2 and L1 + L3 to pLaneSums and returns the pointer after the chunk.
// The first form needs a 16-byte aligned pSrc; the U form takes any address.
const float* ownsSumBlock_32f(const float* pSrc, int len, float* pLaneSums);
const float* ownsSumBlockU_32f(const float* pSrc, int len, float* pLaneSums);

double ownnrxsSum_64f(const double* pSrc, int len);
void ownnrxsSum_64fc(const nrx64fc* pSrc, int len, nrx64fc* pSum);

int32_t ownnrxsSum_16s32s_Sfs(const int16_t* pSrc, int len, int scaleFactor);
double ownnrxsSum_16s64f(const int16_t* pSrc, int len);
int32_t ownnrxsSum_16s32s_ASM(double sum, int scaleFactor);

void ownnrxsSum_16sc32sc_Sfs(const nrx16sc* pSrc, int len, nrx32sc* pSum, int scaleFactor);
// Exact real and imaginary sums as two doubles in pSum.
void ownnrxsSum_16sc64fc(const nrx16sc* pSrc, int len, double* pSum);
void ownnrxsSum_16sc32sc_ASM(double sumRe, double sumIm, nrx32sc* pSum, int scaleFactor);

void ownnrxsStdDev_32f(const float* pSrc, int len, float* pStdDev, nrxHintAlgorithm hint);
void ownnrxsStdDev_32f_Accur(const float* pSrc, int len, float* pStdDev);
void ownnrxsStdDev_32f_Fast(const float* pSrc, int len, float* pStdDev);
void ownnrxsStdDev_64f(const double* pSrc, int len, double* pStdDev);
void ownnrxsStdDev_16s32s_Sfs(const int16_t* pSrc, int len, int32_t* pStdDev, int scaleFactor);

}  // extern "C"

#endif
