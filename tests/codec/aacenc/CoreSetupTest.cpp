/*
 * Exercises set-up, relocation, close and getters of the encoder core on real state blocks. Set-up
 * takes two calls of one function: a null state asks for the block size, and a second call with
 * the same settings builds the state inside a block of that size. Core wraps both calls and the
 * matching close, and the tests start from it. The state holds pointers into its own block, so the
 * tests check where these point and how they change when the block moves. Expected bandwidths and
 * ratios are recomputed here from the band and partition tables.
 */
#include "codec/aacenc/aacenc_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "codec/aacenc/huffman.h"
#include "codec/aacenc/stream_headers.h"
#include "tests/codec/aacenc/MovedBlock.h"
#include "tests/support/audio/QuantOracle.h"
#include "tests/support/primitives/AllocHook.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace {

// A set-up state in guarded memory.
struct Core {
  // Owns the block that state points into. The destructor body runs before the members are
  // destroyed, so aacencClose still finds the block alive.
  std::unique_ptr<nrxtest::GuardedBytes> mem;
  aacencState* state = nullptr;
  int size = 0;
  int status = 0;

  Core(int rate, int channels, int bitrate, int stereoMode = 1, int objectType = 2) {
    status = aacencInit(nullptr, rate, channels, bitrate, objectType, 0, stereoMode, 0, &size);
    // A refused size query leaves state null, and the destructor then has nothing to close.
    if (status != 0) return;
    mem = std::make_unique<nrxtest::GuardedBytes>(static_cast<size_t>(size), 0);
    state = reinterpret_cast<aacencState*>(mem->data());
    int full = 0;
    status = aacencInit(state, rate, channels, bitrate, objectType, 0, stereoMode, 0, &full);
    // The second call must report the size the first one promised, or the block would have been
    // allocated too small.
    EXPECT_EQ(full, size);
  }
  ~Core() {
    if (state != nullptr) aacencClose(state);
  }
};

TEST(CoreSetup, SizesAndRefusals) {
  int query = 0;
  ASSERT_EQ(aacencInit(nullptr, 44100, 2, 128000, 2, 0, 1, 0, &query), 0);
  int huffman = 0;
  ASSERT_EQ(BuildHuffmanTables(nullptr, &huffman), 0);
  // The parts in block order: state, Huffman tables, filterbank area, psychoacoustic area, channel
  // area. For two channels the last is 128 + 96 + 2 * 11968 + 6 * 4096 + 2 * 2048 = 52832, plus 32
  // bytes of room for alignment, which gives 52864.
  EXPECT_EQ(query, static_cast<int>(sizeof(aacencState)) + huffman + 34288 + 30656 + 52864);
  {
    Core c(44100, 2, 128000);
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.size, query);
    EXPECT_TRUE(c.mem->guardsIntact());
  }
  struct Case {
    int rate, channels, bitrate, objectType, aux;
    // Expected return values of the size query and of the full set-up. A bad rate or channel count
    // is refused by both; a zero bitrate or an aux value of 5 passes the query and is refused by
    // the full set-up alone.
    int query, full;
  };
  for (const Case& k : {Case{44000, 2, 128000, 2, 0, 8, 8}, Case{44100, 2, 0, 2, 0, 0, 8},
                        Case{44100, 0, 128000, 2, 0, 8, 8}, Case{44100, -1, 128000, 2, 0, 8, 8},
                        Case{44100, 2, 128000, 4, 5, 0, 10}, Case{44100, 2, 128000, 2, 5, 0, 10},
                        Case{44100, 100000, 128000, 2, 0, 8, 8}}) {
    SCOPED_TRACE(testing::Message() << k.rate << " " << k.channels << " " << k.bitrate << " " << k.objectType);
    int size = -1;
    EXPECT_EQ(aacencInit(nullptr, k.rate, k.channels, k.bitrate, k.objectType, k.aux, 1, 0, &size), k.query);
    if (k.query != 0) {
      // A refused query must overwrite the -1 with 0, so a caller cannot go on with a stale size.
      EXPECT_EQ(size, 0);
    }
    if (k.query == 0) {
      std::vector<uint8_t> block(static_cast<size_t>(size) + 64);
      auto* s = reinterpret_cast<aacencState*>(block.data());
      int full = -1;
      EXPECT_EQ(aacencInit(s, k.rate, k.channels, k.bitrate, k.objectType, k.aux, 1, 0, &full), k.full);
      // Close has to cope with a state whose set-up stopped partway.
      aacencClose(s);
    } else {
      // The full set-up refuses before writing anything.
      std::vector<uint8_t> block(4096, 0x5A);
      int full = -1;
      EXPECT_EQ(aacencInit(reinterpret_cast<aacencState*>(block.data()), k.rate, k.channels, k.bitrate, k.objectType,
                           k.aux, 1, 0, &full),
                k.full);
      EXPECT_EQ(full, 0);
      for (uint8_t b : block) ASSERT_EQ(b, 0x5A);
    }
  }
}

