#ifndef QAST_MEDIA_TCPMETRICS_H
#define QAST_MEDIA_TCPMETRICS_H

#include <netinet/tcp.h>
#include <stdint.h>

#include <looper/AHandler.h>
#include <looper/ALooper.h>
#include <looper/AMessage.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

namespace norla {
namespace qast {

class TcpMetricsTestPeer;

// Once started, samples the kernel's TCP information of one socket at a
// fixed interval on its own looper "TcpMetricsLooper" and hands each sample
// to a listener; a failed sample ends the sampling for good. Nothing in the
// product starts one today: the stream goes over UDP, and the TS writer is a
// listener only, whose reports dump drops.
class TcpMetrics : public android::AHandler {
 public:
  // Hears each sample on the sampler's looper thread, with the sampler's
  // lock held: it must not call the sampler's start or stop.
  class ITcpMetricsListener {
   public:
    virtual ~ITcpMetricsListener() {}
    virtual void onReportAvailable(const tcp_info& info) = 0;
  };

  // Neither the listener nor the socket is owned. Without a listener, with a
  // negative socket or an interval of 0 the sampler stays uninitialized and
  // refuses to start.
  TcpMetrics(ITcpMetricsListener* listener, int32_t socket, uint64_t intervalMs);

  // The first sample follows one interval later; -19 when uninitialized.
  // A start while started changes nothing.
  android::status_t start();
  // Waits for a sample in progress.
  android::status_t stop();

  // Takes a sample and does nothing with it.
  static void dump(const tcp_info& info);

 protected:
  ~TcpMetrics() override;
  void onMessageReceived(const android::sp<android::AMessage>& msg) override;

 private:
  friend class TcpMetricsTestPeer;

  TcpMetrics(const TcpMetrics&) = delete;
  TcpMetrics& operator=(const TcpMetrics&) = delete;

  // Both with mLock held.
  void scheduleMetricsGathering();
  android::status_t gatherAndReportMetrics();

  ITcpMetricsListener* const mListener;
  android::Mutex mLock;  // guards everything below but the socket and interval
  android::sp<android::ALooper> mLooper;
  const int32_t mSocket;
  const uint64_t mIntervalMs;
  bool mInitialized;
  bool mPending;
};

}  // namespace qast
}  // namespace norla

#endif
