// The packet sender: RTP packets read back from the loopback capture by the
// independent RTP reader, and its system calls seen through the send seam.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <string>
#include <vector>

#include <utils/RefBase.h>
#include <utils/String8.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/Properties.h>
#include <utils/testing/Time.h>

#include "media/PacketSender.h"
#include "media/QastMediaInterface.h"
#include "tests/support/FreePorts.h"
#include "tests/support/MediaTestPeers.h"
#include "support/streamcheck/RtpReader.h"
#include "tests/support/TsCapture.h"

namespace norla {
namespace qast {
namespace {

using android::ANDROID_LOG_ERROR;
using android::ANDROID_LOG_INFO;
using android::sp;
using android::String8;
using android::testing::LogCapture;
using android::testing::setProperty;
using qast_test::RtpReport;
using SenderPeer = PacketSenderTestPeer;
using RtcpPeer = RtcpTestPeer;
using Sender = NorlaMP2TSWriter::PacketSender;
using Stats = QastStatsTestPeer;

const char kTag[] = "NorlaMP2TSWriter";
const size_t kTs = 188;
// A 12-byte RTP header in front of seven TS packets: 12 + 1316 = 1328 bytes. A packet of any other
// size is a short one.
const size_t kFullRtp = 12 + 7 * kTs;  // 1328
const int64_t kTsBits = int64_t(kTs) * 8;

// A listener that hears nothing: the sender only hands it on.
class QuietListener : public Rtcp::IRtcpListener {
 public:
  void onReportAvailable(const android::List<sp<RtcpPacket>>&) override {}
};

// The expected padding packet: sync byte 0x47, PID 0x1FFF spread over the next two bytes, payload
// only with continuity counter 0, and 0xFF up to 188 bytes. It is compared byte for byte with the
// padding found on the wire.
std::vector<uint8_t> nullPacket() {
  std::vector<uint8_t> packet(kTs, 0xFF);
  packet[0] = 0x47;
  packet[1] = 0x1F;
  packet[2] = 0xFF;
  packet[3] = 0x10;
  return packet;
}

// Turns nanoseconds into 90 kHz ticks, since 90000 / 10^9 = 9 / 100000. Multiplying first keeps
// the precision, and the cast keeps the low 32 bits as RTP wraps: 50000 s gives 4500000000 ticks,
// which becomes 205032704.
uint32_t rtpTimestampAt(int64_t monotonicNs) { return uint32_t(monotonicNs * 9 / 100000); }

// Each test gets a fresh fixture, and every sender it makes shares that fixture's capture ports,
// listener and packet info. The sequence number lives in info, so it runs on from one sender to
// the next within a test.
class PacketSenderTest : public ::testing::Test {
 protected:
  // The statistics are switched on outside the fixture object, so they are switched off here.
  // TearDown also runs after a failed ASSERT has left the test body early.
  void TearDown() override { Stats::disable(); }

  // Points the sender at the capture's RTP and RTCP ports. By default the local RTCP port is 0,
  // which means no RTCP session, and there is no link, which means no paced queue. Both properties
  // and the link's state must be set up before this call.
  sp<Sender> makeSender(const char* sinkIp = "127.0.0.1", uint16_t localRtcpPort = 0,
                        const sp<QastMediaInterface>& link = nullptr) {
    return new Sender(String8(sinkIp), capture.rtpPort(), android::wp<Rtcp::IRtcpListener>(listener),
                      link, capture.rtcpPort(), localRtcpPort, info);
  }

