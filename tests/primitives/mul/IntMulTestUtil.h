// The integer products and squares seen through one call shape, so the
// placement, aliasing and bounds checks are written once for every form.
//
// A function under test is an IntFn<A, B, D>: element i of the destination
// is ref(a[i], b[i], sf) for a first operand a (type A), a second operand b
// (type B: an array, or the constant val broadcast) and a destination of
// type D. Its call takes every operand; each form uses the ones it has:
//
//   kTwo          f(pSrc1 = a, pSrc2 = b, pDst, len, sf)
//   kTwoInPlace   f(pSrc = a, pSrcDst, len, sf), pSrcDst holding b before
//   kConst        f(pSrc = a, val, pDst, len, sf)
//   kConstInPlace f(val, pSrcDst, len, sf), pSrcDst holding a before
//   kUnary        f(pSrc = a, pDst, len, sf), b unused
//   kUnaryInPlace f(pSrcDst, len, sf), pSrcDst holding a before
#ifndef QAST_TESTS_PRIMITIVES_MUL_INTMULTESTUTIL_H
#define QAST_TESTS_PRIMITIVES_MUL_INTMULTESTUTIL_H

#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/primitives/mul/MulTestUtil.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/GuardedBuffer.h"
#include "tests/support/primitives/PageGuard.h"

