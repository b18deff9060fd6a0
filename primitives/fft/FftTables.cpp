// Builders of the sine, radix-4 twiddle, recombination and bit-reversal
// tables that Init lays behind a context header.
#include "primitives/fft/FftTables.h"

#include <cstddef>
#include <cstdint>

#include "primitives/fft/FftContext.h"

namespace {

using nrx::fft::alignUp64;

// 0.0 - v rather than -v, so a zero entry stays +0.0.
inline float negated(float v) { return 0.0f - v; }

// A sine table read at the resolution of a length L <= 2^sineOrder.
struct SineReader {
  const float* e;
  int sineOrder;

  size_t stride(size_t len) const { return (static_cast<size_t>(1) << sineOrder) / len; }

  // W_L^m = (cos, -sin)(2 pi m / L) for 0 <= m < 3L/4, one table float each,
  // by the quarter in which the angle lies.
  void twiddle(size_t m, size_t len, float* re, float* im) const {
    const size_t s = stride(len);
    const size_t q = len / 4;
    if (m <= q) {
      *re = e[(q - m) * s];
      *im = negated(e[m * s]);
    } else if (m <= 2 * q) {
      *re = negated(e[(m - q) * s]);
      *im = negated(e[(2 * q - m) * s]);
    } else {
      *re = negated(e[(3 * q - m) * s]);
      *im = e[(m - 2 * q) * s];
    }
  }

  // cos and sin of 2 pi k / len for 0 <= k <= len/4.
  float cosAt(size_t k, size_t len) const { return e[(len / 4 - k) * stride(len)]; }
  float sinAt(size_t k, size_t len) const { return e[k * stride(len)]; }
};

// Steps j = rev_m(i) to rev_m(i + 1) with the reversed counter; half is
// 2^(m-1).
inline uint32_t nextReversed(uint32_t j, uint32_t half) {
  uint32_t k = half;
  while (k != 0 && k <= j) {
    j -= k;
    k >>= 1;
  }
  return j + k;
}

inline uint32_t halfOf(int bits) { return bits > 0 ? static_cast<uint32_t>(1) << (bits - 1) : 0; }

// scale * rev_bits(i) for i = 0..2^bits - 1 from dst; returns the word after.
uint32_t* reversedRun(int bits, uint32_t scale, uint32_t* dst) {
  const uint32_t count = static_cast<uint32_t>(1) << bits;
  const uint32_t half = halfOf(bits);
  uint32_t j = 0;
  dst[0] = 0;
  for (uint32_t i = 1; i < count; ++i) {
    j = nextReversed(j, half);
    dst[i] = scale * j;
  }
  return dst + count;
}

// The swap table of order n from dst; returns the first word after it.
uint32_t* buildSwapTable(int order, uint32_t* dst) {
  const int bits = order - 2;
  const uint32_t m = static_cast<uint32_t>(1) << bits;
  const uint32_t half = halfOf(bits);
  size_t front = 0;
  size_t back = m - 1;
  uint32_t j = 0;
  for (uint32_t i = 1; i < m; ++i) {
    j = nextReversed(j, half);
    if (j > i) {
      dst[front++] = 4 * i;
      dst[front++] = 4 * j;
    } else if (j == i) {
      dst[back--] = 4 * i;
    }
  }
  dst[front] = 0;
  dst[m] = 0;
  return dst + m + 1;
}

// Recombination entries in larger-index-first pairs for k = 1..count: entry
// 2p holds k = 2p + 2, entry 2p + 1 holds k = 2p + 1.
template <typename Entry>
float* pairedEntries(size_t count, float* dst, Entry entry) {
  for (size_t p = 0; 2 * p < count; ++p) {
    entry(2 * p + 2, dst + 4 * p);
    entry(2 * p + 1, dst + 4 * p + 2);
  }
  return dst + 2 * count;
}

enum class RecKind { kReal, kCcs };

// Below 2^20 points the real table holds (0.5 cos, 0.5 - 0.5 sin), its
// imaginary part formed in double from the float sine; the CCS table and
// both tables from 2^20 hold the plain twiddle (cos, -sin).
void* buildRecombination(RecKind kind, int order, const float* pSine, int sineOrder, float* dst) {
  const SineReader sine{pSine, sineOrder};
  const size_t n = static_cast<size_t>(1) << order;
  const size_t q = n / 4;
  const bool halved = kind == RecKind::kReal;
  auto halfEntry = [&](size_t k, float* out) {
    const float c = sine.cosAt(k, n);
    const float s = sine.sinAt(k, n);
    if (halved) {
      out[0] = c * 0.5f;
      out[1] = static_cast<float>(0.5 - static_cast<double>(s) * 0.5);
    } else {
      out[0] = c;
      out[1] = negated(s);
    }
  };
  auto plainEntry = [&](size_t k, float* out) {
    out[0] = sine.cosAt(k, n);
    out[1] = negated(sine.sinAt(k, n));
  };
  if (n <= 8) {
    for (size_t j = 0; j < q; ++j) halfEntry(j, dst + 2 * j);
    return alignUp64(dst + 4);
  }
  if (order < 20) {
    return alignUp64(pairedEntries(q, dst, halfEntry));
  }
  constexpr size_t kFine = 1024;
  float* coarse = pairedEntries(kFine, dst, plainEntry);
  const size_t coarseCount = n / 4096;
  for (size_t m = 0; m < coarseCount; ++m) plainEntry(kFine * m, coarse + 2 * m);
  return alignUp64(coarse + 2 * coarseCount);
}

}  // namespace

