#define LOG_TAG "QastMediaPipeline"

#include "media/QastMediaPipeline.h"

#include <arpa/inet.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

#include <audio/AudioTypes.h>
#include <binder/IServiceManager.h>
#include <edid/EdidParser.h>
#include <utils/Check.h>
#include <utils/Log.h>
#include <utils/Properties.h>
#include <utils/String16.h>
#include <utils/SystemPath.h>

#include "media/ConfigFile.h"
#include "media/FrameListenerWorkaround.h"
#include "media/H264Helpers.h"
#include "media/LPCMEncoder.h"
#include "media/MessageKeys.h"
#include "media/MetaDataKeys.h"
#include "media/NorlaAACEncoder.h"
#include "media/NorlaAudioSource.h"
#include "media/QastStats.h"
#include "media/RGBToNV12Converter.h"

namespace norla {
namespace qast {

using android::AMessage;
using android::INVALID_OPERATION;
using android::Mutex;
using android::NO_INIT;
using android::NO_MEMORY;
using android::OK;
using android::sp;
using android::status_t;
using android::String8;

namespace {

const char kConfigPath[] = "/etc/qast/qast.conf";
const char kAudioBitRateKey[] = "AudioBitRate";
const char kFrameServerName[] = "hwc.qast";
const char kRenegotiationProperty[] = "qast.video.renegotiation.enable";
const char kSlicesProperty[] = "qast.video.slices_per_picture";

// Video content, which the encoder's video preset suits.
const uint32_t kFrameTypeVideo = 2;
const uint32_t kDefaultSlices = 2;
const uint32_t kMaxSlices = 256;
// Frames per second of an idle screen when the sink accepts dropped frames.
const int kIdleFrameRate = 10;

const uint32_t kAudioModeLpcm = 0;
const uint32_t kAudioModeAac = 1;
const int32_t kDefaultAudioBitRate = 192000;
const uint32_t kDefaultSampleRate = 48000;
const uint32_t kLpcmFrameSize = 480;
const uint32_t kAacFrameSize = 1024;
const uint32_t kAudioChannels = 2;

bool isPort(uint32_t port) { return port >= 1 && port <= 65535; }

// Whole frames per second, rounded to nearest; 1 for a rate below one frame
// per second or without a denominator.
uint32_t wholeFrameRate(uint32_t num, uint32_t den) {
  if (den == 0 || num < den) return 1;
  return (num + den / 2) / den;
}

// The sink's address and RTP port, checked, and the RTCP ports it is to use:
// 0 for a port that is not to be used.
status_t checkSink(const QastRtspSinkInfo& info, uint32_t* localRtcpPort,
                   uint32_t* sinkRtcpPort) {
  if (info.sinkIp.isEmpty()) {
    ALOGE("sink Ip address is NULL");
    return android::BAD_VALUE;
  }
  // The packet sender takes only dotted IPv4; anything else would never be
  // reached.
  in_addr sinkAddress;
  if (inet_pton(AF_INET, info.sinkIp.c_str(), &sinkAddress) != 1) {
    ALOGE("sink Ip address %s is invalid", info.sinkIp.c_str());
    return android::BAD_VALUE;
  }
  if (!isPort(info.sinkRtpPort)) {
    ALOGE("rtp port has invalid value %d", info.sinkRtpPort);
    return android::BAD_VALUE;
  }
  *localRtcpPort = isPort(info.localRtcpPort) ? info.localRtcpPort : 0;
  *sinkRtcpPort = 0;
  if (isPort(info.sinkRtcpPort)) {
    *sinkRtcpPort = info.sinkRtcpPort;
  } else if (info.rtcpPortRule == 1) {
    *sinkRtcpPort = info.sinkRtpPort + 1;
  }
  ALOGI("Local RTCP port set to %d, sink RTCP port set to %d", *localRtcpPort, *sinkRtcpPort);
  return OK;
}

// The sink's EDID serves only these logs.
void logEdid(const QastRtspSinkInfo& info) {
  ALOGI("edid size is %d", info.edidLength);
  if (info.edidLength == 0) return;
  android::EdidParser parser;
  if (!parser.setEdid(info.edid, info.edidLength)) {
    ALOGE("Failed to setEdid");
    return;
  }
  String8 name;
  if (parser.getProductName(name) == OK) {
    ALOGI("Edid parser returned product name = %s", name.string());
  }
  uint16_t speakers = 0;
  if (parser.getSpeakerAllocationMap(speakers) == OK) {
    ALOGI("Edid Speaker Allocation map is 0x%x", speakers);
  }
}

void logSelectedCodec(const SelectedCodec& codec) {
  const char* profileText = h264ProfileName(int32_t(codec.profile));
  if (profileText == nullptr) {
    ALOGE("Unexpected profile value: %d", codec.profile);
    profileText = "Unknown profile";
  }
  const char* levelText = h264LevelName(int32_t(codec.level));
  if (levelText == nullptr) {
    ALOGE("Unexpected level value: %d", codec.level);
    levelText = "Unknown level";
  }
  float codecRate = codec.fpsDen == 0 ? 0.0f : float(codec.fpsNum) / float(codec.fpsDen);
  ALOGI("Selected Miracast codec: %dx%d @ %.2f %s, %s, frame skipping %s", codec.width,
        codec.height, double(codecRate), profileText, levelText,
        codec.frameDropSupported ? "supported" : "not supported");
  ALOGI("Selected Miracast codec: max slices = %d, slices are %d-%d macroblocks, frame rate "
        "control %s",
        codec.maxSlices, codec.minSliceMbs, codec.maxSliceMbs,
        codec.frameRateControlSupported ? "supported" : "not supported");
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
    case kWhatVideoSetup:
      mPipeline->onVideoSetup(msg);
      break;
    default:
      break;
  }
}

QastMediaPipeline::QastMediaPipeline(const android::String16& packageName)
    : mStarted(false),
      mFrameServerStarted(false),
      mSinkRtpPort(0),
      mLocalRtcpPort(0),
      mSinkRtcpPort(0),
      mWidth(0),
      mHeight(0),
      mFrameRate(0),
      mVideoAdded(false),
      mAudioMode(0),
      mLpcmFlag(false),
      mAudioBitRate(0),
      mSampleRate(0),
      mAudioFrameSize(0),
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
  uint32_t localRtcpPort = 0;
  uint32_t sinkRtcpPort = 0;
  status_t err = checkSink(info, &localRtcpPort, &sinkRtcpPort);
  if (err != OK) return err;

