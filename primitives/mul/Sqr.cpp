// Squares of float, double, complex float and complex double vectors.
#include <nrx.h>

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/mul/MulFrame.h"
#include "primitives/mul/MulLoops.h"
#include "primitives/mul/SqrKernels.h"

namespace {

// Squares real and complex vectors by handing runUnary small stateless ops, which take 16-byte
// integer vectors and cast them to float or double just for the arithmetic. A public function
// passes its length, pointers and kernel call to callFrame and returns the status; the kernel lets
// runUnary pick its steps from the op's constants. Blocks go through block(), head and tail steps
// through vec(), so both must give an element the same value.
template <size_t kElementBytes, size_t kVecs>
struct SquareShape {
  static constexpr size_t kBytes = kElementBytes;
  static constexpr size_t kBlockVecs = kVecs;
  static constexpr bool kPlainLoadsWhen8 = true;
  // Zero removes runUnary's big-block branch at compile time, so an op that keeps it needs no
  // kBigPrefetch1 or kBigPrefetch2.
  static constexpr size_t kBigBlockVecs = 0;
};

struct Square32f : SquareShape<4, 2>, nrx::mul::VectorwiseBlock<Square32f> {
  __m128i vec(__m128i v) const {
    const __m128 x = _mm_castsi128_ps(v);
    return _mm_castps_si128(_mm_mul_ps(x, x));
  }
};

struct Square64f : SquareShape<8, 2>, nrx::mul::VectorwiseBlock<Square64f> {
  __m128i vec(__m128i v) const {
    const __m128d x = _mm_castsi128_pd(v);
    return _mm_castpd_si128(_mm_mul_pd(x, x));
  }
};

// Complex squares (a, b)^2 = (RN(RN(a*a) - RN(b*b)), RN(a*b) + RN(a*b)), the
// values of the complex product of an element with itself. Two vectors of
// elements are split into their real and imaginary parts, squared lane by
// lane and interleaved back.
inline void squarePair(__m128i& v0, __m128i& v1) {
  const __m128 x0 = _mm_castsi128_ps(v0);
  const __m128 x1 = _mm_castsi128_ps(v1);
  // Lanes 0 and 2 of each vector, in element order, so the unpacks at the end restore that order.
  const __m128 re = _mm_shuffle_ps(x0, x1, _MM_SHUFFLE(2, 0, 2, 0));
  const __m128 im = _mm_shuffle_ps(x0, x1, _MM_SHUFFLE(3, 1, 3, 1));
  // Both squares are rounded before the subtraction; a fused multiply-subtract would change
  // results. (3, 4) gives 9 - 16 = -7 here and 12 + 12 = 24 below. If both squares overflow to
  // infinity, the real part is NaN.
  const __m128 rr = _mm_sub_ps(_mm_mul_ps(re, re), _mm_mul_ps(im, im));
  const __m128 ab = _mm_mul_ps(re, im);
  const __m128 ii = _mm_add_ps(ab, ab);
  v0 = _mm_castps_si128(_mm_unpacklo_ps(rr, ii));
  v1 = _mm_castps_si128(_mm_unpackhi_ps(rr, ii));
}

inline void squarePairDouble(__m128i& v0, __m128i& v1) {
  const __m128d x0 = _mm_castsi128_pd(v0);
  const __m128d x1 = _mm_castsi128_pd(v1);
  const __m128d re = _mm_unpacklo_pd(x0, x1);
  const __m128d im = _mm_unpackhi_pd(x0, x1);
  const __m128d rr = _mm_sub_pd(_mm_mul_pd(re, re), _mm_mul_pd(im, im));
  const __m128d ab = _mm_mul_pd(re, im);
  const __m128d ii = _mm_add_pd(ab, ab);
  v0 = _mm_castpd_si128(_mm_unpacklo_pd(rr, ii));
  v1 = _mm_castpd_si128(_mm_unpackhi_pd(rr, ii));
}

template <void (*kPair)(__m128i&, __m128i&)>
struct ComplexSquare {
  // A vector alone is paired with itself; its lanes repeat the same work.
  __m128i vec(__m128i v) const {
    __m128i w = v;
    // The low half of the result, written to v, already holds v's own elements in order; w is
    // dropped.
    kPair(v, w);
    return v;
  }
  template <size_t kVecs>
  void block(__m128i* v) const {
    // kVecs must be even, or the last vector would stay unsquared.
    nrx::mul::unroll<kVecs / 2>([&](auto i) { kPair(v[2 * i], v[2 * i + 1]); });
  }
};

// Source and destination both aligned: blocks of eight elements that read
// the source two and a half lines ahead.
struct Square32fc : SquareShape<8, 2>, ComplexSquare<squarePair> {
  // Hides the inherited 0. With both sides aligned, 15 elements run as 8 + 4, then tail steps of 2
  // and 1.
  static constexpr size_t kBigBlockVecs = 4;
  static constexpr size_t kBigPrefetch1 = 128;
  static constexpr size_t kBigPrefetch2 = 160;
};

// Elements fill a whole vector, so the head mask 16 - kBytes is 0 and no head runs.
struct Square64fc : SquareShape<16, 4>, ComplexSquare<squarePairDouble> {};

}  // namespace

