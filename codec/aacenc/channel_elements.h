/*
 * The channel element writers: single channel (and LFE) elements, channel
 * pair elements, and inside them the individual channel stream with its
 * ics_info, ltp_data, section, scale-factor and spectral data. Every writer
 * writes through the writing rule of bit_buffer.h.
 *
 * Each element writer has a counting mode (write 0) that writes and records
 * nothing and returns the side-information bits of the element, and a
 * writing mode (write 1) that also records the element's CRC regions.
 *
 * The writers check nothing. Preconditions, guaranteed by the quantiser and
 * the codebook search: every coefficient lies within its section's codebook
 * (magnitudes up to 1, 2, 4, 7 and 12 for codebooks 1-2, 3-4, 5-6, 7-8, 9-10;
 * up to 8191 for codebook 11, zero for codebook 0); every scale-factor
 * difference lies within -60 to 60; the output has room for the element.
 */
#ifndef QAST_CODEC_AACENC_CHANNEL_ELEMENTS_H
#define QAST_CODEC_AACENC_CHANNEL_ELEMENTS_H

#include <stdint.h>

#include <nrx.h>

#include "codec/aacenc/bit_buffer.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Window sequences. */
enum {
  AACENC_ONLY_LONG = 0,
  AACENC_LONG_START = 1,
  AACENC_EIGHT_SHORT = 2,
  AACENC_LONG_STOP = 3
};

/* Up to 8 groups of 15 short bands, plus the closing offset. */
#define AACENC_MAX_GROUPED_BANDS 121

/* One channel's data as the writers read it. */
typedef struct IcsRecord {
  int32_t objectType;
  int32_t globalGain;
  int32_t quantWords[3];
  int32_t icsReservedBit;
  int32_t windowSequence;
  int32_t windowShape;
  int32_t spareWord;
  int32_t maxSfb;
  int32_t codedLines;
  int32_t scaleFactorGrouping[7];
  int32_t numWindowGroups;
  int32_t windowGroupLength[8];
  int32_t predictorDataPresent;
  int32_t sectionCodebook[AACENC_MAX_GROUPED_BANDS];
  int32_t sectionLength[AACENC_MAX_GROUPED_BANDS];
  int32_t numSections[8];
  /* Index g x maxSfb + b. */
  int16_t bandCodebook[AACENC_MAX_GROUPED_BANDS];
  int16_t scaleFactor[AACENC_MAX_GROUPED_BANDS];
  /* Grouped order: per group, band after band, the band's lines of all
   * the group's windows. */
  int16_t quantSpectrum[1024];
  /* numWindowGroups x maxSfb + 1 offsets into quantSpectrum. */
  const int32_t* bandOffsets;
  const int32_t* bandWidths;
  /* Twelve contexts, codebook 0 (the scale-factor book) to 11. */
  nrxsVLCEncodeContext_32s* const* vlcContexts;
  int32_t ltpDataPresent;
  int32_t ltpSpareWord;
  int32_t ltpLag;
  int32_t ltpCoef;
  int32_t ltpLongUsed[40];
} IcsRecord;

typedef struct SceRecord {
  IcsRecord ics;
} SceRecord;

typedef struct CpeRecord {
  int32_t commonWindow;
  /* 0 none, 1 per band, 2 all bands. */
  int32_t msMaskPresent;
  /* Index g x maxSfb + b of the first channel's grouping. */
  int32_t msUsed[AACENC_MAX_GROUPED_BANDS];
  IcsRecord* first;
  IcsRecord* second;
} CpeRecord;

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
