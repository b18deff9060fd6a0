#ifndef QAST_MEDIA_RTCP_H
#define QAST_MEDIA_RTCP_H

#include <stdint.h>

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

// The RTCP session beside the RTP stream. For now it only keeps the sender
// statistics it is given: no report leaves and none is received.
class Rtcp : public android::RefBase {
 public:
  // Hears the packets of every datagram that arrives from the sink, on the
  // RTCP looper's thread.
  class IRtcpListener : public virtual android::RefBase {
   public:
    virtual void onReportAvailable(const android::List<android::sp<RtcpPacket>>& packets) = 0;

   protected:
    ~IRtcpListener() override {}
  };

  Rtcp(const android::wp<IRtcpListener>& listener, const android::String8& sinkIp,
       uint16_t sinkRtcpPort, uint16_t localRtcpPort);

  android::status_t start();
  android::status_t stop();
  // Copies the record; the next report carries its counts.
  void updateStats(const RtcpStatistics& stats);

  // What tests may see: the arguments, the record last given and how many
  // were given.
  android::wp<IRtcpListener> listener() const { return mListener; }
  const android::String8& sinkIp() const { return mSinkIp; }
  uint16_t sinkRtcpPort() const { return mSinkRtcpPort; }
  uint16_t localRtcpPort() const { return mLocalRtcpPort; }
  RtcpStatistics lastStats() const;
  int statsUpdates() const;
  bool started() const;

 protected:
  ~Rtcp() override {}

 private:
  Rtcp(const Rtcp&) = delete;
  Rtcp& operator=(const Rtcp&) = delete;

  const android::wp<IRtcpListener> mListener;
  const android::String8 mSinkIp;
  const uint16_t mSinkRtcpPort;
  const uint16_t mLocalRtcpPort;
  mutable android::Mutex mLock;  // the RTCP lock
  RtcpStatistics mStats;         // guarded by mLock
  int mStatsUpdates;             // guarded by mLock
  bool mStarted;                 // guarded by mLock
};

}  // namespace qast
}  // namespace norla

#endif
