#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "codec/aacenc/huffman.h"
#include "codec/aacenc/huffman_keys.h"
#include "tests/support/aac/AacTables.h"
#include "tests/support/aac/CodebookModel.h"
#include "tests/support/audio/RefBits.h"

namespace {

using aactest::bandBits;

const aactest::AacTables& tables() {
  static const aactest::AacTables t(QAST_SHARED_DATA_DIR);
  return t;
}

// A channel record over test-made band offsets.
struct Channel {
  IcsRecord ics{};
  std::vector<int32_t> offsets;
  std::vector<int16_t> mag;

  Channel(int sequence, int groups, int maxSfb, const std::vector<int32_t>& offs) : offsets(offs) {
    ics.objectType = 2;
    ics.windowSequence = sequence;
    ics.numWindowGroups = groups;
    ics.maxSfb = maxSfb;
    ics.bandOffsets = offsets.data();
    ics.vlcContexts = aactest::builtContexts().table();
  }
  void magnitudes() {
    mag.assign(1024, 0);
    for (int i = 0; i < 1024; ++i) mag[static_cast<size_t>(i)] = static_cast<int16_t>(std::abs(ics.quantSpectrum[i]));
  }
  int search() {
    magnitudes();
    return best_codebooks_search(&ics, mag.data(), ics.quantSpectrum, nullptr, nullptr);
  }
};

// Grouped offsets: per group, the rate's short bands times the group's
// windows (or the long bands).
std::vector<int32_t> groupedOffsets(const std::vector<int>& bands, const std::vector<int>& groupLengths, int maxSfb) {
  std::vector<int32_t> out;
  int at = 0;
  for (int len : groupLengths) {
    for (int b = 0; b < maxSfb; ++b) {
      out.push_back(at);
      at += (bands[static_cast<size_t>(b) + 1] - bands[static_cast<size_t>(b)]) * len;
    }
  }
  out.push_back(at);
  return out;
}

int16_t randomValue(std::mt19937& rng, int magnitudeClass) {
  static const int kHigh[8] = {0, 1, 2, 4, 7, 12, 15, 8191};
  static const int kLow[8] = {0, 1, 2, 3, 5, 8, 13, 16};
  const int hi = kHigh[magnitudeClass];
  std::uniform_int_distribution<int> any(0, hi);
  int m = any(rng);
  if (rng() % 4 == 0) m = kLow[magnitudeClass] + static_cast<int>(rng() % static_cast<unsigned>(hi - kLow[magnitudeClass] + 1));
  return static_cast<int16_t>(rng() % 2 ? -m : m);
}

TEST(HuffmanContexts, SizeIsTheSumOfTheTablesAndEveryContextCodesTheFile) {
  int want = 0;
  for (int i = 0; i < 12; ++i) {
    int s = 0;
    ASSERT_EQ(nrxsVLCEncodeGetSize_32s(vlcEncBooks[i], vlcEncTableSizes[i], &s), 0);
    want += s;
  }
  int size = -1;
  EXPECT_EQ(BuildHuffmanTables(nullptr, &size), 0);
  EXPECT_EQ(size, want);
  nrxsVLCEncodeContext_32s* none[12] = {};
  EXPECT_EQ(BuildHuffmanTables(none, &size), 3);

  const aactest::BuiltContexts& built = aactest::builtContexts();
  ASSERT_TRUE(built.ok());
  std::mt19937 rng(7);
  for (int book = 1; book <= 11; ++book) {
    SCOPED_TRACE(book);
    const int lim = aactest::bookLimit(book);
    const int dim = book <= 4 ? 4 : 2;
    const int s = vlcEncShifts[book];
    const int o = vlcEncOffsets[book];
    std::vector<int16_t> keys;
    nrxtest::RefBitWriter ref;
    for (int k = 0; k < 40; ++k) {
      int x[4];
      int key = 0;
      for (int i = 0; i < dim; ++i) {
        x[i] = static_cast<int>(rng() % static_cast<unsigned>(2 * lim + 1)) - lim;
        key = i == 0 ? x[0] : key * (1 << s) + x[i] + o;
      }
      keys.push_back(static_cast<int16_t>(key));
      const nrxtest::Code c = tables().spectrum(book).signedCode(x);
      ref.put(c.code, c.length);
    }
    std::vector<uint8_t> out(1024, 0);
    uint8_t* p = out.data();
    int offset = 0;
    ASSERT_EQ(nrxsVLCEncodeBlock_16s1u(keys.data(), static_cast<int>(keys.size()), &p, &offset, built.table()[book]), 0);
    const size_t bits = static_cast<size_t>(p - out.data()) * 8 + static_cast<size_t>(offset);
    ASSERT_EQ(bits, ref.pos());
    for (size_t i = 0; i < bits; ++i) ASSERT_EQ(nrxtest::bitAt(out.data(), i), nrxtest::bitAt(ref.bytes().data(), i));
    int counted = 0;
    ASSERT_EQ(nrxsVLCCountBits_16s32s(keys.data(), static_cast<int>(keys.size()), &counted, built.table()[book]), 0);
    EXPECT_EQ(static_cast<size_t>(counted), bits);
  }
}

// The packed keys of every spectrum book, four at a time and one by one,
// are the header's formula truncated to 16 bits, for values in the book's
// range and for any 16-bit values.
TEST(HuffmanKeys, PackedKeysFollowTheFormulaForEveryBookAndCount) {
  std::mt19937 rng(5);
  for (int book = 1; book <= 10; ++book) {
    const int kind = vlcEncTypes[book];
    const int s = vlcEncShifts[book];
    const int o = vlcEncOffsets[book];
    const int dim = kind == AACENC_VLC_QUAD ? 4 : 2;
    for (const int limit : {o / 2 == 0 ? 1 : o / 2, 8191, 32767}) {
      std::uniform_int_distribution<int> value(-limit, limit);
      for (int tuples = 0; tuples <= 13; ++tuples) {
        std::vector<int16_t> x(static_cast<size_t>(tuples * dim) + 1, 0);
        for (int16_t& v : x) v = static_cast<int16_t>(value(rng));
        std::vector<int16_t> keys(static_cast<size_t>(tuples) + 1, 0x5A5A);
        ASSERT_EQ(aacenc_keys::packKeys(x.data(), tuples, kind, s, o, keys.data()), tuples);
        for (int t = 0; t < tuples; ++t) {
          const int16_t* v = x.data() + t * dim;
          const long want = dim == 4
                                ? v[0] * (1L << (3 * s)) + (v[1] + o) * (1L << (2 * s)) + (v[2] + o) * (1L << s) + (v[3] + o)
                                : v[0] * (1L << s) + (v[1] + o);
          ASSERT_EQ(keys[static_cast<size_t>(t)], static_cast<int16_t>(want & 0xFFFF))
              << "book " << book << " limit " << limit << " tuples " << tuples << " key " << t;
        }
        EXPECT_EQ(keys[static_cast<size_t>(tuples)], 0x5A5A) << "written past the last key";
      }
    }
  }
}

// Every magnitude class in bands of every width of the long and short
// tables: the costs are the files' code lengths, sign bits and escapes.
TEST(HuffmanBitCount, EqualsTheFilesForEveryMagnitudeClassAndBandWidth) {
  std::mt19937 rng(11);
  std::vector<int> widths;
  for (const auto& rows : {tables().longOffsets(), tables().shortOffsets()}) {
    for (const auto& row : rows) {
      for (size_t b = 0; b + 1 < row.size(); ++b) widths.push_back(row[b + 1] - row[b]);
    }
  }
  std::sort(widths.begin(), widths.end());
  widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
  for (int width : widths) {
    for (int cls = 0; cls < 8; ++cls) {
      Channel ch(AACENC_ONLY_LONG, 1, 1, {0, width});
      for (int i = 0; i < width; ++i) ch.ics.quantSpectrum[i] = randomValue(rng, cls);
      ch.magnitudes();
      int costs[12];
      bit_count(&ch.ics, ch.mag.data(), ch.ics.quantSpectrum, ch.offsets.data(), costs);
      int m = 0;
      for (int i = 0; i < width; ++i) m = std::max(m, static_cast<int>(ch.mag[static_cast<size_t>(i)]));
      static const int kEligibleFrom[14] = {0, 1, 3, 5, 5, 7, 7, 7, 9, 9, 9, 9, 9, 11};
      const int from = kEligibleFrom[std::min(m, 13)];
      for (int book = 0; book < 12; ++book) {
        SCOPED_TRACE(testing::Message() << "width " << width << " class " << cls << " book " << book);
        const int want = bandBits(tables(), book, ch.ics.quantSpectrum, width);
        const bool eligible = book == 0 ? m == 0 : book >= from && !(m > 4 && (book == 5 || book == 6));
        if (eligible) {
          EXPECT_EQ(costs[book], want);
        } else {
          EXPECT_EQ(costs[book], AACENC_CODEBOOK_INELIGIBLE);
        }
      }
    }
  }
}

// The exact optimum over all codebook assignments of a group without
// escape-length sections.
int exactOptimum(const std::vector<std::vector<int>>& cost, int header) {
  std::vector<int> dp(12);
  const int kBig = 1 << 28;
  for (int c = 0; c < 12; ++c) dp[static_cast<size_t>(c)] = cost[0][static_cast<size_t>(c)] < 0 ? kBig : cost[0][static_cast<size_t>(c)] + header;
  for (size_t b = 1; b < cost.size(); ++b) {
    const int best = *std::min_element(dp.begin(), dp.end());
    std::vector<int> next(12);
    for (int c = 0; c < 12; ++c) {
      const int k = cost[b][static_cast<size_t>(c)];
      next[static_cast<size_t>(c)] = k < 0 ? kBig : k + std::min(dp[static_cast<size_t>(c)], best + header);
    }
    dp = next;
  }
  return *std::min_element(dp.begin(), dp.end());
}

// What the stored codebooks cost, sections and all.
int costOfBooks(const Channel& ch, int lenBits) {
  int total = 0;
  const int escape = (1 << lenBits) - 1;
  for (int g = 0; g < ch.ics.numWindowGroups; ++g) {
    int b = 0;
    while (b < ch.ics.maxSfb) {
      const int book = ch.ics.bandCodebook[g * ch.ics.maxSfb + b];
      int e = b;
      while (e < ch.ics.maxSfb && ch.ics.bandCodebook[g * ch.ics.maxSfb + e] == book) ++e;
      total += 4 + lenBits * (1 + (e - b) / escape);
      for (int k = b; k < e; ++k) {
        const int i = g * ch.ics.maxSfb + k;
        const int bits = bandBits(tables(), book, ch.ics.quantSpectrum + ch.offsets[static_cast<size_t>(i)],
                                  ch.offsets[static_cast<size_t>(i) + 1] - ch.offsets[static_cast<size_t>(i)]);
        if (bits < 0) return -1;
        total += bits;
      }
      b = e;
    }
  }
  return total;
}

TEST(HuffmanSearch, MatchesTheExactOptimumWithoutEscapeLengths) {
  std::mt19937 rng(23);
  const std::vector<int>& longBands = tables().longOffsets()[3];
  const std::vector<int>& shortBands = tables().shortOffsets()[3];
  for (int trial = 0; trial < 300; ++trial) {
    const bool isShort = trial % 2 == 1;
    const int groups = isShort ? 1 + static_cast<int>(rng() % 8) : 1;
    const int maxSfb = isShort ? 1 + static_cast<int>(rng() % 6) : 1 + static_cast<int>(rng() % 30);
    std::vector<int> lengths(static_cast<size_t>(groups), 1);
    for (int w = groups; w < 8; ++w) lengths[rng() % static_cast<unsigned>(groups)] += isShort ? 1 : 0;
    Channel ch(isShort ? AACENC_EIGHT_SHORT : AACENC_ONLY_LONG, groups, maxSfb,
               groupedOffsets(isShort ? shortBands : longBands, lengths, maxSfb));
    for (size_t i = 0; i + 1 < ch.offsets.size(); ++i) {
      const int cls = static_cast<int>(rng() % 8);
      for (int k = ch.offsets[i]; k < ch.offsets[i + 1]; ++k) ch.ics.quantSpectrum[k] = randomValue(rng, cls);
    }
    const int lenBits = isShort ? 3 : 5;
    const int got = ch.search();
    int want = 0;
    for (int g = 0; g < groups; ++g) {
      std::vector<std::vector<int>> cost;
      for (int b = 0; b < maxSfb; ++b) {
        const size_t i = static_cast<size_t>(g * maxSfb + b);
        std::vector<int> row;
        for (int book = 0; book < 12; ++book) {
          row.push_back(bandBits(tables(), book, ch.ics.quantSpectrum + ch.offsets[i], ch.offsets[i + 1] - ch.offsets[i]));
        }
        cost.push_back(row);
      }
      want += exactOptimum(cost, 4 + lenBits);
    }
    ASSERT_EQ(got, want) << "trial " << trial;
    ASSERT_EQ(costOfBooks(ch, lenBits), want) << "trial " << trial;
  }
}

TEST(HuffmanSearch, PartCases) {
  const std::vector<int>& longBands = tables().longOffsets()[3];
  {
    // A magnitude of 13 or more takes codebook 11.
    Channel ch(AACENC_ONLY_LONG, 1, 3, groupedOffsets(longBands, {1}, 3));
    ch.ics.quantSpectrum[4] = 13;
    ch.search();
    EXPECT_EQ(ch.ics.bandCodebook[1], 11);
  }
  {
    // All zero, 49 long bands: 9 + 5 bits.
    Channel ch(AACENC_ONLY_LONG, 1, 49, groupedOffsets(longBands, {1}, 49));
    EXPECT_EQ(ch.search(), 14);
    for (int b = 0; b < 49; ++b) EXPECT_EQ(ch.ics.bandCodebook[b], 0);
  }
  for (const auto& [bands, sequence, want] :
       std::vector<std::tuple<int, int, int>>{{31, AACENC_ONLY_LONG, 9 + 5}, {30, AACENC_ONLY_LONG, 9},
                                              {7, AACENC_EIGHT_SHORT, 7 + 3}, {6, AACENC_EIGHT_SHORT, 7}}) {
    // One section of codebook 1 whose length reaches the escape value or not.
    const std::vector<int>& table = sequence == AACENC_EIGHT_SHORT ? tables().shortOffsets()[3] : longBands;
    Channel ch(sequence, 1, bands, groupedOffsets(table, {1}, bands));
    int spectral = 0;
    for (int b = 0; b < bands; ++b) {
      for (int k = ch.offsets[static_cast<size_t>(b)]; k < ch.offsets[static_cast<size_t>(b) + 1]; ++k) ch.ics.quantSpectrum[k] = 1;
      spectral += bandBits(tables(), 1, ch.ics.quantSpectrum + ch.offsets[static_cast<size_t>(b)],
                           ch.offsets[static_cast<size_t>(b) + 1] - ch.offsets[static_cast<size_t>(b)]);
    }
    // Every band all ones: book 1 or 2 codes them; whichever the search takes,
    // the header share is what the length needs.
    const int got = ch.search();
    int chosen = 0;
    for (int b = 0; b < bands; ++b) chosen += ch.ics.bandCodebook[b] == ch.ics.bandCodebook[0];
    ASSERT_EQ(chosen, bands) << bands;
    spectral = 0;
    for (int b = 0; b < bands; ++b) {
      spectral += bandBits(tables(), ch.ics.bandCodebook[0], ch.ics.quantSpectrum + ch.offsets[static_cast<size_t>(b)],
                           ch.offsets[static_cast<size_t>(b) + 1] - ch.offsets[static_cast<size_t>(b)]);
    }
    EXPECT_EQ(got - spectral, want) << bands;
  }
}

// The LTP comparison against an alternative spectrum.
TEST(HuffmanSearch, LtpComparison) {
  const std::vector<int>& longBands = tables().longOffsets()[3];
  const int maxSfb = 20;
  const int charge = 15 + maxSfb;
  struct Case {
    const char* name;
    int altValue;   // the alternative's value in the chosen bands
    int bandsAlt;   // bands where the alternative differs
    bool stands;
  };
  // Plain: every line 2 (book 3 or more); alternative: zeros in some bands.
  for (const Case& c : {Case{"no band prefers it", 3, 20, false}, Case{"much cheaper", 0, 20, true},
                        Case{"slightly cheaper", 0, 1, false}, Case{"equal", 2, 20, false}}) {
    SCOPED_TRACE(c.name);
    Channel ch(AACENC_ONLY_LONG, 1, maxSfb, groupedOffsets(longBands, {1}, maxSfb));
    ch.ics.objectType = 4;
    std::vector<int16_t> alt(1024, 0);
    for (int k = 0; k < ch.offsets.back(); ++k) ch.ics.quantSpectrum[k] = 2;
    for (int k = 0; k < ch.offsets.back(); ++k) alt[static_cast<size_t>(k)] = 2;
    for (int b = 0; b < c.bandsAlt; ++b) {
      for (int k = ch.offsets[static_cast<size_t>(b)]; k < ch.offsets[static_cast<size_t>(b) + 1]; ++k) {
        alt[static_cast<size_t>(k)] = static_cast<int16_t>(c.altValue);
      }
    }
    std::vector<int16_t> altMag(1024);
    for (size_t i = 0; i < 1024; ++i) altMag[i] = static_cast<int16_t>(std::abs(alt[i]));
    Channel plain = ch;
    plain.ics.bandOffsets = plain.offsets.data();
    const int plainBits = plain.search();
    for (int b = 0; b < 40; ++b) ch.ics.ltpLongUsed[b] = 7;
    ch.ics.ltpDataPresent = 7;
    ch.magnitudes();
    const int got = best_codebooks_search(&ch.ics, ch.mag.data(), ch.ics.quantSpectrum, altMag.data(), alt.data());
    if (c.stands) {
      Channel a = ch;
      a.ics.bandOffsets = a.offsets.data();
      for (int k = 0; k < 1024; ++k) a.ics.quantSpectrum[k] = alt[static_cast<size_t>(k)];
      const int altBits = a.search();
      EXPECT_LT(altBits + charge, plainBits);
      EXPECT_EQ(got, altBits + charge);
      EXPECT_EQ(ch.ics.ltpDataPresent, 1);
      for (int b = 0; b < 40; ++b) EXPECT_EQ(ch.ics.ltpLongUsed[b], b < c.bandsAlt ? 1 : 0) << b;
    } else {
      EXPECT_EQ(got, plainBits);
      EXPECT_EQ(ch.ics.ltpDataPresent, 0);
      for (int b = 0; b < 40; ++b) EXPECT_EQ(ch.ics.ltpLongUsed[b], 0) << b;
      for (int b = 0; b < maxSfb; ++b) EXPECT_EQ(ch.ics.bandCodebook[b], plain.ics.bandCodebook[b]) << b;
    }
  }
}

}  // namespace
