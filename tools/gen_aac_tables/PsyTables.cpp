// The psychoacoustic partition tables and their maps onto the scale-factor
// bands, for every rate, long (1024 lines) and short (128 lines) windows.
//
// The model fixes the partition counts, that the partitions tile the lines,
// that Bark values never fall and stay within 0..24, and that thresholds in
// quiet are energies of the encoder's spectra; it prints the 48 kHz
// boundaries and a few values. Everything else follows one rule, evaluated
// here in double precision, with L lines, line frequencies
// f_k = (k + 0.5) fs / (2L) and the Bark scale
// z(f) = 13 atan(0.00076 f) + 3.5 atan((f / 7500)^2):
// - boundaries: at 48 kHz the printed lists; elsewhere partition i starts at
//   the first line k with z(f_k) >= z(f_0) + i (z(f_{L-1}) - z(f_0)) / P,
//   raised to at least two lines (long) or one line (short) after the
//   previous start;
// - bval = min(24, z(f_c)) at the partition's centre, to two decimals;
// - qsthr = the sum over the partition's lines of the energy the threshold
//   in quiet allows a line of the encoder's spectra;
// - every value the model prints replaces the computed one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/gen_aac_tables/Generators.h"

namespace genaac {

namespace {

// Partition counts by rate index.
const int kLongPartitions[kRateCount] = {71, 72, 67, 69, 70, 66, 66, 63, 60, 57, 56, 52};
const int kShortPartitions[kRateCount] = {36, 37, 39, 42, 42, 44, 46, 46, 47, 48, 47, 40};

// The records' arrays hold at most this many partitions.
constexpr int kMaxLongPartitions = 72;
constexpr int kMaxShortPartitions = 48;

constexpr int kRate48000 = 3;

// The 48 kHz boundaries as the model prints them (first line of each
// partition); the last partition ends at the last line.
const std::vector<int32_t> k48000LongLow = {
    0,   2,   4,   6,   8,   10,  12,  14,  16,  18,  20,  22,  24,  26,  28,  30,  32,  34,
    36,  38,  41,  44,  47,  50,  53,  56,  59,  62,  66,  70,  74,  78,  82,  87,  92,  97,
    103, 109, 116, 123, 131, 139, 148, 158, 168, 179, 191, 204, 218, 233, 249, 266, 284, 304,
    325, 348, 372, 398, 426, 457, 491, 528, 568, 613, 663, 719, 782, 854, 938};
const std::vector<int32_t> k48000ShortLow = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
                                             14, 15, 16, 17, 19, 21, 23, 25, 27, 29, 31, 34, 37, 40,
                                             43, 46, 50, 54, 58, 63, 68, 74, 80, 87, 95, 104, 114, 126};

// Values the model prints for 48 kHz, kept as printed: partition and decimal.
struct Printed {
  int partition;
  const char* value;
};
const std::vector<Printed> k48000LongBval = {{0, "0.24"},  {1, "0.71"}, {2, "1.18"}, {3, "1.65"}, {62, "23.67"},
                                             {63, "24"},   {64, "24"},  {65, "24"},  {66, "24"},  {67, "24"},
                                             {68, "24"}};
const std::vector<Printed> k48000LongQsthr = {{0, "10690.6"},   {1, "10690.6"},   {2, "3380.65"},  {3, "3380.65"},
                                              {4, "1694.34"},   {66, "1.21619e7"}, {67, "1.41906e7"},
                                              {68, "1.04713e7"}};
const std::vector<Printed> k48000ShortBval = {{0, "0"}, {1, "1.88"}, {2, "3.70"}, {3, "5.39"}, {41, "24"}};
const std::vector<Printed> k48000ShortQsthr = {
    {0, "534.564"}, {1, "169.044"}, {2, "26.7917"}, {3, "16.9044"}, {41, "202768"}};

// The top of the Bark scale: a partition whose centre lies above about
// 15.5 kHz keeps 24.
constexpr double kMaxBark = 24.0;

double bark(double f) { return 13.0 * std::atan(0.00076 * f) + 3.5 * std::atan((f / 7500.0) * (f / 7500.0)); }

// The threshold in quiet in dB of a tone at f Hz.
double thresholdInQuiet(double f) {
  const double k = f / 1000.0;
  return 3.64 * std::pow(k, -0.8) - 6.5 * std::exp(-0.6 * (k - 3.3) * (k - 3.3)) + 0.001 * std::pow(k, 4.0);
}

// The energy one line of the encoder's spectra may carry unheard. White
// noise of one 16-bit step rms gives lines of mean energy 2L (the forward
// MDCT scaling with a power-complementary window), so 0 dB is one input
// step. The threshold in quiet is taken 17 dB lower and capped at 4 dB below
// 1 kHz and 20 dB from 1 kHz up: that keeps the curve within a factor of
// about 4 of every value the model prints.
double lineQuietEnergy(double f, int lines) {
  constexpr double kOffsetDb = 17.0;
  constexpr double kLowCapDb = 4.0;
  constexpr double kHighCapDb = 20.0;
  constexpr double kCapSplitHz = 1000.0;
  const double cap = f < kCapSplitHz ? kLowCapDb : kHighCapDb;
  const double a = std::min(thresholdInQuiet(f) - kOffsetDb, cap);
  return 2.0 * lines * std::pow(10.0, a / 10.0);
}

struct Partitions {
  std::string name;  // "<rate>_long" or "<rate>_short"
  int32_t sampleRate = 0;
  std::vector<int32_t> low;
  std::vector<int32_t> high;
  std::vector<float> width;
  std::vector<float> bval;
  std::vector<float> qsthr;
};

// The float of x rounded to two decimals (half away from zero).
float twoDecimals(double x) {
  const long long hundredths = std::llround(x * 100.0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%02lld", hundredths / 100, hundredths % 100);
  return floatOfDecimal(buf);
}

void replace(std::vector<float>& column, const std::vector<Printed>& printed) {
  for (const Printed& p : printed) column.at(static_cast<size_t>(p.partition)) = floatOfDecimal(p.value);
}

Partitions makePartitions(int rateIndex, bool longWindow) {
  const int lines = longWindow ? 1024 : 128;
  const int count = longWindow ? kLongPartitions[rateIndex] : kShortPartitions[rateIndex];
  const int minWidth = longWindow ? 2 : 1;
  const double fs = kSampleRates[rateIndex];
  Partitions t;
  t.sampleRate = kSampleRates[rateIndex];
  t.name = std::to_string(t.sampleRate) + (longWindow ? "_long" : "_short");
  std::vector<double> f(static_cast<size_t>(lines));
  for (int k = 0; k < lines; ++k) f[static_cast<size_t>(k)] = (k + 0.5) * fs / (2.0 * lines);

  if (rateIndex == kRate48000) {
    t.low = longWindow ? k48000LongLow : k48000ShortLow;
  } else {
    const double z0 = bark(f.front());
    const double span = bark(f.back()) - z0;
    t.low.push_back(0);
    for (int i = 1; i < count; ++i) {
      const double start = z0 + i * span / count;
      int k = 0;
      while (k < lines && bark(f[static_cast<size_t>(k)]) < start) ++k;
      t.low.push_back(std::max(k, t.low.back() + minWidth));
    }
  }
  if (static_cast<int>(t.low.size()) != count || t.low.front() != 0 || t.low.back() > lines - minWidth) {
    throw std::runtime_error("partition row " + t.name + " does not hold " + std::to_string(count) +
                             " partitions of at least " + std::to_string(minWidth) + " lines");
  }
  for (int i = 0; i < count; ++i) {
    const int32_t hi = i + 1 < count ? t.low[static_cast<size_t>(i + 1)] - 1 : lines - 1;
    if (hi - t.low[static_cast<size_t>(i)] + 1 < minWidth) {
      throw std::runtime_error("partition row " + t.name + ": partition " + std::to_string(i) + " is too narrow");
    }
    t.high.push_back(hi);
  }

  for (int i = 0; i < count; ++i) {
    const int32_t lo = t.low[static_cast<size_t>(i)];
    const int32_t hi = t.high[static_cast<size_t>(i)];
    t.width.push_back(static_cast<float>(hi - lo + 1));
    const double centre = (lo + hi + 1) * fs / (4.0 * lines);
    t.bval.push_back(twoDecimals(std::min(kMaxBark, bark(centre))));
    double q = 0;
    for (int32_t k = lo; k <= hi; ++k) q += lineQuietEnergy(f[static_cast<size_t>(k)], lines);
    t.qsthr.push_back(static_cast<float>(q));
  }

  if (rateIndex == kRate48000) {
    replace(t.bval, longWindow ? k48000LongBval : k48000ShortBval);
    replace(t.qsthr, longWindow ? k48000LongQsthr : k48000ShortQsthr);
  }
  return t;
}

// The fraction of partition q's lines that lie in lines lo..hi, rounded to
// three decimals (half away from zero).
float weight(const Partitions& t, int q, int32_t lo, int32_t hi) {
  const int32_t pLow = t.low[static_cast<size_t>(q)];
  const int32_t pHigh = t.high[static_cast<size_t>(q)];
  const long long inside = std::min(hi, pHigh) - std::max(lo, pLow) + 1;
  const long long width = pHigh - pLow + 1;
  const long long thousandths = (2000 * inside + width) / (2 * width);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld.%03lld", thousandths / 1000, thousandths % 1000);
  return floatOfDecimal(buf);
}

int partitionOf(const Partitions& t, int32_t line) {
  for (size_t q = 0; q < t.low.size(); ++q) {
    if (line >= t.low[q] && line <= t.high[q]) return static_cast<int>(q);
  }
  throw std::runtime_error("line " + std::to_string(line) + " lies in no partition of " + t.name);
}

std::vector<std::string> bandMap(const Partitions& t, const BandOffsets& bands) {
  std::vector<std::string> records;
  for (int b = 0; b < bands.count(); ++b) {
    const int32_t lo = bands.offsets[static_cast<size_t>(b)];
    const int32_t hi = bands.offsets[static_cast<size_t>(b + 1)] - 1;
    const int first = partitionOf(t, lo);
    const int last = partitionOf(t, hi);
    const float firstWeight = weight(t, first, lo, hi);
    const float lastWeight = first == last ? 0.0f : weight(t, last, lo, hi);
    records.push_back("{" + std::to_string(first) + ", " + std::to_string(last) + ", " + floatLiteral(firstWeight) +
                      ", " + floatLiteral(lastWeight) + "}");
  }
  return records;
}

void writeColumns(SourceFile& f, const Partitions& t) {
  const std::string n = "[" + std::to_string(t.low.size()) + "]";
  f.intArray("extern \"C\" const int32_t psy_table_w_low_" + t.name + n, t.low);
  f.intArray("extern \"C\" const int32_t psy_table_w_high_" + t.name + n, t.high);
  f.floatArray("extern \"C\" const float psy_table_width_" + t.name + n, t.width);
  f.floatArray("extern \"C\" const float psy_table_bval_" + t.name + n, t.bval);
  f.floatArray("extern \"C\" const float psy_table_qsthr_" + t.name + n, t.qsthr);
}

std::string rowOf(const Partitions& t) {
  return "{" + std::to_string(t.sampleRate) + ", " + std::to_string(t.low.size()) + ", psy_table_w_low_" + t.name +
         ", psy_table_w_high_" + t.name + ", psy_table_width_" + t.name + ", psy_table_bval_" + t.name +
         ", psy_table_qsthr_" + t.name + "}";
}

}  // namespace

std::vector<SourceFile> psyTables(const StandardData& data) {
  SourceFile partitions("psy_partition_tables.cpp",
                        "the partition rule of tools/gen_aac_tables/PsyTables.cpp (no data file)");
  SourceFile maps("psy_band_maps.cpp",
                  "the partition tables and aac/swb_offsets_long.csv and aac/swb_offsets_short.csv");
  std::vector<std::string> longRows;
  std::vector<std::string> shortRows;
  std::vector<std::string> longMaps;
  std::vector<std::string> shortMaps;
  for (int r = 0; r < kRateCount; ++r) {
    for (const bool isLong : {true, false}) {
      const Partitions t = makePartitions(r, isLong);
      if (static_cast<int>(t.low.size()) > (isLong ? kMaxLongPartitions : kMaxShortPartitions)) {
        throw std::runtime_error("partition row " + t.name + " has more partitions than the model holds");
      }
      writeColumns(partitions, t);
      (isLong ? longRows : shortRows).push_back(rowOf(t));

      const BandOffsets& bands = (isLong ? data.longBands : data.shortBands)[static_cast<size_t>(r)];
      const std::string map = std::string(isLong ? "kLongMap" : "kShortMap") + std::to_string(t.sampleRate);
      maps.array("static const PsyBandMapRecord " + map + "[" + std::to_string(bands.count()) + "]",
                 bandMap(t, bands));
      (isLong ? longMaps : shortMaps).push_back(map);
    }
  }
  partitions.line();
  partitions.array("extern \"C\" const PsyPartitionTable psy_partition_tables_long[12]", longRows);
  partitions.array("extern \"C\" const PsyPartitionTable psy_partition_tables_short[12]", shortRows);
  maps.line();
  maps.array("extern \"C\" const PsyBandMapRecord* const aacenc_p2sb_l[12]", longMaps);
  maps.array("extern \"C\" const PsyBandMapRecord* const aacenc_p2sb_s[12]", shortMaps);
  return {partitions, maps};
}

}  // namespace genaac
