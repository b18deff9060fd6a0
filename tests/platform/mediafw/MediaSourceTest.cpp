/*
 * Pins what the media source and extractor base classes do when a subclass adds nothing of its
 * own. Two minimal subclasses fill in the required methods, and the tests call the inherited ones.
 * A further test follows a seek request through ReadOptions from set to clear.
 */
#include <gtest/gtest.h>

#include <mediafw/MediaExtractor.h>
#include <mediafw/MediaSource.h>

namespace android {
namespace {

// The least a source must provide; everything else is the platform's default.
class BareSource : public MediaSource {
 public:
  status_t start(MetaData*) override { return OK; }
  status_t stop() override { return OK; }
  sp<MetaData> getFormat() override { return new MetaData; }
  status_t read(MediaBuffer** buffer, const ReadOptions*) override {
    *buffer = nullptr;
    // The end of the stream comes with a null buffer, so the caller has nothing to release.
    return ERROR_END_OF_STREAM;
  }
};

// Leaves getMetaData and getDrmTrackInfo to the base class, which is what the test calls.
class BareExtractor : public MediaExtractor {
 public:
  size_t countTracks() override { return 0; }
  sp<MediaSource> getTrack(size_t) override { return nullptr; }
  sp<MetaData> getTrackMetaData(size_t, uint32_t) override { return nullptr; }
};

TEST(MediaSourceTest, PauseAndSetBuffersAreUnsupportedByDefault) {
  sp<MediaSource> source = new BareSource;
  EXPECT_EQ(source->pause(), -1010);
  Vector<MediaBuffer*> buffers;
  EXPECT_EQ(source->setBuffers(buffers), -1010);
}

TEST(MediaSourceTest, ReadOptionsCarryASeekUntilCleared) {
  MediaSource::ReadOptions options;
  int64_t timeUs = -1;
  // A mode that no later check expects, so a getSeekTo that left it unwritten would be noticed.
  MediaSource::ReadOptions::SeekMode mode = MediaSource::ReadOptions::SEEK_NEXT_SYNC;
  EXPECT_FALSE(options.getSeekTo(&timeUs, &mode));

  options.setSeekTo(500000, MediaSource::ReadOptions::SEEK_CLOSEST);
  ASSERT_TRUE(options.getSeekTo(&timeUs, &mode));
  EXPECT_EQ(timeUs, 500000);
  EXPECT_EQ(mode, MediaSource::ReadOptions::SEEK_CLOSEST);

  // Time 0 is a real seek target, not the absence of one. Leaving out the mode selects
  // SEEK_CLOSEST_SYNC and does not keep the SEEK_CLOSEST set before.
  options.setSeekTo(0);
  ASSERT_TRUE(options.getSeekTo(&timeUs, &mode));
  EXPECT_EQ(timeUs, 0);
  EXPECT_EQ(mode, MediaSource::ReadOptions::SEEK_CLOSEST_SYNC);

  options.clearSeekTo();
  EXPECT_FALSE(options.getSeekTo(&timeUs, &mode));
}

TEST(MediaExtractorTest, Defaults) {
  sp<MediaExtractor> extractor = new BareExtractor;
  sp<MetaData> meta = extractor->getMetaData();
  // The default is an empty object rather than null, so a caller can search it directly.
  ASSERT_NE(meta, nullptr);
  const char* mime = nullptr;
  EXPECT_FALSE(meta->findCString(kKeyMIMEType, &mime));
  int len = 7;
  EXPECT_EQ(extractor->getDrmTrackInfo(0, &len), nullptr);
}

}  // namespace
}  // namespace android
