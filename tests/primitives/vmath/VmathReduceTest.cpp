// The reduction modulo pi/2: the listed values, the symmetry in x, the
// replica, and an MPFR reduction of every exponent of its range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "primitives/vmath/VmathKernels.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/VmathReference.h"
#include "tests/support/primitives/VmathReplica.h"

namespace {

using nrx::vmath::Kernel;
using nrxtest::doubleBits;
using nrxtest::doubleFromBits;

struct Reduced {
  int q;
  double head;
  double tail;
};

Reduced reduce(double x) {
  double rem[2] = {0.0, 0.0};
  const int q = own_nrxs_reduce_pio2d(x, rem);
  return {q, rem[0], rem[1]};
}

struct Listed {
  double x;
  int q;
  uint64_t head;
  uint64_t tail;
};

const Listed kListed[] = {
    {131072.0, 3, 0x3FA58E8EC12C0AA8, 0x3C495C955AFD3E7B},
    {-131072.0, 1, 0xBFA58E8EC12C0AA8, 0xBC495C955AFD3E7B},
    {1000000.0, 0, 0xBFD6E254D0F6B398, 0xBC7D69E1A79085E8},
    {8388608.0, 2, 0xBFDC9B6498C1137F, 0xBC42643605C762F1},
    {1073741760.0, 3, 0xBFD0CFEAFE837E50, 0x3C75A29518088934},
    {1073741824.0, 0, 0xBFE54A767D1830EE, 0xBC8C66F200000000},
    {3.4028234663852886e38, 0, 0xBFE191CFE681DAF7, 0x3C827FB040000000},
    {1.7976931348623157e308, 2, 0xBF7453020FF06B39, 0xBC1AFAD140000000},
};

TEST(VmathReduce, ListedValues) {
  for (const Listed& l : kListed) {
    SCOPED_TRACE(::testing::Message() << "x " << l.x);
    const Reduced r = reduce(l.x);
    EXPECT_EQ(r.q, l.q);
    EXPECT_EQ(doubleBits(r.head), l.head);
    EXPECT_EQ(doubleBits(r.tail), l.tail);
  }
}

// Doubles of the contract, |x| >= 2^17: every exponent up to the largest
// finite one with random significands, and the path thresholds.
std::vector<double> contractSample(int perExponent) {
  std::mt19937_64 rng(31);
  std::vector<double> v;
  for (uint64_t e = 1040; e <= 2046; ++e) {
    for (int k = 0; k < perExponent; ++k) {
      const uint64_t mantissa = k == 0 ? 0 : (k == 1 ? 0xFFFFFFFFFFFFFull : rng() & 0xFFFFFFFFFFFFFull);
      v.push_back(doubleFromBits((e << 52) | mantissa));
    }
  }
  for (uint64_t e : {1046ull, 1053ull}) {
    const uint64_t t = e << 52;
    v.insert(v.end(), {doubleFromBits(t - 1), doubleFromBits(t), doubleFromBits(t + 1)});
  }
  return v;
}

TEST(VmathReduce, NegatingXNegatesTheRemainderAndMirrorsTheQuadrant) {
  for (double x : contractSample(6)) {
    const Reduced p = reduce(x);
    const Reduced n = reduce(-x);
    ASSERT_EQ(doubleBits(n.head), doubleBits(-p.head)) << "x " << x;
    ASSERT_EQ(doubleBits(n.tail), doubleBits(-p.tail)) << "x " << x;
    ASSERT_EQ(n.q, (4 - p.q) % 4) << "x " << x;
  }
}

TEST(VmathReduce, EqualsTheReplica) {
  for (double x : contractSample(12)) {
    for (double v : {x, -x}) {
      const Reduced r = reduce(v);
      const nrxtest::ReplicaReduction m = nrxtest::replicaReduce(v);
      ASSERT_EQ(r.q, m.q) << "x " << v;
      ASSERT_EQ(doubleBits(r.head), doubleBits(m.head)) << "x " << v;
      ASSERT_EQ(doubleBits(r.tail), doubleBits(m.tail)) << "x " << v;
    }
  }
}

// The Cody-Waite paths agree to 2^-80 with room to spare. The Payne-Hanek
// path ends in (Gl + Gh)*z2, a product near 2^-25 rounded to a double, with
// z2 itself pi/4 - z1 rounded: each costs up to 2^-78, so there the bound
// is 2^-76.
TEST(VmathReduce, AgreesWithMpfr) {
  for (double x : contractSample(4)) {
    SCOPED_TRACE(::testing::Message() << "x " << x);
    const Reduced r = reduce(x);
    const nrxtest::ExactReduction exact = nrxtest::reduceModPiOver2(x);
    EXPECT_EQ(r.q, exact.quadrant);
    const bool payneHanek = std::fabs(x) >= 1073741824.0;
    EXPECT_LE(nrxtest::reductionErrorUnits(r.head, r.tail, exact), payneHanek ? 16.0 : 1.0);
    // The tail is below half an ulp of the head.
    EXPECT_EQ(doubleBits(r.head + r.tail), doubleBits(r.head));
  }
}

// The reduction runs under the caller's SSE rounding mode: outside round to
// nearest its head and tail move, exactly as the replica's do under the
// same mode.
TEST(VmathReduce, FollowsTheCallersRoundingMode) {
  const uint32_t saved = nrxtest::readMxcsr();
  const double xs[] = {131072.0, 1000000.0, 8388608.0, 1073741824.0, 3.4028234663852886e38};
  for (uint32_t mode : {0x2000u, 0x4000u, 0x6000u}) {
    int moved = 0;
    for (double x : xs) {
      const Reduced nearest = reduce(x);
      nrxtest::writeMxcsr(0x1F80u | mode);
      const Reduced r = reduce(x);
      const nrxtest::ReplicaReduction m = nrxtest::replicaReduce(x);
      nrxtest::writeMxcsr(saved);
      EXPECT_EQ(r.q, m.q);
      EXPECT_EQ(doubleBits(r.head), doubleBits(m.head)) << "x " << x << " mode " << mode;
      EXPECT_EQ(doubleBits(r.tail), doubleBits(m.tail)) << "x " << x << " mode " << mode;
      if (doubleBits(r.head) != doubleBits(nearest.head) || doubleBits(r.tail) != doubleBits(nearest.tail)) ++moved;
    }
    EXPECT_GT(moved, 0) << "mode " << mode;
  }

  // Pinned: 1000000.0 (Cody-Waite) and 2^30 (Payne-Hanek) under the three
  // directed modes.
  struct Pinned {
    double x;
    uint32_t mode;
    uint64_t head;
    uint64_t tail;
  };
  const Pinned pinned[] = {
      {1000000.0, 0x2000, 0xBFD6E254D0F6B399, 0x3C814B0F2C37BD0C},
      {1000000.0, 0x4000, 0xBFD6E254D0F6B398, 0xBC7D69E1A79085E4},
      {1000000.0, 0x6000, 0xBFD6E254D0F6B398, 0xBC7D69E1A79085E4},
      {1073741824.0, 0x2000, 0xBFE54A767D1830EF, 0x3C91CC86F0000000},
      {1073741824.0, 0x4000, 0xBFE54A767D1830EE, 0xBC8C66F140000000},
      {1073741824.0, 0x6000, 0xBFE54A767D1830EE, 0xBC8C66F140000000},
  };
  for (const Pinned& p : pinned) {
    nrxtest::writeMxcsr(0x1F80u | p.mode);
    const Reduced r = reduce(p.x);
    nrxtest::writeMxcsr(saved);
    EXPECT_EQ(r.q, 0);
    EXPECT_EQ(doubleBits(r.head), p.head) << "x " << p.x << " mode " << p.mode;
    EXPECT_EQ(doubleBits(r.tail), p.tail) << "x " << p.x << " mode " << p.mode;
  }
}

// The generic kernels pass the caller's mode on to the reduction only; its
// few ulps of 2^-53 do not reach the float results of these inputs.
TEST(VmathReduce, KernelResultsOfLargeArgumentsUnderDirectedModes) {
  const uint32_t saved = nrxtest::readMxcsr();
  const float x[] = {131072.0f, 1000000.0f, 8388608.0f, 1073741824.0f, 3.4028235e38f, -7.5e12f};
  constexpr int n = 6;
  for (Kernel k : {own_nrxs_sSin_GenHA, own_nrxs_sCos_GenHA}) {
    float nearest[n];
    ASSERT_EQ(k(x, nearest, n), nrxStatusOk);
    for (uint32_t mode : {0x2000u, 0x4000u, 0x6000u}) {
      float y[n];
      nrxtest::writeMxcsr(0x1F80u | mode);
      const nrxStatus st = k(x, y, n);
      nrxtest::writeMxcsr(saved);
      EXPECT_EQ(st, nrxStatusOk);
      for (int i = 0; i < n; ++i) EXPECT_EQ(nrxtest::floatBits(y[i]), nrxtest::floatBits(nearest[i])) << i;
    }
  }
}

}  // namespace
