#include "tests/support/PcmFixture.h"

#include <math.h>
#include <stdio.h>

namespace qast_test {

std::vector<int16_t> pcmFixture(size_t frames) {
  std::vector<int16_t> out(frames * kPcmFixtureChannels);
  const double kLeftPeak = 32767.0 * pow(10.0, -6.0 / 20.0);
  const double kRightPeak = 32767.0 * pow(10.0, -12.0 / 20.0);
  const double f0 = 100.0;
  const double f1 = 12000.0;
  const double duration = double(frames > 0 ? frames : 1) / kPcmFixtureRate;
  const double k = log(f1 / f0);
  uint32_t state = 0x2545F491u;
  double lowPass = 0.0;
  for (size_t i = 0; i < frames; i++) {
    double t = double(i) / kPcmFixtureRate;
    // Phase of an exponential sweep: 2 pi f0 T / k (e^(k t / T) - 1).
    double phase = 2.0 * M_PI * f0 * duration / k * (exp(k * t / duration) - 1.0);
    out[2 * i] = int16_t(lrint(kLeftPeak * sin(phase)));
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    double white = double(state) / 2147483648.0 - 1.0;
    lowPass += 0.25 * (white - lowPass);
    // The low-pass leaves about half the white noise's swing.
    double v = 2.0 * lowPass;
    if (v > 1.0) v = 1.0;
    if (v < -1.0) v = -1.0;
    out[2 * i + 1] = int16_t(lrint(kRightPeak * v));
  }
  return out;
}

std::vector<uint8_t> pcmFixtureBytes(size_t frames) {
  std::vector<int16_t> samples = pcmFixture(frames);
  std::vector<uint8_t> bytes(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); i++) {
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
  return fclose(f) == 0 && ok;
}

}  // namespace qast_test
