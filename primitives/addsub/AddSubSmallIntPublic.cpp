// The scaled 8u, 16s and 16sc public functions and the 16s ones without a
// scale factor: argument tests, then one path by the scale factor: a
// kernel, a copy, a zero fill or a fill with 255. The out-of-place 16s
// SubCRev, 16sc SubC and SubCRev and the 8u SubCRev functions compute
// their elements themselves, beside their kernels.
#include <nrx.h>

#include "primitives/addsub/AddSubKernels.h"
#include "primitives/addsub/PublicFrame.h"
#include "primitives/addsub/ScaledInt.h"
#include "primitives/core/ArgChecks.h"

using namespace nrx::addsub;

namespace {

template <class T>
using Two = Kernels<const T*, const T*, T*>;
template <class T>
using TwoInPlace = Kernels<const T*, T*>;
template <class T>
using WithConst = Kernels<const T*, T, T*>;
template <class T>
using WithConstInPlace = Kernels<T, T*>;

constexpr Two<int16_t> kAdd16s{ownsAdd_16s, ownsAdd_16s_1Sfs, ownsAdd_16s_PosSfs, ownsAdd_16s_NegSfs,
                               ownsAdd_16s_Bound};
constexpr TwoInPlace<int16_t> kAdd16sI{ownsAdd_16s_I, ownsAdd_16s_I_1Sfs, ownsAdd_16s_I_PosSfs, ownsAdd_16s_I_NegSfs,
                                       ownsAdd_16s_I_Bound};
constexpr Two<int16_t> kSub16s{ownsSub_16s, ownsSub_16s_1Sfs, ownsSub_16s_PosSfs, ownsSub_16s_NegSfs,
                               ownsSub_16s_Bound};
constexpr TwoInPlace<int16_t> kSub16sI{ownsSub_16s_I, ownsSub_16s_I_1Sfs, ownsSub_16s_I_PosSfs, ownsSub_16s_I_NegSfs,
                                       ownsSub_16s_I_Bound};
constexpr WithConst<int16_t> kAddC16s{ownsAddC_16s, ownsAddC_16s_1Sfs, ownsAddC_16s_PosSfs, ownsAddC_16s_NegSfs,
                                      ownsAddC_16s_Bound};
constexpr WithConst<int16_t> kSubC16s{ownsSubC_16s, ownsSubC_16s_1Sfs, ownsSubC_16s_PosSfs, ownsSubC_16s_NegSfs,
                                      ownsSubC_16s_Bound};
constexpr WithConstInPlace<int16_t> kAddC16sI{ownsAddC_16s_I, ownsAddC_16s_I_1Sfs, ownsAddC_16s_I_PosSfs,
                                              ownsAddC_16s_I_NegSfs, ownsAddC_16s_I_Bound};
constexpr WithConstInPlace<int16_t> kSubC16sI{ownsSubC_16s_I, ownsSubC_16s_I_1Sfs, ownsSubC_16s_I_PosSfs,
                                              ownsSubC_16s_I_NegSfs, ownsSubC_16s_I_Bound};
constexpr WithConstInPlace<int16_t> kSubCRev16sI{ownsSubCRev_16s_I, ownsSubCRev_16s_I_1Sfs, ownsSubCRev_16s_I_PosSfs,
                                                 ownsSubCRev_16s_I_NegSfs, ownsSubCRev_16s_I_Bound};
constexpr WithConst<nrx16sc> kAddC16sc{ownsAddC_16sc, ownsAddC_16sc_1Sfs, ownsAddC_16sc_PosSfs, ownsAddC_16sc_NegSfs,
                                       ownsAddC_16sc_Bound};
constexpr WithConstInPlace<nrx16sc> kAddC16scI{ownsAddC_16sc_I, ownsAddC_16sc_I_1Sfs, ownsAddC_16sc_I_PosSfs,
                                               ownsAddC_16sc_I_NegSfs, ownsAddC_16sc_I_Bound};
constexpr WithConstInPlace<nrx16sc> kSubC16scI{ownsSubC_16sc_I, ownsSubC_16sc_I_1Sfs, ownsSubC_16sc_I_PosSfs,
                                               ownsSubC_16sc_I_NegSfs, ownsSubC_16sc_I_Bound};
constexpr WithConstInPlace<nrx16sc> kSubCRev16scI{ownsSubCRev_16sc_I, ownsSubCRev_16sc_I_1Sfs,
                                                  ownsSubCRev_16sc_I_PosSfs, ownsSubCRev_16sc_I_NegSfs,
                                                  ownsSubCRev_16sc_I_Bound};
constexpr Two<uint8_t> kAdd8u{ownsAdd_8u, ownsAdd_8u_1Sfs, ownsAdd_8u_PosSfs, ownsAdd_8u_NegSfs, ownsAdd_8u_Bound};
constexpr TwoInPlace<uint8_t> kAdd8uI{ownsAdd_8u_I, ownsAdd_8u_I_1Sfs, ownsAdd_8u_I_PosSfs, ownsAdd_8u_I_NegSfs,
                                      ownsAdd_8u_I_Bound};
constexpr Two<uint8_t> kSub8u{ownsSub_8u, ownsSub_8u_1Sfs, ownsSub_8u_PosSfs, ownsSub_8u_NegSfs, ownsSub_8u_Bound};
constexpr TwoInPlace<uint8_t> kSub8uI{ownsSub_8u_I, ownsSub_8u_I_1Sfs, ownsSub_8u_I_PosSfs, ownsSub_8u_I_NegSfs,
                                      ownsSub_8u_I_Bound};
constexpr WithConst<uint8_t> kAddC8u{ownsAddC_8u, ownsAddC_8u_1Sfs, ownsAddC_8u_PosSfs, ownsAddC_8u_NegSfs, nullptr};
constexpr WithConstInPlace<uint8_t> kAddC8uI{ownsAddC_8u_I, ownsAddC_8u_I_1Sfs, ownsAddC_8u_I_PosSfs,
                                             ownsAddC_8u_I_NegSfs, nullptr};
constexpr WithConst<uint8_t> kSubC8u{ownsSubC_8u, ownsSubC_8u_1Sfs, ownsSubC_8u_PosSfs, ownsSubC_8u_NegSfs, nullptr};
constexpr WithConstInPlace<uint8_t> kSubC8uI{ownsSubC_8u_I, ownsSubC_8u_I_1Sfs, ownsSubC_8u_I_PosSfs,
                                             ownsSubC_8u_I_NegSfs, nullptr};

// Zeros without reading a source.
auto zeros(uint8_t* d, int len) {
  return [=] { return nrxsZero_8u(d, len); };
}
auto zeros(int16_t* d, int len) {
  return [=] { return nrxsZero_16s(d, len); };
}
auto zeros(nrx16sc* d, int len) {
  return [=] { return nrxsZero_16sc(d, len); };
}

// The 8u bound paths of AddC and SubC: r is the element itself for a zero
// constant, 255 whatever the element for a nonzero AddC constant.
auto addCBound8u(const uint8_t* s, uint8_t val, uint8_t* d, int len) {
  return [=]() -> nrxStatus {
    if (val != 0) return nrxsSet_8u(255, d, len);
    ownsAddC_8u_Bound(s, d, len);
    return nrxStatusOk;
  };
}
auto addCBound8uI(uint8_t val, uint8_t* d, int len) {
  return [=]() -> nrxStatus {
    if (val != 0) return nrxsSet_8u(255, d, len);
    ownsAddC_8u_I_Bound(d, len);
    return nrxStatusOk;
  };
}
auto subCBound8u(const uint8_t* s, uint8_t val, uint8_t* d, int len) {
  return [=] { val == 0 ? ownsAddC_8u_Bound(s, d, len) : ownsSubC_8u_Bound(s, val, d, len); };
}
auto subCBound8uI(uint8_t val, uint8_t* d, int len) {
  return [=] { val == 0 ? ownsAddC_8u_I_Bound(d, len) : ownsSubC_8u_I_Bound(val, d, len); };
}

// The frames of the scaled functions by argument shape: the pointers in
// argument order and the length tested, then the path by scale factor.
template <class K, class T>
nrxStatus scaledTwoVectors(const Two<T>& k, const T* a, const T* b, T* d, int len, int32_t sf) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, a, b, d)) return st;
  return runScaled<K>(k, sf, kNoShortcut, zeros(d, len), kBoundKernel, len, a, b, d);
}

