// The kernels of addition and subtraction. Each takes its public
// function's arguments in the same order (constants by value, a scale
// variant's count last), tests nothing, returns nothing and writes nothing
// for len 0. Out-of-place kernels accept a destination equal to a source;
// their two sources may overlap each other in any way.
//
// Integer variants by suffix: none (scale factor 0, saturating), _1Sfs
// (scale factor 1), _PosSfs (the scale factor sf, 2 to 32) and _NegSfs (the
// left shift n = -sf, 1 to 30).
#ifndef NRX_ADDSUB_ADDSUBKERNELS_H
#define NRX_ADDSUB_ADDSUBKERNELS_H

#include <nrx.h>

extern "C" {

// 32f
void ownsAdd_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len);
void ownsAdd_32f_I(const float* pSrc, float* pSrcDst, int len);
void ownsSub_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len);
void ownsSub_32f_I(const float* pSrc, float* pSrcDst, int len);
void ownsAddC_32f(const float* pSrc, float val, float* pDst, int len);
void ownsAddC_32f_I(float val, float* pSrcDst, int len);
void ownsSubC_32f(const float* pSrc, float val, float* pDst, int len);
void ownsSubC_32f_I(float val, float* pSrcDst, int len);
void ownsSubCRev_32f(const float* pSrc, float val, float* pDst, int len);
void ownsSubCRev_32f_I(float val, float* pSrcDst, int len);

// 64f
void ownsAdd_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len);
void ownsAdd_64f_I(const double* pSrc, double* pSrcDst, int len);
void ownsSub_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len);
void ownsSub_64f_I(const double* pSrc, double* pSrcDst, int len);
void ownsAddC_64f(const double* pSrc, double val, double* pDst, int len);
void ownsAddC_64f_I(double val, double* pSrcDst, int len);
void ownsSubC_64f(const double* pSrc, double val, double* pDst, int len);
void ownsSubC_64f_I(double val, double* pSrcDst, int len);
void ownsSubCRev_64f(const double* pSrc, double val, double* pDst, int len);
void ownsSubCRev_64f_I(double val, double* pSrcDst, int len);

// 32fc
void ownsAddC_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len);
void ownsAddC_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len);
void ownsSubC_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len);
void ownsSubC_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len);
void ownsSubCRev_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len);
void ownsSubCRev_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len);

// 64fc
void ownsAddC_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len);
void ownsAddC_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len);
void ownsSubC_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len);
void ownsSubC_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len);
void ownsSubCRev_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len);
void ownsSubCRev_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len);

// 32s
void ownsAdd_32s(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len);
void ownsAdd_32s_1Sfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len);
void ownsAdd_32s_PosSfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int scaleFactor);
void ownsAdd_32s_NegSfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int shift);
void ownsAdd_32s_I(const int32_t* pSrc, int32_t* pSrcDst, int len);
void ownsAdd_32s_I_1Sfs(const int32_t* pSrc, int32_t* pSrcDst, int len);
void ownsAdd_32s_I_PosSfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int scaleFactor);
void ownsAdd_32s_I_NegSfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int shift);
void ownsSub_32s(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len);
void ownsSub_32s_1Sfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len);
void ownsSub_32s_PosSfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int scaleFactor);
void ownsSub_32s_NegSfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int shift);
void ownsSub_32s_I(const int32_t* pSrc, int32_t* pSrcDst, int len);
void ownsSub_32s_I_1Sfs(const int32_t* pSrc, int32_t* pSrcDst, int len);
void ownsSub_32s_I_PosSfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int scaleFactor);
void ownsSub_32s_I_NegSfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int shift);
void ownsAddC_32s(const int32_t* pSrc, int32_t val, int32_t* pDst, int len);
void ownsAddC_32s_1Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len);
void ownsAddC_32s_PosSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor);
void ownsAddC_32s_NegSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int shift);
void ownsAddC_32s_I(int32_t val, int32_t* pSrcDst, int len);
void ownsAddC_32s_I_1Sfs(int32_t val, int32_t* pSrcDst, int len);
void ownsAddC_32s_I_PosSfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor);
void ownsAddC_32s_I_NegSfs(int32_t val, int32_t* pSrcDst, int len, int shift);
void ownsSubC_32s(const int32_t* pSrc, int32_t val, int32_t* pDst, int len);
void ownsSubC_32s_1Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len);
void ownsSubC_32s_PosSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor);
void ownsSubC_32s_NegSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int shift);
void ownsSubC_32s_I(int32_t val, int32_t* pSrcDst, int len);
void ownsSubC_32s_I_1Sfs(int32_t val, int32_t* pSrcDst, int len);
void ownsSubC_32s_I_PosSfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor);
void ownsSubC_32s_I_NegSfs(int32_t val, int32_t* pSrcDst, int len, int shift);
void ownsSubCRev_32s(const int32_t* pSrc, int32_t val, int32_t* pDst, int len);
void ownsSubCRev_32s_1Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len);
void ownsSubCRev_32s_PosSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor);
void ownsSubCRev_32s_NegSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int shift);
void ownsSubCRev_32s_I(int32_t val, int32_t* pSrcDst, int len);
void ownsSubCRev_32s_I_1Sfs(int32_t val, int32_t* pSrcDst, int len);
void ownsSubCRev_32s_I_PosSfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor);
void ownsSubCRev_32s_I_NegSfs(int32_t val, int32_t* pSrcDst, int len, int shift);

// 32sc
void ownsAddC_32sc(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len);
void ownsAddC_32sc_1Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len);
void ownsAddC_32sc_PosSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor);
void ownsAddC_32sc_NegSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int shift);
void ownsAddC_32sc_I(nrx32sc val, nrx32sc* pSrcDst, int len);
void ownsAddC_32sc_I_1Sfs(nrx32sc val, nrx32sc* pSrcDst, int len);
void ownsAddC_32sc_I_PosSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor);
void ownsAddC_32sc_I_NegSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int shift);
void ownsSubC_32sc(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len);
void ownsSubC_32sc_1Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len);
void ownsSubC_32sc_PosSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor);
void ownsSubC_32sc_NegSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int shift);
void ownsSubC_32sc_I(nrx32sc val, nrx32sc* pSrcDst, int len);
void ownsSubC_32sc_I_1Sfs(nrx32sc val, nrx32sc* pSrcDst, int len);
void ownsSubC_32sc_I_PosSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor);
void ownsSubC_32sc_I_NegSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int shift);
void ownsSubCRev_32sc(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len);
void ownsSubCRev_32sc_1Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len);
void ownsSubCRev_32sc_PosSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor);
void ownsSubCRev_32sc_NegSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int shift);
void ownsSubCRev_32sc_I(nrx32sc val, nrx32sc* pSrcDst, int len);
void ownsSubCRev_32sc_I_1Sfs(nrx32sc val, nrx32sc* pSrcDst, int len);
void ownsSubCRev_32sc_I_PosSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor);
void ownsSubCRev_32sc_I_NegSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int shift);

}  // extern "C"

#endif
