// CPU detection, the feature masks, the dispatch index and the processor
// probes.
#include <nrx.h>

#include <x86intrin.h>

#include <array>
#include <atomic>
#include <cstdint>

#include "primitives/core/CopySetKernels.h"
#include "primitives/core/CpuProbes.h"
#include "primitives/core/CpuidSeam.h"

extern "C" {
alignas(4) int32_t nrxJumpIndexForMergedLibs = 0;
}

namespace {

using nrx::cpuid::Regs;
namespace cpu = nrx::cpu;

constexpr uint64_t kInitialEnabledMask = 0x3;

// Detection may run on several threads at once; the mask is stored before
// the flag, so a reader that sees the flag sees the mask, and at worst the
// work is repeated.
std::atomic<uint64_t> gEnabledMask{kInitialEnabledMask};
std::atomic<uint64_t> gDetectedMask{0};
std::atomic<int32_t> gDetected{0};

constexpr bool bit(uint32_t word, int n) { return ((word >> n) & 1u) != 0; }

uint32_t signatureFamily(uint32_t eax) { return (eax >> 8) & 0xF; }

uint64_t detectMask() {
  const uint32_t maxStandard = nrx::cpuid::query(0).eax;
  const uint32_t maxExtended = nrx::cpuid::query(0x80000000u).eax;
  const Regs l1 = nrx::cpuid::query(1);

  uint64_t m = 0;
  if (bit(l1.edx, 23)) m |= cpu::kMmx;
  if (bit(l1.edx, 25)) m |= cpu::kSse;
  if (bit(l1.edx, 26)) m |= cpu::kSse2;
  if (bit(l1.ecx, 0)) m |= cpu::kSse3;
  if (bit(l1.ecx, 9)) m |= cpu::kSsse3;
  if (bit(l1.ecx, 22)) m |= cpu::kMovbe;
  if (bit(l1.ecx, 19)) m |= cpu::kSse41;
  if (bit(l1.ecx, 20)) m |= cpu::kSse42;
  if (bit(l1.ecx, 28)) m |= cpu::kAvx;
  if (bit(l1.ecx, 27) && bit(l1.ecx, 28) && nrx_is_avx_extension() != 0) m |= cpu::kAvxEnabled;
  if (bit(l1.ecx, 25)) m |= cpu::kAes;
  if (bit(l1.ecx, 1)) m |= cpu::kPclmulqdq;
  if (signatureFamily(l1.eax) == 11 && bit(nrx::cpuid::query(0x20000001u).edx, 1)) {
    m |= cpu::kFamily11Extension;
  }
  if (bit(l1.ecx, 30)) m |= cpu::kRdrand;
  if (bit(l1.ecx, 29)) m |= cpu::kF16c;
  // Leaf 7 holds meaningful data only where the processor reports it.
  if (maxStandard >= 7) {
    const Regs l7 = nrx::cpuid::query(7, 0);
    if (bit(l7.ebx, 5) && bit(l7.ebx, 3) && bit(l7.ebx, 8) && bit(l1.ecx, 12)) m |= cpu::kAvx2Level;
    if (bit(l7.ebx, 19)) m |= cpu::kAdx;
    if (bit(l7.ebx, 18)) m |= cpu::kRdseed;
  }
  if (maxExtended >= 0x80000001u && bit(nrx::cpuid::query(0x80000001u).ecx, 8)) m |= cpu::kPrefetchw;
  if (((l1.eax >> 4) & 0xFF) == 0xB1) m |= cpu::kFamily11Model1;
  return m;
}

struct Choice {
  int32_t index;
  uint64_t mask;
};

Choice chooseByFeatures(uint64_t f) {
  if ((f & cpu::kAvx) != 0 && (f & cpu::kAvxEnabled) != 0 && nrxIsCpuEnabled(0x46) != 0) {
    if ((f & cpu::kAvx2Level) != 0) return {cpu::kIndexAvx2, f & 0x7EFFF};
    return {cpu::kIndexAvx, f & 0x6FDF};
  }
  if ((f & cpu::kSse41) != 0) return {cpu::kIndexSse41, f & 0xCDF};
  if ((f & cpu::kSsse3) != 0 && (f & cpu::kMovbe) != 0) return {cpu::kIndexSsse3Movbe, f & 0x3F};
  if ((f & cpu::kSsse3) != 0) return {cpu::kIndexSsse3, f & 0x1F};
  if ((f & cpu::kSse2) != 0) return {cpu::kIndexSse2, f & 0x7};
  return {cpu::kIndexGeneric, f & 0x3};
}

// What a processor code of nrxInitCpu does.
struct CodeRow {
  enum Kind : uint8_t { kReject, kNoFeatures, kSet } kind;
  int32_t index;
  uint64_t mask;
};

constexpr int kCodeCount = 97;

constexpr std::array<CodeRow, kCodeCount> makeCodeTable() {
  std::array<CodeRow, kCodeCount> t{};
  for (auto& row : t) row = {CodeRow::kReject, 0, 0};
  auto set = [&t](int code, uint64_t mask, int32_t index) { t[code] = {CodeRow::kSet, index, mask}; };
  for (int c = 0; c <= 5; ++c) set(c, 0x3, 0);
  set(64, 0x3, 0);
  set(96, 0x3, 0);
  for (int c = 6; c <= 11; ++c) set(c, 0x7, 1);
  set(32, 0x7, 1);
  set(65, 0x7, 1);
  set(66, 0x7, 1);
  set(33, 0x1F, 2);
  set(34, 0x1F, 2);
  set(67, 0x1F, 2);
  set(36, 0x3F, 3);
  set(35, 0x5F, 4);
  set(68, 0x5F, 4);
  set(37, 0xDF, 4);
  set(69, 0xDF, 4);
  set(38, 0xCDF, 4);
  set(71, 0xCDF, 4);
  set(70, 0xFDF, 5);
  set(73, 0x6FDF, 5);
  set(74, 0xEFFF, 6);
  set(75, 0x7EFFF, 6);
  t[16] = {CodeRow::kNoFeatures, 0, 0};
  t[17] = {CodeRow::kNoFeatures, 0, 0};
  return t;
}

constexpr std::array<CodeRow, kCodeCount> kCodeTable = makeCodeTable();

// nrxGetCpuFeatures hands a register request through when the mask word
// held the bytes "getinfoa" before the call.
constexpr uint64_t kRegisterRequestMagic = 0x616F666E69746567ull;

}  // namespace

