// Integer products and squares beside their anchors in one binary: O2 the
// plain loop of the oracle's rule at -O2 without vectorising, O3 the same
// loop at -O3 with SSE4.1 (each in its own translation unit; the compiler
// keeps its 64-bit products scalar), O3i32 the 8- and 16-bit products in
// 32-bit arithmetic at -O3 with SSE4.1, which the compiler vectorises, O3v
// the 32-bit real and complex products written with SSE4.1 intrinsics
// (exact 64-bit lanes; for Mul_32s the library's double-precision product),
// MC glibc memcpy of the same byte count. Pointers are 64-byte aligned or 2 bytes
// past that (1 byte for 8-bit arrays). After the usual table it prints each
// case's speed as a ratio to its anchor (anchor time / case time) beside
// the target:
//   at 1024 elements, every kernel-backed case >= 4 x O2 (the 32-bit
//   real and complex products >= 1 x O2, no O3 target); nrxsMul_16s >=
//   1/1.1 x O3 and the scaled cases >= 1 x O3; nrxsMul_16s32s_Sfs at 16 Mi
//   elements (its non-temporal path) >= 1/1.25 x MC on 64 MiB, and no step
//   above 10% in time per element at its non-temporal threshold; misaligned
//   and in-place calls >= 1/1.3 x the aligned out-of-place call.
// The O3i32 and O3v pairs carry no target. Measured at 1024 elements, aligned
// (shared AMD EPYC, one pinned core, medians of 3 rounds), ratios against
// O3 / O3i32 at scale factors 0, 1, 10, -3, -20 (Sqr: 0, 1, 15, -3):
//   Mul_16s_Sfs     11.9 7.7 7.3 6.1 12.3  /  1.32 1.34 1.22 2.42 5.02
//   MulC_16s_Sfs    16.6 7.3 8.0 7.6 15.6  /  1.80 1.40 1.41 2.98 6.12
//   Mul_8u_Sfs      10.1 11.4 7.2 10.5 25.9 / 1.11 3.01 1.92 2.85 7.05
//   Mul_16u16s_Sfs  5.7 6.4 4.4 4.0 13.9   /  0.87 1.43 0.98 1.70 6.00
//   Sqr_16s_Sfs     11.8 13.3 7.7 7.7      /  1.95 2.45 1.50 3.91
// so the O3 anchor's 64-bit loop stays scalar, and against the vectorised
// 32-bit loop only Mul_16u16s_Sfs at scale factors 0 and 10 falls below 1.
// The 32-bit products at 1024 elements, aligned (one pinned core, medians
// of 5 rounds; 65536 elements within 0.03), ratios against O3 / O3v at
// scale factors 0, 1, 30, -5, -40:
//   MulC_32s_Sfs     1.83 2.73 2.65 1.52 4.39  /  0.49 0.67 0.66 0.55 1.60
//   MulC_32sc_Sfs    1.72 2.83 2.13 1.29 3.19  /  0.46 0.67 0.50 0.48 1.20
//   Mul_32s_Sfs      2.59 7.05 7.06 4.16 4.19  /  1.01 1.01 1.01 1.01 1.01
//   Mul_32sc_Sfs     1.60 2.71 2.54 1.25 2.48  /  0.41 0.56 0.53 0.46 0.90
//   Mul_32s32sc_Sfs  1.52 3.31 3.17 1.28 3.49  /  0.43 0.74 0.71 0.52 1.43
// Mul_32s runs the same double-precision loop in both, hence 1.0. The
// others compute scale factors 1, 30 and -5 in scalar 64-bit code in the
// library (one or two elements per pass) and vectorise only some kinds
// (scale factor 0 but in Mul_32s32sc, the sign-only bound at -40), with
// complex parts gathered by 4-byte loads and stores; O3v runs every kind
// four parts per pass.
#include <benchmark/benchmark.h>

#include <nrx.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/MachineContext.h"
#include "bench/primitives/mul/anchors/MulBenchSupport.h"
#include "bench/primitives/mul/int_anchors/IntAnchors.h"

