#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_INTORACLE_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_INTORACLE_H

#include <cstdint>
#include <limits>

namespace nrxtest {

using int128 = __int128;

// The exact value of r * 2^-sf, by floor division and remainder for sf > 0
// (round half to even) and by multiplication for sf < 0. Written apart from
// the library's scale rule on purpose, as the reference for every integer
// family. Exact whenever the result lies within +-2^126; beyond that it
// returns +-2^126, which clamps like the true value to any 64-bit range.
int128 oracleRoundShift(int128 r, int32_t sf);

// oracleRoundShift clamped to [lo, hi].
int64_t oracleScale(int128 r, int32_t sf, int64_t lo, int64_t hi);

// oracleRoundShift clamped to the range of T.
template <typename T>
T oracleScale(int128 r, int32_t sf) {
  return static_cast<T>(oracleScale(r, sf, static_cast<int64_t>(std::numeric_limits<T>::min()),
                                    static_cast<int64_t>(std::numeric_limits<T>::max())));
}

}  // namespace nrxtest

#endif
