// Escape coding of pairs of quantised values: the AAC escape codebook and
// the MP3 big-value tables with linbits, each as an encoder and a counter
// over a pair table's encoder context.
#include <nrx.h>
#include <smmintrin.h>

#include <cstdint>
#include <cstring>

#include "primitives/audio/VlcContext.h"
#include "primitives/audio/VlcTables.h"
#include "primitives/core/Access.h"
#include "primitives/core/ArgChecks.h"

namespace nrx::vlc {

namespace {

// The largest magnitude an AAC escape sequence can carry; larger ones are
// coded as it, by the encoder and the counter alike.
constexpr uint32_t kAacMaxEscape = 8191;

int32_t clip(int32_t v, int32_t limit) { return v < -limit ? -limit : (v > limit ? limit : v); }
uint32_t magnitude(int32_t v) { return static_cast<uint32_t>(v < 0 ? -v : v); }

// The AAC escape sequence of a magnitude of 16 or more: N one-bits, a zero,
// the low N + 4 bits, where 12 - N is read from the escape length table.
struct Escape {
  uint32_t bits;
  int length;
};

NRX_ALWAYS_INLINE Escape aacEscape(uint32_t m) {
  m = m > kAacMaxEscape ? kAacMaxEscape : m;
  const int n = 12 - kEscapeLength.v[511 - (m >> 4)];
  return {(kMask.v[n] << (n + 5)) | (m & kMask.v[n + 4]), 2 * n + 5};
}

// The escape bits of one component, 0 below 16, without a branch.
uint32_t aacEscapeLength(uint32_t m) {
  m = m > kAacMaxEscape ? kAacMaxEscape : m;
  const uint32_t bits = 29u - 2u * kEscapeLength.v[511 - (m >> 4)];
  return m >= 16 ? bits : 0;
}

// What distinguishes the two codings when pairs are counted.
struct AacRule {
  static constexpr int32_t kLimit = 16;
  static constexpr int kShift = 6;
  uint32_t extraBits(int32_t x, int32_t y) const {
    return aacEscapeLength(magnitude(x)) + aacEscapeLength(magnitude(y));
  }
  // Every record can carry its escapes.
  bool carries(int32_t, int32_t, uint64_t) const { return true; }
};

struct Mp3Rule {
  static constexpr int32_t kLimit = 15;
  static constexpr int kShift = 5;
  uint32_t linbits;
  uint32_t extraBits(int32_t x, int32_t y) const {
    return linbits * ((magnitude(x) >= 15 ? 1u : 0u) + (magnitude(y) >= 15 ? 1u : 0u));
  }
  // The linbits fields go before the sign bits, so a record with an escape
  // must be at least as long as its sign bits.
  bool carries(int32_t x, int32_t y, uint64_t length) const {
    if (magnitude(x) < 15 && magnitude(y) < 15) return true;
    return length >= static_cast<uint64_t>((x != 0) + (y != 0));
  }
};

template <typename Rule>
int32_t pairValue(int32_t x, int32_t y) {
  return clip(x, Rule::kLimit) * (1 << Rule::kShift) + clip(y, Rule::kLimit) + Rule::kLimit;
}

// The bits of floor(n / 2) pairs into *count; false when a clipped pair is
// not listed (or its record cannot carry its escapes), before the caller
// writes anything.
template <typename Rule>
bool countPairs(const int16_t* src, int pairs, const CodeTable& t, const Rule& rule, uint32_t* count) {
  constexpr int32_t kLowest = -Rule::kLimit * (1 << Rule::kShift);
  constexpr int32_t kHighest = Rule::kLimit * (1 << Rule::kShift) + 2 * Rule::kLimit;
  int32_t lo;
  int32_t hi;
  t.valueSpan(kLowest, kHighest, &lo, &hi);
  if (lo > hi) return false;
  const ByValue length = lengthsByValue(t);
  uint32_t total = 0;
  uint32_t outside = 0;
  uint64_t lengthBits = 0;
  bool carried = true;
  for (int j = 0; j < pairs; ++j) {
    const int32_t x = src[2 * j];
    const int32_t y = src[2 * j + 1];
    int32_t v = pairValue<Rule>(x, y);
    outside |= static_cast<uint32_t>(v - lo) > static_cast<uint32_t>(hi - lo) ? 1u : 0u;
    // Clamped, so the table is never read outside its span.
    v = v < lo ? lo : (v > hi ? hi : v);
    const uint64_t len = length(v);
    lengthBits |= len;
    carried = carried && rule.carries(x, y, len);
    total += static_cast<uint32_t>(len) + rule.extraBits(x, y);
  }
  // Listed lengths are 0 to 31: only an unlisted value's -1 sets bit 31.
  if (outside != 0 || (lengthBits >> 31) != 0 || !carried) return false;
  *count = total;
  return true;
}

// What a scan of AAC pairs finds out: whether every clipped pair value lies
// in the table's span, also whether every one is listed, also the bits.
enum class Scan { kSpan, kListed, kCount };

// The AAC pairs four at a time: the clipped pair values and their range by
// pmaddwd, the lengths gathered, and the escape bits, whose floor(log2 m)
// is the exponent of m as a float. The tail goes through the scalar rule
// above.
template <Scan kScan>
bool scanAacPairs(const int16_t* src, int pairs, const CodeTable& t, uint32_t* count) {
  int32_t lo;
  int32_t hi;
  t.valueSpan(-1024, 1056, &lo, &hi);
  if (lo > hi) return false;
  const ByValue length = lengthsByValue(t);
  // pmaddwd of (x', y') with (64, 1) gives the pair value less 16.
  const __m128i weights = _mm_set1_epi32(0x00010040);
  const __m128i low = _mm_set1_epi16(-16);
  const __m128i high = _mm_set1_epi16(16);
  const __m128i vlo = _mm_set1_epi32(lo - 16);
  const __m128i vhi = _mm_set1_epi32(hi - 16);
  const __m128i sixteen = _mm_set1_epi32(16);
  const __m128i largest = _mm_set1_epi16(static_cast<int16_t>(kAacMaxEscape));
  const __m128i fifteen = _mm_set1_epi16(15);
  const __m128i minusOne = _mm_set1_epi16(-1);
  __m128i outside = _mm_setzero_si128();
  __m128i exponents = _mm_setzero_si128();  // biased exponents of the escaped magnitudes
  __m128i escaped = _mm_setzero_si128();    // their number
  uint64_t lengthSum = 0;
  uint64_t lengthBits = 0;
  int j = 0;
  for (; j + 4 <= pairs; j += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * j));
    __m128i v = _mm_madd_epi16(_mm_min_epi16(_mm_max_epi16(a, low), high), weights);
    outside = _mm_or_si128(outside, _mm_or_si128(_mm_cmpgt_epi32(vlo, v), _mm_cmpgt_epi32(v, vhi)));
    if (kScan == Scan::kSpan) continue;
    // Clamped, so the table is never read outside its span.
    v = _mm_add_epi32(_mm_min_epi32(_mm_max_epi32(v, vlo), vhi), sixteen);
    const uint64_t v01 = static_cast<uint64_t>(_mm_cvtsi128_si64(v));
    const uint64_t v23 = static_cast<uint64_t>(_mm_extract_epi64(v, 1));
    const uint64_t l0 = length(static_cast<int32_t>(v01));
    const uint64_t l1 = length(static_cast<int32_t>(v01 >> 32));
    const uint64_t l2 = length(static_cast<int32_t>(v23));
    const uint64_t l3 = length(static_cast<int32_t>(v23 >> 32));
    lengthSum += (l0 + l1) + (l2 + l3);
    lengthBits |= (l0 | l1) | (l2 | l3);
    if (kScan == Scan::kCount) {
      // Unsigned, so that -32768 clips too.
      const __m128i m = _mm_min_epu16(_mm_abs_epi16(a), largest);
      const __m128i esc = _mm_cmpgt_epi16(m, fifteen);
      const __m128i me = _mm_and_si128(m, esc);
      const __m128i mlo = _mm_unpacklo_epi16(me, _mm_setzero_si128());
      const __m128i mhi = _mm_unpackhi_epi16(me, _mm_setzero_si128());
      const __m128i elo = _mm_srli_epi32(_mm_castps_si128(_mm_cvtepi32_ps(mlo)), 23);
      const __m128i ehi = _mm_srli_epi32(_mm_castps_si128(_mm_cvtepi32_ps(mhi)), 23);
      exponents = _mm_add_epi32(exponents, _mm_add_epi32(elo, ehi));
      escaped = _mm_add_epi32(escaped, _mm_madd_epi16(esc, minusOne));
    }
  }
  uint32_t tail = 0;
  if (j < pairs && !countPairs(src + 2 * j, pairs - j, t, AacRule{}, &tail)) return false;
  if (_mm_movemask_epi8(outside) != 0 || (lengthBits >> 31) != 0) return false;
  if (kScan == Scan::kCount) {
    // Each escape takes 2 floor(log2 m) - 3 = 2 E - 257 bits, E the biased
    // exponent.
    __m128i sum = _mm_sub_epi32(_mm_slli_epi32(exponents, 1), _mm_mullo_epi32(escaped, _mm_set1_epi32(257)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(1, 0, 3, 2)));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, _MM_SHUFFLE(2, 3, 0, 1)));
    *count = static_cast<uint32_t>(lengthSum) + static_cast<uint32_t>(_mm_cvtsi128_si32(sum)) + tail;
  }
  return true;
}

