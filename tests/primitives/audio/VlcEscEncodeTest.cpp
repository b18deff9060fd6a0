// AAC and MP3 escape encoders and counters against references that clip,
// write the pair's record and then each escape bit by bit from its
// definition.
#include <nrx.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/audio/DecodeTable.h"
#include "tests/support/audio/EncoderContext.h"
#include "tests/support/audio/PrefixCode.h"
#include "tests/support/audio/RefBits.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace nrxtest {
namespace {

// Cuts v to the range the pair tables cover, 16 for AAC and 15 for MP3. Callers pass 32-bit
// values, in which -32768 can be negated.
int32_t clip(int32_t v, int32_t limit) { return v < -limit ? -limit : (v > limit ? limit : v); }

// 16 gives 4 and 8191 gives 12; 0 gives -1.
int floorLog2(uint32_t m) {
  int n = -1;
  for (; m != 0; m >>= 1) ++n;
  return n;
}

// N one-bits, a zero-bit, then the low N + 4 bits of m, with N =
// floor(log2 m) - 4; magnitudes above 8191 as 8191.
void referenceAacEscape(RefBitWriter& out, uint32_t m) {
  if (m > 8191) m = 8191;
  // m must be 16 or more, which referenceAac() sees to, or n would be negative. 16 gives n = 0 and
  // 8191 gives n = 8, the longest prefix.
  const int n = floorLog2(m) - 4;
  for (int i = 0; i < n; ++i) out.putBit(1);
  out.putBit(0);
  // The leading one of m is left out, since the prefix length implies it. For 300, n = 4: four
  // ones, a zero, then 300 - 256 = 44 in eight bits, 00101100, 13 bits in all.
  for (int i = n + 3; i >= 0; --i) out.putBit(static_cast<int>((m >> i) & 1));
}

void referenceAac(RefBitWriter& out, const std::vector<int16_t>& src, const std::map<int32_t, Code>& first) {
  // The bound j + 1 drops an odd last element, and an empty source writes nothing.
  for (size_t j = 0; j + 1 < src.size(); j += 2) {
    const int32_t x = src[j];
    const int32_t y = src[j + 1];
    // The record's code already contains the sign bits, so both escapes come after the signs, x
    // before y.
    const Code& c = first.at(aacPairValue(clip(x, 16), clip(y, 16)));
    out.put(c.code, c.length);
    // The table's 16 stands for 16 and everything above it, so 16 itself needs an escape too.
    if (std::abs(x) >= 16) referenceAacEscape(out, static_cast<uint32_t>(std::abs(x)));
    if (std::abs(y) >= 16) referenceAacEscape(out, static_cast<uint32_t>(std::abs(y)));
  }
}

// The record's code word, then per component its linbits field (when
// escaped) before its sign bit. mags holds the codes of the magnitude pairs.
void referenceMp3(RefBitWriter& out, const std::vector<int16_t>& src, int linbits, const std::vector<Code>& mags) {
  const uint32_t largest = linbits == 0 ? 0 : static_cast<uint32_t>((uint64_t{1} << linbits) - 1);
  for (size_t j = 0; j + 1 < src.size(); j += 2) {
    const int32_t v[2] = {src[j], src[j + 1]};
    // mags is a 16 by 16 grid with x as the row: (17, -3) clips to (15, -3) and uses entry 15 * 16
    // + 3 = 243.
    const Code& c = mags[static_cast<size_t>(std::abs(clip(v[0], 15)) * 16 + std::abs(clip(v[1], 15)))];
    out.put(c.code, c.length);
    // The signs are written here and not taken from a record, because there they directly follow
    // the code, while an escape puts linbits in front of a sign.
    for (int32_t x : v) {
      const uint32_t m = static_cast<uint32_t>(std::abs(x));
      if (m >= 15) out.put(m - 15 > largest ? largest : m - 15, linbits);
      if (x != 0) out.putBit(x < 0);
    }
  }
}

// The fields read back from a stream written by the MP3 encoder.
std::vector<int16_t> readBackMp3(const uint8_t* data, size_t pos, size_t pairs, int linbits,
                                 const std::vector<Code>& mags) {
  // A record's value is its index in mags, so one match gives both magnitudes: 243 / 16 = 15 and
  // 243 % 16 = 3.
  std::vector<nrxsVLCCodeRecord_32s> records;
  for (size_t i = 0; i < mags.size(); ++i) records.push_back({static_cast<int32_t>(i), mags[i].code, mags[i].length});
  const PrefixMatcher matcher(records);
  std::vector<int16_t> out;
  for (size_t j = 0; j < pairs; ++j) {
    int32_t index = 0;
    // An unknown code ends the read with fewer values than the source, which the caller's
    // comparison reports.
    if (!matcher.next(data, &pos, &index)) return out;
    RefBitReader in(data, pos);
    // Mirrors referenceMp3(): field before sign, x before y. A 15 takes linbits more bits, so a
    // field of 2 gives 17, and a zero has no sign to read.
    for (int32_t m : {index / 16, index % 16}) {
      if (m == 15) m += static_cast<int32_t>(in.read(linbits));
      if (m != 0 && in.bit() == 1) m = -m;
      out.push_back(static_cast<int16_t>(m));
    }
    pos = in.pos();
  }
  return out;
}

// The bits from start to the reference's end are the reference's, every
// other bit and the guards as they were.
::testing::AssertionResult onlyTheSpanChanged(const GuardedBytes& buf, const std::vector<uint8_t>& before,
                                              size_t start, const RefBitWriter& ref) {
  // Goes bit by bit, so a change beside the span is found even within the bytes the span shares at
  // its two ends.
  for (size_t i = 0; i < buf.bytes() * 8; ++i) {
    const int expected = i >= start && i < ref.pos() ? bitAt(ref.bytes().data(), i) : bitAt(before.data(), i);
    if (bitAt(buf.data(), i) != expected) {
      return ::testing::AssertionFailure() << "bit " << i << " (written from " << start << " to " << ref.pos() << ")";
    }
  }
  return buf.guardsIntact();
}

std::vector<Code> book11() {
  return readSpectrumBook(std::string(QAST_SHARED_DATA_DIR) + "/aac/spectrum_book_11.csv");
}

std::vector<nrxsVLCCodeRecord_32s> mp3Records(const std::vector<Code>& mags) {
  return mp3PairRecords(signedPairs(mags, 15));
}

uint64_t bitsAt(const uint8_t* data, size_t pos, int n) {
  RefBitReader in(data, pos);
  return in.read(n);
}

// A two-sided geometric-like spread of magnitudes, a tenth of them escaped.
std::vector<int16_t> randomPairs(size_t n, uint32_t seed, int32_t escapeMax) {
  std::mt19937 rng(seed);
  std::vector<int16_t> v(n);
  for (int16_t& x : v) {
    int32_t m = static_cast<int32_t>(rng() % 4 == 0 ? rng() % 16 : rng() % 3);
    // escapeMax must be at least 15 to keep the divisor positive. With 9000 it is 8986, which
    // gives 15 to 9000 and so some magnitudes above the AAC limit of 8191.
    if (rng() % 10 == 0) m = 15 + static_cast<int32_t>(rng() % static_cast<uint32_t>(escapeMax - 14));
    x = static_cast<int16_t>(rng() % 2 ? -m : m);
  }
  return v;
}

class AacEscape : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<Code> codes = book11();
    // A fatal failure in SetUp() keeps the test body from running, so the tests can rely on a full
    // table.
    ASSERT_EQ(codes.size(), 289u) << "codebook 11 not found under " << QAST_SHARED_DATA_DIR;
    mRecords = aacPairRecords(signedPairs(codes, 16));
    // The reference finds its codes in this map and not through the context, so an error in the
    // context cannot appear on both sides.
    mFirst = firstRecordByValue(mRecords);
    mCtx = std::make_unique<EncoderContext>(mRecords, 27);
    ASSERT_EQ(mCtx->status(), nrxStatusOk);
  }

  // Encodes at data + 4 + s with offset k; returns the end bit and checks
  // the count and every bit outside the written span.
  size_t encode(GuardedBytes& buf, const std::vector<int16_t>& src, int s, int k) {
    // Random bytes make stray writes visible. The seed depends on length, s and k alone, so two
    // calls that agree in these start from the same bytes.
    buf.fillRandom(static_cast<uint32_t>(src.size() + 8 * s + k));
    const std::vector<uint8_t> before = buf.snapshot();
    uint8_t* p = buf.data() + 4 + s;
    int offset = k;
    EXPECT_EQ(nrxsVLCEncodeEscBlock_AAC_16s1u(src.data(), static_cast<int>(src.size()), &p, &offset, mCtx->get()),
              nrxStatusOk);
    // Bit positions count from buf.data(): s = 1 and k = 3 give 8 * 5 + 3 = 43. The end comes from
    // the moved p and offset in the same count.
    const size_t start = 8 * (4 + static_cast<size_t>(s)) + static_cast<size_t>(k);
    const size_t end = static_cast<size_t>(p - buf.data()) * 8 + static_cast<size_t>(offset);
    RefBitWriter ref(before, start);
    referenceAac(ref, src, mFirst);
    EXPECT_EQ(end, ref.pos());
    EXPECT_TRUE(onlyTheSpanChanged(buf, before, start, ref));
    int count = -1;
    EXPECT_EQ(nrxsVLCCountEscBits_AAC_16s32s(src.data(), static_cast<int>(src.size()), &count, mCtx->get()),
              nrxStatusOk);
    EXPECT_EQ(static_cast<size_t>(count), end - start);
    return end;
  }

  std::vector<nrxsVLCCodeRecord_32s> mRecords;
  std::map<int32_t, Code> mFirst;
  std::unique_ptr<EncoderContext> mCtx;
};

