// The encoder's analysis filterbank and psychoacoustic model beside plain
// anchors, one thread, in one run:
// - FilterbankEnc for ONLY_LONG, LONG_START and EIGHT_SHORT and
//   FilterbankDec for ONLY_LONG and EIGHT_SHORT on random +-32768 blocks,
//   against the same windowing, copies and overlap-add as plain loops
//   (-O3) around the FFTW single-precision MDCT of the MDCT benchmark (one
//   of 2048 points or eight of 256 per frame, planned with FFTW_MEASURE
//   before timing). Target: at most 3x the anchor's time, a ratio of at
//   least 0.33.
// - psy_long_window and psy_short_window at 48 kHz on stored spectra (the
//   analysis of random +-32768 blocks, every band coded, full bandwidth,
//   one attack window in the short frame), against plain scalar loops of
//   the same steps. Target: at least 1.5x the anchor's speed.
// - Psychoacoustic per channel-frame, mono and stereo (stereo mode 1), on
//   stationary noise and on a click-rich signal, without a target: the
//   counter time_per_channel_frame is its share of the encoder's budget, and
//   short_frames the fraction of frames in short windows.
// Before timing, each anchor's output is checked against the code it is
// compared with.
//
// Measured on a shared AMD EPYC (AVX2, no AVX-512; FFTW ran its AVX2 code;
// load average about 3, one pinned core), medians of five rounds, our
// rate over the anchor's:
//   FilterbankEnc ONLY_LONG 1.75, LONG_START 1.79, EIGHT_SHORT 1.89
//   FilterbankDec ONLY_LONG 1.77, EIGHT_SHORT 1.53
//   psy_long_window 2.22, psy_short_window 1.58 (the partitions of 1 to 6
//   lines make the per-partition sums and the 42-element dot products
//   three quarters of its time, the dot products bound by their fixed
//   accumulation order)
// and per channel-frame of Psychoacoustic: 5.2 us mono and stereo on
// noise; 6.2 us mono and 6.4 us stereo on clicks (31% and 36% of the
// frames short).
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
#include "bench/codec/aacenc/anchors/PlainFilterbank.h"
#include "bench/codec/aacenc/anchors/PlainPsy.h"
#include "bench/primitives/audio/mdct_anchors/MdctAnchors.h"
#include "codec/aacenc/aac_tables.h"
#include "codec/aacenc/filterbank.h"
#include "codec/aacenc/psychoacoustic.h"