// Appends bits most significant first, keeping the current word in a
// register. The start word's bytes are written one by one from the start
// byte, then whole aligned big-endian words, and at the end only the bytes
// that hold written bits, the last merged with its old low bits: no bit
// before the start or after the final position changes.
class BitWriter {
 public:
  BitWriter(uint8_t* p, int bitOffset)
      : mOut(p),
        mAcc(bitOffset == 0 ? 0 : p[0] >> (8 - bitOffset)),
        mBits(bitOffset),
        mLimit(8 * (4 - static_cast<int>(nrx::misalignment(p, 4)))) {}

  // len 0 to 31, bits no wider than len.
  void put(uint32_t bits, int len) {
    mAcc = (mAcc << len) | bits;
    mBits += len;
    if (mBits >= mLimit) flush();
  }

  // Writes the bytes that hold pending bits, the last merged with its old
  // low bits unless kMerge is false (a stage whose byte the caller merges).
  template <bool kMerge = true>
  void finish(uint8_t** ppDst, int* pBitOffset) {
    const int whole = mBits / 8;
    const int rest = mBits % 8;
    for (int b = 0; b < whole; ++b) mOut[b] = static_cast<uint8_t>(mAcc >> (mBits - 8 * (b + 1)));
    if (rest != 0) {
      const uint32_t head = static_cast<uint32_t>(mAcc & kMask.v[rest]) << (8 - rest);
      mOut[whole] = static_cast<uint8_t>(kMerge ? head | (mOut[whole] & kMask.v[8 - rest]) : head);
    }
    *ppDst = mOut + whole;
    *pBitOffset = rest;
  }

