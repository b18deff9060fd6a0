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

// The kernel bodies, inlined into both the exported kernels and the public
// functions, so a public call costs no second call.
namespace {

// 10922 blocks making about 350 KB means 32 bytes a block, so streaming starts past 87376 floats.
// Streamed stores bypass the cache, which pays off only for destinations too large to stay in it.
NRX_ALWAYS_INLINE void doAdd_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len) {
  walkElements<E32f, StreamAbove<kStreamBlocks>, -1>(FAdd<E32f>{}, bytes(pDst), two(pSrc1, pSrc2), len);
}

// The last template argument is 0 in the in-place bodies, whose operand 0 is also the destination,
// and -1 where the destination is a separate pointer. It has to change together with the operand
// order.
NRX_ALWAYS_INLINE void doAdd_32f_I(const float* pSrc, float* pSrcDst, int len) {
  walkElements<E32f, PrefetchAlways<1, 64>, 0>(FAdd<E32f>{}, bytes(pSrcDst), two<float>(pSrcDst, pSrc), len);
}

// The sources are swapped on purpose: FSub takes the second operand from the first, and the result
// is pSrc2 - pSrc1. With 1.5 in pSrc1 and 4.0 in pSrc2 the element becomes 2.5.
NRX_ALWAYS_INLINE void doSub_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len) {
  walkElements<E32f, PlainMemory, -1>(FSub<E32f>{}, bytes(pDst), two(pSrc2, pSrc1), len);
}

// No swap is needed here: pSrcDst comes first, so the result is pSrcDst - pSrc.
NRX_ALWAYS_INLINE void doSub_32f_I(const float* pSrc, float* pSrcDst, int len) {
  walkElements<E32f, PrefetchAlways<1, 64>, 0>(FSub<E32f>{}, bytes(pSrcDst), two<float>(pSrcDst, pSrc), len);
}

// The constant operators take two values, which the complex types use for the real and imaginary
// parts. A real type passes val for both so that every lane gets the same constant.
NRX_ALWAYS_INLINE void doAddC_32f(const float* pSrc, float val, float* pDst, int len) {
  walkElements<E32f, PlainMemory, -1>(FAddC<E32f>(val, val), bytes(pDst), one(pSrc), len);
}

// 262144 floats are 1 MB of data; the double version reaches the same byte size with 131072
// elements, so the two limits must be scaled together.
NRX_ALWAYS_INLINE void doAddC_32f_I(float val, float* pSrcDst, int len) {
  walkElements<E32f, PrefetchNtaAbove<0, 262144>, 0>(FAddC<E32f>(val, val), bytes(pSrcDst), one(pSrcDst), len);
}

// The only body with PrefetchWhenAligned; its double counterpart runs on PlainMemory. The memory
// policy is tuning and leaves the computed differences alone.
NRX_ALWAYS_INLINE void doSubC_32f(const float* pSrc, float val, float* pDst, int len) {
  walkElements<E32f, PrefetchWhenAligned<0, 256>, -1>(FSubC<E32f>(val, val), bytes(pDst), one(pSrc), len);
}

NRX_ALWAYS_INLINE void doSubC_32f_I(float val, float* pSrcDst, int len) {
  walkElements<E32f, PrefetchNtaAbove<0, 262144>, 0>(FSubC<E32f>(val, val), bytes(pSrcDst), one(pSrcDst), len);
}

// Computes val - x. This is not quite a negated SubC: where x equals val both subtractions give
// +0.0, while negating would give -0.0.
NRX_ALWAYS_INLINE void doSubCRev_32f(const float* pSrc, float val, float* pDst, int len) {
  walkElements<E32f, PlainMemory, -1>(FSubCRev<E32f>(val, val), bytes(pDst), one(pSrc), len);
}

// The policy differs from the other in-place constant bodies, which use PrefetchNtaAbove, but the
// 1 MB limit is the same.
NRX_ALWAYS_INLINE void doSubCRev_32f_I(float val, float* pSrcDst, int len) {
  walkElements<E32f, PrefetchAllThenNta<0, 262144>, 0>(FSubCRev<E32f>(val, val), bytes(pSrcDst), one(pSrcDst), len);
}

// The block limit is shared with the float version. At four doubles to a block, streaming starts
// past 43688 elements.
NRX_ALWAYS_INLINE void doAdd_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len) {
  walkElements<E64f, StreamAbove<kStreamBlocks>, -1>(FAdd<E64f>{}, bytes(pDst), two(pSrc1, pSrc2), len);
}

NRX_ALWAYS_INLINE void doAdd_64f_I(const double* pSrc, double* pSrcDst, int len) {
  walkElements<E64f, PrefetchAlways<1, 64>, 0>(FAdd<E64f>{}, bytes(pSrcDst), two<double>(pSrcDst, pSrc), len);
}

// Swapped like the float version, again for pSrc2 - pSrc1.
NRX_ALWAYS_INLINE void doSub_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len) {
  walkElements<E64f, PlainMemory, -1>(FSub<E64f>{}, bytes(pDst), two(pSrc2, pSrc1), len);
}