  Mutex::Autolock l(mLock);
  mLocalRtcpPort = localRtcpPort;
  mSinkRtcpPort = sinkRtcpPort;
  if (setupDefaults() != OK) {
    ALOGE("Parameters could not be set through config file. Using internal defaults.");
  }

  mWidth = info.width;
  mHeight = info.height;
  mFrameRate = wholeFrameRate(info.fpsNum, info.fpsDen);
  ALOGI("width = %d, height = %d", mWidth, mHeight);

  err = takeAudioMode(info);
  if (err != OK) return err;

  mSinkIp = info.sinkIp;
  mSinkRtpPort = info.sinkRtpPort;
  logEdid(info);

  if (!replaceComponents(info, listener, provider)) {
    ALOGE("%s: Out of memory", __PRETTY_FUNCTION__);
    return NO_MEMORY;
  }

  surfaceInfo->producer = mSurfaceSource->getProducer();
  surfaceInfo->width = info.width;
  surfaceInfo->height = info.height;
  mSurfaceSource->setFrameAvailableListener(mFrameRepeater);

  // Without audio the session still mirrors the screen.
  doAudioSetup();

  err = connectToFrameServer();
  if (err != OK || mFrameServer == nullptr) {
    ALOGE("%s: Unable to connect to frame server, error %d", __PRETTY_FUNCTION__, err);
    return err;
  }
  err = startFrameServer();
  if (err != OK) {
    ALOGE("%s: Unable to start frame server, error %d", __PRETTY_FUNCTION__, err);
    return err;
  }
  err = startSurfaceSource();
  if (err != OK) return err;

