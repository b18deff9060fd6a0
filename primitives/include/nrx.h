/*
 * The public interface of the signal-processing primitives.
 *
 * Every name here has C linkage, so the exported symbols are exactly the
 * names below. Kernels and internal helpers are exported too, but they are
 * declared in the internal headers beside their sources, not here.
 *
 * Each family keeps its declarations in its own section below, so families
 * developed side by side never edit the same lines.
 */
#ifndef NRX_H
#define NRX_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define NRX_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
extern "C" {
#else
#define NRX_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* ==== Element types ================================================== */

/* Complex elements: real part first, then imaginary part, interleaved. Half
 * precision (16f) travels as its bit pattern in a uint16_t. */
typedef struct { int8_t re; int8_t im; } nrx8sc;
typedef struct { int16_t re; int16_t im; } nrx16sc;
typedef struct { int32_t re; int32_t im; } nrx32sc;
typedef struct { float re; float im; } nrx32fc;
typedef struct { int64_t re; int64_t im; } nrx64sc;
typedef struct { double re; double im; } nrx64fc;

NRX_STATIC_ASSERT(sizeof(nrx8sc) == 2, "nrx8sc is two bytes");
NRX_STATIC_ASSERT(sizeof(nrx16sc) == 4, "nrx16sc is four bytes");
NRX_STATIC_ASSERT(sizeof(nrx32sc) == 8, "nrx32sc is eight bytes");
NRX_STATIC_ASSERT(sizeof(nrx32fc) == 8, "nrx32fc is eight bytes");
NRX_STATIC_ASSERT(sizeof(nrx64sc) == 16, "nrx64sc is sixteen bytes");
NRX_STATIC_ASSERT(sizeof(nrx64fc) == 16, "nrx64fc is sixteen bytes");

/* ==== Status codes and enumerated arguments ========================== */

/* Plain 32-bit integers rather than enums, so that every 32-bit value a
 * caller passes (3, 7, -1 for a rounding mode) is representable. */
typedef int32_t nrxStatus;
enum {
  nrxStatusOk = 0,
  nrxStatusMisaligned = 2,
  nrxStatusInfiniteInput = 19,
  nrxStatusForeignCpu = 20,
  nrxStatusUnknownCpuCode = 21,
  nrxStatusNoCpuFeatures = 36,
  nrxStatusBadLength = -6,
  nrxStatusNullPointer = -8,
  nrxStatusNoMemory = -9,
  nrxStatusDivideByZero = -10,
  nrxStatusBadFftOrder = -15,
  nrxStatusBadFftFlag = -16,
  nrxStatusWrongObject = -17,
  nrxStatusBadFilterOrder = -25,
  nrxStatusBadChannelCount = -53,
  nrxStatusBadVlcTable = -127,
  nrxStatusBadBitOffset = -193,
  nrxStatusBadRoundMode = -213
};

typedef int32_t nrxHintAlgorithm;
enum {
  nrxAlgorithmDefault = 0,
  nrxAlgorithmSpeed = 1,
  nrxAlgorithmPrecision = 2
};

typedef int32_t nrxRoundingMode;
enum {
  nrxRoundTowardZero = 0,
  nrxRoundNearestEven = 1,
  nrxRoundHalfAway = 2
};

/* ==== Process-wide state ============================================= */

/* Instruction-set level of the dispatched kernels; 0 until the host calls
 * one of the initialisation functions. Read with a single aligned load. */
extern int32_t nrxJumpIndexForMergedLibs;

/* Replaceable raw-memory hooks, initially the C library's functions. Only
 * the malloc and free hooks are called by the library. */
extern void* (*nrxMallocHook)(size_t size);
extern void* (*nrxCallocHook)(size_t count, size_t size);
extern void* (*nrxReallocHook)(void* ptr, size_t size);
extern void (*nrxFreeHook)(void* ptr);

/* ==== Aligned allocation ============================================= */

void* nrxMalloc(int size);
void nrxFree(void* ptr);
void nrxsFree(void* ptr);

uint8_t* nrxsMalloc_8u(int len);
int8_t* nrxsMalloc_8s(int len);
uint16_t* nrxsMalloc_16u(int len);
int16_t* nrxsMalloc_16s(int len);
nrx8sc* nrxsMalloc_8sc(int len);
uint32_t* nrxsMalloc_32u(int len);
int32_t* nrxsMalloc_32s(int len);
float* nrxsMalloc_32f(int len);
nrx16sc* nrxsMalloc_16sc(int len);
int64_t* nrxsMalloc_64s(int len);
double* nrxsMalloc_64f(int len);
nrx32sc* nrxsMalloc_32sc(int len);
nrx32fc* nrxsMalloc_32fc(int len);
nrx64sc* nrxsMalloc_64sc(int len);
nrx64fc* nrxsMalloc_64fc(int len);

/* ==== CPU detection and initialisation =============================== */

nrxStatus nrxGetCpuFeatures(uint64_t* pFeaturesMask, uint32_t* pCpuidInfoRegs);
nrxStatus nrxSetCpuFeaturesMask(uint64_t mask);
uint64_t nrxGetEnabledCpuFeatures(void);
int32_t nrxIsCpuEnabled(int32_t cpuCode);
nrxStatus nrxEnableCpu(int32_t cpuCode);
nrxStatus nrxStaticInit(void);
nrxStatus nrxInit(void);
nrxStatus nrxInitCpu(int32_t cpuCode);

/* ==== Copy, move, zero and set ======================================= */

nrxStatus nrxsCopy_8u(const uint8_t* pSrc, uint8_t* pDst, int len);
nrxStatus nrxsCopy_16s(const int16_t* pSrc, int16_t* pDst, int len);
nrxStatus nrxsCopy_16sc(const nrx16sc* pSrc, nrx16sc* pDst, int len);
nrxStatus nrxsCopy_32f(const float* pSrc, float* pDst, int len);
nrxStatus nrxsCopy_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len);
nrxStatus nrxsCopy_32s(const int32_t* pSrc, int32_t* pDst, int len);
nrxStatus nrxsCopy_32sc(const nrx32sc* pSrc, nrx32sc* pDst, int len);
nrxStatus nrxsCopy_64f(const double* pSrc, double* pDst, int len);
nrxStatus nrxsCopy_64fc(const nrx64fc* pSrc, nrx64fc* pDst, int len);
nrxStatus nrxsCopy_64s(const int64_t* pSrc, int64_t* pDst, int len);
nrxStatus nrxsCopy_64sc(const nrx64sc* pSrc, nrx64sc* pDst, int len);

nrxStatus nrxsMove_8u(const uint8_t* pSrc, uint8_t* pDst, int len);
nrxStatus nrxsMove_16s(const int16_t* pSrc, int16_t* pDst, int len);
nrxStatus nrxsMove_16sc(const nrx16sc* pSrc, nrx16sc* pDst, int len);
nrxStatus nrxsMove_32f(const float* pSrc, float* pDst, int len);
nrxStatus nrxsMove_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len);
nrxStatus nrxsMove_32s(const int32_t* pSrc, int32_t* pDst, int len);
nrxStatus nrxsMove_32sc(const nrx32sc* pSrc, nrx32sc* pDst, int len);
nrxStatus nrxsMove_64f(const double* pSrc, double* pDst, int len);
nrxStatus nrxsMove_64fc(const nrx64fc* pSrc, nrx64fc* pDst, int len);
nrxStatus nrxsMove_64s(const int64_t* pSrc, int64_t* pDst, int len);
nrxStatus nrxsMove_64sc(const nrx64sc* pSrc, nrx64sc* pDst, int len);

nrxStatus nrxsZero_8u(uint8_t* pDst, int len);
nrxStatus nrxsZero_16s(int16_t* pDst, int len);
nrxStatus nrxsZero_16sc(nrx16sc* pDst, int len);
nrxStatus nrxsZero_32f(float* pDst, int len);
nrxStatus nrxsZero_32fc(nrx32fc* pDst, int len);
nrxStatus nrxsZero_32s(int32_t* pDst, int len);
nrxStatus nrxsZero_32sc(nrx32sc* pDst, int len);
nrxStatus nrxsZero_64f(double* pDst, int len);
nrxStatus nrxsZero_64fc(nrx64fc* pDst, int len);
nrxStatus nrxsZero_64s(int64_t* pDst, int len);
nrxStatus nrxsZero_64sc(nrx64sc* pDst, int len);

nrxStatus nrxsSet_8u(uint8_t val, uint8_t* pDst, int len);
nrxStatus nrxsSet_16s(int16_t val, int16_t* pDst, int len);
nrxStatus nrxsSet_16sc(nrx16sc val, nrx16sc* pDst, int len);
nrxStatus nrxsSet_32f(float val, float* pDst, int len);
nrxStatus nrxsSet_32fc(nrx32fc val, nrx32fc* pDst, int len);
nrxStatus nrxsSet_32s(int32_t val, int32_t* pDst, int len);
nrxStatus nrxsSet_32sc(nrx32sc val, nrx32sc* pDst, int len);
nrxStatus nrxsSet_64f(double val, double* pDst, int len);
nrxStatus nrxsSet_64fc(nrx64fc val, nrx64fc* pDst, int len);
nrxStatus nrxsSet_64s(int64_t val, int64_t* pDst, int len);
nrxStatus nrxsSet_64sc(nrx64sc val, nrx64sc* pDst, int len);


/* ==== Statistics and sorting ========================================= */
/* (sums, standard deviation, extremes and their indices, element-wise
 * extremes, dot products, sorting) */

/* Sums and standard deviations. pSrc is checked first, then the result
 * pointer (-8), then len: below 1 for sums, below 2 for standard deviations
 * (-6). A hint of nrxAlgorithmSpeed (1) selects the fast float kernel, every
 * other value the accurate one. Float results follow the caller's x87 and
 * MXCSR rounding; none of these functions changes either.
 *
 * Left open: the sign of a zero sum whose elements are zeros of both signs,
 * and which NaN results when several NaNs meet. */
