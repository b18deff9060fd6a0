#ifndef QAST_MEDIA_IQASTMEDIALISTENER_H
#define QAST_MEDIA_IQASTMEDIALISTENER_H

#include <stdint.h>

#include <utils/RefBase.h>

namespace norla {
namespace qast {

// The error code a media component reports. The session passes none of them
// on: every one reaches the client as the same generic error.
enum QastMediaError : int32_t {};

// Receives the errors of the media pipeline; called from the pipeline's own
// threads, so an implementation only posts.
class IQastMediaListener : virtual public android::RefBase {
 public:
  virtual void onMediaError(QastMediaError error) = 0;

 protected:
  ~IQastMediaListener() override {}
};

}  // namespace qast
}  // namespace norla

#endif
