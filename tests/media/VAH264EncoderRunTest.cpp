// The encoder at run time: its thread, read, run-time control, statistics,
// the listener and the cases where starting, stopping and the run-time
// requests go wrong.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaErrors.h>
#include <mediafw/testing/MediaBufferCount.h>
#include <utils/Log.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/Properties.h>
#include <videoencoder/testing/VideoEncoderControl.h>

#include "media/MetaDataKeys.h"
#include "media/QastStats.h"
#include "media/VAH264Encoder.h"
#include "support/host/ProcessState.h"
#include "tests/support/h264/H264Reader.h"
#include "tests/support/media/TestVideoSource.h"

namespace norla {
namespace qast {
namespace {

using android::MediaBuffer;
using android::sp;
using android::status_t;
using android::testing::LogCapture;
using android::testing::VideoEncoderCall;
using qast_test::TestVideoSource;

const int kInfo = android::ANDROID_LOG_INFO;
const int kWarn = android::ANDROID_LOG_WARN;
const int kError = android::ANDROID_LOG_ERROR;
const char* const kTag = "VAH264Encoder";

// Records the two notifications so that a test can check how often they come. The vector has no
// lock, so a test may read it only after stop has joined the encode thread.
class Listener : public IFormatChangeListener {
 public:
  SelectedCodec getSelectedCodec() override { return SelectedCodec(); }
  void onFirstInputFrame(int64_t ptsUs) override {
    firstInputs.push_back(ptsUs);
  }
  void onFirstAccessUnit() override { ++firstUnits; }
  std::vector<int64_t> firstInputs;  // only the encode thread writes it
  std::atomic<int> firstUnits{0};
};

class VAH264EncoderRunTest : public ::testing::Test {
 protected:
  // Replaces source, listener and encoder but does not start anything, so a test can still set
  // faults, properties or format keys before the start.
  void make(int rateN = 60000, int rateD = 1001, bool video = false, int width = 176,
            int height = 144) {
    source = new TestVideoSource(TestVideoSource::nv12Format(width, height, rateN, rateD));
    listener = new Listener;
    encoder = new VAH264Encoder(source, listener, 1, H264_PROFILE_CONSTRAINED_BASELINE,
                                H264_LEVEL_3_1);
    if (video) encoder->setConfig(VAH264Encoder::Config::presetVideo());
  }

  // Tests that loop over cases call this themselves to get rid of the previous encoder, so it must
  // cope with null members and with being run more than once. Such tests then clear the log,
  // because the stop and the earlier case have left lines in it.
  void TearDown() override {
    if (encoder != nullptr) encoder->stop();
    // The encoder's reference is dropped before the count, so that a frame it still kept from the
    // source would show as outstanding.
    encoder.clear();
    if (source != nullptr) {
      EXPECT_EQ(source->outstanding(), 0u);
    }
    // Checked in both directions: the line must be absent in ordinary tests and appear exactly
    // once where a test holds a unit across stop.
    EXPECT_EQ(log.count(kError, kTag, "Output buffer still held at stop, keeping buffer group"),
              expectHeldGroup ? 1u : 0u);
  }

  // The next unit: -61 answers are read past until the time runs out.
  status_t readUnit(std::vector<uint8_t>* au = nullptr, int64_t* pts = nullptr,
                    bool skipNoData = true) {
    // The limit turns an encoder that never delivers into a failed test instead of an endless
    // loop: after ten seconds the -61 is returned like any other status.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      MediaBuffer* b = nullptr;
      status_t s = encoder->read(&b);
      if (s == android::NOT_ENOUGH_DATA && skipNoData &&
          std::chrono::steady_clock::now() < end) {
        continue;
      }
      if (s == android::OK) {
        // The unit begins at the range offset, not at the start of the buffer, and must be copied
        // before the release below gives the buffer back.
        const uint8_t* d = static_cast<const uint8_t*>(b->data()) + b->range_offset();
        if (au != nullptr) au->assign(d, d + b->range_length());
        if (pts != nullptr) b->meta_data()->findInt64(kKeyTime, pts);
        // A buffer that is not released here would make the next stop wait for it and log the held
        // buffer error.
        b->release();
      }
      return s;
    }
  }

  // Type 0 stands for no filter, so the call counts the operation whatever its type.
  size_t countCalls(VideoEncoderCall::Op op, uint32_t type = 0) {
    size_t n = 0;
    for (const VideoEncoderCall& c : android::testing::videoEncoderCalls()) {
      if (c.op == op && (type == 0 || c.type == type)) ++n;
    }
    return n;
  }

