// Figures comparing decoded audio with its input, in double. Samples are
// interleaved int16 with the same channel count on both sides; `delay` is
// how many frames the decoded signal lags the input.
#ifndef QAST_SUPPORT_AAC_AUDIOMETRICS_H
#define QAST_SUPPORT_AAC_AUDIOMETRICS_H

#include <cstdint>
#include <string>
#include <vector>

namespace aactest {

struct AudioPair {
  const std::vector<int16_t>* ref = nullptr;
  const std::vector<int16_t>* dec = nullptr;
  int channels = 1;
  int rate = 48000;
  long delay = 0;
};

// The integer lag in [-maxLag, maxLag] that maximises the cross-correlation
// of the channel sums (dec lags ref by the result).
long findDelay(const std::vector<int16_t>& ref, const std::vector<int16_t>& dec, int channels, long maxLag);

// 10 log10(sum x^2 / sum (x - y)^2) over the aligned frames without the first
// and last 4096, all channels; 200 when the signals agree exactly.
double snrDb(const AudioPair& p);
// The mean over 20 ms segments of their SNR clamped to -10..60 dB, skipping
// segments of the input below -60 dBFS.
double segmentalSnrDb(const AudioPair& p);
// The SNR of the parts below hz (the same frames as snrDb).
double snrBelowDb(const AudioPair& p, double hz);
// The RMS over the Bark bands of the dB difference of the long-term spectra.
double barkDistanceDb(const AudioPair& p);
// The highest frequency at which the long-term spectrum of s is within
// 30 dB of its peak.
double bandwidthHz(const std::vector<int16_t>& s, int channels, int rate);
// The RMS level of s in dBFS over the frames [from, to).
double rmsDbfs(const std::vector<int16_t>& s, int channels, size_t from, size_t to);
// Largest |ref - dec| over the aligned frames (no margin).
int maxAbsDiff(const AudioPair& p);

// Long-term levels per 1/3 octave (centres 1000 x 2^(k/3) Hz from 25 Hz to
// below half the rate, edges at 2^(-1/6) and 2^(1/6) of the centre) of
// frames [from, to) of s, shifted by shift frames, in dB of one common
// scale; a band holding no spectral line is left out.
struct BandLevel {
  double low = 0.0, centre = 0.0, high = 0.0;
  double db = 0.0;
};
std::vector<BandLevel> thirdOctaveLevels(const std::vector<int16_t>& s, int channels, int rate, long from, long to,
                                         long shift = 0);

// The energy of each 64-frame block of s (all channels) from frame from on.
std::vector<double> blockEnergies(const std::vector<int16_t>& s, int channels, long from, long to);

// All figures of a pair as one line of name=value fields.
std::string metricsLine(const AudioPair& p);

// One window of one channel: its first frame of the input, the normalised
// cross-correlation sum x y / sqrt(sum x^2 sum y^2) (0 when either side is
// silent) and the SNR of the window.
struct WindowFigures {
  long firstFrame = 0;
  double correlation = 0.0;
  double snrDb = 0.0;
};
// Channel c over the aligned frames (no margin), in whole windows of
// `window` frames.
std::vector<WindowFigures> windowedFigures(const AudioPair& p, int c, long window);

}  // namespace aactest

#endif
