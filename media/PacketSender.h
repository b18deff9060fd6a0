#ifndef QAST_MEDIA_PACKETSENDER_H
#define QAST_MEDIA_PACKETSENDER_H

#include <netinet/in.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <utils/RefBase.h>
#include <utils/String8.h>
#include <utils/Timers.h>

#include "media/DeferredQueue.h"
#include "media/NorlaMP2TSWriter.h"
#include "media/QastMediaInterface.h"
#include "media/Rtcp.h"

namespace norla {
namespace qast {

class PacketSenderTestPeer;

// Packs the writer's TS packets into RTP packets of up to seven TS packets
// and sends them to the sink over UDP, a batch at a time with one system
// call, or hands them to the paced send queue while adaptive bit-rate control
// is on. The TS packets are written straight into the batch buffer, whose
// slots it hands out. Used by the mux thread only.
class NorlaMP2TSWriter::PacketSender : public android::RefBase {
 public:
  // The listener is held weakly: the writer owns this sender.
  PacketSender(const android::String8& sinkIp, uint16_t rtpPort,
               const android::wp<Rtcp::IRtcpListener>& listener,
               const android::sp<QastMediaInterface>& mediaInterface, uint16_t sinkRtcpPort,
               uint16_t localRtcpPort, RtpPacketInfo& info);

  // The next TS packet's 188 bytes, all zero; opens an RTP packet first when
  // none is open.
  uint8_t* startTsPacket(RtpPacketInfo& info);
  // Closes the TS packet; a batch that this fills is sent at once.
  void endTsPacket(RtpPacketInfo& info);
  // Sends whatever the batch holds, the open RTP packet padded and closed.
  void flush(RtpPacketInfo& info);
  bool hasBufferedData() const;
  // Zeroes the used bytes and empties the batch.
  void clear();

 protected:
  ~PacketSender() override;

 private:
  friend class PacketSenderTestPeer;

  // Where one RTP packet of the batch lies in the batch buffer.
  struct Slot {
    uint8_t* data;
    uint32_t length;
  };

  PacketSender(const PacketSender&) = delete;
  PacketSender& operator=(const PacketSender&) = delete;

  void startRtpPacket(RtpPacketInfo& info);
  // True when the RTP packet that this closes fills the batch.
  bool closeTsPacket();
  bool endRtpPacket();
  // The batch through one sendmmsg; t0 is when the flush began.
  void sendBatch(android::nsecs_t t0, uint32_t paddingBytes);
  // The batch to the paced send queue, a packet at a time.
  void queueBatch();

  int mSocket;
  sockaddr_in mSinkAddress;
  // False when the sink's address did not parse: nothing is sent then.
  bool mSinkAddressValid;
  android::sp<Rtcp> mRtcp;
  RtcpStatistics mRtcpStatistics;
  uint32_t mBatchSize;   // RTP packets per batch, 1 to 300
  uint32_t mMinTsCount;  // TS packets in every RTP packet at least, 1 to 7
  // Zero wherever nothing was written since the last send.
  uint8_t* mBuffer;
  size_t mBufferSize;
  Slot* mSlots;
  // One message and one buffer per RTP packet, made ready with each send.
  struct mmsghdr* mMessages;
  struct iovec* mIovecs;
  uint32_t mPos;  // bytes of the batch buffer in use
  bool mTsPacketStarted;
  bool mRtpPacketStarted;
  uint32_t mTsPacketsInRtpPacket;
  uint32_t mRtpPacketsInBatch;
  android::sp<DeferredQueue> mQueue;
  bool mUseQueue;
};

}  // namespace qast
}  // namespace norla

#endif
