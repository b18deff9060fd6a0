// The console table of a benchmark, followed by every case's rate as a
// ratio to its anchor's: anchor time over case time, so above 1 is faster.
// Pairs with a target mark the ratios below it.
//
// Every program runs through runBenchmarks(), which takes
// --benchmark_repetitions=N as N rounds: each round runs every registered
// case once, in registration order (shuffled within the round with
// --benchmark_enable_random_interleaving=true), so a case and its anchor
// are measured side by side, round after round. A ratio is the median over
// the rounds of the case's rate over its anchor's rate in the same round;
// with more than one round the lowest and highest of those ratios follow.
#ifndef QAST_BENCH_RATIOREPORTER_H
#define QAST_BENCH_RATIOREPORTER_H

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qastbench {

inline double medianOf(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t h = v.size() / 2;
  return v.size() % 2 != 0 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // counter: the rate compared, "items_per_second" or "bytes_per_second".
  explicit RatioReporter(std::string counter = "items_per_second") : mCounter(std::move(counter)) {}

  // target: the least acceptable ratio (0: none); scale: anchor items per
  // case item, where the two count differently.
  void addPair(const std::string& name, const std::string& anchor, double target = 0, double scale = 1.0) {
    mPairs.push_back(Pair{name, anchor, target, scale, ""});
  }

  // A pair compared on another counter than the reporter's own.
  void addPairOn(const std::string& counter, const std::string& name, const std::string& anchor, double target = 0) {
    mPairs.push_back(Pair{name + "@" + counter, anchor + "@" + counter, target, 1.0, ""});
    mOtherCounters.insert(counter);
  }

  // A case that times its anchor itself, in turn with its own calls, and
  // reports the ratio in a counter of its own (anchor time over its time).
  void addRatioCounter(const std::string& name, const std::string& counter, double target = 0) {
    mPairs.push_back(Pair{name, "", target, 1.0, counter});
    mSelfPaired.insert(name + "@" + counter);
  }

  // The machine context once, not once per round.
  bool ReportContext(const Context& context) override {
    if (mContextShown) return true;
    mContextShown = true;
    return ConsoleReporter::ReportContext(context);
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      const std::string name = registeredName(r.run_name);
      for (const auto& [counter, value] : r.counters) {
        if (counter == mCounter) {
          mRates[name][mRound] = value.value;
        } else if (mSelfPaired.count(name + "@" + counter) != 0 || mOtherCounters.count(counter) != 0) {
          mRates[name + "@" + counter][mRound] = value.value;
        }
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The table is printed once, after the last round.
  void Finalize() override {}

  void beginRound(int round) { mRound = round; }
  int rounds() const { return mRound + 1; }

  // The median over rounds of a case's rate, 0 when it did not run.
  double medianRate(const std::string& name) const {
    const auto it = mRates.find(name);
    if (it == mRates.end()) return 0;
    std::vector<double> v;
    for (const auto& [round, rate] : it->second) v.push_back(rate);
    return medianOf(v);
  }

  // The median over the rounds both ran in of the case's rate over the
  // anchor's, with the lowest and highest; 0 when they share no round.
  double pairedRatio(const std::string& name, const std::string& anchor, double* lo = nullptr,
                     double* hi = nullptr) const {
    const auto a = mRates.find(name);
    const auto b = mRates.find(anchor);
    if (a == mRates.end() || b == mRates.end()) return 0;
    std::vector<double> ratios;
    for (const auto& [round, rate] : a->second) {
      const auto other = b->second.find(round);
      if (other != b->second.end() && other->second > 0 && rate > 0) ratios.push_back(rate / other->second);
    }
    if (ratios.empty()) return 0;
    if (lo != nullptr) *lo = *std::min_element(ratios.begin(), ratios.end());
    if (hi != nullptr) *hi = *std::max_element(ratios.begin(), ratios.end());
    return medianOf(ratios);
  }

  virtual void printTable() {
    if (mPairs.empty()) return;
    int nameWidth = 4;
    int anchorWidth = 6;
    bool targets = false;
    for (const Pair& p : mPairs) {
      nameWidth = std::max(nameWidth, int(p.name.size()));
      anchorWidth = std::max(anchorWidth, int(anchorLabel(p).size()));
      targets = targets || p.target > 0;
    }
    const bool spread = rounds() > 1;
    std::printf("\n%-*s %-*s %7s%s%s\n", nameWidth, "case", anchorWidth, "anchor", "ratio",
                spread ? "     min     max" : "", targets ? "  target" : "");
    for (const Pair& p : mPairs) {
      double lo = 0;
      double hi = 0;
      const double ratio = (p.counter.empty() ? pairedRatio(p.name, p.anchor, &lo, &hi)
                                              : counterRatio(p.name + "@" + p.counter, &lo, &hi)) *
                           p.scale;
      if (ratio <= 0) continue;
      std::printf("%-*s %-*s %7.2f", nameWidth, p.name.c_str(), anchorWidth, anchorLabel(p).c_str(), ratio);
      if (spread) std::printf(" %7.2f %7.2f", lo * p.scale, hi * p.scale);
      if (p.target > 0) std::printf(" %7.2f%s", p.target, ratio + 1e-9 < p.target ? "  below" : "");
      std::printf("\n");
    }
    std::printf("(%d round%s)\n", rounds(), rounds() == 1 ? "" : "s");
  }

 private:
  struct Pair {
    std::string name;
    std::string anchor;
    double target;
    double scale;
    std::string counter;  // a self-timed ratio: the counter that holds it
  };

  static std::string anchorLabel(const Pair& p) { return p.counter.empty() ? p.anchor : "(" + p.counter + ")"; }

  double counterRatio(const std::string& key, double* lo, double* hi) const {
    const auto it = mRates.find(key);
    if (it == mRates.end() || it->second.empty()) return 0;
    std::vector<double> v;
    for (const auto& [round, value] : it->second) v.push_back(value);
    *lo = *std::min_element(v.begin(), v.end());
    *hi = *std::max_element(v.begin(), v.end());
    return medianOf(v);
  }

  // The registered name, without the minimum-time and repetition fields.
  static std::string registeredName(const benchmark::BenchmarkName& n) {
    benchmark::BenchmarkName base = n;
    base.min_time.clear();
    base.min_warmup_time.clear();
    base.repetitions.clear();
    return base.str();
  }

  std::string mCounter;
  std::set<std::string> mSelfPaired;     // name@counter
  std::set<std::string> mOtherCounters;  // counters of addPairOn
  std::map<std::string, std::map<int, double>> mRates;  // case -> round -> rate
  std::vector<Pair> mPairs;
  int mRound = 0;
  bool mContextShown = false;
};

// Initialises Google Benchmark, runs the rounds and prints the table.
// --benchmark_repetitions=N is taken out of argv and becomes N rounds.
inline int runBenchmarks(int argc, char** argv, RatioReporter& reporter) {
  static const char kFlag[] = "--benchmark_repetitions=";
  int rounds = 1;
  int kept = 0;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strncmp(argv[i], kFlag, sizeof kFlag - 1) == 0) {
      rounds = std::max(1, std::atoi(argv[i] + sizeof kFlag - 1));
      continue;
    }
    argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int round = 0; round < rounds; ++round) {
    reporter.beginRound(round);
    benchmark::RunSpecifiedBenchmarks(&reporter);
  }
  reporter.printTable();
  benchmark::Shutdown();
  return 0;
}

}  // namespace qastbench

#endif
