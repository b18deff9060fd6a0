/*
 * Supplies default answers for an extractor: empty metadata, all four seek and pause flags, no DRM
 * track information and an ignored UID.
 */
#include <mediafw/MediaExtractor.h>

namespace android {

MediaExtractor::MediaExtractor() = default;

MediaExtractor::~MediaExtractor() = default;

sp<MetaData> MediaExtractor::getMetaData() { return new MetaData; }

uint32_t MediaExtractor::flags() const {
  return CAN_SEEK_BACKWARD | CAN_SEEK_FORWARD | CAN_PAUSE | CAN_SEEK;
}

char* MediaExtractor::getDrmTrackInfo(size_t, int*) { return nullptr; }

void MediaExtractor::setUID(uid_t) {}

}  // namespace android
