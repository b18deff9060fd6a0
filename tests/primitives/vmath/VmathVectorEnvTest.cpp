// The vector kernels' contract around their values: statuses and argument
// checks, the MXCSR and x87 state they leave, the upper halves of the
// vector registers, and the dispatch indices that reach them.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "primitives/core/CpuidSeam.h"
#include "primitives/vmath/VmathKernels.h"
#include "tests/primitives/vmath/VmathTestSupport.h"
#include "tests/primitives/vmath/VmathVectorSupport.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FakeCpu.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/GuardedBuffer.h"
#include "tests/support/primitives/VmathErrorHook.h"
#include "tests/support/primitives/VmathReference.h"

// kernel(src, dst, len) with ymm0 to ymm15 all ones beforehand; the upper
// halves of all sixteen as the kernel left them go to uppers[256].
extern "C" int nrxtestCallWithDirtyUpperHalves(nrx::vmath::Kernel kernel, const float* src, float* dst, int len,
                                               unsigned char* uppers);
// Written at file scope so that no compiled code runs between filling the registers, the call and
// reading them back. The arguments move down one place for the kernel, and uppers waits in rbx,
// which a callee must preserve; pushing rbx also aligns the stack to 16 bytes for the call.
// vcmptrueps gives all ones whatever ymm0 held. The extracts write memory alone, so the kernel's
// status stays in eax up to the return, and the vzeroupper comes after the last of them so as not
// to spoil what is measured.
asm(R"(
    .text
    .globl nrxtestCallWithDirtyUpperHalves
    .type nrxtestCallWithDirtyUpperHalves, @function
nrxtestCallWithDirtyUpperHalves:
    push %rbx
    mov %r8, %rbx
    mov %rdi, %rax
    mov %rsi, %rdi
    mov %rdx, %rsi
    mov %ecx, %edx
    vcmptrueps %ymm0, %ymm0, %ymm0
    vmovaps %ymm0, %ymm1
    vmovaps %ymm0, %ymm2
    vmovaps %ymm0, %ymm3
    vmovaps %ymm0, %ymm4
    vmovaps %ymm0, %ymm5
    vmovaps %ymm0, %ymm6
    vmovaps %ymm0, %ymm7
    vmovaps %ymm0, %ymm8
    vmovaps %ymm0, %ymm9
    vmovaps %ymm0, %ymm10
    vmovaps %ymm0, %ymm11
    vmovaps %ymm0, %ymm12
    vmovaps %ymm0, %ymm13
    vmovaps %ymm0, %ymm14
    vmovaps %ymm0, %ymm15
    call *%rax
    vextractf128 $1, %ymm0, 0(%rbx)
    vextractf128 $1, %ymm1, 16(%rbx)
    vextractf128 $1, %ymm2, 32(%rbx)
    vextractf128 $1, %ymm3, 48(%rbx)
    vextractf128 $1, %ymm4, 64(%rbx)
    vextractf128 $1, %ymm5, 80(%rbx)
    vextractf128 $1, %ymm6, 96(%rbx)
    vextractf128 $1, %ymm7, 112(%rbx)
    vextractf128 $1, %ymm8, 128(%rbx)
    vextractf128 $1, %ymm9, 144(%rbx)
    vextractf128 $1, %ymm10, 160(%rbx)
    vextractf128 $1, %ymm11, 176(%rbx)
    vextractf128 $1, %ymm12, 192(%rbx)
    vextractf128 $1, %ymm13, 208(%rbx)
    vextractf128 $1, %ymm14, 224(%rbx)
    vextractf128 $1, %ymm15, 240(%rbx)
    vzeroupper
    pop %rbx
    ret
    .size nrxtestCallWithDirtyUpperHalves, .-nrxtestCallWithDirtyUpperHalves
)");

