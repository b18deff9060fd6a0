#ifndef QAST_MEDIA_TSSTREAMTYPES_H
#define QAST_MEDIA_TSSTREAMTYPES_H

#include <stdint.h>

namespace norla {
namespace qast {

// The PMT stream_type and PES stream_id each encoder gives its units, which
// the TS writer copies into the program map and the PES headers.

// LPCM with the sink's header form: stream type 0x83 in private stream 1.
const int32_t kTsStreamTypeLpcm = 0x83;
const int32_t kTsStreamIdLpcm = 0xBD;
// LPCM with the other header form.
const int32_t kTsStreamTypeLpcmOther = 0x80;
const int32_t kTsStreamIdLpcmOther = 0xFD;
// AAC in ADTS.
const int32_t kTsStreamTypeAac = 0x0F;
const int32_t kTsStreamIdAac = 0xCA;
// H.264.
const int32_t kTsStreamTypeH264 = 0x1B;
const int32_t kTsStreamIdH264 = 0xEA;

}  // namespace qast
}  // namespace norla

#endif
