// The complex FFT beside FFTW single precision (planned with FFTW_MEASURE
// outside the timed loop, with the same placement, FFTW_UNALIGNED for the
// unaligned series) and KissFFT, single thread. Each case reports the time
// per transform and GFlop/s as 5 N log2 N / t; at the end a table gives
// each case's speed as a ratio to its anchor (anchor time / case time)
// beside the target:
//   against FFTW >= 1/1.5 for orders 1 to 5 and >= 1/3 for orders 6 to 17;
//   against KissFFT >= 3 at every order.
// Series: forward and inverse, out of place into an aligned and into an
// unaligned destination (8 bytes past alignment) and in place, always with
// the caller's work buffer; forward with a null buffer; the system's
// unscaled configurations (orders 4, 6, 7, 9); the split form at a few
// orders.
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
// About 23 to 33 GFlop/s from order 4 up.
#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <kissfft/kiss_fft.h>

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

void setCounters(benchmark::State& s, int order) {
  const double n = std::ldexp(1.0, order);
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations()));
  s.counters["GFlops"] = benchmark::Counter(5.0 * n * order * 1e-9, benchmark::Counter::kIsIterationInvariantRate);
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

void runFftw(benchmark::State& s, int order, bool forward, Place place) {
  const size_t n = static_cast<size_t>(1) << order;
  Block src(8 * n), dst(8 * n);
  auto* in = reinterpret_cast<fftwf_complex*>(src.data);
  auto* out =
      place == Place::kInPlace ? in : reinterpret_cast<fftwf_complex*>(dst.data + (place == Place::kUnaligned ? 8 : 0));
  const unsigned flags = FFTW_MEASURE | (place == Place::kUnaligned ? FFTW_UNALIGNED : 0);
  fftwf_plan p = fftwf_plan_dft_1d(static_cast<int>(n), in, out, forward ? FFTW_FORWARD : FFTW_BACKWARD, flags);
  fillRandom(reinterpret_cast<float*>(src.data), 2 * n);  // planning overwrote it
  for (auto _ : s) {
    fftwf_execute_dft(p, in, out);
    benchmark::ClobberMemory();
  }
  setCounters(s, order);
  fftwf_destroy_plan(p);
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

struct Pair {
  std::string name;
  std::string anchor;
  double target;
};

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      auto it = r.counters.find("items_per_second");
      if (it != r.counters.end()) mRate[r.benchmark_name()] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-36s %-36s %7s %7s\n", "case", "anchor", "ratio", "target");
    for (const Pair& p : mPairs) {
      auto a = mRate.find(p.name);
      auto b = mRate.find(p.anchor);
      if (a == mRate.end() || b == mRate.end() || b->second <= 0) continue;
      const double ratio = a->second / b->second;
      std::printf("%-36s %-36s %7.2f %7.2f%s\n", p.name.c_str(), p.anchor.c_str(), ratio, p.target,
                  ratio + 1e-9 < p.target ? "  below" : "");
    }
  }

  void addPair(const std::string& name, const std::string& anchor, double target) {
    mPairs.push_back(Pair{name, anchor, target});
  }

 private:
  std::map<std::string, double> mRate;
  std::vector<Pair> mPairs;
};

std::string name(const char* who, int order, bool forward, const char* what) {
  return std::string(who) + "/" + (forward ? "fwd" : "inv") + "/" + std::to_string(order) + "/" + what;
}

}  // namespace

int main(int argc, char** argv) {
  RatioReporter reporter;
  for (int order = 1; order <= 17; ++order) {
    const double fftwTarget = order <= 5 ? 1.0 / 1.5 : 1.0 / 3.0;
    for (bool fwd : {true, false}) {
      for (Place p : {Place::kAligned, Place::kUnaligned, Place::kInPlace}) {
        const std::string lib = name("lib", order, fwd, placeName(p));
        const std::string fftw = name("fftw", order, fwd, placeName(p));
        benchmark::RegisterBenchmark(lib.c_str(), [=](benchmark::State& s) { runLib(s, order, fwd, p, false); });
        benchmark::RegisterBenchmark(fftw.c_str(), [=](benchmark::State& s) { runFftw(s, order, fwd, p); });
        reporter.addPair(lib, fftw, fftwTarget);
      }
      const std::string kiss = name("kiss", order, fwd, "aligned");
      benchmark::RegisterBenchmark(kiss.c_str(), [=](benchmark::State& s) { runKiss(s, order, fwd); });
      reporter.addPair(name("lib", order, fwd, "aligned"), kiss, 3.0);
    }
    const std::string nullBuf = name("lib", order, true, "nullbuffer");
    benchmark::RegisterBenchmark(nullBuf.c_str(),
                                 [=](benchmark::State& s) { runLib(s, order, true, Place::kAligned, true); });
    reporter.addPair(nullBuf, name("fftw", order, true, "aligned"), fftwTarget);
  }
  // The system's configurations, unscaled forward out of place: the same
  // cases as above, listed once more under their use.
  for (int order : {4, 6, 7, 9}) {
    const std::string sys = name("system", order, true, "aligned");
    benchmark::RegisterBenchmark(sys.c_str(),
                                 [=](benchmark::State& s) { runLib(s, order, true, Place::kAligned, false); });
    reporter.addPair(sys, name("fftw", order, true, "aligned"), order <= 5 ? 1.0 / 1.5 : 1.0 / 3.0);
  }
  for (int order : {3, 5, 9, 12}) {
    for (bool fwd : {true, false}) {
      const std::string split = name("split", order, fwd, "aligned");
      benchmark::RegisterBenchmark(split.c_str(), [=](benchmark::State& s) { runSplit(s, order, fwd); });
      reporter.addPair(split, name("fftw", order, fwd, "aligned"), order <= 5 ? 1.0 / 1.5 : 1.0 / 3.0);
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
