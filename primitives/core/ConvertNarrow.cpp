// Floating-point to integer conversions with a scale factor, a rounding
// mode and saturation.
//
// The vector path relies on the processor's 32-bit conversions returning
// 0x80000000 for NaN and for every value out of range, and turns that into
// saturation with one clamp before and one narrowing after the conversion.
// It runs only while the multiplier 2^-scaleFactor is a normal single (and
// the caller's denormals-are-zero bit cannot hide a source that matters);
// otherwise every element goes through exact integer arithmetic on its
// mantissa and exponent, which no MXCSR setting can change.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <limits>

#include "primitives/core/ArgChecks.h"
#include "primitives/core/ConvertKernels.h"
#include "primitives/core/ConvertLoop.h"
#include "primitives/core/FpControl.h"
#include "primitives/core/FpHelpers.h"
#include "primitives/core/ScaleRule.h"

namespace {

namespace fp = nrx::fpenv;

constexpr uint32_t kInvalidFlag = 0x0001;

enum class Rnd { kTrunc, kNearest, kHalfAway };

// ---- Exact conversion of one element ------------------------------------

struct Parts {
  bool neg;
  bool inf;
  bool nan;
  uint64_t mantissa;  // the value is mantissa * 2^exponent
  int32_t exponent;
};

Parts partsOf(float x) {
  uint32_t b;
  __builtin_memcpy(&b, &x, sizeof b);
  const uint32_t e = (b >> 23) & 0xFF;
  const uint32_t m = b & 0x7FFFFF;
  Parts p{(b >> 31) != 0, e == 0xFF && m == 0, e == 0xFF && m != 0, 0, 0};
  p.mantissa = e == 0 ? m : (m | 0x800000);
  p.exponent = e == 0 ? -149 : static_cast<int32_t>(e) - 150;
  return p;
}

Parts partsOf(double x) {
  uint64_t b;
  __builtin_memcpy(&b, &x, sizeof b);
  const uint32_t e = static_cast<uint32_t>(b >> 52) & 0x7FF;
  const uint64_t m = b & 0xFFFFFFFFFFFFFull;
  Parts p{(b >> 63) != 0, e == 0x7FF && m == 0, e == 0x7FF && m != 0, 0, 0};
  p.mantissa = e == 0 ? m : (m | (1ull << 52));
  p.exponent = e == 0 ? -1074 : static_cast<int32_t>(e) - 1075;
  return p;
}

// mantissa * 2^-shift rounded by rnd; mantissa < 2^53, so a shift of 63 or
// more leaves less than a half and a shift of -64 saturates any nonzero one.
int64_t roundedMagnitude(uint64_t mantissa, int64_t shift, Rnd rnd) {
  const int32_t s = static_cast<int32_t>(shift < -64 ? -64 : (shift > 64 ? 64 : shift));
  if (s <= 0 || rnd == Rnd::kNearest) return nrx::roundShift(static_cast<int64_t>(mantissa), s);
  if (s >= 63) return 0;
  if (rnd == Rnd::kTrunc) return static_cast<int64_t>(mantissa >> s);
  return static_cast<int64_t>((mantissa + (1ull << (s - 1))) >> s);
}

// The exact x * 2^-scaleFactor of x's parts, rounded by rnd and saturated.
template <typename T>
T exactNarrow(const Parts& p, int32_t scaleFactor, Rnd rnd, T nanValue) {
  if (p.nan) return nanValue;
  if (p.inf) return p.neg ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
  if (p.mantissa == 0) return 0;
  const int64_t mag = roundedMagnitude(p.mantissa, static_cast<int64_t>(scaleFactor) - p.exponent, rnd);
  return nrx::saturate<T>(p.neg ? -mag : mag);
}

// By the bits, raising no flag.
bool isNan(float x) {
  uint32_t b;
  __builtin_memcpy(&b, &x, sizeof b);
  return (b & 0x7FFFFFFFu) > 0x7F800000u;
}

bool isNan(double x) { return nrx_isnan(x) != 0; }

// Whether any of the 16 singles (or 8 doubles) at s is a NaN, by integer
// comparison of the magnitude bits: the rescan runs after the caller's
// flags are back, so it must raise none. Unsigned maxima of the magnitudes
// leave one comparison per block.
constexpr size_t kRescanBlock = 16;

inline __m128i magnitudes(const void* p) {
  return _mm_and_si128(_mm_loadu_si128(static_cast<const __m128i*>(p)), _mm_set1_epi32(0x7FFFFFFF));
}

inline bool anyNan(const float* s) {
  const __m128i m = _mm_max_epu32(_mm_max_epu32(magnitudes(s), magnitudes(s + 4)),
                                  _mm_max_epu32(magnitudes(s + 8), magnitudes(s + 12)));
  const __m128i nan = _mm_cmpgt_epi32(m, _mm_set1_epi32(0x7F800000));
  return _mm_testz_si128(nan, nan) == 0;
}

// A double is a NaN when its magnitude's high word exceeds 0x7FF00000, or
// equals it with a nonzero low word; a high word of 0x7FF00000 is rare
// enough (infinities) to leave to the exact check.
inline bool anyNan(const double* s) {
  const __m128i hiMask = _mm_set1_epi64x(static_cast<int64_t>(0x7FFFFFFF00000000));
  __m128i m = _mm_setzero_si128();
  for (size_t k = 0; k < 8; k += 2) {
    m = _mm_max_epu32(m, _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k)), hiMask));
  }
  const __m128i suspect = _mm_cmpgt_epi32(m, _mm_set1_epi32(0x7FEFFFFF));
  return _mm_testz_si128(suspect, suspect) == 0;
}