TEST(CoreSetup, ElementMapAndRecords) {
  using E = std::vector<std::pair<int, int>>;  // (type, tag) per element
  const std::vector<E> maps = {{{0, 0}},
                               {{1, 0}},
                               {{0, 0}, {1, 0}},
                               {{0, 0}, {1, 0}, {0, 1}},
                               {{0, 0}, {1, 0}, {1, 1}},
                               {{0, 0}, {1, 0}, {1, 1}, {3, 0}},
                               {{0, 0}, {1, 0}, {1, 1}, {1, 2}},
                               {{0, 0}, {1, 0}, {1, 1}, {1, 2}, {3, 0}}};
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE(n);
    Core c(48000, n, 64000 * n);
    ASSERT_EQ(c.status, 0);
    int i = 0;
    for (const auto& [type, tag] : maps[static_cast<size_t>(n - 1)]) {
      // Records are indexed by channel and not by element: a pair takes two slots, and its data
      // sits in the first. That is why i advances by 2 after a pair and ends at the channel count.
      const aacencElementRecord& r = c.state->elementMap[i];
      EXPECT_EQ(r.elementType, type);
      EXPECT_EQ(r.elementInstanceTag, tag);
      EXPECT_EQ(r.prevWindowShape, 1);
      EXPECT_EQ(r.bitsUsed, 0);
      EXPECT_EQ(r.maxBits, type == 1 ? 12288 : 6144);
      EXPECT_EQ(r.stepMemory, 2);
      EXPECT_EQ(r.globalGainMemory, 0);
      if (type == 1) {
        const aacencElementRecord& s = c.state->elementMap[i + 1];
        EXPECT_EQ(s.stepMemory, 2);
        EXPECT_EQ(s.globalGainMemory, 0);
        // The second slot of a pair has type 0, the same as a single channel. Its maxBits of 0
        // tells the two apart, and the budget sum in WorkedRateValues relies on that.
        EXPECT_EQ(s.elementType, 0);
        EXPECT_EQ(s.prevWindowShape, 0);
        EXPECT_EQ(s.maxBits, 0);
        EXPECT_EQ(s.bitBudget, 0);
      }
      i += type == 1 ? 2 : 1;
    }
    EXPECT_EQ(i, n);
  }
  Core stereo0(48000, 2, 128000, 0);
  // A requested stereo mode of 0 is stored as 3.
  EXPECT_EQ(stereo0.state->stereoMode, 3);
}

// Step 8 in double precision.
double barkAt(const PsyPartitionTable* t, double x) {
  // Picks the two neighbouring partition centres around line x for a straight-line interpolation
  // of the Bark value. j stops at P - 2 so that j + 1 stays valid; beyond the outer centres the
  // end segments are extended.
  int j = 0;
  while (j + 2 < t->P && x > 0.5 * (t->w_low[j + 1] + t->w_high[j + 1])) ++j;
  const double c0 = 0.5 * (t->w_low[j] + t->w_high[j]);
  const double c1 = 0.5 * (t->w_low[j + 1] + t->w_high[j + 1]);
  return t->bval[j] + (x - c0) * (double(t->bval[j + 1]) - t->bval[j]) / (c1 - c0);
}

