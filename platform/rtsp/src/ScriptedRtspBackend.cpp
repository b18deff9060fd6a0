/*
 * Provides an RTSP backend without a network, whose results, delays and callbacks are set by a
 * test script. Each backend records the calls made to it and has a thread that takes items from a
 * queue in due-time order and calls the listener. The script object injects callbacks into the
 * newest living backend, can hold init or stop at a latch, and answers questions about what has
 * happened so far. One mutex and one condition variable of the script serve its backends, their
 * threads and the waiting tests. Listener calls run with that mutex released.
 */
#include <rtsp/testing/ScriptedRtspBackend.h>

#include <pthread.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <set>
#include <thread>
#include <utility>

#include <utils/testing/TestState.h>

namespace norla {
namespace qast {
namespace testing {

using android::BAD_VALUE;
using android::OK;
using android::sp;
using android::status_t;
using android::wp;
using android::testing::nextEventSequence;

namespace {

// Fill byte written over records once their callback has returned.
constexpr uint8_t kScribble = 0xA5;

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Every living script, so that the reset between tests can open their latches.
struct Registry {
  // Taken before a script's own lock in releaseAll; code that holds a script's lock must not take
  // this one.
  std::mutex lock;
  // Plain pointers that own nothing: the constructor enters a script and the destructor removes
  // it.
  std::set<ScriptedRtspBackend*> scripts;
};

Registry& registry() {
  // Never freed, so scripts destroyed late at process exit can still remove themselves.
  static Registry* r = new Registry;
  return *r;
}

// A test that ends with a latch closed would otherwise leave a thread blocked in init or stop.
const android::testing::TestStateResetRegistration gReset(&ScriptedRtspBackend::releaseAll);

// Leaves nothing of the record that a listener could still mistake for data.
void scribble(QastRtspSinkInfo* info) {
  info->sinkIp.setTo(std::string(info->sinkIp.length(), char(kScribble)).c_str());
  uint32_t word;
  // Gives 0xA5A5A5A5 for the 32-bit fields; cut to 16 bits below it is 0xA5A5.
  memset(&word, kScribble, sizeof(word));
  info->sinkRtpPort = info->localRtcpPort = info->sinkRtcpPort = word;
  info->rtcpPortRule = info->audioMode = info->fpsNum = info->fpsDen = word;
  info->edidLength = info->lpcmSampleRate = info->width = info->height = uint16_t(word);
  info->markUnitEnd = kScribble;
  memset(info->reserved, kScribble, sizeof(info->reserved));
  info->edid = nullptr;
}

}  // namespace

// One queued listener call.
struct ScriptedRtspBackend::Item {
  explicit Item(RtspCallback c) : callback(c) {}

  RtspCallback callback;
  int64_t dueNs = 0;
  // Its edid pointer stays null in the queue; dispatch points a copy at the bytes kept below.
  QastRtspSinkInfo info;
  std::vector<uint8_t> edid;
  QastUibcCaps caps;
  int32_t code = 0;
};

// What a backend shares with its callback thread, guarded by the script's
// lock. The thread holds it, so it outlives a backend that left the thread
// to end by itself.
struct ScriptedRtspBackend::BackendState {
  // Number of the backend within its script, counted from 1; the call and callback records carry
  // it as instance.
  size_t index = 0;
  wp<IQastSourceRtspListener> listener;
  bool hasListener = false;  // a successful init gave one
  std::deque<Item> queue;  // by due time
  bool inCallback = false;
  bool stopped = false;
  bool exiting = false;
  alignas(uint32_t) uint32_t sessionId = 0;

  // Items left in a stopped or exiting backend will not be delivered, so they do not count as
  // work; a callback still running does.
  bool idle() const { return (queue.empty() || stopped || exiting) && !inCallback; }