 private:
  void flush() {
    mBits -= mLimit;
    const uint32_t word = static_cast<uint32_t>(mAcc >> mBits);
    if (mLimit == 32) {
      storeBe32(mOut, word);
      mOut += 4;
      return;
    }
    const int bytes = mLimit / 8;
    for (int b = 0; b < bytes; ++b) mOut[b] = static_cast<uint8_t>(word >> (8 * (bytes - 1 - b)));
    mOut += bytes;
    mLimit = 32;
  }

  uint8_t* mOut;
  uint64_t mAcc;
  int mBits;   // pending bits, right-aligned in mAcc
  int mLimit;  // bits up to the end of the current word
};

enum Side { kLow, kMid, kHigh };

constexpr int sideOf(int32_t v) { return v <= -16 ? kLow : (v >= 16 ? kHigh : kMid); }

// One of the nine paths of a pair: each component clipped low, kept, or
// clipped high with its escape appended. With kMayBeUnlisted the record's
// length is noted in *lengths, and a pair the table does not list takes
// 31 bits of the code of the table's smallest value instead, as its own
// code entry may lie past the code table; the caller then discards the
// result.
template <int SX, int SY, bool kMayBeUnlisted>
void aacPair(BitWriter& out, const ByValue& length, const ByValue& code, int32_t smallest, int32_t x, int32_t y,
             uint32_t* lengths) {
  const int32_t xc = SX == kLow ? -16 : (SX == kHigh ? 16 : x);
  const int32_t yc = SY == kLow ? -16 : (SY == kHigh ? 16 : y);
  int32_t v = 64 * xc + yc + 16;
  uint32_t len = static_cast<uint32_t>(length(v));
  if (kMayBeUnlisted) {
    *lengths |= len;
    if (__builtin_expect((len >> 31) != 0, 0)) {
      v = smallest;
      len = 31;
    }
  }
  out.put(static_cast<uint32_t>(code(v)), static_cast<int>(len));
  if (SX != kMid) {
    const Escape e = aacEscape(magnitude(x));
    out.put(e.bits, e.length);
  }
  if (SY != kMid) {
    const Escape e = aacEscape(magnitude(y));
    out.put(e.bits, e.length);
  }
}

