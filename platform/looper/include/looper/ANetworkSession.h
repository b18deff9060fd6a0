#ifndef ANDROID_LOOPER_ANETWORKSESSION_H
#define ANDROID_LOOPER_ANETWORKSESSION_H

#include <stdint.h>
#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <looper/AMessage.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {

// The network-session service, for UDP sessions only. Each session is one
// socket; what arrives on it is told through a copy of the session's
// notification message, posted from the service's own poll thread.
class ANetworkSession : public RefBase {
 public:
  // The "reason" field of a notification.
  enum NotificationReason {
    kWhatError = 0,
    kWhatConnected = 1,
    kWhatDatagram = 4,
  };

  ANetworkSession();

  // Starts the poll thread; INVALID_OPERATION while it runs.
  status_t start();
  // Ends and joins the poll thread and closes every session.
  status_t stop();

  // A UDP socket bound to any address at localPort (0: an ephemeral port),
  // sending to remoteHost (dotted IPv4) at remotePort, or receive-only when
  // remotePort is 0. 0 with *sessionID set, or -errno with it untouched.
  status_t createUDPSession(unsigned localPort, const char* remoteHost, unsigned remotePort,
                            const sp<AMessage>& notify, int32_t* sessionID);
  // One datagram to the session's remote address, on the calling thread:
  // 0 or -errno; -EDESTADDRREQ for a receive-only session, NAME_NOT_FOUND
  // for an unknown one. The time is accepted and ignored.
  status_t sendRequest(int32_t sessionID, const void* data, ssize_t size,
                       bool timeValid = false, int64_t timeUs = -1);
  // Closes the session's socket: 0, or NAME_NOT_FOUND for an id this
  // service does not know.
  status_t destroySession(int32_t sessionID);

 protected:
  // A running service stops itself.
  ~ANetworkSession() override;

 private:
  struct Session;
  struct Injection {
    sp<AMessage> notify;
    std::function<void(const sp<AMessage>&)> fill;
  };
  friend struct NetworkSessionAccess;

  // Has the poll thread post a copy of the session's notification with the
  // fields that fill sets, as if it came from the socket; false for an
  // unknown session.
  bool inject(int32_t sessionID, const std::function<void(const sp<AMessage>&)>& fill);
  void pollLoop();
  // Reads what the socket holds, a bounded number of datagrams.
  void receive(const std::shared_ptr<Session>& session, std::vector<uint8_t>& buffer);
  // Asks the poll thread to look at the sessions again and waits until it
  // holds none of those it had; the caller holds mLock.
  void refreshPoll(std::unique_lock<std::mutex>& lock);
  void wake();

  ANetworkSession(const ANetworkSession&) = delete;
  ANetworkSession& operator=(const ANetworkSession&) = delete;

  std::mutex mLock;
  std::condition_variable mChanged;
  std::map<int32_t, std::shared_ptr<Session>> mSessions;
  std::vector<Injection> mInjections;
  int mWakeFd;
  bool mRunning;
  bool mStopping;
  // Counts the changes of mSessions, and the last one the poll thread took.
  uint64_t mGeneration;
  uint64_t mSeenGeneration;
  std::thread mThread;
};

}  // namespace android

#endif
