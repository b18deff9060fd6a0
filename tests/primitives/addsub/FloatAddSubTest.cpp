#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "primitives/addsub/AddSubKernels.h"
#include "tests/primitives/addsub/FloatFunctions.h"
#include "tests/primitives/addsub/StatusOptions.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/GuardedBuffer.h"
#include "tests/support/primitives/PageGuard.h"

namespace nrxtest {
namespace {

// ---- Values --------------------------------------------------------------

template <class S, class U>
S fromBits(U u) {
  S s;
  std::memcpy(&s, &u, sizeof s);
  return s;
}

template <class S>
S interesting(std::mt19937& rng) {
  using U = std::conditional_t<sizeof(S) == 4, uint32_t, uint64_t>;
  constexpr int kMant = std::numeric_limits<S>::digits - 1;
  const U sign = (rng() & 1) ? U{1} << (sizeof(S) * 8 - 1) : 0;
  const U mant = static_cast<U>((static_cast<uint64_t>(rng()) << 32 | rng()) & ((uint64_t{1} << kMant) - 1));
  const U expAll = ~U{0} >> 1 & ~((U{1} << kMant) - 1);
  switch (rng() % 20) {
    case 0:
      return fromBits<S>(sign);  // +-0
    case 1:
      return fromBits<S>(sign | expAll);  // +-inf
    case 2:
      return fromBits<S>(sign | expAll | (U{1} << (kMant - 1)) | (mant >> 1));  // quiet NaN
    case 3:
      return fromBits<S>(sign | expAll | (mant >> 1) | 1);  // signalling NaN
    case 4:
    case 5:
      return fromBits<S>(sign | (mant | 1));  // denormal
    case 6:
      return fromBits<S>(sign | (expAll - (U{1} << kMant)) | mant);  // near the largest
    case 7:
      return fromBits<S>(sign | (U{1} << kMant) | mant);  // smallest normals
    default: {
      // Ordinary values of similar sizes, so sums round.
      const U bias = static_cast<U>(std::numeric_limits<S>::max_exponent - 1) << kMant;
      std::uniform_int_distribution<int> e(-40, 40);
      return std::ldexp(fromBits<S>(sign | bias | mant), e(rng));
    }
  }
}

std::vector<uint8_t> randomScalars(const FloatFn& f, size_t elements, std::mt19937& rng) {
  std::vector<uint8_t> out(elements * f.elementBytes());
  for (size_t j = 0; j < elements * f.parts(); ++j) {
    if (f.doubles()) {
      const double v = interesting<double>(rng);
      std::memcpy(out.data() + 8 * j, &v, 8);
    } else {
      const float v = interesting<float>(rng);
      std::memcpy(out.data() + 4 * j, &v, 4);
    }
  }
  return out;
}

// ---- One call on guarded operands ----------------------------------------

enum class Alias { kSeparate, kDstIsSrc1, kDstIsSrc2 };

struct Offsets {
  size_t a;
  size_t b;
  size_t d;
};

// Operands at given byte offsets in guarded buffers, refilled per call.
class Operands {
 public:
  Operands(const FloatFn& f, size_t capacity, Offsets off)
      : mF(f), mA(capacity * f.elementBytes(), off.a), mB(capacity * f.elementBytes(), off.b),
        mD(capacity * f.elementBytes(), off.d) {}