nrxStatus nrxsSum_32f(const float* pSrc, int len, float* pSum, nrxHintAlgorithm hint);
nrxStatus nrxsSum_64f(const double* pSrc, int len, double* pSum);
nrxStatus nrxsSum_32fc(const nrx32fc* pSrc, int len, nrx32fc* pSum, nrxHintAlgorithm hint);
nrxStatus nrxsSum_64fc(const nrx64fc* pSrc, int len, nrx64fc* pSum);
nrxStatus nrxsSum_16s32s_Sfs(const int16_t* pSrc, int len, int32_t* pSum, int scaleFactor);
nrxStatus nrxsSum_16s_Sfs(const int16_t* pSrc, int len, int16_t* pSum, int scaleFactor);
nrxStatus nrxsSum_16sc32sc_Sfs(const nrx16sc* pSrc, int len, nrx32sc* pSum, int scaleFactor);
nrxStatus nrxsSum_16sc_Sfs(const nrx16sc* pSrc, int len, nrx16sc* pSum, int scaleFactor);
nrxStatus nrxsStdDev_32f(const float* pSrc, int len, float* pStdDev, nrxHintAlgorithm hint);
nrxStatus nrxsStdDev_64f(const double* pSrc, int len, double* pStdDev);
nrxStatus nrxsStdDev_16s32s_Sfs(const int16_t* pSrc, int len, int32_t* pStdDev, int scaleFactor);
nrxStatus nrxsStdDev_16s_Sfs(const int16_t* pSrc, int len, int16_t* pStdDev, int scaleFactor);

/* Extremes and their first indices. pSrc, then the value pointer (-8), then
 * len below 1 (-6); a null pIndx makes an Indx function its twin without
 * Indx. Float Min and Max keep the current value only when it is strictly
 * better, so a NaN met later replaces it; the float Indx functions replace
 * only on a strictly better value, so a NaN element 0 is reported and later
 * NaNs are not, except where a long vector's block extreme is NaN.
 *
 * Left open: which zero, and at which index, a float extreme reports when
 * both signed zeros occur. */
nrxStatus nrxsMin_16s(const int16_t* pSrc, int len, int16_t* pMin);
nrxStatus nrxsMax_16s(const int16_t* pSrc, int len, int16_t* pMax);
nrxStatus nrxsMin_32s(const int32_t* pSrc, int len, int32_t* pMin);
nrxStatus nrxsMax_32s(const int32_t* pSrc, int len, int32_t* pMax);
nrxStatus nrxsMin_32f(const float* pSrc, int len, float* pMin);
nrxStatus nrxsMax_32f(const float* pSrc, int len, float* pMax);
nrxStatus nrxsMin_64f(const double* pSrc, int len, double* pMin);
nrxStatus nrxsMax_64f(const double* pSrc, int len, double* pMax);
nrxStatus nrxsMinIndx_16s(const int16_t* pSrc, int len, int16_t* pMin, int* pIndx);
nrxStatus nrxsMaxIndx_16s(const int16_t* pSrc, int len, int16_t* pMax, int* pIndx);
nrxStatus nrxsMinIndx_32s(const int32_t* pSrc, int len, int32_t* pMin, int* pIndx);
nrxStatus nrxsMaxIndx_32s(const int32_t* pSrc, int len, int32_t* pMax, int* pIndx);
nrxStatus nrxsMinIndx_32f(const float* pSrc, int len, float* pMin, int* pIndx);
nrxStatus nrxsMaxIndx_32f(const float* pSrc, int len, float* pMax, int* pIndx);
nrxStatus nrxsMinIndx_64f(const double* pSrc, int len, double* pMin, int* pIndx);
nrxStatus nrxsMaxIndx_64f(const double* pSrc, int len, double* pMax, int* pIndx);
/* Absolute values saturate: |-32768| is 32767, |-2^31| is 2^31 - 1. */
nrxStatus nrxsMinAbs_16s(const int16_t* pSrc, int len, int16_t* pMinAbs);
nrxStatus nrxsMaxAbs_16s(const int16_t* pSrc, int len, int16_t* pMaxAbs);
nrxStatus nrxsMinAbs_32s(const int32_t* pSrc, int len, int32_t* pMinAbs);
nrxStatus nrxsMaxAbs_32s(const int32_t* pSrc, int len, int32_t* pMaxAbs);
nrxStatus nrxsMinAbsIndx_16s(const int16_t* pSrc, int len, int16_t* pMinAbs, int* pIndx);
nrxStatus nrxsMaxAbsIndx_16s(const int16_t* pSrc, int len, int16_t* pMaxAbs, int* pIndx);
nrxStatus nrxsMinAbsIndx_32s(const int32_t* pSrc, int len, int32_t* pMinAbs, int* pIndx);
nrxStatus nrxsMaxAbsIndx_32s(const int32_t* pSrc, int len, int32_t* pMaxAbs, int* pIndx);

/* Element-wise extremes: min is (a < b) ? a : b and max (a > b) ? a : b,
 * with a from the first source, so a NaN or an equal pair gives b. In place
 * the second source is pSrcDst and len is signed (below 1 gives -6); out of
 * place len is unsigned and only 0 gives -6. */
nrxStatus nrxsMinEvery_8u_I(const uint8_t* pSrc, uint8_t* pSrcDst, int len);
nrxStatus nrxsMaxEvery_8u_I(const uint8_t* pSrc, uint8_t* pSrcDst, int len);
nrxStatus nrxsMinEvery_16u_I(const uint16_t* pSrc, uint16_t* pSrcDst, int len);
nrxStatus nrxsMaxEvery_16u_I(const uint16_t* pSrc, uint16_t* pSrcDst, int len);
nrxStatus nrxsMinEvery_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len);
nrxStatus nrxsMaxEvery_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len);
nrxStatus nrxsMinEvery_32s_I(const int32_t* pSrc, int32_t* pSrcDst, int len);
nrxStatus nrxsMaxEvery_32s_I(const int32_t* pSrc, int32_t* pSrcDst, int len);
nrxStatus nrxsMinEvery_32f_I(const float* pSrc, float* pSrcDst, int len);
nrxStatus nrxsMaxEvery_32f_I(const float* pSrc, float* pSrcDst, int len);
nrxStatus nrxsMaxEvery_64f_I(const double* pSrc, double* pSrcDst, int len);
nrxStatus nrxsMinEvery_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, uint32_t len);
nrxStatus nrxsMaxEvery_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, uint32_t len);
nrxStatus nrxsMinEvery_16u(const uint16_t* pSrc1, const uint16_t* pSrc2, uint16_t* pDst, uint32_t len);
nrxStatus nrxsMaxEvery_16u(const uint16_t* pSrc1, const uint16_t* pSrc2, uint16_t* pDst, uint32_t len);
nrxStatus nrxsMinEvery_32f(const float* pSrc1, const float* pSrc2, float* pDst, uint32_t len);
nrxStatus nrxsMaxEvery_32f(const float* pSrc1, const float* pSrc2, float* pDst, uint32_t len);
nrxStatus nrxsMinEvery_64f(const double* pSrc1, const double* pSrc2, double* pDst, uint32_t len);
nrxStatus nrxsMaxEvery_64f(const double* pSrc1, const double* pSrc2, double* pDst, uint32_t len);

/* Dot products, complex ones not conjugated. pSrc1, pSrc2, pDp (-8), then
 * len below 1 (-6). Integer sums are exact; the float-result forms round
 * that exact sum once on the x87, and the Sfs forms scale it by
 * 2^-scaleFactor, round half to even and saturate. Float sums use partial
 * sums whose grouping follows length and alignment. */
nrxStatus nrxsDotProd_32f(const float* pSrc1, const float* pSrc2, int len, float* pDp);
nrxStatus nrxsDotProd_32fc(const nrx32fc* pSrc1, const nrx32fc* pSrc2, int len, nrx32fc* pDp);
nrxStatus nrxsDotProd_32f32fc(const float* pSrc1, const nrx32fc* pSrc2, int len, nrx32fc* pDp);
nrxStatus nrxsDotProd_64f(const double* pSrc1, const double* pSrc2, int len, double* pDp);
nrxStatus nrxsDotProd_64fc(const nrx64fc* pSrc1, const nrx64fc* pSrc2, int len, nrx64fc* pDp);
nrxStatus nrxsDotProd_64f64fc(const double* pSrc1, const nrx64fc* pSrc2, int len, nrx64fc* pDp);
nrxStatus nrxsDotProd_16s64s(const int16_t* pSrc1, const int16_t* pSrc2, int len, int64_t* pDp);
nrxStatus nrxsDotProd_16sc64sc(const nrx16sc* pSrc1, const nrx16sc* pSrc2, int len, nrx64sc* pDp);
nrxStatus nrxsDotProd_16s16sc64sc(const int16_t* pSrc1, const nrx16sc* pSrc2, int len, nrx64sc* pDp);
nrxStatus nrxsDotProd_16s_Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int len, int16_t* pDp, int scaleFactor);
nrxStatus nrxsDotProd_16sc_Sfs(const nrx16sc* pSrc1, const nrx16sc* pSrc2, int len, nrx16sc* pDp, int scaleFactor);
nrxStatus nrxsDotProd_16s16sc_Sfs(const int16_t* pSrc1, const nrx16sc* pSrc2, int len, nrx16sc* pDp,
                                  int scaleFactor);
nrxStatus nrxsDotProd_16s32f(const int16_t* pSrc1, const int16_t* pSrc2, int len, float* pDp);
nrxStatus nrxsDotProd_16s16sc32fc(const int16_t* pSrc1, const nrx16sc* pSrc2, int len, nrx32fc* pDp);
nrxStatus nrxsDotProd_16sc32fc(const nrx16sc* pSrc1, const nrx16sc* pSrc2, int len, nrx32fc* pDp);

