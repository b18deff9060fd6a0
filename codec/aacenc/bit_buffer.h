/* The bit buffer of the encoder and the writing rule every bitstream writer
 * of the encoder shares. Bits go most significant first into 32-bit words
 * stored big-endian, so the stream's bytes come out in order whatever the
 * start address; a stream may begin at any byte, the bytes before it in its
 * first word keeping their values.
 *
 * A position is a word address and the count of bits still free in that
 * word (1 to 32; 32 when nothing is written in it yet). The caller provides
 * memory up to the end of the aligned 32-bit word that holds the last bit
 * written; the writing rule and the CRC touch no other word, and bytes after
 * the end of the stream within that word keep what memory held there.
 *
 * The per-frame functions check nothing: records and pointers are valid. */
#ifndef QAST_CODEC_AACENC_BIT_BUFFER_H
#define QAST_CODEC_AACENC_BIT_BUFFER_H

#include <stdint.h>
#include <string.h>

/* The seven live fields, as bs_save keeps them. */
typedef struct BitBufferSave {
  uint8_t* start;
  int spare0;
  int spare1;
  int initialFree;
  int free;
  uint32_t accumulator;
  uint8_t* current;
} BitBufferSave;

typedef struct BitBuffer {
  /* The aligned word that holds the first bit. */
  uint8_t* start;
  int spare0;
  int spare1;
  /* Free bits of the first word when writing began: 32 - 8 x (address mod 4). */
  int initialFree;
  /* Free bits of the current word, 1 to 32. */
  int free;
  /* The current word as a number: the bits written in its high part, the
   * low free bits zero. */
  uint32_t accumulator;
  uint8_t* current;
  BitBufferSave save;
} BitBuffer;

/* One CRC-protected stretch of an ADTS frame: where it starts (a position as
 * above), the bits it protects and the zero bits fed after them. */
typedef struct aacencCrcSaveRecord {
  uint8_t* startWord;
  int startFree;
  int protectedBits;
  int zeroBits;
} aacencCrcSaveRecord;

#ifdef __cplusplus
extern "C" {
#endif

/* Entry n is 2^n - 1, n = 0 to 32. */
extern const uint32_t bstream_mask_table[33];

/* Zero bits up to the next byte boundary; at the end of a word the position
 * moves on to the next, empty word. */
void Byte_alignment(BitBuffer* bb);
/* Whole bytes from the aligned start word to the position. */
int GetNumProcessedByte(const BitBuffer* bb);

/* The ADTS CRC-16 (generator x^16 + x^15 + x^2 + 1, initial value 0xFFFF,
 * most significant bit first), kept in the low 16 bits of *pCrc. The update
 * functions feed nBits bits of memory from a position (nBits <= 0: none)
 * and read no word past the last one holding a fed bit. */
void bs_CRC_reset(uint32_t* pCrc);
/* From the word at pWord with free bits left in it: free 32 is the whole
 * word, free 0 the next word. */
void bs_CRC_update(const uint8_t* pWord, int free, int nBits, uint32_t* pCrc);
/* From a record's position. */
void bs_CRC_update_bs(const BitBuffer* bb, int nBits, uint32_t* pCrc);
/* From a byte address. */
void bs_CRC_update_ptr(const uint8_t* p, int nBits, uint32_t* pCrc);
/* The low nBits bits (up to 32) of value. */
void bs_CRC_update_imm(uint32_t value, int nBits, uint32_t* pCrc);
void bs_CRC_update_zero(int nBits, uint32_t* pCrc);

/* Reads n bits (1 to 32) from memory at the position and moves past them;
 * another n reads nothing and returns 0. */
uint32_t Getbits(BitBuffer* bb, int n);
/* Writes the current word as a host-order image (from an aligned start);
 * SwapBuffer turns the finished image into the stream's bytes. value must
 * fit in n bits. */
void Putbits(BitBuffer* bb, uint32_t value, int n);
void bs_save(BitBuffer* bb);
void bs_restore(BitBuffer* bb);
/* The live fields of src into dst. */
void bs_copy(const BitBuffer* src, BitBuffer* dst);
/* The n bits (1 to 25) starting *pBitOffset (0 to 7) bits into the byte at
 * *ppByte, read from the five bytes there; the position moves past them.
 * Any other n or offset returns 0 and moves nothing. */
uint32_t get_bits(uint8_t** ppByte, int* pBitOffset, int n);
void byte_alignment(uint8_t** ppByte, int* pBitOffset);
/* Reverses the bytes of each whole 32-bit word of buf; returns the bytes
 * left over (bytes mod 4, 0 for bytes <= 0). */
int SwapBuffer(uint8_t* buf, int bytes);

#ifdef __cplusplus
}
#endif

