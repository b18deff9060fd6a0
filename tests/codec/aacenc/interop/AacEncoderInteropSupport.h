// What the encoder's decoder runs share: the configuration, the encode into
// the test's folder, the reader's checks and the two decoders' outputs.
#ifndef QAST_TESTS_CODEC_AACENC_INTEROP_AACENCODERINTEROPSUPPORT_H
#define QAST_TESTS_CODEC_AACENC_INTEROP_AACENCODERINTEROPSUPPORT_H

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/host/Sysroot.h"
#include "support/aac/AacEncodeHarness.h"
#include "tests/support/aac/AacStreamReader.h"
#include "support/aac/AudioMetrics.h"
#include "tests/support/aac/Decoders.h"
#include "support/aac/TestSignals.h"

namespace aacinterop {

inline const aactest::AacTables& tables() {
  static const aactest::AacTables t(QAST_SHARED_DATA_DIR);
  return t;
}

inline std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// The frame budget B: 1024 bitrate / rate bits, a whole number of bytes, less 3.
inline int frameBudget(int bitrate, int rate, int channels) {
  double b = 1024.0 * bitrate / rate;
  if (b > 6144.0 * channels) b = 6144.0 * channels;
  return (static_cast<int>(b) & ~7) - 3;
}

// The bandwidth W: 4.3 (5.0 from 40 kbit/s per channel) times the rate per
// channel to the power 3/4, at most 20 kHz.
inline double bandwidthOf(int bitrate, int channels) {
  const double r = static_cast<double>(bitrate) / channels;
  return std::min(20000.0, (r < 40000.0 ? 4.3 : 5.0) * std::pow(r, 0.75));
}

struct Decoded {
  aactest::ToolResult ffmpeg, faad;
  std::vector<int16_t> ffmpegPcm;  // interleaved, the stream's channels
  std::vector<int16_t> faadPcm;    // interleaved, mono folded back to one channel
};

class EncoderRun {
 public:
  EncoderRun() : mReader(tables()) {}
  const std::string& dir() const { return mDir.path(); }
  bool have(const char* tool) { return aactest::toolPresent(tool, mDir.path()); }

  // Writes the stream to name in the folder; its path.
  std::string save(const std::string& name, const std::vector<uint8_t>& bytes) {
    mDir.writeFile(name, std::string(bytes.begin(), bytes.end()));
    return mDir.path() + "/" + name;
  }

  // ffmpeg and (unless skipped) faad on the file; channels is the stream's.
  Decoded decode(const std::string& path, int channels, bool withFaad = true) {
    Decoded d;
    const std::string ff = path + ".ffmpeg.raw", fa = path + ".faad.raw";
    d.ffmpeg = aactest::ffmpegDecodeFile(path, "s16le", ff, mDir.path());
    d.ffmpegPcm = aactest::readS16(ff);
    if (withFaad) {
      d.faad = aactest::faadDecodeRaw(path, fa, mDir.path());
      d.faadPcm = aactest::readS16(fa);
      if (channels == 1) {
        std::vector<int16_t> mono(d.faadPcm.size() / 2);
        for (size_t i = 0; i < mono.size(); ++i) mono[i] = d.faadPcm[2 * i];
        d.faadPcm.swap(mono);
      }
    }
    return d;
  }

  const aactest::AacStreamReader& reader() const { return mReader; }

 private:
  qast_test::TempDir mDir;
  aactest::AacStreamReader mReader;
};

// The reader's checks of an ADTS stream: no fault, CRCs that match, every
// frame as long as its header says, no element above 6144 bits a channel.
inline void expectSoundAdts(const aactest::ReadStream& s, size_t units, int rate, int channels) {
  EXPECT_TRUE(s.allFaults().empty()) << joined(s.allFaults());
  ASSERT_EQ(s.frames.size(), units);
  for (const aactest::ReadFrame& f : s.frames) {
    EXPECT_EQ(f.adts.protectionAbsent, 0);
    EXPECT_EQ(f.adts.profile, 1);
    EXPECT_EQ(f.adts.samplingFrequencyIndex, aactest::samplingFrequencyIndex(rate));
    EXPECT_EQ(f.adts.channelConfiguration, channels == 8 ? 7 : channels);
    EXPECT_EQ(f.computedCrc, f.adts.crc);
    EXPECT_EQ(static_cast<int>(f.bytes), f.adts.frameLength);
    for (const aactest::ReadElement& e : f.elements) {
      if (!e.channels.empty()) {
        EXPECT_LE(e.bits, 6144 * static_cast<int>(e.channels.size()));
      }
    }
  }
}

}  // namespace aacinterop

#endif
