// The radix-4 natural-order kernels. Between the first pass and the last
// stage the data stay in runs of four values (four real parts, four
// imaginary parts), so every butterfly and twiddle product is a plain
// four-lane operation; interleaved data are split on the way in and joined
// on the way out, which rounds nothing, so both forms give the same bits.
#include "primitives/fft/FftRadix4.h"

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/fft/FftSimd.h"
#include "primitives/fft/FftVectorAccess.h"

namespace {

using nrx::fft::b4;
using nrx::fft::Cs;
using nrx::fft::Dir;
using nrx::fft::product;
using nrx::fft::Sv;

constexpr size_t kRun = 8;           // floats of one run
constexpr size_t kRecord = 24;       // floats of one radix-4 twiddle record
constexpr size_t kRadix2Record = 8;  // floats of one radix-2 record
constexpr size_t kChunk = 2048;      // points of a chunk of the early stages
constexpr size_t kLargestChunkStage = 1024;

using nrx::fft::aligned16;

inline Sv loadRun(const float* w) { return {_mm_load_ps(w), _mm_load_ps(w + 4)}; }
inline void storeRun(float* w, Sv v) {
  _mm_store_ps(w, v.re);
  _mm_store_ps(w + 4, v.im);
}

// Four values of lanes 0..3 (one per base) transposed into four runs.
inline void transposeInto(Sv z0, Sv z1, Sv z2, Sv z3, float* r0, float* r1, float* r2, float* r3) {
  _MM_TRANSPOSE4_PS(z0.re, z1.re, z2.re, z3.re);
  _MM_TRANSPOSE4_PS(z0.im, z1.im, z2.im, z3.im);
  storeRun(r0, {z0.re, z0.im});
  storeRun(r1, {z1.re, z1.im});
  storeRun(r2, {z2.re, z2.im});
  storeRun(r3, {z3.re, z3.im});
}

// ---- Sources and destinations ----------------------------------------------

inline Sv deinterleave(__m128 v0, __m128 v1) {
  return {_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0)), _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1))};
}

template <bool kAligned>
inline __m128 load4(const float* p) {
  if constexpr (kAligned) {
    return _mm_load_ps(p);
  } else {
    return _mm_loadu_ps(p);
  }
}

template <bool kAligned>
inline void store4(float* p, __m128 v) {
  if constexpr (kAligned) {
    _mm_store_ps(p, v);
  } else {
    _mm_storeu_ps(p, v);
  }
}

template <bool kAligned>
struct InterleavedSource {
  const float* x;
  // Points e..e+3.
  Sv four(size_t e) const { return deinterleave(load4<kAligned>(x + 2 * e), load4<kAligned>(x + 2 * e + 4)); }
  // Points e0, e0 + 1, e1, e1 + 1.
  Sv pairs(size_t e0, size_t e1) const { return deinterleave(_mm_loadu_ps(x + 2 * e0), _mm_loadu_ps(x + 2 * e1)); }
};

template <bool kAligned>
struct SplitSource {
  const float* re;
  const float* im;
  Sv four(size_t e) const { return {load4<kAligned>(re + e), load4<kAligned>(im + e)}; }
};

template <bool kAligned>
struct InterleavedDestination {
  float* x;
  void four(size_t e, Sv v) const {
    store4<kAligned>(x + 2 * e, _mm_unpacklo_ps(v.re, v.im));
    store4<kAligned>(x + 2 * e + 4, _mm_unpackhi_ps(v.re, v.im));
  }
};

template <bool kAligned>
struct SplitDestination {
  float* re;
  float* im;
  void four(size_t e, Sv v) const {
    store4<kAligned>(re + e, v.re);
    store4<kAligned>(im + e, v.im);
  }
};

// ---- First pass ---------------------------------------------------------------

// The 4-point transforms of bases b (lanes), from the four quarters.
template <Dir D>
inline void firstButterflies(Sv y0, Sv y1, Sv y2, Sv y3, Sv* z) {
  b4<D>(y0, y1, y2, y3, &z[0], &z[1], &z[2], &z[3]);
}

