// Squares and absolute values, against scalar instructions run under the
// same MXCSR and against the bit operations that define them.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "tests/primitives/mul/MulTestUtil.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/PageGuard.h"
#include "tests/support/primitives/SseOracle.h"

namespace {

using multest::bitsToDouble;
using multest::bitsToFloat;
using multest::doubleBits;
using multest::floatBits;
using multest::randomElements;
using multest::Vec;

// ---- References ------------------------------------------------------------

float square(float x) { return nrxtest::sseMul(x, x); }
double square(double x) { return nrxtest::sseMul(x, x); }
// Computes (a + bi)^2 as (a*a - b*b) + (ab + ab)i, with each multiplication, subtraction and
// addition rounded on its own. Fusing two of these steps would change last bits and break the
// comparison. For 3 + 4i this gives 9 - 16 = -7 and 12 + 12 = 24.
template <typename T>
T complexSquare(T x) {
  const auto ab = nrxtest::sseMul(x.re, x.im);
  return T{nrxtest::sseSub(nrxtest::sseMul(x.re, x.re), nrxtest::sseMul(x.im, x.im)), nrxtest::sseAdd(ab, ab)};
}
nrx32fc square(nrx32fc x) { return complexSquare(x); }
nrx64fc square(nrx64fc x) { return complexSquare(x); }

// Works on the bits, so NaN payloads, signed zeros and subnormals come through with only bit 31
// cleared: 0xFFC00000 becomes 0x7FC00000.
float absolute(float x) { return bitsToFloat(floatBits(x) & 0x7FFFFFFFu); }
double absolute(double x) { return bitsToDouble(doubleBits(x) & 0x7FFFFFFFFFFFFFFFull); }
// The smallest value saturates, because 32768 does not fit in int16_t. std::abs works on the
// promoted int and would return 32768, which the cast could not keep.
int16_t absolute(int16_t x) { return static_cast<int16_t>(x == -32768 ? 32767 : std::abs(x)); }
// The minimum is tested first because std::abs of it is undefined in int.
int32_t absolute(int32_t x) { return x == std::numeric_limits<int32_t>::min() ? 0x7FFFFFFF : std::abs(x); }

// ---- The functions under test, by element type ------------------------------

template <typename T>
struct Unary {
  const char* name;
  // Source, destination, length. unaryMatches also calls it with the two pointers equal.
  nrxStatus (*out)(const T*, T*, int);
  nrxStatus (*inPlace)(T*, int);
  // Initialised from the overloaded names square and absolute; this pointer type is what selects
  // the overload for T.
  T (*ref)(T);
  bool exact;  // bit for bit, NaN payloads included
};

// Declared but not defined for a general T, so using an element type without a specialisation
// fails at link time.
template <typename T>
Unary<T> sqrOf();
template <>
Unary<float> sqrOf() {
  // The last field is false for the squares: they are compared with NaNs treated as equal, since
  // the reference and the function may produce different NaN payloads.
  return {"Sqr_32f", nrxsSqr_32f, nrxsSqr_32f_I, square, false};
}
template <>
Unary<double> sqrOf() {
  return {"Sqr_64f", nrxsSqr_64f, nrxsSqr_64f_I, square, false};
}
template <>
Unary<nrx32fc> sqrOf() {
  return {"Sqr_32fc", nrxsSqr_32fc, nrxsSqr_32fc_I, square, false};
}
template <>
Unary<nrx64fc> sqrOf() {
  return {"Sqr_64fc", nrxsSqr_64fc, nrxsSqr_64fc_I, square, false};
}

// Same arrangement as sqrOf, but the floating-point entries ask for an exact comparison, because
// clearing a sign bit leaves one possible result even for a NaN.
template <typename T>
Unary<T> absOf();
template <>
Unary<float> absOf() {
  return {"Abs_32f", nrxsAbs_32f, nrxsAbs_32f_I, absolute, true};
}
template <>
Unary<double> absOf() {
  return {"Abs_64f", nrxsAbs_64f, nrxsAbs_64f_I, absolute, true};
}
template <>
Unary<int16_t> absOf() {
  // For integer types the last field has no effect: unaryMatches compiles the NaN-aware branch
  // only for types that are not integral.
  return {"Abs_16s", nrxsAbs_16s, nrxsAbs_16s_I, absolute, true};
}
template <>
Unary<int32_t> absOf() {
  return {"Abs_32s", nrxsAbs_32s, nrxsAbs_32s_I, absolute, true};
}

// The same n and seed give the same values, so a failing case can be repeated.
template <typename T>
std::vector<T> inputs(size_t n, uint32_t seed) {
  if constexpr (std::is_integral_v<T>) {
    std::mt19937 rng(seed);
    std::vector<T> v(n);
    for (T& x : v) {
      // Every few elements one of the extremes.
      const uint32_t r = static_cast<uint32_t>(rng());
      // A draw divisible by 5 becomes an extreme: 15 is odd and gives the minimum, 20 is even and
      // gives the minimum plus one. Both have the maximum as their absolute value, the first by
      // saturation and the second exactly. Other draws are cut to the width of T.
      x = r % 5 == 0 ? (r % 2 ? std::numeric_limits<T>::min() : static_cast<T>(std::numeric_limits<T>::min() + 1))
                     : static_cast<T>(r);
    }
    return v;
  } else {
    return randomElements<T>(n, seed);
  }
}

// Out of place, with pDst equal to pSrc, and in place, against the
// reference; guards, the unchanged source and the MXCSR control bits.
template <typename T>
::testing::AssertionResult unaryMatches(const Unary<T>& u, const std::vector<T>& x, size_t os, size_t od) {
  const size_t n = x.size();
  const int len = static_cast<int>(n);
  std::vector<T> expected(n);
  // The reference runs under the MXCSR in force at the call, so a caller that changes the mode
  // changes it for both sides.
  for (size_t i = 0; i < n; ++i) expected[i] = u.ref(x[i]);
  // Checks one result in order: status first, since a failed call leaves nothing worth comparing,
  // then values, then guards. The label with name, length and offsets is added once, whichever
  // check failed.
  auto same = [&](const char* what, nrxStatus st, Vec<T>& v) {
    if (st != nrxStatusOk) return ::testing::AssertionFailure() << what << ": status " << st;
    ::testing::AssertionResult r = nrxtest::bitEqual(v.ptr(), expected.data(), n);
    if constexpr (!std::is_integral_v<T>) {
      // Replaces the bitwise verdict for the squares. Complex types come through here too, as they
      // are not integral.
      if (!u.exact) r = nrxtest::nanAwareEqual(v.ptr(), expected.data(), n);
    }
    if (r) r = v.buf.guardsIntact();
    if (!r) r << " (" << u.name << " " << what << ", len " << n << ", offsets " << os << "/" << od << ")";
    return r;
  };
  // Created after the reference values are ready, so the flags raised by the scalar instructions
  // fall outside what it observes.
  const nrxtest::FpEnvGuard env;
  Vec<T> s(x, os);
  Vec<T> d(n, od);
  ::testing::AssertionResult r = same("out of place", u.out(s.ptr(), d.ptr(), len), d);
  // An out-of-place call must leave its source as it was, so s is compared with the values it was
  // loaded from.
  if (r) r = nrxtest::bitEqual(s.ptr(), x.data(), n);
  if (r) {
    // Loaded anew, because the call overwrites its own input. It sits at the destination offset
    // od; os applies only to the separate source above.
    Vec<T> io(x, od);
    r = same("pDst == pSrc", u.out(io.ptr(), io.ptr(), len), io);
  }
  if (r) {
    Vec<T> io(x, od);
    r = same("in place", u.inPlace(io.ptr(), len), io);
  }
  // Done last so that one check covers all three calls. Arithmetic flags may have been raised,
  // which is normal for inexact squares.
  if (r) r = env.check(nrxtest::StickyFlags::kMaySet);
  return r;
}

template <typename T>
void expectUnaryStatuses(const Unary<T>& u) {
  SCOPED_TRACE(u.name);
  Vec<T> src(inputs<T>(5, 1), 2);
  Vec<T> dst(5, 4);
  dst.buf.fillSentinel();
  nrxtest::StatusTableOptions opt;
  // nothingWritten copies the source bytes at this moment, so src must already hold its values.
  // The returned function refers to both buffers, which therefore have to outlive opt.
  opt.untouched = multest::nothingWritten(dst.buf, src.buf);
  nrxtest::expectStatusTable(u.out, opt, static_cast<const T*>(src.ptr()), dst.ptr(), nrxtest::kLen);
  // The in-place form receives src as its array, so a write by it would show in the source half of
  // the untouched check.
  nrxtest::expectStatusTable(u.inPlace, opt, src.ptr(), nrxtest::kLen);
}

// Every length up to two blocks and a tail, and longer ones, at every
// 16-byte alignment of each pointer.
template <typename T>
void expectEveryLengthAndAlignment(const Unary<T>& u) {
  uint32_t seed = 1;
  std::vector<int> lengths;
  for (int len = 1; len <= 40; ++len) lengths.push_back(len);
  lengths.insert(lengths.end(), {100, 1001});
  for (int len : lengths) {
    // The offsets move by single bytes, so many of them are not multiples of the element size.
    // With 42 lengths and 256 offset pairs this makes 10752 runs, each with its own seed.
    for (size_t os = 0; os < 16; ++os) {
      for (size_t od = 0; od < 16; ++od) {
        ASSERT_TRUE(unaryMatches(u, inputs<T>(static_cast<size_t>(len), seed++), os, od));
      }
    }
  }
}

template <typename T>
void expectNoAccessPastEitherEnd(const Unary<T>& u) {
  using nrxtest::PageSide;
  for (int len = 1; len <= 70; ++len) {
    const size_t bytes = static_cast<size_t>(len) * sizeof(T);
    for (PageSide side : {PageSide::kAfter, PageSide::kBefore}) {
      for (size_t shift : {0u, 2u, 4u, 8u, 12u, 1u}) {
        // With kAfter the array is pushed to the end of its allocation; with kBefore it starts at
        // the first byte. For three int32_t and shift 4 the source has 16 bytes and the array
        // fills bytes 4 to 15, while the destination has 24 bytes and its array starts at 12.
        const size_t at = side == PageSide::kAfter ? shift : 0;
        nrxtest::PageGuardedBytes s(bytes + shift, side);
        nrxtest::PageGuardedBytes d(bytes + 16 - shift, side);
        T* ps = reinterpret_cast<T*>(s.data() + at);
        T* pd = reinterpret_cast<T*>(d.data() + (side == PageSide::kAfter ? 16 - shift : 0));
        multest::putAll(ps, inputs<T>(static_cast<size_t>(len), 3));
        ASSERT_EQ(u.out(ps, pd, len), nrxStatusOk) << u.name;
        // Runs second because it overwrites the source, which the out-of-place call still needed.
        // An access outside the arrays would fault, so only the status is checked here.
        ASSERT_EQ(u.inPlace(ps, len), nrxStatusOk) << u.name;
      }
    }
  }
}

// ---- Squares -------------------------------------------------------------------

template <typename T>
class Squares : public nrxtest::FpEnvTest {};

using FloatTypes = ::testing::Types<float, double, nrx32fc, nrx64fc>;
TYPED_TEST_SUITE(Squares, FloatTypes);

TYPED_TEST(Squares, CheckPointersThenLengthAndWriteNothing) { expectUnaryStatuses(sqrOf<TypeParam>()); }

TYPED_TEST(Squares, EveryLengthAndAlignmentMatchesTheScalarSquares) {
  expectEveryLengthAndAlignment(sqrOf<TypeParam>());
}

TYPED_TEST(Squares, EveryMxcsrModeMatchesTheScalarSquares) {
  uint32_t seed = 40;
  // The mode value goes unused, since what matters is the MXCSR under which the lambda runs. seed
  // lives outside the lambda, so each mode gets new values. A failed ASSERT returns from the
  // lambda only, not from the test.
  nrxtest::forEachSseMode([&](uint32_t) {
    for (int len : {1, 3, 8, 21, 100}) {
      for (size_t off : {0u, 8u, 1u}) {
        ASSERT_TRUE(unaryMatches(sqrOf<TypeParam>(), inputs<TypeParam>(static_cast<size_t>(len), seed++), off, off));
      }
    }
  });
}

TYPED_TEST(Squares, NoAccessPastEitherEnd) { expectNoAccessPastEitherEnd(sqrOf<TypeParam>()); }

TEST(RealSquares, SignsOverflowAndUnderflow) {
  const float inf = std::numeric_limits<float>::infinity();
  // With the default rounding, 1e-30 squared is 1e-60, below the smallest subnormal, and becomes
  // 0. 2e19 squared is 4e38, above the float maximum of about 3.4e38, and becomes infinity.
  const std::vector<float> x{-0.0f, -inf, 1e-30f, 2e19f, -3.0f};
  const std::vector<float> e{0.0f, inf, 0.0f, inf, 9.0f};
  // Four copies make 20 elements. Five values per copy shift by one position modulo four each
  // time, so each value passes through all four float lanes of a 16-byte vector.
  for (int copies : {1, 4}) {
    std::vector<float> xs;
    std::vector<float> es;
    for (int c = 0; c < copies; ++c) {
      xs.insert(xs.end(), x.begin(), x.end());
      es.insert(es.end(), e.begin(), e.end());
    }
    Vec<float> s(xs, 0);
    Vec<float> d(xs.size(), 0);
    ASSERT_EQ(nrxsSqr_32f(s.ptr(), d.ptr(), static_cast<int>(xs.size())), nrxStatusOk);
    // Compared by bits because -0 and +0 are equal under ==, and the square of -0 must be +0.
    EXPECT_TRUE(nrxtest::bitEqual(d.ptr(), es.data(), es.size()));
  }
}

TEST(ComplexSquares, TheFormulasSpecialValues) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    nrx32fc x;
    nrx32fc e;  // NaN where either part is any NaN
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The special values follow from the separate steps. (inf, 0) has inf * 0 = NaN in its imaginary
  // part. For (1e20, 1e20) both squares overflow and inf - inf is NaN. For (2e19, 1e19) the
  // product 2e38 still fits, but adding it to itself overflows.
  const Case cases[] = {{{3, 4}, {-7, 24}},       {{1, 1}, {0, 2}},        {{inf, 0}, {inf, nan}},
                        {{1e20f, 1e20f}, {nan, inf}}, {{2e19f, 1e19f}, {inf, inf}}};
  for (const Case& c : cases) {
    for (int len : {1, 4, 9, 20}) {
      const std::vector<nrx32fc> x(static_cast<size_t>(len), c.x);
      const std::vector<nrx32fc> e(static_cast<size_t>(len), c.e);
      Vec<nrx32fc> s(x, 0);
      // Offset 8 is one complex element, so source and destination differ in their position within
      // a 16-byte vector.
      Vec<nrx32fc> d(x.size(), 8);
      ASSERT_EQ(nrxsSqr_32fc(s.ptr(), d.ptr(), len), nrxStatusOk);
      EXPECT_TRUE(nrxtest::nanAwareEqual(d.ptr(), e.data(), e.size())) << c.x.re << ", " << c.x.im;
    }
  }
}

