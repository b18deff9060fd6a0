// Addition and subtraction of real float vectors (32f, 64f): the twenty
// kernels and their public functions.
#include <nrx.h>

#include "primitives/addsub/AddSubKernels.h"
#include "primitives/addsub/AddSubWalk.h"
#include "primitives/addsub/FloatOps.h"

using namespace nrx::addsub;

namespace {

// Streaming starts above this many blocks (about 350 KB of stores).
constexpr long kStreamBlocks = 10922;

}  // namespace

extern "C" {

// ---- 32f kernels ----

void ownsAdd_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len) {
  walkElements<E32f, StreamAbove<kStreamBlocks>, -1>(FAdd<E32f>{}, bytes(pDst), two(pSrc1, pSrc2), len);
}

void ownsAdd_32f_I(const float* pSrc, float* pSrcDst, int len) {
  walkElements<E32f, PrefetchAlways<1, 64>, 0>(FAdd<E32f>{}, bytes(pSrcDst), two<float>(pSrcDst, pSrc), len);
}

void ownsSub_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len) {
  walkElements<E32f, PlainMemory, -1>(FSub<E32f>{}, bytes(pDst), two(pSrc2, pSrc1), len);
}

void ownsSub_32f_I(const float* pSrc, float* pSrcDst, int len) {
  walkElements<E32f, PrefetchAlways<1, 64>, 0>(FSub<E32f>{}, bytes(pSrcDst), two<float>(pSrcDst, pSrc), len);
}

void ownsAddC_32f(const float* pSrc, float val, float* pDst, int len) {
  walkElements<E32f, PlainMemory, -1>(FAddC<E32f>(val, val), bytes(pDst), one(pSrc), len);
}

void ownsAddC_32f_I(float val, float* pSrcDst, int len) {
  walkElements<E32f, PrefetchNtaAbove<0, 262144>, 0>(FAddC<E32f>(val, val), bytes(pSrcDst), one(pSrcDst), len);
}

void ownsSubC_32f(const float* pSrc, float val, float* pDst, int len) {
  walkElements<E32f, PrefetchWhenAligned<0, 256>, -1>(FSubC<E32f>(val, val), bytes(pDst), one(pSrc), len);
}

void ownsSubC_32f_I(float val, float* pSrcDst, int len) {
  walkElements<E32f, PrefetchNtaAbove<0, 262144>, 0>(FSubC<E32f>(val, val), bytes(pSrcDst), one(pSrcDst), len);
}

void ownsSubCRev_32f(const float* pSrc, float val, float* pDst, int len) {
  walkElements<E32f, PlainMemory, -1>(FSubCRev<E32f>(val, val), bytes(pDst), one(pSrc), len);
}

void ownsSubCRev_32f_I(float val, float* pSrcDst, int len) {
  walkElements<E32f, PrefetchAllThenNta<0, 262144>, 0>(FSubCRev<E32f>(val, val), bytes(pSrcDst), one(pSrcDst), len);
}

// ---- 64f kernels ----

void ownsAdd_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len) {
  walkElements<E64f, StreamAbove<kStreamBlocks>, -1>(FAdd<E64f>{}, bytes(pDst), two(pSrc1, pSrc2), len);
}

void ownsAdd_64f_I(const double* pSrc, double* pSrcDst, int len) {
  walkElements<E64f, PrefetchAlways<1, 64>, 0>(FAdd<E64f>{}, bytes(pSrcDst), two<double>(pSrcDst, pSrc), len);
}

void ownsSub_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len) {
  walkElements<E64f, PlainMemory, -1>(FSub<E64f>{}, bytes(pDst), two(pSrc2, pSrc1), len);
}

void ownsSub_64f_I(const double* pSrc, double* pSrcDst, int len) {
  walkElements<E64f, PrefetchAlways<1, 64>, 0>(FSub<E64f>{}, bytes(pSrcDst), two<double>(pSrcDst, pSrc), len);
}

void ownsAddC_64f(const double* pSrc, double val, double* pDst, int len) {
  walkElements<E64f, PlainMemory, -1>(FAddC<E64f>(val, val), bytes(pDst), one(pSrc), len);
}

void ownsAddC_64f_I(double val, double* pSrcDst, int len) {
  walkElements<E64f, PrefetchNtaAbove<0, 131072>, 0>(FAddC<E64f>(val, val), bytes(pSrcDst), one(pSrcDst), len);
}

void ownsSubC_64f(const double* pSrc, double val, double* pDst, int len) {
  walkElements<E64f, PlainMemory, -1>(FSubC<E64f>(val, val), bytes(pDst), one(pSrc), len);
}

void ownsSubC_64f_I(double val, double* pSrcDst, int len) {
  walkElements<E64f, PrefetchNtaAbove<0, 131072>, 0>(FSubC<E64f>(val, val), bytes(pSrcDst), one(pSrcDst), len);
}

