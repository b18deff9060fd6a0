// The statistics, dot-product and sorting primitives beside their anchors
// (plain loops, std::max_element and std::sort, built at -O3 in their own
// translation unit). Each benchmark times a batch of library calls and the
// same batch of anchor calls in turn on the same data, reports the
// library's time, and the counter "speedup" = anchor time / library time,
// to read against the target in the label. A benchmark iteration is one
// batch of calls; ns_per_call gives the time of one call. The float minimum
// and maximum are measured against the plain loops (which the compiler
// keeps scalar: the comparisons' order is fixed) and, as "/simd", against
// the same loops vectorised as omp simd reductions.
#include <benchmark/benchmark.h>

#include <nrx.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/AlignedBlock.h"
#include "bench/RatioReporter.h"
#include "bench/primitives/core/stats_anchors/StatsAnchors.h"

namespace {

using qastbench::Block;


// The same seed gives the same data on each call. Floating-point elements lie between -1 and 1,
// and integers keep the low bits of a draw and so cover their whole type.
template <typename T>
void fillRandom(T* p, size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  for (size_t i = 0; i < n; ++i) {
    if constexpr (std::is_floating_point_v<T>) {
      p[i] = static_cast<T>(std::uniform_real_distribution<double>(-1.0, 1.0)(rng));
    } else {
      p[i] = static_cast<T>(rng());
    }
  }
}

// Results are written here because a volatile store cannot be removed, which keeps the computation
// behind it alive.
volatile float gSinkF;
volatile int64_t gSinkI;

// One comparison of a library call with its anchor. target is only text for the label; no code
// checks the measured speedup against it.
struct Case {
  std::string name;
  std::string target;
  size_t elementSize;
  // Called with the data's element count and offset; returns the library
  // call and the anchor call over that data.
  std::function<std::pair<std::function<void()>, std::function<void()>>(size_t count, size_t offset)> make;
};

using Clock = std::chrono::steady_clock;

// Buffers are allocated and filled by make before the loop, outside the timed part. Each iteration
// then runs the library batch followed by the anchor batch, so slow changes in machine speed
// affect both sides alike. count must not be zero, as it ends up in a divisor.
void runCase(benchmark::State& state, const Case& c, size_t count, size_t offset) {
  auto calls = c.make(count, offset);
  // Batches of at least 64 KiB of data keep the clock reads out of the
  // figures for short vectors.
  const size_t bytes = count * c.elementSize;
  // The division rounds down: 48 floats are 192 bytes and give 341 calls per batch, while 64 KiB
  // or more gives a single call.
  const int reps = bytes >= 65536 ? 1 : static_cast<int>(65536 / bytes);
  double lib = 0;
  double anchor = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    for (int r = 0; r < reps; ++r) calls.first();
    // This one reading ends the library batch and starts the anchor batch.
    const auto t1 = Clock::now();
    for (int r = 0; r < reps; ++r) calls.second();
    const auto t2 = Clock::now();
    const double a = std::chrono::duration<double>(t1 - t0).count();
    lib += a;
    anchor += std::chrono::duration<double>(t2 - t1).count();
    // Only the library's time is reported to the framework, which uses it because main registers
    // the cases with UseManualTime. The anchor's time shows up only in the counters.
    state.SetIterationTime(a);
  }
  // Total calls on each side, as both run reps calls per iteration.
  const double made = static_cast<double>(state.iterations()) * reps;
  // Above 1 the library is faster: 3 seconds for the anchor against 2 for the library gives 1.5.
  // The test avoids dividing by zero when no time was recorded.
  state.counters["speedup"] = lib > 0 ? anchor / lib : 0;
  state.counters["ns_per_call"] = made > 0 ? lib / made * 1e9 : 0;
  state.counters["anchor_ns_per_call"] = made > 0 ? anchor / made * 1e9 : 0;
  state.SetLabel("target " + c.target);
}

// Two operand blocks (and a pristine copy for the sorts) per case.
struct Data {
  // The three blocks have the same size, and the accessors below apply the same offset to each, so
  // the operands share one displacement.
  Data(size_t bytes, size_t offset) : a(bytes), b(bytes), pristine(bytes), off(offset) {}
  Block a;
  Block b;
  Block pristine;
  size_t off;
  template <typename T>
  T* pa() {
    return reinterpret_cast<T*>(a.at(off));
  }
  template <typename T>
  T* pb() {
    return reinterpret_cast<T*>(b.at(off));
  }
  template <typename T>
  T* pp() {
    return reinterpret_cast<T*>(pristine.at(off));
  }
};

