/*
 * Drives the noise floor, inverse filtering, envelope, sinusoid and delta coding steps of the SBR
 * encoder one at a time, on small inputs whose results can be worked out by hand or with a
 * reference coder kept here. The noise and sinusoid tests work on a channel state from
 * freshChannel(), so history carries over between calls on the same object. The inverse filtering
 * and envelope tests pass plain arrays instead. The delta coding tests run the real coder through
 * code() and check it against reference(), a decoder's reconstruction or fixed expectations, with
 * codebooks shared through books().
 */
#include "codec/aacenc/sbr/sbr_estimators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codec/aacenc/sbr/sbr_setup.h"
#include "tests/support/aac/AacTables.h"

namespace {

// The state starts at zero, with -100 in patchIndex for subbands that have no source and a
// noiseMax too high to cap anything. A test then sets just the fields its case depends on.
std::unique_ptr<SbrChannelState> freshChannel() {
  std::unique_ptr<SbrChannelState> ch(new SbrChannelState());
  for (int q = 0; q < 64; ++q) ch->patchIndex[q] = -100;
  ch->noiseMax = 1e9f;
  return ch;
}

// ---- Noise floor ---------------------------------------------------------

TEST(SbrNoiseFloor, SilenceSettlesAtThirteen) {
  // The stored level has to be right from the first frame, while the coded value also depends on
  // earlier frames and is therefore read after four. In the standard a noise value q stands for
  // 2^(6 - q); 6 + log2(101.59) is about 12.67, which rounds to 13.
  auto ch = freshChannel();
  ch->grid.numNoiseEnv = 1;
  const int32_t noise[3] = {20, 24, 30};
  int16_t data[10] = {0};
  for (int frame = 0; frame < 4; ++frame) {
    ASSERT_EQ(sbrencNoisefEstimation(ch.get(), noise, 2, data), 0);
    EXPECT_FLOAT_EQ(ch->noiseLevel[0], 1.0f / 101.59367f);
    EXPECT_FLOAT_EQ(ch->noiseLevel[1], 1.0f / 101.59367f);
  }
  EXPECT_EQ(data[0], 13);
  EXPECT_EQ(data[1], 13);
  // Without history the level is smaller and the value larger, up to 30.
  auto fresh = freshChannel();
  fresh->grid.numNoiseEnv = 1;
  sbrencNoisefEstimation(fresh.get(), noise, 2, data);
  EXPECT_GT(data[0], 13);
  EXPECT_LE(data[0], 30);
  // A frame carries at most two noise envelopes, so a count of three must be refused.
  fresh->grid.numNoiseEnv = 3;
  EXPECT_EQ(sbrencNoisefEstimation(fresh.get(), noise, 2, data), -1);
}

TEST(SbrNoiseFloor, GainRuleAndHarmonicMaximum) {
  // Band [20, 22) with sources 4 and 5: original tonality 2 and 4 (sum 6
  // over both halves), patched 40 and 80.
  auto make = [](int invf, int harmonic) {
    // The tonality goes into the previous-frame rows and the current rows stay at zero, so the
    // expected levels come from the previous rows alone. The two halves add up: 1 + 1 = 2 for
    // subband 20, and 20 + 20 = 40 for its source 4.
    auto ch = freshChannel();
    ch->grid.numNoiseEnv = 1;
    ch->tnrAPrev[20] = 1.0f;
    ch->tnrBPrev[20] = 1.0f;
    ch->tnrAPrev[21] = 2.0f;
    ch->tnrBPrev[21] = 2.0f;
    ch->tnrAPrev[4] = 20.0f;
    ch->tnrBPrev[4] = 20.0f;
    ch->tnrAPrev[5] = 40.0f;
    ch->tnrBPrev[5] = 40.0f;
    ch->patchIndex[20] = 4;
    ch->patchIndex[21] = 5;
    ch->invfMode[0] = invf;
    ch->addHarmonicFlag = harmonic;
    return ch;
  };
  const int32_t noise[2] = {20, 22};
  int16_t data[10];
  // The level is g / origV. Mode 2 has the same inputs as mode 3 but keeps g at 1, which shows
  // that the gain depends on the mode; the harmonic flag replaces the sums by maxima and gives 1 /
  // 2.
  struct Case {
    int invf, harmonic;
    float level;
  };
  // Sum: origV = (2 + 4) / (2 * 2) = 1.5, sbrV = 30; g = 0.25 * 30 / 1.5 = 5.
  // Maximum: origV = 4 / 2 = 2, sbrV = 80 / 2 = 40; g stays 1.
  const Case cases[] = {{3, 0, 5.0f / 1.5f}, {2, 0, 1.0f / 1.5f}, {3, 1, 1.0f / 2.0f}};
  for (const Case& c : cases) {
    auto ch = make(c.invf, c.harmonic);
    sbrencNoisefEstimation(ch.get(), noise, 1, data);
    EXPECT_FLOAT_EQ(ch->noiseLevel[0], c.level) << c.invf << " " << c.harmonic;
  }
  // noiseMax caps the level.
  auto capped = make(3, 0);
  // Uncapped, this input gives 5 / 1.5 = 3.33 as in the first case, so a result of 2 can only come
  // from the cap.
  capped->noiseMax = 2.0f;
  sbrencNoisefEstimation(capped.get(), noise, 1, data);
  EXPECT_FLOAT_EQ(capped->noiseLevel[0], 2.0f);
}

// ---- Inverse filtering -----------------------------------------------------

// A float whose scaled logarithm is exactly target.
float onThreshold(float target, float k) {
  // The exponential lands close to the target, and the loop then moves one float at a time towards
  // it. If two neighbouring floats lie on either side of the target without hitting it, x flips
  // between them until the steps run out and the test fails.
  float x = static_cast<float>(std::exp(static_cast<double>(target) / k));
  for (int i = 0; i < 4000; ++i) {
    const float v = static_cast<float>(std::log(static_cast<double>(x) + 1e-18) * k);
    if (v == target) return x;
    x = std::nextafter(x, v < target ? 1e30f : 0.0f);
  }
  ADD_FAILURE() << "no float on " << target;
  return x;
}

// The plain inverse of log(x) * k, without the search of onThreshold(). Rounding may leave the
// result slightly off, so it suits values that lie away from a threshold.
float valueFor(float v, float k) { return static_cast<float>(std::exp(static_cast<double>(v) / k)); }

// Filled by position in braces, so the order of the members matters. The two previous regions feed
// the hysteresis: they decide which thresholds are shifted.
struct InvfInput {
  float orig, sbr, energy;  // the smoothed sums and the energy, as the logarithms see them
  int prevOrig, prevSbr;
  int tranAtEnd;
};

// The mode of one noise band [10, 11) with source subband 3, fresh
// histories, so that origSmooth and sbrSmooth equal the inputs.
int invfMode(const InvfInput& in, int* regionOrig = nullptr) {
  SbrInvfRecord rec{};
  int32_t prevSbr = in.prevSbr;
  int32_t prevOrig = in.prevOrig;
  float a[64] = {0};
  float b[64] = {0};
  // With b and the histories at zero, averaging and smoothing leave a quarter of what is put in,
  // so 4 * x comes back as x. Multiplying by a power of two does not round, which keeps values
  // from onThreshold() exactly on their threshold. Subband 10 is the original, subband 3 its
  // source through patch[10].
  a[10] = 4.0f * in.orig;
  a[3] = 4.0f * in.sbr;
  int32_t patch[64];
  for (int q = 0; q < 64; ++q) patch[q] = -100;
  patch[10] = 3;
  const int32_t noise[2] = {10, 11};
  int32_t mode = -1;
  sbrencInvfEstimation(&rec, &prevSbr, &prevOrig, a, b, &in.energy, patch, in.tranAtEnd, noise, 1, &mode);
  // Guards the factor 4 above: if the smoothing weights changed, the inputs would no longer sit in
  // the regions the tests aim at.
  EXPECT_EQ(rec.origSmooth, in.orig);
  // The estimator overwrites prevOrig with the region it has just chosen, which makes the region
  // visible to the caller.
  if (regionOrig != nullptr) *regionOrig = prevOrig;
  return mode;
}

// log(x) * K is about 3 * log2(x), so doubling a tonality adds 3 on this scale.
const float K = 4.3280849f;
// Half of K, so doubling the energy adds 1.5.
const float K2 = 2.1640425f;

// The cases place the original's thresholds at 0, 3, 7 and 10. The thresholds next to the previous
// region move outwards by 1: from region 2 the limits 3 and 7 become 2 and 8, so 7.5 and 2.5 both
// stay in region 2. From region 0 the same values fall in regions 3 and 1. The case at 0 starts
// from region 3 because from region 0 that threshold itself would move.
TEST(SbrInverseFiltering, ThresholdsAndHysteresis) {
  const float loudSbr = valueFor(25.0f, K);      // SBR region 4
  const float loudEnergy = valueFor(50.0f, K2);  // energy region 4, offset 0
  struct Case {
    float origLog;
    bool exact;  // exactly on a threshold
    int prev;    // chosen so that the threshold in question stays put
    int region;
  };
  const Case cases[] = {
      {10.0f, true, 0, 4}, {7.0f, true, 0, 3}, {0.0f, true, 3, 1},  // on a threshold: the region above
      {7.5f, false, 2, 2}, {2.5f, false, 2, 2},                   // hysteresis: thresholds 2 and 8
      {7.5f, false, 0, 3}, {2.5f, false, 0, 1},                   // without it
  };
  for (const Case& c : cases) {
    // An input of 1 gives a logarithm of exactly 0, since 1 + 1e-18 is 1 in double precision, so
    // no search is needed for that threshold.
    const float orig = !c.exact ? valueFor(c.origLog, K) : c.origLog == 0.0f ? 1.0f : onThreshold(c.origLog, K);
    int region = -1;
    invfMode({orig, loudSbr, loudEnergy, c.prev, 4, 0}, &region);
    EXPECT_EQ(region, c.region) << c.origLog << " from " << c.prev;
  }
  // The highest energy threshold counts as region 4 (offset 0).
  const float onTop = onThreshold(40.0f, K2);
  // Original and source both lie in region 0, where the steady table gives 2. Were 40 still
  // counted as energy region 3, the offset -1 would turn this into 1.
  EXPECT_EQ(invfMode({valueFor(-5.0f, K), valueFor(-5.0f, K), onTop, 0, 0, 0}), 2);
}

// Both tables are indexed by source region first, then original region. The inputs lie inside
// their regions, and the same regions are passed as the previous ones, so hysteresis only widens
// the region that is expected.
TEST(SbrInverseFiltering, ModeTableOverAllRegions) {
  const float origMid[5] = {-5.0f, 1.5f, 5.0f, 8.5f, 15.0f};
  const float sbrMid[5] = {-5.0f, 5.0f, 12.0f, 16.5f, 25.0f};
  const float energyMid[5] = {20.0f, 27.5f, 32.5f, 37.5f, 50.0f};
  const int transient[5][5] = {{1, 1, 1, 0, 0}, {1, 1, 1, 0, 0}, {3, 2, 2, 0, 0}, {3, 3, 2, 0, 0}, {3, 3, 2, 0, 0}};
  const int steady[5][5] = {{2, 1, 0, 0, 0}, {2, 1, 0, 0, 0}, {3, 2, 1, 0, 0}, {3, 3, 2, 0, 0}, {3, 3, 2, 0, 0}};
  const int offset[5] = {-4, -3, -2, -1, 0};
  for (int t = 0; t < 2; ++t) {
    for (int rs = 0; rs < 5; ++rs) {
      for (int ro = 0; ro < 5; ++ro) {
        for (int re = 0; re < 5; ++re) {
          // Example: transient[2][0] is 3; energy region 3 lowers it by 1 to 2, while region 0
          // lowers it by 4 to -1, which is raised to 0.
          const int expected = std::max(0, (t ? transient : steady)[rs][ro] + offset[re]);
          const InvfInput in{valueFor(origMid[ro], K), valueFor(sbrMid[rs], K), valueFor(energyMid[re], K2), ro, rs, t};
          EXPECT_EQ(invfMode(in), expected) << t << rs << ro << re;
        }
      }
    }
  }
}

// ---- Envelopes ---------------------------------------------------------------

SbrFrameGrid oneEnvelope(int res) {
  // Borders count in steps of two QMF slots, so 0 to 16 covers rows 0 to 31 of the energy matrix.
  // A res of 1 selects the high table and 0 the low one.
  SbrFrameGrid g{};
  g.numEnv = 1;
  g.envBorders[0] = 0;
  g.envBorders[1] = 16;
  g.freqRes[0] = res;
  g.numNoiseEnv = 1;
  return g;
}

TEST(SbrEnvelopes, ResolutionFloorAndSkips) {
  std::vector<float> nrg(64 * 64, 0.0f);
  // 2^20 per value in subbands 20..29 over slots 0..31.
  for (int s = 0; s < 32; ++s) {
    // The matrix holds 64 subbands per slot. An envelope value counts from an energy of 64, so
    // 2^26 gives log2(2^26 / 64) = 20 in 3 dB steps and twice that in 1.5 dB steps. The mean does
    // not depend on the width, so bands of 5 subbands give 20 alike.
    for (int k = 20; k < 30; ++k) nrg[64 * s + k] = 1048576.0f * 64.0f;
  }
  const int32_t high[4] = {20, 25, 30, 31};
  const int32_t low[3] = {20, 30, 31};
  // Counts and tables are both indexed by frequency resolution, low before high; swapping one
  // without the other would read past the shorter table.
  const int32_t counts[2] = {2, 3};
  const int32_t* tables[2] = {low, high};
  const int32_t harmonic[64] = {0};
  int16_t env[16];
  SbrFrameGrid g = oneEnvelope(1);
  sbrencEnvEstimation(nrg.data(), &g, env, counts, tables, 1, harmonic, 0);
  EXPECT_EQ(env[0], 20);
  EXPECT_EQ(env[1], 20);
  EXPECT_EQ(env[2], 0);  // silent band: never below 0
  sbrencEnvEstimation(nrg.data(), &g, env, counts, tables, 0, harmonic, 0);
  EXPECT_EQ(env[0], 40);  // 1.5 dB steps
  EXPECT_EQ(env[1], 40);

  // Band 0 skips its first subband: low resolution from width 3, high
  // resolution from width 2. Energy only in subband 20.
  std::fill(nrg.begin(), nrg.end(), 0.0f);
  for (int s = 0; s < 32; ++s) nrg[64 * s + 20] = 1048576.0f * 64.0f;
  struct Case {
    int res, width;
    bool skipped;
  };
  for (const Case& c : {Case{0, 3, true}, Case{0, 2, false}, Case{1, 2, true}, Case{1, 1, false}}) {
    // The same table serves both resolutions, so within a pair of cases only freqRes and the width
    // can change the outcome.
    const int32_t t[2] = {20, 20 + c.width};
    const int32_t one[2] = {1, 1};
    const int32_t* tt[2] = {t, t};
    SbrFrameGrid gg = oneEnvelope(c.res);
    sbrencEnvEstimation(nrg.data(), &gg, env, one, tt, 1, harmonic, 0);
    // Without the skip, the one loud subband averaged over a width of 2 still gives about 19, so a
    // 0 means that subband 20 was left out.
    EXPECT_EQ(env[0] == 0, c.skipped) << c.res << " " << c.width << " " << env[0];
  }

  // An empty band gives 0.
  const int32_t empty[3] = {20, 20, 22};
  const int32_t two[2] = {2, 2};
  const int32_t* te[2] = {empty, empty};
  SbrFrameGrid ge = oneEnvelope(1);
  sbrencEnvEstimation(nrg.data(), &ge, env, two, te, 1, harmonic, 0);
  EXPECT_EQ(env[0], 0);
}

TEST(SbrEnvelopes, EnvelopeBeforeTheTransientEndsTwoSlotsEarly) {
  std::vector<float> nrg(64 * 64, 0.0f);
  // Energy only in QMF slots 14 and 15, the last two of envelope 0 [0, 8).
  for (int s = 14; s < 16; ++s) nrg[64 * s + 30] = 1e9f;
  SbrFrameGrid g{};
  g.numEnv = 2;
  g.envBorders[0] = 0;
  g.envBorders[1] = 8;
  g.envBorders[2] = 16;
  g.freqRes[0] = g.freqRes[1] = 1;
  const int32_t high[2] = {30, 31};
  const int32_t counts[2] = {1, 1};
  const int32_t* tables[2] = {high, high};
  const int32_t harmonic[64] = {0};
  int16_t env[4];
  // No envelope comes before index 0, so envelope 0 keeps its full 16 slots and sees the burst at
  // its end.
  g.tranEnv = 0;
  sbrencEnvEstimation(nrg.data(), &g, env, counts, tables, 1, harmonic, 0);
  EXPECT_GT(env[0], 0);
  // Envelope 0 now ends at slot 14 instead of 16, so the burst in slots 14 and 15 no longer
  // reaches it.
  g.tranEnv = 1;  // envelope 1 is the transient envelope
  sbrencEnvEstimation(nrg.data(), &g, env, counts, tables, 1, harmonic, 0);
  EXPECT_EQ(env[0], 0);
}

// ---- Sinusoids ---------------------------------------------------------------

// Four high bands [20,22) [22,24) [24,26) [26,27) fed from silent sources.
SbrFreqTables sineTables() {
  // Fills only the high borders and their count; the rest of the tables stays zero. The sources
  // themselves are set in patchIndex by the test.
  SbrFreqTables t{};
  const int high[5] = {20, 22, 24, 26, 27};
  for (int i = 0; i < 5; ++i) t.high[i] = high[i];
  t.nHigh = 4;
  return t;
}

// Call once per frame, after writing tnrA and tnrB: the current rows are copied to the previous
// ones, so both frames show the same tonality, as for a steady tone. The grid is also reset to one
// high-resolution envelope.
void setFrame(SbrChannelState* ch, int tranFlag, int tranPos) {
  std::memcpy(ch->tnrAPrev, ch->tnrA, sizeof ch->tnrA);
  std::memcpy(ch->tnrBPrev, ch->tnrB, sizeof ch->tnrB);
  ch->tranFlag = tranFlag;
  ch->tranPos = tranPos;
  ch->grid = oneEnvelope(1);
}

TEST(SbrSinusoids, NewToneOnlyAfterPermission) {
  auto ch = freshChannel();
  // Subbands 20 to 26 take sources 4 to 10, whose tonality is zero, so the patch cannot supply the
  // tone in subband 22.
  for (int q = 20; q < 27; ++q) ch->patchIndex[q] = q - 16;
  const SbrFreqTables t = sineTables();
  ch->tnrA[22] = ch->tnrB[22] = 100.0f;  // a steady tone in band 1
  // The transient in frame 2 gives the permission. The flag rises in that frame and stays up
  // afterwards without further transients, while detection is already 1 in frames 0 and 1.
  const int transients[6] = {0, 0, 1, 0, 0, 0};
  const int expected[6] = {0, 0, 1, 1, 1, 1};
  for (int f = 0; f < 6; ++f) {
    setFrame(ch.get(), transients[f], transients[f] ? 2 : 0);
    sbrencSinEstimation(ch.get(), &t);
    EXPECT_EQ(ch->addHarmonic[1], expected[f]) << "frame " << f;
    EXPECT_EQ(ch->addHarmonicFlag, expected[f]) << "frame " << f;
    EXPECT_EQ(ch->detection[3][1], 1) << "frame " << f;  // detected all along
  }
  // When the tone ends the band goes and cannot come back without a new
  // permission.
  ch->tnrA[22] = ch->tnrB[22] = 0.0f;
  for (int f = 0; f < 3; ++f) {
    setFrame(ch.get(), 0, 0);
    sbrencSinEstimation(ch.get(), &t);
  }
  EXPECT_EQ(ch->addHarmonic[1], 0);
  // The tone is as strong as before, but no transient follows, so four frames of it must leave the
  // band off.
  ch->tnrA[22] = ch->tnrB[22] = 100.0f;
  for (int f = 0; f < 4; ++f) {
    setFrame(ch.get(), 0, 0);
    sbrencSinEstimation(ch.get(), &t);
    EXPECT_EQ(ch->addHarmonic[1], 0);
  }
}

TEST(SbrSinusoids, OneSubbandBandAtTheTopIsNotTested) {
  // Band 3 [26, 27) at the top and, in a second table, band 2 [24, 25) below
  // the top: tonality 20 over a source of 2 (ratio 10) beside a band whose
  // ratio is 0.
  for (int top = 0; top < 2; ++top) {
    auto ch = freshChannel();
    SbrFreqTables t{};
    const int highTop[5] = {20, 22, 24, 26, 27};
    const int highMid[5] = {20, 22, 24, 25, 27};
    // Both tables contain a band one subband wide with the same tonality. Only its place differs:
    // last in highTop, second to last in highMid.
    for (int i = 0; i < 5; ++i) t.high[i] = top ? highTop[i] : highMid[i];
    t.nHigh = 4;
    const int q = top ? 26 : 24;
    const int k = top ? 3 : 2;
    ch->patchIndex[q] = 5;
    for (float* row : {ch->tnrA, ch->tnrB}) {
      row[q] = 20.0f;
      row[5] = 2.0f;
    }
    setFrame(ch.get(), 1, 2);  // permission, so the result shows at once
    sbrencSinEstimation(ch.get(), &t);
    // Reads the detection itself rather than addHarmonic, so the result does not depend on the
    // later steps.
    EXPECT_EQ(ch->detection[3][k], top ? 0 : 1) << "top " << top;
  }
}

// Peaks at 23 and 24 are neighbours across the band border 24, so the weaker one (50 against 100)
// is dropped. With one subband between them, as in 22 and 24 or 23 and 25, both bands keep their
// sinusoid.
TEST(SbrSinusoids, ThinningOfTouchingPeaks) {
  struct Case {
    int peak1, peak2;  // absolute positions in bands 1 [22,24) and 2 [24,26)
    int kept1, kept2;
  };
  for (const Case& c : {Case{23, 24, 1, 0}, Case{22, 24, 1, 1}, Case{23, 25, 1, 1}}) {
    auto ch = freshChannel();
    const SbrFreqTables t = sineTables();
    for (float* row : {ch->tnrA, ch->tnrB}) {
      row[c.peak1] = 100.0f;
      row[c.peak2] = 50.0f;
    }
    setFrame(ch.get(), 1, 2);
    sbrencSinEstimation(ch.get(), &t);
    EXPECT_EQ(ch->addHarmonic[1], c.kept1) << c.peak1 << " " << c.peak2;
    EXPECT_EQ(ch->addHarmonic[2], c.kept2) << c.peak1 << " " << c.peak2;
  }
}

// ---- Delta coding --------------------------------------------------------------

struct Books {
  // The first call, without contexts, only reports the size needed. The second builds the tables
  // inside memory, so that vector must not be resized afterwards and a copied Books would point
  // into the original's buffer.
  Books() : tables(QAST_SHARED_DATA_DIR) {
    int32_t size = 0;
    ownInitSBREncHuffTabs(nullptr, &size);
    memory.resize(static_cast<size_t>(size) + 64);
    ctx[0] = reinterpret_cast<nrxsVLCEncodeContext_32s*>(memory.data());
    EXPECT_EQ(ownInitSBREncHuffTabs(ctx, &size), 0);
  }
  aactest::AacTables tables;
  std::vector<uint8_t> memory;
  nrxsVLCEncodeContext_32s* ctx[10] = {};
};

// Built on first use and kept for all later tests. A failed EXPECT in the constructor is reported
// in whichever test calls this first.
Books& books() {
  static Books b;
  return b;
}

// The codebook of a (ampRes, envelope) pair as the standard names it.
struct Book {
  std::string time, freq;
  // lav is the largest absolute delta in the books, so delta d has symbol d + lav, from 0 to 2 *
  // lav. startBits is the width of the plain first value of a frequency-coded block.
  int lav, startBits;
};
Book bookOf(int ampRes, int envelope) {
  // Noise ignores ampRes and shares the 3 dB envelope book in the frequency direction; just the
  // time direction has a book of its own.
  if (!envelope) return {"t_noise_3_0dB", "f_env_3_0dB", 31, 5};
  return ampRes == 0 ? Book{"t_env_1_5dB", "f_env_1_5dB", 60, 7} : Book{"t_env_3_0dB", "f_env_3_0dB", 31, 6};
}

int lengthOf(const std::string& name, int symbol) { return books().tables.sbrBook(name).at(static_cast<size_t>(symbol)).length; }

// The coder as the rules read, on one block sequence; the reference for
// the coder and for the property checks.
struct Reference {
  std::vector<int> coded, dirs, prev;
};
// Codes the blocks in order, each against the history left by the one before. Both directions are
// costed, frequency with clamping and time without, and the cheaper one is chosen under the bias.
// The history then takes the values a decoder would rebuild, not the raw input.
Reference reference(const std::vector<int>& v, std::vector<int> prev, const std::vector<int>& freqRes, int nLow,
                    int nHigh, int ampRes, int envelope, int sendHeader, int timeOk, int runCount) {
  const Book b = bookOf(ampRes, envelope);
  // Run counts 0, 1 and 2 give factors 1.3, 1.6 and 1.9 on the time cost; noise has no bias.
  const float bias = envelope ? 0.3f + 0.3f * static_cast<float>(runCount) : 0.0f;
  // A header bars time coding for the first block alone, since ok becomes 1 once a block has been
  // coded.
  int ok = sendHeader ? 0 : timeOk;
  Reference r;
  size_t at = 0;
  for (size_t e = 0; e < freqRes.size(); ++e) {
    const int n = freqRes[e] ? nHigh : nLow;
    std::vector<int> f(n), rec(n), t(n);
    int bitsF = b.startBits;
    for (int k = 0; k < n; ++k) {
      const int x = v[at + k];
      if (k == 0) {
        f[0] = std::min(std::max(x, 0), (1 << b.startBits) - 1);
        rec[0] = f[0];
      } else {
        // The delta is taken from the rebuilt neighbour, not from the input, so a clamped step is
        // made up later. With lav 31 the values 0, 35, 35 become deltas 0, 31, 4 and rebuild as 0,
        // 31, 35.
        f[k] = std::min(std::max(x - rec[k - 1], -b.lav), b.lav);
        rec[k] = rec[k - 1] + f[k];
        bitsF += lengthOf(b.freq, f[k] + b.lav);
      }
    }
    bool timeUsable = ok != 0;
    int bitsT = 0;
    for (int k = 0; k < n && timeUsable; ++k) {
      // The history is kept in high resolution, so a low band k compares with the lower of the two
      // high bands it spans, at 2k.
      const int p = freqRes[e] ? prev[k] : prev[2 * k];
      t[k] = v[at + k] - p;
      // Time deltas are not clamped: a single one out of range rules out time coding for the whole
      // block.
      if (std::abs(t[k]) > b.lav) timeUsable = false;
      else bitsT += lengthOf(b.time, t[k] + b.lav);
    }
    bool useTime = false;
    if (timeUsable) {
      // The bias applies to the first block only, and a tie goes to frequency coding. With run
      // count 1 and 20 bits for time, frequency must cost more than 32 bits to lose.
      useTime = e == 0 ? static_cast<float>(bitsF) > static_cast<float>(bitsT) * (1.0f + bias) : bitsT < bitsF;
    }
    r.dirs.push_back(useTime);
    for (int k = 0; k < n; ++k) {
      const int value = useTime ? v[at + k] : rec[k];
      if (freqRes[e]) {
        prev[k] = value;
      } else {
        // A low band fills both of its high positions, so that a following high-resolution block
        // finds a complete history.
        prev[2 * k] = value;
        prev[2 * k + 1] = value;
      }
      r.coded.push_back(useTime ? t[k] : f[k]);
    }
    // Blocks are packed without gaps, and a low-resolution block advances by nLow.
    at += n;
    ok = 1;
  }
  r.prev = prev;
  return r;
}

struct Coded {
  std::vector<int16_t> coded;
  std::vector<int32_t> dirs;
  std::vector<int16_t> prev;
  int32_t timeOk;
};
// The coder works in place: coded goes in as values and comes out as symbols, and prev and timeOk
// are updated as well. The buffers are padded beyond the blocks under test and cut back
// afterwards, and the directions start at -1 so that one left unwritten cannot match.
Coded code(const std::vector<int>& v, const std::vector<int>& prev, const std::vector<int>& freqRes, int nLow, int nHigh,
         int ampRes, int envelope, int sendHeader, int timeOk, int runCount) {
  Coded r;
  r.coded.assign(v.begin(), v.end());
  r.coded.resize(320, 0);
  r.prev.assign(prev.begin(), prev.end());
  r.prev.resize(64, 0);
  r.dirs.assign(5, -1);
  std::vector<int32_t> res(freqRes.begin(), freqRes.end());
  res.resize(10, 1);
  const int32_t counts[2] = {nLow, nHigh};
  r.timeOk = timeOk;
  sbrencDeltaCoding(r.coded.data(), r.prev.data(), res.data(), counts, ampRes, r.dirs.data(), envelope ? 0 : 3,
                    static_cast<int32_t>(freqRes.size()), sendHeader, &r.timeOk, runCount, envelope, books().ctx);
  r.coded.resize(v.size());
  r.dirs.resize(freqRes.size());
  return r;
}

// A failed ASSERT leaves this helper but not the calling test, so the caller has to check
// HasFailure() itself. The history is compared over nHigh bands only.
void expectSame(const Coded& got, const Reference& want, int nHigh, const std::string& what) {
  ASSERT_EQ(got.coded.size(), want.coded.size()) << what;
  for (size_t i = 0; i < want.coded.size(); ++i) EXPECT_EQ(got.coded[i], want.coded[i]) << what << " value " << i;
  for (size_t e = 0; e < want.dirs.size(); ++e) EXPECT_EQ(got.dirs[e], want.dirs[e]) << what << " block " << e;
  for (int k = 0; k < nHigh; ++k) EXPECT_EQ(got.prev[static_cast<size_t>(k)], want.prev[static_cast<size_t>(k)]) << what << " prev " << k;
}

TEST(SbrDeltaCoding, DirectionRulesAndBitCounts) {
  ASSERT_TRUE(books().tables.ok());
  // Equal to the history, so time coding has nothing but zero deltas to send.
  const std::vector<int> steady(10, 30);
  // After a header the first block is frequency coded however cheap time
  // coding would be; the stored flag becomes 1.
  Coded r = code(steady, steady, {1}, 5, 10, 1, 1, 1, 1, 0);
  EXPECT_EQ(r.dirs[0], 0);
  EXPECT_EQ(r.timeOk, 1);
  r = code(steady, steady, {1}, 5, 10, 1, 1, 0, 0, 0);  // after an ampRes change
  EXPECT_EQ(r.dirs[0], 0);
  r = code(steady, steady, {1}, 5, 10, 1, 1, 0, 1, 0);
  EXPECT_EQ(r.dirs[0], 1);

  // Random in-range blocks against the reference, which counts bits from
  // the standard's tables: every direction, with and without the run bias.
  std::mt19937 rng(7);
  int timeBlocks = 0, biasDecided = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const int ampRes = trial % 2;
    const int envelope = (trial / 2) % 3 != 0;
    // Envelope blocks get an even nHigh, so that each low band covers exactly two high ones. Noise
    // blocks have one to five bands and always use the high table.
    const int nHigh = envelope ? 2 * (1 + static_cast<int>(rng() % 8)) : 1 + static_cast<int>(rng() % 5);
    const int nLow = nHigh / 2;
    const int numEnv = envelope ? 1 + static_cast<int>(rng() % 3) : 1 + static_cast<int>(rng() % 2);
    std::vector<int> freqRes;
    for (int e = 0; e < numEnv; ++e) freqRes.push_back(envelope ? static_cast<int>(rng() % 2) : 1);
    const int top = envelope ? (ampRes ? 40 : 80) : 30;
    std::vector<int> prev(64, 0), v;
    // Values lie in 12 to 17 and the first history in 10 to 19, so deltas stay far inside the
    // codebooks. Nothing is clamped, and the choice of direction rests on bit counts and bias.
    int spread = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < nHigh; ++k) prev[static_cast<size_t>(k)] = 10 + static_cast<int>(rng() % 10);
    for (int e = 0; e < numEnv; ++e) {
      const int n = freqRes[static_cast<size_t>(e)] ? nHigh : nLow;
      for (int k = 0; k < n; ++k) v.push_back(std::min(top, 12 + static_cast<int>(rng() % static_cast<unsigned>(spread))));
    }
    const int run = static_cast<int>(rng() % 3);
    const Reference want = reference(v, prev, freqRes, nLow, nHigh, ampRes, envelope, 0, 1, run);
    const Coded got = code(v, prev, freqRes, nLow, nHigh, ampRes, envelope, 0, 1, run);
    expectSame(got, want, nHigh, "trial " + std::to_string(trial));
    timeBlocks += want.dirs[0];
    // The same block without a run: a different first direction means that the run count decided
    // it.
    const Reference unbiased = reference(v, prev, freqRes, nLow, nHigh, ampRes, envelope, 0, 1, 0);
    biasDecided += unbiased.dirs[0] != want.dirs[0];
    // Stops at the first trial that differs, instead of reporting thousands.
    if (HasFailure()) return;
  }
  // Makes sure that the random blocks really reached both the time direction and the cases decided
  // by the bias.
  EXPECT_GT(timeBlocks, 100);
  EXPECT_GT(biasDecided, 10);
}

