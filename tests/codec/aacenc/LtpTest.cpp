/*
 * Checks the encoder's long-term prediction from the bare lag search up to whole frames. The
 * search tests plant a scaled stretch of a random history as the target and compare what ltpEncode
 * finds with direct double sums. The buffer tests send the same crafted elements through
 * ltpBufferUpdate and, as a written bitstream, through a reference decoder; both sides keep state
 * from frame to frame. The remaining tests look at the memory layout aacencInit builds for object
 * type 4, at the reference decoder's own MDCT, and at allocation while frames are encoded.
 */
#include "codec/aacenc/ltp.h"

#include <gtest/gtest.h>

#include <nrx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "codec/aacenc/aacenc_core.h"
#include "tests/support/aac/AacStreamReader.h"
#include "tests/support/aac/AacTestFramer.h"
#include "tests/support/aac/RandomChannels.h"
#include "tests/support/aac/ReferenceDecoder.h"
#include "support/aac/TestSignals.h"
#include "tests/support/audio/MdctReference.h"
#include "tests/support/primitives/AllocHook.h"

namespace {

// Rounded to six decimals, hence the 1e-6 tolerance below. nearestIndex reads this copy rather
// than the codec's table, so an error there is not mirrored in the expected index.
constexpr double kStandardGains[8] = {0.570829, 0.696616, 0.813004, 0.911304,
                                      0.984900, 1.067894, 1.194601, 1.369533};

// The order-12 real FFT with the inverse scaled, and its work buffer.
struct Fft {
  // ASSERT_* returns from its function and cannot be used in a constructor, so a failed set-up is
  // recorded with EXPECT and the test runs on.
  Fft() {
    // Order 12 is 4096 points. The history indices 2048 - lag + n run from 1 (lag 2047, n 0) to
    // 4095 (lag 0, n 2047), so one transform spans them without wrapping round.
    EXPECT_EQ(nrxsFFTInitAlloc_R_32f(&ctx, 12, nrxFftScaleInverse, nrxAlgorithmDefault), nrxStatusOk);
    int bytes = 0;
    EXPECT_EQ(nrxsFFTGetBufSize_R_32f(ctx, &bytes), nrxStatusOk);
    work.assign(static_cast<size_t>(bytes) + 64, 0);
  }
  // Frees the context the init allocated, so an Fft is handed on by reference; a copy would free
  // it a second time.
  ~Fft() { nrxsFFTFree_R_32f(ctx); }
  nrxsFFTContext_R_32f* ctx = nullptr;
  std::vector<uint8_t> work;
};

// A history non-zero over 0..3071 and zero beyond, as the encoder keeps it.
std::vector<float> randomHistory(uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> d(-20000, 20000);
  std::vector<float> h(AACENC_LTP_HISTORY, 0.0f);
  for (int n = 0; n < 3072; ++n) h[static_cast<size_t>(n)] = static_cast<float>(d(gen));
  return h;
}

// Scales the 2048 history samples from index 2048 - lag on, so that corrOf gives a * energyOf and
// their quotient is a. Lag 1200 copies 848..2895. Below lag 1024 the copy runs past 3071 and ends
// in zeros: lag 0 fills just t[0..1023].
std::vector<float> plantedTarget(const std::vector<float>& h, int lag, float a) {
  std::vector<float> t(AACENC_LTP_SCRATCH, 0.0f);
  for (int n = 0; n < 2048; ++n) t[static_cast<size_t>(n)] = a * h[static_cast<size_t>(2048 - lag + n)];
  return t;
}

// The correlation and energy of a lag in double, by their definitions.
double corrOf(const std::vector<float>& t, const std::vector<float>& h, int lag) {
  double c = 0.0;
  for (int n = 0; n < 2048; ++n) c += static_cast<double>(t[static_cast<size_t>(n)]) * h[static_cast<size_t>(2048 - lag + n)];
  return c;
}
// Sums the window corrOf uses, cut at 3071 because the history is zero beyond. Lag 1500 covers
// 548..2595, the full 2048 samples; lag 700 covers 1348..3071, 1724 samples.
double energyOf(const std::vector<float>& h, int lag) {
  double e = 0.0;
  for (int n = 2048 - lag; n <= std::min(3071, 4095 - lag); ++n) e += static_cast<double>(h[static_cast<size_t>(n)]) * h[static_cast<size_t>(n)];
  return e;
}

int nearestIndex(double g) {
  int best = 0;
  for (int i = 1; i < 8; ++i) {
    if (std::fabs(kStandardGains[i] - g) < std::fabs(kStandardGains[best] - g)) best = i;
  }
  return best;
}

// The start values mark outputs that were not written: -2 differs from the -1 a search reports
// when no lag qualifies, and -7 shows prediction samples left alone.
struct Result {
  int lag = -2;
  int coef = -2;
  std::vector<float> pred = std::vector<float>(2048, -7.0f);
};

Result search(Fft& fft, const std::vector<float>& target, const std::vector<float>& history) {
  Result r;
  ltpEncode(target.data(), history.data(), r.pred.data(), &r.lag, &r.coef, fft.ctx, fft.work.data());
  return r;
}

TEST(LtpEncode, TableHoldsTheStandardGains) {
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(ltpCoefTable[i], kStandardGains[i], 1e-6) << i;
  EXPECT_EQ(ltpCoefTable[0], 0.5708289742f);
  EXPECT_EQ(ltpCoefTable[7], 1.3695329428f);
}

TEST(LtpEncode, ZeroHistoryGivesLagZeroFirstGainAndNoPrediction) {
  Fft fft;
  const std::vector<float> history(AACENC_LTP_HISTORY, 0.0f);
  // The target is loud, so the silent history alone decides the outcome. Correlation and energy
  // are 0 at every lag and c^2/E would be 0/0; the search must still settle on lag 0, not on -1.
  std::vector<float> target = plantedTarget(randomHistory(3), 1200, 1.0f);
  const Result res = search(fft, target, history);
  EXPECT_EQ(res.lag, 0);
  EXPECT_EQ(res.coef, 0);
  for (float v : res.pred) ASSERT_EQ(v, 0.0f);
}

// On unrelated random blocks the chosen lag is the best fit c^2/E among the
// lags with c >= 0 by direct double-precision sums over all 2048 lags (up to
// a near tie), and its gain index is the entry nearest to c/E.
TEST(LtpEncode, ChosenLagIsTheBestFitByDirectSums) {
  Fft fft;
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    const std::vector<float> h = randomHistory(seed);
    // Lag 0 of another seed's history gives 1024 random values followed by 1024 zeros. Seeds
    // 101..106 do not meet the 1..6 used for h, so the two are unrelated.
    const std::vector<float> t = plantedTarget(randomHistory(seed + 100), 0, 1.0f);
    double best = -1.0;
    int bestLag = -1;
    for (int l = 0; l < 2048; ++l) {
      const double c = corrOf(t, h, l);
      // Squaring hides the sign, so a strongly negative correlation would pass for a good fit
      // although its gain would lie below zero.
      if (c < 0.0) continue;
      // The divisor is not zero even at lag 0, whose window still holds the 1024 random samples
      // 2048..3071.
      const double fit = c * c / energyOf(h, l);
      if (fit > best) {
        best = fit;
        bestLag = l;
      }
    }
    ASSERT_GE(bestLag, 0);
    const Result r = search(fft, t, h);
    ASSERT_GE(r.lag, 0);
    const double c = corrOf(t, h, r.lag);
    EXPECT_GE(c, 0.0);
    // ltpEncode works in float, so two nearly equal lags may swap. The fit may fall short by one
    // part in 10000, and the gain index is then judged at the lag that was chosen.
    EXPECT_GE(c * c / energyOf(h, r.lag), best * (1.0 - 1e-4)) << "chosen " << r.lag << ", best " << bestLag;
    EXPECT_EQ(r.coef, nearestIndex(c / energyOf(h, r.lag)));
  }
}

