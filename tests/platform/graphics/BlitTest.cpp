// The gralloc module's RGB-to-NV12 blit, against the BT.601 limited-range
// formula evaluated in double precision.
#include <gtest/gtest.h>

#include <errno.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include <graphics/GraphicBuffer.h>
#include <graphics/gralloc.h>
#include <graphics/testing/GraphicsControl.h>

namespace android {
namespace {

using testing::BlitPath;

// EXPECT is used since ASSERT cannot sit in a function that returns a value. After a failed lookup
// the result is null, so callers stop at their first use of it. The cast relies on the module
// structure beginning with its hw_module_t.
const gralloc_module_t* gralloc() {
  const hw_module_t* module = nullptr;
  EXPECT_EQ(hw_get_module(GRALLOC_HARDWARE_MODULE_ID, &module), 0);
  return reinterpret_cast<const gralloc_module_t*>(module);
}

// Probes by forcing: a path that forceBlitPath refuses is left out, so if kAvx2 is refused the
// result is kPlain and kSse41. The plain path is tried first and therefore leads the list when it
// is accepted.
std::vector<BlitPath> paths() {
  std::vector<BlitPath> out;
  for (BlitPath p : {BlitPath::kPlain, BlitPath::kSse41, BlitPath::kAvx2}) {
    if (testing::forceBlitPath(p)) out.push_back(p);
  }
  // Each successful probe leaves its path in force, so the choice has to go back to kAuto before
  // returning.
  testing::forceBlitPath(BlitPath::kAuto);
  return out;
}

// A locked buffer with its registry entry.
struct Buffer {
  sp<GraphicBuffer> buffer;
  gralloc_buffer_info_t info;
  uint8_t* base = nullptr;

