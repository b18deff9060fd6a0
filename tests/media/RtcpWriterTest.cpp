// RTCP as the writer runs it: the ports it is given, and the sender reports
// on the sink's RTCP port checked against the RTP stream the capture got.
#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <looper/testing/NetworkSessionControl.h>
#include <mediafw/MediaErrors.h>
#include <utils/String8.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/Properties.h>

#include "media/NorlaMP2TSWriter.h"
#include "media/QastMediaInterface.h"
#include "tests/support/FreePorts.h"
#include "tests/support/MediaTestPeers.h"
#include "support/host/ProcessState.h"
#include "support/streamcheck/RtcpBuilder.h"
#include "support/streamcheck/RtcpReader.h"
#include "tests/support/ScriptedSource.h"
#include "tests/support/TsCapture.h"

namespace norla {
namespace qast {
namespace {

using android::ANDROID_LOG_ERROR;
using android::sp;
using android::testing::LogCapture;
using android::testing::NetworkSessionControl;
using android::testing::NetworkSessionRecord;
using android::testing::setProperty;
using qast_test::eventually;
using qast_test::patternBytes;
using qast_test::RtcpDatagramReport;
using qast_test::ScriptedSource;
using qast_test::threadsNamed;
using qast_test::UdpCapture;

// The tests count log lines by exact tag and text, so a change to either in the logging code
// breaks these expectations.
const char kTag[] = "Rtcp";
const char kParseError[] = "Could not parse RTCP packet";
// Both the interval SetUp configures and the unit the waits are built from, so the timing checks
// scale together.
const int64_t kIntervalMs = 200;

// Shares the clock behind arrivalNs only if the capture also stamps with CLOCK_MONOTONIC; the
// first-report check subtracts one from the other.
int64_t monotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

class RtcpWriterTest : public ::testing::Test {
 protected:
  // Runs before a test builds its writer, so the interval is already in place when the writer
  // starts.
  void SetUp() override {
    setProperty("qast.video.udpmetrics.freqms", std::to_string(kIntervalMs));
  }
  // The null check covers a test that ended before it had a writer.
  void TearDown() override {
    if (writer != nullptr) writer->stop();
  }

  // A failed ASSERT here returns from this helper only, not from the calling test. Port 0 on
  // either side is a valid argument and selects a mode instead of failing.
  void startWriter(uint16_t sinkRtcpPort, uint16_t localRtcpPort,
                   const sp<QastMediaInterface>& link = nullptr) {
    writer = new NorlaMP2TSWriter(new SyncedClock, false, link);
    ASSERT_EQ(writer->addSource(video), 0);
    ASSERT_EQ(writer->addSource(audio), 0);
    ASSERT_EQ(writer->start(capture.sinkIp(), capture.rtpPort(), sinkRtcpPort, localRtcpPort), 0);
  }

  // Null when the writer was started without a local RTCP port, so callers check it before use.
  sp<Rtcp> rtcp() const {
    return PacketSenderTestPeer::rtcp(NorlaMP2TSWriterTestPeer::packetSender(writer));
  }

  // Units on both sources, then the end of both streams.
  void streamAndEnd(int units) {
    // Video units grow by 97 bytes, from 3000 for unit 0 to 4067 for unit 11, so payload sizes
    // vary. The audio seed is one ahead, which gives the two sources different bytes for the same
    // i.
    for (int i = 0; i < units; i++) {
      video->pushUnit(patternBytes(3000 + 97 * size_t(i), uint8_t(i)), 1000 * i);
      audio->pushUnit(patternBytes(400, uint8_t(i + 1)), 1000 * i);
    }
    video->pushStatus(android::ERROR_END_OF_STREAM);
    audio->pushStatus(android::ERROR_END_OF_STREAM);
    // Each source must be stopped exactly once, and this happens without the test calling stop().
    // The writer is therefore still running on return and can go on reporting.
    ASSERT_TRUE(eventually([&] { return video->stops() == 1 && audio->stops() == 1; }));
  }

  // Waits for count more reports than there are now, and returns them all.
  std::vector<UdpCapture::Datagram> reportsAfter(size_t more) {
    // The count is taken on entry, so reports that came earlier don't satisfy the wait. A timeout
    // is recorded but doesn't end the test, and the result may then be short or empty.
    const size_t now = capture.rtcp().count();
    EXPECT_TRUE(capture.rtcp().waitForCount(now + more, std::chrono::seconds(10)));
    return capture.rtcp().datagrams();
  }

