/*
 * Measures how far decoded PCM departs from its reference, in the time domain and through FFTW
 * spectra. Samples are interleaved; frame i of the reference is compared with frame i + delay of
 * the decoded signal, the sign convention findDelay returns, so the delay has to be known before
 * the pairwise figures are taken. Those figures first cut both signals to their shared range with
 * alignedRange. Plans are made and destroyed under one process-wide lock, while the transforms
 * themselves run outside it.
 */
#include "support/aac/AudioMetrics.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <mutex>

namespace aactest {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Frames dropped at both ends of the shared range, which keeps start-up and flush effects out of
// the averaged figures.
constexpr long kMargin = 4096;

// FFTW's planner is not thread safe.
std::mutex& planLock() {
  static std::mutex m;
  return m;
}

// |X[k]|^2 of the real signal x zero padded to n (n / 2 + 1 bins).
std::vector<double> powerSpectrum(const std::vector<double>& x, size_t n) {
  double* in = fftw_alloc_real(n);
  fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
  fftw_plan plan;
  {
    std::lock_guard<std::mutex> g(planLock());
    plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
  }
  // Filling comes after planning because FFTW may overwrite the arrays while it plans;
  // FFTW_ESTIMATE leaves them alone, but the order holds for other planner flags too.
  std::fill(in, in + n, 0.0);
  std::copy(x.begin(), x.begin() + std::min(x.size(), n), in);
  fftw_execute(plan);
  std::vector<double> p(n / 2 + 1);
  // The powers are not normalised by n. Callers use them in ratios of equal-length transforms,
  // where the factor cancels.
  for (size_t k = 0; k < p.size(); ++k) p[k] = out[k][0] * out[k][0] + out[k][1] * out[k][1];
  {
    std::lock_guard<std::mutex> g(planLock());
    fftw_destroy_plan(plan);
  }
  fftw_free(in);
  fftw_free(out);
  return p;
}

size_t pow2AtLeast(size_t n) {
  size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

long frames(const std::vector<int16_t>& s, int channels) { return static_cast<long>(s.size() / channels); }

// The aligned frame range [from, to) of the input.
void alignedRange(const AudioPair& p, long margin, long* from, long* to) {
  // With 48000 reference frames, 50000 decoded, a delay of 2112 and a margin of 4096, the range is
  // 4096 to min(48000, 47888) - 4096 = 43792. A negative delay moves the start up instead, so that
  // i + delay never falls below zero. Short signals can give to <= from, which callers must take
  // as empty.
  const long nr = frames(*p.ref, p.channels), nd = frames(*p.dec, p.channels);
  *from = std::max(margin, -p.delay + margin);
  *to = std::min(nr, nd - p.delay) - margin;
}

double refAt(const AudioPair& p, long i, int c) { return (*p.ref)[static_cast<size_t>(i) * p.channels + c]; }
// Valid only for frames inside alignedRange, since the delay is added without a bounds check.
double decAt(const AudioPair& p, long i, int c) {
  return (*p.dec)[static_cast<size_t>(i + p.delay) * p.channels + c];
}

double ratioDb(double signal, double noise) {
  // Noise is tested first, so two zero sums give 200, the value for identical signals.
  if (noise <= 0.0) return 200.0;
  if (signal <= 0.0) return -200.0;
  return 10.0 * std::log10(signal / noise);
}

// The long-term power spectrum (Hann frames of 2048, hop 1024, summed over
// channels) of frames [from, to) of s, shifted by shift frames.
std::vector<double> longTerm(const std::vector<int16_t>& s, int channels, long from, long to, long shift = 0) {
  const size_t n = 2048;
  std::vector<double> acc(n / 2 + 1, 0.0);
  double* in = fftw_alloc_real(n);
  fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
  fftw_plan plan;
  {
    std::lock_guard<std::mutex> g(planLock());
    plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
  }
  for (int c = 0; c < channels; ++c) {
    // Only whole windows count: 4096 frames give three, at offsets 0, 1024 and 2048, and fewer
    // than 2048 frames leave the spectrum all zero. Power is added per channel, so channels in
    // opposite phase do not cancel.
    for (long at = from; at + static_cast<long>(n) <= to; at += static_cast<long>(n / 2)) {
      for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * kPi * (i + 0.5) / n);
        in[i] = w * s[static_cast<size_t>(at + shift + static_cast<long>(i)) * channels + c];
      }
      fftw_execute(plan);
      for (size_t k = 0; k <= n / 2; ++k) acc[k] += out[k][0] * out[k][0] + out[k][1] * out[k][1];
    }
  }
  {
    std::lock_guard<std::mutex> g(planLock());
    fftw_destroy_plan(plan);
  }
  fftw_free(in);
  fftw_free(out);
  return acc;
}

