// Element-wise minimum and maximum of two vectors, in place and out of
// place. Every element is computed on its own, so the peeling to the
// destination's alignment and the block sizes never change a result.
#include <nrx.h>

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>
#include <utility>

#include "primitives/core/Access.h"
#include "primitives/core/ArgChecks.h"
#include "primitives/core/StatsAccess.h"
#include "primitives/core/StatsMinMaxEveryKernels.h"

namespace {

using nrx::isAligned;
using nrx::stats::leadTo16;
using nrx::loadElement;
using nrx::storeElement;

// One operation per element type and direction: vec on a register of
// elements, one on a single element, both with a from the first source.
#define NRX_EVERY_OP(Name, T, VEC, ONE)                                            \
  struct Name {                                                                    \
    using Elem = T;                                                                \
    static __m128i vec(__m128i a, __m128i b) { return VEC; }                       \
    static T one(T a, T b) { return ONE; }                                         \
  };

// In each operation vec and one must agree bit for bit, since alignment and length decide which of
// the two handles a given element. Both yield b on a tie, which for integers is invisible but for
// floats decides which zero or NaN comes out.
NRX_EVERY_OP(Min8u, uint8_t, _mm_min_epu8(a, b), a < b ? a : b)
NRX_EVERY_OP(Max8u, uint8_t, _mm_max_epu8(a, b), a > b ? a : b)
// In place the 16u forms use the saturating difference d = max(a - b, 0):
// min = a - d, max = b + d.
NRX_EVERY_OP(Min16uSat, uint16_t, _mm_sub_epi16(a, _mm_subs_epu16(a, b)), a < b ? a : b)
NRX_EVERY_OP(Max16uSat, uint16_t, _mm_add_epi16(b, _mm_subs_epu16(a, b)), a > b ? a : b)
NRX_EVERY_OP(Min16u, uint16_t, _mm_min_epu16(a, b), a < b ? a : b)
NRX_EVERY_OP(Max16u, uint16_t, _mm_max_epu16(a, b), a > b ? a : b)
NRX_EVERY_OP(Min16s, int16_t, _mm_min_epi16(a, b), a < b ? a : b)
NRX_EVERY_OP(Max16s, int16_t, _mm_max_epi16(a, b), a > b ? a : b)
NRX_EVERY_OP(Min32s, int32_t, _mm_blendv_epi8(b, a, _mm_cmplt_epi32(a, b)), a < b ? a : b)
NRX_EVERY_OP(Max32s, int32_t, _mm_blendv_epi8(b, a, _mm_cmpgt_epi32(a, b)), a > b ? a : b)
// minps and maxps return the second operand unless the first is strictly
// better, which is the rule for NaNs and signed zeros as well.
NRX_EVERY_OP(Min32f, float, _mm_castps_si128(_mm_min_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b))), a < b ? a : b)
NRX_EVERY_OP(Max32f, float, _mm_castps_si128(_mm_max_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b))), a > b ? a : b)
NRX_EVERY_OP(Min64f, double, _mm_castpd_si128(_mm_min_pd(_mm_castsi128_pd(a), _mm_castsi128_pd(b))), a < b ? a : b)
NRX_EVERY_OP(Max64f, double, _mm_castpd_si128(_mm_max_pd(_mm_castsi128_pd(a), _mm_castsi128_pd(b))), a > b ? a : b)

#undef NRX_EVERY_OP