/* In-place sorts, and index sorts that also write to pDstIdx the input
 * position of each output element. Null pointers (-8), then len below 1
 * (-6); len 1 returns at once (an index sort writes 0 to pDstIdx[0]). Index
 * sorts are not stable: the order of equal keys follows the fixed quicksort.
 * Float keys use ordered compares.
 *
 * Left open: the order of NaNs in a float sort; the output is a permutation
 * of the input. */
nrxStatus nrxsSortAscend_8u_I(uint8_t* pSrcDst, int len);
nrxStatus nrxsSortDescend_8u_I(uint8_t* pSrcDst, int len);
nrxStatus nrxsSortAscend_16s_I(int16_t* pSrcDst, int len);
nrxStatus nrxsSortDescend_16s_I(int16_t* pSrcDst, int len);
nrxStatus nrxsSortAscend_16u_I(uint16_t* pSrcDst, int len);
nrxStatus nrxsSortDescend_16u_I(uint16_t* pSrcDst, int len);
nrxStatus nrxsSortAscend_32s_I(int32_t* pSrcDst, int len);
nrxStatus nrxsSortDescend_32s_I(int32_t* pSrcDst, int len);
nrxStatus nrxsSortAscend_32f_I(float* pSrcDst, int len);
nrxStatus nrxsSortDescend_32f_I(float* pSrcDst, int len);
nrxStatus nrxsSortAscend_64f_I(double* pSrcDst, int len);
nrxStatus nrxsSortDescend_64f_I(double* pSrcDst, int len);
nrxStatus nrxsSortIndexAscend_8u_I(uint8_t* pSrcDst, int* pDstIdx, int len);
nrxStatus nrxsSortIndexDescend_8u_I(uint8_t* pSrcDst, int* pDstIdx, int len);
nrxStatus nrxsSortIndexAscend_16s_I(int16_t* pSrcDst, int* pDstIdx, int len);
nrxStatus nrxsSortIndexDescend_16s_I(int16_t* pSrcDst, int* pDstIdx, int len);
nrxStatus nrxsSortIndexAscend_16u_I(uint16_t* pSrcDst, int* pDstIdx, int len);
nrxStatus nrxsSortIndexDescend_16u_I(uint16_t* pSrcDst, int* pDstIdx, int len);
nrxStatus nrxsSortIndexAscend_32s_I(int32_t* pSrcDst, int* pDstIdx, int len);
nrxStatus nrxsSortIndexDescend_32s_I(int32_t* pSrcDst, int* pDstIdx, int len);
nrxStatus nrxsSortIndexAscend_32f_I(float* pSrcDst, int* pDstIdx, int len);
nrxStatus nrxsSortIndexDescend_32f_I(float* pSrcDst, int* pDstIdx, int len);
nrxStatus nrxsSortIndexAscend_64f_I(double* pSrcDst, int* pDstIdx, int len);
nrxStatus nrxsSortIndexDescend_64f_I(double* pSrcDst, int* pDstIdx, int len);



/* ==== Conversions ==================================================== */
/* (type conversions, half precision) */

/* The conversions assume the default masked state of the SSE exceptions:
 * NaNs and out-of-range values raise the invalid-operation exception in
 * their clamps and conversions, and nothing here handles an unmasked one.
 * Sources and destinations must not overlap. */

/* Integers to floating point, exact except 32s to 32f, which rounds by the
 * caller's SSE rounding control. */
nrxStatus nrxsConvert_8s32f(const int8_t* pSrc, float* pDst, int len);
nrxStatus nrxsConvert_8u32f(const uint8_t* pSrc, float* pDst, int len);
nrxStatus nrxsConvert_16s32f(const int16_t* pSrc, float* pDst, int len);
nrxStatus nrxsConvert_16u32f(const uint16_t* pSrc, float* pDst, int len);
nrxStatus nrxsConvert_32s64f(const int32_t* pSrc, double* pDst, int len);
nrxStatus nrxsConvert_32s32f(const int32_t* pSrc, float* pDst, int len);

/* Floating point to integers: x * 2^-scaleFactor (any scale factor, the
 * exact value), rounded by roundingMode and saturated to the destination.
 * nrxRoundTowardZero truncates, nrxRoundNearestEven rounds to nearest even,
 * every other value (nrxRoundHalfAway, 3, -1, ...) rounds half away from
 * zero; no mode is refused. Infinities give the bound of their sign. NaNs
 * give 0 in modes 0 and 1; when rounding half away they give 127 (8s), 255
 * (8u), 32767 (16s), 0 (16u), 2147483647 (32s from 64f) and, from 32f,
 * 2147483647 or -2147483648 by the NaN's sign. The caller's MXCSR comes
 * back as it was: rounding control, DAZ and FTZ always, a clear invalid
 * flag stays clear. */
nrxStatus nrxsConvert_32f8s_Sfs(const float* pSrc, int8_t* pDst, int len, nrxRoundingMode roundingMode,
                                int scaleFactor);
nrxStatus nrxsConvert_32f8u_Sfs(const float* pSrc, uint8_t* pDst, int len, nrxRoundingMode roundingMode,
                                int scaleFactor);
nrxStatus nrxsConvert_32f16s_Sfs(const float* pSrc, int16_t* pDst, int len, nrxRoundingMode roundingMode,
                                 int scaleFactor);
nrxStatus nrxsConvert_32f16u_Sfs(const float* pSrc, uint16_t* pDst, int len, nrxRoundingMode roundingMode,
                                 int scaleFactor);
nrxStatus nrxsConvert_64f32s_Sfs(const double* pSrc, int32_t* pDst, int len, nrxRoundingMode roundingMode,
                                 int scaleFactor);
nrxStatus nrxsConvert_32f32s_Sfs(const float* pSrc, int32_t* pDst, int len, nrxRoundingMode roundingMode,
                                 int scaleFactor);

/* Half precision (IEEE binary16 patterns in uint16_t). In the three
 * functions with a roundingMode, nrxRoundNearestEven rounds to nearest
 * even, nrxRoundHalfAway is refused with nrxStatusBadRoundMode (after the
 * pointer and length checks), every other value truncates. The caller's
 * rounding control and FTZ come back as they were. */

/* h * 2^-scaleFactor rounded and saturated to -32768..32767; NaN gives 0,
 * infinities the bound of their sign. */
nrxStatus nrxsConvert_16f16s_Sfs(const uint16_t* pSrc, int16_t* pDst, int len, nrxRoundingMode roundingMode,
                                 int scaleFactor);
/* Exact single precision rounded to 11 significant bits: 32767 gives
 * 0x7800 (32768) when rounding and 0x77FF (32752) when truncating. */
nrxStatus nrxsConvert_16s16f(const int16_t* pSrc, uint16_t* pDst, int len, nrxRoundingMode roundingMode);
/* Exact; NaNs come out quiet with the half's mantissa in the top ten
 * mantissa bits. Denormal halves pass through single-precision denormals
 * and no control bit is changed for them, so with the caller's
 * denormals-are-zero bit on they convert to zeros of their sign. */
nrxStatus nrxsConvert_16f32f(const uint16_t* pSrc, float* pDst, int len);
/* Truncating, finite magnitudes above 65504 give 0x7BFF and NaNs keep their
 * top ten mantissa bits with the quiet bit set. Rounding to nearest,
 * magnitudes from 65520 up give infinity and every NaN gives 0x7FFF with
 * its sign; and the result is not always the correctly rounded one: a
 * value whose half is a denormal is first rounded to a single-precision
 * denormal (at 2^-149 after scaling by 2^-112) and then to the half, so a
 * value that the first rounding moves onto a tie goes to the even
 * neighbour. 0x33000001 (2^-25 times (1 + 2^-23)) gives 0x0000
 * where a correctly rounded conversion gives 0x0001, and 0x33BFFFFF gives
 * 0x0002 where it gives 0x0001. 12288 finite floats are affected, 6144 of
 * each sign: 3328 just above a tie that round down, 2816 just below one
 * that round up. */
nrxStatus nrxsConvert_32f16f(const float* pSrc, uint16_t* pDst, int len, nrxRoundingMode roundingMode);



/* ==== Addition and subtraction ======================================= */
/* (Add, AddC, Sub, SubC, SubCRev) */

/* Sub subtracts its first vector from its second (pDst = pSrc2 - pSrc1, in
 * place pSrcDst - pSrc); SubC computes element - val and SubCRev val -
 * element. The complex Add and Sub are their real form over twice the
 * length. Float results follow the caller's rounding and flush settings. */
nrxStatus nrxsAdd_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len);
nrxStatus nrxsAdd_32f_I(const float* pSrc, float* pSrcDst, int len);
nrxStatus nrxsSub_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len);
nrxStatus nrxsSub_32f_I(const float* pSrc, float* pSrcDst, int len);
nrxStatus nrxsAddC_32f(const float* pSrc, float val, float* pDst, int len);
nrxStatus nrxsAddC_32f_I(float val, float* pSrcDst, int len);
nrxStatus nrxsSubC_32f(const float* pSrc, float val, float* pDst, int len);
nrxStatus nrxsSubC_32f_I(float val, float* pSrcDst, int len);
nrxStatus nrxsSubCRev_32f(const float* pSrc, float val, float* pDst, int len);
nrxStatus nrxsSubCRev_32f_I(float val, float* pSrcDst, int len);

nrxStatus nrxsAdd_32fc(const nrx32fc* pSrc1, const nrx32fc* pSrc2, nrx32fc* pDst, int len);
nrxStatus nrxsAdd_32fc_I(const nrx32fc* pSrc, nrx32fc* pSrcDst, int len);
nrxStatus nrxsSub_32fc(const nrx32fc* pSrc1, const nrx32fc* pSrc2, nrx32fc* pDst, int len);
nrxStatus nrxsSub_32fc_I(const nrx32fc* pSrc, nrx32fc* pSrcDst, int len);
nrxStatus nrxsAddC_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len);
nrxStatus nrxsAddC_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len);
nrxStatus nrxsSubC_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len);
nrxStatus nrxsSubC_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len);
nrxStatus nrxsSubCRev_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len);
nrxStatus nrxsSubCRev_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len);

