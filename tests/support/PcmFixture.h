#ifndef QAST_TESTS_SUPPORT_PCMFIXTURE_H
#define QAST_TESTS_SUPPORT_PCMFIXTURE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace qast_test {

// The audio test signal, 48 kHz stereo s16le, made with the AAC tests'
// signal generators: on the left a logarithmic sweep from 100 Hz to 12 kHz
// at -6 dBFS over the whole length, on the right noise from a fixed-seed
// generator through a one-pole low-pass at -12 dBFS RMS. It is not
// periodic, so a swapped, lost or repeated frame shows.
const int kPcmFixtureRate = 48000;
const int kPcmFixtureChannels = 2;

// frames sample frames, interleaved.
std::vector<int16_t> pcmFixture(size_t frames);
// The same as bytes, little-endian.
std::vector<uint8_t> pcmFixtureBytes(size_t frames);
// Writes the bytes to path; false on failure.
bool writePcmFixture(const std::string& path, size_t frames);

}  // namespace qast_test

#endif
