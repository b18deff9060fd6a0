/*
 * Checks the 16-bit add and subtract kernels against an exact oracle. The parameterized test runs
 * once per kernel and sweeps the full value range against a set of edge values, then adds random
 * data. The plain test holds hand-written inputs and results for saturation, rounding, shifts and
 * the sign bound, so it does not depend on the sweep's inputs.
 */
#include <gtest/gtest.h>
#include <nrx.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/primitives/addsub/NarrowFunctions.h"

namespace nrxtest {
namespace {

// The limits are 32 bits wide so that loops up to kMax can end; an int16_t counter could never
// exceed 32767.
constexpr int32_t kMin = -32768;
constexpr int32_t kMax = 32767;

// GoogleTest needs these suffixes to be unique and free of punctuation, so kernel names must be
// too.
std::string nameOf(const ::testing::TestParamInfo<NarrowKernel>& info) { return info.param.name; }

class Int16Kernel : public ::testing::TestWithParam<NarrowKernel> {};

// Every x of the type against the edge set in each operand position (and
// as the constant, with the edge set as elements), plus 10^5 random pairs,
// at every scale argument of the kernel's column.
TEST_P(Int16Kernel, MatchesOracleAForEveryValueAgainstTheEdgesAndRandomPairs) {
  const NarrowKernel& k = GetParam();
  const std::vector<int32_t>& edges = edges16s();
  // The fixed seed repeats the same values on every run, so a failure can be reproduced.
  std::mt19937 rng(61);
  for (int arg : k.args()) {
    SCOPED_TRACE(::testing::Message() << "arg " << arg);
    if (k.twoSources()) {
      std::vector<int32_t> first;
      std::vector<int32_t> second;
      // Both orders are pushed because subtraction is not symmetric. Each edge value adds 2 *
      // 65536 = 131072 pairs.
      for (int32_t e : edges) {
        for (int32_t x = kMin; x <= kMax; ++x) {
          first.push_back(x);
          second.push_back(e);
          first.push_back(e);
          second.push_back(x);
        }
      }
      for (int i = 0; i < 100000; ++i) {
        first.push_back(static_cast<int16_t>(rng()));
        second.push_back(static_cast<int16_t>(rng()));
      }
      ASSERT_TRUE(kernelMatchesOracle(k, first, second, nrx32sc{0, 0}, arg));
      continue;
    }
    std::vector<int32_t> all;
    for (int32_t x = kMin; x <= kMax; ++x) all.push_back(x);
    for (int32_t e : edges) ASSERT_TRUE(kernelMatchesOracle(k, all, {}, nrx32sc{e, 0}, arg));
    // Every value as the constant: one short call each, with its own
    // expected elements.
    std::vector<int16_t> src(edges.begin(), edges.end());
    std::vector<int16_t> dst(src.size());
    const int32_t sf = k.scaleFactor(arg);
    for (int32_t c = kMin; c <= kMax; ++c) {
      // In-place kernels read their input from dst, so it is refilled for each constant; otherwise
      // the previous result would become the next input.
      dst = src;
      k.call(src.data(), nullptr, dst.data(), static_cast<int>(src.size()), nrx32sc{c, 0}, arg);
      for (size_t j = 0; j < src.size(); ++j) {
        // The 0 stands in for the second source, which the constant operations ignore.
        const int32_t want = scaledA(k.kind(), int32Exact(k, src[j], 0, c), sf);
        if (dst[j] != want) FAIL() << "constant " << c << " element " << src[j] << ": " << dst[j] << ", want " << want;
      }
    }
    // Each block shares one random constant, so 100 blocks of 1000 make 10^5 elements but only 100
    // constants.
    for (int block = 0; block < 100; ++block) {
      std::vector<int32_t> first(1000);
      for (int32_t& x : first) x = static_cast<int16_t>(rng());
      ASSERT_TRUE(kernelMatchesOracle(k, first, {}, nrx32sc{static_cast<int16_t>(rng()), 0}, arg));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Every16sKernel, Int16Kernel, ::testing::ValuesIn(kernelsOfType(Narrow::k16s)), nameOf);

// ---- The edge lines ----------------------------------------------------------

TEST(Int16Kernels, TheEdgeLinesHold) {
  // A line gives the kernel, scale argument, constant, first source, second source and expected
  // output. Ties go to the even neighbour: halving 1, 3 and 5 gives 0, 2 and 2. With PosSfs and
  // argument 2, 3 + 3 = 6 becomes 6 / 4 = 1.5 and rounds to 2. The Bound lines keep only the sign:
  // zero stays 0, a positive result becomes kMax and a negative one kMin.
  const EdgeLine edges[] = {
      // Saturating.
      {"ownsAdd_16s", 0, 0, {kMax, kMin}, {1, -1}, {kMax, kMin}},
      {"ownsSub_16s", 0, 0, {kMin}, {0}, {kMax}},
      {"ownsSubC_16s", 0, kMin, {0, -1, kMin}, {}, {kMax, kMax, 0}},
      {"ownsSubCRev_16s_I", 0, kMin, {1}, {}, {kMin}},
      // Halving.
      {"ownsAdd_16s_1Sfs", 0, 0, {1, 3, -1, -3, 5, -5}, {0, 0, 0, 0, 0, 0}, {0, 2, 0, -2, 2, -2}},
      {"ownsSub_16s_1Sfs", 0, 0, {kMin, kMax}, {kMax, kMin}, {kMax, kMin}},
      {"ownsAdd_16s_1Sfs", 0, 0, {kMin, kMax}, {kMin, kMax}, {kMin, kMax}},
      {"ownsSubC_16s_1Sfs", 0, kMin, {kMax, kMax - 1}, {}, {kMax, kMax}},
      // Rounding: r = 2 * first, as Add of equal halves where r is even.
      {"ownsAdd_16s_PosSfs", 2, 0, {3, 5, 7, -3, -5, 3, -3}, {3, 5, 7, -3, -5, 0, 0}, {2, 2, 4, -2, -2, 1, -1}},
      {"ownsAdd_16s_PosSfs",
       16,
       0,
       {16384, 16384, -16384, -16384, kMin, kMax},
       {16384, 16385, -16384, -16385, kMin, kMax},
       {0, 1, 0, -1, -1, 1}},
      {"ownsSub_16s_PosSfs", 16, 0, {kMin}, {kMax}, {1}},
      // Left shifts.
      {"ownsAdd_16s_NegSfs", 1, 0, {16383, 16384, -16384, -16384}, {0, 0, 0, -1}, {32766, kMax, kMin, kMin}},
      {"ownsAdd_16s_NegSfs", 15, 0, {1, -1, 0, kMin}, {0, 0, 0, kMin}, {kMax, kMin, 0, kMin}},
      {"ownsAddC_16s_NegSfs", 15, kMin, {kMin}, {}, {kMin}},
      {"ownsSub_16s_NegSfs", 15, 0, {kMin}, {kMax}, {kMax}},
      {"ownsSubCRev_16s_I_NegSfs", 15, kMin, {kMax}, {}, {kMin}},
      // Sign bound.
      {"ownsAdd_16s_Bound", 0, 0, {5, 1, -1}, {-5, 0, 0}, {0, kMax, kMin}},
      {"ownsSubC_16s_Bound", 0, 7, {7}, {}, {0}},
      {"ownsSubC_16s_Bound", 0, kMin, {kMax}, {}, {kMax}},
      {"ownsSubCRev_16s_I_Bound", 0, -9, {-9, -10, -8}, {}, {0, kMax, kMin}},
  };
  // EXPECT lets the remaining lines run after one fails.
  for (const EdgeLine& e : edges) EXPECT_TRUE(edgeLineHolds(e, 15));
}

}  // namespace
}  // namespace nrxtest
