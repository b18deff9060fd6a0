// The abstract audio codec: a codec that can report the duration of a frame.
#ifndef QAST_CODEC_BASE_AUDIOCODEC_H
#define QAST_CODEC_BASE_AUDIOCODEC_H

#include "codec/base/BaseCodec.h"

namespace KVR {

class AudioCodec : public BaseCodec {
  KVR_CLASS_IDENTITY(AudioCodec, BaseCodec)

 public:
  AudioCodec();
  ~AudioCodec() override;

  // Not implemented here: stores -1.0 and returns ResultNotImplemented.
  virtual Result GetDuration(float* p);
};

}  // namespace KVR

#endif