namespace {

using mulbench::Block;

void* (*volatile gMemcpy)(void*, const void*, size_t) = std::memcpy;

// A function and its two anchors over (a, b, d, n, sf); the in-place forms
// read and write a (and read b).
using Call = std::function<void(void* a, void* b, void* d, size_t n, int sf)>;

struct Fn {
  std::string name;
  size_t srcBytes;
  size_t dstBytes;
  std::vector<int> sfs;   // {0} for a function without a scale factor
  std::string outOfPlace;  // the out-of-place twin of an in-place form
  bool kernelBacked;       // false where the function's own loops run instead
  Call lib;
  Call plain;
  Call vectorised;
  Call narrow;  // the 32-bit vectorised anchor, where there is one
  Call intrinsics;  // the 32-bit products' intrinsic anchor, where there is one
};

template <typename T>
T* as(void* p) {
  return static_cast<T*>(p);
}

const std::vector<int> kKinds{0, 1, 10, -3, -20};
const std::vector<int> kSquareKinds{0, 1, 15, -3};
const std::vector<int> kComplex16Kinds{0, 1, 16, -3, -20};
const std::vector<int> kWideKinds{0, 1, 30, -5, -40};
const nrx16sc kC16sc{-1237, 4321};
const nrx16sc kC16scOvf{-1237, -32768};
constexpr int32_t kC32 = -123456789;
const nrx32sc kC32sc{-123456789, 987654321};
constexpr int16_t kC16 = -1237;
constexpr uint8_t kC8 = 37;

#define NRX_ANCHOR(ns, fn, ...)                                                                           \
  []([[maybe_unused]] void* a, [[maybe_unused]] void* b, [[maybe_unused]] void* d, size_t n, int sf) { \
    mulintanchor::ns::fn(__VA_ARGS__, n, sf);                                                           \
  }
#define NRX_ANCHORS(fn, ...) NRX_ANCHOR(plain, fn, __VA_ARGS__), NRX_ANCHOR(vectorised, fn, __VA_ARGS__), Call{}, Call{}
#define NRX_ANCHORS3(fn, ...)                                                                               \
  NRX_ANCHOR(plain, fn, __VA_ARGS__), NRX_ANCHOR(vectorised, fn, __VA_ARGS__), NRX_ANCHOR(narrow, fn, __VA_ARGS__), \
      Call{}
#define NRX_ANCHORS_WIDE(fn, ...) \
  NRX_ANCHOR(plain, fn, __VA_ARGS__), NRX_ANCHOR(vectorised, fn, __VA_ARGS__), Call{}, NRX_ANCHOR(wide, fn, __VA_ARGS__)
#define NRX_LIB(call) [](void* a, void* b, void* d, size_t n, int sf) { call; }

std::vector<Fn> functions() {
  using I16 = int16_t;
  using U8 = uint8_t;
  using U16 = uint16_t;
  return {
      {"nrxsMul_16s", 2, 2, {0}, "", true,
       NRX_LIB((void)sf; nrxsMul_16s(as<I16>(a), as<I16>(b), as<I16>(d), int(n))),
       NRX_ANCHORS3(mul16s, as<I16>(a), as<I16>(b), as<I16>(d))},
      {"nrxsMul_16s_Sfs", 2, 2, kKinds, "", true,
       NRX_LIB(nrxsMul_16s_Sfs(as<I16>(a), as<I16>(b), as<I16>(d), int(n), sf)),
       NRX_ANCHORS3(mul16s, as<I16>(a), as<I16>(b), as<I16>(d))},
      {"nrxsMul_16s_ISfs", 2, 2, kKinds, "nrxsMul_16s_Sfs", true,
       NRX_LIB((void)d; nrxsMul_16s_ISfs(as<I16>(b), as<I16>(a), int(n), sf)),
       NRX_ANCHORS3(mul16sInPlace, as<I16>(b), as<I16>(a))},
      {"nrxsMulC_16s_Sfs", 2, 2, kKinds, "", true,
       NRX_LIB((void)b; nrxsMulC_16s_Sfs(as<I16>(a), kC16, as<I16>(d), int(n), sf)),
       NRX_ANCHORS3(mulC16s, as<I16>(a), kC16, as<I16>(d))},
      {"nrxsMulC_16s_ISfs", 2, 2, kKinds, "nrxsMulC_16s_Sfs", true,
       NRX_LIB((void)b; (void)d; nrxsMulC_16s_ISfs(kC16, as<I16>(a), int(n), sf)),
       NRX_ANCHORS3(mulC16sInPlace, kC16, as<I16>(a))},
      {"nrxsMul_8u_Sfs", 1, 1, kKinds, "", true,
       NRX_LIB(nrxsMul_8u_Sfs(as<U8>(a), as<U8>(b), as<U8>(d), int(n), sf)),
       NRX_ANCHORS3(mul8u, as<U8>(a), as<U8>(b), as<U8>(d))},
      {"nrxsMul_8u_ISfs", 1, 1, kKinds, "nrxsMul_8u_Sfs", true,
       NRX_LIB((void)d; nrxsMul_8u_ISfs(as<U8>(b), as<U8>(a), int(n), sf)),
       NRX_ANCHORS3(mul8uInPlace, as<U8>(b), as<U8>(a))},
      {"nrxsMulC_8u_Sfs", 1, 1, kKinds, "", true,
       NRX_LIB((void)b; nrxsMulC_8u_Sfs(as<U8>(a), kC8, as<U8>(d), int(n), sf)),
       NRX_ANCHORS3(mulC8u, as<U8>(a), kC8, as<U8>(d))},
      {"nrxsMulC_8u_ISfs", 1, 1, kKinds, "nrxsMulC_8u_Sfs", true,
       NRX_LIB((void)b; (void)d; nrxsMulC_8u_ISfs(kC8, as<U8>(a), int(n), sf)),
       NRX_ANCHORS3(mulC8uInPlace, kC8, as<U8>(a))},
      {"nrxsMul_16u16s_Sfs", 2, 2, kKinds, "", true,
       NRX_LIB(nrxsMul_16u16s_Sfs(as<U16>(a), as<I16>(b), as<I16>(d), int(n), sf)),
       NRX_ANCHORS3(mul16u16s, as<U16>(a), as<I16>(b), as<I16>(d))},
      {"nrxsMul_16s32s_Sfs", 2, 4, kKinds, "", true,
       NRX_LIB(nrxsMul_16s32s_Sfs(as<I16>(a), as<I16>(b), as<int32_t>(d), int(n), sf)),
       NRX_ANCHORS(mul16s32s, as<I16>(a), as<I16>(b), as<int32_t>(d))},
      {"nrxsSqr_16s_Sfs", 2, 2, kSquareKinds, "", true,
       NRX_LIB((void)b; nrxsSqr_16s_Sfs(as<I16>(a), as<I16>(d), int(n), sf)),
       NRX_ANCHORS3(sqr16s, as<I16>(a), as<I16>(d))},
      {"nrxsSqr_16s_ISfs", 2, 2, kSquareKinds, "nrxsSqr_16s_Sfs", true,
       NRX_LIB((void)b; (void)d; nrxsSqr_16s_ISfs(as<I16>(a), int(n), sf)),
       NRX_ANCHORS3(sqr16sInPlace, as<I16>(a))},
      {"nrxsSqr_16sc_Sfs", 4, 4, kSquareKinds, "", true,
       NRX_LIB((void)b; nrxsSqr_16sc_Sfs(as<nrx16sc>(a), as<nrx16sc>(d), int(n), sf)),
       NRX_ANCHORS(sqr16sc, as<nrx16sc>(a), as<nrx16sc>(d))},
      {"nrxsSqr_8u_Sfs", 1, 1, kSquareKinds, "", true,
       NRX_LIB((void)b; nrxsSqr_8u_Sfs(as<U8>(a), as<U8>(d), int(n), sf)),
       NRX_ANCHORS3(sqr8u, as<U8>(a), as<U8>(d))},
      {"nrxsSqr_16u_Sfs", 2, 2, kSquareKinds, "", true,
       NRX_LIB((void)b; nrxsSqr_16u_Sfs(as<U16>(a), as<U16>(d), int(n), sf)),
       NRX_ANCHORS(sqr16u, as<U16>(a), as<U16>(d))},
      {"nrxsMul_16sc_Sfs", 4, 4, kComplex16Kinds, "", true,
       NRX_LIB(nrxsMul_16sc_Sfs(as<nrx16sc>(a), as<nrx16sc>(b), as<nrx16sc>(d), int(n), sf)),
       NRX_ANCHORS(mul16sc, as<nrx16sc>(a), as<nrx16sc>(b), as<nrx16sc>(d))},
      {"nrxsMul_16sc_ISfs", 4, 4, kComplex16Kinds, "nrxsMul_16sc_Sfs", true,
       NRX_LIB((void)d; nrxsMul_16sc_ISfs(as<nrx16sc>(b), as<nrx16sc>(a), int(n), sf)),
       NRX_ANCHORS(mul16scInPlace, as<nrx16sc>(b), as<nrx16sc>(a))},
      {"nrxsMulC_16sc_Sfs", 4, 4, kComplex16Kinds, "", false,
       NRX_LIB((void)b; nrxsMulC_16sc_Sfs(as<nrx16sc>(a), kC16sc, as<nrx16sc>(d), int(n), sf)),
       NRX_ANCHORS(mulC16sc, as<nrx16sc>(a), kC16sc, as<nrx16sc>(d))},
      {"nrxsMulC_16sc_Sfs_ImMin", 4, 4, kComplex16Kinds, "", false,
       NRX_LIB((void)b; nrxsMulC_16sc_Sfs(as<nrx16sc>(a), kC16scOvf, as<nrx16sc>(d), int(n), sf)),
       NRX_ANCHORS(mulC16sc, as<nrx16sc>(a), kC16scOvf, as<nrx16sc>(d))},
      {"nrxsMulC_16sc_ISfs", 4, 4, kComplex16Kinds, "nrxsMulC_16sc_Sfs", true,
       NRX_LIB((void)b; (void)d; nrxsMulC_16sc_ISfs(kC16sc, as<nrx16sc>(a), int(n), sf)),
       NRX_ANCHORS(mulC16scInPlace, kC16sc, as<nrx16sc>(a))},
      {"nrxsMulC_16sc_ISfs_ImMin", 4, 4, kComplex16Kinds, "nrxsMulC_16sc_Sfs_ImMin", true,
       NRX_LIB((void)b; (void)d; nrxsMulC_16sc_ISfs(kC16scOvf, as<nrx16sc>(a), int(n), sf)),
       NRX_ANCHORS(mulC16scInPlace, kC16scOvf, as<nrx16sc>(a))},
      {"nrxsMulC_32s_Sfs", 4, 4, kWideKinds, "", false,
       NRX_LIB((void)b; nrxsMulC_32s_Sfs(as<int32_t>(a), kC32, as<int32_t>(d), int(n), sf)),
       NRX_ANCHORS_WIDE(mulC32s, as<int32_t>(a), kC32, as<int32_t>(d))},
      {"nrxsMulC_32sc_Sfs", 8, 8, kWideKinds, "", false,
       NRX_LIB((void)b; nrxsMulC_32sc_Sfs(as<nrx32sc>(a), kC32sc, as<nrx32sc>(d), int(n), sf)),
       NRX_ANCHORS_WIDE(mulC32sc, as<nrx32sc>(a), kC32sc, as<nrx32sc>(d))},
      {"nrxsMul_32s_Sfs", 4, 4, kWideKinds, "", false,
       NRX_LIB(nrxsMul_32s_Sfs(as<int32_t>(a), as<int32_t>(b), as<int32_t>(d), int(n), sf)),
       NRX_ANCHORS_WIDE(mul32s, as<int32_t>(a), as<int32_t>(b), as<int32_t>(d))},
      {"nrxsMul_32sc_Sfs", 8, 8, kWideKinds, "", false,
       NRX_LIB(nrxsMul_32sc_Sfs(as<nrx32sc>(a), as<nrx32sc>(b), as<nrx32sc>(d), int(n), sf)),
       NRX_ANCHORS_WIDE(mul32sc, as<nrx32sc>(a), as<nrx32sc>(b), as<nrx32sc>(d))},
      {"nrxsMul_32s32sc_Sfs", 8, 8, kWideKinds, "", false,
       NRX_LIB(nrxsMul_32s32sc_Sfs(as<int32_t>(a), as<nrx32sc>(b), as<nrx32sc>(d), int(n), sf)),
       NRX_ANCHORS_WIDE(mul32s32sc, as<int32_t>(a), as<nrx32sc>(b), as<nrx32sc>(d))},
  };
}

#undef NRX_LIB
#undef NRX_ANCHORS_WIDE
#undef NRX_ANCHORS3
#undef NRX_ANCHORS
#undef NRX_ANCHOR

// The 32-bit real and complex products: scalar 64-bit loops for most of
// their kinds, so their target is parity with O2.
bool wide(const std::string& name) {
  return name.rfind("nrxsMul_32s", 0) == 0 || name.rfind("nrxsMulC_32s", 0) == 0;
}

std::vector<size_t> sizesOf(const std::string& name) {
  if (name == "nrxsMul_16s") return {1024, 2048};
  if (name.rfind("nrxsMul_16sc", 0) == 0 || name.rfind("nrxsMulC_16sc", 0) == 0 || wide(name)) return {1024, 65536};
  return {1024};
}

// The 16s32s product computes scale factor 0, the shifts and the bound in
// its own loops; its kernels serve 1 to 30.
bool kernelBacked(const Fn& f, int sf) {
  if (f.name == "nrxsMul_16s32s_Sfs") return sf >= 1 && sf <= 30;
  return f.kernelBacked;
}

enum class Variant { kLib, kPlain, kVectorised, kNarrow, kIntrinsics };

const char* variantName(Variant v) {
  switch (v) {
    case Variant::kLib:
      return "lib";
    case Variant::kPlain:
      return "O2";
    case Variant::kVectorised:
      return "O3";
    case Variant::kNarrow:
      return "O3i32";
    case Variant::kIntrinsics:
      return "O3v";
  }
  return "";
}

void fillRandom(uint8_t* p, size_t bytes, uint32_t seed) {
  std::mt19937 rng(seed);
  for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(rng());
}

void runFn(benchmark::State& state, const Fn& f, Variant v, size_t n, size_t offset, int sf) {
  Block a(n * f.srcBytes, mulbench::kPhaseA);
  Block b(n * f.srcBytes, mulbench::kPhaseB);
  Block d(n * f.dstBytes, mulbench::kPhaseD);
  uint8_t* pa = a.at(offset);
  uint8_t* pb = b.at(offset);
  uint8_t* pd = d.at(offset);
  fillRandom(pa, n * f.srcBytes, 1);
  fillRandom(pb, n * f.srcBytes, 2);
  const Call& call = v == Variant::kLib          ? f.lib
                     : v == Variant::kPlain      ? f.plain
                     : v == Variant::kNarrow     ? f.narrow
                     : v == Variant::kIntrinsics ? f.intrinsics
                                                 : f.vectorised;
  for (auto _ : state) {
    call(pa, pb, pd, n, sf);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

// The length sweep of the one family with non-temporal stores, at a scale
// factor its kernels serve, and memcpy of 64 MiB.
constexpr int kSweepScale = 10;

void runSweep(benchmark::State& state, size_t n, bool isMemcpy) {
  Block a(n * 2, mulbench::kPhaseA);
  Block b(n * 2, mulbench::kPhaseB);
  Block d(n * 4, mulbench::kPhaseD);
  fillRandom(a.at(0), n * 2, 3);
  fillRandom(b.at(0), n * 2, 4);
  for (auto _ : state) {
    if (isMemcpy) {
      gMemcpy(d.at(0), a.at(0), n);
    } else {
      nrxsMul_16s32s_Sfs(reinterpret_cast<int16_t*>(a.at(0)), reinterpret_cast<int16_t*>(b.at(0)),
                         reinterpret_cast<int32_t*>(d.at(0)), static_cast<int>(n), kSweepScale);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}

std::string caseName(const std::string& fn, Variant v, size_t n, size_t offset, int sf) {
  return fn + "/sf" + std::to_string(sf) + "/" + variantName(v) + "/" + std::to_string(n) + "/+" +
         std::to_string(offset);
}

}  // namespace

int main(int argc, char** argv) {
  qastbench::addMachineContext();
  mulbench::RatioReporter reporter;
  for (const Fn& f : functions()) {
    const size_t misaligned = f.srcBytes == 1 && f.dstBytes == 1 ? 1 : 2;
    for (size_t n : sizesOf(f.name)) {
      for (int sf : f.sfs) {
        for (size_t offset : {size_t{0}, misaligned}) {
          for (Variant v :
               {Variant::kLib, Variant::kPlain, Variant::kVectorised, Variant::kNarrow, Variant::kIntrinsics}) {
            if (v == Variant::kNarrow && !f.narrow) continue;
            if (v == Variant::kIntrinsics && !f.intrinsics) continue;
            benchmark::RegisterBenchmark(caseName(f.name, v, n, offset, sf).c_str(),
                                         [f, v, n, offset, sf](benchmark::State& s) { runFn(s, f, v, n, offset, sf); });
          }
          const std::string lib = caseName(f.name, Variant::kLib, n, offset, sf);
          const bool targets = n == 1024;
          const double o3 = f.name == "nrxsMul_16s" ? 1.0 / 1.1 : 1.0;
          const double o2 = wide(f.name) ? 1.0 : (kernelBacked(f, sf) ? 4.0 : 0.0);
          // nrxsMulC_16sc_Sfs computes every kind in its own loops: ratios only.
          const bool o3Target = !wide(f.name) && f.name.rfind("nrxsMulC_16sc_Sfs", 0) != 0;
          reporter.addPair(lib, caseName(f.name, Variant::kPlain, n, offset, sf), targets ? o2 : 0.0);
          reporter.addPair(lib, caseName(f.name, Variant::kVectorised, n, offset, sf), targets && o3Target ? o3 : 0.0);
          // Beside the loop the compiler vectorises: ratios only.
          if (f.narrow) reporter.addPair(lib, caseName(f.name, Variant::kNarrow, n, offset, sf));
          if (f.intrinsics) reporter.addPair(lib, caseName(f.name, Variant::kIntrinsics, n, offset, sf));
          if (offset != 0) reporter.addPair(lib, caseName(f.name, Variant::kLib, n, 0, sf), 1.0 / 1.3);
          if (!f.outOfPlace.empty()) {
            reporter.addPair(lib, caseName(f.outOfPlace, Variant::kLib, n, offset, sf), 1.0 / 1.3);
          }
        }
      }
    }
  }
  // 262152 elements are the first whose 32769 blocks stream.
  const std::vector<size_t> sweep{16,     64,     256,     1024,    4096,    16384,   65536,
                                  262144, 262152, 1u << 20, 4u << 20, 16u << 20};
  for (size_t n : sweep) {
    const std::string s = "nrxsMul_16s32s_Sfs/sweep/" + std::to_string(n);
    benchmark::RegisterBenchmark(s.c_str(), [n](benchmark::State& st) { runSweep(st, n, false); });
  }
  benchmark::RegisterBenchmark("memcpy/64MiB", [](benchmark::State& st) { runSweep(st, 64u << 20, true); });
  // memcpy counts bytes: 64 MiB are 16 Mi elements of 4 bytes.
  reporter.addPair("nrxsMul_16s32s_Sfs/sweep/16777216", "memcpy/64MiB", 1.0 / 1.25, 4.0);
  reporter.addPair("nrxsMul_16s32s_Sfs/sweep/262152", "nrxsMul_16s32s_Sfs/sweep/262144", 1.0 / 1.1);
  return qastbench::runBenchmarks(argc, argv, reporter);
}
