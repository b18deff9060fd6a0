/*
 * Tests the public 32-bit integer functions that take a scale factor, mostly by looping over
 * int32Publics() and comparing with int32Expected. The status test comes first and checks argument
 * errors over guarded buffers. The next tests choose scale factors that lead to different
 * behaviour: ordinary scaling, a zero result above 32, and a result that depends only on the sign
 * at -31 and below. The last two call functions by name with written-out results, so they hold
 * without the oracle. Throughout, an in-place function needs its operand in the destination before
 * the call: y for two sources, x for a constant.
 */
#include <gtest/gtest.h>

#include <nrx.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "tests/primitives/addsub/Int32Functions.h"
#include "tests/primitives/addsub/StatusOptions.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace nrxtest {
namespace {

constexpr int32_t kMin = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;

// True for the two-source complex functions, whose argument checks run in another order: the
// status test expects a bad length from them even when the pointers are null.
bool realForm(const IntPublic& f) { return f.complex && f.twoSources(); }

TEST(Int32PublicStatus, PointersThenLengthAndNothingWritten) {
  for (const IntPublic& f : int32Publics()) {
    SCOPED_TRACE(f.name);
    GuardedBytes a(5 * 8, 1);
    GuardedBytes b(5 * 8, 2);
    GuardedBytes d(5 * 8, 3);
    const nrx32sc val{3, 4};
    StatusTableOptions opt = addSubStatusOptions(a, b, d, realForm(f));
    auto ia = reinterpret_cast<const int32_t*>(a.data());
    auto ib = reinterpret_cast<const int32_t*>(b.data());
    auto id = reinterpret_cast<int32_t*>(d.data());
    // Includes factors far outside the useful range, since 40 and -40 must not let a call skip its
    // argument checks.
    for (int sf : {0, 1, 5, 40, -5, -40}) {
      SCOPED_TRACE(::testing::Message() << "sf " << sf);
      if (f.inPlace && !f.twoSources()) {
        // The table varies only the pointers the function really has. The wrapper passes null for
        // the unused ones, so the function must not reject a call because of them.
        expectStatusTable([&](int32_t* pd, int len) { return f.call(nullptr, nullptr, pd, len, val, sf); }, opt, id,
                          kLen);
      } else if (f.inPlace || !f.twoSources()) {
        expectStatusTable(
            [&](const int32_t* pa, int32_t* pd, int len) { return f.call(pa, nullptr, pd, len, val, sf); }, opt, ia,
            id, kLen);
      } else {
        expectStatusTable(
            [&](const int32_t* pa, const int32_t* pb, int32_t* pd, int len) { return f.call(pa, pb, pd, len, val, sf); },
            opt, ia, ib, id, kLen);
      }
      if (realForm(f)) {
        // With both errors present the length wins, and only a valid length brings out the null
        // pointer status.
        EXPECT_EQ(f.call(nullptr, nullptr, nullptr, 0, val, sf), nrxStatusBadLength);
        EXPECT_EQ(f.call(nullptr, nullptr, nullptr, 1, val, sf), nrxStatusNullPointer);
      }
    }
    // The complex zero fill doubles len in 32 bits as well.
    if (f.complex && !f.twoSources()) {
      // 2^30 elements are 2^31 scalars, one more than a 32-bit int can hold. The buffer has only
      // 40 bytes, so the call must refuse before it writes anything.
      EXPECT_EQ(f.call(ia, nullptr, id, 1 << 30, val, 33), nrxStatusBadLength);
      EXPECT_TRUE(opt.untouched());
    }
  }
}

const std::vector<int32_t>& specials() {
  static const std::vector<int32_t> v{kMin, kMin + 1, -(1 << 30), -3, -1, 0, 1, 2, 3, 1 << 30, kMax - 1, kMax};
  return v;
}

// Every function at the scale factors around each path's edges, with a zero
// and a nonzero constant, in place and out of place, against Oracle A.
TEST(Int32Public, EveryScaleFactorTakesAPathThatMatchesOracleA) {
  std::mt19937 rng(41);
  // The values sit on both sides of each change. The exact result is at most 2^32 in magnitude, so
  // at 33 it is at most one half and rounds to 0. At -31 any nonzero result saturates or lands on
  // the minimum, while at -30 a result of 1 still gives 2^30.
  const int sfs[] = {INT_MIN, -1000, -32, -31, -30, -2, -1, 0, 1, 2, 3, 31, 32, 33, 1000, INT_MAX};
  const std::vector<int32_t>& sp = specials();
  for (const IntPublic& f : int32Publics()) {
    SCOPED_TRACE(f.name);
    for (int sf : sfs) {
      for (nrx32sc val : {nrx32sc{0, 0}, nrx32sc{-7, kMax}, nrx32sc{kMin, 1}}) {
        for (int len : {1, 2, 3, 12, 37}) {
          const size_t scalars = static_cast<size_t>(len) * f.parts();
          std::vector<int32_t> x(scalars);
          std::vector<int32_t> y(scalars);
          for (size_t j = 0; j < scalars; ++j) {
            x[j] = j < sp.size() ? sp[j] : static_cast<int32_t>(rng());
            // 5 and 12 have no common factor, so y passes through all 12 special values in another
            // order than x. The first pair is kMin with -3.
            y[j] = sp[(j * 5 + 3) % sp.size()];
          }
          std::vector<int32_t> d = f.inPlace ? (f.twoSources() ? y : x) : std::vector<int32_t>(scalars, 99);
          const nrxStatus st = f.call(x.data(), y.data(), d.data(), len, val, sf);
          ASSERT_EQ(st, nrxStatusOk) << "sf " << sf;
          const std::vector<int32_t> want = int32Expected(f, x, f.twoSources() ? y : std::vector<int32_t>{}, val, sf);
          ASSERT_EQ(d, want) << "sf " << sf << " val (" << val.re << ", " << val.im << ") len " << len;
        }
      }
    }
  }
}

// A page the process may neither read nor write.
class NoAccessPage {
 public:
  // With PROT_NONE any access through the page faults and ends the test program, so a call that
  // returns has not touched it.
  NoAccessPage() : mBytes(static_cast<size_t>(sysconf(_SC_PAGESIZE))) {
    mPage = mmap(nullptr, mBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  }
  ~NoAccessPage() { munmap(mPage, mBytes); }
  // Meant to be passed as an argument only; reading through it faults.
  const int32_t* ptr() const { return static_cast<const int32_t*>(mPage); }

 private:
  size_t mBytes;
  void* mPage;
};

TEST(Int32Public, TheZeroFillReadsNoSource) {
  NoAccessPage none;
  for (const IntPublic& f : int32Publics()) {
    if (f.inPlace) continue;
    SCOPED_TRACE(f.name);
    for (int sf : {33, 1000, INT_MAX}) {
      // Room for nine complex elements. A function on real elements may clear only the first nine
      // scalars, and the other nine must keep 77.
      std::vector<int32_t> d(2 * 9, 77);
      ASSERT_EQ(f.call(none.ptr(), none.ptr(), d.data(), 9, nrx32sc{5, 6}, sf), nrxStatusOk);
      std::vector<int32_t> want(d.size(), 77);
      for (size_t j = 0; j < 9u * static_cast<size_t>(f.parts()); ++j) want[j] = 0;
      EXPECT_EQ(d, want) << "sf " << sf;
    }
  }
}

// The sign-bound loop: two elements a step and a scalar last one, parts of
// complex elements apart, a destination equal to a source.
TEST(Int32Public, TheSignBoundLoopAtEveryLengthAndAliasing) {
  std::mt19937 rng(42);
  const std::vector<int32_t>& sp = specials();
  for (const IntPublic& f : int32Publics()) {
    SCOPED_TRACE(f.name);
    // From -31 down the size of the shift no longer matters, and INT_MIN covers the factor whose
    // negation does not fit in an int.
    for (int sf : {-31, -32, INT_MIN}) {
      for (int len = 1; len <= 9; ++len) {
        for (bool dstIsSource : {false, true}) {
          // An in-place function already writes over its operand, so the second round would add
          // nothing.
          if (dstIsSource && f.inPlace) continue;
          const size_t scalars = static_cast<size_t>(len) * f.parts();
          std::vector<int32_t> x(scalars);
          std::vector<int32_t> y(scalars);
          for (size_t j = 0; j < scalars; ++j) {
            x[j] = sp[rng() % sp.size()];
            // Makes y equal to x in about a third of the cases, so that differences of exactly
            // zero occur next to positive and negative ones.
            y[j] = rng() % 3 ? sp[rng() % sp.size()] : x[j];
          }
          const nrx32sc val{sp[rng() % sp.size()], sp[rng() % sp.size()]};
          const std::vector<int32_t> want =
              int32Expected(f, x, f.twoSources() ? y : std::vector<int32_t>{}, val, sf);
          std::vector<int32_t> d = f.inPlace ? (f.twoSources() ? y : x) : std::vector<int32_t>(scalars, 99);
          // The call gets a copy, because with dstIsSource it overwrites its own first source.
          std::vector<int32_t> xs = x;
          int32_t* dst = dstIsSource ? xs.data() : d.data();
          ASSERT_EQ(f.call(xs.data(), y.data(), dst, len, val, sf), nrxStatusOk);
          ASSERT_EQ(dstIsSource ? xs : d, want) << "len " << len << " sf " << sf;
        }
      }
    }
  }
}

TEST(Int32Public, TheEdgeLinesHold) {
  int32_t d[4];
  const int32_t five[1] = {5};
  const int32_t three[1] = {3};
  // Sub computes pSrc2 - pSrc1, so three and five in this order give 2, a positive result, and
  // hence the maximum. Swapped they give -2 and the minimum.
  ASSERT_EQ(nrxsSub_32s_Sfs(three, five, d, 1, -31), nrxStatusOk);
  EXPECT_EQ(d[0], kMax);
  ASSERT_EQ(nrxsSub_32s_Sfs(five, three, d, 1, -31), nrxStatusOk);
  EXPECT_EQ(d[0], kMin);
  ASSERT_EQ(nrxsSub_32s_Sfs(five, five, d, 1, -31), nrxStatusOk);
  EXPECT_EQ(d[0], 0);
  const int32_t zero[1] = {0};
  const int32_t one[1] = {1};
  const int32_t two[1] = {2};
  // The last shift at which a nonzero result can still fit: 1 becomes 2^30, while 2 becomes 2^31
  // and saturates.
  ASSERT_EQ(nrxsSub_32s_Sfs(zero, one, d, 1, -30), nrxStatusOk);
  EXPECT_EQ(d[0], 1 << 30);
  ASSERT_EQ(nrxsSub_32s_Sfs(zero, two, d, 1, -30), nrxStatusOk);
  EXPECT_EQ(d[0], kMax);

  int32_t v[3] = {kMax, kMin, -1};
  // The sign must come from the exact sum. kMax + 1 is 2^31 and positive, whereas a sum wrapped to
  // 32 bits would be negative and give the minimum.
  ASSERT_EQ(nrxsAddC_32s_ISfs(1, v, 1, -31), nrxStatusOk);
  EXPECT_EQ(v[0], kMax);
  ASSERT_EQ(nrxsAddC_32s_ISfs(-1, v + 1, 1, -31), nrxStatusOk);
  EXPECT_EQ(v[1], kMin);
  ASSERT_EQ(nrxsAddC_32s_ISfs(1, v + 2, 1, -31), nrxStatusOk);
  EXPECT_EQ(v[2], 0);

  nrx32sc c[2] = {{1, -1}, {2, -2}};
  // Both parts of the first element cancel to 0. The second leaves 1 and -1, so its parts saturate
  // in opposite directions.
  ASSERT_EQ(nrxsSubC_32sc_ISfs(nrx32sc{1, -1}, c, 2, -31), nrxStatusOk);
  EXPECT_EQ(c[0].re, 0);
  EXPECT_EQ(c[0].im, 0);
  EXPECT_EQ(c[1].re, kMax);
  EXPECT_EQ(c[1].im, kMin);

  // SubC with val 0: a copy at 0, zeros at 33, halving with ties to even at 1.
  const int32_t src[4] = {-3, 3, kMin, 7};
  ASSERT_EQ(nrxsSubC_32s_Sfs(src, 0, d, 4, 0), nrxStatusOk);
  EXPECT_TRUE(bitEqual(d, src, 4));
  ASSERT_EQ(nrxsSubC_32s_Sfs(src, 0, d, 4, 33), nrxStatusOk);
  for (int32_t x : d) EXPECT_EQ(x, 0);
  // -1.5, 1.5 and 3.5 are ties and go to the even neighbours -2, 2 and 4; kMin halves exactly.
  ASSERT_EQ(nrxsSubC_32s_Sfs(src, 0, d, 4, 1), nrxStatusOk);
  EXPECT_EQ(d[0], -2);
  EXPECT_EQ(d[1], 2);
  EXPECT_EQ(d[2], -(1 << 30));
  EXPECT_EQ(d[3], 4);
  ASSERT_EQ(nrxsAddC_32s_Sfs(src, 0, d, 4, 0), nrxStatusOk);
  EXPECT_TRUE(bitEqual(d, src, 4));
  int32_t keep[2] = {kMin, 9};
  ASSERT_EQ(nrxsSubC_32s_ISfs(0, keep, 2, 0), nrxStatusOk);
  EXPECT_EQ(keep[0], kMin);

  // The 32s lines of the element rule, through Sub.
  const int32_t lo[3] = {kMin, kMax, kMax};
  const int32_t hi[3] = {kMax, kMin, kMin};
  // Half of 2^32 - 1 is 2^31 - 0.5, a tie that rounds up to 2^31 and then saturates. The negative
  // one rounds to -2^31, which fits.
  ASSERT_EQ(nrxsSub_32s_Sfs(lo, hi, d, 2, 1), nrxStatusOk);
  EXPECT_EQ(d[0], kMax);  // r = 2^32 - 1
  EXPECT_EQ(d[1], kMin);  // r = -(2^32 - 1)
  const int32_t both[1] = {kMin};
  ASSERT_EQ(nrxsAdd_32s_Sfs(both, both, d, 1, 1), nrxStatusOk);
  EXPECT_EQ(d[0], kMin);  // r = -2^32
  // -2^32 divided by 2^32 is exactly -1. One factor higher it is -0.5, a tie that goes to 0.
  ASSERT_EQ(nrxsAdd_32s_Sfs(both, both, d, 1, 32), nrxStatusOk);
  EXPECT_EQ(d[0], -1);
  ASSERT_EQ(nrxsAdd_32s_Sfs(both, both, d, 1, 33), nrxStatusOk);
  EXPECT_EQ(d[0], 0);

  // Complex parts saturate apart.
  const nrx32sc e[1] = {{kMax, 5}};
  nrx32sc r[1];
  ASSERT_EQ(nrxsAddC_32sc_Sfs(e, nrx32sc{1, 1}, r, 1, 0), nrxStatusOk);
  EXPECT_EQ(r[0].re, kMax);
  EXPECT_EQ(r[0].im, 6);
}

// The encoder's call: neighbour differences of one table, saturated.
TEST(Int32Public, NeighbourDifferencesOfOneTable) {
  const int32_t tab[4] = {kMin, kMax, 0, -5};
  int32_t d[3] = {};
  // The sources overlap by all but one element, so d[i] is tab[i + 1] - tab[i]. The first
  // difference, 2^32 - 1, saturates; the second, -kMax, just fits.
  ASSERT_EQ(nrxsSub_32s_Sfs(tab, tab + 1, d, 3, 0), nrxStatusOk);
  EXPECT_EQ(d[0], kMax);
  EXPECT_EQ(d[1], -kMax);
  EXPECT_EQ(d[2], -5);
  std::mt19937 rng(43);
  std::vector<int32_t> big(2000);
  for (int32_t& x : big) x = static_cast<int32_t>(rng());
  std::vector<int32_t> diff(big.size() - 1);
  ASSERT_EQ(nrxsSub_32s_Sfs(big.data(), big.data() + 1, diff.data(), static_cast<int>(diff.size()), 0), nrxStatusOk);
  for (size_t i = 0; i < diff.size(); ++i) {
    // Widening one operand before subtracting keeps the difference exact; in 32 bits it could
    // overflow.
    const int64_t r = int64_t{big[i + 1]} - big[i];
    ASSERT_EQ(diff[i], r > kMax ? kMax : (r < kMin ? kMin : r)) << i;
  }
}

}  // namespace
}  // namespace nrxtest
