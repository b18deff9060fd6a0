#ifndef NORLA_QAST_RTSP_TESTING_LOOPBACKRTSPBACKEND_H
#define NORLA_QAST_RTSP_TESTING_LOOPBACKRTSPBACKEND_H

#include <stddef.h>
#include <stdint.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <rtsp/QastRtspTypes.h>
#include <rtsp/testing/QastRtspBackend.h>
#include <rtsp/testing/ScriptedRtspBackend.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/Timers.h>

namespace norla {
namespace qast {
namespace testing {

// What the loopback RTSP library tells every backend it makes.
struct LoopbackRtspConfig {
  // The SETUP record. Its sinkIp is replaced by the peer address of the
  // sink's connection and its EDID fields by the bytes below.
  QastRtspSinkInfo sink;
  std::vector<uint8_t> edid;
  // A requested teardown is answered with onRtspTeardown; false leaves it
  // unanswered, as a sink that went away would.
  bool teardownReported = true;
  // Delay of the answers to requestPause, requestPlay and requestTeardown.
  int64_t answerDelayUs = 20000;
  uint32_t sessionId = ScriptedRtspBackend::kDefaultSessionId;
  // Called on the backend's thread just before each listener call, with the
  // monotonic time; never with a lock held.
  std::function<void(RtspCallback callback, int64_t nowNs)> observer;
};

// An RTSP library that a sink reaches over TCP on the loopback interface.
// init listens at the interface address (port 0: a free port); start waits
// for the sink's connection on a thread of its own, then reports SETUP and
// PLAY. The sink's events arrive as lines on that connection (see
// LoopbackSinkConnection). The thread makes every listener call, never with
// a lock held; stop closes the connection and never waits for the thread.
class LoopbackRtspBackend : public android::RefBase {
 public:
  explicit LoopbackRtspBackend(const LoopbackRtspConfig& config);

  // Installs the process-wide factory for this library.
  void install();
  android::sp<QastRtspBackend> newBackend();

  // The port the newest backend listens on once its init succeeded; 0 when
  // none did within the time.
  uint16_t waitForListenPort(android::nsecs_t timeoutNs) const;
  size_t callbackCount(RtspCallback callback) const;
  // Every backend made has ended its thread, or never started one.
  bool waitForThreadsEnded(android::nsecs_t timeoutNs) const;

 protected:
  ~LoopbackRtspBackend() override;

 private:
  class Backend;
  friend class Backend;
  struct Shared;

  const std::shared_ptr<Shared> mShared;
};

// A unicast IPv4 address in 127.0.0.0/8 (127.0.0.1 to 127.255.255.254), in
// dotted form.
bool isLoopbackHost(const std::string& host);
// "HOST:PORT" with a loopback host and a port of 0 to 65535; false, setting
// nothing, for anything else (IPv6 included).
bool parseLoopbackEndpoint(const std::string& text, std::string* host, uint16_t* port);

// The sink's side of the connection: one text line per event.
class LoopbackSinkConnection {
 public:
  LoopbackSinkConnection();
  ~LoopbackSinkConnection();
  LoopbackSinkConnection(const LoopbackSinkConnection&) = delete;
  LoopbackSinkConnection& operator=(const LoopbackSinkConnection&) = delete;

  // Connects from localHost to host:port, both IPv4 loopback addresses;
  // false on any failure, or when the connection did not get localHost as
  // its own address (the library takes that address for the sink's).
  bool connect(const std::string& localHost, const std::string& host, uint16_t port);
  bool idr();
  bool enableUibc(const QastUibcCaps& caps);
  bool disableUibc();
  bool error(int32_t code);
  bool teardown();
  void close();

 private:
  bool send(const std::string& line);

  int mSocket = -1;
};

}  // namespace testing
}  // namespace qast
}  // namespace norla

#endif