  // Runs f over len elements in the given aliasing and checks the result
  // against the oracle, the guards and the untouched bytes past len.
  ::testing::AssertionResult check(size_t len, Alias alias, const void* val, std::mt19937& rng) {
    const size_t bytes = len * mF.elementBytes();
    mA.fillSentinel();
    mB.fillSentinel();
    mD.fillSentinel();
    const std::vector<uint8_t> x = randomScalars(mF, len, rng);
    const std::vector<uint8_t> y = randomScalars(mF, len, rng);
    std::memcpy(mA.data(), x.data(), bytes);
    std::memcpy(mB.data(), y.data(), bytes);
    std::memcpy(mD.data(), y.data(), bytes);
    uint8_t* dst = mD.data();
    GuardedBytes* written = &mD;
    if (alias == Alias::kDstIsSrc1) {
      dst = mA.data();
      written = &mA;
    } else if (alias == Alias::kDstIsSrc2) {
      dst = mB.data();
      written = &mB;
    }
    // With a constant in place the vector is pSrcDst, which holds y.
    const bool vectorIsDst = mF.inPlace && !mF.twoSources();
    const std::vector<uint8_t> expected = floatExpected(mF, vectorIsDst ? y : x, y, val);
    const void* a = mA.data();
    if (!mF.inPlace && !mF.twoSources() && alias == Alias::kDstIsSrc1) a = dst;
    const nrxStatus st = mF.call(a, mB.data(), dst, static_cast<int>(len), val);
    if (st != nrxStatusOk) return ::testing::AssertionFailure() << "status " << st;
    ::testing::AssertionResult r = mF.op == FloatOp::kAdd || mF.op == FloatOp::kAddC
                                       ? addsEqual(dst, expected.data(), len)
                                       : bitEqual(dst, expected.data(), bytes);
    if (!r) return r << " at len " << len;
    for (GuardedBytes* g : {&mA, &mB, &mD}) {
      r = g->guardsIntact();
      if (!r) return r << " at len " << len;
      for (size_t i = bytes; i < g->bytes(); ++i) {
        if (g->data()[i] != GuardedBytes::kSentinel) {
          return ::testing::AssertionFailure() << "byte " << i << " past len " << len << " written";
        }
      }
    }
    if (written != &mA && !mF.inPlace && std::memcmp(mA.data(), x.data(), bytes) != 0) {
      return ::testing::AssertionFailure() << "source changed at len " << len;
    }
    return ::testing::AssertionSuccess();
  }

 private:
  // A sum of two NaNs may carry either payload: any NaN matches any NaN.
  ::testing::AssertionResult addsEqual(const void* actual, const void* expected, size_t len) {
    if (mF.doubles()) {
      return nanAwareEqual(static_cast<const double*>(actual), static_cast<const double*>(expected),
                           len * mF.parts());
    }
    return nanAwareEqual(static_cast<const float*>(actual), static_cast<const float*>(expected), len * mF.parts());
  }
  static ::testing::AssertionResult bitEqual(const void* actual, const void* expected, size_t bytes) {
    return bytesEqual(actual, expected, bytes);
  }