// Visiting by four consecutive bases b = 2 T[4k] + j: their results go to
// runs k, k + len/8, k + len/16, k + 3 len/16.
template <Dir D, typename Source>
void firstPassConsecutive(const Source& src, size_t len, const int32_t* bitRev, float* work) {
  const size_t quarter = len / 4;
  const size_t eighth = len / 8;
  const size_t sixteenth = len / 16;
  uint32_t t = 0;
  for (size_t k = 0;;) {
    const size_t b = 2 * static_cast<size_t>(t);
    Sv z[4];
    firstButterflies<D>(src.four(b), src.four(b + quarter), src.four(b + 2 * quarter), src.four(b + 3 * quarter), z);
    transposeInto(z[0], z[1], z[2], z[3], work + kRun * k, work + kRun * (k + eighth), work + kRun * (k + sixteenth),
                  work + kRun * (k + 3 * sixteenth));
    ++k;
    t = static_cast<uint32_t>(bitRev[4 * k]);
    if (t == 0) break;
  }
}

// Visiting by the pairs T[4k], T[4k] + 1 and T[4k] + len/8, T[4k] + len/8
// + 1: their results go to runs 2k, len/8 + 2k, 2k + 1, len/8 + 2k + 1.
template <Dir D>
void firstPassPairs(const InterleavedSource<false>& src, size_t len, const int32_t* bitRev, float* work) {
  const size_t quarter = len / 4;
  const size_t eighth = len / 8;
  uint32_t t = 0;
  for (size_t k = 0;;) {
    const size_t b = static_cast<size_t>(t);
    Sv z[4];
    firstButterflies<D>(src.pairs(b, b + eighth), src.pairs(b + quarter, b + quarter + eighth),
                        src.pairs(b + 2 * quarter, b + 2 * quarter + eighth),
                        src.pairs(b + 3 * quarter, b + 3 * quarter + eighth), z);
    transposeInto(z[0], z[1], z[2], z[3], work + kRun * (2 * k), work + kRun * (eighth + 2 * k),
                  work + kRun * (2 * k + 1), work + kRun * (eighth + 2 * k + 1));
    ++k;
    t = static_cast<uint32_t>(bitRev[4 * k]);
    if (t == 0) break;
  }
}

// ---- Radix-4 stages --------------------------------------------------------------

// One radix-4 butterfly of four quarter values, record rec: quarter 1 takes
// W^2k, quarter 2 W^k, quarter 3 W^3k.
template <Dir D>
inline void radix4Butterfly(Sv q0, Sv q1, Sv q2, Sv q3, const float* rec, Sv* o) {
  const Sv r1 = product<D>(q1, _mm_load_ps(rec + 8), _mm_load_ps(rec + 12));
  const Sv r2 = product<D>(q2, _mm_load_ps(rec), _mm_load_ps(rec + 4));
  const Sv r3 = product<D>(q3, _mm_load_ps(rec + 16), _mm_load_ps(rec + 20));
  b4<D>(q0, r2, r1, r3, &o[0], &o[1], &o[2], &o[3]);
}

// A stage of block length L over points [0, len), in place; the stage of
// 16 points has a single record, read again for every block.
template <Dir D>
void stage(float* work, size_t len, size_t blockLen, const float* section) {
  const size_t quarterRuns = blockLen / 16;
  const size_t qstride = quarterRuns * kRun;
  for (float* blk = work; blk < work + 2 * len; blk += 4 * qstride) {
    const float* rec = section;
    for (float* p = blk; p < blk + qstride; p += kRun, rec += kRecord) {
      Sv o[4];
      radix4Butterfly<D>(loadRun(p), loadRun(p + qstride), loadRun(p + 2 * qstride), loadRun(p + 3 * qstride), rec, o);
#pragma GCC unroll 4
      for (size_t q = 0; q < 4; ++q) storeRun(p + q * qstride, o[q]);
    }
  }
}

inline size_t sectionFloats(size_t blockLen) { return blockLen / 16 * kRecord; }

