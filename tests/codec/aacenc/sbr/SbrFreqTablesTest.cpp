#include "codec/aacenc/sbr/sbr_freq_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "codec/aacenc/sbr/sbr_setup.h"
#include "tests/codec/aacenc/sbr/SbrBuilt.h"
#include "tests/support/aac/SbrTableModel.h"

namespace {

using nrxtest::aac::SbrModelHeader;
using nrxtest::aac::SbrRefusal;
using sbrtest::BuiltTables;
using sbrtest::buildTables;
using V = std::vector<int>;

// The SBR output rate's index of a core rate.
int rateIndexOfCore(int coreRate) {
  const int rates[9] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000};
  for (int i = 0; i < 9; ++i) {
    if (rates[i] == 2 * coreRate) return i;
  }
  return -1;
}

SbrModelHeader headerOfRow(int row) {
  const int32_t* r = SBR_TUNING_TABS[row];
  SbrModelHeader h;
  h.rateIndex = rateIndexOfCore(r[sbrTuneCoreRate]);
  h.startFreq = r[sbrTuneStartFreq];
  h.stopFreq = r[sbrTuneStopFreq];
  h.noiseBands = r[sbrTuneNoiseBands];
  h.freqScale = r[sbrTuneFreqScale];
  h.alterScale = 1;
  h.xoverBand = 0;
  return h;
}

TEST(SbrFreqTables, BoundaryCases) {
  struct Case {
    int rate, start, stop, k2In;
    int status, k0, k2;
  };
  const Case cases[] = {
      {4, 5, 9, 0, 0, 14, 47},       // 44.1 kHz output: 12 + 2 and 23 + 24, width 33 <= 35
      {4, 5, 14, 0, 0, 14, 28},      // 2 k0
      {4, 5, 15, 0, 0, 14, 42},      // 3 k0
      {4, 15, 14, 0, 0, 32, 64},     // 2 k0 limited to 64
      {4, 13, 15, 0, -13, 25, 64},   // 3 k0 limited to 64, width 39 above 35
      {4, 5, 16, 40, 0, 14, 40},     // the caller's k2
      {4, 5, 20, 47, 0, 14, 47},
      {4, 5, 16, 0, -13, 14, 0},     // the caller's k2 outside 1..64
      {4, 5, 16, 65, -13, 14, 65},
      {3, 0, 13, 0, -13, 7, 64},     // width 57 above 32
      {8, 0, 0, 0, 0, 16, 48},
      {5, 0, 13, 0, 0, 10, 64},      // 32 kHz has no width limit
  };
  for (const Case& c : cases) {
    int32_t k0 = -1, k2 = c.k2In;
    EXPECT_EQ(sbrCalcMasterFreqBoundary(c.start, c.stop, c.rate, &k0, &k2), c.status)
        << c.rate << " " << c.start << " " << c.stop;
    EXPECT_EQ(k0, c.k0) << c.rate << " " << c.start << " " << c.stop;
    EXPECT_EQ(k2, c.k2) << c.rate << " " << c.start << " " << c.stop;
  }
  // Rate indices without tables and arguments outside them: nothing written.
  const int bad[][3] = {{0, 0, 12}, {0, 0, 9}, {0, 0, 11}, {0, 0, -1}, {16, 0, 4}, {-1, 0, 4}, {0, -1, 4}};
  for (const auto& b : bad) {
    int32_t k0 = -7, k2 = -7;
    EXPECT_EQ(sbrCalcMasterFreqBoundary(b[0], b[1], b[2], &k0, &k2), -13) << b[0] << " " << b[1] << " " << b[2];
    EXPECT_EQ(k0, -7);
    EXPECT_EQ(k2, -7);
  }
}