  mMediaInterface->start();
  mMediaInterface->updateConfiguration(mWidth, mHeight, mFrameRate);
  mInitialized = true;
  return OK;
}

status_t QastMediaPipeline::takeAudioMode(const QastRtspSinkInfo& info) {
  mAudioMode = info.audioMode;
  if (mAudioMode == kAudioModeLpcm) {
    if (info.lpcmSampleRate != 44100 && info.lpcmSampleRate != 48000) {
      ALOGE("Unknown audio mode %d", info.lpcmSampleRate);
      return -ENXIO;
    }
    mSampleRate = info.lpcmSampleRate;
    mLpcmFlag = true;
    ALOGI("Using WFD LPCM audio");
    mAudioFrameSize = kLpcmFrameSize;
  } else if (mAudioMode == kAudioModeAac) {
    ALOGI("Using AAC audio");
    mSampleRate = kDefaultSampleRate;
    mAudioFrameSize = kAacFrameSize;
  }
  return OK;
}

bool QastMediaPipeline::replaceComponents(const QastRtspSinkInfo& info,
                                          const sp<IQastMediaListener>& listener,
                                          const sp<IRenegotiationProvider>& provider) {
  // The components are replaced from here on: until this init succeeds,
  // start finds nothing to run.
  mInitialized = false;
  // A writer that still runs would go on sending to the old sink.
  if (mWriter != nullptr) mWriter->stop();
  mWriter.clear();
  mVideoAdded = false;
  mMediaListener = listener;
  mRenegotiationProvider = provider;

  mSurfaceSource = new (std::nothrow) android::SurfaceMediaSource(mWidth, mHeight);
  mClock = new (std::nothrow) SyncedClock;
  mTimestamper = new (std::nothrow) Timestamper;
  mFrameRepeater = new (std::nothrow) FrameRepeater(mClock, mTimestamper);
  mMediaInterface = new (std::nothrow) QastMediaInterface(this);
  mWriter = new (std::nothrow) NorlaMP2TSWriter(mClock, info.markUnitEnd != 0, mMediaInterface);
  return mSurfaceSource != nullptr && mWriter != nullptr && mClock != nullptr &&
         mTimestamper != nullptr && mFrameRepeater != nullptr && mMediaInterface != nullptr;
}

status_t QastMediaPipeline::startSurfaceSource() {
  ALOGI("Starting surface media source");
  status_t err = mSurfaceSource->start();
  if (err != OK) {
    ALOGE("Surfacemedia source returning error : %d", err);
    mSurfaceSource.clear();
  }
  return err;
}

status_t QastMediaPipeline::setupDefaults() {
  mAudioMode = kAudioModeLpcm;
  mLpcmFlag = false;
  mAudioBitRate = kDefaultAudioBitRate;
  mSampleRate = kDefaultSampleRate;
  // An audio mode that sets no frame size must still capture whole buffers.
  mAudioFrameSize = kLpcmFrameSize;
  if (loadConfig(kConfigPath) != OK) {
    ALOGE("Unable to load config from %s!", kConfigPath);
    return -1;
  }
  ssize_t index = mConfig.indexOfKey(String8(kAudioBitRateKey));
  if (index >= 0) {
    int bitRate = atoi(mConfig.valueAt(size_t(index)).string());
    if (bitRate >= 1) mAudioBitRate = bitRate;
  }
  return OK;
}

status_t QastMediaPipeline::loadConfig(const char* path) {
  if (path == nullptr) {
    ALOGE("Invalid config file name");
    return -1;
  }
  FILE* file = fopen(android::systemPath(path).string(), "r");
  if (file == nullptr) {
    ALOGE("Unable to open file %s. Does it exist?", path);
    return -1;
  }
  readConfigLines(file, &mConfig);
  fclose(file);
  return OK;
}

status_t QastMediaPipeline::doAudioSetup() {
  sp<NorlaAudioSource> source = new (std::nothrow)
      NorlaAudioSource(android::AUDIO_SOURCE_REMOTE_SUBMIX, mClock, mSampleRate, mAudioFrameSize,
                       mPackageName, kAudioChannels);
  if (source == nullptr) {
    ALOGE("Audio source can't be created");
    return NO_MEMORY;
  }
  status_t err = source->initCheck();
  if (err != OK) {
    ALOGE("Could not open submix device for recording: %d", err);
    return NO_INIT;
  }
  sp<android::MediaSource> encoder;
  if (mAudioMode == kAudioModeAac) {
    encoder = new (std::nothrow) NorlaAACEncoder(source, mAudioBitRate);
    ALOGI("Using AAC audio");
  } else {
    encoder = new (std::nothrow) LPCMEncoder(source, mLpcmFlag);
    ALOGI("Using LPCM audio");
  }
  if (encoder == nullptr) {
    ALOGE("Audio encoder can't be created");
    return NO_MEMORY;
  }
  if (mWriter != nullptr) mWriter->addSource(encoder);
  return OK;
}

status_t QastMediaPipeline::start() {
  Mutex::Autolock l(mLock);
  if (!mInitialized) {
    ALOGE("Media pipeline is not initialized");
    return NO_INIT;
  }
  QastStats::getInstance()->start();
  mTimestamper->reset();
  mClock->set(0);

  status_t err = startFrameServer();
  if (err != OK) {
    ALOGE("%s: Unable to start frame server, error %d", __PRETTY_FUNCTION__, err);
    return err;
  }
  if (mVideoAdded) {
    err = mWriter->start(mSinkIp, uint16_t(mSinkRtpPort), uint16_t(mSinkRtcpPort),
                         uint16_t(mLocalRtcpPort));
    CHECK(err == OK);
    ALOGI("Writer started....");
  }
  Mutex::Autolock v(mVideoLock);
  mStarted = true;
  return OK;
}

status_t QastMediaPipeline::stop() {
  Mutex::Autolock l(mLock);
  QastStats::getInstance()->stop();
  {
    Mutex::Autolock v(mVideoLock);
    if (mFrameServerSource != nullptr) mFrameServerSource->shutdown();
    mStarted = false;
  }
  if (mWriter != nullptr && mWriter->stop() != OK) {
    ALOGE("Error while stopping TS writer.");
  }
  stopFrameServer();
  return OK;
}

status_t QastMediaPipeline::uninit() {
  stop();
  Mutex::Autolock l(mLock);
  if (mMediaInterface != nullptr) mMediaInterface->stop();
  mWriter.clear();
  mVideoEncoder.clear();
  stopFrameServer();
  mFrameRepeater.clear();
  mClock.clear();
  mTimestamper.clear();
  if (mSurfaceSource != nullptr) {
    mSurfaceSource->stop();
    mSurfaceSource->setFrameAvailableListener(nullptr);
    mSurfaceSource.clear();
  }
  mRenegotiationProvider.clear();
  mMediaListener.clear();
  mMediaInterface.clear();
  mInitialized = false;
  return OK;
}

status_t QastMediaPipeline::requestIdrFrame() {
  Mutex::Autolock l(mLock);
  if (mVideoEncoder == nullptr) {
    ALOGW("Request IDR came, video encoder needs to be created first");
    return NO_INIT;
  }
  mVideoEncoder->requestIdrFrame();
  return OK;
}

status_t QastMediaPipeline::setVideoBitrate(int bps) {
  sp<AMessage> msg = new AMessage(kWhatSetVideoBitrate, mWorkHandler);
  msg->setInt32(kKeyInt32Data, bps);
  msg->post();
  return OK;
}

void QastMediaPipeline::onSetVideoBitrate(const sp<AMessage>& msg) {
  Mutex::Autolock l(mLock);
  if (mVideoEncoder == nullptr) {
    ALOGI("Video encoder needs to be created first");
    return;
  }
  int32_t bps = 0;
  CHECK(msg->findInt32(kKeyInt32Data, &bps));
  mVideoEncoder->setBitRate(bps);
}

status_t QastMediaPipeline::connectToFrameServer() {
  sp<android::IBinder> binder =
      android::defaultServiceManager()->getService(android::String16(kFrameServerName));
  mFrameServer = android::IFrameServer::asInterface(binder);
  if (mFrameServer == nullptr) {
    ALOGE("%s: Could not connect to frame server", __PRETTY_FUNCTION__);
    return android::UNKNOWN_ERROR;
  }
  ALOGI("Connected to HWC");
  return OK;
}

status_t QastMediaPipeline::startFrameServer() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  if (mFrameServer == nullptr || mFrameServerStarted) {
    ALOGW("Cannot start frameServer, mFrameServer = %p, mFrameServerStarted = %d",
          static_cast<void*>(mFrameServer.get()), mFrameServerStarted);
    return OK;
  }
  status_t err = mFrameServer->start(this);
  if (err != OK) {
    ALOGE("%s: Unable to start frame server, error %d", __PRETTY_FUNCTION__, err);
    return err;
  }
  mFrameServerStarted = true;
  android::FrameServerPolicy policy;
  policy.width = int32_t(mWidth);
  policy.height = int32_t(mHeight);
  policy.fps = int32_t(mFrameRate);
  err = mFrameServer->setResolution(&policy, new FrameListenerWorkaround(this));
  ALOGD("setResolution returned %d", err);
  return OK;
}