namespace {

using nrx::vmath::Kernel;
using nrxtest::floatBits;
using nrxtest::floatFromBits;
using nrxtest::Isa;
using nrxtest::VectorKernel;

const float kInf = __builtin_inff();

// Arguments of every path: infinities, NaNs, big, subnormal and ordinary,
// over two blocks and a tail.
std::vector<float> everyPath() {
  // The infinities sit at 0, 6 and 16: two in the first block of eight, none in the second, one in
  // the tail. Any prefix thus holds at least one, which the hook checks rely on. 0x7FA00001 is a
  // signalling NaN, and 0x461C4000 and 0x461C4001 are 10000.0 and the next float up.
  const uint32_t bits[21] = {0x7F800000, 0x3F800000, 0x00000001, 0x7FA00001, 0x49742400, 0x807FFFFF, 0xFF800000,
                             0x40490FDB, 0x7FC00000, 0x461C4000, 0x461C4001, 0x3E800000, 0xC0000000, 0x7F7FFFFF,
                             0x00000000, 0x80000000, 0xFF800000, 0x42C80000, 0x00400000, 0x501502F9, 0x3F000000};
  std::vector<float> x(21);
  // Copies the bytes, as assigning the integers would convert their numeric values to float.
  std::memcpy(x.data(), bits, sizeof bits);
  return x;
}

// ---- Statuses -------------------------------------------------------------------------------

struct Entry {
  const char* name;
  Kernel fn;
  Isa isa;
  int32_t cpuCode;  // -1: the kernel itself, else the public function at this code's index
};

class VectorStatus : public nrxtest::CpuStateTest {};

TEST_F(VectorStatus, LengthFirstThenPointersAndNothingTouched) {
  std::vector<Entry> entries;
  for (const VectorKernel& k : nrxtest::vectorKernels()) entries.push_back({k.name, k.fn, k.isa, -1});
  // One code for each vector instruction set plus a second SSE2 one;
  // EachIndexRunsItsHighAccuracyKernels ties them to indices 1, 4, 5 and 6.
  for (int32_t code : {6, 35, 70, 74}) {
    const Isa isa = code == 70 ? Isa::kAvx : code == 74 ? Isa::kAvx2 : Isa::kSse2;
    entries.push_back({"nrxsSin_32f_A24", nrxsSin_32f_A24, isa, code});
    entries.push_back({"nrxsCos_32f_A24", nrxsCos_32f_A24, isa, code});
  }
  for (const Entry& e : entries) {
    // Comes before nrxInitCpu, so a machine without AVX or AVX2 is not sent into kernels it cannot
    // execute.
    if (!nrxtest::isaSupported(e.isa)) continue;
    SCOPED_TRACE(::testing::Message() << e.name << ", cpu code " << e.cpuCode);
    if (e.cpuCode >= 0) {
      ASSERT_EQ(nrxInitCpu(e.cpuCode), nrxStatusOk);
    }
    nrxtest::GuardedBuffer<float> src(8, 4);
    nrxtest::GuardedBuffer<float> dst(8, 12);
    src.fillSentinel();
    dst.fillSentinel();
    // Sticky flags of both units set before the calls must survive them.
    const uint32_t mxcsr = nrxtest::readMxcsr();
    // All exceptions masked and all six sticky flags up, 0x1FBF. A call that does compute turns
    // this very value into 0x1FA0, so a rejected call has to return before that cleanup.
    nrxtest::writeMxcsr(0x1F80u | 0x3Fu);
    nrxtest::clearX87Flags();
    nrxtest::raiseX87Inexact();
    // Taken after a clear and a single raise, and later compared as a whole word, so a change of
    // the stack top or condition bits would show as well.
    const uint16_t x87 = nrxtest::readX87Status();
    uint32_t mxcsrAfter[8];
    uint16_t x87After[8];
    // A braced list is evaluated from left to right, so the calls run in this order. The first
    // three pass null pointers together with a bad length and must report the length; the last
    // three have a valid length and one or both pointers null.
    const nrxStatus got[8] = {
        e.fn(nullptr, nullptr, 0),      e.fn(nullptr, nullptr, -1),     e.fn(nullptr, nullptr, INT_MIN),
        e.fn(src.ptr(), dst.ptr(), 0), e.fn(src.ptr(), dst.ptr(), -1), e.fn(nullptr, dst.ptr(), 5),
        e.fn(src.ptr(), nullptr, 5),   e.fn(nullptr, nullptr, 5),
    };
    mxcsrAfter[0] = nrxtest::readMxcsr();
    x87After[0] = nrxtest::readX87Status();
    // The state is read before this restore and judged after it, so the checks below run under the
    // test's usual MXCSR.
    nrxtest::writeMxcsr(mxcsr);
    const nrxStatus want[8] = {nrxStatusBadLength, nrxStatusBadLength, nrxStatusBadLength,  nrxStatusBadLength,
                               nrxStatusBadLength, nrxStatusNullPointer, nrxStatusNullPointer, nrxStatusNullPointer};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(got[c], want[c]) << "call " << c;
    EXPECT_EQ(mxcsrAfter[0], 0x1F80u | 0x3Fu);
    EXPECT_EQ(x87After[0], x87);
    EXPECT_TRUE(src.untouched());
    EXPECT_TRUE(dst.untouched());
    // Returns to index 0, so that the code chosen for this entry does not carry over to the next.
    nrx::cpuid::resetCpuState();
  }
}

// ---- The floating-point environment ------------------------------------------------------

// The kernel under an MXCSR set just before it and read just after, with
// nothing in between that could trap under unmasked exceptions.
__attribute__((noinline)) nrxStatus callUnder(uint32_t mxcsr, Kernel fn, const float* src, float* dst, int len,
                                             uint32_t* after) {
  const uint32_t saved = nrxtest::readMxcsr();
  nrxtest::writeMxcsr(mxcsr);
  // With masks clear on entry, a kernel that computed under the caller's MXCSR could end the whole
  // test in SIGFPE, for instance on the signalling NaN of everyPath.
  const nrxStatus st = fn(src, dst, len);
  *after = nrxtest::readMxcsr();
  nrxtest::writeMxcsr(saved);
  return st;
}

// Restores both control registers after each test. An ASSERT returns from the middle of a loop,
// which in the x87 test would otherwise leave an altered control word to the tests that follow.
class VectorEnv : public nrxtest::VectorKernelTest {
 protected:
  void SetUp() override {
    nrxtest::VectorKernelTest::SetUp();
    mMxcsr = nrxtest::readMxcsr();
    mCw = nrxtest::readX87Control();
  }
  void TearDown() override {
    nrxtest::writeMxcsr(mMxcsr);
    nrxtest::writeX87Control(mCw);
  }

