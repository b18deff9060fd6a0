// A double-precision model of the spectra the encoder quantises, and the
// per-line check of a stream against it. Access unit n codes the input of
// calls n - 2 and n - 1 (zeros before the first call) with the window
// sequence and shapes the reader finds; the windows are the filterbank
// model's, the transform a DCT-IV by FFTW in double. The reader's M/S masks
// and groupings say which lines a channel codes; the bandwidth and low-band
// lines follow the encoder's set-up arithmetic (the 3/4 power by the
// estimate the core uses).
#ifndef QAST_TESTS_SUPPORT_AAC_SPECTRALMODEL_H
#define QAST_TESTS_SUPPORT_AAC_SPECTRALMODEL_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "support/aac/AacEncodeHarness.h"
#include "tests/support/aac/AacStreamReader.h"
#include "tests/support/aac/AacTables.h"
#include "tests/support/aac/FilterbankModel.h"
#include "support/aac/TestSignals.h"

namespace aactest {

// The bandwidth of the set-up without SBR: (4.3 below 40 kbit/s a channel,
// else 5.0) times the rate a channel to the power 3/4, at most 20 kHz; its
// long line (truncated 2048 W / fs, at most 1024) and short line (256 W /
// fs, at most 128); the low-band lines of an LFE (600 Hz) when W > 600 Hz.
struct BandLimits {
  float bandwidthHz = 0.0f;
  int longLine = 0;
  int shortLine = 0;
  int lowLongLine = 0;
  int lowShortLine = 0;
};
BandLimits bandLimitsOf(int rate, int channels, int bitrate);

class SpectralModel {
 public:
  // pcm as the harness feeds it (its padding and flush frames are zeros).
  SpectralModel(const Pcm& pcm, int bitrate);
  ~SpectralModel();
  SpectralModel(const SpectralModel&) = delete;
  SpectralModel& operator=(const SpectralModel&) = delete;

  const BandLimits& limits() const { return mLimits; }
  const Pcm& pcm() const { return mPcm; }

  // The 2048 input samples of channel ch that access unit n transforms.
  std::vector<float> block(size_t unit, int ch) const;
  // The lines of channel ch in access unit n: 1024 for a long sequence,
  // eight windows of 128 in window order for EIGHT_SHORT (not thread safe:
  // the transform buffers are the model's).
  std::vector<double> lines(size_t unit, int ch, int sequence, int shape, int prevShape) const;
  // The same transform of any windowed block of n = 2048 or 256 samples.
  std::vector<double> mdct(const long double* z, int n) const;

 private:
  Pcm mPcm;
  BandLimits mLimits;
  nrxtest::aac::FilterbankModel mWindows;
  struct Fftw;
  std::unique_ptr<Fftw> mFftw;
};

// The outcome of checking every coded line of a stream.
struct LineCheck {
  size_t lines = 0;     // lines checked against the model
  size_t zeroed = 0;    // lines at or above the bandwidth line, expected 0
  size_t failures = 0;
  size_t shortFrames = 0;  // channels coded with EIGHT_SHORT
  size_t msBands = 0;      // bands coded as mid/side
  std::vector<std::string> firstFailures;  // at most 20
};

// Checks the stream's frames against the model. Per coded line x (mid and
// side where the reader's mask says so), q has the sign of x or is 0, and
// |q| lies in [y - 0.5946, y + 0.4054] with y = |x|^(3/4) 2^(-3 s / 16) and
// s the band's scale factor - 100 (the global gain's without one), widened
// by 1e-3 y and by moving x up to 1e-5 of the element's largest |x|. Lines
// at and above the bandwidth line (an LFE's low-band line) are 0. perBand:
// an all-zero band passes.
LineCheck checkCodedLines(const SpectralModel& model, const ReadStream& stream, const AacTables& tables,
                          bool perBand);

// Encodes pcm as raw access units (settings' format aside), reads them back
// and checks every coded line; per-band when settings.nsMode is not 0.
struct ModelRun {
  bool encoded = false;                  // Init and every GetFrame returned 0
  std::vector<std::string> readerFaults;
  LineCheck check;
};
ModelRun encodeAndCheck(const Pcm& pcm, EncoderSettings settings, const AacTables& tables);

}  // namespace aactest

#endif
