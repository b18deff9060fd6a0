// The bitstream functions beside the writing rule: the two readers, the
// word-image writer, save and restore, and the byte swapper, each against
// the writing rule or the reference reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "codec/aacenc/bit_buffer.h"
#include "tests/support/audio/RefBits.h"

namespace aacenctest {
namespace {

// value has no bits set above its lowest n, so what a reader returns can be compared with it
// directly.
struct Field {
  uint32_t value;
  int n;
};

// Fields of 1 to 32 bits, totalling a whole number of words.
std::vector<Field> wordFields(std::mt19937& rng, int words) {
  std::vector<Field> fields;
  int left = 32 * words;
  while (left > 0) {
    // The last width is cut to what is left, which makes the fields end exactly on a word
    // boundary.
    const int n = std::min(left, 1 + static_cast<int>(rng() % 32));
    fields.push_back({static_cast<uint32_t>(rng() & bstream_mask_table[n]), n});
    left -= n;
  }
  return fields;
}

// The encoder core reserves 32 bytes per channel for this record.
TEST(BitstreamFunctionsTest, CrcSaveRecordFitsItsSlot) { EXPECT_LE(sizeof(aacencCrcSaveRecord), 32u); }

TEST(BitstreamFunctionsTest, MaskTable) {
  // The shift is done in 64 bits because shifting a 32-bit value by 32 is undefined.
  for (int n = 0; n <= 32; ++n) EXPECT_EQ(bstream_mask_table[n], static_cast<uint32_t>((uint64_t{1} << n) - 1)) << n;
}

TEST(BitstreamFunctionsTest, GetbitsReadsBackTheRule) {
  std::mt19937 rng(11);
  for (int round = 0; round < 50; ++round) {
    const std::vector<Field> fields = wordFields(rng, 8);
    std::vector<uint32_t> words(8, 0);
    uint8_t* mem = reinterpret_cast<uint8_t*>(words.data());
    BitBuffer w;
    bs_start(&w, mem);
    for (const Field& f : fields) bs_write(&w, f.value, f.n);
    // No flush is needed before reading back: the fields fill eight words, and the last word is
    // stored once it is complete.
    ASSERT_EQ(bs_bit_position(&w), 256);

    BitBuffer r;
    bs_start(&r, mem);
    int pos = 0;
    for (const Field& f : fields) {
      ASSERT_EQ(Getbits(&r, f.n), f.value) << "at bit " << pos;
      pos += f.n;
      ASSERT_EQ(bs_bit_position(&r), pos);
      if (pos % 32 == 0) {
        // After the last bit of a word the reader stands at the start of the next one with 32 bits
        // free, not at the end of the old one with 0.
        ASSERT_EQ(r.free, 32);
      }
    }
    EXPECT_EQ(r.current, mem + 32);
  }

  alignas(4) uint8_t mem[8] = {0xAB, 0, 0, 0, 0, 0, 0, 0};
  BitBuffer r;
  bs_start(&r, mem);
  // Widths outside 1 to 32 return 0 and do not move the position, so the next read still begins
  // with the top four bits of 0xAB.
  EXPECT_EQ(Getbits(&r, 0), 0u);
  EXPECT_EQ(Getbits(&r, 33), 0u);
  EXPECT_EQ(bs_bit_position(&r), 0);
  EXPECT_EQ(Getbits(&r, 4), 0xAu);
}

TEST(BitstreamFunctionsTest, PutbitsImageSwapsIntoTheRulesBytes) {
  std::mt19937 rng(12);
  for (int round = 0; round < 50; ++round) {
    std::vector<Field> fields = wordFields(rng, 6);
    // End inside a word, too.
    if (round % 2 == 1) fields.push_back({1, 1});
    std::vector<uint32_t> ruleWords(8, 0), imageWords(8, 0);
    uint8_t* rule = reinterpret_cast<uint8_t*>(ruleWords.data());
    uint8_t* image = reinterpret_cast<uint8_t*>(imageWords.data());
    BitBuffer w, p;
    bs_start(&w, rule);
    bs_start(&p, image);
    for (const Field& f : fields) {
      bs_write(&w, f.value, f.n);
      // Putbits builds each word as a number in memory, while bs_write lays down bytes in stream
      // order. Swapping the bytes of the image makes the two equal on a little-endian machine.
      Putbits(&p, f.value, f.n);
    }
    // The flush matters in odd rounds, where one extra bit leaves the last word open. The image
    // needs none, as Putbits has already put its bits in memory.
    bs_flush(&w);
    EXPECT_EQ(SwapBuffer(image, 32), 0);
    EXPECT_EQ(0, memcmp(rule, image, 32)) << round;
  }
}

TEST(BitstreamFunctionsTest, ByteReaderAtEveryOffset) {
  std::mt19937 rng(13);
  std::vector<uint8_t> bytes(64);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  for (int offset = 0; offset < 8; ++offset) {
    // 25 bits is the widest read that stays within four bytes at the worst offset: 7 + 25 = 32.
    for (int n = 1; n <= 25; ++n) {
      uint8_t* p = bytes.data() + 3;
      int bitOffset = offset;
      nrxtest::RefBitReader ref(bytes.data(), 24 + static_cast<size_t>(offset));
      ASSERT_EQ(get_bits(&p, &bitOffset, n), ref.read(n)) << offset << " " << n;
      ASSERT_EQ(static_cast<size_t>(p - bytes.data()) * 8 + static_cast<size_t>(bitOffset), ref.pos());
      ASSERT_LT(bitOffset, 8);

      byte_alignment(&p, &bitOffset);
      // Rounds up to the next byte and leaves a position that is already on a boundary: bit 25
      // goes to byte 4, bit 32 stays at byte 4.
      const size_t aligned = (ref.pos() + 7) / 8;
      EXPECT_EQ(p, bytes.data() + aligned);
      EXPECT_EQ(bitOffset, 0);
    }
  }
  // Out of range: nothing read, nothing moved.
  for (const auto& bad : {std::pair<int, int>{0, 0}, {26, 0}, {8, 8}, {8, -1}}) {
    uint8_t* p = bytes.data();
    // The cases cover widths on both sides of 1 to 25 and bit offsets on both sides of 0 to 7.
    int bitOffset = bad.second;
    EXPECT_EQ(get_bits(&p, &bitOffset, bad.first), 0u);
    EXPECT_EQ(p, bytes.data());
    EXPECT_EQ(bitOffset, bad.second);
  }
}

TEST(BitstreamFunctionsTest, SaveRestoreAndCopy) {
  alignas(4) uint8_t mem[16] = {};
  BitBuffer bb;
  // Starting two bytes into a word makes initialFree differ from 32, so a restore that assumed a
  // whole word would be noticed.
  bs_start(&bb, mem + 2);
  bb.spare0 = 5;
  bb.spare1 = 6;
  bs_write(&bb, 0x155, 9);
  bs_save(&bb);
  const BitBuffer saved = bb;
  // Only 7 bits are free in the word, so this write crosses into the next one and changes current
  // and accumulator before the restore.
  bs_write(&bb, 0xFFFFFFFF, 32);
  bb.spare0 = 7;
  bs_restore(&bb);
  // Compares the working fields and leaves out the nested save area, which differs between the
  // records.
  auto expectLive = [](const BitBuffer& a, const BitBuffer& b) {
    EXPECT_EQ(a.start, b.start);
    EXPECT_EQ(a.spare0, b.spare0);
    EXPECT_EQ(a.spare1, b.spare1);
    EXPECT_EQ(a.initialFree, b.initialFree);
    EXPECT_EQ(a.free, b.free);
    EXPECT_EQ(a.accumulator, b.accumulator);
    EXPECT_EQ(a.current, b.current);
  };
  expectLive(bb, saved);

  BitBuffer other;
  alignas(4) uint8_t elsewhere[4] = {};
  bs_start(&other, elsewhere);
  other.spare0 = other.spare1 = 0;
  bs_save(&other);
  bs_copy(&bb, &other);
  expectLive(other, saved);
  // The copy's own save area is its own.
  EXPECT_EQ(other.save.start, elsewhere);
}

TEST(BitstreamFunctionsTest, SwapBufferSwapsWholeWords) {
  uint8_t buf[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The result is the number of trailing bytes that do not fill a word; they keep their order. Ten
  // bytes are two words and a rest of 2.
  EXPECT_EQ(SwapBuffer(buf, 10), 2);
  const uint8_t swapped[10] = {3, 2, 1, 0, 7, 6, 5, 4, 8, 9};
  EXPECT_EQ(0, memcmp(buf, swapped, 10));
  for (int bytes = -1; bytes <= 3; ++bytes) {
    uint8_t small[4] = {1, 2, 3, 4};
    // With less than one word nothing is swapped, and a negative size reports a rest of 0.
    EXPECT_EQ(SwapBuffer(small, bytes), bytes < 0 ? 0 : bytes);
    const uint8_t same[4] = {1, 2, 3, 4};
    EXPECT_EQ(0, memcmp(small, same, 4));
  }
}

}  // namespace
}  // namespace aacenctest
