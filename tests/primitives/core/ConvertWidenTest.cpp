// Integer to floating-point conversions: exhaustive for the 8- and 16-bit
// sources, the extremes of 32-bit sources, and 32s to 32f under every
// rounding control.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace {

using nrxtest::GuardedBuffer;

class ConvertWiden : public nrxtest::FpEnvTest {};

// Every value of S, in order, converted in one call against static_cast.
template <typename S, typename D>
void expectAllValues(nrxStatus (*fn)(const S*, D*, int)) {
  std::vector<S> src;
  for (int64_t v = INT64_C(0) + std::numeric_limits<S>::min(); v <= std::numeric_limits<S>::max(); ++v) {
    src.push_back(static_cast<S>(v));
  }
  std::vector<D> expected(src.size());
  for (size_t i = 0; i < src.size(); ++i) expected[i] = static_cast<D>(src[i]);
  std::vector<D> dst(src.size());
  ASSERT_EQ(fn(src.data(), dst.data(), static_cast<int>(src.size())), nrxStatusOk);
  EXPECT_TRUE(nrxtest::bitEqual(dst.data(), expected.data(), dst.size()));
}

TEST_F(ConvertWiden, EverySmallIntegerConvertsExactly) {
  expectAllValues(nrxsConvert_8s32f);
  expectAllValues(nrxsConvert_8u32f);
  expectAllValues(nrxsConvert_16s32f);
  expectAllValues(nrxsConvert_16u32f);
}

TEST_F(ConvertWiden, ThirtyTwoBitToDoubleIsExactAtTheExtremes) {
  const int32_t src[] = {INT32_MIN, INT32_MAX, INT32_MIN + 1, -1, 0, 1, 16777217, -16777217};
  double dst[8];
  ASSERT_EQ(nrxsConvert_32s64f(src, dst, 8), nrxStatusOk);
  EXPECT_EQ(dst[0], -2147483648.0);
  EXPECT_EQ(dst[1], 2147483647.0);
  EXPECT_EQ(dst[2], -2147483647.0);
  EXPECT_EQ(dst[6], 16777217.0);
  EXPECT_EQ(dst[7], -16777217.0);
}

TEST_F(ConvertWiden, ThirtyTwoBitToFloatRoundsToNearestByDefault) {
  const int32_t src[] = {16777217, 16777219, -16777217, INT32_MAX, INT32_MIN};
  float dst[5];
  ASSERT_EQ(nrxsConvert_32s32f(src, dst, 5), nrxStatusOk);
  EXPECT_EQ(dst[0], 16777216.0f);
  EXPECT_EQ(dst[1], 16777220.0f);
  EXPECT_EQ(dst[2], -16777216.0f);
  EXPECT_EQ(dst[3], 2147483648.0f);
  EXPECT_EQ(dst[4], -2147483648.0f);
}

// Oracle: the exact double of each value narrowed to float under the same
// rounding control, through a volatile so that the two steps stay apart.
TEST_F(ConvertWiden, ThirtyTwoBitToFloatFollowsTheCallersRoundingControl) {
  std::vector<int32_t> src = {16777217, 16777219, -16777217, -16777219, 33554435, INT32_MAX, INT32_MIN, 1, 0, -3};
  std::mt19937 rng(5);
  for (int i = 0; i < 40; ++i) src.push_back(static_cast<int32_t>(rng()));
  const int n = static_cast<int>(src.size());
  for (uint32_t rc : {0x0000u, 0x2000u, 0x4000u, 0x6000u}) {
    SCOPED_TRACE(::testing::Message() << "rounding 0x" << std::hex << rc);
    std::vector<float> expected(src.size());
    std::vector<float> dst(src.size());
    nrxtest::writeMxcsr(0x1F80 | rc);
    for (size_t i = 0; i < src.size(); ++i) {
      volatile double exact = src[i];
      expected[i] = static_cast<float>(exact);
    }
    const nrxStatus st = nrxsConvert_32s32f(src.data(), dst.data(), n);
    nrxtest::writeMxcsr(0x1F80);
    ASSERT_EQ(st, nrxStatusOk);
    EXPECT_TRUE(nrxtest::bitEqual(dst.data(), expected.data(), dst.size()));
  }
}

// Element-aligned byte offsets within 16 bytes, and one odd offset, since
// no vector needs to be aligned even to its element size.
std::vector<size_t> placements(size_t elementSize) {
  std::vector<size_t> o;
  for (size_t k = 0; k < 16; k += elementSize) o.push_back(k);
  if (elementSize > 1) o.push_back(3);
  return o;
}

// Heads, blocks and tails at every length up to 40 and every placement of
// source and destination.
template <typename S, typename D>
void expectEveryPlacement(nrxStatus (*fn)(const S*, D*, int)) {
  std::mt19937 rng(11);
  for (size_t so : placements(sizeof(S))) {
    for (size_t dof : placements(sizeof(D))) {
      for (int len = 1; len <= 40; ++len) {
        GuardedBuffer<S> src(static_cast<size_t>(len), so);
        GuardedBuffer<D> dst(static_cast<size_t>(len), dof);
        src.fillRandom(rng());
        dst.fillSentinel();
        std::vector<D> expected(static_cast<size_t>(len));
        for (int i = 0; i < len; ++i) {
          S v;
          std::memcpy(&v, src.ptr() + i, sizeof v);
          expected[static_cast<size_t>(i)] = static_cast<D>(v);
        }
        ASSERT_EQ(fn(src.ptr(), dst.ptr(), len), nrxStatusOk);
        ASSERT_TRUE(nrxtest::bitEqual(dst.ptr(), expected.data(), expected.size()))
            << "len " << len << " offsets " << so << ", " << dof;
        ASSERT_TRUE(dst.guardsIntact());
      }
    }
  }
}

TEST_F(ConvertWiden, EveryLengthAndPlacementMatchesTheScalarConversion) {
  expectEveryPlacement(nrxsConvert_8s32f);
  expectEveryPlacement(nrxsConvert_8u32f);
  expectEveryPlacement(nrxsConvert_16s32f);
  expectEveryPlacement(nrxsConvert_16u32f);
  expectEveryPlacement(nrxsConvert_32s64f);
  expectEveryPlacement(nrxsConvert_32s32f);
}

}  // namespace
