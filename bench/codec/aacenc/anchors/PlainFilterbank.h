// The anchor of the filterbank benchmarks: the encoder's windowing, copies
// and overlap-add as plain loops around FFTW-based MDCTs (one of 2048
// points or eight of 256 per frame), built by the caller outside any timed
// loop.
#ifndef QAST_BENCH_AACENC_ANCHORS_PLAINFILTERBANK_H
#define QAST_BENCH_AACENC_ANCHORS_PLAINFILTERBANK_H

#include "bench/primitives/audio/mdct_anchors/MdctAnchors.h"

namespace aacbench {

// The full windows of one frame: the previous frame's shape gives the
// rising halves, the current frame's shape the falling ones (and every
// short window's rise but the first). 2048 and 256 entries.
struct PlainWindows {
  const float* longPrev;
  const float* longCur;
  const float* shortPrev;
  const float* shortCur;
};

// Window sequences 0 ONLY_LONG, 1 LONG_START, 2 EIGHT_SHORT, 3 LONG_STOP.
// x = prev (1024 samples) followed by cur (1024); spec receives 1024
// coefficients or eight blocks of 128. longFwd and shortFwd are forward
// transforms of 2048 and 256 points.
void plainAnalysis(mdctbench::FftwMdct& longFwd, mdctbench::FftwMdct& shortFwd, const float* prev, const float* cur,
                   int windowSequence, const PlainWindows& w, float* spec);

// time receives 1024 samples, overlapOut the 1024 to add to the next
// frame; overlapIn may equal overlapOut. longInv and shortInv are inverse
// transforms of 2048 and 256 points.
void plainSynthesis(mdctbench::FftwMdct& longInv, mdctbench::FftwMdct& shortInv, const float* spec,
                    const float* overlapIn, int windowSequence, const PlainWindows& w, float* time, float* overlapOut);

}  // namespace aacbench

#endif
