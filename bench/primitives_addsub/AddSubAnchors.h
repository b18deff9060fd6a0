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
// d[i] = the scaled rule of b[i] - a[i] at sf, in int64_t.
void anchorSub_32s_Sfs(const int32_t* a, const int32_t* b, int32_t* d, int n, int sf);

}  // namespace nrxbench

#endif