namespace {

constexpr int kSfIndex48k = 3;
constexpr int kFrame = 1024;

const char* sequenceName(int seq) {
  switch (seq) {
    case aacencOnlyLong: return "ONLY_LONG";
    case aacencLongStart: return "LONG_START";
    case aacencEightShort: return "EIGHT_SHORT";
    default: return "LONG_STOP";
  }
}

// The shapes the model gives each sequence, the previous frame's by the
// sequence that leads into it.
int shapeOf(int seq) { return seq == aacencOnlyLong || seq == aacencLongStop ? 1 : 0; }
int prevShapeOf(int seq) { return seq == aacencEightShort ? 0 : 1; }

using aacbench::noise;

// A filterbank with both directions, built once.
struct Filterbank {
  FilterbankRecord state;
  std::vector<uint8_t> mem;
  Filterbank() {
    int size = 0;
    if (InitFilterbank(nullptr, nullptr, 3, 2, &size) != 0) std::abort();
    mem.resize(static_cast<size_t>(size));
    if (InitFilterbank(&state, mem.data(), 3, 2, &size) != 0) std::abort();
  }
  aacbench::PlainWindows windows(int seq) const {
    const bool kbd = shapeOf(seq) != 0;
    const bool kbdPrev = prevShapeOf(seq) != 0;
    return aacbench::PlainWindows{kbdPrev ? state.kbdLong : state.sineLong, kbd ? state.kbdLong : state.sineLong,
                                  kbdPrev ? state.kbdShort : state.sineShort, kbd ? state.kbdShort : state.sineShort};
  }
};

Filterbank& filterbank() {
  static Filterbank* fb = new Filterbank;
  return *fb;
}

// The FFTW anchors' transforms, planned once.
struct FftwSet {
  mdctbench::FftwMdct longFwd{2048, true};
  mdctbench::FftwMdct shortFwd{256, true};
  mdctbench::FftwMdct longInv{2048, false};
  mdctbench::FftwMdct shortInv{256, false};
};

FftwSet& fftw() {
  static FftwSet* s = new FftwSet;
  return *s;
}

// Two random blocks of +-32768 and their spectrum for each sequence.
struct Blocks {
  std::vector<float> prev = noise(kFrame, 32768.0f, 1);
  std::vector<float> cur = noise(kFrame, 32768.0f, 2);
  std::vector<float> overlap = noise(kFrame, 32768.0f, 3);
  std::vector<float> spec[4];
  Blocks() {
    for (int seq = 0; seq < 4; ++seq) {
      spec[seq].resize(kFrame);
      FilterbankEnc(&filterbank().state, prev.data(), cur.data(), seq, shapeOf(seq), prevShapeOf(seq),
                    spec[seq].data(), 0);
    }
  }
};

const Blocks& blocks() {
  static const Blocks* b = new Blocks;
  return *b;
}

bool closeTo(const float* a, const float* b, int n, double relative) {
  double worst = 0;
  double scale = 0;
  for (int i = 0; i < n; ++i) {
    worst = std::fmax(worst, std::fabs(static_cast<double>(a[i]) - b[i]));
    scale = std::fmax(scale, std::fabs(static_cast<double>(b[i])));
  }
  return worst <= relative * scale;
}

void runAnalysis(benchmark::State& state, int seq, bool anchor) {
  const Blocks& b = blocks();
  const Filterbank& fb = filterbank();
  const aacbench::PlainWindows w = fb.windows(seq);
  FftwSet& f = fftw();
  std::vector<float> spec(kFrame);
  for (auto _ : state) {
    if (anchor) {
      aacbench::plainAnalysis(f.longFwd, f.shortFwd, b.prev.data(), b.cur.data(), seq, w, spec.data());
    } else {
      FilterbankEnc(&fb.state, b.prev.data(), b.cur.data(), seq, shapeOf(seq), prevShapeOf(seq), spec.data(), 0);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void runSynthesis(benchmark::State& state, int seq, bool anchor) {
  const Blocks& b = blocks();
  const Filterbank& fb = filterbank();
  const aacbench::PlainWindows w = fb.windows(seq);
  FftwSet& f = fftw();
  std::vector<float> time(kFrame);
  std::vector<float> overlapOut(kFrame);
  for (auto _ : state) {
    if (anchor) {
      aacbench::plainSynthesis(f.longInv, f.shortInv, b.spec[seq].data(), b.overlap.data(), seq, w, time.data(),
                               overlapOut.data());
    } else {
      FilterbankDec(&fb.state, b.spec[seq].data(), b.overlap.data(), seq, shapeOf(seq), prevShapeOf(seq),
                    time.data(), overlapOut.data());
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

bool filterbankAgrees(int seq) {
  const Blocks& b = blocks();
  const Filterbank& fb = filterbank();
  FftwSet& f = fftw();
  std::vector<float> ours(kFrame), theirs(kFrame);
  aacbench::plainAnalysis(f.longFwd, f.shortFwd, b.prev.data(), b.cur.data(), seq, fb.windows(seq), theirs.data());
  if (!closeTo(b.spec[seq].data(), theirs.data(), kFrame, 1e-4)) return false;
  std::vector<float> ourOverlap(kFrame), theirOverlap(kFrame);
  FilterbankDec(&fb.state, b.spec[seq].data(), b.overlap.data(), seq, shapeOf(seq), prevShapeOf(seq), ours.data(),
                ourOverlap.data());
  aacbench::plainSynthesis(f.longInv, f.shortInv, b.spec[seq].data(), b.overlap.data(), seq, fb.windows(seq),
                           theirs.data(), theirOverlap.data());
  return closeTo(ours.data(), theirs.data(), kFrame, 1e-4) &&
         closeTo(ourOverlap.data(), theirOverlap.data(), kFrame, 1e-4);
}

// The model of one element as the frame driver sets it up: 48 kHz, every
// band coded, full bandwidth, attack ratio for 64 kb/s per channel.
struct Model {
  PsyCommonRecord com;
  std::vector<uint8_t> comMem;
  PsyChannelRecord ch[2] = {};  // a mono element leaves the second one zero
  explicit Model(int channels) {
    int size = 0;
    if (InitPsychoacousticCom(nullptr, nullptr, kSfIndex48k, 0, &size) != 0) std::abort();
    comMem.resize(static_cast<size_t>(size));
    if (InitPsychoacousticCom(&com, comMem.data(), kSfIndex48k, 0, &size) != 0) std::abort();
    com.filterbank = &filterbank().state;
    com.numLongSfb = sfb_tables[kSfIndex48k].longCount;
    com.numShortSfb = sfb_tables[kSfIndex48k].shortCount;
    com.longBandwidthLine = 1024;
    com.shortBandwidthLine = 128;
    com.attackRatio = static_cast<float>(2530.0 / std::sqrt(64000.0));
    for (int c = 0; c < channels; ++c) {
      if (InitPsychoacoustic(&com, &ch[c]) != 0) std::abort();
    }
  }
  ~Model() {
    for (PsyChannelRecord& c : ch) nrxFree(c.filterMemory);
  }
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  void toggle() {
    com.currentLongBuffer = (com.currentLongBuffer + 1) & 1;
    com.previousLongBuffer = (com.previousLongBuffer + 1) & 1;
  }
  aacbench::PlainPsyTables longTables() const {
    return aacbench::PlainPsyTables{com.longPartitions, com.spreadLong, com.rnormLong, com.longBandMap,
                                    com.numLongSfb, com.longBandwidthLine};
  }
  aacbench::PlainPsyTables shortTables() const {
    return aacbench::PlainPsyTables{com.shortPartitions, com.spreadShort, com.rnormShort, com.shortBandMap,
                                    com.numShortSfb, com.shortBandwidthLine};
  }
};

constexpr int kAttackBlock = 5;

// A channel ready for one window step on a stored spectrum.
void prepare(Model& m, bool shortFrame) {
  PsyChannelRecord& c = m.ch[0];
  const int seq = shortFrame ? aacencEightShort : aacencOnlyLong;
  for (int i = 0; i < kFrame; ++i) c.spectrum[i] = blocks().spec[seq][static_cast<size_t>(i)];
  c.windowSequence = seq;
  c.currentAttackBlock = shortFrame ? kAttackBlock : -1;
  // The short slots as a frame before would have left them.
  const PsyPartitionTable& sp = *m.com.shortPartitions;
  for (int w = 0; w < 8; ++w) {
    for (int q = 0; q < sp.P; ++q) c.shortThreshold[w][q] = sp.qsthr[q];
  }
}

// One window step of the model, or of the anchor on channel c's state; the
// caller toggles the long buffers after it as the frame driver does.
void windowStep(Model& m, PsyChannelRecord& c, bool shortFrame, bool anchor, bool afterLongStart, float* bands) {
  if (shortFrame && anchor) {
    aacbench::plainShortWindow(m.shortTables(), c.spectrum, c.shortThreshold, afterLongStart, c.currentAttackBlock,
                               bands);
  } else if (shortFrame) {
    psy_short_window(&c, &m.com, 0, afterLongStart ? aacencLongStart : aacencEightShort);
  } else if (anchor) {
    aacbench::plainLongWindow(m.longTables(), c.spectrum, c.longThreshold[m.com.currentLongBuffer],
                              c.longThreshold[m.com.previousLongBuffer], false, bands);
  } else {
    psy_long_window(&c, &m.com, 0);
  }
}

void runWindow(benchmark::State& state, bool shortFrame, bool anchor) {
  Model m(1);
  prepare(m, shortFrame);
  float bands[128];
  for (auto _ : state) {
    windowStep(m, m.ch[0], shortFrame, anchor, false, bands);
    m.toggle();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// Three frames of each window step, the anchor on a copy of the state.
bool psyAgrees() {
  for (bool shortFrame : {false, true}) {
    Model m(1);
    prepare(m, shortFrame);
    PsyChannelRecord copy = m.ch[0];
    const int bandCount = shortFrame ? m.com.numShortSfb : m.com.numLongSfb;
    float bands[128] = {};
    for (int frame = 0; frame < 3; ++frame) {
      windowStep(m, m.ch[0], shortFrame, false, frame == 0, bands);
      windowStep(m, copy, shortFrame, true, frame == 0, bands);
      m.toggle();
      for (int s = 0; s < (shortFrame ? 8 * 16 : bandCount); ++s) {
        if (s % 16 >= bandCount && shortFrame) continue;
        const double ours = m.com.bandThreshold[s];
        if (!(std::fabs(ours - bands[s]) <= 1e-4 * std::fabs(static_cast<double>(bands[s])))) return false;
      }
    }
  }
  return true;
}

// A frame driver's view of one element: each channel's whole input, whose
// frames the model reads in place through the input pointers.
struct Signal {
  std::vector<std::vector<float>> channels;
  int frames;
};

constexpr int kSignalFrames = 64;

// Stationary noise of +-3000, or noise of +-30 with a click of 10000 every
// 2 to 5 frames.
Signal makeSignal(int channels, bool clicks) {
  Signal s;
  s.frames = kSignalFrames;
  const size_t n = static_cast<size_t>(kFrame) * (kSignalFrames + 2);
  for (int c = 0; c < channels; ++c) {
    std::vector<float> v = noise(n, clicks ? 30.0f : 3000.0f, 10 + static_cast<uint32_t>(c));
    if (clicks) {
      std::mt19937 rng(20 + static_cast<uint32_t>(c));
      for (size_t at = 2 * kFrame; at < n; at += kFrame * (2 + rng() % 3) + rng() % kFrame) v[at] = 10000.0f;
    }
    s.channels.push_back(std::move(v));
  }
  return s;
}

void runPsychoacoustic(benchmark::State& state, int channels, bool clicks) {
  const Signal sig = makeSignal(channels, clicks);
  Model m(channels);
  PsyChannelRecord* chs[2] = {&m.ch[0], &m.ch[1]};
  float* specOut[2] = {};
  int shapes[2] = {1, 1};
  int prevShapes[2] = {1, 1};
  int frame = 0;
  int64_t shortFrames = 0;
  for (auto _ : state) {
    for (int c = 0; c < channels; ++c) {
      const float* base = sig.channels[static_cast<size_t>(c)].data() + static_cast<size_t>(kFrame) * frame;
      for (int k = 0; k < 3; ++k) m.com.input[c][k] = base + kFrame * k;
    }
    Psychoacoustic(chs, &m.com, specOut, shapes, prevShapes, 1, channels);
    m.toggle();
    for (int c = 0; c < channels; ++c) {
      prevShapes[c] = shapes[c];
      shortFrames += m.ch[c].windowSequence == aacencEightShort ? 1 : 0;
    }
    frame = frame + 1 == sig.frames ? 0 : frame + 1;
    benchmark::ClobberMemory();
  }
  const double channelFrames = static_cast<double>(state.iterations()) * channels;
  state.SetItemsProcessed(static_cast<int64_t>(channelFrames));
  state.counters["time_per_channel_frame"] =
      benchmark::Counter(channelFrames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["short_frames"] = static_cast<double>(shortFrames) / channelFrames;
}

}  // namespace

int main(int argc, char** argv) {
  qastbench::RatioReporter ratios("items_per_second");
  for (int seq : {aacencOnlyLong, aacencLongStart, aacencEightShort}) {
    if (!filterbankAgrees(seq)) {
      std::fprintf(stderr, "%s: the filterbank differs from its anchor\n", sequenceName(seq));
      return 1;
    }
  }
  if (!psyAgrees()) {
    std::fprintf(stderr, "the window thresholds differ from their anchor\n");
    return 1;
  }

  for (int seq : {aacencOnlyLong, aacencLongStart, aacencEightShort}) {
    const std::string name = std::string("FilterbankEnc/") + sequenceName(seq);
    const std::string anchor = std::string("fftw_analysis/") + sequenceName(seq);
    benchmark::RegisterBenchmark(anchor.c_str(), [seq](benchmark::State& s) { runAnalysis(s, seq, true); });
    benchmark::RegisterBenchmark(name.c_str(), [seq](benchmark::State& s) { runAnalysis(s, seq, false); });
    ratios.addPair(name, anchor, 0.33);
  }
  for (int seq : {aacencOnlyLong, aacencEightShort}) {
    const std::string name = std::string("FilterbankDec/") + sequenceName(seq);
    const std::string anchor = std::string("fftw_synthesis/") + sequenceName(seq);
    benchmark::RegisterBenchmark(anchor.c_str(), [seq](benchmark::State& s) { runSynthesis(s, seq, true); });
    benchmark::RegisterBenchmark(name.c_str(), [seq](benchmark::State& s) { runSynthesis(s, seq, false); });
    ratios.addPair(name, anchor, 0.33);
  }
  benchmark::RegisterBenchmark("plain_long_window/48000", [](benchmark::State& s) { runWindow(s, false, true); });
  benchmark::RegisterBenchmark("psy_long_window/48000", [](benchmark::State& s) { runWindow(s, false, false); });
  ratios.addPair("psy_long_window/48000", "plain_long_window/48000", 1.5);
  benchmark::RegisterBenchmark("plain_short_window/48000", [](benchmark::State& s) { runWindow(s, true, true); });
  benchmark::RegisterBenchmark("psy_short_window/48000", [](benchmark::State& s) { runWindow(s, true, false); });
  ratios.addPair("psy_short_window/48000", "plain_short_window/48000", 1.5);

  for (int channels : {1, 2}) {
    for (bool clicks : {false, true}) {
      const std::string name = std::string("Psychoacoustic/") + (channels == 1 ? "mono/" : "stereo/") +
                               (clicks ? "clicks" : "noise");
      benchmark::RegisterBenchmark(name.c_str(),
                                   [channels, clicks](benchmark::State& s) { runPsychoacoustic(s, channels, clicks); });
    }
  }
  qastbench::addMachineContext();
  return qastbench::runBenchmarks(argc, argv, ratios);
}
