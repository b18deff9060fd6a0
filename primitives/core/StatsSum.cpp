// Sums and standard deviations of float, double and 16-bit vectors.
//
// The float results are defined to the bit by their accumulation orders, so
// every kernel below keeps its partial sums, lanes and chunk boundaries
// exactly as described beside it. Extended-format steps are long double,
// which GCC keeps on the x87: they follow the caller's x87 precision and
// rounding control, and the SIMD lanes follow the caller's MXCSR. Nothing
// here writes either control register.
#include <nrx.h>

#include <smmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "primitives/core/Access.h"
#include "primitives/core/ArgChecks.h"
#include "primitives/core/ScaleRule.h"
#include "primitives/core/StatsAccess.h"
#include "primitives/core/StatsSumKernels.h"

namespace {

using nrx::stats::addLow1;
using nrx::stats::addLow2;
using nrx::address;
using nrx::isAligned;
using nrx::stats::leadTo16;
using nrx::stats::ld4;
using nrx::stats::ldPair;
using nrx::loadElement;
using nrx::storeElement;

// The count is a multiple of 16 floats, so a vector that starts a chunk on a 16-byte boundary
// starts the next one there too. It is also even, so in interleaved complex data each full chunk
// ends on the component it began with. A change to it moves the points where single-precision
// lanes are folded, and with them the result bits.
constexpr int kFastSumChunk = 32768;
// A multiple of 16 floats, so the aligned path of stdDevChunk stays aligned from chunk to chunk.
// It also bounds how many elements the single-precision sums take in before they are folded into
// long double.
constexpr int kFastStdDevChunk = 1024;
// Must stay a multiple of 8, since sum16 and sumSquares16 count in steps of eight elements. At
// 65536 there are 8192 steps, so a 32-bit lane that grows by at most 2^16 per step reaches at most
// 2^29.
constexpr int kInt16Chunk = 65536;

// ---- Accurate float sum --------------------------------------------------
// Element j of block k goes to p[(j - k) mod 8]. The main loop runs eight
// blocks at a time so every index is a constant and the partial sums stay
// in registers.

template <int R, size_t... J>
NRX_ALWAYS_INLINE void accurBlock(long double (&p)[8], const float* x, std::index_sequence<J...>) {
  ((p[(static_cast<int>(J) - R) & 7] += static_cast<long double>(loadElement(x + J))), ...);
}

// R is the block's number within a round of eight. Each block shifts the targets down by one:
// block 0 puts element 0 in p[0], block 1 puts it in p[7] and element 1 in p[0]. The & 7 maps the
// negative index -1 to 7.
template <int R>
NRX_ALWAYS_INLINE void accurBlock(long double (&p)[8], const float* x) {
  accurBlock<R>(p, x, std::make_index_sequence<8>{});
}

// Blocks run in the order R = 0, 1, 2 and so on, because the comma fold evaluates left to right.
// After eight blocks the shift is back at zero, so the next round can use the same constants.
template <size_t... R>
NRX_ALWAYS_INLINE void accurEightBlocks(long double (&p)[8], const float* x, std::index_sequence<R...>) {
  (accurBlock<static_cast<int>(R)>(p, x + 8 * R), ...);
}

// With M = (number of full blocks) mod 8, q(i) = p[(i - M) mod 8]: the
// remainder goes to q(0), then the fixed tree.
template <int M>
NRX_ALWAYS_INLINE long double accurFinish(long double (&p)[8], const float* x, int rem) {
  // The shift by M continues the rotation where the full blocks left it. With 11 elements there is
  // one block, so M is 1 and q(0) is p[7]; elements 8, 9 and 10 are all added there, on top of
  // element 7.
  auto q = [&p](int i) -> long double& { return p[(i - M) & 7]; };
  for (int k = 0; k < rem; ++k) q(0) += static_cast<long double>(loadElement(x + k));
  // The grouping is part of the result: floating-point addition is not associative, so another
  // pairing of the same eight sums can round differently.
  return ((q(6) + q(2)) + (q(4) + q(0))) + ((q(7) + q(3)) + (q(5) + q(1)));
}

// Blocks 0 .. M-1 of the last, partial round of eight, then the finish.
template <int M>
NRX_ALWAYS_INLINE long double accurTail(long double (&p)[8], const float* x, int rem) {
  // For M = 0 the index sequence is empty and no block is added, so accurFinish sees the partial
  // sums as the main loop left them.
  accurEightBlocks(p, x, std::make_index_sequence<M>{});
  return accurFinish<M>(p, x + 8 * M, rem);
}

// Fewer than eight elements all go to q(0) = p[0]. The tree then adds only
// zeros that are +0 to it, which leaves it as it is under every rounding
// (it can be -0 only when rounding down, where -0 + +0 is -0), so the sum
// is the running sum from +0 alone, without the seven empty partial sums.
NRX_ALWAYS_INLINE long double accurShort(const float* x, int len) {
  long double s = 0.0L;
  // Elements are added in index order. With len of 0 or less the loop does not run and the result
  // is +0.
  for (int k = 0; k < len; ++k) s += static_cast<long double>(loadElement(x + k));
  return s;
}

// ---- Fast float sum core --------------------------------------------------

template <bool kAligned>
NRX_ALWAYS_INLINE const float* sumBlock(const float* x, int len, float* laneSums) {
  // Each register sums every fourth vector of the 16-element loop. Element i lands in lane i mod
  // 4, a property the tails below also keep, so lanes 0 and 2 hold even indexes and lanes 1 and 3
  // odd ones. Complex sums depend on this to separate their components.
  __m128 r0 = _mm_setzero_ps();
  __m128 r1 = _mm_setzero_ps();
  __m128 r2 = _mm_setzero_ps();
  __m128 r3 = _mm_setzero_ps();
  int n = len;
  for (; n >= 16; n -= 16, x += 16) {
    // One line ahead per step: 128 bytes on, the line after the next.
    if constexpr (kAligned) _mm_prefetch(reinterpret_cast<const char*>(x) + 128, _MM_HINT_T0);
    r0 = _mm_add_ps(r0, ld4<kAligned>(x));
    r1 = _mm_add_ps(r1, ld4<kAligned>(x + 4));
    r2 = _mm_add_ps(r2, ld4<kAligned>(x + 8));
    r3 = _mm_add_ps(r3, ld4<kAligned>(x + 12));
  }
  // The registers are joined as (r0 + r2) + (r1 + r3) before the tail is added. Adding the tail
  // first would give the same sum on paper but other rounding.
  r0 = _mm_add_ps(_mm_add_ps(r0, r2), _mm_add_ps(r1, r3));
  for (; n >= 4; n -= 4, x += 4) r0 = _mm_add_ps(r0, ld4<kAligned>(x));
  // Up to three elements are left. A pair goes to lanes 0 and 1, and a last single element, whose
  // index is then even, goes to lane 0, so the split by parity holds to the end.
  if (n >= 2) {
    r0 = addLow2(r0, ldPair(x));
    x += 2;
    n -= 2;
  }
  if (n == 1) {
    r0 = addLow1(r0, _mm_set_ss(loadElement(x)));
    x += 1;
  }
  const __m128 folded = _mm_add_ps(r0, _mm_movehl_ps(r0, r0));  // L0 + L2, L1 + L3
  // laneSums[0] is the sum of the even-indexed elements and laneSums[1] that of the odd-indexed
  // ones, counted from the start of this block. The returned pointer is just past the last element
  // used, which lets callers go on to the next chunk.
  laneSums[0] = _mm_cvtss_f32(folded);
  laneSums[1] = _mm_cvtss_f32(_mm_shuffle_ps(folded, folded, 1));
  return x;
}

// ---- Standard deviation helpers ---------------------------------------------

// The one-pass variance (n Q - S^2) / (n (n - 1)) in extended format; +0
// when its double rounding has the sign bit set, else the square root.
NRX_ALWAYS_INLINE long double stdDevExtended(long double s, long double q, int len) {
  // Needs len of at least 2, since n (n - 1) is zero for 1. For the values 1, 2, 3 the sums are s
  // = 6 and q = 14, so the numerator is 42 - 36 = 6, the divisor 3 * 2 = 6 and the variance 1.
  const long double n = static_cast<long double>(len);
  const long double nq = n * q;
  const long double nm1 = n - 1.0L;
  const long double d = n * nm1;
  const long double num = nq - s * s;
  const long double var = num / d;
  // Rounding can make n Q slightly smaller than S^2 when the elements are nearly equal, which
  // would put a negative number under the root. The test reads the sign bit rather than comparing
  // with zero, so -0 and a NaN with its sign bit set also give +0.
  if (std::signbit(static_cast<double>(var))) return 0.0L;
  return nrx::stats::x87Sqrt(var);
}

// Adds one chunk's sum and sum of squares to s and q. The lanes are single precision and start
// from zero for each chunk; only the folded totals enter the extended sums. With kAligned true, x
// has to be on a 16-byte boundary.
template <bool kAligned>
NRX_ALWAYS_INLINE void stdDevChunk(const float* x, int len, long double& s, long double& q) {
  __m128 vs = _mm_setzero_ps();
  __m128 vq = _mm_setzero_ps();
  int n = len;
  for (; n >= 16; n -= 16, x += 16) {
    const __m128 v1 = ld4<kAligned>(x);
    const __m128 v2 = ld4<kAligned>(x + 4);
    const __m128 v3 = ld4<kAligned>(x + 8);
    const __m128 v4 = ld4<kAligned>(x + 12);
    vs = _mm_add_ps(vs, v1);
    vs = _mm_add_ps(vs, v2);
    vs = _mm_add_ps(vs, v3);
    vs = _mm_add_ps(vs, v4);
    // The squares are added in pairs, v1 with v2 and v3 with v4, while the plain sums above take
    // the four vectors one by one. The two orders differ, and both affect the rounding.
    vq = _mm_add_ps(vq, _mm_add_ps(_mm_mul_ps(v2, v2), _mm_mul_ps(v1, v1)));
    vq = _mm_add_ps(vq, _mm_add_ps(_mm_mul_ps(v4, v4), _mm_mul_ps(v3, v3)));
  }
  for (; n >= 4; n -= 4, x += 4) {
    const __m128 v = ld4<kAligned>(x);
    vs = _mm_add_ps(vs, v);
    vq = _mm_add_ps(vq, _mm_mul_ps(v, v));
  }
  // The tail mirrors sumBlock: a pair in lanes 0 and 1, then a single element in lane 0, for the
  // sum and the squares alike.
  if (n >= 2) {
    const __m128 v = ldPair(x);
    vs = addLow2(vs, v);
    vq = addLow2(vq, _mm_mul_ps(v, v));
    x += 2;
    n -= 2;
  }
  if (n == 1) {
    const __m128 v = _mm_set_ss(loadElement(x));
    vs = addLow1(vs, v);
    vq = addLow1(vq, _mm_mul_ss(v, v));
  }
  // (L1 + L3) + (L0 + L2) in single precision.
  auto fold = [](__m128 v) {
    const __m128 pairs = _mm_add_ps(v, _mm_movehl_ps(v, v));
    return _mm_cvtss_f32(_mm_add_ss(_mm_shuffle_ps(pairs, pairs, 1), pairs));
  };
  // Each fold rounds to single precision before it is widened, so the extended sums receive float
  // values, not the exact lane totals.
  s += static_cast<long double>(fold(vs));
  q += static_cast<long double>(fold(vq));
}

// ---- 16-bit exact sums --------------------------------------------------------

NRX_ALWAYS_INLINE __m128i ldu128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// The four 32-bit lanes of v widened and added to the two 64-bit lanes of acc.
NRX_ALWAYS_INLINE __m128i addWidened(__m128i acc, __m128i v) {
  // The arithmetic shift gives 0 or -1 in each lane, which becomes the upper half of the 64-bit
  // value when interleaved. For -2 the halves are 0xFFFFFFFE and 0xFFFFFFFF, again -2 in 64 bits.
  const __m128i sign = _mm_srai_epi32(v, 31);
  acc = _mm_add_epi64(acc, _mm_unpacklo_epi32(v, sign));
  return _mm_add_epi64(acc, _mm_unpackhi_epi32(v, sign));
}

// The total is formed in 64-bit integers, so no rounding occurs here.
NRX_ALWAYS_INLINE int64_t lanesTotal(__m128i acc64) {
  return _mm_cvtsi128_si64(acc64) + _mm_extract_epi64(acc64, 1);
}

// Sums of the 16-bit lanes selected by the multiply-add weights w, exact.
NRX_ALWAYS_INLINE int64_t sum16(const int16_t* x, size_t n, __m128i w, int64_t* second = nullptr,
                               __m128i w2 = _mm_setzero_si128()) {
  __m128i acc = _mm_setzero_si128();
  __m128i acc2 = _mm_setzero_si128();
  size_t i = 0;
  while (n - i >= 8) {
    // 32-bit lanes take at most 2^16 per step: a chunk of 65536 elements stays far below 2^31.
    const size_t end = i + ((n - i) / 8 < static_cast<size_t>(kInt16Chunk / 8) ? (n - i) / 8 * 8 : kInt16Chunk);
    __m128i a = _mm_setzero_si128();
    __m128i b = _mm_setzero_si128();
    __m128i a2 = _mm_setzero_si128();
    __m128i b2 = _mm_setzero_si128();
    for (; i + 16 <= end; i += 16) {
      const __m128i v0 = ldu128(x + i);
      const __m128i v1 = ldu128(x + i + 8);
      // Multiply-add turns two neighbours into one 32-bit lane as x0 * w0 + x1 * w1. Weights 1, 1
      // add both; weights 1, 0 keep the even-indexed element and 0, 1 the odd-indexed one.
      a = _mm_add_epi32(a, _mm_madd_epi16(v0, w));
      b = _mm_add_epi32(b, _mm_madd_epi16(v1, w));
      if (second) {
        a2 = _mm_add_epi32(a2, _mm_madd_epi16(v0, w2));
        b2 = _mm_add_epi32(b2, _mm_madd_epi16(v1, w2));
      }
    }
    // The chunk length is a multiple of 8, so after the 16-element loop this runs once or not at
    // all. For 40 elements, two steps of 16 come first and this takes the last 8.
    for (; i < end; i += 8) {
      const __m128i v0 = ldu128(x + i);
      a = _mm_add_epi32(a, _mm_madd_epi16(v0, w));
      if (second) a2 = _mm_add_epi32(a2, _mm_madd_epi16(v0, w2));
    }
    // The 32-bit lanes are emptied into the 64-bit accumulators at the end of each chunk, before
    // they could overflow.
    acc = addWidened(acc, _mm_add_epi32(a, b));
    if (second) acc2 = addWidened(acc2, _mm_add_epi32(a2, b2));
  }
  int64_t total = lanesTotal(acc);
  int64_t total2 = lanesTotal(acc2);
  // The remaining elements use the first two weights by index parity. This agrees with the vector
  // loop only because the weights repeat every two lanes and i is a multiple of 8 when the tail
  // starts.
  const int16_t w0 = static_cast<int16_t>(_mm_extract_epi16(w, 0));
  const int16_t w1 = static_cast<int16_t>(_mm_extract_epi16(w, 1));
  const int16_t u0 = static_cast<int16_t>(_mm_extract_epi16(w2, 0));
  const int16_t u1 = static_cast<int16_t>(_mm_extract_epi16(w2, 1));
  for (; i < n; ++i) {
    const int64_t v = loadElement(x + i);
    total += v * ((i & 1) ? w1 : w0);
    total2 += v * ((i & 1) ? u1 : u0);
  }
  // Without a second output w2 defaults to zero, so total2 stays 0 and is dropped.
  if (second) *second = total2;
  return total;
}

// Exact sum of squares: pair sums of squares reach 2^31, so they are taken
// as unsigned and split into 16-bit halves that are summed apart.
NRX_ALWAYS_INLINE uint64_t sumSquares16(const int16_t* x, size_t n) {
  uint64_t total = 0;
  size_t i = 0;
  // The mask keeps the lower 16 bits of each pair sum; the logical shift in the loop takes the
  // upper 16.
  const __m128i low = _mm_set1_epi32(0xFFFF);
  while (n - i >= 8) {
    const size_t steps = (n - i) / 8 < static_cast<size_t>(kInt16Chunk / 8) ? (n - i) / 8 : kInt16Chunk / 8;
    const size_t end = i + steps * 8;
    __m128i hi = _mm_setzero_si128();
    __m128i lo = _mm_setzero_si128();
    for (; i < end; i += 8) {
      const __m128i v = ldu128(x + i);
      // Two elements of -32768 give 2 * 2^30 = 2^31, which as a signed lane would read as
      // negative. Split, it is 32768 in hi and 0 in lo, and 32768 * 65536 restores 2^31.
      const __m128i sq = _mm_madd_epi16(v, v);
      hi = _mm_add_epi32(hi, _mm_srli_epi32(sq, 16));
      lo = _mm_add_epi32(lo, _mm_and_si128(sq, low));
    }
    const __m128i zero = _mm_setzero_si128();
    // Both halves are non-negative, so they are widened with zeros instead of sign bits. Over one
    // chunk hi stays at or below 2^28 and lo below 2^29.
    __m128i h64 = _mm_add_epi64(_mm_unpacklo_epi32(hi, zero), _mm_unpackhi_epi32(hi, zero));
    __m128i l64 = _mm_add_epi64(_mm_unpacklo_epi32(lo, zero), _mm_unpackhi_epi32(lo, zero));
    total += static_cast<uint64_t>(lanesTotal(h64)) * 65536u + static_cast<uint64_t>(lanesTotal(l64));
  }
  for (; i < n; ++i) {
    const int64_t v = loadElement(x + i);
    total += static_cast<uint64_t>(v * v);
  }
  return total;
}

// 2^-scaleFactor by repeated halving or doubling, limited to 2^31 - 1 and
// converted under MXCSR.
NRX_ALWAYS_INLINE int32_t scaleSum(double v, int scaleFactor) {
  v = nrx::stats::scaleByFactor(v, scaleFactor);
  // The limit has to come before the conversion, as a larger value has no int32_t form. Only the
  // upper side is limited here; a value below -2^31 is passed to sseToInt32 unchanged.
  if (v > 2147483647.0) v = 2147483647.0;
  return nrx::stats::sseToInt32(v);
}

}  // namespace