  // The lock lasts as long as the object, which keeps base valid for the accessors below, and
  // blits run while it is held. Pass a Buffer by reference: a copy would unlock a second time for
  // one lock.
  Buffer(uint32_t w, uint32_t h, PixelFormat format) {
    buffer = new GraphicBuffer(w, h, format, GraphicBuffer::USAGE_HW_TEXTURE);
    EXPECT_EQ(buffer->initCheck(), OK);
    EXPECT_EQ(gralloc()->getBufferInfo(gralloc(), buffer->handle, &info), 0);
    void* p = nullptr;
    EXPECT_EQ(buffer->lock(GraphicBuffer::USAGE_SW_WRITE_OFTEN, &p), OK);
    base = static_cast<uint8_t*>(p);
  }
  ~Buffer() { buffer->unlock(); }
  buffer_handle_t handle() const { return buffer->handle; }
  // lumaStride counts bytes even for four-byte pixels, so only x is scaled by 4. With a stride of
  // 5632, pixel (2, 1) lies 5632 + 8 = 5640 bytes after yOffset. The size_t casts keep the
  // products out of 32-bit arithmetic.
  uint8_t* pixel(uint32_t x, uint32_t y) const {
    return base + info.yOffset + size_t(y) * info.lumaStride + size_t(x) * 4;
  }
  uint8_t luma(uint32_t x, uint32_t y) const {
    return base[info.yOffset + size_t(y) * info.lumaStride + x];
  }
  // Takes block coordinates, not pixels, since one Cb, Cr pair serves 2 x 2 pixels. Pixel (5, 3)
  // is in block (2, 1), whose Cb is at uvOffset + chromaStride + 4 and whose Cr is one byte later.
  uint8_t cb(uint32_t bx, uint32_t by) const {
    return base[info.uvOffset + size_t(by) * info.chromaStride + 2 * bx];
  }
  uint8_t cr(uint32_t bx, uint32_t by) const {
    return base[info.uvOffset + size_t(by) * info.chromaStride + 2 * bx + 1];
  }
  // Copies the whole allocation, stride padding included. Comparing two buffers this way therefore
  // also needs their padding to be equal, not just their pictures.
  std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(base, base + info.size); }
};

// The position x, y applies to source and destination alike. a, b and c are passed on as the
// trailing arguments, for which the module accepts only 0.
int blit(const Buffer& src, const Buffer& dst, int w, int h, int x = 0, int y = 0, int a = 0,
         int b = 0, int c = 0) {
  const gralloc_module_t* m = gralloc();
  return m->blit(m, src.handle(), dst.handle(), w, h, x, y, a, b, c);
}

// Maps 0 to 255 onto 16 to 235: white gives 16 + 219 = 235, and pure red gives 16 + 65.481 =
// 81.481.
double exactY(double r, double g, double b) {
  return 16.0 + 219.0 * (0.299 * r + 0.587 * g + 0.114 * b) / 255.0;
}
// The three weights add up to 0, so any grey lands on 128. Pure blue gives the upper limit, 128 +
// 112 = 240, and pure yellow the lower, 16.
double exactCb(double r, double g, double b) {
  return 128.0 + 224.0 * (-0.168736 * r - 0.331264 * g + 0.5 * b) / 255.0;
}
double exactCr(double r, double g, double b) {
  return 128.0 + 224.0 * (0.5 * r - 0.418688 * g - 0.081312 * b) / 255.0;
}

// Below 1 from the exact value, and equal to it where it is an integer.
::testing::AssertionResult close(double exact, int stored) {
  const double nearest = floor(exact + 0.5);
  // The small tolerance lets an integer that double arithmetic missed by a hair still count as
  // one. An exact 128 accepts only 128, while 81.481 accepts 81 or 82. A wrong value at an integer
  // skips the else branch and reaches the failure below.
  if (fabs(exact - nearest) < 1e-9) {
    if (stored == int(nearest)) return ::testing::AssertionSuccess();
  } else if (fabs(exact - stored) < 1.0) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "stored " << stored << ", exact " << exact;
}

// Checks every sample of the region (0, 0, w, h) of dst against the RGBA
// picture in src, with box chroma over the pixels that exist.
void expectFormula(const Buffer& src, const Buffer& dst, uint32_t w, uint32_t h, bool bgra) {
  // Only red and blue trade places between the two byte orders; green is at index 1 in both.
  const int ir = bgra ? 2 : 0;
  const int ib = bgra ? 0 : 2;
  // One limit covers both planes: five luma faults end the check before any chroma is looked at,
  // which keeps a broken blit from flooding the log.
  size_t faults = 0;
  for (uint32_t y = 0; y < h && faults < 5; ++y) {
    for (uint32_t x = 0; x < w && faults < 5; ++x) {
      const uint8_t* p = src.pixel(x, y);
      auto ok = close(exactY(p[ir], p[1], p[ib]), dst.luma(x, y));
      if (!ok) {
        ++faults;
        ADD_FAILURE() << "Y at " << x << "," << y << ": " << ok.message();
      }
    }
  }
  // Rounding up includes the partial blocks at odd edges: a width of 33 has 17 blocks, the last
  // covering column 32 alone.
  for (uint32_t by = 0; by < (h + 1) / 2 && faults < 5; ++by) {
    for (uint32_t bx = 0; bx < (w + 1) / 2 && faults < 5; ++bx) {
      double r = 0, g = 0, b = 0;
      // Counts the pixels that really exist in the block: 4 inside the picture, 2 on an odd edge,
      // 1 in an odd corner. The loop bounds put at least one pixel in every block, so the division
      // below never meets 0.
      int n = 0;
      for (uint32_t y = 2 * by; y < 2 * by + 2 && y < h; ++y) {
        for (uint32_t x = 2 * bx; x < 2 * bx + 2 && x < w; ++x) {
          const uint8_t* p = src.pixel(x, y);
          r += p[ir];
          g += p[1];
          b += p[ib];
          ++n;
        }
      }
      // The formulas are linear, so converting the mean colour equals taking the mean of the
      // converted pixels.
      r /= n;
      g /= n;
      b /= n;
      auto okCb = close(exactCb(r, g, b), dst.cb(bx, by));
      auto okCr = close(exactCr(r, g, b), dst.cr(bx, by));
      if (!okCb || !okCr) {
        ++faults;
        ADD_FAILURE() << "chroma at block " << bx << "," << by << ": " << okCb.message() << " / "
                      << okCr.message();
      }
    }
  }
}

// The generator's sequence is fixed by its seed, so a failing picture can be made again. Alpha is
// filled as well, but the stride padding after each row is left alone.
void fillRandom(const Buffer& b, uint32_t w, uint32_t h, uint32_t seed) {
  std::mt19937 rng(seed);
  for (uint32_t y = 0; y < h; ++y) {
    uint8_t* p = b.pixel(0, y);
    for (uint32_t i = 0; i < w * 4; ++i) p[i] = uint8_t(rng());
  }
}

// The 256 tiles together hold all 2^24 colours. Because each block is flat, its mean is the colour
// itself, and chroma can be checked without any averaging error.
TEST(GrallocBlit, EveryColourAsFlatBlocksOnEveryPath) {
  // One tile per red value: 256 x 256 blocks of 2 x 2 pixels for green and
  // blue. The plain path is checked against the formula; every other path
  // must give its bytes exactly, and so the same accuracy.
  Buffer src(512, 512, HAL_PIXEL_FORMAT_RGBA_8888);
  Buffer dst(512, 512, HAL_PIXEL_FORMAT_NV12);
  Buffer other(512, 512, HAL_PIXEL_FORMAT_NV12);
  const std::vector<BlitPath> all = paths();
  size_t faults = 0;
  for (int r = 0; r < 256 && faults < 5; ++r) {
    for (uint32_t y = 0; y < 512; ++y) {
      for (uint32_t x = 0; x < 512; ++x) {
        uint8_t* p = src.pixel(x, y);
        p[0] = uint8_t(r);
        p[1] = uint8_t(y / 2);
        p[2] = uint8_t(x / 2);
        // Alpha changes from pixel to pixel inside a block, so a path that mixed it into its sums
        // would break the flat result.
        p[3] = uint8_t(x * 7 + y);
      }
    }
    // The plain path must be forced anew and run first in each round: the loop below leaves
    // another path in force and compares against dst.
    ASSERT_TRUE(testing::forceBlitPath(BlitPath::kPlain));
    ASSERT_EQ(blit(src, dst, 512, 512), 0);
    for (BlitPath path : all) {
      if (path == BlitPath::kPlain) continue;
      ASSERT_TRUE(testing::forceBlitPath(path));
      ASSERT_EQ(blit(src, other, 512, 512), 0);
      if (memcmp(other.base, dst.base, dst.info.size) != 0) {
        ++faults;
        ADD_FAILURE() << testing::blitPathName(path) << " differs from plain at red " << r;
      }
    }
    for (int g = 0; g < 256 && faults < 5; ++g) {
      for (int b = 0; b < 256 && faults < 5; ++b) {
        // Block (b, g) starts at pixel (2b, 2g), matching the x / 2 and y / 2 used to fill the
        // tile.
        const uint32_t x = 2 * uint32_t(b);
        const uint32_t y = 2 * uint32_t(g);
        const double ey = exactY(r, g, b);
        bool ok = close(ey, dst.luma(x, y)) && dst.luma(x + 1, y) == dst.luma(x, y) &&
                  dst.luma(x, y + 1) == dst.luma(x, y) &&
                  dst.luma(x + 1, y + 1) == dst.luma(x, y) &&
                  close(exactCb(r, g, b), dst.cb(b, g)) && close(exactCr(r, g, b), dst.cr(b, g));
        if (!ok) {
          ++faults;
          ADD_FAILURE() << "colour " << r << "," << g << "," << b << ": Y " << int(dst.luma(x, y))
                        << " Cb " << int(dst.cb(b, g)) << " Cr " << int(dst.cr(b, g));
        }
        // Greys must stay free of any tint, at every level and not only at black and white.
        if (r == g && g == b) {
          EXPECT_EQ(dst.cb(b, g), 128);
          EXPECT_EQ(dst.cr(b, g), 128);
        }
      }
    }
    if (r == 0) {
      EXPECT_EQ(dst.luma(0, 0), 16);  // black
      EXPECT_EQ(dst.cb(0, 0), 128);
      EXPECT_EQ(dst.cr(0, 0), 128);
    }
    if (r == 255) {
      // Pixel (510, 510) opens block (255, 255), where green and blue are also 255.
      EXPECT_EQ(dst.luma(510, 510), 235);  // white
      EXPECT_EQ(dst.cb(255, 255), 128);
      EXPECT_EQ(dst.cr(255, 255), 128);
    }
  }
}

// The first blit is judged by the formula. The second sees the same colours with other alpha
// values and must reproduce the first result byte for byte. The sizes include odd edges, a single
// pixel and a width with stride padding.
TEST(GrallocBlit, RandomImagesFollowTheFormulaAndIgnoreAlpha) {
  struct Size {
    uint32_t w, h;
  } sizes[] = {{16, 16}, {33, 17}, {1, 1}, {1366, 768}, {1920, 1080}};
  for (BlitPath path : paths()) {
    ASSERT_TRUE(testing::forceBlitPath(path));
    for (const Size& s : sizes) {
      SCOPED_TRACE(::testing::Message() << testing::blitPathName(path) << " " << s.w << "x"
                                        << s.h);
      Buffer src(s.w, s.h, HAL_PIXEL_FORMAT_RGBA_8888);
      Buffer dst(s.w, s.h, HAL_PIXEL_FORMAT_NV12);
      fillRandom(src, s.w, s.h, s.w * 31 + s.h);
      ASSERT_EQ(blit(src, dst, int(s.w), int(s.h)), 0);
      expectFormula(src, dst, s.w, s.h, false);
      // This has to be a copy, since the second blit writes into the same destination.
      const std::vector<uint8_t> first = dst.bytes();
      // New alpha only.
      std::mt19937 rng(7);
      for (uint32_t y = 0; y < s.h; ++y) {
        for (uint32_t x = 0; x < s.w; ++x) src.pixel(x, y)[3] = uint8_t(rng());
      }
      ASSERT_EQ(blit(src, dst, int(s.w), int(s.h)), 0);
      EXPECT_EQ(dst.bytes(), first);
    }
  }
}

TEST(GrallocBlit, BgraGivesTheBytesOfTheSameRgbaPicture) {
  // Both sides are odd, so the comparison includes partial chroma blocks on the right, at the
  // bottom and in the corner.
  const uint32_t w = 133, h = 37;
  Buffer rgba(w, h, HAL_PIXEL_FORMAT_RGBA_8888);
  Buffer bgra(w, h, HAL_PIXEL_FORMAT_BGRA_8888);
  EXPECT_EQ(bgra.info.format, HAL_PIXEL_FORMAT_BGRA_8888);
  fillRandom(rgba, w, h, 3);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const uint8_t* p = rgba.pixel(x, y);
      uint8_t* q = bgra.pixel(x, y);
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
      q[3] = p[3];
    }
  }
  for (BlitPath path : paths()) {
    SCOPED_TRACE(testing::blitPathName(path));
    ASSERT_TRUE(testing::forceBlitPath(path));
    // Fresh destinations for each path keep an earlier path's output from hiding a sample that
    // this path fails to write.
    Buffer a(w, h, HAL_PIXEL_FORMAT_NV12);
    Buffer b(w, h, HAL_PIXEL_FORMAT_NV12);
    ASSERT_EQ(blit(rgba, a, int(w), int(h)), 0);
    ASSERT_EQ(blit(bgra, b, int(w), int(h)), 0);
    EXPECT_EQ(a.bytes(), b.bytes());
    expectFormula(bgra, b, w, h, true);
  }
}