// The squares are the complex products of each element with itself.
template <typename T>
void expectSquaresEqualProducts(nrxStatus (*sqr)(const T*, T*, int), nrxStatus (*mul)(const T*, const T*, T*, int)) {
  uint32_t seed = 90;
  nrxtest::forEachSseMode([&](uint32_t) {
    for (int len : {1, 2, 3, 5, 8, 13, 64, 257}) {
      for (size_t off : {0u, 8u, 4u}) {
        const std::vector<T> x = randomElements<T>(static_cast<size_t>(len), seed++);
        Vec<T> s(x, off);
        Vec<T> viaSqr(x.size(), off);
        Vec<T> viaMul(x.size(), 0);
        ASSERT_EQ(sqr(s.ptr(), viaSqr.ptr(), len), nrxStatusOk);
        // The same pointer is passed for both factors, so the product sees exactly the elements
        // that were squared. Its destination stays at offset 0 whatever off is.
        ASSERT_EQ(mul(s.ptr(), s.ptr(), viaMul.ptr(), len), nrxStatusOk);
        // NaNs match whatever their payload, since the two functions may combine their operands
        // differently. The temporary from get() lives until the end of this expression, long
        // enough for the comparison.
        ASSERT_TRUE(nrxtest::nanAwareEqual(viaSqr.ptr(), viaMul.get().data(), x.size()));
      }
    }
  });
}

