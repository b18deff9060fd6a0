// The SBR analysis front end beside plain anchors, one thread, in one run:
// - one QMF analysis slot (640 random +-32768 samples) against (a) the same
//   fold, twiddles and interleave as plain loops (-O3) around FFTW's
//   single-precision 64-point complex transform (FFTW_MEASURE, planned
//   before timing): target at most 1.5x its time, a ratio of at least 0.67;
//   and (b) the fold and the direct 64 x 128 product of the modulation over
//   a precomputed table: target at least 4x its speed;
// - sbrencResampler_v2_32f (1024 outputs) against the plain loop of its
//   formula: target at least 2x its speed;
// - one channel-frame of analysis at 48 kHz input (2048 samples: 32 QMF
//   slots, the energies, 64 tonality estimates, the transient detector, the
//   splitter and the grid) on noise with clicks: the counter
//   realtime_factor is the frame's 2048/48000 s over its time, target at
//   least 300.
// Before timing, each anchor's output is checked against the code it is
// compared with.
//
// Measured on a shared AMD EPYC (AVX2, no AVX-512; FFTW ran its AVX2 code;
// load average about 3, one pinned core), medians of five rounds, our
// rate over the anchor's:
//   QMF slot: 1.06 of the FFTW anchor (target 0.67; about 327 ns against
//   347 ns), 19.2 times the direct product (target 4)
//   resampler: 8.16 times the plain loop (target 2)
// and one channel-frame 23.8 us, a realtime factor of 1800 to 1835
// (target 300); 28% of the frames carry a transient.
#include <benchmark/benchmark.h>

#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/MachineContext.h"
#include "bench/RatioReporter.h"
#include "bench/codec/aacenc/anchors/Noise.h"
#include "bench/codec/aacenc/anchors/PlainSbr.h"
#include "codec/aacenc/sbr/sbr_analysis.h"
#include "codec/aacenc/sbr/sbr_grid.h"
#include "codec/aacenc/sbr/sbr_setup.h"
#include "codec/aacenc/sbr/sbr_tables.h"