  const FloatFn& mF;
  GuardedBytes mA;
  GuardedBytes mB;
  GuardedBytes mD;
};

std::vector<Alias> aliasesOf(const FloatFn& f) {
  if (f.inPlace) return {Alias::kSeparate};
  if (f.twoSources()) return {Alias::kSeparate, Alias::kDstIsSrc1, Alias::kDstIsSrc2};
  return {Alias::kSeparate, Alias::kDstIsSrc1};
}

// A constant that is neither zero nor NaN, so every path computes.
std::vector<uint8_t> someConstant(const FloatFn& f, std::mt19937& rng) {
  std::vector<uint8_t> v = randomScalars(f, 1, rng);
  for (size_t p = 0; p < f.parts(); ++p) {
    if (f.doubles()) {
      const double d = 1.0 + 0.37 * static_cast<double>(rng() % 100);
      std::memcpy(v.data() + 8 * p, &d, 8);
    } else {
      const float d = 1.0f + 0.37f * static_cast<float>(rng() % 100);
      std::memcpy(v.data() + 4 * p, &d, 4);
    }
  }
  return v;
}

// The short-path limit of the function's kernel, in elements.
size_t shortLimit(const FloatFn& f) {
  switch (f.kind) {
    case FloatKind::k32f:
      return 11;
    case FloatKind::k64f:
    case FloatKind::k32fc:
      return 5;
    case FloatKind::k64fc:
      return 1;
  }
  return 1;
}

// ---- Statuses ------------------------------------------------------------

TEST(FloatAddSubStatus, PointersThenLengthAndNothingWritten) {
  for (const FloatFn& f : floatFunctions()) {
    SCOPED_TRACE(f.name);
    GuardedBytes a(5 * f.elementBytes(), 1);
    GuardedBytes b(5 * f.elementBytes(), 2);
    GuardedBytes d(5 * f.elementBytes(), 3);
    const double val[2] = {1.0, 2.0};
    const bool realForm = f.complex() && f.twoSources();
    StatusTableOptions opt = addSubStatusOptions(a, b, d, realForm);
    auto call = [&](const void* pa, const void* pb, void* pd, int len) { return f.call(pa, pb, pd, len, val); };
    if (f.inPlace && !f.twoSources()) {
      expectStatusTable([&](void* pd, int len) { return f.call(nullptr, nullptr, pd, len, val); }, opt,
                        static_cast<void*>(d.data()), kLen);
    } else if (f.inPlace || !f.twoSources()) {
      expectStatusTable([&](const void* pa, void* pd, int len) { return call(pa, nullptr, pd, len); }, opt,
                        static_cast<const void*>(a.data()), static_cast<void*>(d.data()), kLen);
    } else {
      expectStatusTable(call, opt, static_cast<const void*>(a.data()), static_cast<const void*>(b.data()),
                        static_cast<void*>(d.data()), kLen);
    }
    if (realForm) {
      EXPECT_EQ(f.call(nullptr, nullptr, nullptr, 0, val), nrxStatusBadLength);
      EXPECT_EQ(f.call(nullptr, nullptr, nullptr, -3, val), nrxStatusBadLength);
      EXPECT_EQ(f.call(nullptr, nullptr, nullptr, 1, val), nrxStatusNullPointer);
      EXPECT_TRUE(opt.untouched());
    }
  }
}

// ---- Lengths, offsets and aliasing against the oracle --------------------

// Every pointer at every byte offset 0 to 15 together, at lengths around
// the short path and the first block.
TEST(FloatAddSub, FullOffsetGridAtShortLengthsMatchesTheOracle) {
  std::mt19937 rng(11);
  for (const FloatFn& f : floatFunctions()) {
    SCOPED_TRACE(f.name);
    const size_t lim = shortLimit(f);
    std::vector<size_t> lengths{1, lim > 1 ? lim - 1 : 2, lim, lim + 1, lim + 8, 2 * lim + 9};
    const std::vector<uint8_t> val = someConstant(f, rng);
    const size_t bOffsets = f.twoSources() && !f.inPlace ? 16 : 1;
    const size_t aOffsets = f.inPlace && !f.twoSources() ? 1 : 16;
    for (size_t oa = 0; oa < aOffsets; ++oa) {
      for (size_t ob = 0; ob < bOffsets; ++ob) {
        for (size_t od = 0; od < 16; ++od) {
          Operands ops(f, 2 * lim + 9, {oa, ob, od});
          for (size_t len : lengths) {
            for (Alias al : aliasesOf(f)) {
              ASSERT_TRUE(ops.check(len, al, val.data(), rng)) << "offsets " << oa << " " << ob << " " << od;
            }
          }
        }
      }
    }
  }
}

// Lengths 1 to 40, each pointer's offset varied alone.
TEST(FloatAddSub, LengthsOneToFortyAtEachPointerOffsetMatchTheOracle) {
  std::mt19937 rng(12);
  std::vector<size_t> lengths;
  for (size_t n = 1; n <= 40; ++n) lengths.push_back(n);
  for (const FloatFn& f : floatFunctions()) {
    SCOPED_TRACE(f.name);
    const std::vector<uint8_t> val = someConstant(f, rng);
    for (size_t which = 0; which < 3; ++which) {
      for (size_t o = 0; o < 16; ++o) {
        Offsets off{3, 9, 0};
        (which == 0 ? off.a : which == 1 ? off.b : off.d) = o;
        Operands ops(f, 40, off);
        for (size_t len : lengths) {
          for (Alias al : aliasesOf(f)) ASSERT_TRUE(ops.check(len, al, val.data(), rng)) << "offset " << o;
        }
      }
    }
  }
}

// The encoder's five calls on its frame sizes.
TEST(FloatAddSub, TheEncodersCallsOnFrameSizesMatchTheOracle) {
  std::mt19937 rng(17);
  const char* const names[] = {"nrxsAdd_32f", "nrxsAdd_32f_I", "nrxsAddC_32f", "nrxsSub_32f", "nrxsSub_32f_I"};
  const Offsets offsets[] = {{0, 0, 0}, {0, 16, 32}, {4, 8, 12}, {8, 4, 4}};
  for (const char* name : names) {
    const FloatFn& f = floatFunction(name);
    SCOPED_TRACE(f.name);
    const std::vector<uint8_t> val = someConstant(f, rng);
    for (const Offsets& off : offsets) {
      Operands ops(f, 2048, off);
      for (size_t len : {size_t{1024}, size_t{2048}}) {
        for (Alias al : aliasesOf(f)) ASSERT_TRUE(ops.check(len, al, val.data(), rng));
      }
    }
  }
}

// Beyond the streaming switch of ownsAdd_32f (10922 blocks), ownsAdd_64f
// and ownsAddC_64fc (16384 blocks): the same elements as short vectors.
TEST(FloatAddSub, LongVectorsAroundTheStreamingSwitchMatchTheOracle) {
  std::mt19937 rng(13);
  struct Range {
    const char* name;
    size_t from;
    size_t to;
  };
  const Range ranges[] = {{"nrxsAdd_32f", 87376, 87400},
                          {"nrxsAdd_64f", 43688, 43700},
                          {"nrxsAddC_64fc", 32760, 32780},
                          {"nrxsSub_32f", 87376, 87380},
                          {"nrxsAddC_32f_I", 262144, 262160}};
  const Offsets offsets[] = {{0, 0, 0}, {4, 8, 4}, {1, 2, 3}};
  for (const Range& r : ranges) {
    const FloatFn& f = floatFunction(r.name);
    SCOPED_TRACE(f.name);
    const std::vector<uint8_t> val = someConstant(f, rng);
    for (const Offsets& off : offsets) {
      Operands ops(f, r.to, off);
      for (size_t len = r.from; len <= r.to; len += (r.to - r.from) / 2) {
        ASSERT_TRUE(ops.check(len, Alias::kSeparate, val.data(), rng)) << "offsets " << off.a << " " << off.d;
      }
    }
  }
}

// Reading or writing one element past either end would fault.
TEST(FloatAddSub, VectorsAgainstInaccessiblePagesStayWithinBounds) {
  std::mt19937 rng(14);
  for (const FloatFn& f : floatFunctions()) {
    SCOPED_TRACE(f.name);
    const std::vector<uint8_t> val = someConstant(f, rng);
    for (size_t len : {size_t{1}, size_t{3}, size_t{13}, size_t{37}}) {
      for (PageSide side : {PageSide::kAfter, PageSide::kBefore}) {
        const size_t bytes = len * f.elementBytes();
        PageGuardedBytes a(bytes, side);
        PageGuardedBytes b(bytes, side);
        PageGuardedBytes d(bytes, side);
        EXPECT_EQ(f.call(a.data(), b.data(), d.data(), static_cast<int>(len), val.data()), nrxStatusOk);
      }
    }
  }
}

// ---- The floating-point environment ------------------------------------

class FloatAddSubEnv : public FpEnvTest {};

// Under every rounding mode, with FTZ and DAZ on and off: the oracle's bits
// under the same MXCSR, the control bits unchanged, earlier flags kept.
TEST_F(FloatAddSubEnv, EveryModeGivesTheOraclesBitsAndKeepsMxcsr) {
  std::mt19937 rng(15);
  for (const FloatFn& f : floatFunctions()) {
    SCOPED_TRACE(f.name);
    const std::vector<uint8_t> val = someConstant(f, rng);
    Operands ops(f, 40, {4, 8, 0});
    Operands odd(f, 40, {1, 6, 3});
    forEachSseMode([&](uint32_t mxcsr) {
      for (size_t len : {size_t{7}, size_t{40}}) {
        writeMxcsr(mxcsr | kMxcsrFlags);
        ASSERT_TRUE(ops.check(len, Alias::kSeparate, val.data(), rng));
        ASSERT_TRUE(odd.check(len, Alias::kSeparate, val.data(), rng));
        const uint32_t after = readMxcsr();
        EXPECT_EQ(after & kMxcsrControl, mxcsr & kMxcsrControl);
        EXPECT_EQ(after & kMxcsrFlags, kMxcsrFlags) << "a sticky flag was cleared";
      }
    });
  }
}

// Under round to nearest without FTZ and DAZ a float sum is the double sum
// rounded once.
TEST_F(FloatAddSubEnv, SinglePrecisionEqualsTheRoundedDoubleResult) {
  writeMxcsr(0x1F80);
  std::mt19937 rng(16);
  std::uniform_real_distribution<float> u(-1e6f, 1e6f);
  const size_t n = 1000;
  std::vector<float> a(n), b(n), d(n);
  for (size_t i = 0; i < n; ++i) {
    a[i] = u(rng) * std::ldexp(1.0f, static_cast<int>(rng() % 40) - 20);
    b[i] = u(rng);
  }
  const float c = 0.1f;
  auto check = [&](const char* what, auto ref) {
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(d[i], ref(i)) << what << " element " << i;
  };
  ASSERT_EQ(nrxsAdd_32f(a.data(), b.data(), d.data(), n), nrxStatusOk);
  check("Add", [&](size_t i) { return static_cast<float>(static_cast<double>(a[i]) + b[i]); });
  ASSERT_EQ(nrxsSub_32f(a.data(), b.data(), d.data(), n), nrxStatusOk);
  check("Sub", [&](size_t i) { return static_cast<float>(static_cast<double>(b[i]) - a[i]); });
  ASSERT_EQ(nrxsAddC_32f(a.data(), c, d.data(), n), nrxStatusOk);
  check("AddC", [&](size_t i) { return static_cast<float>(static_cast<double>(a[i]) + c); });
  ASSERT_EQ(nrxsSubC_32f(a.data(), c, d.data(), n), nrxStatusOk);
  check("SubC", [&](size_t i) { return static_cast<float>(static_cast<double>(a[i]) - c); });
  ASSERT_EQ(nrxsSubCRev_32f(a.data(), c, d.data(), n), nrxStatusOk);
  check("SubCRev", [&](size_t i) { return static_cast<float>(c - static_cast<double>(a[i])); });
}

// ---- Zero constants and signs -------------------------------------------

template <class S, class U>
void zeroConstantTable(const char* const* names, size_t count) {
  const S values[] = {S(0), -S(0), std::numeric_limits<S>::quiet_NaN(), S(1)};
  const U snan = sizeof(S) == 4 ? U(0x7F800001u) : U(0x7FF0000000000001ull);
  const S elements[] = {-S(0), fromBits<S>(snan), std::numeric_limits<S>::denorm_min(), S(3)};
  const size_t n = sizeof elements / sizeof elements[0];
  for (size_t k = 0; k < count; ++k) {
    const FloatFn& f = floatFunction(names[k]);
    SCOPED_TRACE(f.name);
    for (S val : values) {
      SCOPED_TRACE(::testing::Message() << "val " << val << (std::signbit(val) ? " (negative)" : ""));
      std::vector<S> src(elements, elements + n);
      std::vector<S> dst(n, S(7));
      if (f.inPlace) {
        dst = src;
        ASSERT_EQ(f.call(nullptr, nullptr, dst.data(), static_cast<int>(n), &val), nrxStatusOk);
      } else {
        ASSERT_EQ(f.call(src.data(), nullptr, dst.data(), static_cast<int>(n), &val), nrxStatusOk);
      }
      const std::vector<uint8_t> srcBytes(reinterpret_cast<const uint8_t*>(src.data()),
                                          reinterpret_cast<const uint8_t*>(src.data() + n));
      if (val == S(0)) {
        EXPECT_TRUE(bytesEqual(dst.data(), src.data(), n * sizeof(S))) << "a zero constant keeps every bit";
      } else {
        const std::vector<uint8_t> expected = floatExpected(f, srcBytes, srcBytes, &val);
        EXPECT_TRUE(nanAwareEqual(dst.data(), reinterpret_cast<const S*>(expected.data()), n));
        if (std::isnan(val)) {
          for (S x : dst) EXPECT_TRUE(std::isnan(x));
        }
      }
    }
  }
}

TEST(FloatAddSubZero, ZeroConstantsCopyOrLeaveTheVectorOthersCompute) {
  const char* const singles[] = {"nrxsAddC_32f", "nrxsAddC_32f_I", "nrxsSubC_32f", "nrxsSubC_32f_I"};
  zeroConstantTable<float, uint32_t>(singles, 4);
  const char* const doubles[] = {"nrxsAddC_64f", "nrxsAddC_64f_I", "nrxsSubC_64f", "nrxsSubC_64f_I"};
  zeroConstantTable<double, uint64_t>(doubles, 4);
}

TEST(FloatAddSubZero, ComplexZeroAndSubCRevZeroCompute) {
  const nrx32fc src[3] = {{-0.0f, -0.0f}, {0.0f, -0.0f}, {-0.0f, 1.0f}};
  nrx32fc dst[3];
  ASSERT_EQ(nrxsAddC_32fc(src, nrx32fc{0.0f, 0.0f}, dst, 3), nrxStatusOk);
  for (const nrx32fc& d : dst) {
    EXPECT_FALSE(std::signbit(d.re));
    EXPECT_FALSE(std::signbit(d.im));
  }
  const float x[2] = {0.0f, -0.0f};
  float y[2];
  ASSERT_EQ(nrxsSubCRev_32f(x, 0.0f, y, 2), nrxStatusOk);
  EXPECT_FALSE(std::signbit(y[0]));
  EXPECT_FALSE(std::signbit(y[1]));
  EXPECT_EQ(y[0], 0.0f);
}

TEST(FloatAddSubSigns, NanConstantsAndElementsKeepTheirSign) {
  const float positiveNan = fromBits<float>(uint32_t{0x7FC12345u});
  const float negativeNan = fromBits<float>(uint32_t{0xFFC54321u});
  std::vector<float> x{1.0f, -2.0f, 0.0f, -0.0f, 1e30f, -1e-40f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f};
  std::vector<float> d(x.size());
  ASSERT_EQ(nrxsSubC_32f(x.data(), positiveNan, d.data(), static_cast<int>(x.size())), nrxStatusOk);
  for (float v : d) {
    EXPECT_TRUE(std::isnan(v));
    EXPECT_FALSE(std::signbit(v));
  }
  x[5] = negativeNan;
  ASSERT_EQ(nrxsSubCRev_32f(x.data(), 2.5f, d.data(), static_cast<int>(x.size())), nrxStatusOk);
  EXPECT_TRUE(std::isnan(d[5]));
  EXPECT_TRUE(std::signbit(d[5]));
  ASSERT_EQ(nrxsSubCRev_32f_I(2.5f, x.data(), static_cast<int>(x.size())), nrxStatusOk);
  EXPECT_TRUE(std::isnan(x[5]));
  EXPECT_TRUE(std::signbit(x[5]));
}

TEST(FloatAddSubSigns, SubTakesTheFirstVectorFromTheSecond) {
  const float a[3] = {1.0f, 10.0f, -4.0f};
  const float b[3] = {5.0f, 2.0f, 4.0f};
  float d[3];
  ASSERT_EQ(nrxsSub_32f(a, b, d, 3), nrxStatusOk);
  EXPECT_EQ(d[0], 4.0f);
  EXPECT_EQ(d[1], -8.0f);
  EXPECT_EQ(d[2], 8.0f);
  const nrx32fc ca[2] = {{1.0f, 2.0f}, {3.0f, 4.0f}};
  const nrx32fc cb[2] = {{10.0f, 20.0f}, {30.0f, 40.0f}};
  nrx32fc cd[2];
  ASSERT_EQ(nrxsSub_32fc(ca, cb, cd, 2), nrxStatusOk);
  EXPECT_EQ(cd[0].re, 9.0f);
  EXPECT_EQ(cd[0].im, 18.0f);
  EXPECT_EQ(cd[1].re, 27.0f);
  EXPECT_EQ(cd[1].im, 36.0f);
  float sd[3] = {5.0f, 2.0f, 4.0f};
  ASSERT_EQ(nrxsSub_32f_I(a, sd, 3), nrxStatusOk);
  EXPECT_EQ(sd[1], -8.0f);
}

// ---- Kernels at length 0 -------------------------------------------------

// Every kernel accepts len 0 and writes nothing.
TEST(FloatAddSubKernels, LengthZeroWritesNothing) {
  GuardedBytes a(64, 4);
  GuardedBytes b(64, 8);
  GuardedBytes d(64, 12);
  auto pf = [&](GuardedBytes& g) { return reinterpret_cast<float*>(g.data()); };
  auto pd = [&](GuardedBytes& g) { return reinterpret_cast<double*>(g.data()); };
  auto pfc = [&](GuardedBytes& g) { return reinterpret_cast<nrx32fc*>(g.data()); };
  auto pdc = [&](GuardedBytes& g) { return reinterpret_cast<nrx64fc*>(g.data()); };
  ownsAdd_32f(pf(a), pf(b), pf(d), 0);
  ownsAdd_32f_I(pf(a), pf(d), 0);
  ownsSub_32f(pf(a), pf(b), pf(d), 0);
  ownsSub_32f_I(pf(a), pf(d), 0);
  ownsAddC_32f(pf(a), 1.0f, pf(d), 0);
  ownsAddC_32f_I(1.0f, pf(d), 0);
  ownsSubC_32f(pf(a), 1.0f, pf(d), 0);
  ownsSubC_32f_I(1.0f, pf(d), 0);
  ownsSubCRev_32f(pf(a), 1.0f, pf(d), 0);
  ownsSubCRev_32f_I(1.0f, pf(d), 0);
  ownsAdd_64f(pd(a), pd(b), pd(d), 0);
  ownsAdd_64f_I(pd(a), pd(d), 0);
  ownsSub_64f(pd(a), pd(b), pd(d), 0);
  ownsSub_64f_I(pd(a), pd(d), 0);
  ownsAddC_64f(pd(a), 1.0, pd(d), 0);
  ownsAddC_64f_I(1.0, pd(d), 0);
  ownsSubC_64f(pd(a), 1.0, pd(d), 0);
  ownsSubC_64f_I(1.0, pd(d), 0);
  ownsSubCRev_64f(pd(a), 1.0, pd(d), 0);
  ownsSubCRev_64f_I(1.0, pd(d), 0);
  const nrx32fc cf{1.0f, 2.0f};
  const nrx64fc cd{1.0, 2.0};
  ownsAddC_32fc(pfc(a), cf, pfc(d), 0);
  ownsAddC_32fc_I(cf, pfc(d), 0);
  ownsSubC_32fc(pfc(a), cf, pfc(d), 0);
  ownsSubC_32fc_I(cf, pfc(d), 0);
  ownsSubCRev_32fc(pfc(a), cf, pfc(d), 0);
  ownsSubCRev_32fc_I(cf, pfc(d), 0);
  ownsAddC_64fc(pdc(a), cd, pdc(d), 0);
  ownsAddC_64fc_I(cd, pdc(d), 0);
  ownsSubC_64fc(pdc(a), cd, pdc(d), 0);
  ownsSubC_64fc_I(cd, pdc(d), 0);
  ownsSubCRev_64fc(pdc(a), cd, pdc(d), 0);
  ownsSubCRev_64fc_I(cd, pdc(d), 0);
  EXPECT_TRUE(a.untouched());
  EXPECT_TRUE(b.untouched());
  EXPECT_TRUE(d.untouched());
}

}  // namespace
}  // namespace nrxtest
