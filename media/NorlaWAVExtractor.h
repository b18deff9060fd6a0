#ifndef QAST_MEDIA_NORLAWAVEXTRACTOR_H
#define QAST_MEDIA_NORLAWAVEXTRACTOR_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <looper/AMessage.h>
#include <mediafw/DataSource.h>
#include <mediafw/MediaExtractor.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/String8.h>

namespace norla {
namespace qast {

class WAVExtractorTestPeer;

// Splits a RIFF/WAVE file into its one audio track: PCM of 8, 16 or 24 bits,
// A-law or mu-law, mono or stereo. The file is outside input: a malformed or
// unsupported header leaves the extractor without a track and logs why.
class WAVExtractor : public android::MediaExtractor {
 public:
  explicit WAVExtractor(const android::sp<android::DataSource>& source);

  size_t countTracks() override;
  android::sp<android::MediaSource> getTrack(size_t index) override;
  android::sp<android::MetaData> getTrackMetaData(size_t index, uint32_t flags = 0) override;
  android::sp<android::MetaData> getMetaData() override;

 protected:
  ~WAVExtractor() override;

 private:
  friend class WAVExtractorTestPeer;

  WAVExtractor(const WAVExtractor&) = delete;
  WAVExtractor& operator=(const WAVExtractor&) = delete;

  android::status_t init();
  // Checks the first 16 bytes of a "fmt " chunk whose body starts at offset.
  android::status_t parseFormat(off64_t chunkOffset, off64_t offset, uint32_t chunkSize);

  android::sp<android::DataSource> mDataSource;
  android::status_t mInitCheck;
  bool mValidFormat;
  uint16_t mWaveFormat;
  uint32_t mNumChannels;
  uint32_t mSampleRate;
  uint32_t mBitsPerSample;
  off64_t mDataOffset;
  uint32_t mDataSize;
  android::sp<android::MetaData> mTrackMeta;
};

// True for bytes that start with "RIFF", any four bytes and "WAVE", with the
// container's MIME type and a confidence of 0.3; nothing is written otherwise.
bool SniffWAV(const android::sp<android::DataSource>& source, android::String8* mimeType,
              float* confidence, android::sp<android::AMessage>* meta);

}  // namespace qast
}  // namespace norla

#endif
