// The tables of the vector sine and cosine kernels, one copy shared by every
// kernel: the value tables of the big-argument path and the reduction table
// that turns an argument into a fraction of a turn. sincos_vtables.cpp is
// written by sincos_vtables_gen.cc; every entry is an IEEE bit pattern or an
// integer word, so the kernels read exactly what the generator computed.
#ifndef NRX_VMATH_SINCOS_VTABLES_H
#define NRX_VMATH_SINCOS_VTABLES_H

#include <cstdint>

namespace nrx {
namespace vmath {

// Row j for the angle a = 2*pi*j/256 of a function f with derivative D:
// w1 + w2 is f(a) in two floats, w3 the signed power of two nearest D by
// ratio (the larger one on a tie) and w0 = D - w3, so products with w3 are
// exact. One row is one aligned 16-byte load.
struct alignas(16) SinCosValueRow {
  uint32_t w0;
  uint32_t w1;
  uint32_t w2;
  uint32_t w3;
};

// Row e for the biased exponent e: floor(2^(e-55)/pi) mod 2^96, most
// significant word first; the fourth word is zero and only pads the row to
// one aligned 16-byte load.
struct alignas(16) TurnReductionRow {
  uint32_t hi;
  uint32_t mid;
  uint32_t lo;
  uint32_t zero;
};

extern const SinCosValueRow kSinValueRows[256];  // f = sin, D = cos
extern const SinCosValueRow kCosValueRows[256];  // f = cos, D = -sin
extern const TurnReductionRow kTurnReductionRows[256];

}  // namespace vmath
}  // namespace nrx

#endif
