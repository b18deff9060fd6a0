// What the encoder's decoder runs share: the configuration, the encode into
// the test's folder, the reader's checks and the two decoders' outputs.
#ifndef QAST_TESTS_CODEC_AACENC_INTEROP_AACENCODERINTEROPSUPPORT_H
#define QAST_TESTS_CODEC_AACENC_INTEROP_AACENCODERINTEROPSUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
inline void expectSoundAdts(const aactest::ReadStream& s, size_t units, int rate, int channels, int profile = 1) {
  EXPECT_TRUE(s.allFaults().empty()) << joined(s.allFaults());
  ASSERT_EQ(s.frames.size(), units);
  for (const aactest::ReadFrame& f : s.frames) {
    EXPECT_EQ(f.adts.protectionAbsent, 0);
    EXPECT_EQ(f.adts.profile, profile);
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

// What a decodable stream of pcm gives: ffprobe's description (aac, LC, the
// rate, the channels, the frame count), clean decodes of units x 1024
// (ffmpeg) and (units - 1) x 1024 samples (faad), delays of 2048 and 1024
// (exact zeros for digital silence), the decoders within 2 LSB. Returns
// their largest difference, -1 when the lengths are wrong. At 24 kHz and
// below faad assumes implicit SBR and writes twice the samples at twice
// the rate: only its length is checked there. faad orders the channels of
// 7.1 differently: each of its channels is matched with ffmpeg's nearest.
inline int expectDecodes(EncoderRun& run, const aactest::Pcm& pcm, const std::vector<uint8_t>& stream, size_t units,
                         const std::string& name) {
  const size_t ch = static_cast<size_t>(pcm.channels);
  const std::string path = run.save(name, stream);
  const aactest::ToolResult probe = aactest::ffprobeCountFrames(path, run.dir());
  EXPECT_TRUE(probe.clean()) << probe.err;
  EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "codec_name"), std::vector<std::string>{"aac"});
  EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "profile"), std::vector<std::string>{"LC"});
  EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "sample_rate"), std::vector<std::string>{std::to_string(pcm.rate)});
  EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "channels"), std::vector<std::string>{std::to_string(ch)});
  EXPECT_EQ(aactest::ffprobeValues(probe.out, "STREAM", "nb_read_frames"), std::vector<std::string>{std::to_string(units)});

  const Decoded d = run.decode(path, pcm.channels);
  EXPECT_EQ(d.ffmpeg.exitStatus, 0);
  EXPECT_EQ(d.ffmpeg.err, "");
  EXPECT_TRUE(d.faad.ran);
  EXPECT_TRUE(d.faad.errorLines.empty()) << joined(d.faad.errorLines);
  const size_t faadRate = pcm.rate <= 24000 ? 2 : 1;
  EXPECT_EQ(d.ffmpegPcm.size(), units * 1024 * ch);
  EXPECT_EQ(d.faadPcm.size(), (units - 1) * 1024 * ch * faadRate);
  if (d.ffmpegPcm.size() != units * 1024 * ch || d.faadPcm.size() != (units - 1) * 1024 * ch * faadRate) return -1;
  bool silent = true;
  for (int16_t v : pcm.samples) silent = silent && v == 0;
  if (silent) {
    for (int16_t v : d.ffmpegPcm) EXPECT_EQ(v, 0);
    for (int16_t v : d.faadPcm) EXPECT_EQ(v, 0);
    if (faadRate != 1) return 0;
  } else {
    EXPECT_EQ(aactest::findDelay(pcm.samples, d.ffmpegPcm, pcm.channels, 4096), 2048);
    if (faadRate != 1) return 0;
    EXPECT_EQ(aactest::findDelay(pcm.samples, d.faadPcm, pcm.channels, 4096), 1024);
  }
  // The largest difference of faad's channel a from ffmpeg's channel b.
  const auto differs = [&](size_t a, size_t b) {
    int w = 0;
    for (size_t i = 0; i < d.faadPcm.size() / ch; ++i) {
      w = std::max(w, std::abs(d.faadPcm[i * ch + a] - d.ffmpegPcm[(i + 1024) * ch + b]));
    }
    return w;
  };
  int worst = 0;
  std::vector<bool> taken(ch, false);
  for (size_t a = 0; a < ch; ++a) {
    size_t best = a;
    int bestDiff = differs(a, a);
    for (size_t b = 0; b < ch && ch > 6; ++b) {
      const int diff = taken[b] ? 1 << 20 : differs(a, b);
      if (diff < bestDiff) {
        best = b;
        bestDiff = diff;
      }
    }
    taken[best] = true;
    worst = std::max(worst, bestDiff);
  }
  EXPECT_LE(worst, 2);
  return worst;
}

}  // namespace aacinterop

#endif