  // A TS packet whose every byte tells its number.
  void writePacket(const sp<Sender>& sender, uint8_t number) {
    // The slot is filled in place between startTsPacket and endTsPacket. The two must alternate
    // strictly, or the sender aborts.
    uint8_t* slot = sender->startTsPacket(info);
    bool zero = true;
    for (size_t i = 0; i < kTs; i++) {
      // Each byte is checked before it is overwritten, so anything left from an earlier use of the
      // slot clears the flag.
      zero = zero && slot[i] == 0;
      slot[i] = number;
    }
    EXPECT_TRUE(zero) << "slot not zeroed";
    sender->endTsPacket(info);
  }
  // The number wraps at 256, so a run that continues an earlier one passes its start modulo 256.
  void writePackets(const sp<Sender>& sender, size_t count, uint8_t first = 0) {
    for (size_t i = 0; i < count; i++) writePacket(sender, uint8_t(first + i));
  }

  // Senders are given only a weak pointer to the listener; this strong reference keeps it alive
  // for the whole test.
  sp<QuietListener> listener = new QuietListener;
  qast_test::TsCapture capture;
  // The sender's RTCP session binds it for real, so each test takes its own.
  const uint16_t rtcpPort = qast_test::releasedUdpPort();
  LogCapture log;
  NorlaMP2TSWriter::RtpPacketInfo info;
};

TEST_F(PacketSenderTest, PropertiesBoundTheBatchSizeAndTheMinimumTsCount) {
  struct Case {
    const char* key;
    const char* value;
    uint32_t batchSize;
    uint32_t minTs;
  };
  // Unset and empty values give the defaults, 20 and 1. Other values are clamped, the batch size
  // to 1..300 and the minimum to 1..7, the TS packets that fit one RTP packet. Text that is no
  // number ends at the lower bound like 0 does: "abc" gives 1.
  const Case cases[] = {
      {nullptr, nullptr, 20, 1},
      {"qast.mux.batch_size", "", 20, 1},
      {"qast.mux.batch_size", "0", 1, 1},
      {"qast.mux.batch_size", "-5", 1, 1},
      {"qast.mux.batch_size", "abc", 1, 1},
      {"qast.mux.batch_size", "7", 7, 1},
      {"qast.mux.batch_size", "300", 300, 1},
      {"qast.mux.batch_size", "1000", 300, 1},
      {"qast.mux.min_ts", "", 20, 1},
      {"qast.mux.min_ts", "0", 20, 1},
      {"qast.mux.min_ts", "-1", 20, 1},
      {"qast.mux.min_ts", "3", 20, 3},
      {"qast.mux.min_ts", "7", 20, 7},
      {"qast.mux.min_ts", "9", 20, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key ? c.key : "none") + "=" + (c.value ? c.value : ""));
    // Without this, the key set in the previous round would still apply when the next case uses
    // the other key.
    android::testing::clearProperties();
    if (c.key != nullptr) setProperty(c.key, c.value);
    // The sender logs its settings while it is constructed, so the log is emptied just before; the
    // counts of exactly one then refer to this sender.
    log.clear();
    sp<Sender> sender = makeSender();
    EXPECT_EQ(SenderPeer::batchSize(sender), c.batchSize);
    EXPECT_EQ(SenderPeer::minTsCount(sender), c.minTs);
    std::string line = "Batch size is " + std::to_string(c.batchSize) +
                       " packets, sending at least " + std::to_string(c.minTs) +
                       " TS packets per RTP";
    EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, line), 1u);
    EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "IP_TOS set to 0xa0"), 1u);
  }
}

