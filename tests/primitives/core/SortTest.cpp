// Sorts: values against std::sort for every type and data shape; index
// sorts as permutations and, since they are not stable, in exactly the
// order a step-by-step replica of the fixed quicksort gives; the counting
// sort of bytes; NaNs kept as a permutation; the pending-range stack bound.
#include <gtest/gtest.h>

#include <nrx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "tests/primitives/core/StatsTestUtil.h"

namespace {

using statstest::Placed;
using statstest::Rng;

// ---- The replica ------------------------------------------------------------------
// Keys and their input positions as pairs, every step as the algorithm
// states it. Data without NaN only, so plain comparisons serve.

template <typename T>
struct Replica {
  // The second member is the key's position in the input; after run() the second members, read in
  // order, are the expected index vector.
  std::vector<std::pair<T, int>> v;
  bool ascend;
  size_t maxPending = 0;

  void swapAt(int p, int q) { std::swap(v[p], v[q]); }
  T k(int p) const { return v[p].first; }

  // n - 1 times, the last extreme of lo..h to h.
  void selection(int lo, int hi) {
    for (int h = hi; h > lo; --h) {
      int m = lo;
      for (int p = lo + 1; p <= h; ++p) {
        // The >= and <= settle on the last of equal extremes. With > and < the keys would still
        // come out sorted, but the index order of ties would change.
        if (ascend ? k(p) >= k(m) : k(p) <= k(m)) m = p;
      }
      swapAt(m, h);
    }
  }

  // Leaves v[lo], v[mid] and v[hi] in the requested order, with the middle key at mid, where run()
  // takes it as the pivot. Whether a comparison is strict decides where equal keys land, so
  // changing one keeps the keys sorted but alters the index order. The positions lo, lo + 1, mid,
  // hi - 1 and hi must be distinct, which run() ensures by passing ranges of ten or more.
  void median(int lo, int mid, int hi) {
    using P = std::pair<T, int>;
    if (ascend) {
      // The larger of the first two goes to lo. With 4 and 6 at the front, 5 at mid and 1 at hi,
      // the front becomes 6, 4, and then 6, 5 and 1 are placed as lo = 1, mid = 5, hi = 6.
      if (k(lo) < k(lo + 1)) swapAt(lo, lo + 1);
      // These are copies, since the writes below overwrite the slots while the old pairs are still
      // needed.
      const P A = v[lo], M = v[mid], H = v[hi];
      const P smaller = A.first <= M.first ? A : M;
      const P larger = A.first <= M.first ? M : A;
      P cand;
      if (smaller.first <= H.first) {
        v[lo] = smaller;
        cand = H;
      } else {
        v[lo] = H;
        cand = smaller;
      }
      if (cand.first < larger.first) {
        v[mid] = cand;
        v[hi] = larger;
      } else {
        v[mid] = larger;
        v[hi] = cand;
      }
    } else {
      // Mirror of the ascending case: the larger of the last two goes to hi, and the largest of
      // the three ends up at lo.
      if (k(hi) < k(hi - 1)) swapAt(hi - 1, hi);
      const P L = v[lo], M = v[mid], H = v[hi];
      const P larger = L.first < M.first ? M : L;
      const P smaller = L.first < M.first ? L : M;
      P cand;
      if (larger.first < H.first) {
        v[lo] = H;
        cand = larger;
      } else {
        v[lo] = larger;
        cand = H;
      }
      if (!(smaller.first < cand.first)) {
        v[mid] = smaller;
        v[hi] = cand;
      } else {
        v[mid] = cand;
        v[hi] = smaller;
      }
    }
  }

