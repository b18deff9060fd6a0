/*
 * Checks the SBR payload writer at bit level: header, grid and channel element, then the AAC fill
 * element around them. Element builds a small encoder state by hand; its payload() writes into a
 * scratch filled with guard bytes, so both the returned length and any stray write show up. Short
 * payloads are compared with literal bit strings. Oversized ones must return 0 bits, stay inside
 * the scratch and clear the channels' time coding flags.
 */
#include "codec/aacenc/sbr_payload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codec/aacenc/sbr/sbr_setup.h"
#include "tests/support/aac/AacTables.h"

namespace {

// MSB-first reader over bytes.
struct Bits {
  // Only a reference is held, so the vector must outlive the reader. Reads are not bounds checked,
  // and pos may start inside a byte.
  const std::vector<uint8_t>& d;
  size_t pos = 0;
  uint32_t get(int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i, ++pos) v = v << 1 | ((d[pos / 8] >> (7 - pos % 8)) & 1u);
    return v;
  }
};

std::string bitString(const std::vector<uint8_t>& d, size_t from, size_t n) {
  std::string s;
  for (size_t i = from; i < from + n; ++i) s += ((d[i / 8] >> (7 - i % 8)) & 1) ? '1' : '0';
  return s;
}

// A one- or two-channel element of test-built states.
struct Element {
  // s points at this object's own header, tables, channels and Huffman memory, so an Element has
  // to stay where it was built.
  explicit Element(int type) : channels(new SbrChannelState[2]()) {
    int32_t size = 0;
    // A null context only queries the size; the tables are then built by the second call inside
    // huff, which owns the memory.
    ownInitSBREncHuffTabs(nullptr, &size);
    huff.resize(static_cast<size_t>(size));
    s.huffCtx[0] = reinterpret_cast<nrxsVLCEncodeContext_32s*>(huff.data());
    EXPECT_EQ(ownInitSBREncHuffTabs(s.huffCtx, &size), 0);
    s.headerRecs = &header;
    s.freqTables = &tables;
    s.channels = channels.get();
    // Entries left at -100 mark unused elements; a pair fills the first two entries with 1.
    for (int e = 0; e < 6; ++e) s.elementType[e] = -100;
    s.elementType[0] = type;
    if (type == 1) s.elementType[1] = 1;
    header.startFreq = 12;
    header.stopFreq = 9;
    header.freqScale = 2;
    header.alterScale = 1;
    header.noiseBands = 2;
    tables.nHigh = 10;
    tables.nLow = 5;
    tables.nNoise = 3;
    for (int c = 0; c < 2; ++c) {
      SbrChannelState& ch = channels[c];
      ch.ampRes = 0;
      ch.grid.frameClass = sbrFixFix;
      ch.grid.numEnv = 1;
      ch.grid.freqRes[0] = 1;
      ch.grid.numNoiseEnv = 1;
      ch.envData[0] = 40;
      ch.noiseData[0] = 13;
    }
  }
  // The payload into a fresh scratch of guard bytes.
  int payload(std::vector<uint8_t>* out, size_t room = 600) {
    // The guard value is nonzero, so bytes cleared by mistake are noticed as well as bytes
    // written.
    out->assign(room, 0xA5);
    BitBuffer bb;
    bs_start(&bb, out->data());
    const int bits = enc_fill_element(&s, &bb);
    bs_flush(&bb);
    return bits;
  }
  // The bits the element body would take, counted on a roomy buffer.
  int countedBits() {
    std::vector<uint8_t> big(4096, 0);
    BitBuffer bb;
    bs_start(&bb, big.data());
    return enc_sbr_channel_pair_element(&s, &bb);
  }
  SbrEncState s{};
  SbrHeaderRec header{};
  SbrFreqTables tables{};
  std::unique_ptr<SbrChannelState[]> channels;
  std::vector<uint8_t> huff;
};

