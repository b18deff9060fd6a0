// Decoding of AAC and MP3 escape-coded pairs through a caller's decoding
// table of sub-tables.
#include <nrx.h>

#include <cstdint>
#include <type_traits>

#include "primitives/audio/VlcContext.h"
#include "primitives/audio/VlcTables.h"
#include "primitives/core/Access.h"
#include "primitives/core/ArgChecks.h"

namespace nrx::vlc {

namespace {

// Reads the stream at a bit position counted from the start byte's word:
// the start word byte by byte from the start byte on (the bytes before it
// may not be readable), every later word whole as an aligned big-endian
// word, and never more than one word ahead of the word holding the
// position.
class BitReader {
 public:
  BitReader(uint8_t* p, int bitOffset)
      : mStart(p),
        mWord0(p - nrx::misalignment(p, 4)),
        mBegin(8 * (p - mWord0) + bitOffset),
        mPos(mBegin) {}

  // The next n bits (0 to 32), most significant first.
  uint32_t peek(int n) const {
    if (n == 0) return 0;
    const int64_t word = mPos >> 5;
    const uint64_t window = (uint64_t{wordAt(word)} << 32) | wordAt(word + 1);
    return static_cast<uint32_t>((window << (mPos & 31)) >> (64 - n));
  }
  uint32_t read(int n) {
    const uint32_t v = peek(n);
    mPos += n;
    return v;
  }
  void skip(int64_t n) { mPos += n; }
  // Moves back by n bits; false, without moving, when that passes the
  // position where decoding began.
  bool back(int n) {
    if (mPos - n < mBegin) return false;
    mPos -= n;
    return true;
  }

  uint8_t* byte() const { return mWord0 + (mPos >> 3); }
  int bitOffset() const { return static_cast<int>(mPos & 7); }

 private:
  uint32_t wordAt(int64_t word) const {
    if (word != 0) return loadBe32(mWord0 + 4 * word);
    uint32_t w = 0;
    for (const uint8_t* b = mStart; b < mWord0 + 4; ++b) w |= uint32_t{*b} << (8 * (mWord0 + 3 - b));
    return w;
  }

  const uint8_t* mStart;
  uint8_t* mWord0;
  int64_t mBegin;
  int64_t mPos;
};

struct Pair {
  int32_t x;
  int32_t y;
  int length;  // code bits, sign bits included
};

// The caller's table as the walk reads it, validated when the header is.
struct Tree {
  const void* table;
  bool wide;  // 32-bit elements
  int lookahead;
  int lengthBits;
};

template <typename E>
bool walk(const E* table, const Tree& tree, uint32_t bits, Pair* out) {
  using S = std::make_signed_t<E>;
  const int p = tree.lookahead;
  int used = 0;
  uint32_t base = 0;
  for (;;) {
    const int32_t width = static_cast<S>(table[base]);
    // Each level takes at least one bit, so a walk ends within P levels.
    if (width < 1 || width > p - used) return false;
    const uint32_t index = static_cast<uint32_t>((uint64_t{bits} >> (p - used - width)) & kMask.v[width]);
    const E entry = table[base + 1 + index];
    if ((entry & 1) != 0) {
      const int length = used + static_cast<int>((entry >> 1) & kMask.v[tree.lengthBits]);
      if (length > p) return false;
      out->length = length;
      out->y = static_cast<int32_t>((entry >> (tree.lengthBits + 1)) & 0xFF) - 128;
      out->x = static_cast<S>(entry) >> (tree.lengthBits + 9);
      return true;
    }
    used += width;
    base = static_cast<uint32_t>(entry >> 1);
  }
}

bool nextLeaf(BitReader& in, const Tree& tree, Pair* out) {
  const uint32_t bits = in.peek(tree.lookahead);
  return tree.wide ? walk(static_cast<const uint32_t*>(tree.table), tree, bits, out)
                   : walk(static_cast<const uint16_t*>(tree.table), tree, bits, out);
}

// N one-bits, a zero and N + 4 bits give 2^(N+4) plus those bits; nine or
// more ones fail.
bool aacEscape(BitReader& in, int32_t* v) {
  const uint32_t look = in.peek(21);
  const int width = kEscapeLength.v[look >> 12];
  if (width == 13) return false;
  const int n = width - 4;
  const int32_t m = static_cast<int32_t>((1u << width) | ((look >> (16 - 2 * n)) & kMask.v[width]));
  in.skip(2 * n + 5);
  *v = *v < 0 ? -m : m;
  return true;
}

// A linbits field and the sign bit after it.
int32_t mp3Escaped(BitReader& in, int linbits) {
  const uint32_t v = in.read(linbits + 1);
  const int64_t m = int64_t{v >> 1} + 15;
  return static_cast<int32_t>((v & 1) != 0 ? -m : m);
}

nrxStatus checkDecoder(const nrxsVLCDecodeContext_32s* ctx, int bitOffset, Tree* tree) {
  if (nrxStatus st = checkBitOffset(bitOffset)) return st;
  const nrxsVLCDecodeContext_32s* c = context::placeAt<kContextAlign>(ctx);
  if (nrxStatus st = checkObjectId(c->id, kDecodeId)) return st;
  tree->table = c->decodeTable;
  tree->wide = c->entryBits == 32;
  tree->lookahead = c->lookaheadBits;
  tree->lengthBits = c->lengthFieldBits;
  // The leaf's x needs at least one bit above its fields.
  const int elementBits = tree->wide ? 32 : 16;
  if (tree->lookahead < 1 || tree->lookahead > 32 || tree->table == nullptr || tree->lengthBits < 1 ||
      tree->lengthBits + 9 >= elementBits) {
    return nrxStatusWrongObject;
  }
  return nrxStatusOk;
}

// Decodes pairs until dst is full or the stream fails; the position is
// stored only when every pair was decoded.
template <typename PairDecoder>
nrxStatus decodePairs(uint8_t** ppBitStream, int* pBitOffset, int16_t* pDst, int dstLen, const Tree& tree,
                      PairDecoder decodePair) {
  BitReader in(*ppBitStream, *pBitOffset);
  const int pairs = dstLen / 2;
  for (int j = 0; j < pairs; ++j) {
    Pair pair;
    if (!nextLeaf(in, tree, &pair) || !decodePair(in, &pair)) return nrxStatusBadVlcTable;
    pDst[2 * j] = static_cast<int16_t>(pair.x);
    pDst[2 * j + 1] = static_cast<int16_t>(pair.y);
  }
  *ppBitStream = in.byte();
  *pBitOffset = in.bitOffset();
  return nrxStatusOk;
}

}  // namespace

}  // namespace nrx::vlc

