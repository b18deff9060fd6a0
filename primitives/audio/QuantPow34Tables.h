// The fixed-point tables of the 16-bit power 3/4, built from their rules at
// compile time in exact integer arithmetic, so no rounded constant is typed
// by hand. The tables are namespace-scope constants, so each translation
// unit that includes this header has its own copy with internal linkage and
// none is exported.
#ifndef NRX_AUDIO_QUANTPOW34TABLES_H
#define NRX_AUDIO_QUANTPOW34TABLES_H

#include <array>
#include <cstdint>

namespace nrx::quant {

namespace detail {

using u128 = unsigned __int128;

constexpr u128 pow4(u128 v) { return v * v * v * v; }

// The smallest m with m^4 >= v (v below 2^124).
constexpr uint64_t ceilRoot4(u128 v) {
  uint64_t lo = 0;
  uint64_t hi = uint64_t{1} << 31;
  while (lo < hi) {
    const uint64_t mid = lo + (hi - lo) / 2;
    if (pow4(mid) >= v) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// round(w) for w = v^(1/4): the m with (2m - 1)^4 <= 16 v < (2m + 1)^4.
// A fourth root of an integer is never a half, so there is no tie.
constexpr uint64_t roundRoot4(u128 v) {
  // ceil((16 v)^(1/4)) is the odd 2m + 1 or an even number just above it.
  const uint64_t c = ceilRoot4(16 * v);
  return c / 2;
}

}  // namespace detail

// Entry x (1 to 255) is 14 - floor(log2 x): the left shift less one that
// brings x to the top of 16 bits. Entry 0 is never read.
constexpr std::array<uint8_t, 256> makeNormalisationTable() {
  std::array<uint8_t, 256> t{};
  for (int x = 1; x < 256; ++x) {
    int log2 = 0;
    while ((x >> (log2 + 1)) != 0) ++log2;
    t[x] = static_cast<uint8_t>(14 - log2);
  }
  return t;
}

// Entry i - 128 for i = 128 to 255: high half round(65536 (i/256)^(3/4)),
// low half round(2^22 / i).
constexpr std::array<uint32_t, 128> makeMantissaTable() {
  std::array<uint32_t, 128> t{};
  for (uint32_t i = 128; i < 256; ++i) {
    // (65536 (i/256)^(3/4))^4 = 2^64 i^3 / 2^24 = 2^40 i^3.
    const uint64_t high = detail::roundRoot4(static_cast<detail::u128>(i) * i * i << 40);
    const uint64_t low = ((uint64_t{1} << 23) / i + 1) / 2;
    t[i - 128] = static_cast<uint32_t>(high << 16 | low);
  }
  return t;
}

// Entry k: ceil(16384 (1 + (k + 0.5)/32768)^(3/4)), whose fourth power is
// 2^8 (65537 + 2k)^3, and one more at k = 213, 221, ..., 253, the entries
// the fixed-point steps were tuned with.
constexpr std::array<int16_t, 256> makeRefinementTable() {
  std::array<int16_t, 256> t{};
  for (int k = 0; k < 256; ++k) {
    const detail::u128 b = 65537 + 2 * static_cast<detail::u128>(k);
    uint64_t v = detail::ceilRoot4(b * b * b << 8);
    if (k >= 213 && (k - 213) % 8 == 0) ++v;
    t[k] = static_cast<int16_t>(v);
  }
  return t;
}

// Entry b: 65536 * 2^(-b/4) rounded, with 65535 for b = 0 so that every
// entry fits 16 bits.
constexpr std::array<uint32_t, 4> makeQuarterPowerTable() {
  std::array<uint32_t, 4> t{};
  t[0] = 65535;
  for (int b = 1; b < 4; ++b) {
    // (65536 2^(-b/4))^4 = 2^(64 - b).
    t[b] = static_cast<uint32_t>(detail::roundRoot4(detail::u128{1} << (64 - b)));
  }
  return t;
}

constexpr std::array<uint8_t, 256> kNormalisation = makeNormalisationTable();
constexpr std::array<uint32_t, 128> kMantissa = makeMantissaTable();
constexpr std::array<int16_t, 256> kRefinement = makeRefinementTable();
constexpr std::array<uint32_t, 4> kQuarterPower = makeQuarterPowerTable();

}  // namespace nrx::quant

#endif
