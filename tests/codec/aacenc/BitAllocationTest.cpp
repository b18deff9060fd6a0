// The stereo decision and bit allocation, case by case.
#include <gtest/gtest.h>

#include <vector>

#include "codec/aacenc/bit_allocation.h"

namespace {

// lo and hi are in-out state carried from one call to the next. A P between them leaves both
// alone; a P outside moves the crossed bound straight to P and the other one a smaller step in the
// same direction.
TEST(BitAllocation, PePositionAndAdaptation) {
  float lo = 100.0f, hi = 200.0f;
  int q = 0;
  // P 150: x 0.5 with R = 0 (factor 0.8), bounds unchanged.
  EXPECT_EQ(aacencElementTarget(1000, 0, 6144, 150.0f, &lo, &hi, 0, 0, 0, 0, 0, &q), 700);
  EXPECT_EQ(lo, 100.0f);
  EXPECT_EQ(hi, 200.0f);
  // P 300 lies above hi, so hi jumps from 200 to 300 and lo creeps from 100 to 110. With a full
  // reservoir the factor reaches 1.4, its value at the upper bound.
  int t = aacencElementTarget(100000, 100000, 100000, 300.0f, &lo, &hi, 0, 0, 0, 0, 0, &q);
  EXPECT_EQ(t, static_cast<int>(100000.0f * 1.4f));
  EXPECT_EQ(lo, 110.0f);
  EXPECT_EQ(hi, 300.0f);
  // A low P pulls both down.
  lo = 100.0f, hi = 200.0f;
  aacencElementTarget(1000, 0, 6144, 50.0f, &lo, &hi, 0, 0, 0, 0, 0, &q);
  EXPECT_EQ(hi, 195.0f);
  EXPECT_EQ(lo, 50.0f);
}

TEST(BitAllocation, TargetFactors) {
  struct Case {
    int reservoir;
    int anyShort;
    float pe;
    float factor;
  };
  // B large enough that the available bits do not limit.
  const int b = 100000;
  const int m = 100000;
  // The corners of the factor: reservoir empty or full, P on the lower or upper bound, long or
  // short blocks. The full cases check the factor itself, such as 1.05 * 100000 = 105000. The
  // empty ones check the 0.7 B limit, which is at or below their factors.
  for (const Case& c : {Case{0, 0, 100.0f, 0.7f}, Case{0, 0, 200.0f, 0.9f}, Case{m, 0, 100.0f, 1.05f},
                        Case{m, 0, 200.0f, 1.4f}, Case{0, 1, 100.0f, 0.8f}, Case{0, 1, 200.0f, 0.95f},
                        Case{m, 1, 100.0f, 1.0f}, Case{m, 1, 200.0f, 1.5f}}) {
    float lo = 100.0f, hi = 200.0f;
    int q = 0;
    const int t = aacencElementTarget(b, c.reservoir, m, c.pe, &lo, &hi, 0, c.anyShort, 0, 0, 0, &q);
    // With R = 0 the available bits, 0.7 B, cap every factor.
    const double want = c.reservoir == 0 ? 0.7 * b : b * c.factor;
    EXPECT_NEAR(t, want, 2.0) << c.reservoir << " " << c.anyShort << " " << c.pe;
    EXPECT_EQ(q, b + c.reservoir);
  }
  float lo = 100.0f, hi = 200.0f;
  int q = 0;
  EXPECT_LE(aacencElementTarget(1000, 0, 6144, 200.0f, &lo, &hi, 0, 0, 0, 0, 0, &q), 700);
  // The LFE sits at x = 0.5 and adapts nothing.
  EXPECT_NEAR(aacencElementTarget(10000, 10000, 6144, 500.0f, &lo, &hi, 1, 0, 0, 0, 0, &q), 12250, 1);
  EXPECT_EQ(hi, 200.0f);
}

TEST(BitAllocation, SideBitsAndSbrDeduction) {
  // The values fit three more bits on top, shared over the channels and rounded up: 40 + 3 = 43,
  // 43 / 2 gives 22, and 44 / 2 is 22 as well.
  EXPECT_EQ(aacencSideShare(40, 1), 43);
  EXPECT_EQ(aacencSideShare(41, 2), 22);
  EXPECT_EQ(aacencSideShare(40, 2), 22);
  for (int payload : {100, 120}) {
    float lo = 100.0f, hi = 200.0f;
    int q0 = 0, q1 = 0;
    const int t0 = aacencElementTarget(3000, 500, 12288, 150.0f, &lo, &hi, 0, 0, 50, 0, 0, &q0);
    lo = 100.0f, hi = 200.0f;
    const int t1 = aacencElementTarget(3000, 500, 12288, 150.0f, &lo, &hi, 0, 0, 50, 1, payload, &q1);
    // The payload travels in a fill element with a 3-bit id and a 4-bit byte count, so 100 bits
    // cost 107. 120 bits are 15 bytes, the count at which an 8-bit escape count is added: 120 + 7
    // + 8 = 135.
    const int lose = payload == 100 ? 107 : 135;
    // The cost comes off the target in full, not scaled by the factor, and off the ceiling by the
    // same amount.
    EXPECT_EQ(t0 - t1, lose);
    EXPECT_EQ(q0 - q1, lose);
    EXPECT_EQ(q0, 3000 + 500 - 50);
  }
}

TEST(BitAllocation, SharesAndBudgets) {
  // Without any P the split is equal: 1001 / 2 truncates to 500.
  EXPECT_EQ(aacencChannelShare(1001, 0.0f, 0.0f, 2, 30), 500);
  // With P the share is 1000 * 100 / 300 = 333. The next two lines hit the limits: 6144 bits per
  // channel less 100 side bits is 6044, and a negative target gives 0.
  EXPECT_EQ(aacencChannelShare(1000, 300.0f, 100.0f, 2, 30), 333);
  EXPECT_EQ(aacencChannelShare(20000, 300.0f, 300.0f, 1, 100), 6044);
  EXPECT_EQ(aacencChannelShare(-50, 300.0f, 300.0f, 1, 100), 0);
  // A first argument of 0 hands back the share of 333. With 1 the remaining bits are divided
  // again: 900 * 100 / 300 = 300, or the whole 900 when the sixth argument is 1. Without P, the
  // 9000 left are cut to 6144 - 30 = 6114.
  EXPECT_EQ(aacencChannelBudget(0, 333, 9999, 300.0f, 100.0f, 0, 30), 333);
  EXPECT_EQ(aacencChannelBudget(1, 333, 900, 300.0f, 100.0f, 0, 30), 300);
  EXPECT_EQ(aacencChannelBudget(1, 333, 900, 300.0f, 100.0f, 1, 30), 900);
  EXPECT_EQ(aacencChannelBudget(1, 333, 9000, 0.0f, 0.0f, 0, 30), 6114);
  EXPECT_EQ(aacencChannelBudget(1, 333, -5, 300.0f, 100.0f, 1, 30), 0);
}

TEST(BitAllocation, MidSideDecision) {
  const int bands = 4;
  const std::vector<int32_t> offsets = {0, 4, 8, 12, 16};
  std::vector<float> l(16), r(16), m(16), s(16);
  for (int i = 0; i < 16; ++i) {
    l[i] = r[i] = static_cast<float>(i + 1);
    m[i] = (l[i] + r[i]) * 0.5f;
    s[i] = 0.0f;
  }
  std::vector<float> el(bands, 10.0f), er(bands, 10.0f), tl(bands, 1.0f), tr(bands, 2.0f);
  int32_t used[bands];
  // Where mid/side wins, l and r are overwritten with mid and side, the energies follow, and both
  // thresholds become the smaller one, here min(1, 2) = 1. The result is 2 when mid/side is used
  // throughout, 1 for a mix and 0 for none.
  EXPECT_EQ(aacencMsDecision(3, bands, offsets.data(), l.data(), r.data(), m.data(), s.data(), el.data(), er.data(),
                             tl.data(), tr.data(), used),
            2);
  for (int b = 0; b < bands; ++b) {
    EXPECT_EQ(used[b], 1);
    EXPECT_EQ(tl[b], 1.0f);
    EXPECT_EQ(tr[b], 1.0f);
    EXPECT_EQ(er[b], 0.0f);
  }
  for (int i = 0; i < 16; ++i) EXPECT_EQ(r[i], 0.0f);
  // Independent bands stay L/R: a mix gives 1.
  for (int i = 0; i < 16; ++i) {
    // The call above changed l, r, energies and thresholds in place, so the inputs are built anew.
    l[i] = static_cast<float>(i + 1);
    r[i] = i < 8 ? l[i] : (i % 2 ? 5.0f : -5.0f);
    m[i] = (l[i] + r[i]) * 0.5f;
    s[i] = (l[i] - r[i]) * 0.5f;
  }
  for (int b = 0; b < bands; ++b) {
    el[b] = er[b] = 0.0f;
    for (int i = offsets[b]; i < offsets[b + 1]; ++i) {
      el[b] += l[i] * l[i];
      er[b] += r[i] * r[i];
    }
    // Far apart thresholds keep the unlike bands left/right.
    tl[b] = 1.0f;
    tr[b] = b < 2 ? 1.0f : 100.0f;
  }
  EXPECT_EQ(aacencMsDecision(3, bands, offsets.data(), l.data(), r.data(), m.data(), s.data(), el.data(), er.data(),
                             tl.data(), tr.data(), used),
            1);
  // First arguments 1 and 2 fix the outcome, whereas 3 had just split the bands.
  EXPECT_EQ(aacencMsDecision(1, bands, offsets.data(), l.data(), r.data(), m.data(), s.data(), el.data(), er.data(),
                             tl.data(), tr.data(), used),
            0);
  EXPECT_EQ(aacencMsDecision(2, bands, offsets.data(), l.data(), r.data(), m.data(), s.data(), el.data(), er.data(),
                             tl.data(), tr.data(), used),
            2);
}

TEST(BitAllocation, ChannelPe) {
  const float e[3] = {1000.0f, 0.0f, 10.0f};
  const float t[3] = {10.0f, 1.0f, 100.0f};
  const int32_t w[3] = {4, 4, 8};
  float le[3], pe[3];
  // Band 0 gives 4 * log10(1000 / 10) = 8. The empty band and the one below its threshold add
  // nothing and are marked with -1; the empty one also gets -1e8 in place of a logarithm of zero.
  EXPECT_FLOAT_EQ(aacencChannelPe(3, e, t, w, 0, le, pe), 8.0f);
  EXPECT_EQ(pe[1], -1.0f);
  EXPECT_EQ(pe[2], -1.0f);
  EXPECT_EQ(le[1], -1e8f);
  EXPECT_FLOAT_EQ(aacencChannelPe(3, e, t, w, 1, le, pe), 8.0f * 1.3f);
}

TEST(BitAllocation, CommonWindow) {
  IcsRecord a{}, b{};
  a.windowSequence = b.windowSequence = 2;
  a.numWindowGroups = b.numWindowGroups = 2;
  a.windowGroupLength[0] = b.windowGroupLength[0] = 3;
  a.windowGroupLength[1] = b.windowGroupLength[1] = 5;
  // Different window shapes do not stand in the way of a common window; the different grouping
  // further down does.
  a.windowShape = 0;
  b.windowShape = 1;
  EXPECT_EQ(aacencCommonWindow(&a, &b), 1);
  b.windowGroupLength[0] = 4;
  b.windowGroupLength[1] = 4;
  EXPECT_EQ(aacencCommonWindow(&a, &b), 0);
}

TEST(BitAllocation, ReservoirIsBounded) {
  int32_t r = (1 << 30) - 100;
  // A booking adds the budget less the bits used, 2695 here, so the first round already reaches
  // the bound and the rest must stay on it without overflowing.
  for (int i = 0; i < 100; ++i) aacencBookReservoir(&r, 2725, 30);
  EXPECT_EQ(r, 1 << 30);
  r = -(1 << 30) + 100;
  for (int i = 0; i < 100; ++i) aacencBookReservoir(&r, -3, 400);
  EXPECT_EQ(r, -(1 << 30));
  r = 0;
  aacencBookReservoir(&r, 1000, 700);
  EXPECT_EQ(r, 300);
  float c = 1.0f;
  const float fin[2] = {100.0f, -5.0f};
  aacencUpdatePeTargetFactor(&c, 200.0f, fin, 2);
  // The old factor keeps a weight of 0.9 and the new ratio gets 0.1. The ratio is 200 / 100, since
  // the negative entry is left out of the sum.
  EXPECT_FLOAT_EQ(c, 0.9f + 0.1f * 2.0f);
  const float none[2] = {0.0f, -1.0f};
  aacencUpdatePeTargetFactor(&c, 200.0f, none, 2);
  // With no positive entry there is nothing to divide by, and the factor stays as it was.
  EXPECT_FLOAT_EQ(c, 1.1f);
}

}  // namespace
