#ifndef QAST_MEDIA_RTCP_H
#define QAST_MEDIA_RTCP_H

#include <stdint.h>

#include <looper/ABuffer.h>
#include <looper/AHandler.h>
#include <looper/ALooper.h>
#include <looper/AMessage.h>
#include <looper/ANetworkSession.h>
#include <utils/Errors.h>
#include <utils/List.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/String8.h>

namespace norla {
namespace qast {

// One parsed RTCP packet of a datagram from the sink.
class RtcpPacket : public android::RefBase {
 public:
  explicit RtcpPacket(uint32_t type) : type(type) {}
  virtual void dump() = 0;

  // 201 receiver report, 202 source description, 203 goodbye.
  const uint32_t type;

 protected:
  ~RtcpPacket() override {}
};

// One report block of a receiver report.
struct RtcpReport {
  uint32_t ssrc = 0;            // of the reported source
  uint8_t fractionLost = 0;
  uint32_t cumulativeLost = 0;  // the 24-bit field, not sign-extended
  uint32_t extHighestSeq = 0;
  uint16_t seqCycles = 0;       // upper 16 bits of extHighestSeq
  uint16_t highestSeq = 0;      // lower 16 bits of extHighestSeq
  uint32_t jitter = 0;
  uint32_t lsr = 0;             // last SR timestamp
  uint32_t dlsr = 0;            // delay since last SR
};

class RtcpRR : public RtcpPacket {
 public:
  RtcpRR() : RtcpPacket(201) {}
  void dump() override {}

  uint32_t ssrc = 0;  // of the reporter
  android::List<RtcpReport> reports;
};

struct RtcpSdesItem {
  uint32_t type = 0;  // the one-octet item code
  android::String8 text;
};

struct RtcpSdesChunk {
  uint32_t ssrc = 0;
  android::List<RtcpSdesItem> items;
};

class RtcpSdes : public RtcpPacket {
 public:
  RtcpSdes() : RtcpPacket(202) {}
  void dump() override {}

  android::List<RtcpSdesChunk> chunks;
};

class RtcpBye : public RtcpPacket {
 public:
  RtcpBye() : RtcpPacket(203) {}
  void dump() override {}

  android::List<uint32_t> ssrcs;
  android::String8 reason;  // empty when the packet has none
};

// The sender statistics of the RTP stream, as the packet sender counts them.
struct RtcpStatistics {
  uint32_t ssrc = 0;
  uint64_t ntpTime = 0;  // of the last report
  uint32_t rtpTime = 0;  // of the last report
  uint32_t packetCount = 0;  // RTP packets since the stream started
  uint32_t octetCount = 0;   // RTP payload octets since the stream started
};

// The names of the SDES item types, indexed by the type code.
extern const char* const SdesTypeNames[9];

class RtcpTestPeer;

// The RTCP session beside the RTP stream: one UDP session bound to the local
// RTCP port, a compound sender report (SR and SDES with the CNAME) to the
// sink's RTCP port once per interval, and every datagram from the sink
// parsed and handed to the listener, on the looper "RtcpLooper".
class Rtcp : public android::AHandler {
 public:
  // Hears the packets of every datagram that arrives from the sink, on the
  // RTCP looper's thread.
  class IRtcpListener : public virtual android::RefBase {
   public:
    virtual void onReportAvailable(const android::List<android::sp<RtcpPacket>>& packets) = 0;

   protected:
    ~IRtcpListener() override {}
  };

  // The listener is held weakly and promoted for each datagram. Nothing is
  // opened before start.
  Rtcp(const android::wp<IRtcpListener>& listener, const android::String8& sinkIp,
       uint16_t sinkRtcpPort, uint16_t localRtcpPort);

  // Opens the session and, with a sink RTCP port, arms the report timer.
  // Returns 0 even when the session could not be created: the log tells.
  android::status_t start();
  android::status_t stop();
  // Copies the record; the next report carries its counts.
  void updateStats(const RtcpStatistics& stats);

  // The SR and SDES of one report in a new buffer of 1500 octets.
  android::sp<android::ABuffer> createSenderReport(uint32_t ssrc, uint64_t ntpTime,
                                                   uint32_t rtpTime, uint32_t packetCount,
                                                   uint32_t octetCount);
  // Appends the 28-octet SR to the buffer's range.
  void appendSR(const android::sp<android::ABuffer>& buffer, uint32_t ssrc, uint64_t ntpTime,
                uint32_t rtpTime, uint32_t packetCount, uint32_t octetCount);
  // Appends the SDES with the CNAME, or nothing when it does not fit.
  void appendSdes(const android::sp<android::ABuffer>& buffer, uint32_t ssrc);
  // The 64-bit NTP timestamp of a time in microseconds on the Unix epoch.
  static uint64_t getNtpTime(uint64_t timeUs);
  void scheduleRtcpSR();

  // Parses one compound datagram. On 0 the packets found (receiver reports,
  // source descriptions, goodbyes) are appended to the list in order; on an
  // error nothing is.
  android::status_t parse(const android::sp<android::ABuffer>& buffer,
                          android::List<android::sp<RtcpPacket>>& packets);
  // Each reads the body of one packet (the length octets after its 4-octet
  // header) and the count of its header: 0, -22 for null data, -1007 when
  // the count or an item length runs past the body.
  android::status_t parseRR(const uint8_t* data, size_t length, uint8_t count,
                            android::sp<RtcpPacket>& out);
  android::status_t parseSdes(const uint8_t* data, size_t length, uint8_t count,
                              android::sp<RtcpPacket>& out);
  android::status_t parseBye(const uint8_t* data, size_t length, uint8_t count,
                             android::sp<RtcpPacket>& out);

 protected:
  // A started object stops first.
  ~Rtcp() override;

  void onMessageReceived(const android::sp<android::AMessage>& msg) override;

 private:
  friend class RtcpTestPeer;

  enum {
    kWhatNotify = 0,
    kWhatSendSR = 1,
  };

  Rtcp(const Rtcp&) = delete;
  Rtcp& operator=(const Rtcp&) = delete;

  void onNotify(const android::sp<android::AMessage>& msg);
  void onSendSR();
  // True when the datagram's sender is the sink's address.
  bool fromSink(const android::AString& fromAddr) const;
  // Logs the overrun and returns -1007.
  android::status_t overrun(uint32_t type, size_t length) const;

  const android::wp<IRtcpListener> mListener;
  android::Mutex mLock;  // the RTCP lock
  android::String8 mCname;
  const android::String8 mSinkIp;
  const uint16_t mSinkRtcpPort;
  const uint16_t mLocalRtcpPort;
  android::sp<android::ANetworkSession> mNetSession;  // guarded by mLock
  android::sp<android::ALooper> mLooper;              // guarded by mLock
  int32_t mSessionID;                                 // guarded by mLock
  bool mSRScheduled;                                  // guarded by mLock
  RtcpStatistics mStats;                              // guarded by mLock
  uint64_t mSRIntervalMs;
  // The updateStats calls so far, for the tests.
  uint32_t mStatsUpdates;                             // guarded by mLock
};

}  // namespace qast
}  // namespace norla

#endif