// Writes 0 for every NaN source, skipping whole blocks without one.
template <typename S, typename T>
void zeroNans(const S* pSrc, T* pDst, size_t n) {
  constexpr size_t kBlock = sizeof(S) == 4 ? kRescanBlock : kRescanBlock / 2;
  auto zeroIfNan = [pSrc, pDst](size_t k) {
    if (isNan(nrx::loadElement(pSrc + k))) nrx::storeElement(pDst + k, T{0});
  };
  size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    if (!anyNan(pSrc + i)) continue;
    for (size_t k = i; k < i + kBlock; ++k) zeroIfNan(k);
  }
  for (; i < n; ++i) zeroIfNan(i);
}

// ---- Vector steps ---------------------------------------------------------

// Magnitude plus one half with the sign kept; under toward-zero rounding
// the sum never rounds up, so truncating it rounds half away from zero.
inline __m128 addHalfKeepSign(__m128 y) {
  const __m128 s = _mm_and_ps(y, _mm_set1_ps(-0.0f));
  return _mm_xor_ps(_mm_add_ps(_mm_xor_ps(y, s), _mm_set1_ps(0.5f)), s);
}

inline __m128d addHalfKeepSign(__m128d y) {
  const __m128d s = _mm_and_pd(y, _mm_set1_pd(-0.0));
  return _mm_xor_pd(_mm_add_pd(_mm_xor_pd(y, s), _mm_set1_pd(0.5)), s);
}

template <Rnd R>
inline __m128i toInt32(__m128 y) {
  return R == Rnd::kNearest ? _mm_cvtps_epi32(y) : _mm_cvttps_epi32(y);
}

template <Rnd R>
inline __m128i toInt32(__m128d y) {
  return R == Rnd::kNearest ? _mm_cvtpd_epi32(y) : _mm_cvttpd_epi32(y);
}

// Each destination: its clamp, its half step, its narrowing and the NaN
// result of the half-away kernel. minps returns its second operand, the
// bound, for a NaN; maxps with 0.0 returns 0.0.
struct To8s {
  using T = int8_t;
  static constexpr bool kRescan = true;
  static bool alignSource(Rnd) { return true; }
  static __m128 clamp(__m128 y) { return _mm_min_ps(y, _mm_set1_ps(127.0f)); }
  static __m128 half(__m128 y) { return addHalfKeepSign(y); }
  static __m128i fix(__m128i r, __m128) { return r; }
  static void store8(T* d, __m128i a, __m128i b) {
    const __m128i w = _mm_packs_epi32(a, b);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packs_epi16(w, w));
  }
  static T finNan(bool) { return 127; }
};