NRX_ALWAYS_INLINE __m128i ldu(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
// Unaligned access is needed even after peeling: the peel aligns only the destination, the sources
// may sit at other offsets, and a destination that is not element-aligned is not peeled at all.
NRX_ALWAYS_INLINE void stu(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// Handles the elements before the aligned part and after the last full register. Both inputs are
// read before the store, so d may be the same vector as a or b.
template <class Op>
NRX_ALWAYS_INLINE void everyOne(const typename Op::Elem* a, const typename Op::Elem* b, typename Op::Elem* d,
                               size_t i) {
  storeElement(d + i, Op::one(loadElement(a + i), loadElement(b + i)));
}

// One step of U registers, each stored as soon as it is formed.
template <class Op, size_t... U>
NRX_ALWAYS_INLINE void everyBlock(const typename Op::Elem* a, const typename Op::Elem* b, typename Op::Elem* d,
                                 std::index_sequence<U...>) {
  // Lanes per register, from 16 for bytes down to 2 for doubles. The comma fold runs left to
  // right, and each register is loaded before its own positions are written, so d may equal a or b
  // exactly. With a shifted overlap an earlier store could feed a later load.
  constexpr size_t kL = 16 / sizeof(typename Op::Elem);
  (stu(d + U * kL, Op::vec(ldu(a + U * kL), ldu(b + U * kL))), ...);
}

// kUnroll registers per step. The destination is read and written in
// place, so the kernels first peel single elements up to its 16-byte
// boundary when it is element-aligned and the vector is long enough.
template <class Op, size_t kUnroll>
void every(const typename Op::Elem* a, const typename Op::Elem* b, typename Op::Elem* d, size_t n) {
  using T = typename Op::Elem;
  constexpr size_t kL = 16 / sizeof(T);
  size_t i = 0;
  // The lead is shorter than one register, so with two registers' worth of elements it cannot run
  // past n and at least one full register remains. For example, a uint16_t destination 6 bytes
  // past a boundary needs (16 - 6) / 2 = 5 single elements. Without element alignment no whole
  // number of elements would reach the boundary.
  if (n >= 2 * kL && isAligned(d, sizeof(T))) {
    for (const size_t lead = static_cast<size_t>(leadTo16(d, sizeof(T))); i < lead; ++i) everyOne<Op>(a, b, d, i);
  }
  // The bound is written as a sum because n is unsigned and n minus the step would wrap for short
  // vectors. Example with floats, 8 registers and n = 100: the step is 32, so after a lead of 3
  // the blocks end at 35, 67 and 99, no single register fits, and one element is left for the last
  // loop.
  for (; i + kUnroll * kL <= n; i += kUnroll * kL) everyBlock<Op>(a + i, b + i, d + i, std::make_index_sequence<kUnroll>{});
  // Runs at most kUnroll - 1 times, as anything longer would have made another block.
  for (; i + kL <= n; i += kL) stu(d + i, Op::vec(ldu(a + i), ldu(b + i)));
  // Fewer than kL elements remain here. A vector shorter than one register is done entirely by
  // this loop.
  for (; i < n; ++i) everyOne<Op>(a, b, d, i);
}

// The destination is operand b, so its value stays on a tie or when either float is NaN; swapping
// the arguments would change those results. len must not be negative, because the cast would turn
// it into a huge count.
template <class Op>
NRX_ALWAYS_INLINE void inPlace(const typename Op::Elem* pSrc, typename Op::Elem* pSrcDst, int len) {
  every<Op, 8>(pSrc, pSrcDst, pSrcDst, static_cast<size_t>(len));
}

// pSrc2 is operand b and therefore wins ties and NaN cases. The unsigned length widens without
// loss, so counts above the int range work.
template <class Op>
NRX_ALWAYS_INLINE void outOfPlace(const typename Op::Elem* pSrc1, const typename Op::Elem* pSrc2,
                                 typename Op::Elem* pDst, uint32_t len) {
  every<Op, 2>(pSrc1, pSrc2, pDst, len);
}

// Op supplies only the element type here and has to be named explicitly, as it can't be deduced
// from Op::Elem; the operation that runs is the one inside kernel.
template <class Op>
NRX_ALWAYS_INLINE nrxStatus checkedInPlace(void (*kernel)(const typename Op::Elem*, typename Op::Elem*, int),
                                          const typename Op::Elem* pSrc, typename Op::Elem* pSrcDst, int len) {
  // Any nonzero status leaves before the kernel runs, so the destination is then unchanged.
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSrcDst)) return st;
  kernel(pSrc, pSrcDst, len);
  return nrxStatusOk;
}

// The out-of-place length is unsigned: only 0 is refused.
template <typename T>
NRX_ALWAYS_INLINE nrxStatus checkedOutOfPlace(void (*kernel)(const T*, const T*, T*, uint32_t), const T* pSrc1,
                                             const T* pSrc2, T* pDst, uint32_t len) {
  // Pointers are tested first, so a bad pointer together with a zero length reports the pointer's
  // status.
  if (nrxStatus st = nrx::checkPointers(pSrc1, pSrc2, pDst)) return st;
  if (len == 0) return nrxStatusBadLength;
  kernel(pSrc1, pSrc2, pDst, len);
  return nrxStatusOk;
}

}  // namespace