  // Sorts v in place with a quicksort that keeps its waiting ranges in pending instead of
  // recursing. At the top of the loop depth is one more than pending.size(), because it counts the
  // current range too; reaching 0 ends the sort.
  void run() {
    std::vector<std::pair<int, int>> pending;
    int depth = 1;
    int lo = 0;
    int hi = static_cast<int>(v.size()) - 1;
    while (depth != 0) {
      const int n = hi - lo + 1;
      if (n <= 9) {
        selection(lo, hi);
        --depth;
        if (depth != 0) {
          lo = pending.back().first;
          hi = pending.back().second;
          pending.pop_back();
        }
        continue;
      }
      const int mid = lo + (n >> 1);
      median(lo, mid, hi);
      // A copy of the key, because the swaps below may move the element at mid.
      const T pivot = k(mid);
      // After median() the key at lo already sorts no later than the pivot, so the scan begins one
      // further on.
      int i = lo + 1;
      int j = hi;
      while (true) {
        while (i < j && (ascend ? k(i) <= pivot : k(i) >= pivot)) ++i;
        while (j > i && (ascend ? k(j) > pivot : k(j) < pivot)) --j;
        // Once the scans meet, the keys before i sort no later than the pivot and those from j on
        // sort no earlier.
        if (i == j) break;
        swapAt(i, j);
      }
      // Keys equal to the pivot at the end of the left part are in their final place and are
      // dropped. Ten equal keys meet at i = j = 9, upper falls from 8 to 0, and both sides are
      // left with one element, so equal input takes a single pass.
      int upper = i - 1;
      if (k(upper) == pivot) {
        while (upper > lo && k(upper) == pivot) --upper;
      }
      auto push = [&](int a, int b) {
        pending.emplace_back(a, b);
        ++depth;
        maxPending = std::max(maxPending, pending.size());
      };
      const int L = upper - lo;
      const int R = hi - j;
      // L and R are one less than the sizes of the parts. The larger part waits and the smaller is
      // sorted first, so the range being worked on at least halves with each one queued, and no
      // more than about log2(n) can wait. If the smaller part has one element, nothing is queued.
      if (L < R) {
        if (upper == lo) {
          lo = j;
        } else {
          push(j, hi);
          hi = upper;
        }
      } else {
        if (j == hi) {
          hi = upper;
        } else {
          push(lo, upper);
          lo = j;
        }
      }
    }
  }
};

// ---- Data shapes ---------------------------------------------------------------------

enum class Shape { kRandom, kSorted, kReversed, kEqual, kOrganPipe, kFewDistinct };
const Shape kShapes[] = {Shape::kRandom, Shape::kSorted, Shape::kReversed, Shape::kEqual, Shape::kOrganPipe,
                         Shape::kFewDistinct};

template <typename T>
std::vector<T> shaped(size_t n, Shape s, uint64_t seed) {
  Rng rng(seed);
  std::vector<T> v(n);
  // For floating types min() is the smallest positive normal value and max() is beyond int64_t, so
  // a fixed range is used instead.
  const int64_t lo = std::is_floating_point_v<T> ? -1000000 : static_cast<int64_t>(std::numeric_limits<T>::min());
  const int64_t hi = std::is_floating_point_v<T> ? 1000000 : static_cast<int64_t>(std::numeric_limits<T>::max());
  auto scaled = [&](size_t i) {
    // A strictly increasing map of i into the type's range.
    const double t = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
    return static_cast<T>(static_cast<double>(lo) + t * static_cast<double>(hi - lo));
  };
  for (size_t i = 0; i < n; ++i) {
    switch (s) {
      case Shape::kRandom:
        v[i] = static_cast<T>(rng.range(lo, hi));
        if constexpr (std::is_floating_point_v<T>) v[i] += static_cast<T>(rng.unit());
        break;
      case Shape::kSorted:
        v[i] = scaled(i);
        break;
      case Shape::kReversed:
        v[i] = scaled(n - 1 - i);
        break;
      case Shape::kEqual:
        v[i] = static_cast<T>(7);
        break;
      case Shape::kOrganPipe:
        // Climbs in steps of two and comes back down: n = 6 uses 0, 2, 4, 4, 2, 0, so keys pair up
        // from both ends.
        v[i] = scaled(i < n / 2 ? 2 * i : 2 * (n - 1 - i));
        break;
      case Shape::kFewDistinct:
        v[i] = static_cast<T>(rng.range(1, 4) * 3);
        break;
    }
  }
  return v;
}

template <typename T>
struct SortFns {
  const char* name;
  nrxStatus (*ascend)(T*, int);
  nrxStatus (*descend)(T*, int);
  nrxStatus (*indexAscend)(T*, int*, int);
  nrxStatus (*indexDescend)(T*, int*, int);
};

// Compares bytes, so 0.0 and -0.0, which are equal under ==, count as different.
template <typename T>
::testing::AssertionResult sameBits(const std::vector<T>& a, const std::vector<T>& b) {
  if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ";
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0) return ::testing::AssertionFailure() << "element " << i;
  }
  return ::testing::AssertionSuccess();
}

