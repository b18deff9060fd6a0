// The scaled 32-bit public functions (32s and 32sc): argument tests, then
// one path by the scale factor: the plain, halving, rounding or shifting
// kernel, a copy or a zero fill, or, at -31 and below, the sign-bound loop
// computed here.
#include <nrx.h>

#include "primitives/addsub/AddSubKernels.h"
#include "primitives/addsub/Int32Ops.h"
#include "primitives/addsub/PublicFrame.h"
#include "primitives/addsub/ScaledInt.h"
#include "primitives/core/ArgChecks.h"

using namespace nrx::addsub;

namespace {

// Zeros without reading a source: len 4-byte elements, or 2 * len for the
// complex ones, formed in 32 bits (2^30 and more is refused as a length).
auto zeroFill32s(int32_t* d, int len) {
  // Nothing is written yet: the lambda copies pointer and length, and the fill happens only if
  // runScaled picks this branch. An nrx16sc is two 16-bit parts, 4 bytes, so one stands for one
  // int32_t.
  return [=] { return nrxsZero_16sc(reinterpret_cast<nrx16sc*>(d), len); };
}
auto zeroFill32sc(nrx32sc* d, int len) {
  // One 32sc element is 8 bytes, two of the 4-byte units being cleared, so 3 elements become a
  // fill of 6.
  return [=] { return nrxsZero_16sc(reinterpret_cast<nrx16sc*>(d), doubledLength(len)); };
}

// ---- The sign-bound loop -----------------------------------------------
// SignBound(a + b) or SignBound(a - b) with the operands sign-extended to
// 64-bit lanes, two elements (for 32sc two parts of two elements) a step.

struct VectorOperand {
  // Start of the vector in bytes. The offsets given to the methods are byte offsets as well, and
  // the loads used accept any alignment.
  const uint8_t* p;
  // The 32-bit values at off and off + 4, as two 64-bit lanes.
  NRX_ALWAYS_INLINE V adjacent(size_t off) const {
    // Loads exactly 8 bytes, so it never reads past the second element. Sign extension keeps -1 as
    // -1 in the 64-bit lane.
    return _mm_cvtepi32_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + off)));
  }
  // The values at o0 and o1 (part j of two complex elements).
  NRX_ALWAYS_INLINE V spread(size_t o0, size_t o1, int) const {
    return _mm_cvtepi32_epi64(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(loadUnaligned<int32_t>(p + o0)), _mm_cvtsi32_si128(loadUnaligned<int32_t>(p + o1))));
  }
  // The part index is ignored because the offset already points at the wanted part.
  // ConstantOperand does the opposite, which lets one loop serve both.
  NRX_ALWAYS_INLINE int32_t at(size_t off, int) const { return loadUnaligned<int32_t>(p + off); }
};

// Stands in for a vector whose elements are all the same. It offers the same three methods as
// VectorOperand, so signBoundLoop can take either on either side.
struct ConstantOperand {
  // Both entries are equal for a real constant; for a complex one they are re and im, indexed by
  // the part number j.
  int32_t part[2];
  // The same values sign-extended and repeated in both 64-bit lanes, prepared once outside the
  // loop.
  V wide[2];
  explicit ConstantOperand(int32_t v) : part{v, v}, wide{_mm_set1_epi64x(v), _mm_set1_epi64x(v)} {}
  explicit ConstantOperand(nrx32sc v) : part{v.re, v.im}, wide{_mm_set1_epi64x(v.re), _mm_set1_epi64x(v.im)} {}
  // Entry 0 is enough because only the one-part loop calls this, and there both entries hold the
  // same value.
  NRX_ALWAYS_INLINE V adjacent(size_t) const { return wide[0]; }
  NRX_ALWAYS_INLINE V spread(size_t, size_t, int j) const { return wide[j]; }
  NRX_ALWAYS_INLINE int32_t at(size_t, int j) const { return part[j]; }
};

// Accepts int32_t and nrx32sc pointers alike; the element type is dropped here and comes back as
// the Parts argument of the loop.
template <class P>
VectorOperand vec(const P* p) {
  return VectorOperand{bytes(p)};
}