 private:
  uint32_t mMxcsr = 0;
  uint16_t mCw = 0;
};

TEST_P(VectorEnv, TheMxcsrIsRestoredOrCleanedAsFound) {
  struct Case {
    uint32_t entry;
    // 0xFFDF leaves out bit 5, the precision flag, whose state after a masked run is not fixed;
    // 0xFFFF checks every bit of the low half.
    uint32_t mask;  // the bits of the value afterwards that are checked
    uint32_t want;
  };
  // Bits 7 to 12 are the exception masks, bits 0 to 5 the sticky flags. With all six masks set,
  // flags 0 to 4 are cleared: 0x1FBF becomes 0x1FA0, where the remaining 0x20 is the precision
  // flag. With any mask clear the entry value has to return unchanged, so 0x0012 keeps its two
  // pending flags. Rounding, flush-to-zero and denormals-are-zero bits are kept in both cases.
  const Case kCases[] = {
      {0x1F80, 0xFFDF, 0x1F80},  // masked: flags 0 to 4 cleared, the precision flag may be set
      {0x1FBF, 0xFFFF, 0x1FA0},  // flags set before: all but precision cleared
      {0x1F00, 0xFFFF, 0x1F00},  // one mask clear: put back exactly, flags included
      {0x0000, 0xFFFF, 0x0000},  // every mask clear
      {0x0012, 0xFFFF, 0x0012},  // unmasked, with flags pending
      {0x3F80, 0xFFDF, 0x3F80},  // round down
      {0x5F80, 0xFFDF, 0x5F80},  // round up
      {0x7F80, 0xFFDF, 0x7F80},  // round toward zero
      {0x9F80, 0xFFDF, 0x9F80},  // flush to zero
      {0x1FC0, 0xFFDF, 0x1FC0},  // denormals are zero
      {0x6F00, 0xFFFF, 0x6F00},  // toward zero, two masks clear
  };
  const std::vector<float> x = everyPath();
  std::vector<float> y(x.size());
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << std::hex << "MXCSR 0x" << c.entry);
    uint32_t after = 0;
    // The status is expected to be the same in every mode, since the infinities in x do not depend
    // on rounding or masks.
    EXPECT_EQ(callUnder(c.entry, kernel().fn, x.data(), y.data(), static_cast<int>(x.size()), &after),
              nrxStatusInfiniteInput);
    EXPECT_EQ(after & c.mask, c.want) << std::hex << "afterwards 0x" << after;
  }
}

