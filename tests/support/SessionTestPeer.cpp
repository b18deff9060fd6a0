/*
 * Lets tests read and steer the private state of sessions and pipelines. Play state is read by a
 * closure on the session's own looper, run by a temporary handler whose message waits behind those
 * already queued. Pipeline state is read under one of two mutexes, mLock or mVideoLock, while the
 * work handlers and the session's pipeline are fetched directly. Results are copies or strong
 * references taken at one moment, so the pipeline or session may have moved on by the time a test
 * looks at them.
 */
#include "tests/support/SessionTestPeer.h"

#include <looper/ALooper.h>
#include <looper/AMessage.h>
#include <utils/Mutex.h>

namespace norla {
namespace qast {

using android::AHandler;
using android::ALooper;
using android::AMessage;
using android::AReplyToken;
using android::Mutex;
using android::sp;

namespace {

// Runs one function on the looper it is registered with.
class ClosureHandler : public AHandler {
 public:
  // Copies the function, but whatever it captured by reference must still exist when the looper
  // runs it.
  explicit ClosureHandler(const std::function<void()>& fn) : mFn(fn) {}

 protected:
  // Serves both ways of posting. Only a sender blocked in postAndAwaitResponse yields a token;
  // after a plain post the work ends with mFn. The answer goes out after mFn has returned, so the
  // waiting thread sees everything the function wrote.
  void onMessageReceived(const sp<AMessage>& msg) override {
    mFn();
    sp<AReplyToken> token;
    if (msg->senderAwaitsResponse(&token)) {
      sp<AMessage> answer = new AMessage;
      answer->postReply(token);
    }
  }