// One vector through all four sorts at a byte offset: values as std::sort
// gives them, indices in the replica's order.
template <typename T>
void checkOne(const SortFns<T>& f, const std::vector<T>& data, size_t off, bool replicate) {
  const int n = static_cast<int>(data.size());
  for (bool asc : {true, false}) {
    std::vector<T> want = data;
    if (asc) {
      std::sort(want.begin(), want.end());
    } else {
      std::sort(want.begin(), want.end(), std::greater<T>());
    }
    Placed<T> values(data, off);
    ASSERT_EQ((asc ? f.ascend : f.descend)(values.ptr(), n), nrxStatusOk);
    ASSERT_TRUE(sameBits(values.values(), want)) << (asc ? "ascending" : "descending");
    ASSERT_TRUE(values.guardsIntact());

    Placed<T> keys(data, off);
    // Starting at -1 makes an unwritten slot fail the permutation check. The byte offset of 2
    // shifts the ints by half an element.
    Placed<int> idx(std::vector<int>(data.size(), -1), off % 4 == 0 ? 0 : 2);
    ASSERT_EQ((asc ? f.indexAscend : f.indexDescend)(keys.ptr(), idx.ptr(), n), nrxStatusOk);
    const std::vector<T> gotKeys = keys.values();
    const std::vector<int> gotIdx = idx.values();
    ASSERT_TRUE(sameBits(gotKeys, want)) << (asc ? "index ascending" : "index descending");
    std::vector<int> perm = gotIdx;
    std::sort(perm.begin(), perm.end());
    for (int i = 0; i < n; ++i) ASSERT_EQ(perm[i], i) << "not a permutation";
    // Ties each index to its key: position i must hold the input element that gotIdx[i] names.
    for (int i = 0; i < n; ++i) ASSERT_EQ(std::memcmp(&data[gotIdx[i]], &gotKeys[i], sizeof(T)), 0);
    if (replicate) {
      Replica<T> r{{}, asc};
      for (int i = 0; i < n; ++i) r.v.emplace_back(data[i], i);
      if (n > 1) r.run();
      for (int i = 0; i < n; ++i) ASSERT_EQ(gotIdx[i], r.v[i].second) << "position " << i << (asc ? " asc" : " desc");
    }
  }
}

// Runs each shape at lengths 1 to 300, with the byte offset cycling through 0 to 7 as the length
// grows. A failed ASSERT in checkOne leaves that call only, so the sweep goes on, and the traces
// name the shape and length.
template <typename T>
void checkType(const SortFns<T>& f) {
  SCOPED_TRACE(f.name);
  for (Shape s : kShapes) {
    for (size_t n = 1; n <= 300; ++n) {
      SCOPED_TRACE(::testing::Message() << "shape " << static_cast<int>(s) << " len " << n);
      checkOne(f, shaped<T>(n, s, n), n % 8, true);
    }
    SCOPED_TRACE(::testing::Message() << "shape " << static_cast<int>(s) << " len 100000");
    checkOne(f, shaped<T>(100000, s, 1), 0, s == Shape::kFewDistinct);
  }
}

#define SORT_FNS(S, T)                                                                              \
  SortFns<T> {                                                                                      \
    #S, nrxsSortAscend_##S##_I, nrxsSortDescend_##S##_I, nrxsSortIndexAscend_##S##_I, nrxsSortIndexDescend_##S##_I \
  }

TEST(Sort, Bytes) { checkType(SORT_FNS(8u, uint8_t)); }
TEST(Sort, Signed16) { checkType(SORT_FNS(16s, int16_t)); }
TEST(Sort, Unsigned16) { checkType(SORT_FNS(16u, uint16_t)); }
TEST(Sort, Signed32) { checkType(SORT_FNS(32s, int32_t)); }
TEST(Sort, Float) { checkType(SORT_FNS(32f, float)); }
TEST(Sort, Double) { checkType(SORT_FNS(64f, double)); }

