// Simulates an audio input: it generates PCM and hands it to the recorder's callback on a
// dedicated thread, either at the pace of the sample rate or when a test script asks. The
// recorder, that thread and the scripts meet in one shared AudioRecordState, guarded by its own
// lock. The first successful start creates the thread, whose loop serves queued requests first and
// otherwise makes chunks as they fall due. Process-wide Controls hold the scripted results and the
// newest recorder's state, which scripts pick up. The two locks are never held together, and the
// callback, delivery tap and stop hook run with neither held.
#define LOG_TAG "AudioRecord"

#include <audio/AudioRecord.h>

#include <math.h>
#include <pthread.h>
#include <stdio.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

#include <audio/testing/AudioRecordControl.h>
#include <utils/Check.h>
#include <utils/testing/BoundedLog.h>
#include <utils/testing/TestState.h>

namespace android {

namespace {

constexpr uint32_t kDefaultLatencyMs = 40;
// The shortest buffer the input delivers, in milliseconds.
constexpr uint32_t kMinBufferMs = 20;

// The settings take effect at different moments: initCheckResult, latencyMs and logLimit are
// copied while a recorder is constructed, startResult is read at each start of a recorder that
// passed initCheck, and the two minimum-frame fields at each getMinFrameCount.
struct Controls {
  std::mutex lock;
  std::vector<testing::AudioRecordArgs> created;
  std::shared_ptr<AudioRecordState> latest;
  size_t minFrameCount = 0;
  status_t minFrameCountResult = OK;
  status_t initCheckResult = OK;
  status_t startResult = OK;
  uint32_t latencyMs = kDefaultLatencyMs;
  size_t logLimit = 0;
};

// Created on first use and never freed, so it can be used during static initialization and by code
// still running at exit.
Controls& controls() {
  static Controls* c = new Controls;
  return *c;
}

const testing::TestStateResetRegistration gReset(&testing::AudioRecordControl::reset);

// Channels of a mask this input records, or 0.
uint32_t channelsOf(audio_channel_mask_t mask) {
  switch (mask) {
    case AUDIO_CHANNEL_IN_STEREO:
      return 2;
    case AUDIO_CHANNEL_IN_MONO:
      return 1;
    default:
      return 0;
  }
}

bool recordable(uint32_t sampleRate, audio_format_t format, audio_channel_mask_t mask) {
  return sampleRate > 0 && format == AUDIO_FORMAT_PCM_16_BIT && channelsOf(mask) != 0;
}

}  // namespace

// What the recorder, its callback thread and its scripts share.
struct AudioRecordState {
  // One unit of work for the callback thread: a buffer of data, or a bare event when data is
  // false, in which case bytes and lostFrames are ignored. done and result are guarded by the
  // state's lock; shared ownership lets a waiter read them after the queue has let go of the
  // request.
  struct Request {
    bool data = true;
    size_t bytes = 0;
    uint32_t lostFrames = 0;
    int event = AudioRecord::EVENT_MORE_DATA;
    bool done = false;
    status_t result = OK;
  };

  // An unsupported mask arrives as zero channels and is raised to 1, which keeps frameSize usable
  // as a divisor. A chunk of zero frames would be due again at once without end, so it too becomes
  // 1.
  AudioRecordState(AudioRecord::callback_t cbf, void* user, uint32_t sampleRate,
                   uint32_t channels, size_t chunkFrames)
      : callback(cbf),
        user(user),
        sampleRate(sampleRate),
        channels(channels == 0 ? 1 : channels),
        frameSize(size_t(this->channels) * 2),
        chunkFrames(chunkFrames == 0 ? 1 : chunkFrames) {}

  // Fixed before the thread exists.
  const AudioRecord::callback_t callback;
  void* const user;
  const uint32_t sampleRate;
  const uint32_t channels;
  const size_t frameSize;
  const size_t chunkFrames;

  mutable std::mutex lock;
  // One condition serves the callback thread and all waiting scripts, each with a different
  // predicate, so it must be signalled with notify_all; notify_one could wake the wrong waiter.
  mutable std::condition_variable changed;
  // Cleared when the recorder's destruction begins.
  bool alive = true;
  bool started = false;
  // Like the device, unless a test scripts the delivery.
  bool realTime = true;

