#ifndef QAST_MEDIA_LPCMENCODER_H
#define QAST_MEDIA_LPCMENCODER_H

#include <stdint.h>

#include <mediafw/MediaBufferGroup.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace norla {
namespace qast {

// Turns the 16-bit little-endian PCM of the audio capture source into LPCM
// access units for the transport stream: a 4-byte audio header, then the same
// samples big-endian. One access unit per source buffer, in buffers reused
// from a group of ten.
class LPCMEncoder : public android::MediaSource {
 public:
  // use_wfd chooses the Wi-Fi Display header form, which alone admits
  // 44.1 kHz; the other form is for 48 kHz only.
  LPCMEncoder(const android::sp<android::MediaSource>& source, bool use_wfd);

  android::status_t start(android::MetaData* params = nullptr) override;
  android::status_t stop() override;
  // The source's format with room for the header and the stream's
  // transport identifiers.
  android::sp<android::MetaData> getFormat() override;
  // Blocks while all ten access units are held downstream.
  android::status_t read(android::MediaBuffer** buffer,
                         const ReadOptions* options = nullptr) override;

 protected:
  ~LPCMEncoder() override;

 private:
  LPCMEncoder(const LPCMEncoder&) = delete;
  LPCMEncoder& operator=(const LPCMEncoder&) = delete;

  const android::sp<android::MediaSource> mSource;
  android::MediaBufferGroup* mGroup;
  int32_t mRate;
  const bool mUseWfd;
};

}  // namespace qast
}  // namespace norla

#endif
