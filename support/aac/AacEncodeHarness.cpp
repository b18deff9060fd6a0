/*
 * Runs a whole PCM signal through the AAC encoder and keeps what every call returned, so that it
 * can be examined afterwards. encodePcm builds the parameters, initialises a new codec, asks it
 * for its buffer sizes and only then feeds it blocks of equal size. wrapRawInAdts is a separate
 * step for raw output: it puts a header before each collected unit and joins them into one stream.
 */
#include "support/aac/AacEncodeHarness.h"

#include <cstring>
#include <memory>

#include "codec/base/AACEncoder.h"
#include "codec/base/CodecParams.h"
#include "codec/base/MediaData.h"

namespace aactest {

bool Encoded::ok() const {
  if (initStatus != 0) return false;
  for (int s : frameStatus) {
    if (s != 0) return false;
  }
  return true;
}

int samplingFrequencyIndex(int rate) {
  // The position in this table is the value that goes into the ADTS header, so the order must
  // stay: 44100 gives 4. Only exact rates match.
  static const int rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
  for (int i = 0; i < 13; ++i) {
    if (rates[i] == rate) return i;
  }
  return -1;
}

KVR::AACEncoderParams encoderParams(int rate, int channels, const EncoderSettings& s) {
  KVR::AACEncoderParams params;
  params.inputInfo.channels = channels;
  params.inputInfo.sampleFrequency = rate;
  params.bitrate = s.bitrate;
  params.audioObjectType = s.objectType;
  params.auxAudioObjectType = s.auxObjectType;
  params.stereoMode = s.stereoMode;
  params.outputFormat = s.format;
  params.nsMode = s.nsMode;
  return params;
}

Encoded encodePcm(const Pcm& pcm, const EncoderSettings& s) {
  Encoded result;
  std::unique_ptr<KVR::BaseCodec> codec(KVR::CreateAACEncoder());
  KVR::AACEncoderParams params = encoderParams(pcm.rate, pcm.channels, s);
  result.initStatus = codec->Init(&params);
  // After a failed Init the sizes stay 0 and the vectors empty; initStatus alone tells what
  // happened.
  if (result.initStatus != 0) return result;
  KVR::AudioCodecParams info;
  codec->GetInfo(&info);
  result.inputSize = info.suggestedInputSize;
  result.outputSize = info.suggestedOutputSize;

  // One call takes suggestedInputSize bytes: 1024 frames, 2048 with SBR.
  const size_t frameValues = info.suggestedInputSize / sizeof(int16_t);
  // Values are counted across channels: 3000 stereo frames are 6000 values, and at 2048 values per
  // call (6000 + 2047) / 2048 = 3 calls, plus 2 for the flush.
  const size_t frames = (pcm.samples.size() + frameValues - 1) / frameValues + 2;
  std::vector<int16_t> padded(pcm.samples);
  padded.resize(frames * frameValues, 0);
  std::vector<uint8_t> input(info.suggestedInputSize);
  std::vector<uint8_t> output(info.suggestedOutputSize);
  KVR::MediaData in;
  KVR::MediaData out;
  for (size_t f = 0; f < frames; ++f) {
    std::memcpy(input.data(), padded.data() + f * frameValues, input.size());
    in.SetBufferPointer(input.data(), static_cast<unsigned>(input.size()));
    in.SetDataSize(static_cast<unsigned>(input.size()));
    out.SetBufferPointer(output.data(), static_cast<unsigned>(output.size()));
    out.SetDataSize(0);
    const int r = codec->GetFrame(&in, &out);
    result.frameStatus.push_back(r);
    std::vector<uint8_t> unit;
    // A failed call still adds an empty unit, so units and frameStatus share one index.
    if (r == 0) unit.assign(output.begin(), output.begin() + out.GetDataSize());
    result.stream.insert(result.stream.end(), unit.begin(), unit.end());
    result.units.push_back(std::move(unit));
  }
  codec->Close();
  return result;
}

std::vector<uint8_t> wrapRawInAdts(const std::vector<std::vector<uint8_t>>& units, int rate, int channels) {
  std::vector<uint8_t> out;
  const int sfi = samplingFrequencyIndex(rate);
  for (const std::vector<uint8_t>& u : units) {
    // The 13-bit length field includes the 7 header bytes: a unit of 300 bytes gives 307, split
    // over three header bytes as 0, 38 and 3.
    const size_t len = u.size() + 7;
    const uint8_t h[7] = {0xFF,
                          0xF1,  // MPEG-4, layer 0, no CRC
                          static_cast<uint8_t>((1 << 6) | (sfi << 2) | ((channels >> 2) & 1)),
                          static_cast<uint8_t>(((channels & 3) << 6) | ((len >> 11) & 3)),
                          static_cast<uint8_t>((len >> 3) & 0xFF),
                          static_cast<uint8_t>(((len & 7) << 5) | 0x1F),
                          0xFC};
    out.insert(out.end(), h, h + 7);
    out.insert(out.end(), u.begin(), u.end());
  }
  return out;
}

}  // namespace aactest
