#ifndef QAST_MEDIA_LPCMENCODER_H
#define QAST_MEDIA_LPCMENCODER_H

#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace norla {
namespace qast {

// Turns 16-bit PCM into LPCM access units for the transport stream, with the
// Wi-Fi Display audio header or the second form. For now it only announces
// its stream; no access unit is produced yet.
class LPCMEncoder : public android::MediaSource {
 public:
  // useWfd chooses the Wi-Fi Display header form.
  LPCMEncoder(const android::sp<android::MediaSource>& source, bool useWfd);

  android::status_t start(android::MetaData* params = nullptr) override;
  android::status_t stop() override;
  android::sp<android::MetaData> getFormat() override;
  android::status_t read(android::MediaBuffer** buffer,
                         const ReadOptions* options = nullptr) override;

 protected:
  ~LPCMEncoder() override;

 private:
  const android::sp<android::MediaSource> mSource;
  const bool mUseWfd;
};

}  // namespace qast
}  // namespace norla

#endif
