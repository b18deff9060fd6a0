// The linear passes of the power-of-two MDCT around its quarter-length
// FFT. Step j of each pass takes the complex indices 4j .. 4j + 3 from the
// front and Q - 4j - 4 .. Q - 4j - 1 from the back (Q = N/4) with one
// 64-byte block of the twiddle table; the fold and unfold formulas then
// touch four runs of eight floats of the caller's array, whose even
// elements are read or written in ascending and whose odd elements in
// descending index order.
#include <nrx.h>
#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/audio/MdctContext.h"
#include "primitives/core/Access.h"

namespace nrx::mdct {
namespace {

struct Run {
  __m128 lo;  // floats 0..3
  __m128 hi;  // floats 4..7
};

// The caller's array: 16-byte aligned accesses when its address allows,
// unaligned ones otherwise, with the same values either way.
class CallerArray {
 public:
  explicit CallerArray(const float* p) : mAligned(nrx::isAligned(p, 16)) {}

  Run load(const float* p) const {
    return mAligned ? Run{_mm_load_ps(p), _mm_load_ps(p + 4)} : Run{_mm_loadu_ps(p), _mm_loadu_ps(p + 4)};
  }
  void store(float* p, const Run& r) const {
    if (mAligned) {
      _mm_store_ps(p, r.lo);
      _mm_store_ps(p + 4, r.hi);
    } else {
      _mm_storeu_ps(p, r.lo);
      _mm_storeu_ps(p + 4, r.hi);
    }
  }

 private:
  bool mAligned;
};

inline Run loadWork(const float* p) { return {_mm_load_ps(p), _mm_load_ps(p + 4)}; }
inline void storeWork(float* p, const Run& r) {
  _mm_store_ps(p, r.lo);
  _mm_store_ps(p + 4, r.hi);
}

// Floats 0, 2, 4, 6 of a run.
inline __m128 even(const Run& r) { return _mm_shuffle_ps(r.lo, r.hi, _MM_SHUFFLE(2, 0, 2, 0)); }
// Floats 1, 3, 5, 7.
inline __m128 odd(const Run& r) { return _mm_shuffle_ps(r.lo, r.hi, _MM_SHUFFLE(3, 1, 3, 1)); }
// Floats 7, 5, 3, 1.
inline __m128 oddReversed(const Run& r) { return _mm_shuffle_ps(r.hi, r.lo, _MM_SHUFFLE(1, 3, 1, 3)); }
inline __m128 reversed(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }
// The sign flipped: exact, as the formulas' negations are.
inline __m128 negated(__m128 v) { return _mm_xor_ps(v, _mm_set1_ps(-0.0f)); }

// A run whose float 2m is e[m] and whose float 7 - 2m is r[m].
inline Run fromEvenAndOddReversed(__m128 e, __m128 r) {
  const __m128 o = reversed(r);
  return {_mm_unpacklo_ps(e, o), _mm_unpackhi_ps(e, o)};
}

// Four complex values (re[m], im[m]) as a run of eight floats.
inline Run interleaved(__m128 re, __m128 im) { return {_mm_unpacklo_ps(re, im), _mm_unpackhi_ps(re, im)}; }

// (a + i b) (C - i S) = (C a + S b) + i (C b - S a).
inline void rotate(__m128 a, __m128 b, __m128 c, __m128 s, __m128* re, __m128* im) {
  *re = _mm_add_ps(_mm_mul_ps(c, a), _mm_mul_ps(s, b));
  *im = _mm_sub_ps(_mm_mul_ps(c, b), _mm_mul_ps(s, a));
}

struct Block {
  __m128 sFront;
  __m128 cFront;
  __m128 sBack;
  __m128 cBack;
};

inline Block block(const float* t, size_t j) {
  const float* b = t + 16 * j;
  return {_mm_load_ps(b), _mm_load_ps(b + 4), _mm_load_ps(b + 8), _mm_load_ps(b + 12)};
}

// Z[k] (C_k - i S_k) for the front and back complex values of step j of
// the FFT output w.
inline void postRotate(const float* w, size_t q, size_t j, const Block& t, __m128* wrF, __m128* wiF, __m128* wrB,
                       __m128* wiB) {
  const Run front = loadWork(w + 8 * j);
  const Run back = loadWork(w + 2 * q - 8 * j - 8);
  rotate(even(front), odd(front), t.cFront, t.sFront, wrF, wiF);
  rotate(even(back), odd(back), t.cBack, t.sBack, wrB, wiB);
}

}  // namespace
}  // namespace nrx::mdct

using namespace nrx::mdct;