  testing::AudioRecordScript::Content content = testing::AudioRecordScript::kRamp;
  double sineHz = 0;
  int16_t sineAmplitude = 0;
  std::shared_ptr<const std::vector<uint8_t>> file;
  // A file played once starts at this stream position; silence follows it.
  bool fileRepeats = true;
  uint64_t fileStart = 0;
  // Stream position of the next byte captured.
  uint64_t position = 0;
  // Lost frames pass through two counters: lostBeforeNext holds them until the next data buffer is
  // made, which moves them into lostToReport for getInputFramesLost to return and clear.
  uint32_t lostToReport = 0;
  uint32_t lostBeforeNext = 0;

  std::deque<std::shared_ptr<Request>> requests;
  bool inCallback = false;
  uint64_t entered = 0;

  // The real-time schedule: frames captured since its anchor.
  bool anchored = false;
  std::chrono::steady_clock::time_point anchor;
  uint64_t anchoredFrames = 0;

  std::function<void()> stopHook;
  std::function<void(const uint8_t*, size_t)> deliveryTap;
  std::vector<testing::AudioRecordStart> starts;
  size_t stops = 0;
  size_t lostQueries = 0;
  std::vector<testing::AudioDelivery> deliveries;
  // 0: every start and delivery is kept.
  size_t logLimit = 0;

  // Depends only on the position and the content settings, so contentByte can tell what a delivery
  // holds. The caller holds the lock.
  uint8_t byteAt_l(uint64_t pos) const {
    switch (content) {
      case testing::AudioRecordScript::kSilence:
        return 0;
      case testing::AudioRecordScript::kRamp:
        // The ramp counts samples, not frames, and wraps after 65536: bytes 6 and 7 are the low
        // and high byte of sample 3, and a stereo stream starts with 0 on one channel and 1 on the
        // other.
        return sampleByte(uint16_t(pos / 2), pos);
      case testing::AudioRecordScript::kSine: {
        // Dividing by the channels as well gives every channel of a frame the same sine value: in
        // stereo, bytes 4 to 7 all belong to frame 1.
        uint64_t frame = pos / 2 / channels;
        double phase = 2.0 * M_PI * sineHz * double(frame) / double(sampleRate);
        return sampleByte(uint16_t(int16_t(lround(sineAmplitude * sin(phase)))), pos);
      }
      case testing::AudioRecordScript::kRawFile:
        if (fileRepeats) return (*file)[pos % file->size()];
        if (pos < fileStart || pos - fileStart >= file->size()) return 0;
        return (*file)[pos - fileStart];
    }
    return 0;
  }

  static uint8_t sampleByte(uint16_t sample, uint64_t pos) {
    return (pos & 1) != 0 ? uint8_t(sample >> 8) : uint8_t(sample & 0xFF);
  }

  // Fails what is still queued and wakes its waiters. A request whose callback is already running
  // has left the queue, so it is untouched and still ends with OK.
  void dropRequests_l(status_t result) {
    for (const std::shared_ptr<Request>& r : requests) {
      r->done = true;
      r->result = result;
    }
    requests.clear();
    changed.notify_all();
  }

  // The next request to run, or null after waiting as long as there is
  // nothing to do now.
  std::shared_ptr<Request> next_l(std::unique_lock<std::mutex>& l) {
    // Scripted requests run ahead of the clock, even in real-time mode. They wait in the queue
    // only while the recorder is started, since stop drops them.
    if (started && !requests.empty()) {
      std::shared_ptr<Request> r = requests.front();
      requests.pop_front();
      return r;
    }
    if (!started || !realTime) {
      // Null is returned after any wake-up, wanted or spurious, so that run checks alive again
      // before a new decision is made here.
      changed.wait(l);
      return nullptr;
    }
    auto now = std::chrono::steady_clock::now();
    if (!anchored) {
      anchored = true;
      anchor = now;
      anchoredFrames = 0;
    }
    // A chunk exists only once its last frame was captured.
    uint64_t frames = anchoredFrames + lostBeforeNext + chunkFrames;
    // Due times are counted from the anchor, not from the previous chunk, so delays do not add up;
    // a thread that fell behind delivers the overdue chunks back to back. At 48000 Hz with
    // 480-frame chunks they fall due 10, 20 and 30 ms after the anchor.
    auto due = anchor + std::chrono::nanoseconds(int64_t(frames * 1000000000ULL / sampleRate));
    if (now < due) {
      changed.wait_until(l, due);
      return nullptr;
    }
    auto r = std::make_shared<Request>();
    r->bytes = chunkFrames * frameSize;
    return r;
  }

