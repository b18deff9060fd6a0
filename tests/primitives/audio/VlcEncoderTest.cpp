// The variable-length-code encoder: context building, the block and
// one-value encoders against a bit-by-bit reference writer, the counter,
// the statuses, and the encoder's pattern of contexts built back to back.
#include <nrx.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/audio/EncoderContext.h"
#include "tests/support/audio/PrefixCode.h"
#include "tests/support/audio/RefBits.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace nrxtest {
namespace {

// The word expected at byte 20 of a built context's header. Freeing a context in caller memory
// sets it to zero, and the encoders and the counter refuse a context that holds something else
// there.
constexpr uint32_t kEncodeId = 0x434D415F;

// A random code over listed values from minValue up, with unlisted values
// between them, later duplicate records of some values and code words with
// bits set above their length.
struct RandomTable {
  std::vector<nrxsVLCCodeRecord_32s> records;
  // The distinct listed values, where values[i] owns the i-th canonical code. The order of the
  // records is shuffled separately, so an index here says nothing about a record's position.
  std::vector<int32_t> values;
};

// Draws n distinct offsets out of 0 to 3n - 1 and gives each one a canonical code. About two
// thirds of the range therefore stays unlisted. The same arguments give the same table. Tests that
// code these values as int16_t need minValue + 3n - 1 to fit in 16 bits.
RandomTable randomTable(uint32_t seed, size_t n, int32_t minValue) {
  std::mt19937 rng(seed);
  const std::vector<Code> codes = canonicalCode(n, seed);
  RandomTable t;
  std::vector<int32_t> offsets(3 * n);
  for (size_t i = 0; i < offsets.size(); ++i) offsets[i] = static_cast<int32_t>(i);
  // Offset 0 stays in front of the shuffle, so it survives the resize and minValue itself is
  // listed. The table's minimum is then known exactly, while its maximum depends on the seed.
  std::shuffle(offsets.begin() + 1, offsets.end(), rng);
  offsets.resize(n);
  for (int32_t o : offsets) t.values.push_back(minValue + o);
  for (size_t i = 0; i < n; ++i) {
    // The junk starts just above the code's own bits: a code of length 5 keeps bits 0 to 4 and
    // gets random bits from bit 5 up. A builder that does not mask the code word would write wrong
    // bits. Shifting a 32-bit value by 32 or more is undefined, hence the separate case.
    const uint32_t junk = codes[i].length >= 32 ? 0 : static_cast<uint32_t>(rng()) << codes[i].length;
    t.records.push_back({t.values[i], codes[i].code | junk, codes[i].length});
  }
  std::shuffle(t.records.begin(), t.records.end(), rng);
  // The duplicates go in after the shuffle, so they stand behind the record that counts for their
  // value. Shuffling later could put a random duplicate first and give the table codes that are no
  // longer prefix-free. Their lengths stay within 0 to 31, because a length outside that range
  // would make the build refuse the whole table.
  for (size_t i = 0; i < n; i += 5) {
    t.records.push_back({t.values[i], static_cast<uint32_t>(rng()), static_cast<int32_t>(rng() % 32)});
  }
  return t;
}

// Picks n values from the listed ones, with repeats. The list must not be empty, since its size is
// the divisor, and its values must fit in int16_t.
std::vector<int16_t> randomValues(const std::vector<int32_t>& listed, size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<int16_t> v(n);
  for (int16_t& x : v) x = static_cast<int16_t>(listed[rng() % listed.size()]);
  return v;
}

// Compares the half-open bit range from..to, so an empty range counts as equal. Going bit by bit
// lets a range start or stop inside a byte.
bool sameBits(const uint8_t* a, const uint8_t* b, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i) {
    if (bitAt(a, i) != bitAt(b, i)) return false;
  }
  return true;
}

// Where the reference puts a block, and where its last code began.
struct RefResult {
  std::vector<uint8_t> bytes;
  // Position of the first bit after the last code, counted from the start of the buffer.
  size_t end;
  // Together with lastLength this tells whether the last code crossed into another 32-bit word.
  // For an empty block it stays at the start position and lastLength stays 0.
  size_t lastStart;
  int lastLength;
};

// Writes the codes one after another onto a copy of the old bytes. The map must hold every value
// in src, because at() throws for a missing one.
RefResult referenceEncode(const std::vector<uint8_t>& before, size_t start, const std::vector<int16_t>& src,
                          const std::map<int32_t, Code>& first) {
  RefBitWriter ref(before, start);
  RefResult r{{}, 0, start, 0};
  for (int16_t v : src) {
    const Code& c = first.at(v);
    r.lastStart = ref.pos();
    r.lastLength = c.length;
    ref.put(c.code, c.length);
  }
  r.end = ref.pos();
  r.bytes = ref.bytes();
  return r;
}

