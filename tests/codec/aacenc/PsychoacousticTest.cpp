/*
 * Holds the psychoacoustic model against fixed values and separate double-precision models. Set-up
 * has two steps: InitPsychoacousticCom sizes and fills the record the channels share, then
 * InitPsychoacoustic prepares one channel from it. The later tests step a PsyFeeder through
 * synthetic signals and compare window sequences, attack blocks and band thresholds. Feeder and
 * models carry state from frame to frame, so they must advance together, even over frames whose
 * results are not compared.
 */
#include "codec/aacenc/psychoacoustic.h"

#include <gtest/gtest.h>

#include <nrx.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <map>
#include <random>
#include <memory>
#include <string>
#include <vector>

#include "codec/aacenc/aac_tables.h"
#include "codec/aacenc/aacenc_core.h"
#include "tests/support/aac/PsyFeeder.h"
#include "tests/support/aac/PsyModel.h"
#include "tests/support/audio/IirReference.h"
#include "tests/support/primitives/AllocHook.h"

namespace {

using nrxtest::aac::AttackModel;
using nrxtest::aac::PsyFeeder;
using nrxtest::aac::ThresholdModel;
using Signals = std::vector<std::vector<float>>;

constexpr int k48000 = 3;
constexpr int k44100 = 4;
// Sample 300 of frame 10, so the sequence changes expected for a click begin at frame 10.
constexpr size_t kClickAt = 1024 * 10 + 300;

// With an expected value of 0 the tolerance is 0 too, and a NaN fails because its comparison is
// false.
bool withinRelative(double actual, double expected, double relative) {
  return std::fabs(actual - expected) <= relative * std::fabs(expected);
}

// The function is not symmetric: from 5, half a step up gives 0.0245 and half a step down 0.362,
// so swapped arguments would fail. Far apart, as with 0 and 24, it returns an exact zero.
TEST(Sprdngf, MatchesTheSpreadingValues) {
  struct Case {
    float b1, b2;
    double expected;
  } cases[] = {{5, 5, 0.9999996},      {5, 5.25f, 0.2416326}, {5, 5.5f, 0.02449984},  {5, 6, 0.007249028},
               {5, 7, 9.392468e-06},   {5, 4.5f, 0.3619996},  {5, 4, 0.02015511},    {5, 3, 8.557442e-06},
               {0, 24, 0},             {24, 0, 0}};
  for (const Case& c : cases) {
    const float v = sprdngf(c.b1, c.b2);
    if (c.expected == 0) {
      EXPECT_EQ(v, 0.0f) << c.b1 << " " << c.b2;
    } else {
      EXPECT_TRUE(withinRelative(v, c.expected, 2e-6)) << c.b1 << " " << c.b2 << ": " << v;
    }
  }
}

// Sizes and then fills a common record. The record points into mem, so the two must live equally
// long. The status is kept for the test to assert, since a constructor cannot use ASSERT_*.
struct Common {
  explicit Common(int sfIndex) : com(new PsyCommonRecord) {
    int size = 0;
    EXPECT_EQ(InitPsychoacousticCom(nullptr, nullptr, sfIndex, 0, &size), aacencStatusOk);
    mem.resize(static_cast<size_t>(size));
    status = InitPsychoacousticCom(com.get(), mem.data(), sfIndex, 7, &size);
  }
  std::unique_ptr<PsyCommonRecord> com;
  std::vector<uint8_t> mem;
  int status = -1;
};

TEST(InitPsychoacousticCom, SizeIsTwoRealFftsWithTheLargerBuffers) {
  int size = -1;
  EXPECT_EQ(InitPsychoacousticCom(nullptr, nullptr, k48000, 0, &size), aacencStatusOk);
  int c11 = 0, i11 = 0, w11 = 0, c8 = 0, i8 = 0, w8 = 0;
  ASSERT_EQ(nrxsFFTGetSize_R_32f(11, nrxFftNoScale, nrxAlgorithmSpeed, &c11, &i11, &w11), 0);
  ASSERT_EQ(nrxsFFTGetSize_R_32f(8, nrxFftNoScale, nrxAlgorithmSpeed, &c8, &i8, &w8), 0);
  // Both contexts stay in memory, one for 2048 points and one for 256, while the work and init
  // buffers are shared and therefore count once, at the larger size.
  EXPECT_EQ(size, c11 + c8 + std::max(w11, w8) + std::max(i11, i8));
  EXPECT_EQ(size, 30656);
}

TEST(InitPsychoacousticCom, RefusesAnIndexOutsideTheTableWritingNothing) {
  // The table has twelve rates, 0..11, so these are the first index past each end.
  for (int sfIndex : {12, -1}) {
    std::unique_ptr<PsyCommonRecord> com(new PsyCommonRecord);
    // The fill pattern reveals a write of even one byte before the index is refused; size keeps
    // its 1234 for the same reason, in the size query as well as in the full call.
    std::memset(com.get(), 0x5A, sizeof(PsyCommonRecord));
    std::vector<uint8_t> mem(40000, 0x5A);
    int size = 1234;
    EXPECT_EQ(InitPsychoacousticCom(nullptr, nullptr, sfIndex, 0, &size), aacencStatusBadParam);
    EXPECT_EQ(InitPsychoacousticCom(com.get(), mem.data(), sfIndex, 0, &size), aacencStatusBadParam);
    EXPECT_EQ(size, 1234);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(com.get());
    for (size_t i = 0; i < sizeof(PsyCommonRecord); ++i) ASSERT_EQ(bytes[i], 0x5A) << i;
    for (uint8_t b : mem) ASSERT_EQ(b, 0x5A);
  }
}

TEST(InitPsychoacousticCom, NullMemoryFails) {
  std::unique_ptr<PsyCommonRecord> com(new PsyCommonRecord);
  int size = 0;
  // A null record makes the call a size query; a record without memory is a real set-up and fails
  // in the primitives.
  EXPECT_EQ(InitPsychoacousticCom(com.get(), nullptr, k48000, 0, &size), aacencStatusPrimitiveFailed);
}

TEST(InitPsychoacousticCom, FillsTheRecordForEveryRate) {
  for (int r = 0; r < 12; ++r) {
    SCOPED_TRACE(r);
    Common c(r);
    ASSERT_EQ(c.status, aacencStatusOk);
    const PsyCommonRecord& com = *c.com;
    EXPECT_EQ(com.longFrameLength, 1024);
    EXPECT_EQ(com.shortFrameLength, 128);
    EXPECT_EQ(com.currentLongBuffer, 1);
    EXPECT_EQ(com.previousLongBuffer, 0);
    EXPECT_EQ(com.nsMode, 7);
    EXPECT_EQ(com.longBandOffsets, sfb_tables[r].longOffsets);
    EXPECT_EQ(com.shortBandOffsets, sfb_tables[r].shortOffsets);
    EXPECT_EQ(com.longPartitions, &psy_partition_tables_long[r]);
    EXPECT_EQ(com.shortPartitions, &psy_partition_tables_short[r]);
    EXPECT_EQ(com.longBandMap, aacenc_p2sb_l[r]);
    EXPECT_EQ(com.shortBandMap, aacenc_p2sb_s[r]);
    EXPECT_NE(com.fftLong, nullptr);
    EXPECT_NE(com.fftShort, nullptr);
    EXPECT_NE(com.fftWork, nullptr);
    // The common set-up leaves these two empty; they are not derived from the rate index.
    EXPECT_EQ(com.filterbank, nullptr);
    EXPECT_EQ(com.numLongSfb, 0);
    for (int side = 0; side < 2; ++side) {
      const PsyPartitionTable& t = side == 0 ? psy_partition_tables_long[r] : psy_partition_tables_short[r];
      const float* s = side == 0 ? com.spreadLong : com.spreadShort;
      const float* rnorm = side == 0 ? com.rnormLong : com.rnormShort;
      for (int row = 0; row < t.P; ++row) {
        float sum = 0;
        for (int col = 0; col < t.P; ++col) {
          // The row is the partition that receives and the column the one that spreads, which is
          // why the column's bval comes first.
          const float v = sprdngf(t.bval[col], t.bval[row]);
          ASSERT_EQ(s[row * t.P + col], v) << "side " << side << " row " << row << " column " << col;
          sum += v;
        }
        // The sum is taken in float and in column order. Another order could change the last bit
        // and break the exact comparison.
        ASSERT_EQ(rnorm[row], 1.0f / sum) << "side " << side << " row " << row;
      }
    }
  }
}

TEST(InitPsychoacoustic, SetsTheInitialValuesAndTheAttackFilter) {
  Common c(k48000);
  std::unique_ptr<PsyChannelRecord> ch(new PsyChannelRecord);
  // Fills the record with a pattern, so that a field the set-up forgets does not pass as zero by
  // luck.
  std::memset(ch.get(), 0x77, sizeof(PsyChannelRecord));
  ASSERT_EQ(InitPsychoacoustic(c.com.get(), ch.get()), nrxStatusOk);
  for (int k = 0; k < 1024; ++k) {
    ASSERT_EQ(ch->spectrum[k], 1.0f);
    ASSERT_EQ(ch->msSpectrum[k], 1.0f);
  }
  const PsyPartitionTable& t = psy_partition_tables_long[k48000];
  for (int b = 0; b < 2; ++b) {
    // Both generations of the long threshold start at the threshold in quiet, since the first
    // frame already has to read a past. Entries from t.P to 79 are zero.
    for (int p = 0; p < 80; ++p) ASSERT_EQ(ch->longThreshold[b][p], p < t.P ? t.qsthr[p] : 0.0f) << b << " " << p;
  }
  for (int w = 0; w < 8; ++w) {
    for (int p = 0; p < 48; ++p) ASSERT_EQ(ch->shortThreshold[w][p], 0.0f);
  }
  EXPECT_EQ(ch->windowSequence, 0);
  EXPECT_EQ(ch->prevAttackFlag, 0);
  EXPECT_EQ(ch->attackFlag, 0);
  EXPECT_EQ(ch->smoothedEnergy, 0.0f);
  EXPECT_EQ(ch->pePerBit, 0.35f);
  EXPECT_EQ(ch->smoothedSfBits, 100.0f);
  EXPECT_EQ(ch->peTargetFactor, 1.0f);
  EXPECT_EQ(ch->peMin, 0.0f);
  EXPECT_EQ(ch->peMax, 0.0f);
  EXPECT_EQ(ch->currentAttackBlock, 0);
  EXPECT_EQ(ch->nextAttackBlock, 0);
  ASSERT_NE(ch->filterMemory, nullptr);
  ASSERT_NE(ch->hpFilter, nullptr);

  // The filter's impulse response against the difference equation.
  std::vector<float> x(64, 0.0f), y(64);
  x[0] = 1.0f;
  ASSERT_EQ(nrxsIIR_32f(x.data(), y.data(), 64, ch->hpFilter), nrxStatusOk);
  // The equation is y[n] = 0.43409413 * (x[n] - x[n-1]) - 0.13181177 * y[n-1]. The impulse gives
  // 0.434094, then -0.434094 - 0.057219 = -0.491313. The two feed-forward weights cancel, so a
  // constant input fades to zero.
  const std::vector<double> ref =
      nrxtest::iir::referenceDirect({0.43409413, -0.43409413}, {1.0, 0.13181177}, nrxtest::iir::widen(x));
  for (size_t n = 0; n < 64; ++n) EXPECT_NEAR(y[n], ref[n], 1e-7) << n;
  // InitPsychoacoustic allocates the filter memory and the owner of the record frees it; hpFilter
  // needs no free of its own.
  nrxFree(ch->filterMemory);
}

TEST(InitPsychoacoustic, FailedAllocationReachesTheFilterInit) {
  Common c(k48000);
  std::unique_ptr<PsyChannelRecord> ch(new PsyChannelRecord);
  // The argument makes the first allocation fail. It stands after the records are built, so that
  // it hits the filter memory and not the test's own.
  const nrxtest::CountingAllocator failing(1);
  EXPECT_EQ(InitPsychoacoustic(c.com.get(), ch.get()), nrxStatusNullPointer);
  EXPECT_EQ(ch->filterMemory, nullptr);
}

// The window sequences of each channel over the frames.
std::vector<std::vector<int>> runSequences(PsyFeeder& feeder, const Signals& signals, int frames,
                                           std::vector<std::vector<int>>* attackBlocks = nullptr) {
  std::vector<std::vector<int>> seqs(static_cast<size_t>(feeder.channels()));
  if (attackBlocks != nullptr) attackBlocks->assign(static_cast<size_t>(feeder.channels()), {});
  for (int f = 0; f < frames; ++f) {
    feeder.frame(signals);
    for (int c = 0; c < feeder.channels(); ++c) {
      const int seq = feeder.channel(c).windowSequence;
      seqs[static_cast<size_t>(c)].push_back(seq);
      // Sequences 0 and 3 go with window shape 1, sequences 1 and 2 with shape 0.
      EXPECT_EQ(feeder.windowShape(c), seq == 0 || seq == 3 ? 1 : 0) << "frame " << f;
      if (attackBlocks != nullptr) (*attackBlocks)[static_cast<size_t>(c)].push_back(feeder.channel(c).currentAttackBlock);
    }
  }
  return seqs;
}

// Starts from long windows throughout and sets the listed frames; {{10, 1}, {11, 2}, {12, 3}} is
// one start, short and stop group. Keys must lie below frames.
std::vector<int> expectedSequences(int frames, const std::map<int, int>& changes) {
  std::vector<int> v(static_cast<size_t>(frames), 0);
  for (const auto& kv : changes) v[static_cast<size_t>(kv.first)] = kv.second;
  return v;
}

TEST(Psychoacoustic, WindowDecisions) {
  const int frames = 40;
  const size_t n = 1024 * frames;
  const std::vector<float> single = nrxtest::aac::click(n, kClickAt, 10000);
  // The second click falls one frame later, while the first is being coded short. The short
  // sequence is extended by a frame, 1 2 2 3, instead of stopping and starting again.
  const std::vector<float> twice = nrxtest::aac::mix(single, nrxtest::aac::click(n, kClickAt + 1024, 10000));
  struct Case {
    const char* name;
    Signals signals;
    int stereoMode;
    int frames;
    std::vector<std::vector<int>> expected;
  } cases[] = {
      {"silence", {nrxtest::aac::silence(1024 * 100)}, 1, 100, {expectedSequences(100, {})}},
      {"noise from sample 0",
       {nrxtest::aac::noise(1024 * 200, 3000, 1)},
       1,
       200,
       {expectedSequences(200, {{0, 1}, {1, 2}, {2, 3}})}},
      {"click of 10000", {single}, 1, frames, {expectedSequences(frames, {{10, 1}, {11, 2}, {12, 3}})}},
      {"click of 1000", {nrxtest::aac::click(n, kClickAt, 1000)}, 1, frames, {expectedSequences(frames, {})}},
      {"two clicks", {twice}, 1, frames, {expectedSequences(frames, {{10, 1}, {11, 2}, {12, 2}, {13, 3}})}},
      {"stereo mode 1, click left",
       {single, nrxtest::aac::silence(n)},
       1,
       frames,
       {expectedSequences(frames, {{10, 1}, {11, 2}, {12, 3}}), expectedSequences(frames, {})}},
      {"stereo mode 2, click left",
       {single, nrxtest::aac::silence(n)},
       2,
       frames,
       {expectedSequences(frames, {{10, 1}, {11, 2}, {12, 3}}), expectedSequences(frames, {{10, 1}, {11, 2}, {12, 3}})}},
      {"stereo mode 3, click left",
       {single, nrxtest::aac::silence(n)},
       3,
       frames,
       {expectedSequences(frames, {{10, 1}, {11, 2}, {12, 3}}), expectedSequences(frames, {{10, 1}, {11, 2}, {12, 3}})}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PsyFeeder feeder(k48000, static_cast<int>(c.signals.size()), c.stereoMode);
    // The ratio alone does not decide: the click of 1000 also rises out of silence, yet it leaves
    // the long windows in place.
    EXPECT_FLOAT_EQ(feeder.common().attackRatio, 10.0007f);
    std::vector<std::vector<int>> blocks;
    const auto seqs = runSequences(feeder, c.signals, c.frames, &blocks);
    for (size_t ch = 0; ch < c.expected.size(); ++ch) EXPECT_EQ(seqs[ch], c.expected[ch]) << "channel " << ch;
    if (c.signals.size() == 1 && std::string(c.name) == "click of 10000") {
      EXPECT_EQ(blocks[0][11], 5);
    }
    if (c.signals.size() == 2) {
      // Holds in the three stereo modes. Modes 2 and 3 copy the window sequence to the silent
      // right channel, but not the block of the attack.
      EXPECT_EQ(blocks[0][11], 5);
      EXPECT_EQ(blocks[1][11], -1) << "the right channel keeps its own attack block";
    }
  }
}

// The detector against its double model, on the decision inputs and on
// random noise bursts.
TEST(Psychoacoustic, DetectorMatchesTheModel) {
  const int frames = 100;
  const size_t n = 1024 * frames;
  std::vector<size_t> starts;
  std::mt19937 gen(3);
  for (int i = 0; i < 30; ++i) starts.push_back(gen() % n);
  const Signals inputs[] = {
      {nrxtest::aac::noise(n, 3000, 1)},
      {nrxtest::aac::click(n, kClickAt, 10000)},
      {nrxtest::aac::click(n, kClickAt, 1000)},
      {nrxtest::aac::bursts(n, starts, 700, 8000, 4)},
      {nrxtest::aac::mix(nrxtest::aac::bursts(n, starts, 300, 20000, 5), nrxtest::aac::noise(n, 100, 6))},
  };
  int compared = 0;
  for (const Signals& s : inputs) {
    PsyFeeder feeder(k48000, 1);
    AttackModel model(s[0], frames, feeder.common().attackRatio);
    for (int f = 0; f < frames; ++f) {
      feeder.frame(s);
      // Fetched before the skip below, because the model has to take every frame the feeder takes
      // or its smoothed energy would fall behind.
      const AttackModel::Frame m = model.frame();
      const PsyChannelRecord& ch = feeder.channel(0);
      EXPECT_TRUE(withinRelative(ch.smoothedEnergy, m.smoothed, 1e-4) || m.smoothed < 1e-3)
          << "frame " << f << ": " << ch.smoothedEnergy << " vs " << m.smoothed;
      // Close to the decision limit float and double may fall on different sides, so such frames
      // are left out. The count at the end makes sure that more than 400 of the 500 were compared.
      if (m.nearThreshold) continue;
      ++compared;
      ASSERT_EQ(ch.nextAttackBlock, m.nextBlock) << "frame " << f;
      ASSERT_EQ(ch.attackFlag, m.flag) << "frame " << f;
    }
  }
  EXPECT_GT(compared, 400);
}

// The bandwidths count spectral lines, the short one being an eighth of the long one: 800 and 100,
// or 700 and 88 after rounding up.
struct ThresholdRun {
  int sfIndex;
  int channels;
  int stereoMode;
  int longBandwidth;
  int shortBandwidth;
};

// Mixes bursts, a tone and two clicks so that the window sequences vary. The seeds, tone and
// second click differ by channel. n must reach 1024 * 160, because the silent stretch is written
// without a check of the length.
Signals mixedSignals(int channels, size_t n, double fs) {
  Signals s;
  for (int c = 0; c < channels; ++c) {
    std::vector<size_t> starts;
    std::mt19937 gen(20 + static_cast<uint32_t>(c));
    for (int i = 0; i < 25; ++i) starts.push_back(gen() % n);
    std::vector<float> v = nrxtest::aac::bursts(n, starts, 900, 12000, 30 + static_cast<uint32_t>(c));
    v = nrxtest::aac::mix(v, nrxtest::aac::tone(n, 440.0 * (c + 1), fs, 3000));
    v = nrxtest::aac::mix(v, nrxtest::aac::click(n, 1024 * 50 + 700, 20000));
    v = nrxtest::aac::mix(v, nrxtest::aac::click(n, 1024 * 120 + 100 + 300 * static_cast<size_t>(c), 15000));
    // A stretch of digital silence.
    for (size_t i = 1024 * 140; i < 1024 * 160; ++i) v[i] = 0.0f;
    s.push_back(v);
  }
  return s;
}

TEST(Psychoacoustic, ThresholdsMatchTheModel) {
  const ThresholdRun runs[] = {{k48000, 1, 1, 1024, 128}, {k48000, 2, 2, 800, 100}, {k44100, 2, 1, 1024, 128},
                               {k44100, 1, 1, 700, 88}};
  const int frames = 200;
  for (const ThresholdRun& run : runs) {
    SCOPED_TRACE(::testing::Message() << "rate index " << run.sfIndex << ", " << run.channels << " channels");
    PsyFeeder feeder(run.sfIndex, run.channels, run.stereoMode, 64000, run.longBandwidth, run.shortBandwidth);
    const Signals signals = mixedSignals(run.channels, 1024 * frames, sfb_tables[run.sfIndex].sampleRate);
    const PsyCommonRecord& com = feeder.common();
    std::vector<ThresholdModel> models;
    for (int c = 0; c < run.channels; ++c) {
      models.emplace_back(run.sfIndex, com.numLongSfb, com.numShortSfb, run.longBandwidth, run.shortBandwidth);
    }
    const PsyPartitionTable& lt = *com.longPartitions;
    const PsyPartitionTable& st = *com.shortPartitions;
    int seen[4] = {0, 0, 0, 0};
    int afterStart = 0;
    for (int f = 0; f < frames; ++f) {
      feeder.frame(signals);
      for (int c = 0; c < run.channels; ++c) {
        const PsyChannelRecord& ch = feeder.channel(c);
        const int seq = ch.windowSequence;
        ++seen[seq];
        // Compares addresses: the output pointer refers to the channel's own spectrum, not to a
        // copy.
        ASSERT_EQ(feeder.specOut(c), ch.spectrum);
        if (seq == 2 && feeder.previousSequence(c) == 1) ++afterStart;
        const std::vector<double> ref =
            models[static_cast<size_t>(c)].frame(ch.spectrum, seq, feeder.previousSequence(c), ch.currentAttackBlock);
        // A channel has 128 thresholds. A short frame uses 16 for each of its 8 windows, so window
        // 3, band 2 is entry 50; a long frame uses one for each band from the start.
        const float* t = com.bandThreshold + 128 * c;
        for (int i = 0; i < 128; ++i) {
          // The model marks entries without a reference value as NaN.
          if (std::isnan(ref[static_cast<size_t>(i)])) continue;
          ASSERT_TRUE(withinRelative(t[i], ref[static_cast<size_t>(i)], 1e-4))
              << "frame " << f << " channel " << c << " sequence " << seq << " entry " << i << ": " << t[i] << " vs "
              << ref[static_cast<size_t>(i)];
        }
        // Properties of the same run.
        if (seq == 2) {
          for (int w = 0; w < 8; ++w) {
            for (int k = run.shortBandwidth; k < 128; ++k) ASSERT_EQ(ch.spectrum[128 * w + k], 0.0f);
            for (int s = 0; s < com.numShortSfb; ++s) {
              const float v = t[16 * w + s];
              // The limit of 100000 holds for the window with the attack alone; the others may lie
              // above it.
              if (w == ch.currentAttackBlock) {
                ASSERT_LE(v, 100000.0f);
              }
              if (s <= 1) {
                ASSERT_LE(v, 1e9f);
              }
            }
            // The threshold in quiet is a lower bound for the lower half of the partitions. Above
            // that a value may fall below it.
            for (int p = 0; p < st.P / 2; ++p) ASSERT_GE(ch.shortThreshold[w][p], st.qsthr[p]);
          }
        } else {
          for (int k = run.longBandwidth; k < 1024; ++k) ASSERT_EQ(ch.spectrum[k], 0.0f);
          for (int s = 0; s <= 10; ++s) ASSERT_LE(t[s], 1e9f);
          // The two threshold generations alternate, so the index has to come from the feeder.
          const float* r = ch.longThreshold[feeder.lastPreviousIndex()];
          for (int p = 0; p < lt.P / 2; ++p) ASSERT_GE(r[p], lt.qsthr[p]);
        }
      }
    }
    // The run reached every sequence, and window 0 after a LONG_START.
    for (int s = 0; s < 4; ++s) EXPECT_GT(seen[s], 0) << "sequence " << s;
    EXPECT_GT(afterStart, 0);
  }
}

TEST(Psychoacoustic, SilenceGivesTheThresholdInQuiet) {
  PsyFeeder feeder(k48000, 1);
  const Signals signals = {nrxtest::aac::silence(1024 * 10)};
  const PsyCommonRecord& com = feeder.common();
  const PsyPartitionTable& t = *com.longPartitions;
  for (int f = 0; f < 10; ++f) {
    feeder.frame(signals);
    ASSERT_EQ(feeder.channel(0).windowSequence, 0);
    std::vector<double> r(static_cast<size_t>(t.P));
    // In silence the lower half stays at the threshold in quiet and the upper half comes out at a
    // hundredth of it.
    for (int p = 0; p < t.P; ++p) r[static_cast<size_t>(p)] = p < t.P / 2 ? t.qsthr[p] : t.qsthr[p] / 100.0;
    for (int s = 0; s < com.numLongSfb; ++s) {
      const PsyBandMapRecord& m = com.longBandMap[s];
      // A band takes its edge partitions by weight and the ones between in full: first 4 and last
      // 7 give firstWeight * r[4] + r[5] + r[6] + lastWeight * r[7]. When first equals last, both
      // weights apply to the same partition.
      double v = m.firstWeight * r[static_cast<size_t>(m.first)] + m.lastWeight * r[static_cast<size_t>(m.last)];
      for (int p = m.first + 1; p < m.last; ++p) v += r[static_cast<size_t>(p)];
      ASSERT_TRUE(withinRelative(com.bandThreshold[s], v, 1e-6)) << "frame " << f << " band " << s;
    }
  }
}

TEST(Psychoacoustic, AllocatesNothingPerFrame) {
  PsyFeeder feeder(k48000, 2, 2);
  const size_t n = 1024 * 100;
  const Signals signals = {nrxtest::aac::mix(nrxtest::aac::noise(n, 200, 1), nrxtest::aac::click(n, 1024 * 30, 20000)),
                           nrxtest::aac::noise(n, 300, 2)};
  // Starts counting after the feeder and the signals have taken their memory.
  const nrxtest::CountingAllocator counter;
  int shortFrames = 0;
  for (int f = 0; f < 100; ++f) {
    feeder.frame(signals);
    // The click in frame 30 is there to bring in short windows; without one the short path would
    // go unmeasured.
    shortFrames += feeder.channel(0).windowSequence == 2;
  }
  EXPECT_GT(shortFrames, 0);
  EXPECT_EQ(counter.allocations(), 0);
}

}  // namespace
