/*
 * The AAC stream headers: the ADTS header (its CRC field is the frame
 * call's), the ADIF header and the program_config_element, and the filling
 * of a program configuration from the core's element map.
 *
 * Every record is of 32-bit fields, each written masked to its width. The
 * writers check nothing: the output has room for the header and the counts
 * lie within their lists.
 */
#ifndef QAST_CODEC_AACENC_STREAM_HEADERS_H
#define QAST_CODEC_AACENC_STREAM_HEADERS_H

#include <stddef.h>
#include <stdint.h>

#include "codec/aacenc/bit_buffer.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The adif_id field: the bytes "ADIF". */
#define AACENC_ADIF_ID 0x41444946u

typedef struct AdtsFixedHeader {
  int32_t id;
  int32_t layer;
  int32_t protectionAbsent;
  int32_t profile;
  int32_t samplingFrequencyIndex;
  int32_t privateBit;
  int32_t channelConfiguration;
  int32_t originalCopy;
  int32_t home;
} AdtsFixedHeader;

typedef struct AdtsVariableHeader {
  int32_t copyrightIdentificationBit;
  int32_t copyrightIdentificationStart;
  int32_t frameLength;
  int32_t bufferFullness;
  int32_t numRawDataBlocks;
} AdtsVariableHeader;

typedef struct ProgramConfig {
  int32_t elementInstanceTag;
  int32_t objectType;
  int32_t samplingFrequencyIndex;
  int32_t numFrontChannelElements;
  int32_t numSideChannelElements;
  int32_t numBackChannelElements;
  int32_t numLfeChannelElements;
  int32_t numAssocDataElements;
  int32_t numValidCcElements;
  int32_t monoMixdownPresent;
  int32_t monoMixdownElementNumber;
  int32_t stereoMixdownPresent;
  int32_t stereoMixdownElementNumber;
  int32_t matrixMixdownIdxPresent;
  int32_t matrixMixdownIdx;
  int32_t pseudoSurroundEnable;
  int32_t frontElementIsCpe[16];
  int32_t frontElementTagSelect[16];
  int32_t sideElementIsCpe[16];
  int32_t sideElementTagSelect[16];
  int32_t backElementIsCpe[16];
  int32_t backElementTagSelect[16];
  int32_t lfeElementTagSelect[16];
  int32_t ccElementIsIndSw[16];
  int32_t validCcElementTagSelect[16];
  int32_t assocDataElementTagSelect[8];
  int32_t commentFieldBytes;
  uint8_t commentFieldData[255];
} ProgramConfig;

typedef struct AdifHeader {
  int32_t adifId;
  int32_t copyrightIdPresent;
  int32_t copyrightId[9];
  int32_t originalCopy;
  int32_t home;
  int32_t bitstreamType;
  int32_t bitrate;
  int32_t numProgramConfigElements;
  int32_t adifBufferFullness;
  /* numProgramConfigElements + 1 of them. */
  ProgramConfig pce[16];
} AdifHeader;

struct aacencState;

/* Byte-aligns, then writes the 56 header bits (the syncword a constant). */
void enc_adts_header(const AdtsFixedHeader* fixed, const AdtsVariableHeader* variable, BitBuffer* bb);
/* Byte-aligns, then writes the header and its program configurations. */
void enc_adif_header(const AdifHeader* adif, BitBuffer* bb);
void enc_program_config_element(const ProgramConfig* pce, BitBuffer* bb);
/* Fills pce from the core's element map: every single channel and pair
 * element a front element (15 at most, then side, then back), LFEs in the
 * LFE list (3 at most). 0, or -1 when the elements do not fit; the group
 * counts are then not stored. */
int fill_program_config_element(ProgramConfig* pce, int elementInstanceTag, const struct aacencState* state);

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(AdtsFixedHeader) == 36, "nine 32-bit fields");
static_assert(sizeof(AdtsVariableHeader) == 20, "five 32-bit fields");
static_assert(offsetof(ProgramConfig, frontElementIsCpe) == 64, "sixteen counts and flags");
static_assert(offsetof(ProgramConfig, assocDataElementTagSelect) == 64 + 9 * 64, "nine lists of 16");
static_assert(offsetof(ProgramConfig, commentFieldBytes) == 64 + 9 * 64 + 32, "one list of 8");
static_assert(sizeof(ProgramConfig) == 64 + 9 * 64 + 32 + 4 + 256, "255 comment bytes, padded");
static_assert(offsetof(AdifHeader, pce) == 4 * 17, "seventeen header words");
static_assert(sizeof(AdifHeader) == 4 * 17 + 16 * sizeof(ProgramConfig), "sixteen program configurations");
#endif

#endif
