// The ADTS CRC-16: generator x^16 + x^15 + x^2 + 1 (0x8005), initial value
// 0xFFFF, bits most significant first, no reflection, no final inversion.
// Partial words go bit by bit (whole bytes of them through the table),
// whole words through the byte table, extended to eight bytes at a time so
// that long stretches cost about one table step per byte.
#include <stdint.h>
#include <string.h>

#include "codec/aacenc/bit_buffer.h"

namespace {

constexpr uint32_t kGenerator = 0x8005;

// t[0] is the standard MSB-first byte table: t[0][x] is the CRC of the byte
// x from 0. t[k][x] is that of x followed by k zero bytes, so eight bytes
// b0..b7 fed from crc c give the XOR of t[7 - j] over the bytes of
// (b0..b7 XOR c << 48).
struct CrcTables {
  uint16_t t[8][256];
};

constexpr CrcTables makeTables() {
  CrcTables c{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t r = i << 8;
    for (int b = 0; b < 8; ++b) r = (r & 0x8000) != 0 ? (r << 1) ^ kGenerator : r << 1;
    c.t[0][i] = static_cast<uint16_t>(r);
  }
  for (int k = 1; k < 8; ++k) {
    for (int i = 0; i < 256; ++i) {
      const uint32_t prev = c.t[k - 1][i];
      c.t[k][i] = static_cast<uint16_t>((prev << 8) ^ c.t[0][prev >> 8]);
    }
  }
  return c;
}

constexpr CrcTables kTables = makeTables();
static_assert(kTables.t[0][1] == 0x8005, "the byte table follows the generator");
static_assert(kTables.t[0][0xFF] == 0x0202, "the byte table follows the generator");

inline uint32_t byteStep(uint32_t crc, uint32_t byte) {
  return static_cast<uint16_t>((crc << 8) ^ kTables.t[0][((crc >> 8) ^ byte) & 0xFF]);
}

// Feeds the top n (0 to 32) bits of bits.
inline uint32_t feedTop(uint32_t crc, uint32_t bits, int n) {
  for (; n >= 8; n -= 8) {
    crc = byteStep(crc, bits >> 24);
    bits <<= 8;
  }
  // The CRC in the high half, so its top bit and the data's line up.
  uint32_t c = crc << 16;
  for (; n > 0; --n) {
    c = ((c ^ bits) & 0x80000000u) != 0 ? (c << 1) ^ (kGenerator << 16) : c << 1;
    bits <<= 1;
  }
  return c >> 16;
}

inline uint64_t loadBe64(const uint8_t* p) {
  uint64_t v;
  memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

// Eight bytes given as a big-endian number.
inline uint32_t eightBytes(uint32_t crc, uint64_t v) {
  v ^= static_cast<uint64_t>(crc) << 48;
  return kTables.t[7][v >> 56] ^ kTables.t[6][(v >> 48) & 0xFF] ^ kTables.t[5][(v >> 40) & 0xFF] ^
         kTables.t[4][(v >> 32) & 0xFF] ^ kTables.t[3][(v >> 24) & 0xFF] ^ kTables.t[2][(v >> 16) & 0xFF] ^
         kTables.t[1][(v >> 8) & 0xFF] ^ kTables.t[0][v & 0xFF];
}

inline uint32_t fourBytes(uint32_t crc, uint32_t v) {
  v ^= crc << 16;
  return kTables.t[3][v >> 24] ^ kTables.t[2][(v >> 16) & 0xFF] ^ kTables.t[1][(v >> 8) & 0xFF] ^
         kTables.t[0][v & 0xFF];
}

}  // namespace

extern "C" {

void bs_CRC_reset(uint32_t* pCrc) { *pCrc = 0xFFFF; }

void bs_CRC_update(const uint8_t* pWord, int free, int nBits, uint32_t* pCrc) {
  if (nBits <= 0) return;
  uint32_t crc = *pCrc & 0xFFFF;
  const uint8_t* w = pWord;
  int n = nBits;
  if (free <= 0) {
    w += 4;
  } else if (free < 32) {
    const int k = free < n ? free : n;
    crc = feedTop(crc, bs_load_word(w) << (32 - free), k);
    n -= k;
    w += 4;
  }
  for (; n >= 64; n -= 64, w += 8) crc = eightBytes(crc, loadBe64(w));
  if (n >= 32) {
    crc = fourBytes(crc, bs_load_word(w));
    n -= 32;
    w += 4;
  }
  if (n > 0) crc = feedTop(crc, bs_load_word(w), n);
  *pCrc = crc;
}

void bs_CRC_update_bs(const BitBuffer* bb, int nBits, uint32_t* pCrc) {
  bs_CRC_update(bb->current, bb->free, nBits, pCrc);
}

void bs_CRC_update_ptr(const uint8_t* p, int nBits, uint32_t* pCrc) {
  const int lead = static_cast<int>(reinterpret_cast<uintptr_t>(p) & 3);
  bs_CRC_update(p - lead, 32 - 8 * lead, nBits, pCrc);
}

void bs_CRC_update_imm(uint32_t value, int nBits, uint32_t* pCrc) {
  if (nBits <= 0) return;
  *pCrc = feedTop(*pCrc & 0xFFFF, static_cast<uint32_t>(static_cast<uint64_t>(value) << (32 - nBits)), nBits);
}

void bs_CRC_update_zero(int nBits, uint32_t* pCrc) {
  if (nBits <= 0) return;
  uint32_t crc = *pCrc & 0xFFFF;
  int n = nBits;
  for (; n >= 64; n -= 64) crc = eightBytes(crc, 0);
  *pCrc = feedTop(feedTop(crc, 0, n >= 32 ? 32 : n), 0, n >= 32 ? n - 32 : 0);
}

}  // extern "C"
