#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_SCALEDORACLE_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_SCALEDORACLE_H

#include <cstdint>

namespace nrxtest {

// An element kind of the scaled integer additions and subtractions: its
// range, the range of the exact results r its operations produce, the
// largest scale factor that still computes (above it every element is 0)
// and the bound limit (at and below it only the sign of r counts).
struct ScaledKind {
  const char* name;
  int64_t lo;
  int64_t hi;
  int64_t rMin;
  int64_t rMax;
  int32_t zeroFillLimit;
  int32_t boundLimit;
};

extern const ScaledKind kScaled8uAdd;  // 8u Add and AddC
extern const ScaledKind kScaled8uSub;  // 8u Sub, SubC and SubCRev
extern const ScaledKind kScaled16s;    // 16s and each part of 16sc
extern const ScaledKind kScaled32s;    // 32s and each part of 32sc

// Oracle A: the element rule step by step in int64_t: zero above the
// zero-fill limit, the rounding shift with its parity bit written out,
// the sign bound at and below the bound limit, otherwise r * 2^-sf clamped
// by the exact integer oracle. r must lie in the kind's result range.
int64_t scaledOracleA(int64_t r, int32_t sf, const ScaledKind& kind);

// Oracle B, computed another way: nearbyintl(ldexpl(r, -sf)) under round
// to nearest for sf > 0 (exact, r needs at most 34 of the 64 significand
// bits), an __int128 product for sf < 0, then the clamp. It knows neither
// limit.
int64_t scaledOracleB(int64_t r, int32_t sf, const ScaledKind& kind);

}  // namespace nrxtest

#endif