TEST(SbrDeltaCoding, RunCountTwoNeedsOnePointNine) {
  // One block of 3 dB envelope values whose frequency cost lies between 1.6
  // and 1.9 times its time cost, found from the standard's code lengths.
  std::mt19937 rng(11);
  const Book b = bookOf(1, 1);
  for (int trial = 0; trial < 20000; ++trial) {
    std::vector<int> prev(64, 0), v(8);
    for (int k = 0; k < 8; ++k) {
      prev[static_cast<size_t>(k)] = 20 + static_cast<int>(rng() % 6);
      v[static_cast<size_t>(k)] = prev[static_cast<size_t>(k)] + static_cast<int>(rng() % 3) - 1;
    }
    int bitsF = b.startBits, bitsT = 0;
    for (int k = 0; k < 8; ++k) {
      if (k > 0) bitsF += lengthOf(b.freq, v[k] - v[k - 1] + b.lav);
      bitsT += lengthOf(b.time, v[k] - prev[k] + b.lav);
    }
    const float ratio = static_cast<float>(bitsF) / static_cast<float>(bitsT);
    // The margins keep the ratio clear of 1.6 and 1.9, so rounding in the coder's comparison
    // cannot decide the result. A run count of 1 must then pick time, and 2 must pick frequency.
    if (ratio <= 1.62f || ratio >= 1.88f) continue;
    EXPECT_EQ(code(v, prev, {1}, 4, 8, 1, 1, 0, 1, 1).dirs[0], 1) << ratio;
    EXPECT_EQ(code(v, prev, {1}, 4, 8, 1, 1, 0, 1, 2).dirs[0], 0) << ratio;
    return;
  }
  // Without a suitable block nothing would have been checked, so that counts as a failure.
  FAIL() << "no block in range";
}

