// Products between floats and 16-bit integers, against the processor's
// scalar multiplication and conversions run under the same MXCSR.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "tests/primitives/mul/MulTestUtil.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/Lengths.h"
#include "tests/support/primitives/PageGuard.h"
#include "tests/support/primitives/SseOracle.h"

namespace {

using multest::Vec;
using nrxtest::readMxcsr;
using nrxtest::writeMxcsr;

// Checks three product kernels against small reference functions built from single scalar SSE
// operations. Seeded generators supply the inputs; a reference turns them into expected values,
// the library runs on copies at chosen lengths and byte offsets, and the two results are compared,
// in the larger sweeps bit for bit. Both sides depend on the processor's MXCSR, so a test sets the
// mode first and computes reference and library result under it. Tables of fixed cases back up the
// references, and the last test looks only for accesses outside the vectors.
constexpr uint32_t kNearest = 0x1F80;
constexpr uint32_t kDown = 0x3F80;
constexpr uint32_t kUp = 0x5F80;
constexpr uint32_t kTowardZero = 0x7F80;
// Bits 13 and 14 of MXCSR. Both are clear in kNearest, so masking this field out of a value
// selects round to nearest and leaves the other control bits and the flags as they were.
constexpr uint32_t kRoundField = 0x6000;

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Saturates rather than wraps: 40000 becomes 32767, and INT_MIN, the result of a failed 32-bit
// conversion, becomes -32768.
int16_t sat16(int64_t v) { return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

// Floats for the 16-bit conversions: ties, values around the 16-bit and
// 32-bit limits, random bit patterns and ordinary values.
std::vector<float> conversionInputs(size_t n, uint32_t seed) {
  // A new generator per call makes the vector depend only on n and seed, so a failing case can be
  // repeated from its arguments.
  std::mt19937 rng(seed);
  std::vector<float> v(n);
  for (float& x : v) {
    // Draws 3, 4 and 5 all reach the default, so about half of the elements are ordinary values
    // and each special kind gets about a sixth.
    switch (rng() % 6) {
      case 0:
        x = multest::bitsToFloat(static_cast<uint32_t>(rng()));
        break;
      case 1:
        // Integers from -40000 to 40000 plus one half. The magnitude stays below 2^17, so a float
        // holds the half exactly and the element is a true tie when the multiplier is 1. The range
        // passes both 16-bit limits, so some of these saturate as well.
        x = static_cast<float>(static_cast<int>(rng() % 80001) - 40000) + 0.5f;
        break;
      case 2:
        // 1024 to 2047 times 2^20 gives 2^30 up to 2146435072, just under 2^31. With a multiplier
        // of 1 these still fit int32_t; a multiplier of 2 or more takes them to the limit or past
        // it.
        x = std::ldexp(static_cast<float>(rng() % 1024 + 1024), 20) * (rng() % 2 ? -1.0f : 1.0f);
        break;
      default:
        x = std::uniform_real_distribution<float>(-40000.0f, 40000.0f)(rng);
        break;
    }
  }
  return v;
}

std::vector<int16_t> lowReference(const std::vector<float>& x, float val) {
  std::vector<int16_t> e(x.size());
  // Both steps obey the MXCSR in force, so the caller must have set the mode already. The int32_t
  // conversion comes before the saturation: 40000.0 becomes 40000 and then 32767, but 3.0e9 has no
  // int32_t value, converts to INT_MIN and ends at -32768 in spite of its sign.
  for (size_t i = 0; i < x.size(); ++i) e[i] = sat16(nrxtest::sseToInt32(nrxtest::sseMul(x[i], val)));
  return e;
}

// The scaled constant under the caller's mode, then the products, clamps
// and conversions under round to nearest.
std::vector<int16_t> sfsReference(const std::vector<float>& x, float val, int scaleFactor) {
  // The limits keep 2^-s a normal float: s = -127 gives 2^127, and s = 126 gives 2^-126, the
  // smallest normal value, which FTZ and DAZ leave alone. Clamping first also means that INT_MIN
  // is never negated.
  const int s = scaleFactor < -127 ? -127 : (scaleFactor > 126 ? 126 : scaleFactor);
  // A scale factor of 0 uses val as it is, because even a multiplication by 1 would turn a
  // subnormal val into zero under DAZ. The product has to be formed before the mode changes below,
  // since its rounding and overflow follow the caller's mode.
  const float factor = scaleFactor == 0 ? val : nrxtest::sseMul(val, std::ldexp(1.0f, -s));
  const uint32_t caller = readMxcsr();
  writeMxcsr(caller & ~kRoundField);
  std::vector<int16_t> e(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    float p = nrxtest::sseMul(x[i], factor);
    // A NaN compares false with everything, so it needs its own test to reach 32767. The clamp
    // works on the float before the conversion, which is why 3.0e9 ends at 32767 here and at
    // -32768 in lowReference.
    if (std::isnan(p) || p > 32767.0f) p = 32767.0f;
    if (p < -32768.0f) p = -32768.0f;
    e[i] = static_cast<int16_t>(nrxtest::sseToInt32(p));
  }
  // The whole register is written back, so the flags raised in the loop disappear too and a
  // library call made next starts from the caller's state.
  writeMxcsr(caller);
  return e;
}

std::vector<float> wideningReference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  std::vector<float> e(a.size());
  // The integer product is exact, as its largest magnitude, 32768 * 32768 = 2^30, fits int32_t.
  // The conversion is then the single rounding, in the current mode: 32767 * 32767 = 1073676289
  // becomes 1073676288 to nearest and 1073676352 upward.
  for (size_t i = 0; i < a.size(); ++i) e[i] = nrxtest::sseFromInt32(int32_t{a[i]} * int32_t{b[i]});
  return e;
}

std::vector<int16_t> randomInt16(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<int16_t> v(n);
  for (int16_t& x : v) x = static_cast<int16_t>(rng());
  return v;
}

class FloatIntProducts : public nrxtest::FpEnvTest {};

TEST_F(FloatIntProducts, CheckPointersInArgumentOrderThenLengthAndWriteNothing) {
  Vec<float> f(std::vector<float>(5, 1.0f), 0);
  Vec<int16_t> i16(std::vector<int16_t>{1, 2, 3, 4, 5}, 2);
  Vec<int16_t> d16(5, 2);
  Vec<float> d32(5, 4);
  d16.buf.fillSentinel();
  d32.buf.fillSentinel();
  nrxtest::StatusTableOptions opt;
  // One callback serves all three tables and looks at both destinations, so a write into the
  // vector that a call was not given would show as well.
  opt.untouched = [&]() -> ::testing::AssertionResult {
    ::testing::AssertionResult r = d16.buf.untouched();
    return r ? d32.buf.untouched() : r;
  };
  nrxtest::expectStatusTable(nrxsMulC_Low_32f16s, opt, static_cast<const float*>(f.ptr()), 2.0f, d16.ptr(),
                             nrxtest::kLen);
  // Binds the scale factor to 3, which leaves the same source, constant, destination and length
  // arguments as the low product has.
  auto sfs = [](const float* s, float v, int16_t* d, int len) { return nrxsMulC_32f16s_Sfs(s, v, d, len, 3); };
  nrxtest::expectStatusTable(sfs, opt, static_cast<const float*>(f.ptr()), 2.0f, d16.ptr(), nrxtest::kLen);
  nrxtest::expectStatusTable(nrxsMul_16s32f, opt, static_cast<const int16_t*>(i16.ptr()),
                             static_cast<const int16_t*>(i16.ptr()), d32.ptr(), nrxtest::kLen);
}

// ---- The fast product ------------------------------------------------------

TEST_F(FloatIntProducts, LowConvertsInTheCallersModeWithoutClamping) {
  struct Case {
    uint32_t mxcsr;
    float x;
    int16_t expected;
  };
  // The multiplier is 1, so each row shows the conversion alone. 2147483520 is the largest float
  // below 2^31: it converts and then saturates to 32767. From 2^31 on, and for infinities and NaN,
  // the conversion yields INT_MIN, which saturates to -32768 even for positive input.
  const Case cases[] = {
      {kNearest, 2.5f, 2},           {kNearest, 3.5f, 4},           {kNearest, -2.5f, -2},
      {kNearest, 40000.0f, 32767},   {kNearest, -40000.0f, -32768}, {kNearest, 2147483520.0f, 32767},
      {kNearest, 2147483648.0f, -32768}, {kNearest, 3.0e9f, -32768}, {kNearest, kInf, -32768},
      {kNearest, -kInf, -32768},     {kNearest, kNaN, -32768},      {kTowardZero, 2.7f, 2},
      {kTowardZero, -2.7f, -2},      {kUp, 2.1f, 3},                {kDown, -2.1f, -3},
  };
  // Each case fills a whole vector, so the single-element path (len <= 22)
  // and the blocks both see it.
  for (const Case& c : cases) {
    for (int len : {1, 22, 23, 40}) {
      writeMxcsr(c.mxcsr);
      const nrxtest::FpEnvGuard env;
      Vec<float> s(std::vector<float>(static_cast<size_t>(len), c.x), 0);
      Vec<int16_t> d(static_cast<size_t>(len), 6);
      ASSERT_EQ(nrxsMulC_Low_32f16s(s.ptr(), 1.0f, d.ptr(), len), nrxStatusOk);
      EXPECT_TRUE(env.check(nrxtest::StickyFlags::kMaySet));
      // The mode goes back to nearest only after env.check has looked at the control bits; doing
      // it earlier would hide a change made by the call.
      writeMxcsr(kNearest);
      EXPECT_EQ(d.get(), std::vector<int16_t>(static_cast<size_t>(len), c.expected)) << c.x << " len " << len;
      EXPECT_TRUE(d.buf.guardsIntact());
    }
  }
}

TEST_F(FloatIntProducts, LowMatchesTheScalarInstructionsInEveryMode) {
  const std::vector<size_t>& offsets = multest::pointerOffsets();
  uint32_t seed = 1;
  nrxtest::forEachSseMode([&](uint32_t) {
    for (int len : nrxtest::lengthsAround({22, 23}, 40, {100, 1001})) {
      for (size_t os : offsets) {
        for (size_t od : offsets) {
          const std::vector<float> x = conversionInputs(static_cast<size_t>(len), seed++);
          // The seed has already advanced here: the first pass fills x from seed 1 and picks val
          // from seed 2, giving 2.7. Every third pass uses exactly 1, which keeps the ties in x as
          // ties.
          const float val = (seed % 3 == 0) ? 1.0f : 0.7f + static_cast<float>(seed % 7);
          // Computed inside the mode callback, so that the reference and the call below round
          // alike.
          const std::vector<int16_t> expected = lowReference(x, val);
          const nrxtest::FpEnvGuard env;
          Vec<float> s(x, os);
          Vec<int16_t> d(x.size(), od);
          ASSERT_EQ(nrxsMulC_Low_32f16s(s.ptr(), val, d.ptr(), len), nrxStatusOk);
          ASSERT_TRUE(env.check(nrxtest::StickyFlags::kMaySet));
          ASSERT_EQ(d.get(), expected) << "len " << len << " offsets " << os << "/" << od;
          ASSERT_TRUE(d.buf.guardsIntact());
          ASSERT_TRUE(nrxtest::bitEqual(s.ptr(), x.data(), x.size()));
        }
      }
    }
  });
}

// ---- The scaled, clamped product -----------------------------------------

TEST_F(FloatIntProducts, SfsRoundsToNearestEvenWhateverTheCallersMode) {
  struct Case {
    float x;
    float val;
    int scaleFactor;
    int16_t expected;
  };
  // The exact scaled values show the rule: 1 * 3 / 2 = 1.5 gives 2, 5 * 3 / 2 = 7.5 gives 8, and
  // 10000 * 4 = 40000 clamps. The last two rows rely on the clamped scale factor: 40 * 2^-126
  // rounds to 0 and 1 * 2^127 clamps to 32767.
  const Case cases[] = {
      {1.0f, 3.0f, 1, 2},       {5.0f, 3.0f, 1, 8},         {10000.0f, 1.0f, -2, 32767},
      {2.5f, 1.0f, 0, 2},       {3.5f, 1.0f, 0, 4},         {-2.5f, 1.0f, 0, -2},
      {-0.5f, 1.0f, 0, 0},      {3.0e9f, 1.0f, 0, 32767},   {kInf, 1.0f, 0, 32767},
      {kNaN, 1.0f, 0, 32767},   {-kInf, 1.0f, 0, -32768},   {-3.0e9f, 1.0f, 0, -32768},
      {40.0f, 1.0f, 1000, 0},   {1.0f, 1.0f, -1000, 32767},
  };
  for (uint32_t mode : {kNearest, kDown, kUp, kTowardZero}) {
    // 0x8040 sets FTZ (0x8000) and DAZ (0x40) together, so a call that restored only the rounding
    // field from a fixed value would be noticed.
    for (uint32_t flush : {0u, 0x8040u}) {
      for (const Case& c : cases) {
        for (int len : {1, 22, 23, 40}) {
          writeMxcsr(mode | flush);
          const nrxtest::FpEnvGuard env;
          Vec<float> s(std::vector<float>(static_cast<size_t>(len), c.x), 4);
          Vec<int16_t> d(static_cast<size_t>(len), 0);
          ASSERT_EQ(nrxsMulC_32f16s_Sfs(s.ptr(), c.val, d.ptr(), len, c.scaleFactor), nrxStatusOk);
          // The caller's rounding field, FTZ and DAZ are back.
          EXPECT_TRUE(env.check(nrxtest::StickyFlags::kMaySet));
          writeMxcsr(kNearest);
          EXPECT_EQ(d.get(), std::vector<int16_t>(static_cast<size_t>(len), c.expected))
              << c.x << " * " << c.val << " sf " << c.scaleFactor << " mode 0x" << std::hex << mode;
        }
      }
    }
  }
}

::testing::AssertionResult sfsMatches(const std::vector<float>& x, float val, int sf, size_t os, size_t od) {
  // The reference runs first and puts MXCSR back, so the library call sees the same mode and the
  // guard is built on the caller's register.
  const std::vector<int16_t> expected = sfsReference(x, val, sf);
  const nrxtest::FpEnvGuard env;
  Vec<float> s(x, os);
  Vec<int16_t> d(x.size(), od);
  if (nrxsMulC_32f16s_Sfs(s.ptr(), val, d.ptr(), static_cast<int>(x.size()), sf) != nrxStatusOk) {
    return ::testing::AssertionFailure() << "status";
  }
  ::testing::AssertionResult r = env.check(nrxtest::StickyFlags::kMaySet);
  // Each later check runs only while r still holds, so the message reports the first failure, and
  // the line after the chain adds the arguments to it.
  if (r) r = nrxtest::bitEqual(d.ptr(), expected.data(), x.size());
  if (r) r = d.buf.guardsIntact();
  if (r) r = nrxtest::bitEqual(s.ptr(), x.data(), x.size());
  if (!r) r << " (sf " << sf << ", val " << val << ", len " << x.size() << ", offsets " << os << "/" << od << ")";
  return r;
}

TEST_F(FloatIntProducts, SfsMatchesTheReferenceInEveryModeAtEveryScaleFactor) {
  uint32_t seed = 50;
  nrxtest::forEachSseMode([&](uint32_t) {
    // Values inside the clamp range, on both of its limits (-127 and 126), one step outside (-128
    // and 127) and at the ends of int, where negating INT_MIN unclamped would overflow.
    for (int sf : {0, 1, -2, 15, 126, 127, 1000, -127, -128, -1000, INT_MIN, INT_MAX}) {
      for (int len : {1, 22, 23, 100}) {
        std::mt19937 rng(seed);
        const float val = multest::randomScalar<float>(rng);
        ASSERT_TRUE(sfsMatches(conversionInputs(static_cast<size_t>(len), seed++), val, sf, 4, 2));
      }
    }
  });
}

TEST_F(FloatIntProducts, SfsMatchesTheReferenceAtEveryLengthAndAlignment) {
  const std::vector<size_t>& offsets = multest::pointerOffsets();
  const int scaleFactors[] = {0, 3, -5, 126};
  uint32_t seed = 60;
  for (uint32_t mode : {kNearest, kTowardZero}) {
    writeMxcsr(mode);
    for (int len : nrxtest::lengthsAround({22, 23}, 40, {100, 1001})) {
      for (size_t os : offsets) {
        for (size_t od : offsets) {
          // Read before seed++ in the next line. The seed starts at 60, so the passes take 0, 3,
          // -5, 126 in turn and the scale factors spread over the lengths and offsets without a
          // further loop.
          const int sf = scaleFactors[seed % 4];
          ASSERT_TRUE(sfsMatches(conversionInputs(static_cast<size_t>(len), seed++), 1.25f, sf, os, od));
        }
      }
    }
  }
}

TEST_F(FloatIntProducts, SfsClampsTheScaleFactor) {
  const std::vector<float> x = conversionInputs(64, 9);
  // Compares the library with itself, without the reference: an out-of-range scale factor must
  // give the same vector as the nearest limit.
  auto run = [&](int sf) {
    Vec<float> s(x, 0);
    Vec<int16_t> d(x.size(), 0);
    EXPECT_EQ(nrxsMulC_32f16s_Sfs(s.ptr(), 1.5f, d.ptr(), 64, sf), nrxStatusOk);
    return d.get();
  };
  EXPECT_EQ(run(1000), run(126));
  EXPECT_EQ(run(INT_MAX), run(126));
  EXPECT_EQ(run(-1000), run(-127));
  EXPECT_EQ(run(INT_MIN), run(-127));
}

// val * 2^-s is formed in single precision before the loop and can
// overflow: 2^100 * 2^100 rounds to infinity (to nearest or upward), so a
// zero element gives 0 * inf = NaN and then 32767; rounding down or toward
// zero it becomes the largest float and a zero element gives 0.
TEST_F(FloatIntProducts, SfsKeepsTheOverflowOfItsFoldedConstant) {
  const float val = std::ldexp(1.0f, 100);
  for (uint32_t mode : {kNearest, kUp, kDown, kTowardZero}) {
    writeMxcsr(mode);
    Vec<float> s(std::vector<float>{0.0f, 1.0f, -1.0f}, 0);
    Vec<int16_t> d(3, 0);
    ASSERT_EQ(nrxsMulC_32f16s_Sfs(s.ptr(), val, d.ptr(), 3, -100), nrxStatusOk);
    // The constant is 2^200 before rounding. As infinity or as the largest float it still sends 1
    // to 32767 and -1 to -32768, so the zero element alone tells the two outcomes apart.
    const int16_t zero = mode == kNearest || mode == kUp ? 32767 : 0;
    EXPECT_EQ(d.get(), (std::vector<int16_t>{zero, 32767, -32768})) << "mode 0x" << std::hex << mode;
  }
}

// Flags raised while round to nearest was set stay raised: only the
// rounding field is put back.
TEST_F(FloatIntProducts, SfsKeepsTheFlagsRaisedDuringTheCall) {
  // Writing the plain constant also clears the sticky flags, so the inexact flag read below was
  // raised after this line.
  writeMxcsr(kTowardZero);
  Vec<float> s(std::vector<float>(30, 2.5f), 0);
  Vec<int16_t> d(30, 0);
  ASSERT_EQ(nrxsMulC_32f16s_Sfs(s.ptr(), 1.0f, d.ptr(), 30, 0), nrxStatusOk);
  const uint32_t after = readMxcsr();
  // The mask drops the six sticky flags in bits 0 to 5 and keeps DAZ, the exception masks, the
  // rounding field and FTZ, which must all be unchanged.
  EXPECT_EQ(after & 0xFFC0u, kTowardZero);
  EXPECT_NE(after & 0x20u, 0u) << "the inexact conversions' flag";
}

// ---- The widening product ---------------------------------------------------

TEST_F(FloatIntProducts, WideningProductsAreExactThenRoundedOnceInEveryMode) {
  EXPECT_EQ(nrxtest::sseFromInt32(-32768 * -32768), 1073741824.0f);
  // Zero, the smallest magnitudes, both ends of the range and values around powers of two. 181 and
  // 182 lie either side of the point where a square outgrows 16 bits: 32761 and 33124.
  const std::vector<int16_t> edges{-32768, -32767, -16385, -16384, -182, -181, -2, -1, 0,
                                   1,      2,      181,    182,    16383, 16384, 32766, 32767};
  std::vector<int16_t> all(65536);
  // Index 0 holds -32768 and index 65535 holds 32767, so each edge value is multiplied by every
  // possible int16_t.
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int16_t>(static_cast<int>(i) - 32768);
  Vec<int16_t> x(all, 0);
  for (uint32_t mode : {kNearest, kDown, kUp, kTowardZero}) {
    writeMxcsr(mode);
    for (int16_t e : edges) {
      const std::vector<int16_t> y(all.size(), e);
      const std::vector<float> expected = wideningReference(all, y);
      const nrxtest::FpEnvGuard env;
      Vec<int16_t> yv(y, 2);
      Vec<float> d(all.size(), 0);
      ASSERT_EQ(nrxsMul_16s32f(x.ptr(), yv.ptr(), d.ptr(), static_cast<int>(all.size())), nrxStatusOk);
      ASSERT_TRUE(env.check(nrxtest::StickyFlags::kMaySet));
      ASSERT_TRUE(nrxtest::bitEqual(d.ptr(), expected.data(), expected.size())) << e << " mode " << mode;
    }
  }
  // The fixed values below assume round to nearest; upward, 32767 * 32767 would come out 64
  // higher.
  writeMxcsr(kNearest);
  struct Case {
    int16_t a;
    int16_t b;
    float expected;
  };
  for (const Case& c : {Case{-32768, -32768, 1073741824.0f}, Case{-32768, 32767, -1073709056.0f},
                        Case{32767, 32767, 1073676288.0f}}) {
    for (int len : {1, 10, 11, 30}) {
      Vec<int16_t> a(std::vector<int16_t>(static_cast<size_t>(len), c.a), 0);
      Vec<int16_t> b(std::vector<int16_t>(static_cast<size_t>(len), c.b), 0);
      Vec<float> d(static_cast<size_t>(len), 0);
      ASSERT_EQ(nrxsMul_16s32f(a.ptr(), b.ptr(), d.ptr(), len), nrxStatusOk);
      EXPECT_EQ(d.get(), std::vector<float>(static_cast<size_t>(len), c.expected));
    }
  }
}

::testing::AssertionResult wideningMatches(size_t len, size_t o1, size_t o2, size_t od, uint32_t seed) {
  const std::vector<int16_t> a = randomInt16(len, seed);
  // Uses seed and seed + 1, so callers step by 2 to keep the vectors of successive calls apart.
  const std::vector<int16_t> b = randomInt16(len, seed + 1);
  const std::vector<float> expected = wideningReference(a, b);
  Vec<int16_t> s1(a, o1);
  Vec<int16_t> s2(b, o2);
  Vec<float> d(len, od);
  if (nrxsMul_16s32f(s1.ptr(), s2.ptr(), d.ptr(), static_cast<int>(len)) != nrxStatusOk) {
    return ::testing::AssertionFailure() << "status";
  }
  ::testing::AssertionResult r = nrxtest::bitEqual(d.ptr(), expected.data(), len);
  if (r) r = d.buf.guardsIntact();
  if (r) r = nrxtest::bitEqual(s1.ptr(), a.data(), len);
  if (r) r = nrxtest::bitEqual(s2.ptr(), b.data(), len);
  if (!r) r << " (len " << len << ", offsets " << o1 << "/" << o2 << "/" << od << ")";
  return r;
}

TEST_F(FloatIntProducts, WideningMatchesTheReferenceAtEveryLengthAndAlignment) {
  const std::vector<size_t>& o = multest::pointerOffsets();
  uint32_t seed = 77;
  for (int len : nrxtest::lengthsAround({10, 11}, 40, {100, 1001})) {
    for (size_t i = 0; i < o.size(); ++i) {
      for (size_t j = 0; j < o.size(); ++j) {
        // The second source takes the sum of the two indices, so every pair of offsets occurs
        // between any two of the three vectors without a third loop.
        ASSERT_TRUE(wideningMatches(static_cast<size_t>(len), o[i], o[(i + j) % o.size()], o[j], seed += 2));
      }
    }
  }
  // 262152 elements are the first length whose blocks stream: with both
  // sources 16-byte aligned where the destination becomes so.
  for (size_t len = 262151; len <= 262153; ++len) {
    ASSERT_TRUE(wideningMatches(len, 0, 0, 0, seed += 2));
    // The destination needs two floats, 8 bytes, to reach a 16-byte boundary. In that time each
    // source moves two int16_t, 4 bytes, from 12 to 16, so all three are aligned together.
    ASSERT_TRUE(wideningMatches(len, 12, 12, 8, seed += 2));
    // Here the second source sits 2 bytes off when the other two are aligned, so the condition for
    // streaming fails at the same lengths.
    ASSERT_TRUE(wideningMatches(len, 0, 2, 0, seed += 2));
  }
}

TEST_F(FloatIntProducts, NoAccessPastEitherEndOfAnyVector) {
  using nrxtest::PageSide;
  for (int len : nrxtest::lengthsAround({10, 11, 22, 23}, 40, {100})) {
    const size_t n = static_cast<size_t>(len);
    for (PageSide side : {PageSide::kAfter, PageSide::kBefore}) {
      for (size_t shift : {0u, 2u, 4u, 1u}) {
        // Against a following page the vector is moved up by shift, so that it ends exactly where
        // its region ends. Against a preceding page it starts at the first byte and the spare
        // bytes lie behind it.
        const size_t at = side == PageSide::kAfter ? shift : 0;
        nrxtest::PageGuardedBytes f(4 * n + shift, side);
        nrxtest::PageGuardedBytes a(2 * n + shift, side);
        nrxtest::PageGuardedBytes b(2 * n + shift, side);
        float* pf = reinterpret_cast<float*>(f.data() + at);
        int16_t* pa = reinterpret_cast<int16_t*>(a.data() + at);
        int16_t* pb = reinterpret_cast<int16_t*>(b.data() + at);
        multest::putAll(pf, conversionInputs(n, 5));
        multest::putAll(pb, randomInt16(n, 6));
        ASSERT_EQ(nrxsMulC_Low_32f16s(pf, 3.0f, pa, len), nrxStatusOk);
        ASSERT_EQ(nrxsMulC_32f16s_Sfs(pf, 3.0f, pa, len, 2), nrxStatusOk);
        // pa holds the output of the scaled product by now and pf is overwritten, so both vectors
        // have been read and written next to their pages. No values are compared; a stray access
        // would fault.
        ASSERT_EQ(nrxsMul_16s32f(pa, pb, pf, len), nrxStatusOk);
      }
    }
  }
}

}  // namespace