struct To8u {
  using T = uint8_t;
  static constexpr bool kRescan = true;
  static bool alignSource(Rnd) { return true; }
  static __m128 clamp(__m128 y) { return _mm_min_ps(y, _mm_set1_ps(255.0f)); }
  static __m128 half(__m128 y) { return _mm_add_ps(y, _mm_set1_ps(0.5f)); }
  static __m128i fix(__m128i r, __m128) { return r; }
  static void store8(T* d, __m128i a, __m128i b) {
    const __m128i w = _mm_packs_epi32(a, b);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm_packus_epi16(w, w));
  }
  static T finNan(bool) { return 255; }
};

struct To16s {
  using T = int16_t;
  static constexpr bool kRescan = true;
  static bool alignSource(Rnd r) { return r == Rnd::kHalfAway; }
  static __m128 clamp(__m128 y) { return _mm_min_ps(y, _mm_set1_ps(32767.0f)); }
  static __m128 half(__m128 y) { return addHalfKeepSign(y); }
  static __m128i fix(__m128i r, __m128) { return r; }
  static void store8(T* d, __m128i a, __m128i b) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_packs_epi32(a, b));
  }
  static T finNan(bool) { return 32767; }
};

// Shifted down by 32768 so that signed saturation clamps both ends, then
// shifted back by flipping the top bit; a NaN already left the clamp as 0.
struct To16u {
  using T = uint16_t;
  static constexpr bool kRescan = false;
  static bool alignSource(Rnd r) { return r == Rnd::kHalfAway; }
  static __m128 clamp(__m128 y) { return _mm_max_ps(y, _mm_setzero_ps()); }
  static __m128 half(__m128 y) { return _mm_add_ps(y, _mm_set1_ps(0.5f)); }
  static __m128i fix(__m128i r, __m128) { return r; }
  static void store8(T* d, __m128i a, __m128i b) {
    const __m128i bias = _mm_set1_epi32(-32768);
    const __m128i w = _mm_packs_epi32(_mm_add_epi32(a, bias), _mm_add_epi32(b, bias));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_xor_si128(w, _mm_set1_epi16(static_cast<int16_t>(0x8000))));
  }
  static T finNan(bool) { return 0; }
};

// No clamp: where y is 2^31 or more (as a pattern above 0x4EFFFFFF, the
// largest single below 2^31, which takes in +inf and positive NaNs) the
// conversion's 0x80000000 is flipped to 0x7FFFFFFF.
struct To32s {
  using T = int32_t;
  static constexpr bool kRescan = true;
  static bool alignSource(Rnd) { return false; }
  static __m128 clamp(__m128 y) { return y; }
  static __m128 half(__m128 y) { return addHalfKeepSign(y); }
  static __m128i fix(__m128i r, __m128 y) {
    return _mm_xor_si128(r, _mm_cmpgt_epi32(_mm_castps_si128(y), _mm_set1_epi32(0x4EFFFFFF)));
  }
  static void store8(T* d, __m128i a, __m128i b) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4), b);
  }
  static T finNan(bool neg) { return neg ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max(); }
};

// Single-precision sources, 8 elements per step.
template <class P>
struct From32f {
  using S = float;
  using T = typename P::T;
  using Mult = __m128;
  static constexpr size_t kStep = 8;
  static constexpr bool kRescan = P::kRescan;
  static bool alignSource(Rnd r) { return P::alignSource(r); }
  static Mult multiplier(float m) { return _mm_set1_ps(m); }
  static T finNan(bool neg) { return P::finNan(neg); }
  // From -126 down, a denormal source can scale to 0.5 or more, so the
  // vector product must not run with denormals read as zero.
  static bool denormalsMatter(int32_t scaleFactor) { return scaleFactor <= -126; }

  template <Rnd R, bool kScaled>
  static void step(const S* s, T* d, Mult mult) {
    __m128 y0 = _mm_loadu_ps(s);
    __m128 y1 = _mm_loadu_ps(s + 4);
    if (kScaled) {
      y0 = _mm_mul_ps(y0, mult);
      y1 = _mm_mul_ps(y1, mult);
    }
    y0 = P::clamp(y0);
    y1 = P::clamp(y1);
    if (R == Rnd::kHalfAway) {
      y0 = P::half(y0);
      y1 = P::half(y1);
    }
    P::store8(d, P::fix(toInt32<R>(y0), y0), P::fix(toInt32<R>(y1), y1));
  }
};

