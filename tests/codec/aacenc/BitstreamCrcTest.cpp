// The encoder's ADTS CRC against the bitwise reference, from every start
// position the bit buffer convention can give, and at known values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "codec/aacenc/bit_buffer.h"
#include "tests/support/aac/AdtsCrc.h"

namespace aacenctest {
namespace {

using aactest::adtsCrc;

// Random bytes in whole, aligned 32-bit words.
class WordBytes {
 public:
  // Storage as uint32_t gives the word alignment that the word-based calls rely on, and the fixed
  // seed makes a failure repeatable.
  WordBytes(size_t words, uint32_t seed) : mWords(words) {
    std::mt19937 rng(seed);
    for (uint32_t& w : mWords) w = rng();
  }
  uint8_t* data() { return reinterpret_cast<uint8_t*>(mWords.data()); }
  size_t bytes() const { return mWords.size() * 4; }

 private:
  std::vector<uint32_t> mWords;
};

// free counts the bits of the word not yet consumed, so the stretch starts at bit 32 - free from
// the top of the word.
uint32_t crcOf(const uint8_t* word, int free, int nBits, uint32_t from = 0xFFFF) {
  uint32_t crc = from;
  bs_CRC_update(word, free, nBits, &crc);
  return crc;
}

TEST(BitstreamCrcTest, ResetPresetsTheRegister) {
  uint32_t crc = 0x12345678;
  bs_CRC_reset(&crc);
  EXPECT_EQ(crc, 0xFFFFu);
}

TEST(BitstreamCrcTest, EveryStartAndLength) {
  // Twelve words are 384 bits, enough for the longest stretch, which ends at bit 32 + 300.
  WordBytes mem(12, 1);
  for (int free = 0; free <= 32; ++free) {
    // free 0 is the next word, free 32 the whole word.
    const size_t startBit = 32 - free;
    for (int n = 0; n <= 300; ++n) {
      SCOPED_TRACE(testing::Message() << "free " << free << " n " << n);
      ASSERT_EQ(crcOf(mem.data(), free, n), adtsCrc(mem.data(), startBit, n));
    }
  }
  // A negative length leaves the register at its preset.
  EXPECT_EQ(crcOf(mem.data(), 5, -3), 0xFFFFu);
}

TEST(BitstreamCrcTest, SplitStretchEqualsOneCall) {
  WordBytes mem(12, 2);
  for (size_t start : {0u, 7u, 19u, 32u}) {
    const uint32_t whole = adtsCrc(mem.data(), start, 200);
    for (int k = 0; k <= 200; ++k) {
      SCOPED_TRACE(testing::Message() << "start " << start << " split " << k);
      // The second part resumes at this bit, turned back into a word address and a free count.
      // Start 19 with split 20 gives bit 39, which is byte 4 with 25 bits free.
      const size_t at = start + k;
      uint32_t crc = crcOf(mem.data() + start / 32 * 4, static_cast<int>(32 - start % 32), k);
      bs_CRC_update(mem.data() + at / 32 * 4, static_cast<int>(32 - at % 32), 200 - k, &crc);
      ASSERT_EQ(crc, whole);
    }
  }
}

TEST(BitstreamCrcTest, FromByteAddressesAndRecords) {
  WordBytes mem(12, 3);
  for (int offset = 0; offset < 4; ++offset) {
    for (int n = 0; n <= 300; n += 7) {
      SCOPED_TRACE(testing::Message() << "offset " << offset << " n " << n);
      uint32_t crc = 0xFFFF;
      // The address may fall inside a word here, unlike the word pointer that bs_CRC_update is
      // given above.
      bs_CRC_update_ptr(mem.data() + offset, n, &crc);
      ASSERT_EQ(crc, adtsCrc(mem.data(), 8 * offset, n));
    }
  }

  // From a record's position after a few written bits, over the memory
  // that follows it.
  std::mt19937 rng(4);
  for (int written = 0; written <= 64; ++written) {
    SCOPED_TRACE(written);
    WordBytes out(12, 5 + written);
    BitBuffer bb;
    bs_start(&bb, out.data());
    for (int left = written; left > 0;) {
      const int n = std::min(left, 1 + static_cast<int>(rng() % 32));
      bs_write(&bb, rng(), n);
      left -= n;
    }
    // The flush brings bits still held in the accumulator to memory; the reference reads memory
    // alone and would miss them otherwise.
    bs_flush(&bb);
    for (int n : {0, 1, 13, 31, 32, 33, 100, 250}) {
      uint32_t crc = 0xFFFF;
      bs_CRC_update_bs(&bb, n, &crc);
      ASSERT_EQ(crc, adtsCrc(out.data(), written, n)) << n;
    }
  }
}

TEST(BitstreamCrcTest, ImmediateAndZeroBits) {
  std::mt19937 rng(6);
  for (int n = 0; n <= 32; ++n) {
    // The top bit is set to show that bits above the lowest n are ignored. The reference list
    // below takes those n bits from the highest down, the order in which they enter the CRC.
    const uint32_t value = rng() | 0x80000000u;
    std::vector<int> bits;
    for (int i = n - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
    uint32_t crc = 0xFFFF;
    bs_CRC_update_imm(value, n, &crc);
    EXPECT_EQ(crc, adtsCrc(bits)) << n;
  }
  for (int n = 0; n <= 300; ++n) {
    uint32_t crc = 0xFFFF;
    bs_CRC_update_zero(n, &crc);
    ASSERT_EQ(crc, adtsCrc(std::vector<int>(n, 0))) << n;
  }
  // Lengths of zero or less must leave the register untouched, whatever value it holds.
  uint32_t crc = 0x1234;
  bs_CRC_update_imm(1, 0, &crc);
  bs_CRC_update_imm(1, -1, &crc);
  bs_CRC_update_zero(-8, &crc);
  EXPECT_EQ(crc, 0x1234u);
}

TEST(BitstreamCrcTest, KnownValues) {
  alignas(4) uint8_t check[16] = {};
  memcpy(check, "123456789", 9);
  uint32_t crc = 0xFFFF;
  bs_CRC_update_ptr(check, 72, &crc);
  EXPECT_EQ(crc, 0xAEE7u);
  EXPECT_EQ(adtsCrc(check, 0, 72), 0xAEE7);

  alignas(4) uint8_t zero[4] = {};
  crc = 0xFFFF;
  bs_CRC_update_ptr(zero, 8, &crc);
  EXPECT_EQ(crc, 0xFD02u);
  crc = 0xFFFF;
  bs_CRC_update_zero(16, &crc);
  EXPECT_EQ(crc, 0x800Du);
  crc = 0xFFFF;
  // The register's top bit and the data bit are both 1 and cancel, so 0xFFFF is just shifted to
  // 0xFFFE. With the 0 bit below, the polynomial is applied too: 0xFFFE ^ 0x8005 = 0x7FFB.
  bs_CRC_update_imm(1, 1, &crc);
  EXPECT_EQ(crc, 0xFFFEu);
  crc = 0xFFFF;
  bs_CRC_update_imm(0, 1, &crc);
  EXPECT_EQ(crc, 0x7FFBu);

  // The byte table's entry 1: the byte 0x01 from a cleared register.
  alignas(4) uint8_t one[4] = {1, 0, 0, 0};
  // From a cleared register the seven leading zero bits change nothing, and the final 1 brings in
  // the polynomial 0x8005 itself.
  crc = 0;
  bs_CRC_update_ptr(one, 8, &crc);
  EXPECT_EQ(crc, 0x8005u);

  // An ADTS header without its CRC field, at every start in a word.
  const uint8_t header[7] = {0xFF, 0xF8, 0x50, 0x80, 0x19, 0x1F, 0xFC};
  for (int offset = 0; offset < 4; ++offset) {
    alignas(4) uint8_t buf[16];
    // The non-zero filler around the header would alter the result if bytes before or after it
    // were read.
    memset(buf, 0x5A, sizeof buf);
    memcpy(buf + offset, header, sizeof header);
    crc = 0xFFFF;
    bs_CRC_update_ptr(buf + offset, 56, &crc);
    EXPECT_EQ(crc, 0xB045u) << offset;
    EXPECT_EQ(adtsCrc(buf, 8 * offset, 56), 0xB045) << offset;
  }
}

}  // namespace
}  // namespace aacenctest
