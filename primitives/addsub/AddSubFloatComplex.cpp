// Addition and subtraction of complex float vectors (32fc, 64fc): the
// twelve constant kernels and the public functions. Complex Add and Sub
// have no kernels: they are the real functions over twice the length.
#include <nrx.h>

#include "primitives/addsub/AddSubKernels.h"
#include "primitives/addsub/AddSubWalk.h"
#include "primitives/addsub/FloatOps.h"
#include "primitives/addsub/PublicFrame.h"

using namespace nrx::addsub;

// The kernel bodies, inlined into both the exported kernels and the public
// functions, so a public call costs no second call.
namespace {

// The two constructor values go to alternating lanes, real part first, matching the re, im layout
// in memory. Adding (1, 2) to (10, 20) gives (11, 22); swapped values would give (12, 21).
NRX_ALWAYS_INLINE void doAddC_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len) {
  walkElements<E32fc, PlainMemory, -1>(FAddC<E32fc>(val.re, val.im), bytes(pDst), one(pSrc), len);
}

// The limit counts complex elements: 131072 of 8 bytes each are 1 MB, the same amount of memory as
// in the real in-place bodies.
NRX_ALWAYS_INLINE void doAddC_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len) {
  walkElements<E32fc, PrefetchNtaAbove<0, 131072>, 0>(FAddC<E32fc>(val.re, val.im), bytes(pSrcDst), one(pSrcDst), len);
}

// Subtracts part by part, x.re - val.re and x.im - val.im, with no mixing of the parts.
NRX_ALWAYS_INLINE void doSubC_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len) {
  walkElements<E32fc, PlainMemory, -1>(FSubC<E32fc>(val.re, val.im), bytes(pDst), one(pSrc), len);
}

NRX_ALWAYS_INLINE void doSubC_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len) {
  walkElements<E32fc, PrefetchNtaAbove<0, 131072>, 0>(FSubC<E32fc>(val.re, val.im), bytes(pSrcDst), one(pSrcDst), len);
}

// Computes val - x for both parts: val (5, 1) and x (2, 4) give (3, -3).
NRX_ALWAYS_INLINE void doSubCRev_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len) {
  walkElements<E32fc, PlainMemory, -1>(FSubCRev<E32fc>(val.re, val.im), bytes(pDst), one(pSrc), len);
}

NRX_ALWAYS_INLINE void doSubCRev_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len) {
  walkElements<E32fc, PrefetchNtaAbove<0, 131072>, 0>(FSubCRev<E32fc>(val.re, val.im), bytes(pSrcDst), one(pSrcDst), len);
}

// The only constant operation that streams. The limit is in blocks, not elements: 16384 blocks of
// 32 bytes are 512 KB, or 32768 elements of 16 bytes.
NRX_ALWAYS_INLINE void doAddC_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len) {
  walkElements<E64fc, StreamAbove<16384>, -1>(FAddC<E64fc>(val.re, val.im), bytes(pDst), one(pSrc), len);
}

// This limit is in elements, unlike the block count in the out-of-place version. 65536 elements of
// 16 bytes are again 1 MB.
NRX_ALWAYS_INLINE void doAddC_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len) {
  walkElements<E64fc, PrefetchNtaAbove<0, 65536>, 0>(FAddC<E64fc>(val.re, val.im), bytes(pSrcDst), one(pSrcDst), len);
}

// Stays on PlainMemory at every length, although the matching AddC body streams; the results do
// not depend on that choice.
NRX_ALWAYS_INLINE void doSubC_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len) {
  walkElements<E64fc, PlainMemory, -1>(FSubC<E64fc>(val.re, val.im), bytes(pDst), one(pSrc), len);
}

NRX_ALWAYS_INLINE void doSubC_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len) {
  walkElements<E64fc, PrefetchNtaAbove<0, 65536>, 0>(FSubC<E64fc>(val.re, val.im), bytes(pSrcDst), one(pSrcDst), len);
}

