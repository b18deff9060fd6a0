// Simulates a surface-fed video source for tests: frames are rendered into a small pool of
// graphics buffers, queued, and read as metadata records holding buffer handles. A slot goes from
// free to rendering, queued and out, and becomes free again when the reader releases its
// MediaBuffer. The source's mLock guards slots, queue and counters, and mChanged wakes both
// readers and producers. Settings and totals for all sources sit in one Controls object under its
// own lock, which the code here does not nest with mLock. An optional thread queues frames on a
// schedule.
#define LOG_TAG "SurfaceMediaSource"

#include <mediafw/SurfaceMediaSource.h>

#include <string.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include <frameserver/testing/FrameContent.h>
#include <mediafw/MediaErrors.h>
#include <mediafw/MetaData.h>
#include <mediafw/testing/SurfaceMediaSourceControl.h>
#include <metadatabuffer/NorlaMetadataBuffer.h>
#include <utils/FourCC.h>
#include <utils/Log.h>
#include <utils/Timers.h>
#include <utils/testing/TestState.h>

namespace android {

namespace {

const size_t kPoolSize = 3;
// The media components' frame-rate keys, which the platform does not define.
const uint32_t kKeyRateNum = FOURCC('f', 'r', 'n', 'm');
const uint32_t kKeyRateDen = FOURCC('f', 'r', 'd', 'm');

struct Controls {
  std::mutex lock;
  status_t startResult = OK;
  PixelFormat pixelFormat = HAL_PIXEL_FORMAT_RGBA_8888;
  wp<SurfaceMediaSource> last;
  size_t created = 0;
  testing::SurfaceFrameCounters total;
  // Every live source by its producer; not cleared by reset.
  std::vector<std::pair<const IGraphicBufferProducer*, wp<SurfaceMediaSource>>> live;
};

// Built on first use and never freed, so it is ready for static initialisers and still usable by
// objects destroyed late in process exit.
Controls& controls() {
  static Controls* c = new Controls;
  return *c;
}

const testing::TestStateResetRegistration gReset(&testing::SurfaceMediaSourceControl::reset);

status_t scriptedStartResult() {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  return c.startResult;
}

PixelFormat scriptedPixelFormat() {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  return c.pixelFormat;
}

// Takes a pointer to member, so that one function can raise whichever counter the caller names.
// Callers invoke it after letting go of mLock.
void countTotal(uint64_t testing::SurfaceFrameCounters::*field) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  ++(c.total.*field);
}

}  // namespace

// Shared between the source and its producer thread, because the thread can outlive the source and
// still has to lock this mutex and read the stop flag.
struct SurfaceMediaSource::RealTimeState {
  std::mutex lock;
  std::condition_variable wake;
  bool stop = false;
};

SurfaceMediaSource::SurfaceMediaSource(uint32_t bufferWidth, uint32_t bufferHeight)
    : mWidth(bufferWidth),
      mHeight(bufferHeight),
      mProducer(new IGraphicBufferProducer),
      mStartResult(scriptedStartResult()),
      mStarted(false),
      mStartCount(0),
      mStopCount(0),
      mRateN(0),
      mRateD(0),
      mQueued(0),
      mRefused(0),
      mRead(0),
      mReturned(0),
      mPixelFormat(scriptedPixelFormat()) {
  // The pool is filled only here. Its vector never grows afterwards, which is what lets queueFrame
  // keep a pointer to a slot while it does not hold mLock.
  for (size_t i = 0; i < kPoolSize; ++i) {
    Slot slot;
    slot.buffer = new GraphicBuffer(
        bufferWidth, bufferHeight, mPixelFormat,
        GraphicBuffer::USAGE_HW_RENDER | GraphicBuffer::USAGE_HW_TEXTURE |
            GraphicBuffer::USAGE_SW_WRITE_OFTEN);
    // A buffer that could not be had never carries a frame.
    if (slot.buffer->initCheck() == OK) mSlots.push_back(slot);
  }
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  // The registry keeps weak pointers, so being listed does not prolong a source's life.
  c.last = this;
  ++c.created;
  c.live.emplace_back(mProducer.get(), wp<SurfaceMediaSource>(this));
}