TEST(ComplexSquares, EqualTheComplexProductsOfEachElementWithItself) {
  expectSquaresEqualProducts(nrxsSqr_32fc, nrxsMul_32fc);
  expectSquaresEqualProducts(nrxsSqr_64fc, nrxsMul_64fc);
}

// ---- Absolute values ------------------------------------------------------------

template <typename T>
class AbsoluteValues : public nrxtest::FpEnvTest {};

using AbsTypes = ::testing::Types<float, double, int16_t, int32_t>;
TYPED_TEST_SUITE(AbsoluteValues, AbsTypes);

TYPED_TEST(AbsoluteValues, CheckPointersThenLengthAndWriteNothing) { expectUnaryStatuses(absOf<TypeParam>()); }

TYPED_TEST(AbsoluteValues, EveryLengthAndAlignmentMatchesTheReference) {
  expectEveryLengthAndAlignment(absOf<TypeParam>());
}

TYPED_TEST(AbsoluteValues, NoAccessPastEitherEnd) { expectNoAccessPastEitherEnd(absOf<TypeParam>()); }

// The sign bit cleared, with flags cleared before and none raised after,
// under every MXCSR mode (FTZ and DAZ would change subnormals if any
// arithmetic ran).
template <typename F>
void expectSignBitCleared(const std::vector<F>& x) {
  const Unary<F> u = absOf<F>();
  std::vector<F> expected(x.size());
  for (size_t i = 0; i < x.size(); ++i) expected[i] = absolute(x[i]);
  nrxtest::forEachSseMode([&](uint32_t) {
    for (size_t off : {0u, 4u, 1u}) {
      Vec<F> s(x, off);
      Vec<F> d(x.size(), off);
      // Status flags are sticky, so one left over from earlier work would look as if the function
      // had raised it. They have to be cleared before the guard is created.
      nrxtest::writeMxcsr(nrxtest::readMxcsr() & ~nrxtest::kMxcsrFlags);
      nrxtest::clearX87Flags();
      const nrxtest::FpEnvGuard env;
      // The out-of-place call goes first, while s still holds the input; the in-place call then
      // replaces it.
      ASSERT_EQ(u.out(s.ptr(), d.ptr(), static_cast<int>(x.size())), nrxStatusOk);
      ASSERT_EQ(u.inPlace(s.ptr(), static_cast<int>(x.size())), nrxStatusOk);
      // Checked straight after the calls. A pure bit operation raises no flag even for signalling
      // NaNs, whereas arithmetic on one would raise the invalid flag.
      ASSERT_TRUE(env.check(nrxtest::StickyFlags::kMustStayClear));
      ASSERT_TRUE(nrxtest::bitEqual(d.ptr(), expected.data(), x.size()));
      ASSERT_TRUE(nrxtest::bitEqual(s.ptr(), expected.data(), x.size()));
    }
  });
}

