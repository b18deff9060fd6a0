// In-place sorts and index sorts of 8u, 16s, 16u, 32s, 32f and 64f vectors.
//
// One iterative quicksort serves every case but the long 8-bit value sorts,
// which count instead. The index sorts are not stable, so the order of
// equal keys they report follows from every step below (the median of
// three with its tie rules, the partition with its skip over keys equal to
// the pivot, the selection sort of short ranges) and none may change.
#include <nrx.h>

#include <emmintrin.h>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "primitives/core/Access.h"
#include "primitives/core/ArgChecks.h"
#include "primitives/core/SortKernels.h"
#include "primitives/core/StatsAccess.h"

namespace {

using nrx::loadElement;
using nrx::storeElement;
using nrx::misalignment;

constexpr int kSelectionMax = 9;
constexpr int kStackPairs = 32;
constexpr int kCountingMin = 128;

// Comparisons as the processor's ordered compare flags give them: with a
// NaN operand, less-than, less-or-equal and equal hold, greater-than and
// greater-or-equal do not.
template <typename T>
struct Cmp {
  static constexpr bool kFloat = std::is_floating_point_v<T>;
  static bool lt(T a, T b) { return kFloat ? !(a >= b) : a < b; }
  static bool le(T a, T b) { return kFloat ? !(a > b) : a <= b; }
  static bool gt(T a, T b) { return a > b; }
  static bool ge(T a, T b) { return a >= b; }
  static bool eq(T a, T b) { return kFloat ? !(a < b) && !(a > b) : a == b; }
};

// Keys, and the indices that travel with them for the index sorts. The
// keys may sit at any address, so they are read and written bytewise.
template <typename T, bool kIndex>
class Vec {
 public:
  Vec(T* keys, int32_t* idx) : mKeys(keys), mIdx(idx) {}

  T key(int p) const { return loadElement(mKeys + p); }

  void swap(int p, int q) {
    const T a = key(p);
    const T b = key(q);
    storeElement(mKeys + p, b);
    storeElement(mKeys + q, a);
    if constexpr (kIndex) {
      const int32_t i = loadElement(mIdx + p);
      const int32_t j = loadElement(mIdx + q);
      storeElement(mIdx + p, j);
      storeElement(mIdx + q, i);
    }
  }

  struct Item {
    T key;
    int32_t idx;
  };
  Item item(int p) const { return Item{key(p), kIndex ? loadElement(mIdx + p) : 0}; }
  void put(int p, const Item& it) {
    storeElement(mKeys + p, it.key);
    if constexpr (kIndex) storeElement(mIdx + p, it.idx);
  }