TEST(SbrFreqTables, MasterTables) {
  int32_t m[64], n = 0;
  // Two regions exactly when k2 / k0 > 2.2449: 45/20 yes (k1 40), 44/20 no.
  ASSERT_EQ(sbrCalcMasterFreqBandTab(20, 45, 2, 0, m, &n), 0);
  EXPECT_EQ(sbrtest::borders(m, n), nrxtest::aac::sbrModelMaster(20, 45, 2, 0));
  bool has40 = false;
  for (int i = 0; i <= n; ++i) has40 |= m[i] == 40;
  EXPECT_TRUE(has40);
  ASSERT_EQ(sbrCalcMasterFreqBandTab(20, 44, 2, 0, m, &n), 0);
  EXPECT_EQ(sbrtest::borders(m, n), nrxtest::aac::sbrModelMaster(20, 44, 2, 0));
  EXPECT_EQ(m[0], 20);
  EXPECT_EQ(m[n], 44);

  // Linear with alter scale 1: bands of 2, the remainder from the top
  // (positive) or the bottom (negative).
  ASSERT_EQ(sbrCalcMasterFreqBandTab(10, 19, 0, 1, m, &n), 0);  // 2 NINT(9/4) = 4 bands of 2, diff +1
  EXPECT_EQ(sbrtest::borders(m, n), (V{10, 12, 14, 16, 19}));
  ASSERT_EQ(sbrCalcMasterFreqBandTab(10, 20, 0, 1, m, &n), 0);  // 10: 6 bands of 2 = 12, diff -2
  EXPECT_EQ(sbrtest::borders(m, n), (V{10, 11, 12, 14, 16, 18, 20}));
  ASSERT_EQ(sbrCalcMasterFreqBandTab(10, 21, 0, 0, m, &n), 0);  // 10 bands of 1, diff +1
  EXPECT_EQ(sbrtest::borders(m, n), (V{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21}));
  // Too narrow for a band; any non-zero alter scale acts as 1.
  EXPECT_EQ(sbrCalcMasterFreqBandTab(10, 11, 0, 0, m, &n), -13);
  ASSERT_EQ(sbrCalcMasterFreqBandTab(10, 20, 0, 7, m, &n), 0);
  EXPECT_EQ(sbrtest::borders(m, n), (V{10, 11, 12, 14, 16, 18, 20}));

  // Every master table has an even count.
  for (int scale = 0; scale <= 3; ++scale) {
    for (int k0 = 4; k0 <= 32; ++k0) {
      for (int k2 = k0 + 2; k2 <= 64 && k2 - k0 <= 48; ++k2) {
        if (sbrCalcMasterFreqBandTab(k0, k2, scale, 1, m, &n) == 0) {
          EXPECT_EQ(n % 2, 0) << scale << " " << k0 << " " << k2;
          EXPECT_EQ(m[0], k0);
          // A range too narrow for one logarithmic band pair gives no band
          // at all, in the standard's formula as here.
          if (n > 0) {
            EXPECT_EQ(m[n], k2) << scale << " " << k0;
          }
        }
      }
    }
  }

  // Arguments outside the tables.
  const int bad[][4] = {{0, 20, 1, 0}, {10, 0, 1, 0}, {65, 70, 1, 0}, {10, 65, 2, 1}, {10, 20, 4, 0}, {10, 20, -1, 0},
                        {0, 20, 0, 0}, {10, 65, 0, 1}};
  for (const auto& b : bad) EXPECT_EQ(sbrCalcMasterFreqBandTab(b[0], b[1], b[2], b[3], m, &n), -13);
  EXPECT_EQ(sbrCalcMasterFreqBandTabBark(10, 20, 0, 0, m, &n), -13);
}

