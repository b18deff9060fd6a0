#ifndef QAST_TESTS_SUPPORT_MEDIATESTPEERS_H
#define QAST_TESTS_SUPPORT_MEDIATESTPEERS_H

#include <stdint.h>

#include <mediafw/MediaSource.h>
#include <utils/RefBase.h>
#include <utils/String8.h>

#include <string>

#include "media/DeferredQueue.h"
#include "media/FrameRepeater.h"
#include "media/NorlaAACEncoder.h"
#include "media/NorlaMP2TSWriter.h"
#include "media/NorlaWAVExtractor.h"
#include "media/PacketSender.h"
#include "media/QastStats.h"
#include "media/TcpMetrics.h"
#include "media/Rtcp.h"
#include "media/VAH264Encoder.h"

namespace norla {
namespace qast {

// What the tests may see of the pipeline's components beyond their public
// operations.
class NorlaMP2TSWriterTestPeer {
 public:
  // The source of the stream, or null.
  static android::sp<android::MediaSource> source(const android::sp<NorlaMP2TSWriter>& writer,
                                                  NorlaMP2TSWriter::StreamType type);
  static bool markUnitEnd(const android::sp<NorlaMP2TSWriter>& writer);
  static android::sp<SyncedClock> clock(const android::sp<NorlaMP2TSWriter>& writer);
  static android::sp<QastMediaInterface> mediaInterface(
      const android::sp<NorlaMP2TSWriter>& writer);

  // For packetising without the mux thread: gives a stopped writer a packet
  // sender of its own and sets what start and addSource would set.
  static void attachPacketSender(const android::sp<NorlaMP2TSWriter>& writer,
                                 const android::String8& sinkIp, uint16_t rtpPort);
  static void flushPacketSender(const android::sp<NorlaMP2TSWriter>& writer);
  static void setStream(const android::sp<NorlaMP2TSWriter>& writer,
                        NorlaMP2TSWriter::StreamType type, bool active, uint16_t pmtStreamType,
                        uint16_t pid, uint16_t pesStreamId, uint32_t sampleRate);
  static void setContinuityCounter(const android::sp<NorlaMP2TSWriter>& writer,
                                   NorlaMP2TSWriter::StreamType type, uint32_t cc);
  static void setPsiState(const android::sp<NorlaMP2TSWriter>& writer, uint8_t cc,
                          uint8_t version);
  static NorlaMP2TSWriter::MuxContext& context(const android::sp<NorlaMP2TSWriter>& writer,
                                               NorlaMP2TSWriter::StreamType type);
  static uint8_t psiVersion(const android::sp<NorlaMP2TSWriter>& writer);
  // The stream's record, without its continuity counter.
  static NorlaMP2TSWriter::Stream stream(const android::sp<NorlaMP2TSWriter>& writer,
                                         NorlaMP2TSWriter::StreamType type);
  static bool started(const android::sp<NorlaMP2TSWriter>& writer);
  // The sender of a started writer, else null.
  static android::sp<NorlaMP2TSWriter::PacketSender> packetSender(
      const android::sp<NorlaMP2TSWriter>& writer);
  static NorlaMP2TSWriter::RtpPacketInfo rtpPacketInfo(const android::sp<NorlaMP2TSWriter>& writer);

  // Wakes every waiter of the queue's drain condition without taking a
  // marker, as a foreign or spurious wake-up would.
  static void broadcastDrainCondition(const android::sp<NorlaMP2TSWriter>& writer, int queue);
  // Entries in the queue, drain markers included.
  static size_t queued(const android::sp<NorlaMP2TSWriter>& writer, int queue);
};

class PacketSenderTestPeer {
 public:
  typedef NorlaMP2TSWriter::PacketSender Sender;

  static int socket(const android::sp<Sender>& sender);
  static uint32_t batchSize(const android::sp<Sender>& sender);
  static uint32_t minTsCount(const android::sp<Sender>& sender);
  // Null without a local RTCP port.
  static android::sp<Rtcp> rtcp(const android::sp<Sender>& sender);
  // Null unless adaptive bit-rate control was on.
  static android::sp<DeferredQueue> queue(const android::sp<Sender>& sender);
  static bool usesQueue(const android::sp<Sender>& sender);
  static sockaddr_in sinkAddress(const android::sp<Sender>& sender);
};

// The paced send queue's figures. Those of the loop's thread are read while
// the loop stands still: before start, after stop, or in a held sleep.
class DeferredQueueTestPeer {
 public:
  typedef android::sp<DeferredQueue> Queue;

  // The columns of the log that the record keeps, as they stand.
  struct Stats {
    int64_t sendErr, expiredErr, qvfErr, blockedErr, budgetErr, burstErr, turnaroundErr;
    int64_t burstAvgTot, burstAvgNum, burstZero, burstMax, burstMin;
    int64_t parseErr, unknownPayloadIn, unknownPayloadOut, h264PayloadIn, h264PayloadOut;
    int64_t blockedEventCnt, blockedEventLen;
    double blockedEventDur;
    int64_t blockedEventMaxLen;
    double blockedEventMaxDur;
    int64_t txCnt, txBwTemp;
    double txBw, ttlAvg;
    int64_t seqReordering;
    bool blockedEventOpen;
    double latencySum;
  };

