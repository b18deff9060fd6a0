// The quantisation helpers and the deinterleave functions beside plain-loop
// anchors built apart at -O3 -msse4.1, 1024 elements unless said otherwise,
// single thread. Targets (ratio of the anchor's time to the library's):
//   Pow34_32f        >= 5 against powf, >= 1.5 against sqrt * sqrt(sqrt)
//   Pow43_16s32f     >= 10 against powf, >= 1 against a scalar table loop;
//                    zeros at least 2x faster than random values
//   CalcSF_16s32f    >= 5 against exp2f, >= 1 against a scalar table loop
//   Scale_32f_I      >= 1 against a plain loop (49 bands of 1024 lines)
//   Deinterleave     >= 1 against a plain loop (two channels, 1024 and
//                    2048 frames)
//
// Measured on an AMD EPYC with AVX2 and without AVX-512 (a shared machine,
// load average about 30 on 15 cores, one pinned core, medians of 5
// rounds), anchor time over ours:
//   Pow34_32f        28.9 (powf), 15.7 (sqrt)
//   Pow43_16s32f     14.6 (powf), 2.79 (table); zeros 5.1x faster than
//                    random
//   CalcSF_16s32f    7.9 (exp2f), 1.72 (table)
//   Scale_32f_I      1.48
//   Deinterleave     16s 1.14 / 1.12, 32f 1.05 / 1.01 (1024 / 2048 frames)
// The 16s split read 0.76 / 0.78 in an earlier build and 1.00 / 1.02 with
// the same code in a later one: the loop of one eight-frame step (14
// instructions for 16 samples, four of them the madds and two register
// copies) and the compiler's loop (15) both ran at about 2.5 cycles per
// step, dispatch-bound, so code placement decided the ratio. Eight steps
// per turn and the two-channel case inline in the public call bring it to
// about 2.1 cycles, near the one 16-byte store per cycle this machine
// sustains (two stores per step); 1.14 to 1.21 / 1.12 to 1.20 over builds
// that differ only in other code's placement.
#include <benchmark/benchmark.h>

#include <nrx.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/MachineContext.h"
#include "bench/RatioReporter.h"
#include "bench/primitives/audio/quant_anchors/QuantAnchors.h"

namespace {

constexpr int kLen = 1024;

std::vector<float> spectrum(int n) {
  std::mt19937 rng(1);
  std::vector<float> v(static_cast<size_t>(n));
  for (float& x : v) x = std::uniform_real_distribution<float>(-30000.0f, 30000.0f)(rng);
  return v;
}

std::vector<int16_t> quantised(int n, bool zeros) {
  std::mt19937 rng(2);
  std::vector<int16_t> v(static_cast<size_t>(n));
  for (int16_t& x : v) x = zeros ? 0 : static_cast<int16_t>(std::uniform_int_distribution<int>(-8191, 8191)(rng));
  return v;
}

std::vector<int16_t> scaleFactors(int n) {
  std::mt19937 rng(3);
  std::vector<int16_t> v(static_cast<size_t>(n));
  for (int16_t& x : v) x = static_cast<int16_t>(std::uniform_int_distribution<int>(0, 255)(rng));
  return v;
}

std::vector<float> pow43Table() {
  std::vector<int16_t> k(8192);
  for (int i = 0; i < 8192; ++i) k[static_cast<size_t>(i)] = static_cast<int16_t>(i);
  std::vector<float> t(8192);
  nrxsPow43_16s32f(k.data(), t.data(), 8192);
  return t;
}

std::vector<float> gainTable() {
  std::vector<int16_t> k(1024);
  for (int i = 0; i < 1024; ++i) k[static_cast<size_t>(i)] = static_cast<int16_t>(i - 512);
  std::vector<float> t(1024);
  nrxsCalcSF_16s32f(k.data(), 0, t.data(), 1024);
  return t;
}

void Pow34(benchmark::State& s, int which) {
  const std::vector<float> x = spectrum(kLen);
  std::vector<float> y(kLen);
  for (auto _ : s) {
    if (which == 0) nrxsPow34_32f(x.data(), y.data(), kLen);
    if (which == 1) quantbench::pow34Powf(x.data(), y.data(), kLen);
    if (which == 2) quantbench::pow34Sqrt(x.data(), y.data(), kLen);
    benchmark::ClobberMemory();
  }
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations()) * kLen);
}

void Pow43(benchmark::State& s, int which, bool zeros) {
  const std::vector<int16_t> x = quantised(kLen, zeros);
  const std::vector<float> table = pow43Table();
  std::vector<float> y(kLen);
  for (auto _ : s) {
    if (which == 0) nrxsPow43_16s32f(x.data(), y.data(), kLen);
    if (which == 1) quantbench::pow43Powf(x.data(), y.data(), kLen);
    if (which == 2) quantbench::pow43Table(x.data(), y.data(), kLen, table.data());
    benchmark::ClobberMemory();
  }
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations()) * kLen);
}

