// The integer squares against the exact square scaled by the integer
// oracle: every input (every pair of edge values and random elements for
// the complex squares) at every scale factor that changes a result, the
// edge lines, the zero fills, every path and placement, and the statuses.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/primitives/mul/IntMulTestUtil.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/Lengths.h"
#include "tests/support/primitives/ProductOracle.h"

namespace {

using intmultest::Form;
using multest::Vec;
using nrxtest::int128;

using intmultest::kE16;
using intmultest::sameComplex;
using intmultest::scaleFactorsFrom;

// Squares integers with the library and compares the results with a 128-bit square that the shared
// oracle scales, rounds and saturates. The exhaustive tests do this over whole value ranges, the
// tables of literal results check oracle and function separately, and small adapters give both the
// out-of-place and the in-place functions the two-operand shape that the placement helpers expect.
// In-place calls destroy their input, so the tests reload it before each run. Widening before
// multiplying matters: 65535 * 65535 is 4294836225, which would overflow the int that uint16_t
// promotes to.
template <typename T>
T squared(T x, int sf) {
  return nrxtest::scaledProduct<T>(int128{x} * x, sf);
}

template <typename T>
std::vector<T> everyValue() {
  std::vector<T> v;
  // The counter is wider than T because a counter of type T could not pass its own maximum, and
  // the loop would not end. Values come in ascending order, 256 or 65536 of them for the types
  // used here.
  for (int64_t x = std::numeric_limits<T>::min(); x <= std::numeric_limits<T>::max(); ++x) {
    v.push_back(static_cast<T>(x));
  }
  return v;
}

// Out of place, with pDst equal to pSrc, and in place, against squared().
template <typename T>
void expectEveryValue(nrxStatus (*out)(const T*, T*, int, int), nrxStatus (*inPlace)(T*, int, int),
                      const std::vector<int>& sfs) {
  const std::vector<T> x = everyValue<T>();
  const size_t n = x.size();
  const int len = static_cast<int>(n);
  std::vector<T> got(n);
  std::vector<T> want(n);
  for (int sf : sfs) {
    for (size_t i = 0; i < n; ++i) want[i] = squared<T>(x[i], sf);
    ASSERT_EQ(out(x.data(), got.data(), len, sf), nrxStatusOk);
    ASSERT_TRUE(nrxtest::bitEqual(got.data(), want.data(), n)) << "out of place, sf " << sf;
    // The destination is reloaded with the input, which also wipes the correct results of the
    // previous call, so a function that wrote nothing would be noticed.
    got = x;
    ASSERT_EQ(out(got.data(), got.data(), len, sf), nrxStatusOk);
    ASSERT_TRUE(nrxtest::bitEqual(got.data(), want.data(), n)) << "pDst == pSrc, sf " << sf;
    got = x;
    ASSERT_EQ(inPlace(got.data(), len, sf), nrxStatusOk);
    ASSERT_TRUE(nrxtest::bitEqual(got.data(), want.data(), n)) << "in place, sf " << sf;
  }
}

TEST(SqrInt, EverySigned16BitValueAtEveryScaleFactor) {
  // Both bounds lie past the last change. The largest square, 2^30, is one half at sf 31 and gives
  // 0; a square of 1 becomes 32768 at sf -15 and saturates.
  expectEveryValue<int16_t>(nrxsSqr_16s_Sfs, nrxsSqr_16s_ISfs, scaleFactorsFrom(-17, 33));
}

TEST(SqrInt, EveryUnsigned8BitValueAtEveryScaleFactor) {
  // 255 squared is 65025, which still rounds to 1 at sf 16 but is below one half at sf 17. A
  // square of 1 becomes 256 at sf -8 and saturates to 255.
  expectEveryValue<uint8_t>(nrxsSqr_8u_Sfs, nrxsSqr_8u_ISfs, scaleFactorsFrom(-10, 20));
}

TEST(SqrInt, EveryUnsigned16BitValueAtEveryScaleFactor) {
  // The largest square is just under 2^32, so it still gives 1 at sf 32 and gives 0 at 33. A
  // square of 1 saturates from sf -16 on.
  expectEveryValue<uint16_t>(nrxsSqr_16u_Sfs, nrxsSqr_16u_ISfs, scaleFactorsFrom(-18, 36));
}

TEST(SqrInt, ComplexEdgePairsAndRandomElementsAtEveryScaleFactor) {
  std::vector<nrx16sc> x;
  for (int16_t re : kE16) {
    for (int16_t im : kE16) x.push_back(nrx16sc{re, im});
  }
  std::mt19937 rng(5);
  for (int i = 0; i < 1000000; ++i) {
    const uint32_t r = static_cast<uint32_t>(rng());
    // One 32-bit draw supplies both parts: the low half is the real part, the high half the
    // imaginary part.
    x.push_back(nrx16sc{static_cast<int16_t>(r), static_cast<int16_t>(r >> 16)});
  }
  const size_t n = x.size();
  const int len = static_cast<int>(n);
  std::vector<nrx16sc> got(n);
  std::vector<nrx16sc> want(n);
  // The imaginary part is twice a product and can reach 2^31, so it needs one more step down than
  // a real 16-bit square: at sf 31 it still gives 1, at sf 32 it is one half and gives 0.
  for (int sf : scaleFactorsFrom(-18, 34)) {
    for (size_t i = 0; i < n; ++i) want[i] = nrxtest::scaledComplexSquare(x[i], sf);
    ASSERT_EQ(nrxsSqr_16sc_Sfs(x.data(), got.data(), len, sf), nrxStatusOk);
    ASSERT_TRUE(nrxtest::bitEqual(got.data(), want.data(), n)) << "out of place, sf " << sf;
    got = x;
    ASSERT_EQ(nrxsSqr_16sc_ISfs(got.data(), len, sf), nrxStatusOk);
    ASSERT_TRUE(nrxtest::bitEqual(got.data(), want.data(), n)) << "in place, sf " << sf;
  }
}

// ---- Edge lines ----------------------------------------------------------------------

template <typename T>
struct Row {
  T x;
  int sf;
  // A literal, so the oracle and the function are each held against a value neither of them
  // produced.
  T expected;
};

template <typename T>
void expectRows(nrxStatus (*out)(const T*, T*, int, int), nrxStatus (*inPlace)(T*, int, int),
                const std::vector<Row<T>>& rows) {
  for (const Row<T>& r : rows) {
    // Widened for printing, because a uint8_t would be streamed as a character.
    SCOPED_TRACE(::testing::Message() << int64_t{r.x} << " at " << r.sf);
    EXPECT_EQ(squared<T>(r.x, r.sf), r.expected) << "oracle";
    // For bytes, 17 is one 16-byte vector and one element over, and 40 is two vectors and a half;
    // for 16-bit types they are two vectors and one over, and five vectors.
    for (int len : {1, 17, 40}) {
      const std::vector<T> x(static_cast<size_t>(len), r.x);
      std::vector<T> d(static_cast<size_t>(len));
      ASSERT_EQ(out(x.data(), d.data(), len, r.sf), nrxStatusOk);
      EXPECT_EQ(d, std::vector<T>(static_cast<size_t>(len), r.expected)) << "len " << len;
      // The in-place call needs the input in d, which at this point still holds the earlier
      // results.
      d = x;
      ASSERT_EQ(inPlace(d.data(), len, r.sf), nrxStatusOk);
      EXPECT_EQ(d, std::vector<T>(static_cast<size_t>(len), r.expected)) << "in place, len " << len;
    }
  }
}

TEST(SqrInt, SignedEdgeLines) {
  // 181 squared is 32761 and fits, while 182 squared is 33124 and saturates. Halves go to even: 9
  // / 2 = 4.5 gives 4 and 25 / 2 = 12.5 gives 12. At sf 30 the turning point lies between 23170,
  // whose square is just under 2^29, and 23171, whose square is just over it.
  expectRows<int16_t>(nrxsSqr_16s_Sfs, nrxsSqr_16s_ISfs,
                      {{181, 0, 32761},   {182, 0, 32767},   {-32768, 0, 32767}, {-1, 0, 1},        {1, 1, 0},
                       {3, 1, 4},         {5, 1, 12},        {-3, 1, 4},         {1, 2, 0},         {3, 2, 2},
                       {-32768, 30, 1},   {32767, 30, 1},    {23170, 30, 0},     {23171, 30, 1},    {-32768, 31, 0},
                       {1, -14, 16384},   {-1, -14, 16384},  {2, -14, 32767},    {1, -15, 32767},   {0, -15, 0},
                       {-32768, -15, 32767}, {5, INT_MAX, 0}, {5, INT_MIN, 32767}, {0, INT_MIN, 0}});
}

TEST(SqrInt, ComplexEdgeLines) {
  struct C {
    nrx16sc x;
    int sf;
    nrx16sc expected;
  };
  // Both parts are formed exactly, then scaled and saturated separately. (3, 1) at sf 2 gives 8 /
  // 4 = 2 and 6 / 4 = 1.5, which rounds to 2. (-5, 5) has a real part of exactly 0, which stays 0
  // at the largest upscaling, while its imaginary part of -50 saturates to -32768.
  const std::vector<C> rows{
      {{1, 1}, 0, {0, 2}},           {{3, 4}, 0, {-7, 24}},          {{-32768, -32768}, 0, {0, 32767}},
      {{-32768, 0}, 0, {32767, 0}},  {{0, -32768}, 0, {-32768, 0}},  {{-32768, 32767}, 0, {32767, -32768}},
      {{0, 181}, 0, {-32761, 0}},    {{1, 0}, 1, {0, 0}},            {{3, 0}, 1, {4, 0}},
      {{1, 1}, 1, {0, 1}},           {{2, 1}, 1, {2, 2}},            {{-32768, -32768}, 1, {0, 32767}},
      {{1, 1}, 2, {0, 0}},           {{3, 1}, 2, {2, 2}},            {{2, 0}, 2, {1, 0}},
      {{-32768, -32768}, 31, {0, 1}}, {{-32768, 0}, 31, {0, 0}},     {{-32768, 32767}, 31, {0, -1}},
      {{-32768, -32768}, 32, {0, 0}}, {{128, 0}, -1, {32767, 0}},    {{0, 128}, -1, {-32768, 0}},
      {{128, 128}, -1, {0, 32767}},  {{1, 0}, -14, {16384, 0}},      {{0, 1}, -14, {-16384, 0}},
      {{1, 1}, -14, {0, 32767}},     {{1, -1}, -14, {0, -32768}},    {{1, 0}, -15, {32767, 0}},
      {{0, 1}, -15, {-32768, 0}},    {{1, 1}, -15, {0, 32767}},      {{1, -1}, -15, {0, -32768}},
      {{2, 1}, -15, {32767, 32767}}, {{-5, 5}, -15, {0, -32768}},    {{0, 0}, -15, {0, 0}},
      {{-5, 5}, INT_MIN, {0, -32768}}, {{-5, 4}, INT_MIN, {32767, -32768}}, {{-5, 5}, INT_MAX, {0, 0}},
  };
  for (const C& r : rows) {
    SCOPED_TRACE(::testing::Message() << "(" << r.x.re << ", " << r.x.im << ") at " << r.sf);
    EXPECT_TRUE(sameComplex(nrxtest::scaledComplexSquare(r.x, r.sf), r.expected)) << "oracle";
    for (int len : {1, 9, 40}) {
      const std::vector<nrx16sc> x(static_cast<size_t>(len), r.x);
      std::vector<nrx16sc> d(static_cast<size_t>(len));
      ASSERT_EQ(nrxsSqr_16sc_Sfs(x.data(), d.data(), len, r.sf), nrxStatusOk);
      for (const nrx16sc& e : d) ASSERT_TRUE(sameComplex(e, r.expected)) << "got (" << e.re << ", " << e.im << ")";
    }
  }
}

TEST(SqrInt, UnsignedEdgeLines) {
  // At sf 10, 254 squared is 64516 and gives 63.004, so 63, while 255 squared is 65025 and gives
  // 63.501, so 64. At sf 16 the step from 0 to 1 lies between 181 and 182, whose squares fall on
  // either side of 32768.
  expectRows<uint8_t>(nrxsSqr_8u_Sfs, nrxsSqr_8u_ISfs,
                      {{15, 0, 225},  {16, 0, 255},  {255, 0, 255}, {1, 1, 0},    {3, 1, 4},    {5, 1, 12},
                       {7, 1, 24},    {2, 3, 0},     {6, 3, 4},     {10, 3, 12},  {2, 4, 0},    {3, 4, 1},
                       {5, 4, 2},     {255, 8, 254}, {24, 8, 2},    {255, 9, 127}, {254, 10, 63}, {255, 10, 64},
                       {253, 11, 31}, {254, 11, 32}, {221, 15, 1},  {222, 15, 2}, {255, 15, 2}, {181, 16, 0},
                       {182, 16, 1},  {255, 16, 1},  {255, 17, 0},  {11, -1, 242}, {12, -1, 255}, {1, -6, 64},
                       {2, -6, 255},  {1, -7, 128},  {2, -7, 255},  {0, -8, 0},   {1, -8, 255}, {7, INT_MIN, 255},
                       {255, INT_MAX, 0}});
  // 256 squared at sf 17 is exactly one half and gives 0; 768 squared is 4.5 there and gives 4. At
  // sf 32 the step from 0 to 1 lies between 46340 and 46341, whose squares fall on either side of
  // 2^31.
  expectRows<uint16_t>(nrxsSqr_16u_Sfs, nrxsSqr_16u_ISfs,
                       {{255, 0, 65025},   {256, 0, 65535},    {255, 1, 32512},   {257, 1, 33024},
                        {65535, 1, 65535}, {3, 4, 1},          {5, 4, 2},         {255, 4, 4064},
                        {181, 15, 1},      {65535, 15, 65535}, {255, 16, 1},      {256, 16, 1},
                        {65535, 16, 65534}, {256, 17, 0},      {768, 17, 4},      {65535, 17, 32767},
                        {65534, 18, 16383}, {65535, 18, 16384}, {46341, 31, 1},   {65535, 31, 2},
                        {46340, 32, 0},    {46341, 32, 1},     {65535, 32, 1},    {65535, 33, 0},
                        {181, -1, 65522},  {182, -1, 65535},   {127, -2, 64516},  {128, -2, 65535},
                        {1, -15, 32768},   {2, -15, 65535},    {0, -16, 0},       {1, -16, 65535},
                        {9, INT_MIN, 65535}, {65535, INT_MAX, 0}});
}

// Above 48 elements the 16s zeros come from one byte fill, up to 48 from
// vector stores: either way exactly len elements.
TEST(SqrInt, TheSignedZeroFillWritesLenElementsAndNothingBeyond) {
  for (int len : {1, 7, 8, 9, 47, 48, 49, 50, 100}) {
    for (size_t offset : {0u, 2u, 1u}) {
      for (int sf : {31, 40, INT_MAX}) {
        // The array starts out nonzero, so an element the fill missed would still hold 9.
        Vec<int16_t> v(std::vector<int16_t>(static_cast<size_t>(len), 9), offset);
        ASSERT_EQ(nrxsSqr_16s_ISfs(v.ptr(), len, sf), nrxStatusOk);
        EXPECT_EQ(v.get(), std::vector<int16_t>(static_cast<size_t>(len), 0)) << "len " << len;
        EXPECT_TRUE(v.buf.guardsIntact()) << "len " << len;
        Vec<nrx16sc> c(std::vector<nrx16sc>(static_cast<size_t>(len), nrx16sc{3, 4}), offset);
        // At sf 31 a complex result can still be nonzero: (-32768, -32768) has an imaginary part
        // of 2^31, which gives 1. All results are zero only from 32 on, so 31 is replaced.
        ASSERT_EQ(nrxsSqr_16sc_ISfs(c.ptr(), len, sf == 31 ? 32 : sf), nrxStatusOk);
        for (const nrx16sc& e : c.get()) EXPECT_TRUE(sameComplex(e, nrx16sc{0, 0})) << "len " << len;
        EXPECT_TRUE(c.buf.guardsIntact()) << "len " << len;
      }
    }
  }
}

// ---- Paths, placements, aliasing, bounds, statuses ----------------------------------

template <typename T>
intmultest::IntFn<T, T, T> outOfPlace(const char* name, nrxStatus (*f)(const T*, T*, int, int),
                                      T (*ref)(T, T, int)) {
  // The lambda keeps the function pointer by value and ignores the second operand and the scalar,
  // which a square does not have.
  return {name, Form::kUnary, [f](const T* a, const T*, T, T* d, int len, int sf) { return f(a, d, len, sf); }, ref};
}
template <typename T>
intmultest::IntFn<T, T, T> inPlaceOf(const char* name, nrxStatus (*f)(T*, int, int), T (*ref)(T, T, int)) {
  // Only d reaches the function, so whoever calls this must already have put the input there; the
  // source pointer is ignored.
  return {name, Form::kUnaryInPlace, [f](const T*, const T*, T, T* d, int len, int sf) { return f(d, len, sf); }, ref};
}
// Gives squared the two-operand signature a descriptor expects. The second operand is unused.
template <typename T>
T squaredRef(T x, T, int sf) {
  return squared<T>(x, sf);
}
nrx16sc complexRef(nrx16sc x, nrx16sc, int sf) { return nrxtest::scaledComplexSquare(x, sf); }

std::vector<int> lengthsSqr() { return nrxtest::lengthsAround({16, 31, 32, 33, 48, 64}, 40, {100, 1001}); }

template <typename T>
void expectPaths(const intmultest::IntFn<T, T, T>& fn, const std::vector<int>& sfs, const std::vector<T>& edges) {
  SCOPED_TRACE(fn.name);
  // The edge values are passed twice because the helper takes a list for each operand; for a
  // square the second operand is ignored by lambda and reference alike.
  intmultest::expectPlacementsAndAliasing(fn, lengthsSqr(), intmultest::placements(nrxtest::allOffsets16()), sfs,
                                          edges, edges, T{});
  std::vector<int> lengths;
  // Lengths up to 70 go past four 16-byte vectors even for byte elements, with a tail of six.
  for (int len = 1; len <= 70; ++len) lengths.push_back(len);
  intmultest::expectNoAccessPastEitherEnd(fn, lengths, sfs, T{});
}

TEST(SqrInt, EveryPathAndPlacementGivesTheSameValues) {
  // Chosen around the changes in behaviour for 16-bit squares: 30 is the last scale factor that
  // can give a nonzero result, 31 gives zeros, -14 turns 1 into 16384, and -15 saturates it.
  const std::vector<int> signedSfs{0, 1, 2, 30, 31, -1, -14, -15, INT_MIN, INT_MAX};
  expectPaths(outOfPlace<int16_t>("nrxsSqr_16s_Sfs", nrxsSqr_16s_Sfs, squaredRef<int16_t>), signedSfs, kE16);
  expectPaths(inPlaceOf<int16_t>("nrxsSqr_16s_ISfs", nrxsSqr_16s_ISfs, squaredRef<int16_t>), signedSfs, kE16);
  std::vector<nrx16sc> complexEdges;
  for (int16_t re : {-32768, -1, 0, 1, 181, 32767}) {
    for (int16_t im : {-32768, -5, 0, 1, 32767}) complexEdges.push_back(nrx16sc{re, im});
  }
  // Reaches 32, one step further than the real list, because a complex part can still be nonzero
  // at 31.
  const std::vector<int> complexSfs{0, 1, 2, 31, 32, -1, -14, -15, INT_MIN};
  intmultest::IntFn<nrx16sc, nrx16sc, nrx16sc> c =
      outOfPlace<nrx16sc>("nrxsSqr_16sc_Sfs", nrxsSqr_16sc_Sfs, complexRef);
  expectPaths(c, complexSfs, complexEdges);
  expectPaths(inPlaceOf<nrx16sc>("nrxsSqr_16sc_ISfs", nrxsSqr_16sc_ISfs, complexRef), complexSfs, complexEdges);
  // Includes neighbours between which a rounded result changes: 15 and 16 at sf 0, where 225 fits
  // and 256 saturates, 221 and 222 at sf 15, and 181 and 182 at sf 16.
  const std::vector<uint8_t> edges8u{0, 1, 15, 16, 17, 181, 182, 221, 222, 254, 255};
  const std::vector<int> sfs8u{0, 1, 3, 4, 9, 10, 15, 16, 17, -1, -6, -7, -8};
  expectPaths(outOfPlace<uint8_t>("nrxsSqr_8u_Sfs", nrxsSqr_8u_Sfs, squaredRef<uint8_t>), sfs8u, edges8u);
  expectPaths(inPlaceOf<uint8_t>("nrxsSqr_8u_ISfs", nrxsSqr_8u_ISfs, squaredRef<uint8_t>), sfs8u, edges8u);
  const std::vector<uint16_t> edges16u{0, 1, 255, 256, 512, 46340, 46341, 61303, 61304, 65534, 65535};
  // Covers both ends for 16-bit unsigned squares: 32 can still give 1, 33 gives only zeros, -15
  // turns 1 into 32768, and -16 saturates it.
  const std::vector<int> sfs16u{0, 1, 3, 4, 15, 16, 17, 18, 19, 31, 32, 33, -1, -15, -16};
  expectPaths(outOfPlace<uint16_t>("nrxsSqr_16u_Sfs", nrxsSqr_16u_Sfs, squaredRef<uint16_t>), sfs16u, edges16u);
  expectPaths(inPlaceOf<uint16_t>("nrxsSqr_16u_ISfs", nrxsSqr_16u_ISfs, squaredRef<uint16_t>), sfs16u, edges16u);
}

TEST(SqrInt, PointersThenLengthAndNothingWritten) {
  using nrxtest::kLen;
  // Twenty bytes hold five elements of the largest type tested, the four-byte nrx16sc. The same
  // two buffers are viewed as each element type in turn, so one pair serves all eight functions.
  Vec<uint8_t> src(5 * 4, 2);
  src.buf.fillRandom(3);
  Vec<uint8_t> dst(5 * 4, 6);
  // Taken after the random fill, so that it records the bytes the source must still hold after the
  // calls.
  const std::vector<uint8_t> before = src.buf.snapshot();
  nrxtest::StatusTableOptions opt;
  opt.untouched = [&]() -> ::testing::AssertionResult {
    ::testing::AssertionResult r = dst.buf.untouched();
    return r ? src.buf.unchangedSince(before) : r;
  };
  uint8_t* s = src.ptr();
  uint8_t* d = dst.ptr();
  for (int sf : {0, 1, 31, -15, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(::testing::Message() << "sf " << sf);
    nrxtest::expectStatusTable(nrxsSqr_16s_Sfs, opt, reinterpret_cast<const int16_t*>(s),
                               reinterpret_cast<int16_t*>(d), kLen, sf);
    // The in-place forms are given the destination buffer, so a write by them would disturb its
    // sentinel and be caught by the same untouched check.
    nrxtest::expectStatusTable(nrxsSqr_16s_ISfs, opt, reinterpret_cast<int16_t*>(d), kLen, sf);
    nrxtest::expectStatusTable(nrxsSqr_16sc_Sfs, opt, reinterpret_cast<const nrx16sc*>(s),
                               reinterpret_cast<nrx16sc*>(d), kLen, sf);
    nrxtest::expectStatusTable(nrxsSqr_16sc_ISfs, opt, reinterpret_cast<nrx16sc*>(d), kLen, sf);
    nrxtest::expectStatusTable(nrxsSqr_8u_Sfs, opt, static_cast<const uint8_t*>(s), d, kLen, sf);
    nrxtest::expectStatusTable(nrxsSqr_8u_ISfs, opt, d, kLen, sf);
    nrxtest::expectStatusTable(nrxsSqr_16u_Sfs, opt, reinterpret_cast<const uint16_t*>(s),
                               reinterpret_cast<uint16_t*>(d), kLen, sf);
    nrxtest::expectStatusTable(nrxsSqr_16u_ISfs, opt, reinterpret_cast<uint16_t*>(d), kLen, sf);
  }
}

}  // namespace