namespace {

constexpr int kFrameSamples = 2048;
constexpr double kInputRate = 48000.0;
constexpr double kRealtimeTarget = 300.0;
const char* const kFrameCase = "sbr_channel_frame/48000";

using aacbench::noise;

// The QMF context, built once.
struct Qmf {
  std::vector<uint8_t> mem;
  SbrQmfAnalysis* ctx = nullptr;
  Qmf() {
    int32_t size = 0;
    if (ownAnalysisFilterInitAlloc_SBREnc_RToC_32f32fc(nullptr, &size) != 0) std::abort();
    mem.resize(static_cast<size_t>(size));
    ctx = reinterpret_cast<SbrQmfAnalysis*>(mem.data());
    if (ownAnalysisFilterInitAlloc_SBREnc_RToC_32f32fc(ctx, &size) != 0) std::abort();
  }
};

Qmf& qmf() {
  static Qmf* q = new Qmf;
  return *q;
}

aacbench::FftwQmfSlot& fftwSlot() {
  static aacbench::FftwQmfSlot* s = new aacbench::FftwQmfSlot(sbrQmfWindow);
  return *s;
}

const aacbench::DirectQmfSlot& directSlot() {
  static const aacbench::DirectQmfSlot* s = new aacbench::DirectQmfSlot(sbrQmfWindow);
  return *s;
}

const std::vector<float>& slotInput() {
  static const std::vector<float>* v = new std::vector<float>(noise(640, 32768.0f, 1));
  return *v;
}

const std::vector<float>& resamplerInput() {
  static const std::vector<float>* v = new std::vector<float>(noise(2112, 32768.0f, 2));
  return *v;
}

// Worst difference over the largest magnitude of the reference.
double relativeError(const float* a, const float* ref, int n) {
  double worst = 0;
  double scale = 0;
  for (int i = 0; i < n; ++i) {
    worst = std::fmax(worst, std::fabs(static_cast<double>(a[i]) - ref[i]));
    scale = std::fmax(scale, std::fabs(static_cast<double>(ref[i])));
  }
  return scale > 0 ? worst / scale : worst;
}

bool anchorsAgree() {
  nrx32fc ours[64];
  ownAnalysisFilter_SBREnc_RToC_32f32fc(slotInput().data(), ours, qmf().ctx);
  const float* o = &ours[0].re;
  float a[128];
  float b[128];
  fftwSlot().run(slotInput().data(), a);
  directSlot().run(slotInput().data(), b);
  if (relativeError(o, a, 128) > 1e-5) {
    std::fprintf(stderr, "the QMF slot differs from its FFTW anchor\n");
    return false;
  }
  if (relativeError(o, b, 128) > 1e-4) {
    std::fprintf(stderr, "the QMF slot differs from its direct anchor\n");
    return false;
  }
  std::vector<float> r(1024), p(1024);
  sbrencResampler_v2_32f(resamplerInput().data(), r.data());
  aacbench::plainResampler(sbrDecimationTaps, resamplerInput().data(), p.data());
  if (relativeError(r.data(), p.data(), 1024) > 1e-6) {
    std::fprintf(stderr, "the down-sampler differs from its anchor\n");
    return false;
  }
  return true;
}

enum class SlotKind { kOurs, kFftw, kDirect };

void runSlot(benchmark::State& state, SlotKind kind) {
  const float* src = slotInput().data();
  nrx32fc dst[64];
  for (auto _ : state) {
    switch (kind) {
      case SlotKind::kOurs: ownAnalysisFilter_SBREnc_RToC_32f32fc(src, dst, qmf().ctx); break;
      case SlotKind::kFftw: fftwSlot().run(src, &dst[0].re); break;
      case SlotKind::kDirect: directSlot().run(src, &dst[0].re); break;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void runResampler(benchmark::State& state, bool anchor) {
  const float* src = resamplerInput().data();
  std::vector<float> dst(1024);
  for (auto _ : state) {
    if (anchor) {
      aacbench::plainResampler(sbrDecimationTaps, src, dst.data());
    } else {
      sbrencResampler_v2_32f(src, dst.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// One mono SBR channel at 48 kHz (core 24000, the tuning row of 20 kb/s)
// after its reset.
struct Encoder {
  SbrEncState s{};
  SbrHeaderRec headers[sbrMaxSlots]{};
  SbrFreqTables tables[sbrMaxSlots]{};
  std::unique_ptr<SbrChannelState[]> channels{new SbrChannelState[sbrMaxChannels]()};
  Encoder() {
    s.headerRecs = headers;
    s.freqTables = tables;
    s.channels = channels.get();
    s.elementType[0] = 0;
    for (int e = 1; e < sbrMaxChannels; ++e) s.elementType[e] = sbrElementEnd;
    int32_t rows[3] = {sbrNoRow, sbrNoRow, sbrNoRow};
    if (sbrencCheckParams(24000, 1, 20000, rows) != 0 || sbrencReset(&s, rows) != 0) std::abort();
  }
};

constexpr int kSignalFrames = 32;

// Noise of +-3000 with a click of 30000 every 2 to 5 frames, and the 640 -
// 64 samples of history the first slot needs.
std::vector<float> frameSignal() {
  const size_t n = static_cast<size_t>(kFrameSamples) * kSignalFrames + 576;
  std::vector<float> v = noise(n, 3000.0f, 10);
  std::mt19937 rng(20);
  for (size_t at = 576 + kFrameSamples; at < n; at += kFrameSamples * (2 + rng() % 3) + rng() % kFrameSamples) {
    v[at] = 30000.0f;
  }
  return v;
}

void runChannelFrame(benchmark::State& state) {
  const std::vector<float> sig = frameSignal();
  Encoder enc;
  SbrChannelState& ch = enc.channels[0];
  const SbrFreqTables& t = enc.tables[enc.s.slotOfType[0]];
  const SbrQmfAnalysis* ctx = qmf().ctx;
  int frame = 0;
  int64_t transients = 0;
  for (auto _ : state) {
    const float* in = sig.data() + static_cast<size_t>(kFrameSamples) * frame;
    for (int s = 0; s < 32; ++s) ownAnalysisFilter_SBREnc_RToC_32f32fc(in + 64 * s, ch.qmf + 64 * s, ctx);
    sbrencCalcNrg(ch.qmf, ch.qmfT, ch.nrg, ch.nrgT);
    float mean = 0;
    for (int k = 0; k < 64; ++k) ownEstimateTNR_SBR_32f(ch.qmfT + 32 * k, &ch.tnrA[k], &ch.tnrB[k], &mean);
    sbrencTransientDetector(ch.nrgT, ch.transThreshold, ch.transAcc, &ch.tranPos, &ch.tranFlag);
    const int32_t split = sbrencFrameSplitter(ch.nrg, t.high, t.nHigh, &ch.splitPrevEnergy, enc.s.splitThreshold);
    sbrencFrameGenerator(&ch, split);
    transients += ch.tranFlag;
    frame = frame + 1 == kSignalFrames ? 0 : frame + 1;
    benchmark::ClobberMemory();
  }
  const double frames = static_cast<double>(state.iterations());
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["time_per_channel_frame"] =
      benchmark::Counter(frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["realtime_factor"] =
      benchmark::Counter(frames * kFrameSamples / kInputRate, benchmark::Counter::kIsRate);
  state.counters["transient_frames"] = static_cast<double>(transients) / frames;
}

// The ratios, then the channel-frame's realtime factor against its target.
class Reporter : public qastbench::RatioReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_name.function_name != kFrameCase) continue;
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (r.run_type != Run::RT_Iteration && !median) continue;
      const auto it = r.counters.find("realtime_factor");
      if (it != r.counters.end() && (median || !mHaveMedian)) mRealtime = it->second.value;
      mHaveMedian = mHaveMedian || median;
    }
    RatioReporter::ReportRuns(runs);
  }
  void Finalize() override {
    RatioReporter::Finalize();
    if (mRealtime <= 0) return;
    std::printf("\n%s realtime factor %.0f  target %.0f%s\n", kFrameCase, mRealtime, kRealtimeTarget,
                mRealtime < kRealtimeTarget ? "  below" : "");
  }

 private:
  double mRealtime = 0;
  bool mHaveMedian = false;
};

}  // namespace

int main(int argc, char** argv) {
  Reporter ratios;
  if (!anchorsAgree()) return 1;

  benchmark::RegisterBenchmark("fftw_qmf_slot", [](benchmark::State& s) { runSlot(s, SlotKind::kFftw); });
  benchmark::RegisterBenchmark("direct_qmf_slot", [](benchmark::State& s) { runSlot(s, SlotKind::kDirect); });
  benchmark::RegisterBenchmark("ownAnalysisFilter_SBREnc", [](benchmark::State& s) { runSlot(s, SlotKind::kOurs); });
  ratios.addPair("ownAnalysisFilter_SBREnc", "fftw_qmf_slot", 0.67);
  ratios.addPair("ownAnalysisFilter_SBREnc", "direct_qmf_slot", 4.0);
  benchmark::RegisterBenchmark("plain_resampler", [](benchmark::State& s) { runResampler(s, true); });
  benchmark::RegisterBenchmark("sbrencResampler_v2_32f", [](benchmark::State& s) { runResampler(s, false); });
  ratios.addPair("sbrencResampler_v2_32f", "plain_resampler", 2.0);
  benchmark::RegisterBenchmark(kFrameCase, runChannelFrame);

  qastbench::addMachineContext();
  return qastbench::runBenchmarks(argc, argv, ratios);
}
