// The complex and real FFTs beside FFTW single precision (planned with
// FFTW_MEASURE outside the timed loop, on the very buffers it then runs on,
// so it uses what their alignment allows as the library does) and KissFFT,
// single thread.
// Each case reports the time per transform and GFlop/s as 5 N log2 N / t
// (complex); at the end a table gives
// each case's speed as a ratio to its anchor (anchor time / case time)
// beside the target:
//   against FFTW >= 1/1.5 for orders 1 to 5 and >= 1/3 for orders 6 to 17;
//   against KissFFT >= 3 at every order.
// Series: forward and inverse, out of place into an aligned and into an
// unaligned destination (8 bytes past alignment) and in place, always with
// the caller's work buffer; forward with a null buffer; the system's
// unscaled configurations (orders 4, 6, 7, 9); the split form at a few
// orders; at orders 6 to 13, aligned, FFTW kept to its SSE2 codelets.
//
// Measured on this machine (15-core x86-64, 2.4 GHz, RelWithDebInfo), as
// FFTW time / library time, forward out of place aligned unless named:
//   order        1    2    3    4    5    6    7    8    9   10   11   12
//   forward   1.25 1.37 2.23 2.39 1.12 0.53 0.49 0.45 0.44 0.49 0.47 0.63
//   inverse   1.32 1.45 3.23 2.30 1.06 0.66 0.48 0.46 0.50 0.47 0.44 0.61
//   unaligned 1.36 1.31 2.31 2.82 3.44 2.32 2.69 3.32 3.02 2.28 2.48 2.71
//   in place  1.19 1.13 1.29 1.57 2.57 1.15 1.03 0.81 0.63 0.61 0.57 0.66
//   KissFFT time / library time: 1.48 1.84 5.91 7.18 9.50 4.46 6.83 4.88
//     5.84 5.11 4.97 6.16 (orders 1 to 12)
//   order       13   14   15   16   17
//   forward   0.66 0.92 0.84 0.88 0.93
//   inverse   0.76 0.80 0.89 0.99 0.93
//   unaligned 2.77 2.58 2.46 2.67 2.86
//   in place  0.90 0.85 0.89 0.87 1.02
//   KissFFT   5.21 5.88 5.20 5.51 6.24
// Every FFTW target holds; against KissFFT orders 1 and 2 stay below 3
// (5.6 ns against 8 to 11 ns: the call's checks and dispatch are most of
// the time). The system's orders 4, 6, 7, 9: 2.37, 0.59, 0.46, 0.44; the
// split form at orders 3, 5, 9, 12: 1.12, 1.00, 0.47, 0.56; a null buffer
// (allocated per call) at orders 6, 9, 12, 17: 0.51, 0.43, 0.63, 0.90.
// About 23 to 33 GFlop/s from order 4 up. The unaligned rows above were
// taken against FFTW planned with FFTW_UNALIGNED, which keeps it to scalar
// code. Planned on the same buffers, as now (5 rounds, one pinned core,
// load average about 3), orders 6 to 13:
//   order          6    7    8    9   10   11   12   13
//   forward     0.71 0.56 0.56 0.54 0.60 0.59 0.68 0.85
//   inverse     0.70 0.59 0.58 0.54 0.58 0.60 0.68 0.84
//   fwd unal.   1.12 0.95 1.03 1.08 1.15 1.22 1.23 1.41
//   inv unal.   1.13 0.91 0.96 1.07 1.12 1.16 1.22 1.41
//   fwd in pl.  1.41 1.19 1.01 0.78 0.74 0.70 0.78 0.95
//   inv in pl.  1.45 1.32 1.04 0.79 0.75 0.69 0.77 0.94
//   KissFFT f   5.46 6.71 6.20 7.15 6.35 6.84 6.02 6.38
//   against FFTW kept to its SSE2 codelets (fftwsse2), aligned:
//   forward     1.09 0.98 1.07 1.04 1.09 1.08 1.19 1.30
//   inverse     1.05 1.00 1.06 1.04 1.10 1.05 1.18 1.28
// (before the stages kept their operands in registers and multiplied by
// the twiddle records in memory, forward aligned read 0.56 0.47 0.46 0.42
// 0.46 0.46 0.55 0.67, and 0.92 to 1.05 against FFTW-SSE2). Since then
// also: the system's orders 4, 6, 7, 9 2.32, 0.70, 0.61, 0.52; split at
// orders 9 and 12 0.54 and 0.67; a null buffer at orders 6, 9, 12, 17
// 0.52, 0.49, 0.64, 1.08; the real Perm transforms at orders 8 to 13
// forward 0.94 0.89 0.85 0.86 0.83 0.87, inverse 0.93 0.83 0.87 0.84
// 0.75 0.85 (measured one step earlier, with a stage butterfly a cycle
// slower). With 16-byte aligned buffers FFTW runs its AVX codelets
// (256-bit registers, three-operand forms; this build of FFTW has no FMA
// code); kept to SSE2 it takes 1.6 to 1.9 times as long, and the library
// now matches or passes it from order 6 up. What is left to the 0.6 goal
// at orders 8 to 11 (0.54 to 0.60 now) is the instruction count. Callgrind, per forward
// transform: order 6 1170, order 8 5176, order 10 24260, order 12 113330
// instructions (FFTW-SSE2 872, 4506, 21563, 99717). At order 10 (about
// 1.36 us, 4350 cycles at 3.21 GHz) that is 5.6 instructions a cycle on
// a core that dispatches 6, so the same code cannot go below 1.26 us,
// 0.64 of FFTW's 0.80 us; by the same count the floor is 0.62 at orders
// 7 and 8 (2495 and 5176 instructions), 0.59 at order 9 (11407), 0.72 at
// order 11 (53286). The
// count is what the kernels must do in SSE: each product and sum rounded
// on its own (12 products and 22 sums per stage butterfly of four
// lanes), a pass over all points per radix-4 stage, the transposition
// into runs of four in the first pass (16 shuffles per four bases) and
// out of them in the last, and the register copies that two-operand SSE
// forms need. Per pass at order 10 (cycles per step of 16 points): first
// pass 14.7 (16 sums and 18 shuffles, which share two ports here: an
// even mix of the two issues 2.3 a cycle, so 14.6 is its floor), a stage
// butterfly 12.2 (about 65 instructions), the last radix-4 stage 15.6
// (89 instructions with its interleaving stores); at the small orders
// each pass's loop entry and exit cost about 20 to 40 ns a transform
// besides. Reading an aligned source in runs of four points below order
// 11 as well (as from order 11 up) measured the same, and was left as it
// is.
//
// Real transforms beside FFTW's r2c and c2r (same placements) and
// KissFFT's kiss_fftr, GFlop/s as 2.5 N log2 N / t; targets against FFTW
// >= 1/1.5 for orders 1 to 4, >= 1/2 for 5 and 6, >= 1/3 for 7 to 18, and
// >= 3 against KissFFT from order 2. The spectrum operations beside plain
// loops built at -O3 in their own translation unit: the power spectrum
// >= 0.9 of the loop's throughput, the conjugate product of Pack spectra
// (scalar steps) recorded only. Measured on an AMD EPYC with AVX2 and
// without AVX-512 (FFTW runs its AVX2 code), load average about 35 on 15
// cores, as FFTW time / library time, Perm both ways:
//   order         1    2    3    4    5    6    7    8    9
//   fwd        1.29 1.50 1.31 1.81 1.81 1.81 1.07 0.84 0.83
//   inv        1.17 1.33 1.64 1.11 1.73 1.57 0.95 0.85 0.73
//   fwd unal.  1.30 1.48 1.28 1.79 1.75 2.64 2.29 2.38 2.63
//   inv unal.  1.12 1.33 1.62 1.10 1.71 1.81 2.00 2.44 2.49
//   fwd in pl. 1.30 1.40 0.69 1.04 1.32 2.29 1.55 1.34 1.11
//   inv in pl. 1.12 1.11 0.98 1.00 1.62 2.00 1.50 1.24 1.39
//   KissFFT f  3.77 2.49 2.75 5.21 4.27 6.47 4.51 5.17 4.87
//   KissFFT i  3.61 2.31 3.18 3.03 3.25 5.64 4.19 5.23 4.86
//   order        10   11   12   13   14   15   16   17   18
//   fwd        0.76 0.77 0.72 0.75 0.89 0.98 1.03 1.04 1.06
//   inv        0.75 0.77 0.67 0.76 0.85 0.70 0.95 1.04 0.98
//   fwd unal.  2.65 2.41 2.29 2.39 2.54 2.48 2.45 2.65 2.63
//   inv unal.  2.61 2.30 2.28 2.28 1.80 1.95 1.89 1.93 1.96
//   fwd in pl. 1.00 0.87 0.78 0.83 0.96 1.05 1.08 1.03 1.06
//   inv in pl. 0.92 0.85 0.72 0.95 0.91 1.02 0.97 1.02 1.08
//   KissFFT f  5.52 4.79 5.80 5.19 5.18 7.93 5.24 5.52 6.06
//   KissFFT i  5.27 4.84 5.30 4.81 4.97 3.46 5.34 5.37 5.58
// Every FFTW target holds; against KissFFT orders 2 and 3 forward and
// order 2 inverse stay below 3 (2.3 to 2.8: calls of 5 to 7 ns where the
// checks and the dispatch are most of the time). RToPack and RToCCS at
// orders 8, 12, 16: 0.47, 0.47, 0.76 and 0.78, 0.72, 1.04 (the Pack move
// is a scalar pass of N - 2 floats). The system's configurations: order
// 12 with the inverse scaled 0.71 forward and 0.62 inverse, orders 11 and
// 8 unscaled 0.77 and 0.77. Power spectrum of 2048 and of 1 Mi values:
// 0.94 and 0.93 of the loop's throughput; conjugate Pack product of 4096
// floats: 1.00.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fftw3.h>
#include <kissfft/kiss_fft.h>
#include <kissfft/kiss_fftr.h>
#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/MachineContext.h"
#include "bench/RatioReporter.h"
#include "bench/primitives/fft/anchors/FftAnchors.h"

