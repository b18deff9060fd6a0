/*
 * Checks the SBR encoder's analysis stages one by one: the 64-band QMF filter and its window, the
 * 2:1 resampler, the energy layout and the tonality estimate. Results are held against
 * double-precision models from the test support code where there is one, and against values worked
 * out by hand for tones, impulses, constants and silence. The QMF tests get their filter context
 * from a small helper that asks for the size first and then initialises a block of its own. The
 * random inputs come from fixed seeds, so a failure can be repeated.
 */
#include "codec/aacenc/sbr/sbr_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "codec/aacenc/sbr/sbr_tables.h"
#include "tests/support/aac/AacTables.h"
#include "tests/support/aac/SbrAnalysisModel.h"
#include "tests/support/primitives/AllocHook.h"
#include "tests/support/primitives/PageGuard.h"

namespace {

using nrxtest::aac::Cd;

const double kPi = 3.14159265358979323846;

// Builds a filter context in two calls: a null context only yields the size, the second call
// initialises the block. ctx points into mem, so a copied Qmf would still refer to the first
// object's block.
struct Qmf {
  Qmf() {
    EXPECT_EQ(ownAnalysisFilterInitAlloc_SBREnc_RToC_32f32fc(nullptr, &size), 0);
    // The 64 spare bytes leave room for the 8-byte shift of ctx.
    mem.assign(static_cast<size_t>(size) + 64, 0);
    // An address of the block that is not 64-byte aligned.
    ctx = reinterpret_cast<SbrQmfAnalysis*>(mem.data() + 8);
    int32_t again = 0;
    EXPECT_EQ(ownAnalysisFilterInitAlloc_SBREnc_RToC_32f32fc(ctx, &again), 0);
    EXPECT_EQ(again, size);
  }
  int32_t size = 0;
  std::vector<uint8_t> mem;
  SbrQmfAnalysis* ctx = nullptr;
};

// The largest modulus, 0 for an empty vector; it sets the scale of the tolerance for a slot.
double maxAbs(const std::vector<Cd>& y) {
  double m = 0;
  for (const Cd& v : y) m = std::max(m, std::abs(v));
  return m;
}

TEST(SbrQmfAnalysis, ContextSize) {
  int spec = 0, init = 0, work = 0;
  ASSERT_EQ(nrxsFFTGetSize_C_32fc(6, nrxFftNoScale, 2, &spec, &init, &work), nrxStatusOk);
  Qmf q;
  // One block holds everything: the struct, then the FFT spec, then the work buffer. The init
  // bytes are part of the size as well, so init + work bytes follow the start of workBuffer.
  EXPECT_EQ(q.size, static_cast<int32_t>(sizeof(SbrQmfAnalysis)) + spec + init + work);
  EXPECT_EQ(q.ctx->specMem, reinterpret_cast<uint8_t*>(q.ctx) + sizeof(SbrQmfAnalysis));
  EXPECT_EQ(q.ctx->workBuffer, q.ctx->specMem + spec);
  EXPECT_NE(q.ctx->spec, nullptr);
}

TEST(SbrQmfAnalysis, SlotsMatchTheDirectSum) {
  Qmf q;
  std::mt19937 rng(11);
  // Full 16-bit scale and unit scale: the tolerance follows the largest reference value, so the
  // error has to shrink with the signal.
  for (float range : {32768.0f, 1.0f}) {
    std::uniform_real_distribution<float> u(-range, range);
    // Each slot reads 640 samples and starts 64 after the one before; the eighth starts at 448 and
    // ends exactly at 1088. The model sees only those 640, so a match also shows that the filter
    // carries nothing over from the previous slot.
    std::vector<float> x(640 + 64 * 7);
    for (float& v : x) v = u(rng);
    for (int slot = 0; slot < 8; ++slot) {
      const float* src = x.data() + 64 * slot;
      nrx32fc y[64];
      {
        // The inner scope ends the counting before the models below allocate their vectors.
        nrxtest::CountingAllocator counting;
        ASSERT_EQ(ownAnalysisFilter_SBREnc_RToC_32f32fc(src, y, q.ctx), 0);
        EXPECT_EQ(counting.allocations(), 0);
      }
      const std::vector<double> fold = nrxtest::aac::sbrModelFold(src, sbrQmfWindow);
      const std::vector<Cd> ref = nrxtest::aac::sbrModelModulation(fold);
      const double tol = 1e-5 * maxAbs(ref);
      for (int k = 0; k < 64; ++k) {
        EXPECT_NEAR(y[k].re, ref[static_cast<size_t>(k)].real(), tol) << k;
        EXPECT_NEAR(y[k].im, ref[static_cast<size_t>(k)].imag(), tol) << k;
      }
      // The modulation half alone on the same folded vector.
      float uf[128];
      for (int n = 0; n < 128; ++n) {
        float s = src[639 - n] * sbrQmfWindow[n];
        // Folds 640 windowed samples into 128, newest first: n = 127 with j = 4 takes src[0] and
        // window entry 639. The sum is in float and in this order because the results are compared
        // for exact equality below; another order could round differently.
        for (int j = 1; j < 5; ++j) s += src[639 - n - 128 * j] * sbrQmfWindow[n + 128 * j];
        uf[n] = s;
      }
      nrx32fc z[64];
      ASSERT_EQ(ownsAnalysisFilter_SBREnc_FT_fp(uf, z, q.ctx->spec, q.ctx->workBuffer), 0);
      for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(z[k].re, y[k].re);
        EXPECT_EQ(z[k].im, y[k].im);
      }
    }
  }
}

