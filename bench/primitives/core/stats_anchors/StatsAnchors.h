// Plain implementations of what the statistics primitives compute, the
// anchors of bench/primitives/core/primitives_stats_bench.cpp.
#ifndef QAST_BENCH_PRIMITIVES_STATS_STATSANCHORS_H
#define QAST_BENCH_PRIMITIVES_STATS_STATSANCHORS_H

#include <cstdint>

namespace statsanchor {

float sumLongDouble(const float* x, int n);
float sumSixteen(const float* x, int n);
float stdDevTwoPass(const float* x, int n);
float dotSixteen(const float* a, const float* b, int n);
int64_t dot16s(const int16_t* a, const int16_t* b, int n);
float min32f(const float* x, int n);
float max32f(const float* x, int n);
// min32f and max32f vectorised (#pragma omp simd reductions).
float min32fSimd(const float* x, int n);
float max32fSimd(const float* x, int n);
int16_t min16s(const int16_t* x, int n);
int16_t max16s(const int16_t* x, int n);
int maxIndex32f(const float* x, int n);
void minEvery32f(const float* src, float* srcDst, int n);
void maxEvery32f(const float* src, float* srcDst, int n);
void sort32s(int32_t* x, int n);
void sort8u(uint8_t* x, int n);

}  // namespace statsanchor

#endif