extern "C" {

void ownps_MinEvery_8u_I(const uint8_t* pSrc, uint8_t* pSrcDst, int len) { inPlace<Min8u>(pSrc, pSrcDst, len); }
void ownps_MaxEvery_8u_I(const uint8_t* pSrc, uint8_t* pSrcDst, int len) { inPlace<Max8u>(pSrc, pSrcDst, len); }
// With a = 9 and b = 5 the difference is 4 and the minimum 9 - 4 = 5; with a = 5 and b = 9 it
// saturates to 0 and a = 5 is kept. The difference is at most a, so the subtraction can't wrap.
void ownps_MinEvery_16u_I(const uint16_t* pSrc, uint16_t* pSrcDst, int len) {
  inPlace<Min16uSat>(pSrc, pSrcDst, len);
}
// With a = 9 and b = 5 this gives 5 + 4 = 9. The sum equals the larger input, so it fits in 16
// bits.
void ownps_MaxEvery_16u_I(const uint16_t* pSrc, uint16_t* pSrcDst, int len) {
  inPlace<Max16uSat>(pSrc, pSrcDst, len);
}
void ownps_MinEvery_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len) { inPlace<Min16s>(pSrc, pSrcDst, len); }
void ownps_MaxEvery_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len) { inPlace<Max16s>(pSrc, pSrcDst, len); }
// The signed compare yields an all-ones mask where the source is smaller, and the blend takes the
// source there: -3 against 7 picks -3. On a tie the mask is zero and the destination's equal value
// is kept.
void ownps_MinEvery_32s_I(const int32_t* pSrc, int32_t* pSrcDst, int len) { inPlace<Min32s>(pSrc, pSrcDst, len); }
void ownps_MaxEvery_32s_I(const int32_t* pSrc, int32_t* pSrcDst, int len) { inPlace<Max32s>(pSrc, pSrcDst, len); }
// A NaN in pSrc against 3 in pSrcDst leaves 3, while 3 in pSrc against a NaN in pSrcDst leaves the
// NaN.
void ownps_MinEvery_32f_I(const float* pSrc, float* pSrcDst, int len) { inPlace<Min32f>(pSrc, pSrcDst, len); }
void ownps_MaxEvery_32f_I(const float* pSrc, float* pSrcDst, int len) { inPlace<Max32f>(pSrc, pSrcDst, len); }
void ownsMaxEvery_64f_I(const double* pSrc, double* pSrcDst, int len) { inPlace<Max64f>(pSrc, pSrcDst, len); }

// A step covers 32 bytes: 70 elements with an aligned destination take two steps and then 6 single
// elements.
void ownsMinEvery_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, uint32_t len) {
  outOfPlace<Min8u>(pSrc1, pSrc2, pDst, len);
}
void ownsMaxEvery_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, uint32_t len) {
  outOfPlace<Max8u>(pSrc1, pSrc2, pDst, len);
}
// Uses the direct unsigned 16-bit minimum, which gives the same values as the saturating form of
// the in-place kernel.
void ownsMinEvery_16u(const uint16_t* pSrc1, const uint16_t* pSrc2, uint16_t* pDst, uint32_t len) {
  outOfPlace<Min16u>(pSrc1, pSrc2, pDst, len);
}
void ownsMaxEvery_16u(const uint16_t* pSrc1, const uint16_t* pSrc2, uint16_t* pDst, uint32_t len) {
  outOfPlace<Max16u>(pSrc1, pSrc2, pDst, len);
}
// The order of the sources matters for NaNs: NaN in pSrc1 against 1 in pSrc2 gives 1, and the
// reverse gives NaN.
void ownsMinEvery_32f(const float* pSrc1, const float* pSrc2, float* pDst, uint32_t len) {
  outOfPlace<Min32f>(pSrc1, pSrc2, pDst, len);
}
void ownsMaxEvery_32f(const float* pSrc1, const float* pSrc2, float* pDst, uint32_t len) {
  outOfPlace<Max32f>(pSrc1, pSrc2, pDst, len);
}
void ownsMinEvery_64f(const double* pSrc1, const double* pSrc2, double* pDst, uint32_t len) {
  outOfPlace<Min64f>(pSrc1, pSrc2, pDst, len);
}
// Zeros compare equal, so +0 in pSrc1 against -0 in pSrc2 stores -0.
void ownsMaxEvery_64f(const double* pSrc1, const double* pSrc2, double* pDst, uint32_t len) {
  outOfPlace<Max64f>(pSrc1, pSrc2, pDst, len);
}