NRX_ALWAYS_INLINE void doSub_64f_I(const double* pSrc, double* pSrcDst, int len) {
  walkElements<E64f, PrefetchAlways<1, 64>, 0>(FSub<E64f>{}, bytes(pSrcDst), two<double>(pSrcDst, pSrc), len);
}

NRX_ALWAYS_INLINE void doAddC_64f(const double* pSrc, double val, double* pDst, int len) {
  walkElements<E64f, PlainMemory, -1>(FAddC<E64f>(val, val), bytes(pDst), one(pSrc), len);
}

// 131072 doubles are 1 MB, half the float element count for the same amount of memory.
NRX_ALWAYS_INLINE void doAddC_64f_I(double val, double* pSrcDst, int len) {
  walkElements<E64f, PrefetchNtaAbove<0, 131072>, 0>(FAddC<E64f>(val, val), bytes(pSrcDst), one(pSrcDst), len);
}

NRX_ALWAYS_INLINE void doSubC_64f(const double* pSrc, double val, double* pDst, int len) {
  walkElements<E64f, PlainMemory, -1>(FSubC<E64f>(val, val), bytes(pDst), one(pSrc), len);
}

NRX_ALWAYS_INLINE void doSubC_64f_I(double val, double* pSrcDst, int len) {
  walkElements<E64f, PrefetchNtaAbove<0, 131072>, 0>(FSubC<E64f>(val, val), bytes(pSrcDst), one(pSrcDst), len);
}

NRX_ALWAYS_INLINE void doSubCRev_64f(const double* pSrc, double val, double* pDst, int len) {
  walkElements<E64f, PlainMemory, -1>(FSubCRev<E64f>(val, val), bytes(pDst), one(pSrc), len);
}

// Unlike its float counterpart, this body shares its memory policy with the in-place AddC and SubC
// bodies for doubles.
NRX_ALWAYS_INLINE void doSubCRev_64f_I(double val, double* pSrcDst, int len) {
  walkElements<E64f, PrefetchNtaAbove<0, 131072>, 0>(FSubCRev<E64f>(val, val), bytes(pSrcDst), one(pSrcDst), len);
}

}  // namespace

extern "C" {

// ---- 32f kernels ----

void ownsAdd_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len) { doAdd_32f(pSrc1, pSrc2, pDst, len); }

// In the in-place signatures the plain source comes first and the buffer that is overwritten comes
// last; swapping the two would overwrite the wrong vector.
void ownsAdd_32f_I(const float* pSrc, float* pSrcDst, int len) { doAdd_32f_I(pSrc, pSrcDst, len); }

// The operand swap is done in doSub_32f, so the arguments go through in caller order; swapping
// here too would flip the sign.
void ownsSub_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len) { doSub_32f(pSrc1, pSrc2, pDst, len); }

void ownsSub_32f_I(const float* pSrc, float* pSrcDst, int len) { doSub_32f_I(pSrc, pSrcDst, len); }

void ownsAddC_32f(const float* pSrc, float val, float* pDst, int len) { doAddC_32f(pSrc, val, pDst, len); }

// The in-place constant kernels take val before the buffer, while the out-of-place ones take it
// between source and destination.
void ownsAddC_32f_I(float val, float* pSrcDst, int len) { doAddC_32f_I(val, pSrcDst, len); }

void ownsSubC_32f(const float* pSrc, float val, float* pDst, int len) { doSubC_32f(pSrc, val, pDst, len); }

void ownsSubC_32f_I(float val, float* pSrcDst, int len) { doSubC_32f_I(val, pSrcDst, len); }

void ownsSubCRev_32f(const float* pSrc, float val, float* pDst, int len) { doSubCRev_32f(pSrc, val, pDst, len); }

void ownsSubCRev_32f_I(float val, float* pSrcDst, int len) { doSubCRev_32f_I(val, pSrcDst, len); }

// ---- 64f kernels ----

void ownsAdd_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len) { doAdd_64f(pSrc1, pSrc2, pDst, len); }

void ownsAdd_64f_I(const double* pSrc, double* pSrcDst, int len) { doAdd_64f_I(pSrc, pSrcDst, len); }

void ownsSub_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len) { doSub_64f(pSrc1, pSrc2, pDst, len); }

void ownsSub_64f_I(const double* pSrc, double* pSrcDst, int len) { doSub_64f_I(pSrc, pSrcDst, len); }

void ownsAddC_64f(const double* pSrc, double val, double* pDst, int len) { doAddC_64f(pSrc, val, pDst, len); }

void ownsAddC_64f_I(double val, double* pSrcDst, int len) { doAddC_64f_I(val, pSrcDst, len); }

void ownsSubC_64f(const double* pSrc, double val, double* pDst, int len) { doSubC_64f(pSrc, val, pDst, len); }

void ownsSubC_64f_I(double val, double* pSrcDst, int len) { doSubC_64f_I(val, pSrcDst, len); }

void ownsSubCRev_64f(const double* pSrc, double val, double* pDst, int len) { doSubCRev_64f(pSrc, val, pDst, len); }

