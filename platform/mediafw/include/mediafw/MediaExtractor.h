#ifndef ANDROID_MEDIAFW_MEDIAEXTRACTOR_H
#define ANDROID_MEDIAFW_MEDIAEXTRACTOR_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <utils/RefBase.h>

#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>

namespace android {

// Splits a container into tracks, each read as a MediaSource.
class MediaExtractor : public RefBase {
 public:
  virtual size_t countTracks() = 0;
  // Null for an index that names no track.
  virtual sp<MediaSource> getTrack(size_t index) = 0;

  enum GetTrackMetaDataFlags {
    kIncludeExtensiveMetaData = 1,
  };
  virtual sp<MetaData> getTrackMetaData(size_t index, uint32_t flags = 0) = 0;

  // Metadata of the whole container; empty unless the extractor says more.
  virtual sp<MetaData> getMetaData();

  enum Flags {
    CAN_SEEK_BACKWARD = 1,
    CAN_SEEK_FORWARD = 2,
    CAN_PAUSE = 4,
    CAN_SEEK = 8,
  };
  // What a player may do with the content; everything unless restricted.
  virtual uint32_t flags() const;

  // Protected content is not handled here: no track carries such information.
  virtual char* getDrmTrackInfo(size_t trackID, int* len);
  virtual void setUID(uid_t uid);

 protected:
  MediaExtractor();
  ~MediaExtractor() override;

 private:
  MediaExtractor(const MediaExtractor&) = delete;
  MediaExtractor& operator=(const MediaExtractor&) = delete;
};

}  // namespace android

#endif