TEST_F(PacketSenderTest, PacketsCarryHeaderSequenceSsrcAndOneTimestampPerBatch) {
  // Far enough from boot for the 90 kHz count to pass 2^32.
  const int64_t times[] = {50000000000000LL, 50001000000000LL, 50001000033333LL};
  // Starts six short of the wrap: packets 0 to 5 carry 65530 to 65535, and packet 6 carries 0.
  info.seqNum = 65530;
  const uint32_t ssrc = info.ssrc;
  sp<Sender> sender = makeSender();
  android::testing::freezeMonotonicTime(times[0]);
  // 140 TS packets make 20 RTP packets, a full default batch, which goes out without a flush. The
  // clock is frozen anew before each batch so that its timestamp can be predicted.
  writePackets(sender, 140, 0);
  android::testing::freezeMonotonicTime(times[1]);
  writePackets(sender, 140, 140);
  android::testing::freezeMonotonicTime(times[2]);
  // Numbering goes on from 280, which is 24 modulo 256. Ten TS packets make one full RTP packet
  // and one of three, too few for a batch, so they wait for the flush.
  writePackets(sender, 10, 24);
  EXPECT_TRUE(sender->hasBufferedData());
  sender->flush(info);
  EXPECT_FALSE(sender->hasBufferedData());
  android::testing::unfreezeMonotonicTime();

  RtpReport rtp = capture.rtpReport();
  EXPECT_TRUE(rtp.faults.empty()) << rtp.faultText();
  // 20 + 20 + 2 packets. The loop below indexes the datagrams and the times by packet number, so a
  // wrong count has to stop the test here.
  ASSERT_EQ(rtp.packets.size(), 42u);
  std::vector<qast_test::UdpCapture::Datagram> datagrams = capture.datagrams();
  for (size_t i = 0; i < rtp.packets.size(); i++) {
    SCOPED_TRACE(i);
    const qast_test::RtpPacketRecord& p = rtp.packets[i];
    // 0x80 is RTP version 2 without padding, extension or contributing sources; 0x21 is a clear
    // marker bit with payload type 33, MPEG-2 transport stream.
    EXPECT_EQ(datagrams[i].bytes[0], 0x80);
    EXPECT_EQ(datagrams[i].bytes[1], 0x21);
    EXPECT_EQ(p.sequence, uint16_t(65530 + i));
    // The wire carries the SSRC least significant byte first.
    EXPECT_EQ(p.ssrc, __builtin_bswap32(ssrc));
    // Index i / 20 picks the batch's clock reading. The third one checks that ticks are cut off,
    // not rounded: 50001000033333 ns is 4500090002.99997 ticks and must be sent as 4500090002,
    // modulo 2^32.
    EXPECT_EQ(p.timestamp, rtpTimestampAt(times[i / 20]));
    EXPECT_EQ(p.size, i == 41 ? 12 + 3 * kTs : kFullRtp);
  }
  EXPECT_EQ(rtp.packets[6].sequence, 0);
  EXPECT_EQ(info.seqNum, uint16_t(65530 + 42));
  EXPECT_EQ(rtp.shortPackets, std::vector<size_t>{41});
  ASSERT_EQ(rtp.ts.size(), 290 * kTs);
  // All bytes of a TS packet hold its number, so one byte from the middle is enough to prove order
  // and completeness.
  for (size_t p = 0; p < 290; p++) EXPECT_EQ(rtp.ts[p * kTs + 100], uint8_t(p)) << p;

  // A full batch is one call of exactly 20 whole packets.
  std::vector<qast_test::SendSeam::Call> calls = capture.seam().calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].lengths, std::vector<size_t>(20, kFullRtp));
  EXPECT_EQ(calls[2].lengths, (std::vector<size_t>{kFullRtp, 12 + 3 * kTs}));
  for (const qast_test::SendSeam::Call& call : calls) {
    EXPECT_EQ(call.fd, SenderPeer::socket(sender));
    for (const sockaddr_in& to : call.destinations) {
      EXPECT_EQ(to.sin_family, AF_INET);
      EXPECT_EQ(ntohs(to.sin_port), capture.rtpPort());
      EXPECT_EQ(ntohl(to.sin_addr.s_addr), uint32_t(INADDR_LOOPBACK));
    }
  }
  // The used slots are zero again for the next packets.
  writePackets(sender, 141, 1);
}

