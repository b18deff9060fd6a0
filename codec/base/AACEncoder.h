// The AAC encoder codec: 16-bit PCM in through KVR::MediaData, one access
// unit per GetFrame out, framed as ADTS (always with CRC), ADIF or raw.
//
// The core's state block comes from the codec's allocator and is locked
// only inside each operation. Every operation re-reads the block's address
// and rebases the core when it changed, but the core rebases only part of
// its pointers: an allocator that really moves blocks between Unlock and
// Lock is not supported (KVR::DefaultMemoryAllocator never moves one).
//
// Each access unit is assembled in an output area behind the core's part
// of the block and copied behind the output's data pointer only when it
// fits the room there; otherwise the frame is lost (input consumed, times
// advanced) and GetFrame returns ResultFailed.
#ifndef QAST_CODEC_BASE_AACENCODER_H
#define QAST_CODEC_BASE_AACENCODER_H

#include "codec/base/AudioCodec.h"
#include "codec/base/MemoryAllocator.h"

struct aacencState;

namespace KVR {

class AACEncoder : public AudioCodec {
  KVR_CLASS_IDENTITY(AACEncoder, AudioCodec)

 public:
  AACEncoder();
  ~AACEncoder() override;

  Result Init(BaseCodecParams* params) override;
  Result GetInfo(BaseCodecParams* params) override;
  Result GetFrame(MediaData* in, MediaData* out) override;
  Result GetDuration(float* seconds) override;
  Result Close() override;
  Result Reset() override;
  Result SetParams(BaseCodecParams* params) override;

  Result MemLock();
  Result MemUnlock();
  bool CheckBitRate(int bitrate, int& adjusted);

 protected:
  aacencState* stateBlock;
  int32_t channels;
  int32_t sampleFrequency;
  int32_t bitrate;
  int32_t adtsProfile;
  int32_t adtsId;
  int32_t audioObjectType;
  int32_t outputFormat;
  int32_t auxAudioObjectType;
  MID stateMid;
  double nextTimeStamp;
  // Where the output area starts inside the block.
  int32_t outputAreaOffset;

 private:
  void releaseBlock();
  int writeHeader(unsigned char* at, int frameLength);
};

BaseCodec* CreateAACEncoder();

}  // namespace KVR

#endif
