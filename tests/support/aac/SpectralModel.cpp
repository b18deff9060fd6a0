/*
 * Recomputes in double precision the spectrum behind each coded line and tests the quantised
 * integers read from a stream against it. encodeAndCheck encodes the signal, reads the stream back
 * and passes it to checkCodedLines. For each frame that function gets a spectrum per channel from
 * SpectralModel::lines, which chains block, the window model and mdct, then turns masked bands
 * into mid and side and hands each channel to checkChannel. The window shape of one frame feeds
 * the next, so frames must be taken in order. All transforms of a model write to the same FFTW
 * buffers.
 */
#include "tests/support/aac/SpectralModel.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <sstream>

#include "support/aac/AacEncodeHarness.h"
#include "tests/support/audio/QuantOracle.h"

namespace aactest {

namespace {

// FFTW's planner is not thread safe.
std::mutex& planLock() {
  static std::mutex m;
  return m;
}

// The window sequence that is split into eight transforms of 128 lines. Any other value takes the
// single 1024-line path.
constexpr int kEightShort = 2;
constexpr int kLfe = 3;  // the element id of an LFE channel element

}  // namespace

// rate and channels must not be zero. At the 20 kHz cap and 44100 Hz the long line is 2048 * 20000
// / 44100 = 928.8, cut to 928, and the short line is 116. At 32000 Hz the same width gives 1280
// and 160, which the limits bring down to 1024 and 128.
BandLimits bandLimitsOf(int rate, int channels, int bitrate) {
  BandLimits l;
  const float r = static_cast<float>(bitrate) / static_cast<float>(channels);
  float w = (r < 40000.0f ? 4.3f : 5.0f) * nrxtest::quant::pow34EstimateModel(r);
  if (w > 20000.0f) w = 20000.0f;
  l.bandwidthHz = w;
  const float fs = static_cast<float>(rate);
  l.longLine = std::min(static_cast<int>(2048.0f * w / fs), 1024);
  l.shortLine = std::min(static_cast<int>(256.0f * w / fs), 128);
  // Without the branch below, the low-band lines equal the normal ones, so a bandwidth of 600 Hz
  // or less also holds for an LFE.
  l.lowLongLine = l.longLine;
  l.lowShortLine = l.shortLine;
  if (w > 600.0f) {
    l.lowLongLine = 1228800 / rate;
    l.lowShortLine = 153600 / rate;
  }
  return l;
}

// One DCT-IV plan per transform length, with its buffers.
struct SpectralModel::Fftw {
  struct Plan {
    int m = 0;
    double* in = nullptr;
    double* out = nullptr;
    fftw_plan plan = nullptr;
  };
  // Entry 0 yields 1024 lines from 2048 samples, entry 1 yields 128 from 256. mdct picks by this
  // order.
  Plan plans[2];
  Fftw() {
    // Making and destroying plans changes planner state shared by the whole process, so both take
    // the lock. fftw_execute does not need it, and mdct runs without it.
    std::lock_guard<std::mutex> g(planLock());
    const int sizes[2] = {1024, 128};
    for (int i = 0; i < 2; ++i) {
      plans[i].m = sizes[i];
      plans[i].in = fftw_alloc_real(static_cast<size_t>(sizes[i]));
      plans[i].out = fftw_alloc_real(static_cast<size_t>(sizes[i]));
      // The plan is tied to these two buffers, so input has to be written into them before each
      // execute. FFTW_ESTIMATE picks a plan without timing trial transforms.
      plans[i].plan = fftw_plan_r2r_1d(sizes[i], plans[i].in, plans[i].out, FFTW_REDFT11, FFTW_ESTIMATE);
    }
  }
  ~Fftw() {
    std::lock_guard<std::mutex> g(planLock());
    for (Plan& p : plans) {
      fftw_destroy_plan(p.plan);
      fftw_free(p.in);
      fftw_free(p.out);
    }
  }
};

SpectralModel::SpectralModel(const Pcm& pcm, int bitrate)
    : mPcm(pcm), mLimits(bandLimitsOf(pcm.rate, pcm.channels, bitrate)), mFftw(new Fftw) {}

// Defined here because the unique_ptr needs the complete Fftw type to delete it, and the header
// only declares that type.
SpectralModel::~SpectralModel() = default;

std::vector<float> SpectralModel::block(size_t unit, int ch) const {
  std::vector<float> x(2048, 0.0f);
  const size_t frames = mPcm.frames();
  for (size_t i = 0; i < 2048; ++i) {
    // Sample i of the block is input frame 1024 (n - 2) + i.
    const long long t = 1024LL * (static_cast<long long>(unit) - 2) + static_cast<long long>(i);
    // t is signed because the first units start before the input: unit 0 covers frames -2048 to -1
    // and is all zeros, unit 1 has zeros in its first half, and unit 2 starts at frame 0.
    // Positions past the end keep the zero from the vector's fill.
    if (t >= 0 && static_cast<size_t>(t) < frames) {
      x[i] = static_cast<float>(mPcm.samples[static_cast<size_t>(t) * static_cast<size_t>(mPcm.channels) +
                                             static_cast<size_t>(ch)]);
    }
  }
  return x;
}

// X[k] = 2 sum z[i] cos(2 pi / n (i + 1/2 + n/4)(k + 1/2)): the block folded
// into n/2 values and transformed by FFTW's REDFT11 (twice the DCT-IV).
std::vector<double> SpectralModel::mdct(const long double* z, int n) const {
  // Any n other than 2048 selects the 128-line plan, so n must be 2048 or 256.
  Fftw::Plan& p = mFftw->plans[n == 2048 ? 0 : 1];
  const int m = n / 2;
  const int h = m / 2;
  // For n = 2048, m is 1024 and h is 512. in[0] takes -z[1535] - z[1536] and in[512] takes z[0] -
  // z[1023], so each of the 2048 samples is used exactly once.
  for (int i = 0; i < h; ++i) {
    p.in[i] = static_cast<double>(-z[3 * h - 1 - i] - z[3 * h + i]);
    p.in[h + i] = static_cast<double>(z[i] - z[m - 1 - i]);
  }
  fftw_execute(p.plan);
  // The result is copied out because the next transform of this length overwrites the buffer.
  return std::vector<double>(p.out, p.out + m);
}

std::vector<double> SpectralModel::lines(size_t unit, int ch, int sequence, int shape, int prevShape) const {
  const std::vector<float> x = block(unit, ch);
  const nrxtest::aac::Samples z = mWindows.windowed(x.data(), sequence, shape, prevShape);
  if (sequence != kEightShort) return mdct(z.data(), 2048);
  std::vector<double> out;
  out.reserve(1024);
  for (int w = 0; w < 8; ++w) {
    // The windowed short samples lie as eight blocks of 256 in a row. Window 3 is read from sample
    // 768 and its lines land at 384 to 511.
    const std::vector<double> s = mdct(z.data() + 256 * w, 256);
    out.insert(out.end(), s.begin(), s.end());
  }
  return out;
}

namespace {

// What stays the same for all channels of one frame. The pointers are borrowed from
// checkCodedLines and its arguments, so a context must not outlive the frame's pass.
struct FrameContext {
  const SpectralModel* model;
  const std::vector<int>* longOffsets;
  const std::vector<int>* shortOffsets;
  bool perBand;
  LineCheck* result;
  size_t frame;
};

// Every failure is counted, but only the first 20 texts are kept, so a badly wrong stream does not
// fill memory with messages.
void fail(LineCheck* r, const std::string& what) {
  ++r->failures;
  if (r->firstFailures.size() < 20) r->firstFailures.push_back(what);
}

// The line ranges [from, to) of band b of group g in window order.
template <typename F>
void forBandLines(const ReadChannel& ch, const FrameContext& c, size_t g, int b, F f) {
  if (ch.windowSequence != kEightShort) {
    f((*c.longOffsets)[static_cast<size_t>(b)], (*c.longOffsets)[static_cast<size_t>(b) + 1], 0);
    return;
  }
  // With group lengths 3, 1, 4, group 2 starts at window 4 and f runs for windows 4 to 7, each
  // shifted by 128 lines a window.
  int w0 = 0;
  for (size_t k = 0; k < g; ++k) w0 += ch.groupLengths[k];
  for (int w = w0; w < w0 + ch.groupLengths[g]; ++w) {
    f(128 * w + (*c.shortOffsets)[static_cast<size_t>(b)], 128 * w + (*c.shortOffsets)[static_cast<size_t>(b) + 1], w);
  }
}

// x must already be in the form the channel codes, mid or side included. largest is shared by the
// element's channels, since mixing a pair spreads the error of the louder one into both.
void checkChannel(const ReadChannel& ch, const std::vector<double>& x, double largest, bool lfe, const FrameContext& c,
                  int channelIndex) {
  LineCheck* r = c.result;
  const BandLimits& lim = c.model->limits();
  const bool isShort = ch.windowSequence == kEightShort;
  if (isShort) ++r->shortFrames;
  const int bw = lfe ? (isShort ? lim.lowShortLine : lim.lowLongLine) : (isShort ? lim.shortLine : lim.longLine);
  const double delta = 1e-5 * largest;
  const size_t bands = static_cast<size_t>(ch.maxSfb);
  for (size_t g = 0; g < ch.groupLengths.size(); ++g) {
    for (size_t b = 0; b < bands; ++b) {
      // Band data is packed by maxSfb per group: with 12 bands, band 5 of group 2 is entry 29.
      const size_t i = g * bands + b;
      const int book = ch.bandCodebook[i];
      bool allZero = true;
      // A separate pass over all windows of the group, because the band can be skipped only when
      // every one of its lines is known to be 0.
      forBandLines(ch, c, g, static_cast<int>(b), [&](int from, int to, int) {
        for (int k = from; k < to; ++k) allZero = allZero && ch.spectrum[static_cast<size_t>(k)] == 0;
      });
      if (c.perBand && allZero) continue;
      // Codebook 0 bands carry no scale factor of their own, so the global gain stands in.
      const int sf = (book == 0 ? ch.globalGain : ch.scaleFactor[i]) - 100;
      // This is 2^(-sf/4) to the power 3/4. For scale factor 116, sf is 16 and step 0.125, so x =
      // 10000 gives 1000 * 0.125 = 125. If that is also the largest line, the bounds below are
      // about 124.28 and 125.53, and only 125 passes.
      const double step = std::pow(2.0, -3.0 * sf / 16.0);
      forBandLines(ch, c, g, static_cast<int>(b), [&](int from, int to, int w) {
        for (int k = from; k < to; ++k) {
          const int q = ch.spectrum[static_cast<size_t>(k)];
          const int line = isShort ? k - 128 * w : k;
          const auto where = [&]() {
            std::ostringstream o;
            o << "frame " << c.frame << " channel " << channelIndex << " line " << k << " band " << b << " group " << g
              << " sf " << sf;
            return o.str();
          };
          if (line >= bw) {
            ++r->zeroed;
            if (q != 0) fail(r, where() + ": " + std::to_string(q) + " above the bandwidth line");
            continue;
          }
          ++r->lines;
          const double v = x[static_cast<size_t>(k)];
          const double a = std::fabs(v);
          // Below delta the sign of x is within the tolerance, so either sign of q passes. A line
          // that fails here skips the range test and is counted once.
          if (q != 0 && (q > 0) != (v > 0) && a > delta) {
            fail(r, where() + ": q " + std::to_string(q) + " against x " + std::to_string(v));
            continue;
          }
          // The clamp at 0 keeps pow from a negative base, whose NaN would make both comparisons
          // below false and let any q pass. The offsets 0.5946 and 0.4054 add up to 1, the span
          // that truncating y + 0.4054 allows.
          const double lo = std::pow(std::max(a - delta, 0.0), 0.75) * step * (1.0 - 1e-3) - 0.5946;
          const double hi = std::pow(a + delta, 0.75) * step * (1.0 + 1e-3) + 0.4054;
          const int m = std::abs(q);
          if (m < lo || m > hi) {
            std::ostringstream s;
            s << where() << ": |q| " << m << " outside [" << lo << ", " << hi << "] for x " << v;
            fail(r, s.str());
          }
        }
      });
    }
  }
}

}  // namespace

LineCheck checkCodedLines(const SpectralModel& model, const ReadStream& stream, const AacTables& tables, bool perBand) {
  LineCheck result;
  const int sfi = samplingFrequencyIndex(model.pcm().rate);
  const int channels = model.pcm().channels;
  // The shape of each channel's preceding frame, needed for the first half of the window. Frame 0
  // reads the starting 1, but its block is all zeros.
  std::vector<int> prevShape(static_cast<size_t>(channels), 1);
  for (size_t n = 0; n < stream.frames.size(); ++n) {
    const ReadFrame& f = stream.frames[n];
    FrameContext c{&model, &tables.longOffsets()[static_cast<size_t>(sfi)],
                   &tables.shortOffsets()[static_cast<size_t>(sfi)], perBand, &result, n};
    // A frame with the wrong channel count is one failure. It leaves prevShape as the last
    // accepted frame set it.
    if (f.channels.size() != static_cast<size_t>(channels)) {
      fail(&result, "frame " + std::to_string(n) + ": " + std::to_string(f.channels.size()) + " channels");
      continue;
    }
    std::vector<std::vector<double>> x(static_cast<size_t>(channels));
    for (int ch = 0; ch < channels; ++ch) {
      const ReadChannel& rc = f.channels[static_cast<size_t>(ch)];
      x[static_cast<size_t>(ch)] =
          model.lines(n, ch, rc.windowSequence, rc.windowShape, prevShape[static_cast<size_t>(ch)]);
    }
    for (const ReadElement& e : f.elements) {
      if (e.channels.empty()) continue;
      // Taken before the mid/side step. Half a sum or difference cannot exceed it, so it bounds
      // mid and side too.
      double largest = 0.0;
      for (int ch : e.channels) {
        for (double v : x[static_cast<size_t>(ch)]) largest = std::max(largest, std::fabs(v));
      }
      if (e.channels.size() == 2 && e.msMaskPresent != 0) {
        std::vector<double>& l = x[static_cast<size_t>(e.channels[0])];
        std::vector<double>& r = x[static_cast<size_t>(e.channels[1])];
        const ReadChannel& first = f.channels[static_cast<size_t>(e.channels[0])];
        const size_t bands = static_cast<size_t>(first.maxSfb);
        for (size_t g = 0; g < first.groupLengths.size(); ++g) {
          for (size_t b = 0; b < bands; ++b) {
            // Mask value 1 selects bands by their flags, and any other non-zero value takes all
            // bands as mid/side.
            if (e.msMaskPresent == 1 && e.msUsed[g * bands + b] == 0) continue;
            ++result.msBands;
            // The first channel's grouping and band count serve both spectra of the pair.
            forBandLines(first, c, g, static_cast<int>(b), [&](int from, int to, int) {
              for (int k = from; k < to; ++k) {
                // Both values are read before either is overwritten: left 6 and right 2 become mid
                // 4 and side 2.
                const double a = l[static_cast<size_t>(k)], s = r[static_cast<size_t>(k)];
                l[static_cast<size_t>(k)] = (a + s) * 0.5;
                r[static_cast<size_t>(k)] = (a - s) * 0.5;
              }
            });
          }
        }
      }
      for (int ch : e.channels) {
        checkChannel(f.channels[static_cast<size_t>(ch)], x[static_cast<size_t>(ch)], largest, e.type == kLfe, c, ch);
      }
    }
    for (int ch = 0; ch < channels; ++ch) prevShape[static_cast<size_t>(ch)] = f.channels[static_cast<size_t>(ch)].windowShape;
  }
  return result;
}

ModelRun encodeAndCheck(const Pcm& pcm, EncoderSettings settings, const AacTables& tables) {
  ModelRun run;
  // settings is a copy, so forcing the raw format does not reach the caller.
  settings.format = 2;
  const Encoded enc = encodePcm(pcm, settings);
  run.encoded = enc.ok();
  // An early return leaves check with zero failures and zero lines, so a caller has to look at
  // encoded and readerFaults before trusting the counts.
  if (!run.encoded) return run;
  RawConfig config;
  // Raw access units carry no header, so the reader is told the rate and channel count here.
  config.samplingFrequencyIndex = samplingFrequencyIndex(pcm.rate);
  config.channels = pcm.channels;
  const AacStreamReader reader(tables);
  const ReadStream read = reader.readRaw(enc.stream, config);
  run.readerFaults = read.allFaults();
  if (!run.readerFaults.empty()) return run;
  const SpectralModel model(pcm, settings.bitrate);
  run.check = checkCodedLines(model, read, tables, settings.nsMode != 0);
  return run;
}

}  // namespace aactest
