/*
 * Converts an RGB region to NV12 two rows at a time, through a plain, SSE4.1 or AVX2 kernel.
 * convert() asks currentPath() for the path, which is the forced one if a test set it and
 * otherwise the best the processor has, and kernelOf() maps it to a function. The plain kernel
 * here also starts at any even column, so that vector kernels can finish their rows with it.
 */
#include "RgbToNv12.h"

#include <atomic>

#include <graphics/testing/GraphicsControl.h>
#include <utils/testing/TestState.h>

namespace android {
namespace rgb_to_nv12 {

namespace {

using testing::BlitPath;

// Needs no clamp: black gives 4224 >> 8 = 16 and white (220 x 255 + 4224) >> 8 = 235.
inline uint8_t luma(const uint8_t* p, int ir, int ib) {
  return uint8_t((kYR * p[ir] + kYG * p[1] + kYB * p[ib] + kYBias) >> 8);
}

// The processor's best path, looked up once.
BlitPath detectedPath() {
  static const BlitPath path = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return BlitPath::kAvx2;
    if (__builtin_cpu_supports("sse4.1")) return BlitPath::kSse41;
    return BlitPath::kPlain;
  }();
  return path;
}

bool supported(BlitPath path) {
  switch (path) {
    case BlitPath::kAuto:
    case BlitPath::kPlain:
      return true;
    case BlitPath::kSse41:
      // Detection tries AVX2 first, and a processor with AVX2 also runs SSE4.1, so anything but
      // kPlain will do.
      return detectedPath() != BlitPath::kPlain;
    case BlitPath::kAvx2:
      return detectedPath() == BlitPath::kAvx2;
  }
  return false;
}

std::atomic<BlitPath> gForced{BlitPath::kAuto};

void resetControls() { gForced.store(BlitPath::kAuto); }
const testing::TestStateResetRegistration gReset(&resetControls);

BlitPath currentPath() {
  BlitPath forced = gForced.load(std::memory_order_relaxed);
  return forced == BlitPath::kAuto ? detectedPath() : forced;
}

RowPairKernel kernelOf(BlitPath path) {
  switch (path) {
    case BlitPath::kAvx2: return rowPairAvx2;
    case BlitPath::kSse41: return rowPairSse41;
    default: return rowPairPlain;
  }
}

}  // namespace

// Writes chroma in whole Cb, Cr pairs, so an odd w needs w + 1 bytes in uv: with w = 5 the last
// block fills uv[4] and uv[5].
void rowPairPlainFrom(const uint8_t* s0, const uint8_t* s1, uint8_t* y0, uint8_t* y1,
                      uint8_t* uv, uint32_t x, uint32_t w, bool bgra) {
  const int ir = bgra ? 2 : 0;
  const int ib = bgra ? 0 : 2;
  for (; x < w; x += 2) {
    const uint8_t* a0 = s0 + size_t(x) * 4;
    const uint8_t* b0 = s1 + size_t(x) * 4;
    // A last odd column counts its pixel twice, so every block sums four.
    const bool pair = x + 1 < w;
    const uint8_t* a1 = pair ? a0 + 4 : a0;
    const uint8_t* b1 = pair ? b0 + 4 : b0;
    y0[x] = luma(a0, ir, ib);
    y1[x] = luma(b0, ir, ib);
    if (pair) {
      y0[x + 1] = luma(a1, ir, ib);
      y1[x + 1] = luma(b1, ir, ib);
    }
    const int32_t sr = a0[ir] + a1[ir] + b0[ir] + b1[ir];
    const int32_t sg = a0[1] + a1[1] + b0[1] + b1[1];
    const int32_t sb = a0[ib] + a1[ib] + b0[ib] + b1[ib];
    // The bias keeps the sum positive and the result within 16..240: pure red gives Cr = (14392 x
    // 1020 + 16842752) >> 17 = 240, and cyan gives 16.
    uv[x] = uint8_t((kCbR * sr + kCbG * sg + kCbB * sb + kChromaBias) >> kChromaShift);
    uv[x + 1] = uint8_t((kCrR * sr + kCrG * sg + kCrB * sb + kChromaBias) >> kChromaShift);
  }
}

void rowPairPlain(const uint8_t* s0, const uint8_t* s1, uint8_t* y0, uint8_t* y1, uint8_t* uv,
                  uint32_t w, bool bgra) {
  rowPairPlainFrom(s0, s1, y0, y1, uv, 0, w, bgra);
}

void convert(const uint8_t* src, size_t srcStride, bool bgra, uint8_t* y, size_t yStride,
             uint8_t* uv, size_t uvStride, uint32_t w, uint32_t h) {
  // Chosen once per call, so forcing another path meanwhile cannot mix kernels within a region.
  const RowPairKernel kernel = kernelOf(currentPath());
  uint32_t row = 0;
  for (; row + 1 < h; row += 2) {
    const uint8_t* s0 = src + size_t(row) * srcStride;
    uint8_t* y0 = y + size_t(row) * yStride;
    kernel(s0, s0 + srcStride, y0, y0 + yStride, uv + size_t(row / 2) * uvStride, w, bgra);
  }
  // An odd height leaves one row: with h = 5 the loop handles rows 0 to 3, and row 4 fills chroma
  // row 2 alone.
  if (row < h) {
    const uint8_t* s0 = src + size_t(row) * srcStride;
    uint8_t* y0 = y + size_t(row) * yStride;
    kernel(s0, s0, y0, y0, uv + size_t(row / 2) * uvStride, w, bgra);
  }
}

}  // namespace rgb_to_nv12

namespace testing {

bool forceBlitPath(BlitPath path) {
  // Refusing here keeps gForced to paths the processor can run, since currentPath() does not check
  // again. kAuto is accepted and ends the forcing.
  if (!rgb_to_nv12::supported(path)) return false;
  rgb_to_nv12::gForced.store(path);
  return true;
}

BlitPath blitPath() { return rgb_to_nv12::currentPath(); }

const char* blitPathName(BlitPath path) {
  switch (path) {
    case BlitPath::kAuto: return "auto";
    case BlitPath::kPlain: return "plain";
    case BlitPath::kSse41: return "sse41";
    case BlitPath::kAvx2: return "avx2";
  }
  return "?";
}

}  // namespace testing
}  // namespace android
