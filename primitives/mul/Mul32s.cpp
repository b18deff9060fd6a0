// Products of 32-bit real vectors with a scale factor, evaluated in double
// precision: the two public functions and their four kernels. The scaled
// product is double(a) * 2^-sf (exact) times double(b), rounded once, so
// for products of 2^53 and more it can differ by one from the integer
// rule; the results are the double path's on purpose.
#include <nrx.h>

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/core/Access.h"
#include "primitives/core/FpControl.h"
#include "primitives/mul/Int32Kinds.h"
#include "primitives/mul/Int32Lanes.h"
#include "primitives/mul/IntScheme.h"
#include "primitives/mul/MulAccess.h"
#include "primitives/mul/Mul32sKernels.h"

namespace {

using namespace nrx::mul;
namespace fpenv = nrx::fpenv;

// The clamp in double, before any conversion, so no conversion overflows.
inline __m128d clampDouble(__m128d u) {
  return _mm_max_pd(_mm_min_pd(u, _mm_set1_pd(2147483647.0)), _mm_set1_pd(-2147483648.0));
}

// scale: 2^-sf broadcast (the plain kernels pass 1.0, an exact no-op);
// kTruncate: the plain kernels' conversion, else the current mode's.
template <bool kTruncate>
struct Op32s {
  __m128d scale;
  __m128i two(__m128i a, __m128i b) const {
    const __m128d u = _mm_mul_pd(_mm_mul_pd(_mm_cvtepi32_pd(a), scale), _mm_cvtepi32_pd(b));
    return kTruncate ? _mm_cvttpd_epi32(clampDouble(u)) : _mm_cvtpd_epi32(clampDouble(u));
  }
  void one(const uint8_t* a, const uint8_t* b, uint8_t* d) const {
    storeUnaligned<int32_t>(d, _mm_cvtsi128_si32(two(_mm_cvtsi32_si128(loadUnaligned<int32_t>(a)), _mm_cvtsi32_si128(loadUnaligned<int32_t>(b)))));
  }
  template <Load LA, Load LB, Store S>
  void block(const uint8_t* a, const uint8_t* b, uint8_t* d) const {
    const __m128i x = load<LA, __m128i>(a);
    const __m128i y = load<LB, __m128i>(b);
    const __m128i lo = two(x, y);
    const __m128i hi = two(_mm_srli_si128(x, 8), _mm_srli_si128(y, 8));
    store<S>(d, _mm_unpacklo_epi64(lo, hi));
  }
};

template <class Op, Load LA, Load LB, Store S>
void blocks(const Op op, const uint8_t* a, const uint8_t* b, uint8_t* d, size_t count) {
  for (; count != 0; --count, a += 16, b += 16, d += 16) op.template block<LA, LB, S>(a, b, d);
}

template <class Op, Load LA>
void withB(const Op& op, const uint8_t* a, const uint8_t* b, uint8_t* d, size_t count, bool dAligned) {
  if (isAligned(b, 16)) {
    dAligned ? blocks<Op, LA, Load::kAligned, Store::kAligned>(op, a, b, d, count)
             : blocks<Op, LA, Load::kAligned, Store::kUnaligned>(op, a, b, d, count);
  } else {
    dAligned ? blocks<Op, LA, Load::kUnaligned, Store::kAligned>(op, a, b, d, count)
             : blocks<Op, LA, Load::kUnaligned, Store::kUnaligned>(op, a, b, d, count);
  }
}

// Below 7 elements one at a time; otherwise a head of 1 to 3 that aligns
// a destination at a multiple of 4, blocks of 4 in one of four load
// variants, and a tail of 0 to 3.
template <class Op>
void walk32s(const Op& op, const int32_t* pa, const int32_t* pb, int32_t* pd, int len) {
  const uint8_t* a = bytes(pa);
  const uint8_t* b = bytes(pb);
  uint8_t* d = bytes(pd);
  size_t n = static_cast<size_t>(len);
  auto singles = [&](size_t m) {
    for (; m != 0; --m, --n, a += 4, b += 4, d += 4) op.one(a, b, d);
  };
  if (n < 7) {
    singles(n);
    return;
  }
  if (address(d) % 4 == 0) singles((16 - address(d) % 16) % 16 / 4);
  const size_t count = n / 4;
  const bool dAligned = isAligned(d, 16);
  if (isAligned(a, 16)) {
    withB<Op, Load::kAligned>(op, a, b, d, count, dAligned);
  } else {
    withB<Op, Load::kUnaligned>(op, a, b, d, count, dAligned);
  }
  a += 16 * count;
  b += 16 * count;
  d += 16 * count;
  singles(n % 4);
}

void plain(const int32_t* a, const int32_t* b, int32_t* d, int len) {
  walk32s(Op32s<true>{_mm_set1_pd(1.0)}, a, b, d, len);
}

// Round to nearest for the call when the caller's field says otherwise;
// then only that field is put back, the flags raised meanwhile kept.
void scaled(const int32_t* a, const int32_t* b, int32_t* d, int len, int sf) {
  const uint32_t saved = fpenv::readMxcsr();
  const bool changed = (saved & fpenv::kRoundMask) != 0;
  if (changed) fpenv::writeMxcsr(saved & ~fpenv::kRoundMask);
  const uint64_t bits = static_cast<uint64_t>(static_cast<int64_t>(0x3FF00000) - int64_t{sf} * (1 << 20)) << 32;
  __m128d scale = _mm_castsi128_pd(_mm_set1_epi64x(static_cast<int64_t>(bits)));
  fpenv::pin(scale);
  walk32s(Op32s<false>{scale}, a, b, d, len);
  if (changed) {
    fpenv::writeMxcsr((fpenv::readMxcsr() & ~fpenv::kRoundMask) | (saved & fpenv::kRoundMask));
  }
}

// Scale factor -32 and below: the bound of the sign of the exact product,
// two elements per pass by 8-byte loads and stores, then the odd last one.
void bound(const int32_t* a, const int32_t* b, int32_t* d, int len) {
  using namespace i32;
  inPairs(
      static_cast<size_t>(len),
      [&](size_t i) {
        store2(bytes(d) + 4 * i, boundLanes(products(load2(bytes(a) + 4 * i), load2(bytes(b) + 4 * i))));
      },
      [&](size_t i) { put32(d, i, Bound{}(at32(a, i) * at32(b, i))); });
}

// a: the first operand (pSrcDst in place), ptrs: the call's pointers in the
// order of its null tests.
template <class... P>
nrxStatus dispatch(const int32_t* a, const int32_t* b, int32_t* d, int len, int32_t sf, bool inPlace,
                   const P*... ptrs) {
  return nrx::callFrameWithTrivialCases(
      len,
      [&]() -> Settled {
        if (sf >= 63) return nrxsZero_16sc(reinterpret_cast<nrx16sc*>(d), len);
        return std::nullopt;
      },
      [&] {
        if (sf == 0) {
          inPlace ? ownsMul_32s_I(b, d, len) : ownsMul_32s(a, b, d, len);
        } else if (sf >= -31) {
          inPlace ? ownsMul_32s_I_Sfs(b, d, len, sf) : ownsMul_32s_Sfs(a, b, d, len, sf);
        } else {
          bound(a, b, d, len);
        }
      },
      ptrs...);
}

}  // namespace

extern "C" {

void ownsMul_32s(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len) { plain(pSrc1, pSrc2, pDst, len); }
void ownsMul_32s_Sfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int scaleFactor) {
  scaled(pSrc1, pSrc2, pDst, len, scaleFactor);
}
void ownsMul_32s_I(const int32_t* pSrc, int32_t* pSrcDst, int len) { plain(pSrcDst, pSrc, pSrcDst, len); }
void ownsMul_32s_I_Sfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int scaleFactor) {
  scaled(pSrcDst, pSrc, pSrcDst, len, scaleFactor);
}

nrxStatus nrxsMul_32s_ISfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int scaleFactor) {
  return dispatch(pSrcDst, pSrc, pSrcDst, len, scaleFactor, true, pSrc, pSrcDst);
}

nrxStatus nrxsMul_32s_Sfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int scaleFactor) {
  return dispatch(pSrc1, pSrc2, pDst, len, scaleFactor, false, pSrc1, pSrc2, pDst);
}

}  // extern "C"