void ownsSubCRev_64f(const double* pSrc, double val, double* pDst, int len) {
  walkElements<E64f, PlainMemory, -1>(FSubCRev<E64f>(val, val), bytes(pDst), one(pSrc), len);
}

void ownsSubCRev_64f_I(double val, double* pSrcDst, int len) {
  walkElements<E64f, PrefetchNtaAbove<0, 131072>, 0>(FSubCRev<E64f>(val, val), bytes(pSrcDst), one(pSrcDst), len);
}

// ---- 32f public functions ----

nrxStatus nrxsAdd_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len) {
  return twoSources(ownsAdd_32f, pSrc1, pSrc2, pDst, len);
}

nrxStatus nrxsAdd_32f_I(const float* pSrc, float* pSrcDst, int len) {
  return twoSourcesInPlace(ownsAdd_32f_I, pSrc, pSrcDst, len);
}

nrxStatus nrxsSub_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len) {
  return twoSources(ownsSub_32f, pSrc1, pSrc2, pDst, len);
}

nrxStatus nrxsSub_32f_I(const float* pSrc, float* pSrcDst, int len) {
  return twoSourcesInPlace(ownsSub_32f_I, pSrc, pSrcDst, len);
}

nrxStatus nrxsAddC_32f(const float* pSrc, float val, float* pDst, int len) {
  return withConstantOrCopy(ownsAddC_32f, [](const float* s, float* d, int n) {
    // Copied as 32-bit words: every element keeps its exact bits.
    return nrxsCopy_32s(reinterpret_cast<const int32_t*>(s), reinterpret_cast<int32_t*>(d), n);
  }, pSrc, val, pDst, len);
}

nrxStatus nrxsAddC_32f_I(float val, float* pSrcDst, int len) {
  return withConstantInPlaceOrNothing(ownsAddC_32f_I, val, pSrcDst, len);
}

nrxStatus nrxsSubC_32f(const float* pSrc, float val, float* pDst, int len) {
  return withConstantOrCopy(ownsSubC_32f, nrxsCopy_32f, pSrc, val, pDst, len);
}

nrxStatus nrxsSubC_32f_I(float val, float* pSrcDst, int len) {
  return withConstantInPlaceOrNothing(ownsSubC_32f_I, val, pSrcDst, len);
}

nrxStatus nrxsSubCRev_32f(const float* pSrc, float val, float* pDst, int len) {
  return withConstant(ownsSubCRev_32f, pSrc, val, pDst, len);
}

nrxStatus nrxsSubCRev_32f_I(float val, float* pSrcDst, int len) {
  return withConstantInPlace(ownsSubCRev_32f_I, val, pSrcDst, len);
}

// ---- 64f public functions ----

nrxStatus nrxsAdd_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len) {
  return twoSources(ownsAdd_64f, pSrc1, pSrc2, pDst, len);
}

nrxStatus nrxsAdd_64f_I(const double* pSrc, double* pSrcDst, int len) {
  return twoSourcesInPlace(ownsAdd_64f_I, pSrc, pSrcDst, len);
}

nrxStatus nrxsSub_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len) {
  return twoSources(ownsSub_64f, pSrc1, pSrc2, pDst, len);
}

nrxStatus nrxsSub_64f_I(const double* pSrc, double* pSrcDst, int len) {
  return twoSourcesInPlace(ownsSub_64f_I, pSrc, pSrcDst, len);
}

nrxStatus nrxsAddC_64f(const double* pSrc, double val, double* pDst, int len) {
  return withConstantOrCopy(ownsAddC_64f, nrxsCopy_64f, pSrc, val, pDst, len);
}

nrxStatus nrxsAddC_64f_I(double val, double* pSrcDst, int len) {
  return withConstantInPlaceOrNothing(ownsAddC_64f_I, val, pSrcDst, len);
}

nrxStatus nrxsSubC_64f(const double* pSrc, double val, double* pDst, int len) {
  return withConstantOrCopy(ownsSubC_64f, nrxsCopy_64f, pSrc, val, pDst, len);
}

nrxStatus nrxsSubC_64f_I(double val, double* pSrcDst, int len) {
  return withConstantInPlaceOrNothing(ownsSubC_64f_I, val, pSrcDst, len);
}

nrxStatus nrxsSubCRev_64f(const double* pSrc, double val, double* pDst, int len) {
  return withConstant(ownsSubCRev_64f, pSrc, val, pDst, len);
}

nrxStatus nrxsSubCRev_64f_I(double val, double* pSrcDst, int len) {
  return withConstantInPlace(ownsSubCRev_64f_I, val, pSrcDst, len);
}

}  // extern "C"
