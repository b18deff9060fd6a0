#define LOG_TAG "DeferredQueue"

#include "media/DeferredQueue.h"

#include <errno.h>
#include <netinet/ip.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

#include <utils/Log.h>
#include <utils/Properties.h>
#include <utils/Timers.h>

#include "media/Nanosleep.h"
#include "media/QastStats.h"
#include "media/SendMmsg.h"

namespace norla {
namespace qast {

namespace {

const uint32_t kWhatSendLoop = 0;
const int32_t kPayloadTransportStream = 127;
const int32_t kRtpHeaderSize = 16;
const int kIdleSleepMs = 3;
const int kTurnaroundSleepMs = 5;
const int kTurnaroundMs = 10;
const int kSendBufferOctets = 65536;
// Type of service: precedence 5, the class that sinks expect for video.
const int kIpTos = 0xA0;
const int kSocketPriority = 5;
const int32_t kInitialBpsRate = 1500000;
const float kInputAlpha = 0.75f;
const float kOutputAlpha = 0.85f;
// A sequence number this much lower than the last one is a wrap, not a
// reordering.
const int32_t kMaxReorderDistance = 32768;
const int kBadValue = -22;

bool propertyIs(const char* key, const char* defaultValue, const char* value) {
  char text[PROPERTY_VALUE_MAX];
  property_get(key, text, defaultValue);
  return strcmp(text, value) == 0;
}

}  // namespace

double diffTime(const timeval& a, const timeval& b) {
  return double(a.tv_sec - b.tv_sec) + 1e-6 * double(a.tv_usec - b.tv_usec);
}

bool DeferredQueue::isExpired(const timeval& now, const timeval& t, int ms) {
  const timeval limit = addMilli(t, ms);
  if (now.tv_sec != limit.tv_sec) return now.tv_sec > limit.tv_sec;
  return now.tv_usec > limit.tv_usec;
}

timeval DeferredQueue::addMilli(const timeval& t, int ms) {
  timeval r = t;
  r.tv_usec += suseconds_t(ms) * 1000;
  // Normalised, so that isExpired may compare seconds first.
  r.tv_sec += r.tv_usec / 1000000;
  r.tv_usec %= 1000000;
  return r;
}

timeval DeferredQueue::now() {
  const android::nsecs_t ns = android::systemTime(android::SYSTEM_TIME_MONOTONIC);
  timeval t;
  t.tv_sec = time_t(ns / 1000000000);
  t.tv_usec = suseconds_t(ns % 1000000000 / 1000);
  return t;
}

void DeferredQueue::RateEstimator::update(uint32_t octets, const timeval& now) {
  count += octets;
  if (diffTime(now, periodStart) > period) {
    // The count is divided by the nominal period, whatever time has passed.
    const float sample = float(count) * 8.0f / float(period);
    bps.store(alpha * bps.load(std::memory_order_relaxed) + (1.0f - alpha) * sample,
              std::memory_order_relaxed);
    count = 0;
    periodStart = now;
  }
}

DeferredQueue::DeferredQueue()
    : mMsgCount(0),
      mHead(0),
      mTail(0),
      mQueLen(0),
      mSocket(-1),
      mLatencyLimitMs(500),
      mTfxCredits(0),
      mBpsRate(kInitialBpsRate),
      mBpsBudget(0),
      mBudgetPeriodMs(20),
      mLastSeqNum(-1),
      mNextRefill(now()),
      mTurnaroundRef(mNextRefill),
      mTfxOut(kOutputAlpha, mNextRefill),
      mTfxIn(kInputAlpha, mNextRefill),
      mDestination(),
      mSendDestination(),
      mIovecs(),
      mMessages(),
      mDqThreadRunning(false),
      mLogFd(-1),
      mCfgEnableLogs(false),
      mCfgBpsBudget(false),
      mCfgTurnaround(0) {
  mCfgEnableLogs = propertyIs("qast.dqlogging.enable", "false", "true");
  if (mCfgEnableLogs) {
    ALOGI("mCfgEnableLogs is enabled.");
  } else {
    ALOGI("mCfgEnableLogs is not active");
  }
  mCfgBpsBudget = propertyIs("qast.bpsbudget.enable", "false", "true");
  if (mCfgBpsBudget) {
    ALOGI("mCfgBpsBudget is enabled.");
  } else {
    ALOGI("mCfgBpsBudget is not active");
  }
  // "false" switches the hold on.
  if (propertyIs("qast.cfgturnaround.enable", "true", "false")) {
    mCfgTurnaround = kTurnaroundMs;
    ALOGI("mCfgTurnaround = %d", mCfgTurnaround);
  }
  mStats.turnaroundErr = mCfgTurnaround;
  const timeval created = mNextRefill;
  mStats.nextLogTime = addMilli(created, 1000);
  mStats.intervalStart = created;
  initThreadLog();
}

DeferredQueue::~DeferredQueue() {
  ALOGI("Enter the ~DeferredQueue");
  // The socket is the packet sender's.
  mSocket = -1;
  if (mLogFd >= 0) {
    close(mLogFd);
    mLogFd = -1;
  }
  ALOGI("Done ~DeferredQueue");
}

void DeferredQueue::setSendSocket(int fd) {
  mSocket = fd;
  if (!propertyIs("qast.setsocketsize.enable", "true", "false")) {
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBufferOctets, sizeof(kSendBufferOctets));
    ALOGI("qast.setsocketsize.enable is enabled");
  } else {
    ALOGI("qast.setsocketsize.enable is disabled");
  }
  if (propertyIs("qast.socketpriority.enable", "true", "false")) {
    ALOGI("mCfgSocketpriority is disabled.");
    return;
  }
  setsockopt(fd, IPPROTO_IP, IP_TOS, &kIpTos, sizeof(kIpTos));
  setsockopt(fd, SOL_SOCKET, SO_PRIORITY, &kSocketPriority, sizeof(kSocketPriority));
  ALOGI("qast.socketpriority.enable is enabled");
}

void DeferredQueue::registerMediaInterface(const android::sp<QastMediaInterface>& mediaInterface) {
  ALOGI("Inside registerMediaInterface");
  android::Mutex::Autolock l(mMediaInterfaceLock);
  mMediaInterface = mediaInterface;
}

void DeferredQueue::start() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  android::Mutex::Autolock l(mStartStopLock);
  // A second loop would never end: it would hold this lock's stop forever.
  if (mLooper != nullptr) return;
  mDqThreadRunning.store(true, std::memory_order_relaxed);
  mLooper = new android::ALooper;
  mLooper->setName("DqLooper");
  mLooper->registerHandler(this);
  mLooper->start(false, false, android::PRIORITY_DEFAULT);
  (new android::AMessage(kWhatSendLoop, this))->post();
}

