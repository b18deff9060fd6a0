// Plain-loop anchors of the quantisation and deinterleave benchmark.
#ifndef QAST_BENCH_PRIMITIVES_QUANT_QUANTANCHORS_H
#define QAST_BENCH_PRIMITIVES_QUANT_QUANTANCHORS_H

#include <cstdint>

namespace quantbench {

void pow34Powf(const float* src, float* dst, int n);
void pow34Sqrt(const float* src, float* dst, int n);
void pow43Powf(const int16_t* src, float* dst, int n);
// table: the 8192 powers 4/3.
void pow43Table(const int16_t* src, float* dst, int n, const float* table);
void calcSfExp2(const int16_t* src, int offset, float* dst, int n);
// table: the 1024 gains 2^((k - 512)/4).
void calcSfTable(const int16_t* src, int offset, float* dst, int n, const float* table);
void scaleBands(float* data, const float* scale, const int* offsets, int bands);
void deinterleave16(const int16_t* src, int16_t* left, int16_t* right, int frames);
void deinterleave32f(const float* src, float* left, float* right, int frames);

}  // namespace quantbench

#endif
