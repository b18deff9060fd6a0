// Copy, move, zero and set beside the C library's memcpy, memmove and
// memset, at the same byte counts and destination alignments. After the
// usual table it prints each case's throughput as a ratio to its anchor;
// the target is at least 0.8 up to 4 MiB.
//
// Measured on an AMD EPYC with AVX2 (glibc runs __memset_avx2_unaligned_erms
// and __memcpy_avx_unaligned_erms), a shared machine with load average
// about 30 on 15 cores, one pinned core, medians of 5 rounds, destination
// aligned / 4 bytes past:
//            48 B         256 B        1 KiB
//   Copy_8u  0.80 / 0.80  0.37 / 0.40  0.52 / 0.47
//   Move_8u  0.97 / 0.86  0.39 / 0.48  0.53 / 0.76
//   Zero_8u  0.65 / 0.54  0.52 / 0.42  0.52 / 0.59
//   Set_8u   0.70 / 0.52  0.55 / 0.44  0.52 / 0.60
//   Copy_32f 0.73 / 0.74  0.36 / 0.39  0.53 / 0.46
//   Set_32f  0.70 / 0.64  0.62 / 0.62  0.51 / 0.59
//   Zero_32f 0.69 / 0.51  0.52 / 0.44  0.52 / 0.60
// (48 B moves 0.1 either way between runs.) Instructions per call
// (callgrind, aligned), the library against glibc: Zero_8u 60 / 26 at
// 48 B, 93 / 40 at 256 B, 177 / 85 at 1 KiB; Copy_8u 45 / 26, 119 / 44,
// 251 / 137; Set_32f 66, 94, 178 (93, 122, 206 before its aligned path
// ran inline in the public frame). From
// 256 B up the kernels' 16-byte stores (four to a 64-byte block) meet
// glibc's 32-byte AVX stores, twice the bytes per store: at 1 KiB every
// aligned case sits at 0.51 to 0.53. The copies under 64 bytes move
// 8-byte words, the copies from 64 bytes up choose their direction by the
// 4096-byte address test (30 instructions before the first block at
// 256 B) and the fills of 16 bytes or more align the destination with up
// to four short stores first; these are the kernels' own steps.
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