// Each 64-bit lane of a ± b replaced by MAX, MIN or 0 by its sign; the
// values sit in the low 32 bits of the lanes.
template <Side K>
NRX_ALWAYS_INLINE V signBounds(V a, V b) {
  // In 64 bits the result is exact. In 32 bits INT32_MIN + INT32_MIN would wrap to 0 and be taken
  // for a zero sum instead of a negative one.
  const V r = K == Side::kAdd ? _mm_add_epi64(a, b) : _mm_sub_epi64(a, b);
  // The 32-bit shift fills each half with its own sign, and the shuffle then copies the upper half
  // over the lower. Without that, 2^31, whose low half has its top bit set, would count as partly
  // negative.
  const V negative = _mm_shuffle_epi32(_mm_srai_epi32(r, 31), _MM_SHUFFLE(3, 3, 1, 1));
  const V zero = _mm_cmpeq_epi64(r, _mm_setzero_si128());
  // The blend takes INT32_MIN where the mask is set and INT32_MAX elsewhere, so a zero lane holds
  // INT32_MAX for the moment.
  const V bound = _mm_blendv_epi8(_mm_set1_epi64x(INT32_MAX), _mm_set1_epi64x(INT32_MIN), negative);
  // Clears the lanes where the result was zero, so 5 + -5 ends as 0 and not INT32_MAX. The
  // complement applies to the first argument, which must therefore be the mask.
  return _mm_andnot_si128(zero, bound);
}

// Serves scale factors of -31 and below, where the sign alone is enough: 1 * 2^31 is past
// INT32_MAX and saturates, -1 * 2^31 is exactly INT32_MIN, and 0 stays 0. Parts is 1 for 32s and 2
// for 32sc; K sets the operation, a + b or a - b.
template <Side K, int Parts, class A, class B>
void signBoundLoop(A a, B b, void* dst, int len) {
  // Size of one element, 4 or 8 bytes, used to turn element indices into byte offsets.
  constexpr size_t kBytes = 4 * Parts;
  uint8_t* d = static_cast<uint8_t*>(dst);
  const size_t n = static_cast<size_t>(len);
  size_t i = 0;
  // With len 5 the steps start at 0 and 2, and element 4 is left for the tail; with len 1 only the
  // tail runs.
  for (; i + 2 <= n; i += 2) {
    const size_t e = i * kBytes;
    if constexpr (Parts == 1) {
      // Both operands are loaded before the store, and a step writes only the elements it has
      // read, so dst may be one of the sources.
      const V r = signBounds<K>(a.adjacent(e), b.adjacent(e));
      // Brings 32-bit words 0 and 2, the low halves of the lanes, next to each other; the store
      // then writes just those 8 bytes.
      _mm_storel_epi64(reinterpret_cast<__m128i*>(d + e), _mm_shuffle_epi32(r, _MM_SHUFFLE(3, 1, 2, 0)));
    } else {
      // Each pass reads and writes only its own part of the two elements, so in place the second
      // pass still finds its source values intact. At e = 0, j = 1 uses bytes 4 and 12, and j = 0
      // uses bytes 0 and 8.
      for (int j = 1; j >= 0; --j) {  // imaginary parts first
        const size_t o0 = e + 4 * static_cast<size_t>(j);
        const size_t o1 = o0 + kBytes;
        const V r = signBounds<K>(a.spread(o0, o1, j), b.spread(o0, o1, j));
        storeUnaligned(d + o0, _mm_cvtsi128_si32(r));
        // Word 2 is the low half of the upper lane, the result for the second element.
        storeUnaligned(d + o1, _mm_extract_epi32(r, 2));
      }
    }
  }
  // At most one element is left, since the loop above goes on while two remain.
  if (i < n) {
    const size_t e = i * kBytes;
    // All parts are computed before the first store, so the tail never reads a part it has just
    // overwritten.
    int32_t r[Parts];
    for (int j = 0; j < Parts; ++j) {
      const size_t o = e + 4 * static_cast<size_t>(j);
      r[j] = signBound<S32>(exact<K>(a.at(o, j), b.at(o, j)));
    }
    for (int j = 0; j < Parts; ++j) storeUnaligned(d + e + 4 * static_cast<size_t>(j), r[j]);
  }
}

// Binds operands, destination and length by value into a callable without arguments. No element is
// read until runScaled chooses it, so building it costs little on the other paths.
template <Side K, int Parts, class A, class B>
auto boundLoop(A a, B b, void* d, int len) {
  return [=] { signBoundLoop<K, Parts>(a, b, d, len); };
}

// ---- Kernel tables -----------------------------------------------------

using Two = Kernels<const int32_t*, const int32_t*, int32_t*>;
using TwoInPlace = Kernels<const int32_t*, int32_t*>;
// Argument types in kernel order without the trailing length: source, constant, destination.
template <class T>
using WithConst = Kernels<const T*, T, T*>;
// The in-place kernels take the constant first, so this list is not simply the other one without
// the source.
template <class T>
using WithConstInPlace = Kernels<T, T*>;

