#ifndef ANDROID_VIDEOENCODER_SRC_H264WRITER_H
#define ANDROID_VIDEOENCODER_SRC_H264WRITER_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace android {
namespace h264 {

// A picture in whole macroblocks: 8-bit luma and the two chroma planes of
// 4:2:0, each row after row without padding.
struct Picture {
  uint32_t mbWidth = 0;
  uint32_t mbHeight = 0;
  std::vector<uint8_t> y;   // 16 mbWidth x 16 mbHeight
  std::vector<uint8_t> cb;  // 8 mbWidth x 8 mbHeight
  std::vector<uint8_t> cr;

  void resize(uint32_t mbW, uint32_t mbH);
  bool sameMacroblock(const Picture& other, uint32_t mbX, uint32_t mbY) const;
};

struct StreamSettings {
  uint32_t profileIdc = 66;
  bool constrainedBaseline = true;  // constraint_set0 and constraint_set1
  uint32_t levelIdc = 40;
  uint32_t mbWidth = 1;
  uint32_t mbHeight = 1;
  // Frame cropping in 2-pixel units, 0 for none.
  uint32_t cropRight = 0;
  uint32_t cropBottom = 0;
  uint32_t sliceCount = 1;  // at most mbHeight
  // slice_type 2 and 0 instead of 7 and 5.
  bool allSliceTypes = false;
};

// Writes an Annex B stream that any decoder reads back exactly: IDR
// pictures of I_PCM macroblocks, P pictures that skip the macroblocks equal
// to the reference and send the others as I_PCM, no deblocking, CAVLC.
class H264Writer {
 public:
  // SPS, PPS and one IDR picture.
  void writeIdr(const StreamSettings& settings, const Picture& picture,
                std::vector<uint8_t>* out);
  // One P picture predicted from ref, the picture coded before it.
  void writeP(const StreamSettings& settings, const Picture& picture, const Picture& ref,
              std::vector<uint8_t>* out);

  // The worst case of one access unit: I_PCM everywhere, emulation
  // prevention on every third byte, and room for the headers.
  static size_t maxAccessUnitSize(uint32_t mbCount);

 private:
  void writeSlices(const StreamSettings& settings, const Picture& picture, const Picture* ref,
                   std::vector<uint8_t>* out);

  uint32_t mFrameNum = 0;
  uint32_t mIdrPicId = 0;
};

}  // namespace h264
}  // namespace android

#endif
