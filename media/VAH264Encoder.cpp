// Turns the raw NV12 frames of a source into H.264 access units with the library's video encoder.
// start brings up the source, configures the encoder from the source's format and then runs a
// thread whose threadLoop reads a frame, submits it and queues it. read takes the oldest queued
// frame, fetches its output and gives the input back. mLock and mCondition tie these two sides
// together, while mEncoderLock keeps the encoder from being released during a control call or an
// output fetch. stop joins the thread before it tears anything down, and start may follow again.
#define LOG_TAG "VAH264Encoder"

#include "media/VAH264Encoder.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <new>

#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <utils/Check.h>
#include <utils/Errors.h>
#include <utils/Log.h>
#include <utils/Properties.h>
#include <utils/Timers.h>
#include <videoencoder/VideoEncoderDefs.h>

#include "media/MetaDataKeys.h"
#include "media/QastStats.h"
#include "media/TsStreamTypes.h"

namespace norla {
namespace qast {

using android::asConfigSet;
using android::Encode_Status;
using android::ENCODE_SUCCESS;
using android::MediaBuffer;
using android::MediaBufferGroup;
using android::MetaData;
using android::OK;
using android::sp;
using android::status_t;

namespace {

// The one colour format initCheck accepts; a source with another makes start fail with BAD_VALUE.
const int32_t kColorFormatNV12 = 21;
// Number of buffers start adds to the output group; the reclaimer is constructed with the same
// number.
const size_t kOutputBuffers = 3;

// The integer value of a property, false when it is not set.
bool intProperty(const char* key, int* value) {
  char text[PROPERTY_VALUE_MAX];
  // On false the caller's *value is left untouched.
  if (property_get(key, text, "") <= 0) return false;
  *value = atoi(text);
  // atoi turns text that is no number into 0, and that still counts as set, so callers check the
  // range themselves.
  return true;
}

// Only the exact text "true" counts: "1", "TRUE" and an unset property all give false.
bool propertyIsTrue(const char* key) {
  char text[PROPERTY_VALUE_MAX];
  property_get(key, text, "false");
  return strcmp(text, "true") == 0;
}

}  // namespace

// The constructor starts from these values too. The two slice limits are caps on the count given
// to the constructor, and intraPolicy selects the key frame pattern in chooseIntraPeriod and
// threadLoop.
VAH264Encoder::Config VAH264Encoder::Config::presetDefault() {
  Config c;
  c.longIntraPeriod = 0.5f;
  c.deliveryMode = 1;
  c.reserved2 = 0;
  c.minQp = 0;
  c.maxSlicesFirst = 2;
  c.maxSlicesSecond = 2;
  c.reserved6 = 0;
  c.rcMode = 2;
  c.flags[0] = c.flags[1] = c.flags[2] = 1;
  c.reserved8 = 0;
  c.intraPolicy = 0;
  return c;
}

// Policy 1 means more than another interval: setQpLimits then also caps the QP at 38 and switches
// to VBR, unless qast.abr.enable is true.
VAH264Encoder::Config VAH264Encoder::Config::presetVideo() {
  Config c = presetDefault();
  c.longIntraPeriod = 4.0f;
  c.reserved2 = 20;
  c.minQp = 20;
  c.intraPolicy = 1;
  return c;
}

// Nothing is allocated or opened here; the encoder and the output group exist only from start to
// stop. The listener is kept twice because the encode thread clears one reference after the first
// input and the reader clears the other after the first output.
VAH264Encoder::VAH264Encoder(const sp<android::MediaSource>& source,
                             const sp<IFormatChangeListener>& listener, int slices,
                             H264Profile profile, H264Level level)
    : mSource(source),
      mListener(listener),
      mFirstOutputListener(listener),
      mVideoWidth(0),
      mVideoHeight(0),
      mCropLeft(0),
      mCropTop(0),
      mBufferWidth(0),
      mBufferHeight(0),
      mBufferLumaStride(0),
      mBufferChromaStride(0),
      mFormat(0),
      mScaledWidth(0),
      mScaledHeight(0),
      mFrameSize(0),
      mVideoFrameRateN(0),
      mVideoFrameRateD(0),
      mVideoBitRate(0),
      mVideoColorFormat(0),
      mFrameCount(0),
      mProfile(profile),
      mLevel(level),
      mMaxFramesInFlight(1),
      mStarted(false),
      mInFlight(0),
      mNoData(false),
      mErrorStatus(OK),
      mSlices(slices),
      mEncoder(nullptr),
      mConfig(Config::presetDefault()),
      mHandleMode(0),
      mOutBufGroup(nullptr),
      mReclaimer(kOutputBuffers, LOG_TAG),
      mLastOutputTime(0) {}

VAH264Encoder::~VAH264Encoder() {
  ALOGI("Destruct  VAH264Encoder");
  bool started;
  {
    android::Mutex::Autolock l(mLock);
    // The flag is copied out so that mLock is free again when stop takes it; the mutex is not
    // recursive.
    started = mStarted;
  }
  if (started) stop();
  // mReclaimer retries its retired groups as it goes.
}

// The configuration is used while start sets the encoder up, so it can change only while stopped.
// chooseIntraPeriod writes into the stored copy, and those changes last until the next setConfig.
status_t VAH264Encoder::setConfig(const Config& config) {
  android::Mutex::Autolock l(mLock);
  if (mStarted) return android::INVALID_OPERATION;
  mConfig = config;
  return OK;
}

// Size, rate and colour format are filled in by initCheck, so before the first start they read 0.
// The bit rate follows later changes through setBitRate.
sp<MetaData> VAH264Encoder::getFormat() {
  sp<MetaData> format = new MetaData;
  format->setInt32(kKeyWidth, mVideoWidth);
  format->setInt32(kKeyHeight, mVideoHeight);
  format->setInt32(kKeyBitRate, mVideoBitRate);
  format->setInt32(kKeyFrameRateN, mVideoFrameRateN);
  format->setInt32(kKeyFrameRateD, mVideoFrameRateD);
  format->setInt32(kKeyColorFormat, mVideoColorFormat);
  format->setCString(kKeyMIMEType, android::MEDIA_MIMETYPE_VIDEO_AVC);
  format->setCString(kKeyDecoderComponent, "VAH264Encoder");
  format->setInt32(kKeyPMT_stream_type, kTsStreamTypeH264);
  format->setInt32(kKeyPES_stream_id, kTsStreamIdH264);
  return format;
}

status_t VAH264Encoder::start(MetaData* meta) {
  // Zero marks that no output has been seen, so the pause between two runs is not counted as a
  // frame interval.
  mLastOutputTime = 0;
  {
    android::Mutex::Autolock l(mLock);
    if (mStarted) {
      ALOGW("Call start() when encoder already started");
      return OK;
    }
  }
  // If the source refuses, nothing else has been acquired yet and there is nothing to undo; every
  // later failure has to go through undoStart.
  status_t err = mSource->start(meta);
  if (err != OK) return err;
  {
    android::Mutex::Autolock l(mLock);
    // The counters start over before the thread exists. An error or no-data mark left from the
    // last run would otherwise be the first thing read reports.
    mFrameCount = 0;
    mInFlight = 0;
    mErrorStatus = OK;
    mNoData = false;
  }

  android::IVideoEncoder* encoder = android::createVideoEncoder(android::MEDIA_MIMETYPE_VIDEO_AVC);
  if (encoder == nullptr) {
    ALOGE("Failed to create encoder");
    undoStart();
    return android::NO_MEMORY;
  }
  {
    android::Mutex::Autolock c(mEncoderLock);
    // Published under mEncoderLock because the control calls test this pointer under the same
    // lock.
    mEncoder = encoder;
  }

  err = initCheck();
  if (err != OK) {
    undoStart();
    return err;
  }

  // Asked after initCheck, which has given the encoder its picture size and bit rate by then.
  uint32_t maxSize = 0;
  mEncoder->getMaxOutSize(&maxSize);
  for (size_t i = 0; i < kOutputBuffers; ++i) mOutBufGroup->add_buffer(new MediaBuffer(maxSize));

  Encode_Status encStatus = mEncoder->start();
  if (encStatus != ENCODE_SUCCESS) {
    ALOGE("Failed to initialize the encoder: %d", encStatus);
    undoStart();
    return android::UNKNOWN_ERROR;
  }

  // Started only now that everything it stands for exists.
  {
    android::Mutex::Autolock l(mLock);
    mStarted = true;
  }
  // mStarted has to be true before the thread runs: a threadLoop that finds it false gives its
  // frame back and ends.
  err = run("qast_video_enc");
  if (err != OK) {
    {
      android::Mutex::Autolock l(mLock);
      mStarted = false;
    }
    // undoStart only releases the encoder, so the successful start above is paired with its stop
    // here. The flag is cleared first, which turns control calls away with NO_INIT.
    mEncoder->stop();
    undoStart();
    return err;
  }
  return OK;
}

// Takes back what a failing start has acquired, at whatever step it failed: the encoder and the
// group may still be null, but the source must be running.
void VAH264Encoder::undoStart() {
  {
    android::Mutex::Autolock c(mEncoderLock);
    if (mEncoder != nullptr) {
      android::releaseVideoEncoder(mEncoder);
      mEncoder = nullptr;
    }
  }
  // Nothing was handed out yet, so the group has all its buffers.
  delete mOutBufGroup;
  mOutBufGroup = nullptr;
  mSource->stop();
  mHandleMode = 0;
}

// Copies the source's format into the members, chooses the bit rate and configures the encoder.
// Size, rate numerator, colour format, buffer size and strides are mandatory, and a missing one
// aborts through CHECK; the other keys fall back to a default. It needs a started source and an
// existing encoder, and leaves an empty output group for start to fill.
status_t VAH264Encoder::initCheck() {
  sp<MetaData> sourceFormat = mSource->getFormat();
  CHECK(sourceFormat->findInt32(kKeyWidth, &mVideoWidth));
  CHECK(sourceFormat->findInt32(kKeyHeight, &mVideoHeight));
  CHECK(sourceFormat->findInt32(kKeyFrameRateN, &mVideoFrameRateN));
  if (!sourceFormat->findInt32(kKeyFrameRateD, &mVideoFrameRateD)) {
    ALOGI("Frame rate denominator not passed. Setting to 1.");
    mVideoFrameRateD = 1;
  }
  CHECK(sourceFormat->findInt32(kKeyColorFormat, &mVideoColorFormat));
  CHECK(sourceFormat->findInt32(kKeyBufferWidth, &mBufferWidth));
  CHECK(sourceFormat->findInt32(kKeyBufferHeight, &mBufferHeight));
  CHECK(sourceFormat->findInt32(kKeyLumaStride, &mBufferLumaStride));
  CHECK(sourceFormat->findInt32(kKeyChromaStride, &mBufferChromaStride));

  // The rate divides the bit-rate choice, the intra period and the refresh
  // count, so a bad one is caught here.
  if (mVideoFrameRateD <= 0) {
    ALOGW("Invalid frame rate denominator %d. Setting to 1.", mVideoFrameRateD);
    mVideoFrameRateD = 1;
  }
  if (mVideoFrameRateN <= 0) {
    ALOGE("Invalid frame rate numerator %d", mVideoFrameRateN);
    return android::BAD_VALUE;
  }

  if (!sourceFormat->findInt32(kKeyBufferFormat, &mFormat)) mFormat = 0;
  ALOGI("mVideoColorFormat = %d, mFormat = %d", mVideoColorFormat, mFormat);
  if (!sourceFormat->findInt32(kKeyScaledWidth, &mScaledWidth)) mScaledWidth = 0;
  if (!sourceFormat->findInt32(kKeyScaledHeight, &mScaledHeight)) mScaledHeight = 0;
  if (!sourceFormat->findInt32(kKeyCropLeft, &mCropLeft)) mCropLeft = 0;
  if (!sourceFormat->findInt32(kKeyCropTop, &mCropTop)) mCropTop = 0;
  if (!sourceFormat->findInt32(kKeyHandleMode, &mHandleMode)) mHandleMode = 0;
  // A crop origin outside the picture is dropped, not clamped: with a width of 1280 a left crop of
  // 1279 stays, while 1280 becomes 0.
  if (mCropLeft < 0 || mCropLeft > mVideoWidth - 1) mCropLeft = 0;
  if (mCropTop < 0 || mCropTop > mVideoHeight - 1) mCropTop = 0;

  // The rate is rounded to whole frames: 60000/1001 gives 60500 / 1001 = 60 and 30000/1001 gives
  // 30500 / 1001 = 30, which still falls into the lower class of getBitrate.
  mVideoBitRate = getBitrate(mVideoWidth, mVideoHeight,
                             (mVideoFrameRateN + mVideoFrameRateD / 2) / mVideoFrameRateD);
  ALOGI("mVideoBitRate = %d", mVideoBitRate);

  if (mVideoColorFormat != kColorFormatNV12) {
    ALOGE("Color format %d is not supported", mVideoColorFormat);
    return android::BAD_VALUE;
  }

  // NV12 has a full luma plane and a chroma plane half its size: a stride of 1280 and a height of
  // 720 give 1382400 bytes.
  mFrameSize = mBufferLumaStride * mBufferHeight * 3 / 2;

  status_t ret = configure();
  CHECK(ret == OK);

  // The metadata mode must be set before start calls the encoder's own start. undoStart and stop
  // reset mHandleMode, and the next initCheck reads it anew from the source.
  if (mHandleMode != 0) {
    android::VideoParamsMetadataMode mode;
    android::initVideoRecord(&mode, android::VideoParamsTypeMetadataMode);
    mode.enabled = 1;
    ret = mEncoder->setParameters(asConfigSet(&mode));
    CHECK(ret == OK);
  }

  mOutBufGroup = new MediaBufferGroup;
  return OK;
}

// The steps each read a record from the encoder, change some fields and write it back, so the
// other fields keep the library's values. A refusal aborts through CHECK. The common record is
// read once more at the end to log the profile and level the encoder reports.
status_t VAH264Encoder::configure() {
  setCommonParameters();
  setCirConfig();
  setRateControlConfig();
  setAvcParameters();
  setHrdParameters();

  android::VideoParamsCommon common;
  android::initVideoRecord(&common, android::VideoParamsTypeCommon);
  Encode_Status encStatus = mEncoder->getParameters(asConfigSet(&common));
  CHECK(encStatus == ENCODE_SUCCESS);
  ALOGI("getParameters from encoder: profile = %d , level = %d", common.profile,
        int(common.level));
  return OK;
}

// The rate control mode is decided in layers, the last one winning: first the configuration, then
// setQpLimits for policy 1, then qast.vbr.enable. Moving the setQpLimits call changes which one
// wins.
void VAH264Encoder::setCommonParameters() {
  android::VideoParamsCommon common;
  android::initVideoRecord(&common, android::VideoParamsTypeCommon);
  Encode_Status encStatus = mEncoder->getParameters(asConfigSet(&common));
  CHECK(encStatus == ENCODE_SUCCESS);
  ALOGI("mVideoWidth = %d , mVideoHeight = %d ", mVideoWidth, mVideoHeight);
  ALOGI("mVideoFrameRateN = %d , mVideoFrameRateD = %d ", mVideoFrameRateN, mVideoFrameRateD);
  common.rawFormat = android::RAW_FORMAT_NV12;
  common.width = uint32_t(mVideoWidth);
  common.height = uint32_t(mVideoHeight);
  common.frameRateNum = uint32_t(mVideoFrameRateN);
  common.frameRateDenom = uint32_t(mVideoFrameRateD);
  common.rcMode = uint32_t(mConfig.rcMode);
  common.bitRate = uint32_t(mVideoBitRate);

  common.intraPeriod = uint32_t(chooseIntraPeriod());
  setQpLimits(&common);

  if (propertyIsTrue("qast.vbr.enable")) {
    ALOGI("Set Qast rcMode to VBR");
    common.rcMode = android::RATE_CONTROL_VBR;
  }

  common.syncMode = 2;
  // One surface more than the frames in flight, so 2 with the present limit of 1.
  common.surfaceCount = uint32_t(mMaxFramesInFlight + 1);
  setProfileAndLevel(&common);

  encStatus = mEncoder->setParameters(asConfigSet(&common));
  CHECK(encStatus == ENCODE_SUCCESS);
}

// Returns the distance of intra frames in frames, and as a side effect sets longIntraPeriod, in
// seconds, and perhaps minQp in mConfig. It must therefore run before setQpLimits, which reads
// minQp. At 30/1 policy 0 gives 150 frames, policy 1 gives int(20.1) = 20 and any other policy
// gives 300.
int VAH264Encoder::chooseIntraPeriod() {
  const int32_t N = mVideoFrameRateN;
  const int32_t D = mVideoFrameRateD;
  int intraPeriod;
  if (mConfig.intraPolicy == 0) {
    mConfig.longIntraPeriod = 5.0f;
    intraPeriod = int(5.0f * float(N) / float(D));
  } else if (mConfig.intraPolicy == 1) {
    // Not used for the first period: threadLoop switches to these ten seconds after the opening
    // run of short periods.
    mConfig.longIntraPeriod = 10.0f;
    intraPeriod = int(N * 0.67 / D);
  } else {
    mConfig.longIntraPeriod = 10.0f;
    intraPeriod = int(10.0 * N / D);
  }

  int v = 0;
  if (intProperty("qast.video.minqp", &v)) {
    if (v < 0 || v > 52) {
      ALOGW("qast.video.minqp is not in range(%d), use default %d", v, mConfig.minQp);
    } else {
      // A value of 52 passes here, but setQpLimits lowers it to the maximum in force, for instance
      // 51.
      mConfig.minQp = v;
    }
    ALOGI("qast.video.minqp = %d", v);
  }

  if (intProperty("qast.video.idr.intervalms", &v)) {
    if (v < 1) {
      ALOGW("qast.video.idr.intervalms is invalid(%d), use default %d", v, intraPeriod);
    } else {
      // Milliseconds to frames, rounded to the nearest: at 30/1 an interval of 50 ms is 1.5
      // frames, and (500 + 1500) / 1000 gives 2. The 64-bit terms keep the product of rate and
      // interval from overflowing.
      intraPeriod = int((int64_t(D) * 500 + int64_t(N) * v) / (int64_t(D) * 1000));
    }
    ALOGI("qast.video.idr.intervalms = %d ,I frame interval = %d", v, intraPeriod);
  }
  ALOGI("Setting intraPeriod = %d", intraPeriod);
  return intraPeriod;
}

// Defaults come first, then the tighter cap of policy 1, then the property, which overrides both.
// The clamp has to stay last, since it compares the final minimum and maximum.
void VAH264Encoder::setQpLimits(android::VideoParamsCommon* common) {
  common->maxQP = 51;
  common->maxQPIntra = 0;
  if (mConfig.intraPolicy == 1 && !propertyIsTrue("qast.abr.enable")) {
    common->maxQP = 38;
    common->maxQPIntra = 38;
    common->rcMode = android::RATE_CONTROL_VBR;
  }
  common->minQP = uint32_t(mConfig.minQp);
  common->minQPIntra = uint32_t(mConfig.minQp);
  common->minQPInter = uint32_t(mConfig.minQp);
  common->qpControl = 1;

  int v = 0;
  if (intProperty("qast.video.maxqp", &v)) {
    if (v >= 0 && v <= 52) {
      common->maxQP = uint32_t(v);
      common->maxQPIntra = uint32_t(v);
    } else {
      ALOGW("qast.video.maxqp is not in range(%d), ignored", v);
    }
    ALOGI("minqp = %d, maxqp = %d ", mConfig.minQp, v);
  }
  // A minimum above the maximum is refused by the library; the maximum is
  // the one the configuration meant to bound the quality with.
  if (common->minQP > common->maxQP) {
    ALOGW("minqp %d is above maxqp %d, clamping minqp to %d", int(common->minQP),
          int(common->maxQP), int(common->maxQP));
    // With a minQp of 20 and qast.video.maxqp at 10, all three minimums become 10; mConfig.minQp
    // itself keeps 20.
    common->minQP = common->maxQP;
    common->minQPIntra = common->maxQP;
    common->minQPInter = common->maxQP;
  }
}

// A profile other than constrained baseline is encoded as High. A level that h264LevelIdc maps to
// 0 is only logged, and the record keeps the level the encoder reported.
void VAH264Encoder::setProfileAndLevel(android::VideoParamsCommon* common) {
  if (mProfile == H264_PROFILE_CONSTRAINED_BASELINE) {
    common->profile = android::VAProfileH264ConstrainedBaseline;
    ALOGI("Setting Encoder Profile: VAProfileH264ConstrainedBaseline");
  } else {
    common->profile = android::VAProfileH264High;
    ALOGI("Setting Encoder Profile: VAProfileH264High");
  }

  const int level = h264LevelIdc(mLevel);
  if (level != 0) {
    common->level = uint8_t(level);
    ALOGI("Setting EncParamsCommon.level = %d", level);
  } else {
    ALOGE("Unknown level %d", int(mLevel));
  }
}

// Spreads a refresh of the whole picture over two seconds of frames. 1280x720 has 921600 / 256 =
// 3600 macroblocks; at 30/1 that is 3600 / 60 = 60 per frame. The division rounds down, so small
// pictures at high rates would reach 0 and are raised to 1.
void VAH264Encoder::setCirConfig() {
  android::VideoConfigCIR cir;
  android::initVideoRecord(&cir, android::VideoConfigTypeCIR);
  Encode_Status encStatus = mEncoder->getConfig(asConfigSet(&cir));
  CHECK(encStatus == ENCODE_SUCCESS);
  // Frames in two seconds; at least one, so a rate below half a frame per
  // second divides by nothing.
  int32_t framesInTwoSeconds = (2 * mVideoFrameRateN) / mVideoFrameRateD;
  if (framesInTwoSeconds < 1) framesInTwoSeconds = 1;
  int32_t cirMbs = ((mVideoWidth * mVideoHeight) / 256) / framesInTwoSeconds;
  if (cirMbs == 0) {
    ALOGW("cir_num_mbs calculated as 0, overwitten to 1");
    cirMbs = 1;
  }
  cir.cirMbs = uint32_t(cirMbs);
  encStatus = mEncoder->setConfig(asConfigSet(&cir));
  CHECK(encStatus == ENCODE_SUCCESS);
  ALOGI("CIR MBs set to %d", cirMbs);
}

void VAH264Encoder::setRateControlConfig() {
  android::VideoConfigRateControl rateControl;
  android::initVideoRecord(&rateControl, android::VideoConfigTypeRateControl);
  Encode_Status encStatus = mEncoder->getConfig(asConfigSet(&rateControl));
  CHECK(encStatus == ENCODE_SUCCESS);
  rateControl.skipFrameControl = mConfig.flags[Config::kFlagSkipFrame];
  rateControl.frameDropControl = mConfig.flags[Config::kFlagFrameDrop];
  encStatus = mEncoder->setConfig(asConfigSet(&rateControl));
  CHECK(encStatus == ENCODE_SUCCESS);
}

void VAH264Encoder::setAvcParameters() {
  android::VideoParamsAVC avc;
  android::initVideoRecord(&avc, android::VideoParamsTypeAVC);
  Encode_Status encStatus = mEncoder->getParameters(asConfigSet(&avc));
  CHECK(encStatus == ENCODE_SUCCESS);
  avc.vuiFlag = mConfig.flags[Config::kFlagVui];
  avc.deliveryMode = uint32_t(mConfig.deliveryMode);
  // The smaller of the requested count and the configured cap: 4 slices asked for with a cap of 2
  // give 2, and 1 stays 1.
  avc.sliceCountFirst = uint32_t(mConfig.maxSlicesFirst < mSlices ? mConfig.maxSlicesFirst : mSlices);
  avc.sliceCountSecond =
      uint32_t(mSlices < mConfig.maxSlicesSecond ? mSlices : mConfig.maxSlicesSecond);
  // Offsets are passed in units of two pixels, so 8 becomes 4 and an odd 5 is rounded down to 2.
  avc.cropLeftOffset = uint32_t(mCropLeft / 2);
  avc.cropTopOffset = uint32_t(mCropTop / 2);
  avc.scaledWidth = uint16_t(mScaledWidth);
  avc.scaledHeight = uint16_t(mScaledHeight);
  encStatus = mEncoder->setParameters(asConfigSet(&avc));
  CHECK(encStatus == ENCODE_SUCCESS);
}

void VAH264Encoder::setHrdParameters() {
  android::VideoParamsHRD hrd;
  android::initVideoRecord(&hrd, android::VideoParamsTypeHRD);
  Encode_Status encStatus = mEncoder->getParameters(asConfigSet(&hrd));
  CHECK(encStatus == ENCODE_SUCCESS);
  // The buffer holds two seconds at the chosen bit rate and starts 13/16 full: 6000000 bits per
  // second give 12000000 and 9750000. The doubling is done in 64 bits, as it could overflow an
  // int.
  hrd.bufferSize = uint32_t(2 * int64_t(mVideoBitRate));
  hrd.initBufferFullness = uint32_t(double(hrd.bufferSize) * 0.8125);
  encStatus = mEncoder->setParameters(asConfigSet(&hrd));
  CHECK(encStatus == ENCODE_SUCCESS);
}

// One pass reads one frame and submits it; the return value tells the thread whether to run
// another pass. The source is read without mLock, so the reader and the control calls are not held
// up by a slow source.
bool VAH264Encoder::threadLoop() {
  MediaBuffer* tmpIn = nullptr;
  status_t err = mSource->read(&tmpIn);
  if (err == android::NOT_ENOUGH_DATA) {
    android::Mutex::Autolock l(mLock);
    // Lack of data is no error: the mark wakes read, which reports it once, and the thread goes
    // on.
    mNoData = true;
    mCondition.signal();
    return mStarted;
  }
  if (err != OK) {
    if (err != android::ERROR_END_OF_STREAM && err != android::INFO_FORMAT_CHANGED) {
      ALOGE("Failed to read input video frame: %d", err);
    }
    android::Mutex::Autolock l(mLock);
    // End of stream and format changes end the thread just as failures do. The status stays until
    // the next start, and read hands it out only after the frames in flight are drained.
    mErrorStatus = err;
    mCondition.signal();
    return false;
  }
  CHECK(tmpIn != NULL);

  {
    android::Mutex::Autolock l(mLock);
    while (mStarted && mInFlight >= mMaxFramesInFlight) mCondition.wait(mLock);
    // The wait ends for a free slot or for stop. In the second case the frame just read is in no
    // queue yet, so it has to be released here.
    if (!mStarted) {
      tmpIn->release();
      return false;
    }
  }

  android::VideoEncRawBuffer input;
  memset(&input, 0, sizeof(input));
  // The record points into the source's buffer without a copy here, so the buffer is kept in
  // mEncodingBuffers until read has fetched the output.
  input.data = static_cast<uint8_t*>(tmpIn->data()) + tmpIn->range_offset();
  input.size = uint32_t(tmpIn->range_length());
  int64_t timeUs = 0;
  if (!tmpIn->meta_data()->findInt64(kKeyTime, &timeUs)) timeUs = 0;
  input.timeStamp = timeUs;
  if (mListener != nullptr) {
    // Fires once in the life of this object: the reference is dropped and a later start does not
    // bring it back.
    mListener->onFirstInputFrame(timeUs);
    mListener.clear();
  }

  const int32_t N = mVideoFrameRateN;
  const int32_t D = mVideoFrameRateD;
  if (mConfig.intraPolicy == 0) {
    // One IDR a quarter second in.
    if (mFrameCount == int(N * 0.25 / D)) requestIdrFrame();
  } else if (mConfig.intraPolicy == 1) {
    // At 30/1 this is reached after 3 * 20 = 60 frames, three short periods, and the new period is
    // int(30 * 10 + 0.5) = 300. The count follows from the frame rate alone, even when
    // qast.video.idr.intervalms has set another first period.
    if (mFrameCount == 3 * int(N * 0.67 / D)) {
      android::VideoConfigAVCIntraPeriod intra;
      android::initVideoRecord(&intra, android::VideoConfigTypeAVCIntraPeriod);
      Encode_Status encRet = mEncoder->getConfig(asConfigSet(&intra));
      CHECK(encRet == ENCODE_SUCCESS);
      intra.intraPeriod = unsigned(N * mConfig.longIntraPeriod / D + 0.5);
      encRet = mEncoder->setConfig(asConfigSet(&intra));
      CHECK(encRet == ENCODE_SUCCESS);
      ALOGI("new encoder config set for VideoConfigAVCIntraPeriod after mFrameCount(%d) with "
            "intraPeriod(%d)",
            mFrameCount, int(intra.intraPeriod));
    }
  }

  int64_t t0 = android::systemTime(android::SYSTEM_TIME_MONOTONIC);
  Encode_Status encStatus = mEncoder->encode(&input, android::ENCODE_TIMEOUT_INFINITE);
  if (encStatus == ENCODE_SUCCESS) {
    android::Mutex::Autolock l(mLock);
    // Queue entry and mInFlight change under one lock, because read relies on a nonzero count
    // meaning a nonempty queue.
    mEncodingBuffers.push_back(EncodeBuffer{tmpIn, t0});
    // Counted on success only, so after an invalid surface the next frame meets the same count and
    // repeats an intra change due at it.
    ++mFrameCount;
    ++mInFlight;
    mCondition.signal();
    return mStarted;
  }
  // A refused frame was never queued, so this thread still owns it and must give it back.
  tmpIn->release();
  // Only this frame is lost: no error status is set and the next pass reads a new frame. Other
  // failures are stored for read and end the thread.
  if (encStatus == android::ENCODE_INVALID_SURFACE) {
    ALOGE("Failed to encode input video frame beacuse of ENCODE_INVALID_SURFACE error. Going "
          "to try again");
    android::Mutex::Autolock l(mLock);
    mCondition.signal();
    return mStarted;
  }
  ALOGE("Failed to encode input video frame: %d", encStatus);
  android::Mutex::Autolock l(mLock);
  mErrorStatus = android::UNKNOWN_ERROR;
  mCondition.signal();
  return false;
}

// Hands out one access unit in a buffer the caller must release. Frames in flight come first, then
// a no-data mark, then the stored status: if the source ends with one frame queued, this call
// returns that frame and the next one the end of stream. Options are not supported and abort.
status_t VAH264Encoder::read(MediaBuffer** out, const ReadOptions* options) {
  CHECK(!options);
  *out = nullptr;
  EncodeBuffer entry;
  {
    android::Mutex::Autolock l(mLock);
    while (mInFlight == 0 && mErrorStatus == OK && !mNoData) mCondition.wait(mLock);
    if (mInFlight == 0 && mNoData) {
      // Cleared so that each mark is reported once and the next call waits again.
      mNoData = false;
      return android::NOT_ENOUGH_DATA;
    }
    if (mInFlight == 0) {
      ALOGI("Reporting status code %d", mErrorStatus);
      return mErrorStatus;
    }
    CHECK(!mEncodingBuffers.empty());
    entry = mEncodingBuffers.front();
    mEncodingBuffers.pop_front();
    // The slot is freed before the output is fetched, so the thread can submit the next frame
    // while this call waits for the encoder.
    --mInFlight;
    mCondition.signal();
  }

  MediaBuffer* outBuf = nullptr;
  CHECK_EQ(mOutBufGroup->acquire_buffer(&outBuf), OK);

  android::VideoEncOutputBuffer output;
  memset(&output, 0, sizeof(output));
  output.data = static_cast<uint8_t*>(outBuf->data());
  output.bufferSize = uint32_t(outBuf->size());
  output.dataSize = 0;
  output.format = 0;
  Encode_Status encStatus;
  {
    // Held for the whole fetch: stop cannot release the encoder under it, and setBitRate and
    // requestIdrFrame wait until it returns. A null encoder takes the failure path below.
    android::Mutex::Autolock c(mEncoderLock);
    encStatus = mEncoder != nullptr
                    ? mEncoder->getOutput(&output, android::ENCODE_TIMEOUT_INFINITE)
                    : android::ENCODE_NOT_INIT;
  }
  // The encoder took the frame but gave nothing for it. Both buffers go back, the statistics are
  // left alone, and the caller is told to try again.
  if (encStatus == android::ENCODE_NO_OUTPUT) {
    entry.input->release();
    outBuf->release();
    return android::NOT_ENOUGH_DATA;
  }

  if (entry.input != nullptr) {
    int64_t now = android::systemTime(android::SYSTEM_TIME_MONOTONIC);
    QastStats* stats = QastStats::getInstance();
    stats->updateEncodeBits(int(output.dataSize * 8));
    // Nanoseconds from just before the frame was submitted until its output was fetched, including
    // its time in the queue.
    stats->updateEncodeTime(now - entry.startNs);
    if (mLastOutputTime != 0) stats->updateOutputFPS(now - mLastOutputTime);
    mLastOutputTime = now;
    entry.input->release();
  }

  if (encStatus != ENCODE_SUCCESS) {
    ALOGE("Failed to retrieve encoded video frame: %d", encStatus);
    outBuf->release();
    // The encode thread is asked to end but not joined. mStarted stays true, so a later stop still
    // does the full teardown.
    requestExit();
    android::Mutex::Autolock l(mLock);
    mCondition.signal();
    return android::UNKNOWN_ERROR;
  }

  outBuf->set_range(0, output.dataSize);
  outBuf->meta_data()->setInt64(kKeyTime, output.timeStamp);
  *out = outBuf;
  if (mFirstOutputListener != nullptr) {
    mFirstOutputListener->onFirstAccessUnit();
    mFirstOutputListener.clear();
  }
  return OK;
}

// The order matters: the flag and the signal get the thread out of its wait, join makes sure it no
// longer uses the encoder or the source, and only then are buffers, encoder and source taken down.
// A second call finds mStarted false and changes nothing.
status_t VAH264Encoder::stop() {
  ALOGI("stop");
  {
    android::Mutex::Autolock l(mLock);
    if (!mStarted) {
      ALOGW("Call stop() when encoder has not started");
      return OK;
    }
    mStarted = false;
    mCondition.signal();
  }
  ALOGI("Joining encode thread");
  // Called without mLock, which the thread needs to finish its pass. A source read in progress has
  // to return first, since the source is stopped only further down.
  join();

  std::list<EncodeBuffer> pending;
  {
    android::Mutex::Autolock l(mLock);
    mInFlight = 0;
    mFrameCount = 0;
    // Frames submitted but never fetched are moved out under the lock and released after it,
    // before the source they came from is stopped.
    pending.swap(mEncodingBuffers);
  }
  mReclaimer.reclaimRetired();
  MediaBufferGroup* group = mOutBufGroup;
  mOutBufGroup = nullptr;
  // Unlike in undoStart, the group is not deleted directly: output buffers handed out by read may
  // still be with their consumer.
  if (group != nullptr) mReclaimer.reclaim(group);
  for (EncodeBuffer& entry : pending) entry.input->release();

  {
    android::Mutex::Autolock c(mEncoderLock);
    if (mEncoder != nullptr) {
      mEncoder->stop();
      ALOGI("Releasing encoder");
      android::releaseVideoEncoder(mEncoder);
      mEncoder = nullptr;
    }
  }
  ALOGI("Stopping source");
  mSource->stop();
  mHandleMode = 0;
  ALOGI("stop - DONE");
  return OK;
}

status_t VAH264Encoder::setBitRate(int bps) {
  // Where both locks are held, mEncoderLock is taken first and mLock second; the opposite order
  // could deadlock with this method, requestIdrFrame or getEncoderBitrate.
  android::Mutex::Autolock c(mEncoderLock);
  {
    android::Mutex::Autolock l(mLock);
    // Refused until one frame has been submitted; stop resets the count, so this holds again for
    // each run.
    if (!mStarted || mFrameCount < 1 || mEncoder == nullptr) return android::NO_INIT;
  }
  if (bps < 0) {
    ALOGE("Too low to set new bit rate %d", bps);
    return android::BAD_VALUE;
  }
  android::VideoConfigRateControl rateControl;
  android::initVideoRecord(&rateControl, android::VideoConfigTypeRateControl);
  Encode_Status encStatus = mEncoder->getConfig(asConfigSet(&rateControl));
  if (encStatus != ENCODE_SUCCESS) {
    ALOGE("getConfig Failed");
    return OK;
  }
  // The record was read from the encoder first, so an unchanged rate costs no new configuration
  // and the skip and drop settings are written back as they were.
  if (rateControl.bitRate == uint32_t(bps)) {
    ALOGI("No Need to change the BitRate bitrate = %d", bps);
    return OK;
  }
  rateControl.bitRate = uint32_t(bps);
  encStatus = mEncoder->setConfig(asConfigSet(&rateControl));
  if (encStatus != ENCODE_SUCCESS) {
    ALOGE("setConfig Failed");
    return OK;
  }
  // Stored only after the encoder took the rate, so getFormat and getEncoderBitrate do not report
  // a refused one. The HRD buffer is not sized anew here.
  mVideoBitRate = bps;
  ALOGI("New Bitrate = %d is set.", bps);
  return OK;
}

// Also called by threadLoop for policy 0, which must not hold mLock at that point because both
// locks are taken here.
status_t VAH264Encoder::requestIdrFrame() {
  android::Mutex::Autolock c(mEncoderLock);
  {
    android::Mutex::Autolock l(mLock);
    if (!mStarted || mFrameCount < 1 || mEncoder == nullptr) return android::NO_INIT;
  }
  android::VideoConfigIDRRequest request;
  android::initVideoRecord(&request, android::VideoConfigTypeIDRRequest);
  Encode_Status encStatus = mEncoder->setConfig(asConfigSet(&request));
  if (encStatus != ENCODE_SUCCESS) {
    ALOGE("requestIdrFrame: setConfig failed: %d", encStatus);
    return encStatus;
  }
  return OK;
}

// A negative status stands in for the rate until the first frame has been submitted, so callers
// must check the sign.
int VAH264Encoder::getEncoderBitrate() {
  android::Mutex::Autolock c(mEncoderLock);
  android::Mutex::Autolock l(mLock);
  if (!mStarted || mFrameCount < 1 || mEncoder == nullptr) return android::NO_INIT;
  return mVideoBitRate;
}

// Picks by picture size alone, with inclusive bounds: 1280x720 is 921600 pixels and gives
// 10000000, 1920x1080 gives 12000000.
int VAH264Encoder::calcBitrate(int width, int height) {
  int64_t pixels = int64_t(width) * height;
  if (pixels <= 76800) return 2000000;
  if (pixels <= 307200) return 4000000;
  if (pixels <= 622592) return 6000000;
  if (pixels <= 942080) return 10000000;
  return 12000000;
}

// The frame rate matters only above 622592 pixels: 1280x720 gets 6000000 at 30 and 10000000 at 60,
// 1920x1080 gets 9000000 and 16000000. Exactly 30 belongs to the lower class. The product is
// formed in 64 bits so that large sizes cannot overflow.
int VAH264Encoder::getBitrate(int width, int height, int fps) {
  int64_t pixels = int64_t(width) * height;
  if (pixels <= 76800) return 2000000;
  if (pixels <= 307200) return 4000000;
  if (pixels <= 622592) return 6000000;
  if (pixels <= 942080) return fps > 30 ? 10000000 : 6000000;
  return fps > 30 ? 16000000 : 9000000;
}

}  // namespace qast
}  // namespace norla
