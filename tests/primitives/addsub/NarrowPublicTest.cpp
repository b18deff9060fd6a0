/*
 * Checks the public 8u, 16s and 16sc functions for the status they return, the values they write
 * and the memory they leave alone. Two parameterised tests take each entry of narrowPublics()
 * through one uniform call signature, first for argument checks and then for results against
 * Oracle A. The remaining tests name particular functions and pin down fills, plain copies,
 * hand-computed edge values and complex lengths too large to double. The expected values follow
 * one rule: the exact sum or difference is multiplied by 2^-sf, rounded with halves going to even,
 * and then saturated to the element type. Each test builds its own buffers, so the order of the
 * tests does not matter.
 */
#include <gtest/gtest.h>
#include <nrx.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/primitives/addsub/NarrowFunctions.h"
#include "tests/primitives/addsub/StatusOptions.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/GuardedBuffer.h"
#include "tests/support/primitives/PageGuard.h"

namespace nrxtest {
namespace {

constexpr int32_t kMin = -32768;
constexpr int32_t kMax = 32767;

// True for complex functions with two vector sources. They run over twice the length as real data,
// so their status checks differ from those of the other functions.
bool realForm(const NarrowShape& f) { return f.complex && f.twoSources(); }

// GoogleTest requires parameter names to be unique and made of letters, digits and underscores, so
// the table's function names can be used as they are.
std::string nameOf(const ::testing::TestParamInfo<NarrowPublic>& info) { return info.param.name; }

class NarrowPublicFn : public ::testing::TestWithParam<NarrowPublic> {};

TEST_P(NarrowPublicFn, PointersThenLengthAndNothingWritten) {
  const NarrowPublic& f = GetParam();
  GuardedBytes a(5 * 4, 1);
  GuardedBytes b(5 * 4, 2);
  GuardedBytes d(5 * 4, 3);
  const nrx32sc val{3, 4};
  StatusTableOptions opt = addSubStatusOptions(a, b, d, realForm(f));
  const void* pa = a.data();
  const void* pb = b.data();
  void* pd = d.data();
  // The status must not depend on the scale factor, so the whole table is repeated for ordinary,
  // large and extreme values.
  for (int sf : {0, 1, 5, 40, -5, -40, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(::testing::Message() << "sf " << sf);
    // The number of pointers to check depends on the form: one for a constant in place, two for a
    // constant out of place or two sources in place, three otherwise. Unused arguments are passed
    // as null, so a wrapper that looked at them would show up.
    if (f.inPlace && !f.twoSources()) {
      expectStatusTable([&](void* q, int len) { return f.call(nullptr, nullptr, q, len, val, sf); }, opt, pd, kLen);
    } else if (f.inPlace || !f.twoSources()) {
      expectStatusTable([&](const void* p, void* q, int len) { return f.call(p, nullptr, q, len, val, sf); }, opt, pa,
                        pd, kLen);
    } else {
      expectStatusTable([&](const void* p, const void* r, void* q, int len) { return f.call(p, r, q, len, val, sf); },
                        opt, pa, pb, pd, kLen);
    }
    if (realForm(f)) {
      // The length first: len 0 refuses even null pointers, len 1 does not.
      EXPECT_EQ(f.call(nullptr, nullptr, nullptr, 0, val, sf), nrxStatusBadLength);
      EXPECT_EQ(f.call(nullptr, nullptr, nullptr, 1, val, sf), nrxStatusNullPointer);
    }
    // Without a scale factor, sf is ignored and further rounds would only repeat the first.
    if (!f.scaled) break;
  }
}

// Every scale factor class, extremes included, with a zero and a nonzero
// constant, against Oracle A, whole and in short calls.
TEST_P(NarrowPublicFn, EveryScaleFactorTakesAPathThatMatchesOracleA) {
  const NarrowPublic& f = GetParam();
  // The fixed seed gives the same operands on every run, so a failure can be reproduced.
  std::mt19937 rng(81);
  const int scaled[] = {INT_MIN, -1000, -17, -16, -15, -9, -8, -7, -1, 0, 1, 2, 8, 9, 10, 16, 17, 1000, INT_MAX};
  const size_t scalars = 300 * static_cast<size_t>(f.parts());
  for (int sf : scaled) {
    // Setting the low bit makes the real part nonzero and keeps it in the range of the element
    // type.
    for (nrx32sc val : {nrx32sc{0, 0}, nrx32sc{randomScalar(f, rng()) | 1, randomScalar(f, rng())}}) {
      std::vector<int32_t> first(scalars);
      std::vector<int32_t> second(scalars);
      for (int32_t& x : first) x = randomScalar(f, rng());
      for (int32_t& x : second) x = randomScalar(f, rng());
      // Equal operands give r = 0 in the Sub family.
      for (size_t j = 0; j < scalars; j += 7) second[j] = first[j];
      // An empty second vector tells the oracle to use the constant as the other operand.
      ASSERT_TRUE(publicMatchesOracle(f, first, f.twoSources() ? second : std::vector<int32_t>{}, val, sf));
    }
    if (!f.scaled) break;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryNarrowPublic, NarrowPublicFn, ::testing::ValuesIn(narrowPublics()), nameOf);

// The out-of-place 16s SubCRev computes every scale factor itself: every
// 16-bit x against each edge constant, at every scale factor class, whole
// and in short calls at every alignment.
TEST(NarrowPublic, SubCRev16sMatchesOracleAForEveryValueAgainstTheEdgeConstants) {
  const NarrowPublic& f = narrowPublic("nrxsSubCRev_16s_Sfs");
  std::vector<int32_t> x;
  // The counter is wider than 16 bits so that it can step past 32767 and end the loop.
  for (int32_t v = kMin; v <= kMax; ++v) x.push_back(v);
  for (int sf : {0, 1, 2, 16, 17, -1, -15, -16, INT_MIN, INT_MAX}) {
    for (int32_t val : edges16s()) {
      ASSERT_TRUE(publicMatchesOracle(f, x, {}, nrx32sc{val, 0}, sf));
    }
  }
}

// The zero fills, the 255 fill and the 8u SubCRev fill for a zero constant
// read no source: one that lies in an inaccessible page is fine.
TEST(NarrowPublic, FillsReadNoSource) {
  PageGuardedBytes none(0, PageSide::kAfter);
  struct Row {
    const char* fn;
    nrx32sc val;
    std::vector<int> sfs;
    int32_t fill;
  };
  // Each list of positive scale factors starts where the largest result first rounds to 0. For 8u
  // Add that is 10, since 510/1024 is below one half while 510/512 at 9 still gives 1. For 8u Sub
  // it is 9, as 255/512 is below one half, and for 16 bits 17, where even -65536/131072 is a tie
  // that goes to 0. The 255 rows need the nonzero constant: the smallest sum, 7, times 256 already
  // saturates.
  const Row rows[] = {
      {"nrxsAdd_8u_Sfs", {0, 0}, {10, 1000, INT_MAX}, 0},
      {"nrxsAddC_8u_Sfs", {7, 0}, {10, 1000, INT_MAX}, 0},
      {"nrxsSub_8u_Sfs", {0, 0}, {9, 1000, INT_MAX}, 0},
      {"nrxsSubC_8u_Sfs", {7, 0}, {9, 1000, INT_MAX}, 0},
      {"nrxsSubCRev_8u_Sfs", {7, 0}, {9, 1000, INT_MAX}, 0},
      {"nrxsSubCRev_8u_Sfs", {0, 0}, {INT_MIN, -8, -1, 0, 1, 8, 9}, 0},
      {"nrxsAddC_8u_Sfs", {7, 0}, {-8, -9, -1000, INT_MIN}, 255},
      {"nrxsAdd_16s_Sfs", {0, 0}, {17, 1000, INT_MAX}, 0},
      {"nrxsSub_16s_Sfs", {0, 0}, {17, 1000, INT_MAX}, 0},
      {"nrxsAddC_16s_Sfs", {7, 0}, {17, 1000, INT_MAX}, 0},
      {"nrxsSubC_16s_Sfs", {7, 0}, {17, 1000, INT_MAX}, 0},
      {"nrxsSubCRev_16s_Sfs", {7, 0}, {17, 1000, INT_MAX}, 0},
      {"nrxsAdd_16sc_Sfs", {0, 0}, {17, 1000, INT_MAX}, 0},
      {"nrxsSub_16sc_Sfs", {0, 0}, {17, 1000, INT_MAX}, 0},
      {"nrxsAddC_16sc_Sfs", {7, 8}, {17, 1000, INT_MAX}, 0},
      {"nrxsSubC_16sc_Sfs", {7, 8}, {17, 1000, INT_MAX}, 0},
      {"nrxsSubCRev_16sc_Sfs", {7, 8}, {17, 1000, INT_MAX}, 0},
  };
  for (const Row& r : rows) {
    const NarrowPublic& f = narrowPublic(r.fn);
    for (int sf : r.sfs) {
      const size_t scalars = 37 * static_cast<size_t>(f.parts());
      // 0x5A differs from both fill values, so an element left unwritten is noticed. The last of
      // the four spare bytes must keep it.
      std::vector<uint8_t> d(scalars * f.scalarBytes() + 4, 0x5A);
      ASSERT_EQ(f.call(none.data(), none.data(), d.data(), 37, r.val, sf), nrxStatusOk) << r.fn << " sf " << sf;
      EXPECT_EQ(loadScalars(f, d.data(), scalars), std::vector<int32_t>(scalars, r.fill)) << r.fn << " sf " << sf;
      EXPECT_EQ(d.back(), 0x5A);
    }
  }
}

// A zero constant at scale factor 0 leaves an in-place vector as it is
// without touching it: one in an inaccessible page is fine.
TEST(NarrowPublic, ZeroConstantsAtScaleFactorZeroLeaveTheVectorUntouched) {
  PageGuardedBytes none(0, PageSide::kAfter);
  uint8_t* p = none.data();
  EXPECT_EQ(nrxsAddC_8u_ISfs(0, p, 100, 0), nrxStatusOk);
  EXPECT_EQ(nrxsSubC_8u_ISfs(0, p, 100, 0), nrxStatusOk);
  EXPECT_EQ(nrxsAddC_16s_ISfs(0, reinterpret_cast<int16_t*>(p), 100, 0), nrxStatusOk);
  EXPECT_EQ(nrxsSubC_16s_ISfs(0, reinterpret_cast<int16_t*>(p), 100, 0), nrxStatusOk);
  EXPECT_EQ(nrxsAddC_16s_I(0, reinterpret_cast<int16_t*>(p), 100), nrxStatusOk);
  EXPECT_EQ(nrxsSubC_16s_I(0, reinterpret_cast<int16_t*>(p), 100), nrxStatusOk);
  // Out of place they copy, bit for bit.
  std::vector<uint8_t> s(77);
  // As 37 is odd, the 77 bytes are all different, and a copy shifted by some bytes cannot compare
  // equal.
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint8_t>(i * 37 + 1);
  std::vector<uint8_t> d(77);
  ASSERT_EQ(nrxsAddC_8u_Sfs(s.data(), 0, d.data(), 77, 0), nrxStatusOk);
  EXPECT_EQ(d, s);
  // Both calls must give the same bytes, so without clearing, the first result would hide a second
  // call that wrote nothing.
  std::fill(d.begin(), d.end(), 0);
  ASSERT_EQ(nrxsSubC_8u_Sfs(s.data(), 0, d.data(), 77, 0), nrxStatusOk);
  EXPECT_EQ(d, s);
  std::fill(d.begin(), d.end(), 0);
  // The 16-bit data start at odd addresses here. The 36 values take 72 bytes, which end at bytes
  // 73 and 75 of the 77.
  ASSERT_EQ(nrxsAddC_16s_Sfs(reinterpret_cast<const int16_t*>(s.data() + 1), 0,
                             reinterpret_cast<int16_t*>(d.data() + 3), 36, 0),
            nrxStatusOk);
  EXPECT_EQ(std::memcmp(d.data() + 3, s.data() + 1, 72), 0);
  // No clearing is needed: the previous copy lies three bytes further on and cannot match at this
  // offset.
  ASSERT_EQ(
      nrxsSubC_16s_Sfs(reinterpret_cast<const int16_t*>(s.data() + 1), 0, reinterpret_cast<int16_t*>(d.data()), 36, 0),
      nrxStatusOk);
  EXPECT_EQ(std::memcmp(d.data(), s.data() + 1, 72), 0);
}

TEST(NarrowPublic, TheEdgeLinesHold) {
  // Halving shows the ties: 1.5 gives 2, 0.5 gives 0, 2.5 gives 2 and 127.5 gives 128.
  uint8_t v[6] = {3, 1, 5, 0, 255, 2};
  ASSERT_EQ(nrxsAddC_8u_ISfs(0, v, 6, 1), nrxStatusOk);
  EXPECT_EQ(std::vector<uint8_t>(v, v + 6), (std::vector<uint8_t>{2, 0, 2, 0, 128, 1}));

  const uint8_t src[5] = {0, 1, 10, 11, 255};
  uint8_t d[5];
  ASSERT_EQ(nrxsAddC_8u_Sfs(src, 7, d, 5, -8), nrxStatusOk);
  EXPECT_EQ(std::vector<uint8_t>(d, d + 5), std::vector<uint8_t>(5, 255));
  ASSERT_EQ(nrxsAddC_8u_Sfs(src, 0, d, 5, -8), nrxStatusOk);
  EXPECT_EQ(std::vector<uint8_t>(d, d + 5), (std::vector<uint8_t>{0, 255, 255, 255, 255}));
  ASSERT_EQ(nrxsSubC_8u_Sfs(src, 0, d, 5, -8), nrxStatusOk);
  EXPECT_EQ(std::vector<uint8_t>(d, d + 5), (std::vector<uint8_t>{0, 255, 255, 255, 255}));
  // Scale factor -8 multiplies by 256, so 11 - 10 = 1 saturates to 255, while zero and negative
  // differences give 0.
  ASSERT_EQ(nrxsSubC_8u_Sfs(src, 10, d, 5, -8), nrxStatusOk);
  EXPECT_EQ(std::vector<uint8_t>(d, d + 5), (std::vector<uint8_t>{0, 0, 0, 255, 255}));

  const uint8_t hi[2] = {255, 255};
  const uint8_t lo[2] = {255, 1};
  // 510/512 rounds to 1, but 256/512 is a tie and goes to the even 0.
  ASSERT_EQ(nrxsAdd_8u_Sfs(hi, lo, d, 2, 9), nrxStatusOk);
  EXPECT_EQ(d[0], 1);
  EXPECT_EQ(d[1], 0);
  const uint8_t zero[1] = {0};
  // The first source is subtracted from the second: 255 - 0 = 255, and 255/256 rounds to 1.
  ASSERT_EQ(nrxsSub_8u_Sfs(zero, hi, d, 1, 8), nrxStatusOk);
  EXPECT_EQ(d[0], 1);

  const int16_t s16[1] = {kMax};
  int16_t r16[2];
  // The difference is 65535, which does not fit in 16 bits; it must be kept whole until
  // 65535/65536 rounds to 1.
  ASSERT_EQ(nrxsSubC_16s_Sfs(s16, kMin, r16, 1, 16), nrxStatusOk);
  EXPECT_EQ(r16[0], 1);
  const int16_t one16[1] = {1};
  // 1 times 2^15 is 32768, just one above the upper bound, so both factors saturate.
  for (int sf : {-15, -16}) {
    ASSERT_EQ(nrxsSubC_16s_Sfs(one16, 0, r16, 1, sf), nrxStatusOk);
    EXPECT_EQ(r16[0], kMax) << "sf " << sf;
  }

  // nrxsSubCRev_16s_Sfs: no shortcut for a zero constant.
  struct Row {
    int16_t val;
    int16_t src;
    int sf;
    int16_t want;
  };
  // Each result is val - src. At scale factor 1, 65535/2 = 32767.5 rounds up to 32768 and only
  // then saturates; at -15, a difference of -1 gives exactly -32768. Equal operands stay 0 even at
  // INT_MIN.
  const Row rows[] = {
      {kMax, kMin, 0, kMax}, {kMin, kMax, 0, kMin}, {0, kMin, 0, kMax}, {kMax, kMin, 1, kMax},
      {0, kMin, 16, 0},      {0, 5, 17, 0},         {1, 0, -15, kMax},  {0, 1, -15, kMin},
      {3, 2, -16, kMax},     {2, 3, -16, kMin},     {2, 2, INT_MIN, 0}, {0, 7, 0, -7},
  };
  for (const Row& r : rows) {
    // The same value must come out for a single element and for a longer run.
    for (int len : {1, 30}) {
      std::vector<int16_t> s(len, r.src);
      std::vector<int16_t> out(len, 0x5A5A);
      ASSERT_EQ(nrxsSubCRev_16s_Sfs(s.data(), r.val, out.data(), len, r.sf), nrxStatusOk);
      EXPECT_EQ(out, std::vector<int16_t>(len, r.want)) << r.val << " - " << r.src << " at sf " << r.sf;
    }
  }
}

// The complex Add and Sub without a constant are the real form over twice
// the length: 2^30 elements and more are a bad length, refused before any
// memory is touched.
TEST(NarrowPublic, ComplexAddAndSubRefuseDoubledLengthsThatWrap) {
  GuardedBytes a(16, 0);
  GuardedBytes d(16, 0);
  const nrx16sc* pa = reinterpret_cast<const nrx16sc*>(a.data());
  nrx16sc* pd = reinterpret_cast<nrx16sc*>(d.data());
  // In 32 bits, doubling 2^30 wraps to the most negative int and doubling INT_MAX wraps to -2. The
  // buffers hold only 16 bytes, so the refusal has to come before any access.
  for (int len : {1 << 30, INT_MAX}) {
    EXPECT_EQ(nrxsSub_16sc_Sfs(pa, pa, pd, len, 0), nrxStatusBadLength);
    EXPECT_EQ(nrxsAdd_16sc_ISfs(pa, pd, len, 3), nrxStatusBadLength);
  }
  EXPECT_TRUE(a.untouched());
  EXPECT_TRUE(d.untouched());
}

}  // namespace
}  // namespace nrxtest
