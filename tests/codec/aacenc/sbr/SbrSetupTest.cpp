/*
 * Follows the SBR encoder set-up from parameters to code books. sbrencCheckParams turns core rate,
 * channels and bit rate into rows of SBR_TUNING_TABS, sbrencReset turns those rows into header
 * records, frequency tables and channel states, and ownInitSBREncHuffTabs builds the ten contexts
 * that sbrencSetEnvHuffTabs picks from. The value -100 fills unused rows and elements and shows
 * when an output was left alone. Building the contexts takes two calls, one with a null array for
 * the total size and one with the caller's memory. The last test compares the books with data
 * files and reads the written codes back through a separate decoder.
 */
#include "codec/aacenc/sbr/sbr_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "codec/aacenc/aacenc_core.h"
#include "codec/aacenc/sbr/sbr_tables.h"
#include "tests/support/audio/RefBits.h"

namespace {

// One sum per column pins the contents of the table, so an entry changed on purpose needs the
// expected sum of its column changed too. The second loop checks how the bit-rate ranges fit
// together, which sums can't show.
TEST(SbrTuningTable, Transcription) {
  int64_t sums[9] = {0};
  for (int r = 0; r < sbrTuningRows; ++r) {
    for (int c = 0; c < 9; ++c) sums[c] += SBR_TUNING_TABS[r][c];
  }
  const int64_t expected[9] = {2932000, 3840000, 2764350, 55, 718, 744, 175, 164, 96};
  for (int c = 0; c < 9; ++c) EXPECT_EQ(sums[c], expected[c]) << "column " << c;
  for (int r = 1; r < sbrTuningRows; ++r) {
    const int32_t* a = SBR_TUNING_TABS[r - 1];
    const int32_t* b = SBR_TUNING_TABS[r];
    // Neighbouring rows with the same core rate and stereo setting must join: the lower bound of a
    // row is the upper bound of the row before it. A gap would leave some bit rate without a row,
    // an overlap would give it two.
    if (a[sbrTuneCoreRate] == b[sbrTuneCoreRate] && a[sbrTuneStereo] == b[sbrTuneStereo]) {
      EXPECT_EQ(b[sbrTuneBitRateFrom], a[sbrTuneBitRateBelow]) << r;
    }
    EXPECT_LT(b[sbrTuneBitRateFrom], b[sbrTuneBitRateBelow]) << r;
  }
}

TEST(SbrTuningTable, RowChoice) {
  struct Case {
    int coreRate, channels, bitRate, status, row0, row1;
  };
  // Five channels at 160000 fill two slots, both with row 34, while mono and stereo fill the first
  // slot alone. At 24000 mono, 11999 bit/s finds no row and gives status 10. A core rate of 7999
  // or 48001, or a channel count of 0 or 7, gives status 9.
  const Case cases[] = {
      {24000, 1, 20000, 0, 13, -100},   {22050, 2, 16000, 0, 45, -100},  {48000, 5, 160000, 0, 34, 34},
      {24000, 1, 22000, 0, 14, -100},   // a row's upper bound takes the next row
      {24000, 1, 11999, 10, -100, -100}, {7999, 1, 20000, 9, -100, -100}, {48001, 1, 20000, 9, -100, -100},
      {24000, 7, 140000, 9, -100, -100}, {24000, 0, 20000, 9, -100, -100},
  };
  for (const Case& c : cases) {
    // Filled with -100 beforehand, so that a refused call can be seen to write no row at all.
    int32_t rows[3] = {-100, -100, -100};
    EXPECT_EQ(sbrencCheckParams(c.coreRate, c.channels, c.bitRate, rows), c.status) << c.coreRate << " " << c.bitRate;
    EXPECT_EQ(rows[0], c.row0) << c.coreRate << " " << c.bitRate;
    EXPECT_EQ(rows[1], c.row1);
    EXPECT_EQ(rows[2], -100);
  }
}

// A state of n channels with its arrays.
struct State {
  // The encoder state s points into the arrays of this same object, so a State must stay where it
  // was built; a moved one would still point at the old arrays. The channel array is
  // value-initialised, which is why a channel that the reset never reaches still reads as zero.
  explicit State(std::vector<int> types) : channels(new SbrChannelState[6]()) {
    s.headerRecs = headers;
    s.freqTables = tables;
    s.channels = channels.get();
    // Elements beyond the given list get -100, which is none of the element types used in these
    // tests (0, 1 and 3).
    for (int e = 0; e < 6; ++e) s.elementType[e] = e < static_cast<int>(types.size()) ? types[e] : -100;
  }
  SbrEncState s{};
  SbrHeaderRec headers[2]{};
  SbrFreqTables tables[2]{};
  std::unique_ptr<SbrChannelState[]> channels;
};

TEST(SbrReset, HeaderRecordsAndThresholds) {
  // Header periods by core rate, on the first mono row of each.
  const int periods[][2] = {{8000, 3},   {11025, 5},  {16000, 7},  {22050, 10},
                            {24000, 11}, {32000, 15}, {44100, 21}, {48000, 23}};
  // Each expected period is the core rate divided by 2048, rounded down: 44100 / 2048 = 21.5 gives
  // 21, and 8000 / 2048 = 3.9 gives 3. That is about half a second of 1024-sample frames.
  for (const auto& p : periods) {
    // The scan ends only on a match, so each rate in the list above has to occur in the table.
    int row = 0;
    while (SBR_TUNING_TABS[row][sbrTuneCoreRate] != p[0]) ++row;
    State st({0});
    const int32_t rows[3] = {row, -100, -100};
    EXPECT_EQ(sbrencReset(&st.s, rows), 0) << p[0];
    EXPECT_EQ(st.headers[0].headerPeriod, p[1]) << p[0];
  }
  struct T {
    int row;
    float threshold;
    int extra1;
  };
  // Row 45 (core 22050, stereo) has frequency scale 1: the extra flag is set.
  const T cases[] = {{24, 0.42914f, 0}, {13, 0.070283f, 0}, {45, 0.0f, 1}};
  for (const T& c : cases) {
    State st({0});
    const int32_t rows[3] = {c.row, -100, -100};
    ASSERT_EQ(sbrencReset(&st.s, rows), 0);
    // A threshold of 0 in the case list means that it is not compared; row 45 is there for its
    // extra flag.
    if (c.threshold > 0) {
      EXPECT_NEAR(st.s.splitThreshold, c.threshold, 5e-6) << c.row;
    }
    EXPECT_EQ(st.headers[0].headerExtra1, c.extra1) << c.row;
    EXPECT_EQ(st.headers[0].alterScale, 1);
    EXPECT_EQ(st.headers[0].xoverBand, 0);
    EXPECT_EQ(st.headers[0].limiterBands, 2);
    EXPECT_EQ(st.headers[0].limiterGains, 2);
    EXPECT_EQ(st.headers[0].interpolFreq, 1);
    EXPECT_EQ(st.headers[0].smoothingMode, 1);
  }
}

// Checks which channels the reset prepares and which table slot each takes. ampRes turning from 0
// to 1 is the sign that a channel was prepared.
TEST(SbrReset, ChannelStates) {
  // Five channels (SCE then four CPE channels): two slots.
  State five({0, 1, 1, 1, 1});
  const int32_t rows[3] = {34, 13, -100};
  ASSERT_EQ(sbrencReset(&five.s, rows), 0);
  EXPECT_EQ(five.s.slotOfType[0], 0);
  EXPECT_EQ(five.s.slotOfType[1], 1);
  for (int e = 0; e < 5; ++e) {
    // Element type 0 was given slot 0 and type 1 slot 1, so channel 0 must carry the patch indices
    // of the first table and channels 1 to 4 those of the second.
    const SbrFreqTables& t = five.tables[e == 0 ? 0 : 1];
    EXPECT_EQ(five.channels[e].ampRes, 1) << e;
    for (int q = 0; q < 64; ++q) EXPECT_EQ(five.channels[e].patchIndex[q], t.patchIndex[q]);
  }
  EXPECT_EQ(five.channels[0].noiseMax, 4.0f);
  // The sixth channel has no element here and keeps its zero.
  EXPECT_EQ(five.channels[5].ampRes, 0);
  // Six channels with an LFE: the preparation stops there.
  State six({0, 1, 1, 3, 1, 1});
  ASSERT_EQ(sbrencReset(&six.s, rows), 0);
  EXPECT_EQ(six.channels[2].ampRes, 1);
  // The LFE at index 3 is not prepared, and neither is the channel after it, although that one is
  // of type 1.
  EXPECT_EQ(six.channels[3].ampRes, 0);
  EXPECT_EQ(six.channels[4].ampRes, 0);
  // noiseMax 2^(offset/3) for offsets 6, 3, -3.
  const int offsets[][2] = {{13, 4}, {9, 2}, {45, -1}};
  const float expected[] = {4.0f, 2.0f, 0.5f};
  for (int i = 0; i < 3; ++i) {
    State st({0});
    const int32_t r[3] = {offsets[i][0], -100, -100};
    ASSERT_EQ(sbrencReset(&st.s, r), 0);
    EXPECT_EQ(st.channels[0].noiseMax, expected[i]);
  }
  // A row whose tables fail.
  State bad({0});
  // Both a row that the frequency tables can't be built from and a row list without a single entry
  // give the same set-up status.
  const int32_t r23[3] = {23, -100, -100};
  EXPECT_EQ(sbrencReset(&bad.s, r23), aacencStatusSbrSetup);
  const int32_t none[3] = {-100, -100, -100};
  EXPECT_EQ(sbrencReset(&bad.s, none), aacencStatusSbrSetup);
}

// Builds the ten contexts, then encodes each symbol of each book and reads the codes back. A book
// has 2 * lav + 1 entries, one for each difference from -lav to lav: 60 gives 121 and 12 gives 25.
TEST(SbrHuffman, Contexts) {
  const int counts[10] = {121, 121, 49, 49, 63, 63, 25, 25, 63, 25};
  const int lavs[10] = {60, 60, 24, 24, 31, 31, 12, 12, 31, 12};
  const int longest[10] = {19, 20, 17, 19, 19, 20, 14, 14, 14, 8};
  int32_t total = 0;
  ASSERT_EQ(ownInitSBREncHuffTabs(nullptr, &total), 0);
  int sum = 0;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(vlcSbrTableSizes[i], counts[i]);
    int size = 0;
    ASSERT_EQ(nrxsVLCEncodeGetSize_32s(vlcSbrBooks[i], vlcSbrTableSizes[i], &size), nrxStatusOk);
    sum += size;
    int maxLen = 0;
    for (int r = 0; r < counts[i]; ++r) maxLen = std::max(maxLen, vlcSbrBooks[i][r].length);
    EXPECT_EQ(maxLen, longest[i]);
  }
  // The total is the plain sum of the ten sizes, with no padding between contexts. Some contexts
  // can therefore start at unaligned addresses.
  EXPECT_EQ(total, sum);
  // Built back to back from an odd address.
  std::vector<uint8_t> mem(static_cast<size_t>(total) + 1);
  nrxsVLCEncodeContext_32s* ctx[10];
  // Only the first pointer is set by the caller; the build call fills in the other nine. The extra
  // byte in mem makes room for the odd start.
  ctx[0] = reinterpret_cast<nrxsVLCEncodeContext_32s*>(mem.data() + 1);
  ASSERT_EQ(ownInitSBREncHuffTabs(ctx, &total), 0);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    std::vector<int16_t> values;
    uint64_t bits = 0;
    for (int d = -lavs[i]; d <= lavs[i]; ++d) {
      // Symbols are differences shifted by lav to start at 0: with lav 24, the difference -24 is
      // symbol 0 and 24 is symbol 48.
      values.push_back(static_cast<int16_t>(d + lavs[i]));
      const nrxsVLCCodeRecord_32s& rec = vlcSbrBooks[i][d + lavs[i]];
      EXPECT_EQ(ownVLCCountBits_16s32s(static_cast<int16_t>(d + lavs[i]), ctx[i]), rec.length);
      bits += static_cast<uint64_t>(rec.length);
    }
    std::vector<uint8_t> out(bits / 8 + 16, 0);
    uint8_t* p = out.data();
    int offset = 0;
    ASSERT_EQ(nrxsVLCEncodeBlock_16s1u(values.data(), static_cast<int>(values.size()), &p, &offset, ctx[i]),
              nrxStatusOk);
    nrxtest::RefBitReader reader(out.data());
    for (size_t v = 0; v < values.size(); ++v) {
      const nrxsVLCCodeRecord_32s& rec = vlcSbrBooks[i][v];
      EXPECT_EQ(reader.read(rec.length), rec.code) << v;
    }
    // The first symbol past the end of a book, 121 for lav 60, counts as 0 bits.
    EXPECT_EQ(ownVLCCountBits_16s32s(static_cast<int16_t>(2 * lavs[i] + 1), ctx[i]), 0);
  }
  struct Sel {
    int ampRes, isEnvelope, time, freq, lav, startBits;
  };
  // With isEnvelope at 1, ampRes chooses between the pairs 0/1 and 4/5. With 0 or 2 the time
  // context is 8, and the frequency context is 5, the same one that the envelope uses at ampRes 1.
  const Sel sel[] = {{0, 1, 0, 1, 60, 7}, {1, 1, 4, 5, 31, 6}, {0, 0, 8, 5, 31, 5}, {1, 2, 8, 5, 31, 5}};
  for (const Sel& s : sel) {
    int16_t lav = 0;
    int32_t startBits = 0;
    nrxsVLCEncodeContext_32s *t = nullptr, *f = nullptr;
    EXPECT_EQ(sbrencSetEnvHuffTabs(s.ampRes, &lav, &startBits, &t, &f, ctx, s.isEnvelope), 0);
    EXPECT_EQ(t, ctx[s.time]);
    EXPECT_EQ(f, ctx[s.freq]);
    EXPECT_EQ(lav, s.lav);
    EXPECT_EQ(startBits, s.startBits);
  }
}

}  // namespace

