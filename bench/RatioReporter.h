// The console table of a benchmark, followed by every case's rate as a
// ratio to its anchor's: anchor time over case time, so above 1 is faster.
// Pairs with a target mark the ratios below it.
#ifndef QAST_BENCH_RATIOREPORTER_H
#define QAST_BENCH_RATIOREPORTER_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace qastbench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // counter: the rate compared, "items_per_second" or "bytes_per_second".
  explicit RatioReporter(std::string counter = "items_per_second") : mCounter(std::move(counter)) {}

  // target: the least acceptable ratio (0: none); scale: anchor items per
  // case item, where the two count differently.
  void addPair(const std::string& name, const std::string& anchor, double target = 0, double scale = 1.0) {
    mPairs.push_back(Pair{name, anchor, target, scale});
  }

  // With repetitions the median of a case is compared; a single run is
  // compared as it stands, so aggregates-only output keeps its table.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type != Run::RT_Iteration && !median) continue;
      const auto it = r.counters.find(mCounter);
      if (it == r.counters.end()) continue;
      (median ? mMedian : mRate)[registeredName(r.run_name)] = it->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    int nameWidth = 4;
    int anchorWidth = 6;
    bool targets = false;
    for (const Pair& p : mPairs) {
      nameWidth = std::max(nameWidth, int(p.name.size()));
      anchorWidth = std::max(anchorWidth, int(p.anchor.size()));
      targets = targets || p.target > 0;
    }
    std::printf("\n%-*s %-*s %7s%s\n", nameWidth, "case", anchorWidth, "anchor", "ratio", targets ? "  target" : "");
    for (const Pair& p : mPairs) {
      const double a = rateOf(p.name);
      const double b = rateOf(p.anchor);
      if (a <= 0 || b <= 0) continue;
      const double ratio = a / b * p.scale;
      std::printf("%-*s %-*s %7.2f", nameWidth, p.name.c_str(), anchorWidth, p.anchor.c_str(), ratio);
      if (p.target > 0) std::printf(" %7.2f%s", p.target, ratio + 1e-9 < p.target ? "  below" : "");
      std::printf("\n");
    }
  }

 private:
  // The registered name, without the minimum-time and repetition fields.
  static std::string registeredName(const benchmark::BenchmarkName& n) {
    benchmark::BenchmarkName base = n;
    base.min_time.clear();
    base.min_warmup_time.clear();
    base.repetitions.clear();
    return base.str();
  }

  double rateOf(const std::string& name) const {
    const auto m = mMedian.find(name);
    if (m != mMedian.end()) return m->second;
    const auto r = mRate.find(name);
    return r == mRate.end() ? 0 : r->second;
  }

  struct Pair {
    std::string name;
    std::string anchor;
    double target;
    double scale;
  };
  std::string mCounter;
  std::map<std::string, double> mRate;
  std::map<std::string, double> mMedian;
  std::vector<Pair> mPairs;
};

}  // namespace qastbench

#endif