status_t QastMediaPipeline::stopFrameServer() {
  ALOGI("%s", __PRETTY_FUNCTION__);
  status_t err = OK;
  if (mFrameServer != nullptr && mFrameServerStarted) {
    err = mFrameServer->stop(false);
    if (err != OK) {
      ALOGE("%s: Unable to stop frame server, error %d", __PRETTY_FUNCTION__, err);
    }
  } else {
    ALOGW("Cannot stop frameServer, mFrameServer = %p, mFrameServerStarted = %d",
          static_cast<void*>(mFrameServer.get()), mFrameServerStarted);
  }
  mFrameServerStarted = false;
  return err;
}

status_t QastMediaPipeline::frameTypeChanged(const android::FrameInfo& info) {
  ALOGI("%s: %dx%d %d/%d", __PRETTY_FUNCTION__, info.width, info.height, info.frameRateNum,
        info.frameRateDen);
  char value[PROPERTY_VALUE_MAX];
  property_get(kRenegotiationProperty, value, "true");
  if (strcmp(value, "true") != 0) return OK;
  if (info.frameType == 0) return OK;

  sp<IRenegotiationProvider> provider;
  sp<android::IFrameServer> frameServer;
  {
    Mutex::Autolock l(mLock);
    provider = mRenegotiationProvider;
    frameServer = mFrameServer;
  }
  if (provider == nullptr || frameServer == nullptr) return OK;

  VideoFormat request;
  request.width = uint16_t(info.width);
  request.height = uint16_t(info.height);
  request.fpsNum = info.frameRateNum;
  request.fpsDen = info.frameRateDen == 0 ? 1 : info.frameRateDen;
  VideoFormat format = provider->renegotiateFormat(request);

  android::FrameServerPolicy policy;
  policy.width = format.width;
  policy.height = format.height;
  policy.fps = int32_t(wholeFrameRate(format.fpsNum, format.fpsDen));
  frameServer->setResolution(&policy, new FrameListenerWorkaround(this));
  return OK;
}