nrxStatus nrxsAdd_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len);
nrxStatus nrxsAdd_64f_I(const double* pSrc, double* pSrcDst, int len);
nrxStatus nrxsSub_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len);
nrxStatus nrxsSub_64f_I(const double* pSrc, double* pSrcDst, int len);
nrxStatus nrxsAddC_64f(const double* pSrc, double val, double* pDst, int len);
nrxStatus nrxsAddC_64f_I(double val, double* pSrcDst, int len);
nrxStatus nrxsSubC_64f(const double* pSrc, double val, double* pDst, int len);
nrxStatus nrxsSubC_64f_I(double val, double* pSrcDst, int len);
nrxStatus nrxsSubCRev_64f(const double* pSrc, double val, double* pDst, int len);
nrxStatus nrxsSubCRev_64f_I(double val, double* pSrcDst, int len);

nrxStatus nrxsAdd_64fc(const nrx64fc* pSrc1, const nrx64fc* pSrc2, nrx64fc* pDst, int len);
nrxStatus nrxsAdd_64fc_I(const nrx64fc* pSrc, nrx64fc* pSrcDst, int len);
nrxStatus nrxsSub_64fc(const nrx64fc* pSrc1, const nrx64fc* pSrc2, nrx64fc* pDst, int len);
nrxStatus nrxsSub_64fc_I(const nrx64fc* pSrc, nrx64fc* pSrcDst, int len);
nrxStatus nrxsAddC_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len);
nrxStatus nrxsAddC_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len);
nrxStatus nrxsSubC_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len);
nrxStatus nrxsSubC_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len);
nrxStatus nrxsSubCRev_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len);
nrxStatus nrxsSubCRev_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len);

/* Scaled integers: the exact result times 2^-scaleFactor, rounded half to
 * even, saturated. Every scale factor is accepted. */
nrxStatus nrxsAdd_32s_Sfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int scaleFactor);
nrxStatus nrxsAdd_32s_ISfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSub_32s_Sfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int scaleFactor);
nrxStatus nrxsSub_32s_ISfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsAddC_32s_Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor);
nrxStatus nrxsAddC_32s_ISfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSubC_32s_Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor);
nrxStatus nrxsSubC_32s_ISfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSubCRev_32s_Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor);
nrxStatus nrxsSubCRev_32s_ISfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor);

nrxStatus nrxsAdd_32sc_Sfs(const nrx32sc* pSrc1, const nrx32sc* pSrc2, nrx32sc* pDst, int len, int scaleFactor);
nrxStatus nrxsAdd_32sc_ISfs(const nrx32sc* pSrc, nrx32sc* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSub_32sc_Sfs(const nrx32sc* pSrc1, const nrx32sc* pSrc2, nrx32sc* pDst, int len, int scaleFactor);
nrxStatus nrxsSub_32sc_ISfs(const nrx32sc* pSrc, nrx32sc* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsAddC_32sc_Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor);
nrxStatus nrxsAddC_32sc_ISfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSubC_32sc_Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor);
nrxStatus nrxsSubC_32sc_ISfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSubCRev_32sc_Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor);
nrxStatus nrxsSubCRev_32sc_ISfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor);

/* The 8u, 16s and 16sc constants are passed as their own types, so a
 * constant is its low 8 or 16 bits (the real part in the low half of a
 * 16sc one) before any test of it. */
nrxStatus nrxsAdd_8u_Sfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int scaleFactor);
nrxStatus nrxsAdd_8u_ISfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSub_8u_Sfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int scaleFactor);
nrxStatus nrxsSub_8u_ISfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsAddC_8u_Sfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int scaleFactor);
nrxStatus nrxsAddC_8u_ISfs(uint8_t val, uint8_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSubC_8u_Sfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int scaleFactor);
nrxStatus nrxsSubC_8u_ISfs(uint8_t val, uint8_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSubCRev_8u_Sfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int scaleFactor);
nrxStatus nrxsSubCRev_8u_ISfs(uint8_t val, uint8_t* pSrcDst, int len, int scaleFactor);

nrxStatus nrxsAdd_16s_Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor);
nrxStatus nrxsAdd_16s_ISfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSub_16s_Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor);
nrxStatus nrxsSub_16s_ISfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsAddC_16s_Sfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int scaleFactor);
nrxStatus nrxsAddC_16s_ISfs(int16_t val, int16_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSubC_16s_Sfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int scaleFactor);
nrxStatus nrxsSubC_16s_ISfs(int16_t val, int16_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSubCRev_16s_Sfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int scaleFactor);
nrxStatus nrxsSubCRev_16s_ISfs(int16_t val, int16_t* pSrcDst, int len, int scaleFactor);

/* Saturating 16s sums and differences without a scale factor. */
nrxStatus nrxsAdd_16s(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len);
nrxStatus nrxsAdd_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len);
nrxStatus nrxsSub_16s(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len);
nrxStatus nrxsSub_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len);
nrxStatus nrxsAddC_16s_I(int16_t val, int16_t* pSrcDst, int len);
nrxStatus nrxsSubC_16s_I(int16_t val, int16_t* pSrcDst, int len);

nrxStatus nrxsAdd_16sc_Sfs(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int len, int scaleFactor);
nrxStatus nrxsAdd_16sc_ISfs(const nrx16sc* pSrc, nrx16sc* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSub_16sc_Sfs(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int len, int scaleFactor);
nrxStatus nrxsSub_16sc_ISfs(const nrx16sc* pSrc, nrx16sc* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsAddC_16sc_Sfs(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len, int scaleFactor);
nrxStatus nrxsAddC_16sc_ISfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSubC_16sc_Sfs(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len, int scaleFactor);
nrxStatus nrxsSubC_16sc_ISfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSubCRev_16sc_Sfs(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len, int scaleFactor);
nrxStatus nrxsSubCRev_16sc_ISfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor);

/* Mixed element types (sources first, destination second) and unsigned
 * sums: 8u into exact 16u sums; 16u and 32u saturating; 16s into 32s
 * accumulators, saturating; 16s into exact floats (Sub: pSrc2 - pSrc1). */
nrxStatus nrxsAdd_8u16u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint16_t* pDst, int len);
nrxStatus nrxsAdd_16u(const uint16_t* pSrc1, const uint16_t* pSrc2, uint16_t* pDst, int len);
nrxStatus nrxsAdd_32u(const uint32_t* pSrc1, const uint32_t* pSrc2, uint32_t* pDst, int len);
nrxStatus nrxsAdd_16s32s_I(const int16_t* pSrc, int32_t* pSrcDst, int len);
nrxStatus nrxsAdd_16s32f(const int16_t* pSrc1, const int16_t* pSrc2, float* pDst, int len);
nrxStatus nrxsSub_16s32f(const int16_t* pSrc1, const int16_t* pSrc2, float* pDst, int len);



/* ==== Multiplication ================================================= */
/* (Mul, MulC, Sqr, Abs) */

/* Element-wise products under the caller's MXCSR, which they never change.
 * Real: one rounded multiplication. Complex (a, b)(c, d): real part
 * RN(RN(a*c) - RN(b*d)), imaginary part RN(RN(a*d) + RN(b*c)), no fused
 * multiply-add and no rescaling. Null pointers give nrxStatusNullPointer,
 * len < 1 nrxStatusBadLength; pDst may be the same array as a source. The
 * real constant forms copy for val == 1.0 (in place: touch nothing) and
 * write +0.0 everywhere for val == +-0.0; complex constants always compute. */
nrxStatus nrxsMul_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len);
nrxStatus nrxsMul_32f_I(const float* pSrc, float* pSrcDst, int len);
nrxStatus nrxsMulC_32f(const float* pSrc, float val, float* pDst, int len);
nrxStatus nrxsMulC_32f_I(float val, float* pSrcDst, int len);
nrxStatus nrxsMul_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len);
nrxStatus nrxsMul_64f_I(const double* pSrc, double* pSrcDst, int len);
nrxStatus nrxsMulC_64f(const double* pSrc, double val, double* pDst, int len);
nrxStatus nrxsMulC_64f_I(double val, double* pSrcDst, int len);
nrxStatus nrxsMul_32fc(const nrx32fc* pSrc1, const nrx32fc* pSrc2, nrx32fc* pDst, int len);
nrxStatus nrxsMul_32fc_I(const nrx32fc* pSrc, nrx32fc* pSrcDst, int len);
nrxStatus nrxsMulC_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len);
nrxStatus nrxsMulC_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len);
nrxStatus nrxsMul_64fc(const nrx64fc* pSrc1, const nrx64fc* pSrc2, nrx64fc* pDst, int len);
nrxStatus nrxsMul_64fc_I(const nrx64fc* pSrc, nrx64fc* pSrcDst, int len);
nrxStatus nrxsMulC_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len);
nrxStatus nrxsMulC_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len);

/* Products that change the number type; the destination overlaps no source.
 * MulC_Low: x*val and its 32-bit conversion both in the caller's mode, then
 * 16-bit saturation; NaN, infinities and products of 2^31 or more in
 * magnitude give -32768 (the conversion's out-of-range value).
 * MulC_32f16s_Sfs: x*c with c = val*2^-s formed once in single precision
 * in the caller's mode, s = scaleFactor clamped to -127..126; each product
 * clamped to [-32768, 32767] (NaN gives 32767) and rounded to nearest even
 * whatever the caller's mode, whose rounding field alone is put back.
 * Limitation: c itself can overflow or underflow. val 2^100 at scale
 * factor -100 makes it infinite when the caller rounds to nearest or
 * upward, so a zero element gives 0*inf = NaN and so 32767 (rounding down
 * or toward zero c is the largest float and a zero element gives 0); a c
 * in the subnormal range loses bits, and becomes 0 under a caller's FTZ.
 * Mul_16s32f: the exact product converted once in the caller's mode. */
