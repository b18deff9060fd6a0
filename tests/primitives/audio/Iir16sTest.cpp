// The 16-bit IIR kernels: the output conversion, and each member against
// its float twin on the converted input.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "primitives/audio/Iir16s.h"
#include "primitives/audio/IirBiquad.h"
#include "primitives/audio/IirComplex.h"
#include "primitives/audio/IirDirect.h"
#include "tests/support/audio/IirBuilders.h"
#include "tests/support/audio/IirModels.h"
#include "tests/support/audio/IirReference.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace nrxtest {
namespace iir {
namespace {

// Offsets into the context from which pointerAt reads the two tables: kMa goes to the feed-forward
// passes (ownsIIRx...), kAr to the recursive ones (ownsIIRy...). The tests call these kernels
// directly, so these values and the literal 16 used for the delay line must follow the context's
// layout.
constexpr size_t kMa = 32, kAr = 40;

// A linear congruential generator modulo 2^32; the high half is taken because the low bits of such
// a generator repeat after short periods. The first value is forced to -32768, the one 16-bit
// input without a positive counterpart. n must be at least 1, as v[0] is written unconditionally.
std::vector<int16_t> random16(size_t n, uint32_t seed) {
  std::vector<int16_t> v(n);
  uint32_t s = seed;
  for (int16_t& x : v) {
    s = s * 1664525u + 1013904223u;
    x = static_cast<int16_t>(s >> 16);
  }
  v[0] = -32768;
  return v;
}

// An order-1 AR table whose recursion adds nothing: the single output of a
// pass of length 1 is its work value, converted.
int16_t convertThroughAr(float value, int scaleFactor) {
  const float taps[4] = {1.0f, 0.0f, 1.0f, 0.0f};
  RealBuilt b = buildReal(Kind::kDirect, taps, 1);
  alignas(16) float work[4] = {value, 0, 0, 0};
  // Slot 0 of both arrays is the history of an order-1 pass and slot 1 its output. The 16-bit
  // history slot is not written, so y[0] must still be 111 after the call and the result comes
  // back from y[1].
  float yf[2] = {0.0f, 0.0f};
  int16_t y[2] = {111, 111};
  ownsIIRyAR32f_16s(work, yf, 1, pointerAt(b.ctx, kAr), 1, y, scaleFactor);
  EXPECT_EQ(y[0], 111);
  return y[1];
}

class Iir16sConversion : public FpEnvTest {};

TEST_F(Iir16sConversion, ScaledRoundedAndSaturated) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    float value;
    int scaleFactor;
    int16_t expect;
  };
  // The value is divided by 2^scaleFactor, rounded half to even and then saturated: 5 at 1 is 2.5
  // and gives 2, 7 at 1 is 3.5 and gives 4, and 2^-120 at -127 is 2^7 = 128. 65534 at 1 gives
  // 32767 because halving comes before the clamp. 1e10 does not fit 32 bits, where the SSE
  // conversion returns INT_MIN, so converting without an earlier clamp would give -32768 instead
  // of 32767.
  const Row rows[] = {
      {2.5f, 0, 2},       {3.5f, 0, 4},       {-2.5f, 0, -2},     {5.0f, 1, 2},       {7.0f, 1, 4},
      {1.25f, -1, 2},     {1.75f, -1, 4},     {40000.0f, 0, 32767}, {1e10f, 0, 32767}, {inf, 0, 32767},
      {-40000.0f, 0, -32768}, {-1e10f, 0, -32768}, {-inf, 0, -32768}, {32767.4f, 0, 32767},
      {-32768.4f, 0, -32768}, {std::ldexp(1.0f, -120), -127, 128}, {std::ldexp(1.5f, 127), 126, 3},
      {std::numeric_limits<float>::quiet_NaN(), 0, -32768}, {65534.0f, 1, 32767},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(convertThroughAr(r.value, r.scaleFactor), r.expect) << r.value << " sf " << r.scaleFactor;
    EXPECT_EQ(convert16(r.value, r.scaleFactor), r.expect) << "model " << r.value;
  }
  // The input -32768 enters exactly.
  const float pass[4] = {1.0f, 0.0f, 1.0f, 0.0f};
  RealBuilt b = buildReal(Kind::kDirect, pass, 1);
  int16_t y = 0;
  float yf = 0;
  ownsIIRAROne32f_16s_32f(-32768, &y, &yf, b.ctx, 0);
  EXPECT_EQ(yf, -32768.0f);
  EXPECT_EQ(y, -32768);
  // The current rounding mode decides: toward zero here.
  writeMxcsr((readMxcsr() & ~0x6000u) | 0x6000u);
  EXPECT_EQ(convertThroughAr(3.7f, 0), 3);
  EXPECT_EQ(convertThroughAr(-3.7f, 0), -3);
  EXPECT_EQ(convert16(3.7f, 0), 3);
}

