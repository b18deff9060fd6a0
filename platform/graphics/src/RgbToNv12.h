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

// How the vector paths form a pixel's luma sum: a byte multiply-add of its
// bytes with four byte weights into two 16-bit halves, then a multiply-add
// of the halves with two 16-bit weights (mix).
//  - R, G, B, A: the pixel's bytes as unsigned times the signed weights 22,
//    43, 25, 0, mixed 3 and 1, since 66 = 3 x 22 and 129 = 3 x 43.
//  - B, G, R, A: G cannot take a 3 out of its weight beside B's 25, so the
//    unsigned weights 25, 129, 66, 0 meet the pixel's bytes less 128 as
//    signed, mixed 1 and 1; the bias adds 128 x 220 back.
// Either way the bias brings the sum to 0..65535 with the sample in its
// high byte.
template <bool kBgra>
struct LumaRule;
template <>
struct LumaRule<false> {
  static constexpr int32_t bytes = (kYR / 3) | ((kYG / 3) << 8) | (kYB << 16);
  static constexpr int32_t mix = 3 | (1 << 16);
  static constexpr int32_t bias = kYBias;
  static_assert(kYR % 3 == 0 && kYG % 3 == 0, "the red and green weights share a 3");
};
template <>
struct LumaRule<true> {
  static constexpr int32_t bytes = kYB | (kYG << 8) | (kYR << 16);
  static constexpr int32_t mix = 1 | (1 << 16);
  static constexpr int32_t bias = kYBias + 128 * (kYR + kYG + kYB);
};

// How the vector paths form a block's chroma: the weights of Cb and of Cr
// each sum to 0, so
//   Cb = kCbR (SR - SG) + kCbB (SB - SG),  Cr = kCrR (SR - SG) + kCrB (SB - SG),
// one 16-bit multiply-add of the two differences each; and since the bias
// is 257 x 2^16, a sample is ((product >> 16) + 257) >> 1, which takes the
// high 16 bits of the product and word arithmetic only.
static_assert(kCbR + kCbG + kCbB == 0 && kCrR + kCrG + kCrB == 0,
              "the chroma weights sum to 0");
static_assert(kChromaBias == 257 << 16, "the chroma bias is a whole number of 2^16");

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
