#ifndef QAST_MEDIA_PACKETSENDER_H
#define QAST_MEDIA_PACKETSENDER_H

#include <stddef.h>
#include <stdint.h>

#include <functional>

#include <utils/RefBase.h>
#include <utils/String8.h>

#include "media/NorlaMP2TSWriter.h"
#include "media/QastMediaInterface.h"
#include "media/Rtcp.h"

namespace norla {
namespace qast {

// Hands out the 188-byte slots into which the writer puts its TS packets and
// passes them on in batches. For now the batches go to the test tap only:
// no RTP header is written and no socket is opened.
class NorlaMP2TSWriter::PacketSender : public android::RefBase {
 public:
  // Sees the TS packets of every batch, in order, on the mux thread.
  typedef std::function<void(const uint8_t* packets, size_t count)> Tap;

  // The listener is held weakly: the writer owns this sender.
  PacketSender(const android::String8& sinkIp, uint16_t rtpPort,
               const android::wp<Rtcp::IRtcpListener>& listener,
               const android::sp<QastMediaInterface>& mediaInterface, uint16_t sinkRtcpPort,
               uint16_t localRtcpPort, RtpPacketInfo& info);

  // The next TS packet's 188 bytes, all zero.
  uint8_t* startTsPacket(RtpPacketInfo& info);
  // Closes the TS packet; a full batch is passed on at once.
  void endTsPacket(RtpPacketInfo& info);
  // Passes on whatever the batch holds.
  void flush(RtpPacketInfo& info);
  bool hasBufferedData() const;
  // Zeroes the used bytes and empties the batch.
  void clear();

  // Null to remove; without a tap the batches are discarded.
  static void setTapForTest(Tap tap);

 protected:
  ~PacketSender() override;

 private:
  PacketSender(const PacketSender&) = delete;
  PacketSender& operator=(const PacketSender&) = delete;

  uint8_t* mBuffer;
  size_t mBufferSize;
  uint32_t mPos;  // bytes of the batch in use
  bool mTsPacketStarted;
};

}  // namespace qast
}  // namespace norla

#endif
