// The sine and cosine beside glibc's sinf/cosf loop, glibc's vector math
// (libmvec) and SLEEF's 1.0-ulp functions, in place and out of place.
//
// Two groups of cases, each named function/implementation/range/n/placement
// so that ratios can be formed from one run's output:
// - the public functions at dispatch index 0 (the generic kernels, "nrxs@0")
//   beside glibc, libmvec and SLEEF four-lane on the FFT's range [0, pi/4],
//   on [-2^17, 2^17], on [2^17, 2^30) and on the whole finite range, at
//   1024 and 65536 elements; the target is at most 4x glibc;
// - the vector high-accuracy kernels through their table slots ("Sse2HA",
//   "AvxHA", "Avx2HA") and the public functions at indices 1, 5 and 6
//   ("nrxs@1", ...) beside every anchor of their width, on [0, pi/4], on
//   [-10^4, 10^4], on that range with 20000.0 in every block of eight, on
//   all-big [10^4, 10^6] and on uniform bit patterns of the finite range,
//   at 16 to 65536 elements.
// - the low-accuracy and enhanced-performance kernels through their table
//   slots ("Sse2LA", "Sse2EP", "Ssse3EP" for the cosine, "AvxLA", ...)
//   beside SLEEF's 3.5-ulp functions of every width ("sleef4sse2u35", ...)
//   and the high-accuracy kernels, out of place, on the same ranges at 16,
//   31, 32, 64, 256, 1024, 4096 and 65536 elements (31 only for the
//   kernels: the anchors take whole vectors); the targets, at 1024 on
//   [0, pi/4] and [-10^4, 10^4], are at least 1x the SLEEF 3.5-ulp function
//   of the same set and width, and at each level EP at least LA and LA at
//   least HA on [-10^4, 10^4].
// After the usual table it prints, per case, nanoseconds per element and its
// speed (elements per second) as a multiple of each anchor's on the same
// input, and of the high-accuracy and low-accuracy kernels of its level.
// Anchors the processor cannot run are not registered.
#include <benchmark/benchmark.h>
#include <sleef.h>

#include <nrx.h>

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/MachineContext.h"
#include "bench/RatioReporter.h"
#include "bench/primitives/vmath/anchors/EightLaneAnchors.h"
#include "primitives/vmath/VmathKernels.h"

extern "C" __m128 _ZGVbN4v_sinf(__m128);
extern "C" __m128 _ZGVbN4v_cosf(__m128);

