#define LOG_TAG "ALooper"

#include <looper/ALooper.h>

#include <time.h>

#include <atomic>
#include <utility>

#include <looper/AHandler.h>
#include <looper/AMessage.h>

namespace android {

namespace {
// Handler ids are unique in the process, so a stale id never names the
// registration of another handler.
std::atomic<ALooper::handler_id> gNextHandlerID{1};

constexpr int64_t kMaxWaitUs = 3600LL * 1000000LL;
}  // namespace

// One thread per start. It reaches the looper through a plain pointer while it
// waits, so an idle thread keeps no looper alive, and through a strong
// reference while it delivers, so the looper cannot die under a handler.
class ALooper::LooperThread : public Thread {
 public:
  explicit LooperThread(ALooper* looper) : mLooper(looper), mWeakLooper(looper) {}

 private:
  bool threadLoop() override {
    Event event;
    // The plain pointer is safe here: a looper destroyed on another thread
    // waits for this thread to end before its memory goes, and one destroyed
    // on this thread has asked this thread to exit before the next round.
    if (!mLooper->waitForEvent(this, &event)) return false;
    sp<ALooper> looper = mWeakLooper.promote();
    if (looper == nullptr) {
      // Its destructor is running on another thread and will stop us.
      return false;
    }
    looper->deliver(this, event);
    // The message goes before the looper, so a message field that owns the
    // looper releases it while this thread still holds it.
    event.message.clear();
    bool serving = looper->serves(this);
    // This may destroy the looper, here on its own thread; its stop then asks
    // this thread to exit, and nothing below touches it.
    looper.clear();
    return serving;
  }

  ALooper* const mLooper;
  const wp<ALooper> mWeakLooper;
};

ALooper::ALooper() : mRunning(false) {}

ALooper::~ALooper() {
  stop();

  // The handlers outlive the looper: make them unregistered again.
  std::map<handler_id, wp<AHandler>> handlers;
  {
    Mutex::Autolock l(mLock);
    handlers.swap(mHandlers);
  }
  for (const auto& entry : handlers) {
    sp<AHandler> handler = entry.second.promote();
    if (handler != nullptr) handler->clearRegistration(entry.first);
  }
}

void ALooper::setName(const char* name) {
  Mutex::Autolock l(mLock);
  mName.setTo(name);
}

int64_t ALooper::GetNowUs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000LL + ts.tv_nsec / 1000;
}

ALooper::handler_id ALooper::registerHandler(const sp<AHandler>& handler) {
  if (handler == nullptr) return BAD_VALUE;
  handler_id id = gNextHandlerID.fetch_add(1, std::memory_order_relaxed);
  if (!handler->setRegistration(id, this)) return INVALID_OPERATION;
  Mutex::Autolock l(mLock);
  mHandlers[id] = handler;
  return id;
}

void ALooper::unregisterHandler(handler_id handlerID) {
  wp<AHandler> weak;
  {
    Mutex::Autolock l(mLock);
    auto it = mHandlers.find(handlerID);
    if (it == mHandlers.end()) return;
    weak = it->second;
    mHandlers.erase(it);
  }
  sp<AHandler> handler = weak.promote();
  if (handler != nullptr) handler->clearRegistration(handlerID);
}

status_t ALooper::start(bool runOnCallingThread, bool, int32_t priority) {
  if (runOnCallingThread) return INVALID_OPERATION;
  sp<LooperThread> previous;
  Mutex::Autolock l(mLock);
  if (mRunning) return INVALID_OPERATION;
  // A thread of an earlier start may still be finishing its last message; it
  // ends by itself.
  previous = std::move(mThread);
  mThread = new LooperThread(this);
  mRunning = true;
  status_t err = mThread->run(mName.c_str(), priority);
  if (err != OK) {
    mRunning = false;
    mThread.clear();
  }
  return err;
}

status_t ALooper::stop() {
  sp<LooperThread> thread;
  std::multimap<int64_t, Event> dropped;
  List<sp<AReplyToken>> waiting;
  {
    Mutex::Autolock l(mLock);
    thread = mThread;
    mRunning = false;
    dropped.swap(mEvents);
    waiting.swap(mReplyTokens);
    mQueueChanged.broadcast();
  }
  for (const sp<AReplyToken>& token : waiting) token->cancel();
  // Released outside the lock: their fields may run any destructor.
  waiting.clear();
  dropped.clear();
  if (thread != nullptr) {
    thread->requestExit();
    // WOULD_BLOCK on the looper's own thread, which ends after the handler
    // it is in returns.
    thread->requestExitAndWait();
  }
  return OK;
}

status_t ALooper::post(const sp<AMessage>& msg, handler_id target, int64_t delayUs,
                       const sp<AReplyToken>& replyToken) {
  int64_t nowUs = GetNowUs();
  if (delayUs < 0) delayUs = 0;
  // A delay too long to add is as good as forever.
  int64_t whenUs = delayUs > INT64_MAX - nowUs ? INT64_MAX : nowUs + delayUs;
  Mutex::Autolock l(mLock);
  if (mHandlers.count(target) == 0) return NAME_NOT_FOUND;
  Event event;
  event.message = msg;
  event.target = target;
  // upper_bound: after every event due at the same time.
  mEvents.emplace_hint(mEvents.upper_bound(whenUs), whenUs, std::move(event));
  if (replyToken != nullptr) mReplyTokens.push_back(replyToken);
  mQueueChanged.signal();
  return OK;
}

void ALooper::forgetReplyToken(const sp<AReplyToken>& replyToken) {
  Mutex::Autolock l(mLock);
  for (auto it = mReplyTokens.begin(); it != mReplyTokens.end(); ++it) {
    if (*it == replyToken) {
      // The caller still holds the token, so this releases nothing.
      mReplyTokens.erase(it);
      break;
    }
  }
}

bool ALooper::serves(LooperThread* thread) {
  Mutex::Autolock l(mLock);
  return mRunning && mThread.get() == thread;
}

bool ALooper::waitForEvent(LooperThread* thread, Event* event) {
  Mutex::Autolock l(mLock);
  for (;;) {
    if (!mRunning || mThread.get() != thread) return false;
    if (mEvents.empty()) {
      mQueueChanged.wait(mLock);
      continue;
    }
    auto first = mEvents.begin();
    int64_t nowUs = GetNowUs();
    if (first->first > nowUs) {
      // Long waits are cut into hours, so the nanoseconds cannot overflow;
      // the loop waits again.
      int64_t waitUs = first->first - nowUs;
      if (waitUs > kMaxWaitUs) waitUs = kMaxWaitUs;
      mQueueChanged.waitRelative(mLock, waitUs * 1000);
      continue;
    }
    *event = std::move(first->second);
    mEvents.erase(first);
    return true;
  }
}

void ALooper::deliver(LooperThread* thread, const Event& event) {
  sp<AHandler> handler;
  {
    Mutex::Autolock l(mLock);
    // A stop that came after the message was taken drops it too.
    if (!mRunning || mThread.get() != thread) return;
    auto it = mHandlers.find(event.target);
    if (it != mHandlers.end()) {
      handler = it->second.promote();
      // A dead handler's entry is of no more use.
      if (handler == nullptr) mHandlers.erase(it);
    }
  }
  if (handler == nullptr) {
    // Nobody will answer a dropped message: end its sender's wait now
    // instead of at the next stop.
    sp<AReplyToken> token;
    if (event.message->senderAwaitsResponse(&token)) token->cancel();
    return;
  }
  handler->deliverMessage(event.message);
}

}  // namespace android