TEST(FloatAbsoluteValues, EveryExponentNaNsAndSubnormalsKeepAllButTheSignBit) {
  std::mt19937 rng(3);
  std::vector<float> x;
  for (uint32_t e = 0; e < 256; ++e) {
    for (int k = 0; k < 8; ++k) {
      // A zero mantissa gives zero at exponent 0 and infinity at 255. A mantissa of 1 gives the
      // smallest subnormal and a signalling NaN there. The other six are random, so with both
      // signs the loops add 256 * 8 * 2 = 4096 values.
      const uint32_t mantissa = k == 0 ? 0 : (k == 1 ? 1 : static_cast<uint32_t>(rng()) & 0x7FFFFF);
      x.push_back(bitsToFloat((e << 23) | mantissa));
      x.push_back(bitsToFloat(0x80000000u | (e << 23) | mantissa));
    }
  }
  for (uint32_t b : {0x7F800001u, 0xFF800001u, 0xFFC00000u, 0x7FBFFFFFu, 0x807FFFFFu, 0x80000001u, 0x80000000u}) {
    x.push_back(bitsToFloat(b));
  }
  expectSignBitCleared(x);
  const std::vector<float> signedNaN{bitsToFloat(0xFFC00000u)};
  Vec<float> s(signedNaN, 0);
  ASSERT_EQ(nrxsAbs_32f_I(s.ptr(), 1), nrxStatusOk);
  // Held against a literal, so this check does not depend on the reference function absolute.
  EXPECT_EQ(floatBits(multest::get(s.ptr(), 0)), 0x7FC00000u);
}