nrxStatus nrxsMulC_Low_32f16s(const float* pSrc, float val, int16_t* pDst, int len);
nrxStatus nrxsMulC_32f16s_Sfs(const float* pSrc, float val, int16_t* pDst, int len, int scaleFactor);
nrxStatus nrxsMul_16s32f(const int16_t* pSrc1, const int16_t* pSrc2, float* pDst, int len);

/* Squares under the caller's MXCSR: RN(x*x); complex (a, b) gives
 * (RN(RN(a*a) - RN(b*b)), RN(a*b) + RN(a*b)), what nrxsMul_32fc/64fc give
 * for an element times itself. */
nrxStatus nrxsSqr_32f(const float* pSrc, float* pDst, int len);
nrxStatus nrxsSqr_32f_I(float* pSrcDst, int len);
nrxStatus nrxsSqr_64f(const double* pSrc, double* pDst, int len);
nrxStatus nrxsSqr_64f_I(double* pSrcDst, int len);
nrxStatus nrxsSqr_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len);
nrxStatus nrxsSqr_32fc_I(nrx32fc* pSrcDst, int len);
nrxStatus nrxsSqr_64fc(const nrx64fc* pSrc, nrx64fc* pDst, int len);
nrxStatus nrxsSqr_64fc_I(nrx64fc* pSrcDst, int len);

/* Absolute values. Floats: the sign bit cleared, no arithmetic (NaN
 * payloads, signalling NaNs and subnormals kept, no flag raised).
 * Integers saturate: -32768 gives 32767, -2^31 gives 2^31 - 1. */
nrxStatus nrxsAbs_32f(const float* pSrc, float* pDst, int len);
nrxStatus nrxsAbs_32f_I(float* pSrcDst, int len);
nrxStatus nrxsAbs_64f(const double* pSrc, double* pDst, int len);
nrxStatus nrxsAbs_64f_I(double* pSrcDst, int len);
nrxStatus nrxsAbs_16s(const int16_t* pSrc, int16_t* pDst, int len);
nrxStatus nrxsAbs_16s_I(int16_t* pSrcDst, int len);
nrxStatus nrxsAbs_32s(const int32_t* pSrc, int32_t* pDst, int len);
nrxStatus nrxsAbs_32s_I(int32_t* pSrcDst, int len);

/* Integer products and squares with a scale factor: each element is the
 * exact product (or square) p scaled by 2^-scaleFactor, rounded half to
 * even and saturated to the destination type; forms without a scale
 * factor use 0. Every scale factor is accepted. Null pointers give
 * nrxStatusNullPointer, len < 1 nrxStatusBadLength. A destination of the
 * sources' width may be the same array as a source; a wider destination
 * (16s32s, 8u16u) overlaps no source. The constant forms zero the
 * destination for val 0 at every scale factor, and copy (in place: touch
 * nothing) for val 1 at scale factor 0. */
nrxStatus nrxsMul_16s(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len);
nrxStatus nrxsMul_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len);
nrxStatus nrxsMul_16s_Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor);
nrxStatus nrxsMul_16s_ISfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsMulC_16s_I(int16_t val, int16_t* pSrcDst, int len);
nrxStatus nrxsMulC_16s_Sfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int scaleFactor);
nrxStatus nrxsMulC_16s_ISfs(int16_t val, int16_t* pSrcDst, int len, int scaleFactor);

nrxStatus nrxsMulC_8u_ISfs(uint8_t val, uint8_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsMulC_8u_Sfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int scaleFactor);
nrxStatus nrxsMul_8u_ISfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsMul_8u_Sfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int scaleFactor);
/* The exact product of two 8u vectors as 16u elements, unscaled. */
nrxStatus nrxsMul_8u16u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint16_t* pDst, int len);

/* 16s by 16s into 32s; 16u (pSrc1) by 16s (pSrc2) into 16s. */
nrxStatus nrxsMul_16s32s_Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int32_t* pDst, int len, int scaleFactor);
nrxStatus nrxsMul_16u16s_Sfs(const uint16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor);

/* Squares; a complex (re, im) gives (re*re - im*im, 2*re*im), each part
 * scaled and saturated by itself. */
nrxStatus nrxsSqr_16s_Sfs(const int16_t* pSrc, int16_t* pDst, int len, int scaleFactor);
nrxStatus nrxsSqr_16s_ISfs(int16_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSqr_16sc_Sfs(const nrx16sc* pSrc, nrx16sc* pDst, int len, int scaleFactor);
nrxStatus nrxsSqr_16sc_ISfs(nrx16sc* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSqr_8u_Sfs(const uint8_t* pSrc, uint8_t* pDst, int len, int scaleFactor);
nrxStatus nrxsSqr_8u_ISfs(uint8_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsSqr_16u_Sfs(const uint16_t* pSrc, uint16_t* pDst, int len, int scaleFactor);
nrxStatus nrxsSqr_16u_ISfs(uint16_t* pSrcDst, int len, int scaleFactor);

/* Complex 16sc products, (a.re*b.re - a.im*b.im, a.re*b.im + a.im*b.re),
 * each part scaled and saturated by itself. A destination that is the
 * same pointer as a source is handed to the in-place form first. */
nrxStatus nrxsMul_16sc_Sfs(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int len, int scaleFactor);
nrxStatus nrxsMul_16sc_ISfs(const nrx16sc* pSrc, nrx16sc* pSrcDst, int len, int scaleFactor);
/* By a complex constant, in place and out of place; no constant has a
 * shortcut. */
nrxStatus nrxsMulC_16sc_ISfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsMulC_16sc_Sfs(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len, int scaleFactor);

/* 32s and 32sc by a constant, exact in 64-bit arithmetic. The real forms
 * zero-fill for val 0 and copy (or, in place, return at once) for val 1 at
 * scale factor 0; the complex forms have no shortcut, and the out-of-place
 * one with pSrc equal to pDst is the in-place one. */
nrxStatus nrxsMulC_32s_Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor);
nrxStatus nrxsMulC_32s_ISfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsMulC_32sc_Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor);
nrxStatus nrxsMulC_32sc_ISfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor);

/* 32s by 32s through double precision: double(a) * 2^-scaleFactor (exact)
 * times double(b), rounded once to nearest, clamped and converted to
 * nearest even. For scale factors 23 to 62 and products of magnitude 2^53
 * or more the result can differ by one from the integer rounding
 * (20778757 * 433481165 at 30 gives 8388608). The caller's rounding field
 * is set to nearest for the call and put back; flags raised stay set. */
nrxStatus nrxsMul_32s_ISfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsMul_32s_Sfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int scaleFactor);

/* 32sc by 32sc, and 32s (the first operand) by 32sc, exact in 64-bit
 * arithmetic; the out-of-place complex form with pDst equal to a source is
 * the in-place one. */
nrxStatus nrxsMul_32sc_ISfs(const nrx32sc* pSrc, nrx32sc* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsMul_32sc_Sfs(const nrx32sc* pSrc1, const nrx32sc* pSrc2, nrx32sc* pDst, int len, int scaleFactor);
nrxStatus nrxsMul_32s32sc_ISfs(const int32_t* pSrc, nrx32sc* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsMul_32s32sc_Sfs(const int32_t* pSrc1, const nrx32sc* pSrc2, nrx32sc* pDst, int len, int scaleFactor);



/* ==== Sine and cosine ================================================ */

/* pDst[i] = sin(pSrc[i]) or cos(pSrc[i]) for i = 0 .. len - 1, in the
 * high-accuracy class; pSrc may equal pDst. -6 when len < 1 (checked
 * first), -8 for a null pointer, 19 when an element was infinite (NaN was
 * written for it and every other element computed). */
nrxStatus nrxsSin_32f_A24(const float* pSrc, float* pDst, int len);
nrxStatus nrxsCos_32f_A24(const float* pSrc, float* pDst, int len);


/* ==== FFT ============================================================ */
/* (complex and real transforms, power spectra, products of packed
 * spectra) */

/* Contexts hold a header and the tables of one length N = 2^order; they
 * live in the caller's memory from its address rounded up to 64 (Init) or
 * in memory they own (InitAlloc, released by Free), and are read-only once
 * built, so threads may share one when each passes its own work buffer or
 * none. The split type is the interleaved one for separate real and
 * imaginary arrays. Orders: complex 0..17, real 0..18. */
typedef struct nrxsFFTContext_C_32fc nrxsFFTContext_C_32fc;
typedef struct nrxsFFTContext_C_32f nrxsFFTContext_C_32f;
typedef struct nrxsFFTContext_R_32f nrxsFFTContext_R_32f;

/* Scaling, fixed in the context: forward by 1/N, inverse by 1/N, both by
 * 1/sqrt(N), or none. */
enum {
  nrxFftScaleForward = 1,
  nrxFftScaleInverse = 2,
  nrxFftScaleSqrt = 4,
  nrxFftNoScale = 8
};

/* Context, init-buffer and work-buffer bytes, each with 64 bytes of
 * alignment slack where not zero. The hint is stored and never used. */
nrxStatus nrxsFFTGetSize_C_32fc(int order, int flag, nrxHintAlgorithm hint, int* pContextSize, int* pInitBufSize,
                                int* pBufSize);
nrxStatus nrxsFFTGetSize_C_32f(int order, int flag, nrxHintAlgorithm hint, int* pContextSize, int* pInitBufSize,
                               int* pBufSize);
nrxStatus nrxsFFTGetSize_R_32f(int order, int flag, nrxHintAlgorithm hint, int* pContextSize, int* pInitBufSize,
                               int* pBufSize);

/* Builds a context in pMemContext; pMemInit (needed from order 11) is
 * scratch for the call only. */
nrxStatus nrxsFFTInit_C_32fc(nrxsFFTContext_C_32fc** ppContext, int order, int flag, nrxHintAlgorithm hint,
                             uint8_t* pMemContext, uint8_t* pMemInit);
nrxStatus nrxsFFTInit_C_32f(nrxsFFTContext_C_32f** ppContext, int order, int flag, nrxHintAlgorithm hint,
                            uint8_t* pMemContext, uint8_t* pMemInit);
nrxStatus nrxsFFTInit_R_32f(nrxsFFTContext_R_32f** ppContext, int order, int flag, nrxHintAlgorithm hint,
                            uint8_t* pMemContext, uint8_t* pMemInit);
nrxStatus nrxsFFTInitAlloc_C_32fc(nrxsFFTContext_C_32fc** ppContext, int order, int flag, nrxHintAlgorithm hint);
nrxStatus nrxsFFTInitAlloc_C_32f(nrxsFFTContext_C_32f** ppContext, int order, int flag, nrxHintAlgorithm hint);
nrxStatus nrxsFFTInitAlloc_R_32f(nrxsFFTContext_R_32f** ppContext, int order, int flag, nrxHintAlgorithm hint);

/* The work-buffer bytes a transform with this context takes (0: none). */
nrxStatus nrxsFFTGetBufSize_C_32fc(const nrxsFFTContext_C_32fc* pContext, int* pBufSize);
nrxStatus nrxsFFTGetBufSize_C_32f(const nrxsFFTContext_C_32f* pContext, int* pBufSize);
nrxStatus nrxsFFTGetBufSize_R_32f(const nrxsFFTContext_R_32f* pContext, int* pBufSize);

/* Invalidates the context and releases what InitAlloc allocated. */
nrxStatus nrxsFFTFree_C_32fc(nrxsFFTContext_C_32fc* pContext);
nrxStatus nrxsFFTFree_C_32f(nrxsFFTContext_C_32f* pContext);
nrxStatus nrxsFFTFree_R_32f(nrxsFFTContext_R_32f* pContext);

/* Forward: X[k] = s sum x[n] exp(-2 pi i nk/N); inverse with +2 pi i; s
 * is the context's scale when its flag scales that direction, else 1.
 * Data need no alignment; the destination may be the source. pBuffer
 * holds at least GetBufSize bytes, or is null: then the call allocates
 * its own (nrxStatusNoMemory, nothing written, when that fails). */
nrxStatus nrxsFFTFwd_CToC_32fc(const nrx32fc* pSrc, nrx32fc* pDst, const nrxsFFTContext_C_32fc* pContext,
                               uint8_t* pBuffer);
nrxStatus nrxsFFTInv_CToC_32fc(const nrx32fc* pSrc, nrx32fc* pDst, const nrxsFFTContext_C_32fc* pContext,
                               uint8_t* pBuffer);
nrxStatus nrxsFFTFwd_CToC_32fc_I(nrx32fc* pSrcDst, const nrxsFFTContext_C_32fc* pContext, uint8_t* pBuffer);
nrxStatus nrxsFFTInv_CToC_32fc_I(nrx32fc* pSrcDst, const nrxsFFTContext_C_32fc* pContext, uint8_t* pBuffer);
nrxStatus nrxsFFTFwd_CToC_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                              const nrxsFFTContext_C_32f* pContext, uint8_t* pBuffer);
nrxStatus nrxsFFTInv_CToC_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                              const nrxsFFTContext_C_32f* pContext, uint8_t* pBuffer);
nrxStatus nrxsFFTFwd_CToC_32f_I(float* pSrcDstRe, float* pSrcDstIm, const nrxsFFTContext_C_32f* pContext,
                                uint8_t* pBuffer);
