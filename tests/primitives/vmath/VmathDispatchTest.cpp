// The public sine and cosine, their entry variants and tables: statuses,
// the road of a call at every dispatch index, the table contents.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "primitives/core/CpuidSeam.h"
#include "primitives/vmath/VmathKernels.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FakeCpu.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/GuardedBuffer.h"
#include "tests/support/primitives/VmathReference.h"
#include "tests/support/primitives/VmathSlots.h"
#include "tests/primitives/vmath/VmathTestSupport.h"

namespace {

using nrx::vmath::Kernel;
using nrxtest::floatBits;

// Pairs a function with its printable name, so that a failure inside the shared loop says which
// variant it came from.
struct Named {
  const char* name;
  Kernel fn;
};

// Everything a caller can reach with the kernel signature.
const std::vector<Named>& everyFunction() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid. A
  // new entry variant must be added here to get the status checks.
  static const std::vector<Named> all = {
      {"nrxsSin_32f_A24", nrxsSin_32f_A24},
      {"nrxsCos_32f_A24", nrxsCos_32f_A24},
      {"gen_nrxsSin_32f_A24", gen_nrxsSin_32f_A24},
      {"sse2_nrxsSin_32f_A24", sse2_nrxsSin_32f_A24},
      {"ssse3_nrxsSin_32f_A24", ssse3_nrxsSin_32f_A24},
      {"ssse3m_nrxsSin_32f_A24", ssse3m_nrxsSin_32f_A24},
      {"sse41_nrxsSin_32f_A24", sse41_nrxsSin_32f_A24},
      {"avx_nrxsSin_32f_A24", avx_nrxsSin_32f_A24},
      {"avx2_nrxsSin_32f_A24", avx2_nrxsSin_32f_A24},
      {"gen_nrxsCos_32f_A24", gen_nrxsCos_32f_A24},
      {"sse2_nrxsCos_32f_A24", sse2_nrxsCos_32f_A24},
      {"ssse3_nrxsCos_32f_A24", ssse3_nrxsCos_32f_A24},
      {"ssse3m_nrxsCos_32f_A24", ssse3m_nrxsCos_32f_A24},
      {"sse41_nrxsCos_32f_A24", sse41_nrxsCos_32f_A24},
      {"avx_nrxsCos_32f_A24", avx_nrxsCos_32f_A24},
      {"avx2_nrxsCos_32f_A24", avx2_nrxsCos_32f_A24},
      {"own_nrxs_sSin_GenHA", own_nrxs_sSin_GenHA},
      {"own_nrxs_sCos_GenHA", own_nrxs_sCos_GenHA},
  };
  return all;
}

class VmathStatus : public nrxtest::FpEnvTest {};

