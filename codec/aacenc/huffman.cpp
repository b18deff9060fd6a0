#include "codec/aacenc/huffman.h"

#include "codec/aacenc/aacenc_core.h"

extern "C" {

const int32_t vlcEncTypes[12] = {AACENC_VLC_NONE, AACENC_VLC_QUAD, AACENC_VLC_QUAD, AACENC_VLC_QUAD,
                                 AACENC_VLC_QUAD, AACENC_VLC_PAIR, AACENC_VLC_PAIR, AACENC_VLC_PAIR,
                                 AACENC_VLC_PAIR, AACENC_VLC_PAIR, AACENC_VLC_PAIR, AACENC_VLC_ESCAPE};
const int32_t vlcEncShifts[12] = {0, 2, 2, 3, 3, 4, 4, 4, 4, 5, 5, 6};
const int32_t vlcEncOffsets[12] = {0, 2, 2, 4, 4, 8, 8, 8, 8, 16, 16, 16};
const int32_t vlcEncTableSizes[12] = {121, 81, 81, 625, 625, 81, 81, 225, 225, 625, 625, 1089};

}  // extern "C"