extern "C" {

// The kernels check nothing: runUnary converts len to size_t, so it must not be negative; 0 writes
// nothing.
void ownnrxsSqr_32f(const float* pSrc, float* pDst, int len) { nrx::mul::runUnary(Square32f{}, pSrc, pDst, len); }
void ownnrxsSqr_64f(const double* pSrc, double* pDst, int len) { nrx::mul::runUnary(Square64f{}, pSrc, pDst, len); }
void ownnrxsSqr_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len) {
  nrx::mul::runUnary(Square32fc{}, pSrc, pDst, len);
}
void ownnrxsSqr_64fc(const nrx64fc* pSrc, nrx64fc* pDst, int len) {
  nrx::mul::runUnary(Square64fc{}, pSrc, pDst, len);
}

nrxStatus nrxsSqr_32f(const float* pSrc, float* pDst, int len) {
  return nrx::callFrame(len, [&] { ownnrxsSqr_32f(pSrc, pDst, len); }, pSrc, pDst);
}
// With one array on both sides, an aligned destination means an aligned source, so the
// mixed-alignment loops are not taken.
nrxStatus nrxsSqr_32f_I(float* pSrcDst, int len) {
  return nrx::callFrame(len, [&] { ownnrxsSqr_32f(pSrcDst, pSrcDst, len); }, pSrcDst);
}
nrxStatus nrxsSqr_64f(const double* pSrc, double* pDst, int len) {
  return nrx::callFrame(len, [&] { ownnrxsSqr_64f(pSrc, pDst, len); }, pSrc, pDst);
}
nrxStatus nrxsSqr_64f_I(double* pSrcDst, int len) {
  return nrx::callFrame(len, [&] { ownnrxsSqr_64f(pSrcDst, pSrcDst, len); }, pSrcDst);
}
nrxStatus nrxsSqr_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len) {
  return nrx::callFrame(len, [&] { ownnrxsSqr_32fc(pSrc, pDst, len); }, pSrc, pDst);
}
nrxStatus nrxsSqr_32fc_I(nrx32fc* pSrcDst, int len) {
  return nrx::callFrame(len, [&] { ownnrxsSqr_32fc(pSrcDst, pSrcDst, len); }, pSrcDst);
}
nrxStatus nrxsSqr_64fc(const nrx64fc* pSrc, nrx64fc* pDst, int len) {
  return nrx::callFrame(len, [&] { ownnrxsSqr_64fc(pSrc, pDst, len); }, pSrc, pDst);
}
nrxStatus nrxsSqr_64fc_I(nrx64fc* pSrcDst, int len) {
  return nrx::callFrame(len, [&] { ownnrxsSqr_64fc(pSrcDst, pSrcDst, len); }, pSrcDst);
}

}  // extern "C"
