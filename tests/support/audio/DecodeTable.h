#ifndef QAST_TESTS_SUPPORT_AUDIO_DECODETABLE_H
#define QAST_TESTS_SUPPORT_AUDIO_DECODETABLE_H

#include <nrx.h>

#include <cstdint>
#include <vector>

#include "tests/support/audio/PrefixCode.h"

namespace nrxtest {

// A decoding table of sub-tables for pair codes, as the escape decoders
// read it: each sub-table one element with its index width k, then 2^k
// entries; a leaf 1 | bits << 1 | (y + 128) << (W + 1) | x << (W + 9), an
// inner entry the child's element index << 1.
struct DecodeTable {
  bool ok = false;  // false when a field or an index does not fit
  int entryBits = 32;
  int lengthFieldBits = 0;
  int lookaheadBits = 0;
  std::vector<uint32_t> wide;     // entryBits 32
  std::vector<uint16_t> narrow;   // any other entryBits
  const void* data() const { return entryBits == 32 ? static_cast<const void*>(wide.data()) : narrow.data(); }
};

// Level widths from the root down, the last repeated for deeper levels, so
// {P} is one level of width P, {r, P - r} two levels, {1} a binary tree.
// Every code must be at most lookahead bits long. Entries no code reaches
// are leaves of length 0 for (0, 0).
DecodeTable buildDecodeTable(const std::vector<PairCode>& codes, int lookahead, const std::vector<int>& widths,
                             int entryBits, int lengthFieldBits);

// A decoder context at a 64-byte boundary.
struct alignas(64) DecodeContextBlock {
  nrxsVLCDecodeContext_32s ctx;
};

DecodeContextBlock decodeContext(const DecodeTable& table);

}  // namespace nrxtest

#endif
