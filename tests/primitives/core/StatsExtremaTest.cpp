// Extremes of one vector: integer forms against std::min_element and
// std::max_element (first index on ties), floats without NaN likewise, and
// floats with NaN against a scalar model of the keep and strict rules in
// the lane structures that decide where a NaN ends up.
#include <gtest/gtest.h>

#include <nrx.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "primitives/core/StatsExtremaKernels.h"
#include "tests/primitives/core/StatsTestUtil.h"

namespace {

using statstest::Placed;
using statstest::Rng;

// ---- The model ------------------------------------------------------------------

struct Min {
  // Any comparison with a NaN is false, so keep returns x whenever either side is NaN: a NaN x
  // replaces c, and the next number replaces a NaN c. A NaN therefore survives in a lane just when
  // nothing follows it there.
  template <typename F>
  static F keep(F c, F x) {
    return c < x ? c : x;
  }
  // A NaN is never better and is never bettered, and an equal value is not better either, so scans
  // built on this keep the first of equal extremes.
  template <typename F>
  static bool better(F x, F c) {
    return x < c;
  }
};

struct Max {
  template <typename F>
  static F keep(F c, F x) {
    return c > x ? c : x;
  }
  template <typename F>
  static bool better(F x, F c) {
    return x > c;
  }
};

template <typename F>
struct Result {
  F value;
  int index;
};

// Four lanes that start as copies of element 0, the alignment steps, four
// copies of the lanes over blocks of sixteen, the fold and the tail.
template <class D>
float modelExtreme32f(const std::vector<float>& v, uintptr_t addr) {
  const size_t n = v.size();
  size_t e = 0;
  float m[4] = {v[0], v[0], v[0], v[0]};
  auto at = [&](size_t k) { return addr + 4 * k; };
  auto group = [&](float* lanes, size_t from) {
    for (int l = 0; l < 4; ++l) lanes[l] = D::keep(lanes[l], v[from + l]);
  };
  // Joins lanes 0 with 2 and 1 with 3, then feeds in the elements from e on, one at a time. The
  // pairing and the argument order matter once NaNs occur, since keep then returns its second
  // argument. e is captured by reference, so the tail starts where the main loops stopped.
  auto foldTail = [&]() {
    float r = D::keep(D::keep(m[0], m[2]), D::keep(m[1], m[3]));
    for (; e < n; ++e) r = D::keep(r, v[e]);
    return r;
  };
  // An address off the 4-byte grid cannot reach a 16-byte boundary in whole elements, so the
  // alignment steps are left out.
  if (addr % 4 != 0) {
    for (; n - e >= 4; e += 4) group(m, e);
    return foldTail();
  }
  // Single elements go to lane 0 until the address is a multiple of 16: from 4 past a boundary
  // that takes three, elements 0 to 2.
  for (; e < n && at(e) % 16 != 0; ++e) m[0] = D::keep(m[0], v[e]);
  // Lane 0 alone is returned, with no fold. For {1, NaN} under Max it holds NaN, while a fold with
  // the untouched 1 in lane 2 would give 1.
  if (e == n) return m[0];
  // One group of four moves from a 16-byte to a 32-byte boundary; if fewer than four are left they
  // go to lane 0, again without a fold.
  if (at(e) % 32 != 0) {
    if (n - e < 4) {
      for (; e < n; ++e) m[0] = D::keep(m[0], v[e]);
      return m[0];
    }
    group(m, e);
    e += 4;
    if (e == n) return foldTail();
  }
  if (n - e >= 16) {
    float r[4][4];
    for (auto& c : r) std::copy(m, m + 4, c);
    for (; n - e >= 16; e += 16) {
      for (int k = 0; k < 4; ++k) group(r[k], e + 4 * static_cast<size_t>(k));
    }
    for (int l = 0; l < 4; ++l) m[l] = D::keep(D::keep(r[0][l], r[2][l]), D::keep(r[1][l], r[3][l]));
  }
  for (; n - e >= 4; e += 4) group(m, e);
  return foldTail();
}

// The double counterpart uses eight lanes held as four pairs. Its pairs are joined 0 with 1 and 2
// with 3, unlike the copies in the float model, and that order decides whether a NaN survives.
template <class D>
double modelExtreme64f(const std::vector<double>& v, uintptr_t addr) {
  const size_t n = v.size();
  // For data on the 8-byte grid, bit 3 of the address tells that element 0 lies before the 16-byte
  // boundary. It is already in each lane, so it is skipped.
  size_t e = (addr & 8) ? 1 : 0;
  double r[4][2];
  for (auto& c : r) c[0] = c[1] = v[0];
  for (; n - e >= 8; e += 8) {
    for (int j = 0; j < 8; ++j) r[j / 2][j % 2] = D::keep(r[j / 2][j % 2], v[e + j]);
  }
  double r0[2];
  for (int l = 0; l < 2; ++l) r0[l] = D::keep(D::keep(r[0][l], r[1][l]), D::keep(r[2][l], r[3][l]));
  // Counts the pairs left after the blocks of eight: 7 elements give 2 + 1 = 3 pairs and leave one
  // for the line after the loop, while 5 give 2 + 0 and also leave one.
  for (int pairs = (n - e >= 4 ? 2 : 0) + ((n - e) % 4 >= 2 ? 1 : 0); pairs > 0; --pairs, e += 2) {
    r0[0] = D::keep(r0[0], v[e]);
    r0[1] = D::keep(r0[1], v[e + 1]);
  }
  if (e < n) r0[0] = D::keep(r0[0], v[e]);
  // Lane 1 goes first, so when either lane is NaN the result is the value of lane 0.
  return D::keep(r0[1], r0[0]);
}

// Scans positions from up to but not including to, and records a strictly better value with its
// position in the whole vector. If r already holds a NaN, nothing is better and r stays.
template <class D, typename F>
void strict(Result<F>& r, const std::vector<F>& v, size_t from, size_t to) {
  for (size_t k = from; k < to; ++k) {
    if (D::better(v[k], r.value)) r = {v[k], static_cast<int>(k)};
  }
}

// The short procedure with L lanes: elements to the 16-byte boundary, lanes
// with indices over the largest multiple of eight, the keep fold, the
// smallest index among the lanes equal to it, the rest.
template <class D, typename F, int L>
Result<F> modelShort(const std::vector<F>& v, uintptr_t addr) {
  Result<F> r{v[0], 0};
  const size_t len = v.size();
  if (len == 1) return r;
  const uintptr_t e1 = addr + sizeof(F);
  const size_t n = len - 1;
  const bool elementAligned = e1 % sizeof(F) == 0;
  // Counts the elements up to the next 16-byte boundary: for floats with e1 at 4 past one, (16 -
  // 4) / 4 = 3. On a boundary the outer % 16 turns 16 into 0.
  const size_t a = elementAligned ? ((16 - e1 % 16) % 16) / sizeof(F) : 0;
  // The lanes need a full block of eight after the alignment steps; without one, or when no
  // boundary can be reached, the strict scan covers the rest.
  if (n < 8 || !elementAligned || n < a + 8) {
    strict<D>(r, v, 1, len);
    return r;
  }
  strict<D>(r, v, 1, 1 + a);
  const size_t count = (n - a) / 8 * 8;
  F lv[L];
  int li[L];
  // Lanes start with the best value so far and its index, so an element merely equal to it cannot
  // take over the position.
  for (int l = 0; l < L; ++l) {
    lv[l] = r.value;
    li[l] = r.index;
  }
  for (size_t k = 0; k < count; ++k) {
    const size_t pos = 1 + a + k;
    const int l = static_cast<int>(k % L);
    if (D::better(v[pos], lv[l])) {
      lv[l] = v[pos];
      li[l] = static_cast<int>(pos);
    }
  }
  F folded;
  if (L == 4) {
    // The % L keeps the subscripts in range when L is 2, because this branch is compiled for both
    // lane counts though it runs for four.
    folded = D::keep(D::keep(lv[0], lv[2 % L]), D::keep(lv[1], lv[3 % L]));
  } else {
    folded = D::keep(lv[0], lv[1]);
  }
  r.value = folded;
  // The lanes refuse NaNs, so a NaN here was element 0 and fills each lane; nothing was better
  // than it, and r.index is still 0. Otherwise each lane holds the first occurrence of its own
  // best, and the smallest index among the lanes equal to the fold is the first overall.
  if (!std::isnan(folded)) {
    int best = INT_MAX;
    for (int l = 0; l < L; ++l) {
      if (lv[l] == folded) best = std::min(best, li[l]);
    }
    r.index = best;
  }
  strict<D>(r, v, 1 + a + count, len);
  return r;
}

template <class D>
Result<float> modelIndx32f(const std::vector<float>& v, uintptr_t addr) {
  const size_t len = v.size();
  if (len < 34) return modelShort<D, float, 4>(v, addr);
  Result<float> r{v[0], 0};
  size_t lead = 0;
  // Element 0 is in r, so the scan starts at 1; with a lead of 0 its range is empty. Off the
  // 4-byte grid lead stays 0 and the blocks start at element 0.
  if (addr % 4 == 0) {
    lead = ((16 - addr % 16) % 16) / 4;
    strict<D>(r, v, 1, lead);
  }
  const size_t count = (len - lead) / 8 * 8;
  // Each block is reduced on its own and then compared with the best so far. Both 2048 and count
  // are multiples of eight, so a block has at least eight elements, which the loop that fills g
  // relies on.
  for (size_t off = lead; off < lead + count; off += 2048) {
    const size_t blen = std::min<size_t>(2048, lead + count - off);
    float g[2][4];
    for (int k = 0; k < 8; ++k) g[k / 4][k % 4] = v[off + static_cast<size_t>(k)];
    for (size_t j = 8; j < blen; ++j) g[(j % 8) / 4][j % 4] = D::keep(g[(j % 8) / 4][j % 4], v[off + j]);
    float t[4];
    for (int l = 0; l < 4; ++l) t[l] = D::keep(g[0][l], g[1][l]);
    const float b = D::keep(D::keep(t[0], t[2]), D::keep(t[1], t[3]));
    // A block whose fold ends in NaN is never better and is passed over, even if it holds the
    // extreme; an equal block loses to the earlier one.
    if (D::better(b, r.value)) {
      // keep returns one of its arguments, so b is some element of this block bit for bit, and the
      // search ends inside it.
      size_t pos = off;
      while (statstest::bitsOf(v[pos]) != statstest::bitsOf(b)) ++pos;
      r = {b, static_cast<int>(pos)};
    }
  }
  strict<D>(r, v, lead + count, len);
  return r;
}

template <class D>
Result<double> modelIndx64f(const std::vector<double>& v, uintptr_t addr) {
  const size_t len = v.size();
  // Short or misaligned input goes to the two-lane procedure, which never picks up a NaN after
  // element 0. The long path below uses keep throughout, so the same NaN can give another answer
  // from length 32 on.
  if (addr % 8 != 0 || len < 32) return modelShort<D, double, 2>(v, addr);
  double r[2][2] = {{v[0], v[0]}, {v[0], v[0]}};
  size_t e = 0;
  if (addr & 8) {
    r[0][0] = D::keep(r[0][0], v[0]);
    e = 1;
  }
  for (; len - e >= 4; e += 4) {
    for (int j = 0; j < 4; ++j) r[j / 2][j % 2] = D::keep(r[j / 2][j % 2], v[e + j]);
  }
  for (; e < len; ++e) r[0][0] = D::keep(r[0][0], v[e]);
  const double b = D::keep(D::keep(r[0][0], r[1][0]), D::keep(r[0][1], r[1][1]));
  // The search covers the whole vector, so a surviving NaN is reported at the first element with
  // the same bits, which may lie before the one that survived.
  size_t pos = 0;
  while (statstest::bitsOf(v[pos]) != statstest::bitsOf(b)) ++pos;
  return {b, static_cast<int>(pos)};
}

// ---- Data ------------------------------------------------------------------------------

// Small nonzero integers, so ties are common and no signed zero appears;
// NaNs at the given rate.
template <typename F>
std::vector<F> tiedData(size_t n, uint64_t seed, double nanRate) {
  Rng rng(seed);
  std::vector<F> v(n);
  for (F& x : v) {
    if (rng.unit() < nanRate) {
      x = std::numeric_limits<F>::quiet_NaN();
    } else {
      int64_t k = rng.range(-40, 40);
      x = static_cast<F>(k == 0 ? 41 : k);
    }
  }
  return v;
}

template <typename F>
::testing::AssertionResult sameValue(F got, F want) {
  if ((std::isnan(got) && std::isnan(want)) || statstest::bitsOf(got) == statstest::bitsOf(want)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got " << got << ", model " << want;
}

std::vector<size_t> floatLengths() {
  std::vector<size_t> v;
  for (size_t n = 1; n <= 70; ++n) v.push_back(n);
  // These lengths lie around the 2048-element blocks of modelIndx32f: 2055 and 2056 are 7 and 8
  // past one block, and 6150 is 6 past three.
  for (size_t n : {100u, 300u, 2047u, 2048u, 2049u, 2055u, 2056u, 4095u, 4096u, 4097u, 6150u}) v.push_back(n);
  return v;
}

uintptr_t addrOf(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// ---- Floats ----------------------------------------------------------------------------

template <class D, typename F>
F modelPlain(const std::vector<F>& v, uintptr_t addr) {
  if constexpr (sizeof(F) == 4) {
    return modelExtreme32f<D>(v, addr);
  } else {
    return modelExtreme64f<D>(v, addr);
  }
}

template <class D, typename F>
Result<F> modelIndx(const std::vector<F>& v, uintptr_t addr) {
  if constexpr (sizeof(F) == 4) {
    return modelIndx32f<D>(v, addr);
  } else {
    return modelIndx64f<D>(v, addr);
  }
}

template <typename F>
std::vector<size_t> floatOffsets() {
  // Element offsets 0 to 3 and addresses off the element size.
  if (sizeof(F) == 4) return {0, 4, 8, 12, 1, 2, 3};
  return {0, 8, 16, 24, 4, 12, 1};
}

template <class D, typename F>
void checkAgainstModel(nrxStatus (*plain)(const F*, int, F*), nrxStatus (*indx)(const F*, int, F*, int*)) {
  for (double nanRate : {0.02, 0.3, 1.0}) {
    for (size_t n : floatLengths()) {
      for (uint64_t seed = 0; seed < (n < 80 ? 6u : 2u); ++seed) {
        const std::vector<F> data = tiedData<F>(n, n * 31 + seed + static_cast<uint64_t>(nanRate * 1000), nanRate);
        for (size_t off : floatOffsets<F>()) {
          SCOPED_TRACE(::testing::Message() << "len " << n << " offset " << off << " NaN rate " << nanRate);
          Placed<F> src(data, off);
          F value{};
          ASSERT_EQ(plain(src.ptr(), static_cast<int>(n), &value), nrxStatusOk);
          // The model gets the address of the placed copy, the one the library reads; the vector
          // data lies elsewhere and may be aligned differently.
          ASSERT_TRUE(sameValue(value, modelPlain<D>(data, addrOf(src.ptr()))));
          int index = -1;
          ASSERT_EQ(indx(src.ptr(), static_cast<int>(n), &value, &index), nrxStatusOk);
          const Result<F> want = modelIndx<D>(data, addrOf(src.ptr()));
          ASSERT_TRUE(sameValue(value, want.value));
          ASSERT_EQ(index, want.index);
        }
      }
    }
  }
}

TEST(StatsExtremaFloat, NaNsFollowTheKeepAndStrictRulesInTheirLanes) {
  checkAgainstModel<Min, float>(nrxsMin_32f, nrxsMinIndx_32f);
  checkAgainstModel<Max, float>(nrxsMax_32f, nrxsMaxIndx_32f);
  checkAgainstModel<Min, double>(nrxsMin_64f, nrxsMinIndx_64f);
  checkAgainstModel<Max, double>(nrxsMax_64f, nrxsMaxIndx_64f);
}

// A single NaN in a long vector: hidden when it is its block's extreme in
// the index search, reported where the keep rule meets it last.
TEST(StatsExtremaFloat, OneNaNAnywhereInALongVector) {
  const std::vector<float> base = tiedData<float>(5000, 77, 0.0);
  // With no lead elements, 2047 and 4999 are the last of their lane in a block, so the NaN
  // survives the fold and hides that block; 2048 starts the next one.
  for (size_t pos : {0u, 1u, 2u, 3u, 4u, 33u, 2047u, 2048u, 2049u, 4100u, 4990u, 4999u}) {
    std::vector<float> v = base;
    v[pos] = statstest::nanf32();
    for (size_t off : {0u, 4u, 8u, 12u, 2u}) {
      SCOPED_TRACE(::testing::Message() << "NaN at " << pos << " offset " << off);
      Placed<float> src(v, off);
      float value = 0;
      int index = -1;
      ASSERT_EQ(nrxsMaxIndx_32f(src.ptr(), 5000, &value, &index), nrxStatusOk);
      const Result<float> want = modelIndx32f<Max>(v, addrOf(src.ptr()));
      EXPECT_TRUE(sameValue(value, want.value));
      EXPECT_EQ(index, want.index);
      ASSERT_EQ(nrxsMax_32f(src.ptr(), 5000, &value), nrxStatusOk);
      EXPECT_TRUE(sameValue(value, modelExtreme32f<Max>(v, addrOf(src.ptr()))));
    }
  }
}

template <typename F>
void checkFirstExtreme(nrxStatus (*mn)(const F*, int, F*), nrxStatus (*mx)(const F*, int, F*),
                       nrxStatus (*mni)(const F*, int, F*, int*), nrxStatus (*mxi)(const F*, int, F*, int*)) {
  std::vector<size_t> lengths;
  for (size_t n = 1; n <= 70; ++n) lengths.push_back(n);
  for (size_t n : {2047u, 2048u, 2049u, 4095u, 4096u, 4097u}) lengths.push_back(n);
  for (size_t n : lengths) {
    const std::vector<F> data = tiedData<F>(n, n + 5, 0.0);
    const auto lo = std::min_element(data.begin(), data.end());
    const auto hi = std::max_element(data.begin(), data.end());
    for (size_t off : floatOffsets<F>()) {
      SCOPED_TRACE(::testing::Message() << "len " << n << " offset " << off);
      Placed<F> src(data, off);
      F v{};
      int i = -1;
      ASSERT_EQ(mn(src.ptr(), static_cast<int>(n), &v), nrxStatusOk);
      EXPECT_EQ(v, *lo);
      ASSERT_EQ(mx(src.ptr(), static_cast<int>(n), &v), nrxStatusOk);
      EXPECT_EQ(v, *hi);
      ASSERT_EQ(mni(src.ptr(), static_cast<int>(n), &v, &i), nrxStatusOk);
      EXPECT_EQ(v, *lo);
      EXPECT_EQ(i, lo - data.begin());
      ASSERT_EQ(mxi(src.ptr(), static_cast<int>(n), &v, &i), nrxStatusOk);
      EXPECT_EQ(v, *hi);
      EXPECT_EQ(i, hi - data.begin());
    }
  }
}

TEST(StatsExtremaFloat, WithoutNaNTheExtremeAndItsFirstIndex) {
  checkFirstExtreme<float>(nrxsMin_32f, nrxsMax_32f, nrxsMinIndx_32f, nrxsMaxIndx_32f);
  checkFirstExtreme<double>(nrxsMin_64f, nrxsMax_64f, nrxsMinIndx_64f, nrxsMaxIndx_64f);
}

TEST(StatsExtremaFloat, KnownCases) {
  const float nan = statstest::nanf32();
  float v = 0;
  int i = -1;
  // Under the keep rule the last element decides: {1, NaN} gives NaN and {NaN, 1} gives 1. Under
  // the strict rule element 0 stays in both, first 1 and then NaN, at index 0.
  const float a[2] = {1.0f, nan};
  const float b[2] = {nan, 1.0f};
  ASSERT_EQ(nrxsMax_32f(a, 2, &v), nrxStatusOk);
  EXPECT_TRUE(std::isnan(v));
  ASSERT_EQ(nrxsMax_32f(b, 2, &v), nrxStatusOk);
  EXPECT_EQ(v, 1.0f);
  ASSERT_EQ(nrxsMaxIndx_32f(a, 2, &v, &i), nrxStatusOk);
  EXPECT_EQ(v, 1.0f);
  EXPECT_EQ(i, 0);
  ASSERT_EQ(nrxsMaxIndx_32f(b, 2, &v, &i), nrxStatusOk);
  EXPECT_TRUE(std::isnan(v));
  EXPECT_EQ(i, 0);
  // The largest value at 3 and 39 of 40, and at 100 and 4500 of 5000 (in
  // different blocks): the first index.
  for (size_t n : {40u, 5000u}) {
    std::vector<float> x(n);
    for (size_t k = 0; k < n; ++k) x[k] = static_cast<float>(k % 97) - 50.0f;
    const size_t first = n == 40 ? 3 : 100;
    const size_t second = n == 40 ? 39 : 4500;
    x[first] = x[second] = 1000.0f;
    for (size_t off : {0u, 4u, 8u, 12u, 1u}) {
      Placed<float> src(x, off);
      ASSERT_EQ(nrxsMaxIndx_32f(src.ptr(), static_cast<int>(n), &v, &i), nrxStatusOk);
      EXPECT_EQ(v, 1000.0f);
      EXPECT_EQ(i, static_cast<int>(first)) << n << " at offset " << off;
    }
  }
}

// ---- Integers ---------------------------------------------------------------------------

template <typename T>
T satAbs(T x) {
  // This has to come before the negation: -32768 negated is 32768, which int16_t cannot hold, and
  // for int32_t the negation itself overflows.
  if (x == std::numeric_limits<T>::min()) return std::numeric_limits<T>::max();
  return x < 0 ? static_cast<T>(-x) : x;
}

template <typename T>
std::vector<T> intData(size_t n, uint64_t seed, bool narrow) {
  Rng rng(seed);
  std::vector<T> v(n);
  const int64_t lo = std::numeric_limits<T>::min();
  const int64_t hi = std::numeric_limits<T>::max();
  for (T& x : v) {
    const uint64_t pick = rng.next() % 16;
    if (pick == 0) {
      x = std::numeric_limits<T>::min();
    } else if (pick == 1) {
      x = std::numeric_limits<T>::max();
    } else {
      x = static_cast<T>(narrow ? rng.range(-5, 5) : rng.range(lo, hi));
    }
  }
  return v;
}

// The tests fill this by position, and members of the same signature can be swapped there without
// a compile error, so the order here has to match the lists.
template <typename T>
struct IntFns {
  nrxStatus (*mn)(const T*, int, T*);
  nrxStatus (*mx)(const T*, int, T*);
  nrxStatus (*mni)(const T*, int, T*, int*);
  nrxStatus (*mxi)(const T*, int, T*, int*);
  nrxStatus (*amn)(const T*, int, T*);
  nrxStatus (*amx)(const T*, int, T*);
  nrxStatus (*amni)(const T*, int, T*, int*);
  nrxStatus (*amxi)(const T*, int, T*, int*);
};

template <typename T>
void checkIntegers(const IntFns<T>& f) {
  std::vector<size_t> lengths;
  for (size_t n = 1; n <= 70; ++n) lengths.push_back(n);
  for (size_t n : {4095u, 4096u, 4097u, 8193u}) lengths.push_back(n);
  for (size_t n : lengths) {
    for (bool narrow : {false, true}) {
      const std::vector<T> data = intData<T>(n, n * 2 + narrow, narrow);
      // The absolute forms are judged on a saturated copy, where -5 ties with 5 and the type's
      // minimum with its maximum; the expected index is the first in that copy.
      std::vector<T> abs(n);
      std::transform(data.begin(), data.end(), abs.begin(), satAbs<T>);
      const auto lo = std::min_element(data.begin(), data.end());
      const auto hi = std::max_element(data.begin(), data.end());
      const auto alo = std::min_element(abs.begin(), abs.end());
      const auto ahi = std::max_element(abs.begin(), abs.end());
      std::vector<size_t> offsets;
      for (size_t k = 0; k < 16 / sizeof(T); ++k) offsets.push_back(k * sizeof(T));
      offsets.push_back(1);
      for (size_t off : offsets) {
        SCOPED_TRACE(::testing::Message() << "len " << n << " offset " << off << " narrow " << narrow);
        Placed<T> src(data, off);
        const int len = static_cast<int>(n);
        T v{};
        int i = -1;
        ASSERT_EQ(f.mn(src.ptr(), len, &v), nrxStatusOk);
        ASSERT_EQ(v, *lo);
        ASSERT_EQ(f.mx(src.ptr(), len, &v), nrxStatusOk);
        ASSERT_EQ(v, *hi);
        ASSERT_EQ(f.mni(src.ptr(), len, &v, &i), nrxStatusOk);
        ASSERT_EQ(v, *lo);
        ASSERT_EQ(i, lo - data.begin());
        ASSERT_EQ(f.mxi(src.ptr(), len, &v, &i), nrxStatusOk);
        ASSERT_EQ(v, *hi);
        ASSERT_EQ(i, hi - data.begin());
        ASSERT_EQ(f.amn(src.ptr(), len, &v), nrxStatusOk);
        ASSERT_EQ(v, *alo);
        ASSERT_EQ(f.amx(src.ptr(), len, &v), nrxStatusOk);
        ASSERT_EQ(v, *ahi);
        ASSERT_EQ(f.amni(src.ptr(), len, &v, &i), nrxStatusOk);
        ASSERT_EQ(v, *alo);
        ASSERT_EQ(i, alo - abs.begin());
        ASSERT_EQ(f.amxi(src.ptr(), len, &v, &i), nrxStatusOk);
        ASSERT_EQ(v, *ahi);
        ASSERT_EQ(i, ahi - abs.begin());
      }
    }
  }
}

TEST(StatsExtremaInt, MatchMinAndMaxElementWithTheFirstIndex) {
  checkIntegers<int16_t>({nrxsMin_16s, nrxsMax_16s, nrxsMinIndx_16s, nrxsMaxIndx_16s, nrxsMinAbs_16s, nrxsMaxAbs_16s,
                          nrxsMinAbsIndx_16s, nrxsMaxAbsIndx_16s});
  checkIntegers<int32_t>({nrxsMin_32s, nrxsMax_32s, nrxsMinIndx_32s, nrxsMaxIndx_32s, nrxsMinAbs_32s, nrxsMaxAbs_32s,
                          nrxsMinAbsIndx_32s, nrxsMaxAbsIndx_32s});
}

TEST(StatsExtremaInt, KnownCases) {
  int16_t h = 0;
  int32_t w = 0;
  int i = -1;
  const int16_t a[3] = {5, 3, 3};
  ASSERT_EQ(nrxsMinIndx_16s(a, 3, &h, &i), nrxStatusOk);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(i, 1);
  const int32_t b[3] = {7, 1, 7};
  ASSERT_EQ(nrxsMaxIndx_32s(b, 3, &w, &i), nrxStatusOk);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(i, 0);
  const int16_t c[2] = {32767, -32768};
  const int16_t d[2] = {-32768, 32767};
  // -32768 saturates to 32767 and ties with it, so index 0 is right in either order.
  for (const int16_t* p : {c, d}) {
    ASSERT_EQ(nrxsMaxAbsIndx_16s(p, 2, &h, &i), nrxStatusOk);
    EXPECT_EQ(h, 32767);
    EXPECT_EQ(i, 0);
  }
  const int16_t e[1] = {-32768};
  ASSERT_EQ(nrxsMinAbs_16s(e, 1, &h), nrxStatusOk);
  EXPECT_EQ(h, 32767);
  const int32_t g[2] = {INT32_MIN, 5};
  ASSERT_EQ(nrxsMaxAbs_32s(g, 2, &w), nrxStatusOk);
  EXPECT_EQ(w, 2147483647);
  ASSERT_EQ(nrxsMinAbs_32s(g, 2, &w), nrxStatusOk);
  EXPECT_EQ(w, 5);
}

// The exported kernels no public function calls give what their public
// namesakes give.
TEST(StatsExtremaInt, UncalledKernelsAgreeWithTheirPublicFunctions) {
  for (size_t n : {1u, 7u, 8u, 9u, 100u, 1001u}) {
    const std::vector<int16_t> s = intData<int16_t>(n, n, false);
    const std::vector<int32_t> w = intData<int32_t>(n, n + 1, false);
    const int len = static_cast<int>(n);
    int32_t a = 0, b = 0;
    int16_t c = 0, d = 0;
    // The start values differ, so two functions that both left their index unwritten would not
    // compare equal.
    int i = -1, j = -2;
    ownps_Min_32s(w.data(), len, &a);
    nrxsMin_32s(w.data(), len, &b);
    EXPECT_EQ(a, b);
    ownps_MinAbs_32s(w.data(), len, &a);
    nrxsMinAbs_32s(w.data(), len, &b);
    EXPECT_EQ(a, b);
    ownps_MaxAbs_32s(w.data(), len, &a);
    nrxsMaxAbs_32s(w.data(), len, &b);
    EXPECT_EQ(a, b);
    ownps_MinAbsIndx_16s(s.data(), len, &c, &i);
    nrxsMinAbsIndx_16s(s.data(), len, &d, &j);
    EXPECT_EQ(c, d);
    EXPECT_EQ(i, j);
    ownps_MaxAbsIndx_16s(s.data(), len, &c, &i);
    nrxsMaxAbsIndx_16s(s.data(), len, &d, &j);
    EXPECT_EQ(c, d);
    EXPECT_EQ(i, j);
  }
}

}  // namespace
