// Access units per second through NorlaAACEncoder::read, from an in-memory
// source of 4096-byte buffers of the PCM fixture (no pacing, every unit
// released at once), 48 kHz stereo at 192 and 128 kbit/s. Anchors in the
// same program: (a) the bare encoder's GetFrame over the same buffers and
// (b) libavcodec's native AAC encoder at the same rate, fed float planar
// frames of 1024 samples converted before the timed loop. x_realtime is
// audio seconds per second.
//
// Targets: at least 0.97 of (a), at least 1.0 of (b), at least 50 times
// real time at 192 kbit/s. Measured on one pinned core of a loaded machine,
// 5 rounds, medians (lowest, highest): 192k 0.98 (0.96, 1.11) of (a) and
// 13.1 (12.8, 13.9) of (b), 279 times real time; 128k 1.00 (1.00, 1.09)
// of (a) and 9.9 (7.4, 10.2) of (b), 280 times real time.
#include <benchmark/benchmark.h>

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaDefs.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>

#include "bench/MachineContext.h"
#include "bench/RatioReporter.h"
#include "codec/base/AACEncoder.h"
#include "codec/base/CodecParams.h"
#include "codec/base/MediaData.h"
#include "media/NorlaAACEncoder.h"
#include "tests/support/PcmFixture.h"

#ifdef QAST_HAVE_LIBAVCODEC
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
}
#endif

namespace {

using android::MediaBuffer;
using android::MetaData;
using android::sp;

const int kRate = 48000;
const int kChannels = 2;
const size_t kFrameSamples = 1024;
const size_t kFrameBytes = kFrameSamples * kChannels * 2;
const size_t kBuffers = 468;  // 10 s of fixture

const std::vector<uint8_t>& fixture() {
  static const std::vector<uint8_t> bytes = qast_test::pcmFixtureBytes(kBuffers * kFrameSamples);
  return bytes;
}

// Hands out the fixture's buffers round and round; each comes back to it
// when released, so a read allocates nothing.
class CyclingSource : public android::MediaSource, public android::MediaBufferObserver {
 public:
  CyclingSource() {
    for (size_t k = 0; k < kBuffers; k++) {
      MediaBuffer* b = new MediaBuffer(const_cast<uint8_t*>(fixture().data()) + k * kFrameBytes, kFrameBytes);
      b->setObserver(this);
      b->meta_data()->setInt64(android::kKeyTime, int64_t(k * kFrameSamples * 1000000 / kRate));
      mBuffers.push_back(b);
    }
  }
  android::status_t start(MetaData*) override { return android::OK; }
  android::status_t stop() override { return android::OK; }
  sp<MetaData> getFormat() override {
    sp<MetaData> format = new MetaData;
    format->setCString(android::kKeyMIMEType, android::MEDIA_MIMETYPE_AUDIO_RAW);
    format->setInt32(android::kKeySampleRate, kRate);
    format->setInt32(android::kKeyChannelCount, kChannels);
    return format;
  }
  android::status_t read(MediaBuffer** out, const ReadOptions*) override {
    MediaBuffer* b = mBuffers[mNext];
    mNext = (mNext + 1) % mBuffers.size();
    b->add_ref();
    *out = b;
    return android::OK;
  }
  void signalBufferReturned(MediaBuffer*) override {}

 protected:
  ~CyclingSource() override {
    for (MediaBuffer* b : mBuffers) {
      b->setObserver(nullptr);
      b->release();
    }
  }

