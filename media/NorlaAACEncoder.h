#ifndef QAST_MEDIA_NORLAAACENCODER_H
#define QAST_MEDIA_NORLAAACENCODER_H

#include <stdint.h>

#include <mediafw/MediaBufferGroup.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

#include "media/BufferGroupReclaimer.h"

namespace KVR {
class BaseCodec;
class MediaData;
}  // namespace KVR

namespace norla {
namespace qast {

class NorlaAACEncoderTestPeer;

// Encodes the 16-bit PCM of its source into AAC-LC access units with ADTS
// headers, one access unit per source buffer. Start, stop and read come
// from one thread at a time, as the writer calls them.
class NorlaAACEncoder : public android::MediaSource {
 public:
  // bitRate in bits per second. Creates nothing until start.
  NorlaAACEncoder(const android::sp<android::MediaSource>& source, int bitRate);

  android::status_t start(android::MetaData* params = nullptr) override;
  android::status_t stop() override;
  android::sp<android::MetaData> getFormat() override;
  android::status_t read(android::MediaBuffer** buffer,
                         const ReadOptions* options = nullptr) override;

 protected:
  ~NorlaAACEncoder() override;

 private:
  friend class NorlaAACEncoderTestPeer;

  // Creates and initialises the encoder and its two descriptors.
  android::status_t initCheck();
  // Deletes the output group, the descriptors and the encoder.
  void cleanup();

  android::sp<android::MediaSource> mSource;
  bool mStarted;
  android::MediaBufferGroup* mBufferGroup;
  const int32_t mBitRate;
  KVR::BaseCodec* mEncoder;
  KVR::MediaData* mInputFrame;
  KVR::MediaData* mOutputFrame;
  // Keeps an output group whose buffer is still held downstream at stop.
  BufferGroupReclaimer mReclaimer;
};

}  // namespace qast
}  // namespace norla

#endif
