#ifndef QAST_TESTS_SUPPORT_RECORDINGCODEC_H
#define QAST_TESTS_SUPPORT_RECORDINGCODEC_H

#include <stdint.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "codec/base/AudioCodec.h"
#include "codec/base/CodecParams.h"
#include "codec/base/MediaData.h"

namespace qast_test {

// An audio codec that records every call with its arguments and forwards it
// to a real AAC encoder it owns, or returns a scripted result instead.
class RecordingCodec : public KVR::AudioCodec {
 public:
  enum class Call { kInit, kGetInfo, kGetFrame, kReset };

  // What a descriptor looked like when a call was made.
  struct Descriptor {
    const KVR::MediaData* address = nullptr;
    const unsigned char* buffer = nullptr;
    const unsigned char* data = nullptr;
    unsigned bufferSize = 0;
    unsigned dataSize = 0;
  };

  struct Record {
    Call call = Call::kInit;
    bool nullArgument = false;
    // Init: the fields of an AACEncoderParams record (or of what a cast
    // finds); GetInfo: the same of the record handed in, before the call.
    bool isAudioParams = false;
    bool isAacParams = false;
    const void* memoryAllocator = nullptr;
    uint32_t suggestedInputSize = 0;
    uint32_t suggestedOutputSize = 0;
    int32_t channels = 0;
    int32_t sampleFrequency = 0;
    int32_t bitrate = 0;
    int32_t outputChannels = 0;
    int32_t outputSampleFrequency = 0;
    int32_t audioObjectType = 0;
    int32_t auxAudioObjectType = 0;
    int32_t stereoMode = 0;
    int32_t outputFormat = 0;
    int32_t nsMode = 0;
    // GetFrame
    Descriptor in;
    Descriptor out;
    KVR::Result result = 0;
  };

  // Counts destructions of every RecordingCodec.
  static std::atomic<int>& destroyed();

  RecordingCodec();
  ~RecordingCodec() override;

  // The next GetFrame calls return these results without encoding.
  void scriptGetFrame(KVR::Result result);

  std::vector<Record> records() const;
  size_t count(Call call) const;

  KVR::Result Init(KVR::BaseCodecParams* params) override;
  KVR::Result GetInfo(KVR::BaseCodecParams* params) override;
  KVR::Result GetFrame(KVR::MediaData* in, KVR::MediaData* out) override;
  KVR::Result Reset() override;

 private:
  void add(const Record& record);

  std::unique_ptr<KVR::BaseCodec> mReal;
  mutable std::mutex mLock;
  std::vector<Record> mRecords;
  std::vector<KVR::Result> mScriptedFrames;
};

}  // namespace qast_test

#endif
