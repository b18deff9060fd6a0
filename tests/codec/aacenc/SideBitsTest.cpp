// The side information the frame driver counts for each element before
// quantisation, held against the element as the reader finds it written:
// the element's bits from its id on, less its section, scale-factor and
// spectral data and its ms_used flags.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "codec/aacenc/aacenc_core.h"
#include "tests/support/aac/AacStreamReader.h"
#include "tests/support/aac/AacTables.h"
#include "tests/support/aac/CoreSideBits.h"
#include "support/aac/TestSignals.h"

namespace {

// Window sequence 2 is eight short blocks; the test tallies the other three values, start and stop
// windows included, as long.
constexpr int kEightShort = 2;

// Built on the first call and then shared, so the tables are loaded once and the reference stays
// valid for every reader.
const aactest::AacTables& tables() {
  static const aactest::AacTables t(QAST_SHARED_DATA_DIR);
  return t;
}

struct Layout {
  int channels;
  int bitrate;
  int stereoMode;
};

// Each frame's raw block and, read right after it, the side bits counted
// for each element of the map in map order.
struct CoreRun {
  // Stays non-zero unless both initialisation calls succeed; raw and counted are then empty.
  int status = -1;
  std::vector<uint8_t> raw;
  std::vector<std::vector<int>> counted;
};

// Initialises twice: the call without a state only yields the size of the memory needed, the
// second sets up the state in that memory. Each frame's counts are read before the next frame is
// encoded, so counted has one entry per frame in raw.
CoreRun encode(const aactest::Pcm& pcm, const Layout& l, int objectType) {
  CoreRun run;
  int size = 0;
  const int stereo = l.channels == 1 ? 0 : l.stereoMode;
  run.status = aacencInit(nullptr, 48000, l.channels, l.bitrate, objectType, -1, stereo, 0, &size);
  if (run.status != 0) return run;
  // The 64 spare bytes leave room to move the state up to a 64-byte boundary. An address 16 past a
  // boundary is advanced by 48; one already on it gives 64, which the outer mask turns into 0.
  std::vector<uint8_t> block(static_cast<size_t>(size) + 64);
  uint8_t* p = block.data() + ((64 - (reinterpret_cast<uintptr_t>(block.data()) & 63)) & 63);
  auto* state = reinterpret_cast<aacencState*>(p);
  run.status = aacencInit(state, 48000, l.channels, l.bitrate, objectType, -1, stereo, 0, &size);
  if (run.status != 0) return run;
  // Samples are interleaved, so a frame takes 1024 values per channel: 2048 for stereo, 6144 for
  // six channels.
  const size_t values = 1024u * static_cast<size_t>(l.channels);
  std::vector<uint8_t> out(values + 1024);
  // Only whole frames are encoded. With 5000 stereo values the frames start at 0 and 2048, and the
  // last 904 values are dropped.
  for (size_t at = 0; at + values <= pcm.samples.size(); at += values) {
    int bytes = 0;
    aacencGetFrame(pcm.samples.data() + at, &bytes, out.data(), state);
    run.raw.insert(run.raw.end(), out.begin(), out.begin() + bytes);
    run.counted.push_back(aactest::countedSideBits(state));
  }
  // The state lives inside block, so it has to be closed before block is freed on return.
  aacencClose(state);
  return run;
}

// What the corpus reached, so the test shows it covered the cases that
// matter for the count.
struct Reached {
  // The channel tallies grow once per channel per frame, so a stereo frame adds two.
  int shortChannels = 0;
  int longChannels = 0;
  int ltpChannels = 0;
  int pairsWithoutCommonWindow = 0;
  int secondChannelLtp = 0;  // in a common window
  // Counts pairs with ms_mask_present 1, where a flag is written for each band; value 2 switches
  // all bands on without writing flags.
  int msPerBand = 0;
  int lfe = 0;
};

TEST(SideBits, CountedBeforeQuantisationEqualTheElementAsWritten) {
  const aactest::AacStreamReader reader(tables());
  const Layout layouts[] = {{1, 64000, 0}, {2, 128000, 1}, {2, 128000, 2}, {2, 128000, 3}, {6, 320000, 3}};
  // 2 is AAC LC and 4 is AAC LTP. The tallies start afresh for each, so coverage reached by one
  // cannot stand in for the other.
  for (const int objectType : {2, 4}) {
    Reached reached;
    for (const Layout& l : layouts) {
      std::vector<std::pair<std::string, aactest::Pcm>> signals;
      for (aactest::Tonal t : aactest::tonalSignals()) {
        signals.emplace_back(aactest::tonalName(t), aactest::makeTonal(t, 48000, l.channels, 1.0));
      }
      signals.emplace_back("castanets", aactest::makeSignal(aactest::Signal::Castanets, 48000, l.channels, 1.0));
      for (const auto& [name, pcm] : signals) {
        const std::string where = "object type " + std::to_string(objectType) + ", " + std::to_string(l.channels) +
                                  " ch, mode " + std::to_string(l.stereoMode) + ", " + name;
        SCOPED_TRACE(where);
        const CoreRun run = encode(pcm, l, objectType);
        ASSERT_EQ(run.status, 0);
        const aactest::ReadStream st = reader.readRaw(run.raw, {3, l.channels, objectType});
        // The message is evaluated only when the assertion fails, so front() is never called on an
        // empty list.
        ASSERT_TRUE(st.allFaults().empty()) << st.allFaults().front();
        // Equal sizes here and in the element check below are what make indexing run.counted with
        // the reader's f and e valid.
        ASSERT_EQ(st.frames.size(), run.counted.size());
        for (size_t f = 0; f < st.frames.size(); ++f) {
          const aactest::ReadFrame& fr = st.frames[f];
          ASSERT_EQ(fr.elements.size(), run.counted[f].size()) << "frame " << f;
          for (size_t e = 0; e < fr.elements.size(); ++e) {
            const aactest::ReadElement& el = fr.elements[e];
            for (int ch : el.channels) {
              const aactest::ReadChannel& rc = fr.channels[static_cast<size_t>(ch)];
              (rc.windowSequence == kEightShort ? reached.shortChannels : reached.longChannels) += 1;
              reached.ltpChannels += rc.ltp.dataPresent;
            }
            // Element id 1 is a channel pair, which is what allows channels[1] to be read below;
            // id 3 is the LFE.
            if (el.type == 1) {
              reached.pairsWithoutCommonWindow += el.commonWindow == 0;
              reached.secondChannelLtp +=
                  el.commonWindow != 0 && fr.channels[static_cast<size_t>(el.channels[1])].ltp.dataPresent != 0;
              reached.msPerBand += el.msMaskPresent == 1;
            }
            reached.lfe += el.type == 3;
            ASSERT_EQ(run.counted[f][e], aactest::writtenSideBits(fr, el)) << "frame " << f << ", element " << e << " (id " << el.type
                                                          << ")";
          }
        }
      }
    }
    SCOPED_TRACE("object type " + std::to_string(objectType));
    // Checked after all layouts because no single one reaches everything: mono has no pairs, for
    // instance. A zero would mean the equality above held without that case being tried.
    EXPECT_GT(reached.shortChannels, 0);
    EXPECT_GT(reached.longChannels, 0);
    EXPECT_GT(reached.pairsWithoutCommonWindow, 0);
    EXPECT_GT(reached.msPerBand, 0);
    EXPECT_GT(reached.lfe, 0);
    // Long-term prediction belongs to object type 4 only, so nothing is demanded of it for type 2.
    if (objectType == 4) {
      EXPECT_GT(reached.ltpChannels, 0);
      EXPECT_GT(reached.secondChannelLtp, 0);
    }
  }
}

}  // namespace
