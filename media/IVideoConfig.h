#ifndef QAST_MEDIA_IVIDEOCONFIG_H
#define QAST_MEDIA_IVIDEOCONFIG_H

#include <utils/Errors.h>

namespace norla {
namespace qast {

// The pipeline's video configuration, as the media interface changes it.
class IVideoConfig {
 public:
  // Asks the video encoder for a new bit rate in bits per second.
  virtual android::status_t setVideoBitrate(int bps) = 0;

 protected:
  virtual ~IVideoConfig() {}
};

}  // namespace qast
}  // namespace norla

#endif