namespace nrx {
namespace cpuid {

void resetCpuState() {
  nrxJumpIndexForMergedLibs = 0;
  gEnabledMask.store(kInitialEnabledMask, std::memory_order_relaxed);
  gDetectedMask.store(0, std::memory_order_relaxed);
  gDetected.store(0, std::memory_order_release);
}

}  // namespace cpuid
}  // namespace nrx

extern "C" {

int32_t ownGetMaskFeatures(uint64_t* pMask) {
  if (gDetected.load(std::memory_order_acquire) != 0) {
    *pMask = gDetectedMask.load(std::memory_order_relaxed);
    return 1;
  }
  if (nrx_has_cpuid() == 0) return 0;
  const uint64_t m = detectMask();
  gDetectedMask.store(m, std::memory_order_relaxed);
  gDetected.store(1, std::memory_order_release);
  *pMask = m;
  return 1;
}

void ownGetReg(uint32_t* pRegs, uint32_t leaf, uint32_t subleaf) {
  const Regs r = nrx::cpuid::query(leaf, subleaf);
  pRegs[0] = r.eax;
  pRegs[1] = r.ebx;
  pRegs[2] = r.ecx;
  pRegs[3] = r.edx;
}

int32_t ownGetFeature(uint64_t mask) {
  return (gEnabledMask.load(std::memory_order_relaxed) & mask) == mask ? 1 : 0;
}

int32_t ownSetFeatureMask(uint64_t mask) {
  gEnabledMask.store(mask, std::memory_order_relaxed);
  return 1;
}

void ownMaskIsFeatures(void) {
  gDetectedMask.store(gEnabledMask.load(std::memory_order_relaxed), std::memory_order_relaxed);
  gDetected.store(1, std::memory_order_release);
}

nrxStatus ownnrxStaticInitCpu(int32_t cpuCode) {
  if (cpuCode == -1) return nrxInit();
  if (cpuCode < 0 || cpuCode >= kCodeCount) return nrxStatusUnknownCpuCode;
  const CodeRow& row = kCodeTable[cpuCode];
  switch (row.kind) {
    case CodeRow::kReject:
      return nrxStatusUnknownCpuCode;
    case CodeRow::kNoFeatures:
      ownMaskIsFeatures();
      return nrxStatusNoCpuFeatures;
    case CodeRow::kSet:
      break;
  }
  ownSetFeatureMask(row.mask);
  nrxJumpIndexForMergedLibs = row.index;
  ownMaskIsFeatures();
  return nrxStatusOk;
}

int32_t ownGetCacheSize(const uint32_t* pTable) {
  uint8_t bytes[15];
  const int count = nrx::core::leaf2Descriptors(bytes);
  if (count < 0) return -1;
  for (const uint32_t* entry = pTable; entry[0] != 0; entry += 2) {
    const uint8_t descriptor = static_cast<uint8_t>(entry[0] & 0xFF);
    for (int i = 0; i < count; ++i) {
      if (bytes[i] == descriptor) return static_cast<int32_t>(entry[1]);
    }
  }
  return -1;
}

nrxStatus nrxGetCpuFeatures(uint64_t* pFeaturesMask, uint32_t* pCpuidInfoRegs) {
  uint64_t detected = 0;
  if (ownGetMaskFeatures(&detected) == 0) return nrxStatusNoCpuFeatures;
  if (pFeaturesMask == nullptr) return nrxStatusNullPointer;
  const uint64_t previous = *pFeaturesMask;
  *pFeaturesMask = detected;
  if (pCpuidInfoRegs != nullptr) {
    if (previous == kRegisterRequestMagic) {
      ownGetReg(pCpuidInfoRegs, pCpuidInfoRegs[0], pCpuidInfoRegs[2]);
    } else {
      ownGetReg(pCpuidInfoRegs, 1, 0);
    }
  }
  return nrxStatusOk;
}

nrxStatus nrxSetCpuFeaturesMask(uint64_t mask) {
  ownSetFeatureMask(mask);
  return nrxStatusOk;
}

uint64_t nrxGetEnabledCpuFeatures(void) { return gEnabledMask.load(std::memory_order_relaxed); }

int32_t nrxIsCpuEnabled(int32_t) { return 1; }

nrxStatus nrxEnableCpu(int32_t) { return nrxStatusOk; }

nrxStatus nrxStaticInit(void) {
  uint64_t features = 0;
  const nrxStatus st = nrxGetCpuFeatures(&features, nullptr);
  const Choice choice = st == nrxStatusOk ? chooseByFeatures(features) : Choice{cpu::kIndexGeneric, kInitialEnabledMask};
  nrxJumpIndexForMergedLibs = choice.index;
  ownSetFeatureMask(choice.mask);
  if (nrx_has_cpuid() == 0 || nrx_is_GenuineNorla() == 0) return nrxStatusForeignCpu;
  return st;
}

nrxStatus nrxInit(void) { return nrxStaticInit(); }

nrxStatus nrxInitCpu(int32_t cpuCode) { return ownnrxStaticInitCpu(cpuCode); }

// ---- Processor probes --------------------------------------------------

int32_t nrx_has_cpuid(void) { return nrx::cpuid::present(); }

int32_t nrx_max_cpuid_input(void) { return static_cast<int32_t>(nrx::cpuid::query(0).eax); }

int32_t nrx_is_GenuineNorla(void) {
  const Regs r = nrx::cpuid::query(0);
  return cpu::isNorlaVendor(r.ebx, r.edx, r.ecx) ? 1 : 0;
}

int32_t nrx_has_rdtsc(void) { return bit(nrx::cpuid::query(1).edx, 4); }
int32_t nrx_is_mmx_extension(void) { return bit(nrx::cpuid::query(1).edx, 23); }
int32_t nrx_is_ssx_extension(void) { return bit(nrx::cpuid::query(1).edx, 25); }
int32_t nrx_is_ssetwo_extension(void) { return bit(nrx::cpuid::query(1).edx, 26); }
int32_t nrx_is_ssethree_extension(void) { return bit(nrx::cpuid::query(1).ecx, 0); }
int32_t nrx_is_ssesupp_extension(void) { return bit(nrx::cpuid::query(1).ecx, 9); }
int32_t nrx_is_sse41_extension(void) { return bit(nrx::cpuid::query(1).ecx, 19); }
int32_t nrx_is_sse42_extension(void) { return bit(nrx::cpuid::query(1).ecx, 20); }
int32_t nrx_is_movbe(void) { return bit(nrx::cpuid::query(1).ecx, 22); }

int32_t nrx_is_htt_extension(void) {
  const Regs r = nrx::cpuid::query(1);
  return bit(r.edx, 28) && ((r.ebx >> 16) & 0xFF) > 1 ? 1 : 0;
}

int32_t nrx_is_avx_extension(void) {
  const Regs r = nrx::cpuid::query(1);
  // XGETBV faults unless the operating system enabled it (OSXSAVE).
  if (!bit(r.ecx, 27) || !bit(r.ecx, 28)) return 0;
  return (nrx::cpuid::xgetbv(0) & 0x6) == 0x6 ? 1 : 0;
}

int32_t nrx_get_cores_on_die(void) {
  if (nrx::cpuid::query(0).eax < 4) return 1;
  return static_cast<int32_t>((nrx::cpuid::query(4, 0).eax >> 26) & 0x3F) + 1;
}

int32_t nrx_is_longmode_extension(void) {
  if (nrx::cpuid::query(0x80000000u).eax < 0x80000001u) return 0;
  return bit(nrx::cpuid::query(0x80000001u).edx, 29);
}

uint64_t nrx_get_tessel_counter(void) { return __rdtsc(); }

void nrx_get_tessel_ident(uint32_t* pIdent) {
  const Regs l1 = nrx::cpuid::query(1);
  const Regs l2 = nrx::cpuid::query(2);
  pIdent[0] = signatureFamily(l1.eax);
  pIdent[1] = l1.eax & 0xF;
  pIdent[2] = (l1.eax >> 4) & 0xF;
  pIdent[3] = (l1.eax >> 12) & 0x3;
  pIdent[4] = l1.edx;
  pIdent[5] = l2.eax;
  pIdent[6] = l2.edx;
  pIdent[7] = bit(l1.edx, 23);
  // Word 8 is left as the caller had it.
  pIdent[9] = bit(l1.edx, 25);
  pIdent[10] = bit(l1.edx, 26);
  pIdent[11] = bit(l1.edx, 28) && ((l1.ebx >> 16) & 0xFF) > 1 ? 1 : 0;
  pIdent[12] = bit(l1.ecx, 0);
  pIdent[13] = static_cast<uint32_t>(nrx_is_longmode_extension());
  pIdent[14] = bit(l1.ecx, 9);
  pIdent[15] = static_cast<uint32_t>(nrx_get_cores_on_die());
  pIdent[16] = bit(l1.ecx, 19);
  pIdent[17] = bit(l1.ecx, 20);
  pIdent[18] = (l1.eax >> 20) & 0xFF;
  pIdent[19] = (l1.eax >> 16) & 0xF;
  pIdent[20] = bit(l1.ecx, 22);
  pIdent[21] = bit(l1.ecx, 28);
  pIdent[22] = bit(l1.ecx, 27);
}

}  // extern "C"