SurfaceMediaSource::~SurfaceMediaSource() {
  {
    Controls& c = controls();
    std::lock_guard<std::mutex> l(c.lock);
    // The entry is keyed by the producer's address, which a later producer may get again, so it
    // has to go before mProducer is released.
    c.live.erase(std::remove_if(c.live.begin(), c.live.end(),
                                [this](const auto& e) { return e.first == mProducer.get(); }),
                 c.live.end());
  }
  if (mRealTime != nullptr) {
    {
      std::lock_guard<std::mutex> l(mRealTime->lock);
      mRealTime->stop = true;
    }
    mRealTime->wake.notify_all();
    // The producer thread may drop the last reference itself.
    if (mRealTimeThread.get_id() == std::this_thread::get_id()) {
      mRealTimeThread.detach();
    } else if (mRealTimeThread.joinable()) {
      mRealTimeThread.join();
    }
  }
}

// A failed start is still counted, but leaves mStarted as it was. The result was fixed at
// construction, so a later failStart does not affect this source.
status_t SurfaceMediaSource::start(MetaData*) {
  Mutex::Autolock l(mLock);
  ++mStartCount;
  if (mStartResult != OK) return mStartResult;
  mStarted = true;
  return OK;
}

// The broadcast wakes a reader blocked on an empty queue, which then returns end of stream. Frames
// already queued stay there and can be read after another start.
status_t SurfaceMediaSource::stop() {
  Mutex::Autolock l(mLock);
  ++mStopCount;
  mStarted = false;
  mChanged.broadcast();
  return OK;
}

sp<MetaData> SurfaceMediaSource::getFormat() {
  sp<MetaData> meta = new MetaData;
  meta->setInt32(kKeyWidth, int32_t(mWidth));
  meta->setInt32(kKeyHeight, int32_t(mHeight));
  Mutex::Autolock l(mLock);
  // A zero numerator means that no rate is set, and both keys are then left out.
  if (mRateN != 0) {
    meta->setInt32(kKeyRateNum, mRateN);
    meta->setInt32(kKeyRateDen, mRateD);
  }
  return meta;
}

// Blocks until a frame is queued or the source is stopped. A stopped source gives end of stream
// even if frames are waiting.
status_t SurfaceMediaSource::read(MediaBuffer** buffer, const ReadOptions*) {
  *buffer = nullptr;
  QueuedFrame frame{0, 0};
  {
    Mutex::Autolock l(mLock);
    while (mStarted && mQueue.empty()) mChanged.wait(mLock);
    if (!mStarted) return ERROR_END_OF_STREAM;
    frame = mQueue.front();
    mQueue.pop_front();
    // From here on the slot belongs to the reader, so its buffer can be used below without the
    // lock: queueFrame takes free slots only.
    mSlots[frame.slot].state = SlotState::kOut;
    ++mRead;
  }
  countTotal(&testing::SurfaceFrameCounters::read);
  // No value information is set, so the record is the type and the pointer-sized value: 4 + 8 = 12
  // bytes on a 64-bit platform.
  NorlaMetadataBuffer record(NorlaMetadataBufferTypeGrallocHandle,
                             reinterpret_cast<intptr_t>(mSlots[frame.slot].buffer->handle));
  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  record.Serialize(bytes, size);
  MediaBuffer* out = new MediaBuffer(size);
  // The serialised bytes belong to record, which dies at the end of this call, so the reader gets
  // a copy.
  memcpy(out->data(), bytes, size);
  out->meta_data()->setInt64(kKeyTime, frame.timeUs);
  out->setObserver(this);
  // A new buffer has a count of zero. This reference makes the reader's single release the drop
  // from 1 to 0 that calls signalBufferReturned.
  out->add_ref();
  {
    Mutex::Autolock l(mLock);
    // Must be entered before the caller sees the buffer, since its release looks up the slot here.
    mOut[out] = frame.slot;
  }
  *buffer = out;
  return OK;
}

