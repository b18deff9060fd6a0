// The reader finds each fault of a stream that has exactly one.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <mediafw/MediaBuffer.h>
#include <mediafw/MetaData.h>

#include "media/MetaDataKeys.h"
#include "media/NorlaMP2TSWriter.h"
#include "tests/support/MediaTestPeers.h"
#include "tests/support/ScriptedSource.h"
#include "tests/support/TsCapture.h"
#include "support/streamcheck/TsReader.h"

namespace norla {
namespace qast {
namespace {

using android::sp;
using qast_test::TsReport;
using Peer = NorlaMP2TSWriterTestPeer;

// PAT, PMT, PCR, an audio unit of 3 packets, a video unit of 2 packets.
std::vector<uint8_t> cleanStream() {
  qast_test::TsCapture capture;
  sp<NorlaMP2TSWriter> writer = new NorlaMP2TSWriter(new SyncedClock, false, nullptr);
  Peer::attachPacketSender(writer, capture.sinkIp(), capture.rtpPort());
  // The PIDs 0x1100 for audio and 0x1011 for video are also the keys under which the last test
  // looks up the unit starts, so both places must change together.
  Peer::setStream(writer, NorlaMP2TSWriter::StreamAudio, true, 0x0F, 0x1100, 0xCA, 0);
  Peer::setStream(writer, NorlaMP2TSWriter::StreamVideo, true, 0x1B, 0x1011, 0xEA, 0);
  // The order of the writes fixes the packet indices that the fault cases use: the tables take 0
  // and 1, the PCR takes 2.
  writer->writePATPMT();
  writer->writePCR(1000);
  // The sizes set the packet counts. The first packet of a unit has room for 182 bytes, later ones
  // for 184. With a PES header of 14 bytes audio needs 414, more than 182 + 184 = 366, hence 3
  // packets; video needs 314 and fits in 2.
  for (auto [type, size] : {std::pair<NorlaMP2TSWriter::StreamType, size_t>{
                                NorlaMP2TSWriter::StreamAudio, 400},
                            {NorlaMP2TSWriter::StreamVideo, 300}}) {
    android::MediaBuffer* buffer = new android::MediaBuffer(size);
    std::vector<uint8_t> bytes = qast_test::patternBytes(size, 1);
    memcpy(buffer->data(), bytes.data(), size);
    buffer->meta_data()->setInt64(kKeyTime, 2000);
    buffer->meta_data()->setInt32(kKeyStreamType, type);
    NorlaMP2TSWriter::MuxContext& context = Peer::context(writer, type);
    writer->prepareAccessUnit(context, buffer);
    // The unit is drained before the next one is prepared, which keeps the audio packets together
    // at 3 to 5 and the video packets at 6 and 7.
    while (writer->writeAccessUnit(context)) {
    }
  }
  // The flush has to come before the capture is read, or packets still held by the sender would be
  // missing from the result.
  Peer::flushPacketSender(writer);
  return capture.bytes();
}

// Points into the vector itself without a bounds check, so an insert or a resize invalidates the
// result.
uint8_t* packet(std::vector<uint8_t>& s, size_t index) { return s.data() + index * 188; }

TEST(TsReaderTest, FindsTheOneFaultOfEachFixture) {
  const size_t kPat = 0, kPmt = 1, kPcr = 2, kAudio = 3, kVideo = 6;
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> spoil;
    const char* fault;  // a word of the expected fault; null for none
  };
  // Offsets count from the packet start: 4 header bytes, then in the first packet of a unit a 2
  // byte adaptation field, so its PES header begins at 6 and its PTS at 6 + 9. An adaptation field
  // can have length 183 at most, as 188 - 4 - 1 = 183, and that leaves no byte for a payload. In
  // the counter gap case a counter of 1 becomes 3, which breaks the step into the packet and the
  // step out of it.
  const Case cases[] = {
      {"clean", [](std::vector<uint8_t>&) {}, nullptr},
      {"bad CRC of the PAT", [&](std::vector<uint8_t>& s) { packet(s, kPat)[20] ^= 0x01; },
       "CRC_32"},
      {"bad CRC of the PMT", [&](std::vector<uint8_t>& s) { packet(s, kPmt)[8] ^= 0x10; },
       "CRC_32"},
      {"counter gap", [&](std::vector<uint8_t>& s) { packet(s, kAudio + 1)[3] ^= 0x02; },
       "continuity_counter gap"},
      {"counter step without payload",
       [&](std::vector<uint8_t>& s) {
         // A second PCR packet on the PID with another counter.
         std::vector<uint8_t> copy(packet(s, kPcr), packet(s, kPcr) + 188);
         // The high digit 2 means adaptation field only, the low digit is the counter. A packet
         // without payload must not advance the counter, so the step to 1 is the fault.
         copy[3] = 0x21;
         s.insert(s.begin() + long((kPcr + 1) * 188), copy.begin(), copy.end());
       },
       "without payload"},
      {"wrong PES start code", [&](std::vector<uint8_t>& s) { packet(s, kVideo)[4 + 2 + 2] = 0x02; },
       "start code"},
      {"wrong PES marker bits", [&](std::vector<uint8_t>& s) { packet(s, kVideo)[6 + 6] = 0x40; },
       "marker bits"},
      {"wrong PTS marker bit", [&](std::vector<uint8_t>& s) { packet(s, kAudio)[6 + 9 + 4] &= 0xFE; },
       "PTS prefix or marker"},
      {"PES length mismatch", [&](std::vector<uint8_t>& s) { packet(s, kAudio)[6 + 5] += 1; },
       "PES_packet_length"},
      {"adaptation field length over 183", [&](std::vector<uint8_t>& s) { packet(s, kPcr)[4] = 184; },
       "adaptation_field_length"},
      {"adaptation field length 183 with payload",
       [&](std::vector<uint8_t>& s) { packet(s, kPcr)[3] = 0x30; }, "adaptation_field_length"},
      {"stuffing that is not 0xFF", [&](std::vector<uint8_t>& s) { packet(s, kPcr)[100] = 0xFE; },
       "stuffing"},
      {"PCR reserved bits", [&](std::vector<uint8_t>& s) { packet(s, kPcr)[10] &= 0xFD; },
       "PCR reserved"},
      {"sync byte", [&](std::vector<uint8_t>& s) { packet(s, kVideo + 1)[0] = 0x46; }, "sync"},
  };
  const std::vector<uint8_t> clean = cleanStream();
  // The cases patch fixed offsets, so a stream of another length must end the test before they
  // write into it.
  ASSERT_EQ(clean.size(), 8u * 188);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> stream = clean;
    c.spoil(stream);
    TsReport report = qast_test::readTransportStream(stream);
    if (c.fault == nullptr) {
      EXPECT_TRUE(report.faults.empty()) << report.faultText();
      // The counts show that the reader did parse the stream; a report without faults alone would
      // also fit a reader that saw nothing.
      EXPECT_EQ(report.pes.size(), 2u);
      EXPECT_EQ(report.pcrs.size(), 1u);
      continue;
    }
    // Without this check the comparison below would pass as 0 == 0 when the fault goes unnoticed.
    ASSERT_FALSE(report.faults.empty());
    // One damaged byte may be reported more than once, so the rule is that every reported fault
    // contains the expected words, not that there is exactly one.
    EXPECT_EQ(report.faultsWith(c.fault), report.faults.size()) << report.faultText();
  }
}

TEST(TsReaderTest, ReportsPcrGapsAndPtsMarginsAsData) {
  std::vector<uint8_t> stream = cleanStream();
  TsReport report = qast_test::readTransportStream(stream);
  ASSERT_EQ(report.pes.size(), 2u);
  // PTS of 2000 us + 50 ms against a PCR of 1000 us, in 90 kHz units.
  for (const qast_test::TsPes& pes : report.pes) {
    EXPECT_TRUE(pes.hasMargin);
    // (2000 + 50000) us * 90 / 1000 = 4680 ticks, and the PCR of 1000 us is 90 ticks.
    EXPECT_EQ(pes.ptsMinusPcr, int64_t(4680 - 90));
  }
  // The stream holds a single PCR, so there is no interval between two of them to report.
  EXPECT_TRUE(report.pcrGaps.empty());
}

TEST(TsReaderTest, AStreamFedInPiecesReadsAsTheWhole) {
  std::vector<uint8_t> stream = cleanStream();
  // A second copy makes the counters continue across the pieces; a cut
  // packet at the end leaves trailing bytes.
  std::vector<uint8_t> twice = stream;
  twice.insert(twice.end(), stream.begin(), stream.end());
  // 16 packets are 3008 bytes; cutting 100 leaves 2908, which is 15 whole packets and 88 trailing
  // bytes. The cut hits only the last packet of the second video unit.
  twice.resize(twice.size() - 100);
  TsReport whole = qast_test::readTransportStream(twice);
  // The sizes 187 and 189 shift the cut by one byte per packet, 188 keeps it on the boundary, and
  // 1000 delivers several packets at once with a partial one.
  for (size_t piece : {size_t(1), size_t(7), size_t(187), size_t(188), size_t(189), size_t(1000)}) {
    SCOPED_TRACE(piece);
    for (bool light : {false, true}) {
      qast_test::TsReaderOptions options;
      options.keepPackets = options.keepPayloads = !light;
      qast_test::TsStreamReader reader(options);
      for (size_t at = 0; at < twice.size(); at += piece) {
        reader.feed(twice.data() + at, std::min(piece, twice.size() - at));
      }
      // The finish comes after the last feed, since only then is it known that the remaining 88
      // bytes never become a packet.
      TsReport report = reader.finish();
      EXPECT_EQ(report.faultText(), whole.faultText());
      EXPECT_EQ(report.packetCount, whole.packetCount);
      EXPECT_EQ(report.packetsPerPid, whole.packetsPerPid);
      EXPECT_EQ(report.pesStarts, whole.pesStarts);
      EXPECT_EQ(report.pats.size(), whole.pats.size());
      EXPECT_EQ(report.pmts.size(), whole.pmts.size());
      EXPECT_EQ(report.pcrs.size(), whole.pcrs.size());
      ASSERT_EQ(report.pes.size(), whole.pes.size());
      EXPECT_EQ(report.packets.size(), light ? 0u : whole.packets.size());
      for (size_t i = 0; i < report.pes.size(); ++i) {
        EXPECT_EQ(report.pes[i].pts, whole.pes[i].pts);
        EXPECT_EQ(report.pes[i].payload.size(), light ? 0u : whole.pes[i].payload.size());
      }
    }
    // Without records the callbacks see what the whole read kept, and the
    // report keeps only its counts, the tables that changed and few faults.
    std::vector<uint64_t> pts;
    std::vector<int64_t> pesTags;
    size_t pcrs = 0;
    size_t faults = 0;
    qast_test::TsReaderOptions options;
    options.keepPackets = options.keepPayloads = options.keepRecords = false;
    // With no fault kept, the list stays empty while the count and the callback still cover each
    // fault.
    options.keptFaults = 0;
    options.onPes = [&](const qast_test::TsPes& p) {
      pts.push_back(p.pts);
      pesTags.push_back(p.lastTag);
    };
    options.onPcr = [&](const qast_test::TsPcr&) { ++pcrs; };
    options.onFault = [&](const qast_test::TsFault&) { ++faults; };
    qast_test::TsStreamReader reader(options);
    for (size_t at = 0; at < twice.size(); at += piece) {
      // The tag is the index of the feed, 0, 1, 2 and so on, which makes the expected tag of a
      // unit computable from its last byte.
      reader.feed(twice.data() + at, std::min(piece, twice.size() - at), int64_t(at / piece));
    }
    TsReport report = reader.finish();
    EXPECT_EQ(report.packetCount, whole.packetCount);
    EXPECT_EQ(report.pesStarts, whole.pesStarts);
    EXPECT_EQ(report.patCount, whole.pats.size());
    EXPECT_EQ(report.pmtCount, whole.pmts.size());
    EXPECT_EQ(report.faultCount, whole.faults.size());
    EXPECT_EQ(faults, whole.faults.size());
    EXPECT_EQ(pcrs, whole.pcrs.size());
    ASSERT_EQ(pts.size(), whole.pes.size());
    for (size_t i = 0; i < pts.size(); ++i) EXPECT_EQ(pts[i], whole.pes[i].pts);
    // The tag of a unit's last packet is that of the feed that completed it.
    for (size_t i = 0; i < pts.size(); ++i) {
      // The last byte of packet n is (n + 1) * 188 - 1. For the first audio unit n is 5 and the
      // byte is 1127, which arrives in feed 1 with pieces of 1000 and in feed 6 with pieces of
      // 187.
      EXPECT_EQ(pesTags[i], int64_t((whole.pes[i].lastPacket + 1) * 188 - 1) / int64_t(piece));
    }
    EXPECT_TRUE(report.faults.empty());
    EXPECT_TRUE(report.pes.empty() && report.pcrs.empty() && report.pcrGaps.empty());
    // The second copy repeats the tables unchanged.
    EXPECT_EQ(report.pats.size(), 1u);
    EXPECT_EQ(report.pmts.size(), 1u);
  }
  EXPECT_EQ(whole.packetCount, 2 * stream.size() / 188 - 1);
  EXPECT_EQ(whole.faultsWith("trailing bytes"), 1u);
  EXPECT_EQ(whole.pesStarts.at(0x1100), 2u);
  // The second video unit still counts as started, because its first packet, index 14, lies before
  // the cut.
  EXPECT_EQ(whole.pesStarts.at(0x1011), 2u);
}

}  // namespace
}  // namespace qast
}  // namespace norla