TEST(LtpEncode, PlantedLagAndGainAreFound) {
  Fft fft;
  const std::vector<float> h = randomHistory(7);
  // From lag 1024 up the whole copy lies in the non-zero part of the history. The fit at the
  // planted lag is then a^2 * E, the target's own energy, which no other lag can exceed.
  for (int lag : {1024, 1500, 2047}) {
    for (float a : {0.6f, 0.9f, 1.0f, 1.25f, 1.369533f}) {
      SCOPED_TRACE(testing::Message() << "lag " << lag << " gain " << a);
      const std::vector<float> t = plantedTarget(h, lag, a);
      const Result r = search(fft, t, h);
      ASSERT_GE(r.lag, 0);
      ASSERT_LE(r.lag, lag);
      if (r.lag != lag) {
        // An earlier lag only when it fits as well.
        const double fit = corrOf(t, h, r.lag) * corrOf(t, h, r.lag) / energyOf(h, r.lag);
        const double best = corrOf(t, h, lag) * corrOf(t, h, lag) / energyOf(h, lag);
        EXPECT_NEAR(fit, best, 1e-5 * best);
      }
      // The gains give 0 for 0.6, 3 for 0.9, 4 for 1.0, 6 for 1.25 and 7 for the last.
      EXPECT_EQ(r.coef, nearestIndex(a));
      for (int n = 0; n < 2048; ++n) {
        // The prediction carries the table's gain, not the planted one: a target made with 0.9 is
        // predicted with 0.9113.
        ASSERT_FLOAT_EQ(r.pred[static_cast<size_t>(n)], ltpCoefTable[r.coef] * h[static_cast<size_t>(2048 - r.lag + n)]);
      }
    }
  }
}

