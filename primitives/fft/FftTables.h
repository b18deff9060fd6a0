// Builders of the FFT tables and the fixed quarter-wave sine table.
//
// Every twiddle is one sine-table float, copied or negated as 0 - value (so
// a zero stays +0.0); only nrxs_initTabTwdBase_32f evaluates a sine. A
// sine table of sine order b holds sin(2*pi*e/2^b) for e = 0..2^b/4; a
// builder reading it for length L steps through it with stride 2^b/L, so b
// must be at least the builder's order. The computed sine table comes from
// the vector sine and cosine, nrxsSin_32f_A24 and nrxsCos_32f_A24. Each builder writes from pDst and
// returns the first 64-aligned address after its table (or pDst itself
// where it writes nothing), so Init can chain them.
#ifndef NRX_FFT_FFTTABLES_H
#define NRX_FFT_FFTTABLES_H

#include <nrx.h>

#include <cstdint>

extern "C" {

// sin(2*pi*k/1024) correctly rounded, k = 0..256: the sine table of sine
// order 10, for every context of order 10 or less.
extern const float fft_fix_twiddle_table_32f[257];

// The sine table of sine order `order`: for order > 10 computed through the
// vector sine and cosine on float-rounded angles of at most pi/4; below,
// copied from the fixed table.
void* nrxs_initTabTwdBase_32f(int order, float* pDst);

// The radix-4 twiddle table of an order: per stage L = 16, 64, ... records
// of 24 floats (Re, Im of W^k, W^2k, W^3k for four k), then for odd orders
// radix-2 records of 8 floats (Re, Im of W_N^k for four k). 8N - 32 bytes
// from order 4; nothing for order <= 3.
void* nrxs_initTabTwd_L1_32f(int order, const float* pSine, int sineOrder, float* pDst);

// Recombination twiddles of a real transform of 2^order points: the real
// table (0.5 cos, 0.5 - 0.5 sin) and the CCS table (cos, -sin), in
// larger-index-first pairs; from 2^20 points a fine and a coarse part.
void* nrxs_initTabTwdRealRec_32f(int order, const float* pSine, int sineOrder, float* pDst);
void* nrxs_initTabTwdCcsRec_32f(int order, const float* pSine, int sineOrder, float* pDst);

// Bit-reversal tables over the order - 2 low bits: the Norm table
// (2 * rev(i), then 0), the swap table (pairs, 0, self-reversed indices,
// 0) and the blocked table (rev(b) * 2^h per block, then the swap table of
// order 2h).
void* nrxs_initTabBitRevNorm(int order, uint32_t* pDst);
void* nrxs_initTabBitRev(int order, uint32_t* pDst);
void* nrxs_initTabBitRevLarge(int order, int h, uint32_t* pDst);

}  // extern "C"

#endif