extern "C" {

// ---- Kernels ----------------------------------------------------------------

long double ownnrxsSum_32f_Accur(const float* pSrc, int len) {
  if (len < 8) return accurShort(pSrc, len);
  long double p[8] = {0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L, 0.0L};
  const float* x = pSrc;
  const int blocks = len / 8;
  // Takes whole rounds of 64 elements. For len = 100 there are 12 blocks: one round here, then M =
  // 4 blocks in the tail, then 4 elements added to q(0), which is p[4].
  for (int b = blocks; b >= 8; b -= 8, x += 64) accurEightBlocks(p, x, std::make_index_sequence<8>{});
  const int rem = len % 8;
  // The block count is a run-time value but the rotation is a template argument, so the switch
  // picks the instance whose constants match. The default case is a count of 7.
  switch (blocks % 8) {
    case 0:
      return accurTail<0>(p, x, rem);
    case 1:
      return accurTail<1>(p, x, rem);
    case 2:
      return accurTail<2>(p, x, rem);
    case 3:
      return accurTail<3>(p, x, rem);
    case 4:
      return accurTail<4>(p, x, rem);
    case 5:
      return accurTail<5>(p, x, rem);
    case 6:
      return accurTail<6>(p, x, rem);
    default:
      return accurTail<7>(p, x, rem);
  }
}

// pSrc has to be 16-byte aligned here, as the block uses ld4<true>.
const float* ownsSumBlock_32f(const float* pSrc, int len, float* pLaneSums) {
  return sumBlock<true>(pSrc, len, pLaneSums);
}

// Same lanes and order as ownsSumBlock_32f, with ld4<false> and no prefetch.
const float* ownsSumBlockU_32f(const float* pSrc, int len, float* pLaneSums) {
  return sumBlock<false>(pSrc, len, pLaneSums);
}

// Single-precision lanes within a chunk, extended precision between chunks. The leading elements
// are added one by one until x reaches a 16-byte boundary, so the split into lanes, and possibly
// the last bits, depend on the address.
long double ownnrxsSum_32f_Fast(const float* pSrc, int len) {
  long double total = 0.0L;
  const float* x = pSrc;
  int n = len;
  // Only an address that is a multiple of 4 can reach a 16-byte boundary in whole floats.
  // Otherwise there is no lead and the unaligned block is used throughout.
  const bool elementAligned = isAligned(x, 4);
  if (elementAligned) {
    const int lead = leadTo16(x, 4) < n ? leadTo16(x, 4) : n;
    for (int k = 0; k < lead; ++k) total += static_cast<long double>(loadElement(x + k));
    x += lead;
    n -= lead;
  }
  // The body runs at least once. If the lead took the whole vector, the chunk is 0 and both lanes
  // are +0, which leaves the value of total as it is.
  do {
    const int chunk = n < kFastSumChunk ? n : kFastSumChunk;
    float lanes[2];
    x = elementAligned ? sumBlock<true>(x, chunk, lanes) : sumBlock<false>(x, chunk, lanes);
    total += static_cast<long double>(lanes[0]);
    total += static_cast<long double>(lanes[1]);
    n -= chunk;
  } while (n > 0);
  return total;
}

// Any hint other than nrxAlgorithmSpeed takes the accurate order.
double ownnrxsSum_32f(const float* pSrc, int len, nrxHintAlgorithm hint) {
  const long double total = hint == nrxAlgorithmSpeed ? ownnrxsSum_32f_Fast(pSrc, len) : ownnrxsSum_32f_Accur(pSrc, len);
  return static_cast<double>(total);
}

// Keeps four partial sums per component, with complex element k going to sum k mod 4. Unlike the
// real version, up to three remaining elements are added after the tree, not before it. The index
// is widened before doubling, as 2 * k can exceed int.
void ownnrxsSum_32fc_Accur(const nrx32fc* pSrc, int len, double* pDst) {
  const float* f = reinterpret_cast<const float*>(pSrc);
  long double re = 0.0L;
  long double im = 0.0L;
  int k = 0;
  if (len >= 4) {
    long double pr[4] = {0.0L, 0.0L, 0.0L, 0.0L};
    long double pi[4] = {0.0L, 0.0L, 0.0L, 0.0L};
    for (; len - k >= 4; k += 4) {
      const float* b = f + 2 * static_cast<size_t>(k);
      for (int j = 0; j < 4; ++j) {
        pr[j] += static_cast<long double>(loadElement(b + 2 * j));
        pi[j] += static_cast<long double>(loadElement(b + 2 * j + 1));
      }
    }
    re = (pr[3] + pr[1]) + (pr[2] + pr[0]);
    im = (pi[3] + pi[1]) + (pi[2] + pi[0]);
  }
  for (; k < len; ++k) {
    re += static_cast<long double>(loadElement(f + 2 * static_cast<size_t>(k)));
    im += static_cast<long double>(loadElement(f + 2 * static_cast<size_t>(k) + 1));
  }
  pDst[0] = static_cast<double>(re);
  pDst[1] = static_cast<double>(im);
}

// Treats the data as one vector of 2 * len floats, real and imaginary parts alternating, and lets
// the two lane sums of sumBlock separate them.
void ownnrxsSum_32fc_Fast(const nrx32fc* pSrc, int len, double* pDst) {
  const float* x = reinterpret_cast<const float*>(pSrc);
  long double total[2] = {0.0L, 0.0L};
  size_t n = 2 * static_cast<size_t>(len);
  int part = 0;  // the component of the next float
  const bool elementAligned = isAligned(x, 4);
  if (elementAligned) {
    const size_t lead = static_cast<size_t>(leadTo16(x, 4)) < n ? static_cast<size_t>(leadTo16(x, 4)) : n;
    // An odd lead leaves part at 1. If x is 12 bytes past a boundary, one real part is taken here
    // and the first chunk then begins with an imaginary part.
    for (size_t k = 0; k < lead; ++k, part ^= 1) total[part] += static_cast<long double>(loadElement(x + k));
    x += lead;
    n -= lead;
  }
  do {
    const int chunk = n < static_cast<size_t>(kFastSumChunk) ? static_cast<int>(n) : kFastSumChunk;
    float lanes[2];
    x = elementAligned ? sumBlock<true>(x, chunk, lanes) : sumBlock<false>(x, chunk, lanes);
    // lanes[0] belongs to the component that starts the chunk. part needs no update in this loop,
    // because only the last chunk can have an odd length.
    total[part] += static_cast<long double>(lanes[0]);
    total[part ^ 1] += static_cast<long double>(lanes[1]);
    n -= static_cast<size_t>(chunk);
  } while (n > 0);
  pDst[0] = static_cast<double>(total[0]);
  pDst[1] = static_cast<double>(total[1]);
}

void ownnrxsSum_32fc(const nrx32fc* pSrc, int len, double* pDst, nrxHintAlgorithm hint) {
  if (hint == nrxAlgorithmSpeed) {
    ownnrxsSum_32fc_Fast(pSrc, len, pDst);
  } else {
    ownnrxsSum_32fc_Accur(pSrc, len, pDst);
  }
}

// Reads the first element before len is tested when the address has bit 3 set, so len has to be at
// least 1.
double ownnrxsSum_64f(const double* pSrc, int len) {
  const double* x = pSrc;
  int n = len;
  __m128d r0 = _mm_setzero_pd();
  __m128d r1 = _mm_setzero_pd();
  __m128d r2 = _mm_setzero_pd();
  __m128d r3 = _mm_setzero_pd();
  // Takes one element alone to move an 8-byte aligned address to a 16-byte one. This swaps which
  // lane the later elements fall in, so equal data at another address can round differently.
  if (address(x) & 8) {
    r0 = _mm_set_sd(loadElement(x));
    ++x;
    --n;
  }
  for (; n >= 8; n -= 8, x += 8) {
    r0 = _mm_add_pd(r0, _mm_loadu_pd(x));
    r1 = _mm_add_pd(r1, _mm_loadu_pd(x + 2));
    r2 = _mm_add_pd(r2, _mm_loadu_pd(x + 4));
    r3 = _mm_add_pd(r3, _mm_loadu_pd(x + 6));
  }
  // Pairs r0 with r1 and r2 with r3, unlike the float block, which pairs r0 with r2. The tail
  // vectors are then added to the joined register one at a time.
  r0 = _mm_add_pd(_mm_add_pd(r0, r1), _mm_add_pd(r2, r3));
  if (n >= 4) {
    r0 = _mm_add_pd(r0, _mm_loadu_pd(x));
    r0 = _mm_add_pd(r0, _mm_loadu_pd(x + 2));
    x += 4;
    n -= 4;
  }
  if (n >= 2) {
    r0 = _mm_add_pd(r0, _mm_loadu_pd(x));
    x += 2;
    n -= 2;
  }
  if (n == 1) r0 = _mm_add_sd(r0, _mm_set_sd(loadElement(x)));
  // Adds the high lane to the low one for the final total.
  return _mm_cvtsd_f64(_mm_add_sd(_mm_unpackhi_pd(r0, r0), r0));
}

void ownnrxsSum_64fc(const nrx64fc* pSrc, int len, nrx64fc* pSum) {
  const double* d = reinterpret_cast<const double*>(pSrc);
  __m128d r0 = _mm_setzero_pd();
  // With the address 8 bytes past a 16-byte boundary the data are summed as
  // (imaginary, next real) pairs after the first real part.
  const bool exchanged = (address(d) & 8) != 0;
  size_t pairs = static_cast<size_t>(len);
  if (exchanged) {
    // Starts with the first real part in the high lane and nothing in the low one. For two
    // elements the low lane then collects im0 and im1 and the high lane re0 and re1. One pair
    // fewer remains, plus a single imaginary part at the end.
    r0 = _mm_set_pd(loadElement(d), 0.0);
    ++d;
    --pairs;
  }
  // After the step above this fails only for addresses that are not multiples of 8. Those skip the
  // four-register loop and are summed one pair at a time in r0, a different accumulation order.
  if (isAligned(d, 16)) {
    __m128d r1 = _mm_setzero_pd();
    __m128d r2 = _mm_setzero_pd();
    __m128d r3 = _mm_setzero_pd();
    for (; pairs >= 4; pairs -= 4, d += 8) {
      r0 = _mm_add_pd(r0, _mm_load_pd(d));
      r1 = _mm_add_pd(r1, _mm_load_pd(d + 2));
      r2 = _mm_add_pd(r2, _mm_load_pd(d + 4));
      r3 = _mm_add_pd(r3, _mm_load_pd(d + 6));
    }
    r0 = _mm_add_pd(_mm_add_pd(r0, r2), _mm_add_pd(r1, r3));
  }
  for (; pairs > 0; --pairs, d += 2) r0 = _mm_add_pd(r0, _mm_loadu_pd(d));
  // Adds the last imaginary part, which has no real partner, then swaps the lanes so that the real
  // sum is low again, as the store below expects.
  if (exchanged) {
    r0 = _mm_add_sd(r0, _mm_set_sd(loadElement(d)));
    r0 = _mm_shuffle_pd(r0, r0, 1);
  }
  double parts[2];
  _mm_storeu_pd(parts, r0);
  storeElement(&pSum->re, parts[0]);
  storeElement(&pSum->im, parts[1]);
}

// The conversion to double is exact: fewer than 2^31 elements of magnitude up to 2^15 stay below
// 2^46, well inside the 53 bits of a double.
double ownnrxsSum_16s64f(const int16_t* pSrc, int len) {
  return static_cast<double>(sum16(pSrc, static_cast<size_t>(len), _mm_set1_epi16(1)));
}

// Scales a sum that has already been formed: 1000 with scaleFactor 3 gives 125.
int32_t ownnrxsSum_16s32s_ASM(double sum, int scaleFactor) { return scaleSum(sum, scaleFactor); }

int32_t ownnrxsSum_16s32s_Sfs(const int16_t* pSrc, int len, int scaleFactor) {
  return ownnrxsSum_16s32s_ASM(ownnrxsSum_16s64f(pSrc, len), scaleFactor);
}

// One pass over 2 * len values gives both sums. The 32-bit constant 1 reads as the 16-bit weights
// 1, 0 and selects real parts; 0x10000 reads as 0, 1 and selects imaginary parts.
void ownnrxsSum_16sc64fc(const nrx16sc* pSrc, int len, double* pSum) {
  int64_t im = 0;
  const int64_t re = sum16(reinterpret_cast<const int16_t*>(pSrc), 2 * static_cast<size_t>(len),
                           _mm_set1_epi32(1), &im, _mm_set1_epi32(0x10000));
  pSum[0] = static_cast<double>(re);
  pSum[1] = static_cast<double>(im);
}

void ownnrxsSum_16sc32sc_ASM(double sumRe, double sumIm, nrx32sc* pSum, int scaleFactor) {
  const nrx32sc r = {scaleSum(sumRe, scaleFactor), scaleSum(sumIm, scaleFactor)};
  storeElement(pSum, r);
}

void ownnrxsSum_16sc32sc_Sfs(const nrx16sc* pSrc, int len, nrx32sc* pSum, int scaleFactor) {
  double sums[2];
  ownnrxsSum_16sc64fc(pSrc, len, sums);
  ownnrxsSum_16sc32sc_ASM(sums[0], sums[1], pSum, scaleFactor);
}

// Sums even-indexed and odd-indexed elements apart in extended format, joins the two halves, and
// only then adds the last one to three elements. Moving that tail before the join would change the
// rounding.
void ownnrxsStdDev_32f_Accur(const float* pSrc, int len, float* pStdDev) {
  long double sEven = 0.0L;
  long double sOdd = 0.0L;
  long double qEven = 0.0L;
  long double qOdd = 0.0L;
  const float* x = pSrc;
  int k = 0;
  for (; len - k >= 4; k += 4, x += 4) {
    const long double x0 = loadElement(x);
    const long double x1 = loadElement(x + 1);
    const long double x2 = loadElement(x + 2);
    const long double x3 = loadElement(x + 3);
    sEven += x0;
    sOdd += x1;
    sEven += x2;
    sOdd += x3;
    qEven += x0 * x0;
    qOdd += x1 * x1;
    qEven += x2 * x2;
    qOdd += x3 * x3;
  }
  long double s = sEven + sOdd;
  long double q = qEven + qOdd;
  for (; k < len; ++k, ++x) {
    const long double v = loadElement(x);
    s += v;
    q += v * v;
  }
  storeElement(pStdDev, static_cast<float>(stdDevExtended(s, q, len)));
}

void ownnrxsStdDev_32f_Fast(const float* pSrc, int len, float* pStdDev) {
  long double s = 0.0L;
  long double q = 0.0L;
  const float* x = pSrc;
  int n = len;
  const bool elementAligned = isAligned(x, 4);
  // Vectors of up to eight elements are handled wholly by the scalar loop in extended format,
  // which leaves n at 0 so that no chunk runs.
  const int lead = len <= 8 ? len : (elementAligned ? leadTo16(x, 4) : 0);
  for (int k = 0; k < lead; ++k, ++x) {
    const long double v = loadElement(x);
    s += v;
    q += v * v;
  }
  n -= lead;
  while (n > 0) {
    // Each pass hands over the running s and q, which stdDevChunk adds to, so the variance is
    // formed once from the totals of the whole vector.
    const int chunk = n < kFastStdDevChunk ? n : kFastStdDevChunk;
    if (elementAligned) {
      stdDevChunk<true>(x, chunk, s, q);
    } else {
      stdDevChunk<false>(x, chunk, s, q);
    }
    x += chunk;
    n -= chunk;
  }
  storeElement(pStdDev, static_cast<float>(stdDevExtended(s, q, len)));
}

void ownnrxsStdDev_32f(const float* pSrc, int len, float* pStdDev, nrxHintAlgorithm hint) {
  if (hint == nrxAlgorithmSpeed) {
    ownnrxsStdDev_32f_Fast(pSrc, len, pStdDev);
  } else {
    ownnrxsStdDev_32f_Accur(pSrc, len, pStdDev);
  }
}

// Works in double precision from start to end, without the extended helper. Requires len of at
// least 2, since the divisor n (n - 1) would otherwise be zero.
void ownnrxsStdDev_64f(const double* pSrc, int len, double* pStdDev) {
  const double* x = pSrc;
  int n = len;
  __m128d sa = _mm_setzero_pd();
  __m128d sb = _mm_setzero_pd();
  __m128d qa = _mm_setzero_pd();
  __m128d qb = _mm_setzero_pd();
  if (address(x) & 8) {
    const __m128d v = _mm_set_sd(loadElement(x));
    sa = v;
    qa = _mm_mul_sd(v, v);
    ++x;
    --n;
  }
  for (; n >= 8; n -= 8, x += 8) {
    const __m128d e01 = _mm_loadu_pd(x);
    const __m128d e23 = _mm_loadu_pd(x + 2);
    const __m128d e45 = _mm_loadu_pd(x + 4);
    const __m128d e67 = _mm_loadu_pd(x + 6);
    sa = _mm_add_pd(sa, e01);
    sb = _mm_add_pd(sb, e23);
    sa = _mm_add_pd(sa, e45);
    sb = _mm_add_pd(sb, e67);
    // Sums and squares are distributed differently: sa takes e01 and e45, whereas qa takes the
    // squares of e01 and e23. The four-element tail below puts the squares of e23 in qb instead.
    // Each pattern is part of the rounding order.
    qa = _mm_add_pd(qa, _mm_add_pd(_mm_mul_pd(e01, e01), _mm_mul_pd(e23, e23)));
    qb = _mm_add_pd(qb, _mm_add_pd(_mm_mul_pd(e45, e45), _mm_mul_pd(e67, e67)));
  }
  if (n >= 4) {
    const __m128d e01 = _mm_loadu_pd(x);
    const __m128d e23 = _mm_loadu_pd(x + 2);
    sa = _mm_add_pd(sa, e01);
    sb = _mm_add_pd(sb, e23);
    qa = _mm_add_pd(qa, _mm_mul_pd(e01, e01));
    qb = _mm_add_pd(qb, _mm_mul_pd(e23, e23));
    x += 4;
    n -= 4;
  }
  if (n >= 2) {
    const __m128d e01 = _mm_loadu_pd(x);
    sa = _mm_add_pd(sa, e01);
    qa = _mm_add_pd(qa, _mm_mul_pd(e01, e01));
    x += 2;
    n -= 2;
  }
  if (n == 1) {
    const __m128d e = _mm_set_sd(loadElement(x));
    sa = _mm_add_sd(sa, e);
    qa = _mm_add_sd(qa, _mm_mul_sd(e, e));
  }
  const __m128d st = _mm_add_pd(sa, sb);
  const __m128d qt = _mm_add_pd(qa, qb);
  const __m128d s = _mm_add_sd(st, _mm_unpackhi_pd(st, st));
  const __m128d q = _mm_add_sd(qt, _mm_unpackhi_pd(qt, qt));
  const __m128d n64 = _mm_set_sd(static_cast<double>(len));
  const __m128d one = _mm_set_sd(1.0);
  // maxsd gives its second operand for a NaN, so a NaN numerator becomes +0.
  const __m128d num = _mm_max_sd(_mm_sub_sd(_mm_mul_sd(n64, q), _mm_mul_sd(s, s)), _mm_setzero_pd());
  const __m128d var = _mm_div_sd(num, _mm_mul_sd(n64, _mm_sub_sd(n64, one)));
  storeElement(pStdDev, _mm_cvtsd_f64(_mm_sqrt_sd(var, var)));
}

void ownnrxsStdDev_16s32s_Sfs(const int16_t* pSrc, int len, int32_t* pStdDev, int scaleFactor) {
  const size_t n = static_cast<size_t>(len);
  const int64_t s = sum16(pSrc, n, _mm_set1_epi16(1));
  // The sum of squares stays at or below 2^61, so it fits uint64_t and the 64-bit significand of
  // the extended format; rounding begins only in stdDevExtended.
  const uint64_t q = sumSquares16(pSrc, n);
  long double v = stdDevExtended(static_cast<long double>(s), static_cast<long double>(q), len);
  v = nrx::stats::scaleByFactor(v, scaleFactor);
  // No lower limit is needed because a standard deviation is not negative. Values at or above the
  // limit, and a NaN, for which the comparison is false, store 2147483647.
  storeElement(pStdDev, v < 2147483647.0L ? nrx::stats::x87StoreInt32(v) : INT32_C(2147483647));
}

// ---- Public functions ---------------------------------------------------------

nrxStatus nrxsSum_32f(const float* pSrc, int len, float* pSum, nrxHintAlgorithm hint) {
  // A non-zero status ends the call before anything is stored; nrxStatusOk has to be zero for this
  // form of test to work.
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSum)) return st;
  // Short vectors stay out of the kernel calls: the psychoacoustic model
  // sums hundreds of partitions of a few lines per frame.
  const double total = hint != nrxAlgorithmSpeed && len < 8 ? static_cast<double>(accurShort(pSrc, len))
                                                             : ownnrxsSum_32f(pSrc, len, hint);
  // The total is rounded twice, from extended to double and then to float. Going straight to float
  // could change the last bit.
  storeElement(pSum, static_cast<float>(total));
  return nrxStatusOk;
}