TEST(SbrFreqTables, DerivedTables) {
  SbrFreqTables t{};
  int32_t nMaster = 0;
  ASSERT_EQ(sbrCalcMasterFreqBandTab(16, 43, 2, 1, t.master, &nMaster), 0);
  t.nMaster = nMaster;
  int32_t kx = 0, M = 0;
  ASSERT_EQ(sbrCalcDerivedFreqTabs(&t, 0, 0, 43, &kx, &M), 0);
  EXPECT_EQ(t.nNoise, 1);  // noise bands 0: one noise band
  EXPECT_EQ(sbrtest::borders(t.noise, 1), (V{16, 43}));
  EXPECT_EQ(kx, 16);
  EXPECT_EQ(M, 27);
  // An odd crossover band: the low table starts at high border 2k - 1.
  ASSERT_EQ(sbrCalcDerivedFreqTabs(&t, 1, 2, 43, &kx, &M), 0);
  EXPECT_EQ(t.nHigh, nMaster - 1);
  EXPECT_EQ(t.nLow, (t.nHigh + 1) / 2);
  for (int i = 1; i <= t.nLow; ++i) EXPECT_EQ(t.low[i], t.high[2 * i - 1]);
  // Crossover past the table; kx above 32.
  EXPECT_EQ(sbrCalcDerivedFreqTabs(&t, nMaster + 1, 2, 43, &kx, &M), -13);
  EXPECT_EQ(t.nHigh, -1);
  int32_t high[64], nHigh = 0;
  EXPECT_EQ(sbrCalcHiFreqTab(t.master, nMaster, -1, high, &nHigh), -13);
  SbrFreqTables wide{};
  ASSERT_EQ(sbrCalcMasterFreqBandTab(33, 50, 0, 0, wide.master, &wide.nMaster), 0);
  EXPECT_EQ(sbrCalcDerivedFreqTabs(&wide, 0, 2, 50, &kx, &M), -13);
  EXPECT_EQ(kx, 33);
  // More than five noise bands.
  int32_t low[64] = {8, 16, 32, 64}, noise[64], nNoise = 0;
  EXPECT_EQ(sbrCalcNoiseTab(low, 3, 3, 64, 8, noise, &nNoise), -13);
  EXPECT_EQ(nNoise, 9);
  EXPECT_EQ(sbrCalcNoiseTab(low, 3, 1, 65, 8, noise, &nNoise), -13);

  // Limiter bands 0: {low[0], low[nLow]}; outside 0..3 refused.
  int32_t lim[64], nLim = 0;
  const int32_t patches[2] = {10, 8};
  ASSERT_EQ(sbrCalcLimBandTab(0, t.low, t.nLow, 2, patches, lim, &nLim), 0);
  EXPECT_EQ(nLim, 1);
  EXPECT_EQ(lim[0], t.low[0]);
  EXPECT_EQ(lim[1], t.low[t.nLow]);
  EXPECT_EQ(sbrCalcLimBandTab(4, t.low, t.nLow, 2, patches, lim, &nLim), -13);
  EXPECT_EQ(sbrCalcLimBandTab(-1, t.low, t.nLow, 2, patches, lim, &nLim), -13);
}

TEST(SbrFreqTables, PowerVector) {
  int32_t out[70];
  for (int& v : out) v = 77;
  EXPECT_EQ(sbrGetPowerVector(0, 40, 20, out), -1);
  for (int v : out) EXPECT_EQ(v, 77);
  // Out-of-range ends: kStart, then zeros.
  const int ends[][2] = {{0, 20}, {65, 20}, {40, 0}, {40, 65}};
  for (const auto& e : ends) {
    for (int& v : out) v = 77;
    EXPECT_EQ(sbrGetPowerVector(4, e[0], e[1], out), 0);
    EXPECT_EQ(out[0], e[1]);
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(out[i], 0);
    EXPECT_EQ(out[5], 77);
  }
  // The geometric sequence: ends exact, the inside within rounding.
  ASSERT_EQ(sbrGetPowerVector(8, 64, 8, out), 0);
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(out[i], static_cast<int>(std::floor(8 * std::pow(8.0, i / 8.0) + 0.5))) << i;
  EXPECT_EQ(out[0], 8);
  EXPECT_EQ(out[8], 64);
  EXPECT_EQ(out[4], 23);  // 8 * 8^(1/2) = 22.6
}

// The rows of the table, in full.
TEST(SbrFreqTables, TuningRowsInFull) {
  struct Row {
    int row, k0, k2;
    V master, low, noise, num, start;
  };
  const Row rows[] = {
      {13, 11, 32, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 22, 24, 26, 29, 32}, {11, 13, 15, 17, 19, 22, 26, 32},
       {11, 15, 19, 32}, {9, 9, 3}, {1, 2, 7}},
      {45, 14, 27, {14, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 25, 27}, {14, 15, 17, 19, 21, 23, 27}, {14, 19, 27},
       {11}, {2}},
      {48, 16, 43, {16, 17, 18, 19, 20, 22, 24, 26, 28, 30, 32, 34, 37, 40, 43}, {16, 18, 20, 24, 28, 32, 37, 43},
       {16, 20, 28, 43}, {14, 13}, {2, 2}},
      {59, 22, 45, {22, 23, 25, 27, 29, 31, 33, 36, 39, 42, 45}, {22, 25, 29, 33, 39, 45}, {22, 25, 33, 45}, {20, 3},
       {2, 18}},
      {86, 16, 39, {16, 17, 18, 19, 20, 22, 24, 26, 28, 30, 32, 35, 39}, {16, 18, 20, 24, 28, 32, 39},
       {16, 20, 28, 39}, {6, 13, 4}, {10, 2, 11}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.row);
    const BuiltTables b = buildTables(headerOfRow(r.row));
    ASSERT_EQ(b.status, 0) << b.failed;
    EXPECT_EQ(b.k0, r.k0);
    EXPECT_EQ(b.k2, r.k2);
    EXPECT_EQ(b.master, r.master);
    EXPECT_EQ(b.low, r.low);
    EXPECT_EQ(b.noise, r.noise);
    EXPECT_EQ(b.patchNumSubbands, r.num);
    EXPECT_EQ(b.patchStartSubband, r.start);
  }
  // Row 45: one patch of 11 from 14 to 25; 25 and 26 copy nothing.
  const BuiltTables b45 = buildTables(headerOfRow(45));
  EXPECT_EQ(b45.sourceSubband[24], 12);
  EXPECT_EQ(b45.sourceSubband[25], -100);
  EXPECT_EQ(b45.sourceSubband[26], -100);
  // Row 59, limiter bands 2.
  const BuiltTables b59 = buildTables(headerOfRow(59));
  int32_t low[64], lim[64], nLim = 0;
  for (size_t i = 0; i < b59.low.size(); ++i) low[i] = b59.low[i];
  ASSERT_EQ(sbrCalcLimBandTab(2, low, static_cast<int32_t>(b59.low.size()) - 1, b59.numPatches,
                              b59.patchNumSubbands.data(), lim, &nLim),
            0);
  EXPECT_EQ(sbrtest::borders(lim, nLim), (V{22, 29, 42, 45}));
}