TEST_F(AacEscape, TheWorkedPairs) {
  struct Row {
    int16_t x;
    int16_t y;
    std::vector<int> escapes;  // escape lengths after the record
    uint64_t escapeBits;       // the escapes' bits, when they fit in 64
  };
  // 20 is 10100, so N = 0 and its escape is 0, then 0100: 0x04 in five bits. That of 300 is 0x1E2C
  // in 13 bits. x goes first, hence the shift by 13, 18 bits together. The minus of -300 is in the
  // record, not in the escape.
  const Row rows[] = {
      {0, 0, {}, 0},
      {16, 0, {5}, 0x00},
      {8191, 0, {21}, 0x1FEFFF},  // eight ones, a zero, twelve ones
      {20, -300, {5, 13}, (uint64_t{0x04} << 13) | 0x1E2C},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::Message() << r.x << ", " << r.y);
    GuardedBytes buf(32, 0);
    const std::vector<int16_t> src = {r.x, r.y};
    const size_t end = encode(buf, src, 1, 3);
    const Code& record = mFirst.at(aacPairValue(clip(r.x, 16), clip(r.y, 16)));
    int escapeLength = 0;
    for (int e : r.escapes) escapeLength += e;
    EXPECT_EQ(end - (8 * 5 + 3), static_cast<size_t>(record.length + escapeLength));
    EXPECT_EQ(bitsAt(buf.data(), 8 * 5 + 3 + static_cast<size_t>(record.length), escapeLength), r.escapeBits);
  }
  // (0, 0) is the four-bit 0000 of codebook 11, (16, -16) its 00100 of
  // (16, 16) with the sign bits 0 and 1.
  EXPECT_EQ(mFirst.at(16).length, 4);
  // The map is keyed by pair value, where (0, 0) is 16 and (1, 1) is 64 + 1 + 16 = 81.
  EXPECT_EQ(mFirst.at(16).code, 0u);
  EXPECT_EQ(mFirst.at(aacPairValue(16, -16)).length, 7);
  EXPECT_EQ(mFirst.at(aacPairValue(16, -16)).code, 0x11u);
}