TEST(Iir16s, OneSampleMembersEqualTheirTwins) {
  const std::vector<int16_t> x = random16(60, 1);
  const std::vector<float> dt = randomDirectTaps(5, 2);
  const std::vector<float> bt = randomBiquadTaps(3, 3);
  // Each one-sample call advances the delay line of its context, so the members under comparison
  // get separate contexts built from the same taps. Sharing one would feed a sample twice into the
  // same filter.
  RealBuilt d1 = buildReal(Kind::kDirect, dt.data(), 5), d2 = buildReal(Kind::kDirect, dt.data(), 5);
  RealBuilt d3 = buildReal(Kind::kDirect, dt.data(), 5);
  RealBuilt b1 = buildReal(Kind::kBiquad, bt.data(), 3), b2 = buildReal(Kind::kBiquad, bt.data(), 3);
  for (int16_t v : x) {
    float twin;
    ownsIIRAROne_32f(static_cast<float>(v), &twin, d1.ctx);
    int16_t y16 = 0;
    float yf = 0;
    ownsIIRAROne32f_16s_32f(v, &y16, &yf, d2.ctx, 4);
    // The float output must match the twin to the bit, and the 16-bit output is that same float
    // converted at scale factor 4; the member without a float output must agree with it.
    ASSERT_TRUE(bitEqual(&yf, &twin, 1));
    ASSERT_EQ(y16, convert16(twin, 4));
    int16_t y16b = 0;
    ownsIIRAROne32f_16s(v, &y16b, d3.ctx, 4);
    ASSERT_EQ(y16b, y16);
    float bq;
    ownsIIRBQOne_32f(static_cast<float>(v), &bq, b1.ctx);
    int16_t yb = 0;
    ownsIIRBQOne32f_16s(v, &yb, b2.ctx, 2);
    ASSERT_EQ(yb, convert16(bq, 2));
  }
  // Equal outputs alone could hide a state that has started to drift, so the delay lines are
  // compared too: 5 floats for order 5, and 2 for each of the 3 sections.
  EXPECT_EQ(std::memcmp(pointerAt(d1.ctx, 16), pointerAt(d2.ctx, 16), 5 * sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(pointerAt(b1.ctx, 16), pointerAt(b2.ctx, 16), 6 * sizeof(float)), 0);

  // Complex members, scalar and table steps.
  for (int n : {2, 5}) {
    const std::vector<nrx32fc> ct = randomComplexDirectTaps(n, 10 + static_cast<uint32_t>(n));
    const std::vector<nrx32fc> cb = randomComplexBiquadTaps(n + 1, 20 + static_cast<uint32_t>(n));
    ComplexBuilt c1 = buildComplex(Kind::kComplexDirect, ct.data(), n);
    ComplexBuilt c2 = buildComplex(Kind::kComplexDirect, ct.data(), n);
    ComplexBuilt c3 = buildComplex(Kind::kComplexDirect, ct.data(), n);
    ComplexBuilt q1 = buildComplex(Kind::kComplexBiquad, cb.data(), n + 1);
    ComplexBuilt q2 = buildComplex(Kind::kComplexBiquad, cb.data(), n + 1);
    // Two neighbouring 16-bit values make one complex sample, so the 60 inputs give 30 steps.
    for (size_t i = 0; i + 1 < x.size(); i += 2) {
      const nrx16sc v{x[i], x[i + 1]};
      const nrx32fc vf{static_cast<float>(v.re), static_cast<float>(v.im)};
      nrx32fc twin;
      ownsIIRAROne_32fc(vf, &twin, c1.ctx);
      nrx16sc y16{0, 0};
      nrx32fc yf{0, 0};
      ownsIIRAROne32fc_16sc_32fc(v, &y16, &yf, c2.ctx, 3);
      ASSERT_TRUE(bitEqual(&yf, &twin, 1));
      ASSERT_EQ(y16.re, convert16(twin.re, 3));
      ASSERT_EQ(y16.im, convert16(twin.im, 3));
      nrx16sc y16b{0, 0};
      ownsIIRAROne32fc_16sc(v, &y16b, c3.ctx, 3);
      ASSERT_EQ(y16b.re, y16.re);
      ASSERT_EQ(y16b.im, y16.im);
      nrx32fc bq;
      ownsIIRBQOne_32fc(vf, &bq, q1.ctx);
      nrx16sc yb{0, 0};
      ownsIIRBQOne32fc_16sc(v, &yb, q2.ctx, 5);
      ASSERT_EQ(yb.re, convert16(bq.re, 5));
      ASSERT_EQ(yb.im, convert16(bq.im, 5));
    }
    EXPECT_EQ(std::memcmp(pointerAt(c1.ctx, 16), pointerAt(c2.ctx, 16), n * sizeof(nrx32fc)), 0);
  }
}

TEST(Iir16s, MovingAveragePassesEqualTheirTwins) {
  for (int n : {1, 2, 3, 4, 5, 7, 8, 11}) {
    const std::vector<float> taps = randomDirectTaps(n, 30 + static_cast<uint32_t>(n));
    RealBuilt b = buildReal(Kind::kDirect, taps.data(), n);
    for (int len : {1, 3, 4, 5, 8, 15, 16, 17, 40}) {
      // A pass of order n over len outputs gets len + n inputs, n of them history. xf holds the
      // same values as floats, and a 16-bit integer converts exactly, so both kernels see equal
      // numbers and must give equal bits.
      const std::vector<int16_t> x = random16(static_cast<size_t>(len + n), static_cast<uint32_t>(len));
      std::vector<float> xf(x.begin(), x.end());
      GuardedBuffer<int16_t> src(x.size(), 2);
      std::memcpy(src.ptr(), x.data(), x.size() * sizeof(int16_t));
      // 64 slots must cover the longest len in the list, 40 here; a longer one needs larger
      // arrays.
      alignas(16) float w16[64], wf[64];
      ownsIIRxAR32f_16s(src.ptr(), w16, len, pointerAt(b.ctx, kMa), n);
      ownsIIRxAR_32f(xf.data(), wf, len, pointerAt(b.ctx, kMa), n);
      ASSERT_TRUE(bitEqual(w16, wf, static_cast<size_t>(len))) << "N " << n << " len " << len;
    }
  }
  const std::vector<float> bt = randomBiquadTaps(1, 40);
  RealBuilt bq = buildReal(Kind::kBiquad, bt.data(), 1);
  for (int len : {1, 4, 7, 8, 9, 33}) {
    const std::vector<int16_t> x = random16(static_cast<size_t>(len + 2), 41);
    std::vector<float> xf(x.begin(), x.end());
    alignas(16) float w16[64], wf[64];
    ownsIIRxBQ_32f_16s(x.data(), w16, len, pointerAt(bq.ctx, kMa));
    ownsIIRxBQ_32f(xf.data(), wf, len, pointerAt(bq.ctx, kMa));
    ASSERT_TRUE(bitEqual(w16, wf, static_cast<size_t>(len))) << len;
  }
  for (int n : {1, 2, 3, 4, 6}) {
    const std::vector<nrx32fc> ct = randomComplexDirectTaps(n, 50 + static_cast<uint32_t>(n));
    ComplexBuilt c = buildComplex(Kind::kComplexDirect, ct.data(), n);
    for (int len : {1, 2, 3, 5, 9, 20}) {
      const std::vector<int16_t> raw = random16(2 * static_cast<size_t>(len + n), 52);
      std::vector<nrx16sc> x(static_cast<size_t>(len + n));
      // Copies pairs of 16-bit values as whole structures, so this needs nrx16sc to be exactly two
      // int16_t, re and im, without padding.
      std::memcpy(x.data(), raw.data(), raw.size() * sizeof(int16_t));
      std::vector<nrx32fc> xf;
      for (const nrx16sc& v : x) xf.push_back({static_cast<float>(v.re), static_cast<float>(v.im)});
      alignas(16) nrx32fc w16[32], wf[32];
      ownsIIRxAR32fc_16sc(x.data(), w16, len, pointerAt(c.ctx, kMa), n);
      ownsIIRxAR_32fc(xf.data(), wf, len, pointerAt(c.ctx, kMa), n);
      ASSERT_TRUE(bitEqual(w16, wf, static_cast<size_t>(len))) << "N " << n << " len " << len;
    }
  }
}

TEST(Iir16s, AutoregressivePassesConvertTheirTwinsOutputs) {
  // The output arrays are filled with sentinels beyond the history, which makes it visible
  // afterwards which slots a kernel stored to.
  const float sentinelF = -7.0f;
  const int16_t sentinel = 12345;
  for (int n : {1, 2, 3, 4, 5, 9}) {
    const std::vector<float> taps = randomDirectTaps(n, 60 + static_cast<uint32_t>(n));
    RealBuilt b = buildReal(Kind::kDirect, taps.data(), n);
    for (int len : {1, 3, 4, 5, 8, 13}) {
      SCOPED_TRACE(::testing::Message() << "N " << n << " len " << len);
      std::vector<float> w = randomSignal(static_cast<size_t>(len), 61);
      for (float& v : w) v *= 3000.0f;
      alignas(16) float work[16];
      std::memcpy(work, w.data(), w.size() * sizeof(float));
      const std::vector<float> hist = randomSignal(static_cast<size_t>(n), 62);
      std::vector<float> twin(hist), f16(hist);
      twin.resize(static_cast<size_t>(n + len), sentinelF);
      f16.resize(static_cast<size_t>(n + len), sentinelF);
      std::vector<int16_t> y16(static_cast<size_t>(n + len), sentinel);
      // Both passes read the same work array, so the comparison rests on the first one leaving it
      // unchanged. Outputs start at index n, behind the history from which the recursion begins.
      ownsIIRyAR_32f(work, twin.data(), len, pointerAt(b.ctx, kAr), n);
      ownsIIRyAR32f_16s(work, f16.data(), len, pointerAt(b.ctx, kAr), n, y16.data(), 1);
      for (int i = 0; i < n; ++i) EXPECT_EQ(y16[i], sentinel);
      for (int k = 0; k < len; ++k) EXPECT_EQ(y16[n + k], convert16(twin[n + k], 1)) << k;
      EXPECT_TRUE(bitEqual(f16.data(), twin.data(), twin.size()));
    }
  }
  // The biquad form keeps the last group of four and the single outputs.
  const std::vector<float> bt = randomBiquadTaps(1, 70);
  RealBuilt bq = buildReal(Kind::kBiquad, bt.data(), 1);
  for (int len : {1, 4, 5, 11, 12}) {
    alignas(16) float work[16];
    std::vector<float> w = randomSignal(static_cast<size_t>(len), 71);
    for (float& v : w) v *= 1000.0f;
    std::memcpy(work, w.data(), w.size() * sizeof(float));
    std::vector<float> twin{0.5f, -0.25f}, f16{0.5f, -0.25f};
    twin.resize(static_cast<size_t>(len + 2), sentinelF);
    f16.resize(static_cast<size_t>(len + 2), sentinelF);
    std::vector<int16_t> y16(static_cast<size_t>(len + 2), sentinel);
    ownsIIRyBQ_32f(work, twin.data(), len, pointerAt(bq.ctx, kAr));
    ownsIIRyBQ_32f_16s(work, f16.data(), len, pointerAt(bq.ctx, kAr), y16.data(), 0);
    EXPECT_EQ(y16[0], sentinel);
    EXPECT_EQ(y16[1], sentinel);
    const int grouped = len / 4 * 4;
    for (int k = 0; k < len; ++k) {
      EXPECT_EQ(y16[2 + k], convert16(twin[2 + k], 0)) << len << " " << k;
      // For len 11 the grouped part is 8, so floats 4 to 10 are stored and 0 to 3 must still be
      // the sentinel; for len 1 it is 0 and the single output is kept. The 16-bit outputs are
      // complete in both cases, which means f16 cannot serve as a full float output of this
      // kernel.
      const bool kept = k >= grouped - 4;
      if (kept) {
        EXPECT_TRUE(bitEqual(&f16[2 + k], &twin[2 + k], 1)) << len << " " << k;
      } else {
        EXPECT_EQ(f16[2 + k], sentinelF) << len << " " << k;
      }
    }
  }
  // The complex form: every float from N = 3, the last two of the grouped
  // part and the single outputs below.
  for (int n : {1, 2, 3, 4}) {
    const std::vector<nrx32fc> ct = randomComplexDirectTaps(n, 80 + static_cast<uint32_t>(n));
    ComplexBuilt c = buildComplex(Kind::kComplexDirect, ct.data(), n);
    for (int len : {1, 4, 5, 9}) {
      SCOPED_TRACE(::testing::Message() << "complex N " << n << " len " << len);
      std::vector<nrx32fc> w = randomComplexSignal(static_cast<size_t>(len), 81);
      for (nrx32fc& v : w) v = {v.re * 2000.0f, v.im * 2000.0f};
      alignas(16) nrx32fc work[16];
      std::memcpy(work, w.data(), w.size() * sizeof(nrx32fc));
      const std::vector<nrx32fc> hist = randomComplexSignal(static_cast<size_t>(n), 82);
      std::vector<nrx32fc> twin(hist), f16(hist);
      twin.resize(static_cast<size_t>(n + len), nrx32fc{sentinelF, sentinelF});
      f16.resize(static_cast<size_t>(n + len), nrx32fc{sentinelF, sentinelF});
      std::vector<nrx16sc> y16(static_cast<size_t>(n + len), nrx16sc{sentinel, sentinel});
      ownsIIRyAR_32fc(work, twin.data(), len, pointerAt(c.ctx, kAr), n);
      ownsIIRyAR32fc_16sc(work, f16.data(), len, pointerAt(c.ctx, kAr), n, y16.data(), 2);
      for (int i = 0; i < n; ++i) EXPECT_EQ(y16[i].re, sentinel);
      const int grouped = len / 4 * 4;
      for (int k = 0; k < len; ++k) {
        EXPECT_EQ(y16[n + k].re, convert16(twin[n + k].re, 2)) << k;
        EXPECT_EQ(y16[n + k].im, convert16(twin[n + k].im, 2)) << k;
        // With n below 3 and len 9, grouped is 8 and the floats from index 6 on are kept, two from
        // the groups and the single one. A recursion of order n needs its last n outputs to go on,
        // which two stored values cover up to n = 2.
        const bool kept = n >= 3 || k >= grouped - 2;
        if (kept) {
          EXPECT_TRUE(bitEqual(&f16[n + k], &twin[n + k], 1)) << k;
        } else {
          EXPECT_EQ(f16[n + k].re, sentinelF) << k;
        }
      }
    }
  }
}

}  // namespace
}  // namespace iir
}  // namespace nrxtest
