// The anchor of the bitstream writer benchmarks: a plain most-significant-
// bit-first writer with a 64-bit accumulator that stores whole bytes as
// they fill.
#ifndef QAST_BENCH_AACENC_ANCHORS_PLAINBITWRITER_H
#define QAST_BENCH_AACENC_ANCHORS_PLAINBITWRITER_H

#include <cstdint>

namespace aacbench {

struct PlainBitWriter {
  uint8_t* out;
  uint64_t acc;  // the pending bits in its low `bits` bits
  int bits;      // 0 to 7 between fields
};

void plainStart(PlainBitWriter* w, uint8_t* out);
// Writes count fields, the low widths[i] (1 to 32) bits of values[i]; after
// every flushEvery fields (0: never) the pending bits are stored in the
// next byte, as a writer does before it hands its position on. Returns the
// bits written.
int64_t plainWriteFields(PlainBitWriter* w, const uint32_t* values, const int* widths, int count, int flushEvery);

}  // namespace aacbench

#endif
