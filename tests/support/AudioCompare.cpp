/*
 * Measures how closely decoded PCM follows its source, one channel at a time. Each channel is
 * pulled out of the interleaved samples, its delay is found first, and the windows are then
 * measured at that delay. The minima and the mean are drawn from those windows, and the text
 * methods only format what the comparison stored.
 */
#include "tests/support/AudioCompare.h"

#include <stdio.h>

#include <algorithm>

#include "tests/support/aac/Decoders.h"

namespace qast_test {

namespace {

std::vector<int16_t> channelOf(const std::vector<int16_t>& s, int channels, int c) {
  // The division drops an incomplete last frame: 7 samples of 2 channels give 3 frames, and
  // channel 1 takes samples 1, 3 and 5.
  std::vector<int16_t> out(s.size() / size_t(channels));
  for (size_t i = 0; i < out.size(); i++) out[i] = s[i * size_t(channels) + size_t(c)];
  return out;
}

}  // namespace

long AudioComparison::lag() const {
  if (channels.empty()) return -1;
  for (const ChannelComparison& c : channels) {
    if (c.lag != channels[0].lag) return -1;
  }
  return channels[0].lag;
}

std::string AudioComparison::summary() const {
  std::string out;
  for (size_t c = 0; c < channels.size(); c++) {
    const ChannelComparison& ch = channels[c];
    char line[200];
    snprintf(line, sizeof line,
             "channel %zu: lag=%ld windows=%zu min_correlation=%.4f snr_min=%.2f dB snr_mean=%.2f dB\n", c,
             ch.lag, ch.windows.size(), ch.minCorrelation, ch.minSnrDb, ch.meanSnrDb);
    out += line;
  }
  return out;
}

std::string AudioComparison::windowsBelow(double minCorrelation) const {
  std::string out;
  for (size_t c = 0; c < channels.size(); c++) {
    char line[160];
    if (channels[c].windows.empty()) {
      snprintf(line, sizeof line, "channel %zu: no whole window\n", c);
      out += line;
    }
    for (const aactest::WindowFigures& w : channels[c].windows) {
      // Written so that a NaN correlation, for which the comparison is false, is listed too.
      if (w.correlation >= minCorrelation) continue;
      snprintf(line, sizeof line, "channel %zu: window at frame %ld correlates %.4f\n", c, w.firstFrame,
               w.correlation);
      out += line;
    }
  }
  return out;
}

AudioComparison compareAudio(const std::vector<int16_t>& source, const std::vector<int16_t>& decoded,
                             int channels, long maxLag, long window, int rate) {
  AudioComparison r;
  r.sourceFrames = source.size() / size_t(channels);
  r.decodedFrames = decoded.size() / size_t(channels);
  for (int c = 0; c < channels; c++) {
    const std::vector<int16_t> ref = channelOf(source, channels, c);
    const std::vector<int16_t> dec = channelOf(decoded, channels, c);
    ChannelComparison ch;
    ch.lag = aactest::findDelay(ref, dec, 1, maxLag);
    // The pair only points at ref and dec, which live until the end of this pass. It is set to one
    // channel because both were already separated.
    aactest::AudioPair pair;
    pair.ref = &ref;
    pair.dec = &dec;
    pair.channels = 1;
    pair.rate = rate;
    pair.delay = ch.lag;
    ch.windows = aactest::windowedFigures(pair, 0, window);
    // Without a window the figures keep their zeros, and the mean is not divided by a count of 0.
    if (!ch.windows.empty()) {
      // The minima start from the first window, because their default of 0 would win over every
      // positive figure.
      ch.minCorrelation = ch.windows[0].correlation;
      ch.minSnrDb = ch.windows[0].snrDb;
      double sum = 0.0;
      for (const aactest::WindowFigures& w : ch.windows) {
        ch.minCorrelation = std::min(ch.minCorrelation, w.correlation);
        ch.minSnrDb = std::min(ch.minSnrDb, w.snrDb);
        sum += w.snrDb;
      }
      // A mean of the decibel values themselves: windows of 20 dB and 40 dB give 30 dB.
      ch.meanSnrDb = sum / double(ch.windows.size());
    }
    r.channels.push_back(ch);
  }
  return r;
}

AudioComparison compareAudioFiles(const std::string& sourcePath, const std::string& decodedPath,
                                  int channels, long maxLag, long window, int rate) {
  return compareAudio(aactest::readS16(sourcePath), aactest::readS16(decodedPath), channels, maxLag,
                      window, rate);
}

}  // namespace qast_test