status_t QastMediaPipeline::bufferInfoChanged(const android::FrameInfo& info) {
  ALOGI("%s: %dx%d %d/%d", __PRETTY_FUNCTION__, info.width, info.height, info.frameRateNum,
        info.frameRateDen);
  // The components belong to the pipeline mutex, which comes first.
  sp<SyncedClock> clock;
  sp<Timestamper> timestamper;
  sp<android::IFrameServer> frameServer;
  sp<android::SurfaceMediaSource> surfaceSource;
  {
    Mutex::Autolock l(mLock);
    clock = mClock;
    timestamper = mTimestamper;
    frameServer = mFrameServer;
    surfaceSource = mSurfaceSource;
  }

  Mutex::Autolock v(mVideoLock);
  if (memcmp(&info, &mLastFrameInfo, sizeof(info)) == 0) {
    ALOGI("%s:No change in the frame info. Dont start new media pipeline.", __PRETTY_FUNCTION__);
    return OK;
  }
  mLastFrameInfo = info;
  if (mFrameServerSource != nullptr) {
    mFrameServerSource->shutdown();
    mFrameServerSource.clear();
  }

  sp<VideoSourceInfo> sourceInfo = new VideoSourceInfo;
  if (info.frameType != 0) {
    sp<HwcVideoSource> source = new HwcVideoSource(
        clock, timestamper, frameServer, int(info.width), int(info.height), int(info.cropLeft),
        int(info.cropTop), int(info.bufferWidth), int(info.bufferHeight), info.lumaStride,
        info.chromaStride, info.format);
    mFrameServerSource = source;
    sourceInfo->fpsNum = info.frameRateNum;
    sourceInfo->fpsDen = info.frameRateDen;
    sourceInfo->preset = info.frameType == kFrameTypeVideo;
    queueVideoSetup(source, sourceInfo);
  } else {
    sourceInfo->fpsNum = 0;
    sourceInfo->fpsDen = 0;
    queueVideoSetup(surfaceSource, sourceInfo);
  }
  return OK;
}

