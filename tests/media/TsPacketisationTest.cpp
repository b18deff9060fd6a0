// The TS packets of the writer, written one at a time on the test's thread
// and read back by the independent reader.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <thread>
#include <vector>

#include <mediafw/MediaBuffer.h>
#include <mediafw/MetaData.h>

#include "media/CBitstream.h"
#include "media/CRC.h"
#include "media/MetaDataKeys.h"
#include "media/NorlaMP2TSWriter.h"
#include "tests/support/MediaTestPeers.h"
#include "tests/support/ScriptedSource.h"
#include "tests/support/TsCapture.h"
#include "support/streamcheck/TsReader.h"

namespace norla {
namespace qast {
namespace {

using android::MediaBuffer;
using android::sp;
using qast_test::patternBytes;
using qast_test::TsCapture;
using qast_test::TsReport;
using Peer = NorlaMP2TSWriterTestPeer;

const uint16_t kAudioPid = 0x1100;
const uint16_t kVideoPid = 0x1011;

std::vector<uint8_t> hex(const std::string& text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < text.size(); i += 3) {
    out.push_back(uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return out;
}

std::vector<uint8_t> packetAt(const std::vector<uint8_t>& bytes, size_t index) {
  return std::vector<uint8_t>(bytes.begin() + long(index * 188),
                              bytes.begin() + long((index + 1) * 188));
}

bool startsWith(const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// A buffer as a source would hand it over, released by the writer.
MediaBuffer* makeUnit(const std::vector<uint8_t>& bytes, int64_t timeUs,
                      NorlaMP2TSWriter::StreamType type, size_t rangeOffset = 0) {
  MediaBuffer* buffer = new MediaBuffer(rangeOffset + bytes.size());
  memcpy(static_cast<uint8_t*>(buffer->data()) + rangeOffset, bytes.data(), bytes.size());
  buffer->set_range(rangeOffset, bytes.size());
  buffer->meta_data()->setInt64(kKeyTime, timeUs);
  buffer->meta_data()->setInt32(kKeyStreamType, type);
  return buffer;
}

class TsPacketisationTest : public ::testing::Test {
 protected:
  void SetUp() override { useWriter(false); }

  void useWriter(bool markUnitEnd) {
    writer = new NorlaMP2TSWriter(clock, markUnitEnd, nullptr);
    Peer::attachPacketSender(writer, capture.sinkIp(), capture.rtpPort());
    Peer::setStream(writer, NorlaMP2TSWriter::StreamAudio, true, 0x0F, kAudioPid, 0xCA, 0);
    Peer::setStream(writer, NorlaMP2TSWriter::StreamVideo, true, 0x1B, kVideoPid, 0xEA, 0);
  }

  // Packets of one access unit; returns how many it took.
  size_t writeUnit(NorlaMP2TSWriter::StreamType type, const std::vector<uint8_t>& bytes,
                   int64_t timeUs, size_t rangeOffset = 0) {
    NorlaMP2TSWriter::MuxContext& context = Peer::context(writer, type);
    writer->prepareAccessUnit(context, makeUnit(bytes, timeUs, type, rangeOffset));
    size_t packets = 1;
    while (writer->writeAccessUnit(context)) packets++;
    EXPECT_EQ(context.accessUnit, nullptr);
    return packets;
  }

  std::vector<uint8_t> flushed() {
    Peer::flushPacketSender(writer);
    return capture.bytes();
  }

  TsCapture capture;
  sp<SyncedClock> clock = new SyncedClock;
  sp<NorlaMP2TSWriter> writer;
};

TEST(CBitstreamTest, FieldsGoInMostSignificantBitFirstAndOnlyWhole) {
  uint8_t bytes[4] = {};
  CBitstream bits(bytes, 4);
  bits.Add(0x5, 3);     // 101
  bits.Add(0x1234, 13); // straddles two bytes
  EXPECT_EQ(bytes[0], 0xB2);
  EXPECT_EQ(bytes[1], 0x34);
  EXPECT_EQ(bits.bytePosition(), 2);
  bits.Add(0x3, 2);
  EXPECT_EQ(bits.bitPosition(), 2);
  // 14 bits are left: a field of 15 writes nothing and moves nothing.
  bits.Add(0x7FFF, 15);
  EXPECT_EQ(bytes[2], 0xC0);
  EXPECT_EQ(bytes[3], 0x00);
  EXPECT_EQ(bits.bytePosition(), 2);
  EXPECT_EQ(bits.bitPosition(), 2);
  bits.Add(0x3FFF, 14);
  EXPECT_EQ(bytes[2], 0xFF);
  EXPECT_EQ(bytes[3], 0xFF);
  EXPECT_EQ(bits.bytePosition(), 4);
  bits.Add(1, 1);
  EXPECT_EQ(bits.bytePosition(), 4);

  // A 64-bit field, and byte runs that must not pass the end either.
  uint8_t wide[9] = {};
  CBitstream longBits(wide, 9);
  longBits.Add(0x0123456789ABCDEFull, 64);
  EXPECT_EQ(std::vector<uint8_t>(wide, wide + 8), hex("01 23 45 67 89 AB CD EF "));
  const uint8_t two[2] = {0xAA, 0xBB};
  longBits.AddBytes(two, 2);
  longBits.Fill(0xFF, 2);
  EXPECT_EQ(wide[8], 0x00);
  longBits.Fill(0x11, 1);
  EXPECT_EQ(wide[8], 0x11);
}

TEST(CrcTest, CheckValueEmptyInputAndTheBitwiseDefinition) {
  const char* check = "123456789";
  EXPECT_EQ(CalculateCRC(reinterpret_cast<const uint8_t*>(check), 9), 0x0376E6E7u);
  EXPECT_EQ(CalculateCRC(reinterpret_cast<const uint8_t*>(check), 0), 0xFFFFFFFFu);
  std::vector<uint8_t> data = patternBytes(1021, 0x5A);
  for (size_t length : {1u, 2u, 12u, 255u, 1021u}) {
    EXPECT_EQ(CalculateCRC(data.data(), uint32_t(length)),
              qast_test::sectionCrc32(data.data(), length))
        << length;
  }
}

// Each test runs in its own process, so this is the table's first use.
TEST(CrcTest, FirstUseFromTwoThreadsAgrees) {
  std::vector<uint8_t> data = patternBytes(4096, 3);
  uint32_t results[2] = {};
  std::thread a([&] { results[0] = CalculateCRC(data.data(), uint32_t(data.size())); });
  std::thread b([&] { results[1] = CalculateCRC(data.data(), uint32_t(data.size())); });
  a.join();
  b.join();
  uint32_t expected = qast_test::sectionCrc32(data.data(), data.size());
  EXPECT_EQ(results[0], expected);
  EXPECT_EQ(results[1], expected);
}

TEST_F(TsPacketisationTest, PatAndPmtBytesForAacAndH264) {
  Peer::setPsiState(writer, 5, 3);
  writer->writePATPMT();
  writer->writePATPMT();
  std::vector<uint8_t> bytes = flushed();
  ASSERT_EQ(bytes.size(), 4u * 188);
  EXPECT_TRUE(startsWith(packetAt(bytes, 0), hex("47 40 00 15 00 00 B0 0D 00 00 C7 00 00 00 01 E1 00 ")));
  EXPECT_TRUE(startsWith(packetAt(bytes, 1),
                         hex("47 41 00 15 00 02 B0 17 00 01 C7 00 00 F0 00 F0 00 0F F1 00 F0 00 "
                             "1B F0 11 F0 00 ")));
  // PAT and PMT share the counter, which steps after the PMT.
  EXPECT_EQ(bytes[2 * 188 + 3], 0x16);
  EXPECT_EQ(bytes[3 * 188 + 3], 0x16);
  // Behind the CRC the packets are 0xFF to their end.
  for (size_t i = 5 + 16; i < 188; i++) EXPECT_EQ(bytes[i], 0xFF) << i;
  for (size_t i = 188 + 5 + 26; i < 2 * 188; i++) EXPECT_EQ(bytes[i], 0xFF) << i;

  TsReport report = qast_test::readTransportStream(bytes);
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  ASSERT_EQ(report.pats.size(), 2u);
  ASSERT_EQ(report.pmts.size(), 2u);
  EXPECT_TRUE(report.pats[0].crcValid);
  EXPECT_EQ(report.pats[0].version, 3);
  EXPECT_EQ(report.pats[0].programs.at(1), 0x0100);
  const qast_test::TsPmt& pmt = report.pmts[0];
  EXPECT_TRUE(pmt.crcValid);
  EXPECT_EQ(pmt.version, 3);
  EXPECT_EQ(pmt.pcrPid, 0x1000);
  ASSERT_EQ(pmt.streams.size(), 2u);
  EXPECT_EQ(pmt.streams[0].streamType, 0x0F);
  EXPECT_EQ(pmt.streams[0].pid, kAudioPid);
  EXPECT_EQ(pmt.streams[1].streamType, 0x1B);
  EXPECT_EQ(pmt.streams[1].pid, kVideoPid);
}

TEST_F(TsPacketisationTest, PmtSectionFollowsTheActiveStreams) {
  struct Case {
    const char* name;
    bool audio;
    uint16_t audioType;
    uint32_t rate;
    bool video;
    uint16_t sectionLength;
    const char* entries;  // the stream loop
  };
  const Case cases[] = {
      {"no stream", false, 0, 0, false, 13, ""},
      {"LPCM 48 kHz", true, 0x83, 48000, false, 22, "83 F1 00 F0 04 83 02 46 2F "},
      {"LPCM 44.1 kHz", true, 0x83, 44100, false, 22, "83 F1 00 F0 04 83 02 26 2F "},
      {"LPCM 32 kHz", true, 0x83, 32000, false, 22, "83 F1 00 F0 04 83 02 46 2F "},
      {"LPCM of the second form", true, 0x80, 48000, false, 18, "80 F1 00 F0 00 "},
      {"LPCM and video", true, 0x83, 48000, true, 27,
       "83 F1 00 F0 04 83 02 46 2F 1B F0 11 F0 00 "},
      {"video alone", false, 0, 0, true, 18, "1B F0 11 F0 00 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    capture.clear();
    useWriter(false);
    Peer::setStream(writer, NorlaMP2TSWriter::StreamAudio, c.audio, c.audioType, kAudioPid, 0xBD,
                    c.rate);
    Peer::setStream(writer, NorlaMP2TSWriter::StreamVideo, c.video, 0x1B, kVideoPid, 0xEA, 0);
    writer->writePATPMT();
    std::vector<uint8_t> pmt = packetAt(flushed(), 1);
    EXPECT_EQ(((pmt[6] & 0x0F) << 8) | pmt[7], c.sectionLength);
    std::vector<uint8_t> entries = hex(c.entries);
    EXPECT_EQ(std::vector<uint8_t>(pmt.begin() + 17, pmt.begin() + 17 + long(entries.size())),
              entries);
    TsReport report = qast_test::readTransportStream(capture.bytes());
    EXPECT_TRUE(report.faults.empty()) << report.faultText();
    ASSERT_EQ(report.pmts.size(), 1u);
    EXPECT_TRUE(report.pmts[0].crcValid);
    EXPECT_EQ(report.pmts[0].streams.size(), size_t(c.audio) + size_t(c.video));
  }
}

TEST_F(TsPacketisationTest, PcrPacketCarriesTheSessionTimeWithCounterZero) {
  writer->writePCR(1234567);
  writer->writePCR(1234567 + 50000);
  writer->writePCR(95443717745);  // base 2^33 + 5
  std::vector<uint8_t> bytes = flushed();
  ASSERT_EQ(bytes.size(), 3u * 188);
  std::vector<uint8_t> first = packetAt(bytes, 0);
  EXPECT_TRUE(startsWith(first, hex("47 10 00 20 B7 10 ")));
  for (size_t i = 12; i < 188; i++) EXPECT_EQ(first[i], 0xFF) << i;
  for (size_t p = 0; p < 3; p++) EXPECT_EQ(bytes[p * 188 + 3], 0x20) << p;

  TsReport report = qast_test::readTransportStream(bytes);
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  ASSERT_EQ(report.pcrs.size(), 3u);
  EXPECT_EQ(report.pcrs[0].pid, 0x1000);
  EXPECT_EQ(report.pcrs[0].base, 111111u);
  EXPECT_EQ(report.pcrs[0].extension, 9);
  EXPECT_EQ(report.pcrs[1].base, 115611u);
  EXPECT_EQ(report.pcrs[2].base, 5u);
  EXPECT_EQ(report.pcrs[2].extension, 15);
  ASSERT_EQ(report.pcrGaps.size(), 2u);
  EXPECT_EQ(report.pcrGaps[0], 50000 * 27);
}

TEST_F(TsPacketisationTest, PcrBeforeTheClocksZeroStaysOnTheCycleOfTheLaterOnes) {
  // -9,901 us is 267,327 ticks of 27 MHz before zero: base -892 mod 2^33
  // with extension 273; 50 ms later the base has moved by exactly 4,500.
  writer->writePCR(-9901);
  writer->writePCR(-9901 + 50000);
  TsReport report = qast_test::readTransportStream(flushed());
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  ASSERT_EQ(report.pcrs.size(), 2u);
  EXPECT_EQ(report.pcrs[0].base, (uint64_t(1) << 33) - 892);
  EXPECT_EQ(report.pcrs[0].extension, 273);
  EXPECT_EQ(report.pcrs[1].base, 3608u);
  EXPECT_EQ(report.pcrs[1].extension, 273);
  ASSERT_EQ(report.pcrGaps.size(), 1u);
  EXPECT_EQ(report.pcrGaps[0], 50000 * 27);
}

TEST_F(TsPacketisationTest, PtsIsTheTimePlusFiftyMillisecondsAt90kHz) {
  struct Case {
    int64_t timeUs;
    uint64_t pts;
  };
  const Case cases[] = {
      {0, 4500}, {1234567, 115611}, {-50000, 0}, {95443667766, 7}, {-50005, 0}, {11, 4501},
  };
  writer->writePATPMT();
  for (const Case& c : cases) writeUnit(NorlaMP2TSWriter::StreamVideo, patternBytes(20, 1), c.timeUs);
  TsReport report = qast_test::readTransportStream(flushed());
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  std::vector<const qast_test::TsPes*> pes = report.pesOf(kVideoPid);
  ASSERT_EQ(pes.size(), std::size(cases));
  for (size_t i = 0; i < pes.size(); i++) {
    SCOPED_TRACE(cases[i].timeUs);
    EXPECT_TRUE(pes[i]->hasPts);
    EXPECT_FALSE(pes[i]->hasDts);
    EXPECT_EQ(pes[i]->pts, cases[i].pts);
    EXPECT_EQ(pes[i]->flags1, 0x80);
    EXPECT_EQ(pes[i]->flags2, 0x80);
    EXPECT_EQ(pes[i]->headerDataLength, 7);
  }
}

TEST_F(TsPacketisationTest, SizeTable) {
  struct Expect {
    int afLength;  // -1: none
    bool flags;
    int stuffing;
    size_t payload;
    bool priorityWithFlag;
  };
  struct Case {
    NorlaMP2TSWriter::StreamType type;
    size_t length;
    std::vector<Expect> packets;
  };
  const NorlaMP2TSWriter::StreamType V = NorlaMP2TSWriter::StreamVideo;
  const Case cases[] = {
      {V, 166, {{1, true, 0, 166 + 16, true}}},
      {V, 167, {{0, false, 0, 167 + 16, true}}},
      {V, 168, {{1, true, 0, 166 + 16, false}, {181, true, 180, 2, true}}},
      {V, 350, {{1, true, 0, 166 + 16, false}, {-1, false, 0, 184, false}}},
      {V, 351, {{1, true, 0, 166 + 16, false}, {-1, false, 0, 184, false}, {182, true, 181, 1, true}}},
      {NorlaMP2TSWriter::StreamAudio, 400,
       {{1, true, 0, 166 + 16, false}, {-1, false, 0, 184, false}, {133, true, 132, 50, true}}},
  };
  for (bool markUnitEnd : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.length) + (markUnitEnd ? " with" : " without") + " the flag");
      capture.clear();
      useWriter(markUnitEnd);
      writer->writePATPMT();
      std::vector<uint8_t> unit = patternBytes(c.length, uint8_t(c.length));
      EXPECT_EQ(writeUnit(c.type, unit, 0), c.packets.size());
      TsReport report = qast_test::readTransportStream(flushed());
      EXPECT_TRUE(report.faults.empty()) << report.faultText();
      ASSERT_EQ(report.packets.size(), 2 + c.packets.size());
      for (size_t i = 0; i < c.packets.size(); i++) {
        SCOPED_TRACE(i);
        const qast_test::TsPacketInfo& p = report.packets[2 + i];
        const Expect& e = c.packets[i];
        EXPECT_EQ(p.pid, c.type == V ? kVideoPid : kAudioPid);
        EXPECT_EQ(p.unitStart, i == 0);
        EXPECT_EQ(p.adaptationFieldLength, e.afLength);
        EXPECT_EQ(p.adaptationFieldControl, e.afLength < 0 ? 1 : 3);
        EXPECT_EQ(p.hasFlagsByte, e.flags);
        if (e.flags) {
          EXPECT_EQ(p.adaptationFlags, c.type == V ? 0x60 : 0x00);
        }
        EXPECT_EQ(p.stuffingBytes, e.stuffing);
        EXPECT_EQ(p.payloadSize, e.payload);
        EXPECT_EQ(p.priority, markUnitEnd && e.priorityWithFlag);
      }
      std::vector<const qast_test::TsPes*> pes = report.pesOf(c.type == V ? kVideoPid : kAudioPid);
      ASSERT_EQ(pes.size(), 1u);
      EXPECT_EQ(pes[0]->packetLength, c.type == V ? 0 : c.length + 10);
      EXPECT_EQ(pes[0]->payload, unit);
    }
  }
}

TEST_F(TsPacketisationTest, SweepOfSizesReassemblesOnBothPids) {
  Peer::setContinuityCounter(writer, NorlaMP2TSWriter::StreamAudio, 15);
  Peer::setContinuityCounter(writer, NorlaMP2TSWriter::StreamVideo, 15);
  writer->writePATPMT();
  const size_t kLongest = 2000;
  for (size_t length = 1; length <= kLongest; length++) {
    for (NorlaMP2TSWriter::StreamType type :
         {NorlaMP2TSWriter::StreamAudio, NorlaMP2TSWriter::StreamVideo}) {
      size_t packets = writeUnit(type, patternBytes(length, uint8_t(length + type)),
                                 int64_t(length) * 1000, length % 5);
      size_t expected = length <= 167 ? 1 : 1 + (length - 166 + 183) / 184;
      ASSERT_EQ(packets, expected) << length;
    }
  }
  TsReport report = qast_test::readTransportStream(flushed());
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  // Both counters start at 15 and wrap to 0 on their own PID.
  EXPECT_EQ(report.packets[2].pid, kAudioPid);
  EXPECT_EQ(report.packets[2].continuityCounter, 15);
  EXPECT_EQ(report.packets[3].pid, kVideoPid);
  EXPECT_EQ(report.packets[3].continuityCounter, 15);
  EXPECT_EQ(report.packets[4].continuityCounter, 0);
  for (uint16_t pid : {kAudioPid, kVideoPid}) {
    std::vector<const qast_test::TsPes*> pes = report.pesOf(pid);
    ASSERT_EQ(pes.size(), kLongest);
    for (size_t i = 0; i < kLongest; i++) {
      size_t length = i + 1;
      ASSERT_EQ(pes[i]->payload, patternBytes(length, uint8_t(length + (pid == kVideoPid))))
          << length;
      ASSERT_EQ(pes[i]->packetLength, pid == kVideoPid ? 0 : length + 10);
    }
  }
}

TEST_F(TsPacketisationTest, DelimiterGoesFirstInThePayload) {
  writer->writePATPMT();
  NorlaMP2TSWriter::MuxContext& context = Peer::context(writer, NorlaMP2TSWriter::StreamVideo);
  std::vector<uint8_t> unit = patternBytes(400, 9);
  writer->prepareAccessUnit(context, makeUnit(unit, 0, NorlaMP2TSWriter::StreamVideo));
  // What a found slice would have made of the context.
  const uint8_t delimiter[6] = {0, 0, 0, 1, 9, 0x10};
  memcpy(context.delimiter, delimiter, 6);
  context.delimiterLength = 6;
  context.length += 6;
  context.pendingDelimiter = context.delimiter;
  size_t packets = 1;
  while (writer->writeAccessUnit(context)) packets++;
  EXPECT_EQ(packets, 1 + (406 - 166 + 183) / 184);
  TsReport report = qast_test::readTransportStream(flushed());
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  std::vector<uint8_t> expected(delimiter, delimiter + 6);
  expected.insert(expected.end(), unit.begin(), unit.end());
  ASSERT_EQ(report.pesOf(kVideoPid).size(), 1u);
  EXPECT_EQ(report.pesOf(kVideoPid)[0]->payload, expected);
}

// An Annex B access unit: the head, then a pattern up to size bytes.
std::vector<uint8_t> annexBUnit(const std::string& head, size_t size) {
  std::vector<uint8_t> unit = hex(head);
  std::vector<uint8_t> tail = patternBytes(size - unit.size(), 0x20);
  unit.insert(unit.end(), tail.begin(), tail.end());
  return unit;
}

TEST_F(TsPacketisationTest, EveryAccessUnitWithASliceGetsTheDelimiterOfItsType) {
  struct Case {
    const char* what;
    std::vector<uint8_t> unit;
    int delimiterByte;  // -1: no delimiter
    size_t packets;
  };
  const Case cases[] = {
      {"IDR behind SPS and PPS",
       annexBUnit("00 00 00 01 67 42 C0 1E 00 00 00 01 68 CE 3C 80 00 00 00 01 65 88 84 ", 400), 0x10,
       3},
      {"P slice", annexBUnit("00 00 00 01 41 E0 ", 300), 0x30, 2},
      {"B slice", annexBUnit("00 00 01 01 A0 ", 300), 0x50, 2},
      {"no slice", annexBUnit("00 00 00 01 67 42 C0 1E ", 300), -1, 2},
      // 166 bytes with the delimiter fill the first packet behind a 2-byte
      // adaptation field; 168 do not.
      {"160 bytes", annexBUnit("00 00 00 01 65 88 84 ", 160), 0x10, 1},
      {"162 bytes", annexBUnit("00 00 00 01 65 88 84 ", 162), 0x10, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    capture.clear();
    useWriter(false);
    writer->writePATPMT();
    EXPECT_EQ(writeUnit(NorlaMP2TSWriter::StreamVideo, c.unit, 0), c.packets);
    TsReport report = qast_test::readTransportStream(flushed());
    EXPECT_TRUE(report.faults.empty()) << report.faultText();
    ASSERT_EQ(report.packets.size(), 2 + c.packets);
    // The first packet of a unit of at least 166 bytes has a 2-byte
    // adaptation field and 166 bytes of PES packet behind the header.
    EXPECT_EQ(report.packets[2].adaptationFieldLength, 1);
    EXPECT_EQ(report.packets[2].payloadSize, 166u + 16);
    if (c.unit.size() == 162) {
      EXPECT_EQ(report.packets[3].payloadSize, 2u);
    }
    std::vector<uint8_t> expected;
    if (c.delimiterByte >= 0) expected = {0, 0, 0, 1, 0x09, uint8_t(c.delimiterByte)};
    expected.insert(expected.end(), c.unit.begin(), c.unit.end());
    ASSERT_EQ(report.pesOf(kVideoPid).size(), 1u);
    EXPECT_EQ(report.pesOf(kVideoPid)[0]->payload, expected);
  }
}

TEST_F(TsPacketisationTest, MissingAccessUnitOrKeysAreFatal) {
  NorlaMP2TSWriter::MuxContext& context = Peer::context(writer, NorlaMP2TSWriter::StreamVideo);
  EXPECT_DEATH(writer->writeAccessUnit(context), "CHECK\\(context.accessUnit\\) failed");
  EXPECT_DEATH(
      {
        MediaBuffer* buffer = new MediaBuffer(10);
        buffer->meta_data()->setInt32(kKeyStreamType, 1);
        writer->prepareAccessUnit(context, buffer);
      },
      "CHECK\\(meta->findInt64\\(kKeyTime, &timeUs\\)\\) failed");
  EXPECT_DEATH(
      {
        MediaBuffer* buffer = new MediaBuffer(10);
        buffer->meta_data()->setInt64(kKeyTime, 0);
        writer->prepareAccessUnit(context, buffer);
      },
      "CHECK\\(meta->findInt32\\(kKeyStreamType, &streamType\\)\\) failed");
}

}  // namespace
}  // namespace qast
}  // namespace norla