TEST(SbrQmfAnalysis, TonesAndSilence) {
  Qmf q;
  for (int k : {0, 5, 27, 63}) {
    std::vector<float> x(640);
    // A cosine at (k + 0.5) * pi / 64 lies in the middle of band k, so its energy belongs in that
    // band and the others must stay at least 40 dB lower. Bands 0 and 63 are the two ends of the
    // range.
    for (int n = 0; n < 640; ++n) x[static_cast<size_t>(n)] = static_cast<float>(std::cos(kPi * (k + 0.5) * n / 64));
    nrx32fc y[64];
    ownAnalysisFilter_SBREnc_RToC_32f32fc(x.data(), y, q.ctx);
    const double peak = y[k].re * y[k].re + y[k].im * y[k].im;
    EXPECT_GE(peak, 2000.0) << k;
    EXPECT_LE(peak, 2060.0) << k;
    for (int b = 0; b < 64; ++b) {
      if (b == k) continue;
      EXPECT_LE(y[b].re * y[b].re + y[b].im * y[b].im, peak * 1e-4) << k << " " << b;
    }
  }
  std::vector<float> silence(640, 0.0f);
  nrx32fc y[64];
  ownAnalysisFilter_SBREnc_RToC_32f32fc(silence.data(), y, q.ctx);
  for (const nrx32fc& v : y) {
    EXPECT_EQ(v.re, 0.0f);
    EXPECT_EQ(v.im, 0.0f);
  }
}

TEST(SbrQmfWindow, IdentifyingValuesAndSymmetry) {
  const float* c = sbrQmfWindow;
  EXPECT_EQ(c[127], -0.0121853f);
  EXPECT_EQ(c[513], -0.0121853f);
  const struct {
    int n;
    double v;
  } known[] = {{0, 0.0}, {128, 0.0132718217}, {256, 0.3611589968}, {320, 0.8537385464}, {384, -0.3611589968},
               {512, -0.0132718217}};
  // Floats near 0.85 lie about 6e-8 apart, so for the largest entry a tolerance of 1e-9 admits a
  // single float value.
  for (const auto& k : known) EXPECT_NEAR(c[k.n], k.v, 1e-9) << k.n;
  EXPECT_NEAR(c[1], -0.0005525287, 2e-10);
  EXPECT_EQ(c[1], c[639]);
  // Entry n mirrors entry 640 - n, with the sign turned at 128 and 256 only: c[128] is 0.01327 and
  // c[512] is -0.01327. Entry 0 has no partner and 320 is its own.
  for (int n = 1; n < 320; ++n) {
    if (n == 128 || n == 256) {
      EXPECT_EQ(c[640 - n], -c[n]) << n;
    } else {
      EXPECT_EQ(c[640 - n], c[n]) << n;
    }
  }
  for (int n = 0; n < 640; ++n) EXPECT_LE(std::fabs(c[n]), c[320]);
}

// Every entry against the data file read by the test loader: the file's
// value rounded to float, but for c[127] and its mirror c[513], where the
// encoder keeps its own value.
TEST(SbrQmfWindow, EqualsTheDataFile) {
  const aactest::AacTables tables(QAST_SHARED_DATA_DIR);
  ASSERT_TRUE(tables.ok());
  const std::vector<double>& file = tables.sbrQmfWindow();
  ASSERT_EQ(file.size(), 640u);
  int overridden = 0;
  for (int n = 0; n < 640; ++n) {
    const double v = file[static_cast<size_t>(n)];
    if (n == 127 || n == 513) {
      // Pins the file's value too, so a change in the data file shows up here and not only as a
      // difference from the encoder's table.
      EXPECT_EQ(v, -0.0121849995) << n;
      EXPECT_EQ(sbrQmfWindow[n], static_cast<float>(-0.0121853)) << n;
      EXPECT_NE(sbrQmfWindow[n], static_cast<float>(v)) << n;
      ++overridden;
    } else {
      EXPECT_EQ(sbrQmfWindow[n], static_cast<float>(v)) << n;
    }
  }
  EXPECT_EQ(overridden, 2);
}