// Double-precision sources to 32-bit integers, 4 elements per step, with
// the single-precision multiplier widened to double.
struct From64f {
  using S = double;
  using T = int32_t;
  using Mult = __m128d;
  static constexpr size_t kStep = 4;
  static constexpr bool kRescan = true;
  static bool alignSource(Rnd) { return false; }
  static Mult multiplier(float m) { return _mm_set1_pd(static_cast<double>(m)); }
  static T finNan(bool) { return std::numeric_limits<T>::max(); }
  // A denormal double times at most 2^127 stays far below one half.
  static bool denormalsMatter(int32_t) { return false; }

  template <Rnd R, bool kScaled>
  static void step(const S* s, T* d, Mult mult) {
    __m128d y0 = _mm_loadu_pd(s);
    __m128d y1 = _mm_loadu_pd(s + 2);
    if (kScaled) {
      y0 = _mm_mul_pd(y0, mult);
      y1 = _mm_mul_pd(y1, mult);
    }
    const __m128d bound = _mm_set1_pd(2147483647.0);
    y0 = _mm_min_pd(y0, bound);
    y1 = _mm_min_pd(y1, bound);
    if (R == Rnd::kHalfAway) {
      y0 = addHalfKeepSign(y0);
      y1 = addHalfKeepSign(y1);
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_unpacklo_epi64(toInt32<R>(y0), toInt32<R>(y1)));
  }
};

template <class K, Rnd R, bool kScaled>
void vectorLoop(const typename K::S* pSrc, typename K::T* pDst, size_t n, typename K::Mult mult) {
  nrx::convert::blockLoop<K::kStep>(pSrc, pDst, n, K::alignSource(R), [mult](const typename K::S* s, typename K::T* d) {
    K::template step<R, kScaled>(s, d, mult);
  });
}

template <class K, Rnd R>
void convert(const typename K::S* pSrc, typename K::T* pDst, size_t n, int32_t scaleFactor) {
  if (scaleFactor == 0) {
    vectorLoop<K, R, false>(pSrc, pDst, n, typename K::Mult{});
    return;
  }
  float mult[4];
  if (ownnrxsCnvrt_SfsScale(scaleFactor, mult) != 0 &&
      !(K::denormalsMatter(scaleFactor) && (fp::readMxcsr() & fp::kDenormalsAreZero) != 0)) {
    vectorLoop<K, R, true>(pSrc, pDst, n, K::multiplier(mult[0]));
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    const Parts p = partsOf(nrx::loadElement(pSrc + i));
    const typename K::T nanValue = R == Rnd::kHalfAway ? K::finNan(p.neg) : 0;
    nrx::storeElement(pDst + i, exactNarrow<typename K::T>(p, scaleFactor, R, nanValue));
  }
}

// ---- MXCSR around the work ---------------------------------------------

// The exit step shared by every narrowing kernel: where the rounding field
// or the invalid flag differs from the word saved on entry, the saved word
// goes back whole, so DAZ, FTZ, the rounding field and a clear invalid flag
// are the caller's again. Returns the word read at exit.
uint32_t restoreOnExit(uint32_t saved) {
  const uint32_t atExit = fp::readMxcsr();
  if (((atExit ^ saved) & (fp::kRoundMask | kInvalidFlag)) != 0) fp::writeMxcsr(saved);
  return atExit;
}

// Main kernel: mode 0 truncates, any other mode rounds to nearest even under
// a rounding field set to nearest (with DAZ cleared) for the call. NaNs
// raise the invalid flag through the clamp or the conversion, and a raised
// flag sends a second pass over the source that writes 0 for each NaN.
template <class K>
void mainKernel(const typename K::S* pSrc, typename K::T* pDst, int len, int mode, int scaleFactor) {
  const size_t n = static_cast<size_t>(len);
  const uint32_t saved = fp::readMxcsr();
  if (mode != 0 && (saved & fp::kRoundMask) != fp::kRoundNearest) {
    fp::writeMxcsr(saved & ~(fp::kRoundMask | fp::kDenormalsAreZero));
  }
  if (mode == 0) {
    convert<K, Rnd::kTrunc>(pSrc, pDst, n, scaleFactor);
  } else {
    convert<K, Rnd::kNearest>(pSrc, pDst, n, scaleFactor);
  }
  const uint32_t atExit = restoreOnExit(saved);
  if (K::kRescan && (atExit & kInvalidFlag) != 0) zeroNans(pSrc, pDst, n);
}

