#ifndef QAST_BENCH_PRIMITIVES_ADDSUB_ADDSUBANCHORS_H
#define QAST_BENCH_PRIMITIVES_ADDSUB_ADDSUBANCHORS_H

#include <cstdint>

namespace nrxbench {

// The same element results as the library's functions, as plain loops.
void anchorAdd_32f(const float* a, const float* b, float* d, int n);
void anchorAdd_32f_I(const float* s, float* sd, int n);
void anchorSub_32f(const float* a, const float* b, float* d, int n);
void anchorSub_32f_I(const float* s, float* sd, int n);
void anchorAddC_32f(const float* a, float c, float* d, int n);
void anchorAdd_64f(const double* a, const double* b, double* d, int n);
void anchorSub_64f(const double* a, const double* b, double* d, int n);
// d[i] = the scaled rule of b[i] - a[i] at sf, in int64_t.
void anchorSub_32s_Sfs(const int32_t* a, const int32_t* b, int32_t* d, int n, int sf);

// The 16-bit, byte and mixed cases: the same element rule (the exact
// result in int32_t, rounded half to even by 2^-sf, saturated), plain.
void anchorAdd_16s_Sfs(const int16_t* a, const int16_t* b, int16_t* d, int n, int sf);
void anchorSub_16s(const int16_t* a, const int16_t* b, int16_t* d, int n);
void anchorAddC_8u_Sfs(const uint8_t* a, uint8_t val, uint8_t* d, int n, int sf);
// Interleaved (re, im) parts, x - (valRe, valIm).
void anchorSubC_16sc_Sfs(const int16_t* a, int16_t valRe, int16_t valIm, int16_t* d, int n, int sf);
void anchorAdd_16s32f(const int16_t* a, const int16_t* b, float* d, int n);

}  // namespace nrxbench

#endif
