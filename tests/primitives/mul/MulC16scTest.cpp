// The 16-bit complex constant products against the exact parts scaled by
// the integer oracle: the constants whose imaginary part is -32768 (the
// overflow-aware paths, (-32768, -32768) among them) and ordinary ones over
// every pair of edge values, the edge lines, every path and placement, and
// the statuses; the four ways of computing a product by val agree.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "tests/primitives/mul/IntMulTestUtil.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/ProductOracle.h"

namespace {

using intmultest::Form;
using intmultest::kE16;
using intmultest::sameComplex;
using multest::Vec;
using Fn16sc = intmultest::IntFn<nrx16sc, nrx16sc, nrx16sc>;

// The real part is s.re * v.re - s.im * v.im and the imaginary part s.re * v.im + s.im * v.re,
// each scaled and saturated to 16 bits on its own.
nrx16sc oracle(nrx16sc s, nrx16sc v, int sf) { return nrxtest::scaledComplexProduct(s, v, sf); }

// Nine fixed constants, then four rounds that add three each. With (-32768, -32768) a part can
// reach 2 x 2^30 = 2^31, one more than a 32-bit signed integer holds. The fixed seed keeps the
// random ones the same in each run.
std::vector<nrx16sc> constants() {
  std::vector<nrx16sc> v{{-32768, -32768}, {0, -32768}, {1, -32768}, {0, 0}, {1, 0}, {0, 1}, {32767, 32767},
                         {-32768, 32767},  {-32767, -32767}};
  std::mt19937 rng(2114);
  for (int i = 0; i < 4; ++i) {
    const int16_t x = static_cast<int16_t>(rng());
    // The same x is placed opposite -32768 in both positions, so a mix-up of real and imaginary
    // part would show.
    v.push_back({-32768, x});
    v.push_back({x, -32768});
    v.push_back({x, static_cast<int16_t>(rng())});
  }
  return v;
}

// In place, out of place, out of place with pDst equal to pSrc, and the
// vector product by a vector of val: all the oracle's values.
void expectEveryForm(const std::vector<nrx16sc>& s, nrx16sc val, int sf) {
  const int len = static_cast<int>(s.size());
  std::vector<nrx16sc> out(s.size());
  std::vector<nrx16sc> io = s;
  // Serves as source and destination of the same call, while s keeps the operands for the oracle.
  std::vector<nrx16sc> same1 = s;
  std::vector<nrx16sc> viaVector(s.size());
  // Repeating val for each element lets the vector function compute the same products as the
  // constant ones.
  const std::vector<nrx16sc> vals(s.size(), val);
  ASSERT_EQ(nrxsMulC_16sc_Sfs(s.data(), val, out.data(), len, sf), nrxStatusOk);
  ASSERT_EQ(nrxsMulC_16sc_ISfs(val, io.data(), len, sf), nrxStatusOk);
  ASSERT_EQ(nrxsMulC_16sc_Sfs(same1.data(), val, same1.data(), len, sf), nrxStatusOk);
  ASSERT_EQ(nrxsMul_16sc_Sfs(s.data(), vals.data(), viaVector.data(), len, sf), nrxStatusOk);
  for (size_t i = 0; i < s.size(); ++i) {
    const nrx16sc want = oracle(s[i], val, sf);
    ASSERT_TRUE(sameComplex(out[i], want) && sameComplex(io[i], want) && sameComplex(same1[i], want) && sameComplex(viaVector[i], want))
        << "(" << s[i].re << ", " << s[i].im << ") x val (" << val.re << ", " << val.im << ") sf " << sf << ": got ("
        << out[i].re << ", " << out[i].im << ") in place (" << io[i].re << ", " << io[i].im << "), want (" << want.re
        << ", " << want.im << ")";
  }
}

TEST(MulC16sc, EveryEdgePairByEveryKindOfConstantEqualsTheOracle) {
  std::vector<nrx16sc> s;
  for (int16_t re : kE16) {
    for (int16_t im : kE16) s.push_back(nrx16sc{re, im});
  }
  for (const nrx16sc& val : constants()) {
    // A failed ASSERT inside expectEveryForm leaves that call only; the loop goes on to the next
    // scale factor.
    for (int sf : intmultest::scaleFactorsFrom(-18, 34)) expectEveryForm(s, val, sf);
  }
}

// The constant comes before the source element in each row, the reverse of the argument order of
// nrxsMulC_16sc_Sfs.
struct Line {
  nrx16sc val;
  nrx16sc s;
  int sf;
  nrx16sc want;
};

TEST(MulC16sc, EdgeLines) {
  const nrx16sc m{-32768, -32768};
  // m x m is (0, 2^31): at 16 the imaginary part is 32768 and clamps to 32767, at 17 it is 16384,
  // at 31 it is 1, and at 32 the tie 0.5 goes to 0. m x (1, 2) is (32768, -98304), so 16 gives 0.5
  // and -1.5, which round to 0 and -2.
  std::vector<Line> lines{
      {m, m, 0, {0, 32767}},           {m, m, 1, {0, 32767}},           {m, m, 16, {0, 32767}},
      {m, m, 17, {0, 16384}},          {m, m, 31, {0, 1}},              {m, m, 32, {0, 0}},
      {m, {-32768, 32767}, 0, {32767, 32767}},                          {m, {-32768, 32767}, 17, {16384, 0}},
      {m, {-32768, 32767}, 31, {1, 0}},                                 {m, {1, 2}, 0, {32767, -32768}},
      {m, {1, 2}, 1, {16384, -32768}}, {m, {1, 2}, 2, {8192, -24576}},  {m, {1, 2}, 15, {1, -3}},
      {m, {1, 2}, 16, {0, -2}},        {m, {1, 2}, 17, {0, -1}},        {m, {1, 1}, -1, {0, -32768}},
      {m, {1, 1}, -16, {0, -32768}},   {m, {1, 1}, 16, {0, -1}},        {m, {1, 1}, 17, {0, 0}},
      {m, {5, 5}, -1, {0, -32768}},    {m, {0, 0}, -5, {0, 0}},
      {{0, -32768}, m, 0, {-32768, 32767}},                             {{0, -32768}, m, 16, {-16384, 16384}},
      {{0, -32768}, m, 30, {-1, 1}},   {{0, -32768}, m, 31, {0, 0}},    {{1, -32768}, {1, 1}, 0, {32767, -32767}},
      {{1, -32768}, {1, 1}, 1, {16384, -16384}},                        {{0, 1}, {3, 5}, 1, {-2, 2}},
      {{0, 1}, {3, 5}, 2, {-1, 1}},    {{0, 1}, {3, 5}, -1, {-10, 6}},  {{0, 1}, {3, 5}, -15, {-32768, 32767}},
      {{0, 1}, {3, 5}, -16, {-32768, 32767}},                           {{1, 0}, {3, 5}, 1, {2, 2}},
      {{1, 0}, {7, -3}, 1, {4, -2}},   {{1, 0}, {7, -3}, 0, {7, -3}},   {{1, 0}, {7, -3}, -16, {32767, -32768}},
      {{1, 0}, {0, -3}, -16, {0, -32768}},                              {{0, 0}, {7, -3}, -16, {0, 0}},
      {{5, 7}, {9, 11}, INT_MAX, {0, 0}},                               {{1, 0}, {0, -3}, INT_MIN, {0, -32768}},
  };
  // Negative factors only enlarge the parts. m x m keeps its exact zero real part however far it
  // is scaled, while nonzero parts stay at the limit of their sign.
  for (int sf = -1; sf >= -40; --sf) {
    lines.push_back({m, m, sf, {0, 32767}});
    lines.push_back({m, {-32768, 32767}, sf, {32767, 32767}});
    lines.push_back({m, {1, 2}, sf, {32767, -32768}});
  }
  for (const Line& l : lines) {
    // 1 and 3 are shorter than a group of 4, 4 and 12 leave no remainder, and 5, 9 and 19 have
    // both groups and a remainder.
    for (int len : {1, 3, 4, 5, 9, 12, 19}) {
      const std::vector<nrx16sc> s(static_cast<size_t>(len), l.s);
      std::vector<nrx16sc> d(s.size());
      std::vector<nrx16sc> io = s;
      ASSERT_EQ(nrxsMulC_16sc_Sfs(s.data(), l.val, d.data(), len, l.sf), nrxStatusOk);
      ASSERT_EQ(nrxsMulC_16sc_ISfs(l.val, io.data(), len, l.sf), nrxStatusOk);
      for (size_t i = 0; i < s.size(); ++i) {
        ASSERT_TRUE(sameComplex(d[i], l.want) && sameComplex(io[i], l.want))
            << "(" << l.s.re << ", " << l.s.im << ") x val (" << l.val.re << ", " << l.val.im << ") sf " << l.sf
            << " len " << len << ": got (" << d[i].re << ", " << d[i].im << ") and (" << io[i].re << ", "
            << io[i].im << "), want (" << l.want.re << ", " << l.want.im << ")";
      }
    }
  }
}

TEST(MulC16sc, EveryPathAndPlacementGivesTheSameValues) {
  std::vector<nrx16sc> edges;
  for (int16_t re : {-32768, -32767, -1, 0, 1, 3, 32767}) {
    for (int16_t im : {-32768, -5, 0, 1, 32767}) edges.push_back(nrx16sc{re, im});
  }
  std::vector<int> lengths;
  for (int len = 1; len <= 12; ++len) lengths.push_back(len);
  for (int len : {19, 100, 1001}) lengths.push_back(len);
  // At 32 even the largest part, 2^31, is a tie that goes to 0. At -15 a part of -1 lands exactly
  // on -32768, and at -16 any nonzero part saturates.
  const std::vector<int> sfs{0, 1, 2, 17, 31, 32, -1, -15, -16, INT_MIN, INT_MAX};
  const std::vector<Fn16sc> fns{
      {"nrxsMulC_16sc_Sfs", Form::kConst,
       [](const nrx16sc* a, const nrx16sc*, nrx16sc v, nrx16sc* d, int len, int sf) {
         return nrxsMulC_16sc_Sfs(a, v, d, len, sf);
       },
       oracle},
      {"nrxsMulC_16sc_ISfs", Form::kConstInPlace,
       [](const nrx16sc*, const nrx16sc*, nrx16sc v, nrx16sc* d, int len, int sf) {
         return nrxsMulC_16sc_ISfs(v, d, len, sf);
       },
       oracle},
  };
  std::vector<int> guarded;
  for (int len = 1; len <= 24; ++len) guarded.push_back(len);
  // Three constants have a part of -32768 and one is ordinary.
  for (const nrx16sc val : {nrx16sc{-32768, -32768}, nrx16sc{1234, -32768}, nrx16sc{-32768, 77}, nrx16sc{3, -5}}) {
    for (const Fn16sc& fn : fns) {
      SCOPED_TRACE(::testing::Message() << fn.name << " val (" << val.re << ", " << val.im << ")");
      intmultest::expectPlacementsAndAliasing(fn, lengths, intmultest::placements({0, 2, 4, 8}), sfs, edges, edges,
                                              val);
      intmultest::expectNoAccessPastEitherEnd(fn, guarded, sfs, val);
    }
  }
}

// A destination two bytes before the source: the imaginary part of d[i] is
// the real part of s[i]. The results show that a group of 4 stores its
// imaginary parts, then reads the source again for the real ones, and that
// a single element is read once, then stored imaginary part first.
TEST(MulC16sc, OutOfPlaceGroupsStoreImaginaryPartsThenReadTheSourceAgain) {
  for (const nrx16sc val : {nrx16sc{-32768, -32768}, nrx16sc{1234, -32768}, nrx16sc{3, -5}}) {
    for (int sf : {0, 1, 5, -3, -20}) {
      for (size_t len : {1, 3, 4, 5, 8, 11}) {
        // The seed depends on the length alone, so each constant and scale factor meets the same
        // data for a given length.
        std::mt19937 rng(static_cast<uint32_t>(len * 7 + 1));
        // part[k + 1] is the k-th part of the source; part[0] the real part
        // of the first destination element.
        std::vector<int16_t> part(2 * len + 1);
        for (int16_t& p : part) p = static_cast<int16_t>(rng());
        // mem is the model of the memory and is changed step by step below; the real call works on
        // bytes, a second copy of the same start values.
        std::vector<int16_t> mem = part;
        // Reads the present contents of mem, not the original data, so it sees whatever the
        // simulated stores have already overwritten.
        auto element = [&](size_t i) { return nrx16sc{mem[2 * i + 1], mem[2 * i + 2]}; };
        for (size_t g = 0; g < len / 4; ++g) {
          int16_t im[4];
          for (size_t i = 0; i < 4; ++i) im[i] = oracle(element(4 * g + i), val, sf).im;
          // This slot is also the real part of source element 4 * g + i, so the next pass finds
          // the imaginary result there. The source's imaginary parts are still intact.
          for (size_t i = 0; i < 4; ++i) mem[2 * (4 * g + i) + 1] = im[i];
          int16_t re[4];
          // Collected in full before any store, because the real part of destination element i + 1
          // lies on the imaginary part of source element i. Storing at once would spoil that
          // element's neighbour.
          for (size_t i = 0; i < 4; ++i) re[i] = oracle(element(4 * g + i), val, sf).re;
          for (size_t i = 0; i < 4; ++i) mem[2 * (4 * g + i)] = re[i];
        }
        // The remainder after the full groups: for length 11 the elements 8 to 10. Both parts come
        // from one read, made before either store.
        for (size_t i = len / 4 * 4; i < len; ++i) {
          const nrx16sc r = oracle(element(i), val, sf);
          mem[2 * i + 1] = r.im;
          mem[2 * i] = r.re;
        }
        std::vector<int16_t> bytes = part;
        auto* dst = reinterpret_cast<nrx16sc*>(bytes.data());
        // One 16-bit part further on than dst, which gives the overlap of two bytes. The array has
        // 2 * len + 1 parts so that the last source element still fits.
        auto* src = reinterpret_cast<const nrx16sc*>(bytes.data() + 1);
        ASSERT_EQ(nrxsMulC_16sc_Sfs(src, val, dst, static_cast<int>(len), sf), nrxStatusOk);
        // Compares the whole array, including the final part, which belongs to the source alone
        // and must keep its value.
        ASSERT_EQ(bytes, mem) << "val (" << val.re << ", " << val.im << ") sf " << sf << " len " << len;
      }
    }
  }
}

TEST(MulC16sc, PointersThenLength) {
  using nrxtest::kLen;
  Vec<nrx16sc> src(5, 4);
  Vec<nrx16sc> dst(5, 8);
  nrxtest::StatusTableOptions opt;
  // The lambda holds dst by reference, so it inspects the buffer as it is when the status check
  // runs.
  opt.untouched = [&]() { return dst.buf.untouched(); };
  // 32 and INT_MAX give all zeros and -16 and INT_MIN saturate nonzero parts; the statuses must
  // not depend on such cases.
  for (int sf : {0, 1, 31, 32, -15, -16, INT_MIN, INT_MAX}) {
    for (const nrx16sc val : {nrx16sc{-32768, -32768}, nrx16sc{1, 0}, nrx16sc{0, 0}}) {
      SCOPED_TRACE(::testing::Message() << "sf " << sf << " val (" << val.re << ", " << val.im << ")");
      nrxtest::expectStatusTable(nrxsMulC_16sc_Sfs, opt, static_cast<const nrx16sc*>(src.ptr()), val, dst.ptr(), kLen,
                                 sf);
      nrxtest::expectStatusTable(nrxsMulC_16sc_ISfs, opt, val, dst.ptr(), kLen, sf);
      // Both pointers null with a valid length must report the pointer, even for the constant (0,
      // 0), whose products need no source.
      EXPECT_EQ(nrxsMulC_16sc_Sfs(nullptr, val, nullptr, 5, sf), nrxStatusNullPointer);
      // Equal source and destination are allowed, so the status here has to come from the negative
      // length.
      EXPECT_EQ(nrxsMulC_16sc_Sfs(dst.ptr(), val, dst.ptr(), -1, sf), nrxStatusBadLength);
    }
  }
}

}  // namespace