TEST(GrallocBlit, EveryPathGivesTheSameBytes) {
  const std::vector<BlitPath> all = paths();
  ASSERT_FALSE(all.empty());
  struct Size {
    uint32_t w, h;
  };
  std::vector<Size> sizes = {{16, 16}, {33, 17}, {1, 1}, {1366, 768}, {1920, 1080}};
  // Widths 1 to 130 meet every remainder modulo 64 at least twice, so vector loops end at every
  // possible tail length. The height of 5 adds a last row without a partner.
  for (uint32_t w = 1; w <= 130; ++w) sizes.push_back({w, 5});
  for (const Size& s : sizes) {
    SCOPED_TRACE(::testing::Message() << s.w << "x" << s.h);
    for (PixelFormat format : {HAL_PIXEL_FORMAT_RGBA_8888, HAL_PIXEL_FORMAT_BGRA_8888}) {
      Buffer src(s.w, s.h, format);
      // All widths are below 4096, so width and height occupy separate bits and each size gets its
      // own seed: 33 x 17 gives 33 + 17 * 4096 = 69665.
      fillRandom(src, s.w, s.h, s.w ^ (s.h << 12));
      std::vector<uint8_t> reference;
      for (BlitPath path : all) {
        ASSERT_TRUE(testing::forceBlitPath(path));
        Buffer dst(s.w, s.h, HAL_PIXEL_FORMAT_NV12);
        ASSERT_EQ(blit(src, dst, int(s.w), int(s.h)), 0);
        // A copied buffer is never empty, so an empty reference marks the first path in the list,
        // and later paths are compared with its bytes.
        if (reference.empty()) {
          reference = dst.bytes();
        } else {
          EXPECT_EQ(dst.bytes(), reference) << testing::blitPathName(path);
        }
      }
    }
  }
}

