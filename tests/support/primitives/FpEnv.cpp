/*
 * Reads and writes the SSE and x87 floating-point state directly, and builds on that a
 * before-and-after check, a sweep over SSE modes and a restoring fixture. A guard takes its record
 * when constructed, so it must be made just before the call under test and checked right after it,
 * before other floating-point work can raise flags.
 */
#include "tests/support/primitives/FpEnv.h"

#include <iomanip>
#include <sstream>

namespace nrxtest {

uint32_t readMxcsr() {
  uint32_t v;
  asm volatile("stmxcsr %0" : "=m"(v) : : "memory");
  return v;
}

void writeMxcsr(uint32_t v) { asm volatile("ldmxcsr %0" : : "m"(v) : "memory"); }

uint16_t readX87Control() {
  uint16_t v;
  asm volatile("fnstcw %0" : "=m"(v) : : "memory");
  return v;
}

void writeX87Control(uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw) : "memory"); }

uint16_t readX87Status() {
  uint16_t v;
  asm volatile("fnstsw %0" : "=m"(v) : : "memory");
  return v;
}

// The no-wait form clears the flags without first raising a pending unmasked exception.
void clearX87Flags() { asm volatile("fnclex" : : : "memory"); }

FpEnvGuard::FpEnvGuard() : mMxcsr(readMxcsr()), mCw(readX87Control()), mSw(readX87Status()) {}

::testing::AssertionResult FpEnvGuard::check(StickyFlags flags) const {
  const uint32_t mxcsr = readMxcsr();
  const uint16_t cw = readX87Control();
  const uint16_t sw = readX87Status();
  auto hex = [](uint32_t v) {
    std::ostringstream o;
    o << "0x" << std::hex << std::uppercase << v;
    return o.str();
  };
  // Masked, because the sticky flags share this register and are judged separately below.
  if ((mxcsr & kMxcsrControl) != (mMxcsr & kMxcsrControl)) {
    return ::testing::AssertionFailure() << "MXCSR control bits changed from " << hex(mMxcsr) << " to " << hex(mxcsr);
  }
  if (cw != mCw) {
    return ::testing::AssertionFailure() << "x87 control word changed from " << hex(mCw) << " to " << hex(cw);
  }
  switch (flags) {
    case StickyFlags::kMaySet:
      break;
    case StickyFlags::kUnchanged:
      // Compares for equality, so a flag the call cleared fails just as one it raised.
      if ((mxcsr & kMxcsrFlags) != (mMxcsr & kMxcsrFlags)) {
        return ::testing::AssertionFailure() << "MXCSR flags changed from " << hex(mMxcsr) << " to " << hex(mxcsr);
      }
      if ((sw & kX87Flags) != (mSw & kX87Flags)) {
        return ::testing::AssertionFailure() << "x87 flags changed from " << hex(mSw) << " to " << hex(sw);
      }
      break;
    case StickyFlags::kMustStayClear:
      // Tests the present flags alone, not the recorded ones, so a flag already set before the
      // guard was made fails too.
      if ((mxcsr & kMxcsrFlags) != 0) {
        return ::testing::AssertionFailure() << "MXCSR flags raised: " << hex(mxcsr);
      }
      if ((sw & kX87Flags) != 0) return ::testing::AssertionFailure() << "x87 flags raised: " << hex(sw);
      break;
  }
  return ::testing::AssertionSuccess();
}

void forEachSseMode(const std::function<void(uint32_t mxcsr)>& fn) {
  const uint32_t saved = readMxcsr();
  static const uint32_t kModes[] = {0x0000, 0x2000, 0x4000, 0x6000};
  for (uint32_t rc : kModes) {
    for (uint32_t ftz : {0u, 0x8000u}) {
      for (uint32_t daz : {0u, 0x40u}) {
        // 0x1F80 masks all six exceptions and leaves their flags clear. The loops give 4 * 2 * 2 =
        // 16 words, from 0x1F80 up to 0xFFC0 (round toward zero, FTZ and DAZ on).
        const uint32_t mxcsr = 0x1F80u | rc | ftz | daz;
        SCOPED_TRACE(::testing::Message() << "MXCSR 0x" << std::hex << mxcsr);
        writeMxcsr(mxcsr);
        fn(mxcsr);
        // Restored within the loop, so the next trace message is built under the caller's mode.
        writeMxcsr(saved);
      }
    }
  }
}

void FpEnvTest::SetUp() {
  mMxcsr = readMxcsr();
  mCw = readX87Control();
}

void FpEnvTest::TearDown() {
  writeMxcsr(mMxcsr);
  writeX87Control(mCw);
  // MXCSR gets its old flags back with the saved word, but the x87 flags are cleared whatever they
  // were at SetUp.
  clearX87Flags();
}

}  // namespace nrxtest