 private:
  const std::function<void()> mFn;
};

sp<ALooper> looperOf(const sp<AHandler>& handler) { return handler->looper(); }

// Runs fn on the handler's looper after everything queued before; false
// when the looper no longer runs.
bool runOnLooperOf(const sp<AHandler>& target, const std::function<void()>& fn) {
  // Null means there is no looper left to run the function, and posting is not attempted.
  sp<ALooper> looper = looperOf(target);
  if (looper == nullptr) return false;
  // This local reference has to last until the answer arrives, because the looper itself does not
  // keep the handler alive.
  sp<ClosureHandler> handler = new ClosureHandler(fn);
  ALooper::handler_id id = looper->registerHandler(handler);
  sp<AMessage> msg = new AMessage(0, handler);
  sp<AMessage> response;
  // Blocks the calling thread until the closure has answered. It must not be called from the
  // target looper's own thread, which would then wait for a message that only it can handle.
  bool ran = msg->postAndAwaitResponse(&response) == android::OK;
  // The handler serves a single call; removing it keeps repeated calls from piling up
  // registrations.
  looper->unregisterHandler(id);
  return ran;
}

}  // namespace

sp<QastSession> QastSessionTestPeer::of(const sp<android::IRemoteDisplay>& display) {
  // The cast of a null display is null as well, so callers need just one check. The result is a
  // new strong reference to the same object.
  return dynamic_cast<QastSession*>(display.get());
}

sp<AHandler> QastSessionTestPeer::workHandler(const sp<QastSession>& session) {
  return session->mWorkHandler;
}

sp<QastMediaPipeline> QastSessionTestPeer::pipeline(const sp<QastSession>& session) {
  return session->mPipeline;
}

void QastSessionTestPeer::post(const sp<QastSession>& session, uint32_t what) {
  sp<AMessage> msg = new AMessage(what, session->mWorkHandler);
  // Returns before the message is handled and carries nothing but the code. A runOnLooper call
  // made afterwards from the same thread waits until it has been handled.
  msg->post();
}

bool QastSessionTestPeer::runOnLooper(const sp<QastSession>& session,
                                      const std::function<void()>& fn) {
  return runOnLooperOf(session->mWorkHandler, fn);
}

// The function runs after this call may have returned, so it must not capture the caller's locals
// by reference unless the caller waits for it by other means.
void QastSessionTestPeer::postToLooper(const sp<QastSession>& session,
                                       const std::function<void()>& fn) {
  sp<ALooper> looper = looperOf(session->mWorkHandler);
  if (looper == nullptr) return;
  sp<ClosureHandler> handler = new ClosureHandler(fn);
  // Nothing unregisters this handler here: it must still be registered when the message is
  // delivered, and this method does not wait for that.
  looper->registerHandler(handler);
  sp<AMessage> msg = new AMessage(0, handler);
  // The looper holds handlers weakly; the message keeps this one alive.
  msg->setObject("handler", handler);
  msg->post();
}

int32_t QastSessionTestPeer::playState(const sp<QastSession>& session) {
  // Keeps this value if the closure never runs. Capturing the local by reference works because
  // runOnLooper blocks until the closure has answered.
  int32_t state = -1;
  runOnLooper(session, [&] { state = session->mPlayState; });
  return state;
}

bool QastMediaPipelineTestPeer::initialized(const sp<QastMediaPipeline>& pipeline) {
  Mutex::Autolock l(pipeline->mLock);
  return pipeline->mInitialized;
}

bool QastMediaPipelineTestPeer::started(const sp<QastMediaPipeline>& pipeline) {
  // mStarted is read under the video lock, not the lock that initialized() takes, so the two
  // results are not one consistent snapshot.
  Mutex::Autolock l(pipeline->mVideoLock);
  return pipeline->mStarted;
}

bool QastMediaPipelineTestPeer::frameServerStarted(const sp<QastMediaPipeline>& pipeline) {
  Mutex::Autolock l(pipeline->mLock);
  return pipeline->mFrameServerStarted;
}

bool QastMediaPipelineTestPeer::videoAdded(const sp<QastMediaPipeline>& pipeline) {
  Mutex::Autolock l(pipeline->mLock);
  return pipeline->mVideoAdded;
}

uint32_t QastMediaPipelineTestPeer::frameRate(const sp<QastMediaPipeline>& pipeline) {
  Mutex::Autolock l(pipeline->mLock);
  return pipeline->mFrameRate;
}

QastMediaPipelineTestPeer::Audio QastMediaPipelineTestPeer::audio(
    const sp<QastMediaPipeline>& pipeline) {
  // One hold of the lock covers all five fields, so they describe the same moment; separate
  // getters could mix values from before and after a change.
  Mutex::Autolock l(pipeline->mLock);
  Audio audio;
  audio.mode = pipeline->mAudioMode;
  audio.lpcm = pipeline->mLpcmFlag;
  audio.bitRate = pipeline->mAudioBitRate;
  audio.sampleRate = pipeline->mSampleRate;
  audio.frameSize = pipeline->mAudioFrameSize;
  return audio;
}

bool QastMediaPipelineTestPeer::configValue(const sp<QastMediaPipeline>& pipeline,
                                            const std::string& key, std::string* value) {
  Mutex::Autolock l(pipeline->mLock);
  ssize_t index = pipeline->mConfig.indexOfKey(android::String8(key.data(), key.size()));
  // A negative index means the key is absent, and the caller's string is then left as it was.
  if (index < 0) return false;
  const android::String8& found = pipeline->mConfig.valueAt(size_t(index));
  // Copied while the lock is held, because found refers to an entry inside the table that a later
  // change could move or remove.
  value->assign(found.string(), found.size());
  return true;
}

size_t QastMediaPipelineTestPeer::configSize(const sp<QastMediaPipeline>& pipeline) {
  Mutex::Autolock l(pipeline->mLock);
  return pipeline->mConfig.size();
}

sp<android::SurfaceMediaSource> QastMediaPipelineTestPeer::surfaceSource(
    const sp<QastMediaPipeline>& pipeline) {
  Mutex::Autolock l(pipeline->mLock);
  // The lock covers just the copying of the pointer. The returned reference keeps the object alive
  // even if the pipeline drops its own, and calls made on it run without the pipeline's lock. The
  // same holds for the similar getters below.
  return pipeline->mSurfaceSource;
}

sp<SyncedClock> QastMediaPipelineTestPeer::clock(const sp<QastMediaPipeline>& pipeline) {
  Mutex::Autolock l(pipeline->mLock);
  return pipeline->mClock;
}

sp<Timestamper> QastMediaPipelineTestPeer::timestamper(const sp<QastMediaPipeline>& pipeline) {
  Mutex::Autolock l(pipeline->mLock);
  return pipeline->mTimestamper;
}

sp<FrameRepeater> QastMediaPipelineTestPeer::frameRepeater(const sp<QastMediaPipeline>& pipeline) {
  Mutex::Autolock l(pipeline->mLock);
  return pipeline->mFrameRepeater;
}

sp<NorlaMP2TSWriter> QastMediaPipelineTestPeer::writer(const sp<QastMediaPipeline>& pipeline) {
  Mutex::Autolock l(pipeline->mLock);
  return pipeline->mWriter;
}

sp<QastMediaInterface> QastMediaPipelineTestPeer::mediaInterface(
    const sp<QastMediaPipeline>& pipeline) {
  Mutex::Autolock l(pipeline->mLock);
  return pipeline->mMediaInterface;
}

sp<android::IFrameServer> QastMediaPipelineTestPeer::frameServer(
    const sp<QastMediaPipeline>& pipeline) {
  Mutex::Autolock l(pipeline->mLock);
  return pipeline->mFrameServer;
}

sp<AHandler> QastMediaPipelineTestPeer::workHandler(const sp<QastMediaPipeline>& pipeline) {
  return pipeline->mWorkHandler;
}

sp<VAH264Encoder> QastMediaPipelineTestPeer::videoEncoder(const sp<QastMediaPipeline>& pipeline) {
  Mutex::Autolock l(pipeline->mLock);
  return pipeline->mVideoEncoder;
}

sp<HwcVideoSource> QastMediaPipelineTestPeer::frameServerSource(
    const sp<QastMediaPipeline>& pipeline) {
  Mutex::Autolock l(pipeline->mVideoLock);
  return pipeline->mFrameServerSource;
}

android::FrameInfo QastMediaPipelineTestPeer::lastFrameInfo(const sp<QastMediaPipeline>& pipeline) {
  Mutex::Autolock l(pipeline->mVideoLock);
  // Returned by value, so the whole structure is copied before the lock is released.
  return pipeline->mLastFrameInfo;
}

void QastMediaPipelineTestPeer::clearFrameRepeater(const sp<QastMediaPipeline>& pipeline) {
  Mutex::Autolock l(pipeline->mLock);
  // Gives up only the pipeline's reference; a repeater that a test still holds lives on. If this
  // was the last one, the destructor runs here with mLock held.
  pipeline->mFrameRepeater.clear();
}

bool QastMediaPipelineTestPeer::settle(const sp<QastMediaPipeline>& pipeline) {
  // Neither pipeline lock is held during the wait, since a queued message that needs one could
  // otherwise never finish.
  return runOnLooperOf(pipeline->mWorkHandler, [] {});
}

}  // namespace qast
}  // namespace norla
