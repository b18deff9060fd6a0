// Copying and destroying a strong pointer, beside std::shared_ptr as the
// anchor. The ratio of the two figures is the measure.
#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"

#include <memory>

#include <utils/RefBase.h>

namespace {

struct Counted : public android::RefBase {
  int value = 1;
};

struct Plain {
  int value = 1;
};

void BM_SpCopyDestroy(benchmark::State& state) {
  android::sp<Counted> held = new Counted;
  for (auto _ : state) {
    android::sp<Counted> copy = held;
    benchmark::DoNotOptimize(copy.get());
  }
}
BENCHMARK(BM_SpCopyDestroy);

void BM_SharedPtrCopyDestroy(benchmark::State& state) {
  auto held = std::make_shared<Plain>();
  for (auto _ : state) {
    std::shared_ptr<Plain> copy = held;
    benchmark::DoNotOptimize(copy.get());
  }
}
BENCHMARK(BM_SharedPtrCopyDestroy);

}  // namespace

int main(int argc, char** argv) {
  qastbench::RatioReporter reporter;
  return qastbench::runBenchmarks(argc, argv, reporter);
}