using nrx::vlc::BitReader;
using nrx::vlc::Pair;
using nrx::vlc::Tree;

extern "C" {

nrxStatus nrxsVLCDecodeEscBlock_AAC_1u16s(uint8_t** ppBitStream, int* pBitOffset, int16_t* pDst, int dstLen,
                                          const nrxsVLCDecodeContext_32s* pContext) {
  if (nrxStatus st = nrx::checkPointers(ppBitStream, pBitOffset, pDst, pContext)) return st;
  Tree tree;
  if (nrxStatus st = nrx::vlc::checkDecoder(pContext, *pBitOffset, &tree)) return st;
  if (dstLen < 2) return nrxStatusOk;
  return nrx::vlc::decodePairs(ppBitStream, pBitOffset, pDst, dstLen, tree, [](BitReader& in, Pair* pair) {
    in.skip(pair->length);
    if ((pair->x == 16 || pair->x == -16) && !nrx::vlc::aacEscape(in, &pair->x)) return false;
    if ((pair->y == 16 || pair->y == -16) && !nrx::vlc::aacEscape(in, &pair->y)) return false;
    return true;
  });
}

nrxStatus nrxsVLCDecodeEscBlock_MP3_1u16s(uint8_t** ppBitStream, int* pBitOffset, int linbits, int16_t* pDst,
                                          int dstLen, const nrxsVLCDecodeContext_32s* pContext) {
  if (nrxStatus st = nrx::checkPointers(ppBitStream, pBitOffset, pDst, pContext)) return st;
  Tree tree;
  if (nrxStatus st = nrx::vlc::checkDecoder(pContext, *pBitOffset, &tree)) return st;
  if (nrxStatus st = nrx::vlc::checkLinbits(linbits)) return st;
  if (dstLen < 2) return nrxStatusOk;
  return nrx::vlc::decodePairs(ppBitStream, pBitOffset, pDst, dstLen, tree, [linbits](BitReader& in, Pair* pair) {
    const bool ex = pair->x == 15 || pair->x == -15;
    const bool ey = pair->y == 15 || pair->y == -15;
    in.skip(pair->length);
    if (ex) {
      // Back over the sign bits that the leaf counted: x's linbits come
      // first in the stream.
      if (!in.back(pair->y != 0 ? 2 : 1)) return false;
      pair->x = nrx::vlc::mp3Escaped(in, linbits);
      if (ey) {
        pair->y = nrx::vlc::mp3Escaped(in, linbits);
      } else if (pair->y != 0) {
        const int32_t my = pair->y < 0 ? -pair->y : pair->y;
        pair->y = in.read(1) != 0 ? -my : my;
      }
    } else if (ey) {
      if (!in.back(1)) return false;
      pair->y = nrx::vlc::mp3Escaped(in, linbits);
    }
    return true;
  });
}

}  // extern "C"