namespace intmultest {

// The 16-bit edge values: the extremes, the halves, the square roots of
// the largest square, and their neighbours.
inline const std::vector<int16_t> kE16{-32768, -32767, -16385, -16384, -182, -181, -2, -1, 0,
                                       1,      2,      181,    182,    16383, 16384, 32766, 32767};

// Every scale factor from lo to hi, then the far ones that take the
// threshold paths: -1000, 1000 and the extremes.
inline std::vector<int> scaleFactorsFrom(int lo, int hi) {
  std::vector<int> v;
  for (int sf = lo; sf <= hi; ++sf) v.push_back(sf);
  v.insert(v.end(), {-1000, 1000, INT_MIN, INT_MAX});
  return v;
}

// Both parts of two complex values equal.
template <class C>
bool sameComplex(const C& x, const C& y) {
  return x.re == y.re && x.im == y.im;
}

enum class Form { kTwo, kTwoInPlace, kConst, kConstInPlace, kUnary, kUnaryInPlace };

inline bool inPlace(Form f) { return f == Form::kTwoInPlace || f == Form::kConstInPlace || f == Form::kUnaryInPlace; }
inline bool hasArrayB(Form f) { return f == Form::kTwo || f == Form::kTwoInPlace; }
inline bool hasConstant(Form f) { return f == Form::kConst || f == Form::kConstInPlace; }
// The operand an in-place destination holds before the call.
inline bool destinationHoldsB(Form f) { return f == Form::kTwoInPlace; }

template <typename A, typename B, typename D>
struct IntFn {
  std::string name;
  Form form;
  std::function<nrxStatus(const A* a, const B* b, B val, D* d, int len, int sf)> call;
  std::function<D(A a, B b, int sf)> ref;
};

// Byte offsets of the three arrays from 64-byte aligned bases.
struct Placement {
  size_t a;
  size_t b;
  size_t d;
};

inline std::string describe(const Placement& p) {
  return "offsets " + std::to_string(p.a) + "/" + std::to_string(p.b) + "/" + std::to_string(p.d);
}

// Each pointer at every offset of `offsets` while the others take a few
// fixed ones, plus all three at the same offset.
inline std::vector<Placement> placements(const std::vector<size_t>& offsets) {
  std::vector<Placement> v;
  for (size_t o : offsets) {
    v.push_back({o, o, o});
    for (size_t q : {size_t{0}, size_t{2}, size_t{1}}) {
      v.push_back({o, q, (q + 4) % 16});
      v.push_back({q, o, (q + 8) % 16});
      v.push_back({(q + 12) % 16, q, o});
    }
  }
  return v;
}

template <typename A, typename B, typename D>
std::vector<D> expectedOf(const IntFn<A, B, D>& fn, const std::vector<A>& a, const std::vector<B>& b, B val,
                          int sf) {
  std::vector<D> e(a.size());
  for (size_t i = 0; i < a.size(); ++i) e[i] = fn.ref(a[i], hasConstant(fn.form) ? val : b[i], sf);
  return e;
}

// One call on guarded arrays at the given offsets: status 0, the expected
// elements, guards intact and the sources unchanged.
template <typename A, typename B, typename D>
::testing::AssertionResult matchesAt(const IntFn<A, B, D>& fn, const std::vector<A>& a, const std::vector<B>& b,
                                     B val, int sf, const std::vector<D>& expected, const Placement& at) {
  const size_t n = a.size();
  const int len = static_cast<int>(n);
  multest::Vec<A> va(a, at.a);
  multest::Vec<B> vb(hasArrayB(fn.form) ? b : std::vector<B>(n), at.b);
  multest::Vec<D> vd(n, at.d);
  if constexpr (std::is_same_v<B, D>) {
    if (destinationHoldsB(fn.form)) multest::putAll(vd.ptr(), b);
  }
  if constexpr (std::is_same_v<A, D>) {
    if (inPlace(fn.form) && !destinationHoldsB(fn.form)) multest::putAll(vd.ptr(), a);
  }
  const nrxStatus st = fn.call(va.ptr(), vb.ptr(), val, vd.ptr(), len, sf);
  ::testing::AssertionResult r = ::testing::AssertionSuccess();
  if (st != nrxStatusOk) r = ::testing::AssertionFailure() << "status " << st;
  if (r) r = nrxtest::bitEqual(vd.ptr(), expected.data(), n);
  if (r) r = vd.buf.guardsIntact();
  if (r && !(inPlace(fn.form) && !destinationHoldsB(fn.form))) r = nrxtest::bitEqual(va.ptr(), a.data(), n);
  if (r) r = va.buf.guardsIntact();
  if (r && fn.form == Form::kTwo) r = nrxtest::bitEqual(vb.ptr(), b.data(), n);
  if (r) r = vb.buf.guardsIntact();
  if (!r) r << " (" << fn.name << ", len " << n << ", sf " << sf << ", " << describe(at) << ")";
  return r;
}

// The destination the same array as a source of its width (and, for two
// sources of one type, both sources one array): the values of separate
// arrays.
template <typename A, typename B, typename D>
::testing::AssertionResult matchesAliased(const IntFn<A, B, D>& fn, const std::vector<A>& a, const std::vector<B>& b,
                                          B val, int sf, size_t offset) {
  const size_t n = a.size();
  const int len = static_cast<int>(n);
  auto check = [&](const char* what, nrxStatus st, const D* got, const std::vector<D>& want) {
    ::testing::AssertionResult r = ::testing::AssertionSuccess();
    if (st != nrxStatusOk) r = ::testing::AssertionFailure() << "status " << st;
    if (r) r = nrxtest::bitEqual(got, want.data(), n);
    if (!r) r << " (" << fn.name << " " << what << ", len " << n << ", sf " << sf << ", offset " << offset << ")";
    return r;
  };
  const std::vector<B> none(n);
  if constexpr (std::is_same_v<A, D>) {
    if (fn.form == Form::kTwo || fn.form == Form::kConst || fn.form == Form::kUnary) {
      multest::Vec<A> io(a, offset);
      multest::Vec<B> vb(hasArrayB(fn.form) ? b : none, offset + 4);
      const auto want = expectedOf(fn, a, b, val, sf);
      ::testing::AssertionResult r = check("pDst == pSrc1", fn.call(io.ptr(), vb.ptr(), val, io.ptr(), len, sf),
                                           io.ptr(), want);
      if (!r) return r;
      if (!io.buf.guardsIntact()) return io.buf.guardsIntact();
    }
  }
  if constexpr (std::is_same_v<B, D>) {
    if (fn.form == Form::kTwo) {
      multest::Vec<A> va(a, offset + 4);
      multest::Vec<B> io(b, offset);
      ::testing::AssertionResult r = check("pDst == pSrc2", fn.call(va.ptr(), io.ptr(), val, io.ptr(), len, sf),
                                           io.ptr(), expectedOf(fn, a, b, val, sf));
      if (!r) return r;
    }
  }
  if constexpr (std::is_same_v<A, B>) {
    if (hasArrayB(fn.form)) {
      // One array as both operands: each element times itself.
      std::vector<D> want(n);
      for (size_t i = 0; i < n; ++i) want[i] = fn.ref(a[i], a[i], sf);
      if (fn.form == Form::kTwo) {
        multest::Vec<A> both(a, offset);
        multest::Vec<D> vd(n, offset + 2);
        ::testing::AssertionResult r =
            check("pSrc1 == pSrc2", fn.call(both.ptr(), both.ptr(), val, vd.ptr(), len, sf), vd.ptr(), want);
        if (!r) return r;
      }
      if constexpr (std::is_same_v<A, D>) {
        multest::Vec<A> io(a, offset);
        const nrxStatus st = fn.form == Form::kTwo ? fn.call(io.ptr(), io.ptr(), val, io.ptr(), len, sf)
                                                   : fn.call(io.ptr(), io.ptr(), val, io.ptr(), len, sf);
        ::testing::AssertionResult r = check("every pointer one array", st, io.ptr(), want);
        if (!r) return r;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Random elements, a fifth of them drawn from the given edge values.
template <typename T>
std::vector<T> randomWithEdges(size_t n, uint32_t seed, const std::vector<T>& edges) {
  std::mt19937 rng(seed);
  std::vector<T> v(n);
  for (T& x : v) {
    const uint32_t r = static_cast<uint32_t>(rng());
    if (!edges.empty() && r % 5 == 0) {
      x = edges[(r / 5) % edges.size()];
    } else {
      // Elements wider than one draw take a second one.
      static_assert(sizeof(T) <= 8, "elements of at most 8 bytes");
      uint64_t bits = static_cast<uint32_t>(rng());
      if constexpr (sizeof(T) > 4) bits |= static_cast<uint64_t>(rng()) << 32;
      std::memcpy(&x, &bits, sizeof x);
    }
  }
  return v;
}

// Every length and placement at the given scale factors: the expected
// values, guards, unchanged sources; then the aliased forms at a few
// offsets.
template <typename A, typename B, typename D>
void expectPlacementsAndAliasing(const IntFn<A, B, D>& fn, const std::vector<int>& lengths,
                                 const std::vector<Placement>& where, const std::vector<int>& sfs,
                                 const std::vector<A>& edgesA, const std::vector<B>& edgesB, B val) {
  uint32_t seed = 11;
  for (int len : lengths) {
    const size_t n = static_cast<size_t>(len);
    const std::vector<A> a = randomWithEdges<A>(n, seed++, edgesA);
    const std::vector<B> b = randomWithEdges<B>(n, seed++, edgesB);
    for (int sf : sfs) {
      const std::vector<D> expected = expectedOf(fn, a, b, val, sf);
      for (const Placement& at : where) {
        ASSERT_TRUE(matchesAt(fn, a, b, val, sf, expected, at));
      }
      for (size_t offset : {size_t{0}, size_t{1}, size_t{2}, size_t{6}}) {
        ASSERT_TRUE(matchesAliased(fn, a, b, val, sf, offset));
      }
    }
  }
}

// Each array against an inaccessible page, at its start and at its end, at
// several offsets: a read or write past either end faults.
template <typename A, typename B, typename D>
void expectNoAccessPastEitherEnd(const IntFn<A, B, D>& fn, const std::vector<int>& lengths,
                                 const std::vector<int>& sfs, B val) {
  using nrxtest::PageGuardedBytes;
  using nrxtest::PageSide;
  for (int len : lengths) {
    const size_t n = static_cast<size_t>(len);
    const std::vector<A> a = randomWithEdges<A>(n, 3, {});
    const std::vector<B> b = randomWithEdges<B>(n, 4, {});
    for (PageSide side : {PageSide::kAfter, PageSide::kBefore}) {
      for (size_t shift : {size_t{0}, size_t{1}, size_t{2}, size_t{4}, size_t{8}, size_t{12}}) {
        const size_t at = side == PageSide::kAfter ? shift : 0;
        PageGuardedBytes ga(n * sizeof(A) + shift, side);
        PageGuardedBytes gb(n * sizeof(B) + shift, side);
        PageGuardedBytes gd(n * sizeof(D) + shift, side);
        A* pa = reinterpret_cast<A*>(ga.data() + at);
        B* pb = reinterpret_cast<B*>(gb.data() + at);
        D* pd = reinterpret_cast<D*>(gd.data() + at);
        for (int sf : sfs) {
          multest::putAll(pa, a);
          multest::putAll(pb, b);
          if constexpr (std::is_same_v<B, D>) {
            if (destinationHoldsB(fn.form)) multest::putAll(pd, b);
          }
          if constexpr (std::is_same_v<A, D>) {
            if (inPlace(fn.form) && !destinationHoldsB(fn.form)) multest::putAll(pd, a);
          }
          ASSERT_EQ(fn.call(pa, pb, val, pd, len, sf), nrxStatusOk) << fn.name << " len " << len << " sf " << sf;
        }
      }
    }
  }
}

}  // namespace intmultest

#endif
