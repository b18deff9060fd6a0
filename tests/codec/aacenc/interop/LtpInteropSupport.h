// What the LTP decoder runs share: the encoder core driven directly beside
// the class (the class's stream for the decoders, the core's histories after
// every frame), and the checks of one configuration against the reader, the
// reference decoder, faad and ffmpeg.
#ifndef QAST_TESTS_CODEC_AACENC_INTEROP_LTPINTEROPSUPPORT_H
#define QAST_TESTS_CODEC_AACENC_INTEROP_LTPINTEROPSUPPORT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec/aacenc/aacenc_core.h"
#include "tests/codec/aacenc/interop/AacEncoderInteropSupport.h"
#include "tests/support/aac/CoreSideBits.h"
#include "tests/support/aac/ReferenceDecoder.h"

namespace aacinterop {

// Decoded from the encoder's own state, every frame is its history within
// 1 LSB. Run over a whole stream on their own states, decoders drift apart:
// the prediction feeds each frame's output back with a gain near 1, so
// differences far below 1 LSB in a frame's arithmetic build up. faad and the
// double-precision reference differ from each other as much as from the
// encoder. Measured on the corpus, 2 s a signal:
constexpr int kDriftTolerance = 8;
// ffmpeg keeps its prediction state unrounded; its output against faad's,
// leaving out the channel frames predicted right after an EIGHT_SHORT frame
// (and the frame after them), where ffmpeg departs from faad and the
// reference, which agree with the histories:
constexpr int kFfmpegTolerance = 8;

struct LtpConfig {
  int rate;
  int channels;
  int bitrate;
  int stereoMode;  // for pairs
};

inline std::string ltpConfigName(const LtpConfig& c) {
  return std::to_string(c.rate) + "_" + std::to_string(c.channels) + "ch_mode" + std::to_string(c.stereoMode) + "_" +
         std::to_string(c.bitrate / 1000) + "k";
}

// The core run frame by frame on the harness's input (the last frame
// padded, two zero frames after): each raw block and, after each frame,
// every channel's history entries 1024..2047 (the decoder's output of the
// frame).
struct CoreRun {
  int status = -1;
  std::vector<std::vector<uint8_t>> raw;
  std::vector<std::vector<std::vector<int>>> output;  // [frame][channel][1024]
  // Before each frame, per channel: the history's 3072 values, the overlap
  // memory and the previous window shape.
  struct Before {
    std::vector<int> history;
    std::vector<double> overlap;
    int prevShape = 1;
  };
  std::vector<std::vector<Before>> before;  // [frame][channel]
  // After each frame, the side bits counted for each element.
  std::vector<std::vector<int>> sideBits;  // [frame][element]
};

inline CoreRun runCore(const aactest::Pcm& pcm, const LtpConfig& c, int objectType) {
  CoreRun run;
  const int stereo = c.channels == 1 ? 0 : c.stereoMode;
  int size = 0;
  run.status = aacencInit(nullptr, c.rate, c.channels, c.bitrate, objectType, -1, stereo, 0, &size);
  if (run.status != 0) return run;
  std::vector<uint8_t> block(static_cast<size_t>(size) + 64);
  auto* state = reinterpret_cast<aacencState*>(block.data());
  run.status = aacencInit(state, c.rate, c.channels, c.bitrate, objectType, -1, stereo, 0, &size);
  if (run.status != 0) return run;
  const size_t frameValues = 1024u * static_cast<size_t>(c.channels);
  const size_t frames = (pcm.samples.size() + frameValues - 1) / frameValues + 2;
  std::vector<int16_t> padded(pcm.samples);
  padded.resize(frames * frameValues, 0);
  std::vector<uint8_t> out(1024u * static_cast<size_t>(c.channels) + 1024);
  for (size_t f = 0; f < frames; ++f) {
    int bytes = 0;
    std::vector<CoreRun::Before> was(static_cast<size_t>(c.channels));
    for (int ch = 0; ch < c.channels && state->ltpHistory != nullptr; ++ch) {
      CoreRun::Before& b = was[static_cast<size_t>(ch)];
      b.history.assign(state->ltpHistory[ch], state->ltpHistory[ch] + 3072);
      b.overlap.assign(state->ltpPrediction[ch], state->ltpPrediction[ch] + 1024);
      b.prevShape = state->elementMap[ch].prevWindowShape;
    }
    run.before.push_back(std::move(was));
    aacencGetFrame(padded.data() + f * frameValues, &bytes, out.data(), state);
    run.raw.emplace_back(out.begin(), out.begin() + bytes);
    run.sideBits.push_back(aactest::countedSideBits(state));
    std::vector<std::vector<int>> now(static_cast<size_t>(c.channels));
    for (int ch = 0; ch < c.channels; ++ch) {
      const float* h = state->ltpHistory != nullptr ? state->ltpHistory[ch] : nullptr;
      now[static_cast<size_t>(ch)].resize(1024);
      for (int i = 0; i < 1024; ++i) now[static_cast<size_t>(ch)][static_cast<size_t>(i)] = h != nullptr ? static_cast<int>(h[1024 + i]) : 0;
    }
    run.output.push_back(std::move(now));
  }
  aacencClose(state);
  return run;
}

// For each encoder channel, the decoder channel (of an interleaved output
// that starts at frame `first`) that agrees best, and the largest difference
// of that channel; the decoders may order multichannel output their own way.
struct ChannelMatch {
  std::vector<int> decoderChannel;
  std::vector<int> worst;
};

inline ChannelMatch matchChannels(const CoreRun& run, const std::vector<int16_t>& pcm, int channels, size_t first) {
  ChannelMatch m;
  for (int ch = 0; ch < channels; ++ch) {
    int bestChannel = -1;
    int bestWorst = 1 << 30;
    // The channel's own position first: equal channels (silence) keep it.
    for (int j = 0; j < channels; ++j) {
      const int k = (ch + j) % channels;
      int worst = 0;
      for (size_t f = first; f < run.output.size(); ++f) {
        for (size_t i = 0; i < 1024; ++i) {
          const size_t at = ((f - first) * 1024 + i) * static_cast<size_t>(channels) + static_cast<size_t>(k);
          if (at >= pcm.size()) break;
          worst = std::max(worst, std::abs(run.output[f][static_cast<size_t>(ch)][i] - pcm[at]));
        }
        if (worst >= bestWorst) break;
      }
      if (worst < bestWorst) {
        bestWorst = worst;
        bestChannel = k;
      }
    }
    m.decoderChannel.push_back(bestChannel);
    m.worst.push_back(bestWorst);
  }
  return m;
}

// Figures of one configuration's run for the closing notes.
struct LtpFigures {
  int framesWithLtp = 0;
  int longFrames = 0;
  double faadSnr = 0.0, ffmpegSnr = 0.0;
  int ffmpegVsFaad = 0;
  // The largest difference of the reference decoder and of faad, each run
  // on its own state over the whole stream, from the histories.
  int referenceDrift = 0;
  int faadDrift = 0;
  int predictedAfterShort = 0;
};

// The whole check of one configuration: the class's stream against the
// core's blocks, the reader's view, the reference decoder and faad against
// the histories, ffmpeg against faad.
inline LtpFigures checkLtpRun(EncoderRun& run, const aactest::Pcm& pcm, const LtpConfig& c, int driftTolerance,
                              int ffmpegTolerance) {
  LtpFigures fig;
  aactest::EncoderSettings s;
  s.bitrate = c.bitrate;
  s.objectType = 4;
  s.stereoMode = c.stereoMode;
  const aactest::Encoded enc = aactest::encodePcm(pcm, s);
  EXPECT_TRUE(enc.ok());
  const CoreRun core = runCore(pcm, c, 4);
  EXPECT_EQ(core.status, 0);
  const size_t units = (pcm.frames() + 1023) / 1024 + 2;
  if (enc.units.size() != units || core.raw.size() != units) {
    ADD_FAILURE() << "frame counts " << enc.units.size() << " " << core.raw.size();
    return fig;
  }
  for (size_t f = 0; f < units; ++f) {
    // ADTS with CRC: a 9-byte header before the core's block.
    EXPECT_EQ(std::vector<uint8_t>(enc.units[f].begin() + 9, enc.units[f].end()), core.raw[f]) << "frame " << f;
  }

  const aactest::ReadStream st = run.reader().readAdts(enc.stream);
  EXPECT_TRUE(st.allFaults().empty()) << joined(st.allFaults());
  if (st.frames.size() != units) {
    ADD_FAILURE() << "reader frames " << st.frames.size();
    return fig;
  }
  aactest::ReferenceDecoder ref(tables(), aactest::samplingFrequencyIndex(c.rate), c.channels);
  aactest::ReferenceDecoder step(tables(), aactest::samplingFrequencyIndex(c.rate), c.channels);
  int refWorst = 0;
  int stepWorst = 0;
  // Channel frames predicted right after an EIGHT_SHORT frame, and the
  // frame after them (their overlap): ffmpeg's output departs there from
  // faad's and the reference's, which agree with the histories.
  std::vector<char> afterShort((units + 1) * static_cast<size_t>(c.channels), 0);
  for (size_t f = 0; f < units; ++f) {
    const aactest::ReadFrame& fr = st.frames[f];
    EXPECT_EQ(fr.adts.id, 0);
    EXPECT_EQ(fr.adts.profile, 3);
    EXPECT_EQ(fr.computedCrc, fr.adts.crc);
    for (const aactest::ReadChannel& ch : fr.channels) {
      if (ch.windowSequence == 2) {
        EXPECT_EQ(ch.predictorDataPresent, 0);
        EXPECT_EQ(ch.ltp.dataPresent, 0);
        continue;
      }
      ++fig.longFrames;
      if (ch.ltp.dataPresent) {
        ++fig.framesWithLtp;
        EXPECT_EQ(ch.ltp.longUsed.size(), static_cast<size_t>(std::min(ch.maxSfb, 40)));
      }
    }
    // The side bits counted before quantisation are those written.
    EXPECT_EQ(fr.elements.size(), core.sideBits[f].size()) << "frame " << f;
    for (size_t e = 0; e < fr.elements.size() && e < core.sideBits[f].size(); ++e) {
      EXPECT_EQ(core.sideBits[f][e], aactest::writtenSideBits(fr, fr.elements[e])) << "frame " << f << ", element " << e;
    }
    ref.decode(fr);
    for (size_t k = 0; f > 0 && k < fr.channels.size() && k < static_cast<size_t>(c.channels); ++k) {
      if (fr.channels[k].ltp.dataPresent && st.frames[f - 1].channels[k].windowSequence == 2) {
        afterShort[f * c.channels + k] = afterShort[(f + 1) * c.channels + k] = 1;
        ++fig.predictedAfterShort;
      }
    }
    // The same frame decoded from the encoder's own state: no drift.
    for (int ch = 0; ch < c.channels; ++ch) {
      const CoreRun::Before& b = core.before[f][static_cast<size_t>(ch)];
      step.setChannelState(ch, b.history, b.overlap, b.prevShape);
    }
    step.decode(fr);
    for (int ch = 0; ch < c.channels; ++ch) {
      for (int i = 0; i < 1024; ++i) {
        stepWorst = std::max(stepWorst, std::abs(step.pcm(ch)[static_cast<size_t>(i)] -
                                                 core.output[f][static_cast<size_t>(ch)][static_cast<size_t>(i)]));
      }
    }
    for (int ch = 0; ch < c.channels; ++ch) {
      for (int i = 0; i < 1024; ++i) {
        refWorst = std::max(refWorst, std::abs(ref.pcm(ch)[static_cast<size_t>(i)] -
                                               core.output[f][static_cast<size_t>(ch)][static_cast<size_t>(i)]));
      }
    }
  }
  EXPECT_LE(stepWorst, 1) << "each frame decoded from the encoder's state against its history";
  fig.referenceDrift = refWorst;

  const std::string path = run.save("ltp.aac", enc.stream);
  const Decoded d = run.decode(path, c.channels);
  EXPECT_EQ(d.ffmpeg.exitStatus, 0);
  EXPECT_EQ(d.ffmpeg.err, "");
  EXPECT_TRUE(d.faad.ran);
  EXPECT_TRUE(d.faad.errorLines.empty()) << joined(d.faad.errorLines);
  const size_t ch = static_cast<size_t>(c.channels);
  if (d.ffmpegPcm.size() != units * 1024 * ch || d.faadPcm.size() != (units - 1) * 1024 * ch) {
    ADD_FAILURE() << "decoded sizes " << d.ffmpegPcm.size() << " " << d.faadPcm.size();
    return fig;
  }
  // faad drops the first frame: frame n starts at its sample (n - 1) x 1024.
  const ChannelMatch faad = matchChannels(core, d.faadPcm, c.channels, 1);
  for (int k = 0; k < c.channels; ++k) fig.faadDrift = std::max(fig.faadDrift, faad.worst[static_cast<size_t>(k)]);
  EXPECT_LE(fig.referenceDrift, driftTolerance) << "reference decoder against the histories";
  EXPECT_LE(fig.faadDrift, driftTolerance) << "faad against the histories";
  std::vector<int> seen(faad.decoderChannel);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << "faad's channels match one history each";

  // Both outputs in the encoder's channel order, faad's one frame later.
  const ChannelMatch ffmpeg = matchChannels(core, d.ffmpegPcm, c.channels, 0);
  std::vector<int16_t> ffOrdered(d.ffmpegPcm.size(), 0);
  std::vector<int16_t> faadAligned(d.ffmpegPcm.size(), 0);
  for (size_t i = 0; i < units * 1024; ++i) {
    for (size_t k = 0; k < ch; ++k) {
      ffOrdered[i * ch + k] = d.ffmpegPcm[i * ch + static_cast<size_t>(ffmpeg.decoderChannel[k])];
      if (i >= 1024) faadAligned[i * ch + k] = d.faadPcm[(i - 1024) * ch + static_cast<size_t>(faad.decoderChannel[k])];
    }
  }
  for (size_t i = 1024 * ch; i < ffOrdered.size(); ++i) {
    const size_t f = i / ch / 1024;
    if (afterShort[f * ch + i % ch]) continue;
    fig.ffmpegVsFaad = std::max(fig.ffmpegVsFaad, std::abs(faadAligned[i] - ffOrdered[i]));
  }
  EXPECT_LE(fig.ffmpegVsFaad, ffmpegTolerance);
  const aactest::AudioPair ffPair{&pcm.samples, &ffOrdered, c.channels, c.rate, 2048};
  const aactest::AudioPair faPair{&pcm.samples, &faadAligned, c.channels, c.rate, 2048};
  fig.ffmpegSnr = aactest::snrDb(ffPair);
  fig.faadSnr = aactest::snrDb(faPair);
  // Near exact decodes differ only in their rounding: compare up to 60 dB.
  EXPECT_NEAR(std::min(fig.ffmpegSnr, 60.0), std::min(fig.faadSnr, 60.0), 0.1);
  return fig;
}

}  // namespace aacinterop

#endif
