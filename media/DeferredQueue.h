#ifndef QAST_MEDIA_DEFERREDQUEUE_H
#define QAST_MEDIA_DEFERREDQUEUE_H

#include <netinet/in.h>
#include <stdint.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <time.h>

#include <atomic>
#include <string>

#include <looper/AHandler.h>
#include <looper/ALooper.h>
#include <looper/AMessage.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

#include "media/QastMediaInterface.h"

namespace norla {
namespace qast {

class DeferredQueueTestPeer;

// What the queue keeps of a packet beside its octets.
struct DqRTPHeader {
  int32_t payloadType = 0;  // 127: an RTP packet of the transport stream
  int32_t seqNum = -1;      // its RTP sequence number
  int32_t headerSize = 0;   // octets that earn no flow-control credit
};

// One slot of the ring.
struct DeferredPacket {
  uint32_t length = 0;
  int32_t reserved1 = 0;  // always 0, never read
  int32_t reserved2 = 0;
  timeval enqueueTime = {0, 0};
  uint8_t data[1400];
  DqRTPHeader header;
};

// a - b in seconds.
double diffTime(const timeval& a, const timeval& b);

// The name of a statistics log file: "/logs/", the prefix and the local time
// of now (or of t) as %Y%m%d-%H%M%S, or "Time_Unknown" when the local time
// cannot be had.
std::string getlogname(const std::string& prefix);
std::string getlogname(const std::string& prefix, time_t t);

// The ring's slots. The queue derives from it virtually, after its
// reference-counted base, so that base lies at the start of the object and
// the ring, with the object, after it: a base more than 1 MiB into an object
// is taken for a corrupt one by the sanitizers' type checks.
struct DeferredPacketRing {
  DeferredPacket mRing[800];
};

// The paced send queue: with adaptive bit-rate control on, the packet sender
// hands it every RTP packet, which it copies into a fixed ring and sends
// from its own looper "DqLooper" with sendmmsg, up to 16 packets a call. For
// every packet that leaves the ring it gives flow-control credit back to the
// media interface with a bit-rate suggestion from the ring's input and
// output rates, and it keeps send statistics that it can log every 100 ms.
// The object holds the whole ring, so it is allocated once and never per
// packet.
class DeferredQueue : public android::AHandler, private virtual DeferredPacketRing {
 public:
  DeferredQueue();

  // The socket stays the caller's; failing socket options are ignored.
  void setSendSocket(int fd);
  void registerMediaInterface(const android::sp<QastMediaInterface>& mediaInterface);
  void start();
  // Waits for the send loop to end; packets still queued stay unsent.
  void stop();
  // The packet sender's entry, on its own thread: copies the packet and
  // returns its length, also when the ring was full and it was dropped;
  // -22 for no data, no address or a length outside 4 to 1400.
  int32_t sendTo(const uint8_t* data, int32_t length, const sockaddr* destination);

  // True when now is later than t plus ms milliseconds.
  static bool isExpired(const timeval& now, const timeval& t, int ms);
  static timeval addMilli(const timeval& t, int ms);

 protected:
  ~DeferredQueue() override;
  void onMessageReceived(const android::sp<android::AMessage>& msg) override;

 private:
  friend class DeferredQueueTestPeer;

  static constexpr int kRingSlots = 800;
  static_assert(sizeof(DeferredPacketRing::mRing) / sizeof(DeferredPacket) == kRingSlots, "ring");
  static constexpr int kMaxQueued = 798;  // a packet is accepted up to this many
  static constexpr int kMaxMessages = 16;
  static constexpr uint32_t kSlotOctets = 1400;

  // A smoothed rate of octets counted per period.
  struct RateEstimator {
    RateEstimator(float a, const timeval& start) : alpha(a), periodStart(start) {}
    // Counts octets at time now and refreshes the rate once the period has
    // run out.
    void update(uint32_t octets, const timeval& now);

    const float alpha;
    // Bits per second; read by the other thread.
    std::atomic<float> bps{0.0f};
    uint32_t count = 0;
    timeval periodStart;
    const double period = 0.1;
  };