// Recomputes the minimum ratios: the bit amount a is spread over the coded bands by their Bark
// width, then divided by the lines of the band to give y bits per line. The ratio is 2^-y, held
// between 0.00316 and 0.631. One bit per line gives 0.5, half a bit would give 0.707 and is cut to
// 0.631.
void expectMinSnr(const PsyPartitionTable* t, const int32_t* offsets, int count, int maxSfb, double a,
                  const float* got) {
  std::vector<double> width;
  double prev = 0;
  for (int k = 1; k <= count; ++k) {
    const double b = barkAt(t, offsets[k] - 1);
    // A band's width runs from the last line of the band before it to its own last line; the first
    // band has no predecessor and takes its Bark value whole.
    width.push_back(k == 1 ? b : b - prev);
    prev = b;
  }
  double s = 0;
  // The sum covers the coded bands alone, so bits are not set aside for bands above the bandwidth.
  for (int b = 0; b < maxSfb; ++b) s += width[static_cast<size_t>(b)];
  for (int b = 0; b < maxSfb; ++b) {
    const double y = a / s * width[static_cast<size_t>(b)] / (offsets[b + 1] - offsets[b]);
    const double p = std::pow(2.0, y);
    const double want = p < 1 ? 0.631 : std::min(0.631, std::max(0.00316, 1 / p));
    EXPECT_GE(got[b], 0.00316f);
    EXPECT_LE(got[b], 0.631f);
    EXPECT_NEAR(got[b], want, 1e-5 * want) << "band " << b;
  }
}

