// The 16-bit IIR kernels: the float twins' arithmetic between an exact
// conversion in and a scaled, rounded and saturated conversion out.
#include <smmintrin.h>

#include <nrx.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "primitives/audio/Iir16s.h"
#include "primitives/audio/IirBiquad.h"
#include "primitives/audio/IirComplex.h"
#include "primitives/audio/IirComplexPasses.h"
#include "primitives/audio/IirDirect.h"
#include "primitives/audio/IirRealPasses.h"
#include "primitives/core/Access.h"

namespace {

// 2^-scaleFactor, formed exactly by lowering the exponent of 1.0.
__m128 scaleOf(int scaleFactor) {
  // The biased exponent 127 - scaleFactor goes into bits 23 and up with a zero fraction, so
  // scaleFactor 3 gives exponent 124 and the value 0.125. The range -127..126 keeps the exponent
  // in 254..1; outside it the pattern would no longer be a normal power of two.
  const uint32_t bits = static_cast<uint32_t>(127 - scaleFactor) << 23;
  float s;
  std::memcpy(&s, &bits, sizeof s);
  return _mm_set1_ps(s);
}

// Four values scaled and rounded to 32-bit integers that a saturating pack
// takes to 16 bits. The minimum against 32767 comes first, with the
// constant as minps's first operand so that a NaN passes through to become
// -32768: the conversion alone would turn 2^31 and above into -2^31.
__m128i roundClamped(__m128 y, __m128 scale) {
  // No lower clamp is needed: a product below -2^31 converts to -2^31, which the pack saturates to
  // -32768, the right end of the range. A product of 40000 becomes 32767 here already.
  return _mm_cvtps_epi32(_mm_min_ps(_mm_set1_ps(32767.0f), _mm_mul_ps(y, scale)));
}

// Four values to 16 bits in the low half.
__m128i toInt16(__m128 y, __m128 scale) {
  const __m128i i = roundClamped(y, scale);
  return _mm_packs_epi32(i, i);
}

// A single value takes the vector path, so it rounds and saturates exactly as the grouped outputs
// do. The other lanes are zero and their results are dropped.
int16_t toInt16(float y, __m128 scale) {
  return static_cast<int16_t>(_mm_extract_epi16(toInt16(_mm_set_ss(y), scale), 0));
}

// The real part travels in lane 0 and the imaginary part in lane 1, and each saturates on its own.
nrx16sc toInt16(nrx32fc y, __m128 scale) {
  const __m128i v = toInt16(_mm_setr_ps(y.re, y.im, 0.0f, 0.0f), scale);
  return {static_cast<int16_t>(_mm_extract_epi16(v, 0)), static_cast<int16_t>(_mm_extract_epi16(v, 1))};
}


// Exact, because a float's 24-bit significand holds every 16-bit integer.
nrx32fc widen(nrx16sc x) { return {static_cast<float>(x.re), static_cast<float>(x.im)}; }

// Output side of the real AR pass. The float and 16-bit arrays share the index n, and the floats
// are stored unscaled because they serve as the filter's history.
struct RealSink16 {
  float* yf;
  int16_t* y;
  __m128 scale;
  // When false, groups of four before the last leave their float positions unwritten, so nothing
  // may read them afterwards.
  bool everyFloat;
  void four(size_t n, __m128 v, bool last) const {
    if (everyFloat || last) _mm_storeu_ps(yf + n, v);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(y + n), toInt16(v, scale));
  }
  void one(size_t n, float v) const {
    nrx::iir::storeFloat(yf + n, v);
    nrx::storeElement(y + n, toInt16(v, scale));
  }
};

// Complex counterpart of RealSink16: a01 carries outputs n and n+1, a23 carries n+2 and n+3.
struct ComplexSink16 {
  nrx32fc* yf;
  nrx16sc* y;
  __m128 scale;
  bool everyFloat;
  void four(size_t n, __m128 a01, __m128 a23, bool last) const {
    if (everyFloat) nrx::iir::storeTwo(yf + n, a01);
    // The last group always keeps its upper pair, so that the two newest float outputs exist even
    // when everyFloat is false.
    if (everyFloat || last) nrx::iir::storeTwo(yf + n + 2, a23);
    const __m128i packed = _mm_packs_epi32(roundClamped(a01, scale), roundClamped(a23, scale));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(y + n), packed);
  }
  void one(size_t n, __m128 v) const {
    nrx::iir::storeOne(yf + n, v);
    // One 32-bit move carries both 16-bit halves, real part in the low one.
    const int32_t bits = _mm_cvtsi128_si32(toInt16(v, scale));
    nrx::storeUnaligned(y + n, bits);
  }
};

}  // namespace

