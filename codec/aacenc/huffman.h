/*
 * The encoder's Huffman codebooks and the codebook search: the twelve code
 * tables (0 the scale-factor book, 1 to 11 the spectrum books), their
 * contexts, and per channel and frame the choice of each band's codebook
 * that makes section plus spectral data the fewest bits.
 *
 * Packed keys of the spectrum books, with shift s and offset o of the book
 * (vlcEncShifts, vlcEncOffsets), formed in 16 bits from the signed values:
 * x0 2^(3s) + (x1 + o) 2^(2s) + (x2 + o) 2^s + (x3 + o) for the quadruple
 * books 1 to 4, x0 2^s + (x1 + o) for the pair books 5 to 11. The unsigned
 * books hold one record per signed tuple: the standard code of the
 * magnitudes followed by one sign bit per non-zero value, 1 for negative.
 *
 * The search functions check nothing.
 */
#ifndef QAST_CODEC_AACENC_HUFFMAN_H
#define QAST_CODEC_AACENC_HUFFMAN_H

#include <stdint.h>

#include <nrx.h>

#include "codec/aacenc/channel_elements.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Codebook kinds of vlcEncTypes. */
enum { AACENC_VLC_NONE = 0, AACENC_VLC_QUAD = 1, AACENC_VLC_PAIR = 2, AACENC_VLC_ESCAPE = 3 };

/* The cost of a codebook that cannot code a band. */
#define AACENC_CODEBOOK_INELIGIBLE 32767

/* Generated from the standard tables (tables/aac_huffman_tables.cpp). */
extern const nrxsVLCCodeRecord_32s* const vlcEncBooks[12];
/* (length, code) by difference + 60. */
extern const uint32_t sf_huff_codebook[121][2];

/* Per codebook 0 to 11. */
extern const int32_t vlcEncTypes[12];
extern const int32_t vlcEncShifts[12];
extern const int32_t vlcEncOffsets[12];
extern const int32_t vlcEncTableSizes[12];

/* *pSize = the bytes of the twelve contexts. With contexts given,
 * contexts[0] holds the start of that memory; the others follow, each at
 * the previous one's address plus its size. 0, or 3 when a primitive fails. */
int BuildHuffmanTables(nrxsVLCEncodeContext_32s** contexts, int* pSize);

/* Twelve costs per band (32767: the codebook cannot code it) for the
 * maxSfb bands of one window group, band b covering offsets[b] to
 * offsets[b + 1] - 1 of mag (magnitudes) and q (signed values). */
void bit_count(const IcsRecord* ics, const int16_t* mag, const int16_t* q, const int* offsets, int* costs);

/* The section trellis over bands x 12 costs, in place; back receives
 * (bands - 1) x 12 back pointers. lenBits 5 (long) or 3 (EIGHT_SHORT). */
void tree_build(int* costs, int* back, int bands, int lenBits);

/* Section plus spectral bits of the channel; stores each band's codebook.
 * With magAlt and qAlt (object type 4 only) the cheaper of the two spectra
 * per band, charged the LTP side information, and sets ltpLongUsed and
 * ltpDataPresent. */
int best_codebooks_search(IcsRecord* ics, const int16_t* mag, const int16_t* q, const int16_t* magAlt,
                          const int16_t* qAlt);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
