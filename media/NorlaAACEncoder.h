#ifndef QAST_MEDIA_NORLAAACENCODER_H
#define QAST_MEDIA_NORLAAACENCODER_H

#include <stdint.h>

#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace norla {
namespace qast {

class NorlaAACEncoderTestPeer;

// Encodes 16-bit PCM into AAC-LC frames with ADTS headers. For now it only
// announces its stream; no frame is encoded yet.
class NorlaAACEncoder : public android::MediaSource {
 public:
  // bitRate in bits per second.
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

  const android::sp<android::MediaSource> mSource;
  const int32_t mBitRate;
};

}  // namespace qast
}  // namespace norla

#endif
