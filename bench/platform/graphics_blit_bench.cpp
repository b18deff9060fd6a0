// Frames per second of the gralloc module's RGB-to-NV12 blit beside libyuv's
// conversions of the same byte orders into the same NV12 geometry (the
// converter's aligned buffers), and of the converter's read beside the bare
// blit. Without libyuv the anchors are left out.

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <string.h>

#include <random>
#include <string>

#include <graphics/GraphicBuffer.h>
#include <graphics/gralloc.h>
#include <graphics/testing/GraphicsControl.h>
#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <metadatabuffer/NorlaMetadataBuffer.h>

#include "bench/RatioReporter.h"
#include "media/MetaDataKeys.h"
#include "media/RGBToNV12Converter.h"

#ifdef QAST_HAVE_LIBYUV
#include <libyuv/convert_from_argb.h>
#endif

namespace {

using android::GraphicBuffer;
using android::sp;
using android::testing::BlitPath;

// The cast down from hw_module_t relies on the HAL convention that a module's own struct starts
// with its hw_module_t, so both share one address.
const gralloc_module_t* gralloc() {
  const hw_module_t* module = nullptr;
  hw_get_module(GRALLOC_HARDWARE_MODULE_ID, &module);
  return reinterpret_cast<const gralloc_module_t*>(module);
}

// Rounds v up to a multiple of a. The division works for a nonzero a that is no power of two as
// well: 1080 with 32 gives 1111 / 32 = 34, times 32 = 1088, while 1920 with 64 stays 1920.
uint32_t alignUp(uint32_t v, uint32_t a) { return (v + a - 1) / a * a; }

// A seeded RGB frame of one byte order and the converter's NV12 buffer.
struct Frame {
  // The strong pointers keep both buffers alive for as long as the base addresses in the two info
  // records are used, so a Frame has to outlive its timed loop.
  sp<GraphicBuffer> src;
  sp<GraphicBuffer> dst;
  gralloc_buffer_info_t in;
  gralloc_buffer_info_t out;
  uint32_t width, height;

  Frame(uint32_t w, uint32_t h, android::PixelFormat format) : width(w), height(h) {
    src = new GraphicBuffer(w, h, format, GraphicBuffer::USAGE_HW_RENDER);
    // Only the destination is padded: a 1920x1080 frame gets a 1920x1088 buffer and a 1280x720
    // frame a 1280x736 one. The conversions are still asked for w by h pixels.
    dst = new GraphicBuffer(alignUp(w, 64), alignUp(h, 32), android::HAL_PIXEL_FORMAT_NV12,
                            GraphicBuffer::USAGE_HW_VIDEO_ENCODER);
    gralloc()->getBufferInfo(gralloc(), src->handle, &in);
    gralloc()->getBufferInfo(gralloc(), dst->handle, &out);
    // The fixed seed gives the two sides of a pair the same bytes for the same size and order.
    // Filling up to in.size covers row padding too, and the cast keeps the low eight bits of each
    // draw.
    std::mt19937 rng(1234);
    auto* p = static_cast<uint8_t*>(in.base);
    for (size_t i = 0; i < in.size; ++i) p[i] = uint8_t(rng());
  }
};

void setFrames(benchmark::State& state) {
  // One iteration converts one frame, so the items per second that the reporter compares are
  // frames per second.
  state.SetItemsProcessed(int64_t(state.iterations()));
}

void runBlit(benchmark::State& state, uint32_t w, uint32_t h, android::PixelFormat format,
             BlitPath path) {
  // The path is chosen before the buffers are made, so a path that cannot be forced costs no
  // allocation and is reported as skipped, not as a zero rate.
  if (!android::testing::forceBlitPath(path)) {
    state.SkipWithError("path not available");
    return;
  }
  Frame f(w, h, format);
  const gralloc_module_t* m = gralloc();
  for (auto _ : state) {
    int r = m->blit(m, f.src->handle, f.dst->handle, int(w), int(h), 0, 0, 0, 0, 0);
    benchmark::DoNotOptimize(r);
  }
  // The forced path outlasts this call. runConverterRead chooses none itself, so without the reset
  // it would run with whatever the last blit benchmark had forced.
  android::testing::forceBlitPath(BlitPath::kAuto);
  setFrames(state);
}

#ifdef QAST_HAVE_LIBYUV
void runLibyuv(benchmark::State& state, uint32_t w, uint32_t h, android::PixelFormat format) {
  Frame f(w, h, format);
  // The planes are found through the offsets in the buffer info, not computed from w and h, so
  // libyuv writes luma and chroma to the places the module lays out in the padded buffer. libyuv
  // takes its strides in bytes.
  const uint8_t* s = static_cast<const uint8_t*>(f.in.base);
  uint8_t* y = static_cast<uint8_t*>(f.out.base) + f.out.yOffset;
  uint8_t* uv = static_cast<uint8_t*>(f.out.base) + f.out.uvOffset;
  for (auto _ : state) {
    // libyuv names formats by their little-endian words: ABGR is R, G, B, A
    // in memory, and ARGB is B, G, R, A.
    int r = format == android::HAL_PIXEL_FORMAT_RGBA_8888
                ? libyuv::ABGRToNV12(s, int(f.in.lumaStride), y, int(f.out.lumaStride), uv,
                                     int(f.out.chromaStride), int(w), int(h))
                : libyuv::ARGBToNV12(s, int(f.in.lumaStride), y, int(f.out.lumaStride), uv,
                                     int(f.out.chromaStride), int(w), int(h));
    benchmark::DoNotOptimize(r);
  }
  setFrames(state);
}
#endif

// Hands out the same surface record on every read.
class RecordSource : public android::MediaSource, public android::MediaBufferObserver {
 public:
  // Members are initialised in declaration order: mFrame has to stay declared before mRecord,
  // whose initialiser reads the handle of mFrame.src.
  RecordSource(uint32_t w, uint32_t h) : mFrame(w, h, android::HAL_PIXEL_FORMAT_RGBA_8888),
        mRecord(android::NorlaMetadataBufferTypeGrallocHandle,
                reinterpret_cast<intptr_t>(mFrame.src->handle)) {
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    mRecord.Serialize(bytes, size);
    mBuffer = new android::MediaBuffer(bytes, size);
    mBuffer->setObserver(this);
    mFormat = new android::MetaData;
    mFormat->setInt32(norla::qast::kKeyWidth, int32_t(w));
    mFormat->setInt32(norla::qast::kKeyHeight, int32_t(h));
  }
  android::status_t start(android::MetaData*) override { return android::OK; }
  android::status_t stop() override { return android::OK; }
  sp<android::MetaData> getFormat() override { return mFormat; }
  android::status_t read(android::MediaBuffer** out, const ReadOptions*) override {
    // Each read hands the caller a reference of its own to the one shared buffer, to be given back
    // with release().
    mBuffer->add_ref();
    // The time is raised before it is stored, so the first read carries 1 and successive reads
    // never show the same time.
    mBuffer->meta_data()->setInt64(norla::qast::kKeyTime, ++mTime);
    *out = mBuffer;
    return android::OK;
  }
  // Nothing is recycled here, as mBuffer stays with the source for the next read.
  void signalBufferReturned(android::MediaBuffer*) override {}