TEST_F(VmathStatus, LengthFirstThenPointersAndNothingTouched) {
  for (const Named& f : everyFunction()) {
    SCOPED_TRACE(f.name);
    nrxtest::GuardedBuffer<float> src(8, 4);
    nrxtest::GuardedBuffer<float> dst(8, 12);
    // The source is filled too, so a rejected call that wrote to either buffer would show.
    src.fillSentinel();
    dst.fillSentinel();
    // A control word other than the kernels' own, with a flag pending.
    nrxtest::writeX87Control(0x037F);
    // Clearing first leaves the inexact flag raised next as the known pending state. A kernel that
    // reset the x87 unit before testing its arguments would lose that flag.
    nrxtest::clearX87Flags();
    nrxtest::raiseX87Inexact();
    const uint16_t status = nrxtest::readX87Status() & nrxtest::kX87Flags;
    // Without a pending flag the comparison below could not notice flags being cleared.
    ASSERT_NE(status, 0);

    nrxtest::StatusTableOptions options;
    options.nullLengths = {1, 5};
    options.badLengths = {0, -1, INT_MIN};
    // Captures by reference, so it reads the buffers and the saved status as they stand at each
    // call, and it must not outlive this loop pass. The first difference found is the one
    // reported.
    options.untouched = [&]() -> ::testing::AssertionResult {
      if (!src.untouched()) return src.untouched();
      if (!dst.untouched()) return dst.untouched();
      if (nrxtest::readX87Control() != 0x037F) return ::testing::AssertionFailure() << "x87 control word changed";
      if ((nrxtest::readX87Status() & nrxtest::kX87Flags) != status) {
        return ::testing::AssertionFailure() << "x87 flags changed";
      }
      return ::testing::AssertionSuccess();
    };
    nrxtest::expectStatusTable(f.fn, options, static_cast<const float*>(src.ptr()), dst.ptr(), nrxtest::kLen);

    // The length is tested before the pointers.
    for (int len : {0, -1, INT_MIN}) {
      // Both errors are present here, a bad length and null pointers, and the length status must
      // win. The next two calls leave just one pointer null, so neither pointer may be looked at
      // early.
      EXPECT_EQ(f.fn(nullptr, nullptr, len), nrxStatusBadLength) << "len " << len;
      EXPECT_EQ(f.fn(nullptr, dst.ptr(), len), nrxStatusBadLength) << "len " << len;
      EXPECT_EQ(f.fn(src.ptr(), nullptr, len), nrxStatusBadLength) << "len " << len;
    }
    // With a valid length of 1 the same null pointers now decide the status.
    EXPECT_EQ(f.fn(nullptr, nullptr, 1), nrxStatusNullPointer);
    // Asked once more because the direct calls above came after the table's own checks.
    EXPECT_TRUE(options.untouched());
  }
}

// ---- Tables ---------------------------------------------------------------

TEST(VmathTables, AddressTablesHoldTheEntryVariantsInIndexOrder) {
  const Kernel sinEntries[7] = {gen_nrxsSin_32f_A24,   sse2_nrxsSin_32f_A24, ssse3_nrxsSin_32f_A24,
                                ssse3m_nrxsSin_32f_A24, sse41_nrxsSin_32f_A24, avx_nrxsSin_32f_A24,
                                avx2_nrxsSin_32f_A24};
  const Kernel cosEntries[7] = {gen_nrxsCos_32f_A24,   sse2_nrxsCos_32f_A24, ssse3_nrxsCos_32f_A24,
                                ssse3m_nrxsCos_32f_A24, sse41_nrxsCos_32f_A24, avx_nrxsCos_32f_A24,
                                avx2_nrxsCos_32f_A24};
  // Only addresses are compared and nothing is called, so the AVX and AVX2 entries can be checked
  // on a processor that cannot run them.
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(nrxsSin_32f_A24_arraddr[i], sinEntries[i]) << "index " << i;
    EXPECT_EQ(nrxsCos_32f_A24_arraddr[i], cosEntries[i]) << "index " << i;
  }
}

