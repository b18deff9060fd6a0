/*
 * Drives the SSE word MXCSR and the x87 control and status words through the library's helpers and
 * checks the effect with separate accessors from the test support header. A test typically loads a
 * known word, calls a helper with a value and a mask, then compares both the returned word and the
 * register. Exception flags are sticky, so order matters: a conversion or division leaves bits
 * that later comparisons must mask out or expect. The scoped objects at the end change a mode on
 * construction and put it back on destruction.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "primitives/core/FpControl.h"
#include "primitives/core/FpHelpers.h"
#include "tests/support/primitives/FpEnv.h"

namespace {

using nrxtest::readMxcsr;
using nrxtest::readX87Control;
using nrxtest::readX87Status;
using nrxtest::writeMxcsr;
using nrxtest::writeX87Control;

class FpHelpers : public nrxtest::FpEnvTest {};

// Rounds 2.5 and -2.5 to integers under the current MXCSR, out of the
// compiler's sight.
int32_t cvt(float x) {
  // The empty asm claims to modify x, so the compiler cannot fold the conversion; cvtss2si then
  // obeys the rounding field of MXCSR, where a C++ cast would truncate in any mode.
  asm volatile("" : "+x"(x));
  int32_t r;
  asm volatile("cvtss2si %1, %0" : "=r"(r) : "x"(x));
  return r;
}

TEST_F(FpHelpers, SetSsxChangesOnlyTheMaskedBits) {
  writeMxcsr(0x1F80);
  EXPECT_EQ(ps_get_ssx(), 0x1F80u);
  // The merge is (old & ~mask) | (value & mask): 0x1F80 with value 0xFFFF and mask 0x6000 gives
  // 0x7F80. The return is the word before the change, and a zero mask makes the call a plain read.
  EXPECT_EQ(ps_set_ssx(0xFFFF, 0x6000), 0x1F80u);
  EXPECT_EQ(readMxcsr(), 0x7F80u);
  EXPECT_EQ(ps_set_ssx(0x0040, 0x8040), 0x7F80u);
  EXPECT_EQ(readMxcsr(), 0x7FC0u);
  EXPECT_EQ(ps_set_ssx(0, 0), 0x7FC0u);
  EXPECT_EQ(readMxcsr(), 0x7FC0u);
}

TEST_F(FpHelpers, RoundingControlOfMxcsr) {
  writeMxcsr(0x1F80 | 0x8000);
  const uint32_t prev = nrx_set_rc_ssx(0x6000);
  EXPECT_EQ(prev, 0x9F80u);
  EXPECT_EQ(readMxcsr(), 0xFF80u);
  EXPECT_EQ(cvt(2.7f), 2);
  EXPECT_EQ(cvt(-2.7f), -2);
  // Equal field: no change. (The conversions raised the inexact flag.)
  EXPECT_EQ(nrx_set_rc_ssx(0x6000) & ~0x3Fu, 0xFF80u);
  EXPECT_EQ(readMxcsr() & ~0x3Fu, 0xFF80u);
  EXPECT_EQ(nrx_set_rc_ssx(0x2000) & ~0x3Fu, 0xFF80u);
  EXPECT_EQ(readMxcsr() & ~0x3Fu, 0xBF80u);
  EXPECT_EQ(cvt(2.7f), 2);
  EXPECT_EQ(cvt(-2.2f), -3);
  // prev was taken before any conversion, so loading the whole word also erases the inexact flag;
  // hence the comparison without the 0x3F mask. Ties go to even again: 2.5 gives 2, 3.5 gives 4.
  nrx_set_cw_ssx(prev);
  EXPECT_EQ(readMxcsr(), 0x9F80u);
  EXPECT_EQ(cvt(2.5f), 2);
  EXPECT_EQ(cvt(3.5f), 4);
}

TEST_F(FpHelpers, ClearSsxLeavesTheDefaultWord) {
  // The word adds up to 0xEFFF: all six flags are set and 0x1000, the inexact mask, is clear.
  // Loading it does not trap by itself, but an inexact SSE operation before the clear would.
  writeMxcsr(0x6000 | 0x8000 | 0x40 | 0x0F80 | 0x3F);
  EXPECT_EQ(nrx_clear_ssx(), 0xEFFFu);
  EXPECT_EQ(readMxcsr(), 0x1F80u);
}

TEST_F(FpHelpers, DenormalsAreZeroIsSupported) { EXPECT_EQ(nrx_tst_daz_ssx(), 1); }

TEST_F(FpHelpers, X87ControlWordGetAndSet) {
  writeX87Control(0x037F);
  EXPECT_EQ(ps_get_cw_fpu(), 0x037Fu);
  EXPECT_EQ(ps_set_cw_fpu(0x0C00, 0x0F00), 0x037Fu);
  EXPECT_EQ(readX87Control(), 0x0C7Fu);
  EXPECT_EQ(ps_set_cw_fpu(0xFFFF, 0x0001), 0x0C7Fu);
  EXPECT_EQ(readX87Control(), 0x0C7Fu);
  EXPECT_EQ(ps_set_cw_fpu(0x0000, 0x0001), 0x0C7Fu);
  EXPECT_EQ(readX87Control(), 0x0C7Eu);
  nrx_set_cw_fpu(0x027F);
  EXPECT_EQ(readX87Control(), 0x027Fu);
}

TEST_F(FpHelpers, SetRoundingAndPrecisionOnlyWhenTheFieldDiffers) {
  writeX87Control(0x037F);
  EXPECT_EQ(nrx_set_rcpc_fpu(0x0300, 0x0F00), 0x037Fu);
  EXPECT_EQ(readX87Control(), 0x037Fu);
  // 0x0600 is round down (0x0400) with 53-bit precision (0x0200). The narrower mask 0x0300 used
  // below leaves the rounding bits alone: 0x067F becomes 0x047F.
  EXPECT_EQ(nrx_set_rcpc_fpu(0x0600, 0x0F00), 0x037Fu);
  EXPECT_EQ(readX87Control(), 0x067Fu);
  // Equal field again, then a differing one.
  EXPECT_EQ(nrx_set_rcpc_fpu(0x0200, 0x0300), 0x067Fu);
  EXPECT_EQ(readX87Control(), 0x067Fu);
  EXPECT_EQ(nrx_set_rcpc_fpu(0x0000, 0x0300), 0x067Fu);
  EXPECT_EQ(readX87Control(), 0x047Fu);
}

// x87 exceptions, provoked in long double arithmetic.
long double opaque(long double v) {
  // Passing v through memory hides its value, so the arithmetic on it runs at run time and raises
  // flags instead of being folded.
  asm volatile("" : "+m"(v));
  return v;
}

uint32_t provokeAll() {
  volatile long double sink;
  sink = opaque(0.0L) / opaque(0.0L);                                   // invalid
  sink = opaque(1.0L) / opaque(0.0L);                                   // zero divide
  sink = opaque(LDBL_MAX) * opaque(2.0L);                               // overflow, inexact
  // A masked underflow is flagged when the tiny result is also inexact; this product, about
  // 2^-32764, lies far below the smallest denormal and is.
  sink = opaque(LDBL_MIN) * opaque(LDBL_MIN);                           // underflow
  sink = opaque(LDBL_TRUE_MIN) * opaque(3.0L);                          // denormal operand
  (void)sink;
  return nrx::fpenv::kAbsInvalid | nrx::fpenv::kAbsZeroDivide | nrx::fpenv::kAbsOverflow |
         nrx::fpenv::kAbsInexact | nrx::fpenv::kAbsUnderflow | nrx::fpenv::kAbsDenormal;
}

TEST_F(FpHelpers, StatusAndClearReportX87ExceptionsInAbstractForm) {
  nrxtest::clearX87Flags();
  EXPECT_EQ(nrx_status87(), 0u);
  {
    volatile long double sink = opaque(1.0L) / opaque(3.0L);
    (void)sink;
  }
  EXPECT_EQ(nrx_status87(), nrx::fpenv::kAbsInexact);
  {
    volatile long double sink = opaque(1.0L) / opaque(0.0L);
    (void)sink;
  }
  // Flags accumulate until cleared, so the inexact bit of 1/3 is still reported beside the exact
  // division by zero.
  EXPECT_EQ(nrx_status87(), nrx::fpenv::kAbsInexact | nrx::fpenv::kAbsZeroDivide);
  const uint32_t all = provokeAll();
  EXPECT_EQ(nrx_status87(), all);
  EXPECT_EQ(nrx_clear87(), all);
  EXPECT_EQ(nrx_status87(), 0u);
  EXPECT_EQ(readX87Status() & 0x3F, 0);
  provokeAll();
  EXPECT_EQ(ps_get_sw_fpu() & 0x3F, 0x3Fu);
  EXPECT_EQ(ps_clear_fpu() & 0x3F, 0x3Fu);
  EXPECT_EQ(ps_get_sw_fpu() & 0x3F, 0u);
}

TEST_F(FpHelpers, Control87MapsEveryControlBitBothWays) {
  struct Row {
    uint16_t cw;
    uint32_t abstract;
  };
  // Each hardware mask bit with its abstract counterpart; the orders differ, so no single shift
  // maps them. For 0x04 the control word is 0x037B and the abstract reading 0x80017.
  const Row masks[] = {{0x01, 0x10}, {0x02, 0x80000}, {0x04, 0x8}, {0x08, 0x4}, {0x10, 0x2}, {0x20, 0x1}};
  // 64-bit precision, nearest, every exception masked but the one under
  // test, so nothing can trap (bit 6 is reserved and reads as 1).
  const uint16_t base = 0x037F;
  const uint32_t allMasks = 0x8001F;
  for (const Row& m : masks) {
    // Reading: a hardware bit shows as its abstract bit.
    writeX87Control(static_cast<uint16_t>(base & ~m.cw));
    // nrx_control87 returns the word after the change, unlike the ps_set_ calls, which return the
    // one before.
    EXPECT_EQ(nrx_control87(0, 0), allMasks & ~m.abstract) << std::hex << m.cw;
    EXPECT_EQ(readX87Control(), base & ~m.cw);
    // Writing: setting and clearing the abstract bit alone.
    EXPECT_EQ(nrx_control87(m.abstract, m.abstract), allMasks);
    EXPECT_EQ(readX87Control() & 0x3F, 0x3F);
    EXPECT_EQ(nrx_control87(0, m.abstract), allMasks & ~m.abstract);
    EXPECT_EQ(readX87Control() & 0x3F, 0x3F & ~m.cw);
  }
  writeX87Control(0x137F);
  EXPECT_EQ(nrx_control87(0, 0), 0x40000u | allMasks);
  EXPECT_EQ(nrx_control87(0, 0x40000), allMasks);
  EXPECT_EQ(readX87Control() & 0x1000, 0);
  EXPECT_EQ(nrx_control87(0x40000, 0x40000), 0x40000u | allMasks);
  EXPECT_EQ(readX87Control() & 0x1000, 0x1000);
  // The reserved precision value reads as 64 bits.
  writeX87Control(0x0100 | 0x3F);
  EXPECT_EQ(nrx_control87(0, 0) & 0x30000, 0u);
  // Both abstract precision bits load as 24 bits.
  EXPECT_EQ(nrx_control87(0x30000, 0x30000) & 0x30000, 0x30000u);
  EXPECT_EQ(readX87Control() & 0x300, 0);
}

TEST_F(FpHelpers, Control87RoundTripsEveryRoundingAndPrecision) {
  const uint16_t rcs[] = {0x000, 0x400, 0x800, 0xC00};
  const uint32_t absRc[] = {0x000, 0x100, 0x200, 0x300};
  const uint16_t pcs[] = {0x000, 0x200, 0x300};
  const uint32_t absPc[] = {0x20000, 0x10000, 0x00000};
  for (int r = 0; r < 4; ++r) {
    for (int p = 0; p < 3; ++p) {
      writeX87Control(0x037F);
      // Precision codes run in opposite directions: 64 bits is 0x300 in hardware and 0 in abstract
      // form. With r = 1 and p = 1, want is 0x10100 and the control word becomes 0x067F.
      const uint32_t want = absRc[r] | absPc[p];
      const uint32_t got = nrx_control87(want, 0x30300);
      EXPECT_EQ(got & 0x30300, want);
      EXPECT_EQ(readX87Control(), (0x007F | rcs[r] | pcs[p])) << r << " " << p;
      EXPECT_EQ(nrx_control87(0, 0), got);
    }
  }
}

TEST_F(FpHelpers, ClassifiesDoubles) {
  struct Row {
    double x;
    int nan;
    int finite;
  };
  double denormal = std::numeric_limits<double>::denorm_min();
  // Sign and NaN kind must not matter, and zeros and the smallest denormal must count as finite
  // although their exponent field is zero.
  const Row rows[] = {
      {std::numeric_limits<double>::infinity(), 0, 0},
      {-std::numeric_limits<double>::infinity(), 0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 1, 0},
      {-std::numeric_limits<double>::quiet_NaN(), 1, 0},
      {std::numeric_limits<double>::signaling_NaN(), 1, 0},
      {-0.0, 0, 1},
      {0.0, 0, 1},
      {denormal, 0, 1},
      {DBL_MAX, 0, 1},
      {-DBL_MAX, 0, 1},
      {1.5, 0, 1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(nrx_isnan(r.x), r.nan) << r.x;
    EXPECT_EQ(nrx_finite(r.x), r.finite) << r.x;
  }
}

// ---- The scoped helpers for C++ code ---------------------------------------

class ScopedControl : public nrxtest::FpEnvTest {};

float divideUnder(uint32_t rounding, float a, float b) {
  nrx::fpenv::ScopedMxcsr mode(rounding, nrx::fpenv::kRoundMask);
  // Without the pins the compiler could move the division above the constructor or below the
  // destructor, out of the changed mode; the pin on a and b bars the first, the one on q the
  // second.
  nrx::fpenv::pin(a, b);
  float q = a / b;
  nrx::fpenv::pin(q);
  return q;
}

TEST_F(ScopedControl, ArithmeticStaysInsideTheChangedMode) {
  writeMxcsr(0x1F80);
  const float up = divideUnder(nrx::fpenv::kRoundUp, 1.0f, 3.0f);
  const float down = divideUnder(nrx::fpenv::kRoundDown, 1.0f, 3.0f);
  const float zero = divideUnder(nrx::fpenv::kRoundTowardZero, -1.0f, 3.0f);
  const float nearest = divideUnder(nrx::fpenv::kRoundNearest, -1.0f, 3.0f);
  EXPECT_GT(up, down);
  // 1/3 is not representable, so rounding up and down gives adjacent floats. The nearest float to
  // 1/3 is the larger of the two, so for -1/3 truncation lands above it.
  EXPECT_EQ(std::nextafter(down, 1.0f), up);
  EXPECT_GT(zero, nearest);
  EXPECT_EQ(readMxcsr() & ~0x3Fu, 0x1F80u);
}

TEST_F(ScopedControl, MaskedRestoreKeepsRaisedFlagsWholeRestoreDropsThem) {
  writeMxcsr(0x1F80);
  {
    nrx::fpenv::ScopedMxcsr mode(nrx::fpenv::kRoundTowardZero | nrx::fpenv::kFlushToZero,
                                 nrx::fpenv::kRoundMask | nrx::fpenv::kFlushToZero);
    EXPECT_EQ(mode.saved(), 0x1F80u);
    EXPECT_EQ(readMxcsr(), 0xFF80u);
    volatile float sink = divideUnder(nrx::fpenv::kRoundTowardZero, 1.0f, 3.0f);
    (void)sink;
  }
  EXPECT_EQ(readMxcsr(), 0x1F80u | 0x20u) << "the inexact flag stays";
  {
    nrx::fpenv::ScopedMxcsr mode(nrx::fpenv::kRoundUp, nrx::fpenv::kRoundMask,
                                 nrx::fpenv::ScopedMxcsr::Restore::kWholeWord);
    // Raises the invalid flag by hand; the whole-word restore reloads the saved 0x1FA0, which
    // drops 0x1 but keeps the inexact flag raised before this scope.
    writeMxcsr(readMxcsr() | 0x1);
  }
  EXPECT_EQ(readMxcsr(), 0x1FA0u);
}

TEST_F(ScopedControl, X87ControlIsRestored) {
  writeX87Control(0x037F);
  {
    nrx::fpenv::ScopedX87Control pc(0x0000, nrx::fpenv::kX87PrecisionMask);
    EXPECT_EQ(readX87Control(), 0x007F);
    long double a = 1.0L;
    long double b = 3.0L;
    nrx::fpenv::pin(a, b);
    long double q = a / b;
    nrx::fpenv::pin(q);
    // 24-bit precision: the quotient is a float's.
    EXPECT_EQ(q, static_cast<long double>(1.0f / 3.0f));
  }
  EXPECT_EQ(readX87Control(), 0x037F);
}

}  // namespace
