#include "tests/support/primitives/ProductOracle.h"

namespace nrxtest {

int32_t productOracleScaleFactor(int32_t sf) {
  if (sf < kProductOracleSfMin) return kProductOracleSfMin;
  if (sf > kProductOracleSfMax) return kProductOracleSfMax;
  return sf;
}

nrx16sc scaledComplexSquare(nrx16sc x, int32_t sf) {
  const int128 re = x.re;
  const int128 im = x.im;
  return nrx16sc{scaledProduct<int16_t>(re * re - im * im, sf), scaledProduct<int16_t>(2 * re * im, sf)};
}

}  // namespace nrxtest