TEST(VmathTables, KernelTablesHoldTheirKernels) {
  // The order of this array is the row order of sinSlots below, and cosTables pairs with cosSlots
  // in the same way; a table added to one must be added at the same place in the other.
  const Kernel* sinTables[] = {own_nrxs_sSin_Gen_ttab,   own_nrxs_sSin_Sse2_ttab, own_nrxs_sSin_Ssse3_ttab,
                               own_nrxs_sSin_Sse41_ttab, own_nrxs_sSin_Avx_ttab,  own_nrxs_sSin_Avx2_ttab};
  const Kernel* cosTables[] = {own_nrxs_sCos_Gen_ttab,   own_nrxs_sCos_Sse2_ttab, own_nrxs_sCos_Ssse3_ttab,
                               own_nrxs_sCos_Sse41_ttab, own_nrxs_sCos_Avx_ttab,  own_nrxs_sCos_Avx2_ttab};
  // Slots LA, HA, EP of each table. The SSE2 kernels serve the SSSE3 and
  // SSE4.1 tables too, but for the SSE4.1 cosine's second copy of the
  // enhanced-performance kernel; the generic tables hold the generic kernel
  // in every slot.
  const Kernel sinSlots[6][3] = {
      {own_nrxs_sSin_GenHA, own_nrxs_sSin_GenHA, own_nrxs_sSin_GenHA},
      {own_nrxs_sSin_Sse2LA, own_nrxs_sSin_Sse2HA, own_nrxs_sSin_Sse2EP},
      {own_nrxs_sSin_Sse2LA, own_nrxs_sSin_Sse2HA, own_nrxs_sSin_Sse2EP},
      {own_nrxs_sSin_Sse2LA, own_nrxs_sSin_Sse2HA, own_nrxs_sSin_Sse2EP},
      {own_nrxs_sSin_AvxLA, own_nrxs_sSin_AvxHA, own_nrxs_sSin_AvxEP},
      {own_nrxs_sSin_Avx2LA, own_nrxs_sSin_Avx2HA, own_nrxs_sSin_Avx2EP},
  };
  const Kernel cosSlots[6][3] = {
      {own_nrxs_sCos_GenHA, own_nrxs_sCos_GenHA, own_nrxs_sCos_GenHA},
      {own_nrxs_sCos_Sse2LA, own_nrxs_sCos_Sse2HA, own_nrxs_sCos_Sse2EP},
      {own_nrxs_sCos_Sse2LA, own_nrxs_sCos_Sse2HA, own_nrxs_sCos_Sse2EP},
      {own_nrxs_sCos_Sse2LA, own_nrxs_sCos_Sse2HA, own_nrxs_sCos_Ssse3EP},
      {own_nrxs_sCos_AvxLA, own_nrxs_sCos_AvxHA, own_nrxs_sCos_AvxEP},
      {own_nrxs_sCos_Avx2LA, own_nrxs_sCos_Avx2HA, own_nrxs_sCos_Avx2EP},
  };
  for (int t = 0; t < 6; ++t) {
    for (int slot = 0; slot < 3; ++slot) {
      EXPECT_EQ(sinTables[t][slot], sinSlots[t][slot]) << "sine table " << t << " slot " << slot;
      EXPECT_EQ(cosTables[t][slot], cosSlots[t][slot]) << "cosine table " << t << " slot " << slot;
    }
  }
  // If both names had the same address, the slot check above would pass whichever of the two the
  // SSE4.1 table held, so the difference is asserted separately.
  EXPECT_NE(own_nrxs_sCos_Ssse3EP, own_nrxs_sCos_Sse2EP) << "two kernels of their own";
}

TEST(VmathTables, DirectCallsThroughTheGenericSlotsGiveHighAccuracyResults) {
  // The first two values lie below 2^17 = 131072 and 200000 lies above it, so each slot is tried
  // both without and with the argument reduction.
  const float x[3] = {1.0f, -2.5f, 200000.0f};
  float expected[3];
  ASSERT_EQ(own_nrxs_sSin_GenHA(x, expected, 3), nrxStatusOk);
  for (int slot = 0; slot < 3; ++slot) {
    float y[3];
    ASSERT_EQ(own_nrxs_sSin_Gen_ttab[slot](x, y, 3), nrxStatusOk);
    EXPECT_TRUE(nrxtest::bitEqual(y, expected, 3)) << "slot " << slot;
  }
  // Reuses the expected array for the cosine, so the sine loop has to be finished by now.
  ASSERT_EQ(own_nrxs_sCos_GenHA(x, expected, 3), nrxStatusOk);
  for (int slot = 0; slot < 3; ++slot) {
    float y[3];
    ASSERT_EQ(own_nrxs_sCos_Gen_ttab[slot](x, y, 3), nrxStatusOk);
    EXPECT_TRUE(nrxtest::bitEqual(y, expected, 3)) << "slot " << slot;
  }
}

