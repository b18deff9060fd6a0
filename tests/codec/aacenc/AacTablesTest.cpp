/*
 * Checks the encoder's constant tables against references worked out apart from them. Band offsets
 * are read from shared data files, window halves come from a filterbank model, and partition
 * tables and band maps are recomputed from their rules or matched to literal values. The tables
 * share one rate index, the order of kRates, so one r picks a band table, its partition tables and
 * its maps. The map test takes partition edges and band offsets from those tables as given, so a
 * wrong edge there can also fail the maps.
 */
#include "codec/aacenc/aac_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/aac/FilterbankModel.h"

namespace {

// The position in this list is the row index into the band, partition and band map tables. kLongP
// and kShortP follow the same order, so a rate cannot be moved here alone.
const int kRates[12] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
const int kLongP[12] = {71, 72, 67, 69, 70, 66, 66, 63, 60, 57, 56, 52};
const int kShortP[12] = {36, 37, 39, 42, 42, 44, 46, 46, 47, 48, 47, 40};
constexpr int k48000 = 3;

// The offsets column of a band offset file, one row per rate.
std::vector<std::vector<int>> readOffsets(const std::string& name) {
  std::ifstream in(std::string(QAST_SHARED_DATA_DIR) + "/aac/" + name);
  // EXPECT rather than ASSERT, because a gtest ASSERT needs a function that returns void. A
  // missing file therefore yields no rows, and the caller's check for 12 rows stops the test.
  EXPECT_TRUE(in.good()) << name;
  std::string line;
  std::getline(in, line);
  std::vector<std::vector<int>> rows;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // The offsets are the last field, separated by blanks. On a line without a comma rfind gives
    // npos, and npos + 1 wraps to 0, so the whole line is parsed.
    std::istringstream fields(line.substr(line.rfind(',') + 1));
    std::vector<int> v;
    int x;
    while (fields >> x) v.push_back(x);
    rows.push_back(v);
  }
  return rows;
}

TEST(SfbTables, MatchTheStandardOffsets) {
  const int longCounts[12] = {41, 41, 47, 49, 49, 51, 47, 47, 43, 43, 43, 40};
  const int shortCounts[12] = {12, 12, 12, 14, 14, 14, 15, 15, 15, 15, 15, 15};
  const auto longRows = readOffsets("swb_offsets_long.csv");
  const auto shortRows = readOffsets("swb_offsets_short.csv");
  ASSERT_EQ(longRows.size(), 12u);
  ASSERT_EQ(shortRows.size(), 12u);
  for (int r = 0; r < 12; ++r) {
    const SfbTableRecord& t = sfb_tables[r];
    EXPECT_EQ(t.sampleRate, kRates[r]);
    // This check and the next three must be fatal: the loops below index the table and the file
    // row up to and including the count, so a wrong count would read past the end. There is one
    // more offset than bands because the last one closes the final band.
    ASSERT_EQ(t.longCount, longCounts[r]);
    ASSERT_EQ(t.shortCount, shortCounts[r]);
    ASSERT_EQ(longRows[static_cast<size_t>(r)].size(), static_cast<size_t>(t.longCount + 1));
    ASSERT_EQ(shortRows[static_cast<size_t>(r)].size(), static_cast<size_t>(t.shortCount + 1));
    for (int b = 0; b <= t.longCount; ++b) ASSERT_EQ(t.longOffsets[b], longRows[static_cast<size_t>(r)][static_cast<size_t>(b)]);
    for (int b = 0; b <= t.shortCount; ++b) ASSERT_EQ(t.shortOffsets[b], shortRows[static_cast<size_t>(r)][static_cast<size_t>(b)]);
    EXPECT_EQ(t.longOffsets[t.longCount], 1024);
    EXPECT_EQ(t.shortOffsets[t.shortCount], 128);
  }
}