// Every stage below the last, in 2048-point chunks where len exceeds
// 2048; returns the section after the last one read.
template <Dir D>
const float* innerStages(float* work, size_t len, const float* twd) {
  const size_t inner = len / 2;  // stages run while blockLen <= len / 2 (odd) or len / 4 (even)
  if (len <= kChunk) {
    for (size_t blockLen = 16; blockLen <= inner; blockLen *= 4) {
      stage<D>(work, len, blockLen, twd);
      twd += sectionFloats(blockLen);
    }
    return twd;
  }
  const float* afterChunkStages = twd;
  for (size_t c = 0; c < len / kChunk; ++c) {
    const float* sec = twd;
    for (size_t blockLen = 16; blockLen <= kLargestChunkStage; blockLen *= 4) {
      stage<D>(work + 2 * kChunk * c, kChunk, blockLen, sec);
      sec += sectionFloats(blockLen);
    }
    afterChunkStages = sec;
  }
  twd = afterChunkStages;
  for (size_t blockLen = 4 * kLargestChunkStage; blockLen <= inner; blockLen *= 4) {
    stage<D>(work, len, blockLen, twd);
    twd += sectionFloats(blockLen);
  }
  return twd;
}

// ---- Last stages ------------------------------------------------------------------

template <Dir D, typename Destination>
void lastRadix4(const float* work, size_t len, const float* section, const Destination& dst) {
  const size_t quarter = len / 4;
  const size_t qstride = quarter / 4 * kRun;
  const float* rec = section;
  for (size_t e = 0; e < quarter; e += 4, rec += kRecord) {
    const float* p = work + e / 4 * kRun;
    Sv o[4];
    radix4Butterfly<D>(loadRun(p), loadRun(p + qstride), loadRun(p + 2 * qstride), loadRun(p + 3 * qstride), rec, o);
#pragma GCC unroll 4
    for (size_t q = 0; q < 4; ++q) dst.four(e + q * quarter, o[q]);
  }
}

template <Dir D, typename Destination>
void lastRadix2(const float* work, size_t len, const float* section, const Destination& dst) {
  const size_t half = len / 2;
  const size_t hstride = half / 4 * kRun;
  const float* rec = section;
  for (size_t e = 0; e < half; e += 4, rec += kRadix2Record) {
    const float* p = work + e / 4 * kRun;
    const Sv h0 = loadRun(p);
    const Sv h1 = loadRun(p + hstride);
    const Sv w = product<D>(h1, _mm_load_ps(rec), _mm_load_ps(rec + 4));
    dst.four(e, h0 + w);
    dst.four(e + half, h0 - w);
  }
}

template <Dir D, typename Destination>
void lastStage(const float* work, size_t len, const float* section, const Destination& dst) {
  if ((__builtin_ctzll(len) & 1) == 0) {
    lastRadix4<D>(work, len, section, dst);
  } else {
    lastRadix2<D>(work, len, section, dst);
  }
}

// ---- The 8-point routine -----------------------------------------------------------

// Two 4-point transforms of the even and odd points, the odd ones times
// W_8^k from the constant table, all eight read before any is written.
template <Dir D>
void eightPoint(const Cs* x, Cs* out) {
  Cs e[4], o[4];
  b4<D>(x[0], x[2], x[4], x[6], &e[0], &e[1], &e[2], &e[3]);
  b4<D>(x[1], x[3], x[5], x[7], &o[0], &o[1], &o[2], &o[3]);
  Cs y[8];
#pragma GCC unroll 4
  for (int k = 0; k < 4; ++k) {
    const Cs p = product<D>(o[k], nrxs_cRadix4Consts[k], nrxs_cRadix4Consts[4 + k]);
    y[k] = e[k] + p;
    y[k + 4] = e[k] - p;
  }
  for (int k = 0; k < 8; ++k) out[k] = y[k];
}

// ---- Drivers ------------------------------------------------------------------------

template <Dir D, typename Destination>
void stagesAndOutput(float* work, size_t len, const float* twd, const Destination& dst) {
  const float* last = innerStages<D>(work, len, twd);
  lastStage<D>(work, len, last, dst);
}