  // Keeps the queue in due-time order, first in first out at equal times.
  void insert(Item item) {
    auto at = std::upper_bound(queue.begin(), queue.end(), item.dueNs,
                               [](int64_t due, const Item& i) { return due < i.dueNs; });
    queue.insert(at, std::move(item));
  }
};

class ScriptedRtspBackend::Backend : public QastRtspBackend {
 public:
  Backend(const sp<ScriptedRtspBackend>& script, const std::shared_ptr<BackendState>& state)
      : mScript(script), mState(state) {
    // The thread owns a reference to script and state and none to the backend, so both remain
    // until the thread has ended.
    sp<ScriptedRtspBackend> s = script;
    std::shared_ptr<BackendState> st = state;
    mThread = std::thread([s, st] { run(s, st); });
    // Named here as well as by itself: a new thread inherits the creator's
    // name, and tests count threads by name right after the backend exists.
    pthread_setname_np(mThread.native_handle(), "rtsp_callback");
  }

  status_t init(const android::String8& address,
                const sp<IQastSourceRtspListener>& listener) override {
    std::unique_lock<std::mutex> l(mScript->mLock);
    // Recorded before the latch is waited for, so a test can see that init was entered while it is
    // held there.
    size_t at = enter(RtspCall::kInit);
    mScript->mCalls[at].address = address.c_str();
    // Kept as a bare address for comparison; it holds no reference to the listener.
    mScript->mCalls[at].listener = listener.get();
    mScript->mChanged.wait(l, [&] { return !mScript->mInitLatchClosed; });
    // Read after the latch opens, so a result set while the call was blocked still applies.
    status_t result = resultOf(RtspCall::kInit);
    // A failed init leaves the backend without a listener, and the script's attempts to queue
    // callbacks return false.
    if (result == OK) {
      mState->listener = listener;
      mState->hasListener = listener != nullptr;
    }
    return leave(at, result);
  }

  status_t start() override { return simpleCall(RtspCall::kStart); }

  status_t stop() override {
    // Declared before the lock, so the dropped items are destroyed after it is released.
    std::deque<Item> dropped;
    std::unique_lock<std::mutex> l(mScript->mLock);
    size_t at = enter(RtspCall::kStop);
    mScript->mChanged.wait(l, [&] { return !mScript->mStopLatchClosed; });
    // Set after the latch opens: while stop is held there, the thread keeps delivering callbacks.
    mState->stopped = true;
    dropped.swap(mState->queue);
    return leave(at, resultOf(RtspCall::kStop));
  }

  status_t requestPause() override {
    std::lock_guard<std::mutex> l(mScript->mLock);
    size_t at = enter(RtspCall::kRequestPause);
    status_t result = resultOf(RtspCall::kRequestPause);
    // In automatic mode a successful request is answered by the matching callback; otherwise the
    // test must send it itself.
    if (result == OK && mScript->mAutomatic) later(RtspCallback::kPause, kAutomaticDelayUs);
    return leave(at, result);
  }

  status_t requestPlay() override {
    std::lock_guard<std::mutex> l(mScript->mLock);
    size_t at = enter(RtspCall::kRequestPlay);
    status_t result = resultOf(RtspCall::kRequestPlay);
    if (result == OK && mScript->mAutomatic) later(RtspCallback::kPlay, kAutomaticDelayUs);
    return leave(at, result);
  }

  status_t requestTeardown() override {
    std::lock_guard<std::mutex> l(mScript->mLock);
    size_t at = enter(RtspCall::kRequestTeardown);
    status_t result = resultOf(RtspCall::kRequestTeardown);
    // Depends on its own switch, not on automatic mode. Even with no delay the answer goes through
    // the queue and arrives on the callback thread.
    if (result == OK && mScript->mTeardownReported) later(RtspCallback::kTeardown, 0);
    return leave(at, result);
  }

  status_t getSessionId(char** sessionId) override {
    std::lock_guard<std::mutex> l(mScript->mLock);
    size_t at = enter(RtspCall::kGetSessionId);
    // A null argument fails before the scripted result is looked up, and the call is still
    // recorded.
    if (sessionId == nullptr) return leave(at, BAD_VALUE);
    status_t result = resultOf(RtspCall::kGetSessionId);
    // Copied into the backend's state so that the pointer handed out stays valid however the
    // script's value changes later.
    mState->sessionId = mScript->mSessionId;
    *sessionId = mScript->mNullSessionId ? nullptr : reinterpret_cast<char*>(&mState->sessionId);
    return leave(at, result);
  }