NRX_ALWAYS_INLINE void doSubCRev_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len) {
  walkElements<E64fc, PlainMemory, -1>(FSubCRev<E64fc>(val.re, val.im), bytes(pDst), one(pSrc), len);
}

// The sign convention is that of the out-of-place version, with the buffer on the subtracted side:
// val - pSrcDst.
NRX_ALWAYS_INLINE void doSubCRev_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len) {
  walkElements<E64fc, PrefetchNtaAbove<0, 65536>, 0>(FSubCRev<E64fc>(val.re, val.im), bytes(pSrcDst), one(pSrcDst), len);
}

}  // namespace

extern "C" {

// ---- 32fc kernels ----

void ownsAddC_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len) { doAddC_32fc(pSrc, val, pDst, len); }

// val is a two-part structure passed by value, so the kernel works from its own copy even if the
// caller's constant lies inside the buffer being overwritten.
void ownsAddC_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len) { doAddC_32fc_I(val, pSrcDst, len); }

void ownsSubC_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len) { doSubC_32fc(pSrc, val, pDst, len); }

void ownsSubC_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len) { doSubC_32fc_I(val, pSrcDst, len); }

void ownsSubCRev_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len) { doSubCRev_32fc(pSrc, val, pDst, len); }

// Takes val first, as the real in-place kernels do.
void ownsSubCRev_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len) { doSubCRev_32fc_I(val, pSrcDst, len); }

// ---- 64fc kernels ----

// The 64fc kernels prefetch above 32768 blocks, that is 65536 elements.

void ownsAddC_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len) { doAddC_64fc(pSrc, val, pDst, len); }

void ownsAddC_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len) { doAddC_64fc_I(val, pSrcDst, len); }

void ownsSubC_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len) { doSubC_64fc(pSrc, val, pDst, len); }

void ownsSubC_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len) { doSubC_64fc_I(val, pSrcDst, len); }

void ownsSubCRev_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len) { doSubCRev_64fc(pSrc, val, pDst, len); }

void ownsSubCRev_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len) { doSubCRev_64fc_I(val, pSrcDst, len); }

// ---- 32fc public functions ----

nrxStatus nrxsAdd_32fc(const nrx32fc* pSrc1, const nrx32fc* pSrc2, nrx32fc* pDst, int len) {
  // Only the length is handled here; pointer tests are left to the real function called inside.
  // Doubling is why len needs care: from 2^30 on, 2 * len no longer fits an int.
  return asRealParts(len, [&](int parts) {
    // A complex vector is read as alternating re and im floats, so 3 elements become 6 floats.
    // This works because addition never mixes the two parts.
    return nrxsAdd_32f(reinterpret_cast<const float*>(pSrc1), reinterpret_cast<const float*>(pSrc2),
                       reinterpret_cast<float*>(pDst), parts);
  });
}

// Source and destination are both reinterpreted, so each sum lands in the part it was read from.
nrxStatus nrxsAdd_32fc_I(const nrx32fc* pSrc, nrx32fc* pSrcDst, int len) {
  return asRealParts(len, [&](int parts) {
    return nrxsAdd_32f_I(reinterpret_cast<const float*>(pSrc), reinterpret_cast<float*>(pSrcDst), parts);
  });
}

// Inherits the order of nrxsSub_32f, so the result is pSrc2 - pSrc1 in both parts.
nrxStatus nrxsSub_32fc(const nrx32fc* pSrc1, const nrx32fc* pSrc2, nrx32fc* pDst, int len) {
  return asRealParts(len, [&](int parts) {
    return nrxsSub_32f(reinterpret_cast<const float*>(pSrc1), reinterpret_cast<const float*>(pSrc2),
                       reinterpret_cast<float*>(pDst), parts);
  });
}

// Gives pSrcDst - pSrc, through the real in-place function.
nrxStatus nrxsSub_32fc_I(const nrx32fc* pSrc, nrx32fc* pSrcDst, int len) {
  return asRealParts(len, [&](int parts) {
    return nrxsSub_32f_I(reinterpret_cast<const float*>(pSrc), reinterpret_cast<float*>(pSrcDst), parts);
  });
}