void DeferredQueue::stop() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  {
    android::Mutex::Autolock l(mStartStopLock);
    mDqThreadRunning.store(false, std::memory_order_relaxed);
    if (mLooper != nullptr) {
      // Waits for the send loop, which never takes this lock.
      mLooper->stop();
      mLooper->unregisterHandler(id());
      mLooper.clear();
      ALOGI("Looper stopped");
    }
  }
  android::sp<QastMediaInterface> dropped;
  {
    android::Mutex::Autolock l(mMediaInterfaceLock);
    dropped = std::move(mMediaInterface);
  }
}

void DeferredQueue::onMessageReceived(const android::sp<android::AMessage>& msg) {
  ALOGI("%s", __PRETTY_FUNCTION__);
  if (msg->what() == kWhatSendLoop) {
    ProcessSendMmsg();
  } else {
    ALOGE("Unrecognized message %d", int(msg->what()));
  }
}

int32_t DeferredQueue::sendTo(const uint8_t* data, int32_t length, const sockaddr* destination) {
  // Anything else would be read or written past the packet or the slot.
  if (data == nullptr || destination == nullptr || length < 4 ||
      uint32_t(length) > kSlotOctets) {
    ALOGE("Refusing packet of %d octets", length);
    return kBadValue;
  }
  DqRTPHeader header;
  header.payloadType = kPayloadTransportStream;
  header.seqNum = (int32_t(data[2]) << 8) | data[3];
  header.headerSize = kRtpHeaderSize;

  // Only this thread writes the address, so it may compare without the lock.
  if (memcmp(&mDestination, destination, sizeof(mDestination)) != 0) {
    android::Mutex::Autolock l(mQueueLock);
    memcpy(&mDestination, destination, sizeof(mDestination));
  }
  mStats.h264PayloadIn.fetch_add(1, std::memory_order_relaxed);

  int queued;
  {
    android::Mutex::Autolock l(mQueueLock);
    queued = mQueLen;
  }
  if (queued > kMaxQueued) {
    ALOGI("Should not return from here, we should able to accomodate all in our buffer");
    mStats.qvfErr.fetch_add(1, std::memory_order_relaxed);
    return length;
  }
  safePush(data, uint32_t(length), header);
  tfxConsume(length, header);
  return length;
}

