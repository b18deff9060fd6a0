// The two constant tables of the variable-length coders, computed at
// compile time from their rules. They have internal linkage, so no symbol
// of them is exported.
#ifndef NRX_AUDIO_VLCTABLES_H
#define NRX_AUDIO_VLCTABLES_H

#include <cstdint>

namespace nrx::vlc {

// Entry k is 2^k - 1, for k = 0 to 32.
struct MaskTable {
  uint32_t v[33];
};

constexpr MaskTable makeMaskTable() {
  MaskTable t{};
  for (int k = 0; k < 33; ++k) t.v[k] = static_cast<uint32_t>((uint64_t{1} << k) - 1);
  return t;
}

// Byte i is 12 - floor(log2(511 - i)) for i up to 510, and 13 at 511. Read
// forwards with nine stream bits that begin with N one-bits and a zero it
// gives N + 4 (13: nine ones); read backwards at 511 - (m >> 4) it gives
// 12 - N for an escaped magnitude m of 16 to 8191.
struct EscapeLengthTable {
  uint8_t v[512];
};

constexpr EscapeLengthTable makeEscapeLengthTable() {
  EscapeLengthTable t{};
  for (int i = 0; i < 511; ++i) {
    int log2 = 0;
    for (int x = 511 - i; x > 1; x >>= 1) ++log2;
    t.v[i] = static_cast<uint8_t>(12 - log2);
  }
  t.v[511] = 13;
  return t;
}

static constexpr MaskTable kMask = makeMaskTable();
static constexpr EscapeLengthTable kEscapeLength = makeEscapeLengthTable();

}  // namespace nrx::vlc

#endif
