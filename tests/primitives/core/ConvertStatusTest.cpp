// Argument checks of the sixteen conversions: pointers, then the length,
// then (half precision only) the rounding mode; an error writes nothing and
// leaves MXCSR alone.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cstdint>

#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace {

using nrxtest::GuardedBuffer;

// Every control field away from its default and two flags raised, so any
// write to MXCSR shows.
constexpr uint32_t kOddMxcsr = 0x1F80 | 0x4000 | 0x8000 | 0x0040 | 0x0021;

class ConvertStatus : public nrxtest::FpEnvTest {};

// Runs the status table for fn(src, dst, len, extra...) with the source
// filled and the destination holding its sentinel; after each refused call
// both are unchanged and MXCSR is exactly kOddMxcsr.
template <typename S, typename D, typename Fn, typename... Extra>
void expectRefusals(Fn fn, Extra... extra) {
  GuardedBuffer<S> src(8);
  GuardedBuffer<D> dst(8, 4);
  src.fillRandom(7);
  const std::vector<uint8_t> srcBytes = src.snapshot();
  dst.fillSentinel();
  nrxtest::StatusTableOptions options;
  options.untouched = [&]() -> ::testing::AssertionResult {
    const uint32_t mxcsr = nrxtest::readMxcsr();
    nrxtest::writeMxcsr(kOddMxcsr);
    if (mxcsr != kOddMxcsr) return ::testing::AssertionFailure() << "MXCSR changed to " << mxcsr;
    if (::testing::AssertionResult r = dst.untouched(); !r) return r;
    return src.unchangedSince(srcBytes);
  };
  nrxtest::writeMxcsr(kOddMxcsr);
  nrxtest::expectStatusTable(fn, options, src.ptr(), dst.ptr(), nrxtest::kLen, extra...);
}

TEST_F(ConvertStatus, WideningRefuseNullPointersThenBadLengths) {
  expectRefusals<int8_t, float>(nrxsConvert_8s32f);
  expectRefusals<uint8_t, float>(nrxsConvert_8u32f);
  expectRefusals<int16_t, float>(nrxsConvert_16s32f);
  expectRefusals<uint16_t, float>(nrxsConvert_16u32f);
  expectRefusals<int32_t, double>(nrxsConvert_32s64f);
  expectRefusals<int32_t, float>(nrxsConvert_32s32f);
}

// No rounding mode and no scale factor is ever refused, so every one of
// them leaves the pointer and length checks as the only errors.
TEST_F(ConvertStatus, NarrowingRefuseNullPointersThenBadLengthsWhateverModeAndScale) {
  for (int mode : {0, 1, 2, 3, -1}) {
    for (int sf : {0, INT_MIN, INT_MAX}) {
      SCOPED_TRACE(::testing::Message() << "mode " << mode << " scale factor " << sf);
      expectRefusals<float, int8_t>(nrxsConvert_32f8s_Sfs, mode, sf);
      expectRefusals<float, uint8_t>(nrxsConvert_32f8u_Sfs, mode, sf);
      expectRefusals<float, int16_t>(nrxsConvert_32f16s_Sfs, mode, sf);
      expectRefusals<float, uint16_t>(nrxsConvert_32f16u_Sfs, mode, sf);
      expectRefusals<double, int32_t>(nrxsConvert_64f32s_Sfs, mode, sf);
      expectRefusals<float, int32_t>(nrxsConvert_32f32s_Sfs, mode, sf);
    }
  }
}

TEST_F(ConvertStatus, NarrowingAcceptEveryModeAndScaleFactor) {
  float src[3] = {1.5f, -2.5f, 1e30f};
  int16_t dst[3];
  for (int mode : {0, 1, 2, 3, -1, INT_MIN, INT_MAX}) {
    for (int sf : {0, INT_MIN, INT_MAX}) {
      EXPECT_EQ(nrxsConvert_32f16s_Sfs(src, dst, 3, mode, sf), nrxStatusOk) << mode << " " << sf;
    }
  }
}

// Mode 2 is refused only by the half-precision functions that take a mode,
// and only after the pointer and length checks (the table runs with mode 2).
TEST_F(ConvertStatus, HalfPrecisionRefuseNullPointersThenBadLengthsThenModeTwo) {
  for (int mode : {0, 1, 2}) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode);
    expectRefusals<uint16_t, int16_t>(nrxsConvert_16f16s_Sfs, mode, 0);
    expectRefusals<int16_t, uint16_t>(nrxsConvert_16s16f, mode);
    expectRefusals<float, uint16_t>(nrxsConvert_32f16f, mode);
  }
  expectRefusals<uint16_t, float>(nrxsConvert_16f32f);

  GuardedBuffer<uint16_t> halves(5);
  GuardedBuffer<int16_t> shorts(5);
  GuardedBuffer<float> floats(5);
  GuardedBuffer<uint16_t> out16(5, 2);
  GuardedBuffer<int16_t> out16s(5, 2);
  halves.fillRandom(1);
  shorts.fillRandom(2);
  floats.fillRandom(3);
  out16.fillSentinel();
  out16s.fillSentinel();
  nrxtest::writeMxcsr(kOddMxcsr);
  EXPECT_EQ(nrxsConvert_16f16s_Sfs(halves.ptr(), out16s.ptr(), 5, nrxRoundHalfAway, 0), nrxStatusBadRoundMode);
  EXPECT_EQ(nrxsConvert_16s16f(shorts.ptr(), out16.ptr(), 5, nrxRoundHalfAway), nrxStatusBadRoundMode);
  EXPECT_EQ(nrxsConvert_32f16f(floats.ptr(), out16.ptr(), 5, nrxRoundHalfAway), nrxStatusBadRoundMode);
  EXPECT_EQ(nrxtest::readMxcsr(), kOddMxcsr);
  EXPECT_TRUE(out16.untouched());
  EXPECT_TRUE(out16s.untouched());

  // Every other mode is accepted.
  for (int mode : {0, 1, 3, -1, INT_MIN, INT_MAX}) {
    EXPECT_EQ(nrxsConvert_16f16s_Sfs(halves.ptr(), out16s.ptr(), 5, mode, 0), nrxStatusOk) << mode;
    EXPECT_EQ(nrxsConvert_16s16f(shorts.ptr(), out16.ptr(), 5, mode), nrxStatusOk) << mode;
    EXPECT_EQ(nrxsConvert_32f16f(floats.ptr(), out16.ptr(), 5, mode), nrxStatusOk) << mode;
  }
}

}  // namespace