// Runs when the reader drops its last reference. The map entry is erased before the buffer is
// deleted, because a new MediaBuffer may get the same address.
void SurfaceMediaSource::signalBufferReturned(MediaBuffer* buffer) {
  {
    Mutex::Autolock l(mLock);
    auto it = mOut.find(buffer);
    if (it != mOut.end()) {
      mSlots[it->second].state = SlotState::kFree;
      mOut.erase(it);
      ++mReturned;
      mChanged.broadcast();
    }
  }
  countTotal(&testing::SurfaceFrameCounters::returned);
  // Without an observer, the release below deletes the buffer rather than coming back here.
  buffer->setObserver(nullptr);
  buffer->release();
}

sp<IGraphicBufferProducer> SurfaceMediaSource::getProducer() const { return mProducer; }

void SurfaceMediaSource::setFrameAvailableListener(const sp<FrameAvailableListener>& listener) {
  // Declared before the lock, so it is destroyed after it: if this was the last reference, the old
  // listener's destructor runs without mLock held.
  sp<FrameAvailableListener> old;
  Mutex::Autolock l(mLock);
  old = mListener;
  mListener = listener;
}

namespace testing {

namespace {

// A fixed field of colours, so that only what moves changes from frame to
// frame.
void backgroundPixel(uint32_t x, uint32_t y, uint8_t* p, bool bgra) {
  // Sums wrap at 256. For x = 10 and y = 4, red is 34, green 10, blue 14 and alpha 14.
  p[bgra ? 2 : 0] = uint8_t(x * 3 + y);
  p[1] = uint8_t(y * 2 + x / 5);
  p[bgra ? 0 : 2] = uint8_t(x ^ y);
  p[3] = uint8_t(x + y);
}

}  // namespace

void renderSurfaceFrame(uint64_t index, uint8_t* pixels, size_t strideBytes, uint32_t width,
                        uint32_t height, bool bgra) {
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* row = pixels + size_t(y) * strideBytes;
    for (uint32_t x = 0; x < width; ++x) backgroundPixel(x, y, row + size_t(x) * 4, bgra);
  }
  // A box whose place and colour follow the index, below the index rows.
  const uint32_t box = 48;
  const uint32_t bits = frameIndexBits(width, height);
  const uint32_t mbsPerRow = width / 16;
  // Rounds the index blocks up to whole rows of 16 pixels: 32 bits at 20 blocks per row need 2
  // rows, so top is 32.
  const uint32_t top = mbsPerRow == 0 ? 0 : (bits + mbsPerRow - 1) / mbsPerRow * 16;
  // Skips the box on pictures too small for it, which also keeps both divisors below from being
  // zero.
  if (width > box && height > top + box) {
    // For index 30 in a 320 by 240 picture with top at 32, bx is 390 % 272 = 118 and by is 32 +
    // 210 % 160 = 82.
    const uint32_t bx = uint32_t((index * 13) % (width - box));
    const uint32_t by = top + uint32_t((index * 7) % (height - top - box));
    for (uint32_t y = by; y < by + box; ++y) {
      uint8_t* p = pixels + size_t(y) * strideBytes + size_t(bx) * 4;
      for (uint32_t x = 0; x < box; ++x, p += 4) {
        p[bgra ? 2 : 0] = uint8_t(200 + index % 50);
        p[1] = uint8_t(index * 5);
        p[bgra ? 0 : 2] = uint8_t(255 - index % 128);
        p[3] = 255;
      }
    }
  }
  // Black and white convert to luma 16 and 235 exactly, with neutral chroma.
  for (uint32_t bit = 0; bit < bits; ++bit) {
    uint32_t x0 = 0, y0 = 0;
    frameIndexBitOrigin(bit, width, &x0, &y0);
    // The lowest bit goes into block 0: index 5 makes blocks 0 and 2 white and the rest black.
    const uint8_t level = (index >> bit) & 1 ? 255 : 0;
    for (uint32_t y = y0; y < y0 + 16; ++y) {
      uint8_t* p = pixels + size_t(y) * strideBytes + size_t(x0) * 4;
      for (uint32_t x = 0; x < 16; ++x, p += 4) {
        p[0] = p[1] = p[2] = level;
        p[3] = 255;
      }
    }
  }
}

void SurfaceMediaSourceControl::failStart(status_t status) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.startResult = status;
}

void SurfaceMediaSourceControl::usePixelFormat(PixelFormat format) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.pixelFormat = format;
}

sp<SurfaceMediaSource> SurfaceMediaSourceControl::lastCreated() {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  // Gives null once the last strong reference is gone, even though the weak one is still stored.
  return c.last.promote();
}

