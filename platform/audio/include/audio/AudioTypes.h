#ifndef ANDROID_AUDIO_AUDIOTYPES_H
#define ANDROID_AUDIO_AUDIOTYPES_H

#include <stdint.h>
#include <sys/types.h>

namespace android {

// Recording inputs.
enum audio_source_t : int32_t {
  AUDIO_SOURCE_DEFAULT = 0,
  // The mix of everything the device plays, as a recording input.
  AUDIO_SOURCE_REMOTE_SUBMIX = 8,
};

enum audio_format_t : uint32_t {
  AUDIO_FORMAT_PCM_16_BIT = 1,
};

typedef uint32_t audio_channel_mask_t;
enum : audio_channel_mask_t {
  AUDIO_CHANNEL_IN_STEREO = 12,
  AUDIO_CHANNEL_IN_MONO = 16,
};

enum audio_session_t : int32_t {
  AUDIO_SESSION_NONE = 0,
  AUDIO_SESSION_ALLOCATE = 0,
};

// Events a recording may be started on; only an immediate start is known.
enum sync_event_t : int32_t {
  SYNC_EVENT_NONE = 0,
};

enum audio_input_flags_t : uint32_t {
  AUDIO_INPUT_FLAG_NONE = 0,
};

// Attributes of a recording; only their presence is looked at here.
struct audio_attributes_t {
  uint32_t flags = 0;
};

}  // namespace android

#endif
