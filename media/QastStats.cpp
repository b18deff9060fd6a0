#define LOG_TAG "QastStats"

#include "media/QastStats.h"

#include <math.h>
#include <time.h>

#include <utils/Log.h>
#include <utils/Properties.h>
#include <utils/Timers.h>

namespace norla {
namespace qast {

namespace {

const int64_t kReportPeriodNs = 2000000000LL;

// Condition waits are timed on the kernel's monotonic clock, so a round's
// deadline is measured on that clock too.
int64_t waitClockNs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

bool switchIsOn(const char* key) {
  char value[PROPERTY_VALUE_MAX];
  property_get(key, value, "0");
  return value[0] == '1';
}

}  // namespace

// Built when the library loads: disabled, with its thread not running.
QastStats QastStats::mInstance;

QastStats* QastStats::getInstance() { return &mInstance; }

QastStats::QastStats()
    : mEncTime("Enc Time", TIME),
      mInputFPS("Input FPS", FRAME_INTERVAL),
      mOutputFPS("Output FPS", FRAME_INTERVAL),
      mConversionTime("Conversion Time", TIME),
      mEncBits("Enc Bits", BITS),
      mRTPPktBits("RTP Pkt Bits", BITS),
      mRTPPadBits("RTP Pad Bits", BITS),
      mRTPPktSendTime("RTP Pkt Send Time", TIME),
      mNewFrames(0),
      mDuplicateFrames(0),
      mThread(new StatsThread(*this)),
      mEnabled(false),
      mVerbose(false),
      mStopRequested(false) {}

QastStats::~QastStats() {
  // The thread uses this object; it must not outlive it at unload.
  if (mThread->isRunning()) stop();
}

bool QastStats::checkStatsEnabled() {
  bool on = switchIsOn("qast.media.statistics");
  mEnabled.store(on, std::memory_order_relaxed);
  return on;
}

bool QastStats::checkVerboseStatsEnabled() {
  bool on = switchIsOn("qast.media.statistics.verbose");
  mVerbose.store(on, std::memory_order_relaxed);
  return on;
}

void QastStats::start() {
  android::Mutex::Autolock control(mControlLock);
  // A second start would re-read the switches and could turn off the flag
  // that stop needs to end the running thread.
  if (mThread->isRunning()) return;
  checkStatsEnabled();
  checkVerboseStatsEnabled();
  if (!enabled()) return;
  ALOGD("starting...");
  {
    android::Mutex::Autolock l(mLock);
    reset();
    mStopRequested = false;
  }
  mThread->run(nullptr);
}

void QastStats::stop() {
  android::Mutex::Autolock control(mControlLock);
  // A running thread is ended even if the switch was re-read as off since.
  if (enabled() || mThread->isRunning()) {
    ALOGD("stopping...");
    {
      android::Mutex::Autolock l(mLock);
      mStopRequested = true;
      mCondition.signal();
    }
    // The flag asks the thread to end; a platform exit request could come
    // before its first loop and skip the last report.
    mThread->join();
  }
  mEnabled.store(false, std::memory_order_relaxed);
  mVerbose.store(false, std::memory_order_relaxed);
}

void QastStats::update(Data& series, int64_t sample, const char* verboseLabel) {
  {
    android::Mutex::Autolock l(mLock);
    series.addSample(sample);
  }
  if (verboseLabel != nullptr && mVerbose.load(std::memory_order_relaxed)) {
    ALOGD("%s: %.2f millis", verboseLabel, static_cast<double>(float(sample) / 1000000.0f));
  }
}

void QastStats::addPacketBits(int payloadBits, int paddingBits) {
  android::Mutex::Autolock l(mLock);
  mRTPPktBits.addSample(payloadBits);
  mRTPPadBits.addSample(paddingBits);
}

void QastStats::countFrame(FrameType type) {
  switch (type) {
    case NEW_FRAME: {
      android::Mutex::Autolock l(mLock);
      mNewFrames++;
      break;
    }
    case DUPLICATE_FRAME: {
      android::Mutex::Autolock l(mLock);
      mDuplicateFrames++;
      break;
    }
    default:
      ALOGE("invalid frame type %d", static_cast<int>(type));
      break;
  }
}

std::array<QastStats::Data*, 8> QastStats::series() {
  return {&mEncTime, &mInputFPS,  &mOutputFPS,  &mConversionTime,
          &mEncBits, &mRTPPktBits, &mRTPPadBits, &mRTPPktSendTime};
}

void QastStats::reset() {
  for (Data* d : series()) {
    d->reset();
  }
  mNewFrames = 0;
  mDuplicateFrames = 0;
}

void QastStats::report(int64_t elapsedNs) {
  ALOGD("--- Elapsed Time: %.2f seconds", static_cast<double>(float(elapsedNs) / 1000000000.0f));
  for (Data* d : series()) {
    d->showStats(elapsedNs);
  }
  ALOGD("Frame Type Count: new=%d, duplicate=%d, (total delivered=%d)", mNewFrames,
        mDuplicateFrames, mNewFrames + mDuplicateFrames);
  ALOGD("---");
}

QastStats::StatsThread::StatsThread(QastStats& stats) : mStats(stats) {}

bool QastStats::StatsThread::waitRound() {
  int64_t deadline = waitClockNs() + kReportPeriodNs;
  // Only the deadline or a stop ends a round: a spurious wake-up neither
  // ends the reports nor shortens the period.
  while (!mStats.mStopRequested && !exitPending()) {
    int64_t remaining = deadline - waitClockNs();
    if (remaining <= 0) return false;
    mStats.mCondition.waitRelative(mStats.mLock, remaining);
  }
  return true;
}

bool QastStats::StatsThread::threadLoop() {
  android::Mutex::Autolock l(mStats.mLock);
  int64_t last = android::systemTime(android::SYSTEM_TIME_MONOTONIC);
  for (;;) {
    bool ending = waitRound();
    int64_t now = android::systemTime(android::SYSTEM_TIME_MONOTONIC);
    int64_t elapsed = now - last;
    mStats.checkVerboseStatsEnabled();
    // The round that a stop cut short is reported too.
    mStats.report(elapsed);
    mStats.reset();
    last = now;
    if (ending) {
      ALOGD("Exiting...\n");
      return false;
    }
  }
}

QastStats::Data::Data(const char* name, DataType type)
    : mType(type), mName(name), mSamples(0), mMin(0), mMax(0), mTotal(0) {}

void QastStats::Data::addSample(int64_t v) {
  if (mSamples == 0) {
    mMin = v;
    mMax = v;
  } else {
    if (v < mMin) mMin = v;
    if (v > mMax) mMax = v;
  }
  mTotal += v;
  mSamples++;
}

void QastStats::Data::reset() {
  mSamples = 0;
  mMin = 0;
  mMax = 0;
  mTotal = 0;
}

void QastStats::Data::showStats(int64_t elapsedNs) {
  if (mSamples == 0) return;
  // The figures are computed in single precision, at report time only.
  float avg = mSamples < 0 ? 0.0f : float(mTotal) / float(mSamples);
  float avgTrunc = truncf(avg);
  switch (mType) {
    case TIME:
      ALOGD("%s (millis): samples=%d, min=%.2f, max=%.2f, avg=%.2f, total=%.2f, "
            "utilization=%.2f%%",
            mName, mSamples, double(float(mMin) / 1e6f), double(float(mMax) / 1e6f),
            double(avgTrunc / 1e6f), double(float(mTotal) / 1e6f),
            double(float(mTotal) / float(elapsedNs) * 100.0f));
      break;
    case FRAME_INTERVAL:
      ALOGD("%s (millis): samples=%d, min=%.2f, max=%.2f, avg=%.2f, framerate=%.2f fps", mName,
            mSamples, double(float(mMin) / 1e6f), double(float(mMax) / 1e6f),
            double(avgTrunc / 1e6f), double(float(mSamples) / (float(mTotal) / 1e9f)));
      break;
    case BITS:
      ALOGD("%s (kilobits): samples=%d, min=%.2f, max=%.2f, avg=%.2f, bitrate=%.2f kbps", mName,
            mSamples, double(float(mMin) / 1024.0f), double(float(mMax) / 1024.0f),
            double(avgTrunc / 1024.0f),
            double(float(mTotal) / 1024.0f / (float(elapsedNs) / 1e9f)));
      break;
    default:
      break;
  }
}

}  // namespace qast
}  // namespace norla