// Half-away kernel. The 8- and 16-bit ones run under the toward-zero
// rounding their public function sets; the 32-bit ones set it here.
template <class K>
void finKernel(const typename K::S* pSrc, typename K::T* pDst, int len, int scaleFactor, bool setTowardZero) {
  const uint32_t saved = fp::readMxcsr();
  if (setTowardZero && (saved & fp::kRoundMask) != fp::kRoundTowardZero) {
    fp::writeMxcsr((saved & ~fp::kDenormalsAreZero) | fp::kRoundTowardZero);
  }
  convert<K, Rnd::kHalfAway>(pSrc, pDst, static_cast<size_t>(len), scaleFactor);
  restoreOnExit(saved);
}

template <typename S, typename T>
using MainFn = void (*)(const S*, T*, int, int, int);
template <typename S, typename T>
using FinFn = void (*)(const S*, T*, int, int);

// Modes 0 and 1 go to the main kernel, every other value to the half-away
// kernel, bracketed by toward-zero rounding where the kernel does not set
// it itself.
template <typename S, typename T>
nrxStatus convertSfs(const S* pSrc, T* pDst, int len, nrxRoundingMode mode, int scaleFactor, MainFn<S, T> mainFn,
                     FinFn<S, T> finFn, bool bracketFin) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  if (mode == nrxRoundNearestEven || mode == nrxRoundTowardZero) {
    mainFn(pSrc, pDst, len, mode, scaleFactor);
  } else if (bracketFin) {
    const uint32_t prev = nrx_set_rc_ssx(fp::kRoundTowardZero);
    finFn(pSrc, pDst, len, scaleFactor);
    if ((prev & fp::kRoundMask) != fp::kRoundTowardZero) nrx_set_rc_ssx(prev & fp::kRoundMask);
  } else {
    finFn(pSrc, pDst, len, scaleFactor);
  }
  return nrxStatusOk;
}

}  // namespace

