#ifndef QAST_MEDIA_STATUSTEXT_H
#define QAST_MEDIA_STATUSTEXT_H

#include <string>

#include <utils/Errors.h>

namespace norla {
namespace qast {

// The system's text for the error number of a negative status (-err), as the
// session's error logs show it; safe on any thread and for any value.
std::string statusText(android::status_t err);

}  // namespace qast
}  // namespace norla

#endif
