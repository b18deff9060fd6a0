// The power 3/4 in its three forms: the estimate forms against long double
// and against a model of the same instructions on this processor, their
// special values, offsets, statuses and floating-point environment; the
// fixed-point form against a second writing of its steps and against
// long double, and its tables against their rules.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "primitives/audio/QuantPow34Tables.h"
#include "tests/support/audio/QuantOracle.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/GuardedBuffer.h"
#include "tests/support/primitives/VmathReference.h"

namespace nrxtest {
namespace quant {
namespace {

// Floats spread over every exponent, both signs, no NaN or infinity.
std::vector<float> randomFloats(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<float> v(n);
  for (float& x : v) {
    uint32_t u;
    do {
      // The raw draw is used as the bit pattern of a float, which makes small exponents as likely
      // as large ones. A draw with the exponent field full is repeated, about one in 256; zeros
      // and subnormals pass.
      u = static_cast<uint32_t>(rng());
    } while ((u & 0x7F800000u) == 0x7F800000u);
    x = floatFromBits(u);
  }
  return v;
}

// ---- Float to float ------------------------------------------------------

TEST(Pow34Float, WithinAThousandthOfTheExactPowerAcrossAllExponents) {
  const std::vector<float> x = randomFloats(1000000, 7);
  std::vector<float> y(x.size());
  ASSERT_EQ(nrxsPow34_32f(x.data(), y.data(), static_cast<int>(x.size())), nrxStatusOk);
  size_t bad = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    const long double a = std::fabs(static_cast<long double>(x[i]));
    // At or below this threshold the estimate gives zero instead of a small power. Comparing bits
    // rather than values also rejects -0.0.
    if (a <= 1.0e-37L) {
      if (floatBits(y[i]) != 0) ++bad;
      continue;
    }
    const long double ref = std::pow(a, 0.75L);
    // Failures are counted and reported once at the end, so a broken estimate does not print up to
    // a million messages.
    if (std::fabs(y[i] - ref) > 1e-3L * ref) ++bad;
  }
  EXPECT_EQ(bad, 0u);
}

TEST(Pow34Float, SpecialValues) {
  struct Case {
    float x;
    const char* what;
    // Expected outcomes are kinds rather than values, because NaN needs its own test and the
    // estimate is not exact at 16 or FLT_MAX.
    enum { kPlusZero, kNonZero, kNan, kEight, kFinite } expect;
  };
  // The zero threshold is inclusive: this value gives +0, and the next float above it must already
  // give a positive result. Given as bits, the constant does not depend on how a decimal literal
  // is rounded.
  const float tiny = floatFromBits(0x02081CEA);
  const Case cases[] = {
      {0.0f, "+0", Case::kPlusZero},
      {-0.0f, "-0", Case::kPlusZero},
      {1.0e-38f, "1.0e-38", Case::kPlusZero},
      {tiny, "1.0e-37 itself", Case::kPlusZero},
      {-tiny, "-1.0e-37", Case::kPlusZero},
      {std::nextafter(tiny, 1.0f), "just above 1.0e-37", Case::kNonZero},
      {floatFromBits(0x00000123), "a subnormal", Case::kPlusZero},
      {std::nanf(""), "NaN", Case::kPlusZero},
      {-std::nanf(""), "-NaN", Case::kPlusZero},
      {INFINITY, "+inf", Case::kNan},
      {-INFINITY, "-inf", Case::kNan},
      {16.0f, "16", Case::kEight},
      {-16.0f, "-16", Case::kEight},
      {FLT_MAX, "FLT_MAX", Case::kFinite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The preset matches none of the expected outcomes except "finite", where the range check
    // rejects it, so a call that stores nothing is noticed.
    float y = 123.0f;
    // Any non-negative status passes, because a plain local need not lie on a 16-byte boundary and
    // the misalignment status is a positive one that still delivers the result.
    ASSERT_GE(nrxsPow34_32f(&c.x, &y, 1), 0);
    switch (c.expect) {
      case Case::kPlusZero:
        EXPECT_EQ(floatBits(y), 0u);
        break;
      case Case::kNonZero:
        EXPECT_GT(y, 0.0f);
        break;
      case Case::kNan:
        EXPECT_TRUE(std::isnan(y));
        break;
      case Case::kEight:
        // 16^(3/4) is 8, and 8.0e-3 is the same thousandth, written as an absolute distance.
        EXPECT_NEAR(y, 8.0f, 8.0e-3f);
        break;
      case Case::kFinite:
        EXPECT_TRUE(std::isfinite(y));
        // The power is near 2^96, well inside the float range, so an infinity here could come only
        // from an intermediate step.
        EXPECT_NEAR(y, std::pow(static_cast<double>(FLT_MAX), 0.75), 1e-3 * std::pow(static_cast<double>(FLT_MAX), 0.75));
        break;
    }
  }
}

// Every length 1 to 70 at every 4-byte offset of source and destination:
// the bits of the model, so the head, the steps of eight, four and two and
// the tail all run the same estimate. Status 2 exactly when misaligned.
TEST(Pow34Float, EveryLengthAndOffsetGivesTheModelsBits) {
  const std::vector<float> values = randomFloats(70, 11);
  for (size_t so : {0, 4, 8, 12}) {
    for (size_t dOff : {0, 4, 8, 12}) {
      for (int len = 1; len <= 70; ++len) {
        SCOPED_TRACE(::testing::Message() << "src +" << so << " dst +" << dOff << " len " << len);
        GuardedBuffer<float> src(static_cast<size_t>(len), so);
        GuardedBuffer<float> dst(static_cast<size_t>(len), dOff);
        std::memcpy(src.ptr(), values.data(), static_cast<size_t>(len) * sizeof(float));
        const nrxStatus st = nrxsPow34_32f(src.ptr(), dst.ptr(), len);
        // One misaligned side is enough for the other status. It is a notice and not a failure:
        // the bits are compared for those calls as well.
        EXPECT_EQ(st, so == 0 && dOff == 0 ? nrxStatusOk : nrxStatusMisaligned);
        std::vector<float> want(static_cast<size_t>(len));
        for (int i = 0; i < len; ++i) want[static_cast<size_t>(i)] = pow34EstimateModel(values[static_cast<size_t>(i)]);
        ASSERT_TRUE(bitEqual(dst.ptr(), want.data(), want.size()));
        ASSERT_TRUE(dst.guardsIntact());
      }
    }
  }
}

TEST(Pow34Float, InPlaceGivesTheSameBits) {
  std::vector<float> v = randomFloats(37, 3);
  std::vector<float> want(v.size());
  // The separate destination has to be filled first, because the second call overwrites its own
  // input.
  ASSERT_EQ(nrxsPow34_32f(v.data(), want.data(), 37) >= 0, true);
  ASSERT_GE(nrxsPow34_32f(v.data(), v.data(), 37), 0);
  EXPECT_TRUE(bitEqual(v.data(), want.data(), v.size()));
}

// ---- Float to 16 bits ----------------------------------------------------

TEST(Pow34Short, SpotAndSpecialValues) {
  // The smallest float above one million already gives the same result as 1.0e7 and FLT_MAX:
  // 31623, which is 1.0e6^(3/4) = 31622.8 rounded. Infinities give 0 here, whereas the float form
  // gives NaN for them.
  const float justAbove = std::nextafter(1.0e6f, INFINITY);
  struct Case {
    float x;
    int16_t want;
  };
  const Case cases[] = {
      {81.0f, 27},           {-81.0f, 27},          {1.0e7f, 31623},          {justAbove, 31623},
      {-1.0e7f, 31623},      {FLT_MAX, 31623},      {INFINITY, 0},            {-INFINITY, 0},
      {std::nanf(""), 0},    {0.0f, 0},             {-0.0f, 0},               {floatFromBits(0x00000001), 0},
      {floatFromBits(0x007FFFFF), 0}, {floatFromBits(0x807FFFFF), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "x = " << c.x);
    // No case expects -1, so a missing store cannot pass.
    int16_t y = -1;
    ASSERT_GE(nrxsPow34_32f16s(&c.x, &y, 1), 0);
    EXPECT_EQ(y, c.want);
  }
}

TEST(Pow34Short, CloseToTheExactPowerUpToOneMillion) {
  std::mt19937 rng(5);
  std::vector<float> x(100000);
  for (size_t i = 0; i < x.size(); ++i) {
    // Uniform in the exponent from 2^-20 up to one million.
    const double e = std::uniform_real_distribution<double>(-20, std::log2(1.0e6))(rng);
    // Odd positions are negative, so both signs cover the whole range, and the result must follow
    // the magnitude.
    x[i] = static_cast<float>(std::exp2(e)) * ((i & 1) != 0 ? -1.0f : 1.0f);
  }
  std::vector<int16_t> y(x.size());
  ASSERT_EQ(nrxsPow34_32f16s(x.data(), y.data(), static_cast<int>(x.size())), nrxStatusOk);
  for (size_t i = 0; i < x.size(); ++i) {
    const long double ref = std::pow(std::fabs(static_cast<long double>(x[i])), 0.75L);
    // The extra 1 allows for conversion to an integer. At x = 2^-20 the power is 2^-15 and the
    // slack is practically that 1; near one million the relative part dominates, with about 31.6 +
    // 1.
    ASSERT_LE(std::fabs(y[i] - ref), 1e-3L * ref + 1) << "x = " << x[i];
  }
}

class Pow34ShortModes : public FpEnvTest {};

// Under each rounding mode, the conversion the model makes in that mode,
// at every length up to 40 and every 4-byte offset.
TEST_F(Pow34ShortModes, EachRoundingModeConvertsLikeTheModel) {
  std::mt19937 rng(9);
  std::vector<float> values(40);
  for (float& v : values) v = std::uniform_real_distribution<float>(-2000.0f, 2000.0f)(rng);
  // The exact power of 0.3 is about 0.405, which rounds to 1 upwards and to 0 in the other three
  // modes. The power of 1.0e6 is about 31622.8, where down and toward zero differ from the other
  // two. Both enter from length 5 on.
  values[3] = 0.3f;
  values[4] = 1.0e6f;
  for (uint32_t rc : {0x0000u, 0x2000u, 0x4000u, 0x6000u}) {
    // 0x1F80 is the default MXCSR word with the exceptions masked. The added bits choose nearest,
    // down, up and toward zero, in the order of the list.
    writeMxcsr(0x1F80u | rc);
    for (size_t so : {0, 4, 8, 12}) {
      for (int len = 1; len <= 40; ++len) {
        SCOPED_TRACE(::testing::Message() << "rounding " << rc << " src +" << so << " len " << len);
        GuardedBuffer<float> src(static_cast<size_t>(len), so);
        // For source offsets 0, 4, 8 and 12 the destination lies at 0, 12, 8 and 4. It is thus
        // misaligned exactly when the source is, and the status expected below can be decided from
        // the source offset alone.
        GuardedBuffer<int16_t> dst(static_cast<size_t>(len), (so * 3) % 16);
        std::memcpy(src.ptr(), values.data(), static_cast<size_t>(len) * sizeof(float));
        const nrxStatus st = nrxsPow34_32f16s(src.ptr(), dst.ptr(), len);
        EXPECT_EQ(st, so == 0 ? nrxStatusOk : nrxStatusMisaligned);
        std::vector<int16_t> want(static_cast<size_t>(len));
        for (int i = 0; i < len; ++i) want[static_cast<size_t>(i)] = pow34EstimateToIntModel(values[static_cast<size_t>(i)]);
        ASSERT_TRUE(bitEqual(dst.ptr(), want.data(), want.size()));
        ASSERT_TRUE(dst.guardsIntact());
      }
    }
  }
}

// ---- Both estimate forms -------------------------------------------------

TEST(Pow34Estimates, StatusesBeforeAnythingIsWritten) {
  GuardedBuffer<float> src(4);
  GuardedBuffer<float> dst(4);
  GuardedBuffer<int16_t> dst16(4);
  StatusTableOptions options;
  // The callback has to watch the destination of the function under test, so it is replaced before
  // the 16-bit form is checked.
  options.untouched = [&] { return dst.untouched(); };
  expectStatusTable(nrxsPow34_32f, options, static_cast<const float*>(src.ptr()), dst.ptr(), kLen);
  options.untouched = [&] { return dst16.untouched(); };
  expectStatusTable(nrxsPow34_32f16s, options, static_cast<const float*>(src.ptr()), dst16.ptr(), kLen);
}

class Pow34Environment : public FpEnvTest {};

// Zeros and infinities make 0 x infinity inside: with the invalid and
// divide-by-zero exceptions unmasked the call must still not trap, and the
// caller's word comes back exactly, DAZ and FTZ included; of the flags only
// inexact may be new.
TEST_F(Pow34Environment, UnmaskedExceptionsDoNotTrapAndTheWordComesBack) {
  // Six values fill one group of four and leave two over, so the special values meet both widths.
  // The subnormal is the input that DAZ affects.
  const float x[6] = {0.0f, -0.0f, INFINITY, std::nanf(""), floatFromBits(0x00000400), 1.0f};
  for (uint32_t rc : {0x0000u, 0x2000u, 0x4000u, 0x6000u}) {
    for (uint32_t daz : {0u, 0x40u}) {
      for (uint32_t ftz : {0u, 0x8000u}) {
        // Invalid (0x80) and divide-by-zero (0x200) unmasked, flags clear.
        const uint32_t word = (0x1F80u & ~0x0280u) | rc | daz | ftz;
        // Example: rounding toward zero with both DAZ and FTZ gives 0x1D00 + 0x6000 + 0x40 +
        // 0x8000 = 0xFD40.
        SCOPED_TRACE(::testing::Message() << "MXCSR 0x" << std::hex << word);
        float y[6];
        int16_t z[6];
        writeMxcsr(word);
        const nrxStatus a = nrxsPow34_32f(x, y, 6);
        const uint32_t afterFloat = readMxcsr();
        // The word is written again so that a flag raised by the first call cannot be charged to
        // the second.
        writeMxcsr(word);
        const nrxStatus b = nrxsPow34_32f16s(x, z, 6);
        const uint32_t afterShort = readMxcsr();
        // The masks go back on before the expectations run, since their own code should not
        // execute with exceptions unmasked. For the same reason both statuses and both words are
        // saved first.
        writeMxcsr(0x1F80u);
        EXPECT_GE(a, 0);
        EXPECT_GE(b, 0);
        // Bit 0x20 is the inexact flag and is left out of the comparison. A new invalid flag, a
        // changed mask or a changed rounding mode would all still show.
        EXPECT_EQ(afterFloat & ~0x20u, word);
        EXPECT_EQ(afterShort & ~0x20u, word);
      }
    }
  }
}

// ---- 16 bits to 16 bits with scale factors -------------------------------

TEST(Pow34Fixed, TablesEqualTheirRulesAndTheSpotValues) {
  using nrx::quant::kMantissa;
  using nrx::quant::kNormalisation;
  using nrx::quant::kQuarterPower;
  using nrx::quant::kRefinement;
  for (int x = 1; x < 256; ++x) EXPECT_EQ(kNormalisation[x], normalisationRule(x)) << "x = " << x;
  // The table starts at index value 128, so i = 128 is entry 0 and i = 255 is entry 127.
  for (int i = 128; i < 256; ++i) EXPECT_EQ(kMantissa[i - 128], mantissaRule(i)) << "i = " << i;
  for (int k = 0; k < 256; ++k) EXPECT_EQ(kRefinement[k], refinementRule(k)) << "k = " << k;
  for (int b = 0; b < 4; ++b) EXPECT_EQ(kQuarterPower[b], quarterPowerRule(b)) << "b = " << b;
  // An entry holds two 16-bit numbers in one word. The shift binds before the or, so 38968 is the
  // upper half and 32768 the lower.
  EXPECT_EQ(kMantissa[0], 38968u << 16 | 32768u);
  EXPECT_EQ(kMantissa[127], 65344u << 16 | 16448u);
  EXPECT_EQ(kRefinement[0], 16385);
  EXPECT_EQ(kRefinement[255], 16480);
  // The six entries one above the ceiling rule.
  for (int k : {213, 221, 229, 237, 245, 253}) {
    // At k = 213 the formula gives about 16463.997, whose ceiling is 16464, while the table holds
    // 16465. Regenerating the table with a bare ceiling would therefore change these entries.
    const long double ceilRule = std::ceil(16384.0L * std::pow(1.0L + (k + 0.5L) / 32768.0L, 0.75L));
    EXPECT_EQ(kRefinement[k], static_cast<int>(ceilRule) + 1) << "k = " << k;
  }
  // The values follow 65536 * 2^(-b/4). For b = 1 that is 55108.8, giving 55109; for b = 0 it
  // would be 65536, one more than 16 bits hold, and the entry is 65535.
  EXPECT_EQ(kQuarterPower[0], 65535u);
  EXPECT_EQ(kQuarterPower[1], 55109u);
  EXPECT_EQ(kQuarterPower[2], 46341u);
  EXPECT_EQ(kQuarterPower[3], 38968u);
}

// The expected value is (|x| * 2^inSf)^(3/4) * 2^-sf, rounded and limited to 32767. The input
// factor thus acts before the power and the output factor after it: for x = 1000, inSf = 2 gives
// 4000^(3/4) = 503, while sf = -3 gives 177.83 * 8 = 1423.
struct FixedCase {
  int16_t x;
  int inSf;
  int sf;
  int16_t want;
};

TEST(Pow34Fixed, CasesOfTheDescriptionAndTheMendedSmallResults) {
  const FixedCase cases[] = {
      {1000, 0, 0, 178},   {1000, 2, 0, 503},  {1000, 0, -3, 1423}, {-1000, 0, 0, 178},
      {32767, 0, 0, 2436}, {-32768, 0, 0, 2436}, {0, 5, -5, 0},
      // 32767^(3/4) 2^-12 = 0.59 rounds to 1; from 13 on the exact value is
      // below one half (0.297 at 13, 0.0023 at 20) and gives 0.
      {32767, 0, 12, 1},   {32767, 0, 13, 0},  {32767, 0, 20, 0},   {32767, 0, INT_MAX, 0},
      {1, 0, INT_MIN, 32767}, {1, INT_MAX, 0, 32767}, {32767, INT_MIN, 0, 0},
  };
  for (const FixedCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << " inSf " << c.inSf << " sf " << c.sf);
    int16_t y = -7;
    ASSERT_EQ(nrxsPow34_16s_Sfs(&c.x, c.inSf, &y, c.sf, 1), nrxStatusOk);
    EXPECT_EQ(y, c.want);
  }
}

TEST(Pow34Fixed, StatusesLengthFirst) {
  int16_t x = 5;
  int16_t y = 9;
  // Both pointers are null as well, so this status shows that the length is checked before them.
  EXPECT_EQ(nrxsPow34_16s_Sfs(nullptr, 0, nullptr, 0, 0), nrxStatusBadLength);
  EXPECT_EQ(nrxsPow34_16s_Sfs(&x, 0, &y, 0, -1), nrxStatusBadLength);
  EXPECT_EQ(nrxsPow34_16s_Sfs(nullptr, 0, &y, 0, 1), nrxStatusNullPointer);
  EXPECT_EQ(nrxsPow34_16s_Sfs(&x, 0, nullptr, 0, 1), nrxStatusNullPointer);
  EXPECT_EQ(y, 9);
}

// Every input for inScaleFactor -4..4 and scaleFactor -8..16, and the
// extreme scale factors in each place, against the second writing.
TEST(Pow34Fixed, EveryInputMatchesTheModelOverTheScaleFactorGrid) {
  const std::vector<int16_t> x = everyInt16();
  std::vector<int16_t> y(x.size());
  std::vector<std::pair<int, int>> grid;
  for (int in = -4; in <= 4; ++in) {
    for (int sf = -8; sf <= 16; ++sf) grid.emplace_back(in, sf);
  }
  // The neighbours of the limits are included because adding to or negating a scale factor this
  // large can overflow int; INT_MIN, for one, has no positive counterpart.
  for (int other : {0, 3, -3}) {
    for (int extreme : {INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1}) {
      grid.emplace_back(extreme, other);
      grid.emplace_back(other, extreme);
    }
  }
  grid.emplace_back(INT_MIN, INT_MIN);
  grid.emplace_back(INT_MAX, INT_MAX);
  grid.emplace_back(INT_MIN, INT_MAX);
  grid.emplace_back(INT_MAX, INT_MIN);
  // The grid has 9 * 25 pairs, 24 with one extreme factor and 4 with two: 253 in total, each run
  // over all 65536 inputs.
  for (const auto& [in, sf] : grid) {
    SCOPED_TRACE(::testing::Message() << "inSf " << in << " sf " << sf);
    ASSERT_EQ(nrxsPow34_16s_Sfs(x.data(), in, y.data(), sf, 65536), nrxStatusOk);
    size_t bad = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      if (y[i] != pow34FixedModel(x[i], in, sf)) {
        // The first mismatch of a pair is printed with its values, the others are only counted.
        if (bad++ == 0) ADD_FAILURE() << "x = " << x[i] << ": " << y[i] << " vs " << pow34FixedModel(x[i], in, sf);
      }
    }
    EXPECT_EQ(bad, 0u);
  }
}

TEST(Pow34Fixed, WithinHalfAndTwoTenThousandthsOfTheExactValue) {
  const std::vector<int16_t> x = everyInt16();
  std::vector<int16_t> y(x.size());
  for (int in = -4; in <= 4; in += 2) {
    for (int sf = -8; sf <= 16; sf += 3) {
      ASSERT_EQ(nrxsPow34_16s_Sfs(x.data(), in, y.data(), sf, 65536), nrxStatusOk);
      for (size_t i = 0; i < x.size(); ++i) {
        const long double exact =
            std::pow(std::fabs(static_cast<long double>(x[i])) * std::ldexp(1.0L, in), 0.75L) * std::ldexp(1.0L, -sf);
        // Results that would round to zero or run into the upper limit are skipped, because the
        // error there comes from rounding away or clamping and not from the power.
        if (exact < 0.5L || exact > 32767.0L) continue;
        // The half is the final rounding and the relative part the error of the tables: at an
        // exact value of 10000 the allowance is 0.5 + 2 = 2.5.
        ASSERT_LE(std::fabs(y[i] - exact), 0.5L + 2e-4L * exact) << "x " << x[i] << " inSf " << in << " sf " << sf;
      }
    }
  }
}

}  // namespace
}  // namespace quant
}  // namespace nrxtest
