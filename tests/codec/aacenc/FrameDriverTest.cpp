// The frame driver on a state block of its own: the reservoir booking of
// silent and overspending frames, and the block's byte alignment.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "codec/aacenc/aacenc_core.h"

namespace {

struct Core {
  std::vector<uint8_t> memory;
  aacencState* state = nullptr;
  Core(int rate, int channels, int bitrate, int stereoMode = 1, int nsMode = 0) {
    int size = 0;
    EXPECT_EQ(aacencInit(nullptr, rate, channels, bitrate, 2, -1, stereoMode, nsMode, &size), 0);
    memory.assign(static_cast<size_t>(size) + 64, 0);
    uint8_t* p = memory.data() + ((64 - (reinterpret_cast<uintptr_t>(memory.data()) & 63)) & 63);
    state = reinterpret_cast<aacencState*>(p);
    EXPECT_EQ(aacencInit(state, rate, channels, bitrate, 2, -1, stereoMode, nsMode, &size), 0);
  }
  ~Core() { aacencClose(state); }
  int frame(const std::vector<int16_t>& pcm, std::vector<uint8_t>* out) {
    out->assign(static_cast<size_t>(1024 * state->channels + 1024), 0);
    int bytes = 0;
    EXPECT_EQ(aacencGetFrame(pcm.data(), &bytes, out->data(), state), 0);
    return bytes;
  }
};

TEST(FrameDriver, NullsAreRefused) {
  Core core(48000, 2, 128000);
  int bytes = 0;
  std::vector<int16_t> pcm(2048, 0);
  std::vector<uint8_t> out(4096);
  EXPECT_EQ(aacencGetFrame(nullptr, &bytes, out.data(), core.state), aacencStatusNullPointer);
  EXPECT_EQ(aacencGetFrame(pcm.data(), &bytes, nullptr, core.state), aacencStatusNullPointer);
}

TEST(FrameDriver, SilenceGrowsTheReservoirByTheUnspentBudget) {
  Core core(48000, 2, 128000);
  std::vector<int16_t> pcm(2048, 0);
  std::vector<uint8_t> out;
  aacencElementRecord& e = core.state->elementMap[0];
  ASSERT_EQ(e.elementType, aacencElementCpe);
  for (int f = 0; f < 20; ++f) {
    const int before = e.bitsUsed;
    const int bytes = core.frame(pcm, &out);
    // The pair's bits are the block less END and the alignment.
    const int written = bytes * 8;
    EXPECT_GE(e.bitsUsed - before, e.bitBudget - written);
    EXPECT_LE(e.bitsUsed - before, e.bitBudget - written + 3 + 7);
    EXPECT_EQ(out[static_cast<size_t>(bytes)], 0);
  }
  EXPECT_EQ(core.state->framesEncoded, 20);
}

TEST(FrameDriver, ReservoirStaysWithinItsBounds) {
  {
    Core core(48000, 2, 128000);
    aacencElementRecord& e = core.state->elementMap[0];
    e.bitsUsed = (1 << 30) - 100;
    std::vector<int16_t> pcm(2048, 0);
    std::vector<uint8_t> out;
    for (int f = 0; f < 100; ++f) core.frame(pcm, &out);
    EXPECT_EQ(e.bitsUsed, 1 << 30);
  }
  {
    // 1 bit/s: the budget is -3 and every frame overspends.
    Core core(48000, 2, 1);
    aacencElementRecord& e = core.state->elementMap[0];
    EXPECT_EQ(e.bitBudget, -3);
    e.bitsUsed = -(1 << 30) + 100;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> n(-30000, 30000);
    std::vector<int16_t> pcm(2048);
    std::vector<uint8_t> out;
    for (int f = 0; f < 100; ++f) {
      for (auto& v : pcm) v = static_cast<int16_t>(n(rng));
      core.frame(pcm, &out);
      ASSERT_GE(e.bitsUsed, -(1 << 30)) << f;
    }
    EXPECT_EQ(e.bitsUsed, -(1 << 30));
  }
}

TEST(FrameDriver, IdenticalRunsGiveIdenticalBlocks) {
  for (int mode : {1, 2, 3}) {
    for (int ns : {0, 1}) {
      Core a(48000, 2, 128000, mode, ns);
      Core b(48000, 2, 128000, mode, ns);
      std::mt19937 rng(static_cast<unsigned>(mode * 10 + ns));
      std::normal_distribution<double> n(0.0, 3000.0);
      std::vector<int16_t> pcm(2048);
      std::vector<uint8_t> outA, outB;
      for (int f = 0; f < 12; ++f) {
        for (size_t i = 0; i < pcm.size(); ++i) {
          // A click every fourth frame switches to short windows.
          const double click = (f % 4 == 3 && i / 2 == 700) ? 30000.0 : 0.0;
          const double v = n(rng) * (f % 4 == 3 ? 0.05 : 1.0) + click;
          pcm[i] = static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
        }
        const int na = a.frame(pcm, &outA);
        const int nb = b.frame(pcm, &outB);
        ASSERT_EQ(na, nb);
        ASSERT_EQ(outA, outB) << mode << " " << ns << " " << f;
        EXPECT_LE(na, 2 * 768) << mode << " " << ns << " " << f;
      }
    }
  }
}

}  // namespace
