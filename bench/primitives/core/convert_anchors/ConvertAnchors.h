// Reference loops for the conversion benchmark: the plain loops a caller
// would write, and scalar loops of the library's own half-precision rules.
#ifndef QAST_BENCH_PRIMITIVES_CONVERT_CONVERTANCHORS_H
#define QAST_BENCH_PRIMITIVES_CONVERT_CONVERTANCHORS_H

#include <cstdint>

namespace anchors {

// dst[i] = static_cast<D>(src[i]).
void widen(const int8_t* src, float* dst, int n);
void widen(const uint8_t* src, float* dst, int n);
void widen(const int16_t* src, float* dst, int n);
void widen(const uint16_t* src, float* dst, int n);
void widen(const int32_t* src, double* dst, int n);
void widen(const int32_t* src, float* dst, int n);

// y = src[i] * scale, then lrint (nearest) or a clamp and a truncating
// cast, clamped to the destination.
void narrowNearest(const float* src, int8_t* dst, int n, float scale);
void narrowNearest(const float* src, uint8_t* dst, int n, float scale);
void narrowNearest(const float* src, int16_t* dst, int n, float scale);
void narrowNearest(const float* src, uint16_t* dst, int n, float scale);
void narrowNearest(const double* src, int32_t* dst, int n, double scale);
void narrowNearest(const float* src, int32_t* dst, int n, float scale);
void narrowTruncate(const float* src, int8_t* dst, int n, float scale);
void narrowTruncate(const float* src, uint8_t* dst, int n, float scale);
void narrowTruncate(const float* src, int16_t* dst, int n, float scale);
void narrowTruncate(const float* src, uint16_t* dst, int n, float scale);
void narrowTruncate(const double* src, int32_t* dst, int n, double scale);
void narrowTruncate(const float* src, int32_t* dst, int n, float scale);

// The F16C instructions, eight elements per step (built with -mf16c; run
// only where the processor has them).
void f16cHalfToFloat(const uint16_t* src, float* dst, int n);
void f16cFloatToHalf(const float* src, uint16_t* dst, int n, bool truncate);
void f16cInt16ToHalf(const int16_t* src, uint16_t* dst, int n, bool truncate);
void f16cHalfToInt16(const uint16_t* src, int16_t* dst, int n, float scale, bool truncate);

// One element at a time by the library's bit-exact rules.
void scalarHalfToFloat(const uint16_t* src, float* dst, int n);
void scalarFloatToHalf(const float* src, uint16_t* dst, int n, bool truncate);
void scalarInt16ToHalf(const int16_t* src, uint16_t* dst, int n, bool truncate);
void scalarHalfToInt16(const uint16_t* src, int16_t* dst, int n, int scaleFactor, bool truncate);

}  // namespace anchors

#endif