status_t QastMediaPipeline::shutdownVideo() {
  {
    Mutex::Autolock v(mVideoLock);
    if (mFrameServerSource != nullptr) {
      mFrameServerSource->shutdown();
      mFrameServerSource.clear();
    }
    mLastFrameInfo = android::FrameInfo();
  }
  {
    Mutex::Autolock l(mLock);
    if (mVideoEncoder == nullptr) return OK;
  }
  queueVideoSetup(nullptr, new VideoSourceInfo);
  return android::WOULD_BLOCK;
}

void QastMediaPipeline::queueVideoSetup(const sp<android::MediaSource>& source,
                                        const sp<VideoSourceInfo>& info) {
  sp<AMessage> msg = new AMessage(kWhatVideoSetup, mWorkHandler);
  msg->setObject(kKeySourceObject, source);
  msg->setPointer(kKeySourcePointer, source.get());
  msg->setObject(kKeyVideoSourceInfo, info);
  msg->post();
}

void QastMediaPipeline::onVideoSetup(const sp<AMessage>& msg) {
  // The object under "source" keeps the source alive until here.
  void* pointer = nullptr;
  msg->findPointer(kKeySourcePointer, &pointer);
  sp<android::MediaSource> source = static_cast<android::MediaSource*>(pointer);
  sp<android::RefBase> object;
  msg->findObject(kKeyVideoSourceInfo, &object);
  sp<VideoSourceInfo> info = static_cast<VideoSourceInfo*>(object.get());
  if (info == nullptr) info = new VideoSourceInfo;
  doVideoSetup(source, info);
}

// What one video setup takes from the pipeline under its mutex, and what
// it learns on the way.
struct QastMediaPipeline::VideoSetup {
  sp<NorlaMP2TSWriter> writer;
  sp<Timestamper> timestamper;
  sp<android::SurfaceMediaSource> surfaceSource;
  sp<FrameRepeater> frameRepeater;
  sp<IRenegotiationProvider> provider;
  sp<QastMediaInterface> mediaInterface;
  // The source's format; 0 where it says nothing.
  int32_t sourceType = 0;
  int32_t width = 0;
  int32_t height = 0;
  sp<IFormatChangeListener> listener;
  SelectedCodec codec;
  // The codec's frame rate, never zero.
  uint32_t fpsNum = 0;
  uint32_t fpsDen = 0;
};

