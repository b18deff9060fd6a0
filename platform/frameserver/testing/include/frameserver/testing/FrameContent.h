#ifndef ANDROID_FRAMESERVER_TESTING_FRAMECONTENT_H
#define ANDROID_FRAMESERVER_TESTING_FRAMECONTENT_H

#include <stddef.h>
#include <stdint.h>

#include <functional>

namespace android {
namespace testing {

// The picture of one frame, for drawing or reading: NV12 planes at the
// top-left corner of the visible picture.
struct Nv12View {
  uint8_t* y = nullptr;
  uint32_t yStride = 0;
  uint8_t* uv = nullptr;  // interleaved Cb, Cr
  uint32_t uvStride = 0;
  uint32_t width = 0;
  uint32_t height = 0;
};

enum class FrameContentMode {
  // Every frame is the same picture (that of frame 0).
  kStatic,
  // A box that moves with the frame index over a fixed background.
  kMovingBox,
  // Drawn by the test's renderer.
  kScripted,
};

typedef std::function<void(uint64_t index, const Nv12View& view)> FrameRenderer;

// Draws frame index of the mode; a pure function of its arguments. The
// index is drawn into the picture, one bit per whole macroblock of the top
// rows (luma 235 for a 1, 16 for a 0), so a decoded picture names the frame
// it came from; kStatic draws frame 0 every time. kScripted only calls the
// renderer, if any.
void renderFrameContent(FrameContentMode mode, uint64_t index, const Nv12View& view,
                        const FrameRenderer& renderer = FrameRenderer());

// How many index bits a picture of this size carries (at most 20).
uint32_t frameIndexBits(uint32_t width, uint32_t height);
// The top-left pixel of the 16 x 16 macroblock that carries index bit bit in
// a picture this wide: the bits fill the top macroblock rows in order. Every
// picture that names its frame, in any pixel format, uses this layout.
void frameIndexBitOrigin(uint32_t bit, uint32_t width, uint32_t* x, uint32_t* y);
// The index drawn into a picture, read from the centre of each macroblock;
// -1 when a macroblock holds neither level.
int64_t readFrameIndex(const uint8_t* y, uint32_t yStride, uint32_t width, uint32_t height);

}  // namespace testing
}  // namespace android

#endif
