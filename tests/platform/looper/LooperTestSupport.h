#ifndef QAST_TESTS_PLATFORM_LOOPER_LOOPERTESTSUPPORT_H
#define QAST_TESTS_PLATFORM_LOOPER_LOOPERTESTSUPPORT_H

#include <pthread.h>
#include <stdint.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <looper/AHandler.h>
#include <looper/ALooper.h>
#include <looper/AMessage.h>
#include <utils/RefBase.h>

namespace android {
namespace looper_test {

enum : uint32_t {
  kWhatRecord = 1,
  // Handled only after the test opens the handler's gate, so the looper is
  // busy while the test queues more messages behind it.
  kWhatBlock = 2,
};

// A number for the calling thread that no other thread gets, unlike a
// pthread_t, which a new thread may reuse.
uint64_t threadSerial();

// Whether a thread of this process carries the name, as the OS reports it.
bool threadExists(const std::string& name);

struct Received {
  uint32_t what;
  int32_t seq;
  int64_t atUs;  // ALooper::GetNowUs() on arrival
  uint64_t thread;  // unique per thread of the process, never reused
  std::string threadName;
};

// Records what it receives, after running the test's own action, if any.
class RecordingHandler : public AHandler {
 public:
  // Runs on the looper thread before the message is recorded.
  std::function<void(const sp<AMessage>&)> action;

  std::vector<Received> received() const {
    std::lock_guard<std::mutex> l(mLock);
    return mReceived;
  }
  size_t count() const {
    std::lock_guard<std::mutex> l(mLock);
    return mReceived.size();
  }
  bool waitForCount(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> l(mLock);
    return mChanged.wait_for(l, timeout, [&] { return mReceived.size() >= n; });
  }
  bool waitUntilBlocked(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> l(mLock);
    return mChanged.wait_for(l, timeout, [&] { return mBlocked; });
  }
  void openGate() {
    std::lock_guard<std::mutex> l(mLock);
    mGateOpen = true;
    mChanged.notify_all();
  }

 protected:
  void onMessageReceived(const sp<AMessage>& msg) override {
    if (msg->what() == kWhatBlock) {
      std::unique_lock<std::mutex> l(mLock);
      mBlocked = true;
      mChanged.notify_all();
      mChanged.wait(l, [&] { return mGateOpen; });
    }
    if (action) action(msg);
    Received r;
    r.what = msg->what();
    r.seq = -1;
    msg->findInt32("seq", &r.seq);
    r.atUs = ALooper::GetNowUs();
    r.thread = threadSerial();
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    r.threadName = name;
    std::lock_guard<std::mutex> l(mLock);
    mReceived.push_back(r);
    mChanged.notify_all();
  }

 private:
  mutable std::mutex mLock;
  std::condition_variable mChanged;
  std::vector<Received> mReceived;
  bool mBlocked = false;
  bool mGateOpen = false;
};

// Tells the test when a field or holder lets go of it.
class Tracked : public RefBase {
 public:
  explicit Tracked(std::atomic<bool>* destroyed) : mDestroyed(destroyed) {}
  ~Tracked() override { *mDestroyed = true; }

 private:
  std::atomic<bool>* mDestroyed;
};

// Polls until the condition holds or the time runs out.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}


// Posts kWhatBlock to the handler and waits until its looper thread is busy
// with it, so that later posts stay queued until the gate opens.
inline bool occupyLooper(const sp<RecordingHandler>& handler) {
  sp<AMessage> block = new AMessage(kWhatBlock, handler);
  return block->post() == OK && handler->waitUntilBlocked();
}

// Calls postAndAwaitResponse on a thread of its own, and returns once the
// looper has queued the message.
class AwaitingSender {
 public:
  static constexpr status_t kWaiting = 1;

  explicit AwaitingSender(const sp<AMessage>& msg);
  ~AwaitingSender() { join(); }
  AwaitingSender(const AwaitingSender&) = delete;
  AwaitingSender& operator=(const AwaitingSender&) = delete;

  // kWaiting until postAndAwaitResponse returned.
  status_t result() const { return mResult; }
  bool waitForResult(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    return eventually([this] { return mResult != kWaiting; }, timeout);
  }
  void join() {
    if (mThread.joinable()) mThread.join();
  }

 private:
  sp<AMessage> mMessage;
  std::atomic<status_t> mResult{kWaiting};
  std::thread mThread;
};

inline sp<AMessage> recordMessage(const sp<AHandler>& handler, int32_t seq) {
  sp<AMessage> msg = new AMessage(kWhatRecord, handler);
  msg->setInt32("seq", seq);
  return msg;
}

}  // namespace looper_test
}  // namespace android

#endif
