#define LOG_TAG "QastSession"

#include "media/QastSession.h"

#include <string.h>

#include <utils/Check.h>
#include <utils/Log.h>
#include <utils/Properties.h>

#include "media/MessageKeys.h"
#include "media/StatusText.h"

namespace norla {
namespace qast {

using android::AMessage;
using android::AReplyToken;
using android::OK;
using android::RefBase;
using android::sp;
using android::status_t;
using android::String8;

namespace {

const int64_t kForcedTeardownDelayUs = 6000000;
const char kMediaEnabledProperty[] = "media.qast.enabled";

// Each message carries its own copy of what a callback passed: the caller's
// record lives only for the call, and a later callback must not change what
// an earlier message reads.
struct SinkInfoRecord : public RefBase {
  explicit SinkInfoRecord(const QastRtspSinkInfo& source) : info(source) {
    if (source.edid != nullptr && source.edidLength != 0) {
      edid.assign(source.edid, source.edid + source.edidLength);
      info.edid = edid.data();
    } else {
      info.edid = nullptr;
      info.edidLength = 0;
    }
  }
  QastRtspSinkInfo info;
  std::vector<uint8_t> edid;
};

struct UibcCapsRecord : public RefBase {
  explicit UibcCapsRecord(const QastUibcCaps& source) : caps(source) {}
  QastUibcCaps caps;
};

template <typename T>
T* findRecord(const sp<AMessage>& msg) {
  sp<RefBase> obj;
  CHECK(msg->findObject(kKeyMsgPointer, &obj));
  return static_cast<T*>(obj.get());
}

// The UIBC server listens on the interface's host: the address up to its
// first colon, or the whole address when it has none or starts with one.
String8 uibcHost(const String8& address) {
  ssize_t colon = address.find(":");
  if (colon <= 0) return address;
  return String8(address.string(), size_t(colon));
}

}  // namespace

QastSession::WorkHandler::WorkHandler(const android::wp<QastSession>& session,
                                      const sp<android::ALooper>& looper)
    : mSession(session), mLooper(looper) {}

QastSession::WorkHandler::~WorkHandler() {}

void QastSession::WorkHandler::onMessageReceived(const sp<AMessage>& msg) {
  sp<QastSession> session = mSession.promote();
  if (session == nullptr) return;
  uint32_t what = msg->what();
  switch (what) {
    case kWhatStart:
      ALOGI("Session Start message");
      session->startRtspSession();
      break;
    case kWhatPause:
      ALOGI("Session pause request");
      session->requestPause();
      break;
    case kWhatResume:
      ALOGI("Session resume request");
      session->requestPlay();
      break;
    case kWhatSetup:
      ALOGI("RTSP message SETUP");
      session->initMediaPipe(findRecord<SinkInfoRecord>(msg)->info);
      break;
    case kWhatPlay:
      ALOGI("RTSP message PLAY");
      if (session->mTearingDown) break;
      if (session->mMediaStarted) {
        ALOGW("Media pipe already started, ignoring PLAY");
        break;
      }
      session->startMediaPipe();
      break;
    case kWhatRtspPause:
      ALOGI("RTSP message PAUSE");
      session->stopMediaPipe();
      break;
    case kWhatEnableUibc: {
      ALOGI("RTSP message ENABLE UIBC");
      session->startUibcSession(findRecord<UibcCapsRecord>(msg)->caps);
      sp<AReplyToken> token;
      if (msg->senderAwaitsResponse(&token)) {
        sp<AMessage> answer = new AMessage;
        answer->postReply(token);
      }
      break;
    }
    case kWhatDisableUibc:
      ALOGI("RTSP message DISABLE UIBC");
      session->stopUibcSession();
      break;
    case kWhatDispose:
      session->onDispose(msg);
      break;
    case kWhatTeardown:
      if (session->mTearingDown) break;
      ALOGI("Tearing down the session");
      session->mTearingDown = true;
      session->stopMediaPipe();
      session->uninitMediaPipe();
      session->stopUibcSession();
      session->stopRtspSession();
      session->post(kWhatRemoveSession);
      break;
    case kWhatRtspError:
      ALOGI("RTSP message ERROR");
      session->notifyError();
      break;
    case kWhatMediaError:
      ALOGE("Media Error");
      session->notifyError();
      break;
    case kWhatIdrRequest:
      session->requestIdrFrame();
      break;
    case kWhatRemoveSession:
      ALOGI("Remove session");
      session->onRemoveSession();
      break;
    default:
      // Codes above 19 and those not in the table mean nothing here.
      break;
  }
}

QastSession::QastSession(const android::String16& packageName)
    : mTearingDown(false),
      mFirstDispose(false),
      mRemoved(false),
      mPlayState(kPlayStateStopped),
      mMediaStarted(false) {
  ALOGI("%s", __PRETTY_FUNCTION__);
  sp<android::ALooper> looper = new android::ALooper;
  mWorkHandler = new WorkHandler(this, looper);
  looper->setName("qast_session_handler");
  looper->registerHandler(mWorkHandler);
  looper->start(false, false, android::PRIORITY_DEFAULT);
  mPipeline = new QastMediaPipeline(packageName);
}

QastSession::~QastSession() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  // On the looper's own thread (the last reference went with a message)
  // this returns at once, and the thread ends after that message.
  const sp<android::ALooper>& looper = mWorkHandler->looper();
  looper->stop();
  looper->unregisterHandler(mWorkHandler->id());
  mDisposeReplyTokens.clear();
  mSurfaceInfo.producer.clear();
  mPipeline.clear();
  mUibc.clear();
  mRtsp.clear();
  mWorkHandler.clear();
  mClient.clear();
}

void QastSession::post(uint32_t what, int64_t delayUs) {
  sp<AMessage> msg = new AMessage(what, mWorkHandler);
  msg->post(delayUs);
}

status_t QastSession::start(const String8& interfaceAddress,
                            const sp<android::IRemoteDisplayClient>& client) {
  ALOGI("%s", __PRETTY_FUNCTION__);
  mInterfaceAddress = interfaceAddress;
  mClient = client;
  post(kWhatStart);
  return OK;
}

status_t QastSession::pause() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  post(kWhatPause);
  return OK;
}

