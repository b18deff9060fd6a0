// The sender reports and the test's own RTCP fixtures as tshark reads them.
#include <gtest/gtest.h>

#include <stdio.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include <mediafw/MediaErrors.h>
#include <utils/testing/Properties.h>

#include "media/NorlaMP2TSWriter.h"
#include "media/SyncedClock.h"
#include "tests/support/Command.h"
#include "tests/support/FreePorts.h"
#include "tests/support/MediaTestPeers.h"
#include "support/host/ProcessState.h"
#include "support/streamcheck/RtcpBuilder.h"
#include "support/streamcheck/RtcpReader.h"
#include "tests/support/ScriptedSource.h"
#include "support/host/Sysroot.h"
#include "tests/support/TsCapture.h"
#include "tests/support/UdpCapture.h"

namespace norla {
namespace qast {
namespace {

using android::sp;
using qast_test::RtcpDatagramReport;
using qast_test::ScriptedSource;
using qast_test::UdpCapture;

// Checks two sources of RTCP against tshark: the sender reports a running writer emits, and a
// table of fixture datagrams. In both cases the datagrams go over UDP into a capture, the capture
// is saved as a pcap, and tshark's field output is compared row by row with what readRtcpDatagram
// makes of the same bytes. Rows and datagrams are paired by index alone, so both tests assert
// equal counts first. The helpers build the tshark command, cut its output into fields and bring
// numbers to one form. Without tshark installed the tests are skipped.
bool haveTshark() { return qast_test::haveTool("tshark", "--version"); }

// Keeps empty fields, because callers address columns by position.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(text);
  while (std::getline(in, field, separator)) out.push_back(field);
  // getline yields nothing after a final separator, so the empty last field is added by hand:
  // "a\tb\t" gives three fields, not two. Without it a row whose last column is empty would come
  // out one short. Empty text gives no fields at all.
  if (!text.empty() && text.back() == separator) out.push_back("");
  return out;
}

// One row of fields per frame that tshark shows.
std::vector<std::vector<std::string>> tshark(const std::string& pcap, uint16_t rtcpPort,
                                             int rtpPort, const std::string& filter,
                                             const std::vector<std::string>& fields) {
  // The ports are picked at run time, so tshark can't know the protocol from them and has to be
  // told with -d. The -n keeps it from resolving names.
  std::string command = "tshark -n -r " + pcap + " -d udp.port==" + std::to_string(rtcpPort) +
                        ",rtcp";
  // A caller with no RTP in its capture passes 0 and the mapping is left out.
  if (rtpPort > 0) command += " -d udp.port==" + std::to_string(rtpPort) + ",rtp";
  // occurrence=a prints every value of a field that appears several times in a frame, joined by
  // commas, so a report followed by an SDES packet shows "200,202" in one column. The quotes keep
  // the shell away from the filter.
  command += " -Y '" + filter + "' -T fields -E separator=/t -E occurrence=a -E aggregator=,";
  for (const std::string& f : fields) command += " -e " + f;
  std::string out;
  // EXPECT rather than ASSERT, since a function that returns a value can't use ASSERT; the row
  // counts checked by the callers stop the test instead.
  EXPECT_TRUE(qast_test::runCommand(command, &out)) << command;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : split(out, '\n')) {
    // Drops the empty piece after the last newline. A frame whose columns are all empty still
    // consists of tabs and keeps its row, provided more than one field was asked for.
    if (!line.empty()) rows.push_back(split(line, '\t'));
  }
  return rows;
}

// Base 0 takes both notations tshark prints, so "0x0000002a" and "42" both give 42. Text that
// doesn't start with a number makes stoul throw.
uint32_t number(const std::string& text) { return uint32_t(std::stoul(text, nullptr, 0)); }

// The comma is left out while the result is still empty, so an empty first part would vanish
// without trace. Callers filter empty parts out beforehand.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ",") + p;
  return out;
}

