#ifndef QAST_MEDIA_RTCP_H
#define QAST_MEDIA_RTCP_H

#include <stdint.h>

#include <utils/List.h>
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

// The RTCP session beside the RTP stream.
class Rtcp {
 public:
  // Hears the packets of every datagram that arrives from the sink, on the
  // RTCP looper's thread.
  class IRtcpListener : public virtual android::RefBase {
   public:
    virtual void onReportAvailable(const android::List<android::sp<RtcpPacket>>& packets) = 0;

   protected:
    ~IRtcpListener() override {}
  };
};

}  // namespace qast
}  // namespace norla

#endif
