#define LOG_TAG "TcpMetrics"

#include "media/TcpMetrics.h"

#include <errno.h>
#include <string.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <utils/Log.h>

namespace norla {
namespace qast {

namespace {

const uint32_t kWhatGather = 0;

}  // namespace

TcpMetrics::TcpMetrics(ITcpMetricsListener* listener, int32_t socket, uint64_t intervalMs)
    : mListener(listener),
      mSocket(socket),
      mIntervalMs(intervalMs),
      mInitialized(intervalMs != 0 && socket >= 0 && listener != nullptr),
      mPending(false) {
  if (!mInitialized) {
    ALOGE("TcpMetrics not initialized due to invalid parameters. Socket = %d, update interval "
          "%llu ms",
          socket, (unsigned long long)intervalMs);
  }
}

TcpMetrics::~TcpMetrics() { mLooper.clear(); }

void TcpMetrics::dump(const tcp_info&) {}

android::status_t TcpMetrics::start() {
  android::Mutex::Autolock l(mLock);
  if (!mInitialized) {
    ALOGE("%s: TcpMetrics not initialized properly", __PRETTY_FUNCTION__);
    return android::NO_INIT;
  }
  if (mLooper != nullptr) return android::OK;
  mLooper = new android::ALooper;
  mLooper->setName("TcpMetricsLooper");
  mLooper->registerHandler(this);
  mLooper->start(false, false, android::PRIORITY_DEFAULT);
  scheduleMetricsGathering();
  return android::OK;
}

android::status_t TcpMetrics::stop() {
  android::sp<android::ALooper> looper;
  {
    android::Mutex::Autolock l(mLock);
    mPending = false;
    looper = std::move(mLooper);
  }
  // Without the lock: the sample in progress takes it.
  if (looper != nullptr) {
    looper->stop();
    looper->unregisterHandler(id());
    looper.clear();
  }
  return android::OK;
}

void TcpMetrics::scheduleMetricsGathering() {
  if (mPending || !mInitialized) {
    ALOGI("Metrics already scheduled or session not initialized.");
    return;
  }
  mPending = true;
  // An interval too long to count in microseconds is as good as forever.
  const uint64_t maxMs = uint64_t(INT64_MAX) / 1000;
  const int64_t delayUs = mIntervalMs > maxMs ? INT64_MAX : int64_t(mIntervalMs * 1000);
  (new android::AMessage(kWhatGather, this))->post(delayUs);
}

android::status_t TcpMetrics::gatherAndReportMetrics() {
  if (!mInitialized) return android::NO_INIT;
  // The listener's own record, whole: the kernel's may be longer and is cut
  // to the length given.
  tcp_info info;
  memset(&info, 0, sizeof(info));
  socklen_t length = sizeof(info);
  if (getsockopt(mSocket, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
    const int error = errno;
    ALOGE("getsockopt() returned error, errno = %d, strerror = %s", error, strerror(error));
    return android::UNKNOWN_ERROR;
  }
  if (mListener == nullptr) return android::NO_INIT;
  mListener->onReportAvailable(info);
  return android::OK;
}

void TcpMetrics::onMessageReceived(const android::sp<android::AMessage>& msg) {
  android::Mutex::Autolock l(mLock);
  if (!mInitialized || msg->what() != kWhatGather) return;
  // A sample that stop overtook: its next one would be posted to a looper
  // that is going, and the pending flag would then bar every later start.
  if (mLooper == nullptr) return;
  mPending = false;
  if (gatherAndReportMetrics() != android::OK) {
    mInitialized = false;
    return;
  }
  scheduleMetricsGathering();
}

}  // namespace qast
}  // namespace norla
