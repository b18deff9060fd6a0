// A statistics update, disabled and enabled, each beside its anchor: a
// non-inlined test of a relaxed atomic flag, and an uncontended std::mutex
// around a 64-bit add. The ratio of each pair is the measure.
#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"

#include <stdint.h>

#include <atomic>
#include <mutex>

#include <utils/testing/Properties.h>

#include "media/QastStats.h"

namespace {

std::atomic<bool> gAnchorFlag{false};
int64_t gAnchorTotal = 0;
std::mutex gAnchorLock;

__attribute__((noinline)) void anchorFlagTest(int64_t v) {
  if (!gAnchorFlag.load(std::memory_order_relaxed)) return;
  gAnchorTotal += v;
}

__attribute__((noinline)) void anchorLockedAdd(int64_t v) {
  std::lock_guard<std::mutex> l(gAnchorLock);
  gAnchorTotal += v;
}

// One call per iteration with a sample the compiler cannot fold.
template <typename Update>
void updateLoop(benchmark::State& state, Update update) {
  int64_t v = 1000;
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    update(v);
  }
}

void BM_StatsUpdateDisabled(benchmark::State& state) {
  norla::qast::QastStats* stats = norla::qast::QastStats::getInstance();
  stats->stop();
  updateLoop(state, [stats](int64_t v) { stats->updateEncodeTime(v); });
}
BENCHMARK(BM_StatsUpdateDisabled);

void BM_AnchorFlagTest(benchmark::State& state) { updateLoop(state, anchorFlagTest); }
BENCHMARK(BM_AnchorFlagTest);

void BM_StatsUpdateEnabled(benchmark::State& state) {
  android::testing::setProperty("qast.media.statistics", "1");
  android::testing::setProperty("qast.media.statistics.verbose", "0");
  norla::qast::QastStats* stats = norla::qast::QastStats::getInstance();
  stats->start();
  updateLoop(state, [stats](int64_t v) { stats->updateEncodeTime(v); });
  stats->stop();
  android::testing::clearProperties();
}
BENCHMARK(BM_StatsUpdateEnabled);

void BM_AnchorLockedAdd(benchmark::State& state) {
  updateLoop(state, anchorLockedAdd);
  benchmark::DoNotOptimize(gAnchorTotal);
}
BENCHMARK(BM_AnchorLockedAdd);

}  // namespace

int main(int argc, char** argv) {
  qastbench::RatioReporter reporter;
  return qastbench::runBenchmarks(argc, argv, reporter);
}
