#include "tests/support/AudioStreams.h"

#include <gtest/gtest.h>

#include <mediafw/MediaDefs.h>

namespace qast_test {

std::vector<uint8_t> rampBytes(uint64_t firstByte, size_t n) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t pos = firstByte + i;
    const uint16_t sample = uint16_t(pos / 2);
    out[i] = (pos & 1) != 0 ? uint8_t(sample >> 8) : uint8_t(sample & 0xFF);
  }
  return out;
}

void expectRawAudioFormat(const android::sp<android::MetaData>& format, int32_t sampleRate,
                          int32_t channels, int32_t maxInputSize) {
  ASSERT_NE(format, nullptr);
  const char* mime = nullptr;
  int32_t value = 0;
  EXPECT_TRUE(format->findCString(android::kKeyMIMEType, &mime));
  EXPECT_STREQ(mime, android::MEDIA_MIMETYPE_AUDIO_RAW);
  EXPECT_TRUE(format->findInt32(android::kKeySampleRate, &value));
  EXPECT_EQ(value, sampleRate);
  value = 0;
  EXPECT_TRUE(format->findInt32(android::kKeyChannelCount, &value));
  EXPECT_EQ(value, channels);
  value = 0;
  EXPECT_TRUE(format->findInt32(android::kKeyMaxInputSize, &value));
  EXPECT_EQ(value, maxInputSize);
}

}  // namespace qast_test