TEST(KbdTables, MatchTheDefinition) {
  struct Case {
    const float* half;
    int n;
    int alpha;
  } cases[] = {{KBD_long, 2048, 4}, {KBD_short, 256, 6}, {KBD_long_ssr, 512, 4}, {KBD_short_ssr, 64, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const nrxtest::aac::Samples w = nrxtest::aac::kbdWindow(c.n, c.alpha);
    for (int i = 0; i < c.n / 2; ++i) {
      const long double ref = w[static_cast<size_t>(i)];
      const float h = c.half[i];
      // Distance to the next float above h. Aiming at 2 makes the step go up even when h is 1, so
      // the tolerance does not vanish there.
      const float ulp = std::nextafter(h, 2.0f) - h;
      ASSERT_LE(std::fabs(h - ref), ulp) << i;
      if (i > 0) {
ASSERT_GE(h, c.half[i - 1]) << i;  // the last entries of the short halves round to 1
}
      // Overlapping halves add back to the signal when w[i]^2 + w[n/2 - 1 - i]^2 = 1. Float
      // rounding keeps the sum from being exact, hence the bound of 2^-22, about 2.4e-7.
      const double sum = static_cast<double>(h) * h + static_cast<double>(c.half[c.n / 2 - 1 - i]) * c.half[c.n / 2 - 1 - i];
      ASSERT_NEAR(sum, 1.0, std::ldexp(1.0, -22)) << i;
    }
  }
}

// The partition rule, evaluated independently.
double barkOf(double f) { return 13 * std::atan(0.00076 * f) + 3.5 * std::atan((f / 7500) * (f / 7500)); }

// Threshold in quiet for one line, as an energy. The curve in dB is lowered by 17 and then capped,
// at 4 below 1 kHz and at 20 from there on, because its k^-0.8 and k^4 terms grow steeply at the
// two ends. At 11.72 Hz the cap applies and a long line gets 2 * 1024 * 10^0.4 = 5144.3.
double quietLineEnergy(double f, int lines) {
  const double k = f / 1000;
  const double t = 3.64 * std::pow(k, -0.8) - 6.5 * std::exp(-0.6 * (k - 3.3) * (k - 3.3)) + 0.001 * std::pow(k, 4);
  const double a = std::min(t - 17, f < 1000 ? 4.0 : 20.0);
  return 2.0 * lines * std::pow(10.0, a / 10);
}

// Going through text gives the same float as a two-decimal literal, which is what makes the
// ASSERT_EQ on bval possible. std::round settles halves away from zero before printing.
float twoDecimals(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", std::round(x * 100) / 100);
  return std::strtof(buf, nullptr);
}

// Cuts the Bark distance between the first and last line centres into p equal steps; partition i
// starts at the first line whose Bark value reaches step i.
std::vector<int> ruleLow(int r, bool isLong) {
  const int lines = isLong ? 1024 : 128;
  const int p = isLong ? kLongP[r] : kShortP[r];
  const int minWidth = isLong ? 2 : 1;
  auto f = [&](int k) { return (k + 0.5) * kRates[r] / (2.0 * lines); };
  const double z0 = barkOf(f(0));
  const double span = barkOf(f(lines - 1)) - z0;
  std::vector<int> low = {0};
  for (int i = 1; i < p; ++i) {
    int k = 0;
    while (k < lines && barkOf(f(k)) < z0 + i * span / p) ++k;
    // A start that comes too close to the previous one is pushed up to the minimum width. The push
    // builds on the start already moved, so it can carry on through several partitions.
    low.push_back(std::max(k, low.back() + minWidth));
  }
  return low;
}

TEST(PartitionTables, FollowTheRule) {
  const std::vector<int> low48Long = {0,   2,   4,   6,   8,   10,  12,  14,  16,  18,  20,  22,  24,  26,  28,  30,
                                      32,  34,  36,  38,  41,  44,  47,  50,  53,  56,  59,  62,  66,  70,  74,  78,
                                      82,  87,  92,  97,  103, 109, 116, 123, 131, 139, 148, 158, 168, 179, 191, 204,
                                      218, 233, 249, 266, 284, 304, 325, 348, 372, 398, 426, 457, 491, 528, 568, 613,
                                      663, 719, 782, 854, 938};
  const std::vector<int> low48Short = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,  16,  17,  19,  21, 23,
                                       25, 27, 29, 31, 34, 37, 40, 43, 46, 50, 54, 58, 63, 68, 74, 80, 87, 95, 104, 114, 126};
  // Printed values: partition -> decimal.
  const std::vector<std::pair<int, float>> bvalLong = {{0, 0.24f}, {1, 0.71f}, {2, 1.18f}, {3, 1.65f}, {62, 23.67f},
                                                       {63, 24}, {64, 24}, {65, 24}, {66, 24}, {67, 24}, {68, 24}};
  const std::vector<std::pair<int, float>> qsthrLong = {{0, 10690.6f}, {1, 10690.6f}, {2, 3380.65f}, {3, 3380.65f},
                                                        {4, 1694.34f}, {66, 1.21619e7f}, {67, 1.41906e7f}, {68, 1.04713e7f}};
  const std::vector<std::pair<int, float>> bvalShort = {{0, 0}, {1, 1.88f}, {2, 3.70f}, {3, 5.39f}, {41, 24}};
  const std::vector<std::pair<int, float>> qsthrShort = {{0, 534.564f}, {1, 169.044f}, {2, 26.7917f}, {3, 16.9044f}, {41, 202768}};

  for (int r = 0; r < 12; ++r) {
    for (bool isLong : {true, false}) {
      SCOPED_TRACE(::testing::Message() << kRates[r] << (isLong ? " long" : " short"));
      const PsyPartitionTable& t = isLong ? psy_partition_tables_long[r] : psy_partition_tables_short[r];
      const int lines = isLong ? 1024 : 128;
      EXPECT_EQ(t.sampleRate, kRates[r]);
      ASSERT_EQ(t.P, isLong ? kLongP[r] : kShortP[r]);
      const std::vector<int> low = r == k48000 ? (isLong ? low48Long : low48Short) : ruleLow(r, isLong);
      bool reaches24 = false;
      for (int p = 0; p < t.P; ++p) {
        ASSERT_EQ(t.w_low[p], low[static_cast<size_t>(p)]) << p;
        // Partitions are inclusive ranges that join without gap or overlap, and the last one ends
        // on the final line.
        ASSERT_EQ(t.w_high[p], p + 1 < t.P ? t.w_low[p + 1] - 1 : lines - 1) << p;
        ASSERT_EQ(t.width[p], static_cast<float>(t.w_high[p] - t.w_low[p] + 1)) << p;
        ASSERT_GE(t.bval[p], 0.0f);
        ASSERT_LE(t.bval[p], 24.0f);
        if (p > 0) {
ASSERT_GE(t.bval[p], t.bval[p - 1]) << p;
}
        reaches24 = reaches24 || t.bval[p] == 24.0f;
        ASSERT_TRUE(std::isfinite(t.qsthr[p]) && t.qsthr[p] > 0) << p;

        // The rule's values, unless the printed ones replace them.
        const double centre = (t.w_low[p] + t.w_high[p] + 1) * static_cast<double>(kRates[r]) / (4.0 * lines);
        // The centre lies midway between the partition's outer edges. For partition 0 at 48000,
        // long, that is 23.44 Hz and the rule gives 0.23, while the literal list has 0.24, so the
        // replacement below decides the result.
        float bval = twoDecimals(std::min(24.0, barkOf(centre)));
        double qsthr = 0;
        for (int k = t.w_low[p]; k <= t.w_high[p]; ++k) qsthr += quietLineEnergy((k + 0.5) * kRates[r] / (2.0 * lines), lines);
        bool printedQsthr = false;
        if (r == k48000) {
          for (const auto& v : isLong ? bvalLong : bvalShort) {
            if (v.first == p) bval = v.second;
          }
          for (const auto& v : isLong ? qsthrLong : qsthrShort) {
            if (v.first == p) {
              ASSERT_EQ(t.qsthr[p], v.second) << p;
              printedQsthr = true;
            }
          }
        }
        ASSERT_EQ(t.bval[p], bval) << p;
        if (!printedQsthr) {
ASSERT_NEAR(t.qsthr[p], qsthr, 1e-6 * qsthr) << p;
}
      }
      // 24 only where the band extends far enough.
      if (reaches24) {
        // At 24000 Hz the spectrum ends at 12000 Hz, where barkOf gives about 23.2, so 24 is out
        // of reach there and at lower rates. For 32000 either outcome passes: 24 is permitted here
        // and not demanded below.
        EXPECT_GE(kRates[r], 32000);
      }
      if (kRates[r] >= 44100) {
        EXPECT_TRUE(reaches24);
      }
    }
  }
  // Rows 6, 8 and 11 are 24000, 16000 and 8000 Hz. These literals do not pass through barkOf, so
  // they would also show an error shared by the table and the formula.
  const struct {
    int r;
    float last;
  } tops[] = {{6, 22.95f}, {8, 20.92f}, {11, 17.47f}};
  for (const auto& top : tops) {
    const PsyPartitionTable& t = psy_partition_tables_long[top.r];
    EXPECT_NEAR(t.bval[t.P - 1], top.last, 0.5) << kRates[top.r];
  }
}

