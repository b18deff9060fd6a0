// The machinery behind nrxsSin_32f_A24 and nrxsCos_32f_A24: the kernel
// signature, the entry variants, the address, kernel and cost tables, the
// generic kernels, the error hooks and the large-argument reduction.
//
// The road of a call: the public function reads nrxJumpIndexForMergedLibs
// and jumps through its seven-entry address table to an entry variant; the
// entry variant calls slot kSlotHA of its instruction set's kernel table;
// the kernel checks its arguments (length first, then the two pointers),
// computes and returns the status.
//
// How a new kernel plugs in (the SSE2, SSSE3, AVX and AVX2 kernels):
//   1. Write it in its own source beside this header, named by function,
//      set and class (own_nrxs_sSin_Sse2HA, own_nrxs_sCos_Avx2EP, ...), in a
//      file whose name ends in _sse2.cpp, _avx.cpp or _avx2.cpp, so only
//      that file is built with (or, for SSE2, held to) those instructions.
//      A vector kernel is the frame of sincos_frame.h instantiated over the
//      lane policy of its set (sincos_lanes_*.h) and a class policy (its
//      main path: sincos_ha.h, sincos_la.h or sincos_ep.h).
//   2. Declare it below, with the kernel signature and C linkage.
//   3. In VmathTables.cpp put its address into its slot of every kernel
//      table that the dispatch table names for it; nothing else changes,
//      since the entry variants read their table on every call.
//   4. Add its name (and any other exported name it brings) to the family's
//      name list generator in tests/primitives/names/vmath.gen.cmake and
//      regenerate vmath.txt.
// Infinite lanes are reported through own_nrxs_sError, called by its
// exported name (never inlined, never bound inside the library), so a host
// that interposes the hook sees every call; the test harness does exactly
// that (tests/support/primitives/VmathErrorHook.h).
#ifndef NRX_VMATH_VMATHKERNELS_H
#define NRX_VMATH_VMATHKERNELS_H

#include <nrx.h>

namespace nrx {
namespace vmath {

// Every public function, entry variant and kernel of the family.
using Kernel = nrxStatus (*)(const float* pSrc, float* pDst, int len);

// Slots of a kernel table.
constexpr int kSlotLA = 0;  // low accuracy
constexpr int kSlotHA = 1;  // high accuracy, the one the entry variants call
constexpr int kSlotEP = 2;  // enhanced performance

constexpr int kDispatchLevels = 7;
constexpr int kKernelSlots = 3;

}  // namespace vmath
}  // namespace nrx