TEST_F(PacketSenderTest, BatchesGoOutWhenFullOrFlushedAndOnlyTheirLastPacketIsShort) {
  struct Case {
    const char* batchSize;  // null: unset
    const char* minTs;
    size_t tsPackets;
    bool flush;
    std::vector<size_t> messagesPerCall;
    size_t lastPacketTs;  // TS packets of the last RTP packet sent
    size_t nullPackets;   // padding appended
  };
  // With batch size 5, 38 TS packets fill five RTP packets, sent in one call, and leave three for
  // the flush: {5, 1}. With a minimum of 7, 17 is 7 + 7 + 3, so four null packets fill up the
  // last. With a minimum of 3, 8 leaves one over, which gets two, while 10 leaves three and needs
  // none.
  const Case cases[] = {
      {"1", nullptr, 21, false, {1, 1, 1}, 7, 0},
      {"1", nullptr, 24, true, {1, 1, 1, 1}, 3, 0},
      {"5", nullptr, 70, false, {5, 5}, 7, 0},
      {"5", nullptr, 38, true, {5, 1}, 3, 0},
      {nullptr, nullptr, 3, true, {1}, 3, 0},
      {nullptr, nullptr, 0, true, {}, 0, 0},
      {nullptr, "7", 3, true, {1}, 7, 4},
      {nullptr, "7", 17, true, {3}, 7, 4},
      {nullptr, "7", 14, true, {2}, 7, 0},
      {nullptr, "3", 8, true, {2}, 3, 2},
      {nullptr, "3", 10, true, {2}, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("batch ") + (c.batchSize ? c.batchSize : "-") + ", min " +
                 (c.minTs ? c.minTs : "-") + ", " + std::to_string(c.tsPackets) + " TS");
    android::testing::clearProperties();
    if (c.batchSize != nullptr) setProperty("qast.mux.batch_size", c.batchSize);
    if (c.minTs != nullptr) setProperty("qast.mux.min_ts", c.minTs);
    capture.clear();
    // Taken before the sender exists, so that the calls of earlier rounds can be cut off the
    // seam's list below.
    const size_t callsBefore = capture.seam().callCount();
    Stats::enable();
    {
      sp<Sender> sender = makeSender();
      writePackets(sender, c.tsPackets);
      if (c.flush) sender->flush(info);
      // Holds without a flush too, because those cases write whole batches: 21 is three batches of
      // 7, and 70 is two of 35.
      EXPECT_FALSE(sender->hasBufferedData());
    }
    std::vector<qast_test::SendSeam::Call> calls = capture.seam().calls();
    calls.erase(calls.begin(), calls.begin() + long(callsBefore));
    std::vector<size_t> perCall;
    std::vector<size_t> lastOfCall;  // datagram index of each call's last packet
    size_t sent = 0;
    for (const qast_test::SendSeam::Call& call : calls) {
      perCall.push_back(call.lengths.size());
      sent += call.lengths.size();
      // Turns calls into datagram positions: calls of 5 and 1 messages end at datagrams 4 and 5,
      // the only places where a short packet may be.
      lastOfCall.push_back(sent - 1);
    }
    EXPECT_EQ(perCall, c.messagesPerCall);

    RtpReport rtp = capture.rtpReport();
    EXPECT_TRUE(rtp.faults.empty()) << rtp.faultText();
    // The padding check below reads at offsets up to this size, so a wrong length has to end the
    // test first.
    ASSERT_EQ(rtp.ts.size(), (c.tsPackets + c.nullPackets) * kTs);
    for (size_t s : rtp.shortPackets) {
      EXPECT_NE(std::find(lastOfCall.begin(), lastOfCall.end(), s), lastOfCall.end())
          << "short packet " << s << " inside a batch";
    }
    EXPECT_EQ(rtp.packets.empty() ? 0 : rtp.packets.back().tsPackets, c.lastPacketTs);
    for (size_t k = 0; k < c.nullPackets; k++) {
      // Padding follows the real packets, so null packet k is found right after the c.tsPackets
      // that were written.
      const size_t at = (c.tsPackets + k) * kTs;
      EXPECT_EQ(std::vector<uint8_t>(rtp.ts.begin() + long(at), rtp.ts.begin() + long(at + kTs)),
                nullPacket());
    }

    // One send-time sample per call; the padding of the flushed packet.
    Stats::Series sendTime = Stats::rtpSendTime();
    Stats::Series bits = Stats::rtpPacketBits();
    Stats::Series padding = Stats::rtpPaddingBits();
    EXPECT_EQ(sendTime.samples, int32_t(calls.size()));
    EXPECT_EQ(bits.samples, int32_t(calls.size()));
    // Headers and padding count as sent bits. For 8 TS packets with a minimum of 3, two headers
    // and ten TS packets give (24 + 1880) * 8 = 15232 bits, of which 3008 are padding.
    EXPECT_EQ(bits.total, int64_t(rtp.packets.size() * 12 + rtp.ts.size()) * 8);
    EXPECT_EQ(padding.total, int64_t(c.nullPackets) * kTsBits);
  }
}