nrxStatus nrxsFFTInv_CToC_32f_I(float* pSrcDstRe, float* pSrcDstIm, const nrxsFFTContext_C_32f* pContext,
                                uint8_t* pBuffer);

/* Real transforms of N = 2^order samples, X[k] = s sum x[t] exp(-2 pi i
 * kt/N) forward and its inverse over the conjugate-symmetric spectrum, s as
 * for the complex transforms. Packed spectra, in floats:
 *   Perm (N)     X[0], X[N/2], then Re X[k], Im X[k] for k = 1..N/2-1
 *   Pack (N)     X[0], Re X[k], Im X[k] for k = 1..N/2-1, X[N/2]
 *   CCS  (N + 2) Re X[k], Im X[k] for k = 0..N/2 (floats 1 and N + 1 are
 *                0.0; the inverse does not read them)
 * N = 1 and N = 2 hold X[0] (and X[1]) alone in Perm and Pack; CCS of
 * N = 1 is [X[0], 0.0]. The _I forms take the data in one array (N + 2
 * floats for CCS). Work buffers as for the complex transforms; orders up
 * to 6 take none. */
nrxStatus nrxsFFTFwd_RToPerm_32f(const float* pSrc, float* pDst, const nrxsFFTContext_R_32f* pContext,
                                 uint8_t* pBuffer);
nrxStatus nrxsFFTFwd_RToPack_32f(const float* pSrc, float* pDst, const nrxsFFTContext_R_32f* pContext,
                                 uint8_t* pBuffer);
nrxStatus nrxsFFTFwd_RToCCS_32f(const float* pSrc, float* pDst, const nrxsFFTContext_R_32f* pContext,
                                uint8_t* pBuffer);
nrxStatus nrxsFFTInv_PermToR_32f(const float* pSrc, float* pDst, const nrxsFFTContext_R_32f* pContext,
                                 uint8_t* pBuffer);
nrxStatus nrxsFFTInv_PackToR_32f(const float* pSrc, float* pDst, const nrxsFFTContext_R_32f* pContext,
                                 uint8_t* pBuffer);
nrxStatus nrxsFFTInv_CCSToR_32f(const float* pSrc, float* pDst, const nrxsFFTContext_R_32f* pContext,
                                uint8_t* pBuffer);
nrxStatus nrxsFFTFwd_RToPerm_32f_I(float* pSrcDst, const nrxsFFTContext_R_32f* pContext, uint8_t* pBuffer);
nrxStatus nrxsFFTFwd_RToPack_32f_I(float* pSrcDst, const nrxsFFTContext_R_32f* pContext, uint8_t* pBuffer);
nrxStatus nrxsFFTFwd_RToCCS_32f_I(float* pSrcDst, const nrxsFFTContext_R_32f* pContext, uint8_t* pBuffer);
nrxStatus nrxsFFTInv_PermToR_32f_I(float* pSrcDst, const nrxsFFTContext_R_32f* pContext, uint8_t* pBuffer);
nrxStatus nrxsFFTInv_PackToR_32f_I(float* pSrcDst, const nrxsFFTContext_R_32f* pContext, uint8_t* pBuffer);
nrxStatus nrxsFFTInv_CCSToR_32f_I(float* pSrcDst, const nrxsFFTContext_R_32f* pContext, uint8_t* pBuffer);

/* Power spectra: pDst[n] = re^2 + im^2 of the n-th complex value (pSrc
 * interleaved, or pSrcRe and pSrcIm apart), each product and the sum
 * rounded in the element's precision. 16-bit data: the exact sum s,
 * converted to float in the current rounding mode (16sc32f, 16s32f), or
 * min(floor(s 2^-scaleFactor), 32767) for every scaleFactor (Sfs: a
 * truncating shift, never rounding to nearest). Null pointers give -8
 * before len < 1 gives -6. pDst may be a source array, except in
 * nrxsPowerSpectr_16s32f. */
nrxStatus nrxsPowerSpectr_64fc(const nrx64fc* pSrc, double* pDst, int len);
nrxStatus nrxsPowerSpectr_64f(const double* pSrcRe, const double* pSrcIm, double* pDst, int len);
nrxStatus nrxsPowerSpectr_32fc(const nrx32fc* pSrc, float* pDst, int len);
nrxStatus nrxsPowerSpectr_32f(const float* pSrcRe, const float* pSrcIm, float* pDst, int len);
nrxStatus nrxsPowerSpectr_16sc_Sfs(const nrx16sc* pSrc, int16_t* pDst, int len, int scaleFactor);
nrxStatus nrxsPowerSpectr_16s_Sfs(const int16_t* pSrcRe, const int16_t* pSrcIm, int16_t* pDst, int len,
                                  int scaleFactor);
nrxStatus nrxsPowerSpectr_16sc32f(const nrx16sc* pSrc, float* pDst, int len);
nrxStatus nrxsPowerSpectr_16s32f(const int16_t* pSrcRe, const int16_t* pSrcIm, float* pDst, int len);

/* Element-wise products of two packed real spectra of len elements (any
 * len >= 1): the real terms (element 0, and for even len element len - 1
 * in Pack, element 1 in Perm) multiply as reals, the pairs after them as
 * complex values. The first operand is pSrc or pSrc1; the _I forms write
 * over the second. MulPackConj multiplies by the conjugate of the
 * destination's own spectrum. 16-bit forms: each exact product part
 * floor(x 2^-scaleFactor) (x 2^-scaleFactor for negative factors), then
 * saturated; the imaginary sum of four -32768 parts saturates to
 * 2147483647 first. Null pointers give -8 before len < 1 gives -6; the
 * out-of-place float forms take pDst equal to a source as the in-place
 * form. */
nrxStatus nrxsMulPack_16s_ISfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsMulPack_16s_Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor);
nrxStatus nrxsMulPack_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len);
nrxStatus nrxsMulPack_32f_I(const float* pSrc, float* pSrcDst, int len);
nrxStatus nrxsMulPack_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len);
nrxStatus nrxsMulPack_64f_I(const double* pSrc, double* pSrcDst, int len);
nrxStatus nrxsMulPerm_16s_ISfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int scaleFactor);
nrxStatus nrxsMulPerm_16s_Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor);
nrxStatus nrxsMulPerm_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len);
nrxStatus nrxsMulPerm_32f_I(const float* pSrc, float* pSrcDst, int len);
nrxStatus nrxsMulPerm_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len);
nrxStatus nrxsMulPerm_64f_I(const double* pSrc, double* pSrcDst, int len);
nrxStatus nrxsMulPackConj_32f_I(const float* pSrc, float* pSrcDst, int len);
nrxStatus nrxsMulPackConj_64f_I(const double* pSrc, double* pSrcDst, int len);



/* ==== Audio coding: IIR, MDCT and VLC ================================ */
/* (IIR filters, variable-length coding, quantisation helpers, MDCT,
 * deinterleaving) */

