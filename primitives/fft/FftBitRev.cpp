// Bit-reversal permutations. Elements are moved as whole units of their
// size and never touched by arithmetic, so every path gives the same bytes;
// the element type only fixes the width of each move.
#include "primitives/fft/FftBitRev.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The byte array has alignment 1 and no numeric type, so a unit can be copied to or from any
// address, and a floating-point bit pattern such as a NaN payload passes through unchanged.
template <size_t S>
struct Unit {
  unsigned char b[S];
};

// The index counts elements, not bytes: with S = 8, index 3 reads bytes 24 to 31.
template <size_t S>
inline Unit<S> load(const unsigned char* base, size_t index) {
  Unit<S> u;
  std::memcpy(u.b, base + index * S, S);
  return u;
}

template <size_t S>
inline void store(unsigned char* base, size_t index, const Unit<S>& u) {
  std::memcpy(base + index * S, u.b, S);
}

// Both values are read before either is written, so exchanging an element with itself leaves it as
// it was.
template <size_t S>
inline void exchange(unsigned char* a, size_t x, size_t y) {
  const Unit<S> ux = load<S>(a, x);
  const Unit<S> uy = load<S>(a, y);
  store<S>(a, x, uy);
  store<S>(a, y, ux);
}

// ---- Swap-table family ---------------------------------------------------

// Table words hold four times a middle index i; element 2i is word / 2.
template <size_t S>
void swapInPlace(void* pSrcDst, int len, const uint32_t* t) {
  // Lengths 1 and 2 are their own bit reversal and do not read the table. Length 4 does, and needs
  // two zero words: one ends the empty pair list, the next ends the self-reversed list.
  if (len < 4) return;
  unsigned char* a = static_cast<unsigned char*>(pSrcDst);
  const size_t h = static_cast<size_t>(len) / 2;
  size_t w = 0;
  // Pairs while the first word is not 0; that 0 is the self-reversed index 0.
  while (t[w] != 0) {
    // An element number is a top bit, the middle index i and a low bit. Reversal swaps the two
    // outer bits and turns i into its partner j, so one pair of words moves eight elements. For
    // len 16 the words 4 and 8 give i2 = 2 and j2 = 4, hence the exchanges 2-4, 3-12, 10-5 and
    // 11-13.
    const size_t i2 = t[w] / 2;
    const size_t j2 = t[w + 1] / 2;
    w += 2;
    exchange<S>(a, i2, j2);
    exchange<S>(a, i2 + 1, h + j2);
    exchange<S>(a, h + i2, j2 + 1);
    exchange<S>(a, h + i2 + 1, h + j2 + 1);
  }
  // From here each word is a single self-reversed index. Only the elements whose outer bits differ
  // move, so one exchange per index is enough. Index 0 is handled before any word is tested,
  // because a 0 met inside the loop means the end. For len 8 the words 0, 4, 0 give the exchanges
  // 1-4 and 3-6.
  size_t i2 = 0;
  for (;;) {
    exchange<S>(a, i2 + 1, h + i2);
    ++w;
    if (t[w] == 0) break;
    i2 = t[w] / 2;
  }
}

// The two arrays must not overlap: d[j2] is written before s[j2] is read.
template <size_t S>
void swapOutOfPlace(const void* pSrc, void* pDst, int len, const uint32_t* t) {
  const unsigned char* s = static_cast<const unsigned char*>(pSrc);
  unsigned char* d = static_cast<unsigned char*>(pDst);
  const size_t n = static_cast<size_t>(len);
  // Lengths 1, 2 and 4 are done without the table. The first and last elements keep their places
  // (for length 1 they are the same element), and length 4 also swaps its middle two. The length
  // must be at least 1, or n - 1 would wrap.
  if (len < 8) {
    store<S>(d, 0, load<S>(s, 0));
    store<S>(d, n - 1, load<S>(s, n - 1));
    if (len >= 4) {
      store<S>(d, 1, load<S>(s, 2));
      store<S>(d, 2, load<S>(s, 1));
    }
    return;
  }
  const size_t h = n / 2;
  size_t w = 0;
  while (t[w] != 0) {
    const size_t i2 = t[w] / 2;
    const size_t j2 = t[w + 1] / 2;
    w += 2;
    store<S>(d, j2, load<S>(s, i2));
    store<S>(d, i2, load<S>(s, j2));
    store<S>(d, j2 + 1, load<S>(s, h + i2));
    store<S>(d, i2 + 1, load<S>(s, h + j2));
    store<S>(d, h + j2, load<S>(s, i2 + 1));
    store<S>(d, h + i2, load<S>(s, j2 + 1));
    store<S>(d, h + j2 + 1, load<S>(s, h + i2 + 1));
    store<S>(d, h + i2 + 1, load<S>(s, h + j2 + 1));
  }
  // Elements that keep their position have to be copied as well here, so all four elements of a
  // self-reversed index are written, not just the two that trade places.
  size_t i2 = 0;
  for (;;) {
    store<S>(d, i2, load<S>(s, i2));
    store<S>(d, h + i2, load<S>(s, i2 + 1));
    store<S>(d, i2 + 1, load<S>(s, h + i2));
    store<S>(d, h + i2 + 1, load<S>(s, h + i2 + 1));
    ++w;
    if (t[w] == 0) break;
    i2 = t[w] / 2;
  }
}

