/*
 * Turns parsed frames into 16-bit samples, keeping per-channel state between frames. decode
 * dequantises every channel, undoes mid/side, adds the long-term prediction and hands each
 * spectrum to synthesise. That step runs the inverse transform, adds the stored overlap and renews
 * the overlap, window shape and LTP state which the next frame reads. Frames must therefore be
 * decoded in stream order, and a channel's prediction must be formed before its synthesis.
 */
#include "tests/support/aac/ReferenceDecoder.h"

#include <fftw3.h>

#include <cmath>
#include <cstdlib>

namespace aactest {

namespace {

// LTP gains, selected by the 3-bit coefficient index of the stream.
constexpr double kCoefs[8] = {0.570829, 0.696616, 0.813004, 0.911304, 0.984900, 1.067894, 1.194601, 1.369533};

}  // namespace

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The limits are tested before the
// cast because converting an out-of-range double to int is undefined. The first test is written
// negated so that NaN also enters it, and NaN yields 32767.
int roundSample(double v) {
  const double r = v > 0.0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5);
  if (!(r < 32767.0)) return v > 0.0 || !(r == r) ? 32767 : -32768;
  if (r < -32768.0) return -32768;
  return static_cast<int>(r);
}

// The plan is tied to these two buffers, so each transform must go through them. forward and
// inverse overwrite them although they are const, so one object must not run two transforms at
// once. The plan is held as void*, which keeps the FFTW header out of the class's header.
FastMdct::FastMdct(int lines) : mN(lines) {
  mIn = fftw_alloc_real(static_cast<size_t>(lines));
  mOut = fftw_alloc_real(static_cast<size_t>(lines));
  mPlan = fftw_plan_r2r_1d(lines, mIn, mOut, FFTW_REDFT11, FFTW_ESTIMATE);
}

FastMdct::~FastMdct() {
  fftw_destroy_plan(static_cast<fftw_plan>(mPlan));
  fftw_free(mIn);
  fftw_free(mOut);
}

// With p = m + n/2 the basis is c(p) = cos(pi/n (p + 1/2)(k + 1/2)), and
// c(2n - 1 - p) = -c(p), c(p + 2n) = -c(p): the 2n samples fold onto the n
// points of a DCT-IV (FFTW's REDFT11 is twice the sum).
std::vector<double> FastMdct::forward(const double* z) const {
  const int n = mN;
  for (int j = 0; j < n; ++j) mIn[j] = 0.0;
  for (int m = 0; m < 2 * n; ++m) {
    // For n = 1024, samples 0..511 add to points 512..1023, samples 512..1535 subtract from points
    // 1023 down to 0, and samples 1536..2047 subtract from points 0..511. Each point thus gathers
    // two samples, which is why the input is cleared first.
    const int p = m + n / 2;
    if (p < n) {
      mIn[p] += z[m];
    } else if (p < 2 * n) {
      mIn[2 * n - 1 - p] -= z[m];
    } else {
      mIn[p - 2 * n] -= z[m];
    }
  }
  fftw_execute(static_cast<fftw_plan>(mPlan));
  return std::vector<double>(mOut, mOut + n);
}

std::vector<double> FastMdct::inverse(const double* X) const {
  const int n = mN;
  for (int k = 0; k < n; ++k) mIn[k] = X[k];
  fftw_execute(static_cast<fftw_plan>(mPlan));
  std::vector<double> y(static_cast<size_t>(2 * n));
  // Unfolds the n DCT-IV outputs to 2n samples by the same symmetries as forward. The 0.5 removes
  // FFTW's factor of 2 and the division by n below completes the inverse's scale. The result still
  // holds the time aliasing, which cancels only after windowing and overlap-add with the
  // neighbouring frames.
  const auto c = [&](int p) {
    double sign = 1.0;
    if (p >= 2 * n) {
      p -= 2 * n;
      sign = -sign;
    }
    if (p >= n) {
      p = 2 * n - 1 - p;
      sign = -sign;
    }
    return sign * mOut[p] * 0.5;
  };
  for (int m = 0; m < 2 * n; ++m) y[static_cast<size_t>(m)] = c(m + n / 2) / n;
  return y;
}

// The tables are held by reference and must outlive the decoder. Each channel starts from silence,
// with zero overlap and zero LTP state.
ReferenceDecoder::ReferenceDecoder(const AacTables& tables, int samplingFrequencyIndex, int channels)
    : mTables(tables), mSfIndex(samplingFrequencyIndex), mChannels(static_cast<size_t>(channels)), mLong(1024),
      mShort(128) {
  for (Channel& c : mChannels) {
    c.time.assign(1024, 0.0);
    c.overlap.assign(1024, 0.0);
    c.pcm.assign(1024, 0);
    c.state.assign(4096, 0);
  }
}