// Maps a frequency to the Bark scale; 1000 Hz comes out at about 8.5.
double bark(double hz) { return 13.0 * std::atan(0.00076 * hz) + 3.5 * std::atan((hz / 7500.0) * (hz / 7500.0)); }

}  // namespace

long findDelay(const std::vector<int16_t>& ref, const std::vector<int16_t>& dec, int channels, long maxLag) {
  const long nr = frames(ref, channels), nd = frames(dec, channels);
  // The zero padding keeps the circular correlation from wrapping into the searched lags. Two
  // signals of 48000 frames with maxLag 4096 need 52097 points, rounded up to 65536.
  const size_t n = pow2AtLeast(static_cast<size_t>(std::max(nr, nd) + maxLag + 1));
  double* a = fftw_alloc_real(n);
  double* b = fftw_alloc_real(n);
  fftw_complex* A = fftw_alloc_complex(n / 2 + 1);
  fftw_complex* B = fftw_alloc_complex(n / 2 + 1);
  fftw_plan pa, pb, pi;
  {
    std::lock_guard<std::mutex> g(planLock());
    pa = fftw_plan_dft_r2c_1d(static_cast<int>(n), a, A, FFTW_ESTIMATE);
    pb = fftw_plan_dft_r2c_1d(static_cast<int>(n), b, B, FFTW_ESTIMATE);
    // The inverse transform writes the correlation over the samples in a, so a no longer holds the
    // reference after it runs. The result is scaled by n, which does not move the peak.
    pi = fftw_plan_dft_c2r_1d(static_cast<int>(n), A, a, FFTW_ESTIMATE);
  }
  std::fill(a, a + n, 0.0);
  std::fill(b, b + n, 0.0);
  for (long i = 0; i < nr; ++i) {
    // Channels are summed to mono, because one delay is sought for all of them.
    for (int c = 0; c < channels; ++c) a[i] += ref[static_cast<size_t>(i) * channels + c];
  }
  for (long i = 0; i < nd; ++i) {
    for (int c = 0; c < channels; ++c) b[i] += dec[static_cast<size_t>(i) * channels + c];
  }
  fftw_execute(pa);
  fftw_execute(pb);
  // corr[l] = sum a[i] b[i + l]: conj(A) B.
  for (size_t k = 0; k <= n / 2; ++k) {
    const std::complex<double> x(A[k][0], -A[k][1]), y(B[k][0], B[k][1]);
    const std::complex<double> z = x * y;
    A[k][0] = z.real();
    A[k][1] = z.imag();
  }
  fftw_execute(pi);
  long best = 0;
  double bestValue = -1e300;
  for (long l = -maxLag; l <= maxLag; ++l) {
    // Negative lags sit at the end of the circular result: lag -3 with n = 65536 is read at 65533.
    // On a tie the smallest lag stays, so silence returns -maxLag.
    const double v = a[(l + static_cast<long>(n)) % static_cast<long>(n)];
    if (v > bestValue) {
      bestValue = v;
      best = l;
    }
  }
  {
    std::lock_guard<std::mutex> g(planLock());
    fftw_destroy_plan(pa);
    fftw_destroy_plan(pb);
    fftw_destroy_plan(pi);
  }
  fftw_free(a);
  fftw_free(b);
  fftw_free(A);
  fftw_free(B);
  return best;
}

// One ratio over the whole range, so loud passages dominate; segmentalSnrDb weighs its segments
// equally.
double snrDb(const AudioPair& p) {
  long from = 0, to = 0;
  alignedRange(p, kMargin, &from, &to);
  double s = 0.0, e = 0.0;
  for (long i = from; i < to; ++i) {
    for (int c = 0; c < p.channels; ++c) {
      const double x = refAt(p, i, c), d = x - decAt(p, i, c);
      s += x * x;
      e += d * d;
    }
  }
  return ratioDb(s, e);
}