// ---- Block family --------------------------------------------------------

constexpr size_t kRev2[4] = {0, 2, 1, 3};

// The 4 x 4 block c of the four rows of n/4 elements, row-major.
template <size_t S>
inline void readBlock(const unsigned char* a, size_t quarter, size_t c, Unit<S> (&blk)[16]) {
  for (size_t r = 0; r < 4; ++r) {
    for (size_t b = 0; b < 4; ++b) blk[4 * r + b] = load<S>(a, r * quarter + 4 * c + b);
  }
}

// Element (r, b) of a block lands in row rev2(b), column rev2(r) of block p.
template <size_t S>
inline void writeTransposed(unsigned char* a, size_t quarter, size_t p, const Unit<S> (&blk)[16]) {
  for (size_t r = 0; r < 4; ++r) {
    // The row is the top two bits of an element number, the block the middle bits and the column
    // the low two. For n = 16, element 1 has r = 0 and b = 1 and goes to row 2, column 0, which is
    // element 8: 0001 becomes 1000.
    for (size_t b = 0; b < 4; ++b) store<S>(a, kRev2[b] * quarter + 4 * p + kRev2[r], blk[4 * r + b]);
  }
}

constexpr size_t kOrder8[8] = {0, 4, 2, 6, 1, 5, 3, 7};

template <size_t S>
void blockInPlace(void* pSrcDst, int len, const uint32_t* t) {
  unsigned char* a = static_cast<unsigned char*>(pSrcDst);
  // Three bits are too few for a 4 x 4 block, so length 8 is written out and its table is not
  // read. The elements 0, 2, 5 and 7 read the same both ways and stay.
  if (len == 8) {
    exchange<S>(a, 1, 4);
    exchange<S>(a, 3, 6);
    return;
  }
  assert(len >= 16 && (len & (len - 1)) == 0);
  const size_t n = static_cast<size_t>(len);
  const size_t quarter = n / 4;
  for (size_t c = n / 16; c-- > 0;) {
    // Word c is 8 * rev(c) over the low L - 4 bits.
    const size_t p = t[c] / 8;
    // A pair of blocks is handled once, at its smaller index. For n = 64, block 2 has word 8, so p
    // = 1 and it is skipped; block 1 has word 16, so p = 2 and both blocks are moved.
    if (p < c) continue;
    Unit<S> bc[16];
    readBlock<S>(a, quarter, c, bc);
    if (p == c) {
      writeTransposed<S>(a, quarter, c, bc);
    } else {
      Unit<S> bp[16];
      // Both blocks must be in local copies before the first write, because each one is
      // overwritten with the other's elements.
      readBlock<S>(a, quarter, p, bp);
      writeTransposed<S>(a, quarter, p, bc);
      writeTransposed<S>(a, quarter, c, bp);
    }
  }
}

