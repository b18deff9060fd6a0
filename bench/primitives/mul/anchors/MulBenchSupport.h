// What the multiplication benchmarks share: pre-touched blocks placed so
// no store aliases a load issued soon after it, and a reporter that prints
// each case's speed as a ratio to its anchor beside the target.
#ifndef QAST_BENCH_PRIMITIVES_MUL_ANCHORS_MULBENCHSUPPORT_H
#define QAST_BENCH_PRIMITIVES_MUL_ANCHORS_MULBENCHSUPPORT_H

#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace mulbench {

// A pre-touched block whose data starts at a chosen phase (a multiple of 64)
// within a 4 KiB page, plus the case's offset. Sources and destination get
// phases 1 KiB apart, so no store shares its low twelve address bits with a
// load issued soon after it: otherwise that false dependency, not the code,
// would set the pace of whichever loop happens to meet it.
class Block {
 public:
  Block(size_t bytes, size_t phase) : mPhase(phase), mBytes((bytes + phase + 64 + 4095) / 4096 * 4096) {
    mData = static_cast<uint8_t*>(std::aligned_alloc(4096, mBytes));
    std::memset(mData, 0, mBytes);
  }
  ~Block() { std::free(mData); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  uint8_t* at(size_t offset) { return mData + mPhase + offset; }

 private:
  size_t mPhase;
  size_t mBytes;
  uint8_t* mData;
};

constexpr size_t kPhaseA = 0;
constexpr size_t kPhaseB = 1024;
constexpr size_t kPhaseD = 2048;

using RatioReporter = qastbench::RatioReporter;

}  // namespace mulbench

#endif
