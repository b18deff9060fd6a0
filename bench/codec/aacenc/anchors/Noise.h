// The test signal the AAC encoder's benchmarks share.
#ifndef QAST_BENCH_AACENC_ANCHORS_NOISE_H
#define QAST_BENCH_AACENC_ANCHORS_NOISE_H

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace aacbench {

// n samples uniform in -amplitude..amplitude, the same for the same seed.
inline std::vector<float> noise(size_t n, float amplitude, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-amplitude, amplitude);
  std::vector<float> v(n);
  for (float& x : v) x = d(rng);
  return v;
}

}  // namespace aacbench

#endif