  sp<ScriptedSource> video = new ScriptedSource(ScriptedSource::avc());
  sp<ScriptedSource> audio = new ScriptedSource(ScriptedSource::aac());
  qast_test::TsCapture capture;
  LogCapture log;
  // Declared last, so the fixture drops its reference first, while the sources, the capture and
  // the log still exist.
  sp<NorlaMP2TSWriter> writer;
};

TEST_F(RtcpWriterTest, LocalAndSinkPortsDecideWhatIsOpened) {
  // No local port: no RTCP at all.
  startWriter(capture.rtcpPort(), 0);
  EXPECT_EQ(rtcp(), nullptr);
  EXPECT_TRUE(NetworkSessionControl::sessions().empty());
  EXPECT_EQ(threadsNamed("RtcpLooper"), 0);
  writer->stop();
  // Drops the first writer before the next one is built, so the session and thread counts below
  // belong to the second alone.
  writer.clear();

  // No sink port: a session that hears the sink and never reports.
  const uint16_t local = qast_test::releasedUdpPort();
  startWriter(0, local);
  ASSERT_NE(rtcp(), nullptr);
  ASSERT_EQ(NetworkSessionControl::sessions().size(), 1u);
  const NetworkSessionRecord session = NetworkSessionControl::sessions()[0];
  EXPECT_EQ(session.localPort, local);
  EXPECT_EQ(session.remotePort, 0u);
  EXPECT_EQ(threadsNamed("RtcpLooper"), 1);
  // The writer is the listener: a good datagram passes without a word, a
  // bad one shows that the parser saw it.
  ASSERT_TRUE(capture.rtcp().sendTo(local, qast_test::rtcpFixture("rr_bye_sdes")));
  // Sent after the good datagram, so its error line shows that the receiving side works. The count
  // of one further down then shows that the good datagram logged no such error.
  ASSERT_TRUE(capture.rtcp().sendTo(local, qast_test::rtcpFixture("overrun_sdes_item")));
  EXPECT_TRUE(log.waitFor(ANDROID_LOG_ERROR, kTag, kParseError, 5000000000LL));
  // 650 ms, long enough for three reports if any were scheduled.
  std::this_thread::sleep_for(std::chrono::milliseconds(3 * kIntervalMs + 50));
  EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, kParseError), 1u);
  NetworkSessionRecord after;
  // The record above is a copy from before the wait, so the session is looked up again by its ID.
  ASSERT_TRUE(NetworkSessionControl::session(session.sessionID, &after));
  EXPECT_TRUE(after.sent.empty());
  EXPECT_EQ(capture.rtcp().count(), 0u);
}

TEST_F(RtcpWriterTest, ReportsCarryTheStreamsCountsAndItsSsrc) {
  // Taken before the writer starts, which makes the measured delay to the first report an upper
  // bound on the real one and the check below free of false failures.
  const int64_t startNs = monotonicNs();
  startWriter(capture.rtcpPort(), qast_test::releasedUdpPort());
  streamAndEnd(12);
  // Everything sent has come, then the next report after it counts it all.
  capture.report();
  // The first new report may have been built before the last packets were counted. Waiting for one
  // more gives a report built after them.
  reportsAfter(1);
  const std::vector<UdpCapture::Datagram> reports = reportsAfter(1);
  const std::vector<UdpCapture::Datagram> rtp = capture.datagrams();
  ASSERT_FALSE(rtp.empty());
  uint64_t payload = 0;
  // 12 bytes is the fixed RTP header, which the sender's octet count leaves out: a 1328-byte
  // datagram adds 1316.
  for (const UdpCapture::Datagram& d : rtp) payload += d.bytes.size() - 12;

  ASSERT_GE(reports.size(), 2u);
  EXPECT_GE(reports[0].arrivalNs - startNs, kIntervalMs * 1000000);
  const std::string cname = RtcpTestPeer::cname(rtcp()).c_str();
  uint32_t lastPackets = 0;
  for (size_t i = 0; i < reports.size(); i++) {
    SCOPED_TRACE(i);
    RtcpDatagramReport read = qast_test::readRtcpDatagram(reports[i].bytes);
    EXPECT_TRUE(read.faults.empty()) << read.faultText();
    ASSERT_EQ(read.packets.size(), 2u);
    // 200 is a sender report and 202 a source description; a compound packet has to begin with a
    // report, so the order matters.
    EXPECT_EQ(read.packets[0].type, 200);
    EXPECT_EQ(read.packets[1].type, 202);
    EXPECT_EQ(read.cname(), cname);
    // Bytes 8 to 11 of the RTP header hold the SSRC. They are compared as octets, so no byte order
    // conversion can hide a swap.
    const qast_test::SsrcOctets rtpSsrc = {rtp[0].bytes[8], rtp[0].bytes[9], rtp[0].bytes[10],
                                           rtp[0].bytes[11]};
    EXPECT_EQ(read.packets[0].ssrcOctets, rtpSsrc);
    EXPECT_EQ(read.packets[1].chunks.at(0).ssrcOctets, rtpSsrc);
    // NTP counts from 1900 and Unix time from 1970; the subtracted 2208988800 seconds are the
    // distance between them.
    const uint64_t us = qast_test::ntpToMicroseconds(read.packets[0].ntpSeconds,
                                                     read.packets[0].ntpFraction) -
                        2208988800ULL * 1000000ULL;
    // Converts microseconds to 90 kHz ticks: 1000000 us gives 90000. The cast keeps the low 32
    // bits, because RTP timestamps wrap.
    const uint32_t expected = uint32_t(us * 9 / 100);
    // Accepts a rounding error of one tick either way in a single unsigned comparison. Differences
    // of -1, 0 and 1 become 0, 1 and 2, while -2 wraps to 4294967295 and fails.
    EXPECT_LE(uint32_t(read.packets[0].rtpTimestamp - expected + 1), 2u);
    EXPECT_GE(read.packets[0].packetCount, lastPackets);
    lastPackets = read.packets[0].packetCount;
  }
  for (const UdpCapture::Datagram& d : rtp) {
    ASSERT_TRUE(std::equal(d.bytes.begin() + 8, d.bytes.begin() + 12, rtp[0].bytes.begin() + 8));
  }
  RtcpDatagramReport last = qast_test::readRtcpDatagram(reports.back().bytes);
  EXPECT_EQ(last.packets[0].packetCount, rtp.size());
  EXPECT_EQ(last.packets[0].octetCount, uint32_t(payload));
}

TEST_F(RtcpWriterTest, PacedReportsCountWhatWasHandedToTheQueue) {
  // Set before the writer is built; together with the link it gives the packet sender a queue,
  // which is asserted below.
  setProperty("qast.abr.enable", "true");
  sp<QastMediaInterface> link = new QastMediaInterface(nullptr);
  link->start();
  startWriter(capture.rtcpPort(), qast_test::releasedUdpPort(), link);
  sp<DeferredQueue> queue =
      PacketSenderTestPeer::queue(NorlaMP2TSWriterTestPeer::packetSender(writer));
  ASSERT_NE(queue, nullptr);
  streamAndEnd(6);
  // The queue sends what it was handed; once it has all come, the next
  // report counts every packet handed over, payload only.
  ASSERT_TRUE(eventually([&] {
    // Equality alone would hold at 0 == 0 before anything was handed over, hence the second
    // condition.
    return int64_t(capture.datagrams().size()) == DeferredQueueTestPeer::packetsIn(queue) &&
           DeferredQueueTestPeer::packetsIn(queue) > 0;
  }));
  reportsAfter(1);
  const std::vector<UdpCapture::Datagram> reports = reportsAfter(1);
  const std::vector<UdpCapture::Datagram> rtp = capture.datagrams();
  uint64_t payload = 0;
  for (const UdpCapture::Datagram& d : rtp) payload += d.bytes.size() - 12;
  RtcpDatagramReport last = qast_test::readRtcpDatagram(reports.back().bytes);
  ASSERT_FALSE(last.packets.empty());
  EXPECT_EQ(int64_t(last.packets[0].packetCount), DeferredQueueTestPeer::packetsIn(queue));
  EXPECT_EQ(last.packets[0].packetCount, rtp.size());
  EXPECT_EQ(last.packets[0].octetCount, uint32_t(payload));
}

TEST_F(RtcpWriterTest, TakenLocalPortLeavesTheRtpStreamAlone) {
  UdpCapture taken;  // on 127.0.0.1; the session binds every address
  // The bind conflict must not fail start(): startWriter asserts that it returns 0.
  startWriter(capture.rtcpPort(), taken.port());
  EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag,
                      "Could not create RTCP session, error -98, strerror = Address already in use"),
            1u);
  streamAndEnd(4);
  // Four units on each of two sources make eight PES packets.
  EXPECT_TRUE(eventually([&] { return capture.report().pes.size() >= 8; }));
  EXPECT_TRUE(capture.report().faults.empty()) << capture.report().faultText();
  std::this_thread::sleep_for(std::chrono::milliseconds(2 * kIntervalMs));
  EXPECT_EQ(capture.rtcp().count(), 0u);
}

}  // namespace
}  // namespace qast
}  // namespace norla
