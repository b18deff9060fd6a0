/*
 * Builds a repeatable stereo test signal and offers it as samples, as bytes or as a file, each
 * form made from the one before.
 */
#include "tests/support/PcmFixture.h"

#include <stdio.h>

#include "support/aac/TestSignals.h"

namespace qast_test {

namespace {

const unsigned kNoiseSeed = 0x2545F491u;
const double kNoisePole = 0.25;  // about 2 kHz at 48 kHz

}  // namespace

std::vector<int16_t> pcmFixture(size_t frames) {
  std::vector<std::vector<double>> channels = {
      aactest::sweepChannel(100.0, 12000.0, -6.0, kPcmFixtureRate, frames),
      aactest::lowPassNoiseChannel(kNoisePole, -12.0, frames, kNoiseSeed)};
  return aactest::interleaveChannels(channels, kPcmFixtureRate).samples;
}

std::vector<uint8_t> pcmFixtureBytes(size_t frames) {
  std::vector<int16_t> samples = pcmFixture(frames);
  std::vector<uint8_t> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); i++) {
    // Going through unsigned makes the shift well defined for negative samples: -2 becomes 0xFFFE
    // and is stored as FE, FF on any host.
    uint16_t v = uint16_t(samples[i]);
    bytes[2 * i] = uint8_t(v & 0xFF);
    bytes[2 * i + 1] = uint8_t(v >> 8);
  }
  return bytes;
}

bool writePcmFixture(const std::string& path, size_t frames) {
  std::vector<uint8_t> bytes = pcmFixtureBytes(frames);
  FILE* f = fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and a failed close counts as failure because
  // buffered data may be written only then.
  return fclose(f) == 0 && ok;
}

}  // namespace qast_test
