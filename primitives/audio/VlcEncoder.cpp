// The variable-length-code encoder: building the context from a table of
// records, the block and one-value encoders and the bit counter.
#include <nrx.h>
#include <smmintrin.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

#include "primitives/audio/VlcContext.h"
#include "primitives/audio/VlcTables.h"
#include "primitives/core/Access.h"
#include "primitives/core/ArgChecks.h"

namespace nrx::vlc {

namespace {

struct Layout {
  int32_t min;
  int64_t range;  // max - min + 1
  int bits;       // b: the smallest with 2^b > range
  int64_t bytes;  // the block size
};

// Records are three 32-bit words: four of them are three vectors, their
// values words 0, 3, 6, 9 and their lengths words 2, 5, 8, 11.
nrxStatus scanRecords(const nrxsVLCCodeRecord_32s* table, int n, Layout* out) {
  const int32_t* w = reinterpret_cast<const int32_t*>(table);
  __m128i vmin = _mm_set1_epi32(INT32_MAX);
  __m128i vmax = _mm_set1_epi32(INT32_MIN);
  __m128i vlen = _mm_setzero_si128();
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 3 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 3 * i + 4));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + 3 * i + 8));
    const __m128i values = _mm_blend_epi16(_mm_blend_epi16(a, b, 0x30), c, 0x0C);
    const __m128i lengths = _mm_blend_epi16(_mm_blend_epi16(a, b, 0x0C), c, 0xC3);
    vmin = _mm_min_epi32(vmin, values);
    vmax = _mm_max_epi32(vmax, values);
    vlen = _mm_or_si128(vlen, lengths);
  }
  vmin = _mm_min_epi32(vmin, _mm_shuffle_epi32(vmin, _MM_SHUFFLE(1, 0, 3, 2)));
  vmin = _mm_min_epi32(vmin, _mm_shuffle_epi32(vmin, _MM_SHUFFLE(2, 3, 0, 1)));
  vmax = _mm_max_epi32(vmax, _mm_shuffle_epi32(vmax, _MM_SHUFFLE(1, 0, 3, 2)));
  vmax = _mm_max_epi32(vmax, _mm_shuffle_epi32(vmax, _MM_SHUFFLE(2, 3, 0, 1)));
  vlen = _mm_or_si128(vlen, _mm_shuffle_epi32(vlen, _MM_SHUFFLE(1, 0, 3, 2)));
  vlen = _mm_or_si128(vlen, _mm_shuffle_epi32(vlen, _MM_SHUFFLE(2, 3, 0, 1)));
  int32_t lo = _mm_cvtsi128_si32(vmin);
  int32_t hi = _mm_cvtsi128_si32(vmax);
  uint32_t lengths = static_cast<uint32_t>(_mm_cvtsi128_si32(vlen));
  for (; i < n; ++i) {
    lo = table[i].value < lo ? table[i].value : lo;
    hi = table[i].value > hi ? table[i].value : hi;
    lengths |= static_cast<uint32_t>(table[i].length);
  }
  // A length outside 0..31 would make its mask 2^length - 1 undefined.
  if ((lengths & ~31u) != 0) return nrxStatusBadVlcTable;
  out->min = lo;
  out->range = int64_t{hi} - lo + 1;
  out->bits = 64 - __builtin_clzll(static_cast<uint64_t>(out->range));
  // In 64 bits: a wide span of values would wrap a 32-bit size.
  out->bytes = 4 * (out->range - 1) + 4 * (int64_t{1} << out->bits) + 132;
  return context::fits(out->bytes) ? nrxStatusOk : nrxStatusBadVlcTable;
}

nrxStatus checkTable(const nrxsVLCCodeRecord_32s* table, int n, Layout* out) {
  if (n < 1) return nrxStatusBadVlcTable;
  return scanRecords(table, n, out);
}