extern "C" {

void* nrxs_initTabTwdBase_32f(int order, float* pDst) {
  const size_t n = static_cast<size_t>(1) << order;
  const size_t q = n / 4;
  if (order <= nrx::fft::kFixedSineOrder) {
    const size_t stride = static_cast<size_t>(1) << (nrx::fft::kFixedSineOrder - order);
    for (size_t j = 0; j < q; ++j) pDst[j] = fft_fix_twiddle_table_32f[j * stride];
    pDst[q] = 1.0f;
    return alignUp64(pDst + q + 1);
  }
  // Angles of at most pi/4: the upper half of the quarter wave is the
  // cosine of the complementary angle, where the vector cosine is most
  // accurate.
  const size_t e = n / 8;
  const double step = 6.283185307179586 / static_cast<double>(n);
  for (size_t j = 0; j <= e; ++j) pDst[j] = static_cast<float>(static_cast<double>(j) * step);
  for (size_t j = e + 1; j <= q; ++j) pDst[j] = static_cast<float>(static_cast<double>(q - j) * step);
  nrxsSin_32f_A24(pDst, pDst, static_cast<int>(e + 1));
  nrxsCos_32f_A24(pDst + e + 1, pDst + e + 1, static_cast<int>(q - e));
  return alignUp64(pDst + q + 1);
}

void* nrxs_initTabTwd_L1_32f(int order, const float* pSine, int sineOrder, float* pDst) {
  if (order <= 3) return pDst;
  const SineReader sine{pSine, sineOrder};
  const size_t n = static_cast<size_t>(1) << order;
  float* out = pDst;
  const int stages = (order - 2) / 2;
  size_t len = 16;
  for (int st = 0; st < stages; ++st, len *= 4) {
    for (size_t t = 0; t < len / 16; ++t, out += 24) {
      for (size_t lane = 0; lane < 4; ++lane) {
        const size_t k = 4 * t + lane;
        for (size_t p = 0; p < 3; ++p) sine.twiddle((p + 1) * k, len, out + 8 * p + lane, out + 8 * p + 4 + lane);
      }
    }
  }
  if ((order & 1) != 0) {
    for (size_t t = 0; t < n / 8; ++t, out += 8) {
      for (size_t lane = 0; lane < 4; ++lane) sine.twiddle(4 * t + lane, n, out + lane, out + 4 + lane);
    }
  }
  return alignUp64(reinterpret_cast<uint8_t*>(pDst) + 8 * n);
}

void* nrxs_initTabTwdRealRec_32f(int order, const float* pSine, int sineOrder, float* pDst) {
  return buildRecombination(RecKind::kReal, order, pSine, sineOrder, pDst);
}

void* nrxs_initTabTwdCcsRec_32f(int order, const float* pSine, int sineOrder, float* pDst) {
  return buildRecombination(RecKind::kCcs, order, pSine, sineOrder, pDst);
}

void* nrxs_initTabBitRevNorm(int order, uint32_t* pDst) {
  if (order < 2) return pDst;
  uint32_t* end = reversedRun(order - 2, 2, pDst);
  *end = 0;
  return alignUp64(end + 1);
}

void* nrxs_initTabBitRev(int order, uint32_t* pDst) {
  if (order < 2) return pDst;
  return alignUp64(buildSwapTable(order, pDst));
}

void* nrxs_initTabBitRevLarge(int order, int h, uint32_t* pDst) {
  uint32_t* swap = reversedRun(order - 2 * h, static_cast<uint32_t>(1) << h, pDst);
  return nrxs_initTabBitRev(2 * h, swap);
}

}  // extern "C"
