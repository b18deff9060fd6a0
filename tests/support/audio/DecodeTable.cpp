/*
 * Turns a list of prefix codes for value pairs into a multi-level lookup table and wraps it in a
 * decoder context. Builder lays out each sub-table before its children in one vector of 64-bit
 * elements, working recursively on the codes that share a prefix. buildDecodeTable then narrows
 * the elements to 32 or 16 bits and sets ok only once every range test has passed. The context
 * made by decodeContext points into the table's storage, so the table must outlive it unchanged.
 */
#include "tests/support/audio/DecodeTable.h"

#include <cstddef>

namespace nrxtest {

namespace {

class Builder {
 public:
  Builder(int lookahead, const std::vector<int>& widths, int lengthFieldBits)
      : mLookahead(lookahead), mWidths(widths), mW(lengthFieldBits) {}

  // Builds the sub-table for the codes that begin with prefixLen bits
  // already consumed; returns its first element's index.
  int64_t build(const std::vector<const PairCode*>& codes, int prefixLen, size_t depth) {
    // Levels deeper than the list reuse its last width, and the width is cut so that no level
    // looks past the lookahead.
    int k = mWidths[depth < mWidths.size() ? depth : mWidths.size() - 1];
    if (k > mLookahead - prefixLen) k = mLookahead - prefixLen;
    const int64_t base = static_cast<int64_t>(mElements.size());
    mElements.push_back(k);
    const size_t entries = size_t{1} << k;
    mElements.resize(mElements.size() + entries, leaf(0, 0, 0));
    std::vector<std::vector<const PairCode*>> children(entries);
    const int end = prefixLen + k;
    for (const PairCode* c : codes) {
      // The code's bits below the prefix, right-aligned.
      const uint64_t rest = uint64_t{c->code} & ((uint64_t{1} << (c->length - prefixLen)) - 1);
      if (c->length <= end) {
        const int spare = end - c->length;
        const uint64_t first = rest << spare;
        if (c->length - prefixLen > mLongestLeaf) mLongestLeaf = c->length - prefixLen;
        // A short code owns every index that starts with it: code 10 in a 4-bit root has two spare
        // bits and fills entries 8 to 11.
        for (uint64_t j = first; j < first + (uint64_t{1} << spare); ++j) {
          mElements[static_cast<size_t>(base + 1) + j] = leaf(c->length - prefixLen, c->x, c->y);
        }
      } else {
        // The next k bits of a longer code choose its child, which later consumes the remaining
        // bits.
        children[rest >> (c->length - end)].push_back(c);
      }
    }
    for (size_t j = 0; j < entries; ++j) {
      if (children[j].empty()) continue;
      const int64_t child = build(children[j], end, depth + 1);
      // The entry is found by index after the recursion, since the child's appends may have moved
      // the vector's storage. Doubling leaves bit 0 clear, which tells a child link from a leaf.
      mElements[static_cast<size_t>(base + 1) + j] = child * 2;
    }
    return base;
  }

  const std::vector<int64_t>& elements() const { return mElements; }
  int longestLeaf() const { return mLongestLeaf; }

 private:
  int64_t leaf(int bits, int32_t x, int32_t y) const {
    // Multiplies instead of shifting because x may be negative. With a 4-bit length field, 3 bits
    // for (1, -2) give 1 + 6 + 126 * 32 + 8192 = 12231.
    return 1 + int64_t{bits} * 2 + int64_t{y + 128} * (int64_t{1} << (mW + 1)) + int64_t{x} * (int64_t{1} << (mW + 9));
  }

  int mLookahead;
  std::vector<int> mWidths;
  int mW;
  std::vector<int64_t> mElements;
  int mLongestLeaf = 0;
};

}  // namespace

DecodeTable buildDecodeTable(const std::vector<PairCode>& codes, int lookahead, const std::vector<int>& widths,
                             int entryBits, int lengthFieldBits) {
  DecodeTable t;
  t.entryBits = entryBits;
  t.lengthFieldBits = lengthFieldBits;
  t.lookaheadBits = lookahead;
  std::vector<const PairCode*> all;
  int longest = 0;
  for (const PairCode& c : codes) {
    all.push_back(&c);
    if (c.length > longest) longest = c.length;
    if (c.y < -128 || c.y > 127) return t;
  }
  if (longest > lookahead || widths.empty()) return t;
  Builder b(lookahead, widths, lengthFieldBits);
  b.build(all, 0, 0);
  const int bits = entryBits == 32 ? 32 : 16;
  const int64_t lo = -(int64_t{1} << (bits - 1));
  const int64_t hi = (int64_t{1} << bits) - 1;
  for (int64_t e : b.elements()) {
    // An element holds any value that is the same in its width, signed or not.
    if (e < lo || e > hi) return t;
    if (bits == 32) {
      t.wide.push_back(static_cast<uint32_t>(e));
    } else {
      t.narrow.push_back(static_cast<uint16_t>(e));
    }
  }
  // Every leaf's length field must fit its W bits and x the bits above.
  const int64_t xLimit = int64_t{1} << (bits - lengthFieldBits - 10);
  for (const PairCode& c : codes) {
    if (c.x < -xLimit || c.x >= xLimit) return t;
  }
  if (b.longestLeaf() >= (1 << lengthFieldBits)) return t;
  t.ok = true;
  return t;
}

DecodeContextBlock decodeContext(const DecodeTable& table) {
  DecodeContextBlock b{};
  b.ctx.id = 0x434D4160;
  b.ctx.lookaheadBits = table.lookaheadBits;
  b.ctx.decodeTable = table.data();
  b.ctx.entryBits = table.entryBits;
  b.ctx.lengthFieldBits = table.lengthFieldBits;
  return b;
}

}  // namespace nrxtest