// The window weights of a sequence: the long window of 2048 entries, or the
// eight short windows of 256 (window k at 256 k), from the model's
// windowing of a block of ones.
std::vector<long double> ReferenceDecoder::weights(int sequence, int shape, int prevShape) const {
  const std::vector<float> ones(2048, 1.0f);
  return mWindows.windowed(ones.data(), sequence, shape, prevShape);
}

std::vector<double> ReferenceDecoder::dequantise(const ReadChannel& c) const {
  std::vector<double> x(1024, 0.0);
  const bool isShort = c.windowSequence == 2;
  const std::vector<int>& off = isShort ? mTables.shortOffsets()[static_cast<size_t>(mSfIndex)]
                                        : mTables.longOffsets()[static_cast<size_t>(mSfIndex)];
  const auto value = [](int q, int sf) {
    // For q = -8 and sf = 104 the magnitude is 16 x 2 = 32, so the line becomes -32. Dividing by
    // 4.0 keeps the quarter steps that integer division would drop.
    const double m = std::pow(static_cast<double>(std::abs(q)), 4.0 / 3.0) * std::pow(2.0, (sf - 100) / 4.0);
    return q < 0 ? -m : m;
  };
  int window = 0;
  const size_t groups = isShort ? c.groupLengths.size() : 1;
  for (size_t g = 0; g < groups; ++g) {
    const int len = isShort ? c.groupLengths[g] : 1;
    for (int w = window; w < window + len; ++w) {
      for (int b = 0; b < c.maxSfb; ++b) {
        // Windows of one group share their scale factors, while the spectrum is already in window
        // order. Lines from maxSfb upward stay zero.
        const int sf = c.scaleFactor[g * static_cast<size_t>(c.maxSfb) + static_cast<size_t>(b)];
        for (int k = off[static_cast<size_t>(b)]; k < off[static_cast<size_t>(b) + 1]; ++k) {
          const size_t i = static_cast<size_t>(isShort ? 128 * w + k : k);
          x[i] = value(c.spectrum[i], sf);
        }
      }
    }
    window += len;
  }
  return x;
}

std::vector<double> ReferenceDecoder::predictedSpectrum(int ch, int lag, double coef, int sequence,
                                                        int shape) const {
  const Channel& c = mChannels[static_cast<size_t>(ch)];
  // The estimate coef x state[2048 - lag + i], zero past the state's 3072
  // values, windowed as the frame.
  const std::vector<long double> w = weights(sequence, shape, c.prevShape);
  std::vector<double> z(2048);
  for (int i = 0; i < 2048; ++i) {
    // Lag 2047 reads entries 1..2048. Lag 0 starts at 2048 and runs out of state after 1024
    // values, so its second half is zero. A lag above 2048 would index below the state.
    const int at = 2048 - lag + i;
    const double v = at < 3072 ? coef * c.state[static_cast<size_t>(at)] : 0.0;
    z[static_cast<size_t>(i)] = v * static_cast<double>(w[static_cast<size_t>(i)]);
  }
  // Only the long transform is used, so the sequence must not be the eight-short one, whose
  // weights are laid out as 8 x 256.
  return mLong.forward(z.data());
}

void ReferenceDecoder::synthesise(int ch, const std::vector<double>& spectrum, int sequence, int shape) {
  Channel& c = mChannels[static_cast<size_t>(ch)];
  const std::vector<long double> w = weights(sequence, shape, c.prevShape);
  std::vector<double> u(2048, 0.0);
  if (sequence == 2) {
    for (int k = 0; k < 8; ++k) {
      const std::vector<double> y = mShort.inverse(spectrum.data() + 128 * k);
      for (int j = 0; j < 256; ++j) {
        // Short windows start 128 apart and overlap by half, hence the addition. They cover
        // 448..1599 of the block, and the rest stays zero.
        u[static_cast<size_t>(448 + 128 * k + j)] +=
            y[static_cast<size_t>(j)] * static_cast<double>(w[static_cast<size_t>(256 * k + j)]);
      }
    }
  } else {
    const std::vector<double> y = mLong.inverse(spectrum.data());
    for (int i = 0; i < 2048; ++i) {
      u[static_cast<size_t>(i)] = y[static_cast<size_t>(i)] * static_cast<double>(w[static_cast<size_t>(i)]);
    }
  }
  for (int i = 0; i < 1024; ++i) {
    c.time[static_cast<size_t>(i)] = u[static_cast<size_t>(i)] + c.overlap[static_cast<size_t>(i)];
    c.overlap[static_cast<size_t>(i)] = u[static_cast<size_t>(1024 + i)];
  }
  // Stored only after the weights were taken, since this block's window still depends on the
  // previous shape.
  c.prevShape = shape;
  for (int i = 0; i < 1024; ++i) {
    c.pcm[static_cast<size_t>(i)] = roundSample(c.time[static_cast<size_t>(i)]);
    // Moves the previous output down before the next loop overwrites it with the new one. Entries
    // from 3072 on are not written and stay zero.
    c.state[static_cast<size_t>(i)] = c.state[static_cast<size_t>(1024 + i)];
  }
  for (int i = 0; i < 1024; ++i) {
    c.state[static_cast<size_t>(1024 + i)] = c.pcm[static_cast<size_t>(i)];
    c.state[static_cast<size_t>(2048 + i)] = roundSample(c.overlap[static_cast<size_t>(i)]);
  }
}

