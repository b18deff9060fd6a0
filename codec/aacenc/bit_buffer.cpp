// Alignment, byte counts, the mask table, and the bitstream functions that
// complete the interface: a reader, a word-image writer, save and restore
// and a byte swapper.
#include "codec/aacenc/bit_buffer.h"

#include <stdint.h>
#include <string.h>

namespace {

// Shifting a 32-bit value by 32 is undefined, so the full mask is a case of its own.
constexpr uint32_t mask(int n) { return n == 32 ? 0xFFFFFFFFu : (1u << n) - 1u; }

// Leaves out the save slot, so a record can be saved into itself.
void copyLive(const BitBuffer* src, BitBufferSave* dst) {
  dst->start = src->start;
  dst->spare0 = src->spare0;
  dst->spare1 = src->spare1;
  dst->initialFree = src->initialFree;
  dst->free = src->free;
  dst->accumulator = src->accumulator;
  dst->current = src->current;
}

void setLive(BitBuffer* dst, const BitBufferSave& src) {
  dst->start = src.start;
  dst->spare0 = src.spare0;
  dst->spare1 = src.spare1;
  dst->initialFree = src.initialFree;
  dst->free = src.free;
  dst->accumulator = src.accumulator;
  dst->current = src.current;
}

// Unlike bs_store_word this does not swap, which is what makes the result a host-order image.
void storeHostWord(uint8_t* p, uint32_t w) { memcpy(p, &w, 4); }

}  // namespace

extern "C" {

#define QAST_MASKS_4(n) mask(n), mask(n + 1), mask(n + 2), mask(n + 3)
const uint32_t bstream_mask_table[33] = {QAST_MASKS_4(0),  QAST_MASKS_4(4),  QAST_MASKS_4(8),
                                         QAST_MASKS_4(12), QAST_MASKS_4(16), QAST_MASKS_4(20),
                                         QAST_MASKS_4(24), QAST_MASKS_4(28), mask(32)};
#undef QAST_MASKS_4

void Byte_alignment(BitBuffer* bb) {
  // Word starts are byte boundaries, so the bits to pass over are the free
  // bits beyond a whole byte.
  const int pad = bb->free & 7;
  if (pad == 0) return;
  // The accumulator's free bits are already zero, so moving the position is enough: free 13
  // becomes 8. A free count of 0 is not a valid position, hence the step to the next word below.
  bb->free -= pad;
  if (bb->free == 0) {
    bs_store_word(bb->current, bb->accumulator);
    bb->current += 4;
    bb->free = 32;
    bb->accumulator = 0;
  }
}

int GetNumProcessedByte(const BitBuffer* bb) {
  // A byte begun but not filled is not counted: 8 bytes of full words and free 13 give 8 + 2 = 10.
  return (int)((bb->current - bb->start) & ~(intptr_t)3) + (32 - bb->free) / 8;
}

uint32_t Getbits(BitBuffer* bb, int n) {
  if (n < 1 || n > 32) return 0;
  const uint32_t word = bs_load_word(bb->current);
  bb->accumulator = word;
  if (n < bb->free) {
    bb->free -= n;
    return (word >> bb->free) & bstream_mask_table[n];
  }
  // The field ends this word; a word is loaded only when bits of it are read.
  const int rest = n - bb->free;
  // With free 4 and n 12, the low 4 bits of this word go above the top 8 of the next, leaving free
  // 24.
  const uint64_t high = word & bstream_mask_table[bb->free];
  bb->current += 4;
  bb->free = 32 - rest;
  // Stopping here keeps a field that ends exactly at the word from reading memory beyond it.
  if (rest == 0) return (uint32_t)high;
  const uint32_t next = bs_load_word(bb->current);
  bb->accumulator = next;
  return (uint32_t)((high << rest) | (next >> (32 - rest)));
}

void Putbits(BitBuffer* bb, uint32_t value, int n) {
  if (n < 1) return;
  if (n < bb->free) {
    bb->free -= n;
    bb->accumulator |= (uint32_t)((uint64_t)value << bb->free);
    storeHostWord(bb->current, bb->accumulator);
    return;
  }
  // When the field just fills the word, rest is 0: the 64-bit shift by 32 leaves a zero
  // accumulator, and the next word is not stored because the caller may not have provided it.
  const int rest = n - bb->free;
  storeHostWord(bb->current, bb->accumulator | (uint32_t)((uint64_t)value >> rest));
  bb->current += 4;
  bb->free = 32 - rest;
  bb->accumulator = (uint32_t)((uint64_t)value << (32 - rest));
  if (rest != 0) storeHostWord(bb->current, bb->accumulator);
}

// There is one slot, so a second save replaces the first. Restoring brings back position and
// accumulator but does not undo stores to memory.
void bs_save(BitBuffer* bb) { copyLive(bb, &bb->save); }

void bs_restore(BitBuffer* bb) { setLive(bb, bb->save); }

// Going through a local keeps dst's own saved position intact.
void bs_copy(const BitBuffer* src, BitBuffer* dst) {
  BitBufferSave live;
  copyLive(src, &live);
  setLive(dst, live);
}

uint32_t get_bits(uint8_t** ppByte, int* pBitOffset, int n) {
  const int offset = *pBitOffset;
  // An offset of 7 plus 25 bits makes 32, well inside the five bytes, which are read in full even
  // for a short field.
  if (n < 1 || n > 25 || offset < 0 || offset > 7) return 0;
  const uint8_t* p = *ppByte;
  uint64_t v = 0;
  for (int i = 0; i < 5; ++i) v = (v << 8) | p[i];
  const uint32_t bits = (uint32_t)(v >> (40 - offset - n)) & bstream_mask_table[n];
  *ppByte += (offset + n) >> 3;
  *pBitOffset = (offset + n) & 7;
  return bits;
}

void byte_alignment(uint8_t** ppByte, int* pBitOffset) {
  if (*pBitOffset == 0) return;
  *ppByte += 1;
  *pBitOffset = 0;
}

int SwapBuffer(uint8_t* buf, int bytes) {
  if (bytes <= 0) return 0;
  // Trailing bytes that do not fill a word stay as they are.
  for (int i = 0; i + 4 <= bytes; i += 4) {
    uint32_t w;
    memcpy(&w, buf + i, 4);
    w = __builtin_bswap32(w);
    memcpy(buf + i, &w, 4);
  }
  return bytes & 3;
}

}  // extern "C"
