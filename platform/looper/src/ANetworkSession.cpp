#define LOG_TAG "ANetworkSession"

#include <looper/ANetworkSession.h>

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

#include <looper/ABuffer.h>
#include <looper/testing/NetworkSessionControl.h>
#include <utils/Check.h>
#include <utils/Log.h>
#include <utils/testing/TestState.h>

namespace android {

namespace {

// The largest UDP payload a notification carries.
const size_t kMaxDatagram = 65535;
// Datagrams read from one socket before the poll thread looks at its other
// work again, so a flood cannot hold off a stop.
const int kDatagramsPerRound = 64;

// Ids are unique in the process, so no id is reused by any service and a test
// control can name a session by its id alone.
std::atomic<int32_t> gNextSessionID{1};

struct Controls {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<testing::NetworkSessionRecord> records;
  // Every living service, for the injections.
  std::vector<ANetworkSession*> services;
  status_t nextCreate = OK;
  status_t sends = OK;
};

// Never destroyed, so services that outlive main still find it.
Controls& controls() {
  static Controls* c = new Controls;
  return *c;
}

const testing::TestStateResetRegistration gReset(&testing::NetworkSessionControl::reset);

testing::NetworkSessionRecord* findRecord(Controls& c, int32_t sessionID) {
  for (testing::NetworkSessionRecord& r : c.records) {
    if (r.sessionID == sessionID) return &r;
  }
  return nullptr;
}

}  // namespace

struct ANetworkSession::Session {
  Session(int32_t id, int fd, const sockaddr_in& remote, bool hasRemote, const sp<AMessage>& notify)
      : id(id), fd(fd), remote(remote), hasRemote(hasRemote), notify(notify) {}
  // The socket closes with the last holder: the service, the poll thread's
  // round or a send in progress.
  ~Session() {
    close(fd);
    Controls& c = controls();
    std::lock_guard<std::mutex> l(c.lock);
    testing::NetworkSessionRecord* r = findRecord(c, id);
    if (r != nullptr) {
      r->fd = -1;
      r->destroyed = true;
    }
    c.changed.notify_all();
  }

  const int32_t id;
  const int fd;
  const sockaddr_in remote;
  const bool hasRemote;
  const sp<AMessage> notify;
  // Set once a receive error was told: the socket is not read again.
  bool failed = false;  // guarded by the service's mLock
};

// What the test controls may do inside a service.
struct NetworkSessionAccess {
  static bool inject(ANetworkSession* service, int32_t sessionID,
                     const std::function<void(const sp<AMessage>&)>& fill) {
    return service->inject(sessionID, fill);
  }
};

ANetworkSession::ANetworkSession()
    : mWakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      mRunning(false),
      mStopping(false),
      mGeneration(0),
      mSeenGeneration(0) {
  CHECK(mWakeFd >= 0);
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.services.push_back(this);
}

ANetworkSession::~ANetworkSession() {
  {
    Controls& c = controls();
    std::lock_guard<std::mutex> l(c.lock);
    c.services.erase(std::remove(c.services.begin(), c.services.end(), this), c.services.end());
  }
  stop();
  close(mWakeFd);
}

status_t ANetworkSession::start() {
  std::lock_guard<std::mutex> l(mLock);
  if (mRunning) return INVALID_OPERATION;
  mRunning = true;
  mStopping = false;
  mThread = std::thread([this] { pollLoop(); });
  pthread_setname_np(mThread.native_handle(), "NetworkSession");
  return OK;
}

status_t ANetworkSession::stop() {
  std::thread thread;
  {
    std::lock_guard<std::mutex> l(mLock);
    mStopping = true;
    thread = std::move(mThread);
    mChanged.notify_all();
  }
  wake();
  if (thread.joinable()) thread.join();
  std::map<int32_t, std::shared_ptr<Session>> sessions;
  {
    std::lock_guard<std::mutex> l(mLock);
    sessions.swap(mSessions);
    mInjections.clear();
    mRunning = false;
    mGeneration++;
    mSeenGeneration = mGeneration;
    mChanged.notify_all();
  }
  // Closed outside the lock: a closing session records itself.
  sessions.clear();
  return OK;
}

void ANetworkSession::wake() {
  const uint64_t one = 1;
  ssize_t n = write(mWakeFd, &one, sizeof(one));
  (void)n;  // a full counter already wakes the thread
}

void ANetworkSession::refreshPoll(std::unique_lock<std::mutex>& lock) {
  const uint64_t generation = ++mGeneration;
  if (!mRunning || mStopping) return;
  wake();
  mChanged.wait(lock, [&] { return mSeenGeneration >= generation || !mRunning || mStopping; });
}

status_t ANetworkSession::createUDPSession(unsigned localPort, const char* remoteHost,
                                           unsigned remotePort, const sp<AMessage>& notify,
                                           int32_t* sessionID) {
  {
    Controls& c = controls();
    std::lock_guard<std::mutex> l(c.lock);
    if (c.nextCreate != OK) {
      status_t injected = c.nextCreate;
      c.nextCreate = OK;
      return injected;
    }
  }
  if (sessionID == nullptr || notify == nullptr || localPort > 65535 || remotePort > 65535) {
    return -EINVAL;
  }
  sockaddr_in remote;
  memset(&remote, 0, sizeof(remote));
  remote.sin_family = AF_INET;
  remote.sin_port = htons(uint16_t(remotePort));
  if (remoteHost == nullptr || inet_pton(AF_INET, remoteHost, &remote.sin_addr) != 1) {
    return -EINVAL;
  }

  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) return -errno;
  sockaddr_in local;
  memset(&local, 0, sizeof(local));
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_ANY);
  local.sin_port = htons(uint16_t(localPort));
  if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) != 0) {
    const status_t err = -errno;
    close(fd);
    return err;
  }
  socklen_t length = sizeof(local);
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
    const status_t err = -errno;
    close(fd);
    return err;
  }

  const int32_t id = gNextSessionID.fetch_add(1, std::memory_order_relaxed);
  {
    Controls& c = controls();
    std::lock_guard<std::mutex> l(c.lock);
    testing::NetworkSessionRecord r;
    r.sessionID = id;
    r.service = this;
    r.localPort = ntohs(local.sin_port);
    r.remoteHost = remoteHost;
    r.remotePort = remotePort;
    r.fd = fd;
    c.records.push_back(std::move(r));
    c.changed.notify_all();
  }
  // Never connect()ed: a connected UDP socket turns the port-unreachable of a
  // peer not yet listening into an error on the next receive.
  auto session = std::make_shared<Session>(id, fd, remote, remotePort != 0, notify);
  {
    std::lock_guard<std::mutex> l(mLock);
    mSessions[id] = session;
    mGeneration++;
  }
  wake();
  *sessionID = id;
  return OK;
}

