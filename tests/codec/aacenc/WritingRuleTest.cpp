// The writing rule against the one-bit-at-a-time reference writer: random
// field sequences over random memory at every start in a word, with
// flushes, byte alignment and hand-offs to a code writer, then the rule's
// edge cases and its memory bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "codec/aacenc/bit_buffer.h"
#include "tests/support/audio/RefBits.h"
#include "tests/support/primitives/PageGuard.h"

namespace aacenctest {
namespace {

using nrxtest::RefBitWriter;

// Sets bit pos (from the most significant bit of p[0]) of memory.
void setBit(uint8_t* p, size_t pos, int bit) {
  const uint8_t m = static_cast<uint8_t>(0x80 >> (pos % 8));
  p[pos / 8] = static_cast<uint8_t>(bit != 0 ? p[pos / 8] | m : p[pos / 8] & ~m);
}

// What a variable-length-code primitive does with a handed position: writes
// its bits and returns the position after them; it may leave anything in the
// rest of that word, as a block encoder does. Both memory and the model see
// the same bits.
void codeWriter(uint8_t** ppByte, int* pBitOffset, uint8_t* base, RefBitWriter* ref, std::mt19937& rng, int k) {
  size_t pos = static_cast<size_t>(*ppByte - base) * 8 + static_cast<size_t>(*pBitOffset);
  ASSERT_EQ(pos, ref->pos());
  for (int i = 0; i < k; ++i) {
    const int bit = static_cast<int>(rng() & 1);
    setBit(base, pos++, bit);
    ref->putBit(bit);
  }
  // Junk from the position to the end of its word, in memory and in the
  // model's memory beyond its position.
  std::vector<uint8_t> model = ref->bytes();
  for (size_t j = pos; j % 32 != 0; ++j) {
    const int bit = static_cast<int>(rng() & 1);
    setBit(base, j, bit);
    setBit(model.data(), j, bit);
  }
  *ref = RefBitWriter(model, pos);
  *ppByte = base + pos / 8;
  *pBitOffset = static_cast<int>(pos % 8);
}

TEST(WritingRuleTest, RandomSequencesMatchTheReference) {
  constexpr size_t kBytes = 1024;
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    for (int offset = 0; offset < 4; ++offset) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " offset " << offset);
      std::mt19937 rng(seed * 4 + static_cast<uint32_t>(offset));
      std::vector<uint32_t> words(kBytes / 4);
      for (uint32_t& w : words) w = rng();
      uint8_t* base = reinterpret_cast<uint8_t*>(words.data());
      RefBitWriter ref(std::vector<uint8_t>(base, base + kBytes), 8 * static_cast<size_t>(offset));

      BitBuffer bb;
      bs_start(&bb, base + offset);
      for (int op = 0; op < 150; ++op) {
        const uint32_t kind = rng() % 16;
        if (kind < 10) {
          const int n = static_cast<int>(rng() % 33);
          const uint32_t value = rng();
          bs_write(&bb, value, n);
          ref.put(n == 32 ? value : value & ((1u << n) - 1), n);
        } else if (kind < 12) {
          Byte_alignment(&bb);
          ref.put(0, static_cast<int>((8 - ref.pos() % 8) % 8));
        } else if (kind < 14) {
          uint8_t* p = nullptr;
          int bitOffset = -1;
          bs_vlc_position(&bb, &p, &bitOffset);
          ASSERT_GE(bitOffset, 0);
          ASSERT_LT(bitOffset, 8);
          codeWriter(&p, &bitOffset, base, &ref, rng, static_cast<int>(rng() % 41));
          bs_vlc_resume(&bb, p, bitOffset);
        }
        if (kind >= 14 || op == 149) {
          bs_flush(&bb);
          ASSERT_EQ(static_cast<size_t>(bs_bit_position(&bb)), ref.pos() - 8 * static_cast<size_t>(offset));
          ASSERT_EQ(0, memcmp(base, ref.bytes().data(), kBytes)) << "after op " << op;
          ASSERT_EQ(static_cast<size_t>(GetNumProcessedByte(&bb)), ref.pos() / 8) << "after op " << op;
        }
      }
    }
  }
}

TEST(WritingRuleTest, ByteAlignmentAtAndInsideBytes) {
  alignas(4) uint8_t mem[8];
  memset(mem, 0xFF, sizeof mem);
  BitBuffer bb;
  bs_start(&bb, mem);
  bs_write(&bb, 0, 29);
  Byte_alignment(&bb);
  EXPECT_EQ(bb.current, mem + 4);
  EXPECT_EQ(bb.free, 32);
  EXPECT_EQ(bb.accumulator, 0u);
  EXPECT_EQ(bs_bit_position(&bb), 32);
  // The three bits passed over are zero although memory held ones.
  EXPECT_EQ(mem[3], 0x00);
  EXPECT_EQ(mem[4], 0xFF);

  bs_start(&bb, mem);
  bs_write(&bb, 0xABCDEF, 24);
  Byte_alignment(&bb);
  EXPECT_EQ(bb.current, mem);
  EXPECT_EQ(bb.free, 8);
  EXPECT_EQ(bb.accumulator, 0xABCDEF00u);
  EXPECT_EQ(mem[0], 0x00);  // nothing merged yet
}