// The pairs in order, each through its path; returns the record lengths
// ORed when kMayBeUnlisted.
template <bool kMayBeUnlisted>
uint32_t encodeAac(const int16_t* src, int pairs, BitWriter& out, const CodeTable& t) {
  const ByValue length = lengthsByValue(t);
  const ByValue code = codesByValue(t);
  const int32_t smallest = t.smallest();
  uint32_t lengths = 0;
  for (int j = 0; j < pairs; ++j) {
    const int32_t x = src[2 * j];
    const int32_t y = src[2 * j + 1];
    constexpr bool kU = kMayBeUnlisted;
    // Most pairs have no escape: one test of both components first, the
    // other eight paths after it.
    if (__builtin_expect((static_cast<uint32_t>(x + 15) < 31u) & (static_cast<uint32_t>(y + 15) < 31u), 1)) {
      aacPair<kMid, kMid, kU>(out, length, code, smallest, x, y, &lengths);
      continue;
    }
    switch (3 * sideOf(x) + sideOf(y)) {
      case 3 * kLow + kLow: aacPair<kLow, kLow, kU>(out, length, code, smallest, x, y, &lengths); break;
      case 3 * kLow + kMid: aacPair<kLow, kMid, kU>(out, length, code, smallest, x, y, &lengths); break;
      case 3 * kLow + kHigh: aacPair<kLow, kHigh, kU>(out, length, code, smallest, x, y, &lengths); break;
      case 3 * kMid + kLow: aacPair<kMid, kLow, kU>(out, length, code, smallest, x, y, &lengths); break;
      case 3 * kMid + kHigh: aacPair<kMid, kHigh, kU>(out, length, code, smallest, x, y, &lengths); break;
      case 3 * kHigh + kLow: aacPair<kHigh, kLow, kU>(out, length, code, smallest, x, y, &lengths); break;
      case 3 * kHigh + kMid: aacPair<kHigh, kMid, kU>(out, length, code, smallest, x, y, &lengths); break;
      default: aacPair<kHigh, kHigh, kU>(out, length, code, smallest, x, y, &lengths); break;
    }
  }
  return lengths;
}

