// Anchor O3i32: the 8- and 16-bit products in 32-bit arithmetic, built at
// -O3 with SSE4.1 so that the compiler vectorises them, which it does not
// do with the 64-bit rule of IntAnchorLoops.inc. The product of two 8- or
// 16-bit values is exact in 32 bits; the scaling rounds ties to even as
// the 64-bit rule does; a left shift bounds the product by 2^15 first,
// past which every shift of 15 or more saturates alike. Scale factors
// above the ones the sums of a product's type have room for take the
// 64-bit rule. The library's tests hold the results, the benchmark only
// times them.
#include <algorithm>

#include "bench/primitives/mul/int_anchors/IntAnchors.h"

namespace mulintanchor {
namespace narrow {
namespace rule64 {
#include "bench/primitives/mul/int_anchors/IntAnchorLoops.inc"
}  // namespace rule64

namespace {

inline int16_t sat16(int32_t v) { return static_cast<int16_t>(std::min(std::max(v, -32768), 32767)); }
inline uint8_t sat8(int32_t v) { return static_cast<uint8_t>(std::min(std::max(v, 0), 255)); }

// d[i] = sat(product(i) scaled by 2^-sf), 0 < sf <= the caller's bound or
// sf <= 0; one plain loop per kind of scale factor.
template <typename D, typename Product, typename Sat>
void scaledLoop(D* d, size_t n, int sf, Product product, Sat sat) {
  if (sf == 0) {
    for (size_t i = 0; i < n; ++i) d[i] = sat(product(i));
  } else if (sf > 0) {
    const int32_t half = (int32_t{1} << (sf - 1)) - 1;
    for (size_t i = 0; i < n; ++i) {
      const int32_t p = product(i);
      d[i] = sat((p + half + ((p >> sf) & 1)) >> sf);
    }
  } else {
    const int32_t factor = int32_t{1} << std::min(-sf, 15);
    for (size_t i = 0; i < n; ++i) d[i] = sat(std::min(std::max(product(i), -32768), 32768) * factor);
  }
}

// 16-bit signed products stay within 2^30, so every sf up to 30 has room.
constexpr int kMax16s = 30;
// An unsigned by a signed 16-bit value reaches 2^31 - 2^15: up to 2^16.
constexpr int kMax16u16s = 16;
constexpr int kMax8u = 30;

}  // namespace

void mul16s(const int16_t* a, const int16_t* b, int16_t* d, size_t n, int sf) {
  if (sf > kMax16s) return rule64::mul16s(a, b, d, n, sf);
  scaledLoop(d, n, sf, [=](size_t i) { return int32_t{a[i]} * b[i]; }, sat16);
}
void mul16sInPlace(const int16_t* s, int16_t* d, size_t n, int sf) {
  if (sf > kMax16s) return rule64::mul16sInPlace(s, d, n, sf);
  scaledLoop(d, n, sf, [=](size_t i) { return int32_t{s[i]} * d[i]; }, sat16);
}
void mulC16s(const int16_t* a, int16_t v, int16_t* d, size_t n, int sf) {
  if (sf > kMax16s) return rule64::mulC16s(a, v, d, n, sf);
  scaledLoop(d, n, sf, [=](size_t i) { return int32_t{a[i]} * v; }, sat16);
}
void mulC16sInPlace(int16_t v, int16_t* d, size_t n, int sf) {
  if (sf > kMax16s) return rule64::mulC16sInPlace(v, d, n, sf);
  scaledLoop(d, n, sf, [=](size_t i) { return int32_t{d[i]} * v; }, sat16);
}
void sqr16s(const int16_t* a, int16_t* d, size_t n, int sf) {
  if (sf > kMax16s) return rule64::sqr16s(a, d, n, sf);
  scaledLoop(d, n, sf, [=](size_t i) { return int32_t{a[i]} * a[i]; }, sat16);
}
void sqr16sInPlace(int16_t* d, size_t n, int sf) {
  if (sf > kMax16s) return rule64::sqr16sInPlace(d, n, sf);
  scaledLoop(d, n, sf, [=](size_t i) { return int32_t{d[i]} * d[i]; }, sat16);
}
void mul16u16s(const uint16_t* a, const int16_t* b, int16_t* d, size_t n, int sf) {
  if (sf > kMax16u16s) return rule64::mul16u16s(a, b, d, n, sf);
  scaledLoop(d, n, sf, [=](size_t i) { return int32_t{a[i]} * b[i]; }, sat16);
}
void mul8u(const uint8_t* a, const uint8_t* b, uint8_t* d, size_t n, int sf) {
  if (sf > kMax8u) return rule64::mul8u(a, b, d, n, sf);
  scaledLoop(d, n, sf, [=](size_t i) { return int32_t{a[i]} * b[i]; }, sat8);
}
void mul8uInPlace(const uint8_t* s, uint8_t* d, size_t n, int sf) {
  if (sf > kMax8u) return rule64::mul8uInPlace(s, d, n, sf);
  scaledLoop(d, n, sf, [=](size_t i) { return int32_t{s[i]} * d[i]; }, sat8);
}
void mulC8u(const uint8_t* a, uint8_t v, uint8_t* d, size_t n, int sf) {
  if (sf > kMax8u) return rule64::mulC8u(a, v, d, n, sf);
  scaledLoop(d, n, sf, [=](size_t i) { return int32_t{a[i]} * v; }, sat8);
}
void mulC8uInPlace(uint8_t v, uint8_t* d, size_t n, int sf) {
  if (sf > kMax8u) return rule64::mulC8uInPlace(v, d, n, sf);
  scaledLoop(d, n, sf, [=](size_t i) { return int32_t{d[i]} * v; }, sat8);
}
void sqr8u(const uint8_t* a, uint8_t* d, size_t n, int sf) {
  if (sf > kMax8u) return rule64::sqr8u(a, d, n, sf);
  scaledLoop(d, n, sf, [=](size_t i) { return int32_t{a[i]} * a[i]; }, sat8);
}

}  // namespace narrow
}  // namespace mulintanchor