// Entries go by position: plain, scale factor 1, other positive factors, negative factors.
// Swapping the last two would scale in the wrong direction.
constexpr Two kAdd{ownsAdd_32s, ownsAdd_32s_1Sfs, ownsAdd_32s_PosSfs, ownsAdd_32s_NegSfs};
constexpr TwoInPlace kAddI{ownsAdd_32s_I, ownsAdd_32s_I_1Sfs, ownsAdd_32s_I_PosSfs, ownsAdd_32s_I_NegSfs};
constexpr Two kSub{ownsSub_32s, ownsSub_32s_1Sfs, ownsSub_32s_PosSfs, ownsSub_32s_NegSfs};
constexpr TwoInPlace kSubI{ownsSub_32s_I, ownsSub_32s_I_1Sfs, ownsSub_32s_I_PosSfs, ownsSub_32s_I_NegSfs};
// The constant tables are instantiated separately for int32_t and nrx32sc, as the complex kernels
// take a two-part constant. Complex Add and Sub need no tables because they go through the 32s
// functions.
constexpr WithConst<int32_t> kAddC{ownsAddC_32s, ownsAddC_32s_1Sfs, ownsAddC_32s_PosSfs, ownsAddC_32s_NegSfs};
constexpr WithConstInPlace<int32_t> kAddCI{ownsAddC_32s_I, ownsAddC_32s_I_1Sfs, ownsAddC_32s_I_PosSfs,
                                           ownsAddC_32s_I_NegSfs};
constexpr WithConst<int32_t> kSubC{ownsSubC_32s, ownsSubC_32s_1Sfs, ownsSubC_32s_PosSfs, ownsSubC_32s_NegSfs};
constexpr WithConstInPlace<int32_t> kSubCI{ownsSubC_32s_I, ownsSubC_32s_I_1Sfs, ownsSubC_32s_I_PosSfs,
                                           ownsSubC_32s_I_NegSfs};
constexpr WithConst<int32_t> kSubCRev{ownsSubCRev_32s, ownsSubCRev_32s_1Sfs, ownsSubCRev_32s_PosSfs,
                                      ownsSubCRev_32s_NegSfs};
constexpr WithConstInPlace<int32_t> kSubCRevI{ownsSubCRev_32s_I, ownsSubCRev_32s_I_1Sfs, ownsSubCRev_32s_I_PosSfs,
                                              ownsSubCRev_32s_I_NegSfs};
// Complex tables follow the same four-entry order as the real ones.
constexpr WithConst<nrx32sc> kAddCc{ownsAddC_32sc, ownsAddC_32sc_1Sfs, ownsAddC_32sc_PosSfs, ownsAddC_32sc_NegSfs};
constexpr WithConstInPlace<nrx32sc> kAddCcI{ownsAddC_32sc_I, ownsAddC_32sc_I_1Sfs, ownsAddC_32sc_I_PosSfs,
                                            ownsAddC_32sc_I_NegSfs};
constexpr WithConst<nrx32sc> kSubCc{ownsSubC_32sc, ownsSubC_32sc_1Sfs, ownsSubC_32sc_PosSfs, ownsSubC_32sc_NegSfs};
constexpr WithConstInPlace<nrx32sc> kSubCcI{ownsSubC_32sc_I, ownsSubC_32sc_I_1Sfs, ownsSubC_32sc_I_PosSfs,
                                            ownsSubC_32sc_I_NegSfs};
constexpr WithConst<nrx32sc> kSubCRevc{ownsSubCRev_32sc, ownsSubCRev_32sc_1Sfs, ownsSubCRev_32sc_PosSfs,
                                       ownsSubCRev_32sc_NegSfs};
constexpr WithConstInPlace<nrx32sc> kSubCRevcI{ownsSubCRev_32sc_I, ownsSubCRev_32sc_I_1Sfs,
                                               ownsSubCRev_32sc_I_PosSfs, ownsSubCRev_32sc_I_NegSfs};

}  // namespace

extern "C" {

// ---- 32s ----

nrxStatus nrxsAdd_32s_Sfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int scaleFactor) {
  // Must come first: the callables built below carry the pointers and length and trust them when
  // run.
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrc1, pSrc2, pDst)) return st;
  // The three callables cover the cases without a kernel in the table: shortcut, zero fill and
  // sign bound. The length stands ahead of the kernel arguments, which close the list in kernel
  // order.
  return runScaled<S32>(kAdd, scaleFactor, kNoShortcut, zeroFill32s(pDst, len),
                        boundLoop<Side::kAdd, 1>(vec(pSrc1), vec(pSrc2), pDst, len), len, pSrc1, pSrc2, pDst);
}

