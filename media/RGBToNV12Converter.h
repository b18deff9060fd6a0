#ifndef QAST_MEDIA_RGBTONV12CONVERTER_H
#define QAST_MEDIA_RGBTONV12CONVERTER_H

#include <stdint.h>

#include <vector>

#include <graphics/GraphicBuffer.h>
#include <graphics/gralloc.h>
#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaBufferGroup.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {
class NorlaMetadataBuffer;
}

namespace norla {
namespace qast {

// The colour-conversion stage of the surface path: the graphics hardware
// blits each RGB frame of the surface source into one of four NV12 buffers
// of the converter's own and hands out a metadata record naming it, so no
// pixel passes through the processor.
class RGBToNV12Converter : public android::MediaSource {
 public:
  // The output size, then the rectangle of the source that is blitted.
  RGBToNV12Converter(const android::sp<android::MediaSource>& source, int outWidth,
                     int outHeight, int blitX, int blitY, int blitWidth, int blitHeight);

  // Opens the allocator and makes the four output buffers; UNKNOWN_ERROR
  // without the allocator. The source is started by whoever reads this one.
  android::status_t start(android::MetaData* params = nullptr) override;
  // Frees the output buffers and closes the allocator device.
  android::status_t stop() override;
  android::sp<android::MetaData> getFormat() override;
  // One source frame blitted into a free output buffer, waiting for one;
  // the source's error, or UNKNOWN_ERROR when the blit failed.
  android::status_t read(android::MediaBuffer** out,
                         const ReadOptions* options = nullptr) override;

  int alignedWidth() const { return mAlignedWidth; }
  int alignedHeight() const { return mAlignedHeight; }

 protected:
  ~RGBToNV12Converter() override;

 private:
  RGBToNV12Converter(const RGBToNV12Converter&) = delete;
  RGBToNV12Converter& operator=(const RGBToNV12Converter&) = delete;

  const android::sp<android::MediaSource> mSource;
  const int mOutWidth;
  const int mOutHeight;
  // The NV12 buffers' width (and both strides) and height.
  const int mAlignedWidth;
  const int mAlignedHeight;
  const int mBlitX;
  const int mBlitY;
  const int mBlitWidth;
  const int mBlitHeight;

  bool mStarted;
  int32_t mInWidth;
  int32_t mInHeight;
  android::MediaBufferGroup* mGroup;
  const gralloc_module_t* mModule;
  hw_device_t* mDevice;
  std::vector<android::sp<android::GraphicBuffer>> mGraphicBuffers;
  // Their records; each output MediaBuffer wraps the bytes of one.
  std::vector<android::NorlaMetadataBuffer*> mMetadataBuffers;
};

}  // namespace qast
}  // namespace norla

#endif