void ownsSubCRev_64f_I(double val, double* pSrcDst, int len) { doSubCRev_64f_I(val, pSrcDst, len); }

// ---- 32f public functions ----

nrxStatus nrxsAdd_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len) {
  // The body is passed as a function, and the twoSources frame supplies the status that the body
  // itself does not return.
  return twoSources(doAdd_32f, pSrc1, pSrc2, pDst, len);
}

nrxStatus nrxsAdd_32f_I(const float* pSrc, float* pSrcDst, int len) {
  return twoSourcesInPlace(doAdd_32f_I, pSrc, pSrcDst, len);
}

// Returns pSrc2 - pSrc1 in pDst, so the first source is the one subtracted.
nrxStatus nrxsSub_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len) {
  return twoSources(doSub_32f, pSrc1, pSrc2, pDst, len);
}

nrxStatus nrxsSub_32f_I(const float* pSrc, float* pSrcDst, int len) {
  return twoSourcesInPlace(doSub_32f_I, pSrc, pSrcDst, len);
}

nrxStatus nrxsAddC_32f(const float* pSrc, float val, float* pDst, int len) {
  // Adding zero can be replaced by a copy. The two differ for one value: the copy keeps -0.0,
  // while -0.0 + 0.0 gives +0.0 in the default rounding mode.
  return withConstantOrCopy(doAddC_32f, [](const float* s, float* d, int n) {
    // Copied as 32-bit words: every element keeps its exact bits.
    return nrxsCopy_32s(reinterpret_cast<const int32_t*>(s), reinterpret_cast<int32_t*>(d), n);
  }, pSrc, val, pDst, len);
}

nrxStatus nrxsAddC_32f_I(float val, float* pSrcDst, int len) {
  // In place, a zero constant leaves nothing to do, so the buffer can stay as it is.
  return withConstantInPlaceOrNothing(doAddC_32f_I, val, pSrcDst, len);
}

nrxStatus nrxsSubC_32f(const float* pSrc, float val, float* pDst, int len) {
  // The copy function fits the frame directly, without a lambda. Subtracting +0.0 returns every
  // number unchanged, -0.0 included, so copy and subtraction agree.
  return withConstantOrCopy(doSubC_32f, nrxsCopy_32f, pSrc, val, pDst, len);
}

nrxStatus nrxsSubC_32f_I(float val, float* pSrcDst, int len) {
  return withConstantInPlaceOrNothing(doSubC_32f_I, val, pSrcDst, len);
}

nrxStatus nrxsSubCRev_32f(const float* pSrc, float val, float* pDst, int len) {
  // No copy shortcut is possible here: with val 0 the result is 0 - x, so a source of 3.0 must
  // still become -3.0.
  return withConstant(doSubCRev_32f, pSrc, val, pDst, len);
}

nrxStatus nrxsSubCRev_32f_I(float val, float* pSrcDst, int len) {
  // For the same reason the plain in-place frame is used, not the one that may do nothing.
  return withConstantInPlace(doSubCRev_32f_I, val, pSrcDst, len);
}

// ---- 64f public functions ----

nrxStatus nrxsAdd_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len) {
  return twoSources(doAdd_64f, pSrc1, pSrc2, pDst, len);
}

nrxStatus nrxsAdd_64f_I(const double* pSrc, double* pSrcDst, int len) {
  return twoSourcesInPlace(doAdd_64f_I, pSrc, pSrcDst, len);
}

nrxStatus nrxsSub_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len) {
  return twoSources(doSub_64f, pSrc1, pSrc2, pDst, len);
}

nrxStatus nrxsSub_64f_I(const double* pSrc, double* pSrcDst, int len) {
  return twoSourcesInPlace(doSub_64f_I, pSrc, pSrcDst, len);
}

nrxStatus nrxsAddC_64f(const double* pSrc, double val, double* pDst, int len) {
  // nrxsCopy_64f already takes double pointers, so no cast or lambda is needed, unlike in the
  // float version.
  return withConstantOrCopy(doAddC_64f, nrxsCopy_64f, pSrc, val, pDst, len);
}

nrxStatus nrxsAddC_64f_I(double val, double* pSrcDst, int len) {
  return withConstantInPlaceOrNothing(doAddC_64f_I, val, pSrcDst, len);
}

nrxStatus nrxsSubC_64f(const double* pSrc, double val, double* pDst, int len) {
  return withConstantOrCopy(doSubC_64f, nrxsCopy_64f, pSrc, val, pDst, len);
}

nrxStatus nrxsSubC_64f_I(double val, double* pSrcDst, int len) {
  return withConstantInPlaceOrNothing(doSubC_64f_I, val, pSrcDst, len);
}

nrxStatus nrxsSubCRev_64f(const double* pSrc, double val, double* pDst, int len) {
  return withConstant(doSubCRev_64f, pSrc, val, pDst, len);
}

nrxStatus nrxsSubCRev_64f_I(double val, double* pSrcDst, int len) {
  // Runs for a zero constant too, since the buffer then has to be negated rather than left alone.
  return withConstantInPlace(doSubCRev_64f_I, val, pSrcDst, len);
}

}  // extern "C"
