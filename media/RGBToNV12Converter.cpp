#define LOG_TAG "RGBToNV12Converter"

#include "media/RGBToNV12Converter.h"

#include <new>

#include <mediafw/MediaDefs.h>
#include <utils/Log.h>

#include "media/MetaDataKeys.h"

namespace norla {
namespace qast {

using android::MetaData;
using android::sp;
using android::status_t;

namespace {

const int32_t kColorFormatNV12 = 21;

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
      mBlitHeight(blitHeight) {}

RGBToNV12Converter::~RGBToNV12Converter() {}

status_t RGBToNV12Converter::start(MetaData*) { return android::INVALID_OPERATION; }

status_t RGBToNV12Converter::stop() {
  ALOGW("stop() called when scaler has not been started");
  return android::OK;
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

status_t RGBToNV12Converter::read(android::MediaBuffer** out, const ReadOptions*) {
  if (out != nullptr) *out = nullptr;
  return android::INVALID_OPERATION;
}

}  // namespace qast
}  // namespace norla