  VideoFormat renegotiateFormat(VideoFormat format) override {
    std::lock_guard<std::mutex> l(mScript->mLock);
    size_t at = enter(RtspCall::kRenegotiateFormat);
    mScript->mCalls[at].format = format;
    leave(at, OK);
    return format;
  }

  sp<IFormatChangeListener> selectCodec(VideoFormat format) override {
    std::lock_guard<std::mutex> l(mScript->mLock);
    size_t at = enter(RtspCall::kSelectCodec);
    mScript->mCalls[at].format = format;
    leave(at, OK);
    if (mScript->mNullFormatChangeListener) return nullptr;
    sp<ScriptedFormatChangeListener> listener =
        new ScriptedFormatChangeListener(mScript->codecFor(format));
    // Held strongly so that a test can inspect the listener after the caller has let go of it.
    mScript->mFormatChangeListeners.push_back(listener);
    return listener;
  }

 protected:
  ~Backend() override {
    bool busy;
    {
      std::lock_guard<std::mutex> l(mScript->mLock);
      mState->exiting = true;
      busy = mState->inCallback;
      // The thread may be asleep on an empty queue; without this wake the join below would not
      // end.
      mScript->mChanged.notify_all();
    }
    // A callback in progress may wait for the very thread that drops this
    // backend (an enable of the back channel waits for the session's looper),
    // so the thread is left to end by itself once it returns.
    if (busy || mThread.get_id() == std::this_thread::get_id()) {
      mThread.detach();
    } else {
      mThread.join();
    }
  }

 private:
  // Called with the script's lock held.
  size_t enter(RtspCall call) {
    // Opens a call record and returns its index. An index is used because other calls may grow the
    // vector, and so move the records, while this one waits at a latch.
    RtspCallRecord record;
    record.sequence = nextEventSequence();
    record.call = call;
    record.instance = mState->index;
    mScript->mCalls.push_back(record);
    mScript->mChanged.notify_all();
    return mScript->mCalls.size() - 1;
  }

  // Completes the record opened by enter; the lock must be held here too.
  status_t leave(size_t at, status_t result) {
    mScript->mCalls[at].returned = true;
    mScript->mCalls[at].result = result;
    mScript->mChanged.notify_all();
    return result;
  }

  status_t resultOf(RtspCall call) const {
    auto it = mScript->mResults.find(call);
    // Calls without a scripted result succeed.
    return it == mScript->mResults.end() ? OK : it->second;
  }

  // Queues an answer delayUs from now; on a stopped or exiting backend it does nothing. The lock
  // must be held.
  void later(RtspCallback callback, int64_t delayUs) {
    if (mState->stopped || mState->exiting) return;
    Item item(callback);
    item.dueNs = nowNs() + delayUs * 1000;
    mState->insert(std::move(item));
    // The thread may be sleeping until a later item is due and has to look at the front of the
    // queue again.
    mScript->mChanged.notify_all();
  }

  status_t simpleCall(RtspCall call) {
    std::lock_guard<std::mutex> l(mScript->mLock);
    size_t at = enter(call);
    return leave(at, resultOf(call));
  }

  // Runs without the lock. Records go to the listener as temporary heap copies, overwritten after
  // the call, so a listener that keeps a pointer or reassembles data later is likely to show up in
  // a test.
  static void dispatch(const sp<IQastSourceRtspListener>& listener, Item* item) {
    switch (item->callback) {
      case RtspCallback::kSetup: {
        // The record and its EDID live only for the call, as the library's
        // own would.
        std::unique_ptr<QastRtspSinkInfo> info(new QastRtspSinkInfo(item->info));
        uint8_t* edid = nullptr;
        if (!item->edid.empty()) {
          edid = new uint8_t[item->edid.size()];
          memcpy(edid, item->edid.data(), item->edid.size());
          info->edid = edid;
        }
        listener->onRtspSetup(*info);
        // Overwritten before it is freed, and the length is taken from the item, which the
        // listener cannot alter.
        if (edid != nullptr) memset(edid, kScribble, item->edid.size());
        delete[] edid;
        scribble(info.get());
        break;
      }
      case RtspCallback::kPlay: listener->onRtspPlay(); break;
      case RtspCallback::kPause: listener->onRtspPause(); break;
      case RtspCallback::kEnableUibc: {
        std::unique_ptr<QastUibcCaps> caps(new QastUibcCaps(item->caps));
        listener->onRtspEnableUibc(*caps);
        memset(caps->data, kScribble, sizeof(caps->data));
        break;
      }
      case RtspCallback::kDisableUibc: listener->onRtspDisableUibc(); break;
      case RtspCallback::kTeardown: listener->onRtspTeardown(); break;
      case RtspCallback::kError: listener->onRtspError(QastRtspError(item->code)); break;
      case RtspCallback::kIdr: listener->onRtspIdrRequest(); break;
    }
  }

