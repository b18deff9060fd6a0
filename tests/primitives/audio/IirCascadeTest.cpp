// Real cascades: direct form I (kernels, steps, drivers) and the biquad
// cascade (block, short and one-sample paths, order-2 passes), one and two
// channels at a time, and the multi-channel entry points.
#include <gtest/gtest.h>

#include <nrx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "primitives/audio/IirBiquad.h"
#include "primitives/audio/IirDf1.h"
#include "primitives/audio/IirDirect.h"
#include "tests/support/audio/IirBuilders.h"
#include "tests/support/audio/IirModels.h"
#include "tests/support/audio/IirReference.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace nrxtest {
namespace iir {
namespace {

constexpr size_t kTaps = 8, kDly = 16, kMa = 32, kAr = 40, kWork = 64;

uintptr_t address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

std::vector<float> delays(nrxsIIRContext_32f* ctx) {
  std::vector<float> d(static_cast<size_t>(orderOf(ctx)));
  nrxsIIRGetDlyLine_32f(ctx, d.data());
  return d;
}

// Splits the raw taps, six a section, into the model's form. The table is computed from sec.taps,
// so the two assignments keep this order, and a rest shorter than six taps is dropped.
std::vector<Df1Section> df1Sections(const std::vector<float>& taps) {
  std::vector<Df1Section> s;
  for (size_t k = 0; k + 6 <= taps.size(); k += 6) {
    Df1Section sec;
    sec.taps = df1Taps(&taps[k]);
    sec.table = df1Table(sec.taps);
    s.push_back(sec);
  }
  return s;
}

std::vector<float> df1State(const std::vector<Df1Section>& s) {
  std::vector<float> out;
  for (const Df1Section& sec : s) out.insert(out.end(), sec.state.begin(), sec.state.end());
  return out;
}

// The normalised taps of a cascade, widened, for the double reference.
std::vector<double> sectionsOf(nrxsIIRContext_32f* ctx) {
  // Five values a section, because normalising has used up one of the six raw taps. They are
  // copied and widened here, so the result does not depend on the context's lifetime.
  const float* t = pointerAt(ctx, kTaps);
  return std::vector<double>(t, t + 5 * numBqOf(ctx));
}

// ---- Direct form I ------------------------------------------------------

TEST(IirDf1Kernel, BitExactAtEveryDestinationOffsetAndLength) {
  const std::vector<float> taps = randomBiquadTaps(1, 70);
  std::vector<Df1Section> proto = df1Sections(taps);
  // A nonzero start state makes the first outputs depend on the history, so a kernel that loaded
  // it in the wrong order would show at once.
  proto[0].state = {0.1f, -0.2f, 0.3f, 0.05f};
  RealBuilt b = buildReal(Kind::kDf1, taps.data(), 1);
  const float* table = pointerAt(b.ctx, kWork);
  for (int len : {1, 2, 3, 4, 5, 6, 7, 8, 11, 16, 33, 100}) {
    const std::vector<float> x = randomSignal(static_cast<size_t>(len), static_cast<uint32_t>(len));
    for (size_t dOff = 0; dOff < 16; ++dOff) {
      // Source offset 6 is no multiple of 4, so those floats miss their natural alignment; the
      // destination offsets run over all residues modulo 16, among them those from which no whole
      // number of floats reaches a 16-byte boundary.
      for (size_t sOff : {size_t{0}, size_t{4}, size_t{6}}) {
        SCOPED_TRACE(::testing::Message() << "len " << len << " dst offset " << dOff << " src offset " << sOff);
        GuardedBuffer<float> src(static_cast<size_t>(len), sOff);
        GuardedBuffer<float> dst(static_cast<size_t>(len), dOff);
        std::memcpy(src.ptr(), x.data(), x.size() * sizeof(float));
        float state[4];
        std::memcpy(state, proto[0].state.data(), sizeof state);
        onwsIIRBQDF1_32f(src.ptr(), dst.ptr(), len, table, state);
        Df1Section m = proto[0];
        std::vector<float> y(static_cast<size_t>(len));
        // The model is told the destination address because it decides how many single steps run
        // before the blocks. Steps and blocks add their terms in different orders and so can round
        // differently; the bits match only if the model changes over at the same sample as the
        // kernel.
        df1Kernel(m, x.data(), y.data(), len, address(dst.ptr()));
        ASSERT_TRUE(bitEqual(dst.ptr(), y.data(), y.size()));
        ASSERT_TRUE(bitEqual(state, m.state.data(), 4));
        EXPECT_TRUE(dst.guardsIntact());
      }
    }
  }
}

TEST(IirDf1Kernel, ShortCallsRunStepsAndLeaveTheLastSamples) {
  const std::vector<float> taps = randomBiquadTaps(1, 71);
  RealBuilt b = buildReal(Kind::kDf1, taps.data(), 1);
  const float* table = pointerAt(b.ctx, kWork);
  const Df1Section proto = df1Sections(taps)[0];
  for (int len : {1, 2, 3}) {
    alignas(16) float x[4] = {0.5f, -0.25f, 0.75f, 0};
    alignas(16) float y[4] = {};
    float state[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    onwsIIRBQDF1_32f(x, y, len, table, state);
    // The steps alone, with the plain recurrence.
    float p = 0.1f, q = 0.2f, u = 0.3f, v = 0.4f;
    const auto& t = proto.taps;
    // 0.0f - t gives +0 for a zero tap, where a plain minus sign would give -0, so zero products
    // could carry a different sign.
    const float A1 = 0.0f - t[3], A2 = 0.0f - t[4];
    for (int i = 0; i < len; ++i) {
      // The two older inputs come first, then the two older outputs, then the current input. Float
      // addition is not associative and the check is exact, so regrouping this sum, or letting it
      // be fused into multiply-adds, can change the last bit.
      const float out = (((p * t[2] + q * t[1]) + u * A2) + v * A1) + x[i] * t[0];
      EXPECT_EQ(y[i], out) << len << " " << i;
      p = q;
      q = x[i];
      u = v;
      v = out;
    }
    // State order is x[n-2], x[n-1], y[n-2], y[n-1]. After one sample the first slot still holds a
    // value from before the call, 0.2 here, which is why the direct checks on x[len - 2] need at
    // least two samples.
    const float expect[4] = {p, q, u, v};
    EXPECT_TRUE(bitEqual(state, expect, 4)) << len;
    if (len >= 2) {
      EXPECT_EQ(state[0], x[len - 2]);
      EXPECT_EQ(state[3], y[len - 1]);
    }
  }
}

TEST(IirDf1Kernel, InPlaceAndStepFunctions) {
  const std::vector<float> taps = randomBiquadTaps(1, 72);
  RealBuilt b = buildReal(Kind::kDf1, taps.data(), 1);
  const float* table = pointerAt(b.ctx, kWork);
  std::vector<float> x = randomSignal(103, 1);
  GuardedBuffer<float> buf(103, 4);
  std::memcpy(buf.ptr(), x.data(), 103 * sizeof(float));
  std::vector<float> y(103);
  float s1[4] = {}, s2[4] = {};
  // buf and sep use the same offset 4, so both calls switch from steps to blocks at the same
  // sample; with different offsets the last bits could differ although the in-place call is right.
  onwsIIRBQDF1_32f(buf.ptr(), buf.ptr(), 103, table, s1);
  GuardedBuffer<float> sep(103, 4);
  onwsIIRBQDF1_32f(x.data(), sep.ptr(), 103, table, s2);
  EXPECT_TRUE(bitEqual(buf.ptr(), sep.ptr(), 103));

  // The exported steps: one sample each, the history in four lanes.
  const Df1Section proto = df1Sections(taps)[0];
  // Four history values with four lanes each: value v fills h1[4 * v] to h1[4 * v + 3]. The last
  // group holds the newest output, so h1[12] equals o1[19] after 20 samples.
  alignas(16) float h1[16] = {};
  alignas(16) float h2[16] = {};
  Df1Section m1 = proto, m2 = proto;
  const std::vector<float> x2 = randomSignal(20, 2);
  const float* p1 = x.data();
  const float* p2 = x2.data();
  std::vector<float> o1(20), o2(20);
  float* q1 = o1.data();
  float* q2 = o2.data();
  // The steps move the pointers they are given, by one sample a call. Channel 1 therefore goes
  // through its samples 0 to 9 here and 10 to 19 in the next loop, with its history carried over
  // in h1, while channel 2 starts there at sample 0 with zero history.
  for (int i = 0; i < 10; ++i) ownsIIRBQDF1Step_32f(&p1, &q1, table, h1);
  for (int i = 0; i < 10; ++i) ownsIIRBQDF1Step_ch2_32f(&p1, &p2, &q1, &q2, table, table, h1, h2);
  EXPECT_EQ(p1, x.data() + 20);
  EXPECT_EQ(q2, o2.data() + 10);
  std::vector<float> e1(20), e2(10);
  // Chunks of 3, 3, 3 and 1 cover the 10 samples; a single call with 10 would take the block path,
  // whose rounding may differ from that of the steps.
  df1Kernel(m1, x.data(), e1.data(), 3, 0);  // three steps (aligned, len < 4)
  df1Kernel(m1, x.data() + 3, e1.data() + 3, 3, 0);
  df1Kernel(m1, x.data() + 6, e1.data() + 6, 3, 0);
  df1Kernel(m1, x.data() + 9, e1.data() + 9, 1, 0);
  EXPECT_TRUE(bitEqual(o1.data(), e1.data(), 10));
  for (int v = 0; v < 4; ++v) {
    for (int lane = 1; lane < 4; ++lane) EXPECT_EQ(h1[4 * v], h1[4 * v + lane]) << "value " << v;
  }
  EXPECT_EQ(h1[12], o1[19]);
  // The two-channel steps: the prologue of a two-channel kernel is steps.
  Df1Section c1 = m1, c2 = m2;
  std::vector<float> f1(10), f2(10);
  // Address 4 is 12 bytes, or three floats, short of the next 16-byte boundary, so a call of up to
  // three samples ends within the prologue. c1 goes on from the state m1 had after its 10 samples,
  // as h1 did; c2 starts fresh.
  df1Kernel2(c1, c2, x.data() + 10, x2.data(), f1.data(), f2.data(), 3, 4);
  df1Kernel2(c1, c2, x.data() + 13, x2.data() + 3, f1.data() + 3, f2.data() + 3, 3, 4);
  df1Kernel2(c1, c2, x.data() + 16, x2.data() + 6, f1.data() + 6, f2.data() + 6, 3, 4);
  df1Kernel2(c1, c2, x.data() + 19, x2.data() + 9, f1.data() + 9, f2.data() + 9, 1, 4);
  EXPECT_TRUE(bitEqual(o1.data() + 10, f1.data(), 10));
  EXPECT_TRUE(bitEqual(o2.data(), f2.data(), 10));
}

TEST(IirDf1Cascade, OneAndTwoChannelsAgainstTheirModels) {
  struct Case {
    int sections1, sections2;
    size_t off1, off2;
  };
  for (const Case c : {Case{3, 5, 0, 8}, Case{1, 5, 4, 12}, Case{5, 1, 8, 0}, Case{2, 2, 12, 4}}) {
    for (int len : {1, 2, 3, 5, 64, 301}) {
      SCOPED_TRACE(::testing::Message() << c.sections1 << "/" << c.sections2 << " len " << len);
      const std::vector<float> t1 = randomBiquadTaps(c.sections1, 11);
      const std::vector<float> t2 = randomBiquadTaps(c.sections2, 12);
      const std::vector<float> x1 = randomSignal(static_cast<size_t>(len), 13);
      const std::vector<float> x2 = randomSignal(static_cast<size_t>(len), 14);
      RealBuilt b1 = buildReal(Kind::kDf1, t1.data(), c.sections1);
      RealBuilt b2 = buildReal(Kind::kDf1, t2.data(), c.sections2);
      GuardedBuffer<float> y1(static_cast<size_t>(len), c.off1), y2(static_cast<size_t>(len), c.off2);
      ASSERT_EQ(nrxsIIRBQDF1_ch2_32f(x1.data(), x2.data(), y1.ptr(), y2.ptr(), len, b1.ctx, b2.ctx), nrxStatusOk);
      // The model: common sections two at a time, the rest alone.
      std::vector<Df1Section> m1 = df1Sections(t1), m2 = df1Sections(t2);
      std::vector<float> e1(x1), e2(x2);
      const size_t common = std::min(m1.size(), m2.size());
      for (size_t k = 0; k < common; ++k) {
        // The paired sections take the address of y1 alone, since one prologue serves both
        // channels; the surplus sections then use their own channel's address. Passing y2 here
        // would move the change from steps to blocks, as the two offsets differ in each case.
        df1Kernel2(m1[k], m2[k], e1.data(), e2.data(), e1.data(), e2.data(), len, address(y1.ptr()));
      }
      for (size_t k = common; k < m1.size(); ++k) df1Kernel(m1[k], e1.data(), e1.data(), len, address(y1.ptr()));
      for (size_t k = common; k < m2.size(); ++k) df1Kernel(m2[k], e2.data(), e2.data(), len, address(y2.ptr()));
      EXPECT_TRUE(bitEqual(y1.ptr(), e1.data(), e1.size()));
      EXPECT_TRUE(bitEqual(y2.ptr(), e2.data(), e2.size()));
      EXPECT_TRUE(bitEqual(delays(b1.ctx).data(), df1State(m1).data(), 4 * m1.size()));
      EXPECT_TRUE(bitEqual(delays(b2.ctx).data(), df1State(m2).data(), 4 * m2.size()));
      // One channel alone differs only by the association of the kernels.
      RealBuilt s1 = buildReal(Kind::kDf1, t1.data(), c.sections1);
      GuardedBuffer<float> z1(static_cast<size_t>(len), c.off1);
      ASSERT_EQ(nrxsIIR_32f(x1.data(), z1.ptr(), len, s1.ctx), nrxStatusOk);
      std::vector<Df1Section> one = df1Sections(t1);
      std::vector<float> o(static_cast<size_t>(len));
      df1Cascade(one, x1.data(), o.data(), len, address(z1.ptr()));
      EXPECT_TRUE(bitEqual(z1.ptr(), o.data(), o.size()));
      // The bound is absolute near zero and relative for large values: at e1 = 3 it allows 8e-5.
      for (int i = 0; i < len; ++i) EXPECT_NEAR(z1.ptr()[i], e1[i], 2e-5f * (1 + std::fabs(e1[i]))) << i;
    }
  }
}

TEST(IirDf1Cascade, InPlaceDriversAndReferenceTolerance) {
  const std::vector<float> taps = randomBiquadTaps(4, 21);
  const std::vector<float> x = randomSignal(4096, 22);
  for (int sections = 1; sections <= 6; ++sections) {
    // taps holds four sections, so the copy stops at 24 floats and further sections come from a
    // second draw: 6 sections make 24 + 12 = 36 floats.
    const std::vector<float> t(taps.begin(), taps.begin() + 6 * std::min(sections, 4));
    std::vector<float> tt = t;
    if (sections > 4) {
      const std::vector<float> more = randomBiquadTaps(sections - 4, 23);
      tt.insert(tt.end(), more.begin(), more.end());
    }
    RealBuilt a = buildReal(Kind::kDf1, tt.data(), sections);
    RealBuilt b = buildReal(Kind::kDf1, tt.data(), sections);
    std::vector<float> y(x.size()), inplace(x);
    ASSERT_EQ(nrxsIIR_32f(x.data(), y.data(), 4096, a.ctx), nrxStatusOk);
    ASSERT_EQ(nrxsIIR_32f_I(inplace.data(), 4096, b.ctx), nrxStatusOk);
    EXPECT_TRUE(bitEqual(y.data(), inplace.data(), y.size()));
    // The taps are read back from the context, so both references filter with exactly the
    // normalised values the library uses. Widening a float to double and narrowing it again loses
    // nothing, so the float cascade gets the same taps.
    const std::vector<double> s = sectionsOf(a.ctx);
    EXPECT_TRUE(withinReference(y, plainTdf2Cascade(std::vector<float>(s.begin(), s.end()), x),
                                referenceCascade(s, widen(x))))
        << sections;
  }
}

// ---- Biquad cascade -----------------------------------------------------

TEST(IirBiquad, BitExactAgainstTheModelAtEveryLength) {
  for (int sections : {1, 2, 3, 5}) {
    const std::vector<float> taps = randomBiquadTaps(sections, 30 + static_cast<uint32_t>(sections));
    for (int len : {1, 2, 3, 4, 5, 6, 7, 9, 16, 50, 1000, 2500}) {
      for (size_t off : {size_t{0}, size_t{4}, size_t{8}}) {
        SCOPED_TRACE(::testing::Message() << "sections " << sections << " len " << len << " offset " << off);
        const std::vector<float> x = randomSignal(static_cast<size_t>(len), static_cast<uint32_t>(len));
        RealBuilt b = buildReal(Kind::kBiquad, taps.data(), sections);
        BiquadModel m = BiquadModel::fromTaps(taps.data(), sections);
        GuardedBuffer<float> y(static_cast<size_t>(len), off);
        // The second call repeats the same input on the delays the first one left, in the context
        // and in the model alike. It shows that the state is handed on correctly, which a single
        // call from zero cannot.
        for (int call = 0; call < 2; ++call) {
          ASSERT_EQ(nrxsIIR_32f(x.data(), y.ptr(), len, b.ctx), nrxStatusOk);
          std::vector<float> e(static_cast<size_t>(len));
          m.filter(x.data(), e.data(), len, address(y.ptr()));
          ASSERT_TRUE(bitEqual(y.ptr(), e.data(), e.size())) << "call " << call;
          ASSERT_TRUE(bitEqual(delays(b.ctx).data(), m.d.data(), m.d.size()));
        }
        // In place gives the same bits.
        RealBuilt c = buildReal(Kind::kBiquad, taps.data(), sections);
        GuardedBuffer<float> io(static_cast<size_t>(len), off);
        std::memcpy(io.ptr(), x.data(), x.size() * sizeof(float));
        RealBuilt d = buildReal(Kind::kBiquad, taps.data(), sections);
        GuardedBuffer<float> sep(static_cast<size_t>(len), off);
        ASSERT_EQ(nrxsIIR_32f_I(io.ptr(), len, c.ctx), nrxStatusOk);
        ASSERT_EQ(nrxsIIR_32f(x.data(), sep.ptr(), len, d.ctx), nrxStatusOk);
        EXPECT_TRUE(bitEqual(io.ptr(), sep.ptr(), x.size()));
      }
    }
  }
}

TEST(IirBiquad, ShortCallsAgreeWithTheOneSampleFunction) {
  const std::vector<float> taps = randomBiquadTaps(3, 40);
  for (int len : {1, 2, 3}) {
    RealBuilt b = buildReal(Kind::kBiquad, taps.data(), 3);
    RealBuilt one = buildReal(Kind::kBiquad, taps.data(), 3);
    const std::vector<float> x = randomSignal(60, 41);
    std::vector<float> y(60), z(60);
    for (int done = 0; done + len <= 60; done += len) {
      ASSERT_EQ(nrxsIIR_32f(x.data() + done, y.data() + done, len, b.ctx), nrxStatusOk);
      for (int i = done; i < done + len; ++i) ASSERT_EQ(nrxsIIROne_32f(x[i], &z[i], one.ctx), nrxStatusOk);
    }
    for (int i = 0; i < 60; ++i) EXPECT_NEAR(y[i], z[i], 1e-5f * (1 + std::fabs(z[i]))) << len << " " << i;
    const std::vector<float> d1 = delays(b.ctx), d2 = delays(one.ctx);
    for (size_t i = 0; i < d1.size(); ++i) EXPECT_NEAR(d1[i], d2[i], 1e-5f * (1 + std::fabs(d2[i])));
  }
  // One section: after any call d1 = b'2 x - a'2 y of its last sample.
  const std::vector<float> t1 = randomBiquadTaps(1, 42);
  for (int len : {1, 2, 3, 10}) {
    RealBuilt b = buildReal(Kind::kBiquad, t1.data(), 1);
    const std::vector<float> x = randomSignal(static_cast<size_t>(len), 43);
    std::vector<float> y(static_cast<size_t>(len));
    nrxsIIR_32f(x.data(), y.data(), len, b.ctx);
    const float* t = pointerAt(b.ctx, kTaps);
    // The second delay of this form is made from the newest input and output alone, so it can be
    // checked without knowing earlier state. EXPECT_EQ is exact, so the two products and the
    // difference must be rounded here as in the kernel.
    EXPECT_EQ(delays(b.ctx)[1], t[2] * x[len - 1] - t[4] * y[len - 1]) << len;
  }
  // The one-sample function is the model's one-sample step.
  RealBuilt b = buildReal(Kind::kBiquad, taps.data(), 3);
  BiquadModel m = BiquadModel::fromTaps(taps.data(), 3);
  for (float v : randomSignal(30, 44)) {
    float y;
    nrxsIIROne_32f(v, &y, b.ctx);
    const float e = m.one(v);
    ASSERT_TRUE(bitEqual(&y, &e, 1));
  }
}

TEST(IirBiquad, SectionCountsOneToSixWithinTheReference) {
  const std::vector<float> x = randomSignal(4000, 50);
  for (int sections = 1; sections <= 6; ++sections) {
    const std::vector<float> taps = randomBiquadTaps(sections, 51 + static_cast<uint32_t>(sections));
    RealBuilt b = buildReal(Kind::kBiquad, taps.data(), sections);
    std::vector<float> y(x.size());
    int done = 0;
    // The lengths add up to 4000, the size of x, so no sample of y stays unfiltered. Short calls
    // come before long ones on one context, which tests the handover of the delays between the
    // paths.
    for (int len : {1, 2, 3, 1000, 2994}) {
      ASSERT_EQ(nrxsIIR_32f(x.data() + done, y.data() + done, len, b.ctx), nrxStatusOk);
      done += len;
    }
    const std::vector<double> s = sectionsOf(b.ctx);
    EXPECT_TRUE(withinReference(y, plainTdf2Cascade(std::vector<float>(s.begin(), s.end()), x),
                                referenceCascade(s, widen(x))))
        << sections;
  }
}

TEST(IirBiquad, OrderTwoPassesEqualTheDirectFormKernels) {
  const std::vector<float> taps = randomBiquadTaps(2, 60);
  RealBuilt b = buildReal(Kind::kBiquad, taps.data(), 2);
  for (int k = 0; k < 2; ++k) {
    // The tables lie one section after another, 12 floats apart for the feed-forward part and 20
    // for the recursive part, so k = 1 starts at float 12 and 20.
    const float* ma = pointerAt(b.ctx, kMa) + 12 * k;
    const float* ar = pointerAt(b.ctx, kAr) + 20 * k;
    for (int len : {1, 4, 5, 13, 64}) {
      const std::vector<float> x = randomSignal(static_cast<size_t>(len + 2), 61);
      alignas(16) float w1[80], w2[80];
      GuardedBuffer<float> d1(static_cast<size_t>(len), 4);
      ownsIIRxBQ_32f(x.data(), d1.ptr(), len, ma);
      ownsIIRxAR_32f(x.data(), w2, len, ma, 2);
      EXPECT_TRUE(bitEqual(d1.ptr(), w2, static_cast<size_t>(len)));
      // Both recursive passes start from the same work values and the same two history values, so
      // a difference in y can come only from the recursion itself. The 80 slots must cover the
      // longest len.
      std::memcpy(w1, w2, sizeof w1);
      std::vector<float> y1(static_cast<size_t>(len + 2)), y2(static_cast<size_t>(len + 2));
      y1[0] = y2[0] = 0.3f;
      y1[1] = y2[1] = -0.7f;
      ownsIIRyBQ_32f(w1, y1.data(), len, ar);
      ownsIIRyAR_32f(w2, y2.data(), len, ar, 2);
      EXPECT_TRUE(bitEqual(y1.data(), y2.data(), y1.size())) << len;
    }
  }
}

TEST(IirBiquadPair, TwoChannelDriverAgainstItsModel) {
  struct Case {
    int s1, s2;
    size_t off1, off2;
  };
  for (const Case c : {Case{3, 5, 0, 4}, Case{1, 5, 8, 0}, Case{2, 2, 4, 12}}) {
    for (int len : {1, 2, 3, 4, 7, 100}) {
      SCOPED_TRACE(::testing::Message() << c.s1 << "/" << c.s2 << " len " << len);
      const std::vector<float> t1 = randomBiquadTaps(c.s1, 80);
      const std::vector<float> t2 = randomBiquadTaps(c.s2, 81);
      const std::vector<float> x1 = randomSignal(static_cast<size_t>(len), 82);
      const std::vector<float> x2 = randomSignal(static_cast<size_t>(len), 83);
      RealBuilt b1 = buildReal(Kind::kBiquad, t1.data(), c.s1);
      RealBuilt b2 = buildReal(Kind::kBiquad, t2.data(), c.s2);
      BiquadModel m1 = BiquadModel::fromTaps(t1.data(), c.s1);
      BiquadModel m2 = BiquadModel::fromTaps(t2.data(), c.s2);
      GuardedBuffer<float> y1(static_cast<size_t>(len), c.off1), y2(static_cast<size_t>(len), c.off2);
      for (int call = 0; call < 2; ++call) {
        ASSERT_EQ(nrxsIIRBQ_ch2_32f(x1.data(), x2.data(), y1.ptr(), y2.ptr(), len, b1.ctx, b2.ctx), nrxStatusOk);
        std::vector<float> e1(static_cast<size_t>(len)), e2(static_cast<size_t>(len));
        biquadPair(m1, m2, x1.data(), x2.data(), e1.data(), e2.data(), len, address(y1.ptr()), address(y2.ptr()));
        ASSERT_TRUE(bitEqual(y1.ptr(), e1.data(), e1.size()));
        ASSERT_TRUE(bitEqual(y2.ptr(), e2.data(), e2.size()));
        ASSERT_TRUE(bitEqual(delays(b1.ctx).data(), m1.d.data(), m1.d.size()));
        ASSERT_TRUE(bitEqual(delays(b2.ctx).data(), m2.d.data(), m2.d.size()));
      }
      // The delays of short calls agree with one sample at a time.
      if (len <= 3) {
        RealBuilt o = buildReal(Kind::kBiquad, t1.data(), c.s1);
        float z;
        // The pair driver has filtered x1 twice by now, so the one-sample context has to run
        // through x1 twice as well before the delays are comparable.
        for (int call = 0; call < 2; ++call) {
          for (float v : x1) nrxsIIROne_32f(v, &z, o.ctx);
        }
        const std::vector<float> d1 = delays(b1.ctx), d2 = delays(o.ctx);
        for (size_t i = 0; i < d1.size(); ++i) EXPECT_NEAR(d1[i], d2[i], 1e-5f * (1 + std::fabs(d2[i])));
      }
    }
  }
}

// {2, 1, 0.5, 1, -0.5, 0} twice: every value is exact in float, so the
// cascade's impulse response is known exactly; reading a section's input
// after the first output was stored over it would give 4, 12, 14 at L = 3.
std::vector<float> exactCascade(int len) {
  std::vector<double> x(static_cast<size_t>(len), 0.0);
  x[0] = 1.0;
  // Five taps a section, without the a0 of 1. One section answers an impulse with 2, 2, 1.5, 0.75,
  // so the cascade starts with 2 * 2 = 4, then 2 * 2 + 2 * 2 = 8, then 2 * 1.5 + 2 * 2 + 1.5 * 2 =
  // 10.
  const std::vector<double> s{2, 1, 0.5, -0.5, 0, 2, 1, 0.5, -0.5, 0};
  const std::vector<double> y = referenceCascade(s, x);
  return std::vector<float>(y.begin(), y.end());
}

TEST(IirCascadeFixtures, ExactTwoSectionImpulse) {
  const float taps[12] = {2, 1, 0.5f, 1, -0.5f, 0, 2, 1, 0.5f, 1, -0.5f, 0};
  const std::vector<float> head = exactCascade(7);
  const float expect7[7] = {4, 8, 10, 9, 6.75f, 4.5f, 2.8125f};
  ASSERT_TRUE(bitEqual(head.data(), expect7, 7));
  for (int len : {3, 4, 7, 100}) {
    const std::vector<float> expect = exactCascade(len);
    // Where no operation rounds, the order of the additions does not matter, so both kinds and
    // both call forms must meet one expected vector to the bit.
    for (Kind kind : {Kind::kBiquad, Kind::kDf1}) {
      for (bool inPlace : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "len " << len << (kind == Kind::kDf1 ? " df1" : " biquad")
                                          << (inPlace ? " in place" : ""));
        RealBuilt b = buildReal(kind, taps, 2);
        std::vector<float> x(static_cast<size_t>(len), 0.0f);
        x[0] = 1.0f;
        std::vector<float> y(x.size());
        if (inPlace) {
          ASSERT_EQ(nrxsIIR_32f_I(x.data(), len, b.ctx), nrxStatusOk);
          y = x;
        } else {
          ASSERT_EQ(nrxsIIR_32f(x.data(), y.data(), len, b.ctx), nrxStatusOk);
        }
        EXPECT_TRUE(bitEqual(y.data(), expect.data(), expect.size()));
      }
    }
    // Two biquad channels through the in-place multi-channel entry.
    RealBuilt c0 = buildReal(Kind::kBiquad, taps, 2);
    RealBuilt c1 = buildReal(Kind::kBiquad, taps, 2);
    std::vector<float> a(static_cast<size_t>(len), 0.0f), b(static_cast<size_t>(len), 0.0f);
    a[0] = b[0] = 1.0f;
    float* ch[2] = {a.data(), b.data()};
    nrxsIIRContext_32f* ctx[2] = {c0.ctx, c1.ctx};
    ASSERT_EQ(nrxsIIR_32f_IP(ch, len, 2, ctx), nrxStatusOk);
    EXPECT_TRUE(bitEqual(a.data(), expect.data(), expect.size())) << len;
    EXPECT_TRUE(bitEqual(b.data(), expect.data(), expect.size())) << len;
  }
}

TEST(IirCascadeFixtures, OnePoleImpulseThroughEveryPath) {
  const float taps[6] = {1, 0, 0, 1, -0.5f, 0};
  const int total = 120;
  std::vector<float> expect(total);
  // y[i] = x[i] + 0.5 * y[i-1], so an impulse gives 2^-i exactly. With 120 samples the smallest
  // value is 2^-119, still above 2^-126, the smallest normal float; a total beyond 127 would bring
  // in subnormals, whose results depend on the flush modes.
  for (int i = 0; i < total; ++i) expect[i] = std::ldexp(1.0f, -i);
  for (Kind kind : {Kind::kBiquad, Kind::kDf1}) {
    for (int split : {1, 2, 3, 5, 8, 120}) {
      for (size_t off : {size_t{0}, size_t{4}, size_t{8}, size_t{12}}) {
        RealBuilt b = buildReal(kind, taps, 1);
        RealBuilt p = buildReal(kind, taps, 1);
        std::vector<float> x(total, 0.0f);
        x[0] = 1.0f;
        GuardedBuffer<float> y(total, off), y2(total, (off + 4) % 16);
        // The destination moves with done, so a split of 3 starts successive calls 12 bytes apart
        // and passes through the different alignments.
        for (int done = 0; done < total; done += split) {
          const int len = std::min(split, total - done);
          ASSERT_EQ(nrxsIIR_32f(x.data() + done, y.ptr() + done, len, b.ctx), nrxStatusOk);
        }
        EXPECT_TRUE(bitEqual(y.ptr(), expect.data(), total)) << split << " " << off;
        // Two channels (the same filter twice) through the pair drivers.
        RealBuilt q = buildReal(kind, taps, 1);
        // The destinations lie 8 bytes apart modulo 16, so no prologue can bring both to a 16-byte
        // boundary at once.
        GuardedBuffer<float> z1(total, off), z2(total, (off + 8) % 16);
        for (int done = 0; done < total; done += split) {
          const int len = std::min(split, total - done);
          const float* src[2] = {x.data() + done, x.data() + done};
          float* dst[2] = {z1.ptr() + done, z2.ptr() + done};
          nrxsIIRContext_32f* ctx[2] = {p.ctx, q.ctx};
          ASSERT_EQ(nrxsIIR_32f_P(src, dst, len, 2, ctx), nrxStatusOk);
        }
        EXPECT_TRUE(bitEqual(z1.ptr(), expect.data(), total)) << split << " " << off;
        EXPECT_TRUE(bitEqual(z2.ptr(), expect.data(), total)) << split << " " << off;
        (void)y2;
      }
    }
  }
}

TEST(IirMultiChannel, StatusesAndPartialFiltering) {
  const std::vector<float> bq = randomBiquadTaps(2, 90);
  const std::vector<float> df = randomBiquadTaps(2, 91);
  const std::vector<float> dir = randomDirectTaps(2, 92);
  const std::vector<float> x = randomSignal(50, 93);
  RealBuilt c[4] = {buildReal(Kind::kBiquad, bq.data(), 2), buildReal(Kind::kBiquad, bq.data(), 2),
                    buildReal(Kind::kBiquad, bq.data(), 2), buildReal(Kind::kDf1, df.data(), 2)};
  RealBuilt direct = buildReal(Kind::kDirect, dir.data(), 2);
  std::vector<std::vector<float>> out(4, std::vector<float>(50, -9.0f));
  const float* src[4] = {x.data(), x.data(), x.data(), x.data()};
  float* dst[4] = {out[0].data(), out[1].data(), out[2].data(), out[3].data()};

  // Three channels: a pair and a single, each equal to its own call.
  {
    nrxsIIRContext_32f* ctx[3] = {c[0].ctx, c[1].ctx, c[2].ctx};
    ASSERT_EQ(nrxsIIR_32f_P(src, dst, 50, 3, ctx), nrxStatusOk);
    RealBuilt alone = buildReal(Kind::kBiquad, bq.data(), 2);
    std::vector<float> y(50);
    nrxsIIR_32f(x.data(), y.data(), 50, alone.ctx);
    // Channels 0 and 1 go through the pair path, which groups its sums differently, so they are
    // held to a tolerance; channel 2 is left over and gets the stricter check below.
    for (int ch = 0; ch < 3; ++ch) {
      for (int i = 0; i < 50; ++i) EXPECT_NEAR(out[ch][i], y[i], 1e-5f * (1 + std::fabs(y[i])));
    }
    EXPECT_TRUE(bitEqual(out[2].data(), y.data(), 50)) << "the single channel takes the one-channel path";
  }
  struct Row {
    const char* what;
    nrxStatus expect;
    int nChannels;
    std::vector<nrxsIIRContext_32f*> ctx;
    // True where the bad context lies behind the first pair: contexts are not all checked up
    // front, so channels 0 and 1 are already filtered when the error is returned. A caller cannot
    // take an error status to mean untouched outputs.
    bool firstPairFiltered;
  };
  const std::vector<Row> rows = {
      {"direct form first", nrxStatusWrongObject, 2, {direct.ctx, c[0].ctx}, false},
      {"no channels", nrxStatusBadChannelCount, 0, {c[0].ctx}, false},
      {"null second context", nrxStatusNullPointer, 2, {c[0].ctx, nullptr}, false},
      {"null first context", nrxStatusNullPointer, 2, {nullptr, c[0].ctx}, false},
      {"second pair of the other kind", nrxStatusWrongObject, 4, {c[0].ctx, c[1].ctx, c[3].ctx, c[2].ctx}, true},
      {"odd channel of the other kind", nrxStatusWrongObject, 3, {c[0].ctx, c[1].ctx, c[3].ctx}, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    for (auto& o : out) std::fill(o.begin(), o.end(), -9.0f);
    std::vector<nrxsIIRContext_32f*> ctx = r.ctx;
    EXPECT_EQ(nrxsIIR_32f_P(src, dst, 50, r.nChannels, ctx.data()), r.expect);
    EXPECT_EQ(out[0][0] != -9.0f, r.firstPairFiltered);
    // Channel 2 is where the wrong kind sits in the last two rows, and the other rows do not reach
    // it, so its marker must survive in each row.
    EXPECT_EQ(out[2][0], -9.0f);
  }
  nrxsIIRContext_32f* ctx2[2] = {c[0].ctx, c[1].ctx};
  float* nullDst[2] = {out[0].data(), nullptr};
  EXPECT_EQ(nrxsIIR_32f_P(src, nullDst, 50, 2, ctx2), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIR_32f_P(nullptr, dst, 50, 2, ctx2), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIR_32f_P(src, dst, 50, 2, nullptr), nrxStatusNullPointer);
  // Length and channel count are both bad here and the length is reported, so its check comes
  // first; the row with 50 samples and no channels gives the other status.
  EXPECT_EQ(nrxsIIR_32f_P(src, dst, 0, 0, ctx2), nrxStatusBadLength);
  EXPECT_EQ(nrxsIIR_32f_IP(dst, 50, -1, ctx2), nrxStatusBadChannelCount);
  (void)kDly;
}

}  // namespace
}  // namespace iir
}  // namespace nrxtest