// Builds a case for calls that take two inputs and a length. T is given by the caller, while the
// two callables are deduced; those with a single input ignore the second pointer.
template <typename T, typename Lib, typename Anchor>
Case unary(const std::string& name, const std::string& target, Lib lib, Anchor anchor) {
  return Case{name, target, sizeof(T), [lib, anchor](size_t n, size_t off) {
                // Both closures hold this shared pointer, so the buffers live until the last of
                // them is destroyed, and both sides read the same memory.
                auto d = std::make_shared<Data>(n * sizeof(T), off);
                fillRandom(d->template pa<T>(), n, 1);
                // A different seed keeps the second operand from being a copy of the first.
                fillRandom(d->template pb<T>(), n, 2);
                const int len = static_cast<int>(n);
                return std::make_pair(std::function<void()>([d, len, lib] { lib(d->template pa<T>(), d->template pb<T>(), len); }),
                                      std::function<void()>([d, len, anchor] { anchor(d->template pa<T>(), d->template pb<T>(), len); }));
              }};
}

// Builds a case for calls that sort in place. Their input is used up by each call, so the random
// data stays in the pristine block and is copied out again every time.
template <typename T, typename Lib, typename Anchor>
Case sorting(const std::string& name, const std::string& target, Lib lib, Anchor anchor) {
  return Case{name, target, sizeof(T), [lib, anchor](size_t n, size_t off) {
                auto d = std::make_shared<Data>(n * sizeof(T), off);
                fillRandom(d->template pp<T>(), n, 3);
                const int len = static_cast<int>(n);
                // Without this copy, every call after the first would be given already sorted
                // data. It runs inside the timed batch on both sides, which pulls the speedup
                // somewhat towards 1.
                auto fresh = [d, n] { std::memcpy(d->template pa<T>(), d->template pp<T>(), n * sizeof(T)); };
                return std::make_pair(std::function<void()>([d, len, lib, fresh] {
                                        fresh();
                                        lib(d->template pa<T>(), len);
                                      }),
                                      std::function<void()>([d, len, anchor, fresh] {
                                        fresh();
                                        anchor(d->template pa<T>(), len);
                                      }));
              }};
}

// Lists the comparisons. In each entry the first lambda is the library call and the second the
// anchor, an order runCase relies on when it computes the speedup. Library results pass through a
// local variable and then a sink.
std::vector<Case> cases() {
  using namespace statsanchor;
  std::vector<Case> v;
  v.push_back(unary<float>(
      "nrxsSum_32f/accurate", ">= 2 (one-accumulator long double loop)",
      [](const float* a, const float*, int n) {
        float s;
        nrxsSum_32f(a, n, &s, nrxAlgorithmDefault);
        gSinkF = s;
      },
      [](const float* a, const float*, int n) { gSinkF = sumLongDouble(a, n); }));
  // The same function as the entry before, now with the speed hint and measured against a float
  // loop rather than a long double one.
  v.push_back(unary<float>(
      "nrxsSum_32f/fast", ">= 0.9 (sixteen float accumulators)",
      [](const float* a, const float*, int n) {
        float s;
        nrxsSum_32f(a, n, &s, nrxAlgorithmSpeed);
        gSinkF = s;
      },
      [](const float* a, const float*, int n) { gSinkF = sumSixteen(a, n); }));
  v.push_back(unary<float>(
      "nrxsStdDev_32f/fast", ">= 1 at 48 elements (two-pass double loop)",
      [](const float* a, const float*, int n) {
        float s;
        nrxsStdDev_32f(a, n, &s, nrxAlgorithmSpeed);
        gSinkF = s;
      },
      [](const float* a, const float*, int n) { gSinkF = stdDevTwoPass(a, n); }));
  v.push_back(unary<float>(
      "nrxsDotProd_32f", ">= 0.9 in L1 and L2 (sixteen float accumulators)",
      [](const float* a, const float* b, int n) {
        float s;
        nrxsDotProd_32f(a, b, n, &s);
        gSinkF = s;
      },
      [](const float* a, const float* b, int n) { gSinkF = dotSixteen(a, b, n); }));
  // The 64-bit result goes to the integer sink, since the float one would round it.
  v.push_back(unary<int16_t>(
      "nrxsDotProd_16s64s", ">= 1.5 (plain int64_t loop)",
      [](const int16_t* a, const int16_t* b, int n) {
        int64_t s;
        nrxsDotProd_16s64s(a, b, n, &s);
        gSinkI = s;
      },
      [](const int16_t* a, const int16_t* b, int n) { gSinkI = dot16s(a, b, n); }));
  v.push_back(unary<float>(
      "nrxsMin_32f", ">= 0.9 (plain loop)",
      [](const float* a, const float*, int n) {
        float s;
        nrxsMin_32f(a, n, &s);
        gSinkF = s;
      },
      [](const float* a, const float*, int n) { gSinkF = min32f(a, n); }));
  v.push_back(unary<float>(
      "nrxsMax_32f", ">= 0.9 (plain loop)",
      [](const float* a, const float*, int n) {
        float s;
        nrxsMax_32f(a, n, &s);
        gSinkF = s;
      },
      [](const float* a, const float*, int n) { gSinkF = max32f(a, n); }));
  // The same library call as in the plain-loop entry; only the anchor differs, so a separate name
  // keeps the two speedups apart.
  v.push_back(unary<float>(
      "nrxsMin_32f/simd", "recorded (omp simd min reduction)",
      [](const float* a, const float*, int n) {
        float s;
        nrxsMin_32f(a, n, &s);
        gSinkF = s;
      },
      [](const float* a, const float*, int n) { gSinkF = min32fSimd(a, n); }));
  v.push_back(unary<float>(
      "nrxsMax_32f/simd", "recorded (omp simd max reduction)",
      [](const float* a, const float*, int n) {
        float s;
        nrxsMax_32f(a, n, &s);
        gSinkF = s;
      },
      [](const float* a, const float*, int n) { gSinkF = max32fSimd(a, n); }));
  v.push_back(unary<int16_t>(
      "nrxsMin_16s", ">= 0.9 (plain loop)",
      [](const int16_t* a, const int16_t*, int n) {
        int16_t s;
        nrxsMin_16s(a, n, &s);
        gSinkI = s;
      },
      [](const int16_t* a, const int16_t*, int n) { gSinkI = min16s(a, n); }));
  v.push_back(unary<int16_t>(
      "nrxsMax_16s", ">= 0.9 (plain loop)",
      [](const int16_t* a, const int16_t*, int n) {
        int16_t s;
        nrxsMax_16s(a, n, &s);
        gSinkI = s;
      },
      [](const int16_t* a, const int16_t*, int n) { gSinkI = max16s(a, n); }));
  // Only the index reaches the sink, on both sides; the maximum the library also returns is
  // dropped.
  v.push_back(unary<float>(
      "nrxsMaxIndx_32f", ">= 3 from 2048 elements (std::max_element)",
      [](const float* a, const float*, int n) {
        float s;
        int i;
        nrxsMaxIndx_32f(a, n, &s, &i);
        gSinkI = i;
      },
      [](const float* a, const float*, int n) { gSinkI = maxIndex32f(a, n); }));
  // The second operand is also the destination, hence the const_cast, which is valid because the
  // block itself is writable. Nothing refills it between calls, so both sides work on what earlier
  // calls left there.
  v.push_back(unary<float>(
      "nrxsMinEvery_32f_I", ">= 0.9 (plain loop)",
      [](const float* a, const float* b, int n) { nrxsMinEvery_32f_I(a, const_cast<float*>(b), n); },
      [](const float* a, const float* b, int n) { minEvery32f(a, const_cast<float*>(b), n); }));
  v.push_back(unary<float>(
      "nrxsMaxEvery_32f_I", ">= 0.9 (plain loop)",
      [](const float* a, const float* b, int n) { nrxsMaxEvery_32f_I(a, const_cast<float*>(b), n); },
      [](const float* a, const float* b, int n) { maxEvery32f(a, const_cast<float*>(b), n); }));
  v.push_back(sorting<int32_t>(
      "nrxsSortAscend_32s_I", "recorded (std::sort; both copy the input first)",
      [](int32_t* a, int n) { nrxsSortAscend_32s_I(a, n); }, [](int32_t* a, int n) { sort32s(a, n); }));
  // One-byte elements get an extra 4096-element size in main, the point from which this target
  // applies.
  v.push_back(sorting<uint8_t>(
      "nrxsSortAscend_8u_I", ">= 5 from 4 KiB (std::sort; both copy the input first)",
      [](uint8_t* a, int n) { nrxsSortAscend_8u_I(a, n); }, [](uint8_t* a, int n) { sort8u(a, n); }));
  return v;
}

