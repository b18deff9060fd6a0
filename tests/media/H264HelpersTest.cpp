// The bit reader against a one-bit-at-a-time reference, the Exp-Golomb
// readers against codes written from clause 9.1 of H.264, and the slice
// search and delimiters against hand-made access units.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "media/H264Helpers.h"
#include "tests/support/audio/RefBits.h"

namespace norla {
namespace qast {
namespace {

using nrxtest::RefBitReader;
using nrxtest::RefBitWriter;

// ue(v): as many zero bits as codeNum + 1 has bits after its leading one,
// then codeNum + 1.
void putUe(RefBitWriter& w, uint32_t codeNum) {
  // Widened first, so that the largest codeNum doesn't wrap to 0 when 1 is added.
  const uint64_t value = uint64_t(codeNum) + 1;
  // Ends as the number of bits after the leading one. For codeNum 7 the value is 8, binary 1000,
  // so bits is 3 and the code is 000 1000.
  int bits = 0;
  while ((value >> (bits + 1)) != 0) bits++;
  w.put(0, bits);
  w.put(value, bits + 1);
}

// se(v): k > 0 is codeNum 2k - 1, k <= 0 is codeNum -2k.
void putSe(RefBitWriter& w, int32_t k) {
  // The doubling is done in 64 bits because it could overflow an int32_t. For example, 2 becomes
  // codeNum 3 and -2 becomes 4.
  putUe(w, k > 0 ? uint32_t(2 * int64_t(k) - 1) : uint32_t(-2 * int64_t(k)));
}

// Takes an lvalue so that no temporary can be passed: the reader is given the caller's memory,
// which must stay in place while it is used.
mp4StreamType readerOf(std::vector<uint8_t>& bytes) {
  mp4StreamType s;
  initMp4Stream(&s, bytes.data(), uint32_t(bytes.size()));
  return s;
}

// Used to show that a refused read or flush leaves the reader where it was. The spare field is not
// compared.
bool sameState(const mp4StreamType& a, const mp4StreamType& b) {
  return a.data == b.data && a.size == b.size && a.cache == b.cache && a.position == b.position &&
         a.usedBits == b.usedBits;
}

// An access unit from hex text, in a heap block of exactly its size, so that
// AddressSanitizer sees any read past it.
struct Unit {
  explicit Unit(const std::string& hex) {
    std::vector<uint8_t> v;
    // Each byte takes two digits and one separator, so the step is 3. The last byte needs no
    // separator: "65 88" has 5 characters and gives 2 bytes.
    for (size_t i = 0; i < hex.size(); i += 3) {
      v.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    size = v.size();
    bytes.reset(new uint8_t[size]);
    memcpy(bytes.get(), v.data(), size);
  }
  std::unique_ptr<uint8_t[]> bytes;
  size_t size;
};

int32_t sliceTypeOf(const std::string& hex) {
  Unit u(hex);
  return getSliceType(u.bytes.get(), uint32_t(u.size));
}

// A non-IDR slice NAL unit with first_mb_in_slice 0 and this slice_type.
std::string sliceWithType(uint32_t sliceType) {
  RefBitWriter w;
  w.put(0x41, 8);
  putUe(w, 0);
  putUe(w, sliceType);
  // Bits behind the slice type, so the unit doesn't end right at the field being read.
  w.put(0xA5, 8);
  std::string hex = "00 00 00 01";
  // Room for a space, two hex digits and the terminating zero.
  char byte[4];
  for (uint8_t b : w.bytes()) {
    snprintf(byte, sizeof(byte), " %02X", b);
    hex += byte;
  }
  return hex;
}

TEST(H264BitReaderTest, FreshReaderAndMaskTable) {
  std::vector<uint8_t> bytes = {1, 2, 3};
  mp4StreamType s = readerOf(bytes);
  EXPECT_EQ(s.position, 0u);
  EXPECT_EQ(s.cache, 0u);
  // The cache is empty, which the reader expresses as all 32 of its bits being used.
  EXPECT_EQ(s.usedBits, 32u);
  EXPECT_EQ(s.spare, 0u);
  // The shift is done in 64 bits because n reaches 32, where a 32-bit shift would be undefined.
  // The last mask is 0xFFFFFFFF.
  for (int n = 0; n <= 32; n++) EXPECT_EQ(kMp4BitMask[n], uint32_t((uint64_t(1) << n) - 1)) << n;
}

TEST(H264BitReaderTest, ReadsAndShowsWhatABitAtATimeReaderReads) {
  // A fixed seed keeps a failure repeatable.
  std::mt19937 random(7);
  // Sizes below, at and just above the four bytes of the 32-bit cache, and some that need several
  // refills.
  for (size_t size : {1u, 3u, 4u, 5u, 9u, 64u}) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& b : bytes) b = uint8_t(random());
    // The reference reads the same bytes with zeros behind them.
    std::vector<uint8_t> padded = bytes;
    // A look ahead may start at the very end and span 32 bits, so the reference needs at least
    // four bytes there.
    padded.resize(size + 8, 0);
    for (int round = 0; round < 200; round++) {
      mp4StreamType s = readerOf(bytes);
      RefBitReader ref(padded.data());
      for (;;) {
        const uint8_t n = uint8_t(random() % 33);
        // Preset so that a call which stores nothing is noticed.
        uint32_t shown = 0xDEADBEEF;
        ASSERT_EQ(ShowBits(&s, n, &shown), 0);
        // A second reference reader at the same position, so that looking ahead doesn't move the
        // main one.
        RefBitReader peek(padded.data(), ref.pos());
        ASSERT_EQ(shown, uint32_t(peek.read(n))) << "show " << int(n) << " at " << ref.pos();
        // Can't go below zero, since the round ends at the first request that doesn't fit.
        const size_t left = size * 8 - ref.pos();
        uint32_t read = 0xDEADBEEF;
        if (n > left) {
          const mp4StreamType before = s;
          // A read that doesn't fit stores 0 and takes nothing, not even the bits that are left.
          EXPECT_EQ(ReadBits(&s, n, &read), -2);
          EXPECT_EQ(read, 0u);
          EXPECT_EQ(FlushBits(&s, n), -2);
          EXPECT_TRUE(sameState(before, s));
          break;
        }
        // Reads and flushes are mixed at random, so each has to work from the state the other
        // leaves.
        if (random() % 2) {
          ASSERT_EQ(ReadBits(&s, n, &read), 0);
          ASSERT_EQ(read, uint32_t(ref.read(n)));
        } else {
          ASSERT_EQ(FlushBits(&s, n), 0);
          ref.read(n);
        }
        ASSERT_EQ(s.position, ref.pos());
      }
    }
  }
}

TEST(H264BitReaderTest, PastTheEndShowsZerosAndReadsNothing) {
  std::vector<uint8_t> bytes = {0xFF, 0xFF};
  mp4StreamType s = readerOf(bytes);
  ASSERT_EQ(FlushBits(&s, 12), 0);
  uint32_t out = 0;
  EXPECT_EQ(ShowBits(&s, 16, &out), 0);
  // Four one bits are left, and the 12 positions behind them show as zeros.
  EXPECT_EQ(out, 0xF000u);
  EXPECT_EQ(ShowBits(&s, 32, &out), 0);
  EXPECT_EQ(out, 0xF0000000u);
  const mp4StreamType before = s;
  // Five bits are asked for with four left. The read of exactly four further down still succeeds,
  // which shows nothing was lost here.
  EXPECT_EQ(ReadBits(&s, 5, &out), -2);
  EXPECT_EQ(out, 0u);
  EXPECT_EQ(FlushBits(&s, 5), -2);
  EXPECT_TRUE(sameState(before, s));
  EXPECT_EQ(ReadBits(&s, 4, &out), 0);
  EXPECT_EQ(out, 0xFu);
  EXPECT_EQ(FlushBits(&s, 0), 0);
  EXPECT_EQ(ReadBits(&s, 1, &out), -2);
}

TEST(H264BitReaderTest, UnsignedExpGolombOnBothPathsAtEveryAlignment) {
  // The first and last code of every length, z = 0 to 15: z <= 7 takes its
  // value from the 16 bits looked at, a longer code is read afresh.
  for (uint32_t z = 0; z <= 15; z++) {
    // For z = 3 these are 7 and 14, with the codes 0001000 and 0001111. For z = 0 both are 0.
    const uint32_t first = (1u << z) - 1;
    const uint32_t last = (1u << (z + 1)) - 2;
    for (uint32_t value : {first, last}) {
      for (int skip = 0; skip < 8; skip++) {
        SCOPED_TRACE("z " + std::to_string(z) + ", value " + std::to_string(value) +
                     ", offset " + std::to_string(skip));
        RefBitWriter w;
        w.put(0x5A, skip);
        putUe(w, value);
        // A second code, which comes out right only if the first took exactly its own bits.
        putUe(w, 3);
        std::vector<uint8_t> bytes = w.bytes();
        mp4StreamType s = readerOf(bytes);
        ASSERT_EQ(FlushBits(&s, uint8_t(skip)), 0);
        uint32_t out = 0;
        ue_v(&s, &out);
        EXPECT_EQ(out, value);
        // z zeros, the leading one and z more bits. For z = 7 that is 15 bits and fits the 16
        // looked at; for z = 8 it is 17 and doesn't.
        EXPECT_EQ(s.position, uint32_t(skip) + 2 * z + 1);
        ue_v(&s, &out);
        EXPECT_EQ(out, 3u);
      }
    }
  }
}

TEST(H264BitReaderTest, SignedExpGolombStoresItsValue) {
  // The ends are the widest values with z = 15: -32767 is codeNum 65534, the last code of that
  // length.
  const int32_t values[] = {0, 1, -1, 2, -2, 3, -3, 127, -128, 32767, -32767};
  RefBitWriter w;
  for (int32_t v : values) putSe(w, v);
  std::vector<uint8_t> bytes = w.bytes();
  mp4StreamType s = readerOf(bytes);
  for (int32_t v : values) {
    // A value not in the list, so a result that is never stored shows up.
    int32_t out = 99;
    EXPECT_EQ(se_v(&s, &out), 0);
    EXPECT_EQ(out, v);
  }
  EXPECT_EQ(s.position, w.pos());
}

TEST(H264SliceTypeTest, FirstSliceOfTheAccessUnit) {
  struct Case {
    const char* what;
    std::string hex;
    int32_t sliceType;
  };
  // The byte after the NAL header holds both fields: E0 is 1, 1 and so type 0, while 90 is 1,
  // 00100 and so type 3. A data partition ends the search with -1 even though an IDR slice follows
  // it.
  const Case cases[] = {
      // first_mb_in_slice 0 (1), slice_type 7 (0001000).
      {"IDR slice", "00 00 00 01 65 88 84 00", 7},
      {"P slice", "00 00 00 01 41 E0 00", 0},
      {"three-byte start code", "00 00 01 41 E0", 0},
      {"nal_ref_idc 0", "00 00 00 01 01 E0", 0},
      {"behind SPS, PPS and a delimiter",
       "00 00 00 01 09 10 00 00 00 01 67 42 C0 1E DA 00 00 00 01 68 CE 3C 80 00 00 01 65 88 84", 7},
      {"behind SEI with a 00 00 02 inside", "00 00 00 01 06 05 00 00 02 80 00 00 01 65 90", 3},
      {"one zero byte", "00 01 65 88", -1},
      {"no zero byte", "65 88 84", -1},
      {"not a start code", "00 00 00 02 65 88", -1},
      {"zeros only", "00 00 00 00", -1},
      {"data partition first", "00 00 00 01 02 88 00 00 01 65 88", -1},
      {"no VCL unit", "00 00 00 01 67 42 00 00 01 68 CE", -1},
      {"ends in its start code", "00 00 00 01", -1},
      {"ends in a later start code", "00 00 00 01 67 42 00 00 01", -1},
      {"slice header cut short", "00 00 00 01 65", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sliceTypeOf(c.hex), c.sliceType) << c.what;
  }
  EXPECT_EQ(getSliceType(nullptr, 4), -1);
  uint8_t one = 0;
  EXPECT_EQ(getSliceType(&one, 0), -1);
  // A NAL unit header alone is no slice unless its type is 1 or 5.
  uint8_t idr[] = {0x65, 0x88};
  uint8_t b[] = {0x61, 0x9C};
  uint8_t sps[] = {0x67, 0x88};
  // parseSliceType() starts at the NAL unit header, without a start code. The type is in the low
  // five bits, so 0x61 is type 1, and 0x9C reads as 1, 00111, which is slice type 6.
  EXPECT_EQ(parseSliceType(idr, 2), 7);
  EXPECT_EQ(parseSliceType(b, 2), 6);
  EXPECT_EQ(parseSliceType(sps, 2), -1);
  EXPECT_EQ(parseSliceType(idr, 0), -1);
}

TEST(H264SliceTypeTest, DelimiterFollowsTheSliceType) {
  // P, B, I, SP and SI need primary_pic_type 1, 2, 0, 4 and 3.
  const uint8_t lastByte[] = {0x30, 0x50, 0x10, 0x90, 0x70, 0x30, 0x50, 0x10, 0x90, 0x70};
  // Types 5 to 9 repeat 0 to 4. Types 10 and 11 name no slice type and still get a delimiter, with
  // primary_pic_type 0.
  for (uint32_t t = 0; t < 12; t++) {
    SCOPED_TRACE(t);
    Unit u(sliceWithType(t));
    uint8_t out[6] = {};
    ASSERT_EQ(genAUD(u.bytes.get(), int32_t(u.size), out, 6), 0);
    // The last byte is primary_pic_type in the top three bits, then a one bit and four zeros: type
    // 1 gives 001 1 0000, or 0x30.
    const uint8_t expected[6] = {0, 0, 0, 1, 0x09, t < 10 ? lastByte[t] : uint8_t(0x10)};
    EXPECT_EQ(memcmp(out, expected, 6), 0);
  }
  Unit idr("00 00 00 01 65 88 84 00");
  // One byte more than the size passed to genAUD(), to catch a write past the sixth.
  uint8_t out[7] = {};
  ASSERT_EQ(genAUD(idr.bytes.get(), int32_t(idr.size), out, 6), 0);
  const uint8_t delimiter[6] = {0, 0, 0, 1, 0x09, 0x10};
  EXPECT_EQ(memcmp(out, delimiter, 6), 0);
  EXPECT_EQ(out[6], 0) << "wrote past the delimiter";
}

TEST(H264SliceTypeTest, NoDelimiterWithoutRoomASliceOrData) {
  Unit p("00 00 00 01 41 E0 00");
  uint8_t out[8];
  memset(out, 0xEE, sizeof(out));
  EXPECT_EQ(genAUD(p.bytes.get(), int32_t(p.size), out, 5), -1);
  // The size must be exactly 6, so a larger buffer is refused as well.
  EXPECT_EQ(genAUD(p.bytes.get(), int32_t(p.size), out, 7), -1);
  EXPECT_EQ(genAUD(p.bytes.get(), int32_t(p.size), nullptr, 6), -1);
  EXPECT_EQ(genAUD(p.bytes.get(), 0, out, 6), -1);
  EXPECT_EQ(genAUD(p.bytes.get(), -1, out, 6), -1);
  EXPECT_EQ(genAUD(nullptr, 7, out, 6), -1);
  Unit none("00 00 00 01 67 42 00 00 01");
  EXPECT_EQ(genAUD(none.bytes.get(), int32_t(none.size), out, 6), -1);
  // One check covers all the calls above, as each of them must leave the buffer untouched.
  for (uint8_t b : out) EXPECT_EQ(b, 0xEE) << "written without a delimiter";
}

// The sink's level bits against level_idc of Table A-1 (ten times the level
// number), and the names the codec log prints; values that name no level or
// profile, single bits beside them and combinations included, name nothing.
TEST(H264ProfileLevelTest, EachBitNamesOneLevelAndProfile) {
  struct Case {
    int32_t value;
    int32_t levelIdc;
    const char* levelName;
    const char* profileName;
  };
  // The same number goes to all three functions, so 1 names both a level and a profile. The values
  // 3 and 24 combine two known bits and must name nothing, which rules out testing single bits
  // with a mask.
  const Case cases[] = {
      {0, 0, nullptr, nullptr},
      {1, 31, "Level 3.1", "Constrained baseline profile"},
      {2, 32, "Level 3.2", "Constrained high profile"},
      {3, 0, nullptr, nullptr},
      {4, 40, "Level 4", nullptr},
      {8, 41, "Level 4.1", nullptr},
      {16, 42, "Level 4.2", nullptr},
      {24, 0, nullptr, nullptr},
      {32, 0, nullptr, nullptr},
      {-1, 0, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(h264LevelIdc(c.value), c.levelIdc);
    const char* level = h264LevelName(c.value);
    const char* profile = h264ProfileName(c.value);
    // Null is turned into text first, because a std::string can't be built from a null pointer,
    // and strings compare by content rather than by address.
    EXPECT_EQ(level == nullptr ? std::string("(none)") : std::string(level),
              c.levelName == nullptr ? std::string("(none)") : std::string(c.levelName));
    EXPECT_EQ(profile == nullptr ? std::string("(none)") : std::string(profile),
              c.profileName == nullptr ? std::string("(none)") : std::string(c.profileName));
  }
}

}  // namespace
}  // namespace qast
}  // namespace norla
