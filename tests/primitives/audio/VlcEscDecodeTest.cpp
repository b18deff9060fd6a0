// AAC and MP3 escape decoders: round trips through the escape encoders
// over one-level and multi-level decoding tables of both element widths,
// the failures a stream or a table can cause, the header checks, and reads
// that stay within the 8 bytes past a stream that a decoder may read.
#include <nrx.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/support/audio/DecodeTable.h"
#include "tests/support/audio/EncoderContext.h"
#include "tests/support/audio/PrefixCode.h"
#include "tests/support/audio/RefBits.h"
#include "tests/support/primitives/GuardedBuffer.h"
#include "tests/support/primitives/PageGuard.h"

namespace nrxtest {
namespace {

// Decides which library functions Codec and decode() call and how many pair codes a table has: 17
// * 17 = 289 for AAC magnitudes 0 to 16, 16 * 16 = 256 for MP3 magnitudes 0 to 15.
enum class Coding { kAac, kMp3 };

int longestCode(const std::vector<PairCode>& pairs) {
  int longest = 0;
  for (const PairCode& p : pairs) longest = p.length > longest ? p.length : longest;
  return longest;
}

// The pair codes of one coding, its encoder context, and a decoding table
// shape.
struct Shape {
  const char* name;
  int extraLookahead;  // P beyond the longest code
  std::vector<int> widths;  // from the root, the last repeated, each cut at P; 0 stands for P
  int entryBits;
  // W, the width of a leaf's length field. Flag, W and y take W + 9 bits of an element, and x gets
  // the rest.
  int lengthFieldBits;
};

std::vector<Shape> shapesFor(Coding coding) {
  std::vector<Shape> shapes = {
      {"one level, 32-bit", 0, {0}, 32, 5},
      {"one level with spare lookahead, 32-bit", 3, {0}, 32, 12},
      {"two levels, 32-bit", 0, {7, 32}, 32, 5},
      {"four-bit levels, 32-bit", 1, {4}, 32, 3},
  };
  // 16-bit elements leave 16 - W - 9 bits for x: AAC's +-16 needs W = 1.
  if (coding == Coding::kAac) {
    // W = 1 leaves 6 bits for x, a signed range of -32 to 31; W = 2 would leave 5, -16 to 15, and
    // lose +16. A one-bit length field holds at most 1, so the levels must be one bit wide.
    shapes.push_back({"binary tree, 16-bit", 0, {1}, 16, 1});
  } else {
    // MP3 stops at 15, so the 5 bits that W = 2 leaves for x are enough.
    shapes.push_back({"two-bit levels, 16-bit", 0, {2}, 16, 2});
    shapes.push_back({"binary tree, 16-bit, entryBits 0", 2, {1}, 0, 1});
  }
  return shapes;
}

class Codec {
 public:
  // Members are built in declaration order: signed pairs, then their records, then the encoder
  // context over those records.
  Codec(Coding coding, const std::vector<Code>& magnitudes)
      : mCoding(coding), mPairs(signedPairs(magnitudes, coding == Coding::kAac ? 16 : 15)) {
    mRecords = coding == Coding::kAac ? aacPairRecords(mPairs) : mp3PairRecords(mPairs);
    mEncoder = std::make_unique<EncoderContext>(mRecords, 9);
  }

  const std::vector<PairCode>& pairs() const { return mPairs; }
  const nrxsVLCEncodeContext_32s* encoder() const { return mEncoder->get(); }

