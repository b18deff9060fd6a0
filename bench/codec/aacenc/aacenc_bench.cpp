// The whole AAC encoder, KVR::AACEncoder from memory into one reused output
// buffer, on the anchor signal (independent pink noise at about -20 dBFS
// RMS per channel plus a steady -12 dBFS tone, 440 Hz left and 1250 Hz
// right) or on the WAV file named by QAST_AAC_BENCH_WAV. x_realtime is
// audio seconds per CPU second.
//
// HE-AAC (object type 5) runs beside the LC anchor at 48 kHz stereo
// 128 kbit/s; HeSbrPart times the SBR share of an HE-AAC frame alone (the
// input path with the down-sampler, sbrencGetFrame, the payload and its
// fill element) on a core state of the same configuration, so that its
// ratio to the whole frame gives the split.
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
#include "codec/aacenc/aacenc_core.h"
#include "codec/aacenc/sbr/sbr_analysis.h"
#include "codec/aacenc/sbr/sbr_frame.h"
#include "codec/aacenc/sbr_payload.h"
#include "codec/base/AACEncoder.h"
#include "codec/base/CodecParams.h"
#include "codec/base/MediaData.h"
#include "support/aac/AacEncodeHarness.h"
#include "support/aac/TestSignals.h"

namespace {

struct Config {
  const char* name;
  int rate;
  int channels;
  int bitrate;
  int stereoMode;
  int nsMode;
  int objectType = 2;
  bool sawtooth = false;  // the 200 Hz sawtooth instead of the anchor signal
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
  const aactest::Pcm pcm =
      c.sawtooth ? aactest::makeTonal(aactest::Tonal::Sawtooth200, c.rate, c.channels, 10.0) : input(c.rate, c.channels);
  std::unique_ptr<KVR::BaseCodec> codec(KVR::CreateAACEncoder());
  aactest::EncoderSettings settings;
  settings.bitrate = c.bitrate;
  settings.objectType = c.objectType;
  settings.stereoMode = c.stereoMode;
  settings.nsMode = c.nsMode;
  KVR::AACEncoderParams params = aactest::encoderParams(c.rate, c.channels, settings);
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
  // 1024 frames a call, 2048 with SBR.
  const double perCall = static_cast<double>(frameBytes) / (2.0 * c.channels);
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(encoded) * perCall / c.rate, benchmark::Counter::kIsRate);
  state.counters["kbit_s"] = encoded ? outBytes * 8.0 * c.rate / (perCall * encoded) / 1000.0 : 0.0;
}