TEST(GrallocBlit, GeometryComesFromTheHandlesAndGuardBytesStay) {
  Buffer wide(1366, 768, HAL_PIXEL_FORMAT_RGBA_8888);
  // The width of 1366 pixels is padded to 1408, and at four bytes each a row takes 5632 bytes.
  EXPECT_EQ(wide.info.lumaStride, 1408u * 4);
  for (BlitPath path : paths()) {
    SCOPED_TRACE(testing::blitPathName(path));
    ASSERT_TRUE(testing::forceBlitPath(path));
    struct Case {
      uint32_t srcW, srcH, dstW, dstH;
      int x, y, w, h;
    } cases[] = {
        {1280, 720, 1280, 736, 0, 0, 1280, 720},  // rows 720 to 735 are guards
        {1366, 768, 1366, 768, 0, 0, 1366, 768},  // stride padding 1366 to 1407
        {40, 20, 64, 32, 2, 4, 33, 7},            // a region inside, odd size
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.dstW << "x" << c.dstH << " at " << c.x << ","
                                        << c.y);
      Buffer src(c.srcW, c.srcH, HAL_PIXEL_FORMAT_RGBA_8888);
      Buffer dst(c.dstW, c.dstH, HAL_PIXEL_FORMAT_NV12);
      fillRandom(src, c.srcW, c.srcH, 11);
      // The pattern covers the whole allocation, so a write to padding, spare rows or pixels
      // around the region shows up as a changed byte.
      memset(dst.base, 0xA5, dst.info.size);
      ASSERT_EQ(blit(src, dst, c.w, c.h, c.x, c.y), 0);
      size_t changedOutside = 0, sameInside = 0;
      for (uint32_t row = 0; row < c.dstH; ++row) {
        // Runs to the stride rather than the width, so that padding counts as outside.
        for (uint32_t col = 0; col < dst.info.lumaStride; ++col) {
          bool inside = int(col) >= c.x && int(col) < c.x + c.w && int(row) >= c.y &&
                        int(row) < c.y + c.h;
          uint8_t v = dst.base[dst.info.yOffset + size_t(row) * dst.info.lumaStride + col];
          if (!inside && v != 0xA5) ++changedOutside;
          if (inside) {
            const uint8_t* p = src.pixel(col, row);  // the same position
            if (close(exactY(p[0], p[1], p[2]), v)) ++sameInside;
          }
        }
      }
      for (uint32_t row = 0; row < (c.dstH + 1) / 2; ++row) {
        for (uint32_t col = 0; col < dst.info.chromaStride; ++col) {
          int bx = int(col / 2), by = int(row);
          // Two bytes make one block, hence col / 2. For x = 2, w = 33 the blocks are 1 to 17, and
          // for y = 4, h = 7 they are 2 to 5. The ends round up because a partly covered block is
          // still written.
          bool inside = bx >= c.x / 2 && bx < (c.x + c.w + 1) / 2 && by >= c.y / 2 &&
                        by < (c.y + c.h + 1) / 2;
          uint8_t v = dst.base[dst.info.uvOffset + size_t(row) * dst.info.chromaStride + col];
          if (!inside && v != 0xA5) ++changedOutside;
        }
      }
      EXPECT_EQ(changedOutside, 0u);
      // Every luma sample inside has to match, so the odd region needs 33 * 7 = 231 hits.
      EXPECT_EQ(sameInside, size_t(c.w) * size_t(c.h));
    }
  }
}