/* ---- The writing rule ---------------------------------------------------
 * Words are loaded and stored through memcpy: a stream may begin at any
 * byte, and no word is ever reached through a cast pointer. */

static inline uint32_t bs_load_word(const uint8_t* p) {
  uint32_t w;
  memcpy(&w, p, 4);
  return __builtin_bswap32(w);
}

static inline void bs_store_word(uint8_t* p, uint32_t w) {
  w = __builtin_bswap32(w);
  memcpy(p, &w, 4);
}

/* Begins at any byte address; the accumulator takes the bytes before it in
 * its word, which it reads one by one so that nothing at or after p is
 * touched. */
static inline void bs_start(BitBuffer* bb, uint8_t* p) {
  const int lead = (int)((uintptr_t)p & 3);
  uint8_t* word = p - lead;
  uint32_t acc = 0;
  for (int i = 0; i < lead; ++i) acc |= (uint32_t)word[i] << (24 - 8 * i);
  bb->start = word;
  bb->current = word;
  bb->initialFree = 32 - 8 * lead;
  bb->free = 32 - 8 * lead;
  bb->accumulator = acc;
}

/* A field of the low n bits (0 to 32) of value; higher bits are dropped. */
static inline void bs_write(BitBuffer* bb, uint32_t value, int n) {
  value &= bstream_mask_table[n];
  if (n < bb->free) {
    bb->free -= n;
    bb->accumulator |= (uint32_t)((uint64_t)value << bb->free);
    return;
  }
  /* The field completes the word: store it and go on in the next word with
   * the rest of the field at its top. */
  const int rest = n - bb->free;
  bs_store_word(bb->current, bb->accumulator | (uint32_t)((uint64_t)value >> rest));
  bb->current += 4;
  bb->free = 32 - rest;
  bb->accumulator = (uint32_t)((uint64_t)value << (32 - rest));
}

/* The merge: the current word becomes the bits written followed by what
 * memory held below the position. At a word boundary nothing is touched. */
static inline void bs_flush(BitBuffer* bb) {
  if (bb->free == 32) return;
  const uint32_t below = bstream_mask_table[bb->free];
  bs_store_word(bb->current, bb->accumulator | (bs_load_word(bb->current) & below));
}

/* Bits written since the start. */
static inline int bs_bit_position(const BitBuffer* bb) {
  return (int)(bb->current - bb->start) * 8 + bb->initialFree - bb->free;
}

/* Merges, then gives the position as the variable-length-code primitives
 * take it: a byte pointer and a bit offset 0 to 7 from its most
 * significant bit. */
static inline void bs_vlc_position(BitBuffer* bb, uint8_t** ppByte, int* pBitOffset) {
  bs_flush(bb);
  const int used = 32 - bb->free;
  *ppByte = bb->current + (used >> 3);
  *pBitOffset = used & 7;
}

/* Continues at the position such a primitive returned: reloads its word and
 * clears the bits below the position, whatever the primitive left there. */
static inline void bs_vlc_resume(BitBuffer* bb, uint8_t* pByte, int bitOffset) {
  const int lead = (int)((uintptr_t)pByte & 3);
  uint8_t* word = pByte - lead;
  const int used = 8 * lead + bitOffset;
  bb->current = word;
  bb->free = 32 - used;
  bb->accumulator = used == 0 ? 0 : bs_load_word(word) & ~bstream_mask_table[32 - used];
}

#endif