// Checks one block encoded at data + 4 + s with bit offset k against the
// reference, with everything the format says about the bytes around it.
::testing::AssertionResult checkBlock(const GuardedBytes& buf, const std::vector<uint8_t>& before, size_t start,
                                      const uint8_t* endPtr, int endOffset, const std::vector<int16_t>& src,
                                      const std::map<int32_t, Code>& first, const PrefixMatcher& matcher) {
  const uint8_t* data = buf.data();
  const RefResult ref = referenceEncode(before, start, src, first);
  // Byte pointer and bit offset are folded into one bit position, so 3 bytes and offset 5 become
  // bit 29. The separate range check on the offset is still needed: 2 bytes and offset 13 would
  // give the same 29.
  if (static_cast<size_t>(endPtr - data) * 8 + static_cast<size_t>(endOffset) != ref.end) {
    return ::testing::AssertionFailure() << "end position " << (endPtr - data) << ":" << endOffset << ", expected bit "
                                         << ref.end;
  }
  if (endOffset < 0 || endOffset > 7) return ::testing::AssertionFailure() << "offset " << endOffset;
  if (!sameBits(data, ref.bytes.data(), start, ref.end)) return ::testing::AssertionFailure() << "coded bits differ";
  if (!sameBits(data, before.data(), 0, start)) return ::testing::AssertionFailure() << "bits before the start changed";
  // Decoding the output is a second check that does not rely on the reference writer. The position
  // must also stop exactly at the end, so a surplus or missing bit after the last value shows up.
  size_t pos = start;
  for (size_t i = 0; i < src.size(); ++i) {
    int32_t v;
    if (!matcher.next(data, &pos, &v) || v != src[i]) {
      return ::testing::AssertionFailure() << "value " << i << " does not decode back";
    }
  }
  if (pos != ref.end) return ::testing::AssertionFailure() << "decoding ends at " << pos;
  // Words are 32 bits, counted from the start of the buffer. A last code that ends exactly on a
  // word boundary leaves the next word alone. A last code of length 0 is excluded, because it
  // rewrites the word at its position even when that position is a boundary.
  const bool endsAtBoundary = ref.end % 32 == 0 && ref.lastLength > 0;
  // With a last code from bit 61 to bit 67, 61 / 32 is 1 and 67 / 32 is 2, so it crossed. The last
  // bit is end - 1: a code over bits 61 to 63 ends at 64 but still lies wholly in word 1.
  const bool crossed = ref.lastLength > 0 && ref.lastStart / 32 != (ref.end - 1) / 32;
  const size_t wordEnd = (ref.end / 32 + 1) * 32;
  // The ones after the end are demanded where the last code stayed inside one word. After a
  // crossing the rest of the new word is left open, so this check must not be widened to that
  // case.
  if (!endsAtBoundary && !crossed) {
    for (size_t i = ref.end; i < wordEnd; ++i) {
      if (bitAt(data, i) != 1) return ::testing::AssertionFailure() << "bit " << i << " after the end is not 1";
    }
  }
  // First byte that must still hold its old content. An end at bit 68 gives byte 12, the end of
  // the word with bits 64 to 95, while an end at bit 64 reached by a code of non-zero length gives
  // byte 8.
  const size_t touchedEnd = endsAtBoundary ? ref.end / 8 : wordEnd / 8;
  for (size_t i = touchedEnd; i < buf.bytes(); ++i) {
    if (data[i] != before[i]) return ::testing::AssertionFailure() << "byte " << i << " after the final word changed";
  }
  return buf.guardsIntact();
}

TEST(VlcEncoderContext, SizeOfOneRecordAndOfTheEscapeLayout) {
  const nrxsVLCCodeRecord_32s one[] = {{-7, 1, 1}};
  int size = 0;
  ASSERT_EQ(nrxsVLCEncodeGetSize_32s(one, 1, &size), nrxStatusOk);
  // One value needs two length entries, as 2^1 is the first power of two above 1. That makes 4 * 0
  // + 4 * 2 + 132 = 140 by the formula the next test uses.
  EXPECT_EQ(size, 140);
  const auto escape = aacPairRecords(signedPairs(canonicalCode(289, 3), 16));
  ASSERT_EQ(escape.size(), 1089u);
  ASSERT_EQ(nrxsVLCEncodeGetSize_32s(escape.data(), 1089, &size), nrxStatusOk);
  // By the same formula this is a span of 2081 values with 4096 length entries: 4 * 2080 + 4 *
  // 4096 + 132 = 24836.
  EXPECT_EQ(size, 24836);
}

// The four-records-per-step scan must find the extremes wherever they sit.
TEST(VlcEncoderContext, SizeFollowsTheExtremesAtEveryPosition) {
  // Sizes 1 to 13 cover up to three full steps of four records with every tail of 0 to 3 records.
  // The maximum sits right after the minimum and wraps to index 0, so the two extremes also fall
  // on both sides of a step.
  for (int n = 1; n <= 13; ++n) {
    for (int at = 0; at < n; ++at) {
      std::vector<nrxsVLCCodeRecord_32s> t(static_cast<size_t>(n), {5, 0, 1});
      t[static_cast<size_t>(at)].value = -2000;
      if (n > 1) t[static_cast<size_t>((at + 1) % n)].value = 100;
      // From -2000 to 100 there are 2101 values. With one record the 100 is not placed, and the
      // lone -2000 spans 1.
      const int64_t span = n == 1 ? 1 : 2101;
      int b = 0;
      while ((int64_t{1} << b) <= span) ++b;
      int size = 0;
      ASSERT_EQ(nrxsVLCEncodeGetSize_32s(t.data(), n, &size), nrxStatusOk);
      EXPECT_EQ(size, 4 * (span - 1) + 4 * (int64_t{1} << b) + 132) << "n " << n << " at " << at;
    }
  }
}

