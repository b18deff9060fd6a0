// Products that change the number type: float vectors times a float
// constant into 16-bit integers, and 16-bit vectors into floats.
#include <nrx.h>

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "primitives/core/FpControl.h"
#include "primitives/core/ScaleRule.h"
#include "primitives/mul/FloatIntMulKernels.h"
#include "primitives/mul/MulAccess.h"
#include "primitives/mul/MulFrame.h"
#include "primitives/mul/MulLoops.h"

namespace {

using namespace nrx::mul;

// Sixteen floats times a constant into sixteen 16-bit integers: Clamp
// bounds each product before the conversion, which packs with 16-bit
// saturation. The conversion rounds in the MXCSR mode in force and gives
// -2^31 for NaN, infinities and products beyond the 32-bit range.
template <class Clamp>
struct ToInt16Product {
  static constexpr size_t kSrcBytes = 4;
  static constexpr size_t kDstBytes = 2;
  static constexpr size_t kBlock = 16;
  static constexpr bool kTwoSources = false;

  __m128 factor;
  Clamp clamp;

  template <Load L1, Load, Store S>
  void block(const uint8_t* s, const uint8_t*, uint8_t* d) const {
    __m128 x[4];
    nrx::mul::unroll<4>([&](auto i) { x[i] = load<L1, __m128>(s + 16 * i); });
    __m128i v[4];
    nrx::mul::unroll<4>([&](auto i) { v[i] = _mm_cvtps_epi32(clamp.vec(_mm_mul_ps(x[i], factor))); });
    store<S>(d, _mm_packs_epi32(v[0], v[1]));
    store<S>(d + 16, _mm_packs_epi32(v[2], v[3]));
  }
  void one(const uint8_t* s, const uint8_t*, uint8_t* d) const {
    const int32_t v = _mm_cvtss_si32(clamp.one(_mm_mul_ss(_mm_set_ss(loadUnaligned<float>(s)), factor)));
    storeUnaligned<int16_t>(d, nrx::saturate<int16_t>(v));
  }
};

struct NoClamp {
  __m128 vec(__m128 p) const { return p; }
  __m128 one(__m128 p) const { return p; }
};

// min first, with the bound as its second operand, so a NaN product gives
// the upper bound.
struct Int16Clamp {
  __m128 hi = _mm_set1_ps(32767.0f);
  __m128 lo = _mm_set1_ps(-32768.0f);
  __m128 vec(__m128 p) const { return _mm_max_ps(_mm_min_ps(p, hi), lo); }
  __m128 one(__m128 p) const { return _mm_max_ss(_mm_min_ss(p, hi), lo); }
};

// The exact products of sign-extended 16-bit values, each paired with a
// zero in a multiply-add, so no pair can overflow; then one conversion in
// the MXCSR mode in force.
struct WideningProduct {
  static constexpr size_t kSrcBytes = 2;
  static constexpr size_t kDstBytes = 4;
  static constexpr size_t kBlock = 8;
  static constexpr bool kTwoSources = true;

  template <Load L1, Load L2, Store S>
  void block(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    const __m128i a = load<L1, __m128i>(s1);
    const __m128i b = load<L2, __m128i>(s2);
    const __m128i z = _mm_setzero_si128();
    const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi16(a, z), _mm_unpacklo_epi16(b, z));
    const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi16(a, z), _mm_unpackhi_epi16(b, z));
    store<S>(d, _mm_cvtepi32_ps(lo));
    store<S>(d + 16, _mm_cvtepi32_ps(hi));
  }
  void one(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    const int32_t p = static_cast<int32_t>(loadUnaligned<int16_t>(s1)) * static_cast<int32_t>(loadUnaligned<int16_t>(s2));
    storeUnaligned<float>(d, _mm_cvtss_f32(_mm_cvtsi32_ss(_mm_setzero_ps(), p)));
  }
};

