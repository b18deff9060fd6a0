// Half-precision conversions against this processor's F16C instructions,
// an exact double reference and an integer model of the library's
// round-to-nearest route from single precision (scale by 2^-112 onto the
// single-precision grid, then round the 13 low bits to nearest even).
#include <gtest/gtest.h>

#include <nrx.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/GuardedBuffer.h"
#include "tests/support/primitives/HalfOracle.h"

namespace {

using nrxtest::GuardedBuffer;

// GTEST_SKIP returns from the function it expands in, so the macro belongs directly in a test
// body; inside a helper the test would go on. The do/while makes it a single statement that takes
// a semicolon.
#define REQUIRE_F16C()                                                    \
  do {                                                                    \
    if (!nrxtest::hasF16c()) GTEST_SKIP() << "no F16C on this processor"; \
  } while (0)

// Copies bits, not a value, so inputs such as NaNs with a chosen payload can be built from their
// pattern.
float floatOf(uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

uint32_t bitsOf(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

std::vector<uint16_t> everyHalf() {
  std::vector<uint16_t> v(65536);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint16_t>(i);
  return v;
}

// h * 2^-scaleFactor by ldexp, nearbyint (mode 1) or trunc, saturated.
int16_t referenceHalfToInt16(uint16_t h, int mode, int32_t sf) {
  const double v = nrxtest::halfValue(h);
  // NaN and the infinities leave before the scaling, since the scale factor does not affect them:
  // 0xFC00 gives -32768 even at scale factor 100.
  if (std::isnan(v)) return 0;
  if (std::isinf(v)) return v > 0 ? INT16_MAX : INT16_MIN;
  // The factor is negated in 64 bits because -INT_MIN does not fit in 32. The clamp to 4000 then
  // fits an int and changes no result: a nonzero finite half lies between 2^-24 and 2^16 in
  // magnitude, so either limit already drives it to infinity or zero.
  const double y = std::ldexp(v, static_cast<int>(std::clamp<int64_t>(-static_cast<int64_t>(sf), -4000, 4000)));
  // nearbyint follows the current rounding mode, so the reference needs the default, ties to even.
  // Example: 0x7BFF is 65504; at scale factor 16 it becomes about 0.9995, which rounds to 1 and
  // truncates to 0.
  const double r = mode == 1 ? std::nearbyint(y) : std::trunc(y);
  // Clamped as a double first, since casting an out-of-range double to an integer is undefined.
  return static_cast<int16_t>(std::clamp(r, -32768.0, 32767.0));
}

// Truncation keeps a NaN's top ten mantissa bits and sets the quiet bit.
uint16_t truncatedNan(uint32_t b) { return static_cast<uint16_t>(((b >> 16) & 0x8000) | 0x7E00 | ((b >> 13) & 0x3FF)); }

bool isNanBits(uint32_t b) { return (b & 0x7FFFFFFF) > 0x7F800000; }

std::string hex(uint32_t v) {
  char s[16];
  std::snprintf(s, sizeof s, "0x%X", v);
  return s;
}

// Where the single-to-half conversion rounding to nearest may differ from
// F16C: only NaNs, and values whose half is a denormal that the first
// rounding moves onto a tie, so that the second one lands one step from
// the correctly rounded half, as the model says.
::testing::AssertionResult nearestAgrees(uint32_t b, uint16_t ours, uint16_t f16c) {
  // The model comparison comes first and has no tolerance, so the one-step allowance below can
  // excuse a difference from F16C but not one from the model.
  const uint16_t model = nrxtest::modelFloatToHalfNearest(b);
  if (ours != model) {
    return ::testing::AssertionFailure() << hex(b) << " gives " << hex(ours) << ", the model " << hex(model);
  }
  if (isNanBits(b)) {
    // In this mode a NaN loses its payload and becomes 0x7FFF plus the sign. It is settled before
    // the F16C comparison, since F16C keeps the top payload bits: 0x7FC00000 gives 0x7E00 there.
    if (ours == (((b >> 16) & 0x8000) | 0x7FFF)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "NaN " << hex(b) << " gives " << hex(ours);
  }
  if (ours == f16c) return ::testing::AssertionSuccess();
  const bool halfDenormal = (b & 0x7FFFFFFF) < 0x38800000;  // below 2^-14
  // The step is taken between magnitudes, so the test reads the same for both signs. Example:
  // 0x33000001 gives 0x0000 here and 0x0001 from F16C, a step of -1.
  const int step = static_cast<int>(ours & 0x7FFF) - static_cast<int>(f16c & 0x7FFF);
  if (halfDenormal && (ours & 0x8000) == (f16c & 0x8000) && (step == 1 || step == -1)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << hex(b) << " gives " << hex(ours) << ", F16C " << hex(f16c);
}

// Every exponent of both signs with random mantissas, plus, for every
// number of dropped bits, the exact ties and their neighbours: the
// boundaries of both roundings in the normal and the denormal halves.
std::vector<uint32_t> sampledFloats() {
  std::vector<uint32_t> v;
  std::mt19937 rng(23);
  for (uint32_t sign : {0u, 0x80000000u}) {
    for (uint32_t e = 0; e < 256; ++e) {
      const uint32_t base = sign | (e << 23);
      for (uint32_t m : {0u, 1u, 2u, 0x7FFFFFu, 0x7FFFFEu, 0x400000u, 0x3FFFFFu}) v.push_back(base | m);
      for (int k = 0; k < 48; ++k) v.push_back(base | (rng() & 0x7FFFFF));
      // d is the number of mantissa bits a conversion drops: 13 for normal halves, 14 for values
      // from 2^-15, up to 23 for values from 2^-24. The tie is half the last kept unit; for d = 13
      // it is 0x1000, tried together with 0x0FFF and 0x1001.
      for (uint32_t d = 1; d <= 23; ++d) {
        const uint32_t tie = 1u << (d - 1);
        for (int k = 0; k < 2; ++k) {
          const uint32_t upper = (rng() & 0x7FFFFF) & ~((1u << d) - 1);
          for (uint32_t low : {tie - 1, tie, tie + 1}) v.push_back(base | ((upper | low) & 0x7FFFFF));
          // With the last kept bit odd, a tie must round up to reach even. The mask keeps 1 << d
          // out of the exponent when d is 23.
          v.push_back(base | ((upper | (1u << d) | tie) & 0x7FFFFF));  // a tie above an odd last bit
        }
      }
    }
  }
  return v;
}

std::vector<uint16_t> convertFloats(const std::vector<uint32_t>& bits, int mode) {
  std::vector<float> src(bits.size());
  for (size_t i = 0; i < bits.size(); ++i) src[i] = floatOf(bits[i]);
  std::vector<uint16_t> out(bits.size());
  // EXPECT rather than ASSERT, because the fatal form needs a function returning void. A bad
  // status is reported, but the vector is still returned.
  EXPECT_EQ(nrxsConvert_32f16f(src.data(), out.data(), static_cast<int>(src.size()), mode), nrxStatusOk);
  return out;
}

class HalfConvert : public nrxtest::FpEnvTest {};

TEST_F(HalfConvert, HalfToFloatMatchesF16cForEveryHalf) {
  REQUIRE_F16C();
  const std::vector<uint16_t> h = everyHalf();
  std::vector<float> out(h.size());
  ASSERT_EQ(nrxsConvert_16f32f(h.data(), out.data(), 65536), nrxStatusOk);
  for (size_t i = 0; i < h.size(); ++i) {
    // Compared as bits: as floats, NaNs would never be equal and -0 would pass for 0.
    ASSERT_EQ(bitsOf(out[i]), nrxtest::f16cHalfToFloat(h[i])) << std::hex << "half 0x" << h[i];
  }
  // A signaling NaN comes out quiet with its payload shifted up 13 bits: 0x7F800000 | 0x400000 |
  // 0x2000.
  EXPECT_EQ(bitsOf(out[0x7C01]), 0x7FC02000u);
}

TEST_F(HalfConvert, Int16ToHalfMatchesF16cForEveryValueInBothModes) {
  REQUIRE_F16C();
  std::vector<int16_t> v(65536);
  std::vector<uint32_t> asFloat(65536);
  for (int i = 0; i < 65536; ++i) {
    v[static_cast<size_t>(i)] = static_cast<int16_t>(i - 32768);
    // A float holds an int16 exactly, so F16C's single rounding of it is the right reference for
    // the integer conversion.
    asFloat[static_cast<size_t>(i)] = bitsOf(static_cast<float>(i - 32768));
  }
  // Mode 1 rounds to nearest; 0, 3 and -1 are all expected to truncate and to return nrxStatusOk.
  for (int mode : {1, 0, 3, -1}) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode);
    std::vector<uint16_t> expected(65536);
    nrxtest::f16cFloatToHalf(asFloat.data(), expected.data(), expected.size(), mode != 1);
    std::vector<uint16_t> out(65536);
    ASSERT_EQ(nrxsConvert_16s16f(v.data(), out.data(), 65536, mode), nrxStatusOk);
    EXPECT_TRUE(nrxtest::bitEqual(out.data(), expected.data(), out.size()));
  }
}

TEST_F(HalfConvert, FloatToHalfTruncatingMatchesF16cOnEveryExponentAndBoundary) {
  REQUIRE_F16C();
  const std::vector<uint32_t> bits = sampledFloats();
  std::vector<uint16_t> f16c(bits.size());
  nrxtest::f16cFloatToHalf(bits.data(), f16c.data(), bits.size(), true);
  for (int mode : {0, 3, -1}) {
    const std::vector<uint16_t> ours = convertFloats(bits, mode);
    for (size_t i = 0; i < bits.size(); ++i) {
      // F16C is the reference for numbers, the truncatedNan formula for NaNs.
      const uint16_t expected = isNanBits(bits[i]) ? truncatedNan(bits[i]) : f16c[i];
      ASSERT_EQ(ours[i], expected) << std::hex << "0x" << bits[i] << " mode " << std::dec << mode;
    }
  }
}

TEST_F(HalfConvert, FloatToHalfNearestMatchesF16cButForNaNsAndTheDoublyRoundedInputs) {
  REQUIRE_F16C();
  const std::vector<uint32_t> bits = sampledFloats();
  std::vector<uint16_t> f16c(bits.size());
  nrxtest::f16cFloatToHalf(bits.data(), f16c.data(), bits.size(), false);
  const std::vector<uint16_t> ours = convertFloats(bits, 1);
  for (size_t i = 0; i < bits.size(); ++i) ASSERT_TRUE(nearestAgrees(bits[i], ours[i], f16c[i]));
  // Just above half the smallest denormal rounds down, as its negative
  // does: the scaling rounds it onto the tie, which goes to even. The tie
  // itself, the value just above the double-rounding window and 0.75 times
  // the smallest denormal round as F16C does.
  const std::vector<uint32_t> probe = {0x33000001, 0xB3000001, 0x33000000, 0x33000800, 0x33400000};
  // The scaled grid has a step worth 2^-37 of the input, so 2^-25 is 0x1000 steps, half of the
  // 0x2000 that make one half denormal. 0x33000001 adds 2^-48, which the first rounding loses,
  // leaving the tie. 0x33000800 adds a whole step, 0x1001, and rounds up to 0x0001.
  const std::vector<uint16_t> got = convertFloats(probe, 1);
  EXPECT_EQ(got, (std::vector<uint16_t>{0x0000, 0x8000, 0x0000, 0x0001, 0x0001}));
}

TEST_F(HalfConvert, HalfToInt16MatchesTheDoubleReferenceForEveryHalf) {
  const std::vector<uint16_t> h = everyHalf();
  std::vector<int16_t> out(h.size());
  // The factors sit where results change: -24 turns the smallest denormal into 1, -14 turns 0x0200
  // into the tie 0.5, and 15 to 17 take 65504 to about 1.999, 0.9995 and 0.4998. INT_MIN and
  // INT_MAX check that arithmetic on the factor itself does not wrap.
  for (int32_t sf : {INT_MIN, -30, -24, -15, -14, -13, -1, 0, 1, 2, 15, 16, 17, 100, INT_MAX}) {
    for (int mode : {0, 1, 3}) {
      SCOPED_TRACE(::testing::Message() << "scale factor " << sf << " mode " << mode);
      ASSERT_EQ(nrxsConvert_16f16s_Sfs(h.data(), out.data(), 65536, mode, sf), nrxStatusOk);
      for (size_t i = 0; i < h.size(); ++i) {
        ASSERT_EQ(out[i], referenceHalfToInt16(h[i], mode, sf)) << std::hex << "half 0x" << h[i];
      }
    }
  }
}

TEST_F(HalfConvert, ListedCasesHold) {
  struct ToInt16 {
    uint16_t h;
    int mode;
    int sf;
    int16_t expected;
  };
  // Ties show the even rule: 0x3800 is 0.5 and gives 0, 0x3E00 is 1.5 and gives 2, 0x4100 is 2.5
  // and gives 2. At factor -14, 0x0201 lies one denormal step above a tie and rounds up to 1.
  const ToInt16 toInt16[] = {
      {0x3C00, 1, 0, 1},       {0x3800, 1, 0, 0},        {0x3800, 0, 0, 0},       {0x3E00, 1, 0, 2},
      {0x3E00, 0, 0, 1},       {0x4100, 1, 0, 2},        {0x7BFF, 1, 0, 32767},   {0xFBFF, 1, 0, -32768},
      {0x7BFF, 1, 1, 32752},   {0x7BFF, 1, 16, 1},       {0x7BFF, 0, 16, 0},      {0x7BFF, 1, 17, 0},
      {0x7C00, 1, 100, 32767}, {0xFC00, 0, 100, -32768}, {0x7C00, 0, -20, 32767}, {0xFC00, 1, 5, -32768},
      {0x7E00, 1, 0, 0},       {0x0001, 1, -24, 1},      {0x0200, 1, -14, 0},     {0x0201, 1, -14, 1},
      {0x3E00, 3, 0, 1},
  };
  for (const ToInt16& c : toInt16) {
    int16_t out = 99;
    ASSERT_EQ(nrxsConvert_16f16s_Sfs(&c.h, &out, 1, c.mode, c.sf), nrxStatusOk);
    EXPECT_EQ(out, c.expected) << std::hex << "0x" << c.h << std::dec << " mode " << c.mode << " sf " << c.sf;
  }

  struct FromInt16 {
    int16_t v;
    int mode;
    uint16_t expected;
  };
  // Halves are 2 apart from 2048 and 16 apart from 16384. So 2049 is a tie that goes down to 2048,
  // 2051 one that goes up to 2052 (0x6802), and 32767 rounds up to 32768 (0x7800) but truncates to
  // 32752 (0x77FF).
  const FromInt16 fromInt16[] = {
      {0, 1, 0x0000},     {1, 1, 0x3C00},      {-1, 1, 0xBC00},     {2049, 1, 0x6800},
      {2049, 0, 0x6800},  {2051, 1, 0x6802},   {2051, 0, 0x6801},   {32767, 1, 0x7800},
      {32767, 0, 0x77FF}, {-32768, 1, 0xF800}, {-32768, 0, 0xF800},
  };
  for (const FromInt16& c : fromInt16) {
    uint16_t out = 0x1234;
    ASSERT_EQ(nrxsConvert_16s16f(&c.v, &out, 1, c.mode), nrxStatusOk);
    EXPECT_EQ(out, c.expected) << c.v << " mode " << c.mode;
  }

  const uint16_t halves[] = {0x0001, 0x7BFF, 0xFC00, 0x8000, 0x7E00};
  const uint32_t floats[] = {0x33800000, bitsOf(65504.0f), 0xFF800000, 0x80000000, 0x7FC00000};
  float out[5];
  ASSERT_EQ(nrxsConvert_16f32f(halves, out, 5), nrxStatusOk);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bitsOf(out[i]), floats[i]) << i;

  struct ToHalf {
    float x;
    int mode;
    uint16_t expected;
  };
  // 65504 is the largest finite half and the next step would be 65536, so 65520 is the tie: it
  // rounds to infinity, while 65519 stays at 0x7BFF and truncation keeps 65520 there too. Among
  // the denormals, 0x1p-25f is a tie that goes to 0 and 0x1.8p-24f one that goes up to 2.
  const ToHalf toHalf[] = {
      {1.0f, 1, 0x3C00},
      {65519.0f, 1, 0x7BFF},
      {65520.0f, 1, 0x7C00},
      {65520.0f, 0, 0x7BFF},
      {INFINITY, 1, 0x7C00},
      {INFINITY, 0, 0x7C00},
      {0x1p-24f, 1, 0x0001},
      {0x1p-25f, 1, 0x0000},
      {0x1.8p-24f, 1, 0x0002},
      {-0.0f, 1, 0x8000},
      {-0.0f, 0, 0x8000},
      {floatOf(0x7FC00000), 1, 0x7FFF},
      {floatOf(0x7FC00000), 0, 0x7E00},
      {1e30f, 0, 0x7BFF},
      {-1e30f, 1, 0xFC00},
  };
  for (const ToHalf& c : toHalf) {
    uint16_t h = 0x1234;
    ASSERT_EQ(nrxsConvert_32f16f(&c.x, &h, 1, c.mode), nrxStatusOk);
    EXPECT_EQ(h, c.expected) << std::hex << "0x" << bitsOf(c.x) << std::dec << " mode " << c.mode;
  }
}

// Values that cross every special case of the four conversions, converted
// under the default MXCSR and then by a caller at each rounding control
// with DAZ and FTZ each on and off: the results are the same (save
// denormal halves under DAZ, which become zeros) and the caller's word
// comes back.
TEST_F(HalfConvert, ResultsIgnoreTheCallersMxcsrWhichComesBack) {
  std::vector<uint16_t> halves = {0x0000, 0x8000, 0x0001, 0x83FF, 0x0200, 0x0201, 0x3800, 0x3E00, 0x4100,
                                  0x7BFF, 0xFBFF, 0x7C00, 0xFC00, 0x7C01, 0xFE00, 0x3555, 0xC123, 0x0400};
  std::vector<int16_t> ints = {0, 1, -1, 2049, 2051, -2051, 32767, -32768, 4095, -4097, 12345};
  std::vector<float> floats = {1.0f,
                               0.7f,
                               -2.5f,
                               65519.0f,
                               65520.0f,
                               70000.0f,
                               INFINITY,
                               -INFINITY,
                               0x1p-24f,
                               0x1.8p-24f,
                               0x1p-25f,
                               0x1.000002p-25f,
                               1e-40f,
                               -1e-45f,
                               floatOf(0x7FC00000),
                               floatOf(0xFF800001),
                               0x1.fffffep-15f,
                               0.0f,
                               -0.0f};
  // Results of one pass over the inputs. The index selects the scale factor for toInt16 and the
  // mode for fromInt16 and toHalf.
  struct Run {
    std::vector<int16_t> toInt16[3];
    std::vector<uint16_t> fromInt16[2];
    std::vector<float> toFloat;
    std::vector<uint16_t> toHalf[2];
  };
  auto runAll = [&](uint32_t mxcsr, uint32_t* after) {
    Run r;
    const int32_t sfs[3] = {0, 5, -20};
    for (int k = 0; k < 3; ++k) r.toInt16[k].resize(halves.size());
    for (auto& v : r.fromInt16) v.resize(ints.size());
    r.toFloat.resize(halves.size());
    for (auto& v : r.toHalf) v.resize(floats.size());
    const int nh = static_cast<int>(halves.size());
    const int ni = static_cast<int>(ints.size());
    const int nf = static_cast<int>(floats.size());
    // Written once for all the calls, so a conversion that left different control bits behind
    // would be caught by the check right after it.
    nrxtest::writeMxcsr(mxcsr);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(nrxsConvert_16f16s_Sfs(halves.data(), r.toInt16[k].data(), nh, k == 2 ? 0 : 1, sfs[k]), nrxStatusOk);
      *after = nrxtest::readMxcsr();
      // The conversions may raise sticky flags, so the comparison is limited to the control bits.
      EXPECT_EQ(*after & nrxtest::kMxcsrControl, mxcsr & nrxtest::kMxcsrControl) << "16f16s " << k;
    }
    for (int m = 0; m < 2; ++m) {
      EXPECT_EQ(nrxsConvert_16s16f(ints.data(), r.fromInt16[m].data(), ni, m), nrxStatusOk);
      *after = nrxtest::readMxcsr();
      EXPECT_EQ(*after & nrxtest::kMxcsrControl, mxcsr & nrxtest::kMxcsrControl) << "16s16f " << m;
    }
    EXPECT_EQ(nrxsConvert_16f32f(halves.data(), r.toFloat.data(), nh), nrxStatusOk);
    *after = nrxtest::readMxcsr();
    EXPECT_EQ(*after & nrxtest::kMxcsrControl, mxcsr & nrxtest::kMxcsrControl) << "16f32f";
    for (int m = 0; m < 2; ++m) {
      EXPECT_EQ(nrxsConvert_32f16f(floats.data(), r.toHalf[m].data(), nf, m), nrxStatusOk);
      *after = nrxtest::readMxcsr();
      EXPECT_EQ(*after & nrxtest::kMxcsrControl, mxcsr & nrxtest::kMxcsrControl) << "32f16f " << m;
    }
    nrxtest::writeMxcsr(0x1F80);
    return r;
  };
  uint32_t after;
  const Run reference = runAll(0x1F80, &after);
  nrxtest::forEachSseMode([&](uint32_t mxcsr) {
    nrxtest::writeMxcsr(0x1F80);
    const Run r = runAll(mxcsr, &after);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.toInt16[k], reference.toInt16[k]) << k;
    for (int m = 0; m < 2; ++m) EXPECT_EQ(r.fromInt16[m], reference.fromInt16[m]) << m;
    for (int m = 0; m < 2; ++m) EXPECT_EQ(r.toHalf[m], reference.toHalf[m]) << m;
    // Floats are compared one by one as bits, because vector equality would fail on the NaNs that
    // 0x7C01 and 0xFE00 produce.
    for (size_t i = 0; i < halves.size(); ++i) {
      const bool denormal = (halves[i] & 0x7C00) == 0 && (halves[i] & 0x3FF) != 0;
      // Bit 0x40 is DAZ: under it a denormal half becomes zero with its sign kept, so 0x83FF gives
      // 0x80000000.
      const uint32_t expected =
          denormal && (mxcsr & 0x40) != 0 ? (halves[i] & 0x8000u) << 16 : bitsOf(reference.toFloat[i]);
      EXPECT_EQ(bitsOf(r.toFloat[i]), expected) << std::hex << "half 0x" << halves[i];
    }
  });
}

