// The whole AAC encoder, KVR::AACEncoder from memory into one reused output
// buffer, on the anchor signal (independent pink noise at about -20 dBFS
// RMS per channel plus a steady -12 dBFS tone, 440 Hz left and 1250 Hz
// right) or on the WAV file named by QAST_AAC_BENCH_WAV. x_realtime is
// audio seconds per CPU second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/MachineContext.h"
#include "bench/RatioReporter.h"
#include "codec/base/AACEncoder.h"
#include "codec/base/CodecParams.h"
#include "codec/base/MediaData.h"
#include "support/aac/TestSignals.h"

namespace {

struct Config {
  const char* name;
  int rate;
  int channels;
  int bitrate;
  int stereoMode;
  int nsMode;
};

// The anchor signal, 10 s, at rate with channels.
aactest::Pcm anchor(int rate, int channels) {
  aactest::Pcm pcm = aactest::makeSignal(aactest::Signal::PinkNoise, rate, channels, 10.0);
  const double amp = 32767.0 * std::pow(10.0, -12.0 / 20.0);
  for (size_t i = 0; i < pcm.frames(); ++i) {
    for (int c = 0; c < channels; ++c) {
      const double hz = c % 2 ? 1250.0 : 440.0;
      double v = pcm.samples[i * channels + c] + amp * std::sin(2.0 * M_PI * hz * i / rate);
      v = v > 32767 ? 32767 : (v < -32768 ? -32768 : v);
      pcm.samples[i * channels + c] = static_cast<int16_t>(std::lrint(v));
    }
  }
  return pcm;
}

aactest::Pcm input(int rate, int channels) {
  const char* wav = std::getenv("QAST_AAC_BENCH_WAV");
  aactest::Pcm pcm;
  if (wav != nullptr && aactest::readWav(wav, &pcm)) {
    if (pcm.rate == rate && pcm.channels == channels) return pcm;
    std::fprintf(stderr, "%s: not %d Hz with %d channels; using the anchor signal\n", wav, rate, channels);
  }
  return anchor(rate, channels);
}

void runEncoder(benchmark::State& state, const Config& c) {
  const aactest::Pcm pcm = input(c.rate, c.channels);
  std::unique_ptr<KVR::BaseCodec> codec(KVR::CreateAACEncoder());
  KVR::AACEncoderParams params;
  params.inputInfo.channels = c.channels;
  params.inputInfo.sampleFrequency = c.rate;
  params.bitrate = c.bitrate;
  params.audioObjectType = 2;
  params.auxAudioObjectType = -1;
  params.stereoMode = c.stereoMode;
  params.outputFormat = 0;
  params.nsMode = c.nsMode;
  if (codec->Init(&params) != 0) {
    state.SkipWithError("Init failed");
    return;
  }
  KVR::AudioCodecParams info;
  codec->GetInfo(&info);
  std::vector<uint8_t> output(info.suggestedOutputSize);
  const size_t frameBytes = info.suggestedInputSize;
  const size_t frames = pcm.samples.size() * 2 / frameBytes;
  auto* bytes = reinterpret_cast<uint8_t*>(const_cast<int16_t*>(pcm.samples.data()));
  KVR::MediaData in;
  KVR::MediaData out;
  size_t frame = 0, encoded = 0, outBytes = 0;
  for (auto _ : state) {
    in.SetBufferPointer(bytes + frame * frameBytes, static_cast<unsigned>(frameBytes));
    in.SetDataSize(static_cast<unsigned>(frameBytes));
    out.SetBufferPointer(output.data(), static_cast<unsigned>(output.size()));
    out.SetDataSize(0);
    if (codec->GetFrame(&in, &out) != 0) {
      state.SkipWithError("GetFrame failed");
      break;
    }
    outBytes += out.GetDataSize();
    benchmark::DoNotOptimize(output.data());
    frame = (frame + 1) % frames;
    ++encoded;
  }
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(encoded) * 1024.0 / c.rate, benchmark::Counter::kIsRate);
  state.counters["kbit_s"] = encoded ? outBytes * 8.0 * c.rate / (1024.0 * encoded) / 1000.0 : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
  qastbench::addMachineContext();
  qastbench::RatioReporter ratios("x_realtime");
  static const Config configs[] = {
      {"AACEncoder/lc_48000_stereo_128k", 48000, 2, 128000, 1, 0},
      {"AACEncoder/lc_48000_stereo_192k", 48000, 2, 192000, 1, 0},
      {"AACEncoder/lc_44100_stereo_128k", 44100, 2, 128000, 1, 0},
      {"AACEncoder/lc_48000_mono_64k", 48000, 1, 64000, 1, 0},
      {"AACEncoder/lc_48000_stereo_128k_ms3", 48000, 2, 128000, 3, 0},
      {"AACEncoder/lc_48000_stereo_128k_ns1", 48000, 2, 128000, 1, 1},
  };
  for (const Config& c : configs) {
    benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& s) { runEncoder(s, c); });
  }
  return qastbench::runBenchmarks(argc, argv, ratios);
}