double segmentalSnrDb(const AudioPair& p) {
  long from = 0, to = 0;
  alignedRange(p, kMargin, &from, &to);
  // Segments last 20 ms, 960 frames at 48000 Hz. The floor is the mean square at -60 dB of full
  // scale, 32.768 squared or about 1074.
  const long seg = p.rate / 50;
  const double floor = std::pow(32768.0 * std::pow(10.0, -60.0 / 20.0), 2.0);
  double sum = 0.0;
  int count = 0;
  for (long at = from; at + seg <= to; at += seg) {
    double s = 0.0, e = 0.0;
    for (long i = at; i < at + seg; ++i) {
      for (int c = 0; c < p.channels; ++c) {
        const double x = refAt(p, i, c), d = x - decAt(p, i, c);
        s += x * x;
        e += d * d;
      }
    }
    if (s / (seg * p.channels) < floor) continue;
    // The clamp stops an exact segment, 200 dB from ratioDb, from swamping the mean; it counts as
    // 60.
    sum += std::max(-10.0, std::min(60.0, ratioDb(s, e)));
    ++count;
  }
  return count ? sum / count : 0.0;
}

double snrBelowDb(const AudioPair& p, double hz) {
  long from = 0, to = 0;
  alignedRange(p, kMargin, &from, &to);
  if (to <= from) return 0.0;
  const size_t n = pow2AtLeast(static_cast<size_t>(to - from));
  // For 5000 Hz at a rate of 48000 and n = 65536 this is 6826, and bins 0 to 6825 are summed.
  const size_t top = static_cast<size_t>(hz / p.rate * n);
  double s = 0.0, e = 0.0;
  for (int c = 0; c < p.channels; ++c) {
    std::vector<double> x(static_cast<size_t>(to - from)), d(x.size());
    for (long i = from; i < to; ++i) {
      x[i - from] = refAt(p, i, c);
      d[i - from] = x[i - from] - decAt(p, i, c);
    }
    const std::vector<double> X = powerSpectrum(x, n), D = powerSpectrum(d, n);
    for (size_t k = 0; k < top && k < X.size(); ++k) {
      s += X[k];
      e += D[k];
    }
  }
  return ratioDb(s, e);
}

double barkDistanceDb(const AudioPair& p) {
  long from = 0, to = 0;
  alignedRange(p, kMargin, &from, &to);
  const std::vector<double> r = longTerm(*p.ref, p.channels, from, to);
  const std::vector<double> d = longTerm(*p.dec, p.channels, from, to, p.delay);
  // At 48000 Hz the Nyquist frequency lies near 24.9 Bark, which gives 25 bands. The loop below
  // starts at bin 1 to leave out DC.
  const int bands = static_cast<int>(std::ceil(bark(p.rate / 2.0)));
  std::vector<double> rb(bands, 0.0), db(bands, 0.0);
  for (size_t k = 1; k < r.size(); ++k) {
    const int b = std::min(bands - 1, static_cast<int>(bark(k * static_cast<double>(p.rate) / 2048.0)));
    rb[b] += r[k];
    db[b] += d[k];
  }
  const double total = [&] {
    double t = 0.0;
    for (double v : rb) t += v;
    return t;
  }();
  double sum = 0.0;
  int count = 0;
  for (int b = 0; b < bands; ++b) {
    if (rb[b] <= total * 1e-9) continue;  // bands 90 dB below the whole carry nothing
    // The small offsets keep the logarithm finite when the decoded band is empty.
    const double diff = 10.0 * std::log10((db[b] + 1e-3) / (rb[b] + 1e-3));
    sum += diff * diff;
    ++count;
  }
  return count ? std::sqrt(sum / count) : 0.0;
}

double bandwidthHz(const std::vector<int16_t>& s, int channels, int rate) {
  const std::vector<double> lt = longTerm(s, channels, 0, frames(s, channels));
  const double peak = *std::max_element(lt.begin(), lt.end());
  if (peak <= 0.0) return 0.0;
  for (size_t k = lt.size(); k-- > 0;) {
    // A power ratio of 1e-3 is -30 dB, so this finds the highest bin within 30 dB of the strongest
    // one. At 48000 Hz bin 640 means 15000 Hz.
    if (lt[k] >= peak * 1e-3) return k * static_cast<double>(rate) / 2048.0;
  }
  return 0.0;
}

