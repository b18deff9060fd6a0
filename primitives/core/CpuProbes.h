// Internal helpers of the CPU detection and the processor probes. They are
// exported under these C names but are not part of the public header.
//
// Nothing in the library needs them beyond detection itself: dispatched
// families read nrxJumpIndexForMergedLibs (one aligned load) and never probe
// the processor on their own.
#ifndef NRX_CORE_CPUPROBES_H
#define NRX_CORE_CPUPROBES_H

#include <nrx.h>

#include <cstdint>

extern "C" {

// Detection and the feature masks.
int32_t ownGetMaskFeatures(uint64_t* pMask);
void ownGetReg(uint32_t* pRegs, uint32_t leaf, uint32_t subleaf);
int32_t ownGetFeature(uint64_t mask);
int32_t ownSetFeatureMask(uint64_t mask);
void ownMaskIsFeatures(void);
nrxStatus ownnrxStaticInitCpu(int32_t cpuCode);
// pTable: pairs {descriptor, size}, ended by a descriptor 0.
int32_t ownGetCacheSize(const uint32_t* pTable);

// Processor probes; each executes CPUID anew.
int32_t nrx_has_cpuid(void);
int32_t nrx_max_cpuid_input(void);
int32_t nrx_is_GenuineNorla(void);
int32_t nrx_has_rdtsc(void);
int32_t nrx_is_mmx_extension(void);
int32_t nrx_is_ssx_extension(void);
int32_t nrx_is_ssetwo_extension(void);
int32_t nrx_is_ssethree_extension(void);
int32_t nrx_is_ssesupp_extension(void);
int32_t nrx_is_sse41_extension(void);
int32_t nrx_is_sse42_extension(void);
int32_t nrx_is_movbe(void);
int32_t nrx_is_htt_extension(void);
int32_t nrx_is_avx_extension(void);
int32_t nrx_get_cores_on_die(void);
int32_t nrx_is_longmode_extension(void);
uint64_t nrx_get_tessel_counter(void);
// pIdent: 23 words; the ninth (index 8) is left as it was.
void nrx_get_tessel_ident(uint32_t* pIdent);

}  // extern "C"

namespace nrx {
namespace cpu {

// Bits of the feature masks.
constexpr uint64_t kMmx = 0x1;
constexpr uint64_t kSse = 0x2;
constexpr uint64_t kSse2 = 0x4;
constexpr uint64_t kSse3 = 0x8;
constexpr uint64_t kSsse3 = 0x10;
constexpr uint64_t kMovbe = 0x20;
constexpr uint64_t kSse41 = 0x40;
constexpr uint64_t kSse42 = 0x80;
constexpr uint64_t kAvx = 0x100;
constexpr uint64_t kAvxEnabled = 0x200;
constexpr uint64_t kAes = 0x400;
constexpr uint64_t kPclmulqdq = 0x800;
constexpr uint64_t kFamily11Extension = 0x1000;
constexpr uint64_t kRdrand = 0x2000;
constexpr uint64_t kF16c = 0x4000;
constexpr uint64_t kAvx2Level = 0x8000;
constexpr uint64_t kAdx = 0x10000;
constexpr uint64_t kRdseed = 0x20000;
constexpr uint64_t kPrefetchw = 0x40000;
constexpr uint64_t kFamily11Model1 = 0x80000000;

// Dispatch index values.
constexpr int32_t kIndexGeneric = 0;
constexpr int32_t kIndexSse2 = 1;
constexpr int32_t kIndexSsse3 = 2;
constexpr int32_t kIndexSsse3Movbe = 3;
constexpr int32_t kIndexSse41 = 4;
constexpr int32_t kIndexAvx = 5;
constexpr int32_t kIndexAvx2 = 6;

// Leaf 0 spells the vendor in EBX, EDX, ECX; the library's own vendor is
// "GenuineNorla".
constexpr uint32_t vendorWord(const char* four) {
  return static_cast<uint32_t>(static_cast<uint8_t>(four[0])) |
         (static_cast<uint32_t>(static_cast<uint8_t>(four[1])) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(four[2])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(four[3])) << 24);
}
constexpr bool isNorlaVendor(uint32_t ebx, uint32_t edx, uint32_t ecx) {
  return ebx == vendorWord("Genu") && edx == vendorWord("ineN") && ecx == vendorWord("orla");
}

}  // namespace cpu
}  // namespace nrx

#endif