  // Takes the shared state instead of the recorder, so the thread holds no reference that would
  // keep the recorder from being destroyed. The lock is held throughout except around the tap and
  // the callback.
  static void run(const std::shared_ptr<AudioRecordState>& st) {
    std::vector<uint8_t> data;
    std::unique_lock<std::mutex> l(st->lock);
    while (st->alive) {
      std::shared_ptr<Request> r = st->next_l(l);
      if (r == nullptr) continue;
      if (r->data) {
        uint32_t lost = r->lostFrames + st->lostBeforeNext;
        st->lostBeforeNext = 0;
        st->lostToReport += lost;
        // Lost frames still use up stream positions, so the content shows a gap. With 4-byte
        // frames, 10 lost frames move the position by 40, and the delivery is logged at the
        // position after the gap.
        st->position += uint64_t(lost) * st->frameSize;
        testing::appendBounded(&st->deliveries, testing::AudioDelivery{lost, st->position, r->bytes},
                               st->logLimit);
        data.resize(r->bytes);
        for (size_t i = 0; i < r->bytes; ++i) data[i] = st->byteAt_l(st->position + i);
        st->position += r->bytes;
        // Scripted deliveries count here too, which pushes the next clocked chunk back by their
        // length.
        if (st->realTime) st->anchoredFrames += lost + r->bytes / st->frameSize;
      }
      // Copied under the lock because setDeliveryTap may replace the tap while this one runs
      // unlocked.
      std::function<void(const uint8_t*, size_t)> tap = r->data ? st->deliveryTap : nullptr;
      // The lock has not been released since the request left the queue, so waitIdle cannot find
      // the queue empty and inCallback still false with this request pending.
      st->inCallback = true;
      ++st->entered;
      st->changed.notify_all();
      l.unlock();
      if (tap) tap(data.data(), r->bytes);
      if (st->callback != nullptr) {
        if (r->data) {
          AudioRecord::Buffer buffer;
          // Rounds down when a script asks for a partial frame: 10 bytes of stereo give a
          // frameCount of 2 while size stays 10.
          buffer.frameCount = r->bytes / st->frameSize;
          buffer.size = r->bytes;
          buffer.raw = data.data();
          st->callback(AudioRecord::EVENT_MORE_DATA, st->user, &buffer);
        } else {
          st->callback(r->event, st->user, nullptr);
        }
      }
      l.lock();
      st->inCallback = false;
      r->done = true;
      r->result = OK;
      st->changed.notify_all();
    }
    st->dropRequests_l(NO_INIT);
  }
};

status_t AudioRecord::getMinFrameCount(size_t* frameCount, uint32_t sampleRate,
                                       audio_format_t format, audio_channel_mask_t channelMask) {
  if (frameCount == nullptr) return BAD_VALUE;
  size_t configured;
  {
    Controls& c = controls();
    std::lock_guard<std::mutex> l(c.lock);
    // A scripted failure wins over the check of the format, so it is returned even for arguments
    // that cannot be recorded.
    if (c.minFrameCountResult != OK) return c.minFrameCountResult;
    configured = c.minFrameCount;
  }
  if (!recordable(sampleRate, format, channelMask)) return BAD_VALUE;
  *frameCount = configured != 0 ? configured : size_t(sampleRate) * kMinBufferMs / 1000;
  return OK;
}

namespace {

// Frames of one real-time callback.
size_t chunkFramesOf(uint32_t notificationFrames, size_t frameCount, uint32_t sampleRate) {
  // Without a notification period, half the buffer is used, and without a usable buffer 10 ms: a
  // frameCount of 960 gives 480 frames, and 0 or 1 at 48000 Hz also gives 480.
  if (notificationFrames != 0) return notificationFrames;
  if (frameCount / 2 != 0) return frameCount / 2;
  return sampleRate / 100;
}

}  // namespace

AudioRecord::AudioRecord(audio_source_t inputSource, uint32_t sampleRate, audio_format_t format,
                         audio_channel_mask_t channelMask, const String16& opPackageName,
                         size_t frameCount, callback_t cbf, void* user,
                         uint32_t notificationFrames, audio_session_t sessionId,
                         transfer_type transferType, audio_input_flags_t flags, uid_t uid,
                         pid_t pid, const audio_attributes_t* pAttributes)
    : mStatus(OK),
      mChannelCount(channelsOf(channelMask)),
      mLatencyMs(kDefaultLatencyMs),
      mState(std::make_shared<AudioRecordState>(
          cbf, user, sampleRate == 0 ? 1 : sampleRate, channelsOf(channelMask),
          chunkFramesOf(notificationFrames, frameCount, sampleRate))) {
  testing::AudioRecordArgs args;
  args.inputSource = inputSource;
  args.sampleRate = sampleRate;
  args.format = format;
  args.channelMask = channelMask;
  args.packageName = opPackageName;
  args.frameCount = frameCount;
  args.callback = cbf;
  args.user = user;
  args.notificationFrames = notificationFrames;
  args.sessionId = sessionId;
  args.transferType = transferType;
  args.flags = flags;
  args.uid = uid;
  args.pid = pid;
  args.attributes = pAttributes;

  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  testing::appendBounded(&c.created, args, c.logLimit);
  // Written without the state's lock, which is sound only because no thread exists yet and no
  // script can reach the state before it is stored in latest.
  mState->logLimit = c.logLimit;
  c.latest = mState;
  mLatencyMs = c.latencyMs;
  if (!recordable(sampleRate, format, channelMask)) {
    // An unrecordable format takes precedence over a scripted initCheck result. Such a recorder
    // never gets a thread, as start returns NO_INIT.
    mStatus = BAD_VALUE;
  } else {
    mStatus = c.initCheckResult;
  }
}

AudioRecord::~AudioRecord() {
  // Joining the callback thread from itself would never return.
  CHECK(!mThread.joinable() || mThread.get_id() != std::this_thread::get_id());
  {
    std::lock_guard<std::mutex> l(mState->lock);
    mState->alive = false;
    mState->started = false;
    // Wakes both the callback thread, which then sees alive cleared, and scripts waiting in
    // deliver or sendEvent, which get NO_INIT.
    mState->dropRequests_l(NO_INIT);
  }
  // The state's lock must be free by now, because run needs it to finish. A callback in progress
  // is waited for, so the destroying thread must not hold a lock which that callback takes.
  if (mThread.joinable()) mThread.join();
}

status_t AudioRecord::start(sync_event_t event, audio_session_t triggerSession) {
  status_t result = NO_INIT;
  if (mStatus == OK) {
    Controls& c = controls();
    std::lock_guard<std::mutex> l(c.lock);
    result = c.startResult;
  }
  std::lock_guard<std::mutex> l(mState->lock);
  // Failed attempts are logged as well, with their result.
  testing::appendBounded(&mState->starts, testing::AudioRecordStart{event, triggerSession, result},
                         mState->logLimit);
  if (result != OK) return result;
  if (!mState->started) {
    mState->started = true;
    // Only a real transition restarts the schedule, so time spent stopped is not delivered as a
    // burst of overdue chunks. Stream position and pending lost frames carry over from before the
    // stop.
    mState->anchored = false;
  }
  // The thread outlives stop and is reused by later starts. It blocks on the lock held here until
  // start returns.
  if (!mThread.joinable()) {
    std::shared_ptr<AudioRecordState> state = mState;
    mThread = std::thread([state] { AudioRecordState::run(state); });
    pthread_setname_np(mThread.native_handle(), "AudioRecord");
  }
  mState->changed.notify_all();
  return OK;
}

void AudioRecord::stop() {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> l(mState->lock);
    hook = mState->stopHook;
  }
  // Runs before anything changes and without the lock, so the hook still sees a started recorder,
  // may call script methods, and can overlap with further callbacks.
  if (hook) hook();
  std::lock_guard<std::mutex> l(mState->lock);
  ++mState->stops;
  mState->started = false;
  mState->dropRequests_l(INVALID_OPERATION);
}