template <class K, class T>
nrxStatus scaledTwoVectorsInPlace(const TwoInPlace<T>& k, const T* a, T* d, int len, int32_t sf) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, a, d)) return st;
  return runScaled<K>(k, sf, kNoShortcut, zeros(d, len), kBoundKernel, len, a, d);
}

template <class K, class T, class Shortcut, class Bound>
nrxStatus scaledWithConstant(const WithConst<T>& k, const T* s, T val, T* d, int len, int32_t sf, Shortcut atZero,
                             Bound bound) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, s, d)) return st;
  return runScaled<K>(k, sf, atZero, zeros(d, len), bound, len, s, val, d);
}

template <class K, class T, class Shortcut, class Bound>
nrxStatus scaledWithConstantInPlace(const WithConstInPlace<T>& k, T val, T* d, int len, int32_t sf, Shortcut atZero,
                                    Bound bound) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, d)) return st;
  return runScaled<K>(k, sf, atZero, zeros(d, len), bound, len, val, d);
}

template <class P>
const int16_t* parts(const P* p) {
  return reinterpret_cast<const int16_t*>(p);
}
template <class P>
int16_t* parts(P* p) {
  return reinterpret_cast<int16_t*>(p);
}

}  // namespace

extern "C" {

// ---- 8u ----

nrxStatus nrxsAdd_8u_Sfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int scaleFactor) {
  return scaledTwoVectors<U8Add>(kAdd8u, pSrc1, pSrc2, pDst, len, scaleFactor);
}