TEST_P(VectorEnv, TheX87FlagsAreClearedAndItsControlWordKept) {
  const std::vector<float> x = everyPath();
  std::vector<float> y(x.size());
  // Extended, double and single precision, the single one rounding toward zero, then 0x1372 with
  // the invalid, divide-by-zero and overflow masks clear. Precision stays masked in all four, or
  // raiseX87Inexact would leave an exception pending.
  for (uint16_t cw : {0x037F, 0x027F, 0x0C7F, 0x1372}) {
    SCOPED_TRACE(::testing::Message() << std::hex << "control word 0x" << cw);
    nrxtest::writeX87Control(cw);
    nrxtest::raiseX87Inexact();
    // Proves that a flag is up beforehand; without it the zero expected after the call could hold
    // for a kernel that clears nothing.
    ASSERT_NE(nrxtest::readX87Status() & nrxtest::kX87Flags, 0);
    kernel().fn(x.data(), y.data(), static_cast<int>(x.size()));
    EXPECT_EQ(nrxtest::readX87Status() & nrxtest::kX87Flags, 0);
    EXPECT_EQ(nrxtest::readX87Control(), cw);
    nrxtest::writeX87Control(0x037F);
  }
}

TEST_P(VectorEnv, FlushToZeroAndDenormalsAreZeroKeepNormalResults) {
  // The smallest subnormal is zero to the kernel under either mode.
  const float tiny[2] = {floatFromBits(0x00000001), floatFromBits(0x80000001)};
  // Every 65537th pattern of a normal float whose result is normal too.
  std::vector<float> x;
  // The step 0x10001 moves the high and low halves together, 0x00800000 then 0x00810001, so the
  // low significand bits vary too. The range runs through the sign bit and takes in negative
  // floats.
  for (uint64_t b = 0x00800000; b < 0xFF800000u; b += 65537) {
    const uint32_t u = static_cast<uint32_t>(b);
    // Drops the negative zero and subnormals past 0x80000000, and the infinities and NaNs between
    // the two signs.
    if ((u & 0x7F800000u) == 0 || (u & 0x7F800000u) == 0x7F800000u) continue;
    x.push_back(floatFromBits(u));
  }
  // Forces whole blocks of eight plus a tail of five. 103 inputs would be cut to 101, and 98
  // filled up to 101 with 1.0f.
  x.resize(x.size() / 8 * 8 + 5, 1.0f);
  std::vector<float> reference(x.size());
  uint32_t after = 0;
  callUnder(0x1F80, kernel().fn, x.data(), reference.data(), static_cast<int>(x.size()), &after);
  // 0x8000 is flush to zero and 0x0040 denormals are zero; the last value sets both.
  for (uint32_t mode : {0x9F80u, 0x1FC0u, 0x9FC0u}) {
    SCOPED_TRACE(::testing::Message() << std::hex << "MXCSR 0x" << mode);
    float y[2];
    callUnder(mode, kernel().fn, tiny, y, 2, &after);
    // An input taken as zero gives cosine 1, while the sine returns a zero with the sign of its
    // argument.
    if (kernel().cosine) {
      EXPECT_EQ(floatBits(y[0]), 0x3F800000u);
      EXPECT_EQ(floatBits(y[1]), 0x3F800000u);
    } else {
      EXPECT_EQ(floatBits(y[0]), 0x00000000u);
      EXPECT_EQ(floatBits(y[1]), 0x80000000u);
    }
    std::vector<float> got(x.size());
    callUnder(mode, kernel().fn, x.data(), got.data(), static_cast<int>(x.size()), &after);
    int bad = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      // Flush to zero may rightly turn a subnormal result into zero, so these elements have no
      // fixed expectation.
      if ((floatBits(reference[i]) & 0x7F800000u) == 0) continue;  // a subnormal or zero result
      // The increment runs for every mismatch, so bad counts them all while at most five are
      // printed.
      if (floatBits(got[i]) != floatBits(reference[i]) && ++bad <= 5) {
        ADD_FAILURE() << std::hex << "x 0x" << floatBits(x[i]) << ": 0x" << floatBits(got[i]) << ", 0x"
                      << floatBits(reference[i]) << " under round to nearest alone";
      }
    }
    EXPECT_EQ(bad, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryClass, VectorEnv, ::testing::ValuesIn(nrxtest::vectorKernels()),
                         nrxtest::vectorKernelName);

// ---- Upper halves of the vector registers ------------------------------------------------

class VectorUpperHalves : public nrxtest::VectorKernelTest {};

// The probe itself sees upper halves that a callee leaves alone.
nrxStatus leavesTheVectorRegistersAlone(const float*, float*, int) { return nrxStatusOk; }

// Guards the test below against a probe that reports zeros whatever happens. The buffer starts at
// zero, so each 0xFF must have come from a register that the empty callee left as it was.
TEST(VectorUpperHalvesProbe, SeesTheUpperHalvesACalleeLeavesSet) {
  // The probe's own ymm instructions would raise an illegal-instruction fault on a processor
  // without AVX.
  if (!nrxtest::isaSupported(Isa::kAvx)) GTEST_SKIP() << "the probe needs AVX";
  unsigned char uppers[256];
  std::memset(uppers, 0, sizeof uppers);
  nrxtestCallWithDirtyUpperHalves(leavesTheVectorRegistersAlone, nullptr, nullptr, 1, uppers);
  for (unsigned char b : uppers) ASSERT_EQ(b, 0xFF);
}

TEST_P(VectorUpperHalves, AreZeroAfterTheCallAndAtEachHookCall) {
  const std::vector<float> withInfinities = everyPath();
  const std::vector<float> ordinary(withInfinities.size(), 0.5f);
  for (const std::vector<float>* x : {&ordinary, &withInfinities}) {
    // For eight lanes: a tail alone, one full block, and blocks followed by a tail.
    for (int len : {5, 8, 21}) {
      SCOPED_TRACE(::testing::Message() << "len " << len << (x == &ordinary ? ", ordinary" : ", with infinities"));
      std::vector<float> y(x->size());
      unsigned char uppers[256];
      // A nonzero filler, so bytes that the probe failed to write cannot pass for cleared
      // registers.
      std::memset(uppers, 0x5A, sizeof uppers);
      nrxtest::ErrorHookRecorder recorder;
      recorder.probeUpperHalves();
      nrxtestCallWithDirtyUpperHalves(kernel().fn, x->data(), y.data(), len, uppers);
      for (int r = 0; r < 16; ++r) {
        bool zero = true;
        for (int b = 0; b < 16; ++b) zero = zero && uppers[16 * r + b] == 0;
        EXPECT_TRUE(zero) << "ymm" << r << " after the return";
      }
      for (const nrxtest::ErrorHookCall& call : recorder.calls()) {
        EXPECT_TRUE(call.upperHalvesProbed);
        EXPECT_TRUE(call.upperHalvesZero) << "at the hook call for element " << call.index;
      }
      // Element 0 is infinite, so even the run of five must call the hook; otherwise the loop over
      // the calls would check nothing.
      if (x == &withInfinities) {
        EXPECT_FALSE(recorder.calls().empty());
      }
    }
  }
}

std::vector<VectorKernel> eightLaneKernels() {
  std::vector<VectorKernel> out;
  for (const VectorKernel& k : nrxtest::vectorKernels()) {
    // SSE2 kernels are left out because legacy SSE instructions do not change the upper halves:
    // the ones set by the probe would still be there after the call.
    if (k.isa != Isa::kSse2) out.push_back(k);
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(EveryClass, VectorUpperHalves, ::testing::ValuesIn(eightLaneKernels()),
                         nrxtest::vectorKernelName);

// ---- Dispatch ----------------------------------------------------------------------------------

class VectorDispatch : public nrxtest::CpuStateTest {};

TEST_F(VectorDispatch, EachIndexRunsItsHighAccuracyKernels) {
  struct Level {
    int32_t cpuCode;
    int32_t index;
    Isa isa;
    Kernel sin;
    Kernel cos;
    uint32_t cosOfBig;  // cos 0x49EE29BC, where the AVX2 kernel's fused rounding differs
  };
  // Codes 6, 33, 36 and 35 get separate indices but share the SSE2 kernels; the numbers are not in
  // step, as code 35 has the higher index.
  const Level kLevels[] = {
      {6, 1, Isa::kSse2, own_nrxs_sSin_Sse2HA, own_nrxs_sCos_Sse2HA, 0xBEB48963},
      {33, 2, Isa::kSse2, own_nrxs_sSin_Sse2HA, own_nrxs_sCos_Sse2HA, 0xBEB48963},
      {36, 3, Isa::kSse2, own_nrxs_sSin_Sse2HA, own_nrxs_sCos_Sse2HA, 0xBEB48963},
      {35, 4, Isa::kSse2, own_nrxs_sSin_Sse2HA, own_nrxs_sCos_Sse2HA, 0xBEB48963},
      {70, 5, Isa::kAvx, own_nrxs_sSin_AvxHA, own_nrxs_sCos_AvxHA, 0xBEB48963},
      {74, 6, Isa::kAvx2, own_nrxs_sSin_Avx2HA, own_nrxs_sCos_Avx2HA, 0xBEB48962},
  };
  const std::vector<float> x = everyPath();
  for (const Level& lv : kLevels) {
    if (!nrxtest::isaSupported(lv.isa)) continue;
    SCOPED_TRACE(::testing::Message() << "cpu code " << lv.cpuCode);
    ASSERT_EQ(nrxInitCpu(lv.cpuCode), nrxStatusOk);
    // Checked before any result, because the SSE2 levels give equal values and could not reveal a
    // wrong index among themselves.
    ASSERT_EQ(nrxJumpIndexForMergedLibs, lv.index);
    std::vector<float> viaPublic(x.size());
    std::vector<float> viaKernel(x.size());
    EXPECT_EQ(nrxsSin_32f_A24(x.data(), viaPublic.data(), static_cast<int>(x.size())), nrxStatusInfiniteInput);
    EXPECT_EQ(lv.sin(x.data(), viaKernel.data(), static_cast<int>(x.size())), nrxStatusInfiniteInput);
    EXPECT_TRUE(nrxtest::bitEqual(viaPublic.data(), viaKernel.data(), x.size()));
    EXPECT_EQ(nrxsCos_32f_A24(x.data(), viaPublic.data(), static_cast<int>(x.size())), nrxStatusInfiniteInput);
    EXPECT_EQ(lv.cos(x.data(), viaKernel.data(), static_cast<int>(x.size())), nrxStatusInfiniteInput);
    EXPECT_TRUE(nrxtest::bitEqual(viaPublic.data(), viaKernel.data(), x.size()));
    // Fixed results back up the comparison with the direct call. cos 1 ends in 5141 for these
    // kernels but in 5140 for the generic ones, and the second argument separates AVX2, ending in
    // 8962, from the others, ending in 8963.
    const float probes[2] = {1.0f, floatFromBits(0x49EE29BC)};
    float c[2];
    ASSERT_EQ(nrxsCos_32f_A24(probes, c, 2), nrxStatusOk);
    EXPECT_EQ(floatBits(c[0]), 0x3F0A5141u);
    EXPECT_EQ(floatBits(c[1]), lv.cosOfBig);
  }
  // The seam's reset brings back index 0 and the generic kernels.
  nrx::cpuid::resetCpuState();
  ASSERT_EQ(nrxJumpIndexForMergedLibs, 0);
  const float one = 1.0f;
  float c = 0.0f;
  ASSERT_EQ(nrxsCos_32f_A24(&one, &c, 1), nrxStatusOk);
  // One unit in the last place below the 0x3F0A5141 of the vector levels, which shows that the
  // generic kernel ran and not the AVX2 one selected last.
  EXPECT_EQ(floatBits(c), 0x3F0A5140u);
}

}  // namespace