// FFTW asks through this call whether the processor runs its AVX code, once
// as its planner sets up; the SSE2 anchor answers no to a planner of its
// own, so that FFTW picks among its 128-bit SSE2 codelets, the vector width
// the library's kernels keep to. Every other plan gets FFTW's own answer.
namespace {
bool gHideAvx = false;
// Planning the largest orders with FFTW_MEASURE would take minutes each;
// past this many seconds FFTW keeps the best plan it has measured. A
// planner set up afresh starts without it, so it is set again.
constexpr double kPlanSeconds = 60.0;
}  // namespace

extern "C" int fftwf_have_simd_avx(void) {
  using Probe = int (*)(void);
  static const Probe probe = reinterpret_cast<Probe>(dlsym(RTLD_NEXT, "fftwf_have_simd_avx"));
  return !gHideAvx && probe != nullptr && probe() != 0;
}

namespace {

enum class Place { kAligned, kUnaligned, kInPlace };

const char* placeName(Place p) {
  return p == Place::kAligned ? "aligned" : p == Place::kUnaligned ? "unaligned" : "inplace";
}

// 64-aligned memory, pre-touched, with room for an 8-byte shift.
struct Block {
  explicit Block(size_t bytes) : size((bytes + 64 + 63) / 64 * 64) {
    data = static_cast<uint8_t*>(std::aligned_alloc(64, size));
    std::memset(data, 0, size);
  }
  ~Block() { std::free(data); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  size_t size;
  uint8_t* data;
};

void fillRandom(float* p, size_t n) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  for (size_t i = 0; i < n; ++i) p[i] = d(gen);
}

// GFlop/s as flopsPerPoint N log2 N / t: 5 for complex, 2.5 for real
// transforms.
void setCounters(benchmark::State& s, int order, double flopsPerPoint = 5.0) {
  const double n = std::ldexp(1.0, order);
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations()));
  s.counters["GFlops"] =
      benchmark::Counter(flopsPerPoint * n * order * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
}

