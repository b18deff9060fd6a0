#include <frameserver/testing/FrameContent.h>

#include <string.h>

namespace android {
namespace testing {

namespace {

const uint8_t kOne = 235;
const uint8_t kZero = 16;
const uint32_t kMaxBits = 20;

void fillBackground(const Nv12View& v) {
  for (uint32_t y = 0; y < v.height; ++y) {
    for (uint32_t x = 0; x < v.width; ++x) v.y[size_t(y) * v.yStride + x] = uint8_t(x * 2 + y);
  }
  for (uint32_t y = 0; y < (v.height + 1) / 2; ++y) {
    uint8_t* row = v.uv + size_t(y) * v.uvStride;
    for (uint32_t x = 0; x < (v.width + 1) / 2; ++x) {
      row[2 * x] = uint8_t(64 + x * 3);
      row[2 * x + 1] = uint8_t(192 - y * 5);
    }
  }
}

void fillRect(const Nv12View& v, uint32_t x0, uint32_t y0, uint32_t w, uint32_t h, uint8_t luma,
              uint8_t cb, uint8_t cr) {
  for (uint32_t y = y0; y < y0 + h && y < v.height; ++y) {
    for (uint32_t x = x0; x < x0 + w && x < v.width; ++x) v.y[size_t(y) * v.yStride + x] = luma;
  }
  for (uint32_t y = y0 / 2; y < (y0 + h + 1) / 2 && y < (v.height + 1) / 2; ++y) {
    uint8_t* row = v.uv + size_t(y) * v.uvStride;
    for (uint32_t x = x0 / 2; x < (x0 + w + 1) / 2 && x < (v.width + 1) / 2; ++x) {
      row[2 * x] = cb;
      row[2 * x + 1] = cr;
    }
  }
}

}  // namespace

uint32_t frameIndexBits(uint32_t width, uint32_t height) {
  uint32_t mbs = (width / 16) * (height / 16);
  return mbs < kMaxBits ? mbs : kMaxBits;
}

void frameIndexBitOrigin(uint32_t bit, uint32_t width, uint32_t* x, uint32_t* y) {
  const uint32_t mbsPerRow = width / 16;
  *x = (bit % mbsPerRow) * 16;
  *y = (bit / mbsPerRow) * 16;
}

void renderFrameContent(FrameContentMode mode, uint64_t index, const Nv12View& v,
                        const FrameRenderer& renderer) {
  if (mode == FrameContentMode::kScripted) {
    if (renderer) renderer(index, v);
    return;
  }
  if (mode == FrameContentMode::kStatic) index = 0;
  fillBackground(v);
  // The box moves below the macroblocks that carry the index.
  uint32_t mbsPerRow = v.width / 16;
  uint32_t bits = frameIndexBits(v.width, v.height);
  uint32_t indexRows = mbsPerRow == 0 ? 0 : (bits + mbsPerRow - 1) / mbsPerRow;
  uint32_t top = indexRows * 16;
  uint32_t box = 32;
  if (v.height > top) {
    uint32_t room = v.width > box ? v.width - box : 1;
    uint32_t x = uint32_t((index * 12) % room);
    uint32_t rows = v.height - top > box ? v.height - top - box : 1;
    uint32_t y = top + uint32_t((index * 5) % rows);
    fillRect(v, x, y, box, box, uint8_t(200 + index % 50), 90, 240);
  }
  for (uint32_t bit = 0; bit < bits; ++bit) {
    uint32_t x = 0, y = 0;
    frameIndexBitOrigin(bit, v.width, &x, &y);
    fillRect(v, x, y, 16, 16, (index >> bit) & 1 ? kOne : kZero, 128, 128);
  }
}

int64_t readFrameIndex(const uint8_t* y, uint32_t yStride, uint32_t width, uint32_t height) {
  uint32_t bits = frameIndexBits(width, height);
  int64_t index = 0;
  for (uint32_t bit = 0; bit < bits; ++bit) {
    uint32_t mbX = 0, mbY = 0;
    frameIndexBitOrigin(bit, width, &mbX, &mbY);
    uint8_t v = y[size_t(mbY + 8) * yStride + mbX + 8];
    if (v == kOne) {
      index |= int64_t(1) << bit;
    } else if (v != kZero) {
      return -1;
    }
  }
  return index;
}

}  // namespace testing
}  // namespace android
