// Encodes PCM through KVR::AACEncoder the way the capture path feeds it: one
// GetFrame per input buffer of suggestedInputSize bytes (1024 frames, 2048
// with SBR) into an output buffer of exactly suggestedOutputSize. The last
// frame is padded with zeros and two zero frames follow to flush the
// encoder's delay, so a signal of n frames gives ceil(n / F) + 2 access
// units, F the frames per call.
#ifndef QAST_SUPPORT_AAC_AACENCODEHARNESS_H
#define QAST_SUPPORT_AAC_AACENCODEHARNESS_H

#include <cstdint>
#include <string>
#include <vector>

#include "codec/base/CodecParams.h"
#include "support/aac/TestSignals.h"

namespace aactest {

struct EncoderSettings {
  int bitrate = 192000;
  int objectType = 2;
  int auxObjectType = -1;
  int stereoMode = 1;
  int nsMode = 0;
  int format = 0;  // 0 ADTS, 1 ADIF, 2 raw
};

struct Encoded {
  int initStatus = 0;                        // Init's result
  std::vector<int> frameStatus;              // GetFrame's result per call
  std::vector<std::vector<uint8_t>> units;   // access unit per call (empty when lost)
  std::vector<uint8_t> stream;               // the units back to back
  unsigned inputSize = 0, outputSize = 0;    // GetInfo's suggestions
  bool ok() const;                           // Init and every GetFrame returned 0
};

// The encoder's Init parameters for PCM of rate and channels.
KVR::AACEncoderParams encoderParams(int rate, int channels, const EncoderSettings& settings);

Encoded encodePcm(const Pcm& pcm, const EncoderSettings& settings);

// Raw access units framed as ADTS without CRC (protection_absent 1), LC.
std::vector<uint8_t> wrapRawInAdts(const std::vector<std::vector<uint8_t>>& units, int rate, int channels);

// The sampling_frequency_index of rate, -1 when the table has none.
int samplingFrequencyIndex(int rate);

}  // namespace aactest

#endif