// Sections up to this many pairs are coded into a buffer on the stack and
// copied out once every pair proved listed, which saves the pass that
// looks up each record's length before the writing; longer ones take it.
constexpr int kStagedPairs = 512;
constexpr size_t kStageBytes = 4 + (7 + kStagedPairs * (31 + 2 * 21) + 7) / 8;

nrxStatus encodeAacBlock(const int16_t* src, int pairs, uint8_t** ppDst, int* pBitOffset, const CodeTable& t) {
  uint32_t unused;
  if (pairs > kStagedPairs) {
    if (!scanAacPairs<Scan::kListed>(src, pairs, t, &unused)) return nrxStatusBadVlcTable;
    BitWriter out(*ppDst, *pBitOffset);
    encodeAac<false>(src, pairs, out, t);
    out.finish(ppDst, pBitOffset);
    return nrxStatusOk;
  }
  if (!scanAacPairs<Scan::kSpan>(src, pairs, t, &unused)) return nrxStatusBadVlcTable;
  uint8_t* p = *ppDst;
  // The stage starts at the same place in its word, with the start byte's
  // bits, so it is written exactly as the destination would be.
  alignas(16) uint8_t stage[kStageBytes];
  uint8_t* s = stage + nrx::misalignment(p, 4);
  s[0] = p[0];
  BitWriter out(s, *pBitOffset);
  const uint32_t lengths = encodeAac<true>(src, pairs, out, t);
  uint8_t* end;
  int rest;
  out.finish<false>(&end, &rest);
  if ((lengths >> 31) != 0) return nrxStatusBadVlcTable;
  const size_t whole = static_cast<size_t>(end - s);
  std::memcpy(p, s, whole);
  if (rest != 0) p[whole] = static_cast<uint8_t>((s[whole] & ~kMask.v[8 - rest]) | (p[whole] & kMask.v[8 - rest]));
  *ppDst = p + whole;
  *pBitOffset = rest;
  return nrxStatusOk;
}

// The linbits field of an escaped magnitude; one that does not fit is
// written as the field's largest value.
uint32_t linbitsField(uint32_t m, uint32_t linbits) {
  const uint32_t field = m - 15;
  return field > kMask.v[linbits] ? kMask.v[linbits] : field;
}

void encodeMp3(const int16_t* src, int pairs, uint32_t linbits, BitWriter& out, const CodeTable& t) {
  const ByValue length = lengthsByValue(t);
  const ByValue code = codesByValue(t);
  const int lin = static_cast<int>(linbits);
  for (int j = 0; j < pairs; ++j) {
    const int32_t x = src[2 * j];
    const int32_t y = src[2 * j + 1];
    const int32_t v = pairValue<Mp3Rule>(x, y);
    const uint32_t c = static_cast<uint32_t>(code(v));
    const int len = static_cast<int>(length(v));
    const uint32_t mx = magnitude(x);
    const uint32_t my = magnitude(y);
    if (mx < 15 && my < 15) {
      out.put(c, len);
      continue;
    }
    // The record's code with each linbits field before its sign bit.
    const int sx = x != 0;
    const int sy = y != 0;
    out.put(c >> (sx + sy), len - sx - sy);
    if (mx >= 15) out.put(linbitsField(mx, linbits), lin);
    if (sx) out.put((c >> sy) & 1, 1);
    if (my >= 15) out.put(linbitsField(my, linbits), lin);
    if (sy) out.put(c & 1, 1);
  }
}

nrxStatus checkEncoderContext(const nrxsVLCEncodeContext_32s* ctx) {
  return checkObjectId(encodeHeader(ctx)->id, kEncodeId);
}

}  // namespace

}  // namespace nrx::vlc

using nrx::vlc::AacRule;
using nrx::vlc::BitWriter;
using nrx::vlc::CodeTable;
using nrx::vlc::Mp3Rule;
using nrx::vlc::encodeHeader;