nrxStatus nrxsMinEvery_8u_I(const uint8_t* pSrc, uint8_t* pSrcDst, int len) {
  return checkedInPlace<Min8u>(ownps_MinEvery_8u_I, pSrc, pSrcDst, len);
}
nrxStatus nrxsMaxEvery_8u_I(const uint8_t* pSrc, uint8_t* pSrcDst, int len) {
  return checkedInPlace<Max8u>(ownps_MaxEvery_8u_I, pSrc, pSrcDst, len);
}
// Min16u serves only to name uint16_t; the kernel passed in computes with Min16uSat.
nrxStatus nrxsMinEvery_16u_I(const uint16_t* pSrc, uint16_t* pSrcDst, int len) {
  return checkedInPlace<Min16u>(ownps_MinEvery_16u_I, pSrc, pSrcDst, len);
}
nrxStatus nrxsMaxEvery_16u_I(const uint16_t* pSrc, uint16_t* pSrcDst, int len) {
  return checkedInPlace<Max16u>(ownps_MaxEvery_16u_I, pSrc, pSrcDst, len);
}
nrxStatus nrxsMinEvery_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len) {
  return checkedInPlace<Min16s>(ownps_MinEvery_16s_I, pSrc, pSrcDst, len);
}
nrxStatus nrxsMaxEvery_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len) {
  return checkedInPlace<Max16s>(ownps_MaxEvery_16s_I, pSrc, pSrcDst, len);
}
nrxStatus nrxsMinEvery_32s_I(const int32_t* pSrc, int32_t* pSrcDst, int len) {
  return checkedInPlace<Min32s>(ownps_MinEvery_32s_I, pSrc, pSrcDst, len);
}
nrxStatus nrxsMaxEvery_32s_I(const int32_t* pSrc, int32_t* pSrcDst, int len) {
  return checkedInPlace<Max32s>(ownps_MaxEvery_32s_I, pSrc, pSrcDst, len);
}
// NaNs in the data don't affect the status, which depends on the arguments alone.
nrxStatus nrxsMinEvery_32f_I(const float* pSrc, float* pSrcDst, int len) {
  return checkedInPlace<Min32f>(ownps_MinEvery_32f_I, pSrc, pSrcDst, len);
}
nrxStatus nrxsMaxEvery_32f_I(const float* pSrc, float* pSrcDst, int len) {
  return checkedInPlace<Max32f>(ownps_MaxEvery_32f_I, pSrc, pSrcDst, len);
}
nrxStatus nrxsMaxEvery_64f_I(const double* pSrc, double* pSrcDst, int len) {
  return checkedInPlace<Max64f>(ownsMaxEvery_64f_I, pSrc, pSrcDst, len);
}

// The element type is deduced from the kernel and the pointers together, so a kernel of another
// type fails to compile.
nrxStatus nrxsMinEvery_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, uint32_t len) {
  return checkedOutOfPlace(ownsMinEvery_8u, pSrc1, pSrc2, pDst, len);
}
nrxStatus nrxsMaxEvery_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, uint32_t len) {
  return checkedOutOfPlace(ownsMaxEvery_8u, pSrc1, pSrc2, pDst, len);
}
nrxStatus nrxsMinEvery_16u(const uint16_t* pSrc1, const uint16_t* pSrc2, uint16_t* pDst, uint32_t len) {
  return checkedOutOfPlace(ownsMinEvery_16u, pSrc1, pSrc2, pDst, len);
}
nrxStatus nrxsMaxEvery_16u(const uint16_t* pSrc1, const uint16_t* pSrc2, uint16_t* pDst, uint32_t len) {
  return checkedOutOfPlace(ownsMaxEvery_16u, pSrc1, pSrc2, pDst, len);
}
nrxStatus nrxsMinEvery_32f(const float* pSrc1, const float* pSrc2, float* pDst, uint32_t len) {
  return checkedOutOfPlace(ownsMinEvery_32f, pSrc1, pSrc2, pDst, len);
}
nrxStatus nrxsMaxEvery_32f(const float* pSrc1, const float* pSrc2, float* pDst, uint32_t len) {
  return checkedOutOfPlace(ownsMaxEvery_32f, pSrc1, pSrc2, pDst, len);
}
nrxStatus nrxsMinEvery_64f(const double* pSrc1, const double* pSrc2, double* pDst, uint32_t len) {
  return checkedOutOfPlace(ownsMinEvery_64f, pSrc1, pSrc2, pDst, len);
}
nrxStatus nrxsMaxEvery_64f(const double* pSrc1, const double* pSrc2, double* pDst, uint32_t len) {
  return checkedOutOfPlace(ownsMaxEvery_64f, pSrc1, pSrc2, pDst, len);
}

}  // extern "C"