 protected:
  ~RecordSource() override {
    // The observer is cleared first, so the release that follows cannot call back into an object
    // already being destroyed.
    mBuffer->setObserver(nullptr);
    mBuffer->release();
  }

 private:
  Frame mFrame;
  android::NorlaMetadataBuffer mRecord;
  android::MediaBuffer* mBuffer = nullptr;
  sp<android::MetaData> mFormat;
  int64_t mTime = 0;
};

// Times only read() and release(); start() and stop() stay outside the loop. The crop covers the
// whole source at its own size, which keeps the work comparable with a bare blit of the same
// frame.
void runConverterRead(benchmark::State& state, uint32_t w, uint32_t h) {
  sp<RecordSource> source = new RecordSource(w, h);
  sp<norla::qast::RGBToNV12Converter> converter =
      new norla::qast::RGBToNV12Converter(source, int(w), int(h), 0, 0, int(w), int(h));
  if (converter->start() != android::OK) {
    state.SkipWithError("converter start failed");
    return;
  }
  for (auto _ : state) {
    android::MediaBuffer* out = nullptr;
    if (converter->read(&out) != android::OK) {
      // SkipWithError does not leave the loop by itself, hence the break, after which stop() still
      // runs.
      state.SkipWithError("read failed");
      break;
    }
    // Returned in every iteration, or references to output buffers would pile up over the run.
    out->release();
  }
  converter->stop();
  setFrames(state);
}

}  // namespace

// Registers the benchmarks and names the pairs first, then runs them all at the end. A pair is
// tied to its benchmarks by name alone, so the strings given to addPair must equal the registered
// ones.
int main(int argc, char** argv) {
  qastbench::RatioReporter reporter("items_per_second");
  struct Size {
    uint32_t w, h;
  } sizes[] = {{1280, 720}, {1920, 1080}};
  for (const Size& s : sizes) {
    const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    for (android::PixelFormat format :
         {android::HAL_PIXEL_FORMAT_RGBA_8888, android::HAL_PIXEL_FORMAT_BGRA_8888}) {
      const bool rgba = format == android::HAL_PIXEL_FORMAT_RGBA_8888;
      const std::string order = rgba ? "RGBA" : "BGRA";
      const std::string blit = "BM_Blit/" + order + "/" + size;
      const std::string sse41 = "BM_BlitSse41/" + order + "/" + size;
      // Size and format are captured by value, because the lambda runs after these loop variables
      // are gone.
      benchmark::RegisterBenchmark(blit.c_str(), [s, format](benchmark::State& st) {
        runBlit(st, s.w, s.h, format, BlitPath::kAuto);
      });
      benchmark::RegisterBenchmark(sse41.c_str(), [s, format](benchmark::State& st) {
        runBlit(st, s.w, s.h, format, BlitPath::kSse41);
      });
#ifdef QAST_HAVE_LIBYUV
      const std::string anchor =
          std::string(rgba ? "BM_LibyuvABGRToNV12/" : "BM_LibyuvARGBToNV12/") + size;
      benchmark::RegisterBenchmark(anchor.c_str(), [s, format](benchmark::State& st) {
        runLibyuv(st, s.w, s.h, format);
      });
      reporter.addPair(blit, anchor, 1.0);
      reporter.addPair(sse41, anchor);
#endif
    }
  }
  benchmark::RegisterBenchmark("BM_ConverterRead/1920x1080",
                               [](benchmark::State& st) { runConverterRead(st, 1920, 1080); });
  // Compared with the RGBA blit of the same size because RecordSource makes RGBA frames. Neither
  // name depends on libyuv, so this pair exists in every build.
  reporter.addPair("BM_ConverterRead/1920x1080", "BM_Blit/RGBA/1920x1080", 0.95);
  return qastbench::runBenchmarks(argc, argv, reporter);
}