status_t ANetworkSession::sendRequest(int32_t sessionID, const void* data, ssize_t size, bool,
                                      int64_t) {
  std::shared_ptr<Session> session;
  {
    std::lock_guard<std::mutex> l(mLock);
    auto it = mSessions.find(sessionID);
    if (it == mSessions.end()) return NAME_NOT_FOUND;
    session = it->second;
  }
  {
    Controls& c = controls();
    std::lock_guard<std::mutex> l(c.lock);
    if (c.sends != OK) return c.sends;
  }
  if (size < 0 || (data == nullptr && size > 0)) return -EINVAL;
  if (!session->hasRemote) return -EDESTADDRREQ;
  ssize_t n = sendto(session->fd, data, size_t(size), 0,
                     reinterpret_cast<const sockaddr*>(&session->remote), sizeof(session->remote));
  if (n < 0) return -errno;
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  testing::NetworkSessionRecord* r = findRecord(c, sessionID);
  if (r != nullptr) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    r->sent.emplace_back(bytes, bytes + size);
    c.changed.notify_all();
  }
  return OK;
}

status_t ANetworkSession::destroySession(int32_t sessionID) {
  std::shared_ptr<Session> session;
  {
    std::unique_lock<std::mutex> l(mLock);
    auto it = mSessions.find(sessionID);
    if (it == mSessions.end()) return NAME_NOT_FOUND;
    session = std::move(it->second);
    mSessions.erase(it);
    // Once the poll thread has let go of it, this is its last holder but for
    // a send in progress.
    refreshPoll(l);
  }
  session.reset();
  return OK;
}

bool ANetworkSession::inject(int32_t sessionID,
                             const std::function<void(const sp<AMessage>&)>& fill) {
  {
    std::lock_guard<std::mutex> l(mLock);
    auto it = mSessions.find(sessionID);
    if (it == mSessions.end() || !mRunning || mStopping) return false;
    mInjections.push_back(Injection{it->second->notify, fill});
  }
  wake();
  return true;
}

void ANetworkSession::pollLoop() {
  std::vector<uint8_t> buffer(kMaxDatagram);
  for (;;) {
    std::vector<std::shared_ptr<Session>> sessions;
    std::vector<Injection> injections;
    {
      std::lock_guard<std::mutex> l(mLock);
      if (mStopping) return;
      for (const auto& entry : mSessions) {
        if (!entry.second->failed) sessions.push_back(entry.second);
      }
      injections.swap(mInjections);
      mSeenGeneration = mGeneration;
      mChanged.notify_all();
    }
    // Posted outside the lock: a post may run any destructor.
    for (const Injection& injection : injections) {
      sp<AMessage> msg = injection.notify->dup();
      injection.fill(msg);
      msg->post();
    }
    injections.clear();

    std::vector<pollfd> fds(1 + sessions.size());
    fds[0] = {mWakeFd, POLLIN, 0};
    for (size_t i = 0; i < sessions.size(); i++) fds[i + 1] = {sessions[i]->fd, POLLIN, 0};
    if (poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents != 0) {
      uint64_t count;
      ssize_t n = read(mWakeFd, &count, sizeof(count));
      (void)n;  // EAGAIN: another round already took it
    }
    for (size_t i = 0; i < sessions.size(); i++) {
      if (fds[i + 1].revents != 0) receive(sessions[i], buffer);
    }
  }
}