template <Dir D>
void interleaved(const nrx32fc* pSrc, nrx32fc* pDst, int len, const float* pTwd, const int32_t* pBitRev,
                 float* pBuffer) {
  const float* s = reinterpret_cast<const float*>(pSrc);
  float* d = reinterpret_cast<float*>(pDst);
  if (len == 8) {
    Cs x[8], y[8];
    for (int n = 0; n < 8; ++n) x[n] = {s[2 * n], s[2 * n + 1]};
    eightPoint<D>(x, y);
    for (int k = 0; k < 8; ++k) {
      d[2 * k] = y[k].re;
      d[2 * k + 1] = y[k].im;
    }
    return;
  }
  const size_t n = static_cast<size_t>(len);
  float* work = (pSrc != pDst && aligned16(pDst)) ? d : pBuffer;
  if (aligned16(s) && n >= kChunk) {
    firstPassConsecutive<D>(InterleavedSource<true>{s}, n, pBitRev, work);
  } else {
    firstPassPairs<D>(InterleavedSource<false>{s}, n, pBitRev, work);
  }
  if (aligned16(d)) {
    stagesAndOutput<D>(work, n, pTwd, InterleavedDestination<true>{d});
  } else {
    stagesAndOutput<D>(work, n, pTwd, InterleavedDestination<false>{d});
  }
}

template <Dir D>
void split(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, int len, const float* pTwd,
           const int32_t* pBitRev, float* pBuffer) {
  if (len == 8) {
    Cs x[8], y[8];
    for (int n = 0; n < 8; ++n) x[n] = {pSrcRe[n], pSrcIm[n]};
    eightPoint<D>(x, y);
    for (int k = 0; k < 8; ++k) {
      pDstRe[k] = y[k].re;
      pDstIm[k] = y[k].im;
    }
    return;
  }
  const size_t n = static_cast<size_t>(len);
  if (aligned16(pSrcRe) && aligned16(pSrcIm)) {
    firstPassConsecutive<D>(SplitSource<true>{pSrcRe, pSrcIm}, n, pBitRev, pBuffer);
  } else {
    firstPassConsecutive<D>(SplitSource<false>{pSrcRe, pSrcIm}, n, pBitRev, pBuffer);
  }
  if (aligned16(pDstRe) && aligned16(pDstIm)) {
    stagesAndOutput<D>(pBuffer, n, pTwd, SplitDestination<true>{pDstRe, pDstIm});
  } else {
    stagesAndOutput<D>(pBuffer, n, pTwd, SplitDestination<false>{pDstRe, pDstIm});
  }
}

}  // namespace

extern "C" {

// Re and Im W_8^k with c = 0x3F3504F4, one ulp above the nearest float to
// sqrt(1/2), then the sign masks of lane 2, lane 3 and lanes 0 and 2.
// clang-format off
alignas(16) const float nrxs_cRadix4Consts[20] = {
    1.0f,  0x1.6a09e8p-1f,  0.0f,  -0x1.6a09e8p-1f,
    0.0f,  -0x1.6a09e8p-1f, -1.0f, -0x1.6a09e8p-1f,
    0.0f,  0.0f,            -0.0f, 0.0f,
    0.0f,  0.0f,            0.0f,  -0.0f,
    -0.0f, 0.0f,            -0.0f, 0.0f,
};
// clang-format on

void nrxs_cRadix4FwdNorm_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len, const float* pTwd, const int32_t* pBitRev,
                              float* pBuffer) {
  interleaved<Dir::kForward>(pSrc, pDst, len, pTwd, pBitRev, pBuffer);
}

void nrxs_cRadix4InvNorm_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len, const float* pTwd, const int32_t* pBitRev,
                              float* pBuffer) {
  interleaved<Dir::kInverse>(pSrc, pDst, len, pTwd, pBitRev, pBuffer);
}

void nrxs_crRadix4FwdNorm_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, int len,
                              const float* pTwd, const int32_t* pBitRev, float* pBuffer) {
  split<Dir::kForward>(pSrcRe, pSrcIm, pDstRe, pDstIm, len, pTwd, pBitRev, pBuffer);
}

void nrxs_crRadix4InvNorm_32f(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, int len,
                              const float* pTwd, const int32_t* pBitRev, float* pBuffer) {
  split<Dir::kInverse>(pSrcRe, pSrcIm, pDstRe, pDstIm, len, pTwd, pBitRev, pBuffer);
}

}  // extern "C"