// Both constant products read the source well ahead of use without
// keeping it in the caches.
struct ToInt16Row : BlockedPolicy {
  static constexpr size_t kSingleMax = 22;
  static constexpr size_t kPrefetchDistance = 256;
  static constexpr int kPrefetchLocality = 0;
  static constexpr bool kPrefetchSrc1 = true;
  static bool prefetch(const BlockStart& at) { return at.dstElementAligned && at.src1Aligned; }
};

// More than 512 KiB of output streams past the caches.
struct WideningRow : BlockedPolicy {
  static constexpr size_t kSingleMax = 10;
  static constexpr bool kMayStream = true;
  static bool stream(const BlockStart& at) { return at.src1Aligned && at.src2Aligned && at.blocks > 32768; }
  static constexpr size_t kPrefetchDistance = 32;
  static constexpr bool kPrefetchSrc1 = true;
  static constexpr bool kPrefetchSrc2 = true;
  static bool prefetch(const BlockStart& at) { return at.dstAligned && stream(at); }
};

// val * 2^-s for s = scaleFactor clamped to -127..126, the power of two
// built from its exponent field, multiplied in the caller's mode.
float scaledConstant(float val, int32_t scaleFactor) {
  if (scaleFactor == 0) return val;
  const int32_t s = nrx::saturate<int32_t>(scaleFactor, -127, 126);
  const uint32_t bits = static_cast<uint32_t>(0x3F800000 - s * (1 << 23));
  float power;
  __builtin_memcpy(&power, &bits, sizeof power);
  return val * power;
}

}  // namespace

extern "C" {

void ownsMulC_Low_32f16s(const float* pSrc, float val, int16_t* pDst, int len) {
  nrx::mul::runBlocked<ToInt16Row>(ToInt16Product<NoClamp>{_mm_set1_ps(val), NoClamp{}}, pSrc, nullptr, pDst, len);
}

void ownsMulC_32f16s_Sfs(const float* pSrc, float val, int16_t* pDst, int len, int scaleFactor) {
  namespace fpenv = nrx::fpenv;
  float factor = scaledConstant(val, scaleFactor);
  fpenv::pin(factor);  // formed under the caller's mode, before any change
  std::optional<fpenv::ScopedMxcsr> nearest;
  if ((fpenv::readMxcsr() & fpenv::kRoundMask) != fpenv::kRoundNearest) {
    // Puts back only the rounding field: flags raised meanwhile stay.
    nearest.emplace(fpenv::kRoundNearest, fpenv::kRoundMask);
  }
  nrx::mul::runBlocked<ToInt16Row>(ToInt16Product<Int16Clamp>{_mm_set1_ps(factor), Int16Clamp{}}, pSrc, nullptr,
                                   pDst, len);
}

void ownsMul_16s32f(const int16_t* pSrc1, const int16_t* pSrc2, float* pDst, int len) {
  nrx::mul::runBlocked<WideningRow>(WideningProduct{}, pSrc1, pSrc2, pDst, len);
}

nrxStatus nrxsMulC_Low_32f16s(const float* pSrc, float val, int16_t* pDst, int len) {
  return nrx::callFrame(len, [&] { ownsMulC_Low_32f16s(pSrc, val, pDst, len); }, pSrc, pDst);
}

nrxStatus nrxsMulC_32f16s_Sfs(const float* pSrc, float val, int16_t* pDst, int len, int scaleFactor) {
  return nrx::callFrame(len, [&] { ownsMulC_32f16s_Sfs(pSrc, val, pDst, len, scaleFactor); }, pSrc, pDst);
}

nrxStatus nrxsMul_16s32f(const int16_t* pSrc1, const int16_t* pSrc2, float* pDst, int len) {
  return nrx::callFrame(len, [&] { ownsMul_16s32f(pSrc1, pSrc2, pDst, len); }, pSrc1, pSrc2, pDst);
}

}  // extern "C"