TEST(RtcpInteropTest, TsharkReadsTheSenderReportsAsTheReaderDoes) {
  if (!haveTshark()) GTEST_SKIP() << "tshark not installed";
  android::testing::setProperty("qast.video.udpmetrics.freqms", "200");
  qast_test::TsCapture capture;
  sp<ScriptedSource> video = new ScriptedSource(ScriptedSource::avc());
  sp<NorlaMP2TSWriter> writer = new NorlaMP2TSWriter(new SyncedClock, false, nullptr);
  ASSERT_EQ(writer->addSource(video), 0);
  ASSERT_EQ(writer->start(capture.sinkIp(), capture.rtpPort(), capture.rtcpPort(),
                          qast_test::releasedUdpPort()),
            0);
  // The expected text is read from the running sender itself and copied into a string, as it is
  // needed after the writer has stopped.
  const std::string cname =
      RtcpTestPeer::cname(PacketSenderTestPeer::rtcp(NorlaMP2TSWriterTestPeer::packetSender(writer)))
          .c_str();
  for (int i = 0; i < 10; i++) video->pushUnit(qast_test::patternBytes(2500, uint8_t(i)), 1000 * i);
  // The end of stream follows the ten units, and the wait below sees the writer stop the source
  // once it has got there.
  video->pushStatus(android::ERROR_END_OF_STREAM);
  ASSERT_TRUE(qast_test::eventually([&] { return video->stops() == 1; }));
  capture.report();
  ASSERT_TRUE(capture.rtcp().waitForCount(3, std::chrono::seconds(10)));
  // Stopped before the file is written and the datagrams are fetched, so that no later report gets
  // into one and not the other.
  writer->stop();

  qast_test::TempDir dir;
  const std::string pcap = dir.path() + "/rtcp.pcap";
  ASSERT_TRUE(capture.writeFiles(pcap, dir.path() + "/stream.ts"));
  const std::vector<UdpCapture::Datagram> reports = capture.rtcp().datagrams();
  const auto rows = tshark(pcap, capture.rtcpPort(), capture.rtpPort(), "rtcp",
                           {"rtcp.pt", "rtcp.senderssrc", "rtcp.sender.packetcount",
                            "rtcp.sender.octetcount", "rtcp.sdes.text", "rtcp.length_check",
                            "_ws.malformed"});
  // The loop indexes both lists with the same i, hence ASSERT.
  ASSERT_EQ(rows.size(), reports.size());
  const auto ssrcs = tshark(pcap, capture.rtcpPort(), capture.rtpPort(), "rtp", {"rtp.ssrc"});
  ASSERT_FALSE(ssrcs.empty());
  for (size_t i = 0; i < rows.size(); i++) {
    SCOPED_TRACE(i);
    ASSERT_EQ(rows[i].size(), 7u);
    RtcpDatagramReport read = qast_test::readRtcpDatagram(reports[i].bytes);
    ASSERT_FALSE(read.packets.empty());
    // Type 200 is a sender report and 202 a source description; each datagram must hold exactly
    // these two in this order.
    EXPECT_EQ(rows[i][0], "200,202");
    EXPECT_EQ(number(rows[i][1]), read.packets[0].ssrc);
    // Both sides are tshark's own text, so they compare without conversion. The report must name
    // the same source as the RTP packets.
    EXPECT_EQ(rows[i][1], ssrcs[0][0]);
    EXPECT_EQ(number(rows[i][2]), read.packets[0].packetCount);
    EXPECT_EQ(number(rows[i][3]), read.packets[0].octetCount);
    EXPECT_EQ(rows[i][4], cname);
    EXPECT_EQ(rows[i][5], "1");
    EXPECT_EQ(rows[i][6], "");
  }
  for (const auto& row : ssrcs) EXPECT_EQ(row[0], ssrcs[0][0]);
}