namespace {

enum class Impl {
  kPublic0,
  kPublic1,
  kPublic5,
  kPublic6,
  kSse2HA,
  kAvxHA,
  kAvx2HA,
  kGlibc,
  kMvec4,
  kMvecAvx,
  kMvecAvx2,
  kSleefSse2,
  kSleefAvx,
  kSleefAvx2,
  kSleefSse2U35,
  kSleefAvxU35,
  kSleefAvx2U35,
  kSse2LA,
  kSse2EP,
  kSsse3EP,
  kAvxLA,
  kAvxEP,
  kAvx2LA,
  kAvx2EP,
  kDefault,
  kInit,
};
const char* const kImplNames[] = {"nrxs@0",    "nrxs@1",   "nrxs@5",        "nrxs@6",       "Sse2HA",
                                  "AvxHA",     "Avx2HA",   "glibc",         "libmvec4",     "libmvec8avx",
                                  "libmvec8avx2", "sleef4sse2", "sleef8avx", "sleef8avx2", "sleef4sse2u35",
                                  "sleef8avxu35", "sleef8avx2u35", "Sse2LA", "Sse2EP", "Ssse3EP",
                                  "AvxLA",     "AvxEP",    "Avx2LA",        "Avx2EP",       "nrxs@default",
                                  "nrxs@init"};
constexpr Impl kAnchors[] = {Impl::kGlibc,        Impl::kMvec4,        Impl::kMvecAvx,      Impl::kMvecAvx2,
                             Impl::kSleefSse2,    Impl::kSleefAvx,     Impl::kSleefAvx2,    Impl::kSleefSse2U35,
                             Impl::kSleefAvxU35,  Impl::kSleefAvx2U35};

bool isAnchor(Impl impl) {
  for (Impl a : kAnchors) {
    if (a == impl) return true;
  }
  return false;
}

bool hasAvx() { return __builtin_cpu_supports("avx"); }
bool hasAvx2() { return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"); }

bool runnable(Impl impl) {
  switch (impl) {
    case Impl::kPublic5:
    case Impl::kAvxHA:
    case Impl::kAvxLA:
    case Impl::kAvxEP:
    case Impl::kMvecAvx:
    case Impl::kSleefAvx:
    case Impl::kSleefAvxU35:
      return hasAvx();
    case Impl::kPublic6:
    case Impl::kAvx2HA:
    case Impl::kAvx2LA:
    case Impl::kAvx2EP:
    case Impl::kMvecAvx2:
    case Impl::kSleefAvx2:
    case Impl::kSleefAvx2U35:
      return hasAvx2();
    default:
      return true;
  }
}

enum class Range { kFft, kMid17, kLarge17, kFull, kMain, kMixed, kBig };
const char* const kRangeNames[] = {"0..pi4", "+-2^17", "2^17..2^30", "finite", "+-1e4", "mixed", "1e4..1e6"};

std::vector<float> inputs(Range range, size_t n) {
  std::mt19937 rng(12345);
  std::vector<float> v(n);
  auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  for (size_t i = 0; i < n; ++i) {
    float& x = v[i];
    switch (range) {
      case Range::kFft:
        x = uniform(0.0f, 0.78539819f);
        break;
      case Range::kMid17:
        x = uniform(-131072.0f, 131072.0f);
        break;
      case Range::kLarge17:
        x = uniform(131072.0f, 1073741824.0f);
        break;
      case Range::kMain:
        x = uniform(-10000.0f, 10000.0f);
        break;
      case Range::kMixed:
        // One big element in every block of eight, at a varying lane.
        x = uniform(-10000.0f, 10000.0f);
        if (i % 8 == (i / 8) % 8) x = 20000.0f;
        break;
      case Range::kBig:
        x = uniform(10000.0f, 1000000.0f);
        break;
      case Range::kFull: {
        uint32_t u;
        do {
          u = rng();
        } while ((u & 0x7F800000u) == 0x7F800000u);
        std::memcpy(&x, &u, sizeof x);
        break;
      }
    }
  }
  return v;
}

// The plain loop stays a loop of calls: glibc's functions are reached
// through pointers the compiler cannot see through.
float (*volatile gSinf)(float) = sinf;
float (*volatile gCosf)(float) = cosf;

// The dispatch index a public case runs at, set through the processor codes.
int32_t cpuCodeOf(Impl impl) {
  switch (impl) {
    case Impl::kPublic1:
      return 6;
    case Impl::kPublic5:
      return 70;
    case Impl::kPublic6:
      return 74;
    default:
      return 0;
  }
}

// The kernel table and slot a kernel case calls through.
const nrx::vmath::Kernel* kernelTable(Impl impl, bool cosine) {
  switch (impl) {
    case Impl::kSse2HA:
    case Impl::kSse2LA:
    case Impl::kSse2EP:
      return cosine ? own_nrxs_sCos_Sse2_ttab : own_nrxs_sSin_Sse2_ttab;
    case Impl::kSsse3EP:
      return own_nrxs_sCos_Sse41_ttab;
    case Impl::kAvxHA:
    case Impl::kAvxLA:
    case Impl::kAvxEP:
      return cosine ? own_nrxs_sCos_Avx_ttab : own_nrxs_sSin_Avx_ttab;
    default:
      return cosine ? own_nrxs_sCos_Avx2_ttab : own_nrxs_sSin_Avx2_ttab;
  }
}

int kernelSlot(Impl impl) {
  switch (impl) {
    case Impl::kSse2LA:
    case Impl::kAvxLA:
    case Impl::kAvx2LA:
      return nrx::vmath::kSlotLA;
    case Impl::kSse2EP:
    case Impl::kSsse3EP:
    case Impl::kAvxEP:
    case Impl::kAvx2EP:
      return nrx::vmath::kSlotEP;
    default:
      return nrx::vmath::kSlotHA;
  }
}

void compute(Impl impl, bool cosine, const float* src, float* dst, int n) {
  switch (impl) {
    case Impl::kSse2LA:
    case Impl::kSse2EP:
    case Impl::kSsse3EP:
    case Impl::kAvxLA:
    case Impl::kAvxEP:
    case Impl::kAvx2LA:
    case Impl::kAvx2EP:
      kernelTable(impl, cosine)[kernelSlot(impl)](src, dst, n);
      break;
    case Impl::kSleefSse2U35:
      for (int i = 0; i < n; i += 4) {
        const __m128 x = _mm_loadu_ps(src + i);
        _mm_storeu_ps(dst + i, cosine ? Sleef_cosf4_u35sse2(x) : Sleef_sinf4_u35sse2(x));
      }
      break;
    case Impl::kSleefAvxU35:
      vmathbench::sleefAvxU35(cosine, src, dst, n);
      break;
    case Impl::kSleefAvx2U35:
      vmathbench::sleefAvx2U35(cosine, src, dst, n);
      break;
    case Impl::kPublic0:
    case Impl::kPublic1:
    case Impl::kPublic5:
    case Impl::kPublic6:
    case Impl::kDefault:
    case Impl::kInit:
      if (cosine) {
        nrxsCos_32f_A24(src, dst, n);
      } else {
        nrxsSin_32f_A24(src, dst, n);
      }
      break;
    case Impl::kSse2HA:
      (cosine ? own_nrxs_sCos_Sse2_ttab : own_nrxs_sSin_Sse2_ttab)[nrx::vmath::kSlotHA](src, dst, n);
      break;
    case Impl::kAvxHA:
      (cosine ? own_nrxs_sCos_Avx_ttab : own_nrxs_sSin_Avx_ttab)[nrx::vmath::kSlotHA](src, dst, n);
      break;
    case Impl::kAvx2HA:
      (cosine ? own_nrxs_sCos_Avx2_ttab : own_nrxs_sSin_Avx2_ttab)[nrx::vmath::kSlotHA](src, dst, n);
      break;
    case Impl::kGlibc: {
      float (*f)(float) = cosine ? gCosf : gSinf;
      for (int i = 0; i < n; ++i) dst[i] = f(src[i]);
      break;
    }
    case Impl::kMvec4:
      for (int i = 0; i < n; i += 4) {
        const __m128 x = _mm_loadu_ps(src + i);
        _mm_storeu_ps(dst + i, cosine ? _ZGVbN4v_cosf(x) : _ZGVbN4v_sinf(x));
      }
      break;
    case Impl::kSleefSse2:
      for (int i = 0; i < n; i += 4) {
        const __m128 x = _mm_loadu_ps(src + i);
        _mm_storeu_ps(dst + i, cosine ? Sleef_cosf4_u10sse2(x) : Sleef_sinf4_u10sse2(x));
      }
      break;
    case Impl::kMvecAvx:
      vmathbench::mvecAvx(cosine, src, dst, n);
      break;
    case Impl::kMvecAvx2:
      vmathbench::mvecAvx2(cosine, src, dst, n);
      break;
    case Impl::kSleefAvx:
      vmathbench::sleefAvx(cosine, src, dst, n);
      break;
    case Impl::kSleefAvx2:
      vmathbench::sleefAvx2(cosine, src, dst, n);
      break;
  }
}

struct Case {
  Impl impl;
  bool cosine;
  Range range;
  size_t n;
  bool inPlace;

  std::string name() const {
    return std::string(cosine ? "cos/" : "sin/") + kImplNames[static_cast<int>(impl)] + "/" +
           kRangeNames[static_cast<int>(range)] + "/" + std::to_string(n) + (inPlace ? "/inplace" : "/outofplace");
  }
};

// The state a program finds the library in when it never calls an init
// function: dispatch index 0 and the two initial feature bits.
void restoreLoadState() {
  nrxJumpIndexForMergedLibs = 0;
  nrxSetCpuFeaturesMask(0x3);
}

void run(benchmark::State& state, const Case& c) {
  if (c.impl == Impl::kDefault) {
    restoreLoadState();
  } else if (c.impl == Impl::kInit) {
    nrxInit();
  } else {
    nrxInitCpu(cpuCodeOf(c.impl));
  }
  const std::vector<float> src = inputs(c.range, c.n);
  std::vector<float> work(c.n);
  std::vector<float> dst(c.n);
  const int n = static_cast<int>(c.n);
  for (auto _ : state) {
    if (c.inPlace) {
      // The source is laid down again each time, as a table builder would.
      std::memcpy(work.data(), src.data(), c.n * sizeof(float));
      compute(c.impl, c.cosine, work.data(), work.data(), n);
    } else {
      compute(c.impl, c.cosine, src.data(), dst.data(), n);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(c.n));
}

// The calls the FFT's sine-table builder makes for a transform of size 2^order:
// the angles j*2pi/N for j = 0..N/8 through the sine and (N/4 - j)*2pi/N for
// the rest through the cosine, both in place.
void sineTable(benchmark::State& state, int order) {
  nrxInitCpu(0);
  const int size = 1 << order;
  const int quarter = size / 4;
  const int eighth = size / 8;
  std::vector<float> table(static_cast<size_t>(quarter) + 1);
  const double step = 6.283185307179586 / size;
  for (auto _ : state) {
    for (int j = 0; j <= quarter; ++j) {
      table[j] = static_cast<float>((j <= eighth ? j : quarter - j) * step);
    }
    nrxsSin_32f_A24(table.data(), table.data(), eighth + 1);
    nrxsCos_32f_A24(table.data() + eighth + 1, table.data() + eighth + 1, quarter - eighth);
    benchmark::ClobberMemory();
  }
}

// After the console table: per case, nanoseconds per element (the median
// over rounds) and its speed as a multiple of each anchor's on the same
// input (above 1: faster), the median of the ratios of the rounds.
class PerElementReporter : public qastbench::RatioReporter {
 public:
  void printTable() override {
    std::printf("\n%-40s %8s", "case: speed as a multiple of", "ns/elem");
    for (Impl a : kAnchors) std::printf(" %12s", kImplNames[static_cast<int>(a)]);
    std::printf(" %12s %12s\n", "HA kernel", "LA kernel");
    for (const Case& c : mCases) {
      const double rate = medianRate(c.name());
      if (rate <= 0) continue;
      std::printf("%-40s %8.2f", c.name().c_str(), 1e9 / rate);
      for (Impl anchor : kAnchors) printRatio(c, anchor);
      // The public functions beside the kernel they reach; the other
      // classes beside the high- and low-accuracy kernels of their level.
      const Impl ha = haOfLevel(c.impl);
      if (ha != c.impl) {
        printRatio(c, ha);
      } else {
        std::printf(" %12s", "-");
      }
      const Impl la = laOfLevel(c.impl);
      if (la != c.impl) {
        printRatio(c, la);
      }
      std::printf("\n");
    }
    // The init call's gain over the load-time state.
    RatioReporter::printTable();
  }

  void add(const Case& c) { mCases.push_back(c); }

 private:
  static Impl haOfLevel(Impl impl) {
    switch (impl) {
      case Impl::kPublic1:
      case Impl::kSse2LA:
      case Impl::kSse2EP:
      case Impl::kSsse3EP:
        return Impl::kSse2HA;
      case Impl::kPublic5:
      case Impl::kAvxLA:
      case Impl::kAvxEP:
        return Impl::kAvxHA;
      case Impl::kPublic6:
      case Impl::kAvx2LA:
      case Impl::kAvx2EP:
        return Impl::kAvx2HA;
      default:
        return impl;
    }
  }
  static Impl laOfLevel(Impl impl) {
    switch (impl) {
      case Impl::kSse2EP:
      case Impl::kSsse3EP:
        return Impl::kSse2LA;
      case Impl::kAvxEP:
        return Impl::kAvxLA;
      case Impl::kAvx2EP:
        return Impl::kAvx2LA;
      default:
        return impl;
    }
  }

  void printRatio(const Case& c, Impl other) {
    Case a = c;
    a.impl = other;
    const double ratio = pairedRatio(c.name(), a.name());
    if (ratio <= 0) {
      std::printf(" %12s", "-");
    } else {
      std::printf(" %12.2f", ratio);
    }
  }

  std::vector<Case> mCases;
};

void add(PerElementReporter& reporter, const Case& c) {
  if (!runnable(c.impl)) return;
  benchmark::RegisterBenchmark(c.name().c_str(), [c](benchmark::State& s) { run(s, c); });
  if (!isAnchor(c.impl)) reporter.add(c);
}

}  // namespace

int main(int argc, char** argv) {
  qastbench::addMachineContext();
  benchmark::AddCustomContext("fma", __builtin_cpu_supports("fma") ? "yes" : "no");
  PerElementReporter reporter;

  // The generic road at index 0.
  for (size_t n : {size_t{1024}, size_t{65536}}) {
    for (Range range : {Range::kFft, Range::kMid17, Range::kLarge17, Range::kFull}) {
      for (bool cosine : {false, true}) {
        for (bool inPlace : {false, true}) {
          for (Impl impl : {Impl::kGlibc, Impl::kMvec4, Impl::kSleefSse2, Impl::kPublic0}) {
            add(reporter, Case{impl, cosine, range, n, inPlace});
          }
        }
      }
    }
  }
  // The vector kernels and the public functions that reach them.
  for (size_t n : {size_t{16}, size_t{64}, size_t{256}, size_t{1024}, size_t{4096}, size_t{65536}}) {
    for (Range range : {Range::kFft, Range::kMain, Range::kMixed, Range::kBig, Range::kFull}) {
      for (bool cosine : {false, true}) {
        for (bool inPlace : {false, true}) {
          for (Impl impl : {Impl::kGlibc, Impl::kMvec4, Impl::kMvecAvx, Impl::kMvecAvx2, Impl::kSleefSse2,
                            Impl::kSleefAvx, Impl::kSleefAvx2, Impl::kSse2HA, Impl::kAvxHA, Impl::kAvx2HA,
                            Impl::kPublic1, Impl::kPublic5, Impl::kPublic6}) {
            add(reporter, Case{impl, cosine, range, n, inPlace});
          }
        }
      }
    }
  }
  // The low-accuracy and enhanced-performance kernels beside the 3.5-ulp
  // anchors and the high-accuracy kernels.
  for (size_t n : {size_t{16}, size_t{31}, size_t{32}, size_t{64}, size_t{256}, size_t{1024}, size_t{4096},
                   size_t{65536}}) {
    for (Range range : {Range::kFft, Range::kMain, Range::kMixed, Range::kBig, Range::kFull}) {
      for (bool cosine : {false, true}) {
        for (Impl impl : {Impl::kSleefSse2U35, Impl::kSleefAvxU35, Impl::kSleefAvx2U35, Impl::kSse2LA, Impl::kSse2EP,
                          Impl::kSsse3EP, Impl::kAvxLA, Impl::kAvxEP, Impl::kAvx2LA, Impl::kAvx2EP, Impl::kSse2HA,
                          Impl::kAvxHA, Impl::kAvx2HA}) {
          if (impl == Impl::kSsse3EP && !cosine) continue;
          if (isAnchor(impl) && n % 8 != 0) continue;
          // The high-accuracy kernels at the other lengths are in the group above.
          const bool ha = impl == Impl::kSse2HA || impl == Impl::kAvxHA || impl == Impl::kAvx2HA;
          if (ha && n % 8 == 0 && n != 32) continue;
          add(reporter, Case{impl, cosine, range, n, false});
        }
      }
    }
  }
  // The public functions as a program finds them (no init call: the
  // generic kernels) beside the same calls after nrxInit; glibc's column
  // comes from the groups above.
  for (size_t n : {size_t{1024}, size_t{65536}}) {
    for (Range range : {Range::kFft, Range::kMain}) {
      for (bool cosine : {false, true}) {
        const Case plain{Impl::kDefault, cosine, range, n, false};
        const Case init{Impl::kInit, cosine, range, n, false};
        add(reporter, plain);
        add(reporter, init);
        reporter.addPair(init.name(), plain.name());
      }
    }
  }
  for (int order : {12, 17}) {
    benchmark::RegisterBenchmark(("sincos/nrxs@0/sine_table/order" + std::to_string(order)).c_str(),
                                 [order](benchmark::State& s) { sineTable(s, order); })
        ->Unit(benchmark::kMicrosecond);
  }
  const int rc = qastbench::runBenchmarks(argc, argv, reporter);
  nrxInitCpu(0);
  return rc;
}
