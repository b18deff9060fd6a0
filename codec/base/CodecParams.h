// The parameter records of the codec class layer: what a caller asks of a
// codec, and what GetInfo reports back. Every constructor zeroes every
// field, so a default-constructed record is the zeroed record callers
// build; the records are polymorphic and must never be cleared with memset.
#ifndef QAST_CODEC_BASE_CODECPARAMS_H
#define QAST_CODEC_BASE_CODECPARAMS_H

#include <stdint.h>

#include "codec/base/ClassIdentity.h"

namespace KVR {

class MemoryAllocator;

class BaseCodecParams {
  KVR_ROOT_CLASS_IDENTITY(BaseCodecParams)

 public:
  BaseCodecParams();
  virtual ~BaseCodecParams();

  int32_t spare0;
  // The allocator the codec shall use; null lets the codec create its own.
  MemoryAllocator* memoryAllocator;
  // Bytes of input one GetFrame consumes, and of output it may need.
  uint32_t suggestedInputSize;
  uint32_t suggestedOutputSize;
  int32_t spare1[6];
};

// One audio stream. Spare members are zero and read by nobody.
struct AudioStreamParams {
  AudioStreamParams();

  double spare0;
  // 1: 16-bit linear PCM; 0x800: AAC.
  int32_t streamType;
  int32_t spare1;
  int32_t channels;
  // Samples per second.
  int32_t sampleFrequency;
  int32_t bitsPerSample;
  int32_t spare2[2];
  bool spare3;
  int32_t spare4;
};

class AudioCodecParams : public BaseCodecParams {
  KVR_CLASS_IDENTITY(AudioCodecParams, BaseCodecParams)

 public:
  AudioCodecParams();
  ~AudioCodecParams() override;

  AudioStreamParams inputInfo;
  // Bits per second.
  int32_t bitrate;
  AudioStreamParams outputInfo;
};

class AACEncoderParams : public AudioCodecParams {
  KVR_CLASS_IDENTITY(AACEncoderParams, AudioCodecParams)

 public:
  AACEncoderParams();
  ~AACEncoderParams() override;

  // 2 LC, 4 LTP; 5 is LC with spectral band replication.
  int32_t audioObjectType;
  // 5 turns spectral band replication on.
  int32_t auxAudioObjectType;
  // 0 mono, 1 left/right, 2 mid/side everywhere, 3 mid/side per band.
  int32_t stereoMode;
  // 0 ADTS, 1 ADIF, 2 raw access units.
  int32_t outputFormat;
  // 0 one global gain per channel; otherwise per-band scale factors.
  int32_t nsMode;
};

}  // namespace KVR

#endif