void build(const nrxsVLCCodeRecord_32s* table, int n, const Layout& layout, void* block, int32_t owned) {
  EncodeHeader* h = new (context::placeAt<kContextAlign>(static_cast<uint8_t*>(block))) EncodeHeader;
  int32_t* lengths = reinterpret_cast<int32_t*>(reinterpret_cast<uint8_t*>(h) + kHeaderBytes);
  const size_t entries = size_t{1} << layout.bits;
  uint32_t* codes = reinterpret_cast<uint32_t*>(lengths + entries);
  h->lengthTable = lengths;
  h->indexBias = static_cast<int32_t>(static_cast<uint32_t>(-int64_t{layout.min}));
  h->indexBits = layout.bits;
  h->owned = owned;
  h->id = kEncodeId;
  // Values the table does not list keep the -1 length that the encoders
  // and counters refuse.
  std::memset(lengths, 0xFF, entries * 4);
  std::memset(codes, 0, static_cast<size_t>(layout.range) * 4);
  // Last to first, so the first record of a value is the one kept.
  for (int i = n - 1; i >= 0; --i) {
    const size_t at = static_cast<size_t>(int64_t{table[i].value} - layout.min);
    lengths[at] = table[i].length;
    codes[at] = table[i].code & kMask.v[table[i].length];
  }
}

nrxStatus checkEncoder(const nrxsVLCEncodeContext_32s* ctx, int bitOffset) {
  if (bitOffset < 0 || bitOffset > 7) return nrxStatusBadVlcTable;
  return checkObjectId(encodeHeader(ctx)->id, kEncodeId) == nrxStatusOk ? nrxStatusOk : nrxStatusBadVlcTable;
}

// True when every one of the n values lies in [lo, hi].
bool valuesWithin(const int16_t* src, int n, int32_t lo, int32_t hi) {
  if (lo > hi) return n < 1;
  const __m128i vlo = _mm_set1_epi16(static_cast<int16_t>(lo));
  const __m128i vhi = _mm_set1_epi16(static_cast<int16_t>(hi));
  __m128i vmin = vhi;
  __m128i vmax = vlo;
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8));
    vmin = _mm_min_epi16(vmin, _mm_min_epi16(a, b));
    vmax = _mm_max_epi16(vmax, _mm_max_epi16(a, b));
  }
  for (; i + 8 <= n; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    vmin = _mm_min_epi16(vmin, a);
    vmax = _mm_max_epi16(vmax, a);
  }
  // A value below lo pulls a lane of the minimum below it, one above hi a
  // lane of the maximum above it.
  const __m128i out = _mm_or_si128(_mm_cmplt_epi16(vmin, vlo), _mm_cmpgt_epi16(vmax, vhi));
  bool ok = _mm_movemask_epi8(out) == 0;
  for (; i < n; ++i) ok = ok && src[i] >= lo && src[i] <= hi;
  return ok;
}

// Every value of the block has an index inside the length table.
bool insideTheTable(const int16_t* src, int n, const CodeTable& t) {
  int32_t lo;
  int32_t hi;
  t.valueSpan(INT16_MIN, INT16_MAX, &lo, &hi);
  return valuesWithin(src, n, lo, hi);
}

// A sum of zero-extended lengths stays at most 31 per value while no entry
// is the -1 of an unlisted value, which alone adds 2^32 - 1, as long as a
// sum covers at most this many values.
constexpr int kSumChunk = 1 << 27;

// The sum of the lengths of n values inside the length table, modulo 2^32,
// into *sum; false when one of them is unlisted.
bool sumLengths(const int16_t* src, int n, const CodeTable& t, uint32_t* sum) {
  const ByValue length = lengthsByValue(t);
  uint32_t total = 0;
  for (int start = 0; start < n; start += kSumChunk) {
    const int m = n - start < kSumChunk ? n - start : kSumChunk;
    const int16_t* s = src + start;
    uint64_t s0 = 0;
    uint64_t s1 = 0;
    uint64_t s2 = 0;
    uint64_t s3 = 0;
    int i = 0;
    // Four values per step into four sums. SSE has no gather, and widening
    // the values in a vector only to move them back out for the loads
    // measured slower than these scalar loads.
    for (; i + 4 <= m; i += 4) {
      s0 += length(s[i]);
      s1 += length(s[i + 1]);
      s2 += length(s[i + 2]);
      s3 += length(s[i + 3]);
    }
    for (; i < m; ++i) s0 += length(s[i]);
    const uint64_t chunk = s0 + s1 + s2 + s3;
    if (chunk > 31 * static_cast<uint64_t>(m)) return false;
    total += static_cast<uint32_t>(chunk);
  }
  *sum = total;
  return true;
}