status_t QastSession::resume() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  post(kWhatResume);
  return OK;
}

status_t QastSession::dispose() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  sp<AMessage> msg = new AMessage(kWhatDispose, mWorkHandler);
  sp<AMessage> response;
  msg->postAndAwaitResponse(&response);
  return OK;
}

void QastSession::onRtspSetup(const QastRtspSinkInfo& info) {
  ALOGI("%s", __PRETTY_FUNCTION__);
  sp<AMessage> msg = new AMessage(kWhatSetup, mWorkHandler);
  msg->setObject(kKeyMsgPointer, new SinkInfoRecord(info));
  msg->post();
}

void QastSession::onRtspPlay() { post(kWhatPlay); }

void QastSession::onRtspPause() { post(kWhatRtspPause); }

void QastSession::onRtspEnableUibc(const QastUibcCaps& caps) {
  sp<AMessage> msg = new AMessage(kWhatEnableUibc, mWorkHandler);
  msg->setObject(kKeyMsgPointer, new UibcCapsRecord(caps));
  sp<AMessage> response;
  msg->postAndAwaitResponse(&response);
}

void QastSession::onRtspDisableUibc() { post(kWhatDisableUibc); }

void QastSession::onRtspRequestTeardown() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  if (mRtsp != nullptr) {
    if (mRtsp->requestTeardown() == OK) return;
  } else {
    ALOGE("RTSP module is not created, Do remaining cleanup");
  }
  onRtspTeardown();
}

void QastSession::onRtspTeardown() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  post(kWhatTeardown);
}

void QastSession::onRtspError(QastRtspError) { post(kWhatRtspError); }

void QastSession::onRtspIdrRequest() { post(kWhatIdrRequest); }

void QastSession::onMediaError(QastMediaError) { post(kWhatMediaError); }

void QastSession::notifyError() {
  if (mClient != nullptr) mClient->onDisplayError(1);
}

void QastSession::startRtspSession() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  mRtsp = new QastSourceRtsp;
  status_t err = mRtsp->init(mInterfaceAddress, this);
  if (err != OK) {
    ALOGE("RTSP init returned error %d, strerror %s", err, statusText(err).c_str());
    notifyError();
    return;
  }
  err = mRtsp->start();
  if (err != OK) {
    ALOGE("RTSP start returned error %d, strerror %s", err, statusText(err).c_str());
    notifyError();
  }
}

void QastSession::requestPause() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  if (mPlayState <= kPlayStateMediaStopped) return;
  askSink(&QastSourceRtsp::requestPause, "RTSP requestPause returned an error",
          kPlayStatePauseRequested);
}

void QastSession::requestPlay() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  if (mPlayState > kPlayStateMediaStopped) return;
  askSink(&QastSourceRtsp::requestPlay, "RTSP requestPlay returned an error",
          kPlayStatePlayRequested);
}

void QastSession::askSink(android::status_t (QastSourceRtsp::*request)(), const char* failure,
                          int32_t requestedState) {
  // The state moves on even when the request fails, so it is not repeated.
  mPlayState = requestedState;
  if (mRtsp == nullptr) {
    ALOGE("RTSP module is not created");
  } else if (((*mRtsp).*request)() == OK) {
    return;
  } else {
    ALOGE("%s", failure);
  }
  notifyError();
}

