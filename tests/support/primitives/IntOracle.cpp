#include "tests/support/primitives/IntOracle.h"

namespace nrxtest {

namespace {

using uint128 = unsigned __int128;

constexpr int128 kBound = static_cast<int128>(1) << 126;

int128 floorDivPow2(int128 r, int s) {
  // s <= 126 here, so 2^s is representable.
  const int128 d = static_cast<int128>(1) << s;
  int128 q = r / d;  // truncates toward zero
  if (r % d != 0 && r < 0) q -= 1;
  return q;
}

}  // namespace

int128 oracleRoundShift(int128 r, int32_t sf) {
  if (sf > 0) {
    // |r| <= 2^127 <= 2^(sf-1) from sf = 128 on: the value is at most a half
    // and rounds to the even 0.
    if (sf >= 128) return 0;
    const int s = sf;
    int128 q;
    if (s == 127) {
      q = r < 0 ? -1 : 0;
    } else {
      q = floorDivPow2(r, s);
    }
    // The remainder lies in [0, 2^s); unsigned arithmetic holds it exactly.
    const uint128 rem = static_cast<uint128>(r) - (static_cast<uint128>(q) << s);
    const uint128 half = static_cast<uint128>(1) << (s - 1);
    if (rem > half || (rem == half && (q & 1) != 0)) q += 1;
    return q;
  }
  if (r == 0 || sf == 0) return r;
  const int64_t k = -static_cast<int64_t>(sf);
  if (k > 126) return r > 0 ? kBound : -kBound;
  int128 v = r;
  for (int64_t i = 0; i < k; ++i) {
    if (v >= kBound / 2) return kBound;
    if (v <= -kBound / 2) return -kBound;
    v *= 2;
  }
  return v;
}

int64_t oracleScale(int128 r, int32_t sf, int64_t lo, int64_t hi) {
  const int128 v = oracleRoundShift(r, sf);
  if (v < lo) return lo;
  if (v > hi) return hi;
  return static_cast<int64_t>(v);
}

}  // namespace nrxtest