// Where appending codes left off: the word holding the final position, the
// bits used in it, the end of the bytes written, and the lengths ORed
// (bit 31 set when a value was unlisted).
struct Appended {
  uint8_t* word;
  int used;
  uint8_t* touchedEnd;
  uint32_t lengths;
};

// Appends the codes of values inside the length table at the aligned word
// w, which holds `used` bits already. The current word stays in a register
// and is written when it fills, which leaves memory as reading, changing
// and writing back each word per code would: bits before the start kept,
// the bits after the final position up to the end of its word set to 1,
// and after a code that ends exactly at a word boundary the next word
// untouched. With kMayBeUnlisted a value's -1 length is noted, and the
// value takes 31 bits of the code of the table's smallest (always listed)
// instead, as its own code entry may lie past the code table; the caller
// then discards the result.
template <bool kMayBeUnlisted>
Appended appendCodes(const int16_t* src, int n, uint8_t* w, int used, const CodeTable& t) {
  uint64_t acc = used == 0 ? 0 : loadBe32(w) >> (32 - used);
  const ByValue length = lengthsByValue(t);
  const ByValue code = codesByValue(t);
  const int32_t smallest = t.smallest();
  uint32_t lengths = 0;
  uint32_t last = 0;
  for (int j = 0; j < n; ++j) {
    int32_t v = src[j];
    last = static_cast<uint32_t>(length(v));
    if (kMayBeUnlisted) {
      lengths |= last;
      // A branch, not a select: valid blocks never take it, and the code
      // load then waits on nothing.
      if (__builtin_expect((last >> 31) != 0, 0)) {
        v = smallest;
        last = 31;
      }
    }
    acc = (acc << last) | code(v);
    used += static_cast<int>(last);
    if (used >= 32) {
      used -= 32;
      storeBe32(w, static_cast<uint32_t>(acc >> used));
      w += 4;
    }
  }
  uint8_t* end = w;
  if (used != 0 || last == 0) {
    storeBe32(w, static_cast<uint32_t>((acc << (32 - used)) | kMask.v[32 - used]));
    end += 4;
  }
  return {w, used, end, lengths};
}

// Blocks up to this length are coded into a buffer on the stack first and
// copied out once every value proved listed, which saves a pass that looks
// up each length before the writing; longer ones take that pass.
constexpr int kStagedValues = 1024;
constexpr size_t kStageBytes = 4 + (kStagedValues * 31 + 31) / 32 * 4 + 4;

nrxStatus encodeBlock(const int16_t* src, int n, uint8_t** ppDst, int* pBitOffset, const CodeTable& t) {
  if (!insideTheTable(src, n, t)) return nrxStatusBadVlcTable;
  uint8_t* p = *ppDst;
  uint8_t* w = p - nrx::misalignment(p, 4);
  const int used = static_cast<int>(8 * (p - w)) + *pBitOffset;
  Appended a;
  if (n <= kStagedValues) {
    alignas(16) uint8_t stage[kStageBytes];
    if (used != 0) std::memcpy(stage, w, 4);
    a = appendCodes<true>(src, n, stage, used, t);
    if ((a.lengths >> 31) != 0) return nrxStatusBadVlcTable;
    std::memcpy(w, stage, static_cast<size_t>(a.touchedEnd - stage));
    a.word = w + (a.word - stage);
  } else {
    uint32_t unused;
    if (!sumLengths(src, n, t, &unused)) return nrxStatusBadVlcTable;
    a = appendCodes<false>(src, n, w, used, t);
  }
  *ppDst = a.word + a.used / 8;
  *pBitOffset = a.used % 8;
  return nrxStatusOk;
}

}  // namespace

}  // namespace nrx::vlc

using nrx::vlc::CodeTable;
using nrx::vlc::encodeHeader;

