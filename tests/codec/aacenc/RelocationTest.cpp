// A state block that moves between frames: after aacencUpdateMemMap the
// encoder goes on as if it had never moved, for every object type, while
// the old copy is overwritten.
#include <gtest/gtest.h>

#include <cstdint>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "codec/aacenc/aacenc_core.h"

namespace {

struct Configuration {
  const char* label;
  int rate, channels, bitrate, objectType, aux;
};

// One block placed 64-byte aligned inside a buffer of its own.
struct Block {
  std::vector<uint8_t> buffer;
  uint8_t* at = nullptr;
  explicit Block(size_t size) : buffer(size + 64, 0) {
    at = buffer.data() + ((64 - (reinterpret_cast<uintptr_t>(buffer.data()) & 63)) & 63);
  }
  aacencState* state() const { return reinterpret_cast<aacencState*>(at); }
};

TEST(CoreRelocation, AMovedBlockEncodesTheSameFrames) {
  const Configuration setups[] = {
      {"LC stereo", 48000, 2, 128000, 2, -1},
      {"LTP stereo", 48000, 2, 128000, 4, -1},
      {"LC 5.1", 48000, 6, 320000, 2, -1},
      {"SBR stereo", 24000, 2, 48000, 2, 5},
      {"SBR with LTP stereo", 24000, 2, 48000, 4, 5},
      {"SBR 5.1", 22050, 6, 160000, 2, 5},
  };
  for (const Configuration& s : setups) {
    SCOPED_TRACE(s.label);
    int size = 0;
    ASSERT_EQ(aacencInit(nullptr, s.rate, s.channels, s.bitrate, s.objectType, s.aux, 1, 0, &size), 0);
    Block still(static_cast<size_t>(size));
    Block first(static_cast<size_t>(size));
    ASSERT_EQ(aacencInit(still.state(), s.rate, s.channels, s.bitrate, s.objectType, s.aux, 1, 0, &size), 0);
    ASSERT_EQ(aacencInit(first.state(), s.rate, s.channels, s.bitrate, s.objectType, s.aux, 1, 0, &size), 0);
    const int samples = (s.aux == 5 ? 2048 : 1024) * s.channels;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> d(-12000, 12000);
    std::vector<int16_t> pcm(static_cast<size_t>(samples));
    std::vector<uint8_t> a(static_cast<size_t>(1024 * s.channels + 1024));
    std::vector<uint8_t> b(a.size());
    aacencState* moving = first.state();
    std::vector<Block> places;
    places.reserve(4);
    for (int f = 0; f < 24; ++f) {
      // A tone with noise, so that prediction and SBR have work to do.
      for (int i = 0; i < samples; ++i) {
        pcm[static_cast<size_t>(i)] =
            static_cast<int16_t>(8000.0 * std::sin(0.05 * (f * samples + i) / s.channels) + d(rng) / 4);
      }
      if (f % 6 == 3) {
        // Move the block, rebase it and overwrite where it was.
        places.emplace_back(static_cast<size_t>(size));
        Block& to = places.back();
        uint8_t* from = reinterpret_cast<uint8_t*>(moving);
        std::memcpy(to.at, from, static_cast<size_t>(size));
        aacencUpdateMemMap(to.state(), to.at - from);
        std::memset(from, 0xA5, static_cast<size_t>(size));
        moving = to.state();
      }
      int bytesA = 0;
      int bytesB = 0;
      ASSERT_EQ(aacencGetFrame(pcm.data(), &bytesA, a.data(), still.state()), 0);
      ASSERT_EQ(aacencGetFrame(pcm.data(), &bytesB, b.data(), moving), 0) << "frame " << f;
      ASSERT_EQ(bytesA, bytesB) << "frame " << f;
      ASSERT_EQ(0, std::memcmp(a.data(), b.data(), static_cast<size_t>(bytesA))) << "frame " << f;
    }
    aacencClose(still.state());
    aacencClose(moving);
  }
}

}  // namespace
