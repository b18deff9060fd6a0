// The power 4/3 and the scale-factor gains, every entry proven correctly
// rounded in exact integers through the public functions, and the band
// scaling against a scalar loop.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "tests/support/audio/QuantOracle.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/GuardedBuffer.h"
#include "tests/support/primitives/VmathReference.h"

namespace nrxtest {
namespace quant {
namespace {

// ---- Power 4/3 -------------------------------------------------------------

// Every input once: magnitudes up to 8191 give the correctly rounded power
// with the sign of x; larger ones (up to 32768) the value of 8191.
TEST(Pow43, EveryInputIsTheNearestFloatOrTheLargestQuantisedValue) {
  const std::vector<int16_t> x = everyInt16();
  std::vector<float> y(x.size());
  ASSERT_EQ(nrxsPow43_16s32f(x.data(), y.data(), static_cast<int>(x.size())), nrxStatusOk);
  // The inputs ascend from -32768, so value v sits at index 32768 + v. This entry is proven
  // against the exact rule first, because the larger magnitudes are then compared with it.
  const uint32_t top = floatBits(y[32768 + 8191]);
  EXPECT_TRUE(isNearestPow43(8191, top));
  for (size_t i = 0; i < x.size(); ++i) {
    const int32_t v = x[i];
    // The negation is done in 32 bits, where -(-32768) = 32768 fits; in 16 bits it would not.
    const uint32_t mag = static_cast<uint32_t>(v < 0 ? -v : v);
    const uint32_t b = floatBits(y[i]);
    // Zero counts as positive, so an output of -0.0 would fail the sign check.
    const uint32_t sign = v < 0 ? 0x80000000u : 0u;
    ASSERT_EQ(b & 0x80000000u, sign) << "x = " << v;
    if (mag <= 8191) {
      ASSERT_TRUE(isNearestPow43(mag, b & 0x7FFFFFFFu)) << "x = " << v;
    } else {
      // Example: 9000 must give the bits of 165113.5 and -9000 the same bits with the sign set.
      ASSERT_EQ(b, top | sign) << "x = " << v;
    }
  }
  EXPECT_EQ(floatBits(y[32768]), 0u);                // 0 gives +0.0
  EXPECT_EQ(y[32768 - 1], -1.0f);                 // -1
  EXPECT_EQ(y[32768 + 2], 2.5198421f);            // 2
  EXPECT_EQ(y[32768 + 8191], 165113.5f);          // 8191
  EXPECT_EQ(y[32768 + 8192], 165113.5f);          // mended: clamped
  EXPECT_EQ(y[0], -165113.5f);                    // -32768
}

// Lengths 1 to 40 at every 2-byte source and 4-byte destination offset,
// with groups of eight zeros among others and large values beside small
// ones in one group.
TEST(Pow43, LengthsOffsetsAndZeroGroups) {
  std::mt19937 rng(21);
  std::vector<int16_t> values(40);
  for (size_t i = 0; i < values.size(); ++i) {
    // Indices 8 to 15 and 24 to 31 are zero, the other three groups hold random values. A shortcut
    // for zero groups is thus entered and left again within one call.
    const bool zeroGroup = (i / 8) % 2 == 1;
    values[i] = zeroGroup ? 0 : static_cast<int16_t>(std::uniform_int_distribution<int>(-300, 300)(rng));
  }
  values[2] = -32768;
  values[5] = 9000;
  values[33] = 8191;
  std::vector<float> whole(values.size());
  // The expected values come from calls of length 1, where no group of eight can form. The longer
  // calls must then agree with them whatever grouping they use.
  for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(nrxsPow43_16s32f(&values[i], &whole[i], 1), nrxStatusOk);
  for (size_t so = 0; so < 16; so += 2) {
    for (size_t dOff : {0, 4, 8, 12}) {
      for (int len = 1; len <= 40; ++len) {
        SCOPED_TRACE(::testing::Message() << "src +" << so << " dst +" << dOff << " len " << len);
        GuardedBuffer<int16_t> src(static_cast<size_t>(len), so);
        GuardedBuffer<float> dst(static_cast<size_t>(len), dOff);
        std::memcpy(src.ptr(), values.data(), static_cast<size_t>(len) * sizeof(int16_t));
        // Unlike the 3/4 estimates, this function reports plain success at misaligned addresses
        // too.
        ASSERT_EQ(nrxsPow43_16s32f(src.ptr(), dst.ptr(), len), nrxStatusOk);
        ASSERT_TRUE(bitEqual(dst.ptr(), whole.data(), static_cast<size_t>(len)));
        ASSERT_TRUE(dst.guardsIntact());
      }
    }
  }
}

TEST(Pow43, Statuses) {
  GuardedBuffer<int16_t> src(4);
  GuardedBuffer<float> dst(4);
  // Length 0 is a valid call that writes nothing, whereas a negative length is an error.
  EXPECT_EQ(nrxsPow43_16s32f(src.ptr(), dst.ptr(), 0), nrxStatusOk);
  EXPECT_TRUE(dst.untouched());
  EXPECT_EQ(nrxsPow43_16s32f(src.ptr(), dst.ptr(), -1), nrxStatusBadLength);
  EXPECT_EQ(nrxsPow43_16s32f(src.ptr(), dst.ptr(), INT_MIN), nrxStatusBadLength);
  // The null check comes before the length check: with length -1 the answer is still
  // nrxStatusNullPointer, and a length of 0 does not excuse a null pointer.
  for (int len : {-1, 0, 4}) {
    EXPECT_EQ(nrxsPow43_16s32f(nullptr, dst.ptr(), len), nrxStatusNullPointer);
    EXPECT_EQ(nrxsPow43_16s32f(src.ptr(), nullptr, len), nrxStatusNullPointer);
  }
  EXPECT_TRUE(dst.untouched());
}

// ---- Scale-factor gains ------------------------------------------------------

int64_t saturatedBase(int offset) {
  // The sum is formed in 64 bits because INT_MAX + 512 does not fit in an int. Example: offset
  // 32255 gives exactly 32767, and 32256 is the first to be cut back to it; at the other end,
  // -33280 gives exactly -32768 and -33281 is cut.
  const int64_t v = int64_t{offset} + 512;
  return v < -32768 ? -32768 : (v > 32767 ? 32767 : v);
}

// This fixture serves the test that switches floating-point modes; the fixed-value tests below use
// a plain suite with another name.
class CalcSF : public FpEnvTest {};

// Every x for offsets inside and at the edges of the saturation: the
// correctly rounded 2^((idx - 512)/4) of the wrapped index, under every
// rounding mode and with FTZ and DAZ on and off (the subnormal gains stay).
TEST_F(CalcSF, EveryInputGivesTheNearestGainOfTheWrappedIndex) {
  const std::vector<int16_t> x = everyInt16();
  std::vector<float> y(x.size());
  const int offsets[] = {0, 100, -512, 511, 32255, 32256, -33280, -33281, 40000, INT_MIN, INT_MAX};
  std::vector<float> reference;
  for (int offset : offsets) {
    SCOPED_TRACE(::testing::Message() << "offset " << offset);
    ASSERT_EQ(nrxsCalcSF_16s32f(x.data(), offset, y.data(), 65536), nrxStatusOk);
    const int64_t base = saturatedBase(offset);
    for (size_t i = 0; i < x.size(); ++i) {
      // The remainder in C++ keeps the sign of the dividend, so 1024 is added and the remainder
      // taken again. Example: x = 100 with offset 100 has base 612, -512 becomes index 512, and
      // the gain is 2^0 = 1.
      const int64_t idx = ((int64_t{x[i]} - base) % 1024 + 1024) % 1024;
      ASSERT_TRUE(isNearestQuarterPower(static_cast<int32_t>(idx - 512), floatBits(y[i]))) << "x = " << x[i];
    }
    // Offset 0 supplies the bits that the runs under the other modes must repeat, so the costly
    // exact proof need not be made again for each mode.
    if (offset == 0) reference = y;
  }
  forEachSseMode([&](uint32_t) {
    ASSERT_EQ(nrxsCalcSF_16s32f(x.data(), 0, y.data(), 65536), nrxStatusOk);
    EXPECT_TRUE(bitEqual(y.data(), reference.data(), y.size()));
  });
}

TEST(CalcSFValues, OffsetHundredAsTheEncoderUsesIt) {
  // With offset 100 the exponent is (x - 100) / 4 as long as x - 100 stays within -512 to 511. The
  // value 612 is one step beyond and wraps to the bottom, 611 is the largest gain, and -412 is the
  // lowest without wrapping.
  const int16_t x[] = {100, 104, 96, 612, 101, -412, 611};
  float y[7];
  ASSERT_EQ(nrxsCalcSF_16s32f(x, 100, y, 7), nrxStatusOk);
  EXPECT_EQ(y[0], 1.0f);
  EXPECT_EQ(y[1], 2.0f);
  EXPECT_EQ(y[2], 0.5f);
  EXPECT_EQ(floatBits(y[3]), 0x00200000u);  // 2^-128: 512 wraps to index 0
  EXPECT_EQ(y[4], static_cast<float>(std::pow(2.0, 0.25)));
  EXPECT_EQ(y[5], std::ldexp(1.0f, -128));  // -512
  EXPECT_EQ(y[6], static_cast<float>(std::pow(2.0, 511 / 4.0)));
}

TEST(CalcSFValues, LengthsAndStatuses) {
  std::vector<int16_t> values(40);
  // The index is unsigned, so the first values wrap below zero and the narrowing brings them back:
  // the series runs from -700 to 743 in steps of 37.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<int16_t>(37 * i - 700);
  std::vector<float> whole(values.size());
  for (size_t i = 0; i < values.size(); ++i) ASSERT_EQ(nrxsCalcSF_16s32f(&values[i], 7, &whole[i], 1), nrxStatusOk);
  for (size_t so : {0, 2, 6, 14}) {
    for (int len = 1; len <= 40; ++len) {
      GuardedBuffer<int16_t> src(static_cast<size_t>(len), so);
      // The destination offsets are 0, 4, 12 and 12, which keeps the floats on 4-byte boundaries
      // while the source moves by 2-byte steps.
      GuardedBuffer<float> dst(static_cast<size_t>(len), (so * 2) % 16);
      std::memcpy(src.ptr(), values.data(), static_cast<size_t>(len) * sizeof(int16_t));
      ASSERT_EQ(nrxsCalcSF_16s32f(src.ptr(), 7, dst.ptr(), len), nrxStatusOk);
      ASSERT_TRUE(bitEqual(dst.ptr(), whole.data(), static_cast<size_t>(len))) << "len " << len;
      ASSERT_TRUE(dst.guardsIntact());
    }
  }
  GuardedBuffer<int16_t> src(4);
  GuardedBuffer<float> dst(4);
  StatusTableOptions options;
  options.untouched = [&] { return dst.untouched(); };
  // The lambda fixes the offset at 100, which leaves the source, destination and length arguments
  // that the table varies.
  expectStatusTable([](const int16_t* s, float* d, int len) { return nrxsCalcSF_16s32f(s, 100, d, len); }, options,
                    static_cast<const int16_t*>(src.ptr()), dst.ptr(), kLen);
}

// ---- Band scaling ------------------------------------------------------------

TEST(ScaleBands, EmptyBandChangesNothing) {
  float v[12];
  for (int i = 0; i < 12; ++i) v[i] = static_cast<float>(i + 1);
  const float gains[3] = {2.0f, 100.0f, 0.5f};
  // Band b runs from offsets[b] up to but not including offsets[b + 1]. Here that is 0 to 3 with
  // gain 2, nothing with gain 100, and 4 to 9 with gain 0.5; elements 10 and 11 lie outside.
  const int offsets[4] = {0, 4, 4, 10};
  ASSERT_EQ(nrxsScale_32f_I(v, gains, offsets, 3), nrxStatusOk);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(v[i], 2.0f * static_cast<float>(i + 1));
  for (int i = 4; i < 10; ++i) EXPECT_EQ(v[i], 0.5f * static_cast<float>(i + 1));
  EXPECT_EQ(v[10], 11.0f);
  EXPECT_EQ(v[11], 12.0f);
}

// Random band tables with empty and reversed bands and lengths 1 to 40, at
// every 4-byte offset: one single-precision product per element, in band
// order, nothing outside the bands touched.
TEST(ScaleBands, RandomBandTablesEqualAScalarLoop) {
  std::mt19937 rng(33);
  for (size_t offset : {0, 4, 8, 12}) {
    for (int trial = 0; trial < 200; ++trial) {
      // The first boundary may lie above 0, so some trials have elements in front of the first
      // band that must keep their values.
      std::vector<int> bands{std::uniform_int_distribution<int>(0, 5)(rng)};
      const int numBands = std::uniform_int_distribution<int>(1, 8)(rng);
      std::vector<float> gains;
      for (int b = 0; b < numBands; ++b) {
        const int kind = std::uniform_int_distribution<int>(0, 5)(rng);
        int next = bands.back() + std::uniform_int_distribution<int>(1, 40)(rng);
        if (kind == 0) next = bands.back();                                   // empty
        // A reversed band scales nothing, but the next one starts from the lower boundary. With
        // boundaries 0, 10, 8, 20, elements 8 and 9 are scaled by the first gain and again by the
        // third.
        if (kind == 1) next = bands.back() - std::uniform_int_distribution<int>(1, 3)(rng);  // reversed
        // A step back from a small boundary could go below zero and would index in front of the
        // data.
        if (next < 0) next = 0;
        bands.push_back(next);
        gains.push_back(std::uniform_real_distribution<float>(-4.0f, 4.0f)(rng));
      }
      int extent = 0;
      // The largest boundary need not be the last one, because reversed bands can step back, so
      // the size comes from the maximum. Three further elements are added behind it to show that
      // nothing past the bands changes.
      for (int o : bands) extent = o > extent ? o : extent;
      GuardedBuffer<float> data(static_cast<size_t>(extent) + 3, offset);
      float* p = data.ptr();
      for (size_t i = 0; i < data.count(); ++i) {
        float f = static_cast<float>(i) * 0.37f - 5.0f;
        std::memcpy(p + i, &f, sizeof f);
      }
      std::vector<float> want(data.count());
      // The copy is taken before the call because the function works in place.
      std::memcpy(want.data(), p, want.size() * sizeof(float));
      for (int b = 0; b < numBands; ++b) {
        for (int i = bands[static_cast<size_t>(b)]; i < bands[static_cast<size_t>(b) + 1]; ++i) {
          // Elements in overlapping bands get two separate float products, each rounded.
          // Multiplying the gains first could give other bits.
          want[static_cast<size_t>(i)] *= gains[static_cast<size_t>(b)];
        }
      }
      ASSERT_EQ(nrxsScale_32f_I(p, gains.data(), bands.data(), numBands), nrxStatusOk);
      ASSERT_TRUE(bitEqual(p, want.data(), want.size())) << "offset " << offset << " trial " << trial;
      ASSERT_TRUE(data.guardsIntact());
    }
  }
}

TEST(ScaleBands, Statuses) {
  float v[4] = {1, 2, 3, 4};
  const float g[1] = {2.0f};
  const int o[2] = {0, 4};
  EXPECT_EQ(nrxsScale_32f_I(v, nullptr, o, 1), nrxStatusNullPointer);
  EXPECT_EQ(nrxsScale_32f_I(nullptr, g, o, 1), nrxStatusNullPointer);
  EXPECT_EQ(nrxsScale_32f_I(v, g, nullptr, 1), nrxStatusNullPointer);
  // With a null pointer and a zero count together, the pointer decides the status.
  EXPECT_EQ(nrxsScale_32f_I(v, g, nullptr, 0), nrxStatusNullPointer);
  // A band count of zero is an error here, unlike the length 0 that the power 4/3 accepts.
  EXPECT_EQ(nrxsScale_32f_I(v, g, o, 0), nrxStatusBadLength);
  EXPECT_EQ(nrxsScale_32f_I(v, g, o, INT_MIN), nrxStatusBadLength);
  // None of the rejected calls may have scaled the data; the first and last element stand for it.
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[3], 4.0f);
}

}  // namespace
}  // namespace quant
}  // namespace nrxtest
