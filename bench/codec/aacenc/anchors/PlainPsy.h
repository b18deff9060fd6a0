// The anchor of the psychoacoustic threshold benchmarks: the long- and
// short-window threshold steps as plain scalar loops (line energies,
// partition sums, the spreading product row by row, pre-echo control,
// floors and the partition-to-band mapping with its caps).
#ifndef QAST_BENCH_AACENC_ANCHORS_PLAINPSY_H
#define QAST_BENCH_AACENC_ANCHORS_PLAINPSY_H

#include "codec/aacenc/aac_tables.h"

namespace aacbench {

// One rate's tables for one window length.
struct PlainPsyTables {
  const PsyPartitionTable* partitions;
  const float* spread;  // S[r][c], P entries per row
  const float* rnorm;
  const PsyBandMapRecord* bandMap;
  int bands;
  int bandwidthLine;  // lines from here on are zeroed in spec
};

// A long window: nb receives this frame's partition thresholds, r is the
// previous frame's, replaced by nb when longStop and limited by it
// otherwise, then mapped into bandOut.
void plainLongWindow(const PlainPsyTables& t, float* spec, float* nb, float* r, bool longStop, float* bandOut);

// Eight short windows of 128 lines in spec; window w writes slot w and
// takes slot w - 1 (slot 7 for window 0) as its reference, which window 0
// replaces after a LONG_START. Window w's bands go to bandOut + 16 w; the
// window equal to attackBlock gets the attack window's cap.
void plainShortWindow(const PlainPsyTables& t, float* spec, float (*slots)[48], bool afterLongStart, int attackBlock,
                      float* bandOut);

}  // namespace aacbench

#endif
