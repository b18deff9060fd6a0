/*
 * Checks processor detection, the choice of a jump index and the single-feature probes in two
 * ways. The first tests run on the machine at hand and compare the library with leaves read
 * directly through <cpuid.h>; the later ones put a FakeCpu behind CPUID and XGETBV and describe
 * its leaves by table. expectedChoice() turns a feature mask into an index and an enabled mask and
 * serves both halves. Detection is cached, and the index and enabled mask are global, so a test
 * that needs a fresh answer calls nrx::cpuid::resetCpuState() first; the execution counts tell a
 * cached answer from a new one.
 */
#include <gtest/gtest.h>

#include <nrx.h>

#include <cpuid.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "primitives/core/CpuProbes.h"
#include "primitives/core/CpuidSeam.h"
#include "tests/support/primitives/FakeCpu.h"

namespace {

using nrxtest::CpuidRegs;
using nrxtest::FakeCpu;

// The tests count on a fresh start from the base fixture: one asserts index 0 and enabled mask 3
// before doing anything, another takes a CPUID count above zero as proof that its own call
// detected.
class Cpu : public nrxtest::CpuStateTest {};

uint64_t cpuidCount() { return nrx::cpuid::counts().cpuid; }

// ---- The real processor, read through <cpuid.h> -------------------------

struct Leaf {
  unsigned a = 0, b = 0, c = 0, d = 0;
  bool ok = false;
};

// __get_cpuid_count returns 0 and writes nothing when the leaf is above the highest one reported,
// so the fields stay zero and features tested on such a leaf come out as absent.
Leaf leaf(unsigned n, unsigned sub = 0) {
  Leaf l;
  l.ok = __get_cpuid_count(n, sub, &l.a, &l.b, &l.c, &l.d) != 0;
  return l;
}

uint64_t readXcr0() {
  uint32_t lo;
  uint32_t hi;
  // XGETBV with ECX 0 returns XCR0 in EDX:EAX. It raises an invalid-opcode fault when OSXSAVE is
  // clear, so a caller must test leaf 1 ECX bit 27 first.
  asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (static_cast<uint64_t>(hi) << 32) | lo;
}

bool has(unsigned word, int bitNo) { return ((word >> bitNo) & 1u) != 0; }

// The feature mask rebuilt from the processor's own answers.
uint64_t rebuiltMask() {
  const Leaf l1 = leaf(1);
  const Leaf l7 = leaf(7);
  const Leaf e1 = leaf(0x80000001u);
  uint64_t m = 0;
  auto put = [&m](bool on, uint64_t bit) {
    if (on) m |= bit;
  };
  put(has(l1.d, 23), 0x1);
  put(has(l1.d, 25), 0x2);
  put(has(l1.d, 26), 0x4);
  put(has(l1.c, 0), 0x8);
  put(has(l1.c, 9), 0x10);
  put(has(l1.c, 22), 0x20);
  put(has(l1.c, 19), 0x40);
  put(has(l1.c, 20), 0x80);
  put(has(l1.c, 28), 0x100);
  // The order of the && terms matters: OSXSAVE (bit 27) stands before readXcr0(), which would
  // fault without it. The value 6 asks for the XMM and YMM state bits together; an XCR0 of 2 has
  // just the first and leaves 0x200 clear.
  put(has(l1.c, 27) && has(l1.c, 28) && (readXcr0() & 6) == 6, 0x200);
  put(has(l1.c, 25), 0x400);
  put(has(l1.c, 1), 0x800);
  put(((l1.a >> 8) & 0xF) == 11 && has(leaf(0x20000001u).d, 1), 0x1000);
  put(has(l1.c, 30), 0x2000);
  put(has(l1.c, 29), 0x4000);
  // AVX2, BMI1 and BMI2 come from leaf 7 EBX and FMA from leaf 1 ECX; one missing feature keeps
  // the whole bit clear.
  put(l7.ok && has(l7.b, 5) && has(l7.b, 3) && has(l7.b, 8) && has(l1.c, 12), 0x8000);
  put(l7.ok && has(l7.b, 19), 0x10000);
  put(l7.ok && has(l7.b, 18), 0x20000);
  put(e1.ok && has(e1.c, 8), 0x40000);
  // Family and model nibbles together: 0x00010B1F >> 4 is 0x10B1 and the 0xFF mask leaves 0xB1, so
  // extended model and stepping drop out.
  put(((l1.a >> 4) & 0xFF) == 0xB1, 0x80000000u);
  return m;
}

struct Choice {
  int32_t index;
  uint64_t mask;
};

// The initialisation's choice, written from its table.
Choice expectedChoice(uint64_t f) {
  // Rows are tried from the highest index down and the first match wins. The AND drops detected
  // features that the level does not enable: 0x1DF has 0x100 without 0x200, falls through to index
  // 4, and 0x1DF & 0xCDF gives 0xDF. Index 5 drops 0x20, index 6 keeps it.
  if ((f & 0x100) && (f & 0x200)) return (f & 0x8000) ? Choice{6, f & 0x7EFFF} : Choice{5, f & 0x6FDF};
  if (f & 0x40) return {4, f & 0xCDF};
  if ((f & 0x10) && (f & 0x20)) return {3, f & 0x3F};
  if (f & 0x10) return {2, f & 0x1F};
  if (f & 0x4) return {1, f & 0x7};
  return {0, f & 0x3};
}

TEST_F(Cpu, DetectionOnThisMachineMatchesCpuidBitByBit) {
  uint64_t mask = 0;
  ASSERT_EQ(nrxGetCpuFeatures(&mask, nullptr), nrxStatusOk);
  const uint64_t expected = rebuiltMask();
  for (int bit = 0; bit < 64; ++bit) {
    EXPECT_EQ((mask >> bit) & 1, (expected >> bit) & 1) << "bit " << bit;
  }
  EXPECT_EQ(mask >> 32, 0u);
  // Cached: the second call executes no CPUID.
  const uint64_t before = cpuidCount();
  uint64_t again = 0;
  ASSERT_EQ(nrxGetCpuFeatures(&again, nullptr), nrxStatusOk);
  EXPECT_EQ(again, mask);
  EXPECT_EQ(cpuidCount(), before);
}

TEST_F(Cpu, StaticInitOnThisMachineIsForeignWithTheChosenLevel) {
  ASSERT_EQ(nrxJumpIndexForMergedLibs, 0);
  ASSERT_EQ(nrxGetEnabledCpuFeatures(), 3u);
  // Status and level are independent: the vendor here is expected not to be the one the library
  // looks for, yet index and mask are still set from the detected features.
  EXPECT_EQ(nrxStaticInit(), nrxStatusForeignCpu);
  const Choice c = expectedChoice(rebuiltMask());
  EXPECT_EQ(nrxJumpIndexForMergedLibs, c.index);
  EXPECT_EQ(nrxGetEnabledCpuFeatures(), c.mask);
  // A second opinion from the compiler's runtime, independent of rebuiltMask(). It works in one
  // direction: these four features demand index 6, while their absence proves nothing here.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") && __builtin_cpu_supports("bmi") &&
      __builtin_cpu_supports("bmi2")) {
    EXPECT_EQ(nrxJumpIndexForMergedLibs, 6);
  }
  // Without the reset nrxInit() could answer from the detection that nrxStaticInit() left cached.
  nrx::cpuid::resetCpuState();
  EXPECT_EQ(nrxInit(), nrxStatusForeignCpu);
  EXPECT_EQ(nrxJumpIndexForMergedLibs, c.index);
}

