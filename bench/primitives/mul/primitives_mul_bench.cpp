// Products, squares and absolute values beside their anchors in one
// binary: A1 the plain loop at -O2 without vectorising, A2 the same loop at
// -O3 with SSE4.1 (each in its own translation unit), A3 glibc memcpy of
// the same byte count. Pointers are 64-byte aligned or 4 bytes past that.
// After the usual table it prints each case's speed as a ratio to its
// anchor (anchor time / case time) beside the target:
//   at 1024 elements, real forms >= 3 x A1 and >= 1/1.1 x A2, complex
//   forms >= 2 x A1 and >= 1 x A2; at 64 MiB >= 1/1.25 x A3; misaligned
//   and in-place calls >= 1/1.3 x the aligned out-of-place call; no step
//   above 10% in time per element at a non-temporal threshold. nrxsMul_32f
//   also at 1 Mi and 4 Mi elements (beyond the caches) beside the loops.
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
#include <vector>

#include "bench/primitives/mul/anchors/Anchors.h"
#include "bench/MachineContext.h"
#include "bench/primitives/mul/anchors/MulBenchSupport.h"

namespace {

void* (*volatile gMemcpy)(void*, const void*, size_t) = std::memcpy;

using mulbench::Block;
using mulbench::kPhaseA;
using mulbench::kPhaseB;
using mulbench::kPhaseD;
using mulbench::RatioReporter;

enum class Kind { kReal, kComplex, kOther };

// One function and its two anchors over (a, b, d, n); the in-place forms
// get d == a.
using Call = std::function<void(void* a, void* b, void* d, size_t n)>;

struct Fn {
  std::string name;
  Kind kind;
  size_t srcBytes;
  size_t dstBytes;
  bool inPlace;
  std::string outOfPlace;  // the out-of-place twin of an in-place form
  Call lib;
  Call plain;
  Call vectorised;
};

template <typename T>
T* as(void* p) {
  return static_cast<T*>(p);
}

// Sources near 1 (and a constant just below it), so repeated in-place
// products neither overflow nor reach subnormals within a run.
void fillNearOne(uint8_t* p, size_t bytes, size_t elementBytes) {
  std::mt19937 rng(1);
  std::uniform_real_distribution<double> u(-1e-6, 1e-6);
  if (elementBytes == 4) {
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
      const float v = static_cast<float>(1.0 + u(rng));
      std::memcpy(p + i, &v, 4);
    }
  } else {
    for (size_t i = 0; i + 8 <= bytes; i += 8) {
      const double v = 1.0 + u(rng);
      std::memcpy(p + i, &v, 8);
    }
  }
}

constexpr float kF = 0.99999994f;
constexpr double kD = 0.9999999999999999;
const nrx32fc kFc{0.6f, 0.8f};
const nrx64fc kDc{0.6, 0.8};

// The two anchors of a loop, called with the arguments given in terms of
// (a, b, d, n).
#define NRX_ANCHOR(ns, fn, ...)                                                                    \
  []([[maybe_unused]] void* a, [[maybe_unused]] void* b, [[maybe_unused]] void* d, size_t n) { \
    mulanchor::ns::fn(__VA_ARGS__);                                                              \
  }
#define NRX_ANCHORS(fn, ...) NRX_ANCHOR(plain, fn, __VA_ARGS__), NRX_ANCHOR(vectorised, fn, __VA_ARGS__)

