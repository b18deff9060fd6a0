// A reference AAC decoder in double precision, written from the standard's
// decoding process over the frames AacStreamReader parses: dequantisation,
// mid/side, de-grouping, long-term prediction, the inverse MDCT (by FFTW)
// with the windows and overlap-add of FilterbankModel, and the 16-bit
// output. It shares no code with the encoder and decodes LC as well as LTP
// (the prediction applies wherever a channel carries ltp_data).
#ifndef QAST_TESTS_SUPPORT_AAC_REFERENCEDECODER_H
#define QAST_TESTS_SUPPORT_AAC_REFERENCEDECODER_H

#include <memory>
#include <vector>

#include "tests/support/aac/AacStreamReader.h"
#include "tests/support/aac/AacTables.h"
#include "tests/support/aac/FilterbankModel.h"

namespace aactest {

// The integer part of v + 0.5 (v > 0) or v - 0.5, saturated to 16 bits.
int roundSample(double v);

// MDCT of 2n windowed samples into n lines, X[k] = 2 sum z[m] cos(2 pi/(2n)
// (m + 1/2 + n/2)(k + 1/2)), and its inverse (2/(2n)) sum X[k] cos(...), in
// double through a DCT-IV.
class FastMdct {
 public:
  explicit FastMdct(int lines);
  ~FastMdct();
  FastMdct(const FastMdct&) = delete;
  FastMdct& operator=(const FastMdct&) = delete;
  std::vector<double> forward(const double* z) const;
  std::vector<double> inverse(const double* X) const;

 private:
  int mN;
  double* mIn;
  double* mOut;
  void* mPlan;
};

class ReferenceDecoder {
 public:
  ReferenceDecoder(const AacTables& tables, int samplingFrequencyIndex, int channels);

  // Decodes one frame; channels in the frame's element order. prediction,
  // when given, holds per channel the predicted spectrum to add in the used
  // LTP bands instead of the one the decoder forms from its state.
  void decode(const ReadFrame& frame, const std::vector<std::vector<double>>* prediction = nullptr);

  // After decode, per channel: the output before rounding, the new overlap
  // half, the 16-bit output and the LTP state (4096 values: the last two
  // outputs, the rounded overlap, zeros).
  const std::vector<double>& time(int ch) const { return mChannels[static_cast<size_t>(ch)].time; }
  const std::vector<double>& overlap(int ch) const { return mChannels[static_cast<size_t>(ch)].overlap; }
  const std::vector<int>& pcm(int ch) const { return mChannels[static_cast<size_t>(ch)].pcm; }
  const std::vector<int>& ltpState(int ch) const { return mChannels[static_cast<size_t>(ch)].state; }

  // Replaces a channel's state: the LTP state's first 3072 values, the
  // overlap half and the previous frame's window shape.
  void setChannelState(int ch, const std::vector<int>& state, const std::vector<double>& overlap, int prevShape);

  // The synthesis of one channel's dequantised spectrum (window order) with
  // the channel's overlap, as decode runs it.
  void synthesise(int ch, const std::vector<double>& spectrum, int sequence, int shape);
  // The LTP estimate's spectrum of a channel for the given lag and gain.
  std::vector<double> predictedSpectrum(int ch, int lag, double coef, int sequence, int shape) const;

 private:
  struct Channel {
    std::vector<double> time, overlap;
    std::vector<int> pcm, state;
    int prevShape = 1;
  };
  std::vector<double> dequantise(const ReadChannel& c) const;
  std::vector<long double> weights(int sequence, int shape, int prevShape) const;

  const AacTables& mTables;
  int mSfIndex;
  std::vector<Channel> mChannels;
  nrxtest::aac::FilterbankModel mWindows;
  FastMdct mLong;
  FastMdct mShort;
};

}  // namespace aactest

#endif