TEST_F(PacketSenderTest, SocketHasItsTypeOfServiceAndSendTimeoutAndNoPeer) {
  sp<Sender> sender = makeSender();
  const int fd = SenderPeer::socket(sender);
  ASSERT_GE(fd, 0);
  int tos = 0;
  socklen_t length = sizeof(tos);
  ASSERT_EQ(getsockopt(fd, IPPROTO_IP, IP_TOS, &tos, &length), 0);
  EXPECT_EQ(tos, 0xA0);
  timeval timeout = {};
  // getsockopt overwrites the length with the size it returned, so it is set again before each
  // call.
  length = sizeof(timeout);
  ASSERT_EQ(getsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, &length), 0);
  EXPECT_EQ(timeout.tv_sec, 1);
  EXPECT_EQ(timeout.tv_usec, 0);
  int type = 0;
  length = sizeof(type);
  ASSERT_EQ(getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length), 0);
  EXPECT_EQ(type, SOCK_DGRAM);
  sockaddr_in local = {};
  length = sizeof(local);
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length), 0);
  // Nothing has been sent yet. The kernel picks a port for an unbound UDP socket at its first
  // send, so this check would not hold after one.
  EXPECT_EQ(local.sin_port, 0) << "bound to a port of its own";
  sockaddr_in peer = {};
  length = sizeof(peer);
  // The socket is never connected, so every message has to carry its own destination address.
  EXPECT_EQ(getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length), -1);
  EXPECT_EQ(errno, ENOTCONN);
}