TEST_F(Cpu, RegisterRequestByTheMagicPreviousMaskContent) {
  // Stored little-endian, the low byte 0x67 comes first, so the bytes in memory spell getinfoa.
  // With this content the mask is an input too: it turns regs into a request, with EAX in regs[0]
  // and ECX in regs[2].
  uint64_t mask = 0x616F666E69746567ull;
  ASSERT_EQ(std::memcmp(&mask, "getinfoa", 8), 0);
  uint32_t regs[4] = {0, 0, 0, 0};
  ASSERT_EQ(nrxGetCpuFeatures(&mask, regs), nrxStatusOk);
  EXPECT_EQ(mask, rebuiltMask());
  const Leaf l0 = leaf(0);
  EXPECT_EQ(regs[0], l0.a);
  char vendor[13] = {};
  // The vendor string runs EBX, EDX, ECX, while regs is ordered EAX, EBX, ECX, EDX; hence the
  // indices 1, 3, 2.
  std::memcpy(vendor, &regs[1], 4);
  std::memcpy(vendor + 4, &regs[3], 4);
  std::memcpy(vendor + 8, &regs[2], 4);
  char expected[13] = {};
  std::memcpy(expected, &l0.b, 4);
  std::memcpy(expected + 4, &l0.d, 4);
  std::memcpy(expected + 8, &l0.c, 4);
  EXPECT_STREQ(vendor, expected);

  // Leaf 7 subleaf 0 asked by EAX and ECX.
  mask = 0x616F666E69746567ull;
  // The first call replaced the mask with the features, so the magic had to be stored again. The
  // 99s fill the EBX and EDX slots, which are not inputs of CPUID.
  uint32_t leaf7[4] = {7, 99, 0, 99};
  ASSERT_EQ(nrxGetCpuFeatures(&mask, leaf7), nrxStatusOk);
  const Leaf l7 = leaf(7, 0);
  EXPECT_EQ(leaf7[1], l7.b);

  // Without the magic: leaf 1, whatever the registers held.
  mask = 0x616F666E69746568ull;
  // Zeros would select leaf 0 if the request were still honoured, so an answer from leaf 1 shows
  // that they were ignored.
  uint32_t other[4] = {0, 0, 0, 0};
  ASSERT_EQ(nrxGetCpuFeatures(&mask, other), nrxStatusOk);
  const Leaf l1 = leaf(1);
  // EBX is left out: its top byte is the initial APIC ID, which can change when the thread moves
  // to another logical processor between the two reads.
  EXPECT_EQ(other[0], l1.a);
  EXPECT_EQ(other[2], l1.c);
  EXPECT_EQ(other[3], l1.d);
}