TEST(VlcEncoderContext, BuildRefusals) {
  const nrxsVLCCodeRecord_32s good[] = {{0, 1, 1}, {1, 0, 1}};
  // The values 0 and 2^29 - 1 span exactly 2^29 values. Both lengths are valid, so the refusal can
  // come from the span alone.
  std::vector<nrxsVLCCodeRecord_32s> wide = {{0, 0, 1}, {(1 << 29) - 1, 1, 1}};
  struct Row {
    const char* what;
    std::vector<nrxsVLCCodeRecord_32s> table;
    int size;
    bool nullTable;
    nrxStatus expected;
  };
  std::vector<Row> rows = {
      {"null table", {}, 2, true, nrxStatusNullPointer},
      {"size 0", {good[0], good[1]}, 0, false, nrxStatusBadVlcTable},
      {"size -1", {good[0], good[1]}, -1, false, nrxStatusBadVlcTable},
      {"span of 2^29 values", wide, 2, false, nrxStatusBadVlcTable},
      {"full 32-bit span", {{INT32_MIN, 0, 1}, {INT32_MAX, 1, 1}}, 2, false, nrxStatusBadVlcTable},
  };
  // A bad length in each lane of the four-record scan and in its tail.
  for (int at = 0; at < 9; ++at) {
    // 32 is the first length above the accepted range and -1 the first below it. INT32_MIN catches
    // a check that negates the length or subtracts from it.
    for (int bad : {32, -1, INT32_MIN}) {
      std::vector<nrxsVLCCodeRecord_32s> t;
      for (int i = 0; i < 9; ++i) t.push_back({i, 0, i == at ? bad : 4});
      rows.push_back({"bad length", t, 9, false, nrxStatusBadVlcTable});
    }
  }
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const nrxsVLCCodeRecord_32s* table = r.nullTable ? nullptr : r.table.data();
    // A value no successful call would report, so the check below shows that a refusal leaves the
    // output alone.
    int size = -5;
    EXPECT_EQ(nrxsVLCEncodeGetSize_32s(table, r.size, &size), r.expected);
    EXPECT_EQ(size, -5);
    GuardedBytes block(512, 3);
    EXPECT_EQ(nrxsVLCEncodeInit_32s(table, r.size, reinterpret_cast<nrxsVLCEncodeContext_32s*>(block.data())),
              r.expected);
    EXPECT_TRUE(block.untouched());
    // The pointer serves as a recognisable non-null value and is not dereferenced here. A refused
    // table must leave the caller's pointer as it was, unlike a failed allocation, which sets it
    // to null.
    nrxsVLCEncodeContext_32s* sentinel = reinterpret_cast<nrxsVLCEncodeContext_32s*>(block.data());
    nrxsVLCEncodeContext_32s* ctx = sentinel;
    EXPECT_EQ(nrxsVLCEncodeInitAlloc_32s(table, r.size, &ctx), r.expected);
    EXPECT_EQ(ctx, sentinel);
  }
  EXPECT_EQ(nrxsVLCEncodeGetSize_32s(good, 2, nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsVLCEncodeInit_32s(good, 2, nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsVLCEncodeInitAlloc_32s(good, 2, nullptr), nrxStatusNullPointer);
}

// Swaps the raw allocator for one that always fails.
class FailingAllocator {
 public:
  // The hook is a global function pointer, so the replacement has to be a lambda without captures.
  // The old hook is kept and put back by the destructor, which restores it even if the scope is
  // left early.
  FailingAllocator() : mSaved(nrxMallocHook) { nrxMallocHook = [](size_t) -> void* { return nullptr; }; }
  ~FailingAllocator() { nrxMallocHook = mSaved; }

 private:
  void* (*mSaved)(size_t);
};

TEST(VlcEncoderContext, InitAllocFailureAndOwnership) {
  const nrxsVLCCodeRecord_32s t[] = {{3, 1, 1}, {4, 0, 1}};
  // Starts as its own address, which is not null, so the null check after the failed call proves
  // that the function wrote the pointer.
  nrxsVLCEncodeContext_32s* ctx = reinterpret_cast<nrxsVLCEncodeContext_32s*>(&ctx);
  {
    FailingAllocator failing;
    EXPECT_EQ(nrxsVLCEncodeInitAlloc_32s(t, 2, &ctx), nrxStatusNoMemory);
  }
  EXPECT_EQ(ctx, nullptr);
  ASSERT_EQ(nrxsVLCEncodeInitAlloc_32s(t, 2, &ctx), nrxStatusOk);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(ctx) % 64, 0u);
  uint32_t owned;
  uint32_t id;
  // Byte 16 of the header tells who owns the memory: 1 for a block from InitAlloc, 0 for a context
  // built in caller memory. memcpy reads it without needing the context's type.
  std::memcpy(&owned, reinterpret_cast<uint8_t*>(ctx) + 16, 4);
  std::memcpy(&id, reinterpret_cast<uint8_t*>(ctx) + 20, 4);
  EXPECT_EQ(owned, 1u);
  EXPECT_EQ(id, kEncodeId);
  // The leak checker of the sanitizer build sees a block Free did not
  // release.
  nrxsVLCEncodeFree_32s(ctx);
  nrxsVLCEncodeFree_32s(nullptr);
}

