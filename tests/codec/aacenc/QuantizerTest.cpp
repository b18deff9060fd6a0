// The rate loop against plain references: the step table, the scale-factor
// limits, the search rule over exact bit counts, the memories and the
// bits the writers then write; the per-band mode's spread and silence.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "codec/aacenc/aac_tables.h"
#include "codec/aacenc/bit_buffer.h"
#include "codec/aacenc/channel_elements.h"
#include "codec/aacenc/huffman.h"
#include "codec/aacenc/quantizer.h"
#include "tests/support/aac/CodebookModel.h"

namespace {

// One long-window channel at 48 kHz with maxSfb bands.
struct Channel {
  IcsRecord ics{};
  // ics and ch hold raw pointers into these vectors, and ch also points at the scalar members
  // below, so a Channel must stay where it was built. A copy would still read and write the
  // original's data.
  std::vector<int32_t> offsets;
  std::vector<int32_t> widths;
  std::vector<float> spectrum = std::vector<float>(1024, 0.0f);
  std::vector<float> thresholds, minSnr, energies, logE, pe;
  float pePerBit = 0.35f, sfBits = 100.0f, factor = 1.0f, finalPe = 0.0f;
  int32_t before = -1, half = 0;
  // The two memories persist from one Quantization call to the next, because control() hands out
  // their addresses and not their values.
  int32_t step = 2, gain = 0;
  QuantChannelRecord ch{};