nrxStatus nrxsAdd_32s_ISfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSrcDst)) return st;
  return runScaled<S32>(kAddI, scaleFactor, kNoShortcut, zeroFill32s(pSrcDst, len),
                        boundLoop<Side::kAdd, 1>(vec(pSrcDst), vec(pSrc), pSrcDst, len), len, pSrc, pSrcDst);
}

nrxStatus nrxsSub_32s_Sfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrc1, pSrc2, pDst)) return st;
  // Only the bound loop gets the sources swapped, because it computes a - b literally and the
  // result is pSrc2 - pSrc1. The kernels get them in caller order. With 3 and 10, the difference 7
  // gives INT32_MAX at -31; unswapped it would give INT32_MIN.
  return runScaled<S32>(kSub, scaleFactor, kNoShortcut, zeroFill32s(pDst, len),
                        boundLoop<Side::kSub, 1>(vec(pSrc2), vec(pSrc1), pDst, len), len, pSrc1, pSrc2, pDst);
}

nrxStatus nrxsSub_32s_ISfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSrcDst)) return st;
  // Here the order is already right for the loop: pSrcDst - pSrc.
  return runScaled<S32>(kSubI, scaleFactor, kNoShortcut, zeroFill32s(pSrcDst, len),
                        boundLoop<Side::kSub, 1>(vec(pSrcDst), vec(pSrc), pSrcDst, len), len, pSrc, pSrcDst);
}

nrxStatus nrxsAddC_32s_Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  // With val 0 and scale factor 0 the result is the source itself. A copy would be wrong at other
  // factors: at 1 the elements still have to be halved.
  const auto copy = whenZero(
      val, [=] { return nrxsCopy_32f(reinterpret_cast<const float*>(pSrc), reinterpret_cast<float*>(pDst), len); });
  return runScaled<S32>(kAddC, scaleFactor, copy, zeroFill32s(pDst, len),
                        boundLoop<Side::kAdd, 1>(vec(pSrc), ConstantOperand(val), pDst, len), len, pSrc, val, pDst);
}

nrxStatus nrxsAddC_32s_ISfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrcDst)) return st;
  // In place, the zero constant at scale factor 0 needs no copy, as the buffer already holds the
  // result.
  return runScaled<S32>(kAddCI, scaleFactor, whenZero(val, kUntouched), zeroFill32s(pSrcDst, len),
                        boundLoop<Side::kAdd, 1>(vec(pSrcDst), ConstantOperand(val), pSrcDst, len), len, val, pSrcDst);
}

nrxStatus nrxsSubC_32s_Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  // Same shortcut as for AddC, since x - 0 is x as well. The elements travel as 4-byte nrx16sc
  // units, so len stays unchanged.
  const auto copy = whenZero(val, [=] {
    return nrxsCopy_16sc(reinterpret_cast<const nrx16sc*>(pSrc), reinterpret_cast<nrx16sc*>(pDst), len);
  });
  return runScaled<S32>(kSubC, scaleFactor, copy, zeroFill32s(pDst, len),
                        boundLoop<Side::kSub, 1>(vec(pSrc), ConstantOperand(val), pDst, len), len, pSrc, val, pDst);
}

nrxStatus nrxsSubC_32s_ISfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrcDst)) return st;
  return runScaled<S32>(kSubCI, scaleFactor, whenZero(val, kUntouched), zeroFill32s(pSrcDst, len),
                        boundLoop<Side::kSub, 1>(vec(pSrcDst), ConstantOperand(val), pSrcDst, len), len, val, pSrcDst);
}

nrxStatus nrxsSubCRev_32s_Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  // No shortcut for val 0, because 0 - x still differs from x. The constant is the first operand
  // of the loop, giving val - x; the kernel arguments keep their usual order.
  return runScaled<S32>(kSubCRev, scaleFactor, kNoShortcut, zeroFill32s(pDst, len),
                        boundLoop<Side::kSub, 1>(ConstantOperand(val), vec(pSrc), pDst, len), len, pSrc, val, pDst);
}

nrxStatus nrxsSubCRev_32s_ISfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrcDst)) return st;
  return runScaled<S32>(kSubCRevI, scaleFactor, kNoShortcut, zeroFill32s(pSrcDst, len),
                        boundLoop<Side::kSub, 1>(ConstantOperand(val), vec(pSrcDst), pSrcDst, len), len, val, pSrcDst);
}

// ---- 32sc ----

