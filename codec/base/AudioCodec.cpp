/*
 * Supplies the fallback GetDuration for audio codecs that do not override it, as AACEncoder does.
 */
#include "codec/base/AudioCodec.h"

namespace KVR {

const char* AudioCodec::GetClassName() { return "AudioCodec"; }

AudioCodec::AudioCodec() {}

AudioCodec::~AudioCodec() {}

Result AudioCodec::GetDuration(float* p) {
  if (p == nullptr) return ResultNullPointer;
  *p = -1.0f;
  return ResultNotImplemented;
}

}  // namespace KVR
