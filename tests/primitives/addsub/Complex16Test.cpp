#include <gtest/gtest.h>
#include <nrx.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/primitives/addsub/NarrowFunctions.h"

namespace nrxtest {
namespace {

constexpr int32_t kMin = -32768;
constexpr int32_t kMax = 32767;

// Every 16-bit value in both parts, the parts in opposite orders so that
// each real part meets a different imaginary one.
std::vector<int32_t> everyValueInBothParts() {
  std::vector<int32_t> v;
  for (int32_t x = kMin; x <= kMax; ++x) {
    v.push_back(x);
    v.push_back(-1 - x);
  }
  return v;
}

std::string nameOf(const ::testing::TestParamInfo<NarrowKernel>& info) { return info.param.name; }

class Complex16Kernel : public ::testing::TestWithParam<NarrowKernel> {};

// Every value in each part against edge constants, whose parts differ, and
// random constants, at every scale argument of the kernel's column.
TEST_P(Complex16Kernel, EachPartMatchesOracleA) {
  const NarrowKernel& k = GetParam();
  const std::vector<int32_t> all = everyValueInBothParts();
  const std::vector<int32_t>& e = edges16s();
  std::mt19937 rng(71);
  for (int arg : k.args()) {
    SCOPED_TRACE(::testing::Message() << "arg " << arg);
    for (size_t i = 0; i < e.size(); ++i) {
      ASSERT_TRUE(kernelMatchesOracle(k, all, {}, nrx32sc{e[i], e[e.size() - 1 - i]}, arg));
    }
    for (int i = 0; i < 4; ++i) {
      const nrx32sc val{static_cast<int16_t>(rng()), static_cast<int16_t>(rng())};
      ASSERT_TRUE(kernelMatchesOracle(k, all, {}, val, arg));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Every16scKernel, Complex16Kernel, ::testing::ValuesIn(kernelsOfType(Narrow::k16sc)), nameOf);

const int kScaleFactors[] = {0, 1, 2, 16, 17, 20, 1000, -1, -15, -16, INT_MIN, INT_MAX};

// The out-of-place SubC and SubCRev, which compute every scale factor
// themselves, per part against Oracle A, whole and in short calls.
TEST(Complex16Public, SubCAndSubCRevMatchOracleAPerPartAtEveryScaleFactorClass) {
  const std::vector<int32_t> all = everyValueInBothParts();
  const std::vector<int32_t>& e = edges16s();
  for (const char* name : {"nrxsSubC_16sc_Sfs", "nrxsSubCRev_16sc_Sfs"}) {
    const NarrowPublic& f = narrowPublic(name);
    for (int sf : kScaleFactors) {
      for (size_t i = 0; i < e.size(); i += 3) {
        ASSERT_TRUE(publicMatchesOracle(f, all, {}, nrx32sc{e[i], e[e.size() - 1 - i]}, sf));
      }
    }
  }
}

// Lengths 1 to 12 and 63 to 65 with the source and the destination at
// every byte offset within 16, against an element-by-element loop; pDst
// equal to pSrc gives the same.
TEST(Complex16Public, EveryLengthAndOffsetOfBothPointersGivesTheRule) {
  std::mt19937 rng(72);
  std::vector<int> lengths{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 63, 64, 65};
  for (const char* name : {"nrxsSubC_16sc_Sfs", "nrxsSubCRev_16sc_Sfs"}) {
    const NarrowPublic& f = narrowPublic(name);
    SCOPED_TRACE(name);
    size_t turn = 0;
    for (int len : lengths) {
      for (size_t os = 0; os < 16; ++os) {
        for (size_t od = 0; od < 16; ++od) {
          const int sf = kScaleFactors[turn++ % (sizeof kScaleFactors / sizeof kScaleFactors[0])];
          const size_t scalars = 2 * static_cast<size_t>(len);
          std::vector<int32_t> x(scalars);
          for (int32_t& v : x) v = randomScalar(f, rng());
          const nrx32sc val{randomScalar(f, rng()), randomScalar(f, rng())};
          const std::vector<int32_t> want = narrowExpected(f, x, {}, val, sf);
          std::vector<uint8_t> src(scalars * 2 + 32);
          std::vector<uint8_t> dst(scalars * 2 + 32, 0xA7);
          storeScalars(f, x, src.data() + os);
          ASSERT_EQ(f.call(src.data() + os, nullptr, dst.data() + od, len, val, sf), nrxStatusOk);
          ASSERT_EQ(loadScalars(f, dst.data() + od, scalars), want) << "len " << len << " offsets " << os << "/" << od;
          for (size_t i = 0; i < dst.size(); ++i) {
            if (i < od || i >= od + 2 * scalars) {
              ASSERT_EQ(dst[i], 0xA7) << "byte " << i << " written";
            }
          }
          ASSERT_EQ(f.call(src.data() + os, nullptr, src.data() + os, len, val, sf), nrxStatusOk);
          ASSERT_EQ(loadScalars(f, src.data() + os, scalars), want) << "in place, len " << len;
        }
      }
    }
  }
}

TEST(Complex16Public, TheEdgeLinesHold) {
  nrx16sc d[8];
  const nrx16sc e1[1] = {{kMax, kMin}};
  ASSERT_EQ(nrxsSubC_16sc_Sfs(e1, nrx16sc{kMin, kMax}, d, 1, 1), nrxStatusOk);
  EXPECT_EQ(d[0].re, kMax);
  EXPECT_EQ(d[0].im, kMin);

  // sf 16: r = 32768, 32769, 65535, -65535, -32768 as x - val.
  const nrx16sc e2[3] = {{0, kMax}, {1, kMin}, {kMax, 0}};
  ASSERT_EQ(nrxsSubC_16sc_Sfs(e2, nrx16sc{kMin, kMin}, d, 2, 16), nrxStatusOk);
  EXPECT_EQ(d[0].re, 0);  // 32768
  EXPECT_EQ(d[0].im, 1);  // 65535
  EXPECT_EQ(d[1].re, 1);  // 32769
  EXPECT_EQ(d[1].im, 0);  // 0
  ASSERT_EQ(nrxsSubC_16sc_Sfs(e2 + 2, nrx16sc{kMin, kMax}, d, 1, 16), nrxStatusOk);
  EXPECT_EQ(d[0].re, 1);  // 65535
  EXPECT_EQ(d[0].im, 0);  // -32767 rounds to -0.49999
  ASSERT_EQ(nrxsSubCRev_16sc_Sfs(e2 + 2, nrx16sc{kMin, kMin}, d, 1, 16), nrxStatusOk);
  EXPECT_EQ(d[0].re, -1);  // -65535
  EXPECT_EQ(d[0].im, 0);   // -32768

  for (int sf : {17, 20, 1000}) {
    std::memset(d, 0x7F, sizeof d);
    ASSERT_EQ(nrxsSubCRev_16sc_Sfs(e2, nrx16sc{1, 2}, d, 3, sf), nrxStatusOk);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(d[i].re == 0 && d[i].im == 0) << "sf " << sf;
    EXPECT_EQ(d[3].re, 0x7F7F);
  }

  const nrx16sc e3[1] = {{1, -1}};
  ASSERT_EQ(nrxsSubC_16sc_Sfs(e3, nrx16sc{0, 0}, d, 1, -15), nrxStatusOk);
  EXPECT_EQ(d[0].re, kMax);
  EXPECT_EQ(d[0].im, kMin);
  ASSERT_EQ(nrxsSubC_16sc_Sfs(e3, nrx16sc{1, -1}, d, 1, -15), nrxStatusOk);
  EXPECT_EQ(d[0].re, 0);
  EXPECT_EQ(d[0].im, 0);
  for (int sf : {-16, -17, INT_MIN}) {
    const nrx16sc e4[2] = {{5, -5}, {4, 9}};
    ASSERT_EQ(nrxsSubCRev_16sc_Sfs(e4, nrx16sc{4, 9}, d, 2, sf), nrxStatusOk);
    EXPECT_EQ(d[0].re, kMin);
    EXPECT_EQ(d[0].im, kMax);
    EXPECT_EQ(d[1].re, 0);
    EXPECT_EQ(d[1].im, 0);
  }

  // A saturating part leaves the other exact.
  const nrx16sc e5[1] = {{kMax, 5}};
  ASSERT_EQ(nrxsSubC_16sc_Sfs(e5, nrx16sc{kMin, 3}, d, 1, 0), nrxStatusOk);
  EXPECT_EQ(d[0].re, kMax);
  EXPECT_EQ(d[0].im, 2);

  // A zero constant computes: the source at sf 0, quarters with ties to
  // even at sf 2.
  const nrx16sc e6[2] = {{6, 10}, {-6, kMin}};
  ASSERT_EQ(nrxsSubC_16sc_Sfs(e6, nrx16sc{0, 0}, d, 2, 0), nrxStatusOk);
  EXPECT_EQ(std::memcmp(d, e6, sizeof e6), 0);
  ASSERT_EQ(nrxsSubC_16sc_Sfs(e6, nrx16sc{0, 0}, d, 2, 2), nrxStatusOk);
  EXPECT_EQ(d[0].re, 2);
  EXPECT_EQ(d[0].im, 2);
  EXPECT_EQ(d[1].re, -2);
  EXPECT_EQ(d[1].im, -8192);

  // The left shift of the saturated part equals that of the exact sum.
  for (int len : {1, 12, 40}) {
    std::vector<nrx16sc> v(len, nrx16sc{30000, -30000});
    narrowKernel("ownsAddC_16sc_I_NegSfs").call(nullptr, nullptr, v.data(), len, nrx32sc{10000, -10000}, 1);
    for (const nrx16sc& x : v) EXPECT_TRUE(x.re == kMax && x.im == kMin) << "len " << len;
  }
}

}  // namespace
}  // namespace nrxtest
