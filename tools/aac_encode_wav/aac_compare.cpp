// aac_compare IN.wav DECODED.wav
//   The figures of the decoded file against its input as one line of
//   name=value fields (the delay found by cross-correlation).
// aac_compare --corpus DIR
//   Writes the test corpus (10 s each, 48 kHz stereo) as WAV files into DIR.
#include <cstdio>
#include <string>

#include "support/aac/AudioMetrics.h"
#include "support/aac/TestSignals.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--corpus") {
    for (aactest::Signal s : aactest::allSignals()) {
      const std::string path = std::string(argv[2]) + "/" + aactest::signalName(s) + ".wav";
      if (!aactest::writeWav(path, aactest::makeSignal(s, 48000, 2, 10.0))) {
        std::fprintf(stderr, "aac_compare: cannot write %s\n", path.c_str());
        return 1;
      }
      std::printf("%s\n", path.c_str());
    }
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: aac_compare IN.wav DECODED.wav | aac_compare --corpus DIR\n");
    return 2;
  }
  aactest::Pcm in, dec;
  if (!aactest::readWav(argv[1], &in) || !aactest::readWav(argv[2], &dec)) {
    std::fprintf(stderr, "aac_compare: both files must be 16-bit PCM WAV\n");
    return 1;
  }
  if (in.channels != dec.channels || in.rate != dec.rate) {
    std::fprintf(stderr, "aac_compare: channels or rates differ\n");
    return 1;
  }
  const long delay = aactest::findDelay(in.samples, dec.samples, in.channels, 8192);
  const aactest::AudioPair p{&in.samples, &dec.samples, in.channels, in.rate, delay};
  std::printf("%s\n", aactest::metricsLine(p).c_str());
  return 0;
}
