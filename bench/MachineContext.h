// The processor a benchmark ran on, recorded in its context: ratios to
// anchors that pick their code by the processor (FFTW, libmvec) move with
// it.
#ifndef QAST_BENCH_MACHINECONTEXT_H
#define QAST_BENCH_MACHINECONTEXT_H

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

namespace qastbench {

inline std::string cpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown";
}

// The model name and whether AVX2 and AVX-512 are there.
inline void addMachineContext() {
  benchmark::AddCustomContext("cpu_model", cpuModel());
  benchmark::AddCustomContext("avx2", __builtin_cpu_supports("avx2") ? "yes" : "no");
  benchmark::AddCustomContext("avx512f", __builtin_cpu_supports("avx512f") ? "yes" : "no");
}

}  // namespace qastbench

#endif
