// Serves the RTSP backend interface over a real TCP socket on a loopback address, with a
// line-based text exchange in place of RTSP. init opens the listening socket and start launches
// one thread, which accepts a single sink, turns its lines into queued items and makes the
// listener calls when they fall due. Requests from the source side enter the same queue, so
// callbacks of one backend come one at a time from that thread. The state is shared between
// backend, thread and waiting callers under one lock, which is released for poll and for listener
// calls. LoopbackSinkConnection is the sink's end of the same text exchange.
#define LOG_TAG "LoopbackRtsp"

#include <rtsp/testing/LoopbackRtspBackend.h>

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <thread>
#include <utility>

#include <utils/Log.h>

namespace norla {
namespace qast {
namespace testing {

using android::BAD_VALUE;
using android::INVALID_OPERATION;
using android::OK;
using android::sp;
using android::status_t;
using android::wp;

namespace {

const char kThreadName[] = "rtsp_loopback";
// The longest line a sink may send; a longer one ends the connection.
const size_t kMaxLine = 128;
// Upper bound of one sleep in poll; a write to the wake descriptor or a due item ends it sooner.
const int kPollMs = 100;

// Taken from the steady clock, so a change of wall time neither delays queued items nor fires them
// early.
int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A unicast address of 127.0.0.0/8: the network's own address and its
// broadcast address reach no single socket.
bool loopbackAddress(const std::string& host, in_addr* address) {
  in_addr a;
  if (inet_pton(AF_INET, host.c_str(), &a) != 1) return false;
  // The checks work on host order, where the network number is the top byte whatever the machine's
  // endianness.
  uint32_t h = ntohl(a.s_addr);
  if ((h >> 24) != 127 || h == 0x7F000000u || h == 0x7FFFFFFFu) return false;
  *address = a;
  return true;
}

// Port 0 is allowed and leaves the choice of a free port to the kernel at bind.
sockaddr_in endpoint(const in_addr& address, uint16_t port) {
  sockaddr_in sa;
  memset(&sa, 0, sizeof(sa));
  sa.sin_family = AF_INET;
  sa.sin_addr = address;
  sa.sin_port = htons(port);
  return sa;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string hexOf(const uint8_t* data, size_t size) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

}  // namespace

bool isLoopbackHost(const std::string& host) {
  in_addr a;
  return loopbackAddress(host, &a);
}

// Splits at the last colon and writes the outputs only on success. Port 0 passes, since init can
// then ask the kernel for a free one.
bool parseLoopbackEndpoint(const std::string& text, std::string* host, uint16_t* port) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
  std::string h = text.substr(0, colon);
  std::string p = text.substr(colon + 1);
  // At most five digits reach strtol, so the largest value is 99999 and cannot overflow; 65536 to
  // 99999 are turned down below.
  if (!isLoopbackHost(h) || p.size() > 5) return false;
  if (!std::all_of(p.begin(), p.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  long value = strtol(p.c_str(), nullptr, 10);
  if (value > 65535) return false;
  *host = h;
  *port = uint16_t(value);
  return true;
}

// One listener call waiting for its time.
struct Item {
  RtspCallback callback = RtspCallback::kSetup;
  int64_t dueNs = 0;
  std::string sinkIp;
  QastUibcCaps caps;
  int32_t code = 0;
};

// What a backend shares with its thread, guarded by the library's lock. The
// thread holds it, so it outlives a backend that left the thread to end by
// itself.
struct BackendState {
  wp<IQastSourceRtspListener> listener;
  // Closed as soon as a sink is accepted, and then -1 although init has succeeded.
  int listenFd = -1;
  int connFd = -1;
  // An eventfd made by start; it interrupts the thread's poll when the state changes.
  int wakeFd = -1;
  bool accepted = false;
  std::deque<Item> queue;  // by due time
  bool threadRunning = false;
  // True while the thread is out of the lock making a listener call; the destructor then must not
  // join.
  bool inCallback = false;
  // Nothing sets it back, so a stopped backend cannot be started again.
  bool stopped = false;
  bool exiting = false;
  // getSessionId hands out the address of this word, so it has to stay in place and aligned as
  // long as the state lives.
  alignas(uint32_t) uint32_t sessionId = 0;

  void insert(Item item) {
    // upper_bound puts an item behind those due at the same time, which keeps arrival order. With
    // due times 10, 20, 20 in the queue, a new 20 goes to the end.
    auto at = std::upper_bound(queue.begin(), queue.end(), item.dueNs,
                               [](int64_t due, const Item& i) { return due < i.dueNs; });
    queue.insert(at, std::move(item));
  }
  void wake() const {
    // Before start there is no descriptor and no thread to wake; the queued item is simply found
    // on the thread's first pass.
    if (wakeFd < 0) return;
    uint64_t one = 1;
    ssize_t n = write(wakeFd, &one, sizeof(one));
    (void)n;
  }
  void closeAll() {
    for (int* fd : {&listenFd, &connFd, &wakeFd}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }
};

// State common to the backends made from one LoopbackRtspBackend. The factory, the backends and
// their threads hold it by shared_ptr, so it lasts until the last of them is gone.
struct LoopbackRtspBackend::Shared {
  explicit Shared(const LoopbackRtspConfig& c) : config(c) {}

  // Const, which is why the thread may read it without the lock during a callback.
  const LoopbackRtspConfig config;
  mutable std::mutex lock;
  // Notified for a new listening port, a callback's start and end, a stop, and a thread's end;
  // waiters recheck their own condition.
  mutable std::condition_variable changed;
  // Port of the most recent successful init; 0 until then.
  uint16_t listenPort = 0;
  std::map<RtspCallback, size_t> callbacks;
  // Strong references that stay after a backend is destroyed, so that waitForThreadsEnded still
  // sees a thread that was detached.
  std::vector<std::shared_ptr<BackendState>> backends;
};

class LoopbackRtspBackend::Backend : public QastRtspBackend {
 public:
  explicit Backend(const std::shared_ptr<Shared>& shared)
      : mShared(shared), mState(std::make_shared<BackendState>()) {
    mState->sessionId = shared->config.sessionId;
    std::lock_guard<std::mutex> l(shared->lock);
    shared->backends.push_back(mState);
  }

  status_t init(const android::String8& address,
                const sp<IQastSourceRtspListener>& listener) override {
    std::string host;
    uint16_t port = 0;
    in_addr a;
    // The second call repeats the check merely to obtain the address in binary form for bind.
    if (!parseLoopbackEndpoint(address.c_str(), &host, &port) || !loopbackAddress(host, &a)) {
      ALOGE("refusing interface address %s: only IPv4 loopback addresses are served",
            address.c_str());
      return BAD_VALUE;
    }
    std::lock_guard<std::mutex> l(mShared->lock);
    // Refused while this backend is already listening, and after stop.
    if (mState->listenFd >= 0 || mState->stopped) return INVALID_OPERATION;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -errno;
    int on = 1;
    // Lets a port be bound again while old connections on it are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in sa = endpoint(a, port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || listen(fd, 1) != 0) {
      // errno is saved first because close and the log call may overwrite it.
      status_t err = -errno;
      ::close(fd);
      ALOGE("cannot listen at %s: %s", address.c_str(), strerror(-err));
      return err;
    }
    socklen_t length = sizeof(sa);
    // Reads back the bound address: if port 0 was asked for, this is where the kernel's choice
    // becomes known.
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length);
    mState->listenFd = fd;
    mState->listener = listener;
    mShared->listenPort = ntohs(sa.sin_port);
    mShared->changed.notify_all();
    return OK;
  }

  status_t start() override {
    std::lock_guard<std::mutex> l(mShared->lock);
    // Needs a listening socket, hence a successful init, and a thread that was not started before.
    if (mState->listenFd < 0 || mState->threadRunning || mState->stopped) {
      return INVALID_OPERATION;
    }
    mState->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (mState->wakeFd < 0) return -errno;
    mState->threadRunning = true;
    // The thread gets its own references and no pointer to this backend, so it can go on after the
    // backend is destroyed.
    std::shared_ptr<Shared> shared = mShared;
    std::shared_ptr<BackendState> state = mState;
    // The lock is still held here, so the new thread waits at its first lock until mThread is
    // assigned and start is leaving.
    mThread = std::thread([shared, state] { run(shared, state); });
    // Also set from here, so the name is in place when start returns even if the thread has not
    // run yet.
    pthread_setname_np(mThread.native_handle(), kThreadName);
    return OK;
  }

  // Does not wait for the thread: a listener call already in progress may still be running when
  // this returns. Queued items are dropped.
  status_t stop() override {
    std::lock_guard<std::mutex> l(mShared->lock);
    mState->stopped = true;
    mState->queue.clear();
    // The thread closes the sockets; shutting the connection down here
    // ends the exchange with the sink at once.
    if (mState->connFd >= 0) shutdown(mState->connFd, SHUT_RDWR);
    mState->wake();
    mShared->changed.notify_all();
    return OK;
  }

  status_t requestPause() override { return answerLater(RtspCallback::kPause); }
  status_t requestPlay() override { return answerLater(RtspCallback::kPlay); }

  // With teardownReported off the request succeeds but no callback follows.
  status_t requestTeardown() override {
    if (!mShared->config.teardownReported) return OK;
    return answerLater(RtspCallback::kTeardown);
  }

  status_t getSessionId(char** sessionId) override {
    if (sessionId == nullptr) return BAD_VALUE;
    *sessionId = reinterpret_cast<char*>(&mState->sessionId);
    return OK;
  }

  VideoFormat renegotiateFormat(VideoFormat format) override { return format; }

  sp<IFormatChangeListener> selectCodec(VideoFormat format) override {
    return new ScriptedFormatChangeListener(defaultSelectedCodec(format));
  }

 protected:
  ~Backend() override {
    bool join;
    {
      std::lock_guard<std::mutex> l(mShared->lock);
      mState->exiting = true;
      mState->wake();
      // Joining is ruled out on the backend's own thread, where it would wait for itself, and
      // during a callback.
      join = mThread.joinable() && !mState->inCallback &&
             mThread.get_id() != std::this_thread::get_id();
      // Without a thread nobody else would close the listening socket; with one, the thread closes
      // the descriptors as it ends.
      if (!mThread.joinable()) mState->closeAll();
      mShared->changed.notify_all();
    }
    // A callback in progress may wait for the very thread that drops this
    // backend, so the thread is then left to end by itself.
    if (join) {
      mThread.join();
    } else if (mThread.joinable()) {
      mThread.detach();
    }
  }

 private:
  // Queues the answer to a request instead of calling the listener here, so the requester never
  // gets the callback on its own stack. It also works before start; the item then waits for the
  // thread.
  status_t answerLater(RtspCallback callback) {
    std::lock_guard<std::mutex> l(mShared->lock);
    if (mState->stopped || mState->exiting) return INVALID_OPERATION;
    Item item;
    item.callback = callback;
    // Microseconds to nanoseconds: a delay of 500 becomes 500000 ns after now.
    item.dueNs = nowNs() + mShared->config.answerDelayUs * 1000;
    mState->insert(std::move(item));
    mState->wake();
    return OK;
  }

  // Runs without the lock, so a listener may call back into the backend.
  static void dispatch(const Shared& shared, const sp<IQastSourceRtspListener>& listener,
                       const Item& item) {
    switch (item.callback) {
      case RtspCallback::kSetup: {
        // The record and its EDID live only for the call, as the library's
        // own would.
        QastRtspSinkInfo info = shared.config.sink;
        // The address the sink really connected from replaces the configured one.
        info.sinkIp = item.sinkIp.c_str();
        std::vector<uint8_t> edid = shared.config.edid;
        info.edid = edid.empty() ? nullptr : edid.data();
        // The length field has 16 bits; a longer EDID is reported as 65535 bytes rather than with
        // a wrapped length.
        info.edidLength = uint16_t(std::min<size_t>(edid.size(), 0xFFFF));
        listener->onRtspSetup(info);
        break;
      }
      case RtspCallback::kPlay: listener->onRtspPlay(); break;
      case RtspCallback::kPause: listener->onRtspPause(); break;
      case RtspCallback::kEnableUibc: listener->onRtspEnableUibc(item.caps); break;
      case RtspCallback::kDisableUibc: listener->onRtspDisableUibc(); break;
      case RtspCallback::kTeardown: listener->onRtspTeardown(); break;
      case RtspCallback::kError: listener->onRtspError(QastRtspError(item.code)); break;
      case RtspCallback::kIdr: listener->onRtspIdrRequest(); break;
    }
  }

  // One line from the sink; false for a line that means nothing.
  static bool parseLine(const std::string& line, Item* item) {
    // Commands must match exactly, including case. On false the item may be half filled, so the
    // caller has to discard it.
    if (line == "IDR") {
      item->callback = RtspCallback::kIdr;
    } else if (line == "UIBC-OFF") {
      item->callback = RtspCallback::kDisableUibc;
    } else if (line == "TEARDOWN") {
      item->callback = RtspCallback::kTeardown;
    } else if (line.compare(0, 8, "UIBC-ON ") == 0) {
      std::string hex = line.substr(8);
      // Two digits for each of the 16 bytes, so exactly 32 characters.
      if (hex.size() != 2 * sizeof(item->caps.data)) return false;
      for (size_t i = 0; i < sizeof(item->caps.data); ++i) {
        int hi = hexDigit(hex[2 * i]);
        int lo = hexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        // The digits a and 5 give 10 and 5, hence 10 * 16 + 5 = 165.
        item->caps.data[i] = uint8_t(hi << 4 | lo);
      }
      item->callback = RtspCallback::kEnableUibc;
    } else if (line.compare(0, 6, "ERROR ") == 0) {
      std::string number = line.substr(6);
      char* end = nullptr;
      errno = 0;
      long code = strtol(number.c_str(), &end, 10);
      // Rejects an empty number, trailing characters such as in 12x, and values beyond 32 bits,
      // which strtol itself accepts where long has 64.
      if (number.empty() || *end != '\0' || errno != 0 || code < INT32_MIN || code > INT32_MAX) {
        return false;
      }
      item->callback = RtspCallback::kError;
      item->code = int32_t(code);
    } else {
      return false;
    }
    return true;
  }

  // Called with the lock held: takes the sink's connection, or its lines.
  static void serviceSockets(BackendState* state, short listenEvents, short connEvents,
                             std::string* pending) {
    // A failed accept leaves the listening socket open, so the next event tries again.
    if (listenEvents != 0 && state->listenFd >= 0 && !state->accepted) {
      sockaddr_in peer;
      socklen_t length = sizeof(peer);
      int fd = accept4(state->listenFd, reinterpret_cast<sockaddr*>(&peer), &length,
                       SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd >= 0) {
        // One sink per session: nobody else may connect.
        ::close(state->listenFd);
        state->listenFd = -1;
        state->connFd = fd;
        state->accepted = true;
        char ip[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof(ip));
        // Setup is inserted before play, and equal due times keep that order, so the listener
        // learns about the sink before it is told to play.
        Item setup;
        setup.callback = RtspCallback::kSetup;
        setup.dueNs = nowNs();
        setup.sinkIp = ip;
        state->insert(std::move(setup));
        Item play;
        play.callback = RtspCallback::kPlay;
        play.dueNs = nowNs();
        state->insert(std::move(play));
      }
    }
    if (connEvents == 0 || state->connFd < 0) return;
    char buffer[512];
    ssize_t n = recv(state->connFd, buffer, sizeof(buffer), 0);
    // The socket does not block; with nothing to read the connection simply stays.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // Zero bytes mean the sink closed its end. No callback is queued for that: the sink announces
    // a teardown with its own line.
    if (n <= 0) {
      ALOGI("the sink closed its connection");
      ::close(state->connFd);
      state->connFd = -1;
      return;
    }
    // A line may arrive in pieces: ID in one read and R with the newline in the next still make
    // one IDR.
    pending->append(buffer, size_t(n));
    size_t newline;
    while ((newline = pending->find('\n')) != std::string::npos) {
      std::string line = pending->substr(0, newline);
      pending->erase(0, newline + 1);
      // Takes lines ended by CR LF as well as by LF alone.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      Item item;
      if (!parseLine(line, &item)) {
        ALOGW("ignoring the sink's line '%s'", line.substr(0, kMaxLine).c_str());
        continue;
      }
      item.dueNs = nowNs();
      state->insert(std::move(item));
    }
    // Complete lines are already gone, so this measures the unfinished rest and keeps it from
    // growing without bound.
    if (pending->size() > kMaxLine) {
      ALOGW("the sink's line is too long, closing its connection");
      ::close(state->connFd);
      state->connFd = -1;
      pending->clear();
    }
  }

  // The thread's loop: deliver one due item, or else sleep until the next one, a wake or socket
  // activity. It holds the lock except during callbacks and poll.
  static void run(const std::shared_ptr<Shared>& shared,
                  const std::shared_ptr<BackendState>& state) {
    pthread_setname_np(pthread_self(), kThreadName);
    std::string pending;
    std::unique_lock<std::mutex> l(shared->lock);
    for (;;) {
      if (state->exiting || state->stopped) break;
      int64_t now = nowNs();
      // One item per pass, so stop and destruction are noticed between two callbacks.
      if (!state->queue.empty() && state->queue.front().dueNs <= now) {
        Item item = std::move(state->queue.front());
        state->queue.pop_front();
        // The listener is held weakly; if it is gone, the callback is still counted and observed
        // but not delivered.
        sp<IQastSourceRtspListener> listener = state->listener.promote();
        state->inCallback = true;
        shared->callbacks[item.callback]++;
        shared->changed.notify_all();
        // The mutex is not recursive: a listener calling requestPlay or stop with it held would
        // deadlock.
        l.unlock();
        if (shared->config.observer) shared->config.observer(item.callback, nowNs());
        if (listener != nullptr) dispatch(*shared, listener, item);
        // Dropped before locking again, since releasing the last reference may run a destructor
        // that needs this lock.
        listener.clear();
        l.lock();
        state->inCallback = false;
        shared->changed.notify_all();
        continue;
      }
      int timeoutMs = kPollMs;
      if (!state->queue.empty()) {
        // Rounded up to whole milliseconds: 1500000 ns left gives 2 ms. Rounding down would make
        // poll return at once and spin until the item is due.
        int64_t untilMs = (state->queue.front().dueNs - now + 999999) / 1000000;
        timeoutMs = int(std::min<int64_t>(timeoutMs, std::max<int64_t>(untilMs, 0)));
      }
      pollfd fds[2];
      nfds_t count = 0;
      fds[count++] = {state->wakeFd, POLLIN, 0};
      // Copies taken under the lock, as the state may change during poll; they also identify the
      // results afterwards.
      int listenFd = state->accepted ? -1 : state->listenFd;
      int connFd = state->connFd;
      if (listenFd >= 0) fds[count++] = {listenFd, POLLIN, 0};
      if (connFd >= 0) fds[count++] = {connFd, POLLIN, 0};
      l.unlock();
      int ready = poll(fds, count, timeoutMs);
      l.lock();
      // On a timeout or an interrupted poll the loop starts over and looks at the queue again.
      if (ready <= 0) continue;
      uint64_t drained;
      // The first read resets the eventfd's counter, the next fails because it does not block,
      // which ends the loop. Left undrained, the descriptor would keep poll from sleeping.
      while (read(state->wakeFd, &drained, sizeof(drained)) > 0) {
      }
      short listenEvents = 0;
      short connEvents = 0;
      // Starts at 1 because entry 0 is the wake descriptor.
      for (nfds_t i = 1; i < count; ++i) {
        if (fds[i].fd == listenFd) listenEvents = fds[i].revents;
        if (fds[i].fd == connFd) connEvents = fds[i].revents;
      }
      // Stop or destruction may have come during poll; the sockets are then left to the cleanup
      // below.
      if (state->exiting || state->stopped) break;
      serviceSockets(state.get(), listenEvents, connEvents, &pending);
    }
    // Cleanup happens in one stretch under the lock, so whoever sees threadRunning false also
    // finds the descriptors closed.
    state->queue.clear();
    state->closeAll();
    state->threadRunning = false;
    shared->changed.notify_all();
  }

  const std::shared_ptr<Shared> mShared;
  const std::shared_ptr<BackendState> mState;
  std::thread mThread;
};

LoopbackRtspBackend::LoopbackRtspBackend(const LoopbackRtspConfig& config)
    : mShared(std::make_shared<Shared>(config)) {}

LoopbackRtspBackend::~LoopbackRtspBackend() = default;

// The factory captures the shared state and not this object, so it keeps working after this object
// is destroyed.
void LoopbackRtspBackend::install() {
  std::shared_ptr<Shared> shared = mShared;
  setRtspBackendFactory([shared]() -> sp<QastRtspBackend> { return new Backend(shared); });
}

sp<QastRtspBackend> LoopbackRtspBackend::newBackend() { return new Backend(mShared); }

// Returns 0 if no init succeeded within the timeout.
uint16_t LoopbackRtspBackend::waitForListenPort(android::nsecs_t timeoutNs) const {
  std::unique_lock<std::mutex> l(mShared->lock);
  mShared->changed.wait_for(l, std::chrono::nanoseconds(timeoutNs),
                            [&] { return mShared->listenPort != 0; });
  return mShared->listenPort;
}

// Counts callbacks from the moment they begin, so one still running is included.
size_t LoopbackRtspBackend::callbackCount(RtspCallback callback) const {
  std::lock_guard<std::mutex> l(mShared->lock);
  auto it = mShared->callbacks.find(callback);
  return it == mShared->callbacks.end() ? 0 : it->second;
}

// True at once when no thread runs, also when no backend was ever made.
bool LoopbackRtspBackend::waitForThreadsEnded(android::nsecs_t timeoutNs) const {
  std::unique_lock<std::mutex> l(mShared->lock);
  return mShared->changed.wait_for(l, std::chrono::nanoseconds(timeoutNs), [&] {
    return std::none_of(mShared->backends.begin(), mShared->backends.end(),
                        [](const std::shared_ptr<BackendState>& b) { return b->threadRunning; });
  });
}

LoopbackSinkConnection::LoopbackSinkConnection() = default;

LoopbackSinkConnection::~LoopbackSinkConnection() { close(); }

// An unusable address or port 0 is refused before the old connection is closed; later failures
// leave this object unconnected.
bool LoopbackSinkConnection::connect(const std::string& localHost, const std::string& host,
                                     uint16_t port) {
  in_addr local;
  in_addr remote;
  if (!loopbackAddress(localHost, &local) || !loopbackAddress(host, &remote) || port == 0) {
    return false;
  }
  close();
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Fixes the source address but lets the kernel pick the port.
  sockaddr_in from = endpoint(local, 0);
  sockaddr_in to = endpoint(remote, port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof(from)) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)) != 0) {
    ::close(fd);
    return false;
  }
  // The library reports this connection's address as the sink's, and the
  // source sends its RTP there: it must be the address asked for.
  sockaddr_in bound;
  socklen_t length = sizeof(bound);
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length) != 0 ||
      bound.sin_addr.s_addr != local.s_addr) {
    ::close(fd);
    return false;
  }
  mSocket = fd;
  return true;
}

bool LoopbackSinkConnection::send(const std::string& line) {
  if (mSocket < 0) return false;
  std::string data = line + "\n";
  size_t off = 0;
  while (off < data.size()) {
    // A send may take just part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error instead of a SIGPIPE that could end the process.
    ssize_t n = ::send(mSocket, data.data() + off, data.size() - off, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    off += size_t(n);
  }
  return true;
}

bool LoopbackSinkConnection::idr() { return send("IDR"); }

bool LoopbackSinkConnection::enableUibc(const QastUibcCaps& caps) {
  return send("UIBC-ON " + hexOf(caps.data, sizeof(caps.data)));
}

bool LoopbackSinkConnection::disableUibc() { return send("UIBC-OFF"); }

bool LoopbackSinkConnection::error(int32_t code) { return send("ERROR " + std::to_string(code)); }

bool LoopbackSinkConnection::teardown() { return send("TEARDOWN"); }

void LoopbackSinkConnection::close() {
  // Resetting the descriptor makes a second close, such as the destructor's, do nothing.
  if (mSocket >= 0) ::close(mSocket);
  mSocket = -1;
}

}  // namespace testing
}  // namespace qast
}  // namespace norla