extern "C" {

void nrxs_MDCTFwdPreProcPow2_32f(const float* pSrc, float* pDst, int N, const float* pTwiddles) {
  const size_t q = static_cast<size_t>(N) / 4;
  const CallerArray x(pSrc);
  for (size_t j = 0; j < q / 8; ++j) {
    const Block t = block(pTwiddles, j);
    const Run a = x.load(pSrc + q - 8 * j - 8);
    const Run b = x.load(pSrc + q + 8 * j);
    const Run c = x.load(pSrc + 3 * q - 8 * j - 8);
    const Run d = x.load(pSrc + 3 * q + 8 * j);
    // k < Q/2: u = -x[3Q + 2k] - x[3Q - 1 - 2k], v = x[Q - 1 - 2k] - x[Q + 2k].
    const __m128 uF = _mm_sub_ps(negated(even(d)), oddReversed(c));
    const __m128 vF = _mm_sub_ps(oddReversed(a), even(b));
    // k >= Q/2: u = x[2k - Q] - x[3Q - 1 - 2k], v = -x[5Q - 1 - 2k] - x[Q + 2k].
    const __m128 uB = _mm_sub_ps(even(a), oddReversed(b));
    const __m128 vB = _mm_sub_ps(negated(oddReversed(d)), even(c));
    __m128 re;
    __m128 im;
    rotate(uF, vF, t.cFront, t.sFront, &re, &im);
    storeWork(pDst + 8 * j, interleaved(re, im));
    rotate(uB, vB, t.cBack, t.sBack, &re, &im);
    storeWork(pDst + 2 * q - 8 * j - 8, interleaved(re, im));
  }
}

void nrxs_MDCTFwdPostProcPow2_32f(const float* pSrc, float* pDst, int N, const float* pTwiddles) {
  const size_t q = static_cast<size_t>(N) / 4;
  const CallerArray out(pDst);
  for (size_t j = 0; j < q / 8; ++j) {
    const Block t = block(pTwiddles, j);
    __m128 wrF, wiF, wrB, wiB;
    postRotate(pSrc, q, j, t, &wrF, &wiF, &wrB, &wiB);
    // X[2k] = Wr and X[N/2 - 1 - 2k] = -Wi.
    out.store(pDst + 8 * j, fromEvenAndOddReversed(wrF, negated(wiB)));
    out.store(pDst + 2 * q - 8 * j - 8, fromEvenAndOddReversed(wrB, negated(wiF)));
  }
}

void nrxs_MDCTInvPreProcPow2_32f(const float* pSrc, float* pDst, int N, const float* pTwiddles) {
  const size_t q = static_cast<size_t>(N) / 4;
  const CallerArray in(pSrc);
  for (size_t j = 0; j < q / 8; ++j) {
    const Block t = block(pTwiddles, j);
    const Run p = in.load(pSrc + 8 * j);
    const Run r = in.load(pSrc + 2 * q - 8 * j - 8);
    // a = X[2k], b = X[N/2 - 1 - 2k].
    __m128 re;
    __m128 im;
    rotate(even(p), oddReversed(r), t.cFront, t.sFront, &re, &im);
    storeWork(pDst + 8 * j, interleaved(re, im));
    rotate(even(r), oddReversed(p), t.cBack, t.sBack, &re, &im);
    storeWork(pDst + 2 * q - 8 * j - 8, interleaved(re, im));
  }
}

void nrxs_MDCTInvPostProcPow2_32f(const float* pSrc, float* pDst, int N, const float* pTwiddles) {
  const size_t q = static_cast<size_t>(N) / 4;
  const CallerArray out(pDst);
  for (size_t j = 0; j < q / 8; ++j) {
    const Block t = block(pTwiddles, j);
    __m128 wrF, wiF, wrB, wiB;
    postRotate(pSrc, q, j, t, &wrF, &wiF, &wrB, &wiB);
    // k < Q/2: y[Q - 1 - 2k] = -Wi, y[3Q + 2k] = -Wr; k >= Q/2: y[2k - Q] =
    // Wr, y[5Q - 1 - 2k] = Wi.
    const Run a = fromEvenAndOddReversed(wrB, negated(wiF));
    const Run d = fromEvenAndOddReversed(negated(wrF), wiB);
    // The middle quarters mirror them: y[Q + p] = -y[Q - 1 - p] and
    // y[3Q - 1 - p] = y[3Q + p].
    const Run b{negated(reversed(a.hi)), negated(reversed(a.lo))};
    const Run c{reversed(d.hi), reversed(d.lo)};
    out.store(pDst + q - 8 * j - 8, a);
    out.store(pDst + q + 8 * j, b);
    out.store(pDst + 3 * q - 8 * j - 8, c);
    out.store(pDst + 3 * q + 8 * j, d);
  }
}

}  // extern "C"