  // The send statistics that the log shows; see updateThreadLog.
  struct Stats {
    int64_t sendErr = 0;
    int64_t expiredErr = 0;
    std::atomic<int64_t> qvfErr{0};  // written by the producer
    int64_t blockedErr = 0;
    int64_t budgetErr = 0;
    int64_t burstErr = 0;
    int64_t turnaroundErr = 0;
    int64_t burstAvgTot = 0;
    int64_t burstAvgNum = 0;
    int64_t burstZero = 0;
    int64_t burstMax = 0;
    int64_t burstMin = 0;
    int64_t parseErr = 0;
    int64_t unknownPayloadIn = 0;
    int64_t unknownPayloadOut = 0;               // guarded by mCreditLock
    std::atomic<int64_t> h264PayloadIn{0};       // written by the producer
    int64_t h264PayloadOut = 0;                  // guarded by mCreditLock
    int64_t blockedEventCnt = 0;
    int64_t blockedEventLen = 0;
    double blockedEventDur = 0;
    int64_t blockedEventMaxLen = 0;
    double blockedEventMaxDur = 0;
    int64_t txCnt = 0;
    int64_t txBwTemp = 0;
    double txBw = 0;
    double ttlAvg = 0;
    int64_t rxCnt = 0;
    int64_t rxBwTemp = 0;
    int64_t rxMaxNread = 0;
    double rxBw = 0;
    int64_t seqReordering = 0;  // guarded by mCreditLock
    // Octets sent since the loop last slept.
    int64_t burstOctets = 0;
    bool blockedEventOpen = false;
    int64_t blockedMarker = 0;  // mBlockedErr when the event opened
    timeval blockedStart = {0, 0};
    double latencySum = 0;  // seconds
    timeval intervalStart = {0, 0};
    timeval nextLogTime = {0, 0};
  };

  DeferredQueue(const DeferredQueue&) = delete;
  DeferredQueue& operator=(const DeferredQueue&) = delete;

  // The monotonic clock as a timeval: the wall clock may step.
  static timeval now();

  // Ring operations.
  void safePush(const uint8_t* data, uint32_t length, const DqRTPHeader& header);
  // Prepares the messages of the next send; returns the enqueue time of the
  // newest packet among them.
  void mmfront(timeval& newest);
  // The head packet, or length 0 and a zeroed descriptor.
  void front(uint32_t& length, int32_t& reserved1, int32_t& reserved2, timeval& enqueueTime,
             DqRTPHeader& header);
  void safePop();

  // Credit operations.
  void tfxConsume(int len, const DqRTPHeader& header);
  void tfxReclaim(int len, const DqRTPHeader& header);

  // The send loop and its accounting, on the looper's thread.
  void ProcessSendMmsg();
  // Sends what mmfront prepared; false when the loop should sleep.
  bool sendPrepared(const timeval& now);
  void updateSenderSuccess(int count, const timeval& now);
  void updateSenderError(int err, const timeval& now);
  void updateBlockedEvent();
  void burstStats();

  // The statistics log.
  void initThreadLog();
  void updateThreadLog(const timeval& now);

  android::sp<QastMediaInterface> mMediaInterface;  // guarded by mMediaInterfaceLock
  int mMsgCount;  // messages prepared for the current send
  // Guarded by mQueueLock.
  int mHead;
  int mTail;
  int mQueLen;
  int mSocket;
  const int mLatencyLimitMs;
  int32_t mTfxCredits;  // guarded by mCreditLock
  // Written and read on the loop's thread, under mCreditLock when reclaiming.
  int32_t mBpsRate;
  int32_t mBpsBudget;
  const int mBudgetPeriodMs;
  int32_t mLastSeqNum;  // guarded by mCreditLock
  timeval mNextRefill;
  timeval mTurnaroundRef;
  RateEstimator mTfxOut;  // fed by the loop
  RateEstimator mTfxIn;   // fed by the producer
  // The producer's copy, guarded by mQueueLock, and the loop's.
  sockaddr_in mDestination;
  sockaddr_in mSendDestination;
  struct iovec mIovecs[kMaxMessages];
  struct mmsghdr mMessages[kMaxMessages];
  std::atomic<bool> mDqThreadRunning;
  android::Mutex mQueueLock;
  android::Mutex mStartStopLock;
  android::Mutex mCreditLock;
  android::Mutex mMediaInterfaceLock;  // taken inside mCreditLock
  android::sp<android::ALooper> mLooper;  // guarded by mStartStopLock
  int mLogFd;
  std::string mLogName;
  Stats mStats;
  bool mCfgEnableLogs;
  bool mCfgBpsBudget;
  int mCfgTurnaround;  // ms
};

}  // namespace qast
}  // namespace norla

#endif