extern "C" {

// Entry variants, in dispatch-index order.
nrxStatus gen_nrxsSin_32f_A24(const float* pSrc, float* pDst, int len);
nrxStatus sse2_nrxsSin_32f_A24(const float* pSrc, float* pDst, int len);
nrxStatus ssse3_nrxsSin_32f_A24(const float* pSrc, float* pDst, int len);
nrxStatus ssse3m_nrxsSin_32f_A24(const float* pSrc, float* pDst, int len);
nrxStatus sse41_nrxsSin_32f_A24(const float* pSrc, float* pDst, int len);
nrxStatus avx_nrxsSin_32f_A24(const float* pSrc, float* pDst, int len);
nrxStatus avx2_nrxsSin_32f_A24(const float* pSrc, float* pDst, int len);
nrxStatus gen_nrxsCos_32f_A24(const float* pSrc, float* pDst, int len);
nrxStatus sse2_nrxsCos_32f_A24(const float* pSrc, float* pDst, int len);
nrxStatus ssse3_nrxsCos_32f_A24(const float* pSrc, float* pDst, int len);
nrxStatus ssse3m_nrxsCos_32f_A24(const float* pSrc, float* pDst, int len);
nrxStatus sse41_nrxsCos_32f_A24(const float* pSrc, float* pDst, int len);
nrxStatus avx_nrxsCos_32f_A24(const float* pSrc, float* pDst, int len);
nrxStatus avx2_nrxsCos_32f_A24(const float* pSrc, float* pDst, int len);

// The entry variant of each dispatch index.
extern const nrx::vmath::Kernel nrxsSin_32f_A24_arraddr[nrx::vmath::kDispatchLevels];
extern const nrx::vmath::Kernel nrxsCos_32f_A24_arraddr[nrx::vmath::kDispatchLevels];

// Kernel tables: slots LA, HA, EP. Indices 2 and 3 share the SSSE3 tables.
extern const nrx::vmath::Kernel own_nrxs_sSin_Gen_ttab[nrx::vmath::kKernelSlots];
extern const nrx::vmath::Kernel own_nrxs_sSin_Sse2_ttab[nrx::vmath::kKernelSlots];
extern const nrx::vmath::Kernel own_nrxs_sSin_Ssse3_ttab[nrx::vmath::kKernelSlots];
extern const nrx::vmath::Kernel own_nrxs_sSin_Sse41_ttab[nrx::vmath::kKernelSlots];
extern const nrx::vmath::Kernel own_nrxs_sSin_Avx_ttab[nrx::vmath::kKernelSlots];
extern const nrx::vmath::Kernel own_nrxs_sSin_Avx2_ttab[nrx::vmath::kKernelSlots];
extern const nrx::vmath::Kernel own_nrxs_sCos_Gen_ttab[nrx::vmath::kKernelSlots];
extern const nrx::vmath::Kernel own_nrxs_sCos_Sse2_ttab[nrx::vmath::kKernelSlots];
extern const nrx::vmath::Kernel own_nrxs_sCos_Ssse3_ttab[nrx::vmath::kKernelSlots];
extern const nrx::vmath::Kernel own_nrxs_sCos_Sse41_ttab[nrx::vmath::kKernelSlots];
extern const nrx::vmath::Kernel own_nrxs_sCos_Avx_ttab[nrx::vmath::kKernelSlots];
extern const nrx::vmath::Kernel own_nrxs_sCos_Avx2_ttab[nrx::vmath::kKernelSlots];

// Cost figures beside each kernel table, slot for slot; no code reads them.
extern const float own_nrxs_sSin_Gen_ctab[nrx::vmath::kKernelSlots];
extern const float own_nrxs_sSin_Sse2_ctab[nrx::vmath::kKernelSlots];
extern const float own_nrxs_sSin_Ssse3_ctab[nrx::vmath::kKernelSlots];
extern const float own_nrxs_sSin_Sse41_ctab[nrx::vmath::kKernelSlots];
extern const float own_nrxs_sSin_Avx_ctab[nrx::vmath::kKernelSlots];
extern const float own_nrxs_sSin_Avx2_ctab[nrx::vmath::kKernelSlots];
extern const float own_nrxs_sCos_Gen_ctab[nrx::vmath::kKernelSlots];
extern const float own_nrxs_sCos_Sse2_ctab[nrx::vmath::kKernelSlots];
extern const float own_nrxs_sCos_Ssse3_ctab[nrx::vmath::kKernelSlots];
extern const float own_nrxs_sCos_Sse41_ctab[nrx::vmath::kKernelSlots];
extern const float own_nrxs_sCos_Avx_ctab[nrx::vmath::kKernelSlots];
extern const float own_nrxs_sCos_Avx2_ctab[nrx::vmath::kKernelSlots];

// The generic kernels: x87 double precision, one element at a time.
nrxStatus own_nrxs_sSin_GenHA(const float* pSrc, float* pDst, int len);
nrxStatus own_nrxs_sCos_GenHA(const float* pSrc, float* pDst, int len);

// The high-accuracy vector kernels (sincos_ha_*.cpp): SSE2 in slot 1 of the
// SSE2, SSSE3 and SSE4.1 tables, AVX and AVX2 in slot 1 of their own.
nrxStatus own_nrxs_sSin_Sse2HA(const float* pSrc, float* pDst, int len);
nrxStatus own_nrxs_sCos_Sse2HA(const float* pSrc, float* pDst, int len);
nrxStatus own_nrxs_sSin_AvxHA(const float* pSrc, float* pDst, int len);
nrxStatus own_nrxs_sCos_AvxHA(const float* pSrc, float* pDst, int len);
nrxStatus own_nrxs_sSin_Avx2HA(const float* pSrc, float* pDst, int len);
nrxStatus own_nrxs_sCos_Avx2HA(const float* pSrc, float* pDst, int len);

// The low-accuracy vector kernels (sincos_la_*.cpp): SSE2 in slot 0 of the
// SSE2, SSSE3 and SSE4.1 tables, AVX and AVX2 in slot 0 of their own.
nrxStatus own_nrxs_sSin_Sse2LA(const float* pSrc, float* pDst, int len);
nrxStatus own_nrxs_sCos_Sse2LA(const float* pSrc, float* pDst, int len);
nrxStatus own_nrxs_sSin_AvxLA(const float* pSrc, float* pDst, int len);
nrxStatus own_nrxs_sCos_AvxLA(const float* pSrc, float* pDst, int len);
nrxStatus own_nrxs_sSin_Avx2LA(const float* pSrc, float* pDst, int len);
nrxStatus own_nrxs_sCos_Avx2LA(const float* pSrc, float* pDst, int len);

// The enhanced-performance vector kernels (sincos_ep_*.cpp): SSE2 in slot 2
// of the SSE2, SSSE3 and SSE4.1 tables, except the SSE4.1 cosine table,
// which holds the second copy of the SSE2 cosine (own_nrxs_sCos_Ssse3EP);
// AVX and AVX2 in slot 2 of their own.
nrxStatus own_nrxs_sSin_Sse2EP(const float* pSrc, float* pDst, int len);
nrxStatus own_nrxs_sCos_Sse2EP(const float* pSrc, float* pDst, int len);
nrxStatus own_nrxs_sCos_Ssse3EP(const float* pSrc, float* pDst, int len);
nrxStatus own_nrxs_sSin_AvxEP(const float* pSrc, float* pDst, int len);
nrxStatus own_nrxs_sCos_AvxEP(const float* pSrc, float* pDst, int len);
nrxStatus own_nrxs_sSin_Avx2EP(const float* pSrc, float* pDst, int len);
nrxStatus own_nrxs_sCos_Avx2EP(const float* pSrc, float* pDst, int len);

// Error hooks, empty, there to be interposed. The generic kernels pass
// eight arguments, the last a pointer to the magnitude of the element (+inf)
// after the name "vsSin" or "vsCos"; the vector kernels pass seven, the
// last the address of a zero word (an empty name).
void own_nrxs_sError(int status, int index, const float* pSrc, const float* pSrc2, float* pDst, float* pDst2,
                     const void* name, ...);
void own_nrxs_dError(int status, int index, const double* pSrc, const double* pSrc2, double* pDst, double* pDst2,
                     const void* name, ...);
void own_nrxs_cError(int status, int index, const nrx32fc* pSrc, const nrx32fc* pSrc2, nrx32fc* pDst,
                     nrx32fc* pDst2, const void* name, ...);
void own_nrxs_zError(int status, int index, const nrx64fc* pSrc, const nrx64fc* pSrc2, nrx64fc* pDst,
                     nrx64fc* pDst2, const void* name, ...);

// x modulo pi/2 for finite |x| >= 2^17: returns the quadrant q (0 to 3) and
// writes head and tail, x = q*pi/2 + pRem[0] + pRem[1] modulo 2*pi, with
// pRem[0] + pRem[1] rounding to pRem[0].
int own_nrxs_reduce_pio2d(double x, double* pRem);

}  // extern "C"

#endif