TEST(SbrResampler, TapsAndResponse) {
  const float* h = sbrDecimationTaps;
  double half = 0;
  for (int j = 0; j < 32; ++j) {
    EXPECT_EQ(h[j], h[63 - j]);
    // The taps are symmetric, so twice half their sum is the gain at frequency 0: 1.0018903, or
    // about 0.016 dB, inside the 0.02 dB allowed in the pass band below.
    half += h[j];
  }
  EXPECT_NEAR(2 * half, 1.0018903, 1e-6);
  // The response in double (0 dB a gain of 1), f in units of the input rate.
  auto gainDb = [&](double f) {
    Cd s = 0;
    for (int j = 0; j < 64; ++j) s += static_cast<double>(h[j]) * std::polar(1.0, -2 * kPi * f * j);
    return 20 * std::log10(std::abs(s));
  };
  for (double f = 0; f <= 0.11; f += 0.001) EXPECT_LE(std::fabs(gainDb(f)), 0.02) << f;
  // The -3 dB point.
  double lo = 0.11, hi = 0.16;
  // Bisection: lo stays where the gain is above -3.0103 dB, which is half the power, and hi where
  // it is not. 60 halvings of a range of 0.05 leave only rounding.
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (gainDb(mid) > -3.0103 ? lo : hi) = mid;
  }
  EXPECT_NEAR(lo, 0.1304, 0.001);
  for (double f = 0.16; f <= 0.5; f += 0.0005) EXPECT_LE(gainDb(f), -54.0) << f;
}

TEST(SbrResampler, MatchesTheFormula) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-32768.0f, 32768.0f);
  // Output i is the sum of h[j] * src[65 + 2i - j] for j from 0 to 63. The last output, i = 1023,
  // therefore reads up to src[2111], and the first starts at src[2].
  std::vector<float> src(2112);
  for (float& v : src) v = u(rng);
  std::vector<float> dst(1024);
  ASSERT_EQ(sbrencResampler_v2_32f(src.data(), dst.data()), 0);
  const std::vector<double> ref = nrxtest::aac::sbrModelResampler(src.data(), sbrDecimationTaps);
  for (int i = 0; i < 1024; ++i) EXPECT_NEAR(dst[static_cast<size_t>(i)], ref[static_cast<size_t>(i)], 1e-5 * 32768) << i;

  // An impulse at new sample m (src index 65 + m) gives h[2i - m].
  for (int m : {0, 1, 2, 63, 1000, 2046}) {
    std::vector<float> imp(2112, 0.0f);
    imp[static_cast<size_t>(65 + m)] = 1.0f;
    sbrencResampler_v2_32f(imp.data(), dst.data());
    for (int i = 0; i < 1024; ++i) {
      const int j = 2 * i - m;
      EXPECT_EQ(dst[static_cast<size_t>(i)], j >= 0 && j <= 63 ? sbrDecimationTaps[j] : 0.0f) << m << " " << i;
    }
  }
  std::vector<float> constant(2112, 1000.0f);
  sbrencResampler_v2_32f(constant.data(), dst.data());
  // A constant input is multiplied by the sum of the taps, 1.0018903.
  for (float v : dst) EXPECT_NEAR(v, 1001.8903, 1e-3);
}

