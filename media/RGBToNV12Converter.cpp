#define LOG_TAG "RGBToNV12Converter"

#include "media/RGBToNV12Converter.h"

#include <new>

#include <string.h>

#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <metadatabuffer/NorlaMetadataBuffer.h>
#include <utils/Check.h>
#include <utils/Log.h>
#include <utils/Timers.h>

#include "media/MetaDataKeys.h"
#include "media/QastStats.h"

namespace norla {
namespace qast {

using android::GraphicBuffer;
using android::MediaBuffer;
using android::MediaBufferGroup;
using android::MetaData;
using android::nsecs_t;
using android::NorlaMetadataBuffer;
using android::OK;
using android::sp;
using android::status_t;

namespace {

const int32_t kColorFormatNV12 = 21;
const int kOutputBufferCount = 4;
const uint32_t kOutputUsage = GraphicBuffer::USAGE_HW_VIDEO_ENCODER |
                              GraphicBuffer::USAGE_HW_COMPOSER | GraphicBuffer::USAGE_HW_RENDER |
                              GraphicBuffer::USAGE_HW_TEXTURE;

// The handle in the second field of a record [u32 type][handle].
buffer_handle_t handleOf(const MediaBuffer* record) {
  buffer_handle_t handle;
  memcpy(&handle, static_cast<const uint8_t*>(record->data()) + 4, sizeof(handle));
  return handle;
}

int roundUp(int value, int multiple) { return (value + multiple - 1) / multiple * multiple; }

}  // namespace

RGBToNV12Converter::RGBToNV12Converter(const sp<android::MediaSource>& source, int outWidth,
                                       int outHeight, int blitX, int blitY, int blitWidth,
                                       int blitHeight)
    : mSource(source),
      mOutWidth(outWidth),
      mOutHeight(outHeight),
      mAlignedWidth(roundUp(outWidth, 64)),
      mAlignedHeight(roundUp(outHeight, 32)),
      mBlitX(blitX),
      mBlitY(blitY),
      mBlitWidth(blitWidth),
      mBlitHeight(blitHeight),
      mStarted(false),
      mInWidth(0),
      mInHeight(0),
      mGroup(nullptr),
      mModule(nullptr),
      mDevice(nullptr) {}

RGBToNV12Converter::~RGBToNV12Converter() {
  if (mStarted) stop();
}

status_t RGBToNV12Converter::start(MetaData*) {
  if (mStarted) {
    ALOGW("start() called when scaler is already started");
    return OK;
  }
  sp<MetaData> sourceFormat = mSource->getFormat();
  CHECK(sourceFormat->findInt32(kKeyWidth, &mInWidth));
  CHECK(sourceFormat->findInt32(kKeyHeight, &mInHeight));

  const hw_module_t* module = nullptr;
  hw_device_t* device = nullptr;
  if (hw_get_module(GRALLOC_HARDWARE_MODULE_ID, &module) == 0 && module != nullptr) {
    if (module->methods->open(module, GRALLOC_HARDWARE_GPU0, &device) != 0) device = nullptr;
  }
  if (module == nullptr || device == nullptr) {
    ALOGE("Init failure");
    return android::UNKNOWN_ERROR;
  }
  mModule = reinterpret_cast<const gralloc_module_t*>(module);
  mDevice = device;

  mGroup = new MediaBufferGroup;
  for (int i = 0; i < kOutputBufferCount; ++i) {
    sp<GraphicBuffer> buffer = new GraphicBuffer(uint32_t(mAlignedWidth),
                                                 uint32_t(mAlignedHeight),
                                                 android::HAL_PIXEL_FORMAT_NV12, kOutputUsage);
    if (buffer->initCheck() != OK) {
      // A record naming no buffer would only fail later, frame by frame.
      status_t err = buffer->initCheck();
      ALOGE("Failed to allocate output buffer: %d", err);
      mStarted = true;
      stop();
      return err;
    }
    ALOGI("Created handle %p, buffer = %dx%d, stride = %d", buffer->handle,
          int(buffer->getWidth()), int(buffer->getHeight()), int(buffer->getStride()));
    mGraphicBuffers.push_back(buffer);
    auto* record = new NorlaMetadataBuffer(android::NorlaMetadataBufferTypeGrallocHandle,
                                           reinterpret_cast<intptr_t>(buffer->handle));
    mMetadataBuffers.push_back(record);
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    record->Serialize(bytes, size);
    mGroup->add_buffer(new MediaBuffer(bytes, size));
  }
  mStarted = true;
  return OK;
}

status_t RGBToNV12Converter::stop() {
  if (!mStarted) {
    ALOGW("stop() called when scaler has not been started");
    return OK;
  }
  delete mGroup;
  mGroup = nullptr;
  for (NorlaMetadataBuffer* record : mMetadataBuffers) delete record;
  mMetadataBuffers.clear();
  mGraphicBuffers.clear();
  // The device only proved the allocator present; it is not kept open.
  if (mDevice != nullptr) mDevice->close(mDevice);
  mDevice = nullptr;
  mModule = nullptr;
  mStarted = false;
  return OK;
}

sp<MetaData> RGBToNV12Converter::getFormat() {
  sp<MetaData> format = new (std::nothrow) MetaData;
  if (format == nullptr) return nullptr;
  format->setInt32(kKeyWidth, mOutWidth);
  format->setInt32(kKeyHeight, mOutHeight);
  format->setInt32(kKeyBufferWidth, mAlignedWidth);
  format->setInt32(kKeyBufferHeight, mAlignedHeight);
  format->setInt32(kKeyLumaStride, mAlignedWidth);
  format->setInt32(kKeyChromaStride, mAlignedWidth);
  format->setInt32(kKeyColorFormat, kColorFormatNV12);
  format->setInt32(kKeyHandleMode, 1);
  format->setCString(kKeyMIMEType, android::MEDIA_MIMETYPE_VIDEO_RAW);
  sp<MetaData> sourceFormat = mSource != nullptr ? mSource->getFormat() : nullptr;
  int32_t value = 0;
  if (sourceFormat != nullptr && sourceFormat->findInt32(kKeyFrameRateN, &value)) {
    format->setInt32(kKeyFrameRateN, value);
  }
  if (sourceFormat != nullptr && sourceFormat->findInt32(kKeyFrameRateD, &value)) {
    format->setInt32(kKeyFrameRateD, value);
  }
  return format;
}

status_t RGBToNV12Converter::read(MediaBuffer** out, const ReadOptions* options) {
  CHECK(!options);
  *out = nullptr;

  MediaBuffer* tmpIn = nullptr;
  status_t err = mSource->read(&tmpIn, nullptr);
  if (err == android::ERROR_END_OF_STREAM || err == android::INFO_FORMAT_CHANGED) return err;
  if (err == android::NOT_ENOUGH_DATA) return android::NOT_ENOUGH_DATA;
  if (err != OK) {
    ALOGE("Failed to read input video frame: %d", err);
    return err;
  }
  CHECK(tmpIn);
  CHECK(tmpIn->size() == 4 + sizeof(buffer_handle_t));

  MediaBuffer* outBuf = nullptr;
  err = mGroup->acquire_buffer(&outBuf);
  if (err != OK) {
    tmpIn->release();
    ALOGE("acquire_buffer error %d\n", err);
    return err;
  }
  CHECK(outBuf);
  CHECK(outBuf->size() == 4 + sizeof(buffer_handle_t));

  const nsecs_t t0 = android::systemTime(android::SYSTEM_TIME_MONOTONIC);
  int result = mModule->blit(mModule, handleOf(tmpIn), handleOf(outBuf), mBlitWidth,
                             mBlitHeight, mBlitX, mBlitY, 0, 0, 0);
  // Counted before the result is looked at, so failed blits are timed too.
  const nsecs_t elapsed = android::systemTime(android::SYSTEM_TIME_MONOTONIC) - t0;
  QastStats::getInstance()->updateColorConversionTime(elapsed);
  if (result != 0) {
    ALOGE("Blit2 failed");
    tmpIn->release();
    outBuf->release();
    return android::UNKNOWN_ERROR;
  }

  outBuf->set_range(0, outBuf->size());
  outBuf->meta_data()->clear();
  int64_t timeUs = 0;
  // Without a time of its own, the frame gets that of the blit, on the
  // surface's own monotonic time base.
  if (!tmpIn->meta_data()->findInt64(kKeyTime, &timeUs)) timeUs = t0 / 1000;
  outBuf->meta_data()->setInt64(kKeyTime, timeUs);
  tmpIn->release();
  *out = outBuf;
  return OK;
}

}  // namespace qast
}  // namespace norla
