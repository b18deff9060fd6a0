// Complex IIR filters: accuracy against a complex double reference, the
// scalar and table one-sample steps, the MA and AR passes on their own, and
// real filters run as complex ones.
#include <gtest/gtest.h>

#include <nrx.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

#include "primitives/audio/IirComplex.h"
#include "tests/support/audio/IirBuilders.h"
#include "tests/support/audio/IirModels.h"
#include "tests/support/audio/IirReference.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace nrxtest {
namespace iir {
namespace {

constexpr size_t kTaps = 8, kMa = 32, kAr = 40;

const nrx32fc* ctaps(nrxsIIRContext_32fc* ctx) { return reinterpret_cast<const nrx32fc*>(pointerAt(ctx, kTaps)); }

std::vector<nrx32fc> cdelays(nrxsIIRContext_32fc* ctx) {
  std::vector<nrx32fc> d(static_cast<size_t>(orderOf(ctx)));
  nrxsIIRGetDlyLine_32fc(ctx, d.data());
  return d;
}

bool near(nrx32fc a, nrx32fc b, float tol) {
  return std::abs(cfloat(a.re, a.im) - cfloat(b.re, b.im)) <= tol * (1.0f + std::abs(cfloat(b.re, b.im)));
}

TEST(IirComplex, DirectFormOrdersOneToEightWithinTheReference) {
  const std::vector<nrx32fc> x = randomComplexSignal(2500, 5);
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE(::testing::Message() << "N " << n);
    const std::vector<nrx32fc> taps = randomComplexDirectTaps(n, 500 + static_cast<uint32_t>(n));
    ComplexBuilt b = buildComplex(Kind::kComplexDirect, taps.data(), n);
    ASSERT_EQ(b.status, nrxStatusOk);
    const std::vector<cfloat> t = toStd(ctaps(b.ctx), 2 * static_cast<size_t>(n) + 1);
    std::vector<cfloat> bs(t.begin(), t.begin() + n + 1);
    std::vector<cfloat> as{cfloat(1.0f)};
    as.insert(as.end(), t.begin() + n + 1, t.end());
    const std::vector<cfloat> xs = toStd(x.data(), x.size());
    std::vector<nrx32fc> y(x.size());
    int done = 0;
    for (int len : {3, 1100, 4 * n, 1397 - 4 * n}) {
      ASSERT_EQ(nrxsIIR_32fc(x.data() + done, y.data() + done, len, b.ctx), nrxStatusOk);
      done += len;
    }
    EXPECT_TRUE(withinReference(toStd(y.data(), y.size()), plainTdf2(bs, as, xs),
                                referenceDirect(widen(bs), widen(as), widen(xs))));
    // In place gives the same bits.
    ComplexBuilt c = buildComplex(Kind::kComplexDirect, taps.data(), n);
    std::vector<nrx32fc> io(x.begin(), x.begin() + 1500);
    std::vector<nrx32fc> sep(1500);
    ComplexBuilt d = buildComplex(Kind::kComplexDirect, taps.data(), n);
    ASSERT_EQ(nrxsIIR_32fc_I(io.data(), 1500, c.ctx), nrxStatusOk);
    ASSERT_EQ(nrxsIIR_32fc(x.data(), sep.data(), 1500, d.ctx), nrxStatusOk);
    EXPECT_TRUE(bitEqual(io.data(), sep.data(), 1500));
  }
}

TEST(IirComplex, CascadesOfOneToSixWithinTheReference) {
  const std::vector<nrx32fc> x = randomComplexSignal(2049, 6);
  for (int sections = 1; sections <= 6; ++sections) {
    SCOPED_TRACE(::testing::Message() << "sections " << sections);
    const std::vector<nrx32fc> taps = randomComplexBiquadTaps(sections, 600 + static_cast<uint32_t>(sections));
    ComplexBuilt b = buildComplex(Kind::kComplexBiquad, taps.data(), sections);
    ASSERT_EQ(b.status, nrxStatusOk);
    const std::vector<cfloat> s = toStd(ctaps(b.ctx), 5 * static_cast<size_t>(sections));
    const std::vector<cfloat> xs = toStd(x.data(), x.size());
    const std::vector<cdouble> ref = referenceCascade(widen(s), widen(xs));
    const std::vector<cfloat> plain = plainTdf2Cascade(s, xs);
    // One call of 2049 (three blocks), and calls of 4 numBq and 4 numBq + 1.
    std::vector<nrx32fc> y(x.size());
    ASSERT_EQ(nrxsIIR_32fc(x.data(), y.data(), 2049, b.ctx), nrxStatusOk);
    EXPECT_TRUE(withinReference(toStd(y.data(), y.size()), plain, ref));
    ComplexBuilt c = buildComplex(Kind::kComplexBiquad, taps.data(), sections);
    std::vector<nrx32fc> z(x.size());
    int done = 0;
    while (done < 2049) {
      const int len = std::min(done % 2 == 0 ? 4 * sections : 4 * sections + 1, 2049 - done);
      ASSERT_EQ(nrxsIIR_32fc(x.data() + done, z.data() + done, len, c.ctx), nrxStatusOk);
      done += len;
    }
    EXPECT_TRUE(withinReference(toStd(z.data(), z.size()), plain, ref));
  }
}

TEST(IirComplex, ScalarStepsBitExact) {
  const std::vector<nrx32fc> x = randomComplexSignal(50, 7);
  for (int n = 1; n <= 3; ++n) {
    const std::vector<nrx32fc> taps = randomComplexDirectTaps(n, 700 + static_cast<uint32_t>(n));
    ComplexBuilt b = buildComplex(Kind::kComplexDirect, taps.data(), n);
    ComplexDirectModel m = ComplexDirectModel::fromTaps(taps.data(), n);
    for (const nrx32fc v : x) {
      nrx32fc y;
      ASSERT_EQ(nrxsIIROne_32fc(v, &y, b.ctx), nrxStatusOk);
      const nrx32fc e = m.step(v);
      ASSERT_TRUE(bitEqual(&y, &e, 1)) << n;
    }
    EXPECT_TRUE(bitEqual(cdelays(b.ctx).data(), m.d.data(), static_cast<size_t>(n)));
    // Up to 4N samples a block is these steps.
    ComplexBuilt c = buildComplex(Kind::kComplexDirect, taps.data(), n);
    ComplexDirectModel mc = ComplexDirectModel::fromTaps(taps.data(), n);
    std::vector<nrx32fc> y(4 * static_cast<size_t>(n));
    ASSERT_EQ(nrxsIIR_32fc(x.data(), y.data(), 4 * n, c.ctx), nrxStatusOk);
    for (int i = 0; i < 4 * n; ++i) {
      const nrx32fc e = mc.step(x[i]);
      EXPECT_TRUE(bitEqual(&y[i], &e, 1));
    }
  }
  for (int sections = 1; sections <= 4; ++sections) {
    const std::vector<nrx32fc> taps = randomComplexBiquadTaps(sections, 710 + static_cast<uint32_t>(sections));
    ComplexBuilt b = buildComplex(Kind::kComplexBiquad, taps.data(), sections);
    ComplexBiquadModel m = ComplexBiquadModel::fromTaps(taps.data(), sections);
    for (const nrx32fc v : x) {
      nrx32fc y;
      ASSERT_EQ(nrxsIIROne_32fc(v, &y, b.ctx), nrxStatusOk);
      const nrx32fc e = m.step(v);
      ASSERT_TRUE(bitEqual(&y, &e, 1)) << sections;
    }
    EXPECT_TRUE(bitEqual(cdelays(b.ctx).data(), m.d.data(), m.d.size()));
  }
}

TEST(IirComplex, TableStepsFollowTheStepRule) {
  const std::vector<nrx32fc> x = randomComplexSignal(40, 8);
  for (int n : {4, 5, 6, 7}) {
    const std::vector<nrx32fc> taps = randomComplexDirectTaps(n, 800 + static_cast<uint32_t>(n));
    ComplexBuilt b = buildComplex(Kind::kComplexDirect, taps.data(), n);
    ComplexDirectModel m = ComplexDirectModel::fromTaps(taps.data(), n);
    const nrx32fc* t = ctaps(b.ctx);
    for (const nrx32fc v : x) {
      // Each step from the library's own state, so only one step's
      // rounding separates the table form from the step rule.
      const std::vector<nrx32fc> before = cdelays(b.ctx);
      std::copy(before.begin(), before.end(), m.d.begin());
      nrx32fc y;
      ASSERT_EQ(nrxsIIROne_32fc(v, &y, b.ctx), nrxStatusOk);
      const nrx32fc e = m.step(v);
      ASSERT_TRUE(near(y, e, 1e-6f)) << n;
      const std::vector<nrx32fc> d = cdelays(b.ctx);
      for (int k = 0; k < n; ++k) ASSERT_TRUE(near(d[k], m.d[k], 1e-6f)) << n << " d" << k;
      if (n % 2 == 1) {
        // The last delay is b'N x - a'N y, nothing added.
        const cfloat last = cfloat(t[n].re, t[n].im) * cfloat(v.re, v.im) -
                            cfloat(t[2 * n].re, t[2 * n].im) * cfloat(y.re, y.im);
        ASSERT_TRUE(near(d[n - 1], nrx32fc{last.real(), last.imag()}, 1e-6f));
      }
    }
  }
  for (int sections : {5, 6}) {
    const std::vector<nrx32fc> taps = randomComplexBiquadTaps(sections, 810 + static_cast<uint32_t>(sections));
    ComplexBuilt b = buildComplex(Kind::kComplexBiquad, taps.data(), sections);
    ComplexBiquadModel m = ComplexBiquadModel::fromTaps(taps.data(), sections);
    for (const nrx32fc v : x) {
      nrx32fc y;
      ASSERT_EQ(nrxsIIROne_32fc(v, &y, b.ctx), nrxStatusOk);
      const nrx32fc e = m.step(v);
      ASSERT_TRUE(near(y, e, 1e-5f)) << sections;
    }
  }
}

TEST(IirComplexKernels, MovingAveragePassLeftoversMatchTheGroups) {
  for (int n : {0, 1, 2, 3, 4, 5, 8}) {
    const int rows = n + 1;
    const std::vector<nrx32fc> b = randomComplexSignal(static_cast<size_t>(rows), 9 + static_cast<uint32_t>(n));
    alignas(16) float ma[8 * 9];
    for (int j = 0; j < rows; ++j) {
      const float row[8] = {b[j].re, b[j].re, b[j].re, b[j].re, -b[j].im, b[j].im, -b[j].im, b[j].im};
      std::memcpy(ma + 8 * j, row, sizeof row);
    }
    const std::vector<nrx32fc> x = randomComplexSignal(40, 10);
    alignas(16) nrx32fc w9[16], w10[16];
    ownsIIRxAR_32fc(x.data(), w9, 9, ma, n);
    ownsIIRxAR_32fc(x.data(), w10, 10, ma, n);
    if (n <= 3) {
      EXPECT_TRUE(bitEqual(w9, w10, 9)) << n;
    } else {
      EXPECT_TRUE(bitEqual(w9, w10, 8)) << n;
      EXPECT_TRUE(near(w9[8], w10[8], 1e-6f)) << n;
    }
    for (int k = 0; k < 10; ++k) {
      std::complex<double> s = 0;
      for (int j = 0; j <= n; ++j) s += std::complex<double>(b[j].re, b[j].im) * std::complex<double>(x[k + n - j].re, x[k + n - j].im);
      EXPECT_NEAR(w10[k].re, s.real(), 1e-5);
      EXPECT_NEAR(w10[k].im, s.imag(), 1e-5);
    }
  }
}

TEST(IirComplexKernels, AutoregressivePassReadsButNeverWritesThePast) {
  for (int n : {1, 2, 3, 4}) {
    const std::vector<nrx32fc> taps = randomComplexDirectTaps(n, 900 + static_cast<uint32_t>(n));
    ComplexBuilt b = buildComplex(Kind::kComplexDirect, taps.data(), n);
    const nrx32fc* t = ctaps(b.ctx);
    const std::vector<nrx32fc> w = randomComplexSignal(5, 11);
    alignas(16) nrx32fc work[8];
    std::memcpy(work, w.data(), 5 * sizeof(nrx32fc));
    GuardedBuffer<nrx32fc> dst(static_cast<size_t>(n) + 5, 8);
    const std::vector<nrx32fc> hist = randomComplexSignal(static_cast<size_t>(n), 12);
    std::memcpy(dst.ptr(), hist.data(), hist.size() * sizeof(nrx32fc));
    ownsIIRyAR_32fc(work, dst.ptr(), 5, pointerAt(b.ctx, kAr), n);
    EXPECT_TRUE(bitEqual(dst.ptr(), hist.data(), hist.size())) << n;
    EXPECT_TRUE(dst.guardsIntact());
    std::vector<std::complex<double>> y;
    for (const nrx32fc& h : hist) y.emplace_back(h.re, h.im);
    for (int k = 0; k < 5; ++k) {
      std::complex<double> s(w[k].re, w[k].im);
      for (int j = 1; j <= n; ++j) s -= std::complex<double>(t[n + j].re, t[n + j].im) * y[y.size() - j];
      y.push_back(s);
      const nrx32fc got = dst.ptr()[n + k];
      EXPECT_NEAR(got.re, s.real(), 1e-4 * (1 + std::abs(s))) << n << " " << k;
      EXPECT_NEAR(got.im, s.imag(), 1e-4 * (1 + std::abs(s))) << n << " " << k;
    }
    (void)kMa;
  }
}

TEST(IirComplex, RealTapsOnRealDataGiveTheRealFilter) {
  for (int n : {1, 2, 5}) {
    const std::vector<float> rt = randomDirectTaps(n, 950 + static_cast<uint32_t>(n));
    std::vector<nrx32fc> ct;
    for (float v : rt) ct.push_back({v, 0.0f});
    RealBuilt r = buildReal(Kind::kDirect, rt.data(), n);
    ComplexBuilt c = buildComplex(Kind::kComplexDirect, ct.data(), n);
    const std::vector<float> x = randomSignal(700, 13);
    std::vector<nrx32fc> xc;
    for (float v : x) xc.push_back({v, 0.0f});
    std::vector<float> y(700);
    std::vector<nrx32fc> yc(700);
    nrxsIIR_32f(x.data(), y.data(), 700, r.ctx);
    nrxsIIR_32fc(xc.data(), yc.data(), 700, c.ctx);
    for (int i = 0; i < 700; ++i) {
      EXPECT_NEAR(yc[i].re, y[i], 1e-5f * (1 + std::fabs(y[i]))) << n << " " << i;
      EXPECT_EQ(yc[i].im, 0.0f) << n << " " << i;
    }
  }
  const std::vector<float> rb = randomBiquadTaps(3, 960);
  std::vector<nrx32fc> cb;
  for (float v : rb) cb.push_back({v, 0.0f});
  RealBuilt r = buildReal(Kind::kBiquad, rb.data(), 3);
  ComplexBuilt c = buildComplex(Kind::kComplexBiquad, cb.data(), 3);
  const std::vector<float> x = randomSignal(300, 14);
  std::vector<nrx32fc> xc;
  for (float v : x) xc.push_back({v, 0.0f});
  std::vector<float> y(300);
  std::vector<nrx32fc> yc(300);
  nrxsIIR_32f(x.data(), y.data(), 300, r.ctx);
  nrxsIIR_32fc(xc.data(), yc.data(), 300, c.ctx);
  for (int i = 0; i < 300; ++i) {
    EXPECT_NEAR(yc[i].re, y[i], 1e-5f * (1 + std::fabs(y[i]))) << i;
    EXPECT_EQ(yc[i].im, 0.0f) << i;
  }
}

TEST(IirComplex, Statuses) {
  const std::vector<nrx32fc> taps = randomComplexDirectTaps(2, 970);
  ComplexBuilt b = buildComplex(Kind::kComplexDirect, taps.data(), 2);
  nrx32fc x[2] = {{1, 0}, {0, 1}}, y[2];
  EXPECT_EQ(nrxsIIR_32fc(x, y, 0, b.ctx), nrxStatusBadLength);
  EXPECT_EQ(nrxsIIR_32fc(nullptr, y, 0, b.ctx), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIR_32fc(x, nullptr, 2, b.ctx), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIR_32fc(x, y, 2, nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIR_32fc_I(nullptr, 2, b.ctx), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIR_32fc_I(x, -1, b.ctx), nrxStatusBadLength);
  EXPECT_EQ(nrxsIIROne_32fc(x[0], nullptr, b.ctx), nrxStatusNullPointer);
  const std::vector<float> rt = simpleRealTaps(Kind::kDirect, 1);
  RealBuilt r = buildReal(Kind::kDirect, rt.data(), 1);
  auto* wrong = reinterpret_cast<nrxsIIRContext_32fc*>(r.ctx);
  EXPECT_EQ(nrxsIIR_32fc(x, y, 2, wrong), nrxStatusWrongObject);
  EXPECT_EQ(nrxsIIROne_32fc(x[0], y, wrong), nrxStatusWrongObject);
}

}  // namespace
}  // namespace iir
}  // namespace nrxtest