  // The callback thread's loop. It makes one listener call per pass and checks for stop or
  // destruction before the next.
  static void run(const sp<ScriptedRtspBackend>& script,
                  const std::shared_ptr<BackendState>& state) {
    pthread_setname_np(pthread_self(), "rtsp_callback");
    std::unique_lock<std::mutex> l(script->mLock);
    for (;;) {
      if (state->exiting || state->stopped) break;
      if (state->queue.empty()) {
        // The condition variable is notified for many reasons, so a wake proves nothing and the
        // loop tests everything again.
        script->mChanged.wait(l);
        continue;
      }
      int64_t due = state->queue.front().dueNs;
      if (due > nowNs()) {
        // Wakes early on a notification, since an item with an earlier due time may have been put
        // in front.
        script->mChanged.wait_for(l, std::chrono::nanoseconds(due - nowNs()));
        continue;
      }
      Item item = std::move(state->queue.front());
      state->queue.pop_front();
      // If the listener is gone, the callback is recorded with delivered false and nobody is
      // called.
      sp<IQastSourceRtspListener> listener = state->listener.promote();
      RtspCallbackRecord record;
      record.sequence = nextEventSequence();
      record.callback = item.callback;
      record.instance = state->index;
      record.delivered = listener != nullptr;
      record.beginNs = nowNs();
      // Recorded before the call, so a callback that is still blocked is already visible to
      // callbacks and callbackCount.
      script->mCallbacks.push_back(record);
      // Kept as an index because the vector may be reallocated while the lock is released.
      size_t at = script->mCallbacks.size() - 1;
      state->inCallback = true;
      script->mChanged.notify_all();
      // Released so that the listener, or a thread it waits for, can call the backend without
      // deadlock.
      l.unlock();
      if (listener != nullptr) dispatch(listener, &item);
      // Dropped outside the lock, since the last release may run a destructor that destroys this
      // very backend and takes the lock.
      listener.clear();
      l.lock();
      script->mCallbacks[at].endNs = nowNs();
      // A sequence other than 0 marks the callback as returned; waitForCallback relies on this.
      script->mCallbacks[at].returnSequence = nextEventSequence();
      state->inCallback = false;
      script->mChanged.notify_all();
    }
  }

