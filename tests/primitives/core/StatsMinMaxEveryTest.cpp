// Element-wise minimum and maximum: every element against (a < b) ? a : b
// and (a > b) ? a : b with a from the first source, bit for bit, NaNs and
// signed zeros included, at every element offset of each pointer.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/primitives/core/StatsTestUtil.h"

namespace {

using statstest::Placed;
using statstest::Rng;

// Values where the rule shows: NaNs, both zeros, infinities and equal
// pairs for floats; the range ends and equal pairs for integers.
template <typename T>
std::vector<T> everyData(size_t n, uint64_t seed) {
  // The data depend on n and seed alone, so a failing length can be rerun with the same values.
  Rng rng(seed);
  std::vector<T> v(n);
  for (T& x : v) {
    if constexpr (std::is_floating_point_v<T>) {
      // Negating quiet_NaN() flips its sign bit. Two NaNs that differ in this way let a bitwise
      // compare tell which operand came back.
      static const T special[] = {std::numeric_limits<T>::quiet_NaN(), -std::numeric_limits<T>::quiet_NaN(),
                                  T(0), -T(0), std::numeric_limits<T>::infinity(),
                                  -std::numeric_limits<T>::infinity(), T(1), T(-1)};
      x = rng.unit() < 0.4 ? special[rng.next() % 8] : static_cast<T>(rng.range(-3, 3));
    } else {
      // For unsigned types min() and T(0) are the same value, so two of the four slots give zero;
      // for signed types all four differ.
      static const T special[] = {std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), T(0), T(1)};
      x = rng.unit() < 0.3 ? special[rng.next() % 4]
                           : static_cast<T>(rng.range(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    }
  }
  return v;
}

// The comparison is false for ties and for NaN, so b comes back in both cases: ruleMin(NaN, 2) is
// 2, ruleMin(2, NaN) is NaN, ruleMin(-0, +0) is +0. std::min can't stand in here, because it
// returns its first argument on a tie.
template <typename T>
T ruleMin(T a, T b) {
  return a < b ? a : b;
}

// Ties and NaNs fall to b here too, so this is not ruleMin with the arguments swapped: ruleMax(1,
// NaN) is NaN and ruleMax(NaN, 1) is 1.
template <typename T>
T ruleMax(T a, T b) {
  return a > b ? a : b;
}

// The lengths sit just below, at and just above 16; 129 is 8 * 16 + 1, which leaves one element
// over, and 1000 is 62 * 16 + 8.
const size_t kLengths[] = {1, 2, 3, 15, 16, 17, 129, 1000};

// Offsets are in bytes and cover the element-aligned positions within 16 bytes. uint8_t gets 0 to
// 15, float gets 0, 4, 8, 12 and then 1, and double gets 0, 8 and then 1.
template <typename T>
std::vector<size_t> offsetsOf() {
  std::vector<size_t> v;
  for (size_t k = 0; k < 16 / sizeof(T); ++k) v.push_back(k * sizeof(T));
  if (sizeof(T) > 1) v.push_back(1);  // off the element size
  return v;
}

// The loop runs over got, so want must hold at least as many elements. The first mismatch ends it
// and is the one reported.
template <typename T>
::testing::AssertionResult bitsMatch(const std::vector<T>& got, const std::vector<T>& want) {
  for (size_t i = 0; i < got.size(); ++i) {
    // Comparing with == would reject two identical NaNs and accept -0 where +0 is due.
    if (std::memcmp(&got[i], &want[i], sizeof(T)) != 0) {
      return ::testing::AssertionFailure() << "element " << i << " of " << got.size();
    }
  }
  return ::testing::AssertionSuccess();
}

// b plays both second source and destination, as rule's second argument. The ASSERT macros return
// from this helper only, so a failure skips its remaining lengths and offsets while the calling
// test goes on to its next function.
template <typename T>
void checkInPlace(const char* name, nrxStatus (*fn)(const T*, T*, int), T (*rule)(T, T)) {
  SCOPED_TRACE(name);
  for (size_t n : kLengths) {
    // The two seeds differ for a given n; equal seeds would make a and b identical, and min and
    // max could not be told apart.
    const std::vector<T> a = everyData<T>(n, n);
    const std::vector<T> b = everyData<T>(n, n + 1000);
    std::vector<T> want(n);
    for (size_t i = 0; i < n; ++i) want[i] = rule(a[i], b[i]);
    for (size_t oa : offsetsOf<T>()) {
      for (size_t ob : offsetsOf<T>()) {
        // Both buffers are built anew for each offset pair, since the call overwrites dst and the
        // next pair needs the original b.
        Placed<T> src(a, oa);
        Placed<T> dst(b, ob);
        ASSERT_EQ(fn(src.ptr(), dst.ptr(), static_cast<int>(n)), nrxStatusOk);
        ASSERT_TRUE(bitsMatch(dst.values(), want)) << "len " << n << " offsets " << oa << ", " << ob;
        ASSERT_TRUE(bitsMatch(src.values(), a));
        ASSERT_TRUE(dst.guardsIntact());
      }
    }
  }
}

// Three independent offsets multiply: uint8_t has 16 * 16 * 16 = 4096 placements per length,
// double 3 * 3 * 3 = 27. Keep that in mind before adding lengths or offsets.
template <typename T>
void checkOutOfPlace(const char* name, nrxStatus (*fn)(const T*, const T*, T*, uint32_t), T (*rule)(T, T)) {
  SCOPED_TRACE(name);
  for (size_t n : kLengths) {
    const std::vector<T> a = everyData<T>(n, n + 7);
    const std::vector<T> b = everyData<T>(n, n + 2000);
    // The expected result doesn't depend on placement, so it is computed once per length, outside
    // the offset loops.
    std::vector<T> want(n);
    for (size_t i = 0; i < n; ++i) want[i] = rule(a[i], b[i]);
    for (size_t oa : offsetsOf<T>()) {
      for (size_t ob : offsetsOf<T>()) {
        for (size_t od : offsetsOf<T>()) {
          Placed<T> s1(a, oa);
          Placed<T> s2(b, ob);
          Placed<T> d(std::vector<T>(n), od);
          ASSERT_EQ(fn(s1.ptr(), s2.ptr(), d.ptr(), static_cast<uint32_t>(n)), nrxStatusOk);
          ASSERT_TRUE(bitsMatch(d.values(), want)) << "len " << n << " offsets " << oa << ", " << ob << ", " << od;
          ASSERT_TRUE(d.guardsIntact());
        }
      }
    }
  }
}

TEST(StatsEvery, InPlaceFormsFollowTheRuleAtEveryOffset) {
  checkInPlace<uint8_t>("MinEvery_8u_I", nrxsMinEvery_8u_I, ruleMin<uint8_t>);
  checkInPlace<uint8_t>("MaxEvery_8u_I", nrxsMaxEvery_8u_I, ruleMax<uint8_t>);
  checkInPlace<uint16_t>("MinEvery_16u_I", nrxsMinEvery_16u_I, ruleMin<uint16_t>);
  checkInPlace<uint16_t>("MaxEvery_16u_I", nrxsMaxEvery_16u_I, ruleMax<uint16_t>);
  checkInPlace<int16_t>("MinEvery_16s_I", nrxsMinEvery_16s_I, ruleMin<int16_t>);
  checkInPlace<int16_t>("MaxEvery_16s_I", nrxsMaxEvery_16s_I, ruleMax<int16_t>);
  checkInPlace<int32_t>("MinEvery_32s_I", nrxsMinEvery_32s_I, ruleMin<int32_t>);
  checkInPlace<int32_t>("MaxEvery_32s_I", nrxsMaxEvery_32s_I, ruleMax<int32_t>);
  checkInPlace<float>("MinEvery_32f_I", nrxsMinEvery_32f_I, ruleMin<float>);
  checkInPlace<float>("MaxEvery_32f_I", nrxsMaxEvery_32f_I, ruleMax<float>);
  checkInPlace<double>("MaxEvery_64f_I", nrxsMaxEvery_64f_I, ruleMax<double>);
}

TEST(StatsEvery, OutOfPlaceFormsFollowTheRuleAtEveryOffset) {
  checkOutOfPlace<uint8_t>("MinEvery_8u", nrxsMinEvery_8u, ruleMin<uint8_t>);
  checkOutOfPlace<uint8_t>("MaxEvery_8u", nrxsMaxEvery_8u, ruleMax<uint8_t>);
  checkOutOfPlace<uint16_t>("MinEvery_16u", nrxsMinEvery_16u, ruleMin<uint16_t>);
  checkOutOfPlace<uint16_t>("MaxEvery_16u", nrxsMaxEvery_16u, ruleMax<uint16_t>);
  checkOutOfPlace<float>("MinEvery_32f", nrxsMinEvery_32f, ruleMin<float>);
  checkOutOfPlace<float>("MaxEvery_32f", nrxsMaxEvery_32f, ruleMax<float>);
  checkOutOfPlace<double>("MinEvery_64f", nrxsMinEvery_64f, ruleMin<double>);
  checkOutOfPlace<double>("MaxEvery_64f", nrxsMaxEvery_64f, ruleMax<double>);
}

TEST(StatsEvery, KnownCases) {
  const float nan = statstest::nanf32();
  // pSrc NaN keeps pSrcDst; pSrcDst NaN stays; -0 against +0 keeps +0.
  const float src[3] = {nan, 1.0f, -0.0f};
  // EXPECT_EQ treats -0 and +0 as equal and NaN as unequal to itself, hence signbit and isnan in
  // the checks below.
  float dst[3] = {2.0f, nan, 0.0f};
  ASSERT_EQ(nrxsMinEvery_32f_I(src, dst, 3), nrxStatusOk);
  EXPECT_EQ(dst[0], 2.0f);
  EXPECT_TRUE(std::isnan(dst[1]));
  EXPECT_FALSE(std::signbit(dst[2]));
  const float one[1] = {1.0f};
  const float nanv[1] = {nan};
  // The same two values go in both orders: 1 > NaN and NaN > 1 are both false, so the second
  // source wins each time, first NaN, then 1.
  float out = 0;
  ASSERT_EQ(nrxsMaxEvery_32f(one, nanv, &out, 1), nrxStatusOk);
  EXPECT_TRUE(std::isnan(out));
  ASSERT_EQ(nrxsMaxEvery_32f(nanv, one, &out, 1), nrxStatusOk);
  EXPECT_EQ(out, 1.0f);
  // 65535 read as a signed 16-bit value is -1, so a signed comparison would get both elements
  // wrong: it would keep 65535 instead of 1, and 65535 instead of 0.
  const uint16_t u[2] = {65535, 0};
  uint16_t ud[2] = {1, 65535};
  ASSERT_EQ(nrxsMinEvery_16u_I(u, ud, 2), nrxStatusOk);
  EXPECT_EQ(ud[0], 1);
  EXPECT_EQ(ud[1], 0);
  // The second pair is 65535 apart, which wraps to -1 in 16 bits, so a minimum based on the sign
  // of a wrapped difference would pick 32767.
  const int16_t s[2] = {-32768, 32767};
  int16_t sd[2] = {-32767, -32768};
  ASSERT_EQ(nrxsMinEvery_16s_I(s, sd, 2), nrxStatusOk);
  EXPECT_EQ(sd[0], -32768);
  EXPECT_EQ(sd[1], -32768);
}

}  // namespace