void runLib(benchmark::State& s, int order, bool forward, Place place, bool nullBuffer) {
  const size_t n = static_cast<size_t>(1) << order;
  nrxsFFTContext_C_32fc* ctx = nullptr;
  if (nrxsFFTInitAlloc_C_32fc(&ctx, order, nrxFftNoScale, 0) != nrxStatusOk) {
    s.SkipWithError("context");
    return;
  }
  int bufSize = 0;
  nrxsFFTGetBufSize_C_32fc(ctx, &bufSize);
  Block src(8 * n), dst(8 * n), buf(static_cast<size_t>(bufSize) + 64);
  fillRandom(reinterpret_cast<float*>(src.data), 2 * n);
  auto* in = reinterpret_cast<nrx32fc*>(src.data);
  auto* out =
      place == Place::kInPlace ? in : reinterpret_cast<nrx32fc*>(dst.data + (place == Place::kUnaligned ? 8 : 0));
  uint8_t* pBuffer = nullBuffer ? nullptr : buf.data;
  auto fn = forward ? nrxsFFTFwd_CToC_32fc : nrxsFFTInv_CToC_32fc;
  for (auto _ : s) {
    fn(in, out, ctx, pBuffer);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  setCounters(s, order);
  nrxsFFTFree_C_32fc(ctx);
}

void runSplit(benchmark::State& s, int order, bool forward) {
  const size_t n = static_cast<size_t>(1) << order;
  nrxsFFTContext_C_32f* ctx = nullptr;
  if (nrxsFFTInitAlloc_C_32f(&ctx, order, nrxFftNoScale, 0) != nrxStatusOk) {
    s.SkipWithError("context");
    return;
  }
  int bufSize = 0;
  nrxsFFTGetBufSize_C_32f(ctx, &bufSize);
  Block sr(4 * n), si(4 * n), dr(4 * n), di(4 * n), buf(static_cast<size_t>(bufSize) + 64);
  fillRandom(reinterpret_cast<float*>(sr.data), n);
  fillRandom(reinterpret_cast<float*>(si.data), n);
  auto fn = forward ? nrxsFFTFwd_CToC_32f : nrxsFFTInv_CToC_32f;
  for (auto _ : s) {
    fn(reinterpret_cast<float*>(sr.data), reinterpret_cast<float*>(si.data), reinterpret_cast<float*>(dr.data),
       reinterpret_cast<float*>(di.data), ctx, buf.data);
    benchmark::ClobberMemory();
  }
  setCounters(s, order);
  nrxsFFTFree_C_32f(ctx);
}

// sse2Only: planned without AVX by a planner set up afresh, and that planner
// cleared again after the plan is gone (no other plan lives meanwhile: each
// case destroys its own before the next one runs).
void runFftw(benchmark::State& s, int order, bool forward, Place place, bool sse2Only = false) {
  const size_t n = static_cast<size_t>(1) << order;
  Block src(8 * n), dst(8 * n);
  auto* in = reinterpret_cast<fftwf_complex*>(src.data);
  auto* out =
      place == Place::kInPlace ? in : reinterpret_cast<fftwf_complex*>(dst.data + (place == Place::kUnaligned ? 8 : 0));
  // Planned on the buffers it runs on: FFTW picks what their alignment
  // allows, as the library does.
  const unsigned flags = FFTW_MEASURE;
  if (sse2Only) {
    gHideAvx = true;
    fftwf_cleanup();
    fftwf_set_timelimit(kPlanSeconds);
  }
  fftwf_plan p = fftwf_plan_dft_1d(static_cast<int>(n), in, out, forward ? FFTW_FORWARD : FFTW_BACKWARD, flags);
  fillRandom(reinterpret_cast<float*>(src.data), 2 * n);  // planning overwrote it
  for (auto _ : s) {
    fftwf_execute_dft(p, in, out);
    benchmark::ClobberMemory();
  }
  setCounters(s, order);
  fftwf_destroy_plan(p);
  if (sse2Only) {
    fftwf_cleanup();
    gHideAvx = false;
    fftwf_set_timelimit(kPlanSeconds);
  }
}

void runKiss(benchmark::State& s, int order, bool forward) {
  const size_t n = static_cast<size_t>(1) << order;
  kiss_fft_cfg cfg = kiss_fft_alloc(static_cast<int>(n), forward ? 0 : 1, nullptr, nullptr);
  Block src(8 * n), dst(8 * n);
  fillRandom(reinterpret_cast<float*>(src.data), 2 * n);
  for (auto _ : s) {
    kiss_fft(cfg, reinterpret_cast<kiss_fft_cpx*>(src.data), reinterpret_cast<kiss_fft_cpx*>(dst.data));
    benchmark::ClobberMemory();
  }
  setCounters(s, order);
  kiss_fft_free(cfg);
}

// ---- Real transforms ---------------------------------------------------------

enum class Layout { kPerm, kPack, kCcs };

const char* layoutName(Layout l) { return l == Layout::kPerm ? "perm" : l == Layout::kPack ? "pack" : "ccs"; }

void runReal(benchmark::State& s, int order, bool forward, Place place, Layout layout, int flag) {
  const size_t n = static_cast<size_t>(1) << order;
  nrxsFFTContext_R_32f* ctx = nullptr;
  if (nrxsFFTInitAlloc_R_32f(&ctx, order, flag, 0) != nrxStatusOk) {
    s.SkipWithError("context");
    return;
  }
  int bufSize = 0;
  nrxsFFTGetBufSize_R_32f(ctx, &bufSize);
  Block src(4 * n + 8), dst(4 * n + 8), buf(static_cast<size_t>(bufSize) + 64);
  auto* in = reinterpret_cast<float*>(src.data);
  fillRandom(in, n + 2);
  float* out =
      place == Place::kInPlace ? in : reinterpret_cast<float*>(dst.data + (place == Place::kUnaligned ? 8 : 0));
  using Fn = nrxStatus (*)(const float*, float*, const nrxsFFTContext_R_32f*, uint8_t*);
  Fn fn = nullptr;
  switch (layout) {
    case Layout::kPerm:
      fn = forward ? nrxsFFTFwd_RToPerm_32f : nrxsFFTInv_PermToR_32f;
      break;
    case Layout::kPack:
      fn = forward ? nrxsFFTFwd_RToPack_32f : nrxsFFTInv_PackToR_32f;
      break;
    case Layout::kCcs:
      fn = forward ? nrxsFFTFwd_RToCCS_32f : nrxsFFTInv_CCSToR_32f;
      break;
  }
  for (auto _ : s) {
    fn(in, out, ctx, buf.data);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  setCounters(s, order, 2.5);
  nrxsFFTFree_R_32f(ctx);
}

void runFftwReal(benchmark::State& s, int order, bool forward, Place place) {
  const size_t n = static_cast<size_t>(1) << order;
  Block src(4 * n + 8), dst(4 * n + 8);
  auto* in = reinterpret_cast<float*>(src.data);
  float* out =
      place == Place::kInPlace ? in : reinterpret_cast<float*>(dst.data + (place == Place::kUnaligned ? 8 : 0));
  const unsigned flags = FFTW_MEASURE;  // on these very buffers, as above
  const int len = static_cast<int>(n);
  fftwf_plan p = forward ? fftwf_plan_dft_r2c_1d(len, in, reinterpret_cast<fftwf_complex*>(out), flags)
                         : fftwf_plan_dft_c2r_1d(len, reinterpret_cast<fftwf_complex*>(in), out, flags);
  fillRandom(in, n + 2);  // planning overwrote it
  for (auto _ : s) {
    if (forward) {
      fftwf_execute_dft_r2c(p, in, reinterpret_cast<fftwf_complex*>(out));
    } else {
      fftwf_execute_dft_c2r(p, reinterpret_cast<fftwf_complex*>(in), out);
    }
    benchmark::ClobberMemory();
  }
  setCounters(s, order, 2.5);
  fftwf_destroy_plan(p);
}

void runKissReal(benchmark::State& s, int order, bool forward) {
  const size_t n = static_cast<size_t>(1) << order;
  kiss_fftr_cfg cfg = kiss_fftr_alloc(static_cast<int>(n), forward ? 0 : 1, nullptr, nullptr);
  Block src(4 * n + 8), dst(4 * n + 8);
  fillRandom(reinterpret_cast<float*>(src.data), n + 2);
  for (auto _ : s) {
    if (forward) {
      kiss_fftr(cfg, reinterpret_cast<const kiss_fft_scalar*>(src.data), reinterpret_cast<kiss_fft_cpx*>(dst.data));
    } else {
      kiss_fftri(cfg, reinterpret_cast<const kiss_fft_cpx*>(src.data), reinterpret_cast<kiss_fft_scalar*>(dst.data));
    }
    benchmark::ClobberMemory();
  }
  setCounters(s, order, 2.5);
  kiss_fftr_free(cfg);
}

// ---- Spectrum operations --------------------------------------------------------

void runPower(benchmark::State& s, int len, bool anchor) {
  Block src(8 * static_cast<size_t>(len)), dst(4 * static_cast<size_t>(len));
  fillRandom(reinterpret_cast<float*>(src.data), 2 * static_cast<size_t>(len));
  for (auto _ : s) {
    if (anchor) {
      fftanchor::powerSpectrum(reinterpret_cast<const float*>(src.data), reinterpret_cast<float*>(dst.data), len);
    } else {
      nrxsPowerSpectr_32fc(reinterpret_cast<const nrx32fc*>(src.data), reinterpret_cast<float*>(dst.data), len);
    }
    benchmark::ClobberMemory();
  }
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations()) * len);
}

