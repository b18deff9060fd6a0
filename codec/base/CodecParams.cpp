/*
 * Gives the parameter records their class names and zeroed starting state. CastTo compares these
 * GetClassName functions, by address and then by string, to tell how full a record a codec was
 * handed.
 */
#include "codec/base/CodecParams.h"

namespace KVR {

const char* BaseCodecParams::GetClassName() { return "BaseCodecParams"; }
const char* AudioCodecParams::GetClassName() { return "AudioCodecParams"; }
const char* AACEncoderParams::GetClassName() { return "AACEncoderParams"; }

BaseCodecParams::BaseCodecParams()
    : spare0(0), memoryAllocator(nullptr), suggestedInputSize(0), suggestedOutputSize(0), spare1{} {}

BaseCodecParams::~BaseCodecParams() {}

AudioStreamParams::AudioStreamParams()
    : spare0(0.0),
      streamType(0),
      spare1(0),
      channels(0),
      sampleFrequency(0),
      bitsPerSample(0),
      spare2{},
      spare3(false),
      spare4(0) {}

AudioCodecParams::AudioCodecParams() : inputInfo(), bitrate(0), outputInfo() {}

AudioCodecParams::~AudioCodecParams() {}

// Zeros are not a usable setup: AACEncoder::Init rejects audioObjectType 0, so callers must set
// it.
AACEncoderParams::AACEncoderParams()
    : audioObjectType(0), auxAudioObjectType(0), stereoMode(0), outputFormat(0), nsMode(0) {}

AACEncoderParams::~AACEncoderParams() {}

}  // namespace KVR