// Many ties through the index sorts, where the order of equal keys shows.
template <typename T>
void checkTies(const SortFns<T>& f) {
  SCOPED_TRACE(f.name);
  for (size_t n : {10u, 11u, 19u, 20u, 64u, 300u, 1000u, 10007u}) {
    for (int distinct : {2, 3, 5, 17}) {
      Rng rng(n * 100 + static_cast<uint64_t>(distinct));
      std::vector<T> v(n);
      for (T& x : v) x = static_cast<T>(rng.range(0, distinct - 1) * 5 + 1);
      checkOne(f, v, 0, true);
    }
  }
}

TEST(SortIndex, TiesComeOutInTheFixedOrder) {
  checkTies(SORT_FNS(8u, uint8_t));
  checkTies(SORT_FNS(16s, int16_t));
  checkTies(SORT_FNS(16u, uint16_t));
  checkTies(SORT_FNS(32s, int32_t));
  checkTies(SORT_FNS(32f, float));
  checkTies(SORT_FNS(64f, double));
}

TEST(SortIndex, KnownOrderAndLengthOne) {
  int32_t v[4] = {9, 3, 3, 3};
  int idx[4] = {-1, -1, -1, -1};
  ASSERT_EQ(nrxsSortIndexAscend_32s_I(v, idx, 4), nrxStatusOk);
  // The ties come out as 3, 1, 2 and not 1, 2, 3: the first swap trades the 9 at position 0 with
  // the last 3, and after that each 3 is already in its place.
  EXPECT_EQ(std::vector<int>(idx, idx + 4), (std::vector<int>{3, 1, 2, 0}));
  EXPECT_EQ(std::vector<int32_t>(v, v + 4), (std::vector<int32_t>{3, 3, 3, 9}));
  float one = 5.0f;
  int i = -9;
  ASSERT_EQ(nrxsSortIndexDescend_32f_I(&one, &i, 1), nrxStatusOk);
  EXPECT_EQ(i, 0);
  EXPECT_EQ(one, 5.0f);
  uint8_t b = 200;
  ASSERT_EQ(nrxsSortAscend_8u_I(&b, 1), nrxStatusOk);
  EXPECT_EQ(b, 200);
}

TEST(SortBytes, CountingAndQuicksortAgree) {
  for (size_t n : {127u, 128u, 129u, 4096u, 65536u + 17}) {
    Rng rng(n);
    std::vector<uint8_t> data(n);
    for (uint8_t& x : data) x = static_cast<uint8_t>(rng.next() % (n < 200 ? 7 : 256));
    for (size_t off = 0; off < 16; ++off) {
      std::vector<uint8_t> want = data;
      std::sort(want.begin(), want.end());
      Placed<uint8_t> a(data, off);
      ASSERT_EQ(nrxsSortAscend_8u_I(a.ptr(), static_cast<int>(n)), nrxStatusOk);
      ASSERT_EQ(a.values(), want) << n << " at offset " << off;
      ASSERT_TRUE(a.guardsIntact());
      // Equal bytes cannot be told apart, so the ascending result reversed is the one right
      // descending result.
      std::reverse(want.begin(), want.end());
      Placed<uint8_t> d(data, off);
      ASSERT_EQ(nrxsSortDescend_8u_I(d.ptr(), static_cast<int>(n)), nrxStatusOk);
      ASSERT_EQ(d.values(), want) << n << " at offset " << off;
      ASSERT_TRUE(d.guardsIntact());
    }
  }
  // Descending counting writes from 255 down.
  std::vector<uint8_t> v(300);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i % 2 ? 255 : i % 50);
  ASSERT_EQ(nrxsSortDescend_8u_I(v.data(), 300), nrxStatusOk);
  EXPECT_EQ(v.front(), 255);
  EXPECT_TRUE(std::is_sorted(v.rbegin(), v.rend()));
}