TEST(RtcpInteropTest, TsharkAgreesWithTheReaderOnTheFixtures) {
  if (!haveTshark()) GTEST_SKIP() << "tshark not installed";
  const std::vector<qast_test::RtcpFixture> fixtures = qast_test::rtcpParseFixtures();
  UdpCapture rx;
  UdpCapture tx;
  std::vector<qast_test::RtcpFixture> sent;
  for (const qast_test::RtcpFixture& f : fixtures) {
    // A fixture without bytes stays out of sent as well, so sent[i] and rows[i] keep describing
    // the same datagram.
    if (f.bytes.empty()) continue;
    ASSERT_TRUE(tx.sendTo(rx.port(), f.bytes));
    sent.push_back(f);
    // One at a time, so the file keeps the table's order.
    ASSERT_TRUE(rx.waitForCount(sent.size(), std::chrono::seconds(5)));
  }
  qast_test::TempDir dir;
  const std::string pcap = dir.path() + "/fixtures.pcap";
  ASSERT_TRUE(rx.writePcap(pcap));
  // The filter is "udp", not "rtcp", so a datagram that tshark refuses to take for RTCP still
  // yields a row and the indices hold.
  const auto rows = tshark(pcap, rx.port(), 0, "udp",
                           {"rtcp.pt", "rtcp.senderssrc", "rtcp.ssrc.identifier",
                            "rtcp.ssrc.cum_nr", "rtcp.ssrc.high_seq", "rtcp.sdes.text",
                            "_ws.malformed", "rtcp.length_check"});
  ASSERT_EQ(rows.size(), sent.size());
  for (size_t i = 0; i < sent.size(); i++) {
    SCOPED_TRACE(sent[i].name);
    const qast_test::Bytes& bytes = sent[i].bytes;
    RtcpDatagramReport read = qast_test::readRtcpDatagram(bytes);
    const std::vector<std::string>& row = rows[i];
    const bool marked = row.size() > 6 && !row[6].empty();
    // rfind from position 0 is a prefix test: these fixtures claim more data than they have.
    if (sent[i].name.rfind("overrun_", 0) == 0) {
      EXPECT_TRUE(read.malformed());
      // tshark reads an SDES chunk that lacks its end octet without a word.
      if (sent[i].name != "overrun_sdes_unterminated") {
        EXPECT_TRUE(marked) << "tshark found no fault";
      }
      continue;
    }
    if (read.malformed()) continue;  // header faults: tshark may not take it for RTCP
    ASSERT_GE(row.size(), 6u);
    // tshark lists every SSRC it meets outside the sender fields, and the
    // BYE reasons among the texts.
    std::vector<std::string> types, senders, identifiers, lost, seqs, texts;
    for (const qast_test::RtcpPacketRecord& p : read.packets) {
      types.push_back(std::to_string(p.type));
      if (p.type == 200 || p.type == 201) senders.push_back(std::to_string(p.ssrc));
      for (const qast_test::RtcpReportBlockRecord& b : p.reports) {
        identifiers.push_back(std::to_string(b.ssrc));
        lost.push_back(std::to_string(b.cumulativeLost));
        // tshark's field holds only the low 16 bits, while the reader keeps the cycle count above
        // them: 0x00012345 is compared as 0x2345, or 9029.
        seqs.push_back(std::to_string(b.extendedHighestSequence & 0xFFFF));
      }
      for (const qast_test::RtcpSdesChunkRecord& c : p.chunks) {
        identifiers.push_back(std::to_string(c.ssrc));
        for (const qast_test::RtcpSdesItemRecord& item : c.items) {
          if (!item.text.empty()) texts.push_back(item.text);
        }
      }
      for (uint32_t ssrc : p.byeSsrcs) identifiers.push_back(std::to_string(ssrc));
      if (!p.reason.empty()) texts.push_back(p.reason);
      // For other packet types the word after the four-byte header is taken as an SSRC, which
      // needs at least 8 bytes. It is in network order, so 00 00 00 2A gives 42.
      if (p.type != 200 && p.type != 201 && p.type != 202 && p.type != 203 && p.size >= 8) {
        const uint8_t* w = bytes.data() + p.offset + 4;
        identifiers.push_back(std::to_string(uint32_t(w[0]) << 24 | uint32_t(w[1]) << 16 |
                                             uint32_t(w[2]) << 8 | w[3]));
      }
    }
    auto numbers = [](const std::string& field, bool signedLost) {
      std::vector<std::string> out;
      for (const std::string& s : split(field, ',')) {
        // A column with no value splits into nothing or into empty pieces, which number() could
        // not convert.
        if (s.empty()) continue;
        // tshark shows the cumulative number lost signed.
        out.push_back(std::to_string(signedLost ? uint32_t(std::stol(s)) & 0xFFFFFF : number(s)));
      }
      return joined(out);
    };
    EXPECT_EQ(row[0], joined(types));
    EXPECT_EQ(numbers(row[1], false), joined(senders));
    EXPECT_EQ(numbers(row[2], false), joined(identifiers));
    EXPECT_EQ(numbers(row[3], true), joined(lost));
    EXPECT_EQ(numbers(row[4], false), joined(seqs));
    std::vector<std::string> tsharkTexts;
    // A text with a comma of its own is split here too, but joining restores it, so comparing the
    // joined strings still works.
    for (const std::string& t : split(row[5], ',')) {
      if (!t.empty()) tsharkTexts.push_back(t);
    }
    EXPECT_EQ(joined(tsharkTexts), joined(texts));
    // tshark reads a padded BYE's padding as a reason, and then finds that
    // reason unpadded; the reader and the parser strip the padding first.
    if (sent[i].name != "bye_1_padded") {
      EXPECT_FALSE(marked) << "tshark calls it malformed";
    }
  }
}

}  // namespace
}  // namespace qast
}  // namespace norla