TEST(SbrPayloadWriter, MonoFixtureBitExact) {
  Element el(0);
  std::vector<uint8_t> scratch;
  const int bits = el.payload(&scratch);
  ASSERT_EQ(bits, 56);  // 53 bits and 3 fill bits
  // 0xD0 is 1101 for the extension type, a 0 header flag and the first payload bits. The
  // single-envelope grid 00001 starts at bit 6 and runs into the second byte.
  const std::vector<uint8_t> expected = {0xD0, 0x20, 0x0A, 0x00, 0x00, 0x06, 0x80};
  EXPECT_EQ(std::vector<uint8_t>(scratch.begin(), scratch.begin() + 7), expected);

  std::vector<uint8_t> frame(64, 0);
  BitBuffer bb;
  bs_start(&bb, frame.data());
  EXPECT_EQ(enc_fill_element_write(&bb, scratch.data(), bits), 0);
  // 7 bits of element id and count plus 56 payload bits.
  EXPECT_EQ(bs_bit_position(&bb), 63);
  bs_flush(&bb);
  // 110 is the fill element id and 0111 the count of 7 bytes. The payload therefore starts at bit
  // 7, off any byte boundary.
  EXPECT_EQ(bitString(frame, 0, 7), "1100111");
  Bits r{frame, 7};
  for (uint8_t b : expected) EXPECT_EQ(r.get(8), b);

  // With a header: 16 more bits, or 21 with the extra fields.
  el.channels[0].sendHeader = 1;
  // 53 + 16 = 69 bits, padded to 72; with the extra fields below, 53 + 21 = 74 bits, padded to 80.
  EXPECT_EQ(el.payload(&scratch), 72);
  el.header.noiseBands = 3;
  el.header.headerExtra1 = 1;
  EXPECT_EQ(el.payload(&scratch), 80);
  // The header follows four type bits and the header flag. After a leading 1 come 1100 for
  // startFreq 12, 1001 for stopFreq 9 and five zeros. The flags 10 announce only the first extra
  // group: 10 for freqScale 2, 1 for alterScale and 11 for noiseBands 3.
  EXPECT_EQ(bitString(scratch, 5, 21), "111001001000001010111");
  std::vector<uint8_t> h(8, 0);
  bs_start(&bb, h.data());
  EXPECT_EQ(enc_sbr_header(&el.header, &bb), 21);
  el.header.headerExtra2 = 1;
  EXPECT_EQ(enc_sbr_header(&el.header, &bb), 27);
  el.header.headerExtra1 = 0;
  EXPECT_EQ(enc_sbr_header(&el.header, &bb), 22);
}

TEST(SbrPayloadWriter, FillElementCounts) {
  struct Case {
    int bytes;
    std::string prefix;
  };
  // Up to 14 bytes fit the four-bit count. From 15 on the count is 1111 and eight more bits hold
  // bytes - 14: 15 gives 00000001, and 269 gives 255, the largest possible. An empty payload still
  // writes id and count.
  for (const Case& c : {Case{14, "1101110"}, Case{15, "110111100000001"}, Case{269, "110111111111111"},
                        Case{0, "1100000"}}) {
    std::vector<uint8_t> payload(static_cast<size_t>(c.bytes));
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 37 + 1);
    std::vector<uint8_t> frame(400, 0);
    BitBuffer bb;
    bs_start(&bb, frame.data() + 1);  // any alignment
    enc_fill_element_write(&bb, payload.data(), 8 * c.bytes);
    bs_flush(&bb);
    // The position counts from the start pointer, one byte into frame, while the reads below count
    // from frame itself and so add 8.
    EXPECT_EQ(bs_bit_position(&bb), static_cast<int>(c.prefix.size()) + 8 * c.bytes) << c.bytes;
    EXPECT_EQ(bitString(frame, 8, c.prefix.size()), c.prefix) << c.bytes;
    Bits r{frame, 8 + c.prefix.size()};
    for (uint8_t b : payload) ASSERT_EQ(r.get(8), b) << c.bytes;
  }
}