TEST(VmathTables, CostTablesHoldTheirBitPatterns) {
  // The expected costs are kept as bit patterns, so the check allows no rounding difference. Both
  // generic rows repeat one value three times, in keeping with generic kernel tables that hold one
  // kernel in all three slots.
  struct Row {
    const char* name;
    const float* table;
    uint32_t bits[3];
  };
  const Row rows[] = {
      {"sSin_Gen", own_nrxs_sSin_Gen_ctab, {0x429CE148, 0x429CE148, 0x429CE148}},
      {"sCos_Gen", own_nrxs_sCos_Gen_ctab, {0x42A02E14, 0x42A02E14, 0x42A02E14}},
      {"sSin_Sse2", own_nrxs_sSin_Sse2_ctab, {0x412EE148, 0x4194A3D7, 0x4106E148}},
      {"sCos_Sse2", own_nrxs_sCos_Sse2_ctab, {0x4141EB85, 0x419CE148, 0x412EE148}},
      {"sSin_Ssse3", own_nrxs_sSin_Ssse3_ctab, {0x40CB3333, 0x413547AE, 0x40AEB852}},
      {"sCos_Ssse3", own_nrxs_sCos_Ssse3_ctab, {0x40ED70A4, 0x413D999A, 0x40CC28F6}},
      {"sSin_Sse41", own_nrxs_sSin_Sse41_ctab, {0x40CAE148, 0x412F3333, 0x40ACCCCD}},
      {"sCos_Sse41", own_nrxs_sCos_Sse41_ctab, {0x40E6147B, 0x4138F5C3, 0x40C2E148}},
      {"sSin_Avx", own_nrxs_sSin_Avx_ctab, {0x405B851F, 0x40A5C28F, 0x402851EC}},
      {"sCos_Avx", own_nrxs_sCos_Avx_ctab, {0x4061EB85, 0x40C7AE14, 0x402EB852}},
      {"sSin_Avx2", own_nrxs_sSin_Avx2_ctab, {0x3FE66666, 0x4058F5C3, 0x3FAE147B}},
      {"sCos_Avx2", own_nrxs_sCos_Avx2_ctab, {0x40000000, 0x40733333, 0x3FC147AE}},
  };
  for (const Row& r : rows) {
    for (int slot = 0; slot < 3; ++slot) {
      EXPECT_EQ(floatBits(r.table[slot]), r.bits[slot]) << r.name << " slot " << slot;
    }
  }
}

// ---- The road of a call -----------------------------------------------------

class VmathDispatch : public nrxtest::CpuStateTest {
 protected:
  // The base fixture is set up first, then the spy is cleared, so call counts start from zero in
  // each test. The total checked at the end of the dispatch test relies on that.
  void SetUp() override {
    nrxtest::CpuStateTest::SetUp();
    nrxtest::resetSpy();
  }
};

TEST_F(VmathDispatch, AtIndexZeroThePublicFunctionsAreTheGenericKernels) {
  // What follows is true only of index 0, so a different starting index ends the test here instead
  // of giving misleading mismatches.
  ASSERT_EQ(nrxJumpIndexForMergedLibs, 0);
  const float x[6] = {1.0f, 0.5f, -3.0f, 131072.0f, 3.0e30f, 0.25f};
  float viaPublic[6];
  float viaKernel[6];
  ASSERT_EQ(nrxsSin_32f_A24(x, viaPublic, 6), nrxStatusOk);
  ASSERT_EQ(own_nrxs_sSin_GenHA(x, viaKernel, 6), nrxStatusOk);
  EXPECT_TRUE(nrxtest::bitEqual(viaPublic, viaKernel, 6));
  // Fixed bits for the sine of 1.0. Comparing the two roads alone would miss an error they share.
  EXPECT_EQ(floatBits(viaPublic[0]), 0x3F576AA4u);
  ASSERT_EQ(nrxsCos_32f_A24(x, viaPublic, 6), nrxStatusOk);
  ASSERT_EQ(own_nrxs_sCos_GenHA(x, viaKernel, 6), nrxStatusOk);
  EXPECT_TRUE(nrxtest::bitEqual(viaPublic, viaKernel, 6));
  EXPECT_EQ(floatBits(viaPublic[0]), 0x3F0A5140u);

  // The finite value comes first, so the status has to reflect an infinity found later in the
  // array.
  const float inf[2] = {2.0f, -__builtin_inff()};
  EXPECT_EQ(nrxsSin_32f_A24(inf, viaPublic, 2), nrxStatusInfiniteInput);
  EXPECT_EQ(nrxsCos_32f_A24(inf, viaPublic, 2), nrxStatusInfiniteInput);
  // With length 0 the infinity must not be looked at: the length status comes back instead.
  EXPECT_EQ(nrxsSin_32f_A24(inf, viaPublic, 0), nrxStatusBadLength);
}

