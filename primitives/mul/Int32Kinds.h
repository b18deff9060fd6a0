// The kinds of the scale-factor scheme on exact 64-bit values, for the
// 32-bit real and complex products that compute every kind inline.
//
// A complex sum may be 2^63 (all four parts -2147483648), which 64-bit
// arithmetic reads as -2^63; imaginarySum() forms it unsigned and gives
// 2^63 - 1 instead, which every kind maps to the result of 2^63. The
// halved kinds serve values up to 2^63 - 1, where the direct sums of the
// rule would overflow; the direct ones serve |x| <= 2^63 - 2^31.
#ifndef NRX_MUL_INT32KINDS_H
#define NRX_MUL_INT32KINDS_H

#include <nrx.h>

#include <cstddef>
#include <cstdint>
#include <limits>

#include "primitives/mul/IntScheme.h"
#include "primitives/mul/MulAccess.h"

namespace nrx {
namespace mul {
namespace i32 {

// p + q for exact products whose sum lies in [-2^63 + 2^32, 2^63].
template <bool kReplace>
inline int64_t imaginarySum(int64_t p, int64_t q) {
  const uint64_t s = static_cast<uint64_t>(p) + static_cast<uint64_t>(q);
  if (kReplace && s == uint64_t{1} << 63) return std::numeric_limits<int64_t>::max();
  return static_cast<int64_t>(s);
}

// x_re never leaves the signed range: |x_re| <= 2^63 - 2^31.
inline int64_t realDifference(int64_t p, int64_t q) {
  return static_cast<int64_t>(static_cast<uint64_t>(p) - static_cast<uint64_t>(q));
}

// The exact parts of (ar + i ai)(br + i bi); the imaginary one may be
// 2^63, replaced when kReplace.
inline int64_t realPart(int64_t ar, int64_t ai, int64_t br, int64_t bi) { return realDifference(ar * br, ai * bi); }
template <bool kReplace>
inline int64_t imaginaryPart(int64_t ar, int64_t ai, int64_t br, int64_t bi) {
  return imaginarySum<kReplace>(ar * bi, ai * br);
}

struct Plain {
  int32_t operator()(int64_t x) const { return clampedValue<int32_t>(x); }
};

struct OneDirect {
  int32_t operator()(int64_t x) const { return clampedValue<int32_t>((x + ((x >> 1) & 1)) >> 1); }
};
struct OneHalved {
  int32_t operator()(int64_t x) const {
    const int64_t a = x >> 1;
    return clampedValue<int32_t>(a + (((x & 1) + (a & 1)) >> 1));
  }
};

struct PosDirect {
  int sf;
  int64_t addend;  // 2^(sf-1) - 1
  explicit PosDirect(int s) : sf(s), addend((int64_t{1} << (s - 1)) - 1) {}
  int32_t operator()(int64_t x) const { return clampedValue<int32_t>((x + addend + ((x >> sf) & 1)) >> sf); }
};
struct PosHalved {
  int sf;
  int64_t addend;
  explicit PosHalved(int s) : sf(s), addend((int64_t{1} << (s - 1)) - 1) {}
  int32_t operator()(int64_t x) const {
    const int64_t t = (x & 1) + addend + ((x >> sf) & 1);
    return clampedValue<int32_t>(((x >> 1) + (t >> 1)) >> (sf - 1));
  }
};

// clamp(clamp(x) * 2^k): at most 2^31 * 2^31 in 64 bits, multiplied rather
// than shifted so a negative value is never shifted left.
struct Neg {
  int64_t scale;  // 2^k
  explicit Neg(int k) : scale(int64_t{1} << k) {}
  int32_t operator()(int64_t x) const { return clampedValue<int32_t>(int64_t{clampedValue<int32_t>(x)} * scale); }
};

struct Bound {
  int32_t operator()(int64_t x) const {
    if (x == 0) return 0;
    return x > 0 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min();
  }
};

// Elements at any address (the arrays need not be aligned to their
// element size): the i-th 32-bit value, or part of a complex element.
inline int64_t at32(const void* p, size_t i) { return loadUnaligned<int32_t>(bytes(p) + 4 * i); }
inline void put32(void* p, size_t i, int32_t v) { storeUnaligned<int32_t>(bytes(p) + 4 * i, v); }

// Two elements per pass, then the odd last one: pair(i) for i = 0, 2, ...
// while two remain, then one(n - 1) when n is odd.
template <class Pair, class One>
inline void inPairs(size_t n, const Pair& pair, const One& one) {
  size_t i = 0;
  for (; i + 2 <= n; i += 2) pair(i);
  if (i < n) one(i);
}

// The scalar loops: one element at a time, two per pass.
template <class One>
inline void scalarPairs(size_t n, const One& one) {
  inPairs(
      n,
      [&](size_t i) {
        one(i);
        one(i + 1);
      },
      one);
}

// The zero fill of len complex 32-bit elements: 8 * len bytes as two runs
// of len 4-byte zeros, so no count is formed beyond the range of len.
inline nrxStatus zeroComplex(nrx32sc* p, int len) {
  nrx16sc* w = reinterpret_cast<nrx16sc*>(p);
  if (nrxStatus st = nrxsZero_16sc(w, len)) return st;
  return nrxsZero_16sc(w + static_cast<size_t>(len), len);
}

}  // namespace i32
}  // namespace mul
}  // namespace nrx

#endif
