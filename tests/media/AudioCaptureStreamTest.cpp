/*
 * Runs the audio capture chain in real time, from a scripted recorder through an LPCM or AAC
 * encoder into a transport stream writer, and compares the packets caught at the receiving end
 * with what the recorder delivered. The fixture builds the chain and holds it; the tests start the
 * writer, wait until enough PES packets have arrived, stop it and only then judge the captured
 * stream. Expected bytes and times are worked out from the recorder script's log of deliveries, so
 * the checks don't depend on how many buffers a run happens to make.
 */
#include <gtest/gtest.h>

#include <stdint.h>

#include <chrono>
#include <string>
#include <vector>

#include <audio/testing/AudioRecordControl.h>
#include <mediafw/testing/MediaBufferCount.h>
#include <utils/String16.h>

#include "media/LPCMEncoder.h"
#include "media/NorlaAACEncoder.h"
#include "media/NorlaAudioSource.h"
#include "media/NorlaMP2TSWriter.h"
#include "media/SyncedClock.h"
#include "tests/support/AudioStreams.h"
#include "support/host/ProcessState.h"
#include "tests/support/TsCapture.h"
#include "support/streamcheck/TsReader.h"
#include "tests/support/aac/AacStreamReader.h"
#include "tests/support/aac/AacTables.h"

namespace norla {
namespace qast {
namespace {

using android::sp;
using android::testing::AudioRecordControl;
using android::testing::AudioRecordScript;
using qast_test::CapturedBuffer;
using qast_test::TsPes;
using qast_test::TsReport;

const uint16_t kAudioPid = 0x1100;
// 10 s, the upper bound for one wait on the recorder's callbacks.
constexpr android::nsecs_t kWaitNs = 10000000000LL;

// ((t + 50 ms) in 90 kHz units, rounded), 33 bits.
uint64_t ptsOf(int64_t timeUs) { return uint64_t(((timeUs + 50000) * 9 + 50) / 100) & ((1ULL << 33) - 1); }

// The capture chain of an LPCM session, recorder in real time, as the only
// source of a writer whose stream the capture sees.
class AudioCaptureStreamTest : public ::testing::Test {
 protected:
  void build(uint32_t rate, bool aac = false) {
    clock = new SyncedClock;
    // The buffer size decides what one PES carries: 480 frames of two 16-bit channels are 1920
    // bytes of PCM, while 1024 frames are what one AAC frame encodes.
    source = new NorlaAudioSource(android::AUDIO_SOURCE_REMOTE_SUBMIX, clock, rate,
                                  aac ? 1024 : 480, android::String16("com.example.cast"), 2);
    // Fetched right after the source is made, so that the script belongs to this chain's recorder.
    script = AudioRecordControl::latest();
    if (aac) {
      encoder = new NorlaAACEncoder(source, 192000);
    } else {
      encoder = new LPCMEncoder(source, true);
    }
    writer = new NorlaMP2TSWriter(clock, false, nullptr);
    ASSERT_EQ(writer->addSource(encoder), 0);
  }
  void start() { ASSERT_EQ(writer->start(capture.sinkIp(), capture.rtpPort(), 0, 0), 0); }
  TsReport waitForPes(size_t count) {
    TsReport report;
    // Each poll overwrites the report, so after a timeout the caller still gets the last one. The
    // timeout is a non-fatal failure: the test goes on, possibly with fewer PES than it asked for.
    EXPECT_TRUE(qast_test::eventually([&] {
      report = capture.report();
      return report.pesOf(kAudioPid).size() >= count;
    }));
    return report;
  }
  // Every PES of the audio PID against the buffers the recorder's
  // deliveries make, in order and none missing.
  void expectStream(const TsReport& report, const std::vector<CapturedBuffer>& expected,
                    uint8_t rateCode) {
    std::vector<const TsPes*> pes = report.pesOf(kAudioPid);
    // Buffers delivered shortly before the stop may not have been sent, so the stream may be
    // shorter than the expectation, but not longer. The lower bound on its length comes from the
    // callers' waitForPes.
    ASSERT_LE(pes.size(), expected.size());
    for (size_t i = 0; i < pes.size(); ++i) {
      SCOPED_TRACE(i);
      const TsPes& p = *pes[i];
      EXPECT_EQ(p.streamId, 0xBD);
      // 1924 payload bytes plus 10 header bytes that follow the length field; the payload is a
      // 4-byte LPCM header and 1920 bytes of PCM.
      EXPECT_EQ(p.packetLength, 1934);
      ASSERT_TRUE(p.hasPts);
      EXPECT_EQ(p.pts, ptsOf(expected[i].timeUs));
      ASSERT_EQ(p.payload.size(), 1924u);
      EXPECT_EQ(std::vector<uint8_t>(p.payload.begin(), p.payload.begin() + 4),
                std::vector<uint8_t>({0xA0, 0x06, 0x00, rateCode}));
      std::vector<uint8_t> pcm(1920);
      // The stream has each sample's high byte first and the recorder's buffers have it last, so
      // the bytes of each pair are swapped back before comparing.
      for (size_t b = 0; b < pcm.size(); b += 2) {
        pcm[b] = p.payload[4 + b + 1];
        pcm[b + 1] = p.payload[4 + b];
      }
      ASSERT_EQ(pcm, expected[i].bytes);
    }
  }
  // Clock adjustments move the PCR; they are shown, not judged.
  void reportPcrSteps(const TsReport& report) {
    int steps = 0;
    for (int64_t gap : report.pcrGaps) {
      // At 27 ticks per microsecond the limit is 2,700,000 ticks, or 100 ms; a backward step
      // counts too.
      if (gap < 0 || gap > 2 * 50000 * 27) ++steps;
    }
    RecordProperty("pcr_steps", steps);
  }