extern "C" {

int32_t ownnrxsCnvrt_SfsScale(int32_t scaleFactor, float* pScale) {
  if (scaleFactor < -127 || scaleFactor > 126) return 0;
  const uint32_t bits = static_cast<uint32_t>(127 - scaleFactor) << 23;
  float m;
  __builtin_memcpy(&m, &bits, sizeof m);
  for (int k = 0; k < 4; ++k) pScale[k] = m;
  return 1;
}

int32_t ownnrxsCnvrtFin_SfsScale(int32_t scaleFactor, float* pScale) {
  return ownnrxsCnvrt_SfsScale(scaleFactor, pScale);
}

void ownnrxsCnvrt_32f8s_Sfs(const float* pSrc, int8_t* pDst, int len, int mode, int scaleFactor) {
  mainKernel<From32f<To8s>>(pSrc, pDst, len, mode, scaleFactor);
}
void ownnrxsCnvrt_32f8u_Sfs(const float* pSrc, uint8_t* pDst, int len, int mode, int scaleFactor) {
  mainKernel<From32f<To8u>>(pSrc, pDst, len, mode, scaleFactor);
}
void ownnrxsCnvrt_32f16s_Sfs(const float* pSrc, int16_t* pDst, int len, int mode, int scaleFactor) {
  mainKernel<From32f<To16s>>(pSrc, pDst, len, mode, scaleFactor);
}
void ownnrxsCnvrt_32f16u_Sfs(const float* pSrc, uint16_t* pDst, int len, int mode, int scaleFactor) {
  mainKernel<From32f<To16u>>(pSrc, pDst, len, mode, scaleFactor);
}
void ownnrxsCnvrt_64f32s_Sfs(const double* pSrc, int32_t* pDst, int len, int mode, int scaleFactor) {
  mainKernel<From64f>(pSrc, pDst, len, mode, scaleFactor);
}
void ownnrxsCnvrt_32f32s_Sfs(const float* pSrc, int32_t* pDst, int len, int mode, int scaleFactor) {
  mainKernel<From32f<To32s>>(pSrc, pDst, len, mode, scaleFactor);
}

void ownnrxsCnvrtFin_32f8s_Sfs(const float* pSrc, int8_t* pDst, int len, int scaleFactor) {
  finKernel<From32f<To8s>>(pSrc, pDst, len, scaleFactor, false);
}
void ownnrxsCnvrtFin_32f8u_Sfs(const float* pSrc, uint8_t* pDst, int len, int scaleFactor) {
  finKernel<From32f<To8u>>(pSrc, pDst, len, scaleFactor, false);
}
void ownnrxsCnvrtFin_32f16s_Sfs(const float* pSrc, int16_t* pDst, int len, int scaleFactor) {
  finKernel<From32f<To16s>>(pSrc, pDst, len, scaleFactor, false);
}
void ownnrxsCnvrtFin_32f16u_Sfs(const float* pSrc, uint16_t* pDst, int len, int scaleFactor) {
  finKernel<From32f<To16u>>(pSrc, pDst, len, scaleFactor, false);
}
void ownnrxsCnvrtFin_64f32s_Sfs(const double* pSrc, int32_t* pDst, int len, int scaleFactor) {
  finKernel<From64f>(pSrc, pDst, len, scaleFactor, true);
}
void ownnrxsCnvrtFin_32f32s_Sfs(const float* pSrc, int32_t* pDst, int len, int scaleFactor) {
  finKernel<From32f<To32s>>(pSrc, pDst, len, scaleFactor, true);
}

nrxStatus nrxsConvert_32f8s_Sfs(const float* pSrc, int8_t* pDst, int len, nrxRoundingMode roundingMode,
                                int scaleFactor) {
  return convertSfs(pSrc, pDst, len, roundingMode, scaleFactor, ownnrxsCnvrt_32f8s_Sfs, ownnrxsCnvrtFin_32f8s_Sfs,
                    true);
}

nrxStatus nrxsConvert_32f8u_Sfs(const float* pSrc, uint8_t* pDst, int len, nrxRoundingMode roundingMode,
                                int scaleFactor) {
  return convertSfs(pSrc, pDst, len, roundingMode, scaleFactor, ownnrxsCnvrt_32f8u_Sfs, ownnrxsCnvrtFin_32f8u_Sfs,
                    true);
}

nrxStatus nrxsConvert_32f16s_Sfs(const float* pSrc, int16_t* pDst, int len, nrxRoundingMode roundingMode,
                                 int scaleFactor) {
  return convertSfs(pSrc, pDst, len, roundingMode, scaleFactor, ownnrxsCnvrt_32f16s_Sfs, ownnrxsCnvrtFin_32f16s_Sfs,
                    true);
}

nrxStatus nrxsConvert_32f16u_Sfs(const float* pSrc, uint16_t* pDst, int len, nrxRoundingMode roundingMode,
                                 int scaleFactor) {
  return convertSfs(pSrc, pDst, len, roundingMode, scaleFactor, ownnrxsCnvrt_32f16u_Sfs, ownnrxsCnvrtFin_32f16u_Sfs,
                    true);
}

nrxStatus nrxsConvert_64f32s_Sfs(const double* pSrc, int32_t* pDst, int len, nrxRoundingMode roundingMode,
                                 int scaleFactor) {
  return convertSfs(pSrc, pDst, len, roundingMode, scaleFactor, ownnrxsCnvrt_64f32s_Sfs, ownnrxsCnvrtFin_64f32s_Sfs,
                    false);
}

nrxStatus nrxsConvert_32f32s_Sfs(const float* pSrc, int32_t* pDst, int len, nrxRoundingMode roundingMode,
                                 int scaleFactor) {
  return convertSfs(pSrc, pDst, len, roundingMode, scaleFactor, ownnrxsCnvrt_32f32s_Sfs, ownnrxsCnvrtFin_32f32s_Sfs,
                    false);
}

}  // extern "C"
