// The AAC encoder wrapper's access units, appended into one ADTS file,
// through ffmpeg and faad, and the decoded audio against the PCM it read.
#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

#include <mediafw/MediaBuffer.h>

#include "media/NorlaAACEncoder.h"
#include "tests/support/AudioCompare.h"
#include "tests/support/EsFiles.h"
#include "tests/support/PcmFixture.h"
#include "tests/support/ScriptedSource.h"
#include "support/host/Sysroot.h"
#include "tests/support/aac/Decoders.h"

namespace norla {
namespace qast {
namespace {

using android::MediaBuffer;
using android::sp;

// 10 s at 48000 Hz is 480000 frames, or 468.75 buffers of 1024, so the last 768 frames are never
// pushed.
const size_t kBuffers = 468;  // the whole buffers of 10 s
const size_t kFrames = 1024;
// Four bytes a frame: two channels of 16-bit samples.
const size_t kBufferBytes = kFrames * 4;
const long kMaxLag = 8192;
const long kWindow = 24000;  // 0.5 s

// Encodes the pushed buffers, joins the units that come back, and compares each decoder's PCM with
// the samples that went in. Both comparisons depend on pcmFixtureBytes and pcmFixture giving the
// same audio for the same length.
TEST(AacWrapperInteropTest, AccessUnitsDecodeInFfmpegAndFaadToTheSourcePcm) {
  qast_test::TempDir dir;
  if (!aactest::toolPresent("ffmpeg", dir.path()) || !aactest::toolPresent("faad", dir.path())) {
    GTEST_SKIP() << "ffmpeg or faad missing";
  }
  const std::vector<uint8_t> fixture = qast_test::pcmFixtureBytes(10 * 48000);
  sp<qast_test::ScriptedSource> source =
      new qast_test::ScriptedSource(qast_test::ScriptedSource::raw(48000, 2));
  for (size_t k = 0; k < kBuffers; k++) {
    const auto at = fixture.begin() + long(k * kBufferBytes);
    // The time stamp is computed from k each time, so rounding does not add up: buffer 1 is at
    // 21333 us, buffer 3 at exactly 64000 us.
    source->pushUnit(std::vector<uint8_t>(at, at + long(kBufferBytes)),
                     int64_t(k * kFrames * 1000000 / 48000));
  }
  sp<NorlaAACEncoder> encoder = new NorlaAACEncoder(source, 192000);
  ASSERT_EQ(encoder->start(), 0);
  std::vector<uint8_t> stream;
  for (size_t k = 0; k < kBuffers; k++) {
    MediaBuffer* out = nullptr;
    ASSERT_EQ(encoder->read(&out), 0) << k;
    // The unit starts at range_offset within the buffer, and its bytes are copied out before
    // release gives the buffer back.
    const uint8_t* data = static_cast<const uint8_t*>(out->data()) + out->range_offset();
    stream.insert(stream.end(), data, data + out->range_length());
    out->release();
  }
  ASSERT_EQ(encoder->stop(), 0);
  const std::string aac = dir.path() + "/out.aac";
  ASSERT_TRUE(qast_test::writeBytes(aac, stream));
  std::vector<int16_t> used = qast_test::pcmFixture(10 * 48000);
  // Cuts the reference to what was pushed: 468 x 1024 x 2 = 958464 samples.
  used.resize(kBuffers * kFrames * 2);

  // ffmpeg -v error -i out.aac -f s16le -: every frame, nothing on stderr.
  const aactest::ToolResult ff = aactest::ffmpegDecode(aac, "s16le", dir.path());
  ASSERT_TRUE(ff.ran);
  EXPECT_EQ(ff.exitStatus, 0);
  EXPECT_EQ(ff.err, "");
  // One decoded frame per access unit: 468 x 1024 x 4 = 1916928 bytes.
  ASSERT_EQ(ff.out.size(), kBuffers * kFrames * 4);
  std::vector<int16_t> ffPcm(ff.out.size() / 2);
  for (size_t i = 0; i < ffPcm.size(); i++) {
    // Low byte first. The uint8_t casts keep a byte of 0x80 or more from sign-extending over the
    // other: 0x80 0x01 gives 384, not -128.
    ffPcm[i] = int16_t(uint16_t(uint8_t(ff.out[2 * i]) | (uint8_t(ff.out[2 * i + 1]) << 8)));
  }

  // faad drops the first frame; it exits 0 even after an error line.
  const std::string faadRaw = dir.path() + "/dec.raw";
  const aactest::ToolResult fa = aactest::faadDecodeRaw(aac, faadRaw, dir.path());
  ASSERT_TRUE(fa.ran);
  EXPECT_EQ(fa.exitStatus, 0);
  EXPECT_TRUE(fa.errorLines.empty()) << fa.err;
  const std::vector<int16_t> faadPcm = aactest::readS16(faadRaw);
  ASSERT_EQ(faadPcm.size(), (kBuffers - 1) * kFrames * 2);

  const qast_test::AudioComparison ffc =
      qast_test::compareAudio(used, ffPcm, 2, kMaxLag, kWindow);
  const qast_test::AudioComparison fac = qast_test::compareAudio(used, faadPcm, 2, kMaxLag, kWindow);
  // Printed ahead of the checks, so the figures are in the log of a passing run too.
  printf("ffmpeg:\n%sfaad:\n%s", ffc.summary().c_str(), fac.summary().c_str());
  // Frame n carries input frame n - 2.
  EXPECT_EQ(ffc.lag(), 2048) << ffc.summary();
  // The frame faad leaves out takes 1024 off its delay, so 2048 becomes 1024.
  EXPECT_EQ(fac.lag(), ffc.lag() - 1024) << fac.summary();
  // Every 0.5 s window of each channel.
  EXPECT_EQ(ffc.windowsBelow(0.95), "") << "ffmpeg";
  EXPECT_EQ(fac.windowsBelow(0.95), "") << "faad";
  for (size_t ch = 0; ch < ffc.channels.size(); ch++) {
    RecordProperty("ffmpeg_snr_mean_db_" + std::to_string(ch), std::to_string(ffc.channels[ch].meanSnrDb));
  }
  for (size_t ch = 0; ch < fac.channels.size(); ch++) {
    RecordProperty("faad_snr_mean_db_" + std::to_string(ch), std::to_string(fac.channels[ch].meanSnrDb));
  }
}

}  // namespace
}  // namespace qast
}  // namespace norla
