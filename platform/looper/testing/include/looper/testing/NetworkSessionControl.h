#ifndef ANDROID_LOOPER_TESTING_NETWORKSESSIONCONTROL_H
#define ANDROID_LOOPER_TESTING_NETWORKSESSIONCONTROL_H

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include <looper/ANetworkSession.h>
#include <utils/Errors.h>
#include <utils/Timers.h>

namespace android {
namespace testing {

// One UDP session that a service created, and what became of it.
struct NetworkSessionRecord {
  int32_t sessionID = 0;
  const ANetworkSession* service = nullptr;  // identity only
  uint16_t localPort = 0;  // the port actually bound
  std::string remoteHost;
  unsigned remotePort = 0;
  // The socket while the session lives, for tests that ask the kernel about
  // it; -1 once it is closed.
  int fd = -1;
  bool destroyed = false;
  // Every datagram that left through sendRequest, in order.
  std::vector<std::vector<uint8_t>> sent;
};

// Test controls of ANetworkSession; all reset between tests. Session ids are
// unique in the process, so an id alone names a session.
class NetworkSessionControl {
 public:
  // Every session created since the last reset, in order.
  static std::vector<NetworkSessionRecord> sessions();
  // The session with this id, if it was created since the last reset.
  static bool session(int32_t sessionID, NetworkSessionRecord* record);
  // Waits until the session has sent this many datagrams.
  static bool waitForSent(int32_t sessionID, size_t count, nsecs_t timeoutNs);

  // The next createUDPSession fails with this status and creates nothing.
  static void failNextCreate(status_t status);
  // Every sendRequest from now on returns this status and sends nothing;
  // 0 clears.
  static void failSends(status_t status);

  // Notifications of a living session, posted from its service's poll
  // thread as a real one would be; false when no living session has the id.
  static bool injectDatagram(int32_t sessionID, const std::vector<uint8_t>& bytes,
                             const std::string& fromAddr, int32_t fromPort);
  static bool injectError(int32_t sessionID, int32_t err, int32_t send,
                          const std::string& detail);
  static bool injectConnected(int32_t sessionID);
  // Only "sessionID" and "reason".
  static bool injectReason(int32_t sessionID, int32_t reason);
  // Only "sessionID" and what fill sets on the copy of the session's
  // notification: for notifications that lack a field.
  static bool injectFields(int32_t sessionID, const std::function<void(const sp<AMessage>&)>& fill);

  static void reset();
};

}  // namespace testing
}  // namespace android

#endif
