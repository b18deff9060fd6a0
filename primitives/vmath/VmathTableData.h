// The constant tables of the generic sine and cosine kernels and of the
// large-argument reduction. VmathTableData.cpp is written by
// VmathTableGen.cc; the entries are IEEE bit patterns, so what the kernels
// read is exactly what the generator computed.
#ifndef NRX_VMATH_VMATHTABLEDATA_H
#define NRX_VMATH_VMATHTABLEDATA_H

#include <cstdint>

namespace nrx {
namespace vmath {

constexpr double bits(uint64_t pattern) { return __builtin_bit_cast(double, pattern); }
constexpr uint64_t patternOf(double d) { return __builtin_bit_cast(uint64_t, d); }

// One row of the generic kernels' table for the angle j*pi/32: sin = t1 + t2,
// cos = t0 + t3, t3 a signed power of two so products with it are exact.
struct GenericRow {
  double t0;
  double t1;
  double t2;
  double t3;
};

extern const GenericRow kGenericValueTable[64];

// 4/pi * 2^200 in 25-bit pieces: kFourOverPiPieces[i] carries the bits of
// weight 2^(201 - 25 i) up to 2^(177 - 25 i); entry 0 is zero.
extern const double kFourOverPiPieces[50];

}  // namespace vmath
}  // namespace nrx

#endif
