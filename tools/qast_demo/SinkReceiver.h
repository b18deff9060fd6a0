#ifndef QAST_TOOLS_QAST_DEMO_SINKRECEIVER_H
#define QAST_TOOLS_QAST_DEMO_SINKRECEIVER_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RtcpReader.h"
#include "tests/support/RtpReader.h"
#include "tests/support/TsReader.h"

namespace qast_demo {

struct ReceiverCounts {
  uint64_t rtpPackets = 0;
  uint64_t rtpBytes = 0;
  uint64_t sequenceGaps = 0;
  uint64_t tsPackets = 0;
  uint64_t ccErrors = 0;
  uint64_t pat = 0;
  uint64_t pmt = 0;
  uint64_t pcr = 0;
  double maxPcrGapMs = 0;
  uint64_t videoPes = 0;
  uint64_t audioPes = 0;
  uint64_t rtcpSenderReports = 0;
  uint64_t rtcpReceiverReports = 0;  // the sink's answers sent
};

// The sink's receiving side: RTP on one UDP port and RTCP on another, on
// loopback, read on a thread of its own, and checked with the independent
// readers. The checks can also be fed by hand.
class SinkReceiver {
 public:
  static const uint16_t kVideoPid = 0x1011;
  static const uint16_t kAudioPid = 0x1100;
  // Packets later than this after the sink's PAUSE break the pause.
  static const int64_t kPauseGraceNs = 500000000;
  // Once the writer runs, this long without RTP while playing is a stall.
  static const int64_t kStallNs = 2000000000;

  // The clock of every time given to the receiver: CLOCK_MONOTONIC, in ns.
  static int64_t nowNs();

  SinkReceiver();
  ~SinkReceiver();
  SinkReceiver(const SinkReceiver&) = delete;
  SinkReceiver& operator=(const SinkReceiver&) = delete;

  // Binds RTP at host:rtpPort (0: a free port) and RTCP at rtcpPort, or at
  // the RTP port + 1 when rtcpPort is 0 and rtcpFollowsRtp, or not at all.
  bool bind(const std::string& host, uint16_t rtpPort, uint16_t rtcpPort, bool rtcpFollowsRtp,
            std::string* error);
  uint16_t rtpPort() const { return mRtpPort; }
  uint16_t rtcpPort() const { return mRtcpPort; }
  // Writes the TS packets of every RTP payload to the file as they come.
  bool openCapture(const std::string& path, std::string* error);

  void start();
  void stop();

  // What the receiving thread does with each datagram.
  void onRtp(const uint8_t* data, size_t size, int64_t nowNs);
  // Decodes one RTCP datagram; after a sender report the sink answers
  // with a receiver report and its CNAME, from its RTCP socket to the local
  // RTCP port (when one was given).
  void onRtcp(const uint8_t* data, size_t size, int64_t atNs = nowNs());
  // The system's local RTCP port, the answers' destination, and the report
  // interval: once the writer runs, two intervals of playing with both RTCP
  // ports set and no sender report are a violation.
  void setRtcpPeer(const std::string& host, uint16_t localRtcpPort, int64_t intervalMs);

  // What the sink and the system did, on any thread. The system's writer
  // starts a new transport stream with the PLAY that ends a pause, so the
  // stream's checks start again there.
  void notePlay(int64_t nowNs);
  void notePause(int64_t nowNs);
  void noteWriterStarted(int64_t nowNs);
  // No stall is looked for after this: the session is ending.
  void noteEnding();
  // Marks a stall when the writer runs, the sink plays and nothing came for
  // kStallNs, and "no video" when no video PES came in that time; the
  // receiving thread calls it on each wake.
  void checkStall(int64_t nowNs);
  // Marks a missing sender report; the receiving thread calls it too.
  void checkReports(int64_t nowNs);

  ReceiverCounts counts() const;
  // Every stream violation so far, one text each.
  std::vector<std::string> violations() const;

 private:
  void run();
  void readSocket(int fd, bool rtp);
  void rtcpFault(const std::string& what);
  void answer(const qast_test::RtcpPacketRecord& sr);

  int mRtpSocket = -1;
  int mRtcpSocket = -1;
  uint16_t mRtpPort = 0;
  uint16_t mRtcpPort = 0;
  std::thread mThread;
  std::atomic<bool> mStop{false};

  mutable std::mutex mLock;
  qast_test::RtpStreamReader mRtp;
  // The transport stream since the last PLAY, and the earlier ones.
  std::unique_ptr<qast_test::TsStreamReader> mTs;
  std::vector<std::unique_ptr<qast_test::TsStreamReader>> mEarlierTs;
  uint64_t mRtcpSenderReports = 0;
  uint64_t mRtcpReceiverReports = 0;
  uint64_t mRtcpMalformed = 0;
  std::vector<std::string> mRtcpFaults;  // the first of each kind
  bool mHaveRtpSsrc = false;
  uint8_t mRtpSsrc[4] = {};
  uint64_t mRtpPayloadOctets = 0;
  bool mHaveSr = false;
  // The counts of the writer since the last PLAY: a new one counts from 0.
  bool mHaveCounts = false;
  uint32_t mLastSrPackets = 0;
  uint32_t mLastSrOctets = 0;
  std::string mPeerHost;
  uint16_t mLocalRtcpPort = 0;
  int64_t mSrIntervalNs = 0;
  bool mNoReport = false;
  int64_t mLastSrNs = 0;
  FILE* mCapture = nullptr;
  bool mCaptureFailed = false;
  bool mPaused = false;
  int64_t mPauseNs = 0;
  uint64_t mPacketsAfterPause = 0;
  bool mPlaying = false;
  int64_t mPlayNs = 0;
  bool mWriterStarted = false;
  int64_t mWriterStartNs = 0;
  int64_t mLastRtpNs = 0;
  bool mEnding = false;
  bool mStalled = false;
  bool mVideoSeen = false;
  bool mNoVideo = false;
};

}  // namespace qast_demo

#endif
