// The conversions beside their anchors at the same lengths and pointer
// offsets: plain static_cast loops for the widening ones (target >= 0.9),
// scale-round-clamp loops for the narrowing ones (>= 0.9), and for half
// precision both an F16C loop (ratio recorded) and a scalar loop of the same
// bit-exact rules (>= 3). After the usual table it prints every case's
// throughput as a ratio to its anchor.
#include <benchmark/benchmark.h>

#include <nrx.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/AlignedBlock.h"
#include "bench/RatioReporter.h"
#include "bench/primitives/core/convert_anchors/ConvertAnchors.h"

namespace {

using qastbench::Block;


using Fill = std::function<void(uint8_t* src, size_t n, std::mt19937& rng)>;
using Convert = std::function<void(const void* src, void* dst, int n)>;

// One row of the benchmark table. The untyped pointers in fill and convert let conversions between
// different element types share one vector; the sizes are bytes per element, and the lambda behind
// convert casts back to the real types.
struct Case {
  std::string name;
  std::string anchor;  // empty for an anchor
  size_t srcSize;
  size_t dstSize;
  Fill fill;
  Convert convert;
  // The default lets most rows leave it out of their initialiser; only the F16C anchors set it.
  bool needsF16c = false;
};

// Keeps the low bits of each 32-bit draw, so an integer source covers its full range. The bytes go
// in through memcpy because the buffer is untyped.
template <typename T>
Fill randomBits() {
  return [](uint8_t* src, size_t n, std::mt19937& rng) {
    for (size_t i = 0; i < n; ++i) {
      const T v = static_cast<T>(rng());
      std::memcpy(src + i * sizeof(T), &v, sizeof v);
    }
  };
}

// Values up to 1.5 times the destination's range after scaling, so some
// saturate.
template <typename S>
Fill randomValues(double range) {
  return [range](uint8_t* src, size_t n, std::mt19937& rng) {
    // With a range of 128 the draws run from -192 to 192, so about a third of them fall outside
    // int8_t. For unsigned destinations the negative half clamps to 0 as well.
    std::uniform_real_distribution<double> d(-1.5 * range, 1.5 * range);
    for (size_t i = 0; i < n; ++i) {
      const S v = static_cast<S>(d(rng));
      std::memcpy(src + i * sizeof(S), &v, sizeof v);
    }
  };
}

Fill finiteHalves() {
  return [](uint8_t* src, size_t n, std::mt19937& rng) {
    for (size_t i = 0; i < n; ++i) {
      uint16_t h = static_cast<uint16_t>(rng());
      // An exponent field of all ones means infinity or NaN. Clearing its top bit leaves a finite
      // number, for example 0x7C00 becomes 0x3C00, which is 1.0.
      if ((h & 0x7C00) == 0x7C00) h = static_cast<uint16_t>(h & 0xBFFF);
      std::memcpy(src + i * 2, &h, 2);
    }
  };
}

// Times one case at one length and offset. The generator is seeded with the same constant on each
// call, so a library function and its anchor, which share a fill, convert identical data.
void run(benchmark::State& state, const Case& c, size_t n, size_t offset) {
  // This test must come before the conversion is called, since an F16C instruction on a processor
  // without it is illegal.
  if (c.needsF16c && !__builtin_cpu_supports("f16c")) {
    state.SkipWithError("no F16C");
    return;
  }
  Block src(n * c.srcSize);
  Block dst(n * c.dstSize);
  std::mt19937 rng(1);
  c.fill(src.at(offset), n, rng);
  const int len = static_cast<int>(n);
  for (auto _ : state) {
    c.convert(src.at(offset), dst.at(offset), len);
    // Makes the compiler assume the destination is read, so the stores of an inlined conversion
    // are not dropped.
    benchmark::ClobberMemory();
  }
  // Only source bytes are counted. A case and its anchor have the same source size, so the ratio
  // of their throughputs is the inverse ratio of their times.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n * c.srcSize));
}

// S and D are deduced from the library function's signature, and the same types pick the widen
// overload for the anchor. The anchor's full name is stored in the library case, which is how main
// pairs them.
template <typename S, typename D>
void addWidening(std::vector<Case>& cases, const char* name, nrxStatus (*fn)(const S*, D*, int)) {
  const std::string anchor = std::string("static_cast/") + name;
  cases.push_back({anchor, "", sizeof(S), sizeof(D), randomBits<S>(), [](const void* s, void* d, int n) {
                     anchors::widen(static_cast<const S*>(s), static_cast<D*>(d), n);
                   }});
  cases.push_back({std::string("nrxsConvert_") + name, anchor, sizeof(S), sizeof(D), randomBits<S>(),
                   [fn](const void* s, void* d, int n) { fn(static_cast<const S*>(s), static_cast<D*>(d), n); }});
}

// Adds eight rows per function: two scale factors times two rounding modes, each as an anchor and
// a library case.
template <typename S, typename D>
void addNarrowing(std::vector<Case>& cases, const char* name, nrxStatus (*fn)(const S*, D*, int, nrxRoundingMode, int),
                  double range) {
  for (int sf : {0, 3}) {
    for (int mode : {0, 1}) {
      const std::string suffix = std::string(name) + "/mode" + std::to_string(mode) + "/sf" + std::to_string(sf);
      const std::string anchor = (mode == 1 ? "lrint/" : "truncate/") + suffix;
      // A scale factor of 3 divides by 8, and 0.125 is exact in float and double, so the scale
      // itself adds no rounding error.
      const S scale = static_cast<S>(1.0 / (1 << sf));
      // The input range grows by the factor the scale takes away. For int8_t at scale factor 3,
      // inputs within 1536 of zero scale to within 192, so the share of saturating values matches
      // scale factor 0.
      const Fill fill = randomValues<S>(range * (1 << sf));
      cases.push_back({anchor, "", sizeof(S), sizeof(D), fill, [mode, scale](const void* s, void* d, int n) {
                         // Mode 1 is set against rounding to nearest and mode 0 against
                         // truncation; the half-precision cases keep the same pairing.
                         if (mode == 1) {
                           anchors::narrowNearest(static_cast<const S*>(s), static_cast<D*>(d), n, scale);
                         } else {
                           anchors::narrowTruncate(static_cast<const S*>(s), static_cast<D*>(d), n, scale);
                         }
                       }});
      cases.push_back(
          {"nrxsConvert_" + suffix, anchor, sizeof(S), sizeof(D), fill, [fn, mode, sf](const void* s, void* d, int n) {
             fn(static_cast<const S*>(s), static_cast<D*>(d), n, mode, sf);
           }});
    }
  }
}

// The library function beside its F16C loop and its scalar loop.
void addHalf(std::vector<Case>& cases, const std::string& name, size_t srcSize, size_t dstSize, const Fill& fill,
             const Convert& ours, const Convert& f16c, const Convert& scalar) {
  // The trailing true sets needsF16c, so run skips this row where the instructions are absent.
  cases.push_back({"f16c/" + name, "", srcSize, dstSize, fill, f16c, true});
  cases.push_back({"scalar/" + name, "", srcSize, dstSize, fill, scalar});
  // A row names just one anchor, so the library function appears twice under one name. main
  // registers that name once but reports both ratios.
  cases.push_back({"nrxsConvert_" + name, "f16c/" + name, srcSize, dstSize, fill, ours});
  cases.push_back({"nrxsConvert_" + name, "scalar/" + name, srcSize, dstSize, fill, ours});
}

std::vector<Case> allCases() {
  std::vector<Case> c;
  addWidening(c, "16s32f", nrxsConvert_16s32f);
  addWidening(c, "8s32f", nrxsConvert_8s32f);
  addWidening(c, "8u32f", nrxsConvert_8u32f);
  addWidening(c, "16u32f", nrxsConvert_16u32f);
  addWidening(c, "32s64f", nrxsConvert_32s64f);
  addWidening(c, "32s32f", nrxsConvert_32s32f);
  // The last argument is the size of the destination's range before scaling: 128 for int8_t, 256
  // for uint8_t, and so on up to 2^31.
  addNarrowing(c, "32f8s", nrxsConvert_32f8s_Sfs, 128);
  addNarrowing(c, "32f8u", nrxsConvert_32f8u_Sfs, 256);
  addNarrowing(c, "32f16s", nrxsConvert_32f16s_Sfs, 32768);
  addNarrowing(c, "32f16u", nrxsConvert_32f16u_Sfs, 65536);
  addNarrowing(c, "64f32s", nrxsConvert_64f32s_Sfs, 2147483648.0);
  addNarrowing(c, "32f32s", nrxsConvert_32f32s_Sfs, 2147483648.0);
  using H = uint16_t;
  addHalf(
      c, "16f32f", 2, 4, finiteHalves(),
      [](const void* s, void* d, int n) { nrxsConvert_16f32f(static_cast<const H*>(s), static_cast<float*>(d), n); },
      [](const void* s, void* d, int n) {
        anchors::f16cHalfToFloat(static_cast<const H*>(s), static_cast<float*>(d), n);
      },
      [](const void* s, void* d, int n) {
        anchors::scalarHalfToFloat(static_cast<const H*>(s), static_cast<float*>(d), n);
      });
  for (int mode : {0, 1}) {
    const std::string m = "/mode" + std::to_string(mode);
    const bool trunc = mode == 0;
    addHalf(
        c, "32f16f" + m, 4, 2, randomValues<float>(50000.0),
        [mode](const void* s, void* d, int n) {
          nrxsConvert_32f16f(static_cast<const float*>(s), static_cast<H*>(d), n, mode);
        },
        [trunc](const void* s, void* d, int n) {
          anchors::f16cFloatToHalf(static_cast<const float*>(s), static_cast<H*>(d), n, trunc);
        },
        [trunc](const void* s, void* d, int n) {
          anchors::scalarFloatToHalf(static_cast<const float*>(s), static_cast<H*>(d), n, trunc);
        });
    addHalf(
        c, "16s16f" + m, 2, 2, randomBits<int16_t>(),
        [mode](const void* s, void* d, int n) {
          nrxsConvert_16s16f(static_cast<const int16_t*>(s), static_cast<H*>(d), n, mode);
        },
        [trunc](const void* s, void* d, int n) {
          anchors::f16cInt16ToHalf(static_cast<const int16_t*>(s), static_cast<H*>(d), n, trunc);
        },
        [trunc](const void* s, void* d, int n) {
          anchors::scalarInt16ToHalf(static_cast<const int16_t*>(s), static_cast<H*>(d), n, trunc);
        });
    // Halves reach 65504, twice the int16_t limit, so some results saturate. Scale 1.0f for one
    // anchor and scale factor 0 for the other both mean no scaling.
    addHalf(
        c, "16f16s_Sfs" + m + "/sf0", 2, 2, finiteHalves(),
        [mode](const void* s, void* d, int n) {
          nrxsConvert_16f16s_Sfs(static_cast<const H*>(s), static_cast<int16_t*>(d), n, mode, 0);
        },
        [trunc](const void* s, void* d, int n) {
          anchors::f16cHalfToInt16(static_cast<const H*>(s), static_cast<int16_t*>(d), n, 1.0f, trunc);
        },
        [trunc](const void* s, void* d, int n) {
          anchors::scalarHalfToInt16(static_cast<const H*>(s), static_cast<int16_t*>(d), n, 0, trunc);
        });
  }
  return c;
}

}  // namespace