// The product runs over its own result again and again: a source of unit
// modulus (pairs on the unit circle, real terms 1) keeps the magnitudes
// where they start, so no value drifts into subnormals.
void runMulPackConj(benchmark::State& s, int len, bool anchor) {
  Block a(4 * static_cast<size_t>(len)), b(4 * static_cast<size_t>(len));
  auto* src = reinterpret_cast<float*>(a.data);
  auto* dst = reinterpret_cast<float*>(b.data);
  fillRandom(dst, static_cast<size_t>(len));
  src[0] = 1.0f;
  src[len - 1] = 1.0f;
  for (int i = 1; i + 1 < len; i += 2) {
    src[i] = std::cos(0.001f * i);
    src[i + 1] = std::sin(0.001f * i);
  }
  for (auto _ : s) {
    if (anchor) {
      fftanchor::mulPackConj(src, dst, len);
    } else {
      nrxsMulPackConj_32f_I(src, dst, len);
    }
    benchmark::ClobberMemory();
  }
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations()) * len);
}

std::string name(const char* who, int order, bool forward, const char* what) {
  return std::string(who) + "/" + (forward ? "fwd" : "inv") + "/" + std::to_string(order) + "/" + what;
}

}  // namespace

int main(int argc, char** argv) {
  qastbench::RatioReporter reporter;
  fftwf_set_timelimit(kPlanSeconds);
  // Every case is registered next to the anchor it is compared with, so
  // within a round the two run one after the other.
  for (int order = 1; order <= 17; ++order) {
    const double fftwTarget = order <= 5 ? 1.0 / 1.5 : 1.0 / 3.0;
    for (bool fwd : {true, false}) {
      for (Place p : {Place::kAligned, Place::kUnaligned, Place::kInPlace}) {
        const std::string lib = name("lib", order, fwd, placeName(p));
        const std::string fftw = name("fftw", order, fwd, placeName(p));
        benchmark::RegisterBenchmark(lib.c_str(), [=](benchmark::State& s) { runLib(s, order, fwd, p, false); });
        benchmark::RegisterBenchmark(fftw.c_str(), [=](benchmark::State& s) { runFftw(s, order, fwd, p); });
        reporter.addPair(lib, fftw, fftwTarget);
        if (p != Place::kAligned) continue;
        const std::string kiss = name("kiss", order, fwd, "aligned");
        benchmark::RegisterBenchmark(kiss.c_str(), [=](benchmark::State& s) { runKiss(s, order, fwd); });
        reporter.addPair(lib, kiss, 3.0);
        // FFTW kept to SSE2, orders 6 to 13: no target, it shows what the
        // wider registers of FFTW's AVX code are worth.
        if (order >= 6 && order <= 13) {
          const std::string sse2 = name("fftwsse2", order, fwd, "aligned");
          benchmark::RegisterBenchmark(sse2.c_str(),
                                       [=](benchmark::State& s) { runFftw(s, order, fwd, Place::kAligned, true); });
          reporter.addPair(lib, sse2);
        }
        // A null buffer (allocated per call), forward.
        if (fwd) {
          const std::string nullBuf = name("lib", order, true, "nullbuffer");
          benchmark::RegisterBenchmark(nullBuf.c_str(),
                                       [=](benchmark::State& s) { runLib(s, order, true, Place::kAligned, true); });
          reporter.addPair(nullBuf, fftw, fftwTarget);
        }
        // The system's unscaled configurations, forward out of place: the
        // same case once more under its use.
        if (fwd && (order == 4 || order == 6 || order == 7 || order == 9)) {
          const std::string sys = name("system", order, true, "aligned");
          benchmark::RegisterBenchmark(sys.c_str(),
                                       [=](benchmark::State& s) { runLib(s, order, true, Place::kAligned, false); });
          reporter.addPair(sys, fftw, fftwTarget);
        }
        if (order == 3 || order == 5 || order == 9 || order == 12) {
          const std::string split = name("split", order, fwd, "aligned");
          benchmark::RegisterBenchmark(split.c_str(), [=](benchmark::State& s) { runSplit(s, order, fwd); });
          reporter.addPair(split, fftw, fftwTarget);
        }
      }
    }
  }
  // The large-order path: complex orders 18 to 24 both ways, out of place
  // and in place, split forward at 18 and 20; orders 25 and 26 out of
  // place only; real orders 19 and 21.
  for (int order = 18; order <= 26; ++order) {
    for (bool fwd : {true, false}) {
      for (Place p : {Place::kAligned, Place::kInPlace}) {
        if (order > 24 && p == Place::kInPlace) continue;
        const std::string lib = name("large", order, fwd, placeName(p));
        const std::string fftw = name("fftw", order, fwd, placeName(p));
        benchmark::RegisterBenchmark(lib.c_str(), [=](benchmark::State& s) { runLib(s, order, fwd, p, false); });
        benchmark::RegisterBenchmark(fftw.c_str(), [=](benchmark::State& s) { runFftw(s, order, fwd, p); });
        reporter.addPair(lib, fftw, 1.0 / 3.0);
        if (fwd && p == Place::kAligned && (order == 18 || order == 20)) {
          const std::string split = name("largesplit", order, true, "aligned");
          benchmark::RegisterBenchmark(split.c_str(), [=](benchmark::State& s) { runSplit(s, order, true); });
          reporter.addPair(split, fftw, 1.0 / 3.0);
        }
      }
    }
  }
  for (int order : {19, 21}) {
    const std::string lib = name("largereal", order, true, "aligned");
    const std::string fftw = name("fftwr", order, true, "aligned");
    benchmark::RegisterBenchmark(
        lib.c_str(), [=](benchmark::State& s) { runReal(s, order, true, Place::kAligned, Layout::kPerm, nrxFftNoScale); });
    benchmark::RegisterBenchmark(fftw.c_str(), [=](benchmark::State& s) { runFftwReal(s, order, true, Place::kAligned); });
    reporter.addPair(lib, fftw, 1.0 / 3.0);
  }
  // Real transforms: Perm both ways at every order, out of place (aligned
  // and unaligned destination) and in place, with the caller's buffer;
  // beside the aligned anchor the other layouts and the system's real
  // configurations (the predictor's order 12 scaled on the way back, the
  // psychoacoustic model's orders 11 and 8 unscaled).
  for (int order = 1; order <= 18; ++order) {
    const double fftwTarget = order <= 4 ? 1.0 / 1.5 : order <= 6 ? 1.0 / 2.0 : 1.0 / 3.0;
    for (bool fwd : {true, false}) {
      for (Place p : {Place::kAligned, Place::kUnaligned, Place::kInPlace}) {
        const std::string lib = name("real", order, fwd, placeName(p));
        const std::string fftw = name("fftwr", order, fwd, placeName(p));
        benchmark::RegisterBenchmark(
            lib.c_str(), [=](benchmark::State& s) { runReal(s, order, fwd, p, Layout::kPerm, nrxFftNoScale); });
        benchmark::RegisterBenchmark(fftw.c_str(), [=](benchmark::State& s) { runFftwReal(s, order, fwd, p); });
        reporter.addPair(lib, fftw, fftwTarget);
        if (p != Place::kAligned) continue;
        const std::string kiss = name("kissr", order, fwd, "aligned");
        benchmark::RegisterBenchmark(kiss.c_str(), [=](benchmark::State& s) { runKissReal(s, order, fwd); });
        reporter.addPair(lib, kiss, order >= 2 ? 3.0 : 0.0);
        if (fwd && (order == 8 || order == 12 || order == 16)) {
          for (Layout l : {Layout::kPack, Layout::kCcs}) {
            const std::string other = name("real", order, true, layoutName(l));
            benchmark::RegisterBenchmark(other.c_str(), [=](benchmark::State& s) {
              runReal(s, order, true, Place::kAligned, l, nrxFftNoScale);
            });
            reporter.addPair(other, fftw, 1.0 / 3.0);
          }
        }
        if (order == 12 || (fwd && (order == 11 || order == 8))) {
          const int flag = order == 12 ? nrxFftScaleInverse : nrxFftNoScale;
          const std::string sys = name("systemr", order, fwd, "aligned");
          benchmark::RegisterBenchmark(sys.c_str(), [=](benchmark::State& s) {
            runReal(s, order, fwd, Place::kAligned, Layout::kPerm, flag);
          });
          reporter.addPair(sys, fftw, 1.0 / 3.0);
        }
      }
    }
  }
  // Spectrum operations beside plain -O3 loops: the SBR call's 2048 and a
  // large vector; the predictor's 4096-float product (ratio only).
  for (int len : {2048, 1 << 20}) {
    const std::string lib = "power/32fc/" + std::to_string(len);
    const std::string loop = "loop/power/" + std::to_string(len);
    benchmark::RegisterBenchmark(lib.c_str(), [=](benchmark::State& s) { runPower(s, len, false); });
    benchmark::RegisterBenchmark(loop.c_str(), [=](benchmark::State& s) { runPower(s, len, true); });
    reporter.addPair(lib, loop, 0.9);
  }
  benchmark::RegisterBenchmark("mulpackconj/4096", [](benchmark::State& s) { runMulPackConj(s, 4096, false); });
  benchmark::RegisterBenchmark("loop/mulpackconj/4096", [](benchmark::State& s) { runMulPackConj(s, 4096, true); });
  reporter.addPair("mulpackconj/4096", "loop/mulpackconj/4096", 0.0);
  qastbench::addMachineContext();
  return qastbench::runBenchmarks(argc, argv, reporter);
}