TEST(CoreSetup, WorkedRateValues) {
  struct Row {
    int rate, channels, bitrate, budget;
    double w, h;
    int longLine, longSfb, shortLine, shortSfb, halfLong, halfLongSfb, halfShort, halfShortSfb;
    double attack;
  };
  const Row rows[] = {
      {44100, 2, 128000, 2965, 20000, 10059.10, 928, 48, 116, 14, 467, 34, 58, 10, 10.0007},
      {48000, 2, 192000, 4093, 20000, 13633.05, 853, 46, 106, 13, 581, 38, 72, 11, 8.16554},
      {48000, 1, 64000, 1357, 20000, 10059.10, 853, 46, 106, 13, 429, 33, 53, 9, 10.0007},
      {32000, 1, 32000, 1021, 10286.89, 5143.44, 658, 40, 82, 12, 329, 30, 41, 8, 14.1431},
      {8000, 1, 16000, 2045, 6116.03, 3058.01, 1024, 40, 128, 15, 782, 37, 97, 14, 20.0014},
      {44100, 6, 320000, 7121, 17548.09, 8774.05, 814, 45, 101, 13, 407, 32, 50, 9, 10.9552},
      {48000, 6, 384000, 7875, 20000, 10059.10, 853, 46, 106, 13, 429, 33, 53, 9, 10.0007},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.rate << "/" << r.channels << "/" << r.bitrate);
    Core c(r.rate, r.channels, r.bitrate);
    ASSERT_EQ(c.status, 0);
    const aacencState* s = c.state;
    // W and H through the estimate's model, so they hold on any processor.
    const float rr = static_cast<float>(r.bitrate) / static_cast<float>(r.channels);
    const float p = nrxtest::quant::pow34EstimateModel(rr);
    const float wModel = std::min(20000.0f, (rr < 40000.0f ? 4.3f : 5.0f) * p);
    // Half of the uncapped width, capped afterwards. At 96000 per channel W is cut to 20000 while
    // H is still 13633 and not 10000.
    const float hModel = std::min(20000.0f, (rr < 40000.0f ? 4.3f : 5.0f) * p / 2.0f);
    EXPECT_NEAR(wModel, r.w, 0.01);
    EXPECT_NEAR(hModel, r.h, 0.01);
    // Turns a frequency into a line and drops the fraction: 2048 * 20000 / 44100 = 928.8 gives
    // 928. The limit of 1024 matters at 8000 Hz, where W lies above half the rate.
    const int longLine = std::min(1024, static_cast<int>(2048.0f * wModel / static_cast<float>(r.rate)));
    const int halfLong = std::min(1024, static_cast<int>(2048.0f * hModel / static_cast<float>(r.rate)));
    EXPECT_EQ(longLine, r.longLine);
    EXPECT_EQ(halfLong, r.halfLong);
    EXPECT_EQ(s->bandwidthLine[0], r.longLine);
    EXPECT_EQ(s->maxSfb[0], r.longSfb);
    EXPECT_EQ(s->maxSfb[1], r.longSfb);
    // Entries 0, 1 and 3 belong to the long window sequences and share one value; entry 2 is the
    // eight-short sequence.
    EXPECT_EQ(s->maxSfb[3], r.longSfb);
    EXPECT_EQ(s->bandwidthLine[2], r.shortLine);
    EXPECT_EQ(s->maxSfb[2], r.shortSfb);
    EXPECT_EQ(s->halfBandMaxSfb[0], r.halfLongSfb);
    EXPECT_EQ(s->halfBandMaxSfb[2], r.halfShortSfb);
    EXPECT_EQ(s->maxSfbLine[0], s->sfbOffsets[0][r.longSfb]);
    // Eight short windows are coded in one frame, so the line count is the offset within one
    // window times 8.
    EXPECT_EQ(s->maxSfbLine[2], sfb_tables[s->sampleFrequencyIndex].shortOffsets[r.shortSfb] * 8);
    EXPECT_EQ(s->psyCom.numLongSfb, r.longSfb);
    EXPECT_EQ(s->psyCom.numShortSfb, r.shortSfb);
    EXPECT_EQ(s->psyCom.longBandwidthLine, r.longLine);
    EXPECT_EQ(s->psyCom.shortBandwidthLine, r.shortLine);
    EXPECT_NEAR(s->psyCom.attackRatio, r.attack, 1e-4);
    int total = 0;
    int lfe = 0;
    for (int i = 0; i < r.channels; ++i) {
      const aacencElementRecord& e = s->elementMap[i];
      // Skips the second slot of a pair, which has no budget of its own.
      if (e.maxBits == 0) continue;
      if (e.elementType == aacencElementLfe) lfe = e.bitBudget;
      else total += e.bitBudget;
    }
    EXPECT_EQ(total, r.budget);
    // The LFE has a separate budget, so the mean per channel leaves it out.
    const int m = r.channels - s->lfePresent;
    // At 44100 with two channels this is (2965 / 2 - 140) * 0.708 = 950.5. The short tables below
    // get an eighth of it, one part per window.
    const double a = (static_cast<float>(r.budget) / static_cast<float>(m) - 140.0f) * 0.708;
    const SfbTableRecord& t = sfb_tables[s->sampleFrequencyIndex];
    expectMinSnr(&psy_partition_tables_long[s->sampleFrequencyIndex], t.longOffsets, t.longCount, r.longSfb, a,
                 s->minSnrLong);
    expectMinSnr(&psy_partition_tables_short[s->sampleFrequencyIndex], t.shortOffsets, t.shortCount, r.shortSfb,
                 a * 0.125, s->minSnrShort);
    if (r.channels == 6) {
      EXPECT_EQ(lfe, r.rate == 48000 ? 314 : 300);
      const std::vector<int> want = r.rate == 48000 ? std::vector<int>{1575, 3150, 3150, 314}
                                                     : std::vector<int>{1424, 2848, 2849, 300};
      // First slots of the single channel, the two pairs and the LFE. At 44100 the odd bit of the
      // split lands in the second pair: 1424 + 2848 + 2849 = 7121.
      const int at[4] = {0, 1, 3, 5};
      for (int k = 0; k < 4; ++k) EXPECT_EQ(s->elementMap[at[k]].bitBudget, want[static_cast<size_t>(k)]);
    }
    if (r.rate == 48000) {
      EXPECT_EQ(s->lowBandLine[0], 25);
      EXPECT_EQ(s->lowBandMaxSfb[0], 7);
      EXPECT_EQ(s->lowBandMaxSfbLine[0], 28);
      EXPECT_EQ(s->lowBandLine[2], 3);
      EXPECT_EQ(s->lowBandMaxSfb[2], 1);
    }
    if (r.rate == 48000 && r.channels == 2) {
      // Both bounds grow with the coded bandwidth, 853 lines in this row.
      EXPECT_FLOAT_EQ(s->psyChannels[0].peMin, 2.0f * (853 * 2.61f));
      EXPECT_FLOAT_EQ(s->psyChannels[0].peMax, 2.0f * (853 * 3.19f));
      EXPECT_NEAR(s->psyChannels[0].peMin, 4452.66, 0.01);
      EXPECT_NEAR(s->psyChannels[0].peMax, 5442.14, 0.01);
    }
  }
}