TEST(VlcEncoderContext, HeaderAndTablesInCallerMemory) {
  // Value 2 twice (the first wins), value 4 unlisted, 0xFF of length 5.
  const std::vector<nrxsVLCCodeRecord_32s> t = {
      {2, 0x3, 2}, {-1, 0xFF, 5}, {2, 0x0, 7}, {5, 0x1, 3}, {0, 0x5, 4}, {1, 0, 0}, {3, 0x1, 1}};
  // Several misalignments of the caller's memory. The header fields and both tables have to come
  // out the same for all of them.
  for (size_t offset : {size_t{0}, size_t{1}, size_t{37}, size_t{63}}) {
    SCOPED_TRACE(offset);
    EncoderContext ctx(t, offset);
    ASSERT_EQ(ctx.status(), nrxStatusOk);
    const uint8_t* a = ctx.header();
    uint64_t lengthTable;
    std::memcpy(&lengthTable, a, 8);
    EXPECT_EQ(lengthTable, reinterpret_cast<uintptr_t>(a) + 64);
    // Stored negated, so that value + 1 is the table index here: -1 goes to entry 0 and 5 to entry
    // 6.
    EXPECT_EQ(static_cast<int32_t>(ctx.word(8)), 1);   // -min
    EXPECT_EQ(static_cast<int32_t>(ctx.word(12)), 3);  // 2^3 > 7 values
    EXPECT_EQ(ctx.word(16), 0u);
    EXPECT_EQ(ctx.word(20), kEncodeId);
    // The lengths start at byte 64 with 2^3 = 8 entries, and the codes follow at byte 64 + 32 =
    // 96. Value 2 has index 3, so its length is at byte 76 and its code at byte 108.
    const auto length = [&](int v) { return static_cast<int32_t>(ctx.word(64 + 4 * static_cast<size_t>(v + 1))); };
    const auto code = [&](int v) { return ctx.word(64 + 4 * 8 + 4 * static_cast<size_t>(v + 1)); };
    EXPECT_EQ(length(2), 2);
    EXPECT_EQ(code(2), 0x3u);
    EXPECT_EQ(length(-1), 5);
    // 0xFF cut to its 5 bits is 0x1F. The masking happens while building, so the stored code
    // carries no surplus bits.
    EXPECT_EQ(code(-1), 0x1Fu);
    EXPECT_EQ(length(4), -1);  // unlisted inside the range
    EXPECT_EQ(length(6), -1);  // past max, inside the 2^b entries
    // Ownership is 0 here, so the bytes still belong to the test and can be read after the call to
    // see that the id is gone.
    nrxsVLCEncodeFree_32s(ctx.get());
    EXPECT_EQ(ctx.word(20), 0u);
  }
}

class VlcBlockEncoder : public ::testing::TestWithParam<uint32_t> {};

