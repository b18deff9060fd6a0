#ifndef QAST_MEDIA_H264HELPERS_H
#define QAST_MEDIA_H264HELPERS_H

#include <stdint.h>

namespace norla {
namespace qast {

// Writes into out (outLen must be 6) the access unit delimiter that matches
// the slice type of the first slice of the Annex B access unit: 0, or -1
// when no delimiter can be made.
int32_t genAUD(uint8_t* au, int32_t len, uint8_t* out, int32_t outLen);

}  // namespace qast
}  // namespace norla

#endif
