/*
 * Packs variable-width fields into bytes, most significant bit first, and carries the unfinished
 * byte from call to call in the writer, so plainStart must run first.
 */
#include "bench/codec/aacenc/anchors/PlainBitWriter.h"

namespace aacbench {

void plainStart(PlainBitWriter* w, uint8_t* out) {
  w->out = out;
  w->acc = 0;
  w->bits = 0;
}

__attribute__((noinline)) int64_t plainWriteFields(PlainBitWriter* w, const uint32_t* values, const int* widths,
                                                   int count, int flushEvery) {
  uint8_t* out = w->out;
  uint64_t acc = w->acc;
  int bits = w->bits;
  int64_t total = 0;
  for (int i = 0; i < count; ++i) {
    const int n = widths[i];
    acc = (acc << n) | (values[i] & ((uint64_t{1} << n) - 1));
    bits += n;
    total += n;
    while (bits >= 8) {
      bits -= 8;
      *out++ = static_cast<uint8_t>(acc >> bits);
    }
    // The partial byte is padded with zeros but out stays put, so the next completed byte
    // overwrites it: pending bits 101 are stored as 10100000.
    if (flushEvery != 0 && (i + 1) % flushEvery == 0 && bits != 0) {
      *out = static_cast<uint8_t>(acc << (8 - bits));
    }
  }
  w->out = out;
  w->acc = acc;
  w->bits = bits;
  return total;
}

}  // namespace aacbench
