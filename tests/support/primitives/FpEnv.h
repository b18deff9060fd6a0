#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_FPENV_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_FPENV_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace nrxtest {

// Read and written with the test's own instructions, independent of the
// library's helpers.
uint32_t readMxcsr();
void writeMxcsr(uint32_t v);
uint16_t readX87Control();
void writeX87Control(uint16_t cw);
uint16_t readX87Status();
void clearX87Flags();

constexpr uint32_t kMxcsrFlags = 0x3F;
constexpr uint32_t kMxcsrControl = 0xFFC0;  // DAZ, masks, rounding, FTZ
constexpr uint16_t kX87Flags = 0x3F;

// What a call may do to the sticky exception flags.
enum class StickyFlags {
  kUnchanged,      // exactly as before the call
  kMaySet,         // not checked
  kMustStayClear,  // none raised (start from cleared flags)
};

// Records MXCSR and the x87 control and status words when made; check()
// reports any change of the control bits (rounding, FTZ, DAZ, exception
// masks; x87 precision, rounding, masks) and of the flags as chosen.
class FpEnvGuard {
 public:
  FpEnvGuard();
  ::testing::AssertionResult check(StickyFlags flags) const;

  uint32_t mxcsrBefore() const { return mMxcsr; }
  uint16_t x87ControlBefore() const { return mCw; }

 private:
  uint32_t mMxcsr;
  uint16_t mCw;
  uint16_t mSw;
};

// Runs fn under each SSE rounding mode with FTZ and DAZ each off and on,
// flags cleared and all exceptions masked, passing the MXCSR it set; puts
// the caller's MXCSR back afterwards.
void forEachSseMode(const std::function<void(uint32_t mxcsr)>& fn);

// A fixture that restores MXCSR and the x87 control word after each test.
class FpEnvTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  uint32_t mMxcsr = 0;
  uint16_t mCw = 0;
};

}  // namespace nrxtest

#endif
