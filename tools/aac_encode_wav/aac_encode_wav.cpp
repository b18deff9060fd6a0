// aac_encode_wav IN.wav OUT.aac [--bitrate N] [--stereo-mode N] [--ns-mode N]
//                [--format adts|adif|raw] [--object-type N] [--aux-object-type N]
// Encodes a 16-bit WAV file through KVR::AACEncoder, padding the last frame
// and flushing the delay with two zero frames; the last line printed is
// frames=... bytes=... cpu_s=... (user plus system time of the whole run).
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "support/aac/AacEncodeHarness.h"
#include "support/aac/TestSignals.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: aac_encode_wav IN.wav OUT.aac [--bitrate N] [--stereo-mode N] [--ns-mode N]\n"
               "                      [--format adts|adif|raw] [--object-type N] [--aux-object-type N]\n");
  return 2;
}

// Accepts text only if the whole of it is a decimal number, so an empty string and 128k both fail.
// On failure *value keeps what it had.
bool number(const char* text, int* value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // The lower limit also turns down -2147483648.
  if (end == text || *end != '\0' || v < -2147483647L || v > 2147483647L) return false;
  *value = static_cast<int>(v);
  return true;
}

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  // The microseconds are summed before the division: 1 s and 2 s with 600000 and 700000 us give 3
  // + 1.3 = 4.3.
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  aactest::EncoderSettings s;
  for (int i = 3; i < argc; ++i) {
    const std::string opt = argv[i];
    // Each option takes a value, so one at the end of the line without its value is a usage error.
    if (i + 1 >= argc) return usage();
    const char* arg = argv[++i];
    bool ok = true;
    if (opt == "--bitrate") {
      ok = number(arg, &s.bitrate);
    } else if (opt == "--stereo-mode") {
      ok = number(arg, &s.stereoMode);
    } else if (opt == "--ns-mode") {
      ok = number(arg, &s.nsMode);
    } else if (opt == "--object-type") {
      ok = number(arg, &s.objectType);
    } else if (opt == "--aux-object-type") {
      ok = number(arg, &s.auxObjectType);
    } else if (opt == "--format") {
      const std::string f = arg;
      // -1 stands for an unknown name and is turned down on the next line, so it does not reach
      // the encoder.
      s.format = f == "adts" ? 0 : f == "adif" ? 1 : f == "raw" ? 2 : -1;
      ok = s.format >= 0;
    } else {
      ok = false;
    }
    if (!ok) return usage();
  }
  aactest::Pcm pcm;
  if (!aactest::readWav(argv[1], &pcm)) {
    std::fprintf(stderr, "aac_encode_wav: %s is no 16-bit PCM WAV file\n", argv[1]);
    return 1;
  }
  const aactest::Encoded enc = aactest::encodePcm(pcm, s);
  if (enc.initStatus != 0) {
    std::fprintf(stderr, "aac_encode_wav: Init failed with status %d\n", enc.initStatus);
    return 1;
  }
  // The frames are checked before OUT is opened, so a failed encode leaves an existing file as it
  // was.
  for (size_t i = 0; i < enc.frameStatus.size(); ++i) {
    if (enc.frameStatus[i] != 0) {
      std::fprintf(stderr, "aac_encode_wav: GetFrame %zu failed with status %d\n", i, enc.frameStatus[i]);
      return 1;
    }
  }
  std::ofstream out(argv[2], std::ios::binary);
  out.write(reinterpret_cast<const char*>(enc.stream.data()), static_cast<std::streamsize>(enc.stream.size()));
  out.close();
  // Tested after close() because buffered bytes may fail only when flushed. A failed open also
  // ends here, since it sets the stream's fail state and the write then does nothing.
  if (!out) {
    std::fprintf(stderr, "aac_encode_wav: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("frames=%zu bytes=%zu cpu_s=%.3f\n", enc.units.size(), enc.stream.size(), cpuSeconds());
  return 0;
}
