/*
 * Defines the MIME type strings for video, audio and container formats as constant pointers, so
 * that components share a single spelling of each name.
 */
#include <mediafw/MediaDefs.h>

namespace android {

const char* const MEDIA_MIMETYPE_VIDEO_AVC = "video/avc";
const char* const MEDIA_MIMETYPE_VIDEO_RAW = "video/raw";
const char* const MEDIA_MIMETYPE_AUDIO_RAW = "audio/raw";
const char* const MEDIA_MIMETYPE_AUDIO_AAC = "audio/mp4a-latm";
const char* const MEDIA_MIMETYPE_AUDIO_G711_ALAW = "audio/g711-alaw";
const char* const MEDIA_MIMETYPE_AUDIO_G711_MLAW = "audio/g711-mlaw";
const char* const MEDIA_MIMETYPE_CONTAINER_WAV = "audio/x-wav";

}  // namespace android