// Every tuning row at its own rate against the model.
TEST(SbrFreqTables, AllTuningRowsMatchTheModel) {
  const V widthZeroRows = {18, 24, 25, 30, 31, 45, 54, 74, 83};
  V seenWidthZero;
  for (int row = 0; row < sbrTuningRows; ++row) {
    SCOPED_TRACE(row);
    const SbrModelHeader h = headerOfRow(row);
    const BuiltTables b = buildTables(h);
    const nrxtest::aac::SbrModelTables m = nrxtest::aac::sbrModelTables(h);
    if (row == 23 || row == 69) {
      // Core 32000 Hz, start 12, stop 11: k0 21, k2 54, width 33 above 32.
      EXPECT_EQ(b.status, -13);
      EXPECT_STREQ(b.failed, "boundary");
      EXPECT_EQ(b.k0, 21);
      EXPECT_EQ(b.k2, 54);
      EXPECT_EQ(m.refused, SbrRefusal::kBoundary);
      continue;
    }
    if (row == 64 || row == 73 || row == 82) {
      EXPECT_EQ(b.status, -13);
      EXPECT_STREQ(b.failed, "patches");
      EXPECT_EQ(b.numPatches, row == 64 ? 7 : 6);
      EXPECT_EQ(m.refused, SbrRefusal::kPatches);
      EXPECT_EQ(static_cast<int>(m.patchNumSubbands.size()), b.numPatches);
      continue;
    }
    ASSERT_EQ(b.status, 0) << b.failed;
    ASSERT_EQ(m.refused, SbrRefusal::kNone);
    EXPECT_EQ(b.k0, m.k0);
    EXPECT_EQ(b.k2, m.k2);
    EXPECT_EQ(b.master, m.master);
    EXPECT_EQ(b.high, m.high);
    EXPECT_EQ(b.low, m.low);
    EXPECT_EQ(b.noise, m.noise);
    EXPECT_EQ(b.patchNumSubbands, m.patchNumSubbands);
    EXPECT_EQ(b.patchStartSubband, m.patchStartSubband);
    EXPECT_EQ(b.sourceSubband, m.sourceSubband);
    for (int q = 0; q < b.kx; ++q) EXPECT_EQ(b.sourceSubband[q], q);
    for (int q = b.kx + b.M; q < 64; ++q) EXPECT_EQ(b.sourceSubband[q], -100);
    int32_t low[64], lim[64], nLim = 0;
    for (size_t i = 0; i < b.low.size(); ++i) low[i] = b.low[i];
    for (int bands = 0; bands <= 3; ++bands) {
      ASSERT_EQ(sbrCalcLimBandTab(bands, low, static_cast<int32_t>(b.low.size()) - 1, b.numPatches,
                                  b.patchNumSubbands.data(), lim, &nLim),
                0);
      EXPECT_EQ(sbrtest::borders(lim, nLim), nrxtest::aac::sbrModelLimiter(bands, m.low, m.patchNumSubbands))
          << "limiter bands " << bands;
    }
    if (b.master.size() > 1 && b.master[1] == b.master[0]) {
      seenWidthZero.push_back(row);
      EXPECT_EQ(m.master[1], m.master[0]);  // the model has the same band of width 0
    }
  }
  EXPECT_EQ(seenWidthZero, widthZeroRows);
}

}  // namespace