 private:
  T* mKeys;
  int32_t* mIdx;
};

// Moves the maximum (ascending) or minimum (descending) of lo..h to h for
// h = hi down to lo + 1. Value sorts take the first extreme met scanning
// upwards, index sorts the last.
template <typename T, bool kAscend, bool kIndex>
void selectionSort(Vec<T, kIndex>& v, int lo, int hi) {
  using C = Cmp<T>;
  for (int h = hi; h > lo; --h) {
    int m = lo;
    T mk = v.key(lo);
    for (int k = lo + 1; k <= h; ++k) {
      const T x = v.key(k);
      bool take;
      if constexpr (kAscend) {
        take = kIndex ? C::ge(x, mk) : C::gt(x, mk);
      } else {
        take = kIndex ? C::le(x, mk) : C::lt(x, mk);
      }
      if (take) {
        m = k;
        mk = x;
      }
    }
    v.swap(m, h);
  }
}

// Smallest of lo, mid, hi to lo, the median to mid, the largest to hi
// (mirrored for descending), with the tie rules that fix which of equal
// keys goes where.
template <typename T, bool kAscend, bool kIndex>
void medianOfThree(Vec<T, kIndex>& v, int lo, int mid, int hi) {
  using C = Cmp<T>;
  using Item = typename Vec<T, kIndex>::Item;
  if constexpr (kAscend) {
    // The greater of lo and lo + 1 to lo first.
    if (kIndex ? C::lt(v.key(lo), v.key(lo + 1)) : C::gt(v.key(lo + 1), v.key(lo))) v.swap(lo, lo + 1);
    const Item a = v.item(lo);
    const Item m = v.item(mid);
    const Item h = v.item(hi);
    const bool aSmaller = C::le(a.key, m.key);
    const Item& s = aSmaller ? a : m;
    const Item& g = aSmaller ? m : a;
    const bool sFirst = C::le(s.key, h.key);
    const Item& first = sFirst ? s : h;
    const Item& cand = sFirst ? h : s;
    const bool candMid = C::lt(cand.key, g.key);
    const Item r0 = first;
    const Item r1 = candMid ? cand : g;
    const Item r2 = candMid ? g : cand;
    v.put(lo, r0);
    v.put(mid, r1);
    v.put(hi, r2);
  } else {
    // The greater of hi - 1 and hi to hi first.
    if (kIndex ? C::lt(v.key(hi), v.key(hi - 1)) : C::gt(v.key(hi - 1), v.key(hi))) v.swap(hi - 1, hi);
    const Item l = v.item(lo);
    const Item m = v.item(mid);
    const Item h = v.item(hi);
    const bool mLarger = C::lt(l.key, m.key);
    const Item& g = mLarger ? m : l;
    const Item& s = mLarger ? l : m;
    const bool hFirst = C::lt(g.key, h.key);
    const Item& first = hFirst ? h : g;
    const Item& cand = hFirst ? g : h;
    const bool sMid = !C::lt(s.key, cand.key);
    const Item r0 = first;
    const Item r1 = sMid ? s : cand;
    const Item r2 = sMid ? cand : s;
    v.put(lo, r0);
    v.put(mid, r1);
    v.put(hi, r2);
  }
}

template <typename T, bool kAscend, bool kIndex>
void quickSort(T* keys, int32_t* idx, int len) {
  using C = Cmp<T>;
  Vec<T, kIndex> v(keys, idx);
  struct Range {
    int lo;
    int hi;
  };
  Range stack[kStackPairs];
  int depth = 1;  // the range in hand plus the pending ones
  int lo = 0;
  int hi = len - 1;
  auto push = [&](int l, int h) {
    // The smaller part is always taken next, so the stack holds at most
    // log2(len) < 32 ranges.
    assert(depth <= kStackPairs);
    stack[depth - 1] = Range{l, h};
    ++depth;
  };
  while (depth != 0) {
    const int n = hi - lo + 1;
    if (n <= kSelectionMax) {
      selectionSort<T, kAscend, kIndex>(v, lo, hi);
      --depth;
      if (depth != 0) {
        lo = stack[depth - 1].lo;
        hi = stack[depth - 1].hi;
      }
      continue;
    }
    const int mid = lo + (n >> 1);
    medianOfThree<T, kAscend, kIndex>(v, lo, mid, hi);
    const T pivot = v.key(mid);
    int i = lo + 1;
    int j = hi;
    for (;;) {
      if constexpr (kAscend) {
        while (i < j && C::le(v.key(i), pivot)) ++i;
        while (j > i && C::gt(v.key(j), pivot)) --j;
      } else {
        while (i < j && C::ge(v.key(i), pivot)) ++i;
        while (j > i && C::lt(v.key(j), pivot)) --j;
      }
      if (i == j) break;
      v.swap(i, j);
    }
    // Keys equal to the pivot at the top of the left part are in place.
    int leftEnd = i - 1;
    while (leftEnd > lo && C::eq(v.key(leftEnd), pivot)) --leftEnd;
    // The smaller part next, the larger one pushed; a part of one element
    // is done.
    if (leftEnd - lo < hi - j) {
      if (leftEnd == lo) {
        lo = j;
      } else {
        push(j, hi);
        hi = leftEnd;
      }
    } else if (j == hi) {
      hi = leftEnd;
    } else {
      push(lo, leftEnd);
      lo = j;
    }
  }
}

// c copies of value from p: head bytes up to a 16-byte boundary, aligned
// 16-byte stores, then the rest, once the run is long enough for that.
void writeRun(uint8_t* p, uint8_t value, size_t c) {
  const size_t head = (16 - misalignment(p, 16)) & 15;
  size_t k = 0;
  if (c >= 16 + head) {
    for (; k < head; ++k) p[k] = value;
    const __m128i v = _mm_set1_epi8(static_cast<char>(value));
    for (; k + 16 <= c; k += 16) _mm_store_si128(reinterpret_cast<__m128i*>(p + k), v);
  }
  for (; k < c; ++k) p[k] = value;
}

template <bool kAscend>
void countingSort(uint8_t* p, int len) {
  int32_t count[256] = {};
  for (int k = 0; k < len; ++k) ++count[p[k]];
  uint8_t* out = p;
  for (int s = 0; s < 256; ++s) {
    const int value = kAscend ? s : 255 - s;
    const int32_t c = count[value];
    if (c > 0) {
      writeRun(out, static_cast<uint8_t>(value), static_cast<size_t>(c));
      out += c;
    }
  }
}

template <typename T, bool kAscend>
nrxStatus sortValues(T* pSrcDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrcDst)) return st;
  if (len == 1) return nrxStatusOk;
  if constexpr (std::is_same_v<T, uint8_t>) {
    if (len >= kCountingMin) {
      countingSort<kAscend>(pSrcDst, len);
      return nrxStatusOk;
    }
  }
  quickSort<T, kAscend, false>(pSrcDst, nullptr, len);
  return nrxStatusOk;
}

template <typename T, bool kAscend>
nrxStatus sortIndex(T* pSrcDst, int* pDstIdx, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrcDst, pDstIdx)) return st;
  if (len == 1) {
    storeElement(pDstIdx, 0);
    return nrxStatusOk;
  }
  ownOneTwoThreeFell(pDstIdx, len);
  quickSort<T, kAscend, true>(pSrcDst, pDstIdx, len);
  return nrxStatusOk;
}

}  // namespace