  // Moves *pp and *po past the written bits. linbits matters to MP3 alone, as an AAC escape states
  // its own length in its prefix.
  nrxStatus encode(const std::vector<int16_t>& src, int linbits, uint8_t** pp, int* po) const {
    const int n = static_cast<int>(src.size());
    return mCoding == Coding::kAac ? nrxsVLCEncodeEscBlock_AAC_16s1u(src.data(), n, pp, po, encoder())
                                   : nrxsVLCEncodeEscBlock_MP3_16s1u(src.data(), n, linbits, pp, po, encoder());
  }
  int count(const std::vector<int16_t>& src, int linbits) const {
    int bits = -1;
    const int n = static_cast<int>(src.size());
    if (mCoding == Coding::kAac) {
      EXPECT_EQ(nrxsVLCCountEscBits_AAC_16s32s(src.data(), n, &bits, encoder()), nrxStatusOk);
    } else {
      EXPECT_EQ(nrxsVLCCountEscBits_MP3_16s32s(src.data(), n, linbits, &bits, encoder()), nrxStatusOk);
    }
    return bits;
  }

 private:
  Coding mCoding;
  std::vector<PairCode> mPairs;
  std::vector<nrxsVLCCodeRecord_32s> mRecords;
  std::unique_ptr<EncoderContext> mEncoder;
};

// Gives both decoders one signature so that tests can loop over Coding. The status goes back
// unchecked because many callers expect a failure.
nrxStatus decode(Coding coding, uint8_t** pp, int* po, int linbits, int16_t* dst, int n,
                 const nrxsVLCDecodeContext_32s* ctx) {
  return coding == Coding::kAac ? nrxsVLCDecodeEscBlock_AAC_1u16s(pp, po, dst, n, ctx)
                                : nrxsVLCDecodeEscBlock_MP3_1u16s(pp, po, linbits, dst, n, ctx);
}

DecodeTable tableFor(const std::vector<PairCode>& pairs, const Shape& s) {
  const int p = longestCode(pairs) + s.extraLookahead;
  // A copy, so that the placeholder 0 can become P: a longest code of 20 with 3 spare bits turns
  // {0} into {23}.
  std::vector<int> widths = s.widths;
  for (int& w : widths) w = w == 0 ? p : w;
  return buildDecodeTable(pairs, p, widths, s.entryBits, s.lengthFieldBits);
}

// Quantised-spectrum-like values with escapes up to the given magnitude.
std::vector<int16_t> randomPairs(size_t n, uint32_t seed, int32_t escapeMax) {
  std::mt19937 rng(seed);
  std::vector<int16_t> v(n);
  for (int16_t& x : v) {
    int32_t m = static_cast<int32_t>(rng() % 3 == 0 ? rng() % 17 : rng() % 3);
    // With linbits 0 the MP3 limit is 15, and a drawn 16 would come back as 15 and fail the
    // comparison.
    m = m > escapeMax ? escapeMax : m;
    // Replaces one draw in eight by 15 to escapeMax: for 8191 the divisor is 8177, so the top is
    // 15 + 8176. escapeMax must be at least 15, or the divisor becomes zero or wraps.
    if (rng() % 8 == 0) m = 15 + static_cast<int32_t>(rng() % static_cast<uint32_t>(escapeMax - 14));
    x = static_cast<int16_t>(rng() % 2 ? -m : m);
  }
  return v;
}

// escapeMax is the largest magnitude the coding carries with these linbits; a larger one would be
// capped by the encoder and not come back equal.
struct RoundTripCase {
  Coding coding;
  int linbits;
  int32_t escapeMax;
};

// Covers 32 start positions, four byte addresses times eight bit offsets. It returns void because
// a failing ASSERT_EQ leaves by a plain return, which ends this call but not the caller's loops.
void roundTrips(const Codec& codec, const RoundTripCase& c, const DecodeTable& table) {
  const DecodeContextBlock ctx = decodeContext(table);
  for (int s = 0; s < 4; ++s) {
    for (int k = 0; k < 8; ++k) {
      SCOPED_TRACE(::testing::Message() << "p mod 4 " << s << " k " << k);
      const std::vector<int16_t> src = randomPairs(2 * (20 + static_cast<size_t>(s * 8 + k)),
                                                   static_cast<uint32_t>(c.linbits * 64 + s * 8 + k), c.escapeMax);
      std::vector<uint8_t> stream(src.size() * 8 + 32, 0);
      uint8_t* p = stream.data() + 4 + s;
      int offset = k;
      ASSERT_EQ(codec.encode(src, c.linbits, &p, &offset), nrxStatusOk);
      uint8_t* q = stream.data() + 4 + s;
      int qOffset = k;
      // 12345 lies above the largest source magnitude, 8206, so an element the decoder leaves out
      // shows up in the comparison.
      std::vector<int16_t> out(src.size(), 12345);
      ASSERT_EQ(decode(c.coding, &q, &qOffset, c.linbits, out.data(), static_cast<int>(out.size()), &ctx.ctx),
                nrxStatusOk);
      EXPECT_EQ(out, src);
      // The decoder must also stop on the bit where the encoder stopped, or whatever follows the
      // section would be misread.
      EXPECT_EQ(q, p);
      EXPECT_EQ(qOffset, offset);
    }
  }
}

class EscapeRoundTrip : public ::testing::TestWithParam<Coding> {};

TEST_P(EscapeRoundTrip, ThroughEveryTableShapeAtEveryStart) {
  const Coding coding = GetParam();
  const Codec codec(coding, canonicalCode(coding == Coding::kAac ? 289 : 256, 31));
  std::vector<RoundTripCase> cases;
  if (coding == Coding::kAac) {
    cases.push_back({coding, 0, 8191});
  } else {
    // The field holds m - 15 in linbits bits, so the limit is 15 for 0 bits, 30 for 4 and 15 +
    // 8191 = 8206 for 13.
    for (int linbits = 0; linbits <= 13; ++linbits) cases.push_back({coding, linbits, 15 + (1 << linbits) - 1});
  }
  for (const Shape& shape : shapesFor(coding)) {
    SCOPED_TRACE(shape.name);
    const DecodeTable table = tableFor(codec.pairs(), shape);
    ASSERT_TRUE(table.ok);
    for (const RoundTripCase& c : cases) {
      SCOPED_TRACE(::testing::Message() << "linbits " << c.linbits);
      roundTrips(codec, c, table);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Codings, EscapeRoundTrip, ::testing::Values(Coding::kAac, Coding::kMp3),
                         [](const auto& info) { return info.param == Coding::kAac ? "Aac" : "Mp3"; });

TEST(AacDecoder, CodebookElevenRoundTrip) {
  const std::vector<Code> book = readSpectrumBook(std::string(QAST_SHARED_DATA_DIR) + "/aac/spectrum_book_11.csv");
  ASSERT_EQ(book.size(), 289u);
  const Codec codec(Coding::kAac, book);
  // With one level, a root leaf holds the whole code length, sign bits included; W = 4 has room
  // for 15.
  const DecodeTable table = tableFor(codec.pairs(), {"one level", 0, {0}, 32, 4});
  ASSERT_TRUE(table.ok);
  roundTrips(codec, {Coding::kAac, 0, 8191}, table);
}

// A stream of pair codes and raw bits, written bit by bit.
class PairStream {
 public:
  // The map keeps pointers into pairs, so that vector must outlive the stream and stay unchanged;
  // Codec::pairs() refers to a member and meets this.
  PairStream(const std::vector<PairCode>& pairs, size_t startBit) : mOut(std::vector<uint8_t>(64, 0), startBit) {
    for (const PairCode& p : pairs) mByPair[{p.x, p.y}] = &p;
  }
  // Writes the pair code with its signs but no escape, so a 16 needs a bits() call after it. A
  // pair outside the table makes at() throw.
  PairStream& pair(int x, int y) {
    const PairCode* c = mByPair.at({x, y});
    mOut.put(c->code, c->length);
    return *this;
  }
  PairStream& bits(std::initializer_list<int> bits) {
    for (int b : bits) mOut.putBit(b);
    return *this;
  }
  std::vector<uint8_t> bytes() const {
    // The added zero bytes keep a decoder that looks ahead from the last code inside the vector.
    std::vector<uint8_t> b = mOut.bytes();
    b.resize(b.size() + 16, 0);
    return b;
  }

 private:
  std::map<std::pair<int, int>, const PairCode*> mByPair;
  RefBitWriter mOut;
};

TEST(AacDecoder, NineOnesEscapePrefixFails) {
  const Codec codec(Coding::kAac, canonicalCode(289, 5));
  const DecodeTable table = tableFor(codec.pairs(), {"one level", 0, {0}, 32, 5});
  ASSERT_TRUE(table.ok);
  const DecodeContextBlock ctx = decodeContext(table);
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    // 18 is 10010 in binary, so N = 0: no ones, the zero, then the low four bits 0010, which turn
    // the 16 of the pair into 18. Start bit 40 + k leaves five whole bytes in front, matching
    // data() + 5 below.
    std::vector<uint8_t> stream = PairStream(codec.pairs(), static_cast<size_t>(40 + k))
                                      .pair(1, -2)
                                      .pair(16, 3)
                                      .bits({0, 0, 0, 1, 0})  // the escape of 18
                                      .pair(0, 0)
                                      .pair(-16, 4)
                                      .bits({1, 1, 1, 1, 1, 1, 1, 1, 1, 0})
                                      .bytes();
    uint8_t* p = stream.data() + 5;
    int offset = k;
    std::vector<int16_t> out(8, 777);
    // Eight ones already stand for magnitudes up to 8191; a ninth would begin at 8192, so the
    // decoder has to refuse it.
    EXPECT_EQ(nrxsVLCDecodeEscBlock_AAC_1u16s(&p, &offset, out.data(), 8, &ctx.ctx), nrxStatusBadVlcTable);
    // The three pairs before the failure stay written and the failing pair keeps 777, while p and
    // offset show none of that progress.
    EXPECT_EQ(out, (std::vector<int16_t>{1, -2, 18, 3, 0, 0, 777, 777}));
    EXPECT_EQ(p, stream.data() + 5);
    EXPECT_EQ(offset, k);
  }
}

TEST(EscapeDecoders, StatusesInTheOrderOfTheChecks) {
  const Codec codec(Coding::kMp3, canonicalCode(256, 6));
  const DecodeTable wide = tableFor(codec.pairs(), {"one level", 0, {0}, 32, 5});
  const DecodeTable narrow = tableFor(codec.pairs(), {"binary", 0, {1}, 16, 1});
  ASSERT_TRUE(wide.ok && narrow.ok);
  uint8_t stream[64] = {};
  int16_t out[4] = {9, 9, 9, 9};
  std::vector<uint8_t> garbage(256, 0x33);
  const auto* junk = reinterpret_cast<const nrxsVLCDecodeContext_32s*>(garbage.data());
  const auto* encoder = reinterpret_cast<const nrxsVLCDecodeContext_32s*>(codec.encoder());
  // Changes one field of a good context, so the status of a row can come from that field alone.
  const auto edited = [](const DecodeTable& t, auto edit) {
    DecodeContextBlock b = decodeContext(t);
    edit(b.ctx);
    return b;
  };
  struct Row {
    const char* what;
    DecodeContextBlock ctx;
    nrxStatus expected;
  };
  // x needs at least one bit after the W + 9 others, so W may reach 32 - 10 = 22 or 16 - 10 = 6.
  // The rows set the last good value of a limit against the first bad one.
  const Row headers[] = {
      {"lookahead 0", edited(wide, [](auto& c) { c.lookaheadBits = 0; }), nrxStatusWrongObject},
      {"lookahead 33", edited(wide, [](auto& c) { c.lookaheadBits = 33; }), nrxStatusWrongObject},
      {"W 0, 32-bit", edited(wide, [](auto& c) { c.lengthFieldBits = 0; }), nrxStatusWrongObject},
      {"W 23, 32-bit", edited(wide, [](auto& c) { c.lengthFieldBits = 23; }), nrxStatusWrongObject},
      {"W 7, 16-bit", edited(narrow, [](auto& c) { c.lengthFieldBits = 7; }), nrxStatusWrongObject},
      {"null table", edited(wide, [](auto& c) { c.decodeTable = nullptr; }), nrxStatusWrongObject},
      {"id of the encoder", edited(wide, [](auto& c) { c.id = 0x434D415F; }), nrxStatusWrongObject},
      {"reserved word set", edited(wide, [](auto& c) { c.reserved = 0xFFFFFFFF; }), nrxStatusOk},
      {"W 22, 32-bit", edited(wide, [](auto& c) { c.lengthFieldBits = 22; }), nrxStatusOk},
      {"W 6, 16-bit", edited(narrow, [](auto& c) { c.lengthFieldBits = 6; }), nrxStatusOk},
      {"lookahead 32", edited(wide, [](auto& c) { c.lookaheadBits = 32; }), nrxStatusOk},
  };
  for (Coding coding : {Coding::kAac, Coding::kMp3}) {
    SCOPED_TRACE(coding == Coding::kAac ? "AAC" : "MP3");
    uint8_t* p = stream + 2;
    int offset = 1;
    const DecodeContextBlock good = decodeContext(wide);
    const auto expectUnchanged = [&] {
      EXPECT_EQ(p, stream + 2);
      EXPECT_EQ(offset, 1);
      for (int16_t v : out) EXPECT_EQ(v, 9);
    };
    EXPECT_EQ(decode(coding, nullptr, &offset, 0, out, 4, &good.ctx), nrxStatusNullPointer);
    EXPECT_EQ(decode(coding, &p, nullptr, 0, out, 4, &good.ctx), nrxStatusNullPointer);
    EXPECT_EQ(decode(coding, &p, &offset, 0, nullptr, 4, &good.ctx), nrxStatusNullPointer);
    EXPECT_EQ(decode(coding, &p, &offset, 0, out, 4, nullptr), nrxStatusNullPointer);
    EXPECT_EQ(decode(coding, &p, &offset, 0, nullptr, 4, junk), nrxStatusNullPointer);
    // junk alone would give nrxStatusWrongObject, so this status shows that the offset is checked
    // before the context.
    for (int bad : {8, -1}) {
      offset = bad;
      EXPECT_EQ(decode(coding, &p, &offset, 0, out, 4, junk), nrxStatusBadBitOffset);
      EXPECT_EQ(offset, bad);
      offset = 1;
    }
    EXPECT_EQ(decode(coding, &p, &offset, 0, out, 4, junk), nrxStatusWrongObject);
    EXPECT_EQ(decode(coding, &p, &offset, 0, out, 4, encoder), nrxStatusWrongObject);
    expectUnchanged();
    for (const Row& r : headers) {
      SCOPED_TRACE(r.what);
      // One element is no whole pair, so an accepted header returns nrxStatusOk without decoding
      // through its altered fields. The refused rows show that the header is checked before the
      // length.
      EXPECT_EQ(decode(coding, &p, &offset, 0, out, 1, &r.ctx.ctx), r.expected);
      expectUnchanged();
    }
    // Short lengths read nothing.
    for (int len : {1, 0, -3}) EXPECT_EQ(decode(coding, &p, &offset, 0, out, len, &good.ctx), nrxStatusOk);
    expectUnchanged();
  }
  // linbits is checked after the context.
  const DecodeContextBlock good = decodeContext(wide);
  uint8_t* p = stream;
  int offset = 0;
  for (int linbits : {32, -1}) {
    // linbits may be 0 to 31. A length of 0 does not excuse a bad value, and with junk the context
    // error comes first.
    EXPECT_EQ(nrxsVLCDecodeEscBlock_MP3_1u16s(&p, &offset, linbits, out, 4, &good.ctx), nrxStatusBadVlcTable);
    EXPECT_EQ(nrxsVLCDecodeEscBlock_MP3_1u16s(&p, &offset, linbits, out, 0, &good.ctx), nrxStatusBadVlcTable);
    EXPECT_EQ(nrxsVLCDecodeEscBlock_MP3_1u16s(&p, &offset, linbits, out, 4, junk), nrxStatusWrongObject);
  }
  EXPECT_EQ(p, stream);
}

// Tables a caller can get wrong: the decoders fail instead of reading more
// bits than the lookahead covers, looping, or stepping back before the
// start; the pairs decoded before stay and the position is not updated.
TEST(EscapeDecoders, MalformedTablesFail) {
  // Leaves and inner entries for W = 5 in 32-bit elements.
  const auto leaf = [](int bits, int x, int y) {
    // Bit 0 marks a leaf, bits 1 to 5 hold the length, bits 6 to 13 y + 128, and the bits from 14
    // up x: leaf(1, 1, 1) is 1 + 2 + 129 * 64 + 16384 = 24643.
    return uint32_t(1 + 2 * bits + ((y + 128) << 6)) + uint32_t(x) * (1u << 14);
  };
  // Bit 0 is clear and the bits above it give the element where the child starts; the root fills
  // elements 0 to 2, so children begin at 3.
  const auto inner = [](uint32_t child) { return child * 2; };
  struct Row {
    const char* what;
    Coding coding;
    std::vector<uint32_t> table;
    int lookahead;
    bool goodPairFirst;
  };
  // Root of width 1: entry 0 (bit 0) the pair (1, 1) in one bit, entry 1
  // the case under test, so a stream 0, then 1... decodes one pair first.
  const auto root = [&](uint32_t second) { return std::vector<uint32_t>{1, leaf(1, 1, 1), second}; };
  // In the first row the root's bit and a 3-bit child make 4, past P = 3. In the step back rows
  // the leaf has no bits, yet linbits go before the signs, so the decoder must step back over
  // them: two signs lead from bit 1 to -1, one sign from bit 0 to -1.
  std::vector<Row> rows = {
      {"walk past P", Coding::kAac, root(inner(3)), 3, true},
      {"code longer than P", Coding::kAac, root(leaf(5, 2, 2)), 4, true},
      {"sub-table of width 0", Coding::kAac, root(inner(3)), 8, true},
      {"sub-table of negative width", Coding::kMp3, root(inner(3)), 8, true},
      {"MP3 step back before the start", Coding::kMp3, root(leaf(0, 15, 3)), 4, true},
      // A step back of one bit after the one-bit pair lands on the start.
      {"MP3 y step back before the start", Coding::kMp3, root(leaf(0, 0, -15)), 4, false},
  };
  // Children at element 3: width 3 (past P = 3 after the root's bit), then
  // a width 0 and a negative width.
  rows[0].table.insert(rows[0].table.end(), {3, 0, 0, 0, 0, 0, 0, 0, 0});
  // Width 0 means a single entry, and inner(3) leads back to the same element, so a walk that
  // accepted the width would not end.
  rows[2].table.insert(rows[2].table.end(), {0, inner(3)});
  rows[3].table.insert(rows[3].table.end(), {uint32_t(-2), inner(3)});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    nrxtest::DecodeContextBlock ctx{};
    ctx.ctx.id = 0x434D4160;
    ctx.ctx.lookaheadBits = r.lookahead;
    // Points into the row's vector, so the inserts above must come first: they may move its
    // elements.
    ctx.ctx.decodeTable = r.table.data();
    ctx.ctx.entryBits = 32;
    ctx.ctx.lengthFieldBits = 5;
    // A stream of one 0-bit (the good pair) then ones.
    uint8_t stream[16];
    std::fill(std::begin(stream), std::end(stream), 0xFF);
    // 0x7F is a 0 followed by ones: the 0 picks root entry 0, the next bit entry 1. Without it,
    // entry 1 is met at bit 0.
    if (r.goodPairFirst) stream[0] = 0x7F;
    uint8_t* p = stream;
    int offset = 0;
    int16_t out[4] = {5, 5, 5, 5};
    EXPECT_EQ(decode(r.coding, &p, &offset, 2, out, 4, &ctx.ctx), nrxStatusBadVlcTable);
    EXPECT_EQ(out[0], r.goodPairFirst ? 1 : 5);
    EXPECT_EQ(out[1], r.goodPairFirst ? 1 : 5);
    EXPECT_EQ(out[2], 5);
    EXPECT_EQ(p, stream);
    EXPECT_EQ(offset, 0);
  }
}

// Encodes and decodes a stream placed so that the 8 bytes a decoder may
// read past its last coded byte end exactly where buf ends.
void decodeAtTheEnd(const Codec& codec, Coding coding, const DecodeContextBlock& ctx, uint8_t* bufEnd,
                    const std::vector<int16_t>& src, int k, int linbits) {
  // Rounds up to whole bytes and includes the k bits in front: k = 3 with 14 bits gives (3 + 14 +
  // 7) / 8 = 3.
  const size_t bytes = (static_cast<size_t>(k) + static_cast<size_t>(codec.count(src, linbits)) + 7) / 8;
  uint8_t* start = bufEnd - 8 - bytes;
  uint8_t* p = start;
  int offset = k;
  ASSERT_EQ(codec.encode(src, linbits, &p, &offset), nrxStatusOk);
  uint8_t* q = start;
  int qOffset = k;
  std::vector<int16_t> out(src.size());
  ASSERT_EQ(decode(coding, &q, &qOffset, linbits, out.data(), static_cast<int>(out.size()), &ctx.ctx), nrxStatusOk);
  EXPECT_EQ(out, src);
  EXPECT_EQ(q, p);
  EXPECT_EQ(qOffset, offset);
}

// No read reaches past those 8 bytes: against a PROT_NONE page
// (whose boundary puts the last coded byte at 3 mod 4), and at the end of
// a heap block of the exact size for every alignment of that byte, which
// the address sanitizer build checks byte for byte.
TEST(EscapeDecoders, ReadsStayWithinTheEightBytesPastTheStream) {
  for (Coding coding : {Coding::kAac, Coding::kMp3}) {
    const Codec codec(coding, canonicalCode(coding == Coding::kAac ? 289 : 256, 12));
    // Six bits beyond the longest code make the decoder look further ahead than the codes need,
    // the demanding case at the end of a stream.
    const DecodeTable table = tableFor(codec.pairs(), {"one level, spare lookahead", 6, {0}, 32, 5});
    ASSERT_TRUE(table.ok);
    const DecodeContextBlock ctx = decodeContext(table);
    PageGuardedBytes page(4096, PageSide::kAfter);
    // Seven linbits reach 15 + 127 = 142, so the magnitudes up to 140 below come back unchanged.
    const int linbits = 7;
    for (size_t pairs = 1; pairs <= 9; ++pairs) {
      for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(::testing::Message() << "pairs " << pairs << " k " << k);
        const std::vector<int16_t> src = randomPairs(2 * pairs, static_cast<uint32_t>(pairs * 8 + k), 140);
        decodeAtTheEnd(codec, coding, ctx, page.data() + page.bytes(), src, k, linbits);
        const size_t bytes = (static_cast<size_t>(k) + static_cast<size_t>(codec.count(src, linbits)) + 7) / 8;
        // The lead moves the last coded byte through the four remainders mod 4 while the block
        // still ends right after the 8 bytes.
        for (size_t lead = 0; lead < 4; ++lead) {
          const size_t size = lead + bytes + 8;
          const std::unique_ptr<uint8_t[]> heap(new uint8_t[size]);
          decodeAtTheEnd(codec, coding, ctx, heap.get() + size, src, k, linbits);
        }
      }
    }
  }
}

}  // namespace
}  // namespace nrxtest