// The switch length counts elements. With descendAbove set it has no effect and the first loop
// serves all lengths from 16 up. The choice of loop changes only the order of memory accesses, not
// the result.
template <size_t S>
void blockOutOfPlace(const void* pSrc, void* pDst, int len, const uint32_t* t, size_t switchLen, bool descendAbove) {
  const unsigned char* s = static_cast<const unsigned char*>(pSrc);
  unsigned char* d = static_cast<unsigned char*>(pDst);
  if (len == 8) {
    for (size_t k = 0; k < 8; ++k) store<S>(d, k, load<S>(s, kOrder8[k]));
    return;
  }
  assert(len >= 16 && (len & (len - 1)) == 0);
  const size_t n = static_cast<size_t>(len);
  const size_t quarter = n / 4;
  const size_t blocks = n / 16;
  Unit<S> blk[16];
  if (n <= switchLen || descendAbove) {
    // Up to the switch size the reads stream and the writes scatter; the
    // permutation is its own inverse, so word c names either partner.
    for (size_t c = blocks; c-- > 0;) {
      readBlock<S>(s, quarter, c, blk);
      writeTransposed<S>(d, quarter, t[c] / 8, blk);
    }
    return;
  }
  // Above it the writes stream: destination block c from source block rev(c).
  for (size_t c = 0; c < blocks; ++c) {
    // Block 0 is its own reversal, so its word is not consulted on this path.
    const size_t p = c == 0 ? 0 : t[c] / 8;
    readBlock<S>(s, quarter, p, blk);
    writeTransposed<S>(d, quarter, c, blk);
  }
}

// Both switch sizes come to 256 KiB of data: 65536 elements of 4 bytes, or 32768 of 8 bytes.
constexpr size_t kSwitchS = 65536;
constexpr size_t kSwitchCDZ = 32768;

}  // namespace

extern "C" {

void nrxs_BitRev1_4(void* pSrcDst, int len, const uint32_t* pTable) { swapInPlace<4>(pSrcDst, len, pTable); }
void nrxs_sBitRev1_Blk(void* pSrcDst, int len, const uint32_t* pTable) { swapInPlace<4>(pSrcDst, len, pTable); }
void nrxs_BitRev1_8(void* pSrcDst, int len, const uint32_t* pTable) { swapInPlace<8>(pSrcDst, len, pTable); }
void nrxs_cBitRev1_Blk(void* pSrcDst, int len, const uint32_t* pTable) { swapInPlace<8>(pSrcDst, len, pTable); }
void nrxs_dBitRev1_Blk(void* pSrcDst, int len, const uint32_t* pTable) { swapInPlace<8>(pSrcDst, len, pTable); }
void nrxs_zBitRev1_Blk(void* pSrcDst, int len, const uint32_t* pTable) { swapInPlace<16>(pSrcDst, len, pTable); }
void nrxs_BitRev2_4(const void* pSrc, void* pDst, int len, const uint32_t* pTable) {
  swapOutOfPlace<4>(pSrc, pDst, len, pTable);
}
void nrxs_BitRev2_8(const void* pSrc, void* pDst, int len, const uint32_t* pTable) {
  swapOutOfPlace<8>(pSrc, pDst, len, pTable);
}

// These entries need the block table, with one word for each 4 x 4 block, indexed by block number.
// The swap entries above walk a zero-terminated list instead, so the two kinds of table cannot be
// interchanged.
void nrxs_BitRev1_S(void* pSrcDst, int len, const uint32_t* pTable) { blockInPlace<4>(pSrcDst, len, pTable); }
void nrxs_BitRev1_C(void* pSrcDst, int len, const uint32_t* pTable) { blockInPlace<8>(pSrcDst, len, pTable); }
void nrxs_BitRev1_D(void* pSrcDst, int len, const uint32_t* pTable) { blockInPlace<8>(pSrcDst, len, pTable); }
void nrxs_BitRev1_Z(void* pSrcDst, int len, const uint32_t* pTable) { blockInPlace<16>(pSrcDst, len, pTable); }
void nrxs_BitRev2_S(const void* pSrc, void* pDst, int len, const uint32_t* pTable) {
  blockOutOfPlace<4>(pSrc, pDst, len, pTable, kSwitchS, false);
}
void nrxs_BitRev2_C(const void* pSrc, void* pDst, int len, const uint32_t* pTable) {
  blockOutOfPlace<8>(pSrc, pDst, len, pTable, kSwitchCDZ, false);
}
void nrxs_BitRev2_D(const void* pSrc, void* pDst, int len, const uint32_t* pTable) {
  blockOutOfPlace<8>(pSrc, pDst, len, pTable, kSwitchCDZ, false);
}
void nrxs_BitRev2_Z(const void* pSrc, void* pDst, int len, const uint32_t* pTable) {
  blockOutOfPlace<16>(pSrc, pDst, len, pTable, kSwitchCDZ, true);
}

}  // extern "C"