 private:
  std::vector<MediaBuffer*> mBuffers;
  size_t mNext = 0;
};

void setRates(benchmark::State& state, uint64_t units) {
  state.SetItemsProcessed(int64_t(units));
  state.counters["x_realtime"] =
      benchmark::Counter(double(units) * kFrameSamples / kRate, benchmark::Counter::kIsRate);
}

void BM_Wrapper(benchmark::State& state, int bitRate) {
  sp<CyclingSource> source = new CyclingSource;
  sp<norla::qast::NorlaAACEncoder> encoder = new norla::qast::NorlaAACEncoder(source, bitRate);
  if (encoder->start() != 0) {
    state.SkipWithError("start failed");
    return;
  }
  uint64_t units = 0;
  for (auto _ : state) {
    MediaBuffer* out = nullptr;
    if (encoder->read(&out) != 0) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(out->data());
    out->release();
    units++;
  }
  encoder->stop();
  setRates(state, units);
}

void BM_AnchorBareEncoder(benchmark::State& state, int bitRate) {
  std::unique_ptr<KVR::BaseCodec> codec(KVR::CreateAACEncoder());
  KVR::AACEncoderParams params;
  params.inputInfo.channels = kChannels;
  params.inputInfo.sampleFrequency = kRate;
  params.bitrate = bitRate;
  params.audioObjectType = 2;
  params.auxAudioObjectType = -1;
  params.stereoMode = 1;
  if (codec->Init(&params) != 0) {
    state.SkipWithError("Init failed");
    return;
  }
  KVR::AudioCodecParams info;
  codec->GetInfo(&info);
  std::vector<uint8_t> output(info.suggestedOutputSize);
  uint8_t* pcm = const_cast<uint8_t*>(fixture().data());
  KVR::MediaData in, out;
  size_t k = 0;
  uint64_t units = 0;
  for (auto _ : state) {
    in.SetBufferPointer(pcm + k * kFrameBytes, unsigned(kFrameBytes));
    in.SetDataSize(unsigned(kFrameBytes));
    out.SetBufferPointer(output.data(), unsigned(output.size()));
    out.SetDataSize(0);
    if (codec->GetFrame(&in, &out) != 0) {
      state.SkipWithError("GetFrame failed");
      break;
    }
    benchmark::DoNotOptimize(output.data());
    k = (k + 1) % kBuffers;
    units++;
  }
  setRates(state, units);
}

#ifdef QAST_HAVE_LIBAVCODEC
void BM_AnchorLibavcodec(benchmark::State& state, int bitRate) {
  const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
  AVCodecContext* ctx = aac != nullptr ? avcodec_alloc_context3(aac) : nullptr;
  if (ctx == nullptr) {
    state.SkipWithError("no AAC encoder in libavcodec");
    return;
  }
  av_log_set_level(AV_LOG_ERROR);
  ctx->sample_rate = kRate;
  ctx->bit_rate = bitRate;
  ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
  av_channel_layout_default(&ctx->ch_layout, kChannels);
  ctx->time_base = AVRational{1, kRate};
  if (avcodec_open2(ctx, aac, nullptr) < 0 || ctx->frame_size != int(kFrameSamples)) {
    avcodec_free_context(&ctx);
    state.SkipWithError("libavcodec's AAC encoder did not open with 1024-sample frames");
    return;
  }
  // Float planar frames of the fixture, made before the timed loop.
  std::vector<AVFrame*> frames;
  const int16_t* pcm = reinterpret_cast<const int16_t*>(fixture().data());
  for (size_t k = 0; k < kBuffers; k++) {
    AVFrame* f = av_frame_alloc();
    f->format = AV_SAMPLE_FMT_FLTP;
    f->nb_samples = int(kFrameSamples);
    f->sample_rate = kRate;
    av_channel_layout_copy(&f->ch_layout, &ctx->ch_layout);
    av_frame_get_buffer(f, 0);
    for (int c = 0; c < kChannels; c++) {
      float* plane = reinterpret_cast<float*>(f->data[c]);
      for (size_t i = 0; i < kFrameSamples; i++) {
        plane[i] = float(pcm[(k * kFrameSamples + i) * kChannels + size_t(c)]) / 32768.0f;
      }
    }
    frames.push_back(f);
  }
  AVPacket* packet = av_packet_alloc();
  int64_t pts = 0;
  uint64_t units = 0;
  size_t k = 0;
  for (auto _ : state) {
    frames[k]->pts = pts;
    pts += int64_t(kFrameSamples);
    if (avcodec_send_frame(ctx, frames[k]) < 0) {
      state.SkipWithError("avcodec_send_frame failed");
      break;
    }
    while (avcodec_receive_packet(ctx, packet) == 0) {
      benchmark::DoNotOptimize(packet->data);
      av_packet_unref(packet);
    }
    k = (k + 1) % kBuffers;
    units++;
  }
  av_packet_free(&packet);
  for (AVFrame* f : frames) av_frame_free(&f);
  avcodec_free_context(&ctx);
  setRates(state, units);
}
#endif

const int kBitRates[] = {192000, 128000};

}  // namespace

int main(int argc, char** argv) {
  qastbench::addMachineContext();
  qastbench::RatioReporter ratios;
  for (int rate : kBitRates) {
    const std::string arg = "/" + std::to_string(rate);
    benchmark::RegisterBenchmark(("BM_Wrapper" + arg).c_str(), BM_Wrapper, rate);
    benchmark::RegisterBenchmark(("BM_AnchorBareEncoder" + arg).c_str(), BM_AnchorBareEncoder, rate);
    // The wrapper costs at most 3% over the bare encoder.
    ratios.addPair("BM_Wrapper" + arg, "BM_AnchorBareEncoder" + arg, 0.97);
#ifdef QAST_HAVE_LIBAVCODEC
    benchmark::RegisterBenchmark(("BM_AnchorLibavcodec" + arg).c_str(), BM_AnchorLibavcodec, rate);
    ratios.addPair("BM_Wrapper" + arg, "BM_AnchorLibavcodec" + arg, 1.0);
#endif
  }
  return qastbench::runBenchmarks(argc, argv, ratios);
}