  // Declared first, so that it outlives the writer that sends to it.
  qast_test::TsCapture capture;
  sp<SyncedClock> clock;
  sp<NorlaAudioSource> source;
  // Still usable once the source is gone, which lets a test ask whether the recorder is alive.
  AudioRecordScript script;
  sp<android::MediaSource> encoder;
  sp<NorlaMP2TSWriter> writer;
};

TEST_F(AudioCaptureStreamTest, StreamCarriesTheRecordedPcmWithSilenceAndGapsForLostFrames) {
  struct Case {
    uint32_t rate;
    uint8_t descriptorByte;
    uint8_t rateCode;
  };
  for (const Case& c : {Case{48000, 0x46, 0x11}, Case{44100, 0x26, 0x09}}) {
    SCOPED_TRACE(c.rate);
    // Both rates share one fixture, so the first round's packets must go before the second chain
    // sends.
    capture.clear();
    build(c.rate);
    start();
    ASSERT_TRUE(script.waitForCallbacks(10, kWaitNs));
    // The losses are 700, 250 and 1500 frames against buffers of 480: more than one buffer, less
    // than one, and more than three. Callbacks have to run between them, because the check below
    // expects three separate entries.
    script.addLostFrames(700);
    ASSERT_TRUE(script.waitForCallbacks(20, kWaitNs));
    script.addLostFrames(250);
    ASSERT_TRUE(script.waitForCallbacks(30, kWaitNs));
    script.addLostFrames(1500);
    waitForPes(45);
    ASSERT_EQ(writer->stop(), 0);

    // Taken again after the stop, to include packets sent since the last poll.
    TsReport report = capture.report();
    ASSERT_FALSE(report.pmts.empty());
    ASSERT_EQ(report.pmts.back().streams.size(), 1u);
    const qast_test::TsPmtStream& stream = report.pmts.back().streams[0];
    EXPECT_EQ(stream.streamType, 0x83);
    EXPECT_EQ(stream.pid, kAudioPid);
    EXPECT_EQ(stream.esInfo, std::vector<uint8_t>({0x83, 0x02, c.descriptorByte, 0x2F}));
    EXPECT_EQ(report.faultsWith("continuity"), 0u) << report.faultText();

    std::vector<CapturedBuffer> expected =
        qast_test::expectedCapture(script.deliveries(), c.rate, 480, 4);
    expectStream(report, expected, c.rateCode);
    // The three losses reached the recorder's callbacks, and the stream
    // reaches past the last of them, so its silence and gaps were checked.
    std::vector<android::testing::AudioDelivery> d = script.deliveries();
    std::vector<uint32_t> losses;
    size_t lastLoss = 0;
    for (size_t i = 0; i < d.size(); ++i) {
      if (d[i].lostFrames == 0) continue;
      losses.push_back(d[i].lostFrames);
      lastLoss = i;
    }
    EXPECT_EQ(losses, std::vector<uint32_t>({700, 250, 1500}));
    // With the last loss at delivery 30, for example, at least 33 PES are needed.
    EXPECT_GT(report.pesOf(kAudioPid).size(), lastLoss + 2);
    reportPcrSteps(report);
    writer.clear();
    encoder.clear();
    source.clear();
  }
}

TEST_F(AudioCaptureStreamTest, PauseAndPlayStartANewTimeLineAndLeaveNothingBehind) {
  const size_t buffersBefore = android::testing::liveMediaBufferCount();
  build(48000);
  start();
  waitForPes(10);
  ASSERT_EQ(writer->stop(), 0);
  // The script's log runs on across stop and start, so this count marks where the second run's
  // deliveries begin.
  const size_t firstRun = script.deliveries().size();
  EXPECT_FALSE(script.started());

  capture.clear();
  start();
  TsReport report = waitForPes(10);
  ASSERT_EQ(writer->stop(), 0);
  report = capture.report();
  std::vector<android::testing::AudioDelivery> all = script.deliveries();
  std::vector<android::testing::AudioDelivery> second(all.begin() + long(firstRun), all.end());
  expectStream(report, qast_test::expectedCapture(second, 48000, 480, 4), 0x11);
  // Time zero gives PTS 4500, the 50 ms offset alone, so the second run doesn't continue the first
  // one's times.
  EXPECT_EQ(report.pesOf(kAudioPid).front()->pts, ptsOf(0));
  EXPECT_EQ(report.faultsWith("continuity"), 0u) << report.faultText();

  // The chain's references must be dropped before the buffer count and the recorder's end can be
  // checked.
  writer.clear();
  encoder.clear();
  source.clear();
  EXPECT_EQ(android::testing::liveMediaBufferCount(), buffersBefore);
  EXPECT_FALSE(script.alive());
}

// The AAC chain: each recorder buffer of 1024 frames becomes one PES that
// carries exactly one ADTS frame, stamped with the buffer's audio time.
TEST_F(AudioCaptureStreamTest, AacStreamCarriesOneAdtsFramePerPes) {
  static const aactest::AacTables tables(QAST_SHARED_DATA_DIR);
  ASSERT_TRUE(tables.ok()) << QAST_SHARED_DATA_DIR;
  build(48000, true);
  start();
  waitForPes(40);
  ASSERT_EQ(writer->stop(), 0);

  TsReport report = capture.report();
  ASSERT_FALSE(report.pmts.empty());
  ASSERT_EQ(report.pmts.back().streams.size(), 1u);
  const qast_test::TsPmtStream& stream = report.pmts.back().streams[0];
  EXPECT_EQ(stream.streamType, 0x0F);
  EXPECT_EQ(stream.pid, kAudioPid);
  EXPECT_TRUE(stream.esInfo.empty());
  EXPECT_EQ(report.faultsWith("continuity"), 0u) << report.faultText();

  const aactest::AacStreamReader reader(tables);
  std::vector<const TsPes*> pes = report.pesOf(kAudioPid);
  ASSERT_GE(pes.size(), 40u);
  ASSERT_TRUE(pes[0]->hasPts);
  // Buffer k's time is k * 1024 / 48000 s: PTS 4500 + 1920 k.
  EXPECT_EQ((pes[0]->pts - 4500) % 1920, 0u);
  for (size_t i = 0; i < pes.size(); ++i) {
    SCOPED_TRACE(i);
    const TsPes& p = *pes[i];
    EXPECT_EQ(p.streamId, 0xCA);
    ASSERT_TRUE(p.hasPts);
    // 1024 frames last 21333.33 us, yet the steps are exact: 21333 us gives (71333 * 9 + 50) / 100
    // = 6420, which is 4500 + 1920.
    EXPECT_EQ(p.pts, pes[0]->pts + 1920 * i);
    aactest::ReadStream adts = reader.readAdts(p.payload);
    EXPECT_TRUE(adts.allFaults().empty()) << adts.allFaults().front();
    ASSERT_EQ(adts.frames.size(), 1u);
    // The ADTS frame fills the whole payload, with no bytes left over.
    EXPECT_EQ(size_t(adts.frames[0].adts.frameLength), p.payload.size());
    EXPECT_EQ(size_t(p.packetLength), p.payload.size() + 10);
    EXPECT_EQ(adts.frames[0].adts.channelConfiguration, 2);
    // Index 3 is 48000 Hz in ADTS.
    EXPECT_EQ(adts.frames[0].adts.samplingFrequencyIndex, 3);
  }
  writer.clear();
  encoder.clear();
  source.clear();
}

}  // namespace
}  // namespace qast
}  // namespace norla
