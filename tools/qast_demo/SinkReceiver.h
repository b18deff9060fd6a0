#ifndef QAST_TOOLS_QAST_DEMO_SINKRECEIVER_H
#define QAST_TOOLS_QAST_DEMO_SINKRECEIVER_H

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/streamcheck/RtcpReader.h"
#include "support/streamcheck/RtpReader.h"
#include "support/streamcheck/TsReader.h"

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
  // No video PES came within kStallNs of the writer running while the sink
  // played; the summary's "no video" verdict reads it.
  bool noVideoInTime = false;
  // PES packets with a PTS read after a PCR; those whose last packet came
  // after their PTS on the PCR clock, and the worst of them (0 when none).
  uint64_t timedUnits = 0;
  uint64_t lateUnits = 0;
  double maxLateMs = 0;
  // Video PES packets begun while playing, after each PLAY's first second,
  // and the length of those windows.
  uint64_t fpsFrames = 0;
  double fpsWindowS = 0;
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
  // The frame rate is measured from this long after each PLAY.
  static const int64_t kFpsSettleNs = 1000000000;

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
  // Writes the TS packets of every RTP payload to the file as they come,
  // each payload whole or not at all, so the file always ends on a packet.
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
  // No stall is looked for after this, and the frame rate is no longer
  // measured: the session is ending.
  void noteEnding(int64_t nowNs);
  // Marks a stall when the writer runs, the sink plays and nothing came for
  // kStallNs, and notes in the counts when no video PES came in that time;
  // the receiving thread calls it on each wake.
  void checkStall(int64_t nowNs);
  // Marks a missing sender report; the receiving thread calls it too.
  void checkReports(int64_t nowNs);

  ReceiverCounts counts() const;
  // Every stream violation so far, one text each.
  std::vector<std::string> violations() const;

 private:
  // One transport stream, from a PLAY to the next, with its running
  // figures; the reader's callbacks update them as it reads.
  struct Segment {
    std::unique_ptr<qast_test::TsStreamReader> reader;
    std::map<uint16_t, uint64_t> pcrsPerPid;
    std::map<uint16_t, uint64_t> lastPcrPerPid;
    double maxPcrGapMs = 0;
    uint64_t ccErrors = 0;
    // The newest PCRs with the arrival of the packets that carried them:
    // a unit ends before the packet that tells the reader so, which may
    // carry a PCR of its own.
    struct ClockPoint {
      uint64_t pcr27MHz;
      int64_t arrivalNs;
      size_t packet;
    };
    std::deque<ClockPoint> clock;
  };

  void run();
  void readSocket(int fd, bool rtp);
  void rtcpFault(const std::string& what);
  void answer(const qast_test::RtcpPacketRecord& sr);
  std::unique_ptr<Segment> newSegment();
  // The reader's callbacks, with mLock held.
  void onPcr(Segment* segment, const qast_test::TsPcr& pcr);
  void onPes(Segment* segment, const qast_test::TsPes& pes);
  void closeFpsWindow_l(int64_t nowNs);
  void writeCapture_l(const uint8_t* data, size_t size);

  int mRtpSocket = -1;
  int mRtcpSocket = -1;
  uint16_t mRtpPort = 0;
  uint16_t mRtcpPort = 0;
  std::thread mThread;
  std::atomic<bool> mStop{false};

  mutable std::mutex mLock;
  qast_test::RtpStreamReader mRtp;
  // The transport stream since the last PLAY, and the earlier ones.
  std::unique_ptr<Segment> mTs;
  std::vector<std::unique_ptr<Segment>> mEarlierTs;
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
  int mCapture = -1;
  uint64_t mCaptureBytes = 0;
  bool mCaptureFailed = false;
  uint64_t mTimedUnits = 0;
  uint64_t mLateUnits = 0;
  double mMaxLateMs = 0;
  // The frame-rate window of the current PLAY, from its start to its end
  // (INT64_MAX while playing), and the earlier windows' length.
  bool mFpsWindowOpen = false;
  int64_t mFpsStartNs = 0;
  int64_t mFpsEndNs = 0;
  int64_t mFpsClosedNs = 0;
  uint64_t mFpsFrames = 0;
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