nrxStatus nrxsAdd_8u_ISfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int scaleFactor) {
  return scaledTwoVectorsInPlace<U8Add>(kAdd8uI, pSrc, pSrcDst, len, scaleFactor);
}

nrxStatus nrxsSub_8u_Sfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int scaleFactor) {
  return scaledTwoVectors<U8Sub>(kSub8u, pSrc1, pSrc2, pDst, len, scaleFactor);
}

nrxStatus nrxsSub_8u_ISfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int scaleFactor) {
  return scaledTwoVectorsInPlace<U8Sub>(kSub8uI, pSrc, pSrcDst, len, scaleFactor);
}

nrxStatus nrxsAddC_8u_Sfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int scaleFactor) {
  return scaledWithConstant<U8Add>(kAddC8u, pSrc, val, pDst, len, scaleFactor,
                                   whenZero(val, [=] { return nrxsCopy_8u(pSrc, pDst, len); }),
                                   addCBound8u(pSrc, val, pDst, len));
}

nrxStatus nrxsAddC_8u_ISfs(uint8_t val, uint8_t* pSrcDst, int len, int scaleFactor) {
  return scaledWithConstantInPlace<U8Add>(kAddC8uI, val, pSrcDst, len, scaleFactor, whenZero(val, kUntouched),
                                          addCBound8uI(val, pSrcDst, len));
}

nrxStatus nrxsSubC_8u_Sfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int scaleFactor) {
  return scaledWithConstant<U8Sub>(kSubC8u, pSrc, val, pDst, len, scaleFactor,
                                   whenZero(val, [=] { return nrxsCopy_8u(pSrc, pDst, len); }),
                                   subCBound8u(pSrc, val, pDst, len));
}

nrxStatus nrxsSubC_8u_ISfs(uint8_t val, uint8_t* pSrcDst, int len, int scaleFactor) {
  return scaledWithConstantInPlace<U8Sub>(kSubC8uI, val, pSrcDst, len, scaleFactor, whenZero(val, kUntouched),
                                          subCBound8uI(val, pSrcDst, len));
}

// ---- 16s ----

nrxStatus nrxsAdd_16s_Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor) {
  return scaledTwoVectors<S16>(kAdd16s, pSrc1, pSrc2, pDst, len, scaleFactor);
}

nrxStatus nrxsAdd_16s_ISfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int scaleFactor) {
  return scaledTwoVectorsInPlace<S16>(kAdd16sI, pSrc, pSrcDst, len, scaleFactor);
}

nrxStatus nrxsSub_16s_Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor) {
  return scaledTwoVectors<S16>(kSub16s, pSrc1, pSrc2, pDst, len, scaleFactor);
}

nrxStatus nrxsSub_16s_ISfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int scaleFactor) {
  return scaledTwoVectorsInPlace<S16>(kSub16sI, pSrc, pSrcDst, len, scaleFactor);
}

nrxStatus nrxsAddC_16s_Sfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int scaleFactor) {
  return scaledWithConstant<S16>(kAddC16s, pSrc, val, pDst, len, scaleFactor,
                                 whenZero(val, [=] { return nrxsCopy_16s(pSrc, pDst, len); }), kBoundKernel);
}