#include "tests/support/aac/AacTables.h"

namespace {

// The compiled books against the data files, entry by entry, and every
// code the contexts write read back by the standard tables' decoder.
TEST(SbrHuffman, BooksEqualTheDataFiles) {
  const aactest::AacTables tables(QAST_SHARED_DATA_DIR);
  ASSERT_TRUE(tables.ok());
  // The order of the names is the order of vlcSbrBooks and of the contexts, so the index i means
  // the same book in all three.
  const char* names[10] = {"t_env_1_5dB", "f_env_1_5dB", "t_env_bal_1_5dB", "f_env_bal_1_5dB", "t_env_3_0dB",
                           "f_env_3_0dB", "t_env_bal_3_0dB", "f_env_bal_3_0dB", "t_noise_3_0dB", "t_noise_bal_3_0dB"};
  int32_t total = 0;
  ASSERT_EQ(ownInitSBREncHuffTabs(nullptr, &total), 0);
  std::vector<uint8_t> mem(static_cast<size_t>(total));
  nrxsVLCEncodeContext_32s* ctx[10];
  ctx[0] = reinterpret_cast<nrxsVLCEncodeContext_32s*>(mem.data());
  ASSERT_EQ(ownInitSBREncHuffTabs(ctx, &total), 0);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(names[i]);
    const std::vector<nrxtest::Code>& book = tables.sbrBook(names[i]);
    ASSERT_EQ(static_cast<int>(book.size()), vlcSbrTableSizes[i]);
    const int lav = static_cast<int>(book.size() / 2);
    std::vector<int16_t> values;
    for (size_t v = 0; v < book.size(); ++v) {
      EXPECT_EQ(vlcSbrBooks[i][v].value, static_cast<int32_t>(v));
      EXPECT_EQ(vlcSbrBooks[i][v].code, book[v].code);
      EXPECT_EQ(vlcSbrBooks[i][v].length, book[v].length);
      values.push_back(static_cast<int16_t>(v));
    }
    // Four bytes a symbol is more than enough, as the longest code in the books has 20 bits.
    std::vector<uint8_t> out(book.size() * 4 + 16, 0);
    uint8_t* p = out.data();
    int offset = 0;
    ASSERT_EQ(nrxsVLCEncodeBlock_16s1u(values.data(), static_cast<int>(values.size()), &p, &offset, ctx[i]),
              nrxStatusOk);
    size_t pos = 0;
    for (int d = -lav; d <= lav; ++d) {
      // 1000 lies outside the range of every book, so a decoder that left the value unset would
      // fail the comparison.
      int decoded = 1000;
      ASSERT_TRUE(tables.decodeSbr(names[i], out.data(), &pos, &decoded));
      EXPECT_EQ(decoded, d);
    }
    // The writer keeps a byte pointer and a bit offset, the decoder one bit position. Their
    // agreement shows that no bit was written beyond the codes that were read.
    EXPECT_EQ(pos, static_cast<size_t>(p - out.data()) * 8 + static_cast<size_t>(offset));
  }
}

}  // namespace
