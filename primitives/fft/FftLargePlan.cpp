// The large-order plan: per-order tables, sizes and the table builder. The
// factor-pass twiddles are exact copies of sine-table values, laid out in
// the order the factor passes read them, so the passes walk one pointer.
#include "primitives/fft/FftLargePlan.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "primitives/fft/FftContext.h"
#include "primitives/fft/FftTables.h"

extern "C" {

const int32_t fft_large_factor_order[31] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                            0, 0, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};
const int32_t fft_large_block_order[31] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                           0,  0,  10, 10, 10, 14, 14, 14, 14, 14, 14, 14, 14, 14, 14};

}  // extern "C"

namespace {

using nrx::fft::ContextHeader;

constexpr int kBaseSubOrder = 18;
constexpr int kBlockedBitRevOrder = 19;
constexpr int kBlockEdge = 6;
constexpr int64_t kBitRevHalvesBytes = 65536;

inline int64_t pow2(int e) { return static_cast<int64_t>(1) << e; }

// The level step: innermost sizes first, then each level's factor-pass
// table and the gathered-block minimum; `level` only counts the depth.
void nrxs_getSizesTwd_LargeLevel_32f(int order, int level, int* pContextSize, int* pInitBufSize, int* pBufSize) {
  assert(order >= 18 && order <= 30);
  const int a = fft_large_factor_order[order];
  const int sub = order - a;
  if (sub < kBaseSubOrder) {
    *pContextSize = static_cast<int>((8 * pow2(sub) + 71) & ~static_cast<int64_t>(63));
    *pInitBufSize = 0;
    *pBufSize = static_cast<int>((8 * pow2(sub) + 63) & ~static_cast<int64_t>(63));
  } else {
    nrxs_getSizesTwd_LargeLevel_32f(sub, level + 1, pContextSize, pInitBufSize, pBufSize);
  }
  *pContextSize = static_cast<int>(*pContextSize + 4 * pow2(order));
  *pBufSize = static_cast<int>(std::max<int64_t>(*pBufSize, 8 * pow2(fft_large_block_order[order])));
}

// sin and -sin of 2*pi*k/n from the quarter-wave table S with stride s, by
// the three ranges of k (a boundary to the lower range); negation is 0 - x.
inline void twiddleOf(const float* S, int64_t stride, int64_t n, int64_t k, float* cosOut, float* msinOut) {
  const int64_t q = n / 4;
  if (k <= q) {
    *cosOut = S[stride * (q - k)];
    *msinOut = 0.0f - S[stride * k];
  } else if (k <= 2 * q) {
    *cosOut = 0.0f - S[stride * (k - q)];
    *msinOut = 0.0f - S[stride * (2 * q - k)];
  } else {
    *cosOut = 0.0f - S[stride * (3 * q - k)];
    *msinOut = S[stride * (k - 2 * q)];
  }
}

// The factor-pass runs of one level of order L, from T: group, stage, u,
// r, m; run (g, t, u, r, m) holds the twiddles of k = m * (64g + 4r + e + P u).
void writeFactorTable(float* T, int order, const float* pSine, int sineOrder) {
  const int a = fft_large_factor_order[order];
  const int64_t p = pow2(order - a);
  const int64_t groups = (p + 63) / 64;
  const int stages = a / 2;
  float* out = T;
  for (int64_t g = 0; g < groups; ++g) {
    int64_t n = 4 * p;
    int64_t u4 = 1;
    for (int t = 0; t < stages; ++t, n *= 4, u4 *= 4) {
      const bool last = t == stages - 1;
      const int64_t uCount = last ? u4 / 2 : u4;
      const int mCount = last ? 2 : 3;
      const int64_t stride = pow2(sineOrder) / n;
      for (int64_t u = 0; u < uCount; ++u) {
        for (int64_t r = 0; r < 16; ++r) {
          for (int m = 1; m <= mCount; ++m) {
            for (int64_t e = 0; e < 4; ++e) {
              const int64_t k = m * (64 * g + 4 * r + e + p * u);
              twiddleOf(pSine, stride, n, k, out + e, out + 4 + e);
            }
            out += 8;
          }
        }
      }
    }
  }
}

uint8_t* nrxs_initTabTwd_LargeLevel_32f(void* pContext, int order, const float* pSine, int sineOrder, int level,
                                        uint8_t* pMem, uint8_t* pInitBuf) {
  assert(order >= 18 && order <= 30 && level >= 0 && level < 2);
  ContextHeader* h = nrx::fft::header(pContext);
  const int a = fft_large_factor_order[order];
  const int sub = order - a;
  uint8_t* table;
  if (sub < kBaseSubOrder) {
    h->twiddle = reinterpret_cast<float*>(pMem);
    table = static_cast<uint8_t*>(nrxs_initTabTwd_L1_32f(sub, pSine, sineOrder, h->twiddle));
    h->workBytes = static_cast<int32_t>(8 * pow2(sub));
  } else {
    table = nrxs_initTabTwd_LargeLevel_32f(pContext, sub, pSine, sineOrder, level + 1, pMem, pInitBuf);
  }
  float* t = reinterpret_cast<float*>(table);
  if (level == 0) {
    h->level0 = t;
  } else {
    h->level1 = t;
  }
  writeFactorTable(t, order, pSine, sineOrder);
  h->workBytes = static_cast<int32_t>(std::max<int64_t>(h->workBytes, 8 * pow2(fft_large_block_order[order])));
  return table + static_cast<size_t>(4 * pow2(order));
}

}  // namespace

extern "C" {

void nrxs_getSizesTwd_Large_32f(int order, int* pContextSize, int* pInitBufSize, int* pBufSize) {
  nrxs_getSizesTwd_LargeLevel_32f(order, 0, pContextSize, pInitBufSize, pBufSize);
  int64_t context = *pContextSize;
  if (order >= kBlockedBitRevOrder) {
    // Block offsets plus the swap table of one 64 x 64 block.
    context += 4 * pow2(order - 2 * kBlockEdge) + 4160;
    *pBufSize = static_cast<int>(std::max<int64_t>(*pBufSize, kBitRevHalvesBytes));
  } else {
    context += (pow2(order) + 67) & ~static_cast<int64_t>(63);
  }
  *pContextSize = static_cast<int>(context);
}

uint8_t* nrxs_initTabTwd_Large_32f(void* pContext, int order, const float* pSine, int sineOrder, uint8_t* pMem,
                                   uint8_t* pInitBuf) {
  ContextHeader* h = nrx::fft::header(pContext);
  uint32_t* bitRev = reinterpret_cast<uint32_t*>(pMem);
  void* q = order < kBlockedBitRevOrder ? nrxs_initTabBitRevNorm(order, bitRev)
                                        : nrxs_initTabBitRevLarge(order, kBlockEdge, bitRev);
  uint8_t* end = nrxs_initTabTwd_LargeLevel_32f(pContext, order, pSine, sineOrder, 0, static_cast<uint8_t*>(q),
                                                pInitBuf);
  if (order >= kBlockedBitRevOrder) {
    h->workBytes = static_cast<int32_t>(std::max<int64_t>(h->workBytes, kBitRevHalvesBytes));
  }
  return end;
}

}  // extern "C"
