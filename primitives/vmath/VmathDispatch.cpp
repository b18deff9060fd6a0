// The public sine and cosine and their entry variants. The public function
// only picks the entry variant of the current dispatch index and jumps to
// it; each entry variant calls the high-accuracy slot of its kernel table,
// loaded afresh on every call, so a kernel that lands later needs no change
// here.
#include "primitives/vmath/VmathKernels.h"

namespace {

using nrx::vmath::Kernel;
using nrx::vmath::kSlotHA;

// A relaxed atomic load is one aligned 32-bit load, and keeps a call that
// overlaps an initialisation free of a data race.
inline Kernel entryFor(const Kernel* table) {
  return table[__atomic_load_n(&nrxJumpIndexForMergedLibs, __ATOMIC_RELAXED)];
}

}  // namespace

extern "C" {

nrxStatus nrxsSin_32f_A24(const float* pSrc, float* pDst, int len) {
  return entryFor(nrxsSin_32f_A24_arraddr)(pSrc, pDst, len);
}

nrxStatus nrxsCos_32f_A24(const float* pSrc, float* pDst, int len) {
  return entryFor(nrxsCos_32f_A24_arraddr)(pSrc, pDst, len);
}

#define NRX_VMATH_ENTRY(level, func, table) \
  nrxStatus level##_nrxs##func##_32f_A24(const float* pSrc, float* pDst, int len) { \
    return table[kSlotHA](pSrc, pDst, len);                                         \
  }

NRX_VMATH_ENTRY(gen, Sin, own_nrxs_sSin_Gen_ttab)
NRX_VMATH_ENTRY(sse2, Sin, own_nrxs_sSin_Sse2_ttab)
NRX_VMATH_ENTRY(ssse3, Sin, own_nrxs_sSin_Ssse3_ttab)
NRX_VMATH_ENTRY(ssse3m, Sin, own_nrxs_sSin_Ssse3_ttab)
NRX_VMATH_ENTRY(sse41, Sin, own_nrxs_sSin_Sse41_ttab)
NRX_VMATH_ENTRY(avx, Sin, own_nrxs_sSin_Avx_ttab)
NRX_VMATH_ENTRY(avx2, Sin, own_nrxs_sSin_Avx2_ttab)
NRX_VMATH_ENTRY(gen, Cos, own_nrxs_sCos_Gen_ttab)
NRX_VMATH_ENTRY(sse2, Cos, own_nrxs_sCos_Sse2_ttab)
NRX_VMATH_ENTRY(ssse3, Cos, own_nrxs_sCos_Ssse3_ttab)
NRX_VMATH_ENTRY(ssse3m, Cos, own_nrxs_sCos_Ssse3_ttab)
NRX_VMATH_ENTRY(sse41, Cos, own_nrxs_sCos_Sse41_ttab)
NRX_VMATH_ENTRY(avx, Cos, own_nrxs_sCos_Avx_ttab)
NRX_VMATH_ENTRY(avx2, Cos, own_nrxs_sCos_Avx2_ttab)

#undef NRX_VMATH_ENTRY

}  // extern "C"