TEST_F(PacketSenderTest, FailedAndPartialSendsAreLoggedCountedAndNeverRetried) {
  for (int error : {EAGAIN, ENOBUFS, EPERM}) {
    SCOPED_TRACE(strerror(error));
    capture.clear();
    log.clear();
    const size_t callsBefore = capture.seam().callCount();
    // info outlives the sender of each round, so the sequence numbers are checked relative to
    // where this round begins.
    const uint16_t firstSeq = info.seqNum;
    Stats::enable();
    sp<Sender> sender = makeSender("127.0.0.1", rtcpPort);
    sp<Rtcp> rtcp = SenderPeer::rtcp(sender);
    ASSERT_NE(rtcp, nullptr);

    // The two settings apply to successive calls: the first batch fails outright, the second gets
    // 3 of its 20 messages out, and the third is untouched.
    capture.seam().failNext(error);
    capture.seam().sendOnlyNext(3);
    writePackets(sender, 140);
    std::string line = "Error writing to UDP socket: errno = " + std::to_string(error) +
                       ", strerror = " + strerror(error);
    EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, line), 1u);
    // A failed call adds no packet bits and no RTCP packets or octets, yet the RTCP record is
    // still handed over: one update at construction and one for this batch.
    EXPECT_EQ(Stats::rtpPacketBits().samples, 0);
    EXPECT_EQ(RtcpPeer::lastStats(rtcp).packetCount, 0u);
    EXPECT_EQ(RtcpPeer::lastStats(rtcp).octetCount, 0u);
    EXPECT_EQ(RtcpPeer::statsUpdates(rtcp), 2);

    writePackets(sender, 140);
    EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, "Only sent 3 out of 20 messages"), 1u);
    EXPECT_EQ(Stats::rtpPacketBits().total, int64_t(3 * kFullRtp * 8));
    EXPECT_EQ(RtcpPeer::lastStats(rtcp).packetCount, 3u);
    // RTCP octets leave out the 12-byte headers, 3 * 1316 = 3948, while the bit statistics above
    // include them.
    EXPECT_EQ(RtcpPeer::lastStats(rtcp).octetCount, 3u * 1316);
    EXPECT_EQ(RtcpPeer::statsUpdates(rtcp), 3);

    writePackets(sender, 140);
    EXPECT_EQ(Stats::rtpPacketBits().total, int64_t(23 * kFullRtp * 8));
    // The send time is sampled for all three calls, the bits only for the two that sent something.
    EXPECT_EQ(Stats::rtpPacketBits().samples, 2);
    EXPECT_EQ(Stats::rtpSendTime().samples, 3);
    EXPECT_EQ(Stats::rtpPaddingBits().total, 0);
    EXPECT_EQ(RtcpPeer::lastStats(rtcp).packetCount, 23u);
    EXPECT_EQ(RtcpPeer::lastStats(rtcp).octetCount, 23u * 1316);
    EXPECT_EQ(RtcpPeer::lastStats(rtcp).ssrc, info.ssrc);
    EXPECT_EQ(RtcpPeer::statsUpdates(rtcp), 4);

    // One call per batch, none again; the dropped numbers stay used.
    EXPECT_EQ(capture.seam().callCount() - callsBefore, 3u);
    RtpReport rtp = capture.rtpReport();
    ASSERT_EQ(rtp.packets.size(), 23u);
    // The first batch used up 20 numbers without sending any. The second delivers offsets 20 to 22
    // and loses 23 to 39, so the third begins at 40 and the receiver sees the gaps.
    for (size_t i = 0; i < 3; i++) EXPECT_EQ(rtp.packets[i].sequence, uint16_t(firstSeq + 20 + i));
    for (size_t i = 3; i < 23; i++) {
      EXPECT_EQ(rtp.packets[i].sequence, uint16_t(firstSeq + 40 + i - 3));
    }
    EXPECT_EQ(info.seqNum, uint16_t(firstSeq + 60));
  }
}

TEST_F(PacketSenderTest, RtcpExistsOnlyWithALocalPortAndStopsWithTheSender) {
  {
    sp<Sender> sender = makeSender("127.0.0.1", 0);
    EXPECT_EQ(SenderPeer::rtcp(sender), nullptr);
    writePackets(sender, 140);
  }
  // Held outside the block so that the session can still be examined once its sender is gone.
  sp<Rtcp> rtcp;
  {
    sp<Sender> sender = makeSender("127.0.0.1", rtcpPort);
    rtcp = SenderPeer::rtcp(sender);
    ASSERT_NE(rtcp, nullptr);
    EXPECT_EQ(RtcpPeer::sinkIp(rtcp), String8("127.0.0.1"));
    EXPECT_EQ(RtcpPeer::sinkRtcpPort(rtcp), capture.rtcpPort());
    EXPECT_EQ(RtcpPeer::localRtcpPort(rtcp), rtcpPort);
    EXPECT_EQ(RtcpPeer::listener(rtcp).promote(), listener);
    EXPECT_TRUE(RtcpPeer::started(rtcp));
    // The record as handed over at construction: the SSRC alone.
    EXPECT_EQ(RtcpPeer::statsUpdates(rtcp), 1);
    RtcpStatistics first = RtcpPeer::lastStats(rtcp);
    EXPECT_EQ(first.ssrc, info.ssrc);
    EXPECT_EQ(first.packetCount, 0u);
    EXPECT_EQ(first.octetCount, 0u);
    EXPECT_EQ(first.ntpTime, 0u);
    EXPECT_EQ(first.rtpTime, 0u);
    // A flush with nothing buffered hands nothing on.
    sender->flush(info);
    EXPECT_EQ(RtcpPeer::statsUpdates(rtcp), 1);
    writePackets(sender, 140);
    EXPECT_EQ(RtcpPeer::statsUpdates(rtcp), 2);
  }
  EXPECT_FALSE(RtcpPeer::started(rtcp));
}