  static Stats stats(const Queue& queue);
  static int queLen(const Queue& queue);
  // Packets handed to the queue, and reclaimed; both safe while it runs.
  static int64_t packetsIn(const Queue& queue);
  static int64_t packetsOut(const Queue& queue);
  static int32_t credits(const Queue& queue);
  // The octets of the queued packets.
  static int64_t queuedOctets(const Queue& queue);
  static int32_t bpsRate(const Queue& queue);
  static int32_t bpsBudget(const Queue& queue);
  static float inBps(const Queue& queue);
  static float outBps(const Queue& queue);
  static int32_t lastSeqNum(const Queue& queue);
  static int cfgTurnaround(const Queue& queue);
  static bool cfgEnableLogs(const Queue& queue);
  static bool cfgBpsBudget(const Queue& queue);
  static int socket(const Queue& queue);
  static android::sp<QastMediaInterface> mediaInterface(const Queue& queue);
  static bool running(const Queue& queue);
  static std::string logName(const Queue& queue);
  static bool logOpen(const Queue& queue);
  // Forgets the queued packets, their credit given back: the ring is empty
  // as if they had never come.
  static void discard(const Queue& queue);
};

class TcpMetricsTestPeer {
 public:
  static bool initialized(const android::sp<TcpMetrics>& metrics);
  static bool pending(const android::sp<TcpMetrics>& metrics);
};

// What the tests may see of the RTCP session.
class RtcpTestPeer {
 public:
  static android::wp<Rtcp::IRtcpListener> listener(const android::sp<Rtcp>& rtcp);
  static android::String8 sinkIp(const android::sp<Rtcp>& rtcp);
  static uint16_t sinkRtcpPort(const android::sp<Rtcp>& rtcp);
  static uint16_t localRtcpPort(const android::sp<Rtcp>& rtcp);
  static android::String8 cname(const android::sp<Rtcp>& rtcp);
  static uint64_t intervalMs(const android::sp<Rtcp>& rtcp);
  // 0 without a session.
  static int32_t sessionID(const android::sp<Rtcp>& rtcp);
  static bool started(const android::sp<Rtcp>& rtcp);
  static RtcpStatistics lastStats(const android::sp<Rtcp>& rtcp);
  static uint32_t statsUpdates(const android::sp<Rtcp>& rtcp);
};

// The statistics singleton's series, without its report thread: tests switch
// the updates on and read the totals directly, so no report period can clear
// them halfway.
class QastStatsTestPeer {
 public:
  struct Series {
    int32_t samples;
    int64_t min;
    int64_t max;
    int64_t total;
  };

  // Clears every series and takes updates until disable().
  static void enable();
  static void disable();
  static Series rtpPacketBits();
  static Series rtpPaddingBits();
  static Series rtpSendTime();

 private:
  static Series seriesOf(const QastStats::Data& data);
};

class NorlaAACEncoderTestPeer {
 public:
  static int32_t bitRate(const android::sp<NorlaAACEncoder>& encoder);
  static android::sp<android::MediaSource> source(const android::sp<NorlaAACEncoder>& encoder);
  static bool started(const android::sp<NorlaAACEncoder>& encoder);
  static android::MediaBufferGroup* bufferGroup(const android::sp<NorlaAACEncoder>& encoder);
  static KVR::BaseCodec* encoder(const android::sp<NorlaAACEncoder>& encoder);
  static KVR::MediaData* inputFrame(const android::sp<NorlaAACEncoder>& encoder);
  static KVR::MediaData* outputFrame(const android::sp<NorlaAACEncoder>& encoder);
  // Output groups kept because their buffer was still held.
  static size_t retiredGroups(const android::sp<NorlaAACEncoder>& encoder);
};

class FrameRepeaterTestPeer {
 public:
  static int32_t framesAvailable(const android::sp<FrameRepeater>& repeater);
  static android::sp<android::MediaSource> source(const android::sp<FrameRepeater>& repeater);
};

class VAH264EncoderTestPeer {
 public:
  static android::sp<android::MediaSource> source(const android::sp<VAH264Encoder>& encoder);
  // The slice count, profile and level it was made with.
  static int32_t slices(const android::sp<VAH264Encoder>& encoder);
  static H264Profile profile(const android::sp<VAH264Encoder>& encoder);
  static H264Level level(const android::sp<VAH264Encoder>& encoder);
  static VAH264Encoder::Config config(const android::sp<VAH264Encoder>& encoder);
};

class WAVExtractorTestPeer {
 public:
  // What init returned: 0, or the status of the rejection.
  static android::status_t initStatus(const android::sp<WAVExtractor>& extractor);
};

}  // namespace qast
}  // namespace norla

#endif