void QastMediaPipeline::doVideoSetup(sp<android::MediaSource> source,
                                     const sp<VideoSourceInfo>& info) {
  VideoSetup setup;
  takeVideoSetupParts(&setup);
  if (setup.writer == nullptr || setup.timestamper == nullptr) {
    ALOGI("Video source setup canceled: Streaming was stopped");
    return;
  }

  setup.writer->removeSource(NorlaMP2TSWriter::StreamVideo);

  if (source == nullptr) {
    Mutex::Autolock l(mLock);
    mVideoEncoder.clear();
    return;
  }

  readSourceFormat(source, *info, &setup);
  if (!chooseCodec(*info, &setup)) return;
  sp<android::MediaSource> encoderSource = buildVideoChain(source, setup);
  if (encoderSource == nullptr) return;

  Mutex::Autolock l(mLock);
  if (!createVideoEncoder(encoderSource, *info, setup)) return;

  uint32_t frameRate = setup.fpsNum / setup.fpsDen;
  setup.writer->addSource(mVideoEncoder);
  if (setup.mediaInterface != nullptr) {
    setup.mediaInterface->updateConfiguration(setup.width, setup.height, int(frameRate));
  }
  startWriterForFirstVideo(setup.writer);
}

void QastMediaPipeline::takeVideoSetupParts(VideoSetup* setup) {
  Mutex::Autolock l(mLock);
  setup->writer = mWriter;
  setup->timestamper = mTimestamper;
  setup->surfaceSource = mSurfaceSource;
  setup->frameRepeater = mFrameRepeater;
  setup->provider = mRenegotiationProvider;
  setup->mediaInterface = mMediaInterface;
}

void QastMediaPipeline::readSourceFormat(const sp<android::MediaSource>& source,
                                         const VideoSourceInfo& info, VideoSetup* setup) {
  sp<android::MetaData> format = source->getFormat();
  if (format != nullptr) {
    if (!format->findInt32(kKeySourceType, &setup->sourceType)) setup->sourceType = 0;
    if (!format->findInt32(kKeyWidth, &setup->width)) setup->width = 0;
    if (!format->findInt32(kKeyHeight, &setup->height)) setup->height = 0;
  }
  ALOGI("Video source provides %dx%d @ %d/%d Hz", setup->width, setup->height, info.fpsNum,
        info.fpsDen);
}

bool QastMediaPipeline::chooseCodec(const VideoSourceInfo& info, VideoSetup* setup) {
  VideoFormat request;
  request.width = uint16_t(setup->width);
  request.height = uint16_t(setup->height);
  request.fpsNum = info.fpsNum;
  request.fpsDen = info.fpsDen;
  setup->listener = setup->provider != nullptr ? setup->provider->selectCodec(request) : nullptr;
  if (setup->listener == nullptr) {
    // The video stream is gone already; the encoder member stays as it was.
    ALOGE("selectCodec returned no codec listener, video not set up");
    return false;
  }
  setup->codec = setup->listener->getSelectedCodec();
  const SelectedCodec& codec = setup->codec;
  logSelectedCodec(codec);

  // The timestamper divides by the rate.
  setup->fpsNum = codec.fpsNum;
  setup->fpsDen = codec.fpsDen;
  if (setup->fpsNum == 0 || setup->fpsDen == 0) {
    ALOGW("Codec frame rate %d/%d is invalid, using 60/1", setup->fpsNum, setup->fpsDen);
    setup->fpsNum = 60;
    setup->fpsDen = 1;
  }
  setup->timestamper->setFrameRate(int(setup->fpsNum), int(setup->fpsDen),
                                   codec.frameDropSupported ? kIdleFrameRate : 0);
  return true;
}