TEST(GrallocBlit, RefusesBadArgumentsAndWritesNothing) {
  Buffer src(64, 32, HAL_PIXEL_FORMAT_RGBA_8888);
  Buffer small(32, 16, HAL_PIXEL_FORMAT_RGBA_8888);
  Buffer dst(64, 32, HAL_PIXEL_FORMAT_NV12);
  Buffer otherNv12(64, 32, HAL_PIXEL_FORMAT_NV12);
  Buffer rgbaDst(64, 32, HAL_PIXEL_FORMAT_RGBA_8888);
  fillRandom(src, 64, 32, 5);
  fillRandom(small, 32, 16, 6);
  // Keeps the handle value after the block below drops the only reference, giving a handle that
  // was once valid and no longer resolves.
  buffer_handle_t dead = nullptr;
  {
    sp<GraphicBuffer> gone = new GraphicBuffer(64, 32, HAL_PIXEL_FORMAT_RGBA_8888, 0);
    dead = gone->handle;
  }
  const gralloc_module_t* m = gralloc();
  // Each case breaks one rule and keeps the others. The small source, for instance, is 32 x 16, so
  // widths of 34 and heights of 18 exceed it while still fitting the 64 x 32 destination.
  struct Case {
    const char* what;
    buffer_handle_t s, d;
    int w, h, x, y, a, b, c;
  } cases[] = {
      {"odd x", src.handle(), dst.handle(), 8, 8, 1, 0, 0, 0, 0},
      {"odd y", src.handle(), dst.handle(), 8, 8, 0, 3, 0, 0, 0},
      {"negative x", src.handle(), dst.handle(), 8, 8, -2, 0, 0, 0, 0},
      {"zero width", src.handle(), dst.handle(), 0, 8, 0, 0, 0, 0, 0},
      {"negative height", src.handle(), dst.handle(), 8, -1, 0, 0, 0, 0, 0},
      {"past the destination", src.handle(), dst.handle(), 64, 32, 2, 0, 0, 0, 0},
      {"past the source", small.handle(), dst.handle(), 34, 16, 0, 0, 0, 0, 0},
      {"past the source below", small.handle(), dst.handle(), 32, 18, 0, 0, 0, 0, 0},
      {"dead source", dead, dst.handle(), 8, 8, 0, 0, 0, 0, 0},
      {"dead destination", src.handle(), dead, 8, 8, 0, 0, 0, 0, 0},
      {"null source", nullptr, dst.handle(), 8, 8, 0, 0, 0, 0, 0},
      {"NV12 source", otherNv12.handle(), dst.handle(), 8, 8, 0, 0, 0, 0, 0},
      {"RGBA destination", src.handle(), rgbaDst.handle(), 8, 8, 0, 0, 0, 0, 0},
      {"first trailing", src.handle(), dst.handle(), 8, 8, 0, 0, 1, 0, 0},
      {"second trailing", src.handle(), dst.handle(), 8, 8, 0, 0, 0, -1, 0},
      {"third trailing", src.handle(), dst.handle(), 8, 8, 0, 0, 0, 0, 2},
  };
  // Both buffers that serve as a destination get a known pattern, so even a partial write before
  // the refusal would be seen.
  memset(dst.base, 0x3C, dst.info.size);
  memset(rgbaDst.base, 0x3C, rgbaDst.info.size);
  const std::vector<uint8_t> untouched = dst.bytes();
  const std::vector<uint8_t> untouchedRgba = rgbaDst.bytes();
  for (const Case& c : cases) {
    // Calls the module directly because the helper takes Buffer objects and could not pass null or
    // dead handles.
    EXPECT_EQ(m->blit(m, c.s, c.d, c.w, c.h, c.x, c.y, c.a, c.b, c.c), -EINVAL) << c.what;
    EXPECT_EQ(dst.bytes(), untouched) << c.what;
    EXPECT_EQ(rgbaDst.bytes(), untouchedRgba) << c.what;
  }
  EXPECT_EQ(testing::heldGraphicBufferLocks(), 0u);  // a refused blit holds no buffer
}

