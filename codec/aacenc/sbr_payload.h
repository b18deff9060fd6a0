/*
 * The SBR payload of an element: SBR extension data (EXT_SBR_DATA, no SBR
 * CRC) with the header when the element's schedule asks for it, the single
 * channel or channel pair element (never coupled) and fill bits to a whole
 * byte, written into a scratch buffer; and the fill element that carries a
 * payload into the frame. Every function returns the bits it wrote.
 */
#ifndef QAST_CODEC_AACENC_SBR_PAYLOAD_H
#define QAST_CODEC_AACENC_SBR_PAYLOAD_H

#include <stdint.h>

#include "codec/aacenc/bit_buffer.h"
#include "codec/aacenc/sbr/sbr_records.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
  /* The most a fill element's count announces. */
  sbrPayloadMaxBytes = 269,
  /* Nothing is written past this byte of the scratch buffer. */
  sbrPayloadWriteLimitBytes = 270,
  /* Scratch room: the write limit and the word the last write may touch. */
  sbrPayloadScratchBytes = 416
};

/* The payload of the element at state->currentElement into the scratch
 * buffer bb (started at its first byte): its length in bits, a multiple of
 * 8, when it is at most 269 bytes, else 0. No field or code that would end
 * past byte 270 of the scratch is written; the count goes on regardless.
 * A dropped payload clears the element's time-direction permissions: the
 * decoder never sees its values, so the next frame is frequency coded. */
int enc_fill_element(SbrEncState* state, BitBuffer* bb);

/* A fill element (ID_FIL) carrying the payloadBits / 8 bytes of payload;
 * 0 bits give the empty fill element. Returns 0. */
int enc_fill_element_write(BitBuffer* bb, const uint8_t* payload, int payloadBits);

int enc_sbr_header(const SbrHeaderRec* header, BitBuffer* bb);
int enc_sbr_grid(const SbrFrameGrid* grid, BitBuffer* bb);
int enc_sbr_channel_pair_element(const SbrEncState* state, BitBuffer* bb);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
