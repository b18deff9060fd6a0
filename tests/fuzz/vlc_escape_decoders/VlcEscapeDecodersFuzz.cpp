// Both escape decoders over fixed valid one-level and two-level tables of
// 32-bit entries, and binary and two-bit trees of 16-bit entries (whose
// leaves leave room for x only with a length field of one or two bits),
// with the fuzzer's bytes as the stream: every status must be 0 or -127,
// and no read may pass the 8 bytes a decoder may read after the longest
// stream that the pairs could take, which end at a PROT_NONE page.
//
// Input: byte 0 the length (0 to 64), byte 1 the start offset (low three
// bits) and the MP3 linbits (the rest, 0 to 13), byte 2 the table; the
// rest is the stream, zero-padded.
#include <nrx.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/support/audio/DecodeTable.h"
#include "tests/support/audio/PrefixCode.h"
#include "tests/support/primitives/PageGuard.h"

namespace {

struct Table {
  bool aac;
  nrxtest::DecodeTable table;
  nrxtest::DecodeContextBlock ctx;
};

int longest(const std::vector<nrxtest::PairCode>& pairs) {
  int n = 0;
  for (const auto& p : pairs) n = p.length > n ? p.length : n;
  return n;
}

std::vector<Table>* makeTables() {
  auto* tables = new std::vector<Table>();
  for (bool aac : {true, false}) {
    const auto pairs = nrxtest::signedPairs(nrxtest::canonicalCode(aac ? 289 : 256, 7), aac ? 16 : 15);
    const int p = longest(pairs);
    tables->push_back({aac, nrxtest::buildDecodeTable(pairs, p, {p}, 32, 5), {}});
    tables->push_back({aac, nrxtest::buildDecodeTable(pairs, p + 2, {6, p + 2 - 6}, 32, 5), {}});
    // 16 bits: x (to +-16 for AAC, +-15 for MP3) above a length field and
    // y takes all but one or two bits.
    tables->push_back({aac, nrxtest::buildDecodeTable(pairs, p, {1}, 16, 1), {}});
    if (!aac) tables->push_back({aac, nrxtest::buildDecodeTable(pairs, p, {2}, 16, 2), {}});
  }
  for (Table& t : *tables) {
    if (!t.table.ok) __builtin_trap();
    t.ctx = nrxtest::decodeContext(t.table);
  }
  return tables;
}

const std::vector<Table>& tables() {
  static const std::vector<Table>* t = makeTables();
  return *t;
}

nrxtest::PageGuardedBytes& page() {
  static nrxtest::PageGuardedBytes* p = new nrxtest::PageGuardedBytes(4096, nrxtest::PageSide::kAfter);
  return *p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int dstLen = data[0] % 65;
  const int offset = data[1] & 7;
  const int linbits = (data[1] >> 3) % 14;
  const Table& t = tables()[data[2] % tables().size()];
  const size_t bits = static_cast<size_t>(offset) + static_cast<size_t>(dstLen / 2) *
                                                        static_cast<size_t>(t.table.lookaheadBits + 42);
  const size_t streamBytes = (bits + 7) / 8;
  uint8_t* start = page().data() + page().bytes() - 8 - streamBytes;
  std::memset(start, 0, streamBytes + 8);
  const size_t given = size - 3 < streamBytes ? size - 3 : streamBytes;
  std::memcpy(start, data + 3, given);
  uint8_t* p = start;
  int k = offset;
  int16_t out[64];
  const nrxStatus st = t.aac ? nrxsVLCDecodeEscBlock_AAC_1u16s(&p, &k, out, dstLen, &t.ctx.ctx)
                             : nrxsVLCDecodeEscBlock_MP3_1u16s(&p, &k, linbits, out, dstLen, &t.ctx.ctx);
  if (st != nrxStatusOk && st != nrxStatusBadVlcTable) __builtin_trap();
  if (st == nrxStatusOk && (p < start || p > start + streamBytes || k < 0 || k > 7)) __builtin_trap();
  return 0;
}