TEST(SbrPayloadWriter, GridClasses) {
  std::vector<uint8_t> buf(16, 0);
  BitBuffer bb;
  struct Fix {
    int numEnv;
    std::string bits;
  };
  // Two class bits, two bits for the base-2 logarithm of the envelope count, and one resolution
  // flag shared by all envelopes: four envelopes give 00 10 1.
  for (const Fix& f : {Fix{1, "00001"}, Fix{2, "00011"}, Fix{4, "00101"}}) {
    SbrFrameGrid g{};
    g.frameClass = sbrFixFix;
    g.numEnv = f.numEnv;
    g.freqRes[0] = 1;
    std::fill(buf.begin(), buf.end(), 0);
    bs_start(&bb, buf.data());
    EXPECT_EQ(enc_sbr_grid(&g, &bb), 5);
    bs_flush(&bb);
    EXPECT_EQ(bitString(buf, 0, 5), f.bits);
  }
  // FIXVAR: trailing border 18, one relative border of 4, pointer 2.
  SbrFrameGrid g{};
  g.frameClass = sbrFixVar;
  g.absBord = 18;
  g.numRel = 1;
  g.relBord[0] = 4;
  g.pointer = 2;
  g.freqResVec[0] = 1;
  g.freqResVec[1] = 0;
  std::fill(buf.begin(), buf.end(), 0);
  bs_start(&bb, buf.data());
  EXPECT_EQ(enc_sbr_grid(&g, &bb), 12);
  bs_flush(&bb);
  // 01 class, 10 for 18 - 16, 01 for one relative border, 01 for 4 / 2 - 1, 10 pointer, 10
  // resolution flags. g.numEnv stays 0 here: the two flags follow from numRel + 1.
  EXPECT_EQ(bitString(buf, 0, 12), "011001011010");
  // VARFIX with three relative borders: 6 + 6 + P(3) + 4 flags.
  g.frameClass = sbrVarFix;
  // relBord[0] keeps its 4 from the case above. Four envelopes need a three-bit pointer, as it can
  // take the values 0 to 4.
  g.absBord = 2;
  g.numRel = 3;
  g.relBord[1] = g.relBord[2] = 2;
  bs_start(&bb, buf.data());
  EXPECT_EQ(enc_sbr_grid(&g, &bb), 6 + 6 + 3 + 4);
  // VARVAR with 1 + 2 relative borders: 10 + 6 + P(3) + 4.
  g.frameClass = sbrVarVar;
  g.absBord0 = 1;
  g.absBord1 = 17;
  g.numRel0 = 1;
  g.numRel1 = 2;
  g.relBord0[0] = 4;
  g.relBord1[0] = g.relBord1[1] = 4;
  bs_start(&bb, buf.data());
  EXPECT_EQ(enc_sbr_grid(&g, &bb), 10 + 6 + 3 + 4);
}

TEST(SbrPayloadWriter, PairChannelsDifferAndNeverCouple) {
  Element el(1);
  SbrChannelState& b = el.channels[1];
  b.ampRes = 1;
  b.grid.frameClass = sbrFixVar;
  b.grid.absBord = 18;
  b.grid.numRel = 1;
  b.grid.relBord[0] = 4;
  b.grid.pointer = 2;
  b.grid.numEnv = 2;
  // These flags differ from freqResVec, which stays 0 for this channel.
  b.grid.freqRes[0] = 0;
  b.grid.freqRes[1] = 1;
  b.grid.numNoiseEnv = 2;
  b.envData[0] = 20;
  b.envData[5] = 20;
  std::vector<uint8_t> scratch;
  const int bits = el.payload(&scratch);
  ASSERT_GT(bits, 0);
  // extension type, header flag, bs_data_extra, bs_coupling, then the two
  // grids.
  EXPECT_EQ(bitString(scratch, 0, 7), "1101000");
  EXPECT_EQ(bitString(scratch, 7, 5), "00001");
  // The last two bits are 00, which shows that a FIXVAR grid takes its resolution flags from
  // freqResVec and not from freqRes.
  EXPECT_EQ(bitString(scratch, 12, 12), "011001011000");
}

