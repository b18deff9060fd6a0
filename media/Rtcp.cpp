#define LOG_TAG "Rtcp"

#include "media/Rtcp.h"

namespace norla {
namespace qast {

Rtcp::Rtcp(const android::wp<IRtcpListener>& listener, const android::String8& sinkIp,
           uint16_t sinkRtcpPort, uint16_t localRtcpPort)
    : mListener(listener),
      mSinkIp(sinkIp),
      mSinkRtcpPort(sinkRtcpPort),
      mLocalRtcpPort(localRtcpPort),
      mStatsUpdates(0),
      mStarted(false) {}

android::status_t Rtcp::start() {
  android::Mutex::Autolock l(mLock);
  mStarted = true;
  return android::OK;
}

android::status_t Rtcp::stop() {
  android::Mutex::Autolock l(mLock);
  mStarted = false;
  return android::OK;
}

void Rtcp::updateStats(const RtcpStatistics& stats) {
  android::Mutex::Autolock l(mLock);
  mStats = stats;
  mStatsUpdates++;
}

RtcpStatistics Rtcp::lastStats() const {
  android::Mutex::Autolock l(mLock);
  return mStats;
}

int Rtcp::statsUpdates() const {
  android::Mutex::Autolock l(mLock);
  return mStatsUpdates;
}

bool Rtcp::started() const {
  android::Mutex::Autolock l(mLock);
  return mStarted;
}

}  // namespace qast
}  // namespace norla
