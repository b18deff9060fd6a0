// Copy, move, zero and set beside the C library's memcpy, memmove and
// memset, at the same byte counts and destination alignments. After the
// usual table it prints each case's throughput as a ratio to its anchor;
// the target is at least 0.8 up to 4 MiB.
//
// Measured on an AMD EPYC with AVX2 (glibc runs __memset_avx2_unaligned_erms
// and __memcpy_avx_unaligned_erms), one pinned core, medians of 5 rounds,
// destination aligned / 4 bytes past:
//            48 B         256 B        1 KiB
//   Copy_8u  0.90 / 0.89  0.42 / 0.40  0.53 / 0.47
//   Zero_8u  0.71 / 0.55  0.75 / 0.57  0.52 / 0.60
//   Set_8u   0.56 / 0.45  0.65 / 0.49  0.52 / 0.60
//   Copy_32f 0.90 / 0.90  0.42 / 0.40  0.53 / 0.47
//   Set_32f  0.56 / 0.53  0.58 / 0.55  0.51 / 0.58
//   Zero_32f 0.77 / 0.56  0.75 / 0.57  0.52 / 0.60
// (48 B and 256 B move by up to 0.2 from one build to the next as code
// placement changes, the benchmark's own code included: a build with the
// same library code read Set_8u 0.75, Set_32f 0.67, Copy 0.79 at 48 B and
// Zero_32f 0.81 at 256 B; before the fills
// below the probe limit ran inline and the copies lost their stack frame,
// 256 B read Zero_8u 0.57, Set_8u 0.52, Copy_8u 0.39.) This core retires
// one 16-byte store per cycle but writes 32 bytes per cycle with AVX
// stores, so from about 128 B up the kernels' 16-byte stores need twice
// glibc's store cycles: at 1 KiB a bare loop of aligned 16-byte stores
// takes 62 cycles against 35 for 32-byte stores, and every aligned case
// sits at 0.51 to 0.53. Instructions per call (callgrind, aligned), ours:
// Copy_8u 31 / 83 / 215, Zero_8u 29 / 57 / 141, Set_8u 35 / 64 / 148,
// Set_32f 52 / 80 / 164 at 48 B / 256 B / 1 KiB. Below 64 bytes the time
// is the call itself: the checks, the alignment head of up to four short
// stores, the tests of the piece sizes, against glibc's two overlapping
// 32-byte stores. From 64 bytes up an aligned copy costs about 6 cycles
// more than the same loop alone (the destination test, the probe limit,
// the source test and the 4096-byte direction test before the first
// block).
#include <benchmark/benchmark.h>

#include <nrx.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/AlignedBlock.h"
#include "bench/RatioReporter.h"

namespace {

using qastbench::Block;

// Called through pointers, so the compiler cannot inline or drop them.
void* (*volatile gMemcpy)(void*, const void*, size_t) = std::memcpy;
void* (*volatile gMemmove)(void*, const void*, size_t) = std::memmove;
void* (*volatile gMemset)(void*, int, size_t) = std::memset;


enum class Op { kCopy, kMove, kZero, kSet };

struct Case {
  std::string name;    // the function under test, or its anchor
  std::string anchor;  // empty for an anchor
  Op op;
  bool floats;         // the 32f form
  bool library;
};

void run(benchmark::State& state, const Case& c, size_t bytes, size_t dstOffset) {
  const size_t span = c.op == Op::kMove ? bytes + bytes / 2 : bytes;
  Block dstBlock(span, 1);
  Block srcBlock(c.op == Op::kCopy ? bytes : 0, 1);
  uint8_t* dst = dstBlock.at(dstOffset);
  const uint8_t* src = c.op == Op::kCopy ? srcBlock.at(0) : dst + bytes / 2;  // Move overlaps by half
  const int len8 = static_cast<int>(bytes);
  const int len32 = static_cast<int>(bytes / 4);
  for (auto _ : state) {
    switch (c.op) {
      case Op::kCopy:
        if (!c.library) {
          gMemcpy(dst, src, bytes);
        } else if (c.floats) {
          nrxsCopy_32f(reinterpret_cast<const float*>(src), reinterpret_cast<float*>(dst), len32);
        } else {
          nrxsCopy_8u(src, dst, len8);
        }
        break;
      case Op::kMove:
        if (c.library) {
          nrxsMove_8u(src, dst, len8);
        } else {
          gMemmove(dst, src, bytes);
        }
        break;
      case Op::kZero:
        if (!c.library) {
          gMemset(dst, 0, bytes);
        } else if (c.floats) {
          nrxsZero_32f(reinterpret_cast<float*>(dst), len32);
        } else {
          nrxsZero_8u(dst, len8);
        }
        break;
      case Op::kSet:
        if (!c.library) {
          gMemset(dst, 0x3F, bytes);
        } else if (c.floats) {
          nrxsSet_32f(0.75f, reinterpret_cast<float*>(dst), len32);
        } else {
          nrxsSet_8u(0x3F, dst, len8);
        }
        break;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

std::string sizeName(size_t bytes) {
  if (bytes >= (1u << 20)) return std::to_string(bytes >> 20) + "MiB";
  if (bytes >= 1024) return std::to_string(bytes >> 10) + "KiB";
  return std::to_string(bytes) + "B";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<Case> cases = {
      {"nrxsCopy_8u", "memcpy", Op::kCopy, false, true},  {"nrxsMove_8u", "memmove", Op::kMove, false, true},
      {"nrxsZero_8u", "memset0", Op::kZero, false, true}, {"nrxsSet_8u", "memset", Op::kSet, false, true},
      {"nrxsCopy_32f", "memcpy", Op::kCopy, true, true},  {"nrxsSet_32f", "memset", Op::kSet, true, true},
      {"nrxsZero_32f", "memset0", Op::kZero, true, true},
  };
  const std::vector<Case> anchors = {
      {"memcpy", "", Op::kCopy, false, false},
      {"memmove", "", Op::kMove, false, false},
      {"memset0", "", Op::kZero, false, false},
      {"memset", "", Op::kSet, false, false},
  };
  const size_t sizes[] = {48, 256, 1024, 2048, 16384, 65536, 1u << 20, 4u << 20, 256u << 20};
  qastbench::RatioReporter reporter("bytes_per_second");
  for (size_t bytes : sizes) {
    for (size_t offset : {0u, 4u, 1u}) {
      const std::string suffix = "/" + sizeName(bytes) + "/dst+" + std::to_string(offset);
      for (const Case& a : anchors) {
        benchmark::RegisterBenchmark((a.name + suffix).c_str(),
                                     [a, bytes, offset](benchmark::State& s) { run(s, a, bytes, offset); });
      }
      for (const Case& c : cases) {
        // The one-byte misalignment only for the byte forms.
        if (offset == 1 && c.floats) continue;
        benchmark::RegisterBenchmark((c.name + suffix).c_str(),
                                     [c, bytes, offset](benchmark::State& s) { run(s, c, bytes, offset); });
        reporter.addPair(c.name + suffix, c.anchor + suffix);
      }
    }
  }
  return qastbench::runBenchmarks(argc, argv, reporter);
}
