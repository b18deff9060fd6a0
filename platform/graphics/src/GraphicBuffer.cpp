/*
 * Allocates zeroed pixel memory for NV12, RGBA and BGRA buffers, registers it under a handle and
 * keeps live counts that tests can read. The constructor's initialiser list calls allocate(),
 * which either fills in stride, size and data or leaves an error in mInitStatus and a null handle.
 * A failed buffer is still counted until its destructor runs. Members initialise in declaration
 * order, so handle must come after those that allocate() reads or sets.
 */
#include <graphics/GraphicBuffer.h>

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <map>
#include <mutex>

#include <graphics/testing/GraphicsControl.h>
#include <utils/testing/TestState.h>

#include "BufferRegistry.h"

namespace android {

namespace {

std::atomic<size_t> gLiveBuffers{0};
std::atomic<size_t> gFailAllocations{0};

// Created once and never deleted, so a buffer destroyed during static teardown can still take the
// lock.
std::mutex& formatCountLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}

std::map<PixelFormat, size_t>& formatCounts() {
  static auto* counts = new std::map<PixelFormat, size_t>;
  return *counts;
}

void countFormat(PixelFormat format, bool add) {
  std::lock_guard<std::mutex> l(formatCountLock());
  // The first use of a format creates its entry at 0. Each removal must match an earlier add, or
  // the unsigned count wraps.
  size_t& n = formatCounts()[format];
  n = add ? n + 1 : n - 1;
}

void resetControls() { gFailAllocations.store(0); }
const testing::TestStateResetRegistration gReset(&resetControls);

uint32_t alignUp(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

}  // namespace

namespace testing {
size_t liveGraphicBufferCount() { return gLiveBuffers.load(std::memory_order_acquire); }
size_t liveGraphicBufferCount(PixelFormat format) {
  std::lock_guard<std::mutex> l(formatCountLock());
  auto it = formatCounts().find(format);
  return it == formatCounts().end() ? 0 : it->second;
}
void failGraphicBufferAllocations(size_t count) { gFailAllocations.store(count); }
}  // namespace testing

uint32_t GraphicBuffer::strideFor(uint32_t width, PixelFormat format) {
  switch (format) {
    case HAL_PIXEL_FORMAT_NV12:
      // Rows start on 64-byte boundaries, as video hardware wants them.
      return alignUp(width, 64);
    case HAL_PIXEL_FORMAT_RGBA_8888:
    case HAL_PIXEL_FORMAT_BGRA_8888:
      // Rows padded to 64 pixels, so code that takes the width for the
      // stride fails on sizes such as 1366.
      return alignUp(width, 64);
    default:
      // 0 marks an unsupported format, which allocate() turns into BAD_VALUE.
      return 0;
  }
}

GraphicBuffer::GraphicBuffer(uint32_t width, uint32_t height, PixelFormat format,
                             uint32_t usage)
    : mWidth(width), mHeight(height), mFormat(format), mUsage(usage), handle(allocate()) {
  gLiveBuffers.fetch_add(1, std::memory_order_relaxed);
  countFormat(format, true);
}

// Runs from the handle's initialiser, so that the handle can stay const.
buffer_handle_t GraphicBuffer::allocate() {
  const uint32_t width = mWidth;
  const uint32_t height = mHeight;
  const PixelFormat format = mFormat;
  uint32_t stride = strideFor(width, format);
  if (width == 0 || height == 0 || stride == 0) {
    mInitStatus = BAD_VALUE;
    return nullptr;
  }
  size_t size = 0;
  gralloc_buffer_info_t info;
  memset(&info, 0, sizeof(info));
  info.format = format;
  info.width = width;
  info.height = height;
  if (format == HAL_PIXEL_FORMAT_NV12) {
    // Chroma rows round up for an odd height: 1366 x 767 has stride 1408, 1079936 luma bytes and
    // 384 chroma rows, 1620608 bytes in all.
    size_t luma = size_t(stride) * height;
    size = luma + size_t(stride) * ((height + 1) / 2);
    info.lumaStride = stride;
    info.chromaStride = stride;
    info.yOffset = 0;
    info.uvOffset = uint32_t(luma);
  } else {
    size = size_t(stride) * 4 * height;
    info.lumaStride = stride * 4;
  }
  // Takes one pending failure, if there is one. A lost exchange reloads failures, so concurrent
  // allocations use up one each and the count never drops below 0.
  size_t failures = gFailAllocations.load();
  while (failures > 0 && !gFailAllocations.compare_exchange_weak(failures, failures - 1)) {
  }
  uint8_t* data = failures > 0 ? nullptr : static_cast<uint8_t*>(calloc(size, 1));
  if (data == nullptr) {
    mInitStatus = NO_MEMORY;
    return nullptr;
  }
  info.size = size;
  info.base = data;
  mStride = stride;
  mSize = size;
  mData = data;
  mInitStatus = OK;
  return gralloc_registry::add(this, info);
}

GraphicBuffer::~GraphicBuffer() {
  if (handle != nullptr) gralloc_registry::remove(handle);
  free(mData);
  countFormat(mFormat, false);
  // Release pairs with the acquire load in liveGraphicBufferCount(), so a reader that sees the
  // lower count also sees the memory freed.
  gLiveBuffers.fetch_sub(1, std::memory_order_release);
}

status_t GraphicBuffer::lock(uint32_t, void** vaddr) {
  if (vaddr == nullptr) return BAD_VALUE;
  *vaddr = mData;
  return mData == nullptr ? BAD_VALUE : OK;
}

status_t GraphicBuffer::unlock() { return mData == nullptr ? BAD_VALUE : OK; }

}  // namespace android