nrxStatus nrxsSum_64f(const double* pSrc, int len, double* pSum) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSum)) return st;
  storeElement(pSum, ownnrxsSum_64f(pSrc, len));
  return nrxStatusOk;
}

nrxStatus nrxsSum_32fc(const nrx32fc* pSrc, int len, nrx32fc* pSum, nrxHintAlgorithm hint) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSum)) return st;
  double sums[2];
  ownnrxsSum_32fc(pSrc, len, sums, hint);
  const nrx32fc r = {static_cast<float>(sums[0]), static_cast<float>(sums[1])};
  storeElement(pSum, r);
  return nrxStatusOk;
}

nrxStatus nrxsSum_64fc(const nrx64fc* pSrc, int len, nrx64fc* pSum) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSum)) return st;
  ownnrxsSum_64fc(pSrc, len, pSum);
  return nrxStatusOk;
}

nrxStatus nrxsSum_16s32s_Sfs(const int16_t* pSrc, int len, int32_t* pSum, int scaleFactor) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSum)) return st;
  storeElement(pSum, ownnrxsSum_16s32s_Sfs(pSrc, len, scaleFactor));
  return nrxStatusOk;
}

nrxStatus nrxsSum_16s_Sfs(const int16_t* pSrc, int len, int16_t* pSum, int scaleFactor) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSum)) return st;
  int32_t wide = 0;
  // The status is not used, as the same arguments were checked just above and wide is a valid
  // target.
  nrxsSum_16s32s_Sfs(pSrc, len, &wide, scaleFactor);
  // Scaling comes first and saturation second: a sum of 100000 gives 32767 with scaleFactor 0 but
  // 25000 with scaleFactor 2.
  storeElement(pSum, nrx::saturate<int16_t>(wide));
  return nrxStatusOk;
}

