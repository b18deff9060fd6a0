#ifndef QAST_TESTS_SUPPORT_AUDIOCOMPARE_H
#define QAST_TESTS_SUPPORT_AUDIOCOMPARE_H

// Decoded audio against the PCM it was made from, in double precision, with
// the AAC tests' metrics: per channel the lag of the best cross-correlation,
// then at that lag the normalised correlation and the SNR of every window.

#include <stdint.h>

#include <string>
#include <vector>

#include "support/aac/AudioMetrics.h"

namespace qast_test {

struct ChannelComparison {
  long lag = 0;  // frames by which the decoded channel lags the source
  std::vector<aactest::WindowFigures> windows;
  double minCorrelation = 0.0;  // 0 without a window
  double minSnrDb = 0.0;
  double meanSnrDb = 0.0;
};

struct AudioComparison {
  size_t sourceFrames = 0;
  size_t decodedFrames = 0;
  std::vector<ChannelComparison> channels;

  // The lag every channel agrees on; -1 when they differ or there is none.
  long lag() const;
  // One line of figures per channel.
  std::string summary() const;
  // A line for every window of a channel that correlates below
  // minCorrelation, and for a channel without any window; empty when none.
  std::string windowsBelow(double minCorrelation) const;
};

// source and decoded: interleaved 16-bit samples of `channels` channels.
// The lag is searched within +-maxLag frames; windows are `window` frames.
AudioComparison compareAudio(const std::vector<int16_t>& source, const std::vector<int16_t>& decoded,
                             int channels, long maxLag, long window, int rate = 48000);
// The same on two raw s16le files.
AudioComparison compareAudioFiles(const std::string& sourcePath, const std::string& decodedPath,
                                  int channels, long maxLag, long window, int rate = 48000);

}  // namespace qast_test

#endif
