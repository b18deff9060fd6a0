#ifndef ANDROID_MEDIAFW_MEDIAERRORS_H
#define ANDROID_MEDIAFW_MEDIAERRORS_H

#include <utils/Errors.h>

namespace android {

// Status codes of the media framework, beside the general ones of utils.
enum {
  ERROR_MALFORMED = -1007,
  ERROR_UNSUPPORTED = -1010,
  ERROR_END_OF_STREAM = -1011,
  INFO_FORMAT_CHANGED = -1012,
};

}  // namespace android

#endif