// One row for each dispatch index, with what a call should pass through there. The processor codes
// do not rise with the index: 36 gives index 3 and 35 gives index 4. Indices 2 and 3 have entry
// variants of their own but share the SSSE3 kernel tables.
struct Level {
  int32_t cpuCode;
  int32_t index;
  Kernel sinEntry;
  Kernel cosEntry;
  const Kernel* sinTable;
  const Kernel* cosTable;
};

const Level kLevels[] = {
    {0, 0, gen_nrxsSin_32f_A24, gen_nrxsCos_32f_A24, own_nrxs_sSin_Gen_ttab, own_nrxs_sCos_Gen_ttab},
    {6, 1, sse2_nrxsSin_32f_A24, sse2_nrxsCos_32f_A24, own_nrxs_sSin_Sse2_ttab, own_nrxs_sCos_Sse2_ttab},
    {33, 2, ssse3_nrxsSin_32f_A24, ssse3_nrxsCos_32f_A24, own_nrxs_sSin_Ssse3_ttab, own_nrxs_sCos_Ssse3_ttab},
    {36, 3, ssse3m_nrxsSin_32f_A24, ssse3m_nrxsCos_32f_A24, own_nrxs_sSin_Ssse3_ttab, own_nrxs_sCos_Ssse3_ttab},
    {35, 4, sse41_nrxsSin_32f_A24, sse41_nrxsCos_32f_A24, own_nrxs_sSin_Sse41_ttab, own_nrxs_sCos_Sse41_ttab},
    {70, 5, avx_nrxsSin_32f_A24, avx_nrxsCos_32f_A24, own_nrxs_sSin_Avx_ttab, own_nrxs_sCos_Avx_ttab},
    {74, 6, avx2_nrxsSin_32f_A24, avx2_nrxsCos_32f_A24, own_nrxs_sSin_Avx2_ttab, own_nrxs_sCos_Avx2_ttab},
};

// With a spy in one slot, a call must arrive there with its arguments
// unchanged, and its status must come back unchanged.
void expectReachesSpy(Kernel call, const char* what) {
  SCOPED_TRACE(what);
  // Source and destination are one element apart, so swapped or altered pointers show up. Length 3
  // from buf + 1 still ends inside the four elements.
  float buf[4] = {1, 2, 3, 4};
  // Taken as a difference, since the count runs on across calls within a test. Exactly one more
  // call also rules out a road that reaches the spy twice.
  const int before = nrxtest::spyCallCount();
  EXPECT_EQ(call(buf, buf + 1, 3), nrxtest::kSpyStatus);
  ASSERT_EQ(nrxtest::spyCallCount(), before + 1);
  EXPECT_EQ(nrxtest::lastSpyCall().src, buf);
  EXPECT_EQ(nrxtest::lastSpyCall().dst, buf + 1);
  EXPECT_EQ(nrxtest::lastSpyCall().len, 3);
}