nrxStatus nrxsSum_16sc32sc_Sfs(const nrx16sc* pSrc, int len, nrx32sc* pSum, int scaleFactor) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSum)) return st;
  ownnrxsSum_16sc32sc_Sfs(pSrc, len, pSum, scaleFactor);
  return nrxStatusOk;
}

nrxStatus nrxsSum_16sc_Sfs(const nrx16sc* pSrc, int len, nrx16sc* pSum, int scaleFactor) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pSum)) return st;
  nrx32sc wide = {0, 0};
  nrxsSum_16sc32sc_Sfs(pSrc, len, &wide, scaleFactor);
  const nrx16sc r = {nrx::saturate<int16_t>(wide.re), nrx::saturate<int16_t>(wide.im)};
  storeElement(pSum, r);
  return nrxStatusOk;
}

nrxStatus nrxsStdDev_32f(const float* pSrc, int len, float* pStdDev, nrxHintAlgorithm hint) {
  if (nrxStatus st = nrx::checkPointers(pSrc, pStdDev)) return st;
  // Two elements are the minimum here, unlike for the sums, because the variance divides by n - 1.
  if (nrxStatus st = nrx::checkLength(len, 2)) return st;
  ownnrxsStdDev_32f(pSrc, len, pStdDev, hint);
  return nrxStatusOk;
}