TEST(PartitionBandMaps, FollowTheRule) {
  for (int r = 0; r < 12; ++r) {
    for (bool isLong : {true, false}) {
      SCOPED_TRACE(::testing::Message() << kRates[r] << (isLong ? " long" : " short"));
      const PsyPartitionTable& t = isLong ? psy_partition_tables_long[r] : psy_partition_tables_short[r];
      const PsyBandMapRecord* map = isLong ? aacenc_p2sb_l[r] : aacenc_p2sb_s[r];
      const int count = isLong ? sfb_tables[r].longCount : sfb_tables[r].shortCount;
      const int32_t* offsets = isLong ? sfb_tables[r].longOffsets : sfb_tables[r].shortOffsets;
      // The scan ends because the last w_high is the final line of the spectrum, and no band
      // reaches beyond that line.
      auto partitionOf = [&](int line) {
        int q = 0;
        while (t.w_high[q] < line) ++q;
        return q;
      };
      // Share of partition q that lies inside the band, rounded to three decimals. With 2 of 3
      // lines inside, (2000 * 2 + 3) / 6 = 667, which is printed as 0.667 and parsed back to the
      // float of that literal.
      auto weight = [&](int q, int lo, int hi) {
        const int inside = std::min(hi, t.w_high[q]) - std::max(lo, t.w_low[q]) + 1;
        const double exact = static_cast<double>(inside) / (t.w_high[q] - t.w_low[q] + 1);
        char buf[32];
        // Half away from zero at the third decimal, in exact integers.
        const long long thousandths = (2000LL * inside + (t.w_high[q] - t.w_low[q] + 1)) / (2LL * (t.w_high[q] - t.w_low[q] + 1));
        std::snprintf(buf, sizeof buf, "%lld.%03lld", thousandths / 1000, thousandths % 1000);
        EXPECT_NEAR(std::strtod(buf, nullptr), exact, 0.0005 + 1e-12);
        return std::strtof(buf, nullptr);
      };
      for (int b = 0; b < count; ++b) {
        const int lo = offsets[b];
        const int hi = offsets[b + 1] - 1;
        const int first = partitionOf(lo);
        const int last = partitionOf(hi);
        ASSERT_EQ(map[b].first, first) << b;
        ASSERT_EQ(map[b].last, last) << b;
        ASSERT_EQ(map[b].firstWeight, weight(first, lo, hi)) << b;
        // When one partition holds the whole band, firstWeight already covers it; a second weight
        // would count the same partition twice.
        ASSERT_EQ(map[b].lastWeight, first == last ? 0.0f : weight(last, lo, hi)) << b;
      }
    }
  }
  const PsyBandMapRecord& band9 = aacenc_p2sb_l[k48000][9];
  EXPECT_EQ(band9.first, 18);
  EXPECT_EQ(band9.last, 19);
  EXPECT_EQ(band9.firstWeight, 1.0f);
  EXPECT_EQ(band9.lastWeight, 0.667f);
  const PsyBandMapRecord* top96 = aacenc_p2sb_l[0];
  for (int b = 35; b < sfb_tables[0].longCount; ++b) {
    EXPECT_EQ(top96[b].first, top96[b].last) << b;
    EXPECT_EQ(top96[b].lastWeight, 0.0f) << b;
  }
}

}  // namespace