// Every start position of a word (p mod 4 and k) and every length up to
// 300, for codes with a negative min, duplicate records and over-wide code
// words.
TEST_P(VlcBlockEncoder, MatchesTheReferenceWriterAtEveryStart) {
  const uint32_t seed = GetParam();
  // Seed 1 gives 48 distinct values from -41 up, seed 2 gives 59 from -42 up. Both tables mix
  // negative and positive values.
  const RandomTable table = randomTable(seed, 37 + seed * 11, -40 - static_cast<int32_t>(seed));
  const EncoderContext ctx(table.records, 5 + seed);
  ASSERT_EQ(ctx.status(), nrxStatusOk);
  const auto first = firstRecordByValue(table.records);
  const PrefixMatcher matcher(table.records);
  std::vector<size_t> lengths;
  for (size_t len = 1; len <= 300; ++len) lengths.push_back(len);
  // Blocks up to 1024 values are coded on the stack first, longer ones in
  // place.
  lengths.insert(lengths.end(), {1023, 1024, 1025, 3001});
  for (size_t len : lengths) {
    const std::vector<int16_t> src = randomValues(table.values, len, seed * 1000 + static_cast<uint32_t>(len));
    for (int s = 0; s < 4; ++s) {
      // Blocks up to 300 values run with all eight bit offsets, the long ones with 3 and 4 only,
      // which keeps the slow bit-by-bit checks short.
      for (int k = len <= 300 ? 0 : 3; k < (len <= 300 ? 8 : 5); ++k) {
        SCOPED_TRACE(::testing::Message() << "len " << len << " p mod 4 " << s << " k " << k);
        // Four bytes in front show writes before the start, and four bytes per value leave room
        // for codes of up to 32 bits. The random fill makes a changed neighbouring bit visible,
        // which a buffer of zeros could hide.
        GuardedBytes buf(8 + len * 4 + 8, 0);
        buf.fillRandom(static_cast<uint32_t>(len * 32 + s * 8 + k));
        const std::vector<uint8_t> before = buf.snapshot();
        uint8_t* p = buf.data() + 4 + s;
        int offset = k;
        ASSERT_EQ(nrxsVLCEncodeBlock_16s1u(src.data(), static_cast<int>(len), &p, &offset, ctx.get()), nrxStatusOk);
        ASSERT_TRUE(checkBlock(buf, before, 8 * (4 + s) + k, p, offset, src, first, matcher));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, VlcBlockEncoder, ::testing::Values(1u, 2u));

TEST(VlcBlockEncoderCases, OneValueEqualsABlockOfOne) {
  const RandomTable table = randomTable(9, 50, -25);
  const EncoderContext ctx(table.records, 17);
  ASSERT_EQ(ctx.status(), nrxStatusOk);
  for (int32_t v : table.values) {
    for (int start = 0; start < 32; ++start) {
      GuardedBytes a(16, 0);
      GuardedBytes b(16, 0);
      // Both buffers get the same seed and so the same old bytes. The comparison of whole
      // snapshots then covers the bits before the start and the rewritten rest of the word as well
      // as the code.
      a.fillRandom(static_cast<uint32_t>(start));
      b.fillRandom(static_cast<uint32_t>(start));
      uint8_t* pa = a.data() + 4 + start / 8;
      uint8_t* pb = b.data() + 4 + start / 8;
      int oa = start % 8;
      int ob = start % 8;
      const int16_t src = static_cast<int16_t>(v);
      ASSERT_EQ(nrxsVLCEncodeBlock_16s1u(&src, 1, &pa, &oa, ctx.get()), nrxStatusOk);
      ASSERT_EQ(nrxsVLCEncodeOne_16s1u(src, &pb, &ob, ctx.get()), nrxStatusOk);
      EXPECT_EQ(pa - a.data(), pb - b.data());
      EXPECT_EQ(oa, ob);
      EXPECT_EQ(a.snapshot(), b.snapshot()) << "value " << v << " start " << start;
    }
  }
}

// The three word cases at p = 3 mod 4, k = 5 (three free bits).
TEST(VlcBlockEncoderCases, FreeBitsEqualAndCrossingAWordBoundary) {
  // 0x59 is 1011001 in 7 bits. Starting with three free bits, 101 fills byte p and 1001 opens the
  // next word, so the call ends at byte 1, offset 4.
  const std::vector<nrxsVLCCodeRecord_32s> t = {{0, 0x1, 1}, {1, 0x2, 3}, {2, 0x59, 7}};
  const EncoderContext ctx(t, 0);
  struct Row {
    int16_t value;
    int endByte;  // relative to p
    int endOffset;
    uint8_t byteP;     // byte p after the call, from an old value of 0xA6
    int nextTopBits;   // bits of byte p + 1 the code set (-1: the word after is untouched)
    uint8_t nextTop;
  };
  const Row rows[] = {
      {0, 0, 6, 0xA0 | 0x04 | 0x03, -1, 0},  // the code bit is bit 6 of byte p, ones after it
      {1, 1, 0, 0xA0 | 0x02, -1, 0},        // fills the word: next word untouched
      {2, 1, 4, 0xA0 | 0x05, 4, 0x9},       // 101 ends the word, 1001 begins the next
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.value);
    GuardedBytes buf(16, 0);
    buf.fillRandom(7);
    // 0xA6 is 10100110. Its top five bits, 0xA0, lie before the start and must survive, while the
    // low three, 110, are overwritten in all three rows.
    buf.data()[7] = 0xA6;
    const std::vector<uint8_t> before = buf.snapshot();
    uint8_t* p = buf.data() + 7;
    int offset = 5;
    ASSERT_EQ(nrxsVLCEncodeBlock_16s1u(&r.value, 1, &p, &offset, ctx.get()), nrxStatusOk);
    EXPECT_EQ(p - (buf.data() + 7), r.endByte);
    EXPECT_EQ(offset, r.endOffset);
    EXPECT_EQ(buf.data()[7], r.byteP);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(buf.data()[i], before[static_cast<size_t>(i)]) << "byte " << i;
    if (r.nextTopBits < 0) {
      for (int i = 8; i < 16; ++i) EXPECT_EQ(buf.data()[i], before[static_cast<size_t>(i)]) << "byte " << i;
    } else {
      EXPECT_EQ(buf.data()[8] >> (8 - r.nextTopBits), r.nextTop);
      // Checking resumes at byte 12, because the crossing code touches the word of bytes 8 to 11.
      // Its bits after the code are left unchecked.
      for (int i = 12; i < 16; ++i) EXPECT_EQ(buf.data()[i], before[static_cast<size_t>(i)]) << "byte " << i;
    }
  }
}

// A code of length 0 still rewrites its word with ones after the position,
// also at the start of a word, where the word-wise writer reads and writes
// it whole.
TEST(VlcBlockEncoderCases, ALengthZeroCodeRewritesItsWord) {
  // Value 0 writes 010 into the three free bits, which gives 0xA2 and puts the position at the
  // start of the next word. The code of value 1 then adds no bits there.
  const std::vector<nrxsVLCCodeRecord_32s> t = {{0, 0x2, 3}, {1, 0x7, 0}};
  const EncoderContext ctx(t, 0);
  GuardedBytes buf(16, 0);
  buf.fillRandom(3);
  buf.data()[7] = 0xA6;
  // Sets a byte that is not 0xFF beforehand, so the check for ones cannot pass on old content.
  buf.data()[8] = 0x12;
  const int16_t src[] = {0, 1};
  uint8_t* p = buf.data() + 7;
  int offset = 5;
  ASSERT_EQ(nrxsVLCEncodeBlock_16s1u(src, 2, &p, &offset, ctx.get()), nrxStatusOk);
  EXPECT_EQ(p, buf.data() + 8);
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(buf.data()[7], 0xA2);
  for (int i = 8; i < 12; ++i) EXPECT_EQ(buf.data()[i], 0xFF) << "byte " << i;
}

TEST(VlcCounter, SumsTheLengths) {
  // The code words are all 0 because the counter's result depends on the lengths alone: 3 + 5 + 7
  // = 15.
  const std::vector<nrxsVLCCodeRecord_32s> t = {{-1, 0, 3}, {0, 0, 5}, {1, 0, 7}};
  const EncoderContext ctx(t, 9);
  const int16_t src[] = {-1, 0, 1};
  int count = -1;
  ASSERT_EQ(nrxsVLCCountBits_16s32s(src, 3, &count, ctx.get()), nrxStatusOk);
  EXPECT_EQ(count, 15);
}

TEST(VlcCounter, EqualsTheBitsTheBlockEncoderWrites) {
  const RandomTable table = randomTable(4, 90, -300);
  const EncoderContext ctx(table.records, 1);
  // Short lengths, lengths around 16, 256 and 300, and odd ones, so that a counter working in
  // groups also has to handle its remainders.
  for (int len : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 255, 256, 297, 298, 299, 300, 1001}) {
    const std::vector<int16_t> src = randomValues(table.values, static_cast<size_t>(len), static_cast<uint32_t>(len));
    int count = -1;
    ASSERT_EQ(nrxsVLCCountBits_16s32s(src.data(), len, &count, ctx.get()), nrxStatusOk);
    std::vector<uint8_t> buf(static_cast<size_t>(len) * 4 + 16);
    uint8_t* p = buf.data() + 3;
    int offset = 2;
    ASSERT_EQ(nrxsVLCEncodeBlock_16s1u(src.data(), len, &p, &offset, ctx.get()), nrxStatusOk);
    // The start offset of 2 bits is taken off again. Ending 4 bytes on at offset 1 would mean 4 *
    // 8 + 1 - 2 = 31 bits.
    EXPECT_EQ(count, (p - (buf.data() + 3)) * 8 + offset - 2) << "len " << len;
  }
}

TEST(VlcEncoderStatuses, InTheOrderOfTheChecks) {
  const std::vector<nrxsVLCCodeRecord_32s> t = {{-3, 0, 2}, {-2, 1, 2}, {0, 2, 2}, {1, 3, 2}};
  EncoderContext ctx(t, 11);
  // Wherever an aligned header falls in these bytes, its id reads 0x5A5A5A5A, which differs from
  // kEncodeId.
  std::vector<uint8_t> garbage(256, 0x5A);
  const auto* bad = reinterpret_cast<const nrxsVLCEncodeContext_32s*>(garbage.data());
  // The three values are listed in the table, so a refusal comes from the argument a row spoils
  // and not from the data.
  const int16_t src[] = {-3, 0, 1};
  uint8_t out[16] = {};
  uint8_t* p = out + 4;
  int offset = 3;
  int count = 77;
  const auto block = [&](const int16_t* s, int n, uint8_t** pp, int* po, const nrxsVLCEncodeContext_32s* c) {
    return nrxsVLCEncodeBlock_16s1u(s, n, pp, po, c);
  };
  // Runs a call with a bad offset in the shared variable and then restores the old one, so the
  // common check for offset 3 holds for these rows too. If the call changed the offset, the result
  // is 12345, which matches no expected status.
  const auto with = [&](int o, auto call) {
    const int saved = offset;
    offset = o;
    const nrxStatus st = call();
    const bool same = offset == o;
    offset = saved;
    return same ? st : nrxStatus{12345};
  };
  struct Row {
    const char* what;
    std::function<nrxStatus()> call;
    nrxStatus expected;
  };
  const auto* c = ctx.get();
  const Row rows[] = {
      {"block: null pSrc", [&] { return block(nullptr, 3, &p, &offset, c); }, nrxStatusNullPointer},
      {"block: null pSrc, srcLen 0", [&] { return block(nullptr, 0, &p, &offset, c); }, nrxStatusNullPointer},
      {"block: null context", [&] { return block(src, 3, &p, &offset, nullptr); }, nrxStatusNullPointer},
      {"block: null ppDst", [&] { return block(src, 3, nullptr, &offset, c); }, nrxStatusNullPointer},
      {"block: null offset", [&] { return block(src, 3, &p, nullptr, c); }, nrxStatusNullPointer},
      {"block: srcLen 0", [&] { return block(src, 0, &p, &offset, c); }, nrxStatusBadVlcTable},
      {"block: srcLen -1", [&] { return block(src, -1, &p, &offset, c); }, nrxStatusBadVlcTable},
      {"block: offset 8", [&] { return with(8, [&] { return block(src, 3, &p, &offset, c); }); }, nrxStatusBadVlcTable},
      {"block: offset -1", [&] { return with(-1, [&] { return block(src, 3, &p, &offset, c); }); },
       nrxStatusBadVlcTable},
      {"block: wrong id", [&] { return block(src, 3, &p, &offset, bad); }, nrxStatusBadVlcTable},
      {"one: null context", [&] { return nrxsVLCEncodeOne_16s1u(0, &p, &offset, nullptr); }, nrxStatusNullPointer},
      {"one: null ppDst", [&] { return nrxsVLCEncodeOne_16s1u(0, nullptr, &offset, c); }, nrxStatusNullPointer},
      {"one: null offset", [&] { return nrxsVLCEncodeOne_16s1u(0, &p, nullptr, c); }, nrxStatusNullPointer},
      {"one: offset 8", [&] { return with(8, [&] { return nrxsVLCEncodeOne_16s1u(0, &p, &offset, c); }); },
       nrxStatusBadVlcTable},
      {"one: offset -1", [&] { return with(-1, [&] { return nrxsVLCEncodeOne_16s1u(0, &p, &offset, c); }); },
       nrxStatusBadVlcTable},
      {"one: wrong id", [&] { return nrxsVLCEncodeOne_16s1u(0, &p, &offset, bad); }, nrxStatusBadVlcTable},
      {"count: null pSrc", [&] { return nrxsVLCCountBits_16s32s(nullptr, 3, &count, c); }, nrxStatusNullPointer},
      {"count: null count", [&] { return nrxsVLCCountBits_16s32s(src, 3, nullptr, c); }, nrxStatusNullPointer},
      {"count: null context", [&] { return nrxsVLCCountBits_16s32s(src, 3, &count, nullptr); }, nrxStatusNullPointer},
      {"count: srcLen 0", [&] { return nrxsVLCCountBits_16s32s(src, 0, &count, c); }, nrxStatusBadVlcTable},
      {"count: wrong id", [&] { return nrxsVLCCountBits_16s32s(src, 3, &count, bad); }, nrxStatusBadVlcTable},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(r.call(), r.expected);
    // A refusal must leave the position, the count and the output bytes as they were. The rows
    // share these variables, so a change would also disturb the rows after it.
    EXPECT_EQ(p, out + 4);
    EXPECT_EQ(offset, 3);
    EXPECT_EQ(count, 77);
    for (uint8_t b : out) EXPECT_EQ(b, 0);
  }
}

TEST(VlcEncoderStatuses, AFreedContextInCallerMemoryIsRefused) {
  const std::vector<nrxsVLCCodeRecord_32s> t = {{0, 0, 1}, {1, 1, 1}};
  EncoderContext ctx(t, 30);
  // The memory stays with the test, and the pointer can still be passed on. The cleared id is what
  // makes the three calls below refuse it.
  nrxsVLCEncodeFree_32s(ctx.get());
  const int16_t src[] = {0, 1};
  uint8_t out[8] = {};
  uint8_t* p = out;
  int offset = 0;
  int count = 5;
  EXPECT_EQ(nrxsVLCEncodeBlock_16s1u(src, 2, &p, &offset, ctx.get()), nrxStatusBadVlcTable);
  EXPECT_EQ(nrxsVLCEncodeOne_16s1u(0, &p, &offset, ctx.get()), nrxStatusBadVlcTable);
  EXPECT_EQ(nrxsVLCCountBits_16s32s(src, 2, &count, ctx.get()), nrxStatusBadVlcTable);
  EXPECT_EQ(p, out);
  EXPECT_EQ(count, 5);
}

// A value past max, one below min and one inside the range the table does
// not list are refused before anything is written, wherever they sit.
TEST(VlcEncoderStatuses, ValuesTheTableDoesNotListAreRefused) {
  // Values -3..5 without 2: nine values, 16 length entries.
  std::vector<nrxsVLCCodeRecord_32s> t;
  for (int v = -3; v <= 5; ++v) {
    if (v != 2) t.push_back({v, static_cast<uint32_t>(v + 3), 4});
  }
  const EncoderContext ctx(t, 2);
  // The index is the value plus 3. 6 and 12 give 9 and 15, past max but inside the 16 entries, 13
  // gives 16, the first index outside, and -4 gives -1. 2 falls on an unlisted entry, and the
  // 16-bit extremes test the index arithmetic.
  for (int16_t unlisted : {int16_t{6}, int16_t{12}, int16_t{13}, int16_t{-4}, int16_t{2}, int16_t{INT16_MIN},
                           int16_t{INT16_MAX}}) {
    // First, middle and last places, for blocks on both sides of the 1024-value limit between
    // coding on the stack and coding in place. In the last place a block coded in place would
    // already have written nearly everything unless the values are checked first.
    for (const auto& [len, at] : {std::pair<int, size_t>{300, 0}, {300, 7}, {300, 299}, {1024, 1023}, {1025, 3},
                                  {1025, 1024}, {5000, 4999}}) {
      SCOPED_TRACE(::testing::Message() << "value " << unlisted << " at " << at << " of " << len);
      std::vector<int16_t> src(static_cast<size_t>(len), 1);
      src[at] = unlisted;
      GuardedBytes buf(static_cast<size_t>(len), 0);
      uint8_t* p = buf.data() + 1;
      int offset = 6;
      int count = 99;
      EXPECT_EQ(nrxsVLCEncodeBlock_16s1u(src.data(), len, &p, &offset, ctx.get()), nrxStatusBadVlcTable);
      EXPECT_EQ(nrxsVLCCountBits_16s32s(src.data(), len, &count, ctx.get()), nrxStatusBadVlcTable);
      EXPECT_EQ(nrxsVLCEncodeOne_16s1u(unlisted, &p, &offset, ctx.get()), nrxStatusBadVlcTable);
      EXPECT_EQ(p, buf.data() + 1);
      EXPECT_EQ(offset, 6);
      EXPECT_EQ(count, 99);
      EXPECT_TRUE(buf.untouched());
    }
  }
}

// The encoder's twelve spectral contexts, each built where the previous
// one's size ends, starting at an unaligned address.
TEST(VlcEncoderPattern, TwelveContextsBackToBack) {
  const size_t counts[] = {121, 81, 81, 625, 625, 81, 81, 225, 225, 625, 625, 1089};
  std::vector<RandomTable> tables;
  std::vector<int> sizes;
  size_t total = 0;
  for (size_t i = 0; i < 12; ++i) {
    // Starting at minus the count, the widest table reaches at most -1089 + 3 * 1089 - 1 = 2177,
    // so the values fit in int16_t.
    tables.push_back(randomTable(static_cast<uint32_t>(100 + i), counts[i], -static_cast<int32_t>(counts[i])));
    int size = 0;
    ASSERT_EQ(nrxsVLCEncodeGetSize_32s(tables[i].records.data(), static_cast<int>(tables[i].records.size()), &size),
              nrxStatusOk);
    sizes.push_back(size);
    total += static_cast<size_t>(size);
  }
  GuardedBytes region(total, 13);
  std::vector<nrxsVLCEncodeContext_32s*> contexts;
  uint8_t* at = region.data();
  for (size_t i = 0; i < 12; ++i) {
    auto* c = reinterpret_cast<nrxsVLCEncodeContext_32s*>(at);
    ASSERT_EQ(nrxsVLCEncodeInit_32s(tables[i].records.data(), static_cast<int>(tables[i].records.size()), c),
              nrxStatusOk);
    contexts.push_back(c);
    // Advances by the reported size with no rounding, so most contexts start unaligned. The size
    // must therefore include the room needed to align the header inside it.
    at += sizes[i];
  }
  ASSERT_TRUE(region.guardsIntact());
  // Runs after all twelve are built. A context that wrote past its size into a neighbour would
  // then show up as wrong codes, while the guards catch writes outside the region as a whole.
  for (size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const auto first = firstRecordByValue(tables[i].records);
    const PrefixMatcher matcher(tables[i].records);
    const std::vector<int16_t> src = randomValues(tables[i].values, 257, static_cast<uint32_t>(i));
    GuardedBytes buf(257 * 4 + 16, 0);
    buf.fillRandom(static_cast<uint32_t>(i));
    const std::vector<uint8_t> before = buf.snapshot();
    uint8_t* p = buf.data() + 6;
    int offset = 1;
    ASSERT_EQ(nrxsVLCEncodeBlock_16s1u(src.data(), 257, &p, &offset, contexts[i]), nrxStatusOk);
    EXPECT_TRUE(checkBlock(buf, before, 8 * 6 + 1, p, offset, src, first, matcher));
    int count = 0;
    ASSERT_EQ(nrxsVLCCountBits_16s32s(src.data(), 257, &count, contexts[i]), nrxStatusOk);
    EXPECT_EQ(count, (p - buf.data()) * 8 + offset - (8 * 6 + 1));
  }
}

TEST(VlcEncoderPattern, ThreadsShareOneContext) {
  const RandomTable table = randomTable(77, 300, -150);
  const EncoderContext ctx(table.records, 21);
  const std::vector<int16_t> src = randomValues(table.values, 4000, 5);
  // Zeros here and in each thread's buffer make the whole vectors comparable, including the bytes
  // after the coded block.
  std::vector<uint8_t> expected(4000 * 4 + 16, 0);
  uint8_t* p = expected.data();
  int offset = 0;
  ASSERT_EQ(nrxsVLCEncodeBlock_16s1u(src.data(), 4000, &p, &offset, ctx.get()), nrxStatusOk);
  std::vector<std::vector<uint8_t>> outs(4, std::vector<uint8_t>(expected.size(), 0));
  std::vector<nrxStatus> statuses(4, -1);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 4; ++t) {
    // The context, the source and the expected bytes are only read by the threads, and each thread
    // writes its own output and status entry, so no lock is needed. The index is captured by value
    // because the loop variable changes while the threads run.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        std::fill(outs[t].begin(), outs[t].end(), 0);
        uint8_t* q = outs[t].data();
        int o = 0;
        statuses[t] = nrxsVLCEncodeBlock_16s1u(src.data(), 4000, &q, &o, ctx.get());
        // Stops at the first bad round, so the next fill does not wipe the evidence that is
        // compared after the join.
        if (statuses[t] != nrxStatusOk || outs[t] != expected) return;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (size_t t = 0; t < 4; ++t) {
    EXPECT_EQ(statuses[t], nrxStatusOk);
    EXPECT_EQ(outs[t], expected) << "thread " << t;
  }
}

}  // namespace
}  // namespace nrxtest
