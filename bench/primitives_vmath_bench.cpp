// The public sine and cosine beside glibc's sinf/cosf loop, glibc's four-lane
// vector math (libmvec) and SLEEF's 1.0-ulp four-lane functions, on the
// FFT's range [0, pi/4], on [-2^17, 2^17], on [2^17, 2^30) and on the whole
// finite range, in place and out of place. After the usual table it prints
// nanoseconds per element and each case's time as a multiple of every
// anchor's; the target at dispatch index 0 is at most 4x glibc.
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

extern "C" __m128 _ZGVbN4v_sinf(__m128);
extern "C" __m128 _ZGVbN4v_cosf(__m128);

namespace {

enum class Impl { kLibrary, kGlibc, kMvec, kSleef };
const char* const kImplNames[] = {"nrxs", "glibc", "libmvec", "sleef"};

enum class Range { kFft, kMid, kLarge, kFull };
const char* const kRangeNames[] = {"0..pi/4", "+-2^17", "2^17..2^30", "finite"};

std::vector<float> inputs(Range range, size_t n) {
  std::mt19937 rng(12345);
  std::vector<float> v(n);
  for (float& x : v) {
    switch (range) {
      case Range::kFft:
        x = std::uniform_real_distribution<float>(0.0f, 0.78539819f)(rng);
        break;
      case Range::kMid:
        x = std::uniform_real_distribution<float>(-131072.0f, 131072.0f)(rng);
        break;
      case Range::kLarge:
        x = std::uniform_real_distribution<float>(131072.0f, 1073741824.0f)(rng);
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

void compute(Impl impl, bool cosine, const float* src, float* dst, int n) {
  switch (impl) {
    case Impl::kLibrary:
      if (cosine) {
        nrxsCos_32f_A24(src, dst, n);
      } else {
        nrxsSin_32f_A24(src, dst, n);
      }
      break;
    case Impl::kGlibc: {
      float (*f)(float) = cosine ? gCosf : gSinf;
      for (int i = 0; i < n; ++i) dst[i] = f(src[i]);
      break;
    }
    case Impl::kMvec:
      for (int i = 0; i < n; i += 4) {
        const __m128 x = _mm_loadu_ps(src + i);
        _mm_storeu_ps(dst + i, cosine ? _ZGVbN4v_cosf(x) : _ZGVbN4v_sinf(x));
      }
      break;
    case Impl::kSleef:
      for (int i = 0; i < n; i += 4) {
        const __m128 x = _mm_loadu_ps(src + i);
        _mm_storeu_ps(dst + i, cosine ? Sleef_cosf4_u10(x) : Sleef_sinf4_u10(x));
      }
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
    return std::string(kImplNames[static_cast<int>(impl)]) + (cosine ? "/cos/" : "/sin/") +
           kRangeNames[static_cast<int>(range)] + "/" + std::to_string(n) + (inPlace ? "/inplace" : "/outofplace");
  }
};

void run(benchmark::State& state, const Case& c) {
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

// After the console table: per case, nanoseconds per element and the ratio of
// its time to that of each anchor on the same input.
class PerElementReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      auto it = r.counters.find("items_per_second");
      if (it != r.counters.end() && it->second.value > 0) mNsPerElement[r.benchmark_name()] = 1e9 / it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-44s %9s %9s %9s %9s\n", "case (nrxs at index 0)", "ns/elem", "x glibc", "x libmvec", "x sleef");
    for (const Case& c : mCases) {
      const auto own = mNsPerElement.find(c.name());
      if (own == mNsPerElement.end()) continue;
      std::printf("%-44s %9.2f", c.name().c_str(), own->second);
      for (Impl anchor : {Impl::kGlibc, Impl::kMvec, Impl::kSleef}) {
        Case a = c;
        a.impl = anchor;
        const auto it = mNsPerElement.find(a.name());
        std::printf(" %9.2f", it == mNsPerElement.end() ? 0.0 : own->second / it->second);
      }
      std::printf("\n");
    }
  }

  void add(const Case& c) { mCases.push_back(c); }

 private:
  std::map<std::string, double> mNsPerElement;
  std::vector<Case> mCases;
};

}  // namespace

int main(int argc, char** argv) {
  PerElementReporter reporter;
  for (size_t n : {size_t{1024}, size_t{65536}}) {
    for (Range range : {Range::kFft, Range::kMid, Range::kLarge, Range::kFull}) {
      for (bool cosine : {false, true}) {
        for (bool inPlace : {false, true}) {
          for (Impl impl : {Impl::kGlibc, Impl::kMvec, Impl::kSleef, Impl::kLibrary}) {
            const Case c{impl, cosine, range, n, inPlace};
            benchmark::RegisterBenchmark(c.name().c_str(), [c](benchmark::State& s) { run(s, c); });
            if (impl == Impl::kLibrary) reporter.add(c);
          }
        }
      }
    }
  }
  for (int order : {12, 17}) {
    benchmark::RegisterBenchmark(("nrxs/sine_table/order" + std::to_string(order)).c_str(),
                                 [order](benchmark::State& s) { sineTable(s, order); })
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
