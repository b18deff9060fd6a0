/*
 * Feeds float signals through the public transform calls and computes the same transforms with
 * FFTW in double precision, so the large-order tests can compare the two. The helper that runs a
 * transform copies its input first, which lets one signal serve many calls and lets it detect a
 * source that was written to. Neither the FFTW results nor the real-transform check rescales
 * anything, so a scaled context needs its factor divided out by the caller.
 */
#include "tests/primitives/fft/FftLargeSupport.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace ffttest {
namespace large {

using fftmodel::Cf;

std::vector<Cf> run(const BuiltContext& ctx, Type t, bool inverse, bool inPlace, const std::vector<Cf>& x) {
  const size_t n = x.size();
  if (t == Type::kComplex) {
    // In place, dst stays empty and d aliases s, so the result is read back from src.
    std::vector<Cf> src = x, dst(inPlace ? 0 : n);
    nrx32fc* s = reinterpret_cast<nrx32fc*>(src.data());
    nrx32fc* d = inPlace ? s : reinterpret_cast<nrx32fc*>(dst.data());
    const nrxStatus st = inverse ? nrxsFFTInv_CToC_32fc(s, d, ctx.complex(), nullptr)
                                 : nrxsFFTFwd_CToC_32fc(s, d, ctx.complex(), nullptr);
    EXPECT_EQ(st, nrxStatusOk);
    if (inPlace) return src;
    EXPECT_TRUE(sameBits(src, x)) << "source changed";
    return dst;
  }
  // The in-place split call never touches dst, so a single element is enough; both output pointers
  // then go to src.
  SplitVectors src(n, 4, 8), dst(inPlace ? 1 : n, 0, 0);
  src.set(x);
  float* dre = inPlace ? src.re.ptr() : dst.re.ptr();
  float* dim = inPlace ? src.im.ptr() : dst.im.ptr();
  const nrxStatus st = inverse ? nrxsFFTInv_CToC_32f(src.re.ptr(), src.im.ptr(), dre, dim, ctx.split(), nullptr)
                               : nrxsFFTFwd_CToC_32f(src.re.ptr(), src.im.ptr(), dre, dim, ctx.split(), nullptr);
  EXPECT_EQ(st, nrxStatusOk);
  if (inPlace) return src.get();
  EXPECT_TRUE(sameBits(src.get(), x)) << "source changed";
  return dst.get();
}

// FFTW leaves both directions unnormalized: a forward pass followed by a backward one returns n
// times the input. The buffer is filled after planning because planning may overwrite its arrays,
// depending on the flags.
std::vector<fftoracle::Cld> fftwDouble(const std::vector<Cf>& x, bool inverse) {
  const int n = static_cast<int>(x.size());
  fftw_complex* buf = fftw_alloc_complex(n);
  fftw_plan p = fftw_plan_dft_1d(n, buf, buf, inverse ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_ESTIMATE);
  for (int i = 0; i < n; ++i) {
    buf[i][0] = x[i].re;
    buf[i][1] = x[i].im;
  }
  fftw_execute(p);
  std::vector<fftoracle::Cld> y(n);
  for (int i = 0; i < n; ++i) y[i] = fftoracle::Cld(buf[i][0], buf[i][1]);
  fftw_destroy_plan(p);
  fftw_free(buf);
  return y;
}

std::vector<fftoracle::Cld> fftwDoubleReal(const std::vector<float>& x) {
  const int n = static_cast<int>(x.size());
  double* in = fftw_alloc_real(n);
  fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
  fftw_plan p = fftw_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
  for (int i = 0; i < n; ++i) in[i] = x[i];
  fftw_execute(p);
  std::vector<fftoracle::Cld> y(n / 2 + 1);
  for (int i = 0; i <= n / 2; ++i) y[i] = fftoracle::Cld(out[i][0], out[i][1]);
  fftw_destroy_plan(p);
  fftw_free(in);
  fftw_free(out);
  return y;
}

// The forward result is compared unscaled, so ctx must not scale its forward direction; with
// roundTrip its inverse must also apply 1/n. A failed ASSERT leaves only this function, and the
// calling test goes on.
void checkReal(const BuiltContext& ctx, const std::vector<float>& x, bool roundTrip) {
  const size_t n = x.size();
  const int order = ctx.order();
  ASSERT_EQ(ctx.status(), nrxStatusOk);
  const auto* c = static_cast<const nrxsFFTContext_R_32f*>(ctx.ctx());
  // CCS output holds n/2 + 1 bins as re, im pairs, hence n + 2 floats: 524290 floats for 262145
  // bins at order 19.
  std::vector<float> ccs(n + 2);
  ASSERT_EQ(nrxsFFTFwd_RToCCS_32f(x.data(), ccs.data(), c, nullptr), nrxStatusOk);
  std::vector<Cf> y(n / 2 + 1);
  std::memcpy(y.data(), ccs.data(), 4 * (n + 2));
  EXPECT_LE(fftoracle::compare(y, fftwDoubleReal(x)).rmsRelative, 2 * fftoracle::rmsBound(order));
  if (!roundTrip) return;
  std::vector<float> back(n);
  ASSERT_EQ(nrxsFFTInv_CCSToR_32f(ccs.data(), back.data(), c, nullptr), nrxStatusOk);
  // Root of the error energy over the signal energy, summed in double. An all-zero x would give
  // 0/0, a NaN that fails the comparison. The allowance is twice the forward one, as back carries
  // the rounding of both transforms.
  double err = 0, ref2 = 0;
  for (size_t i = 0; i < n; ++i) {
    err += (back[i] - x[i]) * static_cast<double>(back[i] - x[i]);
    ref2 += x[i] * static_cast<double>(x[i]);
  }
  EXPECT_LE(std::sqrt(err / ref2), 4 * fftoracle::rmsBound(order));
}

// Views n/2 complex samples as n floats, so n must be even; an odd n would copy one float more
// than r holds.
std::vector<float> randomReal(size_t n, uint32_t seed) {
  std::vector<float> x(n);
  const std::vector<Cf> r = fftoracle::randomSignal(n / 2, seed);
  std::memcpy(x.data(), r.data(), 4 * n);
  return x;
}

// The square-root flag scales both directions alike, by 1/512 at n = 2^18. The one-sided flags
// give 1/n in their own direction and 1 in the other, so any of the three makes a forward and
// inverse pair return the input.
double scaleOf(int flag, bool inverse, size_t n) {
  if (flag == nrxFftScaleSqrt) return 1.0 / std::sqrt(static_cast<double>(n));
  if ((flag == nrxFftScaleForward && !inverse) || (flag == nrxFftScaleInverse && inverse)) return 1.0 / n;
  return 1.0;
}

}  // namespace large
}  // namespace ffttest
