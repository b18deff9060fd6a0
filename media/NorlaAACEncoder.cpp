#define LOG_TAG "NorlaAACEncoder"

#include "media/NorlaAACEncoder.h"

#include <math.h>

#include <new>

#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <utils/Check.h>
#include <utils/Log.h>

#include "codec/base/BaseCodec.h"
#include "codec/base/CodecParams.h"
#include "codec/base/MediaData.h"
#include "media/AacCodecFactory.h"
#include "media/MetaDataKeys.h"
#include "media/TsStreamTypes.h"

namespace norla {
namespace qast {

using android::MediaBuffer;
using android::MediaBufferGroup;
using android::MetaData;
using android::NO_INIT;
using android::NO_MEMORY;
using android::OK;
using android::sp;
using android::status_t;
using android::UNKNOWN_ERROR;

namespace {

// The encoder's record: AAC-LC, left/right stereo, ADTS, global gains.
const int32_t kObjectTypeLc = 2;
const int32_t kNoAuxObjectType = -1;
const int32_t kStereoLeftRight = 1;
const int32_t kOutputAdts = 0;
const int32_t kNsModeGlobalGain = 0;

// The one output buffer: the writer holds it while it writes the unit out.
const size_t kOutputBuffers = 1;

}  // namespace

NorlaAACEncoder::NorlaAACEncoder(const sp<android::MediaSource>& source, int bitRate)
    : mSource(source),
      mStarted(false),
      mBufferGroup(nullptr),
      mBitRate(bitRate),
      mEncoder(nullptr),
      mInputFrame(nullptr),
      mOutputFrame(nullptr),
      mReclaimer(kOutputBuffers, LOG_TAG) {}

NorlaAACEncoder::~NorlaAACEncoder() {
  stop();
  mSource.clear();
  // mReclaimer retries its retired groups as it goes.
}

sp<MetaData> NorlaAACEncoder::getFormat() {
  sp<MetaData> meta = new MetaData;
  meta->setCString(kKeyMIMEType, android::MEDIA_MIMETYPE_AUDIO_AAC);
  meta->setCString(kKeyDecoderComponent, "NorlaAACEncoder");
  meta->setInt32(kKeyPMT_stream_type, kTsStreamTypeAac);
  meta->setInt32(kKeyPES_stream_id, kTsStreamIdAac);
  return meta;
}

status_t NorlaAACEncoder::initCheck() {
  sp<MetaData> format = mSource != nullptr ? mSource->getFormat() : nullptr;
  // A source whose construction failed has no format.
  if (format == nullptr) return NO_INIT;
  int32_t sampleRate = 0;
  int32_t channels = 0;
  CHECK(format->findInt32(kKeySampleRate, &sampleRate));
  CHECK(format->findInt32(kKeyChannelCount, &channels));

  mEncoder = createAacCodec();
  if (mEncoder == nullptr) {
    ALOGE("Failed to create AAC Encoder object!");
    return NO_MEMORY;
  }

  KVR::AACEncoderParams params;
  params.inputInfo.channels = channels;
  params.inputInfo.sampleFrequency = sampleRate;
  params.bitrate = mBitRate;
  params.audioObjectType = kObjectTypeLc;
  params.auxAudioObjectType = kNoAuxObjectType;
  params.stereoMode = kStereoLeftRight;
  params.outputFormat = kOutputAdts;
  params.nsMode = kNsModeGlobalGain;
  KVR::Result result = mEncoder->Init(&params);
  if (result != 0) {
    ALOGE("NorlaAACEncoder::initCheck() Failed to initialize AAC encoder, error (%d)",
          int(result));
    cleanup();
    return UNKNOWN_ERROR;
  }

  mInputFrame = new KVR::MediaData;
  mOutputFrame = new KVR::MediaData;
  // An empty descriptor refuses a size; nothing is lost by that.
  mInputFrame->SetDataSize(0);
  mOutputFrame->SetDataSize(0);
  return OK;
}

void NorlaAACEncoder::cleanup() {
  if (mBufferGroup != nullptr) {
    MediaBufferGroup* group = mBufferGroup;
    mBufferGroup = nullptr;
    mReclaimer.reclaimRetired();
    mReclaimer.reclaim(group);
  }
  delete mOutputFrame;
  mOutputFrame = nullptr;
  delete mInputFrame;
  mInputFrame = nullptr;
  // The encoder closes itself as it goes.
  delete mEncoder;
  mEncoder = nullptr;
}

status_t NorlaAACEncoder::start(MetaData* params) {
  if (mStarted) {
    ALOGW("Call start() when encoder already started");
    return OK;
  }
  status_t err = initCheck();
  if (err != OK) {
    ALOGE("initCheck returned error (%d)", err);
    return err;
  }

  KVR::AudioCodecParams info;
  mEncoder->GetInfo(&info);
  mBufferGroup = new MediaBufferGroup;
  mBufferGroup->add_buffer(new MediaBuffer(info.suggestedOutputSize));

  err = mSource->start(params);
  if (err != OK) {
    ALOGE("Source can't be started (%d)", err);
    cleanup();
    return err;
  }
  mStarted = true;
  return OK;
}

status_t NorlaAACEncoder::stop() {
  if (!mStarted) {
    ALOGW("Call stop() when encoder has not started");
    return OK;
  }
  cleanup();
  mSource->stop();
  mStarted = false;
  return OK;
}

status_t NorlaAACEncoder::read(MediaBuffer** out, const ReadOptions* options) {
  *out = nullptr;
  if (mBufferGroup == nullptr) return NO_INIT;

  MediaBuffer* output = nullptr;
  status_t err = mBufferGroup->acquire_buffer(&output);
  if (err != OK) {
    ALOGE("mBufferGroup->acquire_buffer returned error %d", err);
    return err;
  }

  MediaBuffer* input = nullptr;
  err = mSource->read(&input, options);
  if (err != OK) {
    ALOGE("Failed to read audio: %d", err);
    output->release();
    return err;
  }

  int64_t timeUs = 0;
  bool hasTime = input->meta_data()->findInt64(kKeyTime, &timeUs);

  // The input's valid bytes start at its range offset.
  unsigned char* in = static_cast<unsigned char*>(input->data()) + input->range_offset();
  mInputFrame->SetBufferPointer(in, unsigned(input->size() - input->range_offset()));
  mInputFrame->SetDataSize(unsigned(input->range_length()));
  mOutputFrame->SetBufferPointer(static_cast<unsigned char*>(output->data()),
                                 unsigned(output->size()));
  mOutputFrame->SetDataSize(0);

  KVR::Result result = mEncoder->GetFrame(mInputFrame, mOutputFrame);
  if (result != 0) {
    ALOGE("Failed to encode frame (%d)", int(result));
    input->release();
    output->release();
    return UNKNOWN_ERROR;
  }
  input->release();

  // Without a capture time the unit carries the encoder's own start time of
  // the frame.
  if (!hasTime) timeUs = int64_t(llround(mOutputFrame->ptsStart * 1e6));
  output->set_range(0, mOutputFrame->GetDataSize());
  output->meta_data()->setInt64(kKeyTime, timeUs);
  *out = output;
  return OK;
}

}  // namespace qast
}  // namespace norla