/* ---- Variable-length coding -------------------------------------------
 *
 * Bit position: a byte pointer (passed by address) and a bit offset 0..7
 * (passed by address) counting the bits of that byte already used from its
 * most significant bit; codes follow one another most significant bit
 * first, and both are advanced past what was written or read.
 *
 * Contexts are found at the pointer they are given rounded up to a
 * multiple of 64, so a caller may place one at any address inside a block
 * of the size that nrxsVLCEncodeGetSize_32s reports. A context holds its
 * own absolute address: one that is copied or moved must be built again.
 * A built context is only read, so several threads may share it, each with
 * its own destination and position. */

/* One code of an encoder table: the code word right-aligned in code (bits
 * above length are ignored), length 0..31. Of several records of one value
 * the first counts. */
typedef struct {
  int32_t value;
  uint32_t code;
  int32_t length;
} nrxsVLCCodeRecord_32s;

NRX_STATIC_ASSERT(sizeof(nrxsVLCCodeRecord_32s) == 12, "nrxsVLCCodeRecord_32s is three 32-bit words");

/* Built by nrxsVLCEncodeInit_32s or nrxsVLCEncodeInitAlloc_32s. */
typedef struct nrxsVLCEncodeContext_32s nrxsVLCEncodeContext_32s;

/* The decoders' context, filled by the caller (no function builds one) and
 * read at its pointer rounded up to a multiple of 64: declare it with
 * alignas(64) or place it so. id is 0x434D4160; reserved is never read.
 * lookaheadBits P (1..32) bounds every code with its sign bits.
 * decodeTable holds elements of 32 bits (entryBits 32) or else 16 bits,
 * forming sub-tables: one element with the index width k (1 or more), then
 * 2^k entries; the root starts at element 0. An entry with bit 0 set is a
 * leaf: bits 1..W (W = lengthFieldBits, 1 or more, W + 9 below the element
 * width) hold the code bits used at its level, bits W+1..W+8 y + 128, the
 * bits from W+9 up x as a signed number. Any other entry, shifted right by
 * one, is the element index of a child sub-table. */
typedef struct {
  uint32_t id;
  uint32_t reserved;
  int32_t lookaheadBits;
  const void* decodeTable;
  int32_t entryBits;
  int32_t lengthFieldBits;
} nrxsVLCDecodeContext_32s;

nrxStatus nrxsVLCEncodeGetSize_32s(const nrxsVLCCodeRecord_32s* pInputTable, int inputTableSize, int* pSize);
nrxStatus nrxsVLCEncodeInit_32s(const nrxsVLCCodeRecord_32s* pInputTable, int inputTableSize,
                                nrxsVLCEncodeContext_32s* pContext);
nrxStatus nrxsVLCEncodeInitAlloc_32s(const nrxsVLCCodeRecord_32s* pInputTable, int inputTableSize,
                                     nrxsVLCEncodeContext_32s** ppContext);
void nrxsVLCEncodeFree_32s(nrxsVLCEncodeContext_32s* pContext);

/* The block and one-value encoders read, change and write back whole
 * aligned 32-bit words: the bytes from *ppDst rounded down to a multiple
 * of 4 to the end of the word holding the final position, and after a code
 * that crosses into a new word that whole word, must be writable. Bits
 * before the start position keep their values; the bits after the final
 * position up to the end of its word are overwritten. A value the table
 * does not list is refused (-127) before anything is written. */
nrxStatus nrxsVLCEncodeBlock_16s1u(const int16_t* pSrc, int srcLen, uint8_t** ppDst, int* pDstBitOffset,
                                   const nrxsVLCEncodeContext_32s* pContext);
nrxStatus nrxsVLCEncodeOne_16s1u(int16_t src, uint8_t** ppDst, int* pDstBitOffset,
                                 const nrxsVLCEncodeContext_32s* pContext);
nrxStatus nrxsVLCCountBits_16s32s(const int16_t* pSrc, int srcLen, int* pCountBits,
                                  const nrxsVLCEncodeContext_32s* pContext);

/* Escape coding of floor(len / 2) pairs with an encoder context built from
 * a pair table (AAC: value 64x + y + 16, x and y in -16..16; MP3: value
 * 32x + y + 15, x and y in -15..15; each code followed by the sign bits of
 * its non-zero components). The escape encoders change no bit before the
 * start or after the final position. AAC magnitudes above 8191 are coded
 * as 8191; an MP3 linbits field that cannot hold m - 15 holds its largest
 * value; linbits outside 0..31 is refused (-127). Each count equals the
 * bits the matching encoder writes. */
nrxStatus nrxsVLCEncodeEscBlock_AAC_16s1u(const int16_t* pSrc, int srcLen, uint8_t** ppDst, int* pDstBitOffset,
                                          const nrxsVLCEncodeContext_32s* pContext);
nrxStatus nrxsVLCEncodeEscBlock_MP3_16s1u(const int16_t* pSrc, int srcLen, int linbits, uint8_t** ppDst,
                                          int* pDstBitOffset, const nrxsVLCEncodeContext_32s* pContext);
nrxStatus nrxsVLCCountEscBits_AAC_16s32s(const int16_t* pSrc, int srcLen, int* pCountBits,
                                         const nrxsVLCEncodeContext_32s* pContext);
nrxStatus nrxsVLCCountEscBits_MP3_16s32s(const int16_t* pSrc, int srcLen, int linbits, int* pCountBits,
                                         const nrxsVLCEncodeContext_32s* pContext);

/* The decoders have no stream length: the stream must be readable for 8
 * bytes past the last byte that holds a bit of the coded pairs. A child
 * index outside the decoding table cannot be detected. A walk that needs
 * more than lookaheadBits bits, an AAC escape prefix of nine or more ones,
 * or an MP3 step back before the start position fails with -127; the
 * pairs decoded before stay in pDst and the position is not updated. */
nrxStatus nrxsVLCDecodeEscBlock_AAC_1u16s(uint8_t** ppBitStream, int* pBitOffset, int16_t* pDst, int dstLen,
                                          const nrxsVLCDecodeContext_32s* pContext);
nrxStatus nrxsVLCDecodeEscBlock_MP3_1u16s(uint8_t** ppBitStream, int* pBitOffset, int linbits, int16_t* pDst,
                                          int dstLen, const nrxsVLCDecodeContext_32s* pContext);



/* ---- IIR filters --------------------------------------------------------
 *
 * A context lives in caller memory of the size its GetStateSize function
 * reports, at the buffer's address rounded up to a multiple of 32 (or in a
 * block of its own from an InitAlloc function, released by its Free). It
 * holds absolute addresses: a context that is copied or moved must be built
 * again. One thread at a time may use a context; filtering writes its delay
 * line and work area.
 *
 * Taps: direct form b0..bN, a0..aN for a0 y[n] + a1 y[n-1] + ... =
 * b0 x[n] + b1 x[n-1] + ...; biquad cascades six taps per section, b0, b1,
 * b2, a0, a1, a2, sections in order. A leading denominator tap a0 that
 * compares equal to zero is refused with nrxStatusDivideByZero (a NaN is
 * not zero); biquad and direct-form-I cascades refuse a section whose b0 is
 * zero the same way, although b0 divides nothing. Delay lines: N elements
 * (direct form), two per section (biquad cascades, transposed direct form
 * II), or four per section x[n-2], x[n-1], y[n-2], y[n-1] (direct form I).
 * An order or section count below 1, or one whose state would not fit an
 * int, is refused with nrxStatusBadFilterOrder. */

typedef struct nrxsIIRContext_32f nrxsIIRContext_32f;
typedef struct nrxsIIRContext_32fc nrxsIIRContext_32fc;

nrxStatus nrxsIIRGetStateSize_32f(int order, int* pSize);
nrxStatus nrxsIIRGetStateSize_32fc(int order, int* pSize);
nrxStatus nrxsIIRGetStateSize_BiQuad_32f(int numBq, int* pSize);
nrxStatus nrxsIIRGetStateSize_BiQuad_32fc(int numBq, int* pSize);
nrxStatus nrxsIIRGetStateSize_BiQuad_DF1_32f(int numBq, int* pSize);

/* On nrxStatusDivideByZero *ppContext points at a context whose taps are
 * incomplete: give it valid taps before filtering. */
nrxStatus nrxsIIRInit_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int order, const float* pDlyLine,
                          uint8_t* pBuf);
nrxStatus nrxsIIRInit_32fc(nrxsIIRContext_32fc** ppContext, const nrx32fc* pTaps, int order,
                           const nrx32fc* pDlyLine, uint8_t* pBuf);
nrxStatus nrxsIIRInit_BiQuad_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int numBq,
                                 const float* pDlyLine, uint8_t* pBuf);
nrxStatus nrxsIIRInit_BiQuad_32fc(nrxsIIRContext_32fc** ppContext, const nrx32fc* pTaps, int numBq,
                                  const nrx32fc* pDlyLine, uint8_t* pBuf);
nrxStatus nrxsIIRInit_BiQuad_DF1_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int numBq,
                                     const float* pDlyLine, uint8_t* pBuf);

/* A failed allocation leaves *ppContext unwritten; failing taps release the
 * block and set *ppContext to null. */
nrxStatus nrxsIIRInitAlloc_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int order,
                               const float* pDlyLine);
nrxStatus nrxsIIRInitAlloc_32fc(nrxsIIRContext_32fc** ppContext, const nrx32fc* pTaps, int order,
                                const nrx32fc* pDlyLine);
nrxStatus nrxsIIRInitAlloc_BiQuad_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int numBq,
                                      const float* pDlyLine);
nrxStatus nrxsIIRInitAlloc_BiQuad_32fc(nrxsIIRContext_32fc** ppContext, const nrx32fc* pTaps, int numBq,
                                       const nrx32fc* pDlyLine);
nrxStatus nrxsIIRInitAlloc_BiQuad_DF1_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int numBq,
                                          const float* pDlyLine);