size_t SurfaceMediaSourceControl::createdCount() {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  return c.created;
}

sp<SurfaceMediaSource> SurfaceMediaSourceControl::sourceFor(
    const sp<IGraphicBufferProducer>& producer) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  for (const auto& e : c.live) {
    if (e.first == producer.get()) return e.second.promote();
  }
  return nullptr;
}

SurfaceMediaSourceState SurfaceMediaSourceControl::stateOf(const sp<SurfaceMediaSource>& source) {
  SurfaceMediaSourceState state;
  if (source == nullptr) return state;
  Mutex::Autolock l(source->mLock);
  state.width = source->mWidth;
  state.height = source->mHeight;
  state.started = source->mStarted;
  state.startCount = source->mStartCount;
  state.stopCount = source->mStopCount;
  state.hasListener = source->mListener != nullptr;
  state.pixelFormat = source->mPixelFormat;
  return state;
}

sp<SurfaceMediaSource::FrameAvailableListener> SurfaceMediaSourceControl::listenerOf(
    const sp<SurfaceMediaSource>& source) {
  if (source == nullptr) return nullptr;
  Mutex::Autolock l(source->mLock);
  return source->mListener;
}

void SurfaceMediaSourceControl::setFrameRate(const sp<SurfaceMediaSource>& source, int32_t num,
                                             int32_t den) {
  Mutex::Autolock l(source->mLock);
  source->mRateN = num;
  source->mRateD = num != 0 ? den : 0;
}

// Reserves a slot under the lock, renders without it, then locks again to queue, so a slow
// renderer does not hold up readers.
status_t SurfaceMediaSourceControl::queueFrame(const sp<SurfaceMediaSource>& source,
                                               const SurfaceRenderer& render, nsecs_t waitNs,
                                               int64_t timeUs) {
  using Slot = SurfaceMediaSource::Slot;
  using SlotState = SurfaceMediaSource::SlotState;
  Slot* slot = nullptr;
  size_t index = 0;
  {
    Mutex::Autolock l(source->mLock);
    // The real clock, as the condition's wait keeps it while tests freeze
    // the monotonic time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(waitNs);
    for (;;) {
      for (size_t i = 0; i < source->mSlots.size(); ++i) {
        if (source->mSlots[i].state == SlotState::kFree) {
          slot = &source->mSlots[i];
          index = i;
          break;
        }
      }
      if (slot != nullptr) break;
      const nsecs_t left = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               deadline - std::chrono::steady_clock::now())
                               .count();
      // The pool is scanned before this test, so a wait of zero still takes a slot that is free at
      // once.
      if (left <= 0) break;
      source->mChanged.waitRelative(source->mLock, left);
    }
    if (slot == nullptr) {
      ++source->mRefused;
    } else {
      // Marks the slot as taken, so that another producer passes over it while the lock is
      // released for rendering.
      slot->state = SlotState::kRendering;
    }
  }
  if (slot == nullptr) {
    countTotal(&SurfaceFrameCounters::refused);
    return WOULD_BLOCK;
  }
  const sp<GraphicBuffer>& buffer = slot->buffer;
  void* pixels = nullptr;
  // With an empty renderer the pixels stay as they were, and the frame is queued all the same.
  if (render && buffer->lock(GraphicBuffer::USAGE_SW_WRITE_OFTEN, &pixels) == OK) {
    render(static_cast<uint8_t*>(pixels), size_t(buffer->getStride()) * 4, buffer->getWidth(),
           buffer->getHeight());
    buffer->unlock();
  }
  sp<SurfaceMediaSource::FrameAvailableListener> listener;
  {
    Mutex::Autolock l(source->mLock);
    slot->state = SlotState::kQueued;
    // systemTime counts nanoseconds and the frame time is in microseconds, hence the division by
    // 1000.
    source->mQueue.push_back({index, timeUs >= 0 ? timeUs : systemTime() / 1000});
    ++source->mQueued;
    listener = source->mListener;
    source->mChanged.broadcast();
  }
  countTotal(&SurfaceFrameCounters::queued);
  // Called without mLock, so the listener may call back into the source, for example to read. The
  // local strong pointer keeps it alive even if it is replaced meanwhile.
  if (listener != nullptr) listener->onFrameAvailable();
  return OK;
}