// A state shorter than 3072 values leaves the remaining entries as they were. The overlap must
// hold 1024 values, because synthesise indexes that many.
void ReferenceDecoder::setChannelState(int ch, const std::vector<int>& state, const std::vector<double>& overlap,
                                       int prevShape) {
  Channel& c = mChannels[static_cast<size_t>(ch)];
  for (size_t i = 0; i < 3072 && i < state.size(); ++i) c.state[i] = state[i];
  c.overlap = overlap;
  c.prevShape = prevShape;
}

void ReferenceDecoder::decode(const ReadFrame& frame, const std::vector<std::vector<double>>* prediction) {
  std::vector<std::vector<double>> spec(frame.channels.size());
  // Every spectrum is needed before the stereo step, which rewrites both channels of a pair
  // together.
  for (size_t i = 0; i < frame.channels.size(); ++i) spec[i] = dequantise(frame.channels[i]);

  const std::vector<int>& longOff = mTables.longOffsets()[static_cast<size_t>(mSfIndex)];
  const std::vector<int>& shortOff = mTables.shortOffsets()[static_cast<size_t>(mSfIndex)];
  for (const ReadElement& e : frame.elements) {
    if (e.channels.size() != 2 || e.msMaskPresent == 0) continue;
    const ReadChannel& f = frame.channels[static_cast<size_t>(e.channels[0])];
    std::vector<double>& l = spec[static_cast<size_t>(e.channels[0])];
    std::vector<double>& r = spec[static_cast<size_t>(e.channels[1])];
    const bool isShort = f.windowSequence == 2;
    const std::vector<int>& off = isShort ? shortOff : longOff;
    const size_t groups = isShort ? f.groupLengths.size() : 1;
    int window = 0;
    for (size_t g = 0; g < groups; ++g) {
      const int len = isShort ? f.groupLengths[g] : 1;
      for (int b = 0; b < f.maxSfb; ++b) {
        const size_t at = g * static_cast<size_t>(f.maxSfb) + static_cast<size_t>(b);
        // Mask value 2 applies mid/side to all bands; otherwise the flag of this group and band
        // decides. The first channel's grouping serves both channels.
        if (e.msMaskPresent != 2 && e.msUsed[at] == 0) continue;
        for (int w = window; w < window + len; ++w) {
          for (int k = off[static_cast<size_t>(b)]; k < off[static_cast<size_t>(b) + 1]; ++k) {
            const size_t i = static_cast<size_t>(isShort ? 128 * w + k : k);
            // Both inputs are copied first, as l[i] is overwritten before r[i] is formed: m = 5
            // and s = 2 give 7 and 3.
            const double m = l[i];
            const double s = r[i];
            l[i] = m + s;
            r[i] = m - s;
          }
        }
      }
      window += len;
    }
  }

  for (size_t i = 0; i < frame.channels.size() && i < mChannels.size(); ++i) {
    const ReadChannel& c = frame.channels[i];
    const int ch = static_cast<int>(i);
    // The prediction is added to the left and right spectra, after mid/side is undone, and reads
    // the state before synthesise shifts it.
    if (c.windowSequence != 2 && c.ltp.dataPresent != 0) {
      const std::vector<double> p =
          prediction != nullptr ? (*prediction)[i]
                                : predictedSpectrum(ch, c.ltp.lag, kCoefs[c.ltp.coef & 7], c.windowSequence,
                                                    c.windowShape);
      const int n = c.maxSfb < 40 ? c.maxSfb : 40;
      for (int b = 0; b < n && static_cast<size_t>(b) < c.ltp.longUsed.size(); ++b) {
        if (c.ltp.longUsed[static_cast<size_t>(b)] == 0) continue;
        for (int k = longOff[static_cast<size_t>(b)]; k < longOff[static_cast<size_t>(b) + 1]; ++k) {
          spec[i][static_cast<size_t>(k)] += p[static_cast<size_t>(k)];
        }
      }
    }
    synthesise(ch, spec[i], c.windowSequence, c.windowShape);
  }
}

}  // namespace aactest