TEST(CoreSetup, LayoutIsBackToBackInsideTheBlock) {
  Core c(44100, 2, 128000);
  ASSERT_EQ(c.status, 0);
  const aacencState* s = c.state;
  const uint8_t* base = c.mem->data();
  const uint8_t* end = base + c.size;
  int huffman = 0;
  BuildHuffmanTables(nullptr, &huffman);
  // The variable part begins right behind the fixed state, and the following addresses are derived
  // from it in the order of the block.
  const uint8_t* var = base + sizeof(aacencState);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(s->huffman[0]), var);
  for (int i = 1; i < 12; ++i) EXPECT_GT(s->huffman[i], s->huffman[i - 1]);
  EXPECT_LT(reinterpret_cast<const uint8_t*>(s->huffman[11]), var + huffman);
  const uint8_t* fb = var + huffman;
  EXPECT_GE(reinterpret_cast<const uint8_t*>(s->filterbank.invLong), fb);
  EXPECT_LT(reinterpret_cast<const uint8_t*>(s->filterbank.fwdWork), fb + 34288);
  EXPECT_GE(reinterpret_cast<const uint8_t*>(s->psyCom.fftLong), fb + 34288);
  EXPECT_LT(reinterpret_cast<const uint8_t*>(s->psyCom.fftWork), fb + 34288 + 30656);
  EXPECT_EQ(s->psyCom.filterbank, &s->filterbank);
  const uint8_t* area = fb + 34288 + 30656;
  const uint8_t* map = reinterpret_cast<const uint8_t*>(s->elementMap);
  EXPECT_GE(map, area);
  // The channel area starts at an aligned address, so up to 31 bytes may be skipped; what follows
  // is measured from map and not from area.
  EXPECT_LT(map, area + 32);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(s->crcSaveTable), map + 64);
  // The CRC save table before this takes 32 bytes for each of the two channels, which leads from
  // 64 to 128.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(s->timeBuffers), map + 128);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(s->inputBuffers), map + 128 + 5 * 2 * sizeof(void*));
  // Ten time buffer pointers and two input buffer pointers take 12 * 8 = 96 bytes, so this
  // expectation holds for eight-byte pointers.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(s->psyChannels), map + 128 + 96);
  const uint8_t* time = map + 128 + 96 + 2 * 11968;
  for (int i = 0; i < 6; ++i) EXPECT_EQ(reinterpret_cast<const uint8_t*>(s->timeBuffers[i]), time + 4096 * i);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(s->inputBuffers[i]), time + 6 * 4096 + 2048 * i);
  }
  EXPECT_LE(reinterpret_cast<const uint8_t*>(s->inputBuffers[1]) + 2048, end);
  // Object type 2 uses no long-term prediction and no SBR was asked for, so these pointers must be
  // null and not point at unreserved memory.
  EXPECT_EQ(s->ltpHistory, nullptr);
  EXPECT_EQ(s->ltpPrediction, nullptr);
  EXPECT_EQ(s->sbrState, nullptr);
  // At 44100 a short window has 14 bands, so entry 14 * w is the start of window w, and w = 8
  // gives the closing offset 1024.
  for (int w = 0; w <= 8; ++w) EXPECT_EQ(s->shortOffsets8[w * 14], 128 * w);
  EXPECT_EQ(s->sfbOffsets[2], s->shortOffsets8);
  EXPECT_TRUE(c.mem->guardsIntact());
}

void expectMemMapMovesListedPointers(int objectType);

// The listed pointers move, and so do the pointers of the codec's own
// records into the block; the primitives' contexts are built again in
// place; nothing else changes.
TEST(CoreSetup, UpdateMemMapMovesExactlyTheListedPointers) {
  // Object type 4 adds the prediction buffers, and with them more pointers that have to move.
  for (int objectType : {2, 4}) {
    SCOPED_TRACE(objectType);
    expectMemMapMovesListedPointers(objectType);
  }
}