TEST(SbrResamplerDeathTest, ReadsNothingPastIndex2111) {
  // The array ends at the guard page, so a read of index 2112 faults. EXPECT_EXIT runs the call in
  // a child process, which exits with 0 only if the call returns.
  nrxtest::PageGuarded<float> guarded(2112, nrxtest::PageSide::kAfter);
  for (size_t i = 0; i < 2112; ++i) guarded.ptr()[i] = static_cast<float>(i % 17);
  std::vector<float> dst(1024);
  EXPECT_EXIT(
      {
        sbrencResampler_v2_32f(guarded.ptr(), dst.data());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SbrCalcNrg, Layouts) {
  std::vector<nrx32fc> qmf(2048), qmfT(2048);
  std::vector<float> nrg(4096), nrgT(4096);
  // Previous frame: 2048..4095 hold distinct values before the call.
  for (int i = 0; i < 2048; ++i) nrg[static_cast<size_t>(2048 + i)] = -1.0f - static_cast<float>(i);
  for (int s = 0; s < 32; ++s) {
    for (int k = 0; k < 64; ++k) qmf[static_cast<size_t>(64 * s + k)] = {static_cast<float>(s), static_cast<float>(k)};
  }
  // The call moves the previous frame to the lower half of nrg and puts the new energies in the
  // upper half. With s = 2 and k = 5, nrg[133] becomes -134 and nrg[2181] becomes 4 + 25 = 29. In
  // the transposed array each band has 64 entries, 32 old and then 32 new: -134 at 322 and 29 at
  // 354.
  sbrencCalcNrg(qmf.data(), qmfT.data(), nrg.data(), nrgT.data());
  for (int s = 0; s < 32; ++s) {
    for (int k = 0; k < 64; ++k) {
      const float prev = -1.0f - static_cast<float>(64 * s + k);
      const float now = static_cast<float>(s * s + k * k);
      EXPECT_EQ(nrg[static_cast<size_t>(64 * s + k)], prev);
      EXPECT_EQ(nrg[static_cast<size_t>(2048 + 64 * s + k)], now);
      EXPECT_EQ(nrgT[static_cast<size_t>(64 * k + s)], prev);
      EXPECT_EQ(nrgT[static_cast<size_t>(64 * k + 32 + s)], now);
      EXPECT_EQ(qmfT[static_cast<size_t>(32 * k + s)].re, static_cast<float>(s));
      EXPECT_EQ(qmfT[static_cast<size_t>(32 * k + s)].im, static_cast<float>(k));
    }
  }
}

TEST(SbrTonality, MatchesTheFormulaAndEdgeCases) {
  std::mt19937 rng(9);
  std::normal_distribution<double> g(0.0, 1.0);
  // Narrows a band of 32 slots to float and runs the estimate; a, b and e receive the values for
  // the first half, the second half and the mean energy.
  auto run = [](const std::vector<Cd>& band, float* a, float* b, float* e) {
    nrx32fc x[32];
    for (int n = 0; n < 32; ++n) x[n] = {static_cast<float>(band[static_cast<size_t>(n)].real()),
                                         static_cast<float>(band[static_cast<size_t>(n)].imag())};
    EXPECT_EQ(ownEstimateTNR_SBR_32f(x, a, b, e), 0);
  };
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<Cd> band(32);
    // Coloured noise, so the tonality is of order 1.
    Cd prev = 0;
    for (Cd& v : band) {
      v = Cd(g(rng), g(rng)) * 100.0 + 0.7 * prev;
      prev = v;
    }
    // The model runs on the float values the function sees.
    for (Cd& v : band) v = Cd(static_cast<float>(v.real()), static_cast<float>(v.imag()));
    float a, b, e;
    run(band, &a, &b, &e);
    const nrxtest::aac::SbrModelTonality m = nrxtest::aac::sbrModelTonality(band);
    // Relative tolerance, with a small absolute part for values close to zero.
    EXPECT_NEAR(a, m.first, 1e-4 * std::fabs(m.first) + 1e-6) << trial;
    EXPECT_NEAR(b, m.second, 1e-4 * std::fabs(m.second) + 1e-6) << trial;
    EXPECT_NEAR(e, m.meanEnergy, 1e-5 * m.meanEnergy) << trial;
  }
  // Starting from -1 shows that the call writes the zeros itself. A 0 / 0 in a silent band would
  // give NaN, which fails the equality checks.
  float a = -1, b = -1, e = -1;
  run(std::vector<Cd>(32, 0.0), &a, &b, &e);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 0.0f);
  EXPECT_EQ(e, 0.0f);
  std::vector<Cd> half(32, 0.0);
  // Only the second half carries a signal, so the first value must be exactly 0 although the band
  // as a whole has energy.
  for (int n = 16; n < 32; ++n) half[static_cast<size_t>(n)] = Cd(g(rng), g(rng));
  run(half, &a, &b, &e);
  EXPECT_EQ(a, 0.0f);
  // One complex exponential with independent noise 60 dB below it.
  std::vector<Cd> tone(32);
  for (int n = 0; n < 32; ++n) tone[static_cast<size_t>(n)] = std::polar(1000.0, 0.9 * n) + Cd(g(rng), g(rng));
  run(tone, &a, &b, &e);
  // An amplitude of 1000 is a power of 1e6, so the limit of 1e4 leaves ample room for the spread
  // of the noise in 32 samples.
  EXPECT_GT(a, 1e4f);
  EXPECT_GT(b, 1e4f);
}

}  // namespace
