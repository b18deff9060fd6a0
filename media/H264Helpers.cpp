#include "media/H264Helpers.h"

namespace norla {
namespace qast {

// No slice search yet, so every access unit goes out without a delimiter.
int32_t genAUD(uint8_t*, int32_t, uint8_t*, int32_t) { return -1; }

}  // namespace qast
}  // namespace norla
