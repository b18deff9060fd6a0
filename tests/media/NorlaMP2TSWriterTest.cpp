#include <gtest/gtest.h>

#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <utils/String8.h>

#include "media/MetaDataKeys.h"
#include "media/NorlaMP2TSWriter.h"
#include "tests/support/MediaTestPeers.h"

namespace norla {
namespace qast {
namespace {

using android::sp;
using Peer = NorlaMP2TSWriterTestPeer;

// A source that only describes itself; no MIME type for null.
class FormatSource : public android::MediaSource {
 public:
  explicit FormatSource(const char* mime) : mMime(mime) {}
  android::status_t start(android::MetaData*) override { return 0; }
  android::status_t stop() override { return 0; }
  sp<android::MetaData> getFormat() override {
    sp<android::MetaData> meta = new android::MetaData;
    if (mMime != nullptr) meta->setCString(kKeyMIMEType, mMime);
    return meta;
  }
  android::status_t read(android::MediaBuffer**, const ReadOptions*) override {
    return android::ERROR_END_OF_STREAM;
  }

 private:
  const char* const mMime;
};

class NorlaMP2TSWriterTest : public ::testing::Test {
 protected:
  sp<SyncedClock> clock = new SyncedClock;
  sp<NorlaMP2TSWriter> writer = new NorlaMP2TSWriter(clock, false, nullptr);
};

TEST_F(NorlaMP2TSWriterTest, SourcesGoToTheStreamOfTheirType) {
  struct Case {
    const char* mime;
    android::status_t result;
    NorlaMP2TSWriter::StreamType stream;
  };
  const Case cases[] = {
      {android::MEDIA_MIMETYPE_AUDIO_RAW, 0, NorlaMP2TSWriter::StreamAudio},
      {android::MEDIA_MIMETYPE_AUDIO_AAC, 0, NorlaMP2TSWriter::StreamAudio},
      {android::MEDIA_MIMETYPE_VIDEO_AVC, 0, NorlaMP2TSWriter::StreamVideo},
      {"AUDIO/MP4A-LATM", 0, NorlaMP2TSWriter::StreamAudio},
      {android::MEDIA_MIMETYPE_VIDEO_RAW, android::ERROR_UNSUPPORTED, NorlaMP2TSWriter::StreamAudio},
      {nullptr, android::ERROR_UNSUPPORTED, NorlaMP2TSWriter::StreamAudio},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mime != nullptr ? c.mime : "no MIME type");
    sp<NorlaMP2TSWriter> fresh = new NorlaMP2TSWriter(clock, false, nullptr);
    sp<android::MediaSource> source = new FormatSource(c.mime);
    EXPECT_EQ(fresh->addSource(source), c.result);
    bool kept = c.result == 0;
    EXPECT_EQ(Peer::source(fresh, c.stream), kept ? source : nullptr);
    EXPECT_EQ(Peer::source(fresh, NorlaMP2TSWriter::StreamType(1 - c.stream)), nullptr);
  }
}

TEST_F(NorlaMP2TSWriterTest, AddReplacesAndRemoveDropsTheStreamsSource) {
  sp<android::MediaSource> first = new FormatSource(android::MEDIA_MIMETYPE_AUDIO_RAW);
  sp<android::MediaSource> second = new FormatSource(android::MEDIA_MIMETYPE_AUDIO_AAC);
  sp<android::MediaSource> video = new FormatSource(android::MEDIA_MIMETYPE_VIDEO_AVC);
  ASSERT_EQ(writer->addSource(first), 0);
  ASSERT_EQ(writer->addSource(second), 0);
  ASSERT_EQ(writer->addSource(video), 0);
  EXPECT_EQ(Peer::source(writer, NorlaMP2TSWriter::StreamAudio), second);
  EXPECT_EQ(writer->removeSource(NorlaMP2TSWriter::StreamAudio), 0);
  EXPECT_EQ(Peer::source(writer, NorlaMP2TSWriter::StreamAudio), nullptr);
  EXPECT_EQ(Peer::source(writer, NorlaMP2TSWriter::StreamVideo), video);
  EXPECT_EQ(writer->removeSource(NorlaMP2TSWriter::StreamType(2)), android::BAD_VALUE);
}

TEST_F(NorlaMP2TSWriterTest, StartsOnceUntilStopped) {
  EXPECT_EQ(writer->start(android::String8("127.0.0.1"), 19000, 19001, 19100), 0);
  EXPECT_DEATH(writer->start(android::String8("127.0.0.1"), 19000, 19001, 19100),
               "CHECK\\(!mStarted\\) failed");
  EXPECT_EQ(writer->stop(), 0);
  EXPECT_EQ(writer->start(android::String8("127.0.0.1"), 19000, 19001, 19100), 0);
  EXPECT_EQ(writer->stop(), 0);
}

}  // namespace
}  // namespace qast
}  // namespace norla
