/*
 * Checks the header and element writers against fixed bytes and hand-countable bit lengths,
 * without the stream reader. The header tests write at each byte position in a word and compare
 * hex strings, also checking that the bytes before the start survive. The program configuration
 * fill runs on a hand-built element map up to and past its limits. The element tests build silent
 * channels, frame them through the test framer, recompute the CRC bit by bit from the finished
 * bytes, and then measure single parts of the syntax by writing or counting them alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codec/aacenc/aacenc_core.h"
#include "codec/aacenc/channel_elements.h"
#include "codec/aacenc/stream_headers.h"
#include "tests/support/aac/AacTestFramer.h"
#include "tests/support/aac/AdtsCrc.h"
#include "tests/support/aac/CodebookModel.h"

namespace {

std::string hexOf(const std::vector<uint8_t>& bytes, size_t n) {
  std::string s;
  // Room for a space, two hex digits and the terminating null. The space is left out before the
  // first byte, and a short vector ends the string early.
  char buf[4];
  for (size_t i = 0; i < n && i < bytes.size(); ++i) {
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
    s += buf;
  }
  return s;
}

// The zero in third place leaves protection_absent clear, so a CRC follows the header; this is why
// byte 1 ends in a 0 bit in the expected strings.
AdtsFixedHeader fixedHeader(int id, int profile, int sfIndex, int channelConfiguration) {
  return AdtsFixedHeader{id, 0, 0, profile, sfIndex, 0, channelConfiguration, 0, 0};
}

// The header written at byte offsets 0 to 3 of a word, the bytes before kept.
std::vector<std::vector<uint8_t>> headerAtOffsets(const AdtsFixedHeader& f, const AdtsVariableHeader& v) {
  std::vector<std::vector<uint8_t>> out;
  for (int lead = 0; lead < 4; ++lead) {
    // The alignment makes lead the exact byte position within a word, which is what bs_start() has
    // to handle.
    alignas(4) uint8_t buf[16];
    std::memset(buf, 0xA7, sizeof buf);
    BitBuffer bb{};
    bs_start(&bb, buf + lead);
    // Nothing is flushed here before the bytes are read, so the header writer itself must leave
    // all 56 bits in memory.
    enc_adts_header(&f, &v, &bb);
    for (int i = 0; i < lead; ++i) EXPECT_EQ(buf[i], 0xA7);
    out.emplace_back(buf + lead, buf + lead + 7);
  }
  return out;
}

TEST(StreamHeaders, AdtsByteExact) {
  struct Case {
    AdtsFixedHeader fixed;
    int length;
    const char* want;
  };
  // Length 200 is 25 * 8 + 0, giving 19 and then 1F, whose low five bits begin the fullness 0x7FF.
  // Length 371 is 46 * 8 + 3, giving 2E 7F. Configuration 7 puts its top bit at the end of byte 2
  // (4D) and the other two at the start of byte 3 (C0).
  for (const Case& c : {Case{fixedHeader(1, 1, 4, 2), 200, "FF F8 50 80 19 1F FC"},
                        Case{fixedHeader(1, 1, 4, 1), 200, "FF F8 50 40 19 1F FC"},
                        Case{fixedHeader(0, 3, 3, 2), 371, "FF F0 CC 80 2E 7F FC"},
                        Case{fixedHeader(1, 1, 7, 2), 200, "FF F8 5C 80 19 1F FC"},
                        Case{fixedHeader(1, 1, 3, 7), 200, "FF F8 4D C0 19 1F FC"}}) {
    const AdtsVariableHeader v{0, 0, c.length, 0x7FF, 0};
    for (const std::vector<uint8_t>& bytes : headerAtOffsets(c.fixed, v)) EXPECT_EQ(hexOf(bytes, 7), c.want);
  }
}

TEST(StreamHeaders, AdifWithTheProgramConfigurationOfAStereoState) {
  int size = 0;
  // A first call with no state asks for the size; the second builds the state in the block, which
  // must outlive s.
  ASSERT_EQ(aacencInit(nullptr, 44100, 2, 128000, 2, 0, 1, 0, &size), 0);
  std::vector<uint8_t> block(static_cast<size_t>(size));
  auto* s = reinterpret_cast<aacencState*>(block.data());
  ASSERT_EQ(aacencInit(s, 44100, 2, 128000, 2, 0, 1, 0, &size), 0);
  AdifHeader adif{};
  adif.adifId = static_cast<int32_t>(AACENC_ADIF_ID);
  adif.bitstreamType = 1;
  adif.bitrate = 128000;
  ASSERT_EQ(aacencFillProgramConfigElement(&adif.pce[0], 0, s), 0);
  for (int lead = 0; lead < 4; ++lead) {
    alignas(4) uint8_t buf[64];
    std::memset(buf, 0x3C, sizeof buf);
    BitBuffer bb{};
    bs_start(&bb, buf + lead);
    enc_adif_header(&adif, &bb);
    // The processed byte count starts at the aligned word, so the lead bytes have to be taken off.
    EXPECT_EQ(GetNumProcessedByte(&bb) - lead, 14);
    for (int i = 0; i < lead; ++i) EXPECT_EQ(buf[i], 0x3C);
    // The first four bytes spell ADIF. The next nibble holds three zero flags and bitstream type
    // 1, followed by the 23-bit rate. 128000 is 0x1F400, which shows up as 0 3E 80 and three more
    // zero bits.
    EXPECT_EQ(hexOf(std::vector<uint8_t>(buf + lead, buf + lead + 14), 14),
              "41 44 49 46 10 3E 80 00 0A 08 00 00 40 00");
  }
  aacencClose(s);
}

TEST(StreamHeaders, ProgramConfigurationFill) {
  // A state with just the fields the fill reads.
  const auto fill = [](int channels, ProgramConfig* pce, int lfeRecords = -1) {
    // Static so that the records the state points to outlive the setup; assign() clears what an
    // earlier call left.
    static std::vector<aacencElementRecord> map;
    map.assign(static_cast<size_t>(channels), aacencElementRecord{});
    aacencState s{};
    s.channels = channels;
    s.objectType = 2;
    s.sampleFrequencyIndex = 3;
    s.elementMap = map.data();
    const bool lfe = channels > 4 && channels % 2 == 0;
    int tags[4] = {};
    for (int i = 0; i < channels;) {
      // Lays out a leading single, then pairs, except that two channels are one pair. An even
      // count above four ends in an LFE: 6 gives single, pair, pair, LFE. A pair is recorded at
      // its first channel and the index skips its second.
      int type = (i == 0 && channels != 2) || (channels == 4 && i == 3) ? 0 : 1;
      if (lfe && i == channels - 1) type = 3;
      map[static_cast<size_t>(i)].elementType = type;
      map[static_cast<size_t>(i)].elementInstanceTag = tags[type]++;
      i += type == 1 ? 2 : 1;
    }
    if (lfeRecords > 0) {
      // Overwrites the start of the map with LFE records to go past the limit on LFE elements.
      for (int i = 0; i < lfeRecords; ++i) map[static_cast<size_t>(i)] = {3, i, 0, 0, 0, 0, 0, 0};
    }
    return fill_program_config_element(pce, 0, &s);
  };
  struct Case {
    int channels;
    std::vector<std::pair<int, int>> front;
    int lfe;
  };
  for (const Case& c : {Case{1, {{0, 0}}, 0}, Case{2, {{1, 0}}, 0}, Case{6, {{0, 0}, {1, 0}, {1, 1}}, 1},
                        Case{8, {{0, 0}, {1, 0}, {1, 1}, {1, 2}}, 1}}) {
    ProgramConfig pce{};
    ASSERT_EQ(fill(c.channels, &pce), 0);
    ASSERT_EQ(pce.numFrontChannelElements, static_cast<int>(c.front.size()));
    for (size_t i = 0; i < c.front.size(); ++i) {
      EXPECT_EQ(pce.frontElementIsCpe[i], c.front[i].first);
      EXPECT_EQ(pce.frontElementTagSelect[i], c.front[i].second);
    }
    EXPECT_EQ(pce.numSideChannelElements, 0);
    EXPECT_EQ(pce.numLfeChannelElements, c.lfe);
    if (c.lfe) {
      EXPECT_EQ(pce.lfeElementTagSelect[0], 0);
    }
    EXPECT_EQ(pce.objectType, 1);
  }
  // 89 channels are one single and 44 pairs, 45 elements that exactly fill three lists of 15.
  // Channel 90 is an LFE, which has its own list.
  for (int n : {89, 90}) {
    ProgramConfig pce{};
    ASSERT_EQ(fill(n, &pce), 0);
    EXPECT_EQ(pce.numFrontChannelElements, 15);
    EXPECT_EQ(pce.numSideChannelElements, 15);
    EXPECT_EQ(pce.numBackChannelElements, 15);
    EXPECT_EQ(pce.numLfeChannelElements, n == 90 ? 1 : 0);
  }
  // 91 channels need 46 elements, one more than the lists hold. The 77 shows that a refused fill
  // leaves the output as it was.
  for (int n : {91, 92}) {
    ProgramConfig pce{};
    pce.numFrontChannelElements = 77;
    EXPECT_EQ(fill(n, &pce), -1);
    EXPECT_EQ(pce.numFrontChannelElements, 77);
  }
  // The LFE count is a two-bit field, so four LFE records cannot be expressed.
  ProgramConfig pce{};
  EXPECT_EQ(fill(8, &pce, 4), -1);
}

// A silent long channel: every band codebook 0, global gain 100.
struct SilentChannel {
  IcsRecord ics{};
  std::vector<int32_t> offsets;
  // maxSfb bands need maxSfb + 1 offsets, the last one being the end of the last band.
  explicit SilentChannel(int maxSfb) : offsets(static_cast<size_t>(maxSfb) + 1) {
    for (int b = 0; b <= maxSfb; ++b) offsets[static_cast<size_t>(b)] = 4 * b;
    ics.objectType = 2;
    ics.globalGain = 100;
    ics.windowSequence = AACENC_ONLY_LONG;
    ics.windowShape = 1;
    ics.maxSfb = maxSfb;
    ics.numWindowGroups = 1;
    ics.windowGroupLength[0] = 1;
    // Points into this object's vector: records copied from ics stay valid only while the
    // SilentChannel lives.
    ics.bandOffsets = offsets.data();
    ics.vlcContexts = aactest::builtContexts().table();
  }
};

TEST(ChannelElements, ByteExactSilentFrames) {
  SilentChannel mono(49);
  SceRecord sce{mono.ics};
  sce.ics.bandOffsets = mono.offsets.data();
  std::vector<aacencCrcSaveRecord> saves;
  for (int lead = 0; lead < 4; ++lead) {
    const std::vector<uint8_t> raw = aactest::rawDataBlock({{0, 0, &sce, nullptr}}, lead, &saves);
    EXPECT_EQ(raw.size(), 6u);
    const std::vector<uint8_t> frame = aactest::adtsFrame(fixedHeader(1, 1, 4, 1), {{0, 0, &sce, nullptr}}, lead);
    // The frame is 15 bytes, 9 of header and CRC plus 6 of data. In the data, 49 bands of codebook
    // 0 are one section with length fields 31 and 18.
    EXPECT_EQ(hexOf(frame, 64), "FF F8 50 40 01 FF FC 0F 16 00 C8 38 83 F2 1C");
    EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 9, frame.end()), raw);
  }
  // Four calls were given the same vector and one record remains, so the framer does not
  // accumulate them.
  ASSERT_EQ(saves.size(), 1u);
  // The 40 bits run from the tag to the gain control flag: 4 + 8 + 11 + 14 + 3. Zeros make the
  // region up to 192 bits for the CRC.
  EXPECT_EQ(saves[0].protectedBits, 40);
  EXPECT_EQ(saves[0].zeroBits, 152);

  SilentChannel left(49), right(49);
  CpeRecord cpe{};
  cpe.commonWindow = 1;
  cpe.first = &left.ics;
  cpe.second = &right.ics;
  for (int lead = 0; lead < 4; ++lead) {
    const std::vector<uint8_t> frame = aactest::adtsFrame(fixedHeader(1, 1, 3, 2), {{1, 0, nullptr, &cpe}}, lead);
    EXPECT_EQ(hexOf(frame, 64), "FF F8 4C 80 02 7F FC 79 26 21 1C 43 20 7E 41 90 3F 21 C0");
  }
  // The CRC over the header and the regions, bit by bit from the bytes.
  const std::vector<uint8_t> frame = aactest::adtsFrame(fixedHeader(1, 1, 4, 1), {{0, 0, &sce, nullptr}}, 0);
  std::vector<int> bits;
  // Seven header bytes go in; the CRC's own two bytes are skipped.
  for (size_t i = 0; i < 56; ++i) bits.push_back((frame[i / 8] >> (7 - i % 8)) & 1);
  for (size_t i = 0; i < 40; ++i) {
    // The raw data block starts at bit 72, and its three-bit element id is not protected.
    const size_t at = 72 + 3 + i;
    bits.push_back((frame[at / 8] >> (7 - at % 8)) & 1);
  }
  bits.resize(bits.size() + 152, 0);
  EXPECT_EQ(aactest::adtsCrc(bits), (frame[7] << 8) | frame[8]);
}

TEST(ChannelElements, PartCases) {
  alignas(4) static uint8_t buf[8192];
  const auto bitsOf = [](void (*write)(IcsRecord*, BitBuffer*), IcsRecord* ics) {
    std::memset(buf, 0, sizeof buf);
    BitBuffer bb{};
    bs_start(&bb, buf);
    write(ics, &bb);
    bs_flush(&bb);
    // The position is taken from the start of buf, and the written bits stay there for a later
    // read.
    return bs_bit_position(&bb);
  };
  {
    SilentChannel ch(6);
    const int16_t books[6] = {1, 1, 1, 0, 0, 5};
    for (int b = 0; b < 6; ++b) ch.ics.bandCodebook[b] = books[b];
    // Three sections of a four-bit codebook and a five-bit length: 3 * 9 = 27.
    EXPECT_EQ(bitsOf(enc_section_data, &ch.ics), 27);
    EXPECT_EQ(ch.ics.numSections[0], 3);
    EXPECT_EQ(ch.ics.sectionLength[0], 3);
    EXPECT_EQ(ch.ics.sectionLength[1], 2);
    EXPECT_EQ(ch.ics.sectionLength[2], 1);
  }
  // A length field of all ones means another follows, so exactly 31 bands still need a second
  // field of 0: 4 + 5 + 5 = 14. Short windows use three-bit fields: 4 + 3 + 3 = 10.
  for (const auto& [bands, sequence, want] : std::vector<std::tuple<int, int, int>>{
           {31, AACENC_ONLY_LONG, 14}, {40, AACENC_ONLY_LONG, 14}, {7, AACENC_EIGHT_SHORT, 10}}) {
    SilentChannel ch(bands);
    ch.ics.windowSequence = sequence;
    EXPECT_EQ(bitsOf(enc_section_data, &ch.ics), want) << bands;
    // Length fields: 31 then 0 / 31 then 9 / 7 then 0.
    BitBuffer rb{};
    bs_start(&rb, buf);
    Getbits(&rb, 4);
    const int lenBits = sequence == AACENC_EIGHT_SHORT ? 3 : 5;
    const int a = static_cast<int>(Getbits(&rb, lenBits));
    const int b = static_cast<int>(Getbits(&rb, lenBits));
    EXPECT_EQ(a, (1 << lenBits) - 1);
    EXPECT_EQ(b, bands - a);
  }
  {
    SilentChannel ch(49);
    ch.ics.objectType = 4;
    // An 11-bit lag, a 3-bit coefficient and 40 band flags make 54; the flags stop at 40 although
    // there are 49 bands.
    EXPECT_EQ(bitsOf([](IcsRecord* i, BitBuffer* bb) { enc_ltp_data(i, bb, 1); }, &ch.ics), 54);
    EXPECT_EQ(enc_ltp_data(&ch.ics, nullptr, 0), 54);
  }
  {
    SilentChannel ch(49);
    SceRecord sce{ch.ics};
    // Tag 4, global gain 8, ics_info 11 and three tool flags make 26; section data is not counted.
    EXPECT_EQ(enc_single_channel_element(&sce, 0, nullptr, 0, nullptr), 26);
    sce.ics.windowSequence = AACENC_EIGHT_SHORT;
    sce.ics.maxSfb = 14;
    // Short windows shorten max_sfb from six bits to four and replace the predictor flag with
    // seven grouping bits, so ics_info grows from 11 to 15.
    EXPECT_EQ(enc_single_channel_element(&sce, 0, nullptr, 0, nullptr), 30);
  }
  {
    // The first coded band codes difference 0 in one bit.
    SilentChannel ch(3);
    ch.ics.bandCodebook[1] = 11;
    ch.ics.scaleFactor[1] = 140;
    ch.ics.bandCodebook[2] = 11;
    ch.ics.scaleFactor[2] = 141;
    std::memset(buf, 0, sizeof buf);
    BitBuffer bb{};
    bs_start(&bb, buf);
    enc_individual_channel_stream(&ch.ics, 0, 0, &bb, 1);
    // Writing replaces the initial gain of 100 with the first coded band's scale factor; band 0
    // has codebook 0 and is passed over.
    EXPECT_EQ(ch.ics.globalGain, 140);
    // Difference 0 takes one bit and the step from 140 to 141 takes four. The count relies on the
    // gain stored by the write above.
    EXPECT_EQ(enc_scale_factor_data(&ch.ics, nullptr, 0), 1 + 4);
  }
}

}  // namespace
