// The benchmark's intrinsic anchors of the 32-bit products give the
// library's values element for element, so their timings compare like with
// like: every pair (quadruple, for complex operands) of the edge values,
// random values of every magnitude, every scale factor from -40 to 70 and
// the far ones, and lengths that end in every tail.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bench/primitives/mul/int_anchors/IntAnchors.h"
#include "tests/primitives/mul/IntMulTestUtil.h"

namespace {

namespace wide = mulintanchor::wide;

const std::vector<int32_t> kEdges{INT32_MIN, INT32_MIN + 1, -46341, -2, -1, 0, 1, 2, 46341, INT32_MAX - 1, INT32_MAX};

// Random values whose magnitudes spread over every bit length, so that
// every scale factor meets values it rounds and values it saturates.
std::vector<int32_t> randomValues(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<int32_t> v(n);
  for (int32_t& x : v) x = static_cast<int32_t>(rng()) >> (rng() % 32);
  return v;
}

const std::vector<int>& scaleFactors() {
  static const std::vector<int> sfs = intmultest::scaleFactorsFrom(-40, 70);
  return sfs;
}

// Short lengths that leave every remainder of the four-element passes;
// the whole input runs as one call besides.
const std::vector<size_t> kShortLengths{1, 2, 3, 4, 5, 6, 7};

// Operand arrays of equal length: every pair of edge values, then random
// values up to `extra` more.
void edgePairs(std::vector<int32_t>& a, std::vector<int32_t>& b, size_t extra, uint32_t seed) {
  for (int32_t x : kEdges) {
    for (int32_t y : kEdges) {
      a.push_back(x);
      b.push_back(y);
    }
  }
  const std::vector<int32_t> ra = randomValues(extra, seed);
  const std::vector<int32_t> rb = randomValues(extra, seed + 1);
  a.insert(a.end(), ra.begin(), ra.end());
  b.insert(b.end(), rb.begin(), rb.end());
}

std::vector<nrx32sc> complexOf(const std::vector<int32_t>& re, const std::vector<int32_t>& im) {
  std::vector<nrx32sc> c(re.size());
  for (size_t i = 0; i < c.size(); ++i) c[i] = nrx32sc{re[i], im[i]};
  return c;
}

// Every complex value whose two parts are edge values.
std::vector<nrx32sc> complexEdges() {
  std::vector<nrx32sc> c;
  for (int32_t re : kEdges) {
    for (int32_t im : kEdges) c.push_back(nrx32sc{re, im});
  }
  return c;
}

// Complex operand arrays holding every quadruple of edge parts, then
// random ones.
void edgeQuadruples(std::vector<nrx32sc>& a, std::vector<nrx32sc>& b, size_t extra, uint32_t seed) {
  const std::vector<nrx32sc> e = complexEdges();
  for (const nrx32sc& x : e) {
    for (const nrx32sc& y : e) {
      a.push_back(x);
      b.push_back(y);
    }
  }
  const std::vector<nrx32sc> ra = complexOf(randomValues(extra, seed), randomValues(extra, seed + 1));
  const std::vector<nrx32sc> rb = complexOf(randomValues(extra, seed + 2), randomValues(extra, seed + 3));
  a.insert(a.end(), ra.begin(), ra.end());
  b.insert(b.end(), rb.begin(), rb.end());
}

bool same(int32_t x, int32_t y) { return x == y; }
bool same(const nrx32sc& x, const nrx32sc& y) { return intmultest::sameComplex(x, y); }

std::string text(int32_t x) { return std::to_string(x); }
std::string text(const nrx32sc& c) { return "(" + text(c.re) + ", " + text(c.im) + ")"; }

// The anchor and the library over the whole input and over short runs
// spread through it, at every scale factor; `run(at, len, sf, d, lib)`
// writes elements at .. at + len - 1 of d by the library or the anchor.
template <typename D, typename Run, typename Describe>
void expectSame(size_t total, Run run, Describe describe) {
  std::vector<D> lib(total);
  std::vector<D> anchor(total);
  const auto check = [&](size_t at, size_t len, int sf) {
    run(at, len, sf, lib.data(), true);
    run(at, len, sf, anchor.data(), false);
    for (size_t i = at; i < at + len; ++i) {
      ASSERT_TRUE(same(anchor[i], lib[i])) << describe(i) << " sf " << sf << " len " << len << ": anchor "
                                           << text(anchor[i]) << ", library " << text(lib[i]);
    }
  };
  for (int sf : scaleFactors()) {
    ASSERT_NO_FATAL_FAILURE(check(0, total, sf));
    for (size_t len : kShortLengths) {
      for (size_t at = 0; at + len <= total; at += total / 16 + 1) ASSERT_NO_FATAL_FAILURE(check(at, len, sf));
    }
  }
}

TEST(WideAnchor, MulC32sGivesTheLibraryValues) {
  std::vector<int32_t> a = randomValues(1027, 5);
  a.insert(a.end(), kEdges.begin(), kEdges.end());
  std::vector<int32_t> vals = kEdges;
  const std::vector<int32_t> rv = randomValues(12, 6);
  vals.insert(vals.end(), rv.begin(), rv.end());
  vals.push_back(-123456789);
  for (int32_t v : vals) {
    expectSame<int32_t>(
        a.size(),
        [&](size_t at, size_t len, int sf, int32_t* d, bool lib) {
          if (lib) {
            ASSERT_EQ(nrxsMulC_32s_Sfs(a.data() + at, v, d + at, static_cast<int>(len), sf), nrxStatusOk);
          } else {
            wide::mulC32s(a.data() + at, v, d + at, len, sf);
          }
        },
        [&](size_t i) { return text(a[i]) + " x " + text(v); });
  }
}

TEST(WideAnchor, Mul32sGivesTheLibraryValues) {
  std::vector<int32_t> a;
  std::vector<int32_t> b;
  edgePairs(a, b, 2048, 7);
  // The product 2^53 + 2^29 + 1, whose double at scale factor 30 is a tie.
  a.push_back(20778757);
  b.push_back(433481165);
  expectSame<int32_t>(
      a.size(),
      [&](size_t at, size_t len, int sf, int32_t* d, bool lib) {
        if (lib) {
          ASSERT_EQ(nrxsMul_32s_Sfs(a.data() + at, b.data() + at, d + at, static_cast<int>(len), sf), nrxStatusOk);
        } else {
          wide::mul32s(a.data() + at, b.data() + at, d + at, len, sf);
        }
      },
      [&](size_t i) { return text(a[i]) + " x " + text(b[i]); });
}

TEST(WideAnchor, Mul32s32scGivesTheLibraryValues) {
  std::vector<int32_t> r;
  std::vector<int32_t> re;
  edgePairs(r, re, 2048, 9);
  // Each real edge factor meets every edge value in the imaginary part too.
  std::vector<int32_t> im(kEdges.size() * kEdges.size());
  for (size_t i = 0; i < im.size(); ++i) im[i] = kEdges[(i * 7 + i / kEdges.size()) % kEdges.size()];
  const std::vector<int32_t> rim = randomValues(2048, 11);
  im.insert(im.end(), rim.begin(), rim.end());
  const std::vector<nrx32sc> b = complexOf(re, im);
  expectSame<nrx32sc>(
      r.size(),
      [&](size_t at, size_t len, int sf, nrx32sc* d, bool lib) {
        if (lib) {
          ASSERT_EQ(nrxsMul_32s32sc_Sfs(r.data() + at, b.data() + at, d + at, static_cast<int>(len), sf), nrxStatusOk);
        } else {
          wide::mul32s32sc(r.data() + at, b.data() + at, d + at, len, sf);
        }
      },
      [&](size_t i) { return text(r[i]) + " x " + text(b[i]); });
}

std::string describeComplex(const nrx32sc& x, const nrx32sc& y) { return text(x) + " x " + text(y); }

TEST(WideAnchor, Mul32scGivesTheLibraryValues) {
  std::vector<nrx32sc> a;
  std::vector<nrx32sc> b;
  edgeQuadruples(a, b, 2048, 13);
  expectSame<nrx32sc>(
      a.size(),
      [&](size_t at, size_t len, int sf, nrx32sc* d, bool lib) {
        if (lib) {
          ASSERT_EQ(nrxsMul_32sc_Sfs(a.data() + at, b.data() + at, d + at, static_cast<int>(len), sf), nrxStatusOk);
        } else {
          wide::mul32sc(a.data() + at, b.data() + at, d + at, len, sf);
        }
      },
      [&](size_t i) { return describeComplex(a[i], b[i]); });
}

TEST(WideAnchor, MulC32scGivesTheLibraryValues) {
  std::vector<nrx32sc> a = complexEdges();
  const std::vector<nrx32sc> ra = complexOf(randomValues(1027, 17), randomValues(1027, 18));
  a.insert(a.end(), ra.begin(), ra.end());
  std::vector<nrx32sc> vals = complexEdges();
  vals.push_back(nrx32sc{-123456789, 987654321});
  for (const nrx32sc& v : vals) {
    expectSame<nrx32sc>(
        a.size(),
        [&](size_t at, size_t len, int sf, nrx32sc* d, bool lib) {
          if (lib) {
            ASSERT_EQ(nrxsMulC_32sc_Sfs(a.data() + at, v, d + at, static_cast<int>(len), sf), nrxStatusOk);
          } else {
            wide::mulC32sc(a.data() + at, v, d + at, len, sf);
          }
        },
        [&](size_t i) { return describeComplex(a[i], v); });
  }
}

}  // namespace