nrxStatus nrxsIIRSetTaps_32f(const float* pTaps, nrxsIIRContext_32f* pContext);
nrxStatus nrxsIIRSetTaps_32fc(const nrx32fc* pTaps, nrxsIIRContext_32fc* pContext);
nrxStatus nrxsIIRGetDlyLine_32f(const nrxsIIRContext_32f* pContext, float* pDlyLine);
/* A null pDlyLine zeroes the delay line. */
nrxStatus nrxsIIRSetDlyLine_32f(nrxsIIRContext_32f* pContext, const float* pDlyLine);
nrxStatus nrxsIIRGetDlyLine_32fc(const nrxsIIRContext_32fc* pContext, nrx32fc* pDlyLine);
nrxStatus nrxsIIRSetDlyLine_32fc(nrxsIIRContext_32fc* pContext, const nrx32fc* pDlyLine);
/* Releases a context from an InitAlloc function and clears its identifying
 * word, so a second Free answers nrxStatusWrongObject; a context in caller
 * memory is left as it is (nrxStatusOk). */
nrxStatus nrxsIIRFree_32f(nrxsIIRContext_32f* pContext);
nrxStatus nrxsIIRFree_32fc(nrxsIIRContext_32fc* pContext);

nrxStatus nrxsIIR_32f(const float* pSrc, float* pDst, int len, nrxsIIRContext_32f* pContext);
nrxStatus nrxsIIR_32f_I(float* pSrcDst, int len, nrxsIIRContext_32f* pContext);
nrxStatus nrxsIIROne_32f(float src, float* pDstVal, nrxsIIRContext_32f* pContext);
nrxStatus nrxsIIR_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len, nrxsIIRContext_32fc* pContext);
nrxStatus nrxsIIR_32fc_I(nrx32fc* pSrcDst, int len, nrxsIIRContext_32fc* pContext);
nrxStatus nrxsIIROne_32fc(nrx32fc src, nrx32fc* pDstVal, nrxsIIRContext_32fc* pContext);

/* Channel c from ppSrc[c] to ppDst[c] through ppContext[c]; every context
 * of the kind of ppContext[0] (biquad or direct-form-I cascade). A failing
 * channel's status is returned at once, the channels before it filtered. */
nrxStatus nrxsIIR_32f_P(const float** ppSrc, float** ppDst, int len, int nChannels,
                        nrxsIIRContext_32f** ppContext);
nrxStatus nrxsIIR_32f_IP(float** ppSrcDst, int len, int nChannels, nrxsIIRContext_32f** ppContext);

/* Unchecked drivers: the caller guarantees non-null arrays, len >= 1 and
 * contexts of the right kind (direct form I, or biquad cascade for
 * nrxsIIRBQ_ch2_32f). A destination may equal its source. They always
 * return nrxStatusOk. */
nrxStatus nrxsIIRBQDF1_32f(const float* pSrc, float* pDst, int len, nrxsIIRContext_32f* pContext);
nrxStatus nrxsIIRBQDF1_ch2_32f(const float* pSrc1, const float* pSrc2, float* pDst1, float* pDst2, int len,
                               nrxsIIRContext_32f* pContext1, nrxsIIRContext_32f* pContext2);
nrxStatus nrxsIIRBQ_ch2_32f(const float* pSrc1, const float* pSrc2, float* pDst1, float* pDst2, int len,
                            nrxsIIRContext_32f* pContext1, nrxsIIRContext_32f* pContext2);



/* ---- Quantisation helpers ---------------------------------------------
 *
 * Pow34_32f: |x|^(3/4) from two hardware reciprocal-square-root estimates
 * (relative error about 10^-3, and the last bits differ between processor
 * makers); +0.0 for |x| up to 1.0e-37 and for NaN, NaN for an infinity.
 * Pow34_32f16s: the same estimate for |x| up to 1.0e6, converted in the
 * caller's rounding mode; 31623 above it; 0 for zeros, subnormals,
 * infinities and NaNs. Both return nrxStatusMisaligned after the full
 * result when a pointer is not a multiple of 16, run with every exception
 * masked and give the caller's MXCSR back as it was.
 * Pow34_16s_Sfs: (|x| 2^inScaleFactor)^(3/4) 2^-scaleFactor in fixed point
 * (about 2 10^-4 relative), rounded half to even, at most 32767; the length
 * is checked before the pointers.
 * Pow43_16s32f: sign(x) |x|^(4/3), each value the correctly rounded float;
 * magnitudes above 8191 count as 8191; len 0 is accepted.
 * CalcSF_16s32f: 2^((x - offset)/4) for x - offset in -512..511; in general
 * the gain of index (x - sat16(offset + 512)) mod 1024.
 * Scale_32f_I: elements pBandOffset[b] <= i < pBandOffset[b + 1] times
 * pScale[b], for b = 0 .. numBands - 1 (numBands + 1 offsets). */
nrxStatus nrxsPow34_32f(const float* pSrc, float* pDst, int len);
nrxStatus nrxsPow34_32f16s(const float* pSrc, int16_t* pDst, int len);
nrxStatus nrxsPow34_16s_Sfs(const int16_t* pSrc, int inScaleFactor, int16_t* pDst, int scaleFactor, int len);
nrxStatus nrxsPow43_16s32f(const int16_t* pSrc, float* pDst, int len);
nrxStatus nrxsCalcSF_16s32f(const int16_t* pSrc, int offset, float* pDst, int len);
nrxStatus nrxsScale_32f_I(float* pSrcDst, const float* pScale, const int* pBandOffset, int numBands);

/* ---- Deinterleaving ----------------------------------------------------
 *
 * ppDst[c][i] = pSrc[i * channelCount + c] for len frames, bit for bit.
 * ppDst or pSrc null (-8), channelCount below 1 (-53), len below 1 (-6), a
 * null ppDst[c] (-8); nrxStatusMisaligned after the copy when pSrc or a
 * ppDst[c] is not a multiple of 16. The arrays must be separate, except
 * that one channel may be copied onto its own source. */
nrxStatus nrxsDeinterleave_16s(const int16_t* pSrc, int channelCount, int len, int16_t** ppDst);
nrxStatus nrxsDeinterleave_32f(const float* pSrc, int channelCount, int len, float** ppDst);


/* ---- MDCT --------------------------------------------------------------
 *
 * Forward: X[k] = 2 sum_{n<N} x[n] cos(2 pi/N (n + 1/2 + N/4)(k + 1/2)),
 * N samples to N/2 coefficients; inverse: y[n] = (2/N) sum_{k<N/2} X[k]
 * cos(...), so the inverse of the forward gives the time-domain aliasing
 * with unit gain. N is 12, 36 or a power of two from 32 up to the largest
 * whose sizes fit an int (2^28 with FFT orders up to 26); everything else
 * is refused with nrxStatusBadLength. The inverse 12- and 36-point paths
 * use six-digit constants: about 10^-5 relative.
 *
 * Contexts follow the usual pattern: GetSize (pointers, then the length),
 * Init in caller memory at pMemContext rounded up to 64 (the length, then
 * ppContext and pMemContext, then pMemInit for powers of two, needed even
 * when its size is 0), InitAlloc, Free and GetBufSize. A built context is
 * only read and holds absolute addresses. Transforms check the context
 * (-8, then -17 for the wrong direction or a freed one) before pSrc and
 * pDst; pBuffer holds at least the GetBufSize bytes, or is null and the
 * call allocates its own (nrxStatusNoMemory, nothing written, when that
 * fails). pSrc may equal pDst. */
typedef struct nrxsMDCTFwdContext_32f nrxsMDCTFwdContext_32f;
typedef struct nrxsMDCTInvContext_32f nrxsMDCTInvContext_32f;

nrxStatus nrxsMDCTFwdGetSize_32f(int len, int* pContextSize, int* pInitBufSize, int* pBufSize);
nrxStatus nrxsMDCTInvGetSize_32f(int len, int* pContextSize, int* pInitBufSize, int* pBufSize);
nrxStatus nrxsMDCTFwdInit_32f(nrxsMDCTFwdContext_32f** ppContext, int len, uint8_t* pMemContext, uint8_t* pMemInit);
nrxStatus nrxsMDCTInvInit_32f(nrxsMDCTInvContext_32f** ppContext, int len, uint8_t* pMemContext, uint8_t* pMemInit);
/* *ppContext is written only on success; a failure releases what was
 * allocated. */
nrxStatus nrxsMDCTFwdInitAlloc_32f(nrxsMDCTFwdContext_32f** ppContext, int len);
nrxStatus nrxsMDCTInvInitAlloc_32f(nrxsMDCTInvContext_32f** ppContext, int len);
/* Clears the identifying word; releases the parts of an InitAlloc context
 * and leaves caller memory otherwise as it is. */
nrxStatus nrxsMDCTFwdFree_32f(nrxsMDCTFwdContext_32f* pContext);
nrxStatus nrxsMDCTInvFree_32f(nrxsMDCTInvContext_32f* pContext);
nrxStatus nrxsMDCTFwdGetBufSize_32f(const nrxsMDCTFwdContext_32f* pContext, int* pSize);
nrxStatus nrxsMDCTInvGetBufSize_32f(const nrxsMDCTInvContext_32f* pContext, int* pSize);

nrxStatus nrxsMDCTFwd_32f(const float* pSrc, float* pDst, const nrxsMDCTFwdContext_32f* pContext, uint8_t* pBuffer);
nrxStatus nrxsMDCTFwd_32f_I(float* pSrcDst, const nrxsMDCTFwdContext_32f* pContext, uint8_t* pBuffer);
nrxStatus nrxsMDCTInv_32f(const float* pSrc, float* pDst, const nrxsMDCTInvContext_32f* pContext, uint8_t* pBuffer);
nrxStatus nrxsMDCTInv_32f_I(float* pSrcDst, const nrxsMDCTInvContext_32f* pContext, uint8_t* pBuffer);


#ifdef __cplusplus
}  /* extern "C" */
#endif

#undef NRX_STATIC_ASSERT

#endif /* NRX_H */
