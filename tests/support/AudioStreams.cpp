/*
 * Predicts what a capture of the test ramp should contain and checks the format of a raw audio
 * track. The prediction lays silence and ramp bytes into one continuous stream and cuts it into
 * buffers of equal size. Lost frames that are not filled with silence are kept as a separate
 * count, which enters only the timestamps.
 */
#include "tests/support/AudioStreams.h"

#include <gtest/gtest.h>

#include <mediafw/MediaDefs.h>

namespace qast_test {

std::vector<uint8_t> rampBytes(uint64_t firstByte, size_t n) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t pos = firstByte + i;
    const uint16_t sample = uint16_t(pos / 2);
    // Even positions hold the low byte and odd ones the high byte: position 513 belongs to sample
    // 256 and gives 1.
    out[i] = (pos & 1) != 0 ? uint8_t(sample >> 8) : uint8_t(sample & 0xFF);
  }
  return out;
}

std::vector<CapturedBuffer> expectedCapture(
    const std::vector<android::testing::AudioDelivery>& deliveries, uint32_t sampleRate,
    uint32_t framesPerBuffer, uint32_t frameSize) {
  const size_t bufferBytes = size_t(framesPerBuffer) * frameSize;
  std::vector<uint8_t> stream;  // every byte put into buffers, in order
  std::vector<CapturedBuffer> out;
  uint64_t unreported = 0;
  int64_t skippedFrames = 0;
  for (const android::testing::AudioDelivery& d : deliveries) {
    unreported += d.lostFrames;
    uint64_t fill = 0;
    // Losses before the first complete buffer stay in unreported and are taken up together by the
    // first delivery after it.
    if (!out.empty()) {
      fill = unreported;
      unreported = 0;
      // With 1024 frames per buffer, 2500 lost frames skip 2048 and leave 452 of silence. Exactly
      // 1024 skip nothing and become silence in full.
      if (fill > framesPerBuffer) {
        skippedFrames += int64_t(fill / framesPerBuffer * framesPerBuffer);
        fill %= framesPerBuffer;
      }
    }
    if (d.bytes == 0) continue;
    stream.insert(stream.end(), size_t(fill) * frameSize, 0);
    std::vector<uint8_t> data = rampBytes(d.firstByte, d.bytes);
    stream.insert(stream.end(), data.begin(), data.end());
    // Buffers completed by this delivery carry every jump up to it.
    while ((out.size() + 1) * bufferBytes <= stream.size()) {
      CapturedBuffer b;
      // The third buffer of 1024 frames, after 2048 skipped ones, starts at frame 4096, which is
      // 85333 us at 48000 Hz.
      const int64_t frames = int64_t(out.size()) * framesPerBuffer + skippedFrames;
      b.timeUs = frames * 1000000 / int64_t(sampleRate);
      const size_t at = out.size() * bufferBytes;
      b.bytes.assign(stream.begin() + long(at), stream.begin() + long(at + bufferBytes));
      out.push_back(std::move(b));
    }
  }
  return out;
}

void expectRawAudioFormat(const android::sp<android::MetaData>& format, int32_t sampleRate,
                          int32_t channels, int32_t maxInputSize) {
  // Leaves only this function when it fails; the calling test runs on.
  ASSERT_NE(format, nullptr);
  const char* mime = nullptr;
  int32_t value = 0;
  EXPECT_TRUE(format->findCString(android::kKeyMIMEType, &mime));
  EXPECT_STREQ(mime, android::MEDIA_MIMETYPE_AUDIO_RAW);
  EXPECT_TRUE(format->findInt32(android::kKeySampleRate, &value));
  EXPECT_EQ(value, sampleRate);
  // Cleared so that the number found for the previous key cannot satisfy the next check.
  value = 0;
  EXPECT_TRUE(format->findInt32(android::kKeyChannelCount, &value));
  EXPECT_EQ(value, channels);
  value = 0;
  EXPECT_TRUE(format->findInt32(android::kKeyMaxInputSize, &value));
  EXPECT_EQ(value, maxInputSize);
}

}  // namespace qast_test
