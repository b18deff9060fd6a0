#ifndef QAST_TESTS_SUPPORT_TSCAPTURE_H
#define QAST_TESTS_SUPPORT_TSCAPTURE_H

#include <stddef.h>
#include <stdint.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <utils/String8.h>

#include "support/streamcheck/RtpReader.h"
#include "tests/support/SendSeam.h"
#include "support/streamcheck/TsReader.h"
#include "tests/support/UdpCapture.h"

namespace qast_test {

// Collects the RTP stream that a writer sends to 127.0.0.1 while the capture
// lives, and the transport stream inside it; the writer's tests see the
// stream only through it. It watches the sender's sendmmsg calls too, which
// lets it hold the mux thread between two batches. A second socket on
// 127.0.0.1 stands for the sink's RTCP port: it keeps what arrives there and
// sends the sink's reports from there. One capture at a time.
class TsCapture {
 public:
  TsCapture();
  ~TsCapture();
  TsCapture(const TsCapture&) = delete;
  TsCapture& operator=(const TsCapture&) = delete;

  // Where the writer must send for the capture to see the stream.
  android::String8 sinkIp() const;
  uint16_t rtpPort() const;
  uint16_t rtcpPort() const;

  // What was read below waits first for every datagram sent to the capture
  // before the call.
  // The TS packets received so far, 188 bytes each, in order.
  std::vector<uint8_t> bytes() const;
  size_t packets() const;
  // The sender's sendmmsg calls to the capture: one per batch sent.
  size_t batches() const;
  // False when fewer packets than count came in time.
  bool waitForPackets(size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Waits until every datagram sent to the capture so far has come in;
  // false when some were still missing at the timeout.
  bool waitForSent(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // The transport stream as its reader sees it. Its faults include those of
  // the RTP reader, and the kernel's drops on the capture's socket.
  TsReport report() const;
  RtpReport rtpReport() const;
  std::vector<UdpCapture::Datagram> datagrams() const;
  const UdpCapture& udp() const { return mUdp; }
  // The sink's RTCP socket: what came to it, and the sends from it.
  const UdpCapture& rtcp() const { return mRtcp; }
  // Failures and partial sends are scripted here.
  SendSeam& seam() { return mSeam; }
  // Forgets what came so far, once everything sent has come.
  void clear();

  // The datagrams of both sockets as one pcap file, in arrival order, and
  // the bare transport stream.
  bool writeFiles(const std::string& pcapPath, const std::string& tsPath) const;

  // Keeps the writer's mux thread inside the sendmmsg call that brings the
  // TS packets sent to the capture to at least count, until resume(), and
  // until then only once all of them have come in: the writer is then
  // stopped between two TS packets of whatever it was writing.
  void holdAt(size_t count);
  bool waitHeld(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  void resume();

 private:
  void received(const UdpCapture::Datagram& datagram);
  void sent(const SendSeam::Call& call);

  mutable std::mutex mLock;
  mutable std::condition_variable mChanged;
  size_t mReceivedDatagrams = 0;  // since the capture began
  size_t mReceivedPackets = 0;    // since the last clear
  size_t mSentDatagrams = 0;      // since the capture began
  size_t mSentPackets = 0;        // since the last clear
  size_t mBatches = 0;
  size_t mHoldAt = 0;  // 0: no hold
  bool mHeld = false;
  // The seam goes first, so no call of the sender reaches a capture that is
  // going.
  UdpCapture mUdp;
  UdpCapture mRtcp;
  SendSeam mSeam;
};

}  // namespace qast_test

#endif