  explicit Channel(int maxSfb) {
    const SfbTableRecord& t = sfb_tables[3];
    // maxSfb bands need maxSfb + 1 offsets. The last one is the end of the top band and becomes
    // codedLines.
    for (int b = 0; b <= maxSfb; ++b) offsets.push_back(t.longOffsets[b]);
    for (int b = 0; b < maxSfb; ++b) widths.push_back(offsets[b + 1] - offsets[b]);
    ics.objectType = 2;
    ics.windowSequence = AACENC_ONLY_LONG;
    ics.windowShape = 1;
    ics.maxSfb = maxSfb;
    ics.codedLines = offsets.back();
    ics.numWindowGroups = 1;
    ics.windowGroupLength[0] = 1;
    // The pointers are taken only now that both vectors are filled, since a later push_back could
    // reallocate them and leave ics dangling.
    ics.bandOffsets = offsets.data();
    ics.bandWidths = widths.data();
    ics.vlcContexts = aactest::builtContexts().table();
    thresholds.assign(maxSfb, 0.0f);
    minSnr.assign(maxSfb, 0.1f);
    energies.assign(maxSfb, 0.0f);
    logE.assign(maxSfb, 0.0f);
    pe.assign(maxSfb, 0.0f);
    ch = QuantChannelRecord{spectrum.data(), thresholds.data(), minSnr.data(), &pePerBit, energies.data(),
                            logE.data(), pe.data(), &sfBits, &factor, &finalPe, &before, &half};
  }
  // To be called after the spectrum is written. The constructor leaves energies and logE at zero,
  // and nothing refreshes them when the spectrum changes.
  void bandEnergies() {
    for (size_t b = 0; b + 1 < offsets.size(); ++b) {
      double e = 0.0;
      for (int i = offsets[b]; i < offsets[b + 1]; ++i) e += static_cast<double>(spectrum[i]) * spectrum[i];
      energies[b] = static_cast<float>(e);
      // The logarithm of zero is minus infinity, so an empty band gets a large negative finite
      // value that later arithmetic can still use.
      logE[b] = e > 0 ? static_cast<float>(std::log10(e)) : -1e8f;
    }
  }
  QuantControlRecord control(int budget, int mode = 0) {
    QuantControlRecord q{};
    // The search result comes back through these pointers, so tests read it from step and gain of
    // the Channel, and must set both again before an independent run.
    q.stepMemory = &step;
    q.globalGainMemory = &gain;
    q.budget = budget;
    q.channelShare = budget;
    q.mode = mode;
    return q;
  }
};

std::vector<float> pow34Of(const std::vector<float>& x, int n) {
  std::vector<float> a(n), p(n);
  // Magnitudes only: a fractional power of a negative number is not a real number. Callers take
  // the sign from the spectrum itself.
  for (int i = 0; i < n; ++i) a[i] = std::fabs(x[i]);
  nrxsPow34_32f(a.data(), p.data(), n);
  return p;
}

// The plain mode's bits at index g: the trial rule's values through the
// codebook search, plus one bit per band with a codebook.
int plainBits(Channel& c, const std::vector<float>& p34, int g) {
  // Works on a copy, so trial values and codebooks never reach c.ics, which the real quantiser
  // fills later.
  IcsRecord r = c.ics;
  std::vector<int16_t> mag(1024, 0);
  // The index g runs from -100 to 155 and the table from 0 to 255. g = 0 reads entry 100, a factor
  // of 1, and g = 16 reads entry 116, a factor of 1/8.
  const float q = quantStepTable[g + 100];
  for (int i = 0; i < r.codedLines; ++i) {
    // Amounts to p34 * q - 0.0946 before rounding to nearest, so a scaled value rounds up from a
    // fraction of about 0.5946: 1.59 becomes 1 and 1.60 becomes 2.
    const float v = (p34[i] + (-0.0946f / q)) * q;
    mag[i] = static_cast<int16_t>(std::lrint(v));
    r.quantSpectrum[i] = static_cast<int16_t>(c.spectrum[i] > 0 ? mag[i] : -mag[i]);
  }
  int bits = best_codebooks_search(&r, mag.data(), r.quantSpectrum, nullptr, nullptr);
  // With one common scale factor every coded difference is zero, which takes one bit in AAC's
  // scale factor codebook. Bands with codebook 0 send none.
  for (int b = 0; b < r.maxSfb; ++b) bits += r.bandCodebook[b] != 0;
  return bits;
}

TEST(Quantizer, StepTableAndLimits) {
  for (int k = 0; k < 256; ++k) {
    EXPECT_EQ(quantStepTable[k], static_cast<float>(std::pow(2.0, -3.0 * (k - 100) / 16.0))) << k;
  }
  // Finds the smallest index at which m, scaled by the step table, is no larger than over, with
  // the ceiling spelled out as floor plus one. For m = 16382 and over = 8191 the logarithm is 1, v
  // is 5.33 and the result is 6.
  const auto ref = [](float m, double over, int add) {
    const float v = static_cast<float>(std::log(static_cast<double>(m) / over)) / 0.6931472f * (16.0f / 3.0f);
    int c = static_cast<int>(std::floor(v)) + (v > std::floor(v) ? 1 : 0) + add;
    // The clamp keeps c + 100 inside the 256 table entries.
    return c < -100 ? -100 : (c > 155 ? 155 : c);
  };
  int clampedLow = 0, clampedHigh = 0;
  for (double e = -30.0; e <= 12.0; e += 0.037) {
    const float m = static_cast<float>(std::pow(10.0, e));
    int lo = 0, hi = 0;
    aacencScaleFactorLimits(m, &lo, &hi);
    EXPECT_EQ(lo, ref(m, 8191.0, 0)) << m;
    EXPECT_EQ(hi, ref(m, 0.5946, 1)) << m;
    // The counters prove that the sweep reaches both clamps: the low one for m below about 0.0186,
    // the high one for m above about 2.6e8.
    clampedLow += lo == -100;
    clampedHigh += hi == 155;
  }
  EXPECT_GT(clampedLow, 0);
  EXPECT_GT(clampedHigh, 0);
  // Starting from 1 makes the check fail if the call leaves an output unwritten.
  int lo = 1, hi = 1;
  aacencScaleFactorLimits(0.0f, &lo, &hi);
  EXPECT_EQ(lo, -100);
  EXPECT_EQ(hi, -100);
}

TEST(Quantizer, NoValueAbove8191FromTheLowerLimit) {
  std::mt19937 rng(5);
  std::vector<std::vector<float>> spectra;
  std::normal_distribution<float> n(0.0f, 3e5f);
  std::vector<float> random(1024), full(1024), spike(1024, 0.0f);
  for (int i = 0; i < 1024; ++i) {
    random[i] = n(rng);
    full[i] = (i % 2 ? -1.0f : 1.0f) * 3.3e7f;
  }
  // A single huge line gives a maximum of about 5.6e6 after the 3/4 power, hence limits of 51 and
  // 125. The upper one is not clamped, which the zero check at hi relies on.
  spike[517] = 1e9f;
  for (const auto& x : {random, full, spike}) {
    const auto p = pow34Of(x, 1024);
    float m = 0.0f;
    for (float v : p) m = v > m ? v : m;
    int lo = 0, hi = 0;
    aacencScaleFactorLimits(m, &lo, &hi);
    std::vector<float> absX(1024);
    for (int i = 0; i < 1024; ++i) absX[i] = std::fabs(x[i]);
    for (int g = lo; g <= hi; ++g) {
      // The whole spectrum is tried as one band of 1024 lines, so one index and one maximum are
      // enough.
      const int16_t s = static_cast<int16_t>(g);
      int16_t mq = 0;
      aac_TrySF(p.data(), absX.data(), &s, &mq, 1024);
      ASSERT_LE(mq, 8191) << g;
      if (g == hi) {
        EXPECT_EQ(mq, 0);
      }
    }
  }
}

TEST(Quantizer, SearchFollowsTheRuleOverExactBitCounts) {
  std::mt19937 rng(9);
  std::normal_distribution<float> n(0.0f, 1.0f);
  struct Case {
    float scale;
    int budget;
    int stepMemory;
    int gainMemory;
  };
  const std::vector<Case> cases = {{2e4f, 1500, 8, 0},  {2e4f, 600, 8, 10},   {5e3f, 3000, -4, 20},
                                   {3e5f, 2500, 2, -20}, {1e3f, 200, 16, 40}, {2e4f, 40, 2, 0}};
  for (const Case& cs : cases) {
    Channel c(40);
    for (int i = 0; i < 1024; ++i) c.spectrum[i] = n(rng) * cs.scale / (1.0f + i / 64.0f);
    const auto p34 = pow34Of(c.spectrum, c.ics.codedLines);
    float m = 0.0f;
    for (float v : p34) m = v > m ? v : m;
    int lo = 0, hi = 0;
    aacencScaleFactorLimits(m, &lo, &hi);
    // The reference search.
    int g = std::min(std::max(cs.gainMemory, lo), hi);
    int step = cs.stepMemory;
    int bits = 0;
    std::vector<int> trials;
    for (;;) {
      trials.push_back(g);
      bits = plainBits(c, p34, g);
      // An exact hit ends the search at once, whatever the step.
      if (bits == cs.budget) break;
      if (bits < cs.budget) {
        // A step of exactly +1 means the index just below was over budget, so g is the finest fit
        // there. A step of -1 does not stop, and the search goes on down until it overshoots.
        if (g == lo || step == 1) break;
        // Fewer bits than allowed: move to a finer step by half the last distance, rounded up, so
        // 8 gives -4, 3 gives -2 and 1 gives -1.
        step = -((std::abs(step) + 1) / 2);
      } else {
        if (g == hi) break;
        step = (std::abs(step) + 1) / 2;
      }
      g = std::min(std::max(g + step, lo), hi);
    }
    int change = g - cs.gainMemory;
    // The stored change keeps a magnitude of at least 2, because a memory of 1 would end the next
    // search at its first fitting trial. So -1 becomes -2, 0 becomes 2 and 5 stays 5.
    if (change == -1 || change == -2) change = -2;
    if (change >= 0 && change <= 2) change = 2;

    c.step = cs.stepMemory;
    c.gain = cs.gainMemory;
    QuantControlRecord q = c.control(cs.budget);
    Quantization(&q, &c.ics, &c.ch);
    EXPECT_EQ(c.gain, g) << cs.budget;
    EXPECT_EQ(q.bitsUsed, bits) << cs.budget;
    EXPECT_EQ(c.step, change) << cs.budget;
    EXPECT_GE(std::abs(c.step), 2);
    EXPECT_EQ(q.sfMin, lo);
    EXPECT_EQ(q.sfMax, hi);
    // At the upper limit no coarser index is left, so only there may the count exceed the budget.
    if (g != hi) {
      EXPECT_LE(q.bitsUsed, cs.budget);
    }

    // The bits the writers write for the record.
    alignas(4) uint8_t buf[8192] = {};
    BitBuffer bb{};
    bs_start(&bb, buf);
    c.ics.globalGain = g + 100;
    enc_section_data(&c.ics, &bb);
    enc_scale_factor_data(&c.ics, &bb, 1);
    enc_spectral_data(&c.ics, &bb);
    // bitsUsed covers exactly what these three writers emit, so a change to what one of them
    // writes needs the same change in the count.
    EXPECT_EQ(bs_bit_position(&bb), q.bitsUsed);
  }
}

TEST(Quantizer, StepMemoryTrialsAndEarlyStops) {
  // Step memory 8, too many bits at g0: trials g0 + 4, g0 + 2, g0 + 3.
  Channel c(40);
  std::mt19937 rng(3);
  std::normal_distribution<float> n(0.0f, 1.0f);
  for (int i = 0; i < 1024; ++i) c.spectrum[i] = n(rng) * 2e4f;
  const auto p34 = pow34Of(c.spectrum, c.ics.codedLines);
  const int g0 = 30;
  const int at2 = plainBits(c, p34, g0 + 2);
  const int at3 = plainBits(c, p34, g0 + 3);
  ASSERT_GT(at2, at3);
  // A budget between the counts at g0 + 3 and g0 + 2: the search ends at g0 + 3.
  c.step = 8;
  c.gain = g0;
  // With at3 as the budget, g0 + 4 is expected to fit, g0 + 2 is over, and g0 + 3 hits exactly and
  // ends the search.
  QuantControlRecord q = c.control(at3);
  Quantization(&q, &c.ics, &c.ch);
  EXPECT_EQ(c.gain, g0 + 3);
  EXPECT_EQ(q.bitsUsed, at3);
  // A budget met exactly at the previous gain: g unchanged, step memory 2.
  const int exact = plainBits(c, p34, g0);
  // The first run overwrote both memories, so they are set again.
  c.step = 8;
  c.gain = g0;
  q = c.control(exact);
  Quantization(&q, &c.ics, &c.ch);
  EXPECT_EQ(c.gain, g0);
  EXPECT_EQ(c.step, 2);
}

TEST(Quantizer, AllZeroSpectrum) {
  for (int mode : {0, 1}) {
    Channel c(40);
    c.bandEnergies();
    // A stale gain outside the limits must be pulled to the only index a silent channel has, -100.
    c.gain = 17;
    QuantControlRecord q = c.control(1000, mode);
    Quantization(&q, &c.ics, &c.ch);
    EXPECT_EQ(c.gain, -100) << mode;
    EXPECT_EQ(q.sfMin, -100);
    EXPECT_EQ(q.sfMax, -100);
    // One section of codebook 0 over 40 bands: 4 + 5 + 5 bits.
    EXPECT_EQ(q.bitsUsed, 14) << mode;
    // A long-window section length is sent in 5-bit fields where 31 means that more follows, so 40
    // bands take two fields, 31 and 9, after the 4-bit codebook.
    for (int b = 0; b < 40; ++b) EXPECT_EQ(c.ics.bandCodebook[b], 0);
  }
}

TEST(Quantizer, PerBandSpreadSilenceAndNonNegativeScaleFactors) {
  struct Case {
    const char* label;
    float loud;
    float quiet;
    int budget;
  };
  for (const Case& cs : {Case{"wide", 1e6f, 1e-3f, 6000}, Case{"tiny", 1e-3f, 1e-3f, 6000},
                         Case{"tight", 1e5f, 10.0f, 400}}) {
    Channel c(40);
    std::mt19937 rng(13);
    std::normal_distribution<float> n(0.0f, 1.0f);
    for (int b = 0; b < 40; ++b) {
      const float s = b % 3 == 0 ? cs.loud : cs.quiet;
      for (int i = c.offsets[b]; i < c.offsets[b + 1]; ++i) c.spectrum[i] = n(rng) * s;
    }
    c.bandEnergies();
    // Loud bands get a far stricter threshold relative to their energy than quiet ones, so the
    // bands call for very different scale factors.
    for (int b = 0; b < 40; ++b) c.thresholds[b] = c.energies[b] * (b % 3 == 0 ? 1e-9f : 1e-3f);
    c.thresholds[5] = 0.0f;                    // silent: no threshold
    c.thresholds[7] = c.energies[7] * 2.0f;    // silent: threshold above energy
    QuantControlRecord q = c.control(cs.budget, 1);
    Quantization(&q, &c.ics, &c.ch);
    int lo = 1000, hi = -1000;
    for (int b = 0; b < 40; ++b) {
      const int book = c.ics.bandCodebook[b];
      EXPECT_GE(c.ics.scaleFactor[b], 0) << cs.label << " " << b;
      EXPECT_LE(c.ics.scaleFactor[b], 255) << cs.label << " " << b;
      // Bands with codebook 0 send no scale factor, so theirs do not count towards the spread.
      if (book == 0) continue;
      lo = std::min<int>(lo, c.ics.scaleFactor[b]);
      hi = std::max<int>(hi, c.ics.scaleFactor[b]);
    }
    // AAC codes differences between successive scale factors from -60 to 60. A total spread within
    // 60 keeps every difference codable, whichever bands are skipped between.
    EXPECT_LE(hi - lo, 60) << cs.label;
    // Silent bands quantise to zeros (the section search may still merge
    // them into a neighbour's codebook).
    for (int b : {5, 7}) {
      for (int i = c.offsets[b]; i < c.offsets[b + 1]; ++i) EXPECT_EQ(c.ics.quantSpectrum[i], 0);
    }
    EXPECT_GE(c.gain, q.sfMin);
  }
}

TEST(Quantizer, UpdateThrNeverLowersAThreshold) {
  for (float target : {1e6f, 200.0f, 5.0f}) {
    Channel c(40);
    std::mt19937 rng(17);
    std::normal_distribution<float> n(0.0f, 1.0f);
    for (int i = 0; i < c.ics.codedLines; ++i) c.spectrum[i] = n(rng) * 1e3f;
    c.bandEnergies();
    float total = 0.0f;
    for (int b = 0; b < 40; ++b) {
      c.thresholds[b] = c.energies[b] * 1e-3f;
      // The threshold is a thousandth of the energy, so each line contributes about 3 and a band
      // of 4 lines about 12. Even 1024 lines stay near 3072, far below the 1e6 target.
      c.pe[b] = c.widths[b] * (c.logE[b] - std::log10(c.thresholds[b]));
      total += c.pe[b];
    }
    // Both copies are needed because aac_UpdateThr works on the channel's arrays in place through
    // c.ch.
    const auto before = c.thresholds;
    const auto pe = c.pe;
    int ms[AACENC_MAX_GROUPED_BANDS] = {};
    aac_UpdateThr(&c.ics, &c.ch, target, ms, 0, 1);
    for (int b = 0; b < 40; ++b) {
      EXPECT_GE(c.thresholds[b], before[b]) << target << " " << b;
      // A target above the total must leave the values bit for bit alone, hence exact comparison.
      if (target > total) {
        EXPECT_EQ(c.thresholds[b], before[b]);
        EXPECT_EQ(c.pe[b], pe[b]);
      }
    }
    if (target < total) {
      float after = 0.0f;
      // Negative entries count as zero so that they cannot hide what other bands still need. The
      // sum only has to fall, not to reach the target.
      for (int b = 0; b < 40; ++b) after += c.pe[b] > 0 ? c.pe[b] : 0.0f;
      EXPECT_LT(after, total) << target;
    }
  }
}

}  // namespace