void CalcSF(benchmark::State& s, int which) {
  const std::vector<int16_t> x = scaleFactors(kLen);
  const std::vector<float> table = gainTable();
  std::vector<float> y(kLen);
  for (auto _ : s) {
    if (which == 0) nrxsCalcSF_16s32f(x.data(), 100, y.data(), kLen);
    if (which == 1) quantbench::calcSfExp2(x.data(), 100, y.data(), kLen);
    if (which == 2) quantbench::calcSfTable(x.data(), 100, y.data(), kLen, table.data());
    benchmark::ClobberMemory();
  }
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations()) * kLen);
}

void Scale(benchmark::State& s, int which) {
  // 49 bands of unequal widths over 1024 lines.
  std::vector<int> offsets{0};
  for (int b = 0; b < 49; ++b) offsets.push_back(offsets.back() + (b < 48 ? 4 + b * 2 / 3 : 0));
  offsets.back() = 1024;
  std::vector<float> gains(49, 1.0000001f);
  std::vector<float> data = spectrum(kLen);
  for (auto _ : s) {
    if (which == 0) nrxsScale_32f_I(data.data(), gains.data(), offsets.data(), 49);
    if (which == 1) quantbench::scaleBands(data.data(), gains.data(), offsets.data(), 49);
    benchmark::ClobberMemory();
  }
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations()) * kLen);
}

template <typename T>
void Deinterleave(benchmark::State& s, int which, int frames) {
  std::vector<T> src(2 * static_cast<size_t>(frames), T(1));
  std::vector<T> left(static_cast<size_t>(frames));
  std::vector<T> right(static_cast<size_t>(frames));
  T* dst[2] = {left.data(), right.data()};
  for (auto _ : s) {
    if constexpr (sizeof(T) == 2) {
      if (which == 0) nrxsDeinterleave_16s(src.data(), 2, frames, dst);
      if (which == 1) quantbench::deinterleave16(src.data(), left.data(), right.data(), frames);
    } else {
      if (which == 0) nrxsDeinterleave_32f(src.data(), 2, frames, dst);
      if (which == 1) quantbench::deinterleave32f(src.data(), left.data(), right.data(), frames);
    }
    benchmark::ClobberMemory();
  }
  s.SetItemsProcessed(static_cast<int64_t>(s.iterations()) * frames);
}

}  // namespace

int main(int argc, char** argv) {
  qastbench::addMachineContext();
  qastbench::RatioReporter reporter;
  auto reg = [&reporter](const std::string& name, const std::string& anchorOf, auto&&... args) {
    benchmark::RegisterBenchmark(name.c_str(), args...);
    if (!anchorOf.empty()) reporter.addPair(anchorOf, name);
  };
  reg("Pow34_32f/nrxs", "", Pow34, 0);
  reg("Pow34_32f/anchor_powf", "Pow34_32f/nrxs", Pow34, 1);
  reg("Pow34_32f/anchor_sqrt", "Pow34_32f/nrxs", Pow34, 2);
  reg("Pow43_16s32f/random/nrxs", "", Pow43, 0, false);
  reg("Pow43_16s32f/random/anchor_powf", "Pow43_16s32f/random/nrxs", Pow43, 1, false);
  reg("Pow43_16s32f/random/anchor_table", "Pow43_16s32f/random/nrxs", Pow43, 2, false);
  reg("Pow43_16s32f/zeros/nrxs", "", Pow43, 0, true);
  reg("Pow43_16s32f/zeros/anchor_table", "Pow43_16s32f/zeros/nrxs", Pow43, 2, true);
  reporter.addPair("Pow43_16s32f/zeros/nrxs", "Pow43_16s32f/random/nrxs");
  reg("CalcSF_16s32f/nrxs", "", CalcSF, 0);
  reg("CalcSF_16s32f/anchor_exp2f", "CalcSF_16s32f/nrxs", CalcSF, 1);
  reg("CalcSF_16s32f/anchor_table", "CalcSF_16s32f/nrxs", CalcSF, 2);
  reg("Scale_32f_I/nrxs", "", Scale, 0);
  reg("Scale_32f_I/anchor_loop", "Scale_32f_I/nrxs", Scale, 1);
  for (int frames : {1024, 2048}) {
    const std::string f = std::to_string(frames);
    reg("Deinterleave_16s/" + f + "/nrxs", "", Deinterleave<int16_t>, 0, frames);
    reg("Deinterleave_16s/" + f + "/anchor_loop", "Deinterleave_16s/" + f + "/nrxs", Deinterleave<int16_t>, 1, frames);
    reg("Deinterleave_32f/" + f + "/nrxs", "", Deinterleave<float>, 0, frames);
    reg("Deinterleave_32f/" + f + "/anchor_loop", "Deinterleave_32f/" + f + "/nrxs", Deinterleave<float>, 1, frames);
  }
  return qastbench::runBenchmarks(argc, argv, reporter);
}