  const sp<ScriptedRtspBackend> mScript;
  const std::shared_ptr<BackendState> mState;
  std::thread mThread;
};

ScriptedFormatChangeListener::ScriptedFormatChangeListener(const SelectedCodec& codec)
    : mCodec(codec) {}

ScriptedFormatChangeListener::~ScriptedFormatChangeListener() = default;

// Hands out a copy of the codec and counts the query, so a test can tell how often it was read.
SelectedCodec ScriptedFormatChangeListener::getSelectedCodec() {
  std::lock_guard<std::mutex> l(mLock);
  ++mGetCount;
  return mCodec;
}

void ScriptedFormatChangeListener::onFirstInputFrame(int64_t ptsUs) {
  std::lock_guard<std::mutex> l(mLock);
  // Keeps the timestamp of every call, so a repeated first frame shows up as a second entry.
  mFirstInputFrames.push_back(ptsUs);
}

void ScriptedFormatChangeListener::onFirstAccessUnit() {
  std::lock_guard<std::mutex> l(mLock);
  ++mFirstAccessUnitCount;
}

size_t ScriptedFormatChangeListener::getSelectedCodecCount() const {
  std::lock_guard<std::mutex> l(mLock);
  return mGetCount;
}

std::vector<int64_t> ScriptedFormatChangeListener::firstInputFrames() const {
  std::lock_guard<std::mutex> l(mLock);
  return mFirstInputFrames;
}

size_t ScriptedFormatChangeListener::firstAccessUnitCount() const {
  std::lock_guard<std::mutex> l(mLock);
  return mFirstAccessUnitCount;
}

ScriptedRtspBackend::ScriptedRtspBackend() {
  Registry& r = registry();
  std::lock_guard<std::mutex> l(r.lock);
  r.scripts.insert(this);
}

ScriptedRtspBackend::~ScriptedRtspBackend() {
  Registry& r = registry();
  std::lock_guard<std::mutex> l(r.lock);
  r.scripts.erase(this);
}

// Opens both latches of every living script. Holding the registry lock keeps a script's destructor
// from completing while its pointer is in use here.
void ScriptedRtspBackend::releaseAll() {
  Registry& r = registry();
  std::lock_guard<std::mutex> rl(r.lock);
  for (ScriptedRtspBackend* script : r.scripts) {
    std::lock_guard<std::mutex> l(script->mLock);
    script->mInitLatchClosed = false;
    script->mStopLatchClosed = false;
    script->mChanged.notify_all();
  }
}

void ScriptedRtspBackend::install() {
  // The factory holds the script strongly, so it lives at least until another factory is installed
  // or the reset removes this one.
  sp<ScriptedRtspBackend> self(this);
  setRtspBackendFactory([self] { return self->newBackend(); });
}

sp<QastRtspBackend> ScriptedRtspBackend::newBackend() {
  auto state = std::make_shared<BackendState>();
  {
    std::lock_guard<std::mutex> l(mLock);
    // Incremented first, so the first backend gets 1 and 0 can mean that there was none.
    state->index = ++mBackendCount;
    // Drops entries whose backend and thread are both gone; the list itself holds weak references.
    mBackends.erase(std::remove_if(mBackends.begin(), mBackends.end(),
                                   [](const std::weak_ptr<BackendState>& b) { return b.expired(); }),
                    mBackends.end());
    mBackends.push_back(state);
  }
  // The backend takes a strong reference to this script, so the script must itself be managed by
  // sp.
  return new Backend(this, state);
}

SelectedCodec defaultSelectedCodec(VideoFormat format) {
  SelectedCodec codec;
  codec.width = format.width;
  codec.height = format.height;
  codec.fpsNum = format.fpsNum;
  codec.fpsDen = format.fpsDen;
  // Falls back to 60 frames per second only if both parts of the rate are zero; a rate of 0/1 is
  // passed through.
  if (format.fpsNum == 0 && format.fpsDen == 0) {
    codec.fpsNum = 60;
    codec.fpsDen = 1;
  }
  // In the coding of SelectedCodec this is constrained baseline, and 16 below is level 4.2.
  codec.profile = 1;
  codec.level = 16;
  // Slices of one macroblock up to the whole picture.
  uint32_t macroblocks = ((uint32_t(format.width) + 15) / 16) * ((uint32_t(format.height) + 15) / 16);
  codec.minSliceMbs = 1;
  // Both dimensions round up to whole macroblocks: 1920x1080 gives 120 * 68 = 8160. The cap at
  // 65535 prevents wrapping in the 16-bit field.
  codec.maxSliceMbs = uint16_t(std::min<uint32_t>(macroblocks, 0xFFFF));
  codec.maxSlices = 4;
  codec.frameDropSupported = 1;
  return codec;
}

SelectedCodec ScriptedRtspBackend::codecFor(VideoFormat format) const {
  // An override wins over everything else, including the zero rate. Called with the lock held.
  if (mHasCodecOverride) return mCodecOverride;
  SelectedCodec codec = defaultSelectedCodec(format);
  if (mZeroCodecRate) codec.fpsNum = codec.fpsDen = 0;
  return codec;
}

// Holds for later calls of this kind on all of the script's backends until it is replaced.
void ScriptedRtspBackend::setResult(RtspCall call, status_t result) {
  std::lock_guard<std::mutex> l(mLock);
  mResults[call] = result;
}

// Only init and stop have latches; other values change nothing. Closing wakes nobody, as it can
// release no waiter.
void ScriptedRtspBackend::closeLatch(RtspCall call) {
  std::lock_guard<std::mutex> l(mLock);
  if (call == RtspCall::kInit) mInitLatchClosed = true;
  if (call == RtspCall::kStop) mStopLatchClosed = true;
}

void ScriptedRtspBackend::openLatch(RtspCall call) {
  std::lock_guard<std::mutex> l(mLock);
  if (call == RtspCall::kInit) mInitLatchClosed = false;
  if (call == RtspCall::kStop) mStopLatchClosed = false;
  // Without this, a call already waiting at the latch would not notice that it is open.
  mChanged.notify_all();
}

void ScriptedRtspBackend::setTeardownReported(bool reported) {
  std::lock_guard<std::mutex> l(mLock);
  mTeardownReported = reported;
}

void ScriptedRtspBackend::setAutomatic(bool automatic) {
  std::lock_guard<std::mutex> l(mLock);
  mAutomatic = automatic;
}

void ScriptedRtspBackend::setSessionId(uint32_t id) {
  std::lock_guard<std::mutex> l(mLock);
  mSessionId = id;
}

void ScriptedRtspBackend::setNullSessionId(bool null) {
  std::lock_guard<std::mutex> l(mLock);
  mNullSessionId = null;
}

void ScriptedRtspBackend::setSelectedCodec(const SelectedCodec& codec) {
  std::lock_guard<std::mutex> l(mLock);
  mHasCodecOverride = true;
  mCodecOverride = codec;
}

void ScriptedRtspBackend::clearSelectedCodec() {
  std::lock_guard<std::mutex> l(mLock);
  // The stored codec stays but is ignored; codecFor goes back to deriving one from the format.
  mHasCodecOverride = false;
}

void ScriptedRtspBackend::setZeroCodecRate(bool zero) {
  std::lock_guard<std::mutex> l(mLock);
  mZeroCodecRate = zero;
}

void ScriptedRtspBackend::setNullFormatChangeListener(bool null) {
  std::lock_guard<std::mutex> l(mLock);
  mNullFormatChangeListener = null;
}

// Gives the item to the newest backend that is not being destroyed, and returns false if it cannot
// be queued.
bool ScriptedRtspBackend::queue(Item item) {
  std::lock_guard<std::mutex> l(mLock);
  for (auto it = mBackends.rbegin(); it != mBackends.rend(); ++it) {
    std::shared_ptr<BackendState> state = it->lock();
    if (state == nullptr || state->exiting) continue;
    // An older backend is not tried instead: if the newest is stopped, the result is false even
    // while an earlier one still runs.
    if (state->stopped || !state->hasListener) return false;
    // Due at once, but behind items already due at or before this time.
    item.dueNs = nowNs();
    state->insert(std::move(item));
    mChanged.notify_all();
    return true;
  }
  return false;
}

bool ScriptedRtspBackend::setup(const QastRtspSinkInfo& info) {
  Item item(RtspCallback::kSetup);
  item.info = info;
  // The bytes are copied, so the caller may free its EDID as soon as this returns.
  if (info.edid != nullptr) item.edid.assign(info.edid, info.edid + info.edidLength);
  // Cleared so that the queued record does not carry a pointer into the caller's memory.
  item.info.edid = nullptr;
  return queue(std::move(item));
}

bool ScriptedRtspBackend::play() { return queue(Item(RtspCallback::kPlay)); }

bool ScriptedRtspBackend::pause() { return queue(Item(RtspCallback::kPause)); }

bool ScriptedRtspBackend::enableUibc(const QastUibcCaps& caps) {
  Item item(RtspCallback::kEnableUibc);
  item.caps = caps;
  return queue(std::move(item));
}

bool ScriptedRtspBackend::disableUibc() { return queue(Item(RtspCallback::kDisableUibc)); }

bool ScriptedRtspBackend::teardown() { return queue(Item(RtspCallback::kTeardown)); }

bool ScriptedRtspBackend::error(int32_t code) {
  Item item(RtspCallback::kError);
  item.code = code;
  return queue(std::move(item));
}

bool ScriptedRtspBackend::idr() { return queue(Item(RtspCallback::kIdr)); }

// Waits until no backend has a deliverable item or a running callback; items due in the future
// count as work. False on timeout.
bool ScriptedRtspBackend::waitIdle(android::nsecs_t timeoutNs) const {
  std::unique_lock<std::mutex> l(mLock);
  return mChanged.wait_for(l, std::chrono::nanoseconds(timeoutNs), [&] {
    for (const std::weak_ptr<BackendState>& b : mBackends) {
      // A detached thread still holds its state, so its callback is waited for even after the
      // backend is gone.
      std::shared_ptr<BackendState> state = b.lock();
      if (state != nullptr && !state->idle()) return false;
    }
    return true;
  });
}

// Returns a copy, so the caller can go through it while further calls are being recorded.
std::vector<RtspCallRecord> ScriptedRtspBackend::calls() const {
  std::lock_guard<std::mutex> l(mLock);
  return mCalls;
}

std::vector<RtspCallRecord> ScriptedRtspBackend::calls(RtspCall call) const {
  std::vector<RtspCallRecord> result;
  std::lock_guard<std::mutex> l(mLock);
  for (const RtspCallRecord& r : mCalls) {
    if (r.call == call) result.push_back(r);
  }
  return result;
}

size_t ScriptedRtspBackend::count(RtspCall call) const {
  std::lock_guard<std::mutex> l(mLock);
  return size_t(std::count_if(mCalls.begin(), mCalls.end(),
                              [call](const RtspCallRecord& r) { return r.call == call; }));
}

// Waits for n calls in total since the script was made, not n new ones. Calls count once entered,
// so this also works for one held at a latch.
bool ScriptedRtspBackend::waitForCall(RtspCall call, size_t n, android::nsecs_t timeoutNs) const {
  std::unique_lock<std::mutex> l(mLock);
  return mChanged.wait_for(l, std::chrono::nanoseconds(timeoutNs), [&] {
    return size_t(std::count_if(mCalls.begin(), mCalls.end(), [call](const RtspCallRecord& r) {
             return r.call == call;
           })) >= n;
  });
}

std::vector<RtspCallbackRecord> ScriptedRtspBackend::callbacks() const {
  std::lock_guard<std::mutex> l(mLock);
  return mCallbacks;
}

// Includes callbacks that have begun but not returned, unlike waitForCallback.
size_t ScriptedRtspBackend::callbackCount(RtspCallback callback) const {
  std::lock_guard<std::mutex> l(mLock);
  return size_t(std::count_if(mCallbacks.begin(), mCallbacks.end(),
                              [callback](const RtspCallbackRecord& r) {
                                return r.callback == callback;
                              }));
}

bool ScriptedRtspBackend::waitForCallback(RtspCallback callback, size_t n,
                                          android::nsecs_t timeoutNs) const {
  std::unique_lock<std::mutex> l(mLock);
  return mChanged.wait_for(l, std::chrono::nanoseconds(timeoutNs), [&] {
    return size_t(std::count_if(mCallbacks.begin(), mCallbacks.end(),
                                [callback](const RtspCallbackRecord& r) {
                                  // A callback whose listener was gone also gets a return sequence
                                  // and so counts here.
                                  return r.callback == callback && r.returnSequence != 0;
                                })) >= n;
  });
}

// Number of backends ever made, not of those still living.
size_t ScriptedRtspBackend::backendCount() const {
  std::lock_guard<std::mutex> l(mLock);
  return mBackendCount;
}

// Tells whether stop was entered on the newest backend; it may still be waiting at its latch. A
// stop of an earlier backend does not count.
bool ScriptedRtspBackend::stopped() const {
  std::lock_guard<std::mutex> l(mLock);
  size_t newest = mBackendCount;
  return newest != 0 &&
         std::any_of(mCalls.begin(), mCalls.end(), [newest](const RtspCallRecord& r) {
           return r.call == RtspCall::kStop && r.instance == newest;
         });
}

std::vector<sp<ScriptedFormatChangeListener>> ScriptedRtspBackend::formatChangeListeners() const {
  std::lock_guard<std::mutex> l(mLock);
  return mFormatChangeListeners;
}

}  // namespace testing
}  // namespace qast
}  // namespace norla
