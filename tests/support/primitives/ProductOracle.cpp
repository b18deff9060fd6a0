/*
 * Computes products exactly in 128 bits, then leaves scaling and clamping to scaledProduct, so
 * nothing is rounded before that one step.
 */
#include "tests/support/primitives/ProductOracle.h"

namespace nrxtest {

int32_t productOracleScaleFactor(int32_t sf) {
  if (sf < kProductOracleSfMin) return kProductOracleSfMin;
  if (sf > kProductOracleSfMax) return kProductOracleSfMax;
  return sf;
}

nrx16sc scaledComplexSquare(nrx16sc x, int32_t sf) {
  // Widened before multiplying: with both parts -32768, 2 * re * im is 2^31, too large for
  // int32_t.
  const int128 re = x.re;
  const int128 im = x.im;
  return nrx16sc{scaledProduct<int16_t>(re * re - im * im, sf), scaledProduct<int16_t>(2 * re * im, sf)};
}

namespace {

template <typename C, typename T>
C complexProduct(C a, C b, int32_t sf) {
  const int128 re = int128{a.re} * b.re - int128{a.im} * b.im;
  // With all four parts -2^31 this sum is 2^63, one more than int64_t holds.
  const int128 im = int128{a.re} * b.im + int128{a.im} * b.re;
  return C{scaledProduct<T>(re, sf), scaledProduct<T>(im, sf)};
}

}  // namespace

nrx16sc scaledComplexProduct(nrx16sc a, nrx16sc b, int32_t sf) { return complexProduct<nrx16sc, int16_t>(a, b, sf); }
nrx32sc scaledComplexProduct(nrx32sc a, nrx32sc b, int32_t sf) { return complexProduct<nrx32sc, int32_t>(a, b, sf); }

}  // namespace nrxtest