void QastSession::initMediaPipe(const QastRtspSinkInfo& info) {
  ALOGI("%s", __PRETTY_FUNCTION__);
  if (mPipeline == nullptr) {
    ALOGE("MediaPipeline module is not created");
  } else if (mRtsp == nullptr) {
    ALOGE("RTSP module is not created");
  } else if (mPipeline->init(info, this, mRtsp, &mSurfaceInfo) == OK) {
    ALOGI("Media pipe initialized successfully");
    return;
  } else {
    ALOGE("Media pipe initialization failed");
  }
  notifyError();
}

void QastSession::startMediaPipe() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  if (mPipeline == nullptr) {
    ALOGE("MediaPipeline module is not created");
    notifyError();
    return;
  }
  if (mRtsp == nullptr) {
    notifyError();
    ALOGE("Media pipe start failed as mRtsp is NULL");
    return;
  }
  uint32_t sessionId = 0;
  char* id = nullptr;
  if (mRtsp->getSessionId(&id) != OK || id == nullptr) {
    ALOGE("RTSP getSessionId failed, session id 0");
  } else {
    memcpy(&sessionId, id, sizeof(sessionId));
  }
  if (mClient != nullptr) {
    mClient->onDisplayConnected(mSurfaceInfo.producer, mSurfaceInfo.width, mSurfaceInfo.height,
                                0, sessionId);
  }
  if (mPipeline->start() != OK) {
    ALOGE("Media pipe start failed");
    notifyError();
  } else {
    mMediaStarted = true;
    if (property_set(kMediaEnabledProperty, "true") < 0) {
      ALOGE("Unable to set the property media.qast.enabled to true");
    }
  }
  mPlayState = kPlayStateMediaStarted;
}

void QastSession::stopMediaPipe() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  if (mPipeline != nullptr) mPipeline->stop();
  mMediaStarted = false;
  mPlayState = kPlayStateMediaStopped;
  if (property_set(kMediaEnabledProperty, "false") < 0) {
    ALOGE("Unable to reset the property media.qast.enabled to false");
  }
}

void QastSession::uninitMediaPipe() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  if (mPipeline != nullptr) mPipeline->uninit();
}

void QastSession::startUibcSession(const QastUibcCaps& caps) {
  ALOGI("%s", __PRETTY_FUNCTION__);
  mUibc = new android::UibcController;
  status_t err = mUibc->start(uibcHost(mInterfaceAddress), caps);
  if (err != OK) ALOGE("Could not start uibc server, error %d", err);
}

void QastSession::stopUibcSession() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  if (mUibc != nullptr) mUibc->stop();
}

void QastSession::stopRtspSession() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  if (mRtsp != nullptr) {
    mRtsp->stop();
    mRtsp.clear();
  }
  mPlayState = kPlayStateStopped;
}

void QastSession::requestIdrFrame() {
  if (mPipeline != nullptr) mPipeline->requestIdrFrame();
}

void QastSession::onDispose(const sp<AMessage>& msg) {
  sp<AReplyToken> token;
  bool waits = msg->senderAwaitsResponse(&token);
  if (!mFirstDispose) {
    if (waits) mDisposeReplyTokens.push_back(token);
    mFirstDispose = true;
    ALOGD("processing first dispose");
    if (!mTearingDown) {
      // The sink may never answer the teardown request.
      post(kWhatTeardown, kForcedTeardownDelayUs);
      onRtspRequestTeardown();
    } else if (mRemoved) {
      answerDisposeCalls();
    }
    // Otherwise the teardown is under way, and the removal that ends it answers.
    return;
  }
  ALOGD("processing second dispose");
  if (waits) mDisposeReplyTokens.push_back(token);
  if (mRemoved && !mDisposeReplyTokens.empty()) {
    ALOGD("respond to second dispose");
    answerDisposeCalls();
  }
}

void QastSession::onRemoveSession() {
  if (mClient != nullptr) mClient->onDisplayDisconnected();
  mRemoved = true;
  if (!mDisposeReplyTokens.empty()) {
    answerDisposeCalls();
  } else {
    ALOGI("No dispose call waiting for response");
  }
}

void QastSession::answerDisposeCalls() {
  std::vector<sp<AReplyToken>> tokens;
  tokens.swap(mDisposeReplyTokens);
  for (const sp<AReplyToken>& token : tokens) {
    sp<AMessage> answer = new AMessage;
    answer->postReply(token);
  }
}

}  // namespace qast
}  // namespace norla
