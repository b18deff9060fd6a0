#define LOG_TAG "SurfaceMediaSource"

#include <mediafw/SurfaceMediaSource.h>

#include <mutex>

#include <mediafw/MediaErrors.h>
#include <mediafw/MetaData.h>
#include <mediafw/testing/SurfaceMediaSourceControl.h>
#include <utils/Log.h>
#include <utils/testing/TestState.h>

namespace android {

namespace {

struct Controls {
  std::mutex lock;
  status_t startResult = OK;
  wp<SurfaceMediaSource> last;
  size_t created = 0;
};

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

}  // namespace

SurfaceMediaSource::SurfaceMediaSource(uint32_t bufferWidth, uint32_t bufferHeight)
    : mWidth(bufferWidth),
      mHeight(bufferHeight),
      mProducer(new IGraphicBufferProducer),
      mStartResult(scriptedStartResult()),
      mStarted(false),
      mStartCount(0),
      mStopCount(0) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.last = this;
  ++c.created;
}

SurfaceMediaSource::~SurfaceMediaSource() = default;

status_t SurfaceMediaSource::start(MetaData*) {
  Mutex::Autolock l(mLock);
  ++mStartCount;
  if (mStartResult != OK) return mStartResult;
  mStarted = true;
  return OK;
}

status_t SurfaceMediaSource::stop() {
  Mutex::Autolock l(mLock);
  ++mStopCount;
  mStarted = false;
  return OK;
}

sp<MetaData> SurfaceMediaSource::getFormat() {
  sp<MetaData> meta = new MetaData;
  meta->setInt32(kKeyWidth, int32_t(mWidth));
  meta->setInt32(kKeyHeight, int32_t(mHeight));
  return meta;
}

status_t SurfaceMediaSource::read(MediaBuffer** buffer, const ReadOptions*) {
  if (buffer != nullptr) *buffer = nullptr;
  return ERROR_END_OF_STREAM;
}

sp<IGraphicBufferProducer> SurfaceMediaSource::getProducer() const { return mProducer; }

void SurfaceMediaSource::setFrameAvailableListener(const sp<FrameAvailableListener>& listener) {
  sp<FrameAvailableListener> old;
  Mutex::Autolock l(mLock);
  old = mListener;
  mListener = listener;
}

namespace testing {

void SurfaceMediaSourceControl::failStart(status_t status) {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.startResult = status;
}

sp<SurfaceMediaSource> SurfaceMediaSourceControl::lastCreated() {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  return c.last.promote();
}

size_t SurfaceMediaSourceControl::createdCount() {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  return c.created;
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
  return state;
}

sp<SurfaceMediaSource::FrameAvailableListener> SurfaceMediaSourceControl::listenerOf(
    const sp<SurfaceMediaSource>& source) {
  if (source == nullptr) return nullptr;
  Mutex::Autolock l(source->mLock);
  return source->mListener;
}

void SurfaceMediaSourceControl::reset() {
  Controls& c = controls();
  std::lock_guard<std::mutex> l(c.lock);
  c.startResult = OK;
  c.last.clear();
  c.created = 0;
}

}  // namespace testing
}  // namespace android