bool AudioRecord::stopped() const {
  std::lock_guard<std::mutex> l(mState->lock);
  return !mState->started;
}

uint32_t AudioRecord::getInputFramesLost() const {
  std::lock_guard<std::mutex> l(mState->lock);
  ++mState->lostQueries;
  uint32_t lost = mState->lostToReport;
  mState->lostToReport = 0;
  return lost;
}

namespace testing {

AudioRecordScript::AudioRecordScript() = default;

AudioRecordScript::AudioRecordScript(std::shared_ptr<AudioRecordState> shared)
    : mState(std::move(shared)) {}

// Using a script without a recorder is fatal; alive is the one query that accepts it and answers
// false.
AudioRecordState& AudioRecordScript::state() const {
  CHECK(mState != nullptr);
  return *mState;
}

bool AudioRecordScript::alive() const {
  if (mState == nullptr) return false;
  std::lock_guard<std::mutex> l(mState->lock);
  return mState->alive;
}

void AudioRecordScript::setSilence() {
  std::lock_guard<std::mutex> l(state().lock);
  mState->content = kSilence;
}

void AudioRecordScript::setRamp() {
  std::lock_guard<std::mutex> l(state().lock);
  mState->content = kRamp;
}

void AudioRecordScript::setSine(double hz, int16_t amplitude) {
  std::lock_guard<std::mutex> l(state().lock);
  mState->content = kSine;
  mState->sineHz = hz;
  mState->sineAmplitude = amplitude;
}

bool AudioRecordScript::setRawFile(const std::string& path, bool repeat) {
  FILE* f = fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  uint8_t chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
  fclose(f);
  // An empty file is refused because byteAt_l takes the position modulo the file size. On each
  // failure the earlier content stays in place.
  if (bytes->empty()) return false;
  std::lock_guard<std::mutex> l(state().lock);
  mState->content = kRawFile;
  mState->file = std::move(bytes);
  mState->fileRepeats = repeat;
  // Matters only for a file played once. At position 1000, a 300-byte file played once starts at
  // its byte 0 and is silent from 1300, while a repeating one continues at byte 100, since 1000
  // modulo 300 is 100.
  mState->fileStart = mState->position;
  return true;
}

uint8_t AudioRecordScript::contentByte(uint64_t position) const {
  std::lock_guard<std::mutex> l(state().lock);
  return mState->byteAt_l(position);
}

void AudioRecordScript::setRealTime(bool on) {
  std::lock_guard<std::mutex> l(state().lock);
  // Without a new anchor, the time spent in scripted mode would count as overdue and be delivered
  // in a burst.
  if (on && !mState->realTime) mState->anchored = false;
  mState->realTime = on;
  mState->changed.notify_all();
}

namespace {

// Queues a request of a running recorder.
status_t enqueue(AudioRecordState& st, const std::shared_ptr<AudioRecordState::Request>& r) {
  if (!st.alive) return NO_INIT;
  if (!st.started) return INVALID_OPERATION;
  st.requests.push_back(r);
  st.changed.notify_all();
  return OK;
}

// Must not be called from the callback: the thread that would run the request would be the one
// waiting for it. If the recorder stops or is destroyed first, the result is INVALID_OPERATION or
// NO_INIT.
status_t enqueueAndWait(AudioRecordState& st,
                        const std::shared_ptr<AudioRecordState::Request>& r) {
  std::unique_lock<std::mutex> l(st.lock);
  status_t err = enqueue(st, r);
  if (err != OK) return err;
  st.changed.wait(l, [&] { return r->done; });
  return r->result;
}

std::shared_ptr<AudioRecordState::Request> dataRequest(size_t bytes, uint32_t lostFrames) {
  auto r = std::make_shared<AudioRecordState::Request>();
  r->bytes = bytes;
  r->lostFrames = lostFrames;
  return r;
}

}  // namespace

status_t AudioRecordScript::deliver(size_t bytes, uint32_t lostFrames) {
  return enqueueAndWait(state(), dataRequest(bytes, lostFrames));
}

// OK means only that the request was queued; a stop before its turn drops it without notice to the
// caller.
status_t AudioRecordScript::post(size_t bytes, uint32_t lostFrames) {
  std::lock_guard<std::mutex> l(state().lock);
  return enqueue(state(), dataRequest(bytes, lostFrames));
}

status_t AudioRecordScript::sendEvent(int event) {
  auto r = std::make_shared<AudioRecordState::Request>();
  r->data = false;
  r->event = event;
  return enqueueAndWait(state(), r);
}

void AudioRecordScript::addLostFrames(uint32_t frames) {
  std::lock_guard<std::mutex> l(state().lock);
  // Nothing is signalled: a thread sleeping until the old due time works out the later one when it
  // wakes. At 48000 Hz, 480 lost frames before a 480-frame chunk move it from 10 to 20 ms.
  mState->lostBeforeNext += frames;
}

void AudioRecordScript::setStopHook(std::function<void()> hook) {
  std::lock_guard<std::mutex> l(state().lock);
  mState->stopHook = std::move(hook);
}

void AudioRecordScript::setDeliveryTap(std::function<void(const uint8_t*, size_t)> tap) {
  std::lock_guard<std::mutex> l(state().lock);
  mState->deliveryTap = std::move(tap);
}

// The count runs from the recorder's creation and includes events, so to await one more callback
// pass callbacksEntered plus 1. False on timeout.
bool AudioRecordScript::waitForCallbacks(uint64_t entered, nsecs_t timeoutNs) const {
  std::unique_lock<std::mutex> l(state().lock);
  return mState->changed.wait_for(l, std::chrono::nanoseconds(timeoutNs),
                                  [&] { return mState->entered >= entered; });
}

// In real-time mode this also holds between two chunks, so it does not mean that deliveries have
// ended.
bool AudioRecordScript::waitIdle(nsecs_t timeoutNs) const {
  std::unique_lock<std::mutex> l(state().lock);
  return mState->changed.wait_for(l, std::chrono::nanoseconds(timeoutNs), [&] {
    return mState->requests.empty() && !mState->inCallback;
  });
}

bool AudioRecordScript::started() const {
  std::lock_guard<std::mutex> l(state().lock);
  return mState->started;
}

std::vector<AudioRecordStart> AudioRecordScript::starts() const {
  std::lock_guard<std::mutex> l(state().lock);
  return mState->starts;
}

size_t AudioRecordScript::stops() const {
  std::lock_guard<std::mutex> l(state().lock);
  return mState->stops;
}

size_t AudioRecordScript::lostQueries() const {
  std::lock_guard<std::mutex> l(state().lock);
  return mState->lostQueries;
}

uint64_t AudioRecordScript::callbacksEntered() const {
  std::lock_guard<std::mutex> l(state().lock);
  return mState->entered;
}

std::vector<AudioDelivery> AudioRecordScript::deliveries() const {
  std::lock_guard<std::mutex> l(state().lock);
  return mState->deliveries;
}

std::vector<AudioRecordArgs> AudioRecordControl::created() {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  return c.created;
}

// Before the first recorder, or after reset, the script has no state. The state stays readable
// through a script after its recorder is destroyed.
AudioRecordScript AudioRecordControl::latest() {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  return AudioRecordScript(c.latest);
}

void AudioRecordControl::setMinFrameCount(size_t frames) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.minFrameCount = frames;
}

void AudioRecordControl::failMinFrameCount(status_t status) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.minFrameCountResult = status;
}

void AudioRecordControl::failInitCheck(status_t status) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.initCheckResult = status;
}

void AudioRecordControl::failStart(status_t status) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.startResult = status;
}

void AudioRecordControl::setLatency(uint32_t ms) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.latencyMs = ms;
}

void AudioRecordControl::reset() {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.created.clear();
  // Drops only this reference: an existing recorder keeps running, and scripts already handed out
  // still work.
  c.latest.reset();
  c.minFrameCount = 0;
  c.minFrameCountResult = OK;
  c.initCheckResult = OK;
  c.startResult = OK;
  c.latencyMs = kDefaultLatencyMs;
  c.logLimit = 0;
}

// Recorders that already exist keep the limit they were constructed with.
void AudioRecordControl::setLogLimit(size_t entries) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.logLimit = entries;
}

}  // namespace testing
}  // namespace android
