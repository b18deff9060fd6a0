#ifndef ANDROID_MEDIAFW_MEDIADEFS_H
#define ANDROID_MEDIAFW_MEDIADEFS_H

namespace android {

// MIME types of the streams and containers the media framework knows.
extern const char* const MEDIA_MIMETYPE_VIDEO_AVC;
extern const char* const MEDIA_MIMETYPE_VIDEO_RAW;
extern const char* const MEDIA_MIMETYPE_AUDIO_RAW;
extern const char* const MEDIA_MIMETYPE_AUDIO_AAC;
extern const char* const MEDIA_MIMETYPE_AUDIO_G711_ALAW;
extern const char* const MEDIA_MIMETYPE_AUDIO_G711_MLAW;
extern const char* const MEDIA_MIMETYPE_CONTAINER_WAV;

}  // namespace android

#endif