extern "C" {

nrxStatus nrxsVLCEncodeEscBlock_AAC_16s1u(const int16_t* pSrc, int srcLen, uint8_t** ppDst, int* pDstBitOffset,
                                          const nrxsVLCEncodeContext_32s* pContext) {
  if (nrxStatus st = nrx::checkPointers(pSrc, ppDst, pDstBitOffset, pContext)) return st;
  if (nrxStatus st = nrx::vlc::checkBitOffset(*pDstBitOffset)) return st;
  if (nrxStatus st = nrx::vlc::checkEncoderContext(pContext)) return st;
  const int pairs = srcLen / 2;
  if (pairs < 1) return nrxStatusOk;
  return nrx::vlc::encodeAacBlock(pSrc, pairs, ppDst, pDstBitOffset, CodeTable(*encodeHeader(pContext)));
}

nrxStatus nrxsVLCEncodeEscBlock_MP3_16s1u(const int16_t* pSrc, int srcLen, int linbits, uint8_t** ppDst,
                                          int* pDstBitOffset, const nrxsVLCEncodeContext_32s* pContext) {
  if (nrxStatus st = nrx::checkPointers(pSrc, ppDst, pDstBitOffset, pContext)) return st;
  if (nrxStatus st = nrx::vlc::checkBitOffset(*pDstBitOffset)) return st;
  if (nrxStatus st = nrx::vlc::checkEncoderContext(pContext)) return st;
  if (nrxStatus st = nrx::vlc::checkLinbits(linbits)) return st;
  const int pairs = srcLen / 2;
  if (pairs < 1) return nrxStatusOk;
  const CodeTable table(*encodeHeader(pContext));
  const Mp3Rule rule{static_cast<uint32_t>(linbits)};
  uint32_t bits;
  if (!nrx::vlc::countPairs(pSrc, pairs, table, rule, &bits)) return nrxStatusBadVlcTable;
  BitWriter out(*ppDst, *pDstBitOffset);
  nrx::vlc::encodeMp3(pSrc, pairs, rule.linbits, out, table);
  out.finish(ppDst, pDstBitOffset);
  return nrxStatusOk;
}

nrxStatus nrxsVLCCountEscBits_AAC_16s32s(const int16_t* pSrc, int srcLen, int* pCountBits,
                                         const nrxsVLCEncodeContext_32s* pContext) {
  if (nrxStatus st = nrx::checkPointers(pSrc, pCountBits, pContext)) return st;
  if (nrxStatus st = nrx::vlc::checkEncoderContext(pContext)) return st;
  const int pairs = srcLen / 2;
  uint32_t bits = 0;
  if (pairs >= 1 && !nrx::vlc::scanAacPairs<nrx::vlc::Scan::kCount>(pSrc, pairs, CodeTable(*encodeHeader(pContext)), &bits)) {
    return nrxStatusBadVlcTable;
  }
  *pCountBits = static_cast<int>(bits);
  return nrxStatusOk;
}

nrxStatus nrxsVLCCountEscBits_MP3_16s32s(const int16_t* pSrc, int srcLen, int linbits, int* pCountBits,
                                         const nrxsVLCEncodeContext_32s* pContext) {
  if (nrxStatus st = nrx::checkPointers(pSrc, pCountBits, pContext)) return st;
  if (nrxStatus st = nrx::vlc::checkEncoderContext(pContext)) return st;
  if (nrxStatus st = nrx::vlc::checkLinbits(linbits)) return st;
  const int pairs = srcLen / 2;
  uint32_t bits = 0;
  const Mp3Rule rule{static_cast<uint32_t>(linbits)};
  if (pairs >= 1 && !nrx::vlc::countPairs(pSrc, pairs, CodeTable(*encodeHeader(pContext)), rule, &bits)) {
    return nrxStatusBadVlcTable;
  }
  *pCountBits = static_cast<int>(bits);
  return nrxStatusOk;
}

}  // extern "C"