TEST(FloatAbsoluteValues, DoublesKeepAllButBit63) {
  std::mt19937_64 rng(4);
  std::vector<double> x;
  // Steps of 7 visit 293 exponents and end at 2044, so the all-ones exponent 2047 is not reached.
  // Infinities and NaNs come only from the list below.
  for (uint64_t e = 0; e < 2048; e += 7) {
    x.push_back(bitsToDouble((e << 52) | (rng() & 0xFFFFFFFFFFFFFull)));
    x.push_back(bitsToDouble(0x8000000000000000ull | (e << 52) | (rng() & 0xFFFFFFFFFFFFFull)));
  }
  for (uint64_t b : {0x7FF0000000000001ull, 0xFFF0000000000001ull, 0xFFF8000000000000ull, 0x8000000000000001ull,
                     0x800FFFFFFFFFFFFFull, 0xFFF0000000000000ull, 0x8000000000000000ull}) {
    x.push_back(bitsToDouble(b));
  }
  expectSignBitCleared(x);
}

TEST(IntegerAbsoluteValues, EverySixteenBitValueAndTheThirtyTwoBitExtremes) {
  std::vector<int16_t> all(65536);
  // The index is turned into an int before subtracting, because size_t would wrap below zero.
  // Index 0 gives -32768 and index 65535 gives 32767.
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int16_t>(static_cast<int>(i) - 32768);
  ASSERT_TRUE(unaryMatches(absOf<int16_t>(), all, 0, 0));
  // Offsets 6 and 2 are whole elements, but differ, so the two arrays cannot both sit on a 16-byte
  // boundary.
  ASSERT_TRUE(unaryMatches(absOf<int16_t>(), all, 6, 2));
  Vec<int16_t> edges(std::vector<int16_t>{-32768, -32767, -1, 0, 32767}, 0);
  ASSERT_EQ(nrxsAbs_16s_I(edges.ptr(), 5), nrxStatusOk);
  EXPECT_EQ(edges.get(), (std::vector<int16_t>{32767, 32767, 1, 0, 32767}));

  const int32_t min = std::numeric_limits<int32_t>::min();
  for (int len : {1, 3, 8, 17}) {
    Vec<int32_t> v(std::vector<int32_t>(static_cast<size_t>(len), min), 0);
    // The minimum plus one has an exact absolute value, 2147483647, the same number the minimum
    // saturates to. The first array goes through the in-place function, this one through the
    // two-pointer function with equal pointers.
    Vec<int32_t> w(std::vector<int32_t>(static_cast<size_t>(len), min + 1), 4);
    ASSERT_EQ(nrxsAbs_32s_I(v.ptr(), len), nrxStatusOk);
    ASSERT_EQ(nrxsAbs_32s(w.ptr(), w.ptr(), len), nrxStatusOk);
    EXPECT_EQ(v.get(), std::vector<int32_t>(static_cast<size_t>(len), 0x7FFFFFFF));
    EXPECT_EQ(w.get(), std::vector<int32_t>(static_cast<size_t>(len), 0x7FFFFFFF));
  }
}

}  // namespace