std::vector<Fn> functions() {
  return {
      {"nrxsMul_32f", Kind::kReal, 4, 4, false, "",
       [](void* a, void* b, void* d, size_t n) { nrxsMul_32f(as<float>(a), as<float>(b), as<float>(d), int(n)); },
       NRX_ANCHORS(mul32f, as<float>(a), as<float>(b), as<float>(d), n)},
      {"nrxsMul_32f_I", Kind::kReal, 4, 4, true, "nrxsMul_32f",
       [](void* a, void* b, void*, size_t n) { nrxsMul_32f_I(as<float>(b), as<float>(a), int(n)); },
       NRX_ANCHORS(mul32fInPlace, as<float>(b), as<float>(a), n)},
      {"nrxsMulC_32f", Kind::kReal, 4, 4, false, "",
       [](void* a, void*, void* d, size_t n) { nrxsMulC_32f(as<float>(a), kF, as<float>(d), int(n)); },
       NRX_ANCHORS(mulC32f, as<float>(a), kF, as<float>(d), n)},
      {"nrxsMulC_32f_I", Kind::kReal, 4, 4, true, "nrxsMulC_32f",
       [](void* a, void*, void*, size_t n) { nrxsMulC_32f_I(kF, as<float>(a), int(n)); },
       NRX_ANCHORS(mulC32fInPlace, kF, as<float>(a), n)},
      {"nrxsMul_64f", Kind::kReal, 8, 8, false, "",
       [](void* a, void* b, void* d, size_t n) { nrxsMul_64f(as<double>(a), as<double>(b), as<double>(d), int(n)); },
       NRX_ANCHORS(mul64f, as<double>(a), as<double>(b), as<double>(d), n)},
      {"nrxsMul_64f_I", Kind::kReal, 8, 8, true, "nrxsMul_64f",
       [](void* a, void* b, void*, size_t n) { nrxsMul_64f_I(as<double>(b), as<double>(a), int(n)); },
       NRX_ANCHORS(mul64fInPlace, as<double>(b), as<double>(a), (n))},
      {"nrxsMulC_64f", Kind::kReal, 8, 8, false, "",
       [](void* a, void*, void* d, size_t n) { nrxsMulC_64f(as<double>(a), kD, as<double>(d), int(n)); },
       NRX_ANCHORS(mulC64f, as<double>(a), kD, as<double>(d), n)},
      {"nrxsMulC_64f_I", Kind::kReal, 8, 8, true, "nrxsMulC_64f",
       [](void* a, void*, void*, size_t n) { nrxsMulC_64f_I(kD, as<double>(a), int(n)); },
       NRX_ANCHORS(mulC64fInPlace, kD, as<double>(a), n)},
      {"nrxsMul_32fc", Kind::kComplex, 8, 8, false, "",
       [](void* a, void* b, void* d, size_t n) {
         nrxsMul_32fc(as<nrx32fc>(a), as<nrx32fc>(b), as<nrx32fc>(d), int(n));
       },
       NRX_ANCHORS(mul32fc, as<nrx32fc>(a), as<nrx32fc>(b), as<nrx32fc>(d), n)},
      {"nrxsMulC_32fc", Kind::kComplex, 8, 8, false, "",
       [](void* a, void*, void* d, size_t n) { nrxsMulC_32fc(as<nrx32fc>(a), kFc, as<nrx32fc>(d), int(n)); },
       NRX_ANCHORS(mulC32fc, as<nrx32fc>(a), kFc, as<nrx32fc>(d), n)},
      {"nrxsMulC_32fc_I", Kind::kComplex, 8, 8, true, "nrxsMulC_32fc",
       [](void* a, void*, void*, size_t n) { nrxsMulC_32fc_I(kFc, as<nrx32fc>(a), int(n)); },
       NRX_ANCHORS(mulC32fcInPlace, kFc, as<nrx32fc>(a), n)},
      {"nrxsMul_64fc", Kind::kComplex, 16, 16, false, "",
       [](void* a, void* b, void* d, size_t n) {
         nrxsMul_64fc(as<nrx64fc>(a), as<nrx64fc>(b), as<nrx64fc>(d), int(n));
       },
       NRX_ANCHORS(mul64fc, as<nrx64fc>(a), as<nrx64fc>(b), as<nrx64fc>(d), n)},
      {"nrxsMulC_64fc", Kind::kComplex, 16, 16, false, "",
       [](void* a, void*, void* d, size_t n) { nrxsMulC_64fc(as<nrx64fc>(a), kDc, as<nrx64fc>(d), int(n)); },
       NRX_ANCHORS(mulC64fc, as<nrx64fc>(a), kDc, as<nrx64fc>(d), n)},
      {"nrxsSqr_32f", Kind::kReal, 4, 4, false, "",
       [](void* a, void*, void* d, size_t n) { nrxsSqr_32f(as<float>(a), as<float>(d), int(n)); },
       NRX_ANCHORS(sqr32f, as<float>(a), as<float>(d), n)},
      {"nrxsSqr_32f_I", Kind::kReal, 4, 4, true, "nrxsSqr_32f",
       [](void* a, void*, void*, size_t n) { nrxsSqr_32f_I(as<float>(a), int(n)); },
       NRX_ANCHORS(sqr32fInPlace, as<float>(a), n)},
      {"nrxsAbs_32f", Kind::kReal, 4, 4, false, "",
       [](void* a, void*, void* d, size_t n) { nrxsAbs_32f(as<float>(a), as<float>(d), int(n)); },
       NRX_ANCHORS(abs32f, as<float>(a), as<float>(d), n)},
      {"nrxsMulC_Low_32f16s", Kind::kOther, 4, 2, false, "",
       [](void* a, void*, void* d, size_t n) { nrxsMulC_Low_32f16s(as<float>(a), 3.0f, as<int16_t>(d), int(n)); },
       NRX_ANCHORS(mulCLow32f16s, as<float>(a), 3.0f, as<int16_t>(d), n)},
  };
}

