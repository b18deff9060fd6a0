#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <edid/EdidParser.h>
#include <edid/testing/EdidRecorder.h>

#include "support/edid/EdidSamples.h"

namespace android {
namespace {

using namespace qast_test;

struct Expect {
  bool accepted;
  const char* name;  // null: NAME_NOT_FOUND
  bool hasMap;
  uint16_t map;
};

struct Case {
  const char* what;
  std::function<std::vector<uint8_t>()> make;
  Expect expect;
};

// The extension with a speaker block whose header is the last byte before
// the checksum: its payload would lie past the end of the EDID.
std::vector<uint8_t> blockRunningPastTheExtension() {
  std::vector<uint8_t> x = ceaExtension({audioBlock()});
  size_t pos = x[2];
  while (pos + 32 <= 126) {
    x[pos] = 0x3F;  // audio block of 31 filler bytes
    pos += 32;
  }
  x[pos] = uint8_t(0x20 | (126 - pos - 1));  // audio block up to byte 125
  x[126] = 0x83;                              // speaker block of 3 bytes
  x[2] = 127;
  return withExtension(baseBlock(), x);
}

std::vector<uint8_t> withByte(std::vector<uint8_t> e, size_t at, uint8_t value) {
  e[at] = value;
  return e;
}

const Case kCases[] = {
    {"sample EDID", sampleEdid, {true, "QAST Sink", true, kSampleSpeakerMap}},
    {"length 0", [] { return std::vector<uint8_t>(); }, {false, nullptr, false, 0}},
    {"length 127",
     [] {
       std::vector<uint8_t> e = baseBlock();
       e.resize(127);
       return e;
     },
     {false, nullptr, false, 0}},
    {"bad header", [] { return withByte(baseBlock(), 7, 0x01); }, {false, nullptr, false, 0}},
    {"bad checksum", [] { return withByte(baseBlock(), 127, uint8_t(baseBlock()[127] + 1)); },
     {false, nullptr, false, 0}},
    {"name with 0x01 and 0x7F", [] { return baseBlock("Q\x01" "AST\x7F Sink"); },
     {true, "QAST Sink", false, 0}},
    {"128 bytes with no extension", [] { return baseBlock(); }, {true, "QAST Sink", false, 0}},
    {"data block runs past the extension", blockRunningPastTheExtension,
     {true, "QAST Sink", false, 0}},
    {"trailing blanks trimmed, 13 characters without line feed",
     [] { return baseBlock("ABCDEFGHIJ   "); }, {true, "ABCDEFGHIJ", false, 0}},
    {"13 characters fill the descriptor", [] { return baseBlock("ABCDEFGHIJKLM"); },
     {true, "ABCDEFGHIJKLM", false, 0}},
    {"no name descriptor",
     [] {
       std::vector<uint8_t> e = withByte(baseBlock(), 72 + 3, 0xFE);
       fixChecksum(e, 0);
       return e;
     },
     {true, nullptr, false, 0}},
    {"descriptor whose first bytes are not zero",
     [] {
       std::vector<uint8_t> e = withByte(baseBlock(), 72 + 1, 0x01);
       fixChecksum(e, 0);
       return e;
     },
     {true, nullptr, false, 0}},
    {"name in the last descriptor",
     [] {
       std::vector<uint8_t> e = baseBlock();
       std::vector<uint8_t> moved(e.begin() + 72, e.begin() + 90);
       for (size_t i = 0; i < 18; ++i) e[72 + i] = 0;
       e[72 + 3] = 0x10;
       for (size_t i = 0; i < 18; ++i) e[108 + i] = moved[i];
       fixChecksum(e, 0);
       return e;
     },
     {true, "QAST Sink", false, 0}},
    {"extension with a bad checksum",
     [] {
       std::vector<uint8_t> e = sampleEdid();
       e[255] = uint8_t(e[255] + 1);
       return e;
     },
     {true, "QAST Sink", false, 0}},
    {"extension that is not CEA",
     [] {
       std::vector<uint8_t> x = ceaExtension({speakerBlock(0x7F, 0x01)});
       x[0] = 0x10;
       return withExtension(baseBlock(), x);
     },
     {true, "QAST Sink", false, 0}},
    {"speaker block with a 2-byte payload",
     [] { return withExtension(baseBlock(), ceaExtension({{0x82, 0x7F, 0x01}})); },
     {true, "QAST Sink", false, 0}},
    {"speaker block first, 3-byte payload",
     [] { return withExtension(baseBlock(), ceaExtension({{0x83, 0x01, 0x02, 0x03}})); },
     {true, "QAST Sink", true, 0x0201}},
    {"detailed-timing offset beyond the block",
     [] {
       std::vector<uint8_t> x = ceaExtension({audioBlock(), speakerBlock(0x05, 0x00)});
       x[2] = 0xFF;
       return withExtension(baseBlock(), x);
     },
     {true, "QAST Sink", true, 0x0005}},
    {"speaker block after the detailed-timing offset",
     [] {
       std::vector<uint8_t> x = ceaExtension({audioBlock(), speakerBlock(0x05, 0x00)});
       x[2] = 8;
       return withExtension(baseBlock(), x);
     },
     {true, "QAST Sink", false, 0}},
    {"extension cut short",
     [] {
       std::vector<uint8_t> e = sampleEdid();
       e.resize(200);
       return e;
     },
     {true, "QAST Sink", false, 0}},
};

TEST(EdidParserTest, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = c.make();
    // A buffer of exactly the given length, so that a read past it is seen
    // by the address sanitizer.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty()) memcpy(exact.get(), bytes.data(), bytes.size());

    EdidParser parser;
    EXPECT_EQ(parser.setEdid(exact.get(), bytes.size()), c.expect.accepted);
    EXPECT_EQ(testing::lastGivenEdid(), bytes);
    // The parser works on its own copy.
    if (!bytes.empty()) memset(exact.get(), 0, bytes.size());

    String8 name("unchanged");
    status_t nameResult = parser.getProductName(name);
    if (c.expect.name != nullptr) {
      EXPECT_EQ(nameResult, OK);
      EXPECT_STREQ(name.c_str(), c.expect.name);
    } else {
      EXPECT_EQ(nameResult, NAME_NOT_FOUND);
      EXPECT_STREQ(name.c_str(), "unchanged");
    }
    uint16_t map = 0xBEEF;
    status_t mapResult = parser.getSpeakerAllocationMap(map);
    if (c.expect.hasMap) {
      EXPECT_EQ(mapResult, OK);
      EXPECT_EQ(map, c.expect.map);
    } else {
      EXPECT_EQ(mapResult, NAME_NOT_FOUND);
      EXPECT_EQ(map, 0xBEEF);
    }
  }
}

TEST(EdidParserTest, RejectedInputDropsAnEarlierOne) {
  EdidParser parser;
  std::vector<uint8_t> good = sampleEdid();
  ASSERT_TRUE(parser.setEdid(good.data(), good.size()));
  EXPECT_FALSE(parser.setEdid(nullptr, 256));
  EXPECT_TRUE(testing::lastGivenEdid().empty());
  String8 name;
  EXPECT_EQ(parser.getProductName(name), NAME_NOT_FOUND);
  EXPECT_EQ(testing::setEdidCallCount(), 2u);
}

}  // namespace
}  // namespace android