TEST(LtpEncode, LagBelowAFrameLeavesThePredictionTailZero) {
  Fft fft;
  const std::vector<float> h = randomHistory(11);
  std::vector<float> t = plantedTarget(h, 700, 0.9f);
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> d(-20000, 20000);
  // The copy holds 1724 history samples, as 1348 + 1724 = 3072, and then zeros. Noise over that
  // tail leaves the correlation at lag 700 unchanged, because the history it meets there is zero,
  // so the ratio stays 0.9 and the index 3.
  for (int n = 1724; n < 2048; ++n) t[static_cast<size_t>(n)] = static_cast<float>(d(gen));
  const Result r = search(fft, t, h);
  EXPECT_EQ(r.lag, 700);
  EXPECT_EQ(r.coef, 3);
  for (int n = 0; n < 1724; ++n) {
    ASSERT_FLOAT_EQ(r.pred[static_cast<size_t>(n)], ltpCoefTable[3] * h[static_cast<size_t>(1348 + n)]);
  }
  for (int n = 1724; n < 2048; ++n) ASSERT_EQ(r.pred[static_cast<size_t>(n)], 0.0f) << n;
}

TEST(LtpEncode, GainRuleTakesTheNearerEntry) {
  Fft fft;
  const std::vector<float> h = randomHistory(13);
  struct Case {
    double g;
    int index;
  };
  // Entries 0 and 1 have their midpoint at 0.63372, so 0.633 falls to 0 and 0.634 to 1. Ratios
  // outside the table go to its first or last entry.
  std::vector<Case> cases = {{0.633, 0}, {0.634, 1}, {0.3, 0}, {1.45, 7}, {3.0, 7}};
  for (int i = 0; i < 7; ++i) {
    const double mid = 0.5 * (ltpCoefTable[i] + ltpCoefTable[i + 1]);
    // A step of 1e-4 is far above float rounding near 1 and far below the smallest gap between
    // entries, about 0.074.
    cases.push_back({mid - 1e-4, i});
    cases.push_back({mid + 1e-4, i + 1});
  }
  for (const Case& k : cases) {
    SCOPED_TRACE(k.g);
    const Result r = search(fft, plantedTarget(h, 1024, static_cast<float>(k.g)), h);
    EXPECT_EQ(r.lag, 1024);
    EXPECT_EQ(r.coef, k.index);
  }
}

TEST(LtpEncode, EveryNegativeCorrelationLeavesTheOutputsUntouched) {
  Fft fft;
  std::vector<float> h(AACENC_LTP_HISTORY, 0.0f);
  // A positive history and a negative target make the sum negative at each of the 2048 lags, lag 0
  // included, where 1024 history samples still take part.
  for (int n = 0; n < 3072; ++n) h[static_cast<size_t>(n)] = 1000.0f + static_cast<float>(n % 7);
  std::vector<float> t(AACENC_LTP_SCRATCH, 0.0f);
  for (int n = 0; n < 2048; ++n) t[static_cast<size_t>(n)] = -500.0f - static_cast<float>(n % 5);
  Result r;
  // Calls ltpEncode directly so that a recognisable index can be planted first. The lag alone is
  // written, as -1; a caller must test it before using the index or the prediction, which keep
  // their old contents.
  r.coef = 99;
  ltpEncode(t.data(), h.data(), r.pred.data(), &r.lag, &r.coef, fft.ctx, fft.work.data());
  EXPECT_EQ(r.lag, -1);
  EXPECT_EQ(r.coef, 99);
  for (float v : r.pred) ASSERT_EQ(v, -7.0f);
}