void ANetworkSession::receive(const std::shared_ptr<Session>& session,
                              std::vector<uint8_t>& buffer) {
  for (int i = 0; i < kDatagramsPerRound; i++) {
    sockaddr_in from;
    memset(&from, 0, sizeof(from));
    socklen_t fromLength = sizeof(from);
    ssize_t n = recvfrom(session->fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                         reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (n < 0) {
      const int error = errno;
      if (error == EAGAIN || error == EWOULDBLOCK) return;
      if (error == EINTR) continue;
      {
        std::lock_guard<std::mutex> l(mLock);
        session->failed = true;
      }
      sp<AMessage> msg = session->notify->dup();
      msg->setInt32("sessionID", session->id);
      msg->setInt32("reason", kWhatError);
      msg->setInt32("err", -error);
      msg->setInt32("send", 0);
      msg->setString("detail", "recvfrom");
      msg->post();
      return;
    }
    sp<ABuffer> data = new ABuffer(size_t(n));
    if (n > 0) memcpy(data->data(), buffer.data(), size_t(n));
    char address[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &from.sin_addr, address, sizeof(address));
    sp<AMessage> msg = session->notify->dup();
    msg->setInt32("sessionID", session->id);
    msg->setInt32("reason", kWhatDatagram);
    msg->setBuffer("data", data);
    msg->setString("fromAddr", address);
    msg->setInt32("fromPort", ntohs(from.sin_port));
    msg->post();
  }
}

namespace testing {

std::vector<NetworkSessionRecord> NetworkSessionControl::sessions() {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  return c.records;
}

bool NetworkSessionControl::session(int32_t sessionID, NetworkSessionRecord* record) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  const NetworkSessionRecord* r = findRecord(c, sessionID);
  if (r == nullptr) return false;
  if (record != nullptr) *record = *r;
  return true;
}

bool NetworkSessionControl::waitForSent(int32_t sessionID, size_t count, nsecs_t timeoutNs) {
  Controls& c = controls();
  std::unique_lock<std::mutex> l(c.lock);
  return c.changed.wait_for(l, std::chrono::nanoseconds(timeoutNs), [&] {
    const NetworkSessionRecord* r = findRecord(c, sessionID);
    return r != nullptr && r->sent.size() >= count;
  });
}

void NetworkSessionControl::failNextCreate(status_t status) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.nextCreate = status;
}

void NetworkSessionControl::failSends(status_t status) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.sends = status;
}

bool NetworkSessionControl::injectFields(int32_t sessionID,
                                         const std::function<void(const sp<AMessage>&)>& fill) {
  auto withID = [sessionID, fill](const sp<AMessage>& msg) {
    msg->setInt32("sessionID", sessionID);
    fill(msg);
  };
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  for (ANetworkSession* service : c.services) {
    if (NetworkSessionAccess::inject(service, sessionID, withID)) return true;
  }
  return false;
}

bool NetworkSessionControl::injectDatagram(int32_t sessionID, const std::vector<uint8_t>& bytes,
                                           const std::string& fromAddr, int32_t fromPort) {
  return injectFields(sessionID, [bytes, fromAddr, fromPort](const sp<AMessage>& msg) {
    sp<ABuffer> data = new ABuffer(bytes.size());
    if (!bytes.empty()) memcpy(data->data(), bytes.data(), bytes.size());
    msg->setInt32("reason", ANetworkSession::kWhatDatagram);
    msg->setBuffer("data", data);
    msg->setString("fromAddr", fromAddr.c_str());
    msg->setInt32("fromPort", fromPort);
  });
}

bool NetworkSessionControl::injectError(int32_t sessionID, int32_t err, int32_t send,
                                        const std::string& detail) {
  return injectFields(sessionID, [err, send, detail](const sp<AMessage>& msg) {
    msg->setInt32("reason", ANetworkSession::kWhatError);
    msg->setInt32("err", err);
    msg->setInt32("send", send);
    msg->setString("detail", detail.c_str());
  });
}

bool NetworkSessionControl::injectConnected(int32_t sessionID) {
  return injectReason(sessionID, ANetworkSession::kWhatConnected);
}

bool NetworkSessionControl::injectReason(int32_t sessionID, int32_t reason) {
  return injectFields(sessionID,
                      [reason](const sp<AMessage>& msg) { msg->setInt32("reason", reason); });
}

void NetworkSessionControl::reset() {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.records.clear();
  c.nextCreate = OK;
  c.sends = OK;
  c.changed.notify_all();
}

}  // namespace testing
}  // namespace android