TEST(SbrDeltaCoding, LowResolutionAfterHighResolution) {
  // The odd entries differ from v on purpose. Reading prev[k] instead of prev[2k] would give
  // deltas 0, 9, 10, 19 instead of zeros, and entries such as 11 must be overwritten with 10.
  const std::vector<int> prev = {10, 11, 20, 21, 30, 31, 40, 41};
  const std::vector<int> v = {10, 20, 30, 40};  // equal to prev[2k]
  const Coded r = code(v, prev, {0}, 4, 8, 1, 1, 0, 1, 0);
  ASSERT_EQ(r.dirs[0], 1);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(r.coded[static_cast<size_t>(k)], 0);
    EXPECT_EQ(r.prev[static_cast<size_t>(2 * k)], v[static_cast<size_t>(k)]);
    EXPECT_EQ(r.prev[static_cast<size_t>(2 * k + 1)], v[static_cast<size_t>(k)]);
  }
}

TEST(SbrDeltaCoding, RangeGuard) {
  // Full-scale values beside silent bands, silence after full scale, both
  // resolutions: every symbol within its codebook, every start value within
  // its width, and prev what a decoder rebuilds from the symbols.
  std::mt19937 rng(3);
  for (int trial = 0; trial < 2000; ++trial) {
    const int ampRes = trial % 2;
    const int envelope = trial % 5 != 0;
    const Book b = bookOf(ampRes, envelope);
    const int nHigh = envelope ? 2 * (1 + static_cast<int>(rng() % 10)) : 1 + static_cast<int>(rng() % 5);
    const int nLow = nHigh / 2;
    const int numEnv = 1 + static_cast<int>(rng() % (envelope ? 5 : 2));
    std::vector<int> freqRes;
    for (int e = 0; e < numEnv; ++e) freqRes.push_back(envelope ? static_cast<int>(rng() % 2) : 1);
    const int full = envelope ? (ampRes ? 35 : 70) : 30;
    // Mixes silence, full scale, values up to 199 that exceed the start width or the codebook, and
    // ordinary values, so jumps in both directions force clamping.
    auto pick = [&]() {
      const unsigned kind = rng() % 4;
      return kind == 0 ? 0 : kind == 1 ? full : kind == 2 ? static_cast<int>(rng() % 200) : static_cast<int>(rng() % (full + 1));
    };
    std::vector<int> prev(64, 0), v;
    for (int k = 0; k < nHigh; ++k) prev[static_cast<size_t>(k)] = pick();
    for (int e = 0; e < numEnv; ++e) {
      for (int k = 0; k < (freqRes[static_cast<size_t>(e)] ? nHigh : nLow); ++k) v.push_back(pick());
    }
    const Coded got = code(v, prev, freqRes, nLow, nHigh, ampRes, envelope, static_cast<int>(rng() % 2), 1,
                         static_cast<int>(rng() % 3));
    // A decoder's reconstruction from the symbols.
    std::vector<int> dec(prev.begin(), prev.end());
    size_t at = 0;
    for (int e = 0; e < numEnv; ++e) {
      const bool high = freqRes[static_cast<size_t>(e)] != 0;
      const int n = high ? nHigh : nLow;
      std::vector<int> block(static_cast<size_t>(n));
      for (int k = 0; k < n; ++k) {
        const int s = got.coded[at + static_cast<size_t>(k)];
        // A frequency-coded block opens with a plain value that must fit its start width; the
        // remaining symbols are deltas within lav. Since this branch takes k = 0, the read of
        // block[k - 1] below never goes before the start.
        if (got.dirs[static_cast<size_t>(e)] == 0 && k == 0) {
          ASSERT_GE(s, 0);
          ASSERT_LT(s, 1 << b.startBits);
          block[0] = s;
        } else {
          ASSERT_LE(std::abs(s), b.lav) << trial;
          block[static_cast<size_t>(k)] =
              s + (got.dirs[static_cast<size_t>(e)] ? dec[static_cast<size_t>(high ? k : 2 * k)] : block[static_cast<size_t>(k - 1)]);
        }
      }
      for (int k = 0; k < n; ++k) {
        if (high) {
          dec[static_cast<size_t>(k)] = block[static_cast<size_t>(k)];
        } else {
          dec[static_cast<size_t>(2 * k)] = dec[static_cast<size_t>(2 * k + 1)] = block[static_cast<size_t>(k)];
        }
      }
      at += static_cast<size_t>(n);
    }
    // If the encoder kept the unclamped input as its history, later time deltas would refer to
    // values the decoder does not have.
    for (int k = 0; k < nHigh; ++k) ASSERT_EQ(got.prev[static_cast<size_t>(k)], dec[static_cast<size_t>(k)]) << trial;
  }
}

}  // namespace