// Runs through the 8176 magnitudes from 16 to 8191, once as a positive x and once as a negative y,
// with a 0 beside each so that a pair has one escape.
TEST_F(AacEscape, EveryEscapedMagnitude) {
  std::vector<int16_t> src;
  for (int m = 16; m <= 8191; ++m) {
    src.insert(src.end(), {static_cast<int16_t>(m), 0, 0, static_cast<int16_t>(-m)});
  }
  GuardedBytes buf(src.size() * 4 + 16, 0);
  encode(buf, src, 2, 7);
}

TEST_F(AacEscape, RandomPairsAtEveryStart) {
  // In pairs these are 1, 1, 4, 15 and 100: less than a vector step of four, exactly one, and
  // several with and without a rest. Lengths 3 and 31 end in an element without a partner.
  for (size_t len : {size_t{2}, size_t{3}, size_t{8}, size_t{31}, size_t{200}}) {
    for (int s = 0; s < 4; ++s) {
      for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(::testing::Message() << "len " << len << " p mod 4 " << s << " k " << k);
        const std::vector<int16_t> src = randomPairs(len, static_cast<uint32_t>(len * 100 + 8 * s + k), 9000);
        GuardedBytes buf(len * 6 + 16, 0);
        encode(buf, src, s, k);
      }
    }
  }
}

