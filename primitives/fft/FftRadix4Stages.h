// The stages shared by the radix-4 natural-order and in-block kernels: run
// access, sources and destinations, the radix-4 stages in 2048-point
// chunks and the radix-4 or radix-2 last stage. Data between the first
// pass and the last stage are runs of four values (four real parts, four
// imaginary parts).
#ifndef NRX_FFT_FFTRADIX4STAGES_H
#define NRX_FFT_FFTRADIX4STAGES_H

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/fft/FftSimd.h"
#include "primitives/fft/FftVectorAccess.h"

namespace nrx {
namespace fft {
namespace radix4 {

constexpr size_t kRun = 8;           // floats of one run
constexpr size_t kRecord = 24;       // floats of one radix-4 twiddle record
constexpr size_t kRadix2Record = 8;  // floats of one radix-2 record
constexpr size_t kChunk = 2048;      // points of a chunk of the early stages
constexpr size_t kLargestChunkStage = 1024;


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

// Sources and destinations are passed by value: a copy whose address is
// never taken cannot alias the data, so its pointers stay in registers
// across the stores.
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

// Quad-split runs stored in natural run order: run e/4 holds X[e..e+3].
template <bool kAligned>
struct QuadSplitDestination {
  float* x;
  void four(size_t e, Sv v) const {
    store4<kAligned>(x + 2 * e, v.re);
    store4<kAligned>(x + 2 * e + 4, v.im);
  }
};

// ---- First pass -----------------------------------------------------------------

// The 4-point transforms of bases b (lanes), from the four quarters.
template <Dir D>
inline void firstButterflies(Sv y0, Sv y1, Sv y2, Sv y3, Sv* z) {
  b4<D>(y0, y1, y2, y3, &z[0], &z[1], &z[2], &z[3]);
}

// Visiting by four consecutive bases b = 2 T[4k] + j: their results go to
// runs k, k + len/8, k + len/16, k + 3 len/16.
template <Dir D, typename Source>
void firstPassConsecutive(Source src, size_t len, const int32_t* bitRev, float* work) {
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

// ---- Radix-4 stages --------------------------------------------------------------

// Keeps a value in registers: a twiddle product reads each part of its
// operand twice, and left to itself the compiler loads the part from
// memory again rather than copy it, so that loads, not arithmetic, would
// limit a stage. Not volatile (unlike fpenv::pin), so the compiler may
// still schedule around it.
NRX_ALWAYS_INLINE Sv held(Sv v) {
  asm("" : "+x"(v.re), "+x"(v.im));
  return v;
}
NRX_ALWAYS_INLINE __m128 held(__m128 v) {
  asm("" : "+x"(v));
  return v;
}

// a times the four floats at w (16-byte aligned), w read by the
// multiplication itself. Written out because the compiler, seeing both
// parts of a product read the same twiddle vector, loads it once into a
// register, and then each multiplication needs a copy of its operand.
NRX_ALWAYS_INLINE __m128 mulFrom(__m128 a, const float* w) {
  asm("mulps %1, %0" : "+x"(a) : "m"(*reinterpret_cast<const __m128*>(w)));
  return a;
}

// The twiddle product a w (inverse a conj(w)) with w read from memory by
// each multiplication: two copies, four multiplications and two sums, each
// product rounded, then summed, as product() does.
template <Dir D>
NRX_ALWAYS_INLINE Sv productFrom(Sv a, const float* wr, const float* wi) {
  return productSums<D>(mulFrom(a.re, wr), mulFrom(a.im, wi), mulFrom(a.im, wr), mulFrom(a.re, wi));
}

// One radix-4 butterfly of four quarter values, record rec: quarter 1 takes
// W^2k, quarter 2 W^k, quarter 3 W^3k. The in-place stages multiply by
// the record in memory; the last stage, whose interleaving stores need the
// registers' copies, takes the twiddles into registers.
template <Dir D, bool kFromMemory = true>
inline void radix4Butterfly(Sv q0, Sv q1, Sv q2, Sv q3, const float* rec, Sv* o) {
  Sv r1, r2, r3;
  if constexpr (kFromMemory) {
    r1 = productFrom<D>(q1, rec + 8, rec + 12);
    r2 = productFrom<D>(q2, rec, rec + 4);
    r3 = productFrom<D>(q3, rec + 16, rec + 20);
  } else {
    r1 = product<D>(held(q1), held(_mm_load_ps(rec + 8)), held(_mm_load_ps(rec + 12)));
    r2 = product<D>(held(q2), held(_mm_load_ps(rec)), held(_mm_load_ps(rec + 4)));
    r3 = product<D>(held(q3), held(_mm_load_ps(rec + 16)), held(_mm_load_ps(rec + 20)));
  }
  b4<D>(held(q0), r2, r1, r3, &o[0], &o[1], &o[2], &o[3]);
}

// A stage of block length L over points [0, len), in place; the stage of
// 16 points has a single record, read again for every block.
template <Dir D>
void stage(float* work, size_t len, size_t blockLen, const float* section) {
  if (blockLen == 16) {
    // Quarters one run apart: one butterfly per block, one loop.
#pragma GCC unroll 2
    for (float* p = work; p < work + 2 * len; p += 4 * kRun) {
      Sv o[4];
      radix4Butterfly<D>(loadRun(p), loadRun(p + kRun), loadRun(p + 2 * kRun), loadRun(p + 3 * kRun), section, o);
#pragma GCC unroll 4
      for (size_t q = 0; q < 4; ++q) storeRun(p + q * kRun, o[q]);
    }
    return;
  }
  const size_t quarterRuns = blockLen / 16;
  const size_t qstride = quarterRuns * kRun;
  for (float* blk = work; blk < work + 2 * len; blk += 4 * qstride) {
    const float* rec = section;
#pragma GCC unroll 2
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
void lastRadix4(const float* work, size_t len, const float* section, Destination dst) {
  const size_t quarter = len / 4;
  const size_t qstride = quarter / 4 * kRun;
  const float* rec = section;
  size_t e = 0;
  for (const float* p = work; p < work + qstride; p += kRun, rec += kRecord, e += 4) {
    Sv o[4];
    radix4Butterfly<D, false>(loadRun(p), loadRun(p + qstride), loadRun(p + 2 * qstride), loadRun(p + 3 * qstride),
                              rec, o);
#pragma GCC unroll 4
    for (size_t q = 0; q < 4; ++q) dst.four(e + q * quarter, o[q]);
  }
}

template <Dir D, typename Destination>
void lastRadix2(const float* work, size_t len, const float* section, Destination dst) {
  const size_t half = len / 2;
  const size_t hstride = half / 4 * kRun;
  const float* rec = section;
  size_t e = 0;
  for (const float* p = work; p < work + hstride; p += kRun, rec += kRadix2Record, e += 4) {
    const Sv h0 = loadRun(p);
    const Sv h1 = held(loadRun(p + hstride));
    const Sv w = product<D>(h1, _mm_load_ps(rec), _mm_load_ps(rec + 4));
    dst.four(e, h0 + w);
    dst.four(e + half, h0 - w);
  }
}

template <Dir D, typename Destination>
void lastStage(const float* work, size_t len, const float* section, Destination dst) {
  if ((__builtin_ctzll(len) & 1) == 0) {
    lastRadix4<D>(work, len, section, dst);
  } else {
    lastRadix2<D>(work, len, section, dst);
  }
}

// ---- Drivers ------------------------------------------------------------------------

template <Dir D, typename Destination>
void stagesAndOutput(float* work, size_t len, const float* twd, Destination dst) {
  const float* last = innerStages<D>(work, len, twd);
  lastStage<D>(work, len, last, dst);
}

}  // namespace radix4
}  // namespace fft
}  // namespace nrx

#endif
