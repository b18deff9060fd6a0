// The 16-bit complex vector products against the exact parts scaled by the
// integer oracle: every quadruple of edge values and random ones at every
// scale factor that changes a result, the lines whose imaginary sum leaves
// 32 bits, the ties and bounds, the redirects of a destination that is a
// source, every path and placement, and the statuses.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "primitives/mul/Mul16scKernels.h"
#include "tests/primitives/mul/IntMulTestUtil.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/Lengths.h"
#include "tests/support/primitives/ProductOracle.h"

namespace {

using intmultest::Form;
using intmultest::kE16;
using intmultest::sameComplex;
using multest::Vec;
using Fn16sc = intmultest::IntFn<nrx16sc, nrx16sc, nrx16sc>;

// The parts are ar * br - ai * bi and ar * bi + ai * br, each scaled and saturated by itself. (3,
// 5) x (0, 1) is (-5, 3), and at sf 1 that is -2.5 and 1.5, which become (-2, 2).
nrx16sc oracle(nrx16sc a, nrx16sc b, int sf) { return nrxtest::scaledComplexProduct(a, b, sf); }

std::vector<Fn16sc> functions() {
  // Neither form takes a constant, so the lambdas ignore that argument. For the in-place form d
  // holds the second operand on entry.
  return {
      {"nrxsMul_16sc_Sfs", Form::kTwo,
       [](const nrx16sc* a, const nrx16sc* b, nrx16sc, nrx16sc* d, int len, int sf) {
         return nrxsMul_16sc_Sfs(a, b, d, len, sf);
       },
       oracle},
      {"nrxsMul_16sc_ISfs", Form::kTwoInPlace,
       [](const nrx16sc* a, const nrx16sc*, nrx16sc, nrx16sc* d, int len, int sf) {
         return nrxsMul_16sc_ISfs(a, d, len, sf);
       },
       oracle},
  };
}

// Both forms over whole vectors of operand pairs, against the oracle.
void expectVectors(const std::vector<nrx16sc>& a, const std::vector<nrx16sc>& b) {
  const int len = static_cast<int>(a.size());
  std::vector<nrx16sc> out(a.size());
  // The upper argument is one more than in the real test because the imaginary sum can reach 2^31.
  // That still gives 1 at 31, and at 32 it is the tie 0.5, which goes to 0.
  for (int sf : intmultest::scaleFactorsFrom(-18, 34)) {
    ASSERT_EQ(nrxsMul_16sc_Sfs(a.data(), b.data(), out.data(), len, sf), nrxStatusOk);
    // A fresh copy for each scale factor, as the in-place call replaces the operand with the
    // product.
    std::vector<nrx16sc> io = b;
    ASSERT_EQ(nrxsMul_16sc_ISfs(a.data(), io.data(), len, sf), nrxStatusOk);
    for (size_t i = 0; i < a.size(); ++i) {
      const nrx16sc want = oracle(a[i], b[i], sf);
      // A failed assertion in this helper ends the helper only, so the calling test goes on with
      // its next set of operands.
      ASSERT_TRUE(sameComplex(out[i], want) && sameComplex(io[i], want))
          << "(" << a[i].re << ", " << a[i].im << ") x (" << b[i].re << ", " << b[i].im << ") sf " << sf << ": got ("
          << out[i].re << ", " << out[i].im << ") and (" << io[i].re << ", " << io[i].im << "), want (" << want.re
          << ", " << want.im << ")";
    }
  }
}

TEST(Mul16sc, EveryEdgeQuadrupleAndRandomOperandsEqualTheOracle) {
  std::vector<nrx16sc> a;
  std::vector<nrx16sc> b;
  for (int16_t ar : kE16) {
    for (int16_t ai : kE16) {
      for (int16_t br : kE16) {
        for (int16_t bi : kE16) {
          a.push_back(nrx16sc{ar, ai});
          b.push_back(nrx16sc{br, bi});
        }
      }
    }
  }
  // 17 edge values in four positions make 17^4 = 83521 pairs. The count guards against a changed
  // edge list going unnoticed.
  ASSERT_EQ(a.size(), 83521u);
  expectVectors(a, b);
  // The fixed seed gives the same operands on every run, so a failure can be repeated.
  std::mt19937 rng(2110);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const size_t kRandom = 50000;  // the sanitizers' slower loops
#else
  const size_t kRandom = 1000000;
#endif
  std::vector<nrx16sc> ra(kRandom);
  std::vector<nrx16sc> rb(kRandom);
  for (size_t i = 0; i < kRandom; ++i) {
    const uint32_t x = static_cast<uint32_t>(rng());
    const uint32_t y = static_cast<uint32_t>(rng());
    // One 32-bit draw supplies both parts, the low half as the real part and the high half as the
    // imaginary one.
    ra[i] = nrx16sc{static_cast<int16_t>(x), static_cast<int16_t>(x >> 16)};
    rb[i] = nrx16sc{static_cast<int16_t>(y), static_cast<int16_t>(y >> 16)};
  }
  expectVectors(ra, rb);
}

struct Line {
  nrx16sc a;
  nrx16sc b;
  int sf;
  nrx16sc want;
};

TEST(Mul16sc, EdgeLinesTiesAndBounds) {
  const nrx16sc m{-32768, -32768};
  // The square of m is (0, 2^31). At 16 that is 32768, which saturates to 32767; at 17 it is
  // 16384, at 31 it is 1, and at 32 the tie 0.5 goes to 0. The lines with (-32768, 32767) have a
  // real part of 32768 * 65535, just under 2^31, and an imaginary part of 32768.
  std::vector<Line> lines{
      {m, m, 0, {0, 32767}},   {m, m, 1, {0, 32767}},   {m, m, 16, {0, 32767}},  {m, m, 17, {0, 16384}},
      {m, m, 30, {0, 2}},      {m, m, 31, {0, 1}},      {m, m, 32, {0, 0}},
      {{-32768, 32767}, m, 0, {32767, 32767}},          {{-32768, 32767}, m, 1, {32767, 16384}},
      {{-32768, 32767}, m, 16, {32767, 0}},             {{-32768, 32767}, m, 17, {16384, 0}},
      {{-32768, 32767}, m, 31, {1, 0}},                 {{32767, -32768}, m, 0, {-32768, 32767}},
      {{32767, -32768}, m, 17, {-16384, 0}},            {{32767, -32768}, m, 31, {-1, 0}},
      {{32767, 32767}, {32767, -32767}, 16, {32766, 0}}, {{32767, 32767}, {32767, -32767}, 17, {16383, 0}},
      {{32767, 32767}, {32767, -32767}, 30, {2, 0}},    {{32767, 32767}, {32767, -32767}, 31, {1, 0}},
      {{3, 5}, {0, 1}, 1, {-2, 2}},   {{3, 5}, {0, 1}, 2, {-1, 1}},    {{3, 5}, {0, 1}, -1, {-10, 6}},
      {{3, 5}, {0, 1}, -15, {-32768, 32767}},           {{3, 5}, {0, 1}, -16, {-32768, 32767}},
      {{1, 1}, {1, 1}, 1, {0, 1}},    {{1, 1}, {1, 1}, 2, {0, 0}},     {{3, 0}, {1, 0}, 1, {2, 0}},
      {{5, 0}, {1, 0}, 1, {2, 0}},    {{7, 0}, {1, 0}, 1, {4, 0}},     {{-3, 0}, {1, 0}, 1, {-2, 0}},
      {{1, 0}, {1, 0}, -14, {16384, 0}},                {{1, 0}, {1, 0}, -15, {32767, 0}},
      {{1, 0}, {-1, 0}, -14, {-16384, 0}},              {{1, 0}, {-1, 0}, -15, {-32768, 0}},
      {{0, 1}, {0, 1}, -15, {-32768, 0}},               {{1, 1}, {1, -1}, -16, {32767, 0}},
      {{1, 1}, {1, 1}, -16, {0, 32767}},                {{3, -3}, {1, 0}, -16, {32767, -32768}},
      {{5, 7}, {9, 11}, INT_MAX, {0, 0}},               {{1, 1}, {1, -1}, INT_MIN, {32767, 0}},
  };
  // Multiplying leaves the zero real part at zero however far sf goes down, while the imaginary
  // part stays at the upper bound.
  for (int sf = -1; sf >= -40; --sf) lines.push_back({m, m, sf, {0, 32767}});
  for (const Line& l : lines) {
    // Every length past the block limits, so each line meets every path.
    for (int len : {1, 2, 5, 9, 12, 19}) {
      const std::vector<nrx16sc> a(static_cast<size_t>(len), l.a);
      const std::vector<nrx16sc> b(static_cast<size_t>(len), l.b);
      std::vector<nrx16sc> d(static_cast<size_t>(len));
      ASSERT_EQ(nrxsMul_16sc_Sfs(a.data(), b.data(), d.data(), len, l.sf), nrxStatusOk);
      // The operands are swapped against the call above: a is the destination and b the source.
      // The product commutes, so the same expected value holds.
      std::vector<nrx16sc> io = a;
      ASSERT_EQ(nrxsMul_16sc_ISfs(b.data(), io.data(), len, l.sf), nrxStatusOk);
      for (size_t i = 0; i < d.size(); ++i) {
        ASSERT_TRUE(sameComplex(d[i], l.want) && sameComplex(io[i], l.want))
            << "(" << l.a.re << ", " << l.a.im << ") x (" << l.b.re << ", " << l.b.im << ") sf " << l.sf << " len "
            << len << ": got (" << d[i].re << ", " << d[i].im << "), want (" << l.want.re << ", " << l.want.im << ")";
      }
    }
  }
}

TEST(Mul16sc, InPlaceWithOneArraySquares) {
  for (int len : {1, 7, 11, 19}) {
    std::vector<nrx16sc> v(static_cast<size_t>(len), nrx16sc{3, 4});
    v[0] = nrx16sc{-32768, -32768};
    // Both operands are the same array, so both parts of an element must be read before either is
    // stored. For (3, 4) the square is (9 - 16, 2 * 12) = (-7, 24). With the real part already
    // replaced by -7 the imaginary part would come out as -56.
    ASSERT_EQ(nrxsMul_16sc_ISfs(v.data(), v.data(), len, 0), nrxStatusOk);
    EXPECT_TRUE(sameComplex(v[0], nrx16sc{0, 32767}));
    for (size_t i = 1; i < v.size(); ++i) EXPECT_TRUE(sameComplex(v[i], nrx16sc{-7, 24})) << "len " << len;
  }
}

TEST(Mul16sc, EveryPathAndPlacementGivesTheSameValues) {
  std::vector<nrx16sc> edges;
  for (int16_t re : {-32768, -32767, -1, 0, 1, 3, 32767}) {
    for (int16_t im : {-32768, -5, 0, 1, 32767}) edges.push_back(nrx16sc{re, im});
  }
  std::vector<int> lengths;
  // 1 to 12 takes in both sides of the limits 2, 7, 9 and 11 that walkSteps gives for the block
  // loops.
  for (int len = 1; len <= 12; ++len) lengths.push_back(len);
  for (int len : {19, 100, 1001}) lengths.push_back(len);
  // 31 and 32 lie on either side of the point where an imaginary part of 2^31 vanishes, and -15
  // and -16 on either side of the bounding range.
  const std::vector<int> sfs{0, 1, 2, 17, 31, 32, -1, -15, -16, INT_MIN, INT_MAX};
  for (const Fn16sc& fn : functions()) {
    SCOPED_TRACE(fn.name);
    intmultest::expectPlacementsAndAliasing(fn, lengths, intmultest::placements({0, 2, 4, 8}), sfs, edges, edges,
                                            nrx16sc{});
    std::vector<int> guarded;
    for (int len = 1; len <= 24; ++len) guarded.push_back(len);
    intmultest::expectNoAccessPastEitherEnd(fn, guarded, sfs, nrx16sc{});
  }
}

// The steps of the kernel walk for a scale factor: (first element, count),
// each step loading all its elements before it stores any of them. The
// 16-byte kinds align a destination at a multiple of 4 with single
// elements first; the _NegSfs kind aligns it to 8; the _Bound kind takes
// pairs.
std::vector<std::pair<size_t, size_t>> walkSteps(int sf, bool inPlace, size_t len, uintptr_t dst) {
  // The shortest length that uses blocks. In each kind it equals the longest head plus one block
  // (3 + 4, 3 + 8, 1 + 8, 0 + 2), so at least one whole block always follows the head.
  size_t limit = 7;
  size_t block = 4;
  // Elements are 4 bytes, so a destination at 4 past a multiple of 16 needs (16 - 4) / 4 = 3
  // singles. If the address is no multiple of 4, no number of elements can align it, and the head
  // is empty.
  size_t head = dst % 4 == 0 ? (16 - dst % 16) % 16 / 4 : 0;
  if (sf == 1 && inPlace) {
    limit = 11;
    block = 8;
  } else if (sf < 0 && sf > -16) {
    limit = 9;
    block = 8;
    // One element moves a destination at 4 past a multiple of 8 onto the boundary. At other
    // offsets it is either aligned already or cannot be aligned by whole elements.
    head = dst % 8 == 4 ? 1 : 0;
  } else if (sf <= -16) {
    limit = 2;
    block = 2;
    head = 0;
  }
  std::vector<std::pair<size_t, size_t>> steps;
  size_t i = 0;
  // Shares i with the block loop below, so each group of steps starts where the last one ended.
  auto singles = [&](size_t n) {
    for (size_t k = 0; k < n; ++k, ++i) steps.push_back({i, 1});
  };
  if (len < limit) {
    singles(len);
    return steps;
  }
  // The head is shorter than limit, so the unsigned len - i cannot wrap. With len 12, sf 0 and a
  // destination at 8 past a multiple of 16, the steps are singles 0 and 1, blocks at 2 and 6, then
  // singles 10 and 11.
  singles(head);
  for (; len - i >= block; i += block) steps.push_back({i, block});
  singles(len - i);
  return steps;
}

// A source that starts one element before the destination (pSrc1 out of
// place, pSrc in place) reads, from the second element of each step on,
// bytes the step has not yet stored, and in its first element what the step
// before stored: the results show which elements each step loads before it
// stores.
TEST(Mul16sc, EachStepLoadsItsElementsBeforeItStores) {
  for (bool inPlace : {false, true}) {
    for (int sf : {0, 1, 5, -3, -20}) {
      // Byte offsets from a 16-byte boundary. The first four put dst at each multiple of 4 within
      // 16 bytes, and 2 makes an address that single elements cannot align.
      for (size_t offset : {0, 4, 8, 12, 2}) {
        for (size_t len : {1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 19, 40}) {
          // Room for the len + 1 overlapping elements, plus at most 15 bytes to reach the boundary
          // and 12 of offset, 27 of the 32 spare bytes.
          std::vector<uint8_t> raw((len + 1) * 4 + 32);
          // Rounds up to a multiple of 16. The outer remainder keeps an address that is already
          // aligned from moving by 16.
          uint8_t* base = raw.data() + (16 - reinterpret_cast<uintptr_t>(raw.data()) % 16) % 16;
          nrx16sc* src = reinterpret_cast<nrx16sc*>(base + offset);
          nrx16sc* dst = reinterpret_cast<nrx16sc*>(base + offset + 4);
          std::mt19937 rng(static_cast<uint32_t>(len * 131 + offset));
          auto random = [&](size_t n) {
            std::vector<nrx16sc> v(n);
            for (nrx16sc& x : v) x = nrx16sc{static_cast<int16_t>(rng()), static_cast<int16_t>(rng())};
            return v;
          };
          const std::vector<nrx16sc> other = random(len);
          // The model: mem[i] is src[i] and mem[i + 1] is dst[i].
          std::vector<nrx16sc> mem = random(len + 1);
          // The library's memory and the model start from the same bytes. After this the model is
          // worked out in full before the library is called.
          std::memcpy(base + offset, mem.data(), mem.size() * 4);
          // The steps depend on the real address of dst, because the length of the head does.
          for (const auto& [first, count] : walkSteps(sf, inPlace, len, reinterpret_cast<uintptr_t>(dst))) {
            // Results wait here until the whole step has been computed. A step (0, 4) reads mem[0]
            // to mem[3] and then writes mem[1] to mem[4], so the next step finds the new mem[4] as
            // its first source. Storing at once would feed each result into the next element.
            std::vector<nrx16sc> out(count);
            for (size_t k = 0; k < count; ++k) {
              const size_t i = first + k;
              out[k] = inPlace ? oracle(mem[i + 1], mem[i], sf) : oracle(mem[i], other[i], sf);
            }
            for (size_t k = 0; k < count; ++k) mem[first + k + 1] = out[k];
          }
          const int n = static_cast<int>(len);
          ASSERT_EQ(inPlace ? nrxsMul_16sc_ISfs(src, dst, n, sf) : nrxsMul_16sc_Sfs(src, other.data(), dst, n, sf),
                    nrxStatusOk);
          std::vector<nrx16sc> got(len + 1);
          std::memcpy(got.data(), base + offset, got.size() * 4);
          // Covers len + 1 elements. The first one belongs to the source alone, so it must come
          // back unchanged.
          ASSERT_TRUE(nrxtest::bitEqual(got.data(), mem.data(), got.size()))
              << (inPlace ? "in place" : "out of place") << " sf " << sf << " offset " << offset << " len " << len;
        }
      }
    }
  }
}

TEST(Mul16sc, OperandsCommute) {
  std::mt19937 rng(77);
  std::vector<nrx16sc> a(100);
  std::vector<nrx16sc> b(100);
  for (size_t i = 0; i < a.size(); ++i) {
    const uint32_t x = static_cast<uint32_t>(rng());
    const uint32_t y = static_cast<uint32_t>(rng());
    a[i] = nrx16sc{static_cast<int16_t>(x), static_cast<int16_t>(x >> 16)};
    b[i] = nrx16sc{static_cast<int16_t>(y), static_cast<int16_t>(y >> 16)};
  }
  // Plants the corner whose imaginary sum is 2^31 among the random operands, as a draw is unlikely
  // to hit it.
  a[3] = b[3] = nrx16sc{-32768, -32768};
  for (int sf : {0, 1, 5, -3, -20}) {
    std::vector<nrx16sc> ab(a.size());
    std::vector<nrx16sc> ba(a.size());
    ASSERT_EQ(nrxsMul_16sc_Sfs(a.data(), b.data(), ab.data(), 100, sf), nrxStatusOk);
    ASSERT_EQ(nrxsMul_16sc_Sfs(b.data(), a.data(), ba.data(), 100, sf), nrxStatusOk);
    // Compares bits, so swapping the operands may not change even one unit of rounding or
    // saturation.
    ASSERT_TRUE(nrxtest::bitEqual(ab.data(), ba.data(), ab.size())) << "sf " << sf;
  }
}

TEST(Mul16sc, PointersThenLengthAndTheRedirects) {
  using nrxtest::kLen;
  Vec<nrx16sc> src(5, 4);
  Vec<nrx16sc> dst(5, 8);
  nrxtest::StatusTableOptions opt;
  // Captures dst by reference, so dst has to outlive opt.
  opt.untouched = [&]() { return dst.buf.untouched(); };
  for (int sf : {0, 1, 31, 32, -15, -16, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(::testing::Message() << "sf " << sf);
    // The same source serves as both operands, as the values do not matter when only statuses are
    // checked.
    nrxtest::expectStatusTable(nrxsMul_16sc_Sfs, opt, static_cast<const nrx16sc*>(src.ptr()),
                               static_cast<const nrx16sc*>(src.ptr()), dst.ptr(), kLen, sf);
    nrxtest::expectStatusTable(nrxsMul_16sc_ISfs, opt, static_cast<const nrx16sc*>(src.ptr()), dst.ptr(), kLen, sf);
    // pDst and pSrc2 both null: the in-place form reports its null pointer.
    EXPECT_EQ(nrxsMul_16sc_Sfs(src.ptr(), nullptr, nullptr, 5, sf), nrxStatusNullPointer);
    // The null pointers and the length 0 are both errors here, and the null pointer is the one
    // reported.
    EXPECT_EQ(nrxsMul_16sc_Sfs(nullptr, src.ptr(), nullptr, 0, sf), nrxStatusNullPointer);
    // pDst equal to pSrc1 with a bad length: the in-place form's status.
    EXPECT_EQ(nrxsMul_16sc_Sfs(dst.ptr(), src.ptr(), dst.ptr(), 0, sf), nrxStatusBadLength);
  }
}

}  // namespace