extern "C" {

// The filter state advances in float inside the context. Scaling and rounding touch only the
// stored output, so their error never feeds back into later samples.
void ownsIIRAROne32f_16s(int16_t x, int16_t* pY, nrxsIIRContext_32f* pContext, int scaleFactor) {
  float y;
  ownsIIRAROne_32f(static_cast<float>(x), &y, pContext);
  nrx::storeElement(pY, toInt16(y, scaleOf(scaleFactor)));
}

void ownsIIRAROne32f_16s_32f(int16_t x, int16_t* pY, float* pYf, nrxsIIRContext_32f* pContext, int scaleFactor) {
  float y;
  ownsIIRAROne_32f(static_cast<float>(x), &y, pContext);
  nrx::storeElement(pY, toInt16(y, scaleOf(scaleFactor)));
  // The float output is the unscaled, unrounded y, whatever scaleFactor is.
  nrx::iir::storeFloat(pYf, y);
}

void ownsIIRBQOne32f_16s(int16_t x, int16_t* pY, nrxsIIRContext_32f* pContext, int scaleFactor) {
  float y;
  ownsIIRBQOne_32f(static_cast<float>(x), &y, pContext);
  nrx::storeElement(pY, toInt16(y, scaleOf(scaleFactor)));
}

void ownsIIRAROne32fc_16sc(nrx16sc x, nrx16sc* pY, nrxsIIRContext_32fc* pContext, int scaleFactor) {
  nrx32fc y;
  ownsIIRAROne_32fc(widen(x), &y, pContext);
  nrx::storeElement(pY, toInt16(y, scaleOf(scaleFactor)));
}

void ownsIIRAROne32fc_16sc_32fc(nrx16sc x, nrx16sc* pY, nrx32fc* pYf, nrxsIIRContext_32fc* pContext,
                                int scaleFactor) {
  nrx32fc y;
  ownsIIRAROne_32fc(widen(x), &y, pContext);
  nrx::storeElement(pY, toInt16(y, scaleOf(scaleFactor)));
  nrx::iir::storeComplex(pYf, y);
}

void ownsIIRBQOne32fc_16sc(nrx16sc x, nrx16sc* pY, nrxsIIRContext_32fc* pContext, int scaleFactor) {
  nrx32fc y;
  ownsIIRBQOne_32fc(widen(x), &y, pContext);
  nrx::storeElement(pY, toInt16(y, scaleOf(scaleFactor)));
}

// Samples are widened as the pass reads them, and scaleFactor plays no part yet: pWork holds plain
// float sums for the AR pass.
void ownsIIRxAR32f_16s(const int16_t* pSrc, float* pWork, int len, const float* pMaTable, int order) {
  nrx::iir::maPass(nrx::iir::Int16Source{pSrc}, pWork, len, pMaTable, order, false);
}

void ownsIIRxBQ_32f_16s(const int16_t* pSrc, float* pWork, int len, const float* pMaTable) {
  nrx::iir::maPass(nrx::iir::Int16Source{pSrc}, pWork, len, pMaTable, 2, false);
}

void ownsIIRxAR32fc_16sc(const nrx16sc* pSrc, nrx32fc* pWork, int len, const float* pMaTable, int order) {
  nrx::iir::cmaPass(nrx::iir::ComplexInt16Source{pSrc}, pWork, len, pMaTable, order);
}

void ownsIIRyAR32f_16s(const float* pWork, float* pDstf, int len, const float* pArTable, int order, int16_t* pDst,
                       int scaleFactor) {
  // pDstf is both the history the pass starts from and the place the sink writes to, so both
  // arguments must name the same array.
  nrx::iir::arPass(pWork, pDstf, len, pArTable, order, RealSink16{pDstf, pDst, scaleOf(scaleFactor), true});
}

void ownsIIRyBQ_32f_16s(const float* pWork, float* pDstf, int len, const float* pArTable, int16_t* pDst,
                        int scaleFactor) {
  nrx::iir::arPass(pWork, pDstf, len, pArTable, 2, RealSink16{pDstf, pDst, scaleOf(scaleFactor), false});
}

void ownsIIRyAR32fc_16sc(const nrx32fc* pWork, nrx32fc* pDstf, int len, const float* pArTable, int order,
                         nrx16sc* pDst, int scaleFactor) {
  // From order 3 the history is longer than the one pair that the sink keeps from the last group,
  // so every float is stored. For orders 1 and 2 that pair already covers the last N outputs.
  nrx::iir::carPass(pWork, pDstf, len, pArTable, order,
                    ComplexSink16{pDstf, pDst, scaleOf(scaleFactor), order >= 3});
}

}  // extern "C"