// The SBR part of HE-AAC frames on a core state: per element and channel
// the history move, the conversion and the down-sampler, then the element's
// SBR frame, payload and fill element.
void runSbrPart(benchmark::State& state, const Config& c) {
  const aactest::Pcm pcm = input(c.rate, c.channels);
  int size = 0;
  const int core = c.rate / 2;
  if (aacencInit(nullptr, core, c.channels, c.bitrate, 2, 5, 1, 0, &size) != 0) {
    state.SkipWithError("size query failed");
    return;
  }
  std::vector<uint8_t> block(static_cast<size_t>(size) + 64);
  auto* st = reinterpret_cast<aacencState*>(block.data());
  if (aacencInit(st, core, c.channels, c.bitrate, 2, 5, 1, 0, &size) != 0) {
    state.SkipWithError("set-up failed");
    return;
  }
  SbrEncState* sbr = static_cast<SbrEncState*>(st->sbrState);
  const auto* qmf = static_cast<const SbrQmfAnalysis*>(st->sbrAnalysis);
  const size_t frameValues = 2048u * static_cast<size_t>(c.channels);
  const size_t frames = pcm.samples.size() / frameValues;
  std::vector<float> coreInput(1024);
  std::vector<uint8_t> frameOut(4096);
  alignas(4) uint8_t scratch[sbrPayloadScratchBytes];
  size_t frame = 0, encoded = 0;
  for (auto _ : state) {
    nrxsDeinterleave_16s(pcm.samples.data() + frame * frameValues, c.channels, 2048, st->inputBuffers);
    BitBuffer out;
    bs_start(&out, frameOut.data());
    sbr->currentElement = 0;
    for (int ch = 0; ch < c.channels;) {
      const int nch = st->elementMap[ch].elementType == 1 ? 2 : 1;
      for (int j = 0; j < nch; ++j) {
        SbrChannelState* s = &sbr->channels[ch + j];
        nrxsMove_32f(s->timeBuf + 2048, s->timeBuf, 3040);
        nrxsConvert_16s32f(st->inputBuffers[ch + j], s->timeBuf + 3040, 2048);
        sbrencResampler_v2_32f(s->timeBuf + 2975, coreInput.data());
      }
      sbrencGetFrame(sbr, qmf);
      BitBuffer payload;
      bs_start(&payload, scratch);
      const int bits = enc_fill_element(sbr, &payload);
      bs_flush(&payload);
      enc_fill_element_write(&out, scratch, bits);
      sbr->currentElement += nch;
      ch += nch;
    }
    benchmark::DoNotOptimize(frameOut.data());
    frame = (frame + 1) % frames;
    ++encoded;
  }
  aacencClose(st);
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(encoded) * 2048.0 / c.rate, benchmark::Counter::kIsRate);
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
      // Long-term prediction beside LC on the same input: at most 3x LC's time.
      {"AACEncoder/ltp_48000_stereo_128k", 48000, 2, 128000, 1, 0, 4},
      {"AACEncoder/ltp_48000_mono_64k", 48000, 1, 64000, 1, 0, 4},
      {"AACEncoder/lc_48000_stereo_128k_sawtooth", 48000, 2, 128000, 1, 0, 2, true},
      {"AACEncoder/ltp_48000_stereo_128k_sawtooth", 48000, 2, 128000, 1, 0, 4, true},
      {"AACEncoder/lc_48000_mono_64k_sawtooth", 48000, 1, 64000, 1, 0, 2, true},
      {"AACEncoder/ltp_48000_mono_64k_sawtooth", 48000, 1, 64000, 1, 0, 4, true},
      {"AACEncoder/he_48000_stereo_48k", 48000, 2, 48000, 1, 0, 5},
      {"AACEncoder/he_44100_stereo_32k", 44100, 2, 32000, 1, 0, 5},
      {"AACEncoder/he_48000_mono_24k", 48000, 1, 24000, 1, 0, 5},
  };
  for (const Config& c : configs) {
    benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& s) { runEncoder(s, c); });
  }
  for (const char* suffix : {"48000_stereo_128k", "48000_mono_64k", "48000_stereo_128k_sawtooth",
                             "48000_mono_64k_sawtooth"}) {
    ratios.addPair(std::string("AACEncoder/ltp_") + suffix, std::string("AACEncoder/lc_") + suffix, 0.33);
  }
  // The SBR part of each HE-AAC configuration.
  static const Config sbrParts[] = {
      {"HeSbrPart/48000_stereo_48k", 48000, 2, 48000, 1, 0, 5},
      {"HeSbrPart/44100_stereo_32k", 44100, 2, 32000, 1, 0, 5},
      {"HeSbrPart/48000_mono_24k", 48000, 1, 24000, 1, 0, 5},
  };
  for (const Config& c : sbrParts) {
    benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& s) { runSbrPart(s, c); });
  }
  // HE-AAC at 48 kHz stereo 48 kbit/s against the LC anchor; the SBR part
  // at most half of an HE-AAC frame (its rate at least twice the frame's).
  ratios.addPair("AACEncoder/he_48000_stereo_48k", "AACEncoder/lc_48000_stereo_128k", 0.9);
  ratios.addPair("HeSbrPart/48000_stereo_48k", "AACEncoder/he_48000_stereo_48k", 2.0);
  ratios.addPair("HeSbrPart/44100_stereo_32k", "AACEncoder/he_44100_stereo_32k", 2.0);
  ratios.addPair("HeSbrPart/48000_mono_24k", "AACEncoder/he_48000_mono_24k", 2.0);
  return qastbench::runBenchmarks(argc, argv, ratios);
}