TEST_F(VmathDispatch, EveryIndexReachesItsEntryVariantAndSlotOneOfItsTable) {
  for (const Level& lv : kLevels) {
    SCOPED_TRACE(::testing::Message() << "cpu code " << lv.cpuCode);
    // Sets the dispatch index from the row's code even if this processor lacks the instructions.
    // That is harmless as long as spies stand where the kernels would run.
    ASSERT_EQ(nrxInitCpu(lv.cpuCode), nrxStatusOk);
    ASSERT_EQ(nrxJumpIndexForMergedLibs, lv.index);
    {
      // The public functions read the index and the address table.
      nrxtest::ScopedKernelSlot sinEntry(nrxsSin_32f_A24_arraddr, lv.index, nrxtest::spyKernel);
      nrxtest::ScopedKernelSlot cosEntry(nrxsCos_32f_A24_arraddr, lv.index, nrxtest::spyKernel);
      expectReachesSpy(nrxsSin_32f_A24, "sine through the address table");
      expectReachesSpy(nrxsCos_32f_A24, "cosine through the address table");
    }
    {
      // The entry variant, reached through the public function, calls slot 1.
      nrxtest::ScopedKernelSlot sinSlot(lv.sinTable, nrx::vmath::kSlotHA, nrxtest::spyKernel);
      nrxtest::ScopedKernelSlot cosSlot(lv.cosTable, nrx::vmath::kSlotHA, nrxtest::spyKernel);
      expectReachesSpy(nrxsSin_32f_A24, "sine through slot 1");
      expectReachesSpy(nrxsCos_32f_A24, "cosine through slot 1");
      // Calling the entry variant directly shows that it uses its own table, whatever the address
      // table holds.
      expectReachesSpy(lv.sinEntry, "sine entry variant");
      expectReachesSpy(lv.cosEntry, "cosine entry variant");
    }
    // Slots 0 and 2 are never called on this road; the kernels of slot 1
    // run only where this processor can run them.
    const bool runnable = lv.index < 5 || (lv.index == 5 ? __builtin_cpu_supports("avx")
                                                         : __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"));
    // Indices 0 to 4 run without a check, index 5 needs AVX, and index 6 needs both AVX2 and FMA.
    // Real kernels run from here on, and an unsupported one would stop the whole test program with
    // an illegal instruction.
    if (runnable) {
      // Spies now sit in the two slots that should stay idle. Were one reached, the call would
      // return the spy's status and leave y at 0, and the total below would be off.
      nrxtest::ScopedKernelSlot la(lv.sinTable, nrx::vmath::kSlotLA, nrxtest::spyKernel);
      nrxtest::ScopedKernelSlot ep(lv.sinTable, nrx::vmath::kSlotEP, nrxtest::spyKernel);
      const float x = 1.0f;
      float y = 0.0f;
      EXPECT_EQ(nrxsSin_32f_A24(&x, &y, 1), nrxStatusOk);
      EXPECT_EQ(floatBits(y), 0x3F576AA4u);
    }
    // With every table as loaded, each index gives its slot 1 kernel's
    // results.
    if (runnable) {
      // 1.0e7 is above 2^17, so the comparison takes in the reduction as well as the plain case.
      const float x[2] = {1.0f, 1.0e7f};
      float viaPublic[2];
      float viaKernel[2];
      ASSERT_EQ(nrxsCos_32f_A24(x, viaPublic, 2), nrxStatusOk);
      ASSERT_EQ(lv.cosTable[nrx::vmath::kSlotHA](x, viaKernel, 2), nrxStatusOk);
      EXPECT_TRUE(nrxtest::bitEqual(viaPublic, viaKernel, 2));
    }
  }
  // Seven levels make six spied calls each, two through the address tables and four through slot
  // 1, which gives 42. The runnable blocks must add none, so the total is the same with or without
  // AVX.
  EXPECT_EQ(nrxtest::spyCallCount(), 7 * 6);

  // The seam's reset brings back index 0 and with it the generic road.
  nrx::cpuid::resetCpuState();
  EXPECT_EQ(nrxJumpIndexForMergedLibs, 0);
  // The spy sits in the generic table only, so reaching it shows that the public sine really went
  // back there, beyond the index reading 0.
  nrxtest::ScopedKernelSlot genSlot(own_nrxs_sSin_Gen_ttab, nrx::vmath::kSlotHA, nrxtest::spyKernel);
  expectReachesSpy(nrxsSin_32f_A24, "generic after the reset");
}

}  // namespace
