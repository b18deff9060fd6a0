// Absolute values of float, double, 16-bit and 32-bit integer vectors.
#include <nrx.h>

#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/mul/AbsKernels.h"
#include "primitives/mul/MulFrame.h"
#include "primitives/mul/MulLoops.h"

namespace {

// Computes the magnitude of each element of a real vector. A public function hands callFrame a
// lambda and its pointers; the lambda calls the ownnrxsAbs kernel, which passes runUnary a shape
// object. The shape carries the element and block sizes as constants from this template, and the
// arithmetic as vec, which maps one 16-byte register to another. The in-place functions reuse the
// out-of-place kernels by passing their one pointer as both source and destination.
template <size_t kElementBytes, size_t kVecs, bool kPlainWhen8>
struct AbsShape {
  static constexpr size_t kBytes = kElementBytes;
  static constexpr size_t kBlockVecs = kVecs;
  static constexpr bool kPlainLoadsWhen8 = kPlainWhen8;
  static constexpr size_t kBigBlockVecs = 0;
};

// The sign bit cleared and nothing else: no floating-point instruction, so
// NaN payloads, signalling NaNs and subnormals pass and no flag is raised.
struct Abs32f : AbsShape<4, 4, false>, nrx::mul::VectorwiseBlock<Abs32f> {
  // All ones shifted right by one in each lane give 0x7FFFFFFF, every bit but the sign: -2.0f,
  // 0xC0000000, becomes 0x40000000.
  __m128i mask = _mm_srli_epi32(_mm_set1_epi32(-1), 1);
  __m128i vec(__m128i v) const { return _mm_and_si128(v, mask); }
};

struct Abs64f : AbsShape<8, 4, false>, nrx::mul::VectorwiseBlock<Abs64f> {
  // The shift has to be the 64-bit one: a 32-bit shift would also clear bit 31 of each double,
  // which belongs to its mantissa.
  __m128i mask = _mm_srli_epi64(_mm_set1_epi32(-1), 1);
  __m128i vec(__m128i v) const { return _mm_and_si128(v, mask); }
};

// -32768 is raised to -32767 first, so its magnitude saturates to 32767.
struct Abs16s : AbsShape<2, 2, true>, nrx::mul::VectorwiseBlock<Abs16s> {
  __m128i floor = _mm_set1_epi16(-32767);
  // Without the maximum, _mm_abs_epi16 would leave -32768 as 0x8000, still negative.
  __m128i vec(__m128i v) const { return _mm_abs_epi16(_mm_max_epi16(v, floor)); }
};

// The packed magnitude of -2^31 reads as negative; flipping its bits gives
// 2^31 - 1.
struct Abs32s : AbsShape<4, 2, true>, nrx::mul::VectorwiseBlock<Abs32s> {
  __m128i vec(__m128i v) const {
    // t is negative only for v = -2^31; there the comparison gives all ones and the XOR turns
    // 0x80000000 into 0x7FFFFFFF. Every other lane is XORed with zero.
    const __m128i t = _mm_abs_epi32(v);
    return _mm_xor_si128(t, _mm_cmpgt_epi32(_mm_setzero_si128(), t));
  }
};

}  // namespace

extern "C" {

void ownnrxsAbs_32f(const float* pSrc, float* pDst, int len) { nrx::mul::runUnary(Abs32f{}, pSrc, pDst, len); }
void ownnrxsAbs_64f(const double* pSrc, double* pDst, int len) { nrx::mul::runUnary(Abs64f{}, pSrc, pDst, len); }
void ownnrxsAbs_16s(const int16_t* pSrc, int16_t* pDst, int len) { nrx::mul::runUnary(Abs16s{}, pSrc, pDst, len); }
void ownnrxsAbs_32s(const int32_t* pSrc, int32_t* pDst, int len) { nrx::mul::runUnary(Abs32s{}, pSrc, pDst, len); }

nrxStatus nrxsAbs_32f(const float* pSrc, float* pDst, int len) {
  return nrx::callFrame(len, [&] { ownnrxsAbs_32f(pSrc, pDst, len); }, pSrc, pDst);
}
nrxStatus nrxsAbs_32f_I(float* pSrcDst, int len) {
  return nrx::callFrame(len, [&] { ownnrxsAbs_32f(pSrcDst, pSrcDst, len); }, pSrcDst);
}
nrxStatus nrxsAbs_64f(const double* pSrc, double* pDst, int len) {
  return nrx::callFrame(len, [&] { ownnrxsAbs_64f(pSrc, pDst, len); }, pSrc, pDst);
}
nrxStatus nrxsAbs_64f_I(double* pSrcDst, int len) {
  return nrx::callFrame(len, [&] { ownnrxsAbs_64f(pSrcDst, pSrcDst, len); }, pSrcDst);
}
nrxStatus nrxsAbs_16s(const int16_t* pSrc, int16_t* pDst, int len) {
  return nrx::callFrame(len, [&] { ownnrxsAbs_16s(pSrc, pDst, len); }, pSrc, pDst);
}
nrxStatus nrxsAbs_16s_I(int16_t* pSrcDst, int len) {
  return nrx::callFrame(len, [&] { ownnrxsAbs_16s(pSrcDst, pSrcDst, len); }, pSrcDst);
}
nrxStatus nrxsAbs_32s(const int32_t* pSrc, int32_t* pDst, int len) {
  return nrx::callFrame(len, [&] { ownnrxsAbs_32s(pSrc, pDst, len); }, pSrc, pDst);
}
nrxStatus nrxsAbs_32s_I(int32_t* pSrcDst, int len) {
  return nrx::callFrame(len, [&] { ownnrxsAbs_32s(pSrcDst, pSrcDst, len); }, pSrcDst);
}

}  // extern "C"