void DeferredQueue::safePush(const uint8_t* data, uint32_t length, const DqRTPHeader& header) {
  const timeval t = now();
  mTfxIn.update(length, t);
  int queued;
  int tail;
  {
    android::Mutex::Autolock l(mQueueLock);
    queued = mQueLen;
    tail = mTail;
  }
  if (queued > kMaxQueued) {
    ALOGE("Queue is full mQueLen = %d", queued);
    return;
  }
  // The slot lies outside the queued range, where the loop never reads.
  DeferredPacket& slot = mRing[tail];
  slot.length = length;
  slot.reserved1 = 0;
  slot.reserved2 = 0;
  slot.enqueueTime = t;
  memcpy(slot.data, data, length);
  slot.header = header;
  android::Mutex::Autolock l(mQueueLock);
  mQueLen++;
  mTail = (mTail + 1) % kRingSlots;
}

void DeferredQueue::mmfront(timeval& newest) {
  int queued;
  int head;
  {
    android::Mutex::Autolock l(mQueueLock);
    queued = mQueLen;
    head = mHead;
    mSendDestination = mDestination;
  }
  mMsgCount = std::min(queued, kMaxMessages);
  for (int i = 0; i < mMsgCount; i++) {
    DeferredPacket& slot = mRing[(head + i) % kRingSlots];
    setUpMessage(mMessages[i], mIovecs[i], slot.data, slot.length, &mSendDestination);
    newest = slot.enqueueTime;
  }
}

void DeferredQueue::front(uint32_t& length, int32_t& reserved1, int32_t& reserved2,
                          timeval& enqueueTime, DqRTPHeader& header) {
  int queued;
  int head;
  {
    android::Mutex::Autolock l(mQueueLock);
    queued = mQueLen;
    head = mHead;
  }
  if (queued == 0) {
    length = 0;
    header.payloadType = 0;
    header.seqNum = 0;
    header.headerSize = 0;
    return;
  }
  const DeferredPacket& slot = mRing[head];
  length = slot.length;
  reserved1 = slot.reserved1;
  reserved2 = slot.reserved2;
  enqueueTime = slot.enqueueTime;
  header = slot.header;
}

void DeferredQueue::safePop() {
  android::Mutex::Autolock l(mQueueLock);
  if (mQueLen > 0) {
    mQueLen--;
    mHead = (mHead + 1) % kRingSlots;
  }
}

void DeferredQueue::tfxConsume(int len, const DqRTPHeader& header) {
  android::Mutex::Autolock l(mCreditLock);
  if (header.payloadType == kPayloadTransportStream) mTfxCredits -= len;
}

void DeferredQueue::tfxReclaim(int len, const DqRTPHeader& header) {
  android::Mutex::Autolock l(mCreditLock);
  if (header.payloadType != kPayloadTransportStream) {
    mStats.unknownPayloadOut++;
    return;
  }
  mStats.h264PayloadOut++;
  mTfxCredits += len;
  if (header.seqNum < mLastSeqNum && mLastSeqNum - header.seqNum <= kMaxReorderDistance) {
    mStats.seqReordering++;
  } else {
    mLastSeqNum = header.seqNum;
  }
  // The ring fills faster than it drains by this much.
  const float excess = std::max(0.0f, mTfxIn.bps.load(std::memory_order_relaxed) -
                                          mTfxOut.bps.load(std::memory_order_relaxed));
  android::Mutex::Autolock m(mMediaInterfaceLock);
  if (mMediaInterface != nullptr && mDqThreadRunning.load(std::memory_order_relaxed)) {
    mMediaInterface->safeReclaim(len - header.headerSize, mTfxCredits,
                                 int(float(mBpsRate) - excess), mBpsRate);
  }
}

void DeferredQueue::ProcessSendMmsg() {
  ALOGI("ProcessSendMmsg");
  for (;;) {
    if (!mDqThreadRunning.load(std::memory_order_relaxed)) {
      ALOGI("DeferredQueue::ProcessSendMmsg mDqThreadRunning = %d", 0);
      return;
    }
    const timeval t = now();
    if (isExpired(t, mStats.nextLogTime, 0)) {
      mStats.nextLogTime = addMilli(t, 100);
      updateThreadLog(t);
    }
    int sleepMs = mCfgBpsBudget ? mBudgetPeriodMs : kIdleSleepMs;
    int queued;
    {
      android::Mutex::Autolock l(mQueueLock);
      queued = mQueLen;
    }
    if (queued > 0) {
      // The budget is kept up to date but holds no round back.
      if (isExpired(t, mNextRefill, 0)) {
        const double elapsed = diffTime(t, mNextRefill);
        mBpsBudget = int32_t(std::min(0.1, elapsed) * mBpsRate + mBpsBudget);
        const int32_t most = int32_t(0.3 * mBpsRate);
        const int32_t least = int32_t(mBudgetPeriodMs * 0.001 * mBpsRate);
        if (mBpsBudget > most) mBpsBudget = most;
        if (least > mBpsBudget) mBpsBudget = least;
        mNextRefill = addMilli(mNextRefill, mBudgetPeriodMs);
      }
      timeval newest;
      mmfront(newest);
      // The reference never moves: the hold can act only in the queue's
      // first mCfgTurnaround milliseconds.
      if (mCfgTurnaround != 0 && !isExpired(t, mTurnaroundRef, mCfgTurnaround) &&
          !isExpired(t, newest, mLatencyLimitMs / 2)) {
        sleepMs = kTurnaroundSleepMs;
        mStats.turnaroundErr++;
      } else if (!sendPrepared(t)) {
        continue;
      }
    }
    burstStats();
    const struct timespec request = {0, long(sleepMs) * 1000000L};
    nanoSleep(&request, nullptr);
  }
}

