// Block gather and scatter. The block side is on a 16-byte boundary (the
// work buffer); the strided side is tested once and takes aligned 16-byte
// moves on a boundary, unaligned loads (gather) or 8-byte stores (scatter)
// otherwise. Only bits are moved, so every path gives the same bytes.
#include "primitives/core/Access.h"
#include "primitives/fft/FftBlockCopy.h"

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

namespace {

using nrx::isAligned;


// Row r starts r * rowStride elements in; rows 1 never forms the product.
inline size_t rowOffset(int r, int rowStride) { return static_cast<size_t>(r) * static_cast<size_t>(rowStride); }

// The flag comes from the base pointer alone, so with an aligned base and more than one row, the
// stride must keep later rows on a 16-byte boundary too: an even rowStride for interleaved data, a
// multiple of 4 for separate real and imaginary arrays. An aligned load faults on any other
// address.
inline __m128 loadStrided(const float* p, bool aligned) { return aligned ? _mm_load_ps(p) : _mm_loadu_ps(p); }

inline void storeStrided(float* p, __m128 v, bool aligned) {
  if (aligned) {
    _mm_store_ps(p, v);
  } else {
    // The two half stores together write the same 16 bytes as the aligned store. The __m64 casts
    // only satisfy the parameter type.
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
    _mm_storeh_pi(reinterpret_cast<__m64*>(p + 2), v);
  }
}

}  // namespace

extern "C" {

// The block pointer runs on across rows, so the rows end up packed without the stride gaps. With
// rowStride 256 and cols 8, row 3 is read from float 1536 of the source and lands at float 48 of
// the block. There is no tail loop: each step moves 8 whole elements, which is why cols must be a
// multiple of 8.
void nrxs_cFft_BlkMerge_32fc(const void* pSrc, void* pDst, int rowStride, int rows, int cols) {
  const float* src = static_cast<const float*>(pSrc);
  float* blk = static_cast<float*>(pDst);
  const bool aligned = isAligned(src, 16);
  for (int r = 0; r < rows; ++r) {
    const float* row = src + 2 * rowOffset(r, rowStride);
    for (int c = 0; c < cols; c += 8) {
      const float* s = row + 2 * static_cast<size_t>(c);
      _mm_store_ps(blk, loadStrided(s, aligned));
      _mm_store_ps(blk + 4, loadStrided(s + 4, aligned));
      _mm_store_ps(blk + 8, loadStrided(s + 8, aligned));
      _mm_store_ps(blk + 12, loadStrided(s + 12, aligned));
      blk += 16;
    }
  }
}

void nrxs_cFft_BlkSplit_32fc(void* pDst, const void* pSrc, int rowStride, int rows, int cols, int quadSplit) {
  float* dst = static_cast<float*>(pDst);
  const float* blk = static_cast<const float*>(pSrc);
  const bool aligned = isAligned(dst, 16);
  for (int r = 0; r < rows; ++r) {
    float* row = dst + 2 * rowOffset(r, rowStride);
    for (int c = 0; c < cols; c += 8) {
      float* d = row + 2 * static_cast<size_t>(c);
      __m128 v0 = _mm_load_ps(blk);
      __m128 v1 = _mm_load_ps(blk + 4);
      __m128 v2 = _mm_load_ps(blk + 8);
      __m128 v3 = _mm_load_ps(blk + 12);
      // Only the value 1 converts from quad-split to interleaved; any other value copies the block
      // as it is.
      if (quadSplit == 1) {
        // (re0..re3, im0..im3) -> (re0, im0), (re1, im1), (re2, im2), (re3, im3).
        const __m128 a0 = _mm_unpacklo_ps(v0, v1);
        const __m128 a1 = _mm_unpackhi_ps(v0, v1);
        const __m128 b0 = _mm_unpacklo_ps(v2, v3);
        const __m128 b1 = _mm_unpackhi_ps(v2, v3);
        // The results wait in temporaries because v0 and v1 each feed two unpacks and must not be
        // overwritten between them.
        v0 = a0;
        v1 = a1;
        v2 = b0;
        v3 = b1;
      }
      storeStrided(d, v0, aligned);
      storeStrided(d + 4, v1, aligned);
      storeStrided(d + 8, v2, aligned);
      storeStrided(d + 12, v3, aligned);
      blk += 16;
    }
  }
}

void nrxs_crFft_BlkMerge_32f(const float* pSrcRe, const float* pSrcIm, void* pDst, int rowStride, int rows, int cols) {
  float* blk = static_cast<float*>(pDst);
  // One flag serves both arrays, so a single unaligned pointer sends both through unaligned loads.
  const bool aligned = isAligned(pSrcRe, 16) && isAligned(pSrcIm, 16);
  for (int r = 0; r < rows; ++r) {
    const float* re = pSrcRe + rowOffset(r, rowStride);
    const float* im = pSrcIm + rowOffset(r, rowStride);
    for (int c = 0; c < cols; c += 8) {
      // Each step turns 8 values into two quad-split runs: real 0-3, imaginary 0-3, real 4-7,
      // imaginary 4-7. Offsets here count single floats, so unlike in the interleaved form nothing
      // is doubled.
      _mm_store_ps(blk, loadStrided(re + c, aligned));
      _mm_store_ps(blk + 4, loadStrided(im + c, aligned));
      _mm_store_ps(blk + 8, loadStrided(re + c + 4, aligned));
      _mm_store_ps(blk + 12, loadStrided(im + c + 4, aligned));
      blk += 16;
    }
  }
}

// This undoes the split merge with the same rows and cols. The block already holds real and
// imaginary parts in separate vectors, so no shuffle is needed. Destination elements between the
// end of a row's cols and the next row start are not written.
void nrxs_crFft_BlkSplit_32f(float* pDstRe, float* pDstIm, const void* pSrc, int rowStride, int rows, int cols) {
  const float* blk = static_cast<const float*>(pSrc);
  const bool aligned = isAligned(pDstRe, 16) && isAligned(pDstIm, 16);
  for (int r = 0; r < rows; ++r) {
    float* re = pDstRe + rowOffset(r, rowStride);
    float* im = pDstIm + rowOffset(r, rowStride);
    for (int c = 0; c < cols; c += 8) {
      storeStrided(re + c, _mm_load_ps(blk), aligned);
      storeStrided(im + c, _mm_load_ps(blk + 4), aligned);
      storeStrided(re + c + 4, _mm_load_ps(blk + 8), aligned);
      storeStrided(im + c + 4, _mm_load_ps(blk + 12), aligned);
      blk += 16;
    }
  }
}

}  // extern "C"
