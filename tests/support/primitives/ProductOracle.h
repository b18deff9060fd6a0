#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_PRODUCTORACLE_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_PRODUCTORACLE_H

#include <nrx.h>

#include <cstdint>

#include "tests/support/primitives/IntOracle.h"

namespace nrxtest {

// The reference of the integer products and squares: the exact value in
// __int128 (a product, a square, a part of a complex product, never
// wrapped), scaled by the exact integer oracle and clamped to the
// destination type. Every exact value of these families lies within
// +-2^64, so beyond [-70, 130] no scale factor changes a result; the scale
// factor is clamped to that range first, which keeps the oracle's shift
// loops short for factors such as INT_MIN.
constexpr int32_t kProductOracleSfMin = -70;
constexpr int32_t kProductOracleSfMax = 130;

int32_t productOracleScaleFactor(int32_t sf);

template <typename T>
T scaledProduct(int128 exact, int32_t sf) {
  return oracleScale<T>(exact, productOracleScaleFactor(sf));
}

// (re, im)^2 = (re*re - im*im, 2*re*im), each part scaled by itself.
nrx16sc scaledComplexSquare(nrx16sc x, int32_t sf);

// a * b = (a.re*b.re - a.im*b.im, a.re*b.im + a.im*b.re), each part exact
// (never wrapped, 2^31 and 2^63 included) and scaled by itself.
nrx16sc scaledComplexProduct(nrx16sc a, nrx16sc b, int32_t sf);
nrx32sc scaledComplexProduct(nrx32sc a, nrx32sc b, int32_t sf);

}  // namespace nrxtest

#endif