// Must not be called on the producer thread, and so not from a listener it is notifying, because
// the join would wait for itself. The join also waits out a queueFrame call in progress.
void SurfaceMediaSourceControl::stopRealTime(const sp<SurfaceMediaSource>& source) {
  if (source == nullptr || source->mRealTime == nullptr) return;
  {
    std::lock_guard<std::mutex> l(source->mRealTime->lock);
    source->mRealTime->stop = true;
  }
  source->mRealTime->wake.notify_all();
  if (source->mRealTimeThread.joinable()) source->mRealTimeThread.join();
  source->mRealTime.reset();
}

void SurfaceMediaSourceControl::startRealTime(const sp<SurfaceMediaSource>& source,
                                              const SurfaceRealTimeSchedule& schedule) {
  stopRealTime(source);
  auto state = std::make_shared<SurfaceMediaSource::RealTimeState>();
  source->mRealTime = state;
  const bool bgra = source->mPixelFormat == HAL_PIXEL_FORMAT_BGRA_8888;
  // The thread holds the source weakly and promotes it for one frame at a time, so it does not
  // keep an abandoned source alive between frames.
  wp<SurfaceMediaSource> weak(source.get());
  source->mRealTimeThread = std::thread([state, weak, schedule, bgra] {
    const int fps = schedule.fps > 0 ? schedule.fps : 30;
    const auto period = std::chrono::nanoseconds(1000000000LL / fps);
    // At least 1, so the remainder below is defined even for an empty schedule.
    const int64_t cycleMs = std::max<int64_t>(1, schedule.changingMs + schedule.idleMs);
    const auto begin = std::chrono::steady_clock::now();
    auto next = begin;
    uint64_t index = 0;
    for (;;) {
      // The phase comes from the planned time, not the clock. With 2000 ms changing and 1000 ms
      // idle, a frame planned at 2500 ms is skipped, and one at 3100 ms has phase 100 and is
      // drawn.
      const int64_t phaseMs =
          std::chrono::duration_cast<std::chrono::milliseconds>(next - begin).count() % cycleMs;
      if (phaseMs < schedule.changingMs) {
        sp<SurfaceMediaSource> source = weak.promote();
        if (source == nullptr) return;
        const uint64_t frame = index;
        status_t err = SurfaceMediaSourceControl::queueFrame(
            source,
            [frame, bgra](uint8_t* pixels, size_t stride, uint32_t w, uint32_t h) {
              renderSurfaceFrame(frame, pixels, stride, w, h, bgra);
            },
            period.count());
        // A refused frame keeps its index for the next try, so the queued pictures carry
        // consecutive indices.
        if (err == OK) ++index;
      }
      // Adding to the planned time keeps delays from building up: after a slow frame the wait ends
      // at once until the schedule is caught up.
      next += period;
      std::unique_lock<std::mutex> l(state->lock);
      if (state->wake.wait_until(l, next, [&] { return state->stop; })) return;
    }
  });
}

SurfaceFrameCounters SurfaceMediaSourceControl::countersOf(const sp<SurfaceMediaSource>& source) {
  SurfaceFrameCounters counters;
  if (source == nullptr) return counters;
  Mutex::Autolock l(source->mLock);
  counters.queued = source->mQueued;
  counters.refused = source->mRefused;
  counters.read = source->mRead;
  counters.returned = source->mReturned;
  counters.outstanding = source->mRead - source->mReturned;
  return counters;
}

SurfaceFrameCounters SurfaceMediaSourceControl::totalCounters() {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  SurfaceFrameCounters total = c.total;
  // Derived when asked for, not stored: 5 read and 3 returned leave 2 outstanding.
  total.outstanding = total.read - total.returned;
  return total;
}

// Affects the shared settings and totals only. Existing sources keep their own counters, start
// result and pixel format.
void SurfaceMediaSourceControl::reset() {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.startResult = OK;
  c.pixelFormat = HAL_PIXEL_FORMAT_RGBA_8888;
  c.last.clear();
  c.created = 0;
  c.total = SurfaceFrameCounters();
}

}  // namespace testing
}  // namespace android