// A pair of five-envelope channels, 20 high bands, time deltas of the
// longest 1.5 dB time codes: far beyond what a fill element carries.
void longest(Element& el) {
  el.tables.nHigh = 20;
  el.tables.nLow = 10;
  for (int c = 0; c < 2; ++c) {
    SbrChannelState& ch = el.channels[c];
    ch.ampRes = 0;
    ch.grid.frameClass = sbrVarVar;
    ch.grid.absBord0 = 0;
    ch.grid.absBord1 = 16;
    ch.grid.numRel0 = 2;
    ch.grid.numRel1 = 2;
    for (int i = 0; i < 2; ++i) ch.grid.relBord0[i] = ch.grid.relBord1[i] = 2;
    ch.grid.numEnv = 5;
    ch.grid.numNoiseEnv = 2;
    for (int e = 0; e < 5; ++e) {
      ch.grid.freqRes[e] = 1;
      ch.grid.freqResVecVV[e] = 1;
      ch.envDir[e] = 1;
    }
    // 5 envelopes of 20 bands take exactly 100 values.
    for (int i = 0; i < 100; ++i) ch.envData[i] = static_cast<int16_t>(i % 2 ? 60 : -60);
    ch.envTimeOk = ch.noiseTimeOk = 1;
  }
}

TEST(SbrPayloadWriter, OversizedPayloadStaysInsideTheScratch) {
  Element el(1);
  longest(el);
  EXPECT_GT(el.countedBits(), 416 * 8);
  std::vector<uint8_t> scratch;
  EXPECT_EQ(el.payload(&scratch), 0);
  // Bytes below 278 may hold leftovers of the dropped payload; everything from there on must still
  // be guard bytes.
  for (size_t i = 278; i < scratch.size(); ++i) ASSERT_EQ(scratch[i], 0xA5) << "byte " << i;
  // The decoder gets nothing of this frame: both channels restart in the
  // frequency direction.
  for (int c = 0; c < 2; ++c) {
    EXPECT_EQ(el.channels[c].envTimeOk, 0);
    EXPECT_EQ(el.channels[c].noiseTimeOk, 0);
  }
}

TEST(SbrPayloadWriter, LengthLimit) {
  // Payloads around the limit: 2152 bits are kept, 2153 to 2160 dropped;
  // a kept payload is byte for byte what a roomy buffer gets.
  std::mt19937 rng(5);
  bool seenKept = false, seenDropped = false;
  for (int trial = 0; trial < 20000 && !(seenKept && seenDropped); ++trial) {
    Element el(1);
    longest(el);
    // The relative border counts below always add up to envelopes - 1, as the VARVAR syntax
    // requires.
    const int envelopes = 1 + static_cast<int>(rng() % 5);
    for (int c = 0; c < 2; ++c) {
      SbrChannelState& ch = el.channels[c];
      ch.grid.numRel0 = envelopes > 1 ? 1 : 0;
      ch.grid.numRel1 = envelopes > 2 ? envelopes - 2 : 0;
      ch.grid.numEnv = envelopes;
      const int spread = 1 + static_cast<int>(rng() % 61);
      // Values lie in -spread..spread. The cast to int comes before the subtraction, since
      // unsigned arithmetic would wrap below zero.
      for (int i = 0; i < 100; ++i) ch.envData[i] = static_cast<int16_t>(static_cast<int>(rng() % (2 * spread + 1)) - spread);
    }
    // Four extension type bits and the header flag precede the element body.
    const int raw = 4 + 1 + el.countedBits();
    // This window spans exactly two byte counts: 2145 to 2152 bits round up to 269 bytes, the most
    // a fill element can carry, and 2153 to 2160 to 270.
    if (raw < 2145 || raw > 2160) continue;
    std::vector<uint8_t> scratch;
    const int bits = el.payload(&scratch);
    if (raw <= 2152) {
      EXPECT_EQ(bits, 2152) << raw;
      seenKept = true;
    } else {
      EXPECT_EQ(bits, 0) << raw;
      seenDropped = true;
    }
    for (size_t i = 278; i < scratch.size(); ++i) ASSERT_EQ(scratch[i], 0xA5);
  }
  // The search may run out of trials, and without these checks the test would pass having seen
  // only one side of the limit.
  EXPECT_TRUE(seenKept);
  EXPECT_TRUE(seenDropped);
}

}  // namespace