TEST(GrallocBlit, InjectedFailuresCountsAndLastArguments) {
  Buffer src(16, 16, HAL_PIXEL_FORMAT_RGBA_8888);
  Buffer dst(16, 16, HAL_PIXEL_FORMAT_NV12);
  memset(dst.base, 0x11, dst.info.size);
  const std::vector<uint8_t> untouched = dst.bytes();
  // The next two calls return -5 and leave the destination alone, even though their arguments are
  // valid; the third works again.
  testing::failNextBlits(2, -5);
  EXPECT_EQ(blit(src, dst, 16, 16), -5);
  EXPECT_EQ(blit(src, dst, 8, 4, 2, 2), -5);
  EXPECT_EQ(dst.bytes(), untouched);
  EXPECT_EQ(blit(src, dst, 16, 16), 0);
  EXPECT_EQ(blit(src, dst, 16, 16, 1), -EINVAL);
  // Failed calls count too: two injected, one successful and one refused for its odd x. The
  // absolute number needs a count that starts this test at 0.
  EXPECT_EQ(testing::blitCount(), 4u);
  // The record describes the refused call, so arguments are kept even when they are rejected.
  testing::BlitCall last = testing::lastBlit();
  EXPECT_EQ(last.src, src.handle());
  EXPECT_EQ(last.dst, dst.handle());
  EXPECT_EQ(last.w, 16);
  EXPECT_EQ(last.h, 16);
  EXPECT_EQ(last.x, 1);
  EXPECT_EQ(last.y, 0);
  EXPECT_EQ(last.result, -EINVAL);
}