double rmsDbfs(const std::vector<int16_t>& s, int channels, size_t from, size_t to) {
  double e = 0.0;
  for (size_t i = from * channels; i < to * channels && i < s.size(); ++i) e += static_cast<double>(s[i]) * s[i];
  // The divisor covers the full requested range, so frames past the end of s count as silence.
  const double n = static_cast<double>((to - from) * channels);
  return e > 0.0 ? 10.0 * std::log10(e / n / (32768.0 * 32768.0)) : -200.0;
}

int maxAbsDiff(const AudioPair& p) {
  long from = 0, to = 0;
  // No margin here: the first and last shared frames count too.
  alignedRange(p, 0, &from, &to);
  int m = 0;
  for (long i = from; i < to; ++i) {
    for (int c = 0; c < p.channels; ++c) {
      m = std::max(m, static_cast<int>(std::fabs(refAt(p, i, c) - decAt(p, i, c))));
    }
  }
  return m;
}

std::string metricsLine(const AudioPair& p) {
  char line[256];
  std::snprintf(line, sizeof line, "delay=%ld snr=%.2f segsnr=%.2f snr5k=%.2f bark=%.2f bw_ref=%.0f bw_dec=%.0f",
                p.delay, snrDb(p), segmentalSnrDb(p), snrBelowDb(p, 5000.0), barkDistanceDb(p),
                bandwidthHz(*p.ref, p.channels, p.rate), bandwidthHz(*p.dec, p.channels, p.rate));
  return line;
}

std::vector<WindowFigures> windowedFigures(const AudioPair& p, int c, long window) {
  std::vector<WindowFigures> out;
  long from = 0, to = 0;
  alignedRange(p, 0, &from, &to);
  for (long at = from; window > 0 && at + window <= to; at += window) {
    double xx = 0.0, yy = 0.0, xy = 0.0, e = 0.0;
    for (long i = at; i < at + window; ++i) {
      const double x = refAt(p, i, c), y = decAt(p, i, c);
      xx += x * x;
      yy += y * y;
      xy += x * y;
      e += (x - y) * (x - y);
    }
    WindowFigures w;
    w.firstFrame = at;
    // Correlation ignores gain while the SNR does not: a decoded signal at half amplitude has
    // correlation 1 but about 6 dB.
    w.correlation = xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
    w.snrDb = ratioDb(xx, e);
    out.push_back(w);
  }
  return out;
}

std::vector<BandLevel> thirdOctaveLevels(const std::vector<int16_t>& s, int channels, int rate, long from, long to,
                                         long shift) {
  const std::vector<double> spectrum = longTerm(s, channels, from, to, shift);
  const double binHz = static_cast<double>(rate) / 2048.0;
  std::vector<BandLevel> out;
  // The first centre is about 24.8 Hz. At 48000 Hz the last band is k = 13, centred near 20159 Hz,
  // as the next one would end above 24000.
  for (int k = -16;; ++k) {
    BandLevel b;
    b.centre = 1000.0 * std::pow(2.0, k / 3.0);
    b.low = b.centre * std::pow(2.0, -1.0 / 6.0);
    b.high = b.centre * std::pow(2.0, 1.0 / 6.0);
    if (b.high > rate / 2.0) break;
    double sum = 0.0;
    int lines = 0;
    for (size_t i = 1; i < spectrum.size(); ++i) {
      const double hz = static_cast<double>(i) * binHz;
      if (hz >= b.low && hz < b.high) {
        sum += spectrum[i];
        ++lines;
      }
    }
    // Narrow low bands may hold no bin: at 48000 Hz the one at 31.25 Hz falls between 23.4 and
    // 46.9 and is left out. Identify entries by centre, not by position.
    if (lines == 0) continue;
    b.db = 10.0 * std::log10(sum + 1e-9);
    out.push_back(b);
  }
  return out;
}

std::vector<double> blockEnergies(const std::vector<int16_t>& s, int channels, long from, long to) {
  std::vector<double> out;
  // Entry j covers 64 frames from from + 64 * j, and a shorter tail is dropped: 200 frames give 3
  // entries. The caller keeps the range inside s.
  for (long at = from; at + 64 <= to; at += 64) {
    double e = 0.0;
    for (long i = at; i < at + 64; ++i) {
      for (int c = 0; c < channels; ++c) {
        const double v = s[static_cast<size_t>(i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
        e += v * v;
      }
    }
    out.push_back(e);
  }
  return out;
}

}  // namespace aactest
