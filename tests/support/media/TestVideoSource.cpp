/*
 * Plays a queue of scripted frames and statuses back to a reader, usually on another thread. One
 * mutex guards the queue, the counters and the map of lent buffers, and one condition variable
 * announces their changes, so each waiter tests its own predicate. A queued frame is only an index
 * and a time until read() draws it and lends it out with this object as observer;
 * signalBufferReturned() takes it back.
 */
#include "tests/support/media/TestVideoSource.h"

#include <string.h>

#include <chrono>
#include <thread>

#include <frameserver/testing/FrameContent.h>
#include <mediafw/MediaDefs.h>
#include <metadatabuffer/NorlaMetadataBuffer.h>

#include "media/MetaDataKeys.h"

namespace qast_test {

using android::MediaBuffer;
using android::MetaData;
using android::sp;
using android::status_t;

sp<MetaData> TestVideoSource::nv12Format(int width, int height, int rateN, int rateD,
                                         int handleMode) {
  sp<MetaData> f = new MetaData;
  // Rounds up to a multiple of 16: 1080 becomes 1088, 1920 stays. The width is padded in both
  // modes, the height only in handle mode. read() repeats this arithmetic, so change both together
  // or the format will not describe the buffers.
  int bufferWidth = (width + 15) / 16 * 16;
  int bufferHeight = handleMode != 0 ? (height + 15) / 16 * 16 : height;
  int stride = int(android::GraphicBuffer::strideFor(uint32_t(bufferWidth),
                                                     android::HAL_PIXEL_FORMAT_NV12));
  f->setInt32(norla::qast::kKeySourceType, 1);
  f->setInt32(norla::qast::kKeyWidth, width);
  f->setInt32(norla::qast::kKeyHeight, height);
  f->setInt32(norla::qast::kKeyCropLeft, 0);
  f->setInt32(norla::qast::kKeyCropTop, 0);
  f->setInt32(norla::qast::kKeyBufferWidth, bufferWidth);
  f->setInt32(norla::qast::kKeyBufferHeight, bufferHeight);
  f->setInt32(norla::qast::kKeyLumaStride, stride);
  f->setInt32(norla::qast::kKeyChromaStride, stride);
  f->setInt32(norla::qast::kKeyBufferFormat, android::HAL_PIXEL_FORMAT_NV12);
  if (handleMode != 0) f->setInt32(norla::qast::kKeyHandleMode, handleMode);
  f->setInt32(norla::qast::kKeyColorFormat, 21);
  f->setCString(norla::qast::kKeyMIMEType, android::MEDIA_MIMETYPE_VIDEO_RAW);
  f->setInt32(norla::qast::kKeyFrameRateN, rateN);
  f->setInt32(norla::qast::kKeyFrameRateD, rateD);
  return f;
}

TestVideoSource::TestVideoSource(const sp<MetaData>& format) : mFormat(format) {
  // Cleared first because the lookups below are unchecked: nv12Format() leaves the handle mode key
  // out for raw frames, and its absence must read as 0.
  mWidth = mHeight = 0;
  mHandleMode = 0;
  format->findInt32(norla::qast::kKeyWidth, &mWidth);
  format->findInt32(norla::qast::kKeyHeight, &mHeight);
  format->findInt32(norla::qast::kKeyHandleMode, &mHandleMode);
}

TestVideoSource::~TestVideoSource() {
  std::lock_guard<std::mutex> l(mLock);
  // Lent buffers can outlive this object, so they must not keep a pointer to it as their observer.
  for (auto& e : mOut) e.first->setObserver(nullptr);
}

status_t TestVideoSource::start(MetaData*) {
  std::lock_guard<std::mutex> l(mLock);
  ++mStarts;
  return android::OK;
}

status_t TestVideoSource::stop() {
  std::lock_guard<std::mutex> l(mLock);
  ++mStops;
  mChanged.notify_all();
  return android::OK;
}

void TestVideoSource::pushFrame(uint64_t index, int64_t pts) {
  std::lock_guard<std::mutex> l(mLock);
  mItems.push_back(Item{true, index, pts, android::OK});
  mChanged.notify_all();
}

void TestVideoSource::setHoldWhenEmpty(bool hold) {
  std::lock_guard<std::mutex> l(mLock);
  mHold = hold;
}

void TestVideoSource::pushStatus(status_t status) {
  std::lock_guard<std::mutex> l(mLock);
  mItems.push_back(Item{false, 0, 0, status});
  mChanged.notify_all();
}

bool TestVideoSource::waitDrained(int64_t timeoutMs) {
  std::unique_lock<std::mutex> l(mLock);
  // An empty queue means the last item was taken, not that its frame is drawn or returned: read()
  // pops before it draws.
  return mChanged.wait_for(l, std::chrono::milliseconds(timeoutMs),
                           [&] { return mItems.empty(); });
}

status_t TestVideoSource::read(MediaBuffer** out, const ReadOptions*) {
  Item item;
  {
    std::unique_lock<std::mutex> l(mLock);
    // Counted before any waiting, so waitReads() also sees a reader that is blocked here or leaves
    // without an item.
    ++mReads;
    mChanged.notify_all();
    // This wait has no time limit and stop() does not satisfy it; only a queued item does.
    if (mHold) mChanged.wait(l, [&] { return !mItems.empty(); });
    if (mItems.empty()) {
      // Like a source whose frame deadline passed without a frame.
      mChanged.wait_for(l, std::chrono::milliseconds(2), [&] { return !mItems.empty(); });
      if (mItems.empty()) return android::NOT_ENOUGH_DATA;
    }
    item = mItems.front();
    mItems.pop_front();
    mChanged.notify_all();
  }
  // From here on the item is a local copy, so drawing runs without the lock and does not hold up
  // the test's pushes.
  if (!item.frame) return item.status;

  uint32_t bufferWidth = uint32_t(mWidth + 15) / 16 * 16;
  uint32_t bufferHeight = mHandleMode != 0 ? uint32_t(mHeight + 15) / 16 * 16 : uint32_t(mHeight);
  sp<android::GraphicBuffer> graphic = new android::GraphicBuffer(
      bufferWidth, bufferHeight, android::HAL_PIXEL_FORMAT_NV12, 0);
  void* p = nullptr;
  graphic->lock(0, &p);
  uint8_t* base = static_cast<uint8_t*>(p);
  uint32_t stride = graphic->getStride();
  android::testing::Nv12View view;
  view.y = base;
  view.yStride = stride;
  // Chroma starts after all buffer rows, padding included: with stride 1920 and 1088 rows, at byte
  // 2088960.
  view.uv = base + size_t(stride) * bufferHeight;
  view.uvStride = stride;
  view.width = uint32_t(mWidth);
  view.height = uint32_t(mHeight);
  android::testing::renderFrameContent(android::testing::FrameContentMode::kMovingBox,
                                       item.index, view);
  MediaBuffer* buffer;
  if (mHandleMode != 0) {
    // The record carries the handle, not the pixels, so the graphics buffer must live as long as
    // the MediaBuffer is out; mOut holds that reference.
    android::NorlaMetadataBuffer record(android::NorlaMetadataBufferTypeGrallocHandle,
                                        reinterpret_cast<intptr_t>(graphic->handle));
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    record.Serialize(bytes, size);
    buffer = new MediaBuffer(size);
    memcpy(buffer->data(), bytes, size);
  } else {
    // Full luma plus half as many chroma rows: stride 64 and height 48 give 3072 + 1536 = 4608
    // bytes.
    size_t size = size_t(stride) * bufferHeight * 3 / 2;
    buffer = new MediaBuffer(size);
    memcpy(buffer->data(), base, size);
  }
  buffer->meta_data()->setInt64(norla::qast::kKeyTime, item.pts);
  buffer->setObserver(this);
  buffer->add_ref();
  {
    // Registered before the reader gets the pointer, so a prompt return finds its entry.
    std::lock_guard<std::mutex> l(mLock);
    mOut[buffer] = graphic;
  }
  *out = buffer;
  return android::OK;
}

void TestVideoSource::signalBufferReturned(MediaBuffer* buffer) {
  // Declared outside the locked block so that the reference taken from the map is dropped after
  // mLock is released.
  sp<android::GraphicBuffer> graphic;
  {
    std::lock_guard<std::mutex> l(mLock);
    auto it = mOut.find(buffer);
    if (it != mOut.end()) {
      graphic = it->second;
      mOut.erase(it);
    }
  }
  // The observer is cleared first so that this release does not come back here.
  buffer->setObserver(nullptr);
  buffer->release();
}

int TestVideoSource::starts() const {
  std::lock_guard<std::mutex> l(mLock);
  return mStarts;
}

int TestVideoSource::stops() const {
  std::lock_guard<std::mutex> l(mLock);
  return mStops;
}

bool TestVideoSource::waitReads(int n, int64_t timeoutMs) {
  std::unique_lock<std::mutex> l(mLock);
  // n is a total since construction; to wait for one more read, pass reads() + 1.
  return mChanged.wait_for(l, std::chrono::milliseconds(timeoutMs), [&] { return mReads >= n; });
}

int TestVideoSource::reads() const {
  std::lock_guard<std::mutex> l(mLock);
  return mReads;
}

size_t TestVideoSource::outstanding() const {
  std::lock_guard<std::mutex> l(mLock);
  return mOut.size();
}

}  // namespace qast_test