// NaNs have no place in an ordering, so no sorted order is demanded here: each sort must return
// the same multiset of bit patterns, and the index sorts must still pair each key with its source
// position.
template <typename F>
void checkNaNs(nrxStatus (*asc)(F*, int), nrxStatus (*desc)(F*, int), nrxStatus (*iasc)(F*, int*, int),
               nrxStatus (*idesc)(F*, int*, int)) {
  for (size_t n : {2u, 9u, 10u, 50u, 300u, 5000u}) {
    for (double rate : {0.05, 0.5, 1.0}) {
      Rng rng(n + static_cast<uint64_t>(rate * 100));
      std::vector<F> data(n);
      for (F& x : data) {
        if (rng.unit() < rate) {
          // Both signs are used, so that swapping one kind of NaN for the other shows up in the
          // bits.
          x = rng.next() % 2 ? std::numeric_limits<F>::quiet_NaN() : -std::numeric_limits<F>::quiet_NaN();
        } else {
          x = static_cast<F>(rng.range(-5, 5));
        }
      }
      // Sorts the bits as integers, since NaNs among the values would break the ordering that
      // std::sort needs.
      auto bitsSorted = [](std::vector<F> v) {
        std::vector<uint64_t> b(v.size());
        for (size_t i = 0; i < v.size(); ++i) b[i] = statstest::bitsOf(v[i]);
        std::sort(b.begin(), b.end());
        return b;
      };
      const std::vector<uint64_t> want = bitsSorted(data);
      for (auto fn : {asc, desc}) {
        std::vector<F> v = data;
        ASSERT_EQ(fn(v.data(), static_cast<int>(n)), nrxStatusOk);
        ASSERT_EQ(bitsSorted(v), want) << n;
      }
      for (auto fn : {iasc, idesc}) {
        std::vector<F> v = data;
        std::vector<int> idx(n);
        ASSERT_EQ(fn(v.data(), idx.data(), static_cast<int>(n)), nrxStatusOk);
        ASSERT_EQ(bitsSorted(v), want) << n;
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(statstest::bitsOf(v[i]), statstest::bitsOf(data[idx[i]]));
      }
    }
  }
}

TEST(SortFloat, VectorsWithNaNsComeOutAsPermutations) {
  checkNaNs<float>(nrxsSortAscend_32f_I, nrxsSortDescend_32f_I, nrxsSortIndexAscend_32f_I,
                   nrxsSortIndexDescend_32f_I);
  checkNaNs<double>(nrxsSortAscend_64f_I, nrxsSortDescend_64f_I, nrxsSortIndexAscend_64f_I,
                    nrxsSortIndexDescend_64f_I);
}

// Inputs built against the median of three: the replica, whose index order
// the library matches, never holds more than log2(len) pending ranges.
TEST(SortIndex, PendingRangesStayWithinTheStack) {
  for (size_t n : {1000u, 4096u, 20000u}) {
    std::vector<std::vector<int32_t>> inputs;
    // Sawtooth, organ pipe and a median-of-three killer sequence.
    std::vector<int32_t> saw(n), pipe(n), killer(n);
    for (size_t i = 0; i < n; ++i) {
      saw[i] = static_cast<int32_t>(i % 17);
      pipe[i] = static_cast<int32_t>(i < n / 2 ? i : n - i);
    }
    const size_t half = n / 2;
    // Interleaves two rising runs: a half of 4 gives 1, 5, 3, 7, 5, 9, 7, 11.
    for (size_t i = 0; i < half; ++i) {
      killer[2 * i] = static_cast<int32_t>(2 * i + 1);
      killer[2 * i + 1] = static_cast<int32_t>(half + 2 * i + 1);
    }
    for (size_t i = 2 * half; i < n; ++i) killer[i] = static_cast<int32_t>(n + i);
    inputs = {saw, pipe, killer};
    for (const std::vector<int32_t>& in : inputs) {
      for (bool asc : {true, false}) {
        Replica<int32_t> r{{}, asc};
        for (size_t i = 0; i < n; ++i) r.v.emplace_back(in[i], static_cast<int>(i));
        r.run();
        // For 1000 keys log2 is about 9.97, cut to 9, so at most 10 ranges may wait; for 20000
        // keys the limit is 15.
        EXPECT_LE(r.maxPending, static_cast<size_t>(std::log2(static_cast<double>(n))) + 1);
        EXPECT_LE(r.maxPending, 32u);
        std::vector<int32_t> keys = in;
        std::vector<int> idx(n);
        ASSERT_EQ((asc ? nrxsSortIndexAscend_32s_I : nrxsSortIndexDescend_32s_I)(keys.data(), idx.data(),
                                                                                 static_cast<int>(n)),
                  nrxStatusOk);
        // The replica's count says something about the library only if both split alike, which
        // equal index order supports.
        for (size_t i = 0; i < n; ++i) ASSERT_EQ(idx[i], r.v[i].second);
      }
    }
  }
}

}  // namespace