#undef NRX_ANCHORS
#undef NRX_ANCHOR

// The sizes each function runs at: 1024 for the targets, and its hot paths.
std::vector<size_t> sizesOf(const std::string& name) {
  static const std::map<std::string, std::vector<size_t>> kHot = {
      {"nrxsMulC_Low_32f16s", {128, 1024}}, {"nrxsMul_32f", {1024, 2048, 1u << 20, 4u << 20}},     {"nrxsMulC_32f", {1024, 2048}},
      {"nrxsMulC_32f_I", {512, 1024, 2048, 4096}}, {"nrxsSqr_32f", {128, 1024}}, {"nrxsSqr_32f_I", {128, 1024}},
  };
  auto it = kHot.find(name);
  return it == kHot.end() ? std::vector<size_t>{1024} : it->second;
}

enum class Variant { kLib, kPlain, kVectorised };

const char* variantName(Variant v) {
  switch (v) {
    case Variant::kLib:
      return "lib";
    case Variant::kPlain:
      return "A1";
    case Variant::kVectorised:
      return "A2";
  }
  return "";
}

void runFn(benchmark::State& state, const Fn& f, Variant v, size_t n, size_t offset) {
  Block a(n * f.srcBytes, kPhaseA);
  Block b(n * f.srcBytes, kPhaseB);
  Block d(n * f.dstBytes, kPhaseD);
  uint8_t* pa = a.at(offset);
  uint8_t* pb = b.at(offset);
  uint8_t* pd = d.at(offset);
  const size_t scalar = f.kind == Kind::kComplex ? f.srcBytes / 2 : f.srcBytes;
  fillNearOne(pa, n * f.srcBytes, scalar);
  fillNearOne(pb, n * f.srcBytes, scalar);
  const Call& call = v == Variant::kLib ? f.lib : (v == Variant::kPlain ? f.plain : f.vectorised);
  for (auto _ : state) {
    call(pa, pb, pd, n);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

// The length sweep of the two kernels with non-temporal stores, and memcpy
// of the same byte counts.
void runSweep(benchmark::State& state, const std::string& name, size_t n) {
  const bool isMemcpy = name == "memcpy";
  const size_t es = name == "nrxsMul_64f" ? 8 : 4;
  Block a(n * es, kPhaseA);
  Block b(n * es, kPhaseB);
  Block d(n * es, kPhaseD);
  fillNearOne(a.at(0), n * es, es);
  fillNearOne(b.at(0), n * es, es);
  for (auto _ : state) {
    if (isMemcpy) {
      gMemcpy(d.at(0), a.at(0), n);
    } else if (es == 8) {
      nrxsMul_64f(reinterpret_cast<double*>(a.at(0)), reinterpret_cast<double*>(b.at(0)),
                  reinterpret_cast<double*>(d.at(0)), static_cast<int>(n));
    } else {
      nrxsMulC_32f(reinterpret_cast<float*>(a.at(0)), kF, reinterpret_cast<float*>(d.at(0)), static_cast<int>(n));
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

std::string caseName(const std::string& fn, Variant v, size_t n, size_t offset) {
  return fn + "/" + variantName(v) + "/" + std::to_string(n) + "/+" + std::to_string(offset);
}

}  // namespace

int main(int argc, char** argv) {
  qastbench::addMachineContext();
  RatioReporter reporter;
  for (const Fn& f : functions()) {
    for (size_t n : sizesOf(f.name)) {
      for (size_t offset : {0u, 4u}) {
        for (Variant v : {Variant::kLib, Variant::kPlain, Variant::kVectorised}) {
          benchmark::RegisterBenchmark(caseName(f.name, v, n, offset).c_str(),
                                       [f, v, n, offset](benchmark::State& s) { runFn(s, f, v, n, offset); });
        }
        const std::string lib = caseName(f.name, Variant::kLib, n, offset);
        if (n == 1024 && f.kind != Kind::kOther) {
          const bool real = f.kind == Kind::kReal;
          reporter.addPair(lib, caseName(f.name, Variant::kPlain, n, offset), real ? 3.0 : 2.0);
          reporter.addPair(lib, caseName(f.name, Variant::kVectorised, n, offset), real ? 1.0 / 1.1 : 1.0);
        } else {
          reporter.addPair(lib, caseName(f.name, Variant::kPlain, n, offset), 0.0);
          reporter.addPair(lib, caseName(f.name, Variant::kVectorised, n, offset), 0.0);
        }
        if (offset != 0) reporter.addPair(lib, caseName(f.name, Variant::kLib, n, 0), 1.0 / 1.3);
        if (f.inPlace) reporter.addPair(lib, caseName(f.outOfPlace, Variant::kLib, n, offset), 1.0 / 1.3);
      }
    }
  }
  // The sweeps, with the lengths on either side of each non-temporal
  // threshold (131080 floats and 43688 doubles are the first that stream).
  const std::vector<std::pair<std::string, std::vector<size_t>>> sweeps = {
      {"nrxsMulC_32f", {16, 64, 256, 1024, 4096, 16384, 65536, 131072, 131080, 262144, 1u << 20, 4u << 20, 16u << 20}},
      {"nrxsMul_64f", {16, 64, 256, 1024, 4096, 16384, 43680, 43688, 65536, 262144, 1u << 20, 8u << 20, 16u << 20}},
  };
  for (const auto& [name, sizes] : sweeps) {
    for (size_t n : sizes) {
      const std::string s = name + "/sweep/" + std::to_string(n);
      benchmark::RegisterBenchmark(s.c_str(), [name = name, n](benchmark::State& st) { runSweep(st, name, n); });
    }
  }
  benchmark::RegisterBenchmark("memcpy/64MiB", [](benchmark::State& st) { runSweep(st, "memcpy", 64u << 20); });
  // memcpy counts bytes: 64 MiB are 16 Mi floats or 8 Mi doubles of output.
  reporter.addPair("nrxsMulC_32f/sweep/16777216", "memcpy/64MiB", 1.0 / 1.25, 4.0);
  reporter.addPair("nrxsMul_64f/sweep/8388608", "memcpy/64MiB", 1.0 / 1.25, 8.0);
  reporter.addPair("nrxsMulC_32f/sweep/131080", "nrxsMulC_32f/sweep/131072", 1.0 / 1.1);
  reporter.addPair("nrxsMul_64f/sweep/43688", "nrxsMul_64f/sweep/43680", 1.0 / 1.1);
  return qastbench::runBenchmarks(argc, argv, reporter);
}