nrxStatus nrxsAdd_32sc_Sfs(const nrx32sc* pSrc1, const nrx32sc* pSrc2, nrx32sc* pDst, int len, int scaleFactor) {
  // The real function makes the pointer tests and chooses the path, so all scale factors behave as
  // for 32s. Parts are independent in a sum, so 3 complex elements are simply 6 integers.
  return asRealParts(len, [&](int parts) {
    return nrxsAdd_32s_Sfs(reinterpret_cast<const int32_t*>(pSrc1), reinterpret_cast<const int32_t*>(pSrc2),
                           reinterpret_cast<int32_t*>(pDst), parts, scaleFactor);
  });
}

nrxStatus nrxsAdd_32sc_ISfs(const nrx32sc* pSrc, nrx32sc* pSrcDst, int len, int scaleFactor) {
  return asRealParts(len, [&](int parts) {
    return nrxsAdd_32s_ISfs(reinterpret_cast<const int32_t*>(pSrc), reinterpret_cast<int32_t*>(pSrcDst), parts,
                            scaleFactor);
  });
}

// The first source is the one subtracted, through the order set in nrxsSub_32s_Sfs.
nrxStatus nrxsSub_32sc_Sfs(const nrx32sc* pSrc1, const nrx32sc* pSrc2, nrx32sc* pDst, int len, int scaleFactor) {
  return asRealParts(len, [&](int parts) {
    return nrxsSub_32s_Sfs(reinterpret_cast<const int32_t*>(pSrc1), reinterpret_cast<const int32_t*>(pSrc2),
                           reinterpret_cast<int32_t*>(pDst), parts, scaleFactor);
  });
}

nrxStatus nrxsSub_32sc_ISfs(const nrx32sc* pSrc, nrx32sc* pSrcDst, int len, int scaleFactor) {
  return asRealParts(len, [&](int parts) {
    return nrxsSub_32s_ISfs(reinterpret_cast<const int32_t*>(pSrc), reinterpret_cast<int32_t*>(pSrcDst), parts,
                            scaleFactor);
  });
}

nrxStatus nrxsAddC_32sc_Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  // Two parts per element, as val.re and val.im can differ. There is no zero-constant shortcut
  // here, so (0, 0) at scale factor 0 goes to the plain kernel.
  return runScaled<S32>(kAddCc, scaleFactor, kNoShortcut, zeroFill32sc(pDst, len),
                        boundLoop<Side::kAdd, 2>(vec(pSrc), ConstantOperand(val), pDst, len), len, pSrc, val, pDst);
}

nrxStatus nrxsAddC_32sc_ISfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrcDst)) return st;
  // The buffer is both first operand and destination of the bound loop, which its
  // read-before-write order allows.
  return runScaled<S32>(kAddCcI, scaleFactor, kNoShortcut, zeroFill32sc(pSrcDst, len),
                        boundLoop<Side::kAdd, 2>(vec(pSrcDst), ConstantOperand(val), pSrcDst, len), len, val, pSrcDst);
}

nrxStatus nrxsSubC_32sc_Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  // The loop computes pSrc - val: x (5, 7) with val (5, 9) gives (0, INT32_MIN) at scale factor
  // -31.
  return runScaled<S32>(kSubCc, scaleFactor, kNoShortcut, zeroFill32sc(pDst, len),
                        boundLoop<Side::kSub, 2>(vec(pSrc), ConstantOperand(val), pDst, len), len, pSrc, val, pDst);
}

nrxStatus nrxsSubC_32sc_ISfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrcDst)) return st;
  return runScaled<S32>(kSubCcI, scaleFactor, kNoShortcut, zeroFill32sc(pSrcDst, len),
                        boundLoop<Side::kSub, 2>(vec(pSrcDst), ConstantOperand(val), pSrcDst, len), len, val, pSrcDst);
}

nrxStatus nrxsSubCRev_32sc_Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  return runScaled<S32>(kSubCRevc, scaleFactor, kNoShortcut, zeroFill32sc(pDst, len),
                        boundLoop<Side::kSub, 2>(ConstantOperand(val), vec(pSrc), pDst, len), len, pSrc, val, pDst);
}

nrxStatus nrxsSubCRev_32sc_ISfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrcDst)) return st;
  // Constant first and buffer second, for val - pSrcDst; exchanging them would swap INT32_MAX and
  // INT32_MIN in the bound results.
  return runScaled<S32>(kSubCRevcI, scaleFactor, kNoShortcut, zeroFill32sc(pSrcDst, len),
                        boundLoop<Side::kSub, 2>(ConstantOperand(val), vec(pSrcDst), pSrcDst, len), len, val, pSrcDst);
}

}  // extern "C"