nrxStatus nrxsStdDev_64f(const double* pSrc, int len, double* pStdDev) {
  if (nrxStatus st = nrx::checkPointers(pSrc, pStdDev)) return st;
  if (nrxStatus st = nrx::checkLength(len, 2)) return st;
  ownnrxsStdDev_64f(pSrc, len, pStdDev);
  return nrxStatusOk;
}

nrxStatus nrxsStdDev_16s32s_Sfs(const int16_t* pSrc, int len, int32_t* pStdDev, int scaleFactor) {
  if (nrxStatus st = nrx::checkPointers(pSrc, pStdDev)) return st;
  if (nrxStatus st = nrx::checkLength(len, 2)) return st;
  ownnrxsStdDev_16s32s_Sfs(pSrc, len, pStdDev, scaleFactor);
  return nrxStatusOk;
}

nrxStatus nrxsStdDev_16s_Sfs(const int16_t* pSrc, int len, int16_t* pStdDev, int scaleFactor) {
  if (nrxStatus st = nrx::checkPointers(pSrc, pStdDev)) return st;
  if (nrxStatus st = nrx::checkLength(len, 2)) return st;
  int32_t wide = 0;
  ownnrxsStdDev_16s32s_Sfs(pSrc, len, &wide, scaleFactor);
  // Only the upper side is limited, since wide is not negative: 40000 becomes 32767.
  storeElement(pStdDev, static_cast<int16_t>(wide < 32767 ? wide : 32767));
  return nrxStatusOk;
}

}  // extern "C"
