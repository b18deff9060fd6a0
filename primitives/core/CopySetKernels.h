// The eight kernels behind Copy, Move, Zero and Set, and the cache
// descriptor table of their streaming threshold. Counts are size_t, so every
// byte count a caller forms from a valid length fits.
//
// Other families call the public functions (nrxsCopy_8u, nrxsZero_16s, ...)
// when their description says so, and these kernels directly when they
// already hold a byte count in size_t, as for a zero fill of 2 * len bytes.
// Copy with pSrc equal to pDst leaves the data unchanged; no kernel calls
// memcpy, memmove or memset.
#ifndef NRX_CORE_COPYSETKERNELS_H
#define NRX_CORE_COPYSETKERNELS_H

#include <cstddef>
#include <cstdint>

extern "C" {

uint8_t* ownsCopy_8u(const uint8_t* pSrc, uint8_t* pDst, size_t len);
uint8_t* ownsMove_8u(const uint8_t* pSrc, uint8_t* pDst, size_t len);
uint8_t* ownsZero_8u(uint8_t* pDst, size_t len);
uint8_t* ownsSet_8u(uint8_t val, uint8_t* pDst, size_t len);
uint16_t* ownsSet_16u(uint16_t val, uint16_t* pDst, size_t len);
int32_t* ownsSet_32s(int32_t val, int32_t* pDst, size_t len);
int64_t* ownsSet_64s(int64_t val, int64_t* pDst, size_t len);
int64_t* ownsSet_64sc(int64_t re, int64_t im, int64_t* pDst, size_t len);

// 43 pairs {descriptor, size code}, then a terminating descriptor 0. A size
// code c stands for (c >> 4) * 2^((c & 15) + 18) bytes.
extern const uint8_t ownsCacheDescriptorTable[87];

}  // extern "C"

namespace nrx {
namespace core {

// The largest cache CPUID leaf 2 reports, in bytes, or 0 when it is
// unknown (another vendor, no single-call leaf 2, no known descriptor).
// Runs CPUID on every call.
size_t largestCacheBytes();

// Collects the descriptor bytes of CPUID leaf 2 into out (at most 15) and
// returns their count, or -1 when AL is not 1.
int leaf2Descriptors(uint8_t out[15]);

}  // namespace core
}  // namespace nrx

#endif