  // Encode calls logged before the first setConfig of the type.
  size_t encodesBefore(uint32_t type) {
    size_t n = 0;
    for (const VideoEncoderCall& c : android::testing::videoEncoderCalls()) {
      if (c.op == VideoEncoderCall::kSetConfig && c.type == type) return n;
      if (c.op == VideoEncoderCall::kEncode) ++n;
    }
    // If the type was never set, the result is a value that no expected frame number can match by
    // chance.
    return SIZE_MAX;
  }

  // Declared first and therefore destroyed last, so the capture also covers the lines that the
  // encoder writes while the members go away.
  LogCapture log;
  sp<TestVideoSource> source;
  sp<Listener> listener;
  sp<VAH264Encoder> encoder;
  bool expectHeldGroup = false;
};

TEST_F(VAH264EncoderRunTest, IdrRequestAFourthOfASecondIn) {
  make();
  ASSERT_EQ(encoder->start(), android::OK);
  qast_test::h264::PcmDecoder decoder;
  std::vector<size_t> idrs;
  for (int i = 0; i < 20; ++i) {
    // 16683 us is one frame at 60000/1001. Pushing one frame and reading one unit in turn ties
    // each unit to its frame, so index i is valid for both.
    source->pushFrame(uint64_t(i), i * 16683);
    std::vector<uint8_t> au;
    int64_t pts = -1;
    ASSERT_EQ(readUnit(&au, &pts), android::OK);
    EXPECT_EQ(pts, i * 16683);
    qast_test::h264::AccessUnitInfo info;
    // The decoder lives across the loop and gets every unit in order, as later pictures may depend
    // on earlier ones.
    ASSERT_TRUE(decoder.decode(au, nullptr, &info)) << decoder.error();
    if (info.idr) idrs.push_back(size_t(i));
  }
  // A quarter of a second is 59.94 / 4 = 14.98 frames, cut to 14. Frames 0 to 13 are encoded
  // before the request, so it acts on frame 14.
  EXPECT_EQ(encodesBefore(android::VideoConfigTypeIDRRequest), 14u);
  EXPECT_EQ(countCalls(VideoEncoderCall::kSetConfig, android::VideoConfigTypeIDRRequest), 1u);
  EXPECT_EQ(idrs, (std::vector<size_t>{0, 14}));
}

TEST_F(VAH264EncoderRunTest, LongIntraPeriodFromFrame120) {
  make(60000, 1001, true);
  ASSERT_EQ(encoder->start(), android::OK);
  // Five frames more than the switch at 120 needs, so a second change soon after it would show in
  // the record read below.
  for (int i = 0; i < 125; ++i) {
    source->pushFrame(uint64_t(i), i);
    ASSERT_EQ(readUnit(), android::OK);
  }
  EXPECT_EQ(encodesBefore(android::VideoConfigTypeAVCIntraPeriod), 120u);
  android::VideoConfigAVCIntraPeriod intra{};
  for (const VideoEncoderCall& c : android::testing::videoEncoderCalls()) {
    if (c.op == VideoEncoderCall::kSetConfig && c.type == android::VideoConfigTypeAVCIntraPeriod) {
      intra = c.as<android::VideoConfigAVCIntraPeriod>();
    }
  }
  // Ten seconds at 60000/1001 are 599.4 frames, cut to 599. The video preset starts with a period
  // of 40, so this is a change at run time.
  EXPECT_EQ(intra.intraPeriod, 599u);
  EXPECT_EQ(log.count(kInfo, kTag,
                      "new encoder config set for VideoConfigAVCIntraPeriod after "
                      "mFrameCount(120) with intraPeriod(599)"),
            1u);
  // With the video preset the period is changed instead of requesting an IDR picture, so no
  // request may appear.
  EXPECT_EQ(countCalls(VideoEncoderCall::kSetConfig, android::VideoConfigTypeIDRRequest), 0u);
}

TEST_F(VAH264EncoderRunTest, SetBitRate) {
  make();
  EXPECT_EQ(encoder->setBitRate(3000000), android::NO_INIT);
  EXPECT_EQ(encoder->getEncoderBitrate(), android::NO_INIT);
  ASSERT_EQ(encoder->start(), android::OK);
  EXPECT_EQ(encoder->setBitRate(3000000), android::NO_INIT);  // no frame yet
  source->pushFrame(0, 0);
  // A delivered unit proves that a frame has been encoded, which is the condition for setBitRate
  // to stop answering NO_INIT.
  ASSERT_EQ(readUnit(), android::OK);
  EXPECT_EQ(encoder->getEncoderBitrate(), 2000000);

  EXPECT_EQ(encoder->setBitRate(-1), android::BAD_VALUE);
  EXPECT_EQ(log.count(kError, kTag, "Too low to set new bit rate -1"), 1u);
  // Asking for the current rate succeeds without a call to the library, as the single recorded
  // change at the end confirms.
  EXPECT_EQ(encoder->setBitRate(2000000), android::OK);
  EXPECT_EQ(log.count(kInfo, kTag, "No Need to change the BitRate bitrate = 2000000"), 1u);

  android::testing::VideoEncoderFaults faults;
  faults.bitRateConfigResult = android::ENCODE_FAIL;
  android::testing::setVideoEncoderFaults(faults);
  // A rate that the library refuses is logged, but the caller still gets OK. Only
  // getEncoderBitrate shows that the old rate is in force.
  EXPECT_EQ(encoder->setBitRate(3000000), android::OK);
  EXPECT_EQ(log.count(kError, kTag, "setConfig Failed"), 1u);
  EXPECT_EQ(encoder->getEncoderBitrate(), 2000000);

  android::testing::setVideoEncoderFaults(android::testing::VideoEncoderFaults());
  EXPECT_EQ(encoder->setBitRate(3000000), android::OK);
  EXPECT_EQ(log.count(kInfo, kTag, "New Bitrate = 3000000 is set."), 1u);
  EXPECT_EQ(encoder->getEncoderBitrate(), 3000000);
  // Of the calls above only the last one took effect; the negative, the equal and the refused rate
  // leave no entry.
  EXPECT_EQ(android::testing::videoEncoderBitRateChanges(), (std::vector<uint32_t>{3000000}));
  int32_t v = 0;
  encoder->getFormat()->findInt32(kKeyBitRate, &v);
  EXPECT_EQ(v, 3000000);
}

// Any number of -61 answers since the last read make one -61; stream ends
// come after the frames in flight.
TEST_F(VAH264EncoderRunTest, SourceStatuses) {
  struct Case {
    status_t status;
    // End of stream and a format change are normal ends and get no error line; the status -5 is a
    // failure and does.
    bool logged;
  } cases[] = {{android::ERROR_END_OF_STREAM, false},
               {android::INFO_FORMAT_CHANGED, false},
               {-5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    TearDown();
    log.clear();
    make();
    source->setHoldWhenEmpty(true);
    ASSERT_EQ(encoder->start(), android::OK);
    for (int i = 0; i < 3; ++i) source->pushStatus(android::NOT_ENOUGH_DATA);
    // The three statuses take three reads, so a fourth one shows that the encode thread has dealt
    // with all of them before the test reads.
    ASSERT_TRUE(source->waitReads(4, 5000));
    // The helper must not skip -61 here, because that answer is the result under test. The next
    // read must already deliver the frame, so the three answers have become one.
    EXPECT_EQ(readUnit(nullptr, nullptr, false), android::NOT_ENOUGH_DATA);
    source->pushFrame(0, 7);
    // The status is queued right behind the frame, so the encoder may know of the end before the
    // frame's unit has been read. The unit must still come first.
    source->pushStatus(c.status);
    int64_t pts = 0;
    EXPECT_EQ(readUnit(nullptr, &pts, false), android::OK);
    EXPECT_EQ(pts, 7);
    EXPECT_EQ(readUnit(nullptr, nullptr, false), c.status);
    EXPECT_EQ(log.count(kInfo, kTag, "Reporting status code " + std::to_string(c.status)), 1u);
    EXPECT_EQ(log.count(kError, kTag, "Failed to read input video frame: " +
                                          std::to_string(c.status)),
              c.logged ? 1u : 0u);
    // The stream stays ended.
    EXPECT_EQ(readUnit(nullptr, nullptr, false), c.status);
  }
}

TEST_F(VAH264EncoderRunTest, LibraryErrors) {
  struct Case {
    const char* name;
    android::testing::VideoEncoderFaults faults;
    // The length also sets how many rounds a case runs. The two fatal cases stop after the error.
    std::vector<status_t> reads;  // for four frames
    std::string line;
  };
  // Builds a fault set from the defaults, so each row names only the fields in which it differs.
  auto faults = [](auto f) {
    android::testing::VideoEncoderFaults v;
    f(v);
    return v;
  };
  const status_t OK = android::OK;
  Case cases[] = {
      {"invalid surface", faults([](auto& f) { f.encodeFailFirst = 2; }), {OK, OK, OK},
       "Failed to encode input video frame beacuse of ENCODE_INVALID_SURFACE error. Going to "
       "try again"},
      {"encode error", faults([](auto& f) {
         f.encodeFailFirst = 2;
         f.encodeFailStatus = android::ENCODE_FAIL;
       }),
       {OK, android::UNKNOWN_ERROR}, "Failed to encode input video frame: -1"},
      {"output error", faults([](auto& f) {
         f.outputFailAt = 2;
         f.outputFailStatus = android::ENCODE_FAIL;
       }),
       {OK, android::UNKNOWN_ERROR}, "Failed to retrieve encoded video frame: -1"},
      {"no output", faults([](auto& f) { f.outputFailAt = 2; }),
       {OK, android::NOT_ENOUGH_DATA, OK, OK}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    log.clear();
    // The faults are set after the previous encoder is gone and before the new one starts, so they
    // apply to this case alone.
    android::testing::setVideoEncoderFaults(c.faults);
    make();
    ASSERT_EQ(encoder->start(), android::OK);
    for (size_t i = 0; i < c.reads.size(); ++i) {
      // One frame at a time, so each read sees its own frame's outcome.
      source->pushFrame(i, int64_t(i));
      // The second encode fails in this case without ending the stream. The spare frame gives the
      // encoder one more to go on with, so that the read of this round can return OK.
      if (c.name == std::string("invalid surface") && i == 1) source->pushFrame(9, 9);
      // Only the case without output expects a -61; everywhere else it just means that the unit is
      // not ready and is skipped.
      EXPECT_EQ(readUnit(nullptr, nullptr, c.reads[i] != android::NOT_ENOUGH_DATA), c.reads[i])
          << i;
    }
    if (!c.line.empty()) {
      EXPECT_EQ(log.count(kError, kTag, c.line), 1u);
    }
  }
}

TEST_F(VAH264EncoderRunTest, StatisticsAndTheListener) {
  // Set before the statistics are started, so that they find the property.
  android::testing::setProperty("qast.media.statistics", "1");
  QastStats::getInstance()->start();
  make();
  // The same encoder and listener serve both rounds. A single entry of 1000, and none of 1100,
  // shows that the first frame is reported once per encoder and not once per start.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(encoder->start(), android::OK);
    for (int i = 0; i < 3; ++i) {
      source->pushFrame(uint64_t(i), 1000 + round * 100 + i);
      ASSERT_EQ(readUnit(), android::OK);
    }
    encoder->stop();
  }
  QastStats::getInstance()->stop();
  EXPECT_EQ(listener->firstInputs, (std::vector<int64_t>{1000}));
  EXPECT_EQ(listener->firstUnits.load(), 1);
  // Compares only the beginning of a line, because the text after the sample count depends on
  // timing.
  auto has = [&](const std::string& prefix) {
    for (const auto& l : log.lines()) {
      if (l.tag == "QastStats" && l.text.rfind(prefix, 0) == 0) return true;
    }
    return false;
  };
  // Two rounds of three frames give 6 samples. The interval needs a previous output in the same
  // round, so it gets 2 * (3 - 1) = 4.
  EXPECT_TRUE(has("Enc Time (millis): samples=6"));
  EXPECT_TRUE(has("Enc Bits (kilobits): samples=6"));
  // The output interval is measured from the second output of each start.
  EXPECT_TRUE(has("Output FPS (millis): samples=4"));
}

TEST_F(VAH264EncoderRunTest, StartStopCyclesReturnEverything) {
  // Taken before the encoder exists. Other buffers may be alive in the process, so later checks
  // compare with this number and not with 0.
  size_t buffers = android::testing::liveMediaBufferCount();
  make();
  for (int round = 0; round < 4; ++round) {
    ASSERT_EQ(encoder->start(), android::OK);
    // A second start is harmless: it returns OK, logs a warning and, as the thread count below
    // shows, adds no second encode thread.
    EXPECT_EQ(encoder->start(), android::OK);
    EXPECT_EQ(log.count(kWarn, kTag, "Call start() when encoder already started"),
              size_t(round + 1));
    EXPECT_TRUE(
        qast_test::eventually([] { return qast_test::threadsNamed("qast_video_enc") == 1; }));
    // Three frames go in but only one unit is read, so stop meets frames that are still queued or
    // being encoded.
    for (int i = 0; i < 3; ++i) source->pushFrame(uint64_t(i), i);
    ASSERT_EQ(readUnit(), android::OK);
    // Frames still queued or in flight go back at stop.
    ASSERT_EQ(encoder->stop(), android::OK);
    EXPECT_EQ(source->outstanding(), 0u);
    EXPECT_EQ(android::testing::liveVideoEncoderCount(), 0u);
    EXPECT_EQ(android::testing::liveMediaBufferCount(), buffers);
    source->waitDrained(1000);
  }
  EXPECT_EQ(encoder->stop(), android::OK);
  EXPECT_EQ(log.count(kWarn, kTag, "Call stop() when encoder has not started"), 1u);
  for (const char* line : {"Joining encode thread", "Releasing encoder", "Stopping source",
                           "stop - DONE"}) {
    // Four and not five: the extra stop above ends after its warning and goes through none of
    // these steps.
    EXPECT_EQ(log.count(kInfo, kTag, line), 4u) << line;
  }
  EXPECT_EQ(source->starts(), 4);
  EXPECT_EQ(source->stops(), 4);
  encoder.clear();
  EXPECT_EQ(log.count(kInfo, kTag, "Destruct  VAH264Encoder"), 1u);
}

TEST_F(VAH264EncoderRunTest, ReadOptionsAreFatal) {
  make();
  ASSERT_EQ(encoder->start(), android::OK);
  android::MediaSource::ReadOptions options;
  // Even default options are fatal, because the check looks at the pointer and not at the content.
  EXPECT_DEATH(
      {
        MediaBuffer* b = nullptr;
        encoder->read(&b, &options);
      },
      "CHECK\\(!options\\) failed");
}

// A start that fails leaves nothing behind, and the next one starts afresh.
TEST_F(VAH264EncoderRunTest, FailedStartIsUndone) {
  // The cases fail at three successive points: creating the library encoder, accepting the
  // source's colour format, and starting the library. Each later one has more to undo.
  struct Case {
    const char* name;
    bool createFails;
    android::Encode_Status startResult;
    int colorFormat;
    status_t status;
    std::pair<int, std::string> line;
  } cases[] = {
      {"create", true, android::ENCODE_SUCCESS, 21, android::NO_MEMORY,
       {kError, "Failed to create encoder"}},
      {"init check", false, android::ENCODE_SUCCESS, 19, android::BAD_VALUE,
       {kError, "Color format 19 is not supported"}},
      {"hardware start", false, android::ENCODE_FAIL, 21, android::UNKNOWN_ERROR,
       {kError, "Failed to initialize the encoder: -1"}},
  };
  size_t buffers = android::testing::liveMediaBufferCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    log.clear();
    android::testing::VideoEncoderFaults f;
    f.createFails = c.createFails;
    f.startResult = c.startResult;
    android::testing::setVideoEncoderFaults(f);
    make();
    // Set on the source's own format after make() and before the start that reads it; the retry
    // below puts 21 back the same way.
    source->getFormat()->setInt32(kKeyColorFormat, c.colorFormat);
    EXPECT_EQ(encoder->start(), c.status);
    EXPECT_EQ(log.count(c.line.first, kTag, c.line.second), 1u);
    EXPECT_EQ(source->starts(), 1);
    EXPECT_EQ(source->stops(), 1);
    EXPECT_EQ(android::testing::liveVideoEncoderCount(), 0u);
    EXPECT_EQ(android::testing::liveMediaBufferCount(), buffers);
    // A thread joined a moment ago may still be on its way out.
    EXPECT_TRUE(
        qast_test::eventually([] { return qast_test::threadsNamed("qast_video_enc") == 0; }));
    // After a failed start the encoder counts as not started, so stop only warns and the requests
    // below answer NO_INIT.
    EXPECT_EQ(encoder->stop(), android::OK);
    EXPECT_EQ(log.count(kWarn, kTag, "Call stop() when encoder has not started"), 1u);
    EXPECT_EQ(encoder->setBitRate(1), android::NO_INIT);
    EXPECT_EQ(encoder->requestIdrFrame(), android::NO_INIT);

    android::testing::setVideoEncoderFaults(android::testing::VideoEncoderFaults());
    source->getFormat()->setInt32(kKeyColorFormat, 21);
    // The retry uses the same encoder object, so state left over from the failed start would show
    // here.
    ASSERT_EQ(encoder->start(), android::OK);
    EXPECT_TRUE(
        qast_test::eventually([] { return qast_test::threadsNamed("qast_video_enc") == 1; }));
    source->pushFrame(0, 0);
    EXPECT_EQ(readUnit(), android::OK);
  }
}

TEST_F(VAH264EncoderRunTest, FailingIdrRequestIsLoggedAndReturned) {
  android::testing::VideoEncoderFaults f;
  f.idrRequestResult = android::ENCODE_FAIL;
  android::testing::setVideoEncoderFaults(f);
  make();
  ASSERT_EQ(encoder->start(), android::OK);
  // The encode thread's own request at frame 14 fails too, and goes on.
  for (int i = 0; i < 16; ++i) {
    source->pushFrame(uint64_t(i), i);
    ASSERT_EQ(readUnit(), android::OK);
  }
  EXPECT_EQ(log.count(kError, kTag, "requestIdrFrame: setConfig failed: -1"), 1u);
  // Unlike setBitRate, this call hands the library's status to the caller unchanged.
  EXPECT_EQ(encoder->requestIdrFrame(), android::ENCODE_FAIL);
  EXPECT_EQ(log.count(kError, kTag, "requestIdrFrame: setConfig failed: -1"), 2u);
}

// The sink's requests arrive on another thread while the encoder is
// stopped and started again.
TEST_F(VAH264EncoderRunTest, RequestsRaceStopAndStart) {
  make();
  std::atomic<bool> done{false};
  std::thread requester([&] {
    int n = 0;
    // The results are ignored, since the same call may find the encoder running or stopped; the
    // test is about the calls overlapping with start and stop.
    while (!done) {
      encoder->requestIdrFrame();
      // Five rates in turn, 1000000 to 1400000, make successive requests differ, so they do not
      // end early as an unchanged rate.
      encoder->setBitRate(1000000 + (n++ % 5) * 100000);
      encoder->getEncoderBitrate();
    }
  });
  for (int round = 0; round < 15; ++round) {
    ASSERT_EQ(encoder->start(), android::OK);
    for (int i = 0; i < 3; ++i) {
      source->pushFrame(uint64_t(i), i);
      ASSERT_EQ(readUnit(), android::OK);
    }
    ASSERT_EQ(encoder->stop(), android::OK);
  }
  // The flag must be set before the join, or the requester would never leave its loop, and the
  // join must come before the fixture lets go of the encoder.
  done = true;
  requester.join();
}

// A unit that a downstream holder keeps across stop keeps its group alive;
// the group goes once it is back.
TEST_F(VAH264EncoderRunTest, HeldOutputBufferKeepsItsGroup) {
  size_t buffers = android::testing::liveMediaBufferCount();
  make();
  ASSERT_EQ(encoder->start(), android::OK);
  source->pushFrame(0, 0);
  MediaBuffer* held = nullptr;
  status_t s;
  // Reads directly, because readUnit() would release the buffer that this test has to keep.
  while ((s = encoder->read(&held)) == android::NOT_ENOUGH_DATA) {
  }
  ASSERT_EQ(s, android::OK);
  auto begin = std::chrono::steady_clock::now();
  ASSERT_EQ(encoder->stop(), android::OK);
  // Stop gives the holder about a second to return the buffer before it gives up; the bound of 900
  // ms leaves room for timing.
  EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(900));
  EXPECT_EQ(log.count(kError, kTag, "Output buffer still held at stop, keeping buffer group"), 1u);
  // A restart builds a group of its own.
  ASSERT_EQ(encoder->start(), android::OK);
  source->pushFrame(1, 1);
  ASSERT_EQ(readUnit(), android::OK);
  // The buffer comes back while a newer group is in use, so it has to find its way to the old
  // group that was kept for it.
  held->release();
  encoder->stop();
  encoder.clear();
  // Equal counts mean that the group kept at the first stop is gone as well, together with that of
  // the second run.
  EXPECT_EQ(android::testing::liveMediaBufferCount(), buffers);
  // Tells TearDown to accept the one error line from the first stop. The second stop must not add
  // another, since all its buffers were back.
  expectHeldGroup = true;
}

}  // namespace
}  // namespace qast
}  // namespace norla