void expectMemMapMovesListedPointers(int objectType) {
  Core c(44100, 2, 128000, 1, objectType);
  ASSERT_EQ(c.status, 0);
  aacenctest::MovedBlock block(c.mem->data(), static_cast<size_t>(c.size));
  const aacencState* moved = block.state();
  // Byte offsets of the pointer words expected to change. A new pointer into the block must be
  // added to this list as well as to the relocation, or the comparison of the rest fails.
  std::vector<size_t> expected = aacenctest::coreWords(block, 2);
  const auto at = [&](const void* field) { return block.offsetOf(field); };
  if (objectType == 4) {
    // The LTP arrays, their 2n buffers and the FFT's context and work buffer.
    expected.push_back(at(&moved->ltpHistory));
    expected.push_back(at(&moved->ltpPrediction));
    expected.push_back(at(&moved->ltpFftSpec));
    expected.push_back(at(&moved->ltpFftWork));
    for (int i = 0; i < 2; ++i) {
      expected.push_back(at(&moved->ltpHistory[i]));
      expected.push_back(at(&moved->ltpPrediction[i]));
    }
  }
  block.expectMoved(expected);
  // These two point into the state itself, so they must lead to the moved copy and not back to the
  // old block.
  EXPECT_EQ(moved->sfbOffsets[AACENC_EIGHT_SHORT], moved->shortOffsets8);
  EXPECT_EQ(moved->psyCom.filterbank, &moved->filterbank);
  block.expectRestUnchangedAndContextsAsBuiltHere([objectType](aacencState* here) {
    // The settings must equal those passed to Core above; the comparison would otherwise be with a
    // different state.
    int size = 0;
    ASSERT_EQ(aacencInit(here, 44100, 2, 128000, objectType, 0, 1, 0, &size), 0);
  });
}

TEST(CoreSetup, CloseFreesEachFilterOnce) {
  {
    nrxtest::CountingAllocator counting;
    {
      Core c(44100, 2, 128000);
      ASSERT_EQ(c.status, 0);
      EXPECT_EQ(counting.granted(), 2);
    }
    // Counted after the inner scope, because the release happens in the destructor of Core.
    EXPECT_EQ(counting.releases(), 2);
    EXPECT_EQ(aacencClose(nullptr), 0);
  }
  {
    // The second request is refused, so set-up stops with one filter allocated and the other
    // missing.
    nrxtest::CountingAllocator failing(2);
    int size = 0;
    ASSERT_EQ(aacencInit(nullptr, 44100, 2, 128000, 2, 0, 1, 0, &size), 0);
    std::vector<uint8_t> block(static_cast<size_t>(size));
    auto* s = reinterpret_cast<aacencState*>(block.data());
    EXPECT_EQ(aacencInit(s, 44100, 2, 128000, 2, 0, 1, 0, &size), -8);
    EXPECT_EQ(aacencClose(s), 0);
    // Close frees the one filter that was granted and passes over the missing one.
    EXPECT_EQ(failing.releases(), 1);
    // With no channels, close has no filter to visit, and the count stays at 1.
    s->channels = 0;
    EXPECT_EQ(aacencClose(s), 0);
    EXPECT_EQ(failing.releases(), 1);
  }
}

TEST(CoreSetup, Getters) {
  Core c(44100, 2, 128000);
  ASSERT_EQ(c.status, 0);
  int index = -1, frames = -1;
  float seconds = -1;
  aacencCrcSaveRecord* table = nullptr;
  EXPECT_EQ(aacencGetSampleFrequencyIndex(&index, c.state), 0);
  // 44100 is entry 4 in the order of rates that sfb_tables uses.
  EXPECT_EQ(index, 4);
  EXPECT_EQ(aacencGetNumEncodedFrames(&frames, c.state), 0);
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(aacencGetDuration(&seconds, c.state), 0);
  EXPECT_EQ(seconds, 0.0f);
  EXPECT_EQ(aacencGetCrcSaveTable(&table, c.state), 0);
  // The getter hands out the table inside the state block, not a copy, so it is valid only as long
  // as that block.
  EXPECT_EQ(table, c.state->crcSaveTable);
  // A null output or a null state gives 5, checked separately for the four getters.
  EXPECT_EQ(aacencGetSampleFrequencyIndex(nullptr, c.state), 5);
  EXPECT_EQ(aacencGetSampleFrequencyIndex(&index, nullptr), 5);
  EXPECT_EQ(aacencGetNumEncodedFrames(nullptr, c.state), 5);
  EXPECT_EQ(aacencGetNumEncodedFrames(&frames, nullptr), 5);
  EXPECT_EQ(aacencGetDuration(nullptr, c.state), 5);
  EXPECT_EQ(aacencGetDuration(&seconds, nullptr), 5);
  EXPECT_EQ(aacencGetCrcSaveTable(nullptr, c.state), 5);
  EXPECT_EQ(aacencGetCrcSaveTable(&table, nullptr), 5);
}

}  // namespace