TEST_F(Cpu, ANullMaskPointerIsRefusedAfterDetection) {
  EXPECT_EQ(nrxGetCpuFeatures(nullptr, nullptr), nrxStatusNullPointer);
  EXPECT_GT(cpuidCount(), 0u) << "detection runs before the pointer check";
  FakeCpu cpu;
  // Without CPUID the detection failure is reported in place of the null pointer, which pins the
  // order of the two checks. The reset is needed because the first call has already detected.
  cpu.setPresent(false);
  nrx::cpuid::resetCpuState();
  EXPECT_EQ(nrxGetCpuFeatures(nullptr, nullptr), nrxStatusNoCpuFeatures);
}

TEST_F(Cpu, ProbesAgreeWithThisProcessor) {
  const Leaf l0 = leaf(0);
  const Leaf l1 = leaf(1);
  EXPECT_EQ(nrx_has_cpuid(), 1);
  EXPECT_EQ(static_cast<unsigned>(nrx_max_cpuid_input()), l0.a);
  EXPECT_EQ(nrx_is_GenuineNorla(), 0);
  EXPECT_EQ(nrx_has_rdtsc(), has(l1.d, 4) ? 1 : 0);
  EXPECT_EQ(nrx_is_mmx_extension(), __builtin_cpu_supports("mmx") ? 1 : 0);
  EXPECT_EQ(nrx_is_ssx_extension(), __builtin_cpu_supports("sse") ? 1 : 0);
  EXPECT_EQ(nrx_is_ssetwo_extension(), __builtin_cpu_supports("sse2") ? 1 : 0);
  EXPECT_EQ(nrx_is_ssethree_extension(), __builtin_cpu_supports("sse3") ? 1 : 0);
  EXPECT_EQ(nrx_is_ssesupp_extension(), __builtin_cpu_supports("ssse3") ? 1 : 0);
  EXPECT_EQ(nrx_is_sse41_extension(), __builtin_cpu_supports("sse4.1") ? 1 : 0);
  EXPECT_EQ(nrx_is_sse42_extension(), __builtin_cpu_supports("sse4.2") ? 1 : 0);
  EXPECT_EQ(nrx_is_movbe(), (l1.c & bit_MOVBE) ? 1 : 0);
  // The HTT flag alone is not enough: the logical processor count in EBX bits 23-16 must exceed 1.
  EXPECT_EQ(nrx_is_htt_extension(), has(l1.d, 28) && ((l1.b >> 16) & 0xFF) > 1 ? 1 : 0);
  EXPECT_EQ(nrx_is_avx_extension(), __builtin_cpu_supports("avx") ? 1 : 0);
  // Leaf 4 EAX bits 31-26 hold the count less one, so a field of 7 means 8. A highest leaf below 4
  // counts as one core.
  EXPECT_EQ(nrx_get_cores_on_die(), l0.a >= 4 ? static_cast<int>((leaf(4, 0).a >> 26) & 0x3F) + 1 : 1);
  EXPECT_EQ(nrx_is_longmode_extension(), 1);
  const uint64_t t0 = nrx_get_tessel_counter();
  const uint64_t t1 = nrx_get_tessel_counter();
  EXPECT_GT(t1, t0);
}

TEST_F(Cpu, EveryProbeExecutesCpuidAnew) {
  int32_t (*const probes[])() = {nrx_max_cpuid_input,      nrx_is_GenuineNorla,       nrx_has_rdtsc,
                                 nrx_is_mmx_extension,     nrx_is_ssx_extension,      nrx_is_ssetwo_extension,
                                 nrx_is_ssethree_extension, nrx_is_ssesupp_extension, nrx_is_sse41_extension,
                                 nrx_is_sse42_extension,   nrx_is_movbe,              nrx_is_htt_extension,
                                 nrx_is_avx_extension,     nrx_get_cores_on_die,      nrx_is_longmode_extension};
  for (auto probe : probes) {
    const uint64_t before = cpuidCount();
    probe();
    probe();
    // At least two, since one call may read several leaves. A probe that answered from a cache
    // would add nothing on its second call.
    EXPECT_GE(cpuidCount(), before + 2);
  }
}