TEST(GrallocBlit, ModuleAndDeviceFailuresAndOpenCount) {
  const hw_module_t* module = nullptr;
  // This switch stays on until it is turned off, unlike the counted blit failures, so it must be
  // cleared before the real lookup.
  testing::failGrallocModule(true);
  EXPECT_EQ(hw_get_module(GRALLOC_HARDWARE_MODULE_ID, &module), -ENOENT);
  EXPECT_EQ(module, nullptr);
  testing::failGrallocModule(false);
  ASSERT_EQ(hw_get_module(GRALLOC_HARDWARE_MODULE_ID, &module), 0);
  hw_device_t* device = nullptr;
  testing::failGpuOpen(true);
  // Only the sign is checked, so any negative error will do, but the output pointer must stay
  // null.
  EXPECT_LT(module->methods->open(module, GRALLOC_HARDWARE_GPU0, &device), 0);
  EXPECT_EQ(device, nullptr);
  testing::failGpuOpen(false);
  ASSERT_EQ(module->methods->open(module, GRALLOC_HARDWARE_GPU0, &device), 0);
  EXPECT_EQ(testing::openGpuDeviceCount(), 1u);
  // Closing is what brings the count back to 0; a device left open here would upset the absolute
  // counts.
  device->close(device);
  EXPECT_EQ(testing::openGpuDeviceCount(), 0u);
}

TEST(GrallocBlit, LiveBuffersByFormat) {
  // NV12 is measured against this starting count, while the BGRA checks are absolute and need
  // every earlier BGRA buffer to be gone.
  const size_t nv12 = testing::liveGraphicBufferCount(HAL_PIXEL_FORMAT_NV12);
  {
    sp<GraphicBuffer> a = new GraphicBuffer(16, 16, HAL_PIXEL_FORMAT_NV12, 0);
    sp<GraphicBuffer> b = new GraphicBuffer(16, 16, HAL_PIXEL_FORMAT_BGRA_8888, 0);
    EXPECT_EQ(testing::liveGraphicBufferCount(HAL_PIXEL_FORMAT_NV12), nv12 + 1);
    EXPECT_EQ(testing::liveGraphicBufferCount(HAL_PIXEL_FORMAT_BGRA_8888), 1u);
  }
  EXPECT_EQ(testing::liveGraphicBufferCount(HAL_PIXEL_FORMAT_NV12), nv12);
  EXPECT_EQ(testing::liveGraphicBufferCount(HAL_PIXEL_FORMAT_BGRA_8888), 0u);
}

}  // namespace
}  // namespace android
