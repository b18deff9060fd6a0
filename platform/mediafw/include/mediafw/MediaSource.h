#ifndef ANDROID_MEDIAFW_MEDIASOURCE_H
#define ANDROID_MEDIAFW_MEDIASOURCE_H

#include <stdint.h>

#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/Vector.h>

#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaErrors.h>
#include <mediafw/MetaData.h>

namespace android {

// The pull interface between media components: the consumer starts a source,
// reads buffers from it, releases each buffer it was given, and stops it.
class MediaSource : public virtual RefBase {
 public:
  // Options of one read: for now only a seek request.
  class ReadOptions {
   public:
    enum SeekMode {
      SEEK_PREVIOUS_SYNC,
      SEEK_NEXT_SYNC,
      SEEK_CLOSEST_SYNC,
      SEEK_CLOSEST,
    };

    ReadOptions();

    void setSeekTo(int64_t timeUs, SeekMode mode = SEEK_CLOSEST_SYNC);
    void clearSeekTo();
    // False when no seek was requested.
    bool getSeekTo(int64_t* timeUs, SeekMode* mode) const;

   private:
    bool mSeeking;
    int64_t mSeekTimeUs;
    SeekMode mSeekMode;
  };

  MediaSource();

  virtual status_t start(MetaData* params = nullptr) = 0;
  virtual status_t stop() = 0;
  virtual sp<MetaData> getFormat() = 0;
  // On success *buffer holds one reference, which the caller releases.
  virtual status_t read(MediaBuffer** buffer, const ReadOptions* options = nullptr) = 0;
  virtual status_t pause();
  virtual status_t setBuffers(const Vector<MediaBuffer*>& buffers);

 protected:
  ~MediaSource() override;

 private:
  MediaSource(const MediaSource&) = delete;
  MediaSource& operator=(const MediaSource&) = delete;
};

}  // namespace android

#endif