// Every length up to 40 at every element-aligned placement of source and
// destination, and at odd ones, against the per-element references.
TEST_F(HalfConvert, EveryLengthAndPlacementMatchesTheReferences) {
  REQUIRE_F16C();
  std::mt19937 rng(31);
  std::uniform_int_distribution<int> pick(0, 7);
  auto randomFloat = [&]() {
    switch (pick(rng)) {
      case 0:
        return floatOf(rng());  // anything, NaNs included
      case 1:
        // Keeps the sign, the mantissa and the low exponent bit, giving magnitudes from 2^-25 up
        // to 2^-23, where double rounding can show.
        return floatOf((rng() & 0x80FFFFFF) | 0x33000000);  // half denormals
      default:
        return std::ldexp(static_cast<float>(static_cast<int32_t>(rng())) / 2147483648.0f,
                          static_cast<int>(rng() % 40) - 20);
    }
  };
  // Byte offsets. The even ones cover each element position in a 16-byte block; 1 misaligns the
  // elements themselves.
  const size_t offsets[] = {0, 2, 4, 6, 8, 10, 12, 14, 1};
  for (size_t so : offsets) {
    for (size_t dof : offsets) {
      for (int len = 1; len <= 40; ++len) {
        const size_t n = static_cast<size_t>(len);
        SCOPED_TRACE(::testing::Message() << "len " << len << " offsets " << so << ", " << dof);
        GuardedBuffer<uint16_t> h(n, so);
        GuardedBuffer<int16_t> i16(n, so);
        h.fillRandom(rng());
        i16.fillRandom(rng());
        std::vector<uint16_t> hv(n);
        std::vector<int16_t> iv(n);
        // memcpy because at offset 1 the elements are misaligned and must not be read through a
        // uint16_t pointer. The references work from these copies.
        std::memcpy(hv.data(), h.ptr(), n * 2);
        std::memcpy(iv.data(), i16.ptr(), n * 2);
        for (int mode : {0, 1}) {
          GuardedBuffer<int16_t> out(n, dof);
          ASSERT_EQ(nrxsConvert_16f16s_Sfs(h.ptr(), out.ptr(), len, mode, 3), nrxStatusOk);
          GuardedBuffer<uint16_t> outH(n, dof);
          ASSERT_EQ(nrxsConvert_16s16f(i16.ptr(), outH.ptr(), len, mode), nrxStatusOk);
          for (size_t k = 0; k < n; ++k) {
            int16_t got;
            uint16_t gotH;
            std::memcpy(&got, out.ptr() + k, 2);
            std::memcpy(&gotH, outH.ptr() + k, 2);
            ASSERT_EQ(got, referenceHalfToInt16(hv[k], mode, 3)) << k;
            ASSERT_EQ(gotH, nrxtest::f16cFloatToHalf(bitsOf(static_cast<float>(iv[k])), mode == 0)) << k;
          }
          // A write outside the n elements could leave the values right, so the guards are checked
          // separately.
          ASSERT_TRUE(out.guardsIntact());
          ASSERT_TRUE(outH.guardsIntact());
        }
        // Floats are twice as wide, so doubled offsets keep the same element positions; 1 becomes
        // 2, still misaligned for a float.
        GuardedBuffer<float> outF(n, dof * 2);
        ASSERT_EQ(nrxsConvert_16f32f(h.ptr(), outF.ptr(), len), nrxStatusOk);
        for (size_t k = 0; k < n; ++k) {
          float f;
          std::memcpy(&f, outF.ptr() + k, 4);
          ASSERT_EQ(bitsOf(f), nrxtest::f16cHalfToFloat(hv[k])) << k;
        }
        ASSERT_TRUE(outF.guardsIntact());
        std::vector<float> fv(n);
        for (float& f : fv) f = randomFloat();
        GuardedBuffer<float> srcF(n, so * 2);
        std::memcpy(srcF.ptr(), fv.data(), n * 4);
        for (int mode : {0, 1}) {
          GuardedBuffer<uint16_t> outH(n, dof);
          ASSERT_EQ(nrxsConvert_32f16f(srcF.ptr(), outH.ptr(), len, mode), nrxStatusOk);
          for (size_t k = 0; k < n; ++k) {
            uint16_t got;
            std::memcpy(&got, outH.ptr() + k, 2);
            const uint32_t b = bitsOf(fv[k]);
            // Rounding to nearest may differ from F16C in the ways nearestAgrees allows, so it
            // cannot be compared for equality; truncation can, NaNs apart.
            if (mode == 1) {
              ASSERT_TRUE(nearestAgrees(b, got, nrxtest::f16cFloatToHalf(b, false))) << k;
            } else {
              ASSERT_EQ(got, isNanBits(b) ? truncatedNan(b) : nrxtest::f16cFloatToHalf(b, true)) << k;
            }
          }
          ASSERT_TRUE(outH.guardsIntact());
        }
      }
    }
  }
}

}  // namespace
