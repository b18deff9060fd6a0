#include <gtest/gtest.h>

#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/AudioCompare.h"
#include "tests/support/PcmFixture.h"

namespace {

const size_t kFrame = 1024;
const long kWindow = 24000;

// The fixture as a decoder would give it back: `lag` frames of silence
// first, then the frames in the order given by `frames` (indices of
// 1024-frame blocks of the source).
std::vector<int16_t> decodedAs(const std::vector<int16_t>& source, long lag, const std::vector<size_t>& frames) {
  std::vector<int16_t> out(size_t(lag) * 2, 0);
  for (size_t f : frames) {
    out.insert(out.end(), source.begin() + long(f * kFrame * 2), source.begin() + long((f + 1) * kFrame * 2));
  }
  return out;
}

// The comparison finds the lag of a faithful decode and shows a lost,
// repeated or swapped frame of the non-periodic fixture in its window.
TEST(AudioCompareTest, LagAndWindowsShowLostRepeatedAndSwappedFrames) {
  const size_t kFrames = 140;  // about 3 s
  const std::vector<int16_t> source = qast_test::pcmFixture(kFrames * kFrame);
  std::vector<size_t> order;
  for (size_t f = 0; f < kFrames; f++) order.push_back(f);
  struct Case {
    const char* name;
    std::vector<size_t> frames;
    bool faithful;
  };
  std::vector<size_t> lost = order, repeated = order, swapped = order;
  lost.erase(lost.begin() + 100);
  repeated.insert(repeated.begin() + 100, 100);
  std::swap(swapped[60], swapped[61]);
  const Case cases[] = {
      {"faithful", order, true}, {"lost", lost, false}, {"repeated", repeated, false}, {"swapped", swapped, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qast_test::AudioComparison r = qast_test::compareAudio(source, decodedAs(source, 2048, c.frames), 2, 8192, kWindow);
    EXPECT_EQ(r.lag(), 2048) << r.summary();
    ASSERT_EQ(r.channels.size(), 2u);
    for (const qast_test::ChannelComparison& ch : r.channels) {
      EXPECT_EQ(ch.windows.size(), std::min(kFrames, c.frames.size()) * kFrame / size_t(kWindow));
      if (c.faithful) {
        EXPECT_DOUBLE_EQ(ch.minCorrelation, 1.0);
        EXPECT_EQ(ch.minSnrDb, 200.0);
      }
    }
    EXPECT_EQ(r.windowsBelow(0.95).empty(), c.faithful) << r.windowsBelow(0.95);
  }
}

}  // namespace