TEST_F(PacketSenderTest, PacedQueueSendsEveryPacketInOrderFromItsOwnLooper) {
  // Must be set before the link starts for it to report itself enabled, which is what makes the
  // sender use a queue.
  setProperty("qast.abr.enable", "true");
  sp<QastMediaInterface> link = new QastMediaInterface(nullptr);
  link->start();
  ASSERT_TRUE(link->isEnabled());
  // These references outlive the sender, so the checks after the block can see what its
  // destruction did to the queue and the RTCP session.
  sp<DeferredQueue> queue;
  sp<Rtcp> rtcp;
  {
    android::testing::freezeMonotonicTime(50000000000000LL);
    sp<Sender> sender = makeSender("127.0.0.1", rtcpPort, link);
    EXPECT_TRUE(SenderPeer::usesQueue(sender));
    queue = SenderPeer::queue(sender);
    rtcp = SenderPeer::rtcp(sender);
    ASSERT_NE(queue, nullptr);
    EXPECT_TRUE(DeferredQueueTestPeer::running(queue));
    EXPECT_EQ(DeferredQueueTestPeer::socket(queue), SenderPeer::socket(sender));
    EXPECT_EQ(DeferredQueueTestPeer::mediaInterface(queue), link);
    // The sender's own options stay beside the queue's.
    struct timeval timeout = {0, 0};
    socklen_t size = sizeof(timeout);
    ASSERT_EQ(getsockopt(SenderPeer::socket(sender), SOL_SOCKET, SO_SNDTIMEO, &timeout, &size), 0);
    EXPECT_EQ(timeout.tv_sec, 1);
    writePackets(sender, 140 + 10);
    sender->flush(info);
    // The queue sends from another thread, so the capture may be read only after everything has
    // arrived. The 150 counts TS packets; they travel in just 22 datagrams.
    ASSERT_TRUE(capture.waitForPackets(150));
    android::testing::unfreezeMonotonicTime();

    RtpReport rtp = capture.rtpReport();
    EXPECT_TRUE(rtp.faults.empty()) << rtp.faultText();
    EXPECT_EQ(rtp.shortPackets, std::vector<size_t>{21});
    ASSERT_EQ(rtp.ts.size(), 150 * kTs);
    for (size_t p = 0; p < 150; p++) EXPECT_EQ(rtp.ts[p * kTs], uint8_t(p)) << p;
    for (const qast_test::RtpPacketRecord& p : rtp.packets) {
      EXPECT_EQ(p.timestamp, rtpTimestampAt(50000000000000LL));
    }
    const sockaddr_in sink = SenderPeer::sinkAddress(sender);
    size_t sent = 0;
    // How the queue divides the packets among calls is left open. Only the thread, socket,
    // destination and total are checked: 20 full packets, one more full and one of three TS
    // packets.
    for (const qast_test::SendSeam::Call& call : capture.seam().calls()) {
      EXPECT_EQ(call.thread, "DqLooper");
      EXPECT_EQ(call.fd, SenderPeer::socket(sender));
      for (const sockaddr_in& to : call.destinations) {
        EXPECT_EQ(memcmp(&to, &sink, sizeof(sink)), 0);
      }
      sent += call.lengths.size();
    }
    EXPECT_EQ(sent, 22u);
  }
  // Destroying the sender stops the queue and makes it let go of the link, even though this test
  // still holds the queue.
  EXPECT_FALSE(DeferredQueueTestPeer::running(queue));
  EXPECT_EQ(DeferredQueueTestPeer::mediaInterface(queue), nullptr);
  // What was handed over counts for RTCP, payload only.
  EXPECT_EQ(RtcpPeer::lastStats(rtcp).packetCount, 22u);
  EXPECT_EQ(RtcpPeer::lastStats(rtcp).octetCount, 150u * 188);

  // A link that is not enabled leaves the sender to send itself.
  setProperty("qast.abr.enable", "false");
  sp<QastMediaInterface> off = new QastMediaInterface(nullptr);
  off->start();
  sp<Sender> sender = makeSender("127.0.0.1", 0, off);
  EXPECT_FALSE(SenderPeer::usesQueue(sender));
  EXPECT_EQ(SenderPeer::queue(sender), nullptr);
  const size_t before = capture.seam().callCount();
  writePackets(sender, 140);
  // One batch must mean one direct call. The assertion also ensures that the next line has a last
  // call to look at.
  ASSERT_EQ(capture.seam().callCount(), before + 1);
  EXPECT_NE(capture.seam().calls().back().thread, "DqLooper");
}