// A complex constant cannot go through the real function, which adds a single value to all floats,
// while here re and im may differ. Hence the separate body.
nrxStatus nrxsAddC_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len) {
  return withConstant(doAddC_32fc, pSrc, val, pDst, len);
}

// No shortcut for a zero constant, unlike the real version: (0, 0) still runs through the whole
// buffer.
nrxStatus nrxsAddC_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len) {
  return withConstantInPlace(doAddC_32fc_I, val, pSrcDst, len);
}

nrxStatus nrxsSubC_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len) {
  return withConstant(doSubC_32fc, pSrc, val, pDst, len);
}

nrxStatus nrxsSubC_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len) {
  return withConstantInPlace(doSubC_32fc_I, val, pSrcDst, len);
}

// Uses the same frame as AddC and SubC; the reversed order val - x lies entirely in the operator.
nrxStatus nrxsSubCRev_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len) {
  return withConstant(doSubCRev_32fc, pSrc, val, pDst, len);
}

nrxStatus nrxsSubCRev_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len) {
  return withConstantInPlace(doSubCRev_32fc_I, val, pSrcDst, len);
}

// ---- 64fc public functions ----

nrxStatus nrxsAdd_64fc(const nrx64fc* pSrc1, const nrx64fc* pSrc2, nrx64fc* pDst, int len) {
  // The lambda captures by reference, which is fine because the call finishes before this function
  // returns.
  return asRealParts(len, [&](int parts) {
    // Two doubles per element. The length limit is the same as for the float version, as it
    // depends on the element count and not on the element size.
    return nrxsAdd_64f(reinterpret_cast<const double*>(pSrc1), reinterpret_cast<const double*>(pSrc2),
                       reinterpret_cast<double*>(pDst), parts);
  });
}

nrxStatus nrxsAdd_64fc_I(const nrx64fc* pSrc, nrx64fc* pSrcDst, int len) {
  return asRealParts(len, [&](int parts) {
    return nrxsAdd_64f_I(reinterpret_cast<const double*>(pSrc), reinterpret_cast<double*>(pSrcDst), parts);
  });
}

// As with floats, pSrc1 is the vector subtracted.
nrxStatus nrxsSub_64fc(const nrx64fc* pSrc1, const nrx64fc* pSrc2, nrx64fc* pDst, int len) {
  return asRealParts(len, [&](int parts) {
    return nrxsSub_64f(reinterpret_cast<const double*>(pSrc1), reinterpret_cast<const double*>(pSrc2),
                       reinterpret_cast<double*>(pDst), parts);
  });
}

nrxStatus nrxsSub_64fc_I(const nrx64fc* pSrc, nrx64fc* pSrcDst, int len) {
  return asRealParts(len, [&](int parts) {
    return nrxsSub_64f_I(reinterpret_cast<const double*>(pSrc), reinterpret_cast<double*>(pSrcDst), parts);
  });
}

// Long vectors take the streaming path of doAddC_64fc; the nrxsSubC_64fc and nrxsSubCRev_64fc
// bodies have none.
nrxStatus nrxsAddC_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len) {
  return withConstant(doAddC_64fc, pSrc, val, pDst, len);
}

nrxStatus nrxsAddC_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len) {
  return withConstantInPlace(doAddC_64fc_I, val, pSrcDst, len);
}

nrxStatus nrxsSubC_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len) {
  return withConstant(doSubC_64fc, pSrc, val, pDst, len);
}

nrxStatus nrxsSubC_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len) {
  return withConstantInPlace(doSubC_64fc_I, val, pSrcDst, len);
}

nrxStatus nrxsSubCRev_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len) {
  return withConstant(doSubCRev_64fc, pSrc, val, pDst, len);
}

// With val (0, 0) this subtracts every part from zero in place, so it cannot be skipped for a zero
// constant.
nrxStatus nrxsSubCRev_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len) {
  return withConstantInPlace(doSubCRev_64fc_I, val, pSrcDst, len);
}

}  // extern "C"
