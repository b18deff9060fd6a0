#ifndef QAST_MEDIA_RGBTONV12CONVERTER_H
#define QAST_MEDIA_RGBTONV12CONVERTER_H

#include <stdint.h>

#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace norla {
namespace qast {

// The colour-conversion stage of the surface path: the graphics hardware
// blits each RGB frame of the surface source into an NV12 buffer of the
// converter's own. For now it describes its output but converts nothing:
// start and read refuse, so a surface-path chain carries no frames yet.
class RGBToNV12Converter : public android::MediaSource {
 public:
  // The output size, then the rectangle of the source that is blitted.
  RGBToNV12Converter(const android::sp<android::MediaSource>& source, int outWidth,
                     int outHeight, int blitX, int blitY, int blitWidth, int blitHeight);

  // INVALID_OPERATION: there is no blit yet.
  android::status_t start(android::MetaData* params = nullptr) override;
  android::status_t stop() override;
  android::sp<android::MetaData> getFormat() override;
  // INVALID_OPERATION: nothing is converted yet.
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
  // Used by the blit, which comes with the conversion.
  [[maybe_unused]] const int mBlitX;
  [[maybe_unused]] const int mBlitY;
  [[maybe_unused]] const int mBlitWidth;
  [[maybe_unused]] const int mBlitHeight;
};

}  // namespace qast
}  // namespace norla

#endif