TEST(WritingRuleTest, ProcessedBytesCountFromTheAlignedWord) {
  alignas(4) uint8_t mem[16] = {};
  BitBuffer bb;
  bs_start(&bb, mem);
  bs_write(&bb, 0x1FFF, 13);
  EXPECT_EQ(GetNumProcessedByte(&bb), 1);
  bs_start(&bb, mem + 1);
  bs_write(&bb, 0x1FFF, 13);
  EXPECT_EQ(GetNumProcessedByte(&bb), 2);
  EXPECT_EQ(bs_bit_position(&bb), 13);
  bs_write(&bb, 0, 32);
  EXPECT_EQ(GetNumProcessedByte(&bb), 6);
}

TEST(WritingRuleTest, UnalignedStartsKeepTheBytesBefore) {
  for (int offset = 1; offset < 4; ++offset) {
    SCOPED_TRACE(offset);
    alignas(4) uint8_t mem[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    BitBuffer bb;
    bs_start(&bb, mem + offset);
    EXPECT_EQ(bb.start, mem);
    EXPECT_EQ(bb.initialFree, 32 - 8 * offset);
    bs_write(&bb, 0xA, 4);
    bs_flush(&bb);
    const uint8_t original[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    EXPECT_EQ(0, memcmp(mem, original, static_cast<size_t>(offset)));
    EXPECT_EQ(mem[offset], (0xA0 | (original[offset] & 0x0F)));
    bs_write(&bb, 0xFFFFFFFF, 32);
    bs_flush(&bb);
    EXPECT_EQ(0, memcmp(mem, original, static_cast<size_t>(offset)));
  }
}

TEST(WritingRuleTest, WholeWordFields) {
  alignas(4) uint8_t mem[12] = {};
  BitBuffer bb;
  bs_start(&bb, mem);
  bs_write(&bb, 0x89ABCDEF, 32);
  EXPECT_EQ(bb.current, mem + 4);
  EXPECT_EQ(bb.free, 32);
  EXPECT_EQ(bb.accumulator, 0u);
  const uint8_t first[4] = {0x89, 0xAB, 0xCD, 0xEF};
  EXPECT_EQ(0, memcmp(mem, first, 4));

  bs_write(&bb, 0x7FFFFFFF, 31);
  EXPECT_EQ(bb.free, 1);
  bs_write(&bb, 0x12345678, 32);
  EXPECT_EQ(bb.current, mem + 8);
  EXPECT_EQ(bb.free, 1);
  bs_flush(&bb);
  const uint8_t rest[8] = {0xFF, 0xFF, 0xFF, 0xFE, 0x24, 0x68, 0xAC, 0xF0};
  EXPECT_EQ(0, memcmp(mem + 4, rest, 8));
}

// Writes bits fields of the stream, at most 19 bits each.
void writeFields(BitBuffer* bb, int bits, std::mt19937& rng) {
  while (bits > 0) {
    const int n = std::min(bits, 1 + static_cast<int>(rng() % 19));
    bs_write(bb, rng(), n);
    bits -= n;
  }
}

// Memory that ends where the aligned word holding the last bit ends, with
// an inaccessible page right behind it.
TEST(WritingRuleDeathTest, TouchesNoWordBeyondTheLastBit) {
  EXPECT_EXIT(
      {
        std::mt19937 rng(9);
        for (int offset = 0; offset < 4; ++offset) {
          for (int bits = 1; bits <= 96; ++bits) {
            const int lastBit = 8 * offset + bits - 1;
            const size_t bytes = static_cast<size_t>(lastBit / 32 + 1) * 4;
            nrxtest::PageGuardedBytes mem(bytes, nrxtest::PageSide::kAfter);
            uint8_t* p = mem.data() + offset;
            BitBuffer bb;

            bs_start(&bb, p);
            writeFields(&bb, bits, rng);
            bs_flush(&bb);
            Byte_alignment(&bb);
            bs_flush(&bb);
            uint32_t crc = 0xFFFF;
            bs_CRC_update_ptr(p, bits, &crc);
            bs_CRC_update_bs(&bb, 0, &crc);

            // A hand-off whose code writer ends exactly at the end of the
            // memory; resuming there and flushing touch nothing more.
            bs_start(&bb, p);
            writeFields(&bb, bits, rng);
            uint8_t* at = nullptr;
            int bitOffset = 0;
            bs_vlc_position(&bb, &at, &bitOffset);
            for (size_t pos = static_cast<size_t>(at - mem.data()) * 8 + static_cast<size_t>(bitOffset);
                 pos < bytes * 8; ++pos) {
              setBit(mem.data(), pos, static_cast<int>(rng() & 1));
            }
            bs_vlc_resume(&bb, mem.data() + bytes, 0);
            bs_flush(&bb);
            bs_CRC_update(bb.current - 4, 0, 0, &crc);

            // Reading back up to the end.
            if (offset == 0 && bits % 32 == 0) {
              bs_start(&bb, p);
              for (int left = bits; left > 0; left -= 32) Getbits(&bb, 32);
            }
          }
        }
        exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace aacenctest
