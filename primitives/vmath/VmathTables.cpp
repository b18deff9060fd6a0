// The address, kernel and cost tables of the sine and cosine. They live
// apart from the entry variants, so every call loads its slot from here.
//
// Every vector table holds its set's low-accuracy, high-accuracy and
// enhanced-performance kernels; the generic tables hold the generic kernel
// in all three slots.
#include <cstdint>

#include "primitives/vmath/VmathKernels.h"

namespace {

// Fills the constant tables that route a sine or cosine call: the dispatch index picks an entry
// variant from an address table, and the variant takes its kernel from its instruction set's
// kernel table. The initialisers are function addresses and constexpr results, so the tables are
// complete before any dynamic initialiser runs. The header's extern declarations must come first,
// since a namespace-scope const without them has internal linkage, even inside an extern "C"
// block.
constexpr float floatBits(uint32_t pattern) { return __builtin_bit_cast(float, pattern); }

}  // namespace

extern "C" {

// Position is the dispatch index, so index 4 reaches sse41_nrxsSin_32f_A24. The entries share one
// signature, so a swapped pair would still compile. Raising kDispatchLevels to 8 without adding an
// entry would compile too, leaving a null pointer at index 7.
const nrx::vmath::Kernel nrxsSin_32f_A24_arraddr[nrx::vmath::kDispatchLevels] = {
    gen_nrxsSin_32f_A24,   sse2_nrxsSin_32f_A24, ssse3_nrxsSin_32f_A24, ssse3m_nrxsSin_32f_A24,
    sse41_nrxsSin_32f_A24, avx_nrxsSin_32f_A24,  avx2_nrxsSin_32f_A24,
};
const nrx::vmath::Kernel nrxsCos_32f_A24_arraddr[nrx::vmath::kDispatchLevels] = {
    gen_nrxsCos_32f_A24,   sse2_nrxsCos_32f_A24, ssse3_nrxsCos_32f_A24, ssse3m_nrxsCos_32f_A24,
    sse41_nrxsCos_32f_A24, avx_nrxsCos_32f_A24,  avx2_nrxsCos_32f_A24,
};

// Slots LA, HA, EP.
const nrx::vmath::Kernel own_nrxs_sSin_Gen_ttab[3] = {own_nrxs_sSin_GenHA, own_nrxs_sSin_GenHA, own_nrxs_sSin_GenHA};
const nrx::vmath::Kernel own_nrxs_sSin_Sse2_ttab[3] = {own_nrxs_sSin_Sse2LA, own_nrxs_sSin_Sse2HA, own_nrxs_sSin_Sse2EP};
// Same kernels as the SSE2 table, but a separate object, so a slot can change for this set alone.
const nrx::vmath::Kernel own_nrxs_sSin_Ssse3_ttab[3] = {own_nrxs_sSin_Sse2LA, own_nrxs_sSin_Sse2HA, own_nrxs_sSin_Sse2EP};
const nrx::vmath::Kernel own_nrxs_sSin_Sse41_ttab[3] = {own_nrxs_sSin_Sse2LA, own_nrxs_sSin_Sse2HA, own_nrxs_sSin_Sse2EP};
const nrx::vmath::Kernel own_nrxs_sSin_Avx_ttab[3] = {own_nrxs_sSin_AvxLA, own_nrxs_sSin_AvxHA, own_nrxs_sSin_AvxEP};
const nrx::vmath::Kernel own_nrxs_sSin_Avx2_ttab[3] = {own_nrxs_sSin_Avx2LA, own_nrxs_sSin_Avx2HA, own_nrxs_sSin_Avx2EP};
const nrx::vmath::Kernel own_nrxs_sCos_Gen_ttab[3] = {own_nrxs_sCos_GenHA, own_nrxs_sCos_GenHA, own_nrxs_sCos_GenHA};
const nrx::vmath::Kernel own_nrxs_sCos_Sse2_ttab[3] = {own_nrxs_sCos_Sse2LA, own_nrxs_sCos_Sse2HA, own_nrxs_sCos_Sse2EP};
const nrx::vmath::Kernel own_nrxs_sCos_Ssse3_ttab[3] = {own_nrxs_sCos_Sse2LA, own_nrxs_sCos_Sse2HA, own_nrxs_sCos_Sse2EP};
// Only slot 2 departs from the SSSE3 cosine table, so the two cannot be merged.
const nrx::vmath::Kernel own_nrxs_sCos_Sse41_ttab[3] = {own_nrxs_sCos_Sse2LA, own_nrxs_sCos_Sse2HA, own_nrxs_sCos_Ssse3EP};
const nrx::vmath::Kernel own_nrxs_sCos_Avx_ttab[3] = {own_nrxs_sCos_AvxLA, own_nrxs_sCos_AvxHA, own_nrxs_sCos_AvxEP};
const nrx::vmath::Kernel own_nrxs_sCos_Avx2_ttab[3] = {own_nrxs_sCos_Avx2LA, own_nrxs_sCos_Avx2HA, own_nrxs_sCos_Avx2EP};

// Sine and cosine alternate from here on, unlike the kernel tables above. The three equal figures
// match the one kernel that fills all three slots.
const float own_nrxs_sSin_Gen_ctab[3] = {floatBits(0x429CE148), floatBits(0x429CE148), floatBits(0x429CE148)};
const float own_nrxs_sCos_Gen_ctab[3] = {floatBits(0x42A02E14), floatBits(0x42A02E14), floatBits(0x42A02E14)};
const float own_nrxs_sSin_Sse2_ctab[3] = {floatBits(0x412EE148), floatBits(0x4194A3D7), floatBits(0x4106E148)};
const float own_nrxs_sCos_Sse2_ctab[3] = {floatBits(0x4141EB85), floatBits(0x419CE148), floatBits(0x412EE148)};
// Figures go with the set, not the kernel: these differ from the SSE2 ones although both sets hold
// the same sine kernels.
const float own_nrxs_sSin_Ssse3_ctab[3] = {floatBits(0x40CB3333), floatBits(0x413547AE), floatBits(0x40AEB852)};
const float own_nrxs_sCos_Ssse3_ctab[3] = {floatBits(0x40ED70A4), floatBits(0x413D999A), floatBits(0x40CC28F6)};
const float own_nrxs_sSin_Sse41_ctab[3] = {floatBits(0x40CAE148), floatBits(0x412F3333), floatBits(0x40ACCCCD)};
const float own_nrxs_sCos_Sse41_ctab[3] = {floatBits(0x40E6147B), floatBits(0x4138F5C3), floatBits(0x40C2E148)};
const float own_nrxs_sSin_Avx_ctab[3] = {floatBits(0x405B851F), floatBits(0x40A5C28F), floatBits(0x402851EC)};
const float own_nrxs_sCos_Avx_ctab[3] = {floatBits(0x4061EB85), floatBits(0x40C7AE14), floatBits(0x402EB852)};
const float own_nrxs_sSin_Avx2_ctab[3] = {floatBits(0x3FE66666), floatBits(0x4058F5C3), floatBits(0x3FAE147B)};
const float own_nrxs_sCos_Avx2_ctab[3] = {floatBits(0x40000000), floatBits(0x40733333), floatBits(0x3FC147AE)};

}  // extern "C"
