// The float absolute value over every one of the 2^32 bit patterns.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

TEST(AbsExhaustive, EveryFloatPatternLosesOnlyItsSignBit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "too slow under a sanitizer";
#endif
  constexpr uint32_t kChunk = 1u << 20;
  std::vector<uint32_t> src(kChunk);
  std::vector<uint32_t> dst(kChunk);
  uint64_t wrong = 0;
  uint64_t firstWrong = 0;
  for (uint64_t base = 0; base < (uint64_t{1} << 32); base += kChunk) {
    for (uint32_t i = 0; i < kChunk; ++i) src[i] = static_cast<uint32_t>(base + i);
    // An odd start moves the head, the blocks and the tail across the chunk.
    const uint32_t skew = static_cast<uint32_t>(base >> 20) % 4;
    ASSERT_EQ(nrxsAbs_32f(reinterpret_cast<const float*>(src.data()) + skew, reinterpret_cast<float*>(dst.data()),
                          static_cast<int>(kChunk - skew)),
              nrxStatusOk);
    for (uint32_t i = skew; i < kChunk; ++i) {
      if (dst[i - skew] != (src[i] & 0x7FFFFFFFu)) {
        if (wrong++ == 0) firstWrong = base + i;
      }
    }
    // The skipped head of the chunk goes through the in-place form.
    if (skew != 0) {
      ASSERT_EQ(nrxsAbs_32f_I(reinterpret_cast<float*>(src.data()), static_cast<int>(skew)), nrxStatusOk);
    }
    for (uint32_t i = 0; i < skew; ++i) {
      if (src[i] != (static_cast<uint32_t>(base + i) & 0x7FFFFFFFu)) {
        if (wrong++ == 0) firstWrong = base + i;
      }
    }
  }
  EXPECT_EQ(wrong, 0u) << "first wrong pattern 0x" << std::hex << firstWrong;
}

}  // namespace
