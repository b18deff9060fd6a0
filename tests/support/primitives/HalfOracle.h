#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_HALFORACLE_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_HALFORACLE_H

#include <cstddef>
#include <cstdint>

namespace nrxtest {

// References for the half-precision conversions: this processor's F16C
// instructions, run under the default MXCSR, and exact integer models.

// True when the processor has F16C; the F16C references need it.
bool hasF16c();

// F16C half to single, as a bit pattern.
uint32_t f16cHalfToFloat(uint16_t h);
// F16C single to half rounding to nearest even (truncate false, immediate
// 0) or toward zero (truncate true, immediate 3), n patterns at once.
void f16cFloatToHalf(const uint32_t* floatBits, uint16_t* halves, size_t n, bool truncate);
uint16_t f16cFloatToHalf(uint32_t floatBits, bool truncate);

// The value of a half as a double, decoded from its fields (NaNs give a
// quiet NaN of the half's sign).
double halfValue(uint16_t h);

// Single to half rounding to nearest by the library's route, in integers: |x| limited to 65536, scaled by 2^-112 and
// rounded to the single-precision grid (2^-149 where the product is a
// denormal), then its 13 low bits rounded to nearest even; NaNs give 0x7FFF
// with their sign.
uint16_t modelFloatToHalfNearest(uint32_t floatBits);

}  // namespace nrxtest

#endif