TEST_F(Cpu, IdentificationRecordFollowsLeafOne) {
  uint32_t rec[23];
  for (uint32_t& w : rec) w = 0xDEADBEEF;
  nrx_get_tessel_ident(rec);
  const Leaf l1 = leaf(1);
  const Leaf l2 = leaf(2);
  // The signature fields are stored raw, with the extended parts in words of their own. For
  // 0x000306A9 that means family 6, stepping 9, model 0xA, type 0, extended family 0 (word 18) and
  // extended model 3 (word 19).
  EXPECT_EQ(rec[0], (l1.a >> 8) & 0xF);
  EXPECT_EQ(rec[1], l1.a & 0xF);
  EXPECT_EQ(rec[2], (l1.a >> 4) & 0xF);
  EXPECT_EQ(rec[3], (l1.a >> 12) & 0x3);
  EXPECT_EQ(rec[4], l1.d);
  EXPECT_EQ(rec[5], l2.a);
  EXPECT_EQ(rec[6], l2.d);
  EXPECT_EQ(rec[7], has(l1.d, 23) ? 1u : 0u);
  EXPECT_EQ(rec[8], 0xDEADBEEFu) << "word 8 is left alone";
  EXPECT_EQ(rec[9], has(l1.d, 25) ? 1u : 0u);
  EXPECT_EQ(rec[10], has(l1.d, 26) ? 1u : 0u);
  EXPECT_EQ(rec[11], has(l1.d, 28) && ((l1.b >> 16) & 0xFF) > 1 ? 1u : 0u);
  EXPECT_EQ(rec[12], has(l1.c, 0) ? 1u : 0u);
  EXPECT_EQ(rec[13], 1u);
  EXPECT_EQ(rec[14], has(l1.c, 9) ? 1u : 0u);
  EXPECT_EQ(rec[15], static_cast<uint32_t>(nrx_get_cores_on_die()));
  EXPECT_EQ(rec[16], has(l1.c, 19) ? 1u : 0u);
  EXPECT_EQ(rec[17], has(l1.c, 20) ? 1u : 0u);
  EXPECT_EQ(rec[18], (l1.a >> 20) & 0xFF);
  EXPECT_EQ(rec[19], (l1.a >> 16) & 0xF);
  EXPECT_EQ(rec[20], has(l1.c, 22) ? 1u : 0u);
  EXPECT_EQ(rec[21], has(l1.c, 28) ? 1u : 0u);
  EXPECT_EQ(rec[22], has(l1.c, 27) ? 1u : 0u);
}