TEST_F(PacketSenderTest, InvalidSinkAddressIsLoggedOnceAndNothingIsSent) {
  for (const char* ip : {"1.2.3", "256.1.1.1", "abc", " 127.0.0.1", ""}) {
    SCOPED_TRACE(ip);
    log.clear();
    Stats::enable();
    sp<Sender> sender = makeSender(ip, rtcpPort);
    // Covers each way of sending: a full batch, a flush of the remainder, and a second flush
    // later. The error must still appear only once, and the buffer must end up empty.
    writePackets(sender, 140 + 3);
    sender->flush(info);
    writePackets(sender, 3);
    sender->flush(info);
    EXPECT_FALSE(sender->hasBufferedData());
    std::string line = std::string("Sink IP address ") + ip +
                       " is not a valid IPv4 address, nothing will be sent";
    EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, line), 1u);
    // The count is absolute, so it covers the earlier addresses in the list as well.
    EXPECT_EQ(capture.seam().callCount(), 0u);
    EXPECT_EQ(Stats::rtpSendTime().samples, 0);
    EXPECT_EQ(RtcpPeer::statsUpdates(SenderPeer::rtcp(sender)), 1);
  }
  // The slots still come back zeroed.
  sp<Sender> sender = makeSender("abc");
  // 300 TS packets fill two batches of 140 and begin a third, so slots are used again and
  // writePacket checks that they were cleared although nothing was sent.
  writePackets(sender, 300);
}

TEST_F(PacketSenderTest, MisuseOfTheSlotsIsFatal) {
  sp<Sender> sender = makeSender();
  // Leaves a TS packet open. EXPECT_DEATH runs its statement in a child process, so this sender
  // keeps its state and several fatal calls can be tried on it in turn.
  sender->startTsPacket(info);
  EXPECT_DEATH(sender->startTsPacket(info), "CHECK\\(!mTsPacketStarted\\) failed");
  EXPECT_DEATH(sender->flush(info), "CHECK\\(!mTsPacketStarted\\) failed");
  EXPECT_DEATH(sender->clear(), "CHECK\\(!mTsPacketStarted\\) failed");
  sender->endTsPacket(info);
  EXPECT_DEATH(sender->endTsPacket(info), "CHECK\\(mTsPacketStarted\\) failed");
  // The RTP packet that the TS packet opened is still open.
  EXPECT_DEATH(sender->clear(), "CHECK\\(!mRtpPacketStarted\\) failed");
  // Flushing closes and sends the open RTP packet, after which clear is allowed.
  sender->flush(info);
  sender->clear();
}

}  // namespace
}  // namespace qast
}  // namespace norla
