/*
 * Implements the seek request carried by read options, and default pause and setBuffers calls that
 * report them as unsupported.
 */
#include <mediafw/MediaSource.h>

namespace android {

MediaSource::ReadOptions::ReadOptions()
    : mSeeking(false), mSeekTimeUs(0), mSeekMode(SEEK_CLOSEST_SYNC) {}

void MediaSource::ReadOptions::setSeekTo(int64_t timeUs, SeekMode mode) {
  mSeeking = true;
  mSeekTimeUs = timeUs;
  mSeekMode = mode;
}

void MediaSource::ReadOptions::clearSeekTo() {
  mSeeking = false;
  mSeekTimeUs = 0;
  mSeekMode = SEEK_CLOSEST_SYNC;
}

// Both outputs are written even when no seek is set, so the return value decides whether they
// count.
bool MediaSource::ReadOptions::getSeekTo(int64_t* timeUs, SeekMode* mode) const {
  *timeUs = mSeekTimeUs;
  *mode = mSeekMode;
  return mSeeking;
}

MediaSource::MediaSource() = default;

MediaSource::~MediaSource() = default;

status_t MediaSource::pause() { return ERROR_UNSUPPORTED; }

status_t MediaSource::setBuffers(const Vector<MediaBuffer*>&) { return ERROR_UNSUPPORTED; }

}  // namespace android