// Whole multiples of 1 MiB or 1 KiB are named by bytes, other sizes by element count. 1024 and
// 2048 elements keep their count even though they are whole KiB for wider types: 1024 floats read
// 1024, while 16384 floats read 64KiB.
std::string sizeName(size_t count, size_t es) {
  const size_t bytes = count * es;
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + "MiB";
  if (bytes >= 1024 && bytes % 1024 == 0 && count != 1024 && count != 2048) return std::to_string(bytes >> 10) + "KiB";
  return std::to_string(count);
}

}  // namespace

int main(int argc, char** argv) {
  qastbench::RatioReporter reporter;
  // The registered lambdas keep references to these elements and run after the loop has ended, so
  // the vector must outlive it and must not be changed.
  static const std::vector<Case> all = cases();
  for (const Case& c : all) {
    std::vector<size_t> counts = {48, 1024, 2048, 65536 / c.elementSize, (4u << 20) / c.elementSize};
    // Position 3 lies between 2048 and 65536, so the sizes stay in ascending order.
    if (c.elementSize == 1) counts.insert(counts.begin() + 3, 4096);
    for (size_t count : counts) {
      for (size_t offset : {0u, 4u}) {
        const std::string name = c.name + "/" + sizeName(count, c.elementSize) + "/+" + std::to_string(offset);
        benchmark::RegisterBenchmark(name.c_str(), [&c, count, offset](benchmark::State& s) {
          runCase(s, c, count, offset);
        })->UseManualTime();
        // Google Benchmark appends this suffix to the name of a benchmark with manual timing, so
        // the reporter needs it to find the run.
        reporter.addRatioCounter(name + "/manual_time", "speedup");
      }
    }
  }
  return qastbench::runBenchmarks(argc, argv, reporter);
}