extern "C" {

nrxStatus nrxsVLCEncodeGetSize_32s(const nrxsVLCCodeRecord_32s* pInputTable, int inputTableSize, int* pSize) {
  if (nrxStatus st = nrx::checkPointers(pInputTable, pSize)) return st;
  nrx::vlc::Layout layout;
  if (nrxStatus st = nrx::vlc::checkTable(pInputTable, inputTableSize, &layout)) return st;
  *pSize = static_cast<int>(layout.bytes);
  return nrxStatusOk;
}

nrxStatus nrxsVLCEncodeInit_32s(const nrxsVLCCodeRecord_32s* pInputTable, int inputTableSize,
                                nrxsVLCEncodeContext_32s* pContext) {
  if (nrxStatus st = nrx::checkPointers(pInputTable, pContext)) return st;
  nrx::vlc::Layout layout;
  if (nrxStatus st = nrx::vlc::checkTable(pInputTable, inputTableSize, &layout)) return st;
  nrx::vlc::build(pInputTable, inputTableSize, layout, pContext, 0);
  return nrxStatusOk;
}

nrxStatus nrxsVLCEncodeInitAlloc_32s(const nrxsVLCCodeRecord_32s* pInputTable, int inputTableSize,
                                     nrxsVLCEncodeContext_32s** ppContext) {
  if (nrxStatus st = nrx::checkPointers(pInputTable, ppContext)) return st;
  nrx::vlc::Layout layout;
  if (nrxStatus st = nrx::vlc::checkTable(pInputTable, inputTableSize, &layout)) return st;
  uint8_t* block = nrxsMalloc_8u(static_cast<int>(layout.bytes));
  if (block == nullptr) {
    *ppContext = nullptr;
    return nrxStatusNoMemory;
  }
  nrx::vlc::build(pInputTable, inputTableSize, layout, block, 1);
  *ppContext = reinterpret_cast<nrxsVLCEncodeContext_32s*>(block);
  return nrxStatusOk;
}

void nrxsVLCEncodeFree_32s(nrxsVLCEncodeContext_32s* pContext) {
  if (pContext == nullptr) return;
  nrx::vlc::EncodeHeader* h = encodeHeader(pContext);
  if (h->owned == 1) {
    nrx::context::releaseOwned(&h->id, pContext);
  } else {
    h->id = 0;
  }
}

nrxStatus nrxsVLCEncodeBlock_16s1u(const int16_t* pSrc, int srcLen, uint8_t** ppDst, int* pDstBitOffset,
                                   const nrxsVLCEncodeContext_32s* pContext) {
  if (nrxStatus st = nrx::checkPointers(pSrc, pContext, ppDst, pDstBitOffset)) return st;
  if (srcLen < 1) return nrxStatusBadVlcTable;
  if (nrxStatus st = nrx::vlc::checkEncoder(pContext, *pDstBitOffset)) return st;
  return nrx::vlc::encodeBlock(pSrc, srcLen, ppDst, pDstBitOffset, CodeTable(*encodeHeader(pContext)));
}

nrxStatus nrxsVLCEncodeOne_16s1u(int16_t src, uint8_t** ppDst, int* pDstBitOffset,
                                 const nrxsVLCEncodeContext_32s* pContext) {
  if (nrxStatus st = nrx::checkPointers(pContext, ppDst, pDstBitOffset)) return st;
  if (nrxStatus st = nrx::vlc::checkEncoder(pContext, *pDstBitOffset)) return st;
  return nrx::vlc::encodeBlock(&src, 1, ppDst, pDstBitOffset, CodeTable(*encodeHeader(pContext)));
}

nrxStatus nrxsVLCCountBits_16s32s(const int16_t* pSrc, int srcLen, int* pCountBits,
                                  const nrxsVLCEncodeContext_32s* pContext) {
  if (nrxStatus st = nrx::checkPointers(pSrc, pCountBits, pContext)) return st;
  if (srcLen < 1) return nrxStatusBadVlcTable;
  if (nrx::checkObjectId(encodeHeader(pContext)->id, nrx::vlc::kEncodeId) != nrxStatusOk) {
    return nrxStatusBadVlcTable;
  }
  const CodeTable table(*encodeHeader(pContext));
  uint32_t sum;
  if (!nrx::vlc::insideTheTable(pSrc, srcLen, table) || !nrx::vlc::sumLengths(pSrc, srcLen, table, &sum)) {
    return nrxStatusBadVlcTable;
  }
  *pCountBits = static_cast<int>(sum);
  return nrxStatusOk;
}

}  // extern "C"
