/*
 * Computes the scaled result in two separate ways, so that tests can hold one against the other.
 * Oracle A follows the element rule with the limits of its ScaledKind, while oracle B uses long
 * double or a 128-bit product and reads only lo and hi from it.
 */
#include "tests/support/primitives/ScaledOracle.h"

#include <cfenv>
#include <cmath>

#include "tests/support/primitives/IntOracle.h"

namespace nrxtest {

// The limit 9 follows from rMax: 510 / 2^9 still rounds to 1, but 510 / 2^10 is below a half and
// gives 0.
const ScaledKind kScaled8uAdd{"8u Add", 0, 255, 0, 510, 9, -8};
const ScaledKind kScaled8uSub{"8u Sub", 0, 255, -255, 255, 8, -8};
const ScaledKind kScaled16s{"16s", -32768, 32767, -65536, 65535, 16, -16};
const ScaledKind kScaled32s{"32s", -2147483648LL, 2147483647LL, -4294967296LL, 4294967295LL, 32, -31};

namespace {

int64_t clampTo(int64_t v, const ScaledKind& k) { return v < k.lo ? k.lo : (v > k.hi ? k.hi : v); }

// floor(r / 2^n) by division and remainder, 1 <= n <= 62.
int64_t floorDiv(int64_t r, int32_t n) {
  const int64_t d = int64_t{1} << n;
  int64_t q = r / d;
  if (r % d != 0 && r < 0) q -= 1;
  return q;
}

// floor((r + 2^(n-1) - 1 + (floor(r / 2^n) AND 1)) / 2^n).
int64_t roundShiftWithParity(int64_t r, int32_t n) {
  // The parity bit sends ties to the even neighbour: with n = 2, r = 6 (1.5) gives (6 + 1 + 1) / 4
  // = 2, and r = 10 (2.5) gives (10 + 1 + 0) / 4, floored to 2.
  const int64_t parity = floorDiv(r, n) & 1;
  return floorDiv(r + (int64_t{1} << (n - 1)) - 1 + parity, n);
}

}  // namespace

int64_t scaledOracleA(int64_t r, int32_t sf, const ScaledKind& kind) {
  if (sf == 0) return oracleScale(r, 0, kind.lo, kind.hi);
  if (sf > 0) {
    if (sf > kind.zeroFillLimit) return 0;
    return clampTo(roundShiftWithParity(r, sf), kind);
  }
  if (r == 0) return 0;
  // At the bound limit even r = 1 or -1 reaches or passes the end of the range: for 32s, 2^31 is
  // above hi and -2^31 equals lo.
  if (sf <= kind.boundLimit) return r > 0 ? kind.hi : kind.lo;
  return oracleScale(r, sf, kind.lo, kind.hi);
}

int64_t scaledOracleB(int64_t r, int32_t sf, const ScaledKind& kind) {
  if (sf > 0) {
    const int saved = std::fegetround();
    // nearbyintl rounds by the current mode, so nearest is set here and the caller's mode put back
    // after.
    std::fesetround(FE_TONEAREST);
    const long double v = ::nearbyintl(::ldexpl(static_cast<long double>(r), -sf));
    std::fesetround(saved);
    return clampTo(static_cast<int64_t>(v), kind);
  }
  if (sf == 0 || r == 0) return clampTo(r, kind);
  const int64_t n = -static_cast<int64_t>(sf);
  // Keeps the shift below in range; a nonzero r times 2^64 is outside every kind anyway.
  if (n >= 64) return r > 0 ? kind.hi : kind.lo;
  const int128 product = static_cast<int128>(r) * (static_cast<int128>(1) << n);
  if (product < kind.lo) return kind.lo;
  if (product > kind.hi) return kind.hi;
  return static_cast<int64_t>(product);
}

}  // namespace nrxtest
