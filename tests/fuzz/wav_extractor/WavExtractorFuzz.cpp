// A WAVE file is outside input: any bytes, served whole or a few at a time,
// must be sniffed, parsed and read without touching memory outside the
// buffers, and every read must end.
//
// The first byte is a read limit: 0 for whole reads, k > 0 for at most k
// bytes per readAt. The rest is the file.
#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <looper/AMessage.h>
#include <mediafw/DataSource.h>
#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MemorySource.h>
#include <mediafw/MetaData.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/Log.h>
#include <utils/String8.h>
#include <utils/testing/LogLevel.h>

#include "media/MetaDataKeys.h"
#include "media/NorlaWAVExtractor.h"

namespace {

using android::sp;

// Serves the bytes of another source at most limit bytes per readAt.
class CappedSource : public android::DataSource {
 public:
  CappedSource(const sp<android::DataSource>& inner, size_t limit)
      : mInner(inner), mLimit(limit) {}

  android::status_t initCheck() const override { return mInner->initCheck(); }
  ssize_t readAt(off64_t offset, void* data, size_t size) override {
    return mInner->readAt(offset, data, mLimit > 0 && size > mLimit ? mLimit : size);
  }
  android::status_t getSize(off64_t* size) override { return mInner->getSize(size); }

 private:
  const sp<android::DataSource> mInner;
  const size_t mLimit;
};

const size_t kMaxReads = 100000;
const size_t kMaxBufferBytes = 960;

// Reads until the stream ends, the first read carrying options; each buffer
// goes back before the next read.
void readToEnd(const sp<android::MediaSource>& source,
               const android::MediaSource::ReadOptions* options) {
  for (size_t i = 0; i < kMaxReads; ++i) {
    android::MediaBuffer* buffer = nullptr;
    const android::status_t err = source->read(&buffer, i == 0 ? options : nullptr);
    if (err != android::OK) {
      if (buffer != nullptr) __builtin_trap();
      return;
    }
    if (buffer == nullptr || buffer->range_length() == 0 ||
        buffer->range_length() > kMaxBufferBytes) {
      __builtin_trap();
    }
    int64_t timeUs = -1;
    if (!buffer->meta_data()->findInt64(norla::qast::kKeyTime, &timeUs) || timeUs < 0) {
      __builtin_trap();
    }
    buffer->release();
  }
}

}  // namespace

// Nearly every input is rejected with an error line; the lines would cost
// more than the parse.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  android::testing::setLogThreshold(android::ANDROID_LOG_ERROR + 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t readLimit = data[0];
  sp<android::DataSource> file = new android::MemorySource(data + 1, size - 1);
  sp<android::DataSource> source = new CappedSource(file, readLimit);

  android::String8 mime;
  float confidence = 0;
  sp<android::AMessage> sniffMeta;
  norla::qast::SniffWAV(source, &mime, &confidence, &sniffMeta);

  sp<norla::qast::WAVExtractor> extractor = new norla::qast::WAVExtractor(source);
  const size_t tracks = extractor->countTracks();
  extractor->getMetaData();
  extractor->getTrackMetaData(0);
  extractor->getTrack(1);
  if (tracks == 0) {
    if (extractor->getTrack(0) != nullptr) __builtin_trap();
    return 0;
  }

  int64_t durationUs = -1;
  if (!extractor->getTrackMetaData(0)->findInt64(norla::qast::kKeyDuration, &durationUs) ||
      durationUs < 0) {
    __builtin_trap();
  }
  sp<android::MediaSource> track = extractor->getTrack(0);
  if (track == nullptr || track->start() != android::OK) __builtin_trap();
  readToEnd(track, nullptr);
  const int64_t seeks[] = {-1, 0, durationUs / 2, durationUs, INT64_MAX};
  for (int64_t seekUs : seeks) {
    android::MediaSource::ReadOptions options;
    options.setSeekTo(seekUs);
    readToEnd(track, &options);
  }
  track->stop();
  return 0;
}
