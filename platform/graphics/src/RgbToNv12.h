#ifndef ANDROID_GRAPHICS_SRC_RGBTONV12_H
#define ANDROID_GRAPHICS_SRC_RGBTONV12_H

// RGB to NV12 (BT.601, limited range) in exact integer arithmetic, the same
// on every instruction-set path:
//   Y  = (66 R + 129 G + 25 B + 4224) >> 8
//   Cb = (-4857 SR - 9535 SG + 14392 SB + 2^24 + 2^16) >> 17
//   Cr = (14392 SR - 12052 SG - 2340 SB + 2^24 + 2^16) >> 17
// where SR, SG, SB are four times the mean of a 2x2 block's pixels that lie
// inside the region: the sum of four, twice the sum of two, or four times
// one. Each rule is within 0.27 of the exact formula before rounding, and
// the chroma weights sum to 0, so a grey gives Cb = Cr = 128 exactly.

#include <stddef.h>
#include <stdint.h>

namespace android {
namespace rgb_to_nv12 {

enum : int32_t {
  kYR = 66,
  kYG = 129,
  kYB = 25,
  kYBias = (16 << 8) + 128,
  kCbR = -4857,
  kCbG = -9535,
  kCbB = 14392,
  kCrR = 14392,
  kCrG = -12052,
  kCrB = -2340,
  kChromaShift = 17,
  kChromaBias = (128 << kChromaShift) + (1 << (kChromaShift - 1)),
};

// The three luma weights of one pixel as bytes in its byte order, alpha's 0.
inline int32_t lumaWeights(bool bgra) {
  const int32_t first = bgra ? kYB : kYR;
  const int32_t last = bgra ? kYR : kYB;
  return first | (kYG << 8) | (last << 16);
}

// Converts two rows of a region w pixels wide: s0 and s1 point at their
// first pixel (4 bytes each; B first when bgra), y0 and y1 at their first
// luma sample, uv at the first Cb of the chroma row. A last odd row passes
// itself as both rows (s1 == s0, y1 == y0): its blocks are then the mean of
// its own pixels.
typedef void (*RowPairKernel)(const uint8_t* s0, const uint8_t* s1, uint8_t* y0, uint8_t* y1,
                              uint8_t* uv, uint32_t w, bool bgra);

// The plain rule from pixel x (even) to the end of the rows; the vector
// kernels finish their rows with it.
void rowPairPlainFrom(const uint8_t* s0, const uint8_t* s1, uint8_t* y0, uint8_t* y1,
                      uint8_t* uv, uint32_t x, uint32_t w, bool bgra);

void rowPairPlain(const uint8_t* s0, const uint8_t* s1, uint8_t* y0, uint8_t* y1, uint8_t* uv,
                  uint32_t w, bool bgra);
void rowPairSse41(const uint8_t* s0, const uint8_t* s1, uint8_t* y0, uint8_t* y1, uint8_t* uv,
                  uint32_t w, bool bgra);
void rowPairAvx2(const uint8_t* s0, const uint8_t* s1, uint8_t* y0, uint8_t* y1, uint8_t* uv,
                 uint32_t w, bool bgra);

// The whole region, a pair of rows at a time through the chosen path.
void convert(const uint8_t* src, size_t srcStride, bool bgra, uint8_t* y, size_t yStride,
             uint8_t* uv, size_t uvStride, uint32_t w, uint32_t h);

}  // namespace rgb_to_nv12
}  // namespace android

#endif
