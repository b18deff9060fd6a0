#ifndef QAST_MEDIA_WAVSOURCE_H
#define QAST_MEDIA_WAVSOURCE_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <mediafw/DataSource.h>
#include <mediafw/MediaBufferGroup.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace norla {
namespace qast {

// Reads size bytes at offset, calling readAt again after each short count
// until the bytes are there or readAt gives 0 or an error. The bytes read, or
// readAt's 0 or error when it gave none at all.
ssize_t readFullyAt(const android::sp<android::DataSource>& source, off64_t offset, void* data,
                    size_t size);

// The audio of a WAVE file's data chunk as a MediaSource: 16-bit PCM for PCM
// files of 8, 16 or 24 bits per sample, and the bytes unchanged for A-law
// and mu-law. Each buffer holds whole frames and is stamped with the time
// after its last frame. Read by one thread at a time.
class WAVSource : public android::MediaSource {
 public:
  // meta must hold the sample rate and the channel count (fatal CHECKs);
  // dataOffset and dataSize place the samples in the file.
  WAVSource(const android::sp<android::DataSource>& dataSource,
            const android::sp<android::MetaData>& meta, uint16_t waveFormat,
            int32_t bitsPerSample, off64_t dataOffset, uint32_t dataSize);

  android::status_t start(android::MetaData* params = nullptr) override;
  android::status_t stop() override;
  android::sp<android::MetaData> getFormat() override;
  // ERROR_END_OF_STREAM once no whole frame is left. The caller releases
  // each buffer before the next read.
  android::status_t read(android::MediaBuffer** buffer,
                         const ReadOptions* options = nullptr) override;

 protected:
  ~WAVSource() override;

 private:
  WAVSource(const WAVSource&) = delete;
  WAVSource& operator=(const WAVSource&) = delete;

  int32_t frameSize() const;

  const android::sp<android::DataSource> mDataSource;
  const android::sp<android::MetaData> mMeta;
  const uint16_t mWaveFormat;
  int32_t mSampleRate;
  int32_t mNumChannels;
  const int32_t mBitsPerSample;
  const off64_t mOffset;
  const uint32_t mSize;
  bool mStarted;
  android::MediaBufferGroup* mGroup;
  off64_t mCurrentPos;
};

}  // namespace qast
}  // namespace norla

#endif