extern "C" {

void ownOneTwoThreeFell(int* pDstIdx, int len) {
  int k = 0;
  __m128i v = _mm_setr_epi32(0, 1, 2, 3);
  const __m128i four = _mm_set1_epi32(4);
  for (; len - k >= 4; k += 4, v = _mm_add_epi32(v, four)) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pDstIdx + k), v);
  }
  for (; k < len; ++k) storeElement(pDstIdx + k, k);
}

nrxStatus nrxsSortAscend_8u_I(uint8_t* pSrcDst, int len) { return sortValues<uint8_t, true>(pSrcDst, len); }
nrxStatus nrxsSortDescend_8u_I(uint8_t* pSrcDst, int len) { return sortValues<uint8_t, false>(pSrcDst, len); }
nrxStatus nrxsSortAscend_16s_I(int16_t* pSrcDst, int len) { return sortValues<int16_t, true>(pSrcDst, len); }
nrxStatus nrxsSortDescend_16s_I(int16_t* pSrcDst, int len) { return sortValues<int16_t, false>(pSrcDst, len); }
nrxStatus nrxsSortAscend_16u_I(uint16_t* pSrcDst, int len) { return sortValues<uint16_t, true>(pSrcDst, len); }
nrxStatus nrxsSortDescend_16u_I(uint16_t* pSrcDst, int len) { return sortValues<uint16_t, false>(pSrcDst, len); }
nrxStatus nrxsSortAscend_32s_I(int32_t* pSrcDst, int len) { return sortValues<int32_t, true>(pSrcDst, len); }
nrxStatus nrxsSortDescend_32s_I(int32_t* pSrcDst, int len) { return sortValues<int32_t, false>(pSrcDst, len); }
nrxStatus nrxsSortAscend_32f_I(float* pSrcDst, int len) { return sortValues<float, true>(pSrcDst, len); }
nrxStatus nrxsSortDescend_32f_I(float* pSrcDst, int len) { return sortValues<float, false>(pSrcDst, len); }
nrxStatus nrxsSortAscend_64f_I(double* pSrcDst, int len) { return sortValues<double, true>(pSrcDst, len); }
nrxStatus nrxsSortDescend_64f_I(double* pSrcDst, int len) { return sortValues<double, false>(pSrcDst, len); }

nrxStatus nrxsSortIndexAscend_8u_I(uint8_t* pSrcDst, int* pDstIdx, int len) {
  return sortIndex<uint8_t, true>(pSrcDst, pDstIdx, len);
}
nrxStatus nrxsSortIndexDescend_8u_I(uint8_t* pSrcDst, int* pDstIdx, int len) {
  return sortIndex<uint8_t, false>(pSrcDst, pDstIdx, len);
}
nrxStatus nrxsSortIndexAscend_16s_I(int16_t* pSrcDst, int* pDstIdx, int len) {
  return sortIndex<int16_t, true>(pSrcDst, pDstIdx, len);
}
nrxStatus nrxsSortIndexDescend_16s_I(int16_t* pSrcDst, int* pDstIdx, int len) {
  return sortIndex<int16_t, false>(pSrcDst, pDstIdx, len);
}
nrxStatus nrxsSortIndexAscend_16u_I(uint16_t* pSrcDst, int* pDstIdx, int len) {
  return sortIndex<uint16_t, true>(pSrcDst, pDstIdx, len);
}
nrxStatus nrxsSortIndexDescend_16u_I(uint16_t* pSrcDst, int* pDstIdx, int len) {
  return sortIndex<uint16_t, false>(pSrcDst, pDstIdx, len);
}
nrxStatus nrxsSortIndexAscend_32s_I(int32_t* pSrcDst, int* pDstIdx, int len) {
  return sortIndex<int32_t, true>(pSrcDst, pDstIdx, len);
}
nrxStatus nrxsSortIndexDescend_32s_I(int32_t* pSrcDst, int* pDstIdx, int len) {
  return sortIndex<int32_t, false>(pSrcDst, pDstIdx, len);
}
nrxStatus nrxsSortIndexAscend_32f_I(float* pSrcDst, int* pDstIdx, int len) {
  return sortIndex<float, true>(pSrcDst, pDstIdx, len);
}
nrxStatus nrxsSortIndexDescend_32f_I(float* pSrcDst, int* pDstIdx, int len) {
  return sortIndex<float, false>(pSrcDst, pDstIdx, len);
}
nrxStatus nrxsSortIndexAscend_64f_I(double* pSrcDst, int* pDstIdx, int len) {
  return sortIndex<double, true>(pSrcDst, pDstIdx, len);
}
nrxStatus nrxsSortIndexDescend_64f_I(double* pSrcDst, int* pDstIdx, int len) {
  return sortIndex<double, false>(pSrcDst, pDstIdx, len);
}

}  // extern "C"
