/*
 * Holds the 8-bit add and subtract kernels and the two nrxsSubCRev functions to a scalar rule.
 * One-byte operands make exhaustive checks cheap, so the parameterised test runs the 65536 operand
 * pairs through kernelMatchesOracle, while the nrxsSubCRev tests compute expected values with
 * scaledA and compare after widening to 32 bits. Length and alignment sweeps then cover paths that
 * one long call would miss, and small tables pin single values.
 */
#include <gtest/gtest.h>
#include <nrx.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/primitives/addsub/NarrowFunctions.h"

namespace nrxtest {
namespace {

// GoogleTest needs unique suffixes made of letters, digits and underscores, so a kernel's name
// must keep to that form.
std::string nameOf(const ::testing::TestParamInfo<NarrowKernel>& info) { return info.param.name; }

class UInt8Kernel : public ::testing::TestWithParam<NarrowKernel> {};

// All 65536 operand pairs (or element and constant pairs) at every scale
// argument of the kernel's column, in one long call (or one per constant).
TEST_P(UInt8Kernel, MatchesOracleAForEveryPairOfOperands) {
  const NarrowKernel& k = GetParam();
  for (int arg : k.args()) {
    SCOPED_TRACE(::testing::Message() << "arg " << arg);
    if (k.twoSources()) {
      std::vector<int32_t> first(65536);
      std::vector<int32_t> second(65536);
      // i runs over the pairs once, low byte in first and high byte in second: i = 0x1234 gives 52
      // and 18.
      for (int i = 0; i < 65536; ++i) {
        first[i] = i & 255;
        second[i] = i >> 8;
      }
      ASSERT_TRUE(kernelMatchesOracle(k, first, second, nrx32sc{0, 0}, arg));
      continue;
    }
    std::vector<int32_t> all(256);
    for (int x = 0; x < 256; ++x) all[x] = x;
    // A kernel without a constant runs once, with c = 0.
    for (int c = 0; c < (k.takesConstant ? 256 : 1); ++c) {
      ASSERT_TRUE(kernelMatchesOracle(k, all, {}, nrx32sc{c, 0}, arg));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Every8uKernel, UInt8Kernel, ::testing::ValuesIn(kernelsOfType(Narrow::k8u)), nameOf);

TEST(UInt8Kernels, TheEdgeLinesHold) {
  // Subtraction takes second minus first, so {5, 200} and {4, 10} give -1 and -190, both clamped
  // to 0. Ties go to even: ownsAdd_8u_PosSfs at 2 turns 6, 10 and 14 into 1.5, 2.5 and 3.5, hence
  // 2, 2 and 4. The bound rows want 255 for a positive result, as 8 - 7 is in the last one.
  const EdgeLine edges[] = {
      {"ownsAddC_8u", 0, 200, {54, 55, 56}, {}, {254, 255, 255}},
      {"ownsSubC_8u", 0, 200, {199, 200, 0, 201}, {}, {0, 0, 0, 1}},
      {"ownsSub_8u", 0, 0, {5, 200}, {4, 10}, {0, 0}},
      {"ownsAdd_8u_1Sfs", 0, 0, {255, 255, 1, 0}, {255, 254, 2, 1}, {255, 254, 2, 0}},
      {"ownsSub_8u_1Sfs", 0, 0, {0, 1}, {255, 0}, {128, 0}},
      {"ownsAdd_8u_PosSfs", 2, 0, {3, 5, 7, 255}, {3, 5, 7, 255}, {2, 2, 4, 128}},
      {"ownsAddC_8u_PosSfs", 9, 255, {0, 1, 2, 255}, {}, {0, 0, 1, 1}},
      {"ownsSubC_8u_PosSfs", 8, 0, {255, 128, 129}, {}, {1, 0, 1}},
      {"ownsAdd_8u_NegSfs", 7, 0, {1, 2}, {0, 0}, {128, 255}},
      {"ownsAddC_8u_NegSfs", 1, 55, {200}, {}, {255}},
      {"ownsSub_8u_NegSfs", 7, 0, {9, 200}, {8, 1}, {0, 0}},
      {"ownsAddC_8u_Bound", 0, 0, {0, 1, 255}, {}, {0, 255, 255}},
      {"ownsAdd_8u_Bound", 0, 0, {0, 0, 1}, {0, 1, 0}, {0, 255, 255}},
      {"ownsSubC_8u_Bound", 0, 9, {9, 10}, {}, {0, 255}},
      {"ownsSub_8u_Bound", 0, 0, {7, 7}, {7, 8}, {0, 255}},
  };
  for (const EdgeLine& e : edges) EXPECT_TRUE(edgeLineHolds(e, 40));
}

// The two AddC bound kernels, which the byte products rely on: 255 for
// every nonzero byte and 0 for every zero one, at every length and offset,
// and nothing at all for len 0.
TEST(UInt8Kernels, TheAddCBoundKernelsMarkEveryNonzeroByte) {
  uint32_t seed = 5;
  for (const char* name : {"ownsAddC_8u_Bound", "ownsAddC_8u_I_Bound"}) {
    const NarrowKernel& k = narrowKernel(name);
    SCOPED_TRACE(name);
    for (size_t len = 0; len <= 260; ++len) {
      // 7 is coprime to 16, so (off * 7) % 16 visits the 16 offsets once each while off runs in
      // order: off 3 goes with 5.
      for (size_t off = 0; off < 16; ++off) {
        ASSERT_TRUE(walkMatches(k, len, Placement{(off * 7) % 16, 0, off, Layout::kSeparate, 0}, 0, seed++));
      }
    }
  }
}

// nrxsSubCRev_8u_Sfs and _ISfs over all (x, val) pairs at every class of
// scale factor, in place and out of place.
TEST(UInt8SubCRev, EveryPairAtEveryScaleFactorClassMatchesOracleA) {
  // The largest difference is 255: 255 / 256 still rounds to 1 at sf 8, while 255 / 512 is below
  // one half and gives 0 from sf 9 on. At the other end a difference of 1 becomes 128 at sf -7 and
  // saturates from sf -8 down.
  const int sfs[] = {INT_MIN, -100, -9, -8, -7, -1, 0, 1, 8, 9, 100, INT_MAX};
  // 97 is odd, so the first 256 elements take each byte value once; the 37 more make the length
  // 293, which is no multiple of 4 or 16 and leaves a tail.
  std::vector<uint8_t> x(256 + 37);
  for (size_t i = 0; i < x.size(); ++i) x[i] = static_cast<uint8_t>(i * 97);
  for (int sf : sfs) {
    for (int val = 0; val < 256; ++val) {
      std::vector<int32_t> want(x.size());
      for (size_t i = 0; i < x.size(); ++i) want[i] = scaledA(kScaled8uSub, int64_t{val} - x[i], sf);
      std::vector<uint8_t> d(x.size(), 0x5A);
      ASSERT_EQ(nrxsSubCRev_8u_Sfs(x.data(), static_cast<uint8_t>(val), d.data(), static_cast<int>(x.size()), sf),
                nrxStatusOk);
      ASSERT_EQ(std::vector<int32_t>(d.begin(), d.end()), want) << "sf " << sf << " val " << val;
      std::vector<uint8_t> v = x;
      // Starting at element 1 shifts the buffer off its allocation's alignment and leaves v[0] as
      // a guard against a write in front.
      ASSERT_EQ(nrxsSubCRev_8u_ISfs(static_cast<uint8_t>(val), v.data() + 1, static_cast<int>(v.size()) - 1, sf),
                nrxStatusOk);
      EXPECT_EQ(v[0], x[0]);
      ASSERT_EQ(std::vector<int32_t>(v.begin() + 1, v.end()), std::vector<int32_t>(want.begin() + 1, want.end()))
          << "in place, sf " << sf << " val " << val;
    }
  }
}

// Every length and offset of both pointers, with pDst equal to pSrc as
// well, through the peel, the blocks and the groups of four.
TEST(UInt8SubCRev, EveryLengthAndOffsetGivesTheRule) {
  for (int sf : {0, 1, 5, -3, -8}) {
    for (int len = 1; len <= 70; ++len) {
      for (int off = 0; off < 16; ++off) {
        std::vector<uint8_t> buf(len + 64);
        for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<uint8_t>(i * 31 + len);
        // 5 is odd, so (off * 5) % 16 reaches each offset from 0 to 15, which the 64 spare bytes
        // of buf cover.
        const uint8_t* s = buf.data() + (off * 5) % 16;
        std::vector<uint8_t> out(len + 40, 0x77);
        uint8_t* d = out.data() + off;
        const uint8_t val = static_cast<uint8_t>(len * 13);
        std::vector<int32_t> want(len);
        for (int i = 0; i < len; ++i) want[i] = scaledA(kScaled8uSub, int64_t{val} - s[i], sf);
        ASSERT_EQ(nrxsSubCRev_8u_Sfs(s, val, d, len, sf), nrxStatusOk);
        ASSERT_EQ(std::vector<int32_t>(d, d + len), want) << "sf " << sf << " len " << len << " off " << off;
        for (size_t i = 0; i < out.size(); ++i) {
          const bool inside = out.data() + i >= d && out.data() + i < d + len;
          if (!inside) {
            ASSERT_EQ(out[i], 0x77) << "written outside";
          }
        }
        std::vector<uint8_t> same(s, s + len);
        ASSERT_EQ(nrxsSubCRev_8u_Sfs(same.data(), val, same.data(), len, sf), nrxStatusOk);
        ASSERT_EQ(std::vector<int32_t>(same.begin(), same.end()), want) << "pDst equal to pSrc";
      }
    }
  }
}

TEST(UInt8SubCRev, TheEdgeLinesHold) {
  struct Row {
    uint8_t val;
    uint8_t src;
    int sf;
    uint8_t want;
  };
  const Row rows[] = {
      {0, 7, -100, 0}, {0, 7, 0, 0},      {0, 0, 100, 0},    {255, 0, 0, 255}, {255, 0, 1, 128}, {255, 0, 8, 1},
      {255, 0, 9, 0},  {255, 0, -1, 255}, {255, 0, -8, 255}, {1, 0, -7, 128},  {1, 0, -8, 255},
  };
  for (const Row& r : rows) {
    for (int len : {1, 40}) {
      std::vector<uint8_t> s(len, r.src);
      std::vector<uint8_t> d(len, 0x5A);
      ASSERT_EQ(nrxsSubCRev_8u_Sfs(s.data(), r.val, d.data(), len, r.sf), nrxStatusOk);
      EXPECT_EQ(d, std::vector<uint8_t>(len, r.want)) << int{r.val} << " - " << int{r.src} << " at sf " << r.sf;
    }
  }
  // val equal to the element: 0 at every scale factor.
  for (int sf : {INT_MIN, -8, -7, -1, 0, 1, 8, 9, INT_MAX}) {
    // A zero difference has nothing to scale, so even INT_MIN, whose negation does not fit an int,
    // must give 0.
    std::vector<uint8_t> v(33, 200);
    ASSERT_EQ(nrxsSubCRev_8u_ISfs(200, v.data(), 33, sf), nrxStatusOk);
    EXPECT_EQ(v, std::vector<uint8_t>(33, 0)) << "sf " << sf;
  }
}

}  // namespace
}  // namespace nrxtest
