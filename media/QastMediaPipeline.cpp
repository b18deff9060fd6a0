#define LOG_TAG "QastMediaPipeline"

#include "media/QastMediaPipeline.h"

#include <edid/EdidParser.h>
#include <utils/Log.h>

#include "media/MessageKeys.h"

namespace norla {
namespace qast {

using android::AMessage;
using android::INVALID_OPERATION;
using android::Mutex;
using android::NO_INIT;
using android::OK;
using android::sp;
using android::status_t;
using android::String8;

namespace {

bool isPort(uint32_t port) { return port >= 1 && port <= 65535; }

// Whole frames per second, rounded to nearest; 1 for a rate below one frame
// per second or without a denominator.
uint32_t wholeFrameRate(uint32_t num, uint32_t den) {
  if (den == 0 || num < den) return 1;
  return (num + den / 2) / den;
}

}  // namespace

QastMediaPipeline::WorkHandler::WorkHandler(QastMediaPipeline* pipeline,
                                            const sp<android::ALooper>& looper)
    : mPipeline(pipeline), mLooper(looper) {}

QastMediaPipeline::WorkHandler::~WorkHandler() {}

void QastMediaPipeline::WorkHandler::onMessageReceived(const sp<AMessage>& msg) {
  switch (msg->what()) {
    case kWhatSetVideoBitrate:
      mPipeline->onSetVideoBitrate(msg);
      break;
    default:
      break;
  }
}

QastMediaPipeline::QastMediaPipeline(const android::String16& packageName)
    : mStarted(false),
      mSinkRtpPort(0),
      mLocalRtcpPort(0),
      mSinkRtcpPort(0),
      mWidth(0),
      mHeight(0),
      mFrameRate(0),
      mPackageName(packageName),
      mInitialized(false) {
  sp<android::ALooper> looper = new android::ALooper;
  mWorkHandler = new WorkHandler(this, looper);
  looper->setName("qast_handler");
  looper->registerHandler(mWorkHandler);
  looper->start(false, false, android::PRIORITY_DEFAULT);
  ALOGI("constructor");
}

QastMediaPipeline::~QastMediaPipeline() {
  ALOGI("Destructor ~QastMediaPipeline()");
  const sp<android::ALooper>& looper = mWorkHandler->looper();
  looper->stop();
  looper->unregisterHandler(mWorkHandler->id());
}

status_t QastMediaPipeline::init(const QastRtspSinkInfo& info, sp<IQastMediaListener> listener,
                                 sp<IRenegotiationProvider> provider,
                                 QastMediaSurfaceInfo* surfaceInfo) {
  if (info.sinkIp.isEmpty()) {
    ALOGE("sink Ip address is NULL");
    return android::BAD_VALUE;
  }
  if (!isPort(info.sinkRtpPort)) {
    ALOGE("rtp port has invalid value %d", info.sinkRtpPort);
    return android::BAD_VALUE;
  }
  uint32_t localRtcpPort = isPort(info.localRtcpPort) ? info.localRtcpPort : 0;
  uint32_t sinkRtcpPort = 0;
  if (isPort(info.sinkRtcpPort)) {
    sinkRtcpPort = info.sinkRtcpPort;
  } else if (info.rtcpPortRule == 1) {
    sinkRtcpPort = info.sinkRtpPort + 1;
  }
  ALOGI("Local RTCP port set to %d, sink RTCP port set to %d", localRtcpPort, sinkRtcpPort);

  Mutex::Autolock l(mLock);
  mLocalRtcpPort = localRtcpPort;
  mSinkRtcpPort = sinkRtcpPort;
  mWidth = info.width;
  mHeight = info.height;
  mFrameRate = wholeFrameRate(info.fpsNum, info.fpsDen);
  ALOGI("width = %d, height = %d", mWidth, mHeight);

  mSinkIp = info.sinkIp;
  mSinkRtpPort = info.sinkRtpPort;
  ALOGI("edid size is %d", info.edidLength);
  if (info.edidLength != 0) {
    // The sink's EDID serves only these logs.
    android::EdidParser parser;
    if (!parser.setEdid(info.edid, info.edidLength)) {
      ALOGE("Failed to setEdid");
    } else {
      String8 name;
      if (parser.getProductName(name) == OK) {
        ALOGI("Edid parser returned product name = %s", name.string());
      }
      uint16_t speakers = 0;
      if (parser.getSpeakerAllocationMap(speakers) == OK) {
        ALOGI("Edid Speaker Allocation map is 0x%x", speakers);
      }
    }
  }

  mMediaListener = listener;
  mRenegotiationProvider = provider;

  mSurfaceSource = new android::SurfaceMediaSource(mWidth, mHeight);

  surfaceInfo->producer = mSurfaceSource->getProducer();
  surfaceInfo->width = info.width;
  surfaceInfo->height = info.height;

  mInitialized = true;
  return OK;
}

status_t QastMediaPipeline::start() {
  Mutex::Autolock l(mLock);
  if (!mInitialized) {
    ALOGE("Media pipeline is not initialized");
    return NO_INIT;
  }
  Mutex::Autolock v(mVideoLock);
  mStarted = true;
  return OK;
}

status_t QastMediaPipeline::stop() {
  Mutex::Autolock l(mLock);
  Mutex::Autolock v(mVideoLock);
  mStarted = false;
  return OK;
}

status_t QastMediaPipeline::uninit() {
  stop();
  Mutex::Autolock l(mLock);
  if (mSurfaceSource != nullptr) {
    mSurfaceSource->stop();
    mSurfaceSource->setFrameAvailableListener(nullptr);
    mSurfaceSource.clear();
  }
  mRenegotiationProvider.clear();
  mMediaListener.clear();
  mInitialized = false;
  return OK;
}

status_t QastMediaPipeline::requestIdrFrame() {
  Mutex::Autolock l(mLock);
  ALOGW("Request IDR came, video encoder needs to be created first");
  return NO_INIT;
}

status_t QastMediaPipeline::setVideoBitrate(int bps) {
  sp<AMessage> msg = new AMessage(kWhatSetVideoBitrate, mWorkHandler);
  msg->setInt32(kKeyInt32Data, bps);
  msg->post();
  return OK;
}

void QastMediaPipeline::onSetVideoBitrate(const sp<AMessage>&) {
  Mutex::Autolock l(mLock);
  ALOGI("Video encoder needs to be created first");
}

status_t QastMediaPipeline::frameTypeChanged(const android::FrameInfo&) { return OK; }

status_t QastMediaPipeline::bufferInfoChanged(const android::FrameInfo&) { return OK; }

status_t QastMediaPipeline::shutdownVideo() { return OK; }

status_t QastMediaPipeline::onFramePrepare(int64_t, int64_t) { return INVALID_OPERATION; }

status_t QastMediaPipeline::onFrameReady(buffer_handle_t, android::HWCBufferHandleType, int64_t,
                                         int64_t) {
  return INVALID_OPERATION;
}

status_t QastMediaPipeline::onFrameReady(buffer_handle_t, int64_t, int64_t, int, int*) {
  return INVALID_OPERATION;
}

}  // namespace qast
}  // namespace norla