bool DeferredQueue::sendPrepared(const timeval& t) {
  const int n = mMsgCount;
  const android::nsecs_t t0 = android::systemTime(android::SYSTEM_TIME_MONOTONIC);
  const int r = sendMmsg(mSocket, mMessages, unsigned(n), 0);
  // Linux sets errno only for a failed call; a short count is a blocked
  // socket, whatever an earlier call left in errno.
  const int e = r < 0 ? errno : EAGAIN;
  const android::nsecs_t t1 = android::systemTime(android::SYSTEM_TIME_MONOTONIC);
  uint64_t octets = 0;
  int k = 0;
  bool leading = true;
  for (int i = 0; i < n; i++) {
    octets += mMessages[i].msg_len;
    leading = leading && mMessages[i].msg_len == mIovecs[i].iov_len;
    if (leading) k++;
  }
  QastStats* stats = QastStats::getInstance();
  stats->updateRTPPacketSendTime(t1 - t0);
  if (octets > 0) stats->updateRTPPacketBits(int(octets * 8), 0);

  if (r == n && k == n) {
    updateSenderSuccess(n, t);
    return false;
  }
  ALOGE(" Err while sending is %s", strerror(e));
  if (e == EAGAIN || e == EINPROGRESS) {
    updateSenderError(e, t);
    if (k == 0) return true;
    updateSenderSuccess(k, t);
    return false;
  }
  updateSenderSuccess(k, t);
  if (k < n) updateSenderError(e, t);
  return false;
}

void DeferredQueue::updateSenderSuccess(int count, const timeval& t) {
  for (int i = 0; i < count; i++) {
    uint32_t length = 0;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    timeval enqueued = t;
    DqRTPHeader header;
    front(length, reserved1, reserved2, enqueued, header);
    mStats.txCnt++;
    mStats.burstOctets += length;
    mStats.txBwTemp += length;
    mBpsBudget -= int32_t(length * 8);
    mStats.latencySum += diffTime(t, enqueued);
    mTfxOut.update(length, t);
    safePop();
    updateBlockedEvent();
    tfxReclaim(int(length), header);
  }
}

void DeferredQueue::updateSenderError(int err, const timeval& t) {
  uint32_t length = 0;
  int32_t reserved1 = 0;
  int32_t reserved2 = 0;
  timeval enqueued = t;
  DqRTPHeader header;
  front(length, reserved1, reserved2, enqueued, header);
  if (err == EAGAIN || err == EINPROGRESS) {
    mStats.blockedErr++;
    if (!mStats.blockedEventOpen) {
      mStats.blockedEventOpen = true;
      mStats.blockedMarker = mStats.blockedErr;
      mStats.blockedStart = now();
    }
    return;
  }
  mStats.sendErr++;
  mStats.latencySum += diffTime(t, enqueued);
  safePop();
  tfxReclaim(int(length), header);
}

void DeferredQueue::updateBlockedEvent() {
  if (!mStats.blockedEventOpen) return;
  const double duration = diffTime(now(), mStats.blockedStart);
  mStats.blockedEventCnt++;
  mStats.blockedEventDur = duration;
  mStats.blockedEventLen = mStats.blockedErr - mStats.blockedMarker;
  mStats.blockedEventMaxDur = std::max(mStats.blockedEventMaxDur, duration);
  mStats.blockedEventMaxLen = std::max(mStats.blockedEventMaxLen, mStats.blockedEventLen);
  mStats.blockedEventOpen = false;
}

void DeferredQueue::burstStats() {
  const int64_t b = mStats.burstOctets;
  mStats.burstMax = std::max(mStats.burstMax, b);
  if (b > 0) {
    if (mStats.burstMin == 0 || mStats.burstMin > b) mStats.burstMin = b;
    mStats.burstAvgTot += b;
    mStats.burstAvgNum++;
  } else {
    mStats.burstZero++;
  }
  mStats.burstOctets = 0;
}

}  // namespace qast
}  // namespace norla