// Magnitudes past the largest escape are coded as it.
TEST_F(AacEscape, MagnitudesAbove8191CodeAs8191) {
  // 8192 is the first magnitude past the limit, and -32768 has no positive counterpart in int16_t,
  // so its magnitude has to be formed in a wider type.
  for (int16_t big : {int16_t{8192}, int16_t{20000}, int16_t{-32768}, int16_t{32767}}) {
    SCOPED_TRACE(big);
    const int16_t same = big < 0 ? -8191 : 8191;
    GuardedBytes a(32, 0);
    GuardedBytes b(32, 0);
    // Five pairs: four in a vector step, one after it.
    const size_t endA = encode(a, {big, big, 3, big, big, -4, 0, 1, big, 2}, 0, 0);
    const size_t endB = encode(b, {same, same, 3, same, same, -4, 0, 1, same, 2}, 0, 0);
    EXPECT_EQ(endA, endB);
    // Whole buffers can be compared because encode() seeds the filler from length, s and k, which
    // are the same for both calls.
    EXPECT_EQ(a.snapshot(), b.snapshot());
  }
}

TEST_F(AacEscape, ShortLengthsWriteNothing) {
  const int16_t src[] = {5, 5};
  for (int len : {1, 0, -5, INT_MIN}) {
    SCOPED_TRACE(len);
    GuardedBytes buf(16, 0);
    uint8_t* p = buf.data() + 3;
    int offset = 4;
    EXPECT_EQ(nrxsVLCEncodeEscBlock_AAC_16s1u(src, len, &p, &offset, mCtx->get()), nrxStatusOk);
    EXPECT_EQ(p, buf.data() + 3);
    EXPECT_EQ(offset, 4);
    EXPECT_TRUE(buf.untouched());
    int count = -1;
    // The counter does store a result here, replacing -1 by 0, while the encoder leaves p and
    // offset alone.
    EXPECT_EQ(nrxsVLCCountEscBits_AAC_16s32s(src, len, &count, mCtx->get()), nrxStatusOk);
    EXPECT_EQ(count, 0);
  }
  // An odd last element is ignored.
  GuardedBytes buf(16, 0);
  // 300 has no partner; if it were coded, the end would lie beyond the code of (1, -2).
  const std::vector<int16_t> three = {1, -2, 300};
  const size_t end = encode(buf, three, 0, 0);
  EXPECT_EQ(end - 32, static_cast<size_t>(mFirst.at(aacPairValue(1, -2)).length));
}

// Puts encoders and counters under one signature so that a single test can check their statuses. A
// lambda ignores the parameters its function lacks, and counter tells the test which pointers to
// pass.
struct EscapeFunctions {
  const char* name;
  std::function<nrxStatus(const int16_t*, int, uint8_t**, int*, int*, const nrxsVLCEncodeContext_32s*)> call;
  bool counter;
};