TEST_F(Cpu, ConcurrentFirstDetectionsAgree) {
  std::vector<uint64_t> masks(8, 0);
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (size_t i = 0; i < masks.size(); ++i) {
    threads.emplace_back([&, i] {
      // The threads spin until go is set, which brings their first calls close together. Each one
      // writes its own element of a vector that is already full size, so they share nothing but
      // the library's state.
      while (!go.load()) {
      }
      nrxGetCpuFeatures(&masks[i], nullptr);
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  for (uint64_t m : masks) EXPECT_EQ(m, rebuiltMask());
}

TEST_F(Cpu, FeatureMaskAccessors) {
  EXPECT_EQ(nrxIsCpuEnabled(0x46), 1);
  EXPECT_EQ(nrxIsCpuEnabled(-7), 1);
  EXPECT_EQ(nrxEnableCpu(3), nrxStatusOk);
  EXPECT_EQ(nrxGetEnabledCpuFeatures(), 3u);
  EXPECT_EQ(nrxSetCpuFeaturesMask(0xF0F0), nrxStatusOk);
  EXPECT_EQ(nrxGetEnabledCpuFeatures(), 0xF0F0u);
  // The query asks for a full match: 0x3000 lies within 0xF0F0, but 0x3001 also needs bit 0, which
  // is clear there.
  EXPECT_EQ(ownGetFeature(0x3000), 1);
  EXPECT_EQ(ownGetFeature(0x3001), 0);
  EXPECT_EQ(ownSetFeatureMask(0x5), 1);
  EXPECT_EQ(nrxGetEnabledCpuFeatures(), 0x5u);
  uint32_t regs[4] = {};
  ownGetReg(regs, 0, 0);
  EXPECT_EQ(regs[0], leaf(0).a);
  // Makes the enabled mask the cached detection result: the next query reports 0x5, not this
  // machine's features, and executes no CPUID.
  ownMaskIsFeatures();
  uint64_t mask = 0;
  const uint64_t before = cpuidCount();
  EXPECT_EQ(nrxGetCpuFeatures(&mask, nullptr), nrxStatusOk);
  EXPECT_EQ(mask, 0x5u);
  EXPECT_EQ(cpuidCount(), before);
}

// ---- A processor described by a table -----------------------------------

// Leaf-1 registers for a set of feature bits of the mask (the simple ones).
struct Leaf1Bits {
  uint64_t feature;
  bool inEcx;
  int bit;
};
// Mask bits that need more than one leaf-1 bit are absent: 0x200 also needs XGETBV, 0x1000 and
// 0x80000000 the signature, and 0x8000 to 0x40000 other leaves. Passing one of these to leaf1For()
// has no effect.
const Leaf1Bits kLeaf1Bits[] = {
    {0x1, false, 23}, {0x2, false, 25}, {0x4, false, 26}, {0x8, true, 0},     {0x10, true, 9},
    {0x20, true, 22}, {0x40, true, 19}, {0x80, true, 20}, {0x100, true, 28},  {0x400, true, 25},
    {0x800, true, 1}, {0x2000, true, 30}, {0x4000, true, 29},
};

// OSXSAVE and FMA have no mask bit of their own; they reach leaf 1 through extraEcx and act
// through 0x200 and 0x8000.
constexpr uint32_t kOsxsave = 1u << 27;
constexpr uint32_t kFma = 1u << 12;

// The default signature has family and model nibbles 0x6A, so neither of the family 11 bits
// appears unless a test passes another signature.
CpuidRegs leaf1For(uint64_t features, uint32_t eax = 0x000306A9, uint32_t extraEcx = 0) {
  CpuidRegs r{eax, 0, extraEcx, 0};
  for (const Leaf1Bits& b : kLeaf1Bits) {
    if (features & b.feature) (b.inEcx ? r.ecx : r.edx) |= 1u << b.bit;
  }
  return r;
}

// Leaf 7 is filled in even when maxLeaf is below 7, so such a test shows whether detection
// respects the reported maximum. The vendor string is the one for which nrxStaticInit() returns
// nrxStatusOk.
void describe(FakeCpu& cpu, uint64_t features, uint32_t maxLeaf, uint32_t extraEcx = 0, uint32_t leaf7Ebx = 0) {
  cpu.setVendor("GenuineNorla", maxLeaf).setLeaf(1, leaf1For(features, 0x000306A9, extraEcx));
  cpu.setLeaf(7, 0, CpuidRegs{0, leaf7Ebx, 0, 0});
}

// The reset comes first because a cached mask would otherwise answer for the previous processor
// description. EXPECT is used since a fatal ASSERT cannot stand in a function that returns a
// value.
uint64_t detectedMask() {
  nrx::cpuid::resetCpuState();
  uint64_t mask = 0;
  EXPECT_EQ(nrxGetCpuFeatures(&mask, nullptr), nrxStatusOk);
  return mask;
}

TEST_F(Cpu, WithoutCpuidNothingIsDetectedAndTheGenericLevelIsChosen) {
  FakeCpu cpu;
  cpu.setPresent(false);
  EXPECT_EQ(nrx_has_cpuid(), 0);
  uint64_t mask = 0x1234;
  uint32_t regs[4] = {1, 2, 3, 4};
  EXPECT_EQ(nrxGetCpuFeatures(&mask, regs), nrxStatusNoCpuFeatures);
  EXPECT_EQ(mask, 0x1234u);
  EXPECT_EQ(regs[3], 4u);
  EXPECT_EQ(ownGetMaskFeatures(&mask), 0);
  EXPECT_EQ(mask, 0x1234u);
  // Start values other than the expected 0 and 3, so the checks below prove that nrxStaticInit()
  // writes the generic level and does not merely leave it.
  nrxJumpIndexForMergedLibs = 4;
  nrxSetCpuFeaturesMask(0xFF);
  EXPECT_EQ(nrxStaticInit(), nrxStatusForeignCpu);
  EXPECT_EQ(nrxJumpIndexForMergedLibs, 0);
  EXPECT_EQ(nrxGetEnabledCpuFeatures(), 3u);
}

TEST_F(Cpu, EveryRowOfTheStaticInitChoice) {
  const uint64_t base = 0x1 | 0x2;
  struct Row {
    const char* name;
    uint64_t features;  // leaf-1 bits
    uint32_t extraEcx;  // OSXSAVE, FMA
    uint32_t leaf7Ebx;
    uint64_t xcr0;
    int32_t index;
    uint64_t expectedDetected;
  };
  const uint64_t sse41 = base | 0x4 | 0x8 | 0x10 | 0x40 | 0x80;
  const uint32_t avx2Ebx = (1u << 5) | (1u << 3) | (1u << 8);
  // In the row "AVX not enabled" XCR0 is 2, so 0x200 is missing, the detected mask is 0x1DF and
  // the choice falls to index 4. The SSE4.1 row detects 0x20FF and enables 0xDF.
  const Row rows[] = {
      {"AVX2", sse41 | 0x100 | 0x400 | 0x4000, kOsxsave | kFma, avx2Ebx | (1u << 19), 6, 6,
       sse41 | 0x100 | 0x200 | 0x400 | 0x4000 | 0x8000 | 0x10000},
      {"AVX", sse41 | 0x100 | 0x800, kOsxsave, 0, 6, 5, sse41 | 0x100 | 0x200 | 0x800},
      {"AVX not enabled", sse41 | 0x100, kOsxsave, 0, 2, 4, sse41 | 0x100},
      {"SSE4.1", sse41 | 0x20 | 0x2000, 0, 0, 0, 4, sse41 | 0x20 | 0x2000},
      {"SSSE3 with MOVBE", base | 0x4 | 0x8 | 0x10 | 0x20, 0, 0, 0, 3, base | 0x4 | 0x8 | 0x10 | 0x20},
      {"SSSE3", base | 0x4 | 0x8 | 0x10, 0, 0, 0, 2, base | 0x4 | 0x8 | 0x10},
      {"SSE2", base | 0x4 | 0x8, 0, 0, 0, 1, base | 0x4 | 0x8},
      {"SSE", base, 0, 0, 0, 0, base},
      {"nothing", 0, 0, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeCpu cpu;
    describe(cpu, row.features, 7, row.extraEcx, row.leaf7Ebx);
    cpu.setXgetbv(row.xcr0);
    EXPECT_EQ(detectedMask(), row.expectedDetected);
    nrx::cpuid::resetCpuState();
    EXPECT_EQ(nrxStaticInit(), nrxStatusOk) << "the vendor matches";
    const Choice c = expectedChoice(row.expectedDetected);
    EXPECT_EQ(nrxJumpIndexForMergedLibs, row.index);
    // Holds expectedChoice() to the table as well, since the test on the real machine relies on
    // it.
    EXPECT_EQ(c.index, row.index);
    EXPECT_EQ(nrxGetEnabledCpuFeatures(), c.mask);
  }
}

TEST_F(Cpu, TheAvx2LevelNeedsAllFourFeaturesAndLeafSeven) {
  const uint32_t all = (1u << 5) | (1u << 3) | (1u << 8);
  struct Row {
    uint32_t ebx;
    uint32_t fma;
    uint32_t maxLeaf;
    bool set;
  };
  const Row rows[] = {
      {all, kFma, 7, true},           {all, kFma, 13, true},           {all & ~(1u << 5), kFma, 7, false},
      {all & ~(1u << 3), kFma, 7, false}, {all & ~(1u << 8), kFma, 7, false}, {all, 0, 7, false},
      {all, kFma, 6, false},
  };
  for (const Row& row : rows) {
    FakeCpu cpu;
    // No OSXSAVE is given, so 0x200 stays clear here, yet 0x8000 appears when its own conditions
    // hold. Detection reports the two independently; the choice of level is what combines them.
    describe(cpu, 0x4 | 0x100, row.maxLeaf, row.fma, row.ebx);
    EXPECT_EQ((detectedMask() & 0x8000) != 0, row.set) << std::hex << row.ebx << " " << row.fma << " " << row.maxLeaf;
  }
}

TEST_F(Cpu, LeafSevenAddsAdxAndRdseedOnlyWhereReported) {
  FakeCpu cpu;
  describe(cpu, 0x4, 7, 0, (1u << 19) | (1u << 18));
  EXPECT_EQ(detectedMask() & 0x30000, 0x30000u);
  // The same EBX bits stay in place while the maximum drops to 6, so reading leaf 7 regardless
  // would show up as set bits.
  describe(cpu, 0x4, 6, 0, (1u << 19) | (1u << 18));
  EXPECT_EQ(detectedMask() & 0x30000, 0u);
}

TEST_F(Cpu, AvxStateNeedsOsxsaveAvxAndBothXgetbvBits) {
  struct Row {
    bool osxsave;
    bool avx;
    uint64_t xcr0;
    bool set;
  };
  const Row rows[] = {
      {true, true, 0x7, true},  {true, true, 0x6, true},  {true, true, 0x2, false}, {true, true, 0x4, false},
      {false, true, 0x7, false}, {true, false, 0x7, false}, {false, false, 0x7, false},
  };
  for (const Row& row : rows) {
    FakeCpu cpu;
    describe(cpu, 0x4 | (row.avx ? 0x100 : 0), 7, row.osxsave ? kOsxsave : 0);
    cpu.setXgetbv(row.xcr0);
    nrx::cpuid::resetCounts();
    EXPECT_EQ((detectedMask() & 0x200) != 0, row.set) << row.osxsave << row.avx << row.xcr0;
    if (!row.osxsave) {
      // On a real processor XGETBV without OSXSAVE faults, so a correct mask is not enough: the
      // instruction must not run at all.
      EXPECT_EQ(nrx::cpuid::counts().xgetbv, 0u) << "XGETBV without OSXSAVE";
    }
    nrx::cpuid::resetCounts();
    EXPECT_EQ(nrx_is_avx_extension(), row.set ? 1 : 0);
    if (!row.osxsave) {
      EXPECT_EQ(nrx::cpuid::counts().xgetbv, 0u) << "XGETBV without OSXSAVE";
    }
  }
}

TEST_F(Cpu, ExtendedLeavesCountOnlyWhenReported) {
  FakeCpu cpu;
  describe(cpu, 0x4, 7);
  cpu.setLeaf(0x80000001u, CpuidRegs{0, 0, 1u << 8, 1u << 29});
  // EAX of leaf 0x80000000 is the highest extended leaf. At 0x80000008 leaf 0x80000001 counts;
  // once the maximum is lowered to 0x80000000 it must be ignored, although its bits are still
  // described.
  cpu.setLeaf(0x80000000u, CpuidRegs{0x80000008u, 0, 0, 0});
  EXPECT_EQ(detectedMask() & 0x40000, 0x40000u);
  EXPECT_EQ(nrx_is_longmode_extension(), 1);
  cpu.setLeaf(0x80000000u, CpuidRegs{0x80000000u, 0, 0, 0});
  EXPECT_EQ(detectedMask() & 0x40000, 0u);
  EXPECT_EQ(nrx_is_longmode_extension(), 0);
}

TEST_F(Cpu, FamilyElevenBits) {
  FakeCpu cpu;
  describe(cpu, 0x4, 7);
  cpu.setLeaf(0x20000001u, CpuidRegs{0, 0, 0, 1u << 1});
  struct Row {
    uint32_t signature;
    uint64_t bits;
  };
  const Row rows[] = {
      {0x00000B10, 0x1000 | 0x80000000u},  // family 11, model 1
      {0x00000B20, 0x1000},                // family 11, model 2
      {0x00000A10, 0},                     // family 10
      {0x00010B1F, 0x1000 | 0x80000000u},  // extended model and stepping do not matter
  };
  for (const Row& row : rows) {
    // 0x1000 needs family 11 and the bit in leaf 0x20000001, while 0x80000000 needs just the
    // signature: 0x00000B20 >> 4 is 0xB2, which keeps the first and loses the second.
    cpu.setLeaf(1, leaf1For(0x4, row.signature));
    EXPECT_EQ(detectedMask() & 0x80001000u, row.bits) << std::hex << row.signature;
  }
  cpu.setLeaf(0x20000001u, CpuidRegs{0, 0, 0, 0});
  cpu.setLeaf(1, leaf1For(0x4, 0x00000B10));
  EXPECT_EQ(detectedMask() & 0x80001000u, 0x80000000u);
}

TEST_F(Cpu, CacheSizeFromACallersTableWhateverTheVendor) {
  // Pairs of descriptor and size, ended by 0. The entry 0x01 would give 444 if the call count in
  // byte 0 of EAX were taken for a descriptor.
  const uint32_t table[] = {0x2C, 111, 0x10D, 222, 0x43, 333, 0x01, 444, 0};
  FakeCpu cpu;
  cpu.setVendor("SomeoneElse!");
  cpu.setCacheDescriptors({0x43, 0x0D});
  // 0x10D matches by its low byte, and stands first.
  EXPECT_EQ(ownGetCacheSize(table), 222);
  cpu.setCacheDescriptors({0x43});
  EXPECT_EQ(ownGetCacheSize(table), 333);
  // Byte 0 of EAX (the call count 1) is no descriptor.
  cpu.setCacheDescriptors({0x55});
  EXPECT_EQ(ownGetCacheSize(table), -1);
  // A call count of 2 in the low byte gives -1, although 0x43 sits in the next byte.
  cpu.setLeaf(2, CpuidRegs{0x00004302, 0, 0, 0});
  EXPECT_EQ(ownGetCacheSize(table), -1);
  // Bit 31 marks a register as holding no valid descriptors, so the 0x43 in EAX is passed over and
  // 0x2C in EBX gives 111.
  cpu.setLeaf(2, CpuidRegs{0x80004301, 0x0000002C, 0, 0});
  EXPECT_EQ(ownGetCacheSize(table), 111);
}

// nrxInitCpu's table, row by row.
struct CodeRow {
  int first;
  int last;
  int kind;  // 0 set, 1 no features (36), 2 rejected (21)
  uint64_t mask;
  int32_t index;
};
const CodeRow kCodeRows[] = {
    {0, 5, 0, 0x3, 0},      {64, 64, 0, 0x3, 0},   {96, 96, 0, 0x3, 0},     {6, 11, 0, 0x7, 1},
    {32, 32, 0, 0x7, 1},    {65, 66, 0, 0x7, 1},   {33, 34, 0, 0x1F, 2},    {67, 67, 0, 0x1F, 2},
    {36, 36, 0, 0x3F, 3},   {35, 35, 0, 0x5F, 4},  {68, 68, 0, 0x5F, 4},    {37, 37, 0, 0xDF, 4},
    {69, 69, 0, 0xDF, 4},   {38, 38, 0, 0xCDF, 4}, {71, 71, 0, 0xCDF, 4},   {70, 70, 0, 0xFDF, 5},
    {73, 73, 0, 0x6FDF, 5}, {74, 74, 0, 0xEFFF, 6}, {75, 75, 0, 0x7EFFF, 6}, {16, 17, 1, 0, 0},
    {12, 15, 2, 0, 0},      {18, 31, 2, 0, 0},     {39, 63, 2, 0, 0},       {72, 72, 2, 0, 0},
    {76, 95, 2, 0, 0},
};

const CodeRow* rowFor(int code) {
  for (const CodeRow& r : kCodeRows) {
    if (code >= r.first && code <= r.last) return &r;
  }
  return nullptr;
}

TEST_F(Cpu, EveryProcessorCodeOfInitCpu) {
  int covered = 0;
  for (int code = 0; code <= 96; ++code) covered += rowFor(code) != nullptr ? 1 : 0;
  ASSERT_EQ(covered, 97) << "the test's table covers every code once";

  // What nrxInit does from the load-time state, for code -1.
  const nrxStatus initStatus = nrxInit();
  const int32_t initIndex = nrxJumpIndexForMergedLibs;
  const uint64_t initMask = nrxGetEnabledCpuFeatures();

  // Runs past both ends: -2, 97 and 98 have no row and must be rejected like the holes in the
  // table.
  for (int code = -2; code <= 98; ++code) {
    SCOPED_TRACE(::testing::Message() << "code " << code);
    nrx::cpuid::resetCpuState();
    // No row stores mask 0x123, so a call that changed nothing can be told from one that set a
    // level.
    nrxJumpIndexForMergedLibs = 2;
    nrxSetCpuFeaturesMask(0x123);
    const nrxStatus st = nrxInitCpu(code);
    const CodeRow* row = code >= 0 && code <= 96 ? rowFor(code) : nullptr;
    uint64_t reported = 0;
    if (code == -1) {
      EXPECT_EQ(st, initStatus);
      EXPECT_EQ(nrxJumpIndexForMergedLibs, initIndex);
      EXPECT_EQ(nrxGetEnabledCpuFeatures(), initMask);
    } else if (row == nullptr || row->kind == 2) {
      EXPECT_EQ(st, nrxStatusUnknownCpuCode);
      EXPECT_EQ(nrxJumpIndexForMergedLibs, 2);
      EXPECT_EQ(nrxGetEnabledCpuFeatures(), 0x123u);
      // Nothing cached either: the next query detects.
      const uint64_t before = cpuidCount();
      EXPECT_EQ(nrxGetCpuFeatures(&reported, nullptr), nrxStatusOk);
      EXPECT_GT(cpuidCount(), before);
    } else if (row->kind == 1) {
      EXPECT_EQ(st, nrxStatusNoCpuFeatures);
      EXPECT_EQ(nrxJumpIndexForMergedLibs, 2);
      EXPECT_EQ(nrxGetEnabledCpuFeatures(), 0x123u);
      // This separates kind 1 from a rejected code: index and enabled mask are untouched in both,
      // but here the enabled mask 0x123 has become the cached answer.
      EXPECT_EQ(nrxGetCpuFeatures(&reported, nullptr), nrxStatusOk);
      EXPECT_EQ(reported, 0x123u);
    } else {
      EXPECT_EQ(st, nrxStatusOk);
      EXPECT_EQ(nrxJumpIndexForMergedLibs, row->index);
      EXPECT_EQ(nrxGetEnabledCpuFeatures(), row->mask);
      // A successful code also caches its mask, so the query runs no CPUID and reports the row's
      // features instead of the machine's.
      const uint64_t before = cpuidCount();
      EXPECT_EQ(nrxGetCpuFeatures(&reported, nullptr), nrxStatusOk);
      EXPECT_EQ(reported, row->mask);
      EXPECT_EQ(cpuidCount(), before);
    }
  }
}

TEST_F(Cpu, InitCpuWorkedCases) {
  EXPECT_EQ(nrxInitCpu(36), nrxStatusOk);
  EXPECT_EQ(nrxJumpIndexForMergedLibs, 3);
  EXPECT_EQ(nrxGetEnabledCpuFeatures(), 0x3Fu);
  uint64_t mask = 0;
  EXPECT_EQ(nrxGetCpuFeatures(&mask, nullptr), nrxStatusOk);
  EXPECT_EQ(mask, 0x3Fu);
  // One code past the end and one inside a hole; the level that code 36 set must survive both.
  EXPECT_EQ(nrxInitCpu(97), nrxStatusUnknownCpuCode);
  EXPECT_EQ(nrxInitCpu(12), nrxStatusUnknownCpuCode);
  EXPECT_EQ(nrxJumpIndexForMergedLibs, 3);
  EXPECT_EQ(nrxGetEnabledCpuFeatures(), 0x3Fu);
  EXPECT_EQ(ownnrxStaticInitCpu(75), nrxStatusOk);
  EXPECT_EQ(nrxJumpIndexForMergedLibs, 6);
}

}  // namespace
