#include "media/StatusText.h"

#include <stdint.h>
#include <string.h>

namespace norla {
namespace qast {

std::string statusText(android::status_t err) {
  // The most negative status has no positive counterpart in an int.
  int64_t number = -int64_t(err);
  if (number > INT32_MAX) return "Unknown error " + std::to_string(number);
  char buffer[128];
  // The GNU form returns either the buffer or a static text.
  return strerror_r(int(number), buffer, sizeof(buffer));
}

}  // namespace qast
}  // namespace norla