TEST(LtpEncode, FullScaleSquareWavesStayFinite) {
  Fft fft;
  for (int period : {2, 64, 240, 1000}) {
    SCOPED_TRACE(period);
    std::vector<float> h(AACENC_LTP_HISTORY, 0.0f);
    for (int n = 0; n < 3072; ++n) h[static_cast<size_t>(n)] = (n / (period / 2)) % 2 ? -32768.0f : 32767.0f;
    std::vector<float> t(AACENC_LTP_SCRATCH, 0.0f);
    // Runs three samples ahead of the history's pattern and with opposite sign. At full scale the
    // energy is near 2048 * 2^30 = 2^41 and a squared correlation can reach 2^82, still within the
    // range of float.
    for (int n = 0; n < 2048; ++n) t[static_cast<size_t>(n)] = ((n + 3) / (period / 2)) % 2 ? 32767.0f : -32768.0f;
    const Result r = search(fft, t, h);
    ASSERT_GE(r.lag, 0);
    ASSERT_LT(r.lag, 2048);
    ASSERT_GE(r.coef, 0);
    ASSERT_LT(r.coef, 8);
    for (float v : r.pred) ASSERT_TRUE(std::isfinite(v));
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// ltpBufferUpdate

namespace {

// Loaded on first use and then shared by the tests, so the data directory is read once and not
// before main starts.
const aactest::AacTables& tables() {
  static const aactest::AacTables t(QAST_SHARED_DATA_DIR);
  return t;
}

// A filterbank with both directions.
struct Filterbank {
  // The first call, without record or memory, reports the size; the second sets the record up
  // inside mem. The record keeps pointers into mem, which must not be resized afterwards.
  Filterbank() : state(new FilterbankRecord) {
    int size = 0;
    EXPECT_EQ(InitFilterbank(nullptr, nullptr, 3, 2, &size), aacencStatusOk);
    mem.assign(static_cast<size_t>(size), 0);
    EXPECT_EQ(InitFilterbank(state.get(), mem.data(), 3, 2, &size), aacencStatusOk);
  }
  std::unique_ptr<FilterbankRecord> state;
  std::vector<uint8_t> mem;
};

// The encoder side of one element: histories, overlaps, predicted spectra.
struct ChannelBuffers {
  explicit ChannelBuffers(int n)
      : history(static_cast<size_t>(n), std::vector<float>(AACENC_LTP_HISTORY, 0.0f)),
        overlap(static_cast<size_t>(n), std::vector<float>(1024, 0.0f)),
        pred(static_cast<size_t>(n), std::vector<float>(1024, 0.0f)),
        prevShape(static_cast<size_t>(n), 1) {}
  // Runs one frame through ltpBufferUpdate. The pointer arrays have two entries, so channels is 1
  // or 2.
  void update(const CpeRecord& cpe, const FilterbankRecord* fb, int sfIndex, int channels) {
    float* h[2];
    float* o[2];
    float* p[2];
    for (int i = 0; i < channels; ++i) {
      h[i] = history[static_cast<size_t>(i)].data();
      o[i] = overlap[static_cast<size_t>(i)].data();
      p[i] = pred[static_cast<size_t>(i)].data();
    }
    const std::vector<int>& so = tables().shortOffsets()[static_cast<size_t>(sfIndex)];
    ltpBufferUpdate(h, o, p, &cpe, fb, so.data(), prevShape.data(), channels);
    // Stored after the call, because the rising half of a window takes the shape of the frame
    // before. In mono cpe.second is null and is not read.
    prevShape[0] = cpe.first->windowShape;
    if (channels == 2) prevShape[1] = cpe.second->windowShape;
  }
  std::vector<std::vector<float>> history, overlap, pred;
  std::vector<int> prevShape;
};

TEST(LtpBufferUpdate, RoundsHalvesAwayFromZeroAndSaturates) {
  Filterbank fb;
  ChannelBuffers buf(1);
  IcsRecord ics{};
  ics.windowSequence = AACENC_ONLY_LONG;
  ics.windowShape = 1;
  ics.numWindowGroups = 1;
  ics.maxSfb = 0;
  ics.codedLines = 0;
  CpeRecord cpe{};
  cpe.first = &ics;
  // With no coded line the output is the overlap memory itself.
  const float in[] = {2.5f, -2.5f, 0.49f, -0.5f, 32767.4f, 40000.0f, -40000.0f, 0.5f, -0.49f, -32768.4f};
  // Rounding to even would turn 2.5 into 2 and -0.5 into 0; here they become 3 and -1. Values
  // beyond 16 bits are clipped, 40000 to 32767.
  const float out[] = {3, -3, 0, -1, 32767, 32767, -32768, 1, 0, -32768};
  for (size_t i = 0; i < sizeof in / sizeof in[0]; ++i) buf.overlap[0][i] = in[i];
  buf.update(cpe, fb.state.get(), 3, 1);
  // The frame's output starts at index 1024; below it lies the block that stood there before the
  // update.
  for (size_t i = 0; i < sizeof in / sizeof in[0]; ++i) EXPECT_EQ(buf.history[0][1024 + i], out[i]) << in[i];
  for (int n = 0; n < 1024; ++n) ASSERT_EQ(buf.overlap[0][static_cast<size_t>(n)], 0.0f);
}

// Random records of every window sequence, shape and grouping through the
// writer and the reader into the reference decoder, beside ltpBufferUpdate
// on the same records.
struct CraftedElement {
  aactest::TestChannel a, b;
  SceRecord sce{};
  CpeRecord cpe{};
  std::vector<std::vector<double>> prediction;
  int channels = 1;

  // cpe points at members of this object, so an element must stay where it was built. Building one
  // also refills buf->pred, so buf has to be updated with it before the next element is made.
  CraftedElement(std::mt19937& rng, int sfIndex, int n, bool withPrediction, ChannelBuffers* buf) : channels(n) {
    const aactest::ChannelShape shapeA = aactest::randomShape(tables(), rng, sfIndex, 4);
    make(rng, &a, shapeA);
    const bool common = n == 2 && rng() % 4 != 0;
    if (n == 2) {
      make(rng, &b, common ? shapeA : aactest::randomShape(tables(), rng, sfIndex, 4));
      // A common window shares the first channel's ics_info.
      if (common) b.ics.windowShape = a.ics.windowShape;
    }
    prediction.assign(static_cast<size_t>(n), std::vector<double>(1024, 0.0));
    for (int i = 0; i < n; ++i) {
      IcsRecord& ics = i == 0 ? a.ics : b.ics;
      // These buffers outlive the element; without clearing them the last frame's prediction would
      // be added again.
      std::fill(buf->pred[static_cast<size_t>(i)].begin(), buf->pred[static_cast<size_t>(i)].end(), 0.0f);
      ics.predictorDataPresent = 0;
      ics.ltpDataPresent = 0;
      if (!withPrediction || ics.windowSequence == AACENC_EIGHT_SHORT || rng() % 4 == 0) continue;
      ics.predictorDataPresent = 1;
      ics.ltpDataPresent = 1;
      // Lag and index just fill the syntax. The predicted spectrum is random and goes to both
      // sides alike, through buf->pred and through prediction, so neither has to derive it from
      // the lag.
      ics.ltpLag = static_cast<int>(rng() % 2048);
      ics.ltpCoef = static_cast<int>(rng() % 8);
      const std::vector<int>& off = tables().longOffsets()[static_cast<size_t>(sfIndex)];
      std::uniform_real_distribution<float> d(-3000.0f, 3000.0f);
      for (int band = 0; band < std::min(ics.maxSfb, 40); ++band) {
        ics.ltpLongUsed[band] = static_cast<int>(rng() % 2);
        if (!ics.ltpLongUsed[band]) continue;
        for (int k = off[static_cast<size_t>(band)]; k < off[static_cast<size_t>(band) + 1]; ++k) {
          const float v = d(rng);
          buf->pred[static_cast<size_t>(i)][static_cast<size_t>(k)] = v;
          prediction[static_cast<size_t>(i)][static_cast<size_t>(k)] = v;
        }
      }
    }
    if (n == 2) {
      cpe.commonWindow = common ? 1 : 0;
      // Mid/side coding needs a common window, so the mask mode is 0 without one; with one it is
      // 0, 1 or 2.
      cpe.msMaskPresent = common ? static_cast<int>(rng() % 3) : 0;
      for (int i = 0; i < a.ics.numWindowGroups * a.ics.maxSfb; ++i) cpe.msUsed[i] = static_cast<int32_t>(rng() % 2);
      // The flag sits in the shared ics_info, so both channels take the OR of the two.
      // ltpDataPresent stays separate: one channel may have data and the other none.
      if (common && b.ics.predictorDataPresent) a.ics.predictorDataPresent = 1;
      if (common) b.ics.predictorDataPresent = a.ics.predictorDataPresent;
      if (common && a.ics.predictorDataPresent && !a.ics.ltpDataPresent) {
        // The first channel announces the second's data and adds nothing.
        std::fill(buf->pred[0].begin(), buf->pred[0].end(), 0.0f);
      }
      cpe.first = &a.ics;
      cpe.second = &b.ics;
    } else {
      // sce.ics is still empty here. It has to receive a.ics, from written() or by hand, before
      // cpe is used.
      cpe.first = &sce.ics;
    }
  }

  // The order matters: groupAndSearch needs the shape and the spectrum, and yields the groups and
  // codebooks that the scale factor loop reads.
  static void make(std::mt19937& rng, aactest::TestChannel* ch, const aactest::ChannelShape& shape) {
    ch->setShape(tables(), shape);
    ch->shape.windowShape = static_cast<int>(rng() % 2);
    ch->ics.windowShape = ch->shape.windowShape;
    aactest::randomSpectrum(tables(), rng, ch, 40);
    ch->groupAndSearch();
    for (int i = 0; i < ch->ics.numWindowGroups * ch->ics.maxSfb; ++i) {
      // Values of 95..124 keep two neighbours at most 29 apart, inside the 60 steps either way
      // that a scale factor difference can express.
      ch->ics.scaleFactor[i] = ch->ics.bandCodebook[i] == 0 ? 0 : static_cast<int16_t>(95 + rng() % 30);
    }
  }

  std::vector<uint8_t> written() {
    if (channels == 2) return aactest::rawDataBlock({{1, 0, nullptr, &cpe}}, 0);
    sce.ics = a.ics;
    return aactest::rawDataBlock({{0, 0, &sce, nullptr}}, 0);
  }
};

TEST(LtpBufferUpdate, MatchesTheReferenceDecoder) {
  Filterbank fb;
  const aactest::AacStreamReader reader(tables());
  std::mt19937 rng(38);
  for (int run = 0; run < 8; ++run) {
    // The three settings give eight combinations over the runs: the rate alternates, runs 2, 3, 6
    // and 7 are stereo, and runs 4 to 7 carry prediction.
    const int sfIndex = run % 2 ? 4 : 3;
    const int n = run % 4 < 2 ? 1 : 2;
    const bool withPrediction = run >= 4;
    ChannelBuffers buf(n);
    aactest::ReferenceDecoder ref(tables(), sfIndex, n);
    for (int frame = 0; frame < 40; ++frame) {
      SCOPED_TRACE(testing::Message() << "run " << run << " frame " << frame);
      CraftedElement el(rng, sfIndex, n, withPrediction, &buf);
      const std::vector<uint8_t> raw = el.written();
      const aactest::ReadStream s = reader.readRaw(raw, {sfIndex, n, 4});
      ASSERT_EQ(s.frames.size(), 1u);
      // The streamed text is evaluated on failure alone, so front() is not called on an empty
      // list.
      ASSERT_TRUE(s.frames[0].faults.empty()) << s.frames[0].faults.front();
      ref.decode(s.frames[0], &el.prediction);
      buf.update(el.cpe, fb.state.get(), sfIndex, n);
      for (int ch = 0; ch < n; ++ch) {
        const std::vector<float>& h = buf.history[static_cast<size_t>(ch)];
        const std::vector<int>& state = ref.ltpState(ch);
        for (int i = 0; i < 1024; ++i) {
          ASSERT_NEAR(buf.overlap[static_cast<size_t>(ch)][static_cast<size_t>(i)],
                      ref.overlap(ch)[static_cast<size_t>(i)], 1e-5 * 32768)
              << "channel " << ch << " overlap " << i;
        }
        for (int i = 0; i < 3072; ++i) {
          // Both sides hold whole numbers, and a value close to a half may round up on one and
          // down on the other, hence the tolerance of one.
          ASSERT_NEAR(h[static_cast<size_t>(i)], state[static_cast<size_t>(i)], 1.0) << "channel " << ch << " at " << i;
        }
        for (int i = 3072; i < AACENC_LTP_HISTORY; ++i) ASSERT_EQ(h[static_cast<size_t>(i)], 0.0f);
      }
    }
  }
}

TEST(LtpBufferUpdate, HistoryShiftsAndItsTailStaysZero) {
  Filterbank fb;
  ChannelBuffers buf(1);
  std::mt19937 rng(99);
  for (int frame = 0; frame < 1000; ++frame) {
    CraftedElement el(rng, 3, 1, false, &buf);
    // written() is not called in this test, so the record behind cpe.first is filled here.
    el.sce.ics = el.a.ics;
    const std::vector<float> before = buf.history[0];
    buf.update(el.cpe, fb.state.get(), 3, 1);
    const std::vector<float>& h = buf.history[0];
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(h[static_cast<size_t>(i)], before[static_cast<size_t>(1024 + i)]);
    for (int i = 1024; i < 3072; ++i) {
      const float v = h[static_cast<size_t>(i)];
      ASSERT_EQ(v, std::trunc(v));
      ASSERT_LE(std::fabs(v), 32768.0f);
    }
    for (int i = 3072; i < AACENC_LTP_HISTORY; ++i) ASSERT_EQ(h[static_cast<size_t>(i)], 0.0f) << frame;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The LTP set-up of the core

namespace {

// Owns the block a core state lives in. The state holds addresses inside mem, so mem must keep its
// place until aacencClose has run.
struct LtpCore {
  std::vector<uint8_t> mem;
  aacencState* state = nullptr;
  int size = 0;
  int full = -1;
  int status = -1;
  LtpCore(int rate, int channels, int bitrate, int objectType, int aux = 0) {
    status = aacencInit(nullptr, rate, channels, bitrate, objectType, aux, 1, 0, &size);
    // When the size query fails, state stays null and the destructor has nothing to close.
    if (status != 0) return;
    mem.assign(static_cast<size_t>(size), 0);
    state = reinterpret_cast<aacencState*>(mem.data());
    status = aacencInit(state, rate, channels, bitrate, objectType, aux, 1, 0, &full);
  }
  ~LtpCore() {
    if (state != nullptr) aacencClose(state);
  }
};

TEST(LtpSetup, SizesBuffersAndTheFft) {
  int fftContext = 0, fftInit = 0, fftWork = 0;
  ASSERT_EQ(nrxsFFTGetSize_R_32f(12, nrxFftScaleInverse, nrxAlgorithmDefault, &fftContext, &fftInit, &fftWork),
            nrxStatusOk);
  for (int channels : {1, 2, 6}) {
    SCOPED_TRACE(channels);
    // The two cores differ in the object type alone, 2 for LC and 4 for LTP, so the difference in
    // size is what LTP needs.
    LtpCore lc(48000, channels, 64000 * channels, 2);
    LtpCore ltp(48000, channels, 64000 * channels, 4);
    ASSERT_EQ(lc.status, 0);
    ASSERT_EQ(ltp.status, 0);
    EXPECT_EQ(ltp.full, ltp.size);
    // 20608 bytes are 4128 history floats and 1024 predicted ones, 5152 * 4. Stereo adds 41216
    // bytes and one FFT, which the channels share.
    EXPECT_EQ(ltp.size - lc.size, channels * 20608 + fftContext + fftInit + fftWork);
    const aacencState* s = ltp.state;
    const uint8_t* base = ltp.mem.data();
    const uint8_t* end = base + ltp.size;
    ASSERT_NE(s->ltpHistory, nullptr);
    ASSERT_NE(s->ltpPrediction, nullptr);
    // One pointer array serves three uses. For stereo, entries 0..5 are time buffers, 6 and 7 the
    // histories, 8 and 9 the predictions.
    EXPECT_EQ(reinterpret_cast<void* const*>(s->ltpHistory), reinterpret_cast<void* const*>(s->timeBuffers) + 3 * channels);
    EXPECT_EQ(reinterpret_cast<void* const*>(s->ltpPrediction), reinterpret_cast<void* const*>(s->timeBuffers) + 4 * channels);
    // History buffers follow the time buffers, the overlaps the histories,
    // the input buffers the overlaps; all zero.
    const float* h0 = s->timeBuffers[3 * channels - 1] + 1024;
    for (int i = 0; i < channels; ++i) {
      EXPECT_EQ(s->ltpHistory[i], h0 + 4128 * i);
      EXPECT_EQ(s->ltpPrediction[i], h0 + 4128 * channels + 1024 * i);
      for (int k = 0; k < 4128; ++k) ASSERT_EQ(s->ltpHistory[i][k], 0.0f);
      for (int k = 0; k < 1024; ++k) ASSERT_EQ(s->ltpPrediction[i][k], 0.0f);
    }
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s->inputBuffers[0]),
              reinterpret_cast<const uint8_t*>(s->ltpPrediction[channels - 1] + 1024));
    // The FFT lies behind the per-channel area, inside the block.
    const uint8_t* spec = static_cast<const uint8_t*>(s->ltpFftSpec);
    EXPECT_GE(spec, reinterpret_cast<const uint8_t*>(s->inputBuffers[channels - 1] + 1024));
    EXPECT_LT(spec, end);
    // The context may start up to 64 bytes into its room for alignment, so the work buffer can
    // begin that much before spec + fftContext.
    EXPECT_GE(s->ltpFftWork, spec + fftContext - 64);
    EXPECT_LE(s->ltpFftWork + fftWork, end);
    EXPECT_GE(spec, base);
  }
}

TEST(LtpSetup, TheBlocksFftSearchesAsAnOwnContext) {
  LtpCore c(48000, 2, 128000, 4);
  ASSERT_EQ(c.status, 0);
  Fft own;
  const std::vector<float> h = randomHistory(21);
  const std::vector<float> t = plantedTarget(h, 1300, 0.9f);
  Result inBlock;
  ltpEncode(t.data(), h.data(), inBlock.pred.data(), &inBlock.lag, &inBlock.coef,
            static_cast<const nrxsFFTContext_R_32f*>(c.state->ltpFftSpec), c.state->ltpFftWork);
  const Result alone = search(own, t, h);
  EXPECT_EQ(inBlock.lag, 1300);
  EXPECT_EQ(inBlock.lag, alone.lag);
  EXPECT_EQ(inBlock.coef, alone.coef);
  // Compared bit for bit: the same input through an equal context leaves no room for rounding
  // differences, wherever the context lies.
  EXPECT_EQ(inBlock.pred, alone.pred);
}

TEST(LtpSetup, SbrWithLtpAddsTheLtpAreasToTheSbrLayout) {
  int fftContext = 0, fftInit = 0, fftWork = 0;
  ASSERT_EQ(nrxsFFTGetSize_R_32f(12, nrxFftScaleInverse, nrxAlgorithmDefault, &fftContext, &fftInit, &fftWork),
            nrxStatusOk);
  for (int channels : {1, 2}) {
    SCOPED_TRACE(channels);
    LtpCore he(22050, channels, 16000 * channels, 2, 5);
    LtpCore heLtp(22050, channels, 16000 * channels, 4, 5);
    ASSERT_EQ(he.status, 0);
    ASSERT_EQ(heLtp.status, 0);
    EXPECT_EQ(heLtp.full, heLtp.size);
    // LTP adds the same amount as without SBR, so the two features do not share memory.
    EXPECT_EQ(heLtp.size - he.size, channels * 20608 + fftContext + fftInit + fftWork);
    const uint8_t* base = heLtp.mem.data();
    const auto inside = [&](const void* p) {
      const uint8_t* q = static_cast<const uint8_t*>(p);
      return q >= base && q < base + heLtp.size;
    };
    EXPECT_TRUE(inside(heLtp.state->sbrState));
    EXPECT_TRUE(inside(heLtp.state->ltpFftSpec));
    EXPECT_TRUE(inside(heLtp.state->ltpHistory[channels - 1]));
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// The reference decoder's transform against the MDCT by its definition

namespace {

TEST(ReferenceDecoderMdct, MatchesTheDefinition) {
  std::mt19937 rng(4);
  std::uniform_real_distribution<float> d(-30000.0f, 30000.0f);
  // These are the long and short window lengths; FastMdct takes the number of lines, which is
  // half.
  for (int n : {2048, 256}) {
    SCOPED_TRACE(n);
    const nrxtest::mdct::MdctReference def(n);
    const aactest::FastMdct fast(n / 2);
    for (int trial = 0; trial < 2; ++trial) {
      std::vector<float> x(static_cast<size_t>(n));
      for (float& v : x) v = d(rng);
      const std::vector<double> xd(x.begin(), x.end());
      const std::vector<long double> want = def.forward(x.data());
      const std::vector<double> got = fast.forward(xd.data());
      long double peak = 0;
      for (long double v : want) peak = std::max(peak, std::fabs(v));
      for (int k = 0; k < n / 2; ++k) {
        // The bound scales with the largest line, because a line near zero still carries the
        // rounding error of the whole sum.
        ASSERT_NEAR(got[static_cast<size_t>(k)], static_cast<double>(want[static_cast<size_t>(k)]), 1e-9 * static_cast<double>(peak)) << k;
      }
      std::vector<float> spec(static_cast<size_t>(n / 2));
      for (float& v : spec) v = d(rng);
      const std::vector<double> sd(spec.begin(), spec.end());
      // The inverse of one block still contains its time aliasing, so the two results are compared
      // with each other and not with x.
      const std::vector<long double> back = def.inverse(spec.data());
      const std::vector<double> fastBack = fast.inverse(sd.data());
      peak = 0;
      for (long double v : back) peak = std::max(peak, std::fabs(v));
      for (int i = 0; i < n; ++i) {
        ASSERT_NEAR(fastBack[static_cast<size_t>(i)], static_cast<double>(back[static_cast<size_t>(i)]), 1e-9 * static_cast<double>(peak)) << i;
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Frames

namespace {

TEST(LtpFrames, GetFrameAllocatesNothing) {
  for (int channels : {1, 2, 6}) {
    SCOPED_TRACE(channels);
    LtpCore c(48000, channels, 64000 * channels, 4);
    ASSERT_EQ(c.status, 0);
    const aactest::Pcm pcm = aactest::makeTonal(aactest::Tonal::Vowel, 48000, channels, 0.5);
    // An AAC frame is limited to 6144 bits, 768 bytes, per channel, so 1024 bytes each and 1024
    // more hold the largest.
    std::vector<uint8_t> out(1024u * static_cast<size_t>(channels) + 1024);
    const size_t frameValues = 1024u * static_cast<size_t>(channels);
    // Built after the core, the input and the output buffer, so that their allocations are not
    // counted.
    const nrxtest::CountingAllocator counter;
    for (size_t f = 0; (f + 1) * frameValues <= pcm.samples.size(); ++f) {
      int bytes = 0;
      ASSERT_EQ(aacencGetFrame(pcm.samples.data() + f * frameValues, &bytes, out.data(), c.state), aacencStatusOk);
    }
    EXPECT_EQ(counter.allocations(), 0);
    // The prediction had a past to work on.
    for (int ch = 0; ch < channels; ++ch) {
      float energy = 0.0f;
      // The first 3072 values are the part that can be non-zero. Silence there would mean the
      // count was taken without a real search.
      nrxsDotProd_32f(c.state->ltpHistory[ch], c.state->ltpHistory[ch], 3072, &energy);
      EXPECT_GT(energy, 0.0f) << ch;
    }
  }
}

}  // namespace