nrxStatus nrxsAddC_16s_ISfs(int16_t val, int16_t* pSrcDst, int len, int scaleFactor) {
  return scaledWithConstantInPlace<S16>(kAddC16sI, val, pSrcDst, len, scaleFactor, whenZero(val, kUntouched),
                                        kBoundKernel);
}

nrxStatus nrxsSubC_16s_Sfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int scaleFactor) {
  return scaledWithConstant<S16>(kSubC16s, pSrc, val, pDst, len, scaleFactor,
                                 whenZero(val, [=] { return nrxsCopy_16s(pSrc, pDst, len); }), kBoundKernel);
}

nrxStatus nrxsSubC_16s_ISfs(int16_t val, int16_t* pSrcDst, int len, int scaleFactor) {
  return scaledWithConstantInPlace<S16>(kSubC16sI, val, pSrcDst, len, scaleFactor, whenZero(val, kUntouched),
                                        kBoundKernel);
}

nrxStatus nrxsSubCRev_16s_ISfs(int16_t val, int16_t* pSrcDst, int len, int scaleFactor) {
  return scaledWithConstantInPlace<S16>(kSubCRev16sI, val, pSrcDst, len, scaleFactor, kNoShortcut, kBoundKernel);
}

nrxStatus nrxsAdd_16s(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len) {
  return twoSources(ownsAdd_16s, pSrc1, pSrc2, pDst, len);
}

nrxStatus nrxsAdd_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len) {
  return twoSourcesInPlace(ownsAdd_16s_I, pSrc, pSrcDst, len);
}

nrxStatus nrxsSub_16s(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len) {
  return twoSources(ownsSub_16s, pSrc1, pSrc2, pDst, len);
}

nrxStatus nrxsSub_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len) {
  return twoSourcesInPlace(ownsSub_16s_I, pSrc, pSrcDst, len);
}

nrxStatus nrxsAddC_16s_I(int16_t val, int16_t* pSrcDst, int len) {
  return withConstantInPlaceOrNothing(ownsAddC_16s_I, val, pSrcDst, len);
}

nrxStatus nrxsSubC_16s_I(int16_t val, int16_t* pSrcDst, int len) {
  return withConstantInPlaceOrNothing(ownsSubC_16s_I, val, pSrcDst, len);
}

// ---- 16sc ----

nrxStatus nrxsAdd_16sc_Sfs(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int len, int scaleFactor) {
  return asRealParts(len,
                     [&](int n) { return nrxsAdd_16s_Sfs(parts(pSrc1), parts(pSrc2), parts(pDst), n, scaleFactor); });
}

nrxStatus nrxsAdd_16sc_ISfs(const nrx16sc* pSrc, nrx16sc* pSrcDst, int len, int scaleFactor) {
  return asRealParts(len, [&](int n) { return nrxsAdd_16s_ISfs(parts(pSrc), parts(pSrcDst), n, scaleFactor); });
}

nrxStatus nrxsSub_16sc_Sfs(const nrx16sc* pSrc1, const nrx16sc* pSrc2, nrx16sc* pDst, int len, int scaleFactor) {
  return asRealParts(len,
                     [&](int n) { return nrxsSub_16s_Sfs(parts(pSrc1), parts(pSrc2), parts(pDst), n, scaleFactor); });
}

nrxStatus nrxsSub_16sc_ISfs(const nrx16sc* pSrc, nrx16sc* pSrcDst, int len, int scaleFactor) {
  return asRealParts(len, [&](int n) { return nrxsSub_16s_ISfs(parts(pSrc), parts(pSrcDst), n, scaleFactor); });
}

nrxStatus nrxsAddC_16sc_Sfs(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len, int scaleFactor) {
  return scaledWithConstant<S16>(kAddC16sc, pSrc, val, pDst, len, scaleFactor, kNoShortcut, kBoundKernel);
}

nrxStatus nrxsAddC_16sc_ISfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor) {
  return scaledWithConstantInPlace<S16>(kAddC16scI, val, pSrcDst, len, scaleFactor, kNoShortcut, kBoundKernel);
}

nrxStatus nrxsSubC_16sc_ISfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor) {
  return scaledWithConstantInPlace<S16>(kSubC16scI, val, pSrcDst, len, scaleFactor, kNoShortcut, kBoundKernel);
}

nrxStatus nrxsSubCRev_16sc_ISfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor) {
  return scaledWithConstantInPlace<S16>(kSubCRev16scI, val, pSrcDst, len, scaleFactor, kNoShortcut, kBoundKernel);
}

}  // extern "C"
