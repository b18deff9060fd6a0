// Real direct-form filtering: the block path bit for bit against its model,
// accuracy against a double reference, thresholds, alignment, in place, the
// delay line and the attack detector's call pattern.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "primitives/audio/IirDirect.h"
#include "tests/support/audio/IirBuilders.h"
#include "tests/support/audio/IirModels.h"
#include "tests/support/audio/IirReference.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace nrxtest {
namespace iir {
namespace {

// The attack detector's taps: b = {0.4340941, -0.4340941}, a = {1, 0.13181177}.
std::vector<float> detectorTaps() {
  // Bit patterns fix the floats exactly, where the decimals in the comment above are rounded. The
  // copy turns bits into floats without an aliasing cast.
  const uint32_t bits[4] = {0x3EDE4196, 0xBEDE4196, 0x3F800000, 0x3E06F9AA};
  std::vector<float> t(4);
  std::memcpy(t.data(), bits, sizeof bits);
  return t;
}

std::vector<float> delays(nrxsIIRContext_32f* ctx) {
  // Sized by the order stored in the context, so the read fills the vector exactly.
  std::vector<float> d(static_cast<size_t>(orderOf(ctx)));
  nrxsIIRGetDlyLine_32f(ctx, d.data());
  return d;
}

// The library's normalised taps, widened, for the double reference.
void referenceTaps(nrxsIIRContext_32f* ctx, std::vector<double>* b, std::vector<double>* a) {
  // The stored taps leave out a0, which is 1 after normalising: b0 to bn come first, then a1 to
  // an. For n = 2, t[0] to t[2] are the numerator, and t[3] and t[4] become a[1] and a[2].
  // Starting from the library's own taps keeps the rounding of the normalisation out of the
  // measured error.
  const int n = orderOf(ctx);
  const float* t = pointerAt(ctx, 8);
  b->assign(t, t + n + 1);
  a->assign(static_cast<size_t>(n) + 1, 1.0);
  for (int k = 1; k <= n; ++k) (*a)[k] = t[n + k];
}

TEST(IirDirect, OrdersOneAndTwoBitExactAgainstTheBlockModel) {
  // Lengths 1 to 70 lie on both sides of the 4N threshold (4 and 8 here) and give all remainders
  // of a short vector loop; the other four lie around and beyond the 1024-sample block.
  std::vector<int> lengths;
  for (int l = 1; l <= 70; ++l) lengths.push_back(l);
  for (int l : {1023, 1024, 1025, 3000}) lengths.push_back(l);
  for (int n : {1, 2}) {
    const std::vector<float> taps = randomDirectTaps(n, 10 + static_cast<uint32_t>(n));
    for (int len : lengths) {
      SCOPED_TRACE(::testing::Message() << "N " << n << " len " << len);
      const std::vector<float> x = randomSignal(static_cast<size_t>(len), static_cast<uint32_t>(len));
      RealBuilt b = buildReal(Kind::kDirect, taps.data(), n);
      ASSERT_EQ(b.status, nrxStatusOk);
      // Context and model are built afresh for each length, so both start from a zero delay line
      // and a mismatch belongs to this length alone.
      DirectModel m = DirectModel::fromTaps(taps.data(), n);
      // Two calls: the second continues from the delay line the first left.
      for (int call = 0; call < 2; ++call) {
        std::vector<float> y(x.size()), ym(x.size());
        ASSERT_EQ(nrxsIIR_32f(x.data(), y.data(), len, b.ctx), nrxStatusOk);
        m.filter(x.data(), ym.data(), len, false);
        ASSERT_TRUE(bitEqual(y.data(), ym.data(), y.size())) << "call " << call;
        ASSERT_TRUE(bitEqual(delays(b.ctx).data(), m.d.data(), static_cast<size_t>(n)));
      }
    }
  }
}

TEST(IirDirect, OrdersOneToSixteenWithinTheReferenceTolerance) {
  const std::vector<float> x = randomSignal(3000, 77);
  for (int n = 1; n <= 16; ++n) {
    SCOPED_TRACE(::testing::Message() << "N " << n);
    const std::vector<float> taps = randomDirectTaps(n, 100 + static_cast<uint32_t>(n));
    RealBuilt b = buildReal(Kind::kDirect, taps.data(), n);
    ASSERT_EQ(b.status, nrxStatusOk);
    std::vector<double> rb, ra;
    referenceTaps(b.ctx, &rb, &ra);
    const std::vector<double> ref = referenceDirect(rb, ra, widen(x));
    const std::vector<float> plain =
        plainTdf2(std::vector<float>(rb.begin(), rb.end()), std::vector<float>(ra.begin(), ra.end()), x);
    std::vector<float> y(x.size());
    // Uneven calls cross the 1024-sample blocks and the 4N threshold.
    int done = 0;
    // For N = 1 the call of 5 is above the threshold of 4 and takes the block path; from N = 2 on
    // it runs sample by sample. The calls of 1200 and 1095 each pass the 1024 mark, and the four
    // add up to the 3000 samples.
    for (int len : {700, 5, 1200, 1095}) {
      ASSERT_EQ(nrxsIIR_32f(x.data() + done, y.data() + done, len, b.ctx), nrxStatusOk);
      done += len;
    }
    EXPECT_TRUE(withinReference(y, plain, ref));
    // The aligned block path is the model's grouping too.
    DirectModel m = DirectModel::fromTaps(taps.data(), n);
    std::vector<float> ym(x.size());
    done = 0;
    // The model gets the same split as the library, because the grouping of the float operations,
    // and so the last bits, depends on where a call begins and ends.
    for (int len : {700, 5, 1200, 1095}) {
      m.filter(x.data() + done, ym.data() + done, len, false);
      done += len;
    }
    EXPECT_TRUE(bitEqual(y.data(), ym.data(), y.size()));
  }
}

// A long filter that stays stable in float: the denominator's taps after
// a0 sum to less than a0 in magnitude.
std::vector<float> dominantTaps(int n) {
  // Numerator in the first n + 1 elements, then a0 at index n + 1. The n taps after it are scaled
  // by 0.7 / n, so their magnitudes sum to at most 0.7 times the signal's peak, against an a0 of
  // 1.5. The random fill has to come first, as it also covers a0's place.
  std::vector<float> t = randomSignal(2 * static_cast<size_t>(n) + 2, 31);
  t[static_cast<size_t>(n) + 1] = 1.5f;
  for (int k = 1; k <= n; ++k) t[static_cast<size_t>(n + 1 + k)] *= 0.7f / static_cast<float>(n);
  return t;
}

TEST(IirDirect, BlockThresholdAndLongOrders) {
  struct Case {
    int n;
    int len;
  };
  // 4N runs sample by sample, 4N + 1 the block path; with N >= 256 a block
  // of 1024 is short enough for the steps.
  for (const Case c : {Case{3, 12}, Case{3, 13}, Case{6, 24}, Case{6, 25}, Case{255, 1025}, Case{256, 1025}}) {
    SCOPED_TRACE(::testing::Message() << "N " << c.n << " len " << c.len);
    // The random direct taps serve the short orders; the long ones need the bounded denominator to
    // remain stable.
    const std::vector<float> taps = c.n <= 16 ? randomDirectTaps(c.n, 5 + static_cast<uint32_t>(c.n)) : dominantTaps(c.n);
    const std::vector<float> x = randomSignal(static_cast<size_t>(c.len), 9);
    RealBuilt b = buildReal(Kind::kDirect, taps.data(), c.n);
    DirectModel m = DirectModel::fromTaps(taps.data(), c.n);
    std::vector<float> y(x.size()), ym(x.size()), steps(x.size());
    ASSERT_EQ(nrxsIIR_32f(x.data(), y.data(), c.len, b.ctx), nrxStatusOk);
    m.filter(x.data(), ym.data(), c.len, false);
    EXPECT_TRUE(bitEqual(y.data(), ym.data(), y.size()));
    EXPECT_TRUE(bitEqual(delays(b.ctx).data(), m.d.data(), static_cast<size_t>(c.n)));
    DirectModel s = DirectModel::fromTaps(taps.data(), c.n);
    for (int i = 0; i < c.len; ++i) steps[i] = s.step(x[i]);
    // For N = 256 the call of 1025 is above 4N = 1024, but it is cut into blocks of at most 1024,
    // and none of these exceeds the threshold. With N = 255 the threshold is 1020, so a full block
    // does take the block path.
    const bool allSteps = c.len <= 4 * c.n || (c.n >= 256);
    if (allSteps) {
      EXPECT_TRUE(bitEqual(y.data(), steps.data(), y.size()));
    }
    // The block path groups its sums differently from the steps, so the two agree closely but not
    // to the bit. The tolerance is absolute near zero and relative for large outputs.
    for (int i = 0; i < c.len; ++i) EXPECT_NEAR(y[i], steps[i], 1e-3f * (1.0f + std::fabs(steps[i]))) << i;
  }
}

TEST(IirDirect, InPlaceEqualsOutOfPlace) {
  for (int n : {1, 2, 5}) {
    const std::vector<float> taps = randomDirectTaps(n, 3 + static_cast<uint32_t>(n));
    std::vector<float> x = randomSignal(2500, 4);
    RealBuilt a = buildReal(Kind::kDirect, taps.data(), n);
    RealBuilt b = buildReal(Kind::kDirect, taps.data(), n);
    std::vector<float> y(x.size());
    // The out-of-place call has to run first, since the in-place call overwrites x. Separate
    // contexts give both the same zero start.
    ASSERT_EQ(nrxsIIR_32f(x.data(), y.data(), 2500, a.ctx), nrxStatusOk);
    ASSERT_EQ(nrxsIIR_32f_I(x.data(), 2500, b.ctx), nrxStatusOk);
    EXPECT_TRUE(bitEqual(x.data(), y.data(), y.size())) << n;
    EXPECT_EQ(delays(a.ctx), delays(b.ctx));
  }
}

TEST(IirDirect, SourcesAndDestinationsAtEveryByteOffset) {
  const int len = 300;
  const std::vector<float> x = randomSignal(len, 8);
  for (int n : {1, 2, 3, 6}) {
    const std::vector<float> taps = randomDirectTaps(n, 20 + static_cast<uint32_t>(n));
    RealBuilt ref = buildReal(Kind::kDirect, taps.data(), n);
    std::vector<float> aligned(len);
    nrxsIIR_32f(x.data(), aligned.data(), len, ref.ctx);
    for (size_t offset = 0; offset < 16; ++offset) {
      SCOPED_TRACE(::testing::Message() << "N " << n << " offset " << offset);
      GuardedBuffer<float> src(len, offset);
      // Multiplying by 7 modulo 16 visits all sixteen destination offsets, mostly paired with a
      // different source offset: 1 goes with 7, 2 with 14. Source and destination are still
      // multiples of 4 together, so one test on offset tells whether both lie on float boundaries.
      GuardedBuffer<float> dst(len, (offset * 7) % 16);
      // At odd offsets the pointer is not aligned for float, so samples go in and out by memcpy
      // and not by plain element access.
      std::memcpy(src.ptr(), x.data(), len * sizeof(float));
      RealBuilt b = buildReal(Kind::kDirect, taps.data(), n);
      ASSERT_EQ(nrxsIIR_32f(src.ptr(), dst.ptr(), len, b.ctx), nrxStatusOk);
      EXPECT_TRUE(src.guardsIntact());
      EXPECT_TRUE(dst.guardsIntact());
      std::vector<float> y(len);
      std::memcpy(y.data(), dst.ptr(), len * sizeof(float));
      // Orders 1 and 2 give the same bits at any offset. From order 3 on, buffers off a float
      // boundary take another grouping of the sums, which the model reproduces when its last
      // argument is true.
      if (n <= 2 || offset % 4 == 0) {
        EXPECT_TRUE(bitEqual(y.data(), aligned.data(), y.size()));
      } else {
        DirectModel m = DirectModel::fromTaps(taps.data(), n);
        std::vector<float> ym(len);
        m.filter(x.data(), ym.data(), len, true);
        EXPECT_TRUE(bitEqual(y.data(), ym.data(), y.size()));
      }
    }
  }
}

// A single-sample call must match the model's step in the output and, at the end, in the delay
// line, so that it can carry the same state as the steps.
TEST(IirDirect, OneSampleFunctionIsTheStep) {
  for (int n : {1, 4, 9}) {
    const std::vector<float> taps = randomDirectTaps(n, 60 + static_cast<uint32_t>(n));
    const std::vector<float> x = randomSignal(40, 1);
    RealBuilt b = buildReal(Kind::kDirect, taps.data(), n);
    DirectModel m = DirectModel::fromTaps(taps.data(), n);
    for (float v : x) {
      float y = 0;
      ASSERT_EQ(nrxsIIROne_32f(v, &y, b.ctx), nrxStatusOk);
      const float e = m.step(v);
      ASSERT_TRUE(bitEqual(&y, &e, 1));
    }
    EXPECT_TRUE(bitEqual(delays(b.ctx).data(), m.d.data(), static_cast<size_t>(n)));
  }
}

TEST(IirDirect, DelayLineSetReadAndClosedForm) {
  // d0 = s adds s to the first output.
  const std::vector<float> taps = randomDirectTaps(1, 2);
  RealBuilt b = buildReal(Kind::kDirect, taps.data(), 1);
  EXPECT_EQ(delays(b.ctx), std::vector<float>{0.0f});
  const float s = 0.375f;
  ASSERT_EQ(nrxsIIRSetDlyLine_32f(b.ctx, &s), nrxStatusOk);
  const float x0 = 0.8f;
  float y0 = 0;
  ASSERT_EQ(nrxsIIR_32f(&x0, &y0, 1, b.ctx), nrxStatusOk);
  // The stored b0 is used rather than the one passed in, because init has divided by a0.
  const float bn = pointerAt(b.ctx, 8)[0];
  EXPECT_EQ(y0, bn * x0 + s);

  // After a call the delay line is the closed form over the call's last
  // inputs and outputs.
  for (int n : {1, 2, 5, 8}) {
    const std::vector<float> t = randomDirectTaps(n, 90 + static_cast<uint32_t>(n));
    RealBuilt c = buildReal(Kind::kDirect, t.data(), n);
    const std::vector<float> x = randomSignal(1500, 12);
    std::vector<float> y(x.size());
    ASSERT_EQ(nrxsIIR_32f(x.data(), y.data(), 1500, c.ctx), nrxStatusOk);
    const float* nt = pointerAt(c.ctx, 8);
    const std::vector<float> d = delays(c.ctx);
    const int last = 1499;
    // Element i collects what past samples still owe to the output i + 1 steps ahead. For n = 2,
    // d0 = b1 x[1499] + b2 x[1498] - a1 y[1499] - a2 y[1498], and d1 = b2 x[1499] - a2 y[1499].
    // The sum is taken in double, so a small tolerance covers the filter's float rounding.
    for (int i = 0; i < n; ++i) {
      double v = 0;
      for (int k = i + 1; k <= n; ++k) v += double(nt[k]) * x[last + 1 + i - k] - double(nt[n + k]) * y[last + 1 + i - k];
      EXPECT_NEAR(d[i], v, 1e-5 * (1 + std::fabs(v))) << "N " << n << " d" << i;
    }
  }
}

TEST(IirDirect, StatusesLeaveTheDelayLine) {
  const std::vector<float> taps = randomDirectTaps(2, 30);
  const float dly[2] = {0.25f, -0.5f};
  RealBuilt b = buildReal(Kind::kDirect, taps.data(), 2, dly);
  float x[4] = {1, 2, 3, 4};
  float y[4] = {};
  EXPECT_EQ(nrxsIIR_32f(x, y, 0, b.ctx), nrxStatusBadLength);
  EXPECT_EQ(nrxsIIR_32f(x, y, -3, b.ctx), nrxStatusBadLength);
  EXPECT_EQ(nrxsIIR_32f_I(x, 0, b.ctx), nrxStatusBadLength);
  // Null pointer and zero length together: the pointer is checked first.
  EXPECT_EQ(nrxsIIR_32f(nullptr, y, 0, b.ctx), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIR_32f(x, nullptr, 4, b.ctx), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIR_32f(x, y, 4, nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIR_32f_I(nullptr, 4, b.ctx), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIROne_32f(1.0f, nullptr, b.ctx), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIROne_32f(1.0f, y, nullptr), nrxStatusNullPointer);
  // After all these refusals the delay line must still be the one given at init, and the output
  // untouched.
  EXPECT_EQ(delays(b.ctx), std::vector<float>(dly, dly + 2));
  EXPECT_EQ(y[0], 0.0f);

  // A df1 context has the real context type, yet the one-sample call refuses it; it is not enough
  // that the pointer type fits.
  const std::vector<float> df1 = simpleRealTaps(Kind::kDf1, 1);
  RealBuilt d = buildReal(Kind::kDf1, df1.data(), 1);
  EXPECT_EQ(nrxsIIROne_32f(1.0f, y, d.ctx), nrxStatusWrongObject);
  const std::vector<nrx32fc> ct = simpleComplexTaps(Kind::kComplexDirect, 1);
  ComplexBuilt c = buildComplex(Kind::kComplexDirect, ct.data(), 1);
  EXPECT_EQ(nrxsIIR_32f(x, y, 4, reinterpret_cast<nrxsIIRContext_32f*>(c.ctx)), nrxStatusWrongObject);
  EXPECT_EQ(nrxsIIROne_32f(1.0f, y, reinterpret_cast<nrxsIIRContext_32f*>(c.ctx)), nrxStatusWrongObject);
}

// The attack detector: order 1, its taps, blocks of 128 and 64 with the
// state carried, a null initial delay line and a context from nrxMalloc.
TEST(IirDirect, AttackDetectorPattern) {
  const std::vector<float> taps = detectorTaps();
  int size = 0;
  ASSERT_EQ(nrxsIIRGetStateSize_32f(1, &size), nrxStatusOk);
  uint8_t* mem = static_cast<uint8_t*>(nrxMalloc(size));
  ASSERT_NE(mem, nullptr);
  nrxsIIRContext_32f* ctx = nullptr;
  ASSERT_EQ(nrxsIIRInit_32f(&ctx, taps.data(), 1, nullptr, mem), nrxStatusOk);
  const float* stored = pointerAt(ctx, 8);
  // With a0 = 1 normalising changes nothing, so the numerator must match bit for bit. The a0 is
  // not stored, so taps[3] is found at index 2.
  EXPECT_TRUE(bitEqual(stored, taps.data(), 2));
  EXPECT_EQ(stored[2], taps[3]);

  size_t total = 0;
  for (int i = 0; i < 200; ++i) total += i % 2 == 0 ? 128 : 64;
  const std::vector<float> x = randomSignal(total, 2024);
  std::vector<float> y(total), ym(total);
  DirectModel m = DirectModel::fromTaps(taps.data(), 1);
  size_t pos = 0;
  for (int i = 0; i < 200; ++i) {
    // Alternating lengths over 200 calls give 100 * 128 + 100 * 64 = 19200 samples. Both lengths
    // are above the threshold of 4 for order 1, so all calls use the block path and rely on the
    // state left by the one before.
    const int len = i % 2 == 0 ? 128 : 64;
    ASSERT_EQ(nrxsIIR_32f(x.data() + pos, y.data() + pos, len, ctx), nrxStatusOk);
    m.filter(x.data() + pos, ym.data() + pos, len, false);
    pos += static_cast<size_t>(len);
  }
  EXPECT_TRUE(bitEqual(y.data(), ym.data(), total));
  const std::vector<double> ref = referenceDirect({taps[0], taps[1]}, {1.0, taps[3]}, widen(x));
  EXPECT_TRUE(withinReference(y, plainTdf2({taps[0], taps[1]}, {1.0f, taps[3]}, x), ref));
  nrxFree(mem);
}

// b = {1, 0}, a = {1, -0.5}: an impulse gives 0.5^n exactly, whatever the
// split into calls and the destination's alignment.
TEST(IirDirect, OnePoleImpulseIsExactThroughEveryPath) {
  // The recurrence is y[i] = x[i] + 0.5 y[i - 1], so each output is half the one before it and no
  // step needs rounding.
  const float taps[4] = {1.0f, 0.0f, 1.0f, -0.5f};
  // The last output is 2^-149, the smallest positive float. From 2^-127 on the values are
  // subnormal, so the test also fails if they are flushed to zero; one more sample would no longer
  // be exact.
  const int total = 150;
  std::vector<float> expect(total);
  for (int i = 0; i < total; ++i) expect[i] = std::ldexp(1.0f, -i);
  // With a threshold of 4, the splits 1, 3 and 4 run as steps and 5 and up as blocks. A split of
  // 64 gives calls of 64, 64 and 22, so the tail has another length.
  for (int split : {1, 3, 4, 5, 17, 64, 150}) {
    for (size_t offset : {0, 4, 8, 12}) {
      RealBuilt b = buildReal(Kind::kDirect, taps, 1);
      GuardedBuffer<float> out(total, offset);
      std::vector<float> x(total, 0.0f);
      x[0] = 1.0f;
      for (int done = 0; done < total; done += split) {
        const int len = std::min(split, total - done);
        ASSERT_EQ(nrxsIIR_32f(x.data() + done, out.ptr() + done, len, b.ctx), nrxStatusOk);
      }
      EXPECT_TRUE(bitEqual(out.ptr(), expect.data(), total)) << "split " << split << " offset " << offset;
    }
  }
}

// The kernels on their own: the MA pass at every source offset and the AR
// pass, against the model's forms.
TEST(IirDirectKernels, MovingAverageAndAutoregressivePasses) {
  for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 12}) {
    const std::vector<float> taps = randomDirectTaps(n, 200 + static_cast<uint32_t>(n));
    RealBuilt b = buildReal(Kind::kDirect, taps.data(), n);
    DirectModel m = DirectModel::fromTaps(taps.data(), n);
    // The kernels do not take the plain taps but the prepared tables that init stored in the
    // context, at +32 for the moving average and +40 for the autoregressive pass.
    const float* ma = pointerAt(b.ctx, 32);
    const float* ar = pointerAt(b.ctx, 40);
    for (int len : {1, 3, 4, 7, 8, 9, 37}) {
      const std::vector<float> x = randomSignal(static_cast<size_t>(len + n), 5);
      for (size_t offset = 0; offset < 16; ++offset) {
        GuardedBuffer<float> src(static_cast<size_t>(len + n), offset);
        std::memcpy(src.ptr(), x.data(), x.size() * sizeof(float));
        // The work arrays hold 64 floats; the longest length here is 37, so a longer one needs
        // larger arrays.
        alignas(16) float w[64];
        ownsIIRxAR_32f(src.ptr(), w, len, ma, n);
        std::vector<float> wm(len);
        // A source off a float boundary uses the other grouping, as in the whole-filter test on
        // byte offsets.
        m.maPass(x.data(), wm.data(), len, offset % 4 != 0);
        ASSERT_TRUE(bitEqual(w, wm.data(), wm.size())) << "N " << n << " len " << len << " offset " << offset;
      }
      // AR pass into a destination off a 16-byte boundary.
      const std::vector<float> w = randomSignal(static_cast<size_t>(len), 6);
      alignas(16) float work[64];
      // The kernel gets a copy, so the model reads the same input whatever the kernel does to its
      // work array.
      std::memcpy(work, w.data(), w.size() * sizeof(float));
      GuardedBuffer<float> dst(static_cast<size_t>(len + n), 4);
      const std::vector<float> hist = randomSignal(static_cast<size_t>(n), 7);
      // The first n elements of the destination are the earlier outputs the recursion starts from,
      // and the new ones follow them. Without this history the first results would depend on
      // whatever the buffer held.
      std::memcpy(dst.ptr(), hist.data(), hist.size() * sizeof(float));
      ownsIIRyAR_32f(work, dst.ptr(), len, ar, n);
      std::vector<float> ym(static_cast<size_t>(len + n));
      std::memcpy(ym.data(), hist.data(), hist.size() * sizeof(float));
      m.arPass(w.data(), ym.data(), len);
      // Comparing all len + n elements also shows that the kernel left the history as it was.
      EXPECT_TRUE(bitEqual(dst.ptr(), ym.data(), ym.size())) << "N " << n << " len " << len;
      EXPECT_TRUE(dst.guardsIntact());
    }
  }
}

}  // namespace
}  // namespace iir
}  // namespace nrxtest