// MP3 gets linbits = 3, which is in range, so the linbits check cannot get in ahead of the status
// a test expects.
std::vector<EscapeFunctions> escapeFunctions() {
  return {
      {"AAC encoder",
       [](const int16_t* s, int n, uint8_t** pp, int* po, int*, const nrxsVLCEncodeContext_32s* c) {
         return nrxsVLCEncodeEscBlock_AAC_16s1u(s, n, pp, po, c);
       },
       false},
      {"MP3 encoder",
       [](const int16_t* s, int n, uint8_t** pp, int* po, int*, const nrxsVLCEncodeContext_32s* c) {
         return nrxsVLCEncodeEscBlock_MP3_16s1u(s, n, 3, pp, po, c);
       },
       false},
      {"AAC counter",
       [](const int16_t* s, int n, uint8_t**, int*, int* pc, const nrxsVLCEncodeContext_32s* c) {
         return nrxsVLCCountEscBits_AAC_16s32s(s, n, pc, c);
       },
       true},
      {"MP3 counter",
       [](const int16_t* s, int n, uint8_t**, int*, int* pc, const nrxsVLCEncodeContext_32s* c) {
         return nrxsVLCCountEscBits_MP3_16s32s(s, n, 3, pc, c);
       },
       true},
  };
}

// Null pointers, then the bit offset (before the context is looked at),
// then the id; a pair the context does not list after all of them.
TEST(EscapeStatuses, InTheOrderOfTheChecks) {
  const std::vector<Code> mags = canonicalCode(289, 8);
  // Without the pair (3, 3): its clipped value is listed in neither table.
  std::vector<nrxsVLCCodeRecord_32s> records;
  for (const auto& r : aacPairRecords(signedPairs(mags, 16))) {
    if (r.value != aacPairValue(3, 3)) records.push_back(r);
  }
  const EncoderContext ctx(records, 40);
  std::vector<uint8_t> garbage(256, 0x77);
  const auto* junk = reinterpret_cast<const nrxsVLCEncodeContext_32s*>(garbage.data());
  DecodeContextBlock dec{};
  dec.ctx.id = 0x434D4160;
  const auto* decAsEnc = reinterpret_cast<const nrxsVLCEncodeContext_32s*>(&dec);
  const int16_t src[] = {1, 2, 3, 3};
  for (const EscapeFunctions& f : escapeFunctions()) {
    SCOPED_TRACE(f.name);
    uint8_t out[8] = {};
    uint8_t* p = out + 1;
    int offset = 2;
    int count = 55;
    uint8_t** pp = f.counter ? nullptr : &p;
    int* po = f.counter ? nullptr : &offset;
    int* pc = f.counter ? &count : nullptr;
    // A refused call must change nothing, the output bytes included: src starts with the listed
    // pair (1, 2), so an encoder that wrote as it went would leave bits in out before it met (3,
    // 3).
    const auto check = [&](nrxStatus got, nrxStatus expected, const char* what) {
      EXPECT_EQ(got, expected) << what;
      EXPECT_EQ(p, out + 1);
      EXPECT_EQ(offset, 2);
      EXPECT_EQ(count, 55);
      for (uint8_t b : out) EXPECT_EQ(b, 0);
    };
    check(f.call(nullptr, 4, pp, po, pc, ctx.get()), nrxStatusNullPointer, "null source");
    check(f.call(src, 4, pp, po, pc, nullptr), nrxStatusNullPointer, "null context");
    if (f.counter) {
      check(f.call(src, 4, nullptr, nullptr, nullptr, ctx.get()), nrxStatusNullPointer, "null count");
    } else {
      check(f.call(src, 4, nullptr, po, nullptr, ctx.get()), nrxStatusNullPointer, "null ppDst");
      check(f.call(src, 4, pp, nullptr, nullptr, ctx.get()), nrxStatusNullPointer, "null offset");
      // junk beside a bad offset shows that the offset is judged first. check() expects offset 2,
      // so it cannot serve here.
      for (int bad : {8, -1}) {
        offset = bad;
        EXPECT_EQ(f.call(src, 4, pp, po, pc, junk), nrxStatusBadBitOffset) << "offset " << bad;
        EXPECT_EQ(offset, bad);
        offset = 2;
      }
    }
    check(f.call(src, 4, pp, po, pc, junk), nrxStatusWrongObject, "garbage context");
    check(f.call(src, 4, pp, po, pc, decAsEnc), nrxStatusWrongObject, "decoder context");
    // A length without pairs does not skip the context check.
    check(f.call(src, 0, pp, po, pc, junk), nrxStatusWrongObject, "garbage context, length 0");
    check(f.call(src, 4, pp, po, pc, ctx.get()), nrxStatusBadVlcTable, "unlisted pair");
    check(f.call(src + 2, 2, pp, po, pc, ctx.get()), nrxStatusBadVlcTable, "unlisted pair alone");
  }
}