sp<android::MediaSource> QastMediaPipeline::buildVideoChain(const sp<android::MediaSource>& source,
                                                            const VideoSetup& setup) {
  if (setup.sourceType != 0) {
    if (setup.frameRepeater != nullptr) setup.frameRepeater->setSource(nullptr);
    return source;
  }
  ALOGI("Clone mode source");
  CHECK(source.get() == static_cast<android::MediaSource*>(setup.surfaceSource.get()));
  if (setup.frameRepeater == nullptr) {
    ALOGE("Frame repeater is not created");
    return nullptr;
  }
  sp<RGBToNV12Converter> converter = new (std::nothrow)
      RGBToNV12Converter(source, setup.width, setup.height, 0, 0, setup.width, setup.height);
  if (converter == nullptr) {
    ALOGE("Color converter cannot be created");
    return nullptr;
  }
  if (setup.frameRepeater->setSource(converter) != OK) {
    ALOGE("setSource returned error");
    return nullptr;
  }
  return setup.frameRepeater;
}

bool QastMediaPipeline::createVideoEncoder(const sp<android::MediaSource>& encoderSource,
                                           const VideoSourceInfo& info, const VideoSetup& setup) {
  const SelectedCodec& codec = setup.codec;
  char value[PROPERTY_VALUE_MAX];
  property_get(kSlicesProperty, value, "2");
  uint32_t slices = codec.maxSlices > 1 ? uint16_t(atoi(value)) : codec.maxSlices;
  if (slices < 1 || slices > kMaxSlices) slices = kDefaultSlices;

  mVideoEncoder = new (std::nothrow) VAH264Encoder(encoderSource, setup.listener, int(slices),
                                                   H264Profile(codec.profile),
                                                   H264Level(codec.level));
  if (mVideoEncoder == nullptr) {
    ALOGE("Video encoder can't be created");
    return false;
  }
  if (info.preset && mVideoEncoder->setConfig(VAH264Encoder::Config::presetVideo()) != OK) {
    ALOGE("Could not configure the encoder");
    return false;
  }
  return true;
}

void QastMediaPipeline::startWriterForFirstVideo(const sp<NorlaMP2TSWriter>& writer) {
  if (mVideoAdded) return;
  bool started;
  {
    Mutex::Autolock v(mVideoLock);
    started = mStarted;
  }
  if (started) {
    status_t err = writer->start(mSinkIp, uint16_t(mSinkRtpPort), uint16_t(mSinkRtcpPort),
                                 uint16_t(mLocalRtcpPort));
    CHECK(err == OK);
    ALOGI("Writer started...");
  }
  mVideoAdded = true;
}

sp<HwcVideoSource> QastMediaPipeline::currentFrameServerSource() {
  Mutex::Autolock v(mVideoLock);
  return mFrameServerSource;
}

// Each frame goes to the source of the chain current when it comes; the
// lock is not held while the source runs, so a replaced source finishes the
// call it is in while the setup goes on.
status_t QastMediaPipeline::onFramePrepare(int64_t frameTime, int64_t refTime) {
  sp<HwcVideoSource> source = currentFrameServerSource();
  if (source == nullptr) return INVALID_OPERATION;
  return source->onFramePrepare(frameTime, refTime);
}

status_t QastMediaPipeline::onFrameReady(buffer_handle_t handle,
                                         android::HWCBufferHandleType type, int64_t frameTime,
                                         int64_t refTime) {
  sp<HwcVideoSource> source = currentFrameServerSource();
  if (source == nullptr) return INVALID_OPERATION;
  return source->onFrameReady(handle, type, frameTime, refTime);
}

status_t QastMediaPipeline::onFrameReady(buffer_handle_t handle, int64_t frameTime,
                                         int64_t refTime, int reserved, int* reservedOut) {
  ALOGI("%s", __PRETTY_FUNCTION__);
  sp<HwcVideoSource> source = currentFrameServerSource();
  if (source == nullptr) return INVALID_OPERATION;
  return source->onFrameReady(handle, frameTime, refTime, reserved, reservedOut);
}

}  // namespace qast
}  // namespace norla
