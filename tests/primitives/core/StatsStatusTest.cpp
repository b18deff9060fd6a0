// The argument checks of every statistics, dot-product and sorting
// function: each pointer null in turn (-8), then the bad lengths (-6), and
// nothing read past or written on any failure.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/primitives/core/StatsTestUtil.h"
#include "tests/support/primitives/Compare.h"

namespace {

using nrxtest::kLen;
using nrxtest::StatusTableOptions;
using statstest::Operands;

// g must come in by reference. The operands in args are drawn from the same g in the same call
// expression, in unspecified order, and a copy could be taken before they exist. The reference
// lets unchanged() look at g as it stands when the table asks.
template <typename Fn, typename... Args>
void row(const char* name, Fn fn, StatusTableOptions opt, const Operands& g, Args... args) {
  SCOPED_TRACE(name);
  // opt is this function's own copy, so setting the callback leaves the caller's options alone.
  // The lambda holds a reference to g, which outlives the call because the caller owns it.
  opt.untouched = [&g] { return g.unchanged(); };
  nrxtest::expectStatusTable(fn, opt, args...);
}

// Used where no argument needs special treatment: the defaults of StatusTableOptions apply as they
// are, apart from the untouched callback that row adds.
StatusTableOptions plain() { return StatusTableOptions{}; }

// A length of 1 counts as bad here, next to zero and the negatives, so the standard deviation rows
// expect a single element to be refused. The assignment replaces the default list, so the usual
// bad lengths have to be repeated.
StatusTableOptions deviations() {
  StatusTableOptions o;
  o.badLengths = {0, -1, INT_MIN, 1};
  return o;
}

// pIndx may be null: it is the third pointer of every Indx function.
StatusTableOptions indexed() {
  StatusTableOptions o;
  // The position counts pointers from zero and skips the length. In (pSrc, len, pVal, pIndx) the
  // index is the fourth argument but pointer 2.
  o.nullablePointers = {2};
  return o;
}

// Zero has to be the whole list. A -1 converted to uint32_t becomes 4294967295, which the function
// would take as a real length and run far past the 8-element operands.
StatusTableOptions unsignedLength() {
  StatusTableOptions o;
  o.badLengths = {0};
  return o;
}

// The row arguments name g, which exists only inside the block this macro opens, so they can't be
// built outside it. A fresh Operands per row keeps one function's buffers out of the next one's
// unchanged() check. #fn turns the function's name into the trace text, and do/while (0) makes the
// block behave as a single statement.
#define ROW(fn, opts, ...)          \
  do {                              \
    Operands g;                     \
    row(#fn, fn, opts, g, __VA_ARGS__); \
  } while (0)

// kLen stands wherever the function has its length: after the source here, after both sources in
// the dot products, last in the in-place forms. Operand types follow the prototype, so a row with
// the wrong pointer type doesn't compile.
TEST(StatsStatus, SumsAndStandardDeviations) {
  // The float sums take a trailing argument that the double ones lack. It is run as 0 and as 1, so
  // the argument checks are covered for both values.
  ROW(nrxsSum_32f, plain(), g.in<float>(8), kLen, g.out<float>(1), 0);
  ROW(nrxsSum_32f, plain(), g.in<float>(8), kLen, g.out<float>(1), 1);
  ROW(nrxsSum_64f, plain(), g.in<double>(8), kLen, g.out<double>(1));
  ROW(nrxsSum_32fc, plain(), g.in<nrx32fc>(8), kLen, g.out<nrx32fc>(1), 0);
  ROW(nrxsSum_32fc, plain(), g.in<nrx32fc>(8), kLen, g.out<nrx32fc>(1), 1);
  ROW(nrxsSum_64fc, plain(), g.in<nrx64fc>(8), kLen, g.out<nrx64fc>(1));
  ROW(nrxsSum_16s32s_Sfs, plain(), g.in<int16_t>(8), kLen, g.out<int32_t>(1), 0);
  ROW(nrxsSum_16s_Sfs, plain(), g.in<int16_t>(8), kLen, g.out<int16_t>(1), 0);
  ROW(nrxsSum_16sc32sc_Sfs, plain(), g.in<nrx16sc>(8), kLen, g.out<nrx32sc>(1), 0);
  ROW(nrxsSum_16sc_Sfs, plain(), g.in<nrx16sc>(8), kLen, g.out<nrx16sc>(1), 0);
  // These rows use deviations() instead of plain(), which adds length 1 to the lengths that must
  // fail.
  ROW(nrxsStdDev_32f, deviations(), g.in<float>(8), kLen, g.out<float>(1), 0);
  ROW(nrxsStdDev_32f, deviations(), g.in<float>(8), kLen, g.out<float>(1), 1);
  ROW(nrxsStdDev_64f, deviations(), g.in<double>(8), kLen, g.out<double>(1));
  ROW(nrxsStdDev_16s32s_Sfs, deviations(), g.in<int16_t>(8), kLen, g.out<int32_t>(1), 0);
  ROW(nrxsStdDev_16s_Sfs, deviations(), g.in<int16_t>(8), kLen, g.out<int16_t>(1), 0);
}

// Results are single elements, so the output operands have length 1 whatever the source length.
TEST(StatsStatus, Extremes) {
  ROW(nrxsMin_16s, plain(), g.in<int16_t>(8), kLen, g.out<int16_t>(1));
  ROW(nrxsMax_16s, plain(), g.in<int16_t>(8), kLen, g.out<int16_t>(1));
  ROW(nrxsMin_32s, plain(), g.in<int32_t>(8), kLen, g.out<int32_t>(1));
  ROW(nrxsMax_32s, plain(), g.in<int32_t>(8), kLen, g.out<int32_t>(1));
  ROW(nrxsMin_32f, plain(), g.in<float>(8), kLen, g.out<float>(1));
  ROW(nrxsMax_32f, plain(), g.in<float>(8), kLen, g.out<float>(1));
  ROW(nrxsMin_64f, plain(), g.in<double>(8), kLen, g.out<double>(1));
  ROW(nrxsMax_64f, plain(), g.in<double>(8), kLen, g.out<double>(1));
  ROW(nrxsMinAbs_16s, plain(), g.in<int16_t>(8), kLen, g.out<int16_t>(1));
  ROW(nrxsMaxAbs_16s, plain(), g.in<int16_t>(8), kLen, g.out<int16_t>(1));
  ROW(nrxsMinAbs_32s, plain(), g.in<int32_t>(8), kLen, g.out<int32_t>(1));
  ROW(nrxsMaxAbs_32s, plain(), g.in<int32_t>(8), kLen, g.out<int32_t>(1));
  // From here on there are two outputs, value and then index. That order is what makes pointer 2
  // in indexed() the index; another order would excuse the wrong pointer.
  ROW(nrxsMinIndx_16s, indexed(), g.in<int16_t>(8), kLen, g.out<int16_t>(1), g.out<int>(1));
  ROW(nrxsMaxIndx_16s, indexed(), g.in<int16_t>(8), kLen, g.out<int16_t>(1), g.out<int>(1));
  ROW(nrxsMinIndx_32s, indexed(), g.in<int32_t>(8), kLen, g.out<int32_t>(1), g.out<int>(1));
  ROW(nrxsMaxIndx_32s, indexed(), g.in<int32_t>(8), kLen, g.out<int32_t>(1), g.out<int>(1));
  ROW(nrxsMinIndx_32f, indexed(), g.in<float>(8), kLen, g.out<float>(1), g.out<int>(1));
  ROW(nrxsMaxIndx_32f, indexed(), g.in<float>(8), kLen, g.out<float>(1), g.out<int>(1));
  ROW(nrxsMinIndx_64f, indexed(), g.in<double>(8), kLen, g.out<double>(1), g.out<int>(1));
  ROW(nrxsMaxIndx_64f, indexed(), g.in<double>(8), kLen, g.out<double>(1), g.out<int>(1));
  ROW(nrxsMinAbsIndx_16s, indexed(), g.in<int16_t>(8), kLen, g.out<int16_t>(1), g.out<int>(1));
  ROW(nrxsMaxAbsIndx_16s, indexed(), g.in<int16_t>(8), kLen, g.out<int16_t>(1), g.out<int>(1));
  ROW(nrxsMinAbsIndx_32s, indexed(), g.in<int32_t>(8), kLen, g.out<int32_t>(1), g.out<int>(1));
  ROW(nrxsMaxAbsIndx_32s, indexed(), g.in<int32_t>(8), kLen, g.out<int32_t>(1), g.out<int>(1));
}

// A null pIndx turns an Indx function into its twin; with the value pointer
// null as well it fails like the twin.
template <typename T, typename Indx, typename Twin>
void expectTwin(const char* name, Indx indx, Twin twin, const std::vector<T>& data) {
  // The trace name is needed because all the expectations below share the same lines for a dozen
  // function pairs.
  SCOPED_TRACE(name);
  T viaIndx{};
  T viaTwin{};
  // The two results start from different byte patterns. If either function, or both, returned
  // nrxStatusOk without writing, the bytes would still differ and the memcmp below would fail.
  std::memset(&viaIndx, 0x5A, sizeof viaIndx);
  std::memset(&viaTwin, 0x3C, sizeof viaTwin);
  const int n = static_cast<int>(data.size());
  EXPECT_EQ(indx(data.data(), n, &viaIndx, nullptr), nrxStatusOk);
  EXPECT_EQ(twin(data.data(), n, &viaTwin), nrxStatusOk);
  // Bytes are compared so that a NaN from both functions counts as agreement; == would call it a
  // mismatch.
  EXPECT_EQ(std::memcmp(&viaIndx, &viaTwin, sizeof viaIndx), 0);
  // Leaving out the index excuses nothing else: a null value pointer, a zero length and a null
  // source still fail with their own status.
  EXPECT_EQ(indx(data.data(), n, nullptr, nullptr), nrxStatusNullPointer);
  EXPECT_EQ(indx(data.data(), 0, &viaIndx, nullptr), nrxStatusBadLength);
  EXPECT_EQ(indx(nullptr, n, &viaIndx, nullptr), nrxStatusNullPointer);
}

TEST(StatsStatus, NullIndexPointerGivesTheTwinsResult) {
  // The float data hold a NaN where the two rules part: the twin's keep
  // rule lets the later NaN through, the index rule does not.
  const std::vector<float> f = {1.0f, statstest::nanf32(), 0.5f, statstest::nanf32()};
  // Here the NaN comes last, after two ordinary values, so it meets a running extreme that is
  // already a number.
  const std::vector<double> d = {1.0, 3.0, statstest::nanf64()};
  // -32768 has no positive counterpart in 16 bits, which matters to the MinAbs and MaxAbs pairs.
  // The test asks only that both functions of a pair agree, not what the value is.
  const std::vector<int16_t> s = {5, -32768, 3, 32767};
  // INT32_MIN is the same edge in 32 bits, and 7 occurs twice, so there is also a tie between
  // first and last element.
  const std::vector<int32_t> w = {7, INT32_MIN, 1, 7};
  // Each Indx function must be paired with the plain function of the same type and the same
  // extreme; T comes from the data vector, so the data must match the type as well.
  expectTwin("MinIndx_16s", nrxsMinIndx_16s, nrxsMin_16s, s);
  expectTwin("MaxIndx_16s", nrxsMaxIndx_16s, nrxsMax_16s, s);
  expectTwin("MinIndx_32s", nrxsMinIndx_32s, nrxsMin_32s, w);
  expectTwin("MaxIndx_32s", nrxsMaxIndx_32s, nrxsMax_32s, w);
  expectTwin("MinIndx_32f", nrxsMinIndx_32f, nrxsMin_32f, f);
  expectTwin("MaxIndx_32f", nrxsMaxIndx_32f, nrxsMax_32f, f);
  expectTwin("MinIndx_64f", nrxsMinIndx_64f, nrxsMin_64f, d);
  expectTwin("MaxIndx_64f", nrxsMaxIndx_64f, nrxsMax_64f, d);
  expectTwin("MinAbsIndx_16s", nrxsMinAbsIndx_16s, nrxsMinAbs_16s, s);
  expectTwin("MaxAbsIndx_16s", nrxsMaxAbsIndx_16s, nrxsMaxAbs_16s, s);
  expectTwin("MinAbsIndx_32s", nrxsMinAbsIndx_32s, nrxsMinAbs_32s, w);
  expectTwin("MaxAbsIndx_32s", nrxsMaxAbsIndx_32s, nrxsMaxAbs_32s, w);
  // Where the two rules part, the twin's result is the one written.
  float v = 0.0f;
  // Length 2 limits the data to {1, NaN}. The twin lets the later NaN through, whereas the index
  // rule would give 1. v starts at 0, so a NaN in it must have been written by the call.
  ASSERT_EQ(nrxsMaxIndx_32f(f.data(), 2, &v, nullptr), nrxStatusOk);
  EXPECT_TRUE(std::isnan(v));
}

// The second operand is read as well as written, so it is a full 8-element input and not an
// output. On a failed call it must keep its contents like the source.
TEST(StatsStatus, ElementWiseExtremes) {
  ROW(nrxsMinEvery_8u_I, plain(), g.in<uint8_t>(8), g.in<uint8_t>(8), kLen);
  ROW(nrxsMaxEvery_8u_I, plain(), g.in<uint8_t>(8), g.in<uint8_t>(8), kLen);
  ROW(nrxsMinEvery_16u_I, plain(), g.in<uint16_t>(8), g.in<uint16_t>(8), kLen);
  ROW(nrxsMaxEvery_16u_I, plain(), g.in<uint16_t>(8), g.in<uint16_t>(8), kLen);
  ROW(nrxsMinEvery_16s_I, plain(), g.in<int16_t>(8), g.in<int16_t>(8), kLen);
  ROW(nrxsMaxEvery_16s_I, plain(), g.in<int16_t>(8), g.in<int16_t>(8), kLen);
  ROW(nrxsMinEvery_32s_I, plain(), g.in<int32_t>(8), g.in<int32_t>(8), kLen);
  ROW(nrxsMaxEvery_32s_I, plain(), g.in<int32_t>(8), g.in<int32_t>(8), kLen);
  ROW(nrxsMinEvery_32f_I, plain(), g.in<float>(8), g.in<float>(8), kLen);
  ROW(nrxsMaxEvery_32f_I, plain(), g.in<float>(8), g.in<float>(8), kLen);
  ROW(nrxsMaxEvery_64f_I, plain(), g.in<double>(8), g.in<double>(8), kLen);
}

// The out-of-place forms take an unsigned length: only 0 is refused, and
// what a negative int would be is a valid length.
template <typename T>
void outOfPlaceRow(const char* name, nrxStatus (*fn)(const T*, const T*, T*, uint32_t)) {
  // ROW isn't used here because it would take the trace text from the wrapped callable; the real
  // function name arrives as a string instead.
  Operands g;
  // The wrapper presents the length as an int, like the other functions in these tables, and
  // converts it at the call. The value 0, the one bad length listed, passes through unchanged.
  auto call = [fn](const T* a, const T* b, T* d, int n) { return fn(a, b, d, static_cast<uint32_t>(n)); };
  row(name, call, unsignedLength(), g, g.in<T>(8), g.in<T>(8), g.out<T>(8), kLen);
  // The successful call comes after the table, since it writes to d, which belongs to the same g
  // whose unchanged() the table consults.
  T* a = g.in<T>(1);
  T* b = g.in<T>(1);
  T* d = g.out<T>(1);
  // One is the smallest length that must be accepted, so together with the refused 0 this fixes
  // the lower boundary.
  EXPECT_EQ(fn(a, b, d, 1u), nrxStatusOk) << name;
}

// Spelling out T fixes the whole signature, so a function with other element types or a signed
// length doesn't compile here.
TEST(StatsStatus, ElementWiseExtremesOutOfPlace) {
  outOfPlaceRow<uint8_t>("nrxsMinEvery_8u", nrxsMinEvery_8u);
  outOfPlaceRow<uint8_t>("nrxsMaxEvery_8u", nrxsMaxEvery_8u);
  outOfPlaceRow<uint16_t>("nrxsMinEvery_16u", nrxsMinEvery_16u);
  outOfPlaceRow<uint16_t>("nrxsMaxEvery_16u", nrxsMaxEvery_16u);
  outOfPlaceRow<float>("nrxsMinEvery_32f", nrxsMinEvery_32f);
  outOfPlaceRow<float>("nrxsMaxEvery_32f", nrxsMaxEvery_32f);
  outOfPlaceRow<double>("nrxsMinEvery_64f", nrxsMinEvery_64f);
  outOfPlaceRow<double>("nrxsMaxEvery_64f", nrxsMaxEvery_64f);
}

// Sources come first, then the length, then a one-element result. In the mixed forms the real
// operand precedes the complex one, and the result is complex.
TEST(StatsStatus, DotProducts) {
  ROW(nrxsDotProd_32f, plain(), g.in<float>(8), g.in<float>(8), kLen, g.out<float>(1));
  ROW(nrxsDotProd_32fc, plain(), g.in<nrx32fc>(8), g.in<nrx32fc>(8), kLen, g.out<nrx32fc>(1));
  ROW(nrxsDotProd_32f32fc, plain(), g.in<float>(8), g.in<nrx32fc>(8), kLen, g.out<nrx32fc>(1));
  ROW(nrxsDotProd_64f, plain(), g.in<double>(8), g.in<double>(8), kLen, g.out<double>(1));
  ROW(nrxsDotProd_64fc, plain(), g.in<nrx64fc>(8), g.in<nrx64fc>(8), kLen, g.out<nrx64fc>(1));
  ROW(nrxsDotProd_64f64fc, plain(), g.in<double>(8), g.in<nrx64fc>(8), kLen, g.out<nrx64fc>(1));
  ROW(nrxsDotProd_16s64s, plain(), g.in<int16_t>(8), g.in<int16_t>(8), kLen, g.out<int64_t>(1));
  ROW(nrxsDotProd_16sc64sc, plain(), g.in<nrx16sc>(8), g.in<nrx16sc>(8), kLen, g.out<nrx64sc>(1));
  ROW(nrxsDotProd_16s16sc64sc, plain(), g.in<int16_t>(8), g.in<nrx16sc>(8), kLen, g.out<nrx64sc>(1));
  // The _Sfs forms take one more integer after the result pointer, which stays at 1 throughout the
  // table.
  ROW(nrxsDotProd_16s_Sfs, plain(), g.in<int16_t>(8), g.in<int16_t>(8), kLen, g.out<int16_t>(1), 1);
  ROW(nrxsDotProd_16sc_Sfs, plain(), g.in<nrx16sc>(8), g.in<nrx16sc>(8), kLen, g.out<nrx16sc>(1), 1);
  ROW(nrxsDotProd_16s16sc_Sfs, plain(), g.in<int16_t>(8), g.in<nrx16sc>(8), kLen, g.out<nrx16sc>(1), 1);
  ROW(nrxsDotProd_16s32f, plain(), g.in<int16_t>(8), g.in<int16_t>(8), kLen, g.out<float>(1));
  ROW(nrxsDotProd_16s16sc32fc, plain(), g.in<int16_t>(8), g.in<nrx16sc>(8), kLen, g.out<nrx32fc>(1));
  ROW(nrxsDotProd_16sc32fc, plain(), g.in<nrx16sc>(8), g.in<nrx16sc>(8), kLen, g.out<nrx32fc>(1));
}

// The plain sorts have a single pointer, so the null check has one case; the array is input and
// output at once and must be left as it was when the length is refused.
TEST(StatsStatus, Sorts) {
  ROW(nrxsSortAscend_8u_I, plain(), g.in<uint8_t>(8), kLen);
  ROW(nrxsSortDescend_8u_I, plain(), g.in<uint8_t>(8), kLen);
  ROW(nrxsSortAscend_16s_I, plain(), g.in<int16_t>(8), kLen);
  ROW(nrxsSortDescend_16s_I, plain(), g.in<int16_t>(8), kLen);
  ROW(nrxsSortAscend_16u_I, plain(), g.in<uint16_t>(8), kLen);
  ROW(nrxsSortDescend_16u_I, plain(), g.in<uint16_t>(8), kLen);
  ROW(nrxsSortAscend_32s_I, plain(), g.in<int32_t>(8), kLen);
  ROW(nrxsSortDescend_32s_I, plain(), g.in<int32_t>(8), kLen);
  ROW(nrxsSortAscend_32f_I, plain(), g.in<float>(8), kLen);
  ROW(nrxsSortDescend_32f_I, plain(), g.in<float>(8), kLen);
  ROW(nrxsSortAscend_64f_I, plain(), g.in<double>(8), kLen);
  ROW(nrxsSortDescend_64f_I, plain(), g.in<double>(8), kLen);
  // The index array holds one int per element, so it needs 8 entries, unlike the single index of
  // the Indx functions. It is also mandatory: these rows use plain(), not indexed(), so a null
  // index pointer has to fail.
  ROW(nrxsSortIndexAscend_8u_I, plain(), g.in<uint8_t>(8), g.out<int>(8), kLen);
  ROW(nrxsSortIndexDescend_8u_I, plain(), g.in<uint8_t>(8), g.out<int>(8), kLen);
  ROW(nrxsSortIndexAscend_16s_I, plain(), g.in<int16_t>(8), g.out<int>(8), kLen);
  ROW(nrxsSortIndexDescend_16s_I, plain(), g.in<int16_t>(8), g.out<int>(8), kLen);
  ROW(nrxsSortIndexAscend_16u_I, plain(), g.in<uint16_t>(8), g.out<int>(8), kLen);
  ROW(nrxsSortIndexDescend_16u_I, plain(), g.in<uint16_t>(8), g.out<int>(8), kLen);
  ROW(nrxsSortIndexAscend_32s_I, plain(), g.in<int32_t>(8), g.out<int>(8), kLen);
  ROW(nrxsSortIndexDescend_32s_I, plain(), g.in<int32_t>(8), g.out<int>(8), kLen);
  ROW(nrxsSortIndexAscend_32f_I, plain(), g.in<float>(8), g.out<int>(8), kLen);
  ROW(nrxsSortIndexDescend_32f_I, plain(), g.in<float>(8), g.out<int>(8), kLen);
  ROW(nrxsSortIndexAscend_64f_I, plain(), g.in<double>(8), g.out<int>(8), kLen);
  ROW(nrxsSortIndexDescend_64f_I, plain(), g.in<double>(8), g.out<int>(8), kLen);
}

#undef ROW

}  // namespace