// The pairs go four at a time and then one by one: a pair the table does
// not list, or one outside its span, is found at every place.
TEST(EscapeStatuses, UnlistedPairsAtEveryPlace) {
  // The AAC table without (3, 3), and one listing only the values 0..200,
  // which (-16, 0) falls below and (16, 16) above.
  std::vector<nrxsVLCCodeRecord_32s> holed;
  for (const auto& r : aacPairRecords(signedPairs(canonicalCode(289, 8), 16))) {
    if (r.value != aacPairValue(3, 3)) holed.push_back(r);
  }
  // The values run from 0 to 200 without a gap, so this table fails by its ends, while the other
  // fails by a hole.
  std::vector<nrxsVLCCodeRecord_32s> narrow;
  const std::vector<Code> codes = canonicalCode(201, 4);
  for (int v = 0; v <= 200; ++v) {
    const Code& c = codes[static_cast<size_t>(v)];
    narrow.push_back({v, c.code, c.length});
  }
  const EncoderContext holedCtx(holed, 3);
  const EncoderContext narrowCtx(narrow, 3);
  struct Row {
    const char* what;
    const EncoderContext* ctx;
    int16_t x;
    int16_t y;
  };
  // (1, 1) is 81 in both tables; (3, 0), 208, lies in the narrow table's
  // 256 length entries but past its 201 codes.
  const Row rows[] = {{"unlisted", &holedCtx, 3, 3},
                      {"past the codes", &narrowCtx, 3, 0},
                      {"below the span", &narrowCtx, -16, 0},
                      {"above the span", &narrowCtx, 300, 16}};
  // Sections up to 512 pairs are coded on the stack first, longer ones in
  // place after a look-up pass.
  const std::pair<size_t, std::vector<size_t>> sections[] = {{11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                                                             {600, {0, 3, 599}}};
  for (const Row& r : rows) {
    // Of 11 pairs, 0 to 7 fill two vector steps and 8 to 10 go singly. 600 pairs exceed the 512 of
    // the stack path; the places there are the two ends of the first step and the last pair.
    for (const auto& [pairs, places] : sections) {
      for (size_t at : places) {
        SCOPED_TRACE(::testing::Message() << r.what << " at pair " << at << " of " << pairs);
        // The filler (1, 1) is listed in both tables, so the pair set next is the sole cause of a
        // failure.
        std::vector<int16_t> src(2 * pairs, 1);
        src[2 * at] = r.x;
        src[2 * at + 1] = r.y;
        const int len = static_cast<int>(src.size());
        GuardedBytes buf(pairs * 8, 0);
        uint8_t* p = buf.data();
        int offset = 0;
        int count = 8;
        EXPECT_EQ(nrxsVLCEncodeEscBlock_AAC_16s1u(src.data(), len, &p, &offset, r.ctx->get()), nrxStatusBadVlcTable);
        EXPECT_EQ(nrxsVLCCountEscBits_AAC_16s32s(src.data(), len, &count, r.ctx->get()), nrxStatusBadVlcTable);
        EXPECT_EQ(p, buf.data());
        EXPECT_EQ(count, 8);
        // The encoder must find the bad pair before it writes to the buffer, even when 599 good
        // ones precede it.
        EXPECT_TRUE(buf.untouched());
        // With (1, 1) put back, the same section counts without error, which ties the failure to
        // that pair.
        src[2 * at] = 1;
        src[2 * at + 1] = 1;
        EXPECT_EQ(nrxsVLCCountEscBits_AAC_16s32s(src.data(), len, &count, r.ctx->get()), nrxStatusOk);
      }
    }
  }
}

class Mp3Escape : public ::testing::Test {
 protected:
  void SetUp() override {
    mMags = canonicalCode(256, 21);
    mCtx = std::make_unique<EncoderContext>(mp3Records(mMags), 50);
    ASSERT_EQ(mCtx->status(), nrxStatusOk);
  }

  // Checks the same things as the AAC helper, but its reference starts from the magnitude codes in
  // mMags, since an escaped MP3 pair is not its record's code with bits added at the end.
  size_t encode(GuardedBytes& buf, const std::vector<int16_t>& src, int linbits, int s, int k) {
    buf.fillRandom(static_cast<uint32_t>(src.size() * 3 + 8 * s + k + linbits));
    const std::vector<uint8_t> before = buf.snapshot();
    uint8_t* p = buf.data() + 4 + s;
    int offset = k;
    EXPECT_EQ(nrxsVLCEncodeEscBlock_MP3_16s1u(src.data(), static_cast<int>(src.size()), linbits, &p, &offset,
                                              mCtx->get()),
              nrxStatusOk);
    const size_t start = 8 * (4 + static_cast<size_t>(s)) + static_cast<size_t>(k);
    const size_t end = static_cast<size_t>(p - buf.data()) * 8 + static_cast<size_t>(offset);
    RefBitWriter ref(before, start);
    referenceMp3(ref, src, linbits, mMags);
    EXPECT_EQ(end, ref.pos());
    EXPECT_TRUE(onlyTheSpanChanged(buf, before, start, ref));
    int count = -1;
    EXPECT_EQ(nrxsVLCCountEscBits_MP3_16s32s(src.data(), static_cast<int>(src.size()), linbits, &count, mCtx->get()),
              nrxStatusOk);
    EXPECT_EQ(static_cast<size_t>(count), end - start);
    return end;
  }

  std::vector<Code> mMags;
  std::unique_ptr<EncoderContext> mCtx;
};

TEST_F(Mp3Escape, TheWorkedPair) {
  GuardedBytes buf(32, 0);
  const size_t end = encode(buf, {17, -3}, 4, 3, 6);
  const size_t start = 8 * 7 + 6;
  const Code& c = mMags[15 * 16 + 3];
  // The 6 bits after the magnitude code are 4 linbits and 2 signs.
  EXPECT_EQ(end - start, static_cast<size_t>(c.length + 6));
  EXPECT_EQ(bitsAt(buf.data(), start, c.length), c.code);
  // 17 - 15 = 2 fills the field and 17 has sign 0; -3 is below 15, so it has no field, just the
  // sign 1. Together 001001 is 0x09.
  EXPECT_EQ(bitsAt(buf.data(), start + static_cast<size_t>(c.length), 6), 0x09u);  // 0010, 0, 1
}

TEST_F(Mp3Escape, RandomPairsReadBackForEveryLinbits) {
  for (int linbits = 0; linbits <= 13; ++linbits) {
    for (int s = 0; s < 4; ++s) {
      SCOPED_TRACE(::testing::Message() << "linbits " << linbits << " p mod 4 " << s);
      // Magnitudes that fit the field, so every value reads back.
      const int32_t top = 15 + (1 << linbits) - 1;
      const std::vector<int16_t> src = randomPairs(64 + static_cast<size_t>(s), static_cast<uint32_t>(linbits * 4 + s),
                                                   top < 15 ? 15 : top);
      GuardedBytes buf(src.size() * 6 + 16, 0);
      // k moves with linbits and s instead of having its own loop; the 14 values of linbits still
      // reach all eight offsets.
      const int k = (linbits + s) % 8;
      encode(buf, src, linbits, s, k);
      const std::vector<int16_t> back =
          readBackMp3(buf.data(), 8 * (4 + static_cast<size_t>(s)) + static_cast<size_t>(k), src.size() / 2, linbits,
                      mMags);
      // src has 64 to 67 values and an odd last one is not coded, so 65 / 2 * 2 = 64 are left to
      // compare.
      EXPECT_EQ(back, std::vector<int16_t>(src.begin(), src.begin() + static_cast<long>(src.size() / 2 * 2)));
    }
  }
}

// A magnitude whose m - 15 does not fit writes the all-ones field.
TEST_F(Mp3Escape, OverflowingFieldsAreAllOnes) {
  for (int linbits : {0, 1, 4, 13, 31}) {
    SCOPED_TRACE(linbits);
    // Below 14 linbits this is one more than the field can state: with 4, big is 31 and 31 - 15 =
    // 16 needs five bits, so 1111 is written. For 31 the largest int16_t is taken, as the sum
    // would not fit.
    const int16_t big = static_cast<int16_t>(linbits >= 14 ? 32767 : 15 + (1 << linbits));
    GuardedBytes buf(32, 0);
    // The second pair has the magnitude 32768, one more than int16_t holds, beside a 15 whose
    // field is zero; encode() compares it with the reference.
    const size_t end = encode(buf, {big, 0, -32768, 15}, linbits, 0, 0);
    const Code& c = mMags[15 * 16];
    const uint64_t ones = (uint64_t{1} << linbits) - 1;
    if (linbits < 31) {
      EXPECT_EQ(bitsAt(buf.data(), 32 + static_cast<size_t>(c.length), linbits), ones);
    } else {
      // 32767 - 15 fits 31 bits: the field holds it.
      EXPECT_EQ(bitsAt(buf.data(), 32 + static_cast<size_t>(c.length), linbits), 32767u - 15);
    }
    EXPECT_GT(end, 32u);
  }
}

TEST_F(Mp3Escape, LinbitsOutside0To31AreRefused) {
  const int16_t src[] = {17, -3};
  for (int linbits : {32, -1, 1000}) {
    SCOPED_TRACE(linbits);
    GuardedBytes buf(16, 0);
    uint8_t* p = buf.data();
    int offset = 1;
    int count = 4;
    EXPECT_EQ(nrxsVLCEncodeEscBlock_MP3_16s1u(src, 2, linbits, &p, &offset, mCtx->get()), nrxStatusBadVlcTable);
    EXPECT_EQ(nrxsVLCCountEscBits_MP3_16s32s(src, 2, linbits, &count, mCtx->get()), nrxStatusBadVlcTable);
    // linbits is refused even when there is no pair to code.
    EXPECT_EQ(nrxsVLCEncodeEscBlock_MP3_16s1u(src, 0, linbits, &p, &offset, mCtx->get()), nrxStatusBadVlcTable);
    EXPECT_EQ(p, buf.data());
    EXPECT_EQ(offset, 1);
    EXPECT_EQ(count, 4);
    EXPECT_TRUE(buf.untouched());
  }
}

// The linbits field goes before the sign bits, so a record too short to
// hold them cannot carry an escape.
TEST(Mp3EscapeTable, ARecordShorterThanItsSignBitsCannotCarryAnEscape) {
  std::vector<nrxsVLCCodeRecord_32s> records = mp3Records(canonicalCode(256, 2));
  for (auto& r : records) {
    // (15, -2) has two sign bits, so a length of 1 cannot hold them and leaves nothing to split
    // the linbits in front of.
    if (r.value == mp3PairValue(15, -2)) r.length = 1;
  }
  const EncoderContext ctx(records, 0);
  // (20, -2) clips to the shortened record and needs its 5 linbits before the signs; (1, -2) below
  // uses another record. The (0, 0) ahead is codable, so the failure comes at the second pair and
  // must still leave p in place.
  const int16_t escaped[] = {0, 0, 20, -2};
  const int16_t plain[] = {0, 0, 1, -2};
  uint8_t out[16] = {};
  uint8_t* p = out;
  int offset = 0;
  int count = 3;
  EXPECT_EQ(nrxsVLCEncodeEscBlock_MP3_16s1u(escaped, 4, 5, &p, &offset, ctx.get()), nrxStatusBadVlcTable);
  EXPECT_EQ(nrxsVLCCountEscBits_MP3_16s32s(escaped, 4, 5, &count, ctx.get()), nrxStatusBadVlcTable);
  EXPECT_EQ(p, out);
  EXPECT_EQ(count, 3);
  // The short record stops just the pairs that need it; the context as a whole is still accepted.
  EXPECT_EQ(nrxsVLCEncodeEscBlock_MP3_16s1u(plain, 4, 5, &p, &offset, ctx.get()), nrxStatusOk);
}

}  // namespace
}  // namespace nrxtest