int main(int argc, char** argv) {
  qastbench::RatioReporter reporter("bytes_per_second");
  // A library case listed beside two anchors is registered once.
  std::map<std::string, bool> registered;
  for (const Case& c : allCases()) {
    // Two fixed element counts, then as many elements as make 64 KiB and 4 MiB of source. For a
    // 2-byte source these are 32768 and 2097152.
    const size_t counts[] = {1024, 2048, (64u << 10) / c.srcSize, (4u << 20) / c.srcSize};
    for (size_t n : counts) {
      for (size_t offset : {0u, 4u}) {
        const std::string suffix = "/" + std::to_string(n) + "/+" + std::to_string(offset);
        const std::string name = c.name + suffix;
        // Looking up an absent name inserts false, so the first sight of a name registers it and
        // the second skips it.
        if (!registered[name]) {
          registered[name] = true;
          // The case is captured by value because the vector from allCases lives only as long as
          // the loop, while the benchmarks run afterwards.
          benchmark::RegisterBenchmark(name.c_str(), [c, n, offset](benchmark::State& s) {
            run(s, c, n, offset);
          })->MinTime(0.05);
        }
        // The anchor's name is rebuilt with the same suffix, so a pair compares equal lengths and
        // offsets. It has to match the registered name exactly.
        if (!c.anchor.empty()) reporter.addPair(name, c.anchor + suffix);
      }
    }
  }
  return qastbench::runBenchmarks(argc, argv, reporter);
}
