// The core with SBR (auxiliary object type 5): set-up, the class's SBR
// rows, and frames read back with the SBR payload reader against the
// encoder's own channel states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codec/aacenc/aacenc_core.h"
#include "codec/aacenc/bit_allocation.h"
#include "codec/aacenc/sbr/sbr_records.h"
#include "codec/base/AACEncoder.h"
#include "codec/base/CodecParams.h"
#include "codec/base/MediaData.h"
#include "support/aac/AacEncodeHarness.h"
#include "tests/codec/aacenc/MovedBlock.h"
#include "tests/support/aac/AacStreamReader.h"
#include "tests/support/aac/SbrPayloadReader.h"
#include "support/aac/TestSignals.h"
#include "tests/support/primitives/AllocHook.h"

namespace {

const aactest::AacTables& tables() {
  static const aactest::AacTables t(QAST_SHARED_DATA_DIR);
  return t;
}

int rateIndex(int rate) { return aactest::samplingFrequencyIndex(rate); }

// A core state with SBR in a block of exactly its size.
struct HeCore {
  std::unique_ptr<uint8_t[]> memory;
  aacencState* state = nullptr;
  int query = 0, full = 0, status = 0;
  int coreRate, channels;
  HeCore(int coreRate_, int channels_, int bitrate) : coreRate(coreRate_), channels(channels_) {
    status = aacencInit(nullptr, coreRate, channels, bitrate, 2, 5, 1, 0, &query);
    if (status != 0) return;
    memory.reset(new uint8_t[static_cast<size_t>(query)]());
    state = reinterpret_cast<aacencState*>(memory.get());
    status = aacencInit(state, coreRate, channels, bitrate, 2, 5, 1, 0, &full);
  }
  ~HeCore() {
    if (state != nullptr) aacencClose(state);
  }
  SbrEncState* sbr() const { return static_cast<SbrEncState*>(state->sbrState); }
  SbrChannelState& ch(int c) const { return sbr()->channels[c]; }
  // One frame of 2048 samples per channel from pcm at frame f (zeros past
  // its end); the raw data block.
  std::vector<uint8_t> frame(const std::vector<int16_t>& pcm, size_t f) {
    std::vector<int16_t> in(2048u * static_cast<size_t>(channels), 0);
    for (size_t i = 0; i < in.size(); ++i) {
      const size_t at = f * in.size() + i;
      if (at < pcm.size()) in[i] = pcm[at];
    }
    std::vector<uint8_t> out(static_cast<size_t>(1024 * channels + 1024), 0);
    int bytes = 0;
    EXPECT_EQ(aacencGetFrame(in.data(), &bytes, out.data(), state), 0);
    out.resize(static_cast<size_t>(bytes));
    return out;
  }
};

// The SBR payloads of one raw data block, read with the reader's state.
struct BlockReader {
  BlockReader(int coreRate, int channels) : sbr(tables(), rateIndex(2 * coreRate)) {
    config.samplingFrequencyIndex = rateIndex(coreRate);
    config.channels = channels;
    config.objectType = 2;
  }
  std::vector<aactest::SbrPayloadRead> read(const std::vector<uint8_t>& block, std::vector<std::string>* faults) {
    std::vector<std::vector<uint8_t>> payloads;
    aactest::AacStreamReader reader(tables());
    reader.setFillHook([&](const uint8_t* data, size_t bitPos, int bytes) {
      std::vector<uint8_t> p;
      for (int i = 0; i < bytes; ++i) {
        int v = 0;
        for (int b = 0; b < 8; ++b) {
          const size_t at = bitPos + 8u * static_cast<size_t>(i) + static_cast<size_t>(b);
          v = v << 1 | ((data[at / 8] >> (7 - at % 8)) & 1);
        }
        p.push_back(static_cast<uint8_t>(v));
      }
      payloads.push_back(p);
    });
    const aactest::ReadStream s = reader.readRaw(block, config);
    for (const std::string& f : s.allFaults()) faults->push_back(f);
    std::vector<aactest::SbrPayloadRead> out;
    if (s.frames.size() != 1) {
      faults->push_back("not one block");
      return out;
    }
    const aactest::ReadFrame& fr = s.frames[0];
    for (const std::string& f : aactest::checkSbrElementLayout(fr, true)) faults->push_back(f);
    size_t next = 0;
    for (size_t i = 1; i < fr.elements.size(); ++i) {
      if (fr.elements[i].type != 6 || next >= payloads.size()) continue;
      const std::vector<uint8_t>& p = payloads[next++];
      if (p.empty()) {
        out.push_back({});
        continue;
      }
      out.push_back(sbr.read(p, static_cast<int>(i), fr.elements[i - 1].type == 1 ? 2 : 1));
      for (const std::string& f : out.back().faults) faults->push_back(f);
    }
    return out;
  }
  aactest::RawConfig config;
  aactest::SbrPayloadReader sbr;
};

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += x + "\n";
  return s;
}

// ---- Set-up -----------------------------------------------------------------

TEST(SbrCoreSetup, RowsBandwidthAndRefusals) {
  struct Case {
    int coreRate, channels, bitrate;
    int status;
    int startFreq, stopFreq;  // of slot 0 (and slot 1 with more than two channels)
    int longLine;             // -1: not checked
  };
  const Case cases[] = {
      {22050, 2, 32000, 0, 7, 8, -1},       // row 48
      {24000, 2, 48000, 0, 12, 9, 704},     // row 59 at a core rate of 47929 bit/s: W = 8250 Hz
      {24000, 2, 44000, 0, 10, 9, -1},      // core rate 43804: row 58
      {48000, 5, 160000, 0, 7, 9, -1},      // core rate 159609, 31921 per channel: row 33
      {22050, 2, 16000, 10, 0, 0, -1},      // core rate 15783: no row
      {12000, 2, 24000, 10, 0, 0, -1},      // no row at a core rate of 12000 Hz
      {32000, 1, 44000, 10, 0, 0, -1},      // row 23: its tables fail
      {22050, 7, 200000, 10, 0, 0, -1},     // more than six channels
      {22050, 8, 200000, 10, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.coreRate << " " << c.channels << " " << c.bitrate);
    HeCore core(c.coreRate, c.channels, c.bitrate);
    EXPECT_EQ(core.status, c.status);
    EXPECT_EQ(core.full, core.query);
    if (c.status != 0) continue;
    EXPECT_EQ(core.state->auxObjectType, 5);
    const SbrEncState* s = core.sbr();
    EXPECT_EQ(s->headerRecs[0].startFreq, c.startFreq);
    EXPECT_EQ(s->headerRecs[0].stopFreq, c.stopFreq);
    if (c.channels > 2) {
      EXPECT_EQ(s->headerRecs[1].startFreq, c.startFreq);
      EXPECT_EQ(s->headerRecs[1].stopFreq, c.stopFreq);
    }
    if (c.longLine >= 0) {
      EXPECT_EQ(core.state->bandwidthLine[0], c.longLine);
    }
    // The bandwidth is the crossover: W = ((kx 2 fs) / 64 + 1) / 2.
    const int kx = s->freqTables[0].kx;
    const int w = ((kx * 2 * c.coreRate) / 64 + 1) / 2;
    EXPECT_EQ(core.state->bandwidthLine[0], std::min(1024, 2048 * w / c.coreRate));
    for (int e = 0; e < 6; ++e) {
      EXPECT_EQ(s->elementType[e], e < c.channels ? core.state->elementMap[e].elementType : -100) << e;
    }
  }
}

TEST(SbrCoreSetup, SizeQueryMatchesForStereoAndFivePointOne) {
  for (int channels : {2, 6}) {
    HeCore core(22050, channels, channels == 2 ? 32000 : 160000);
    EXPECT_EQ(core.status, 0);
    EXPECT_EQ(core.query, core.full);
    EXPECT_NE(core.sbr()->lfeBuffer == nullptr, channels == 6);
  }
}

TEST(SbrCoreSetup, UpdateMemMapMovesTheSbrPointers) {
  for (int channels : {2, 6}) {
    SCOPED_TRACE(channels);
    const int bitrate = channels == 2 ? 32000 : 160000;
    HeCore c(22050, channels, bitrate);
    ASSERT_EQ(c.status, 0);
    aacenctest::MovedBlock block(c.memory.get(), static_cast<size_t>(c.full));
    const aacencState* moved = block.state();
    std::vector<size_t> expected = aacenctest::coreWords(block, channels);
    const auto at = [&](const void* field) { return block.offsetOf(field); };
    for (int i = 0; i < 10; ++i) expected.push_back(at(&moved->sbrHuffman[i]));
    expected.push_back(at(&moved->sbrState));
    expected.push_back(at(&moved->sbrAnalysis));
    const auto* qmf = static_cast<SbrQmfAnalysis*>(moved->sbrAnalysis);
    expected.push_back(at(&qmf->workBuffer));
    expected.push_back(at(&qmf->specMem));
    expected.push_back(at(&qmf->spec));
    // Beyond the list: the SBR state's table copies and work areas.
    const auto* sbr = static_cast<const SbrEncState*>(moved->sbrState);
    for (int i = 0; i < 10; ++i) expected.push_back(at(&sbr->huffCtx[i]));
    expected.push_back(at(&sbr->headerRecs));
    expected.push_back(at(&sbr->freqTables));
    expected.push_back(at(&sbr->channels));
    if (channels == 6) expected.push_back(at(&sbr->lfeBuffer));
    block.expectMoved(expected);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(sbr->huffCtx[i], moved->sbrHuffman[i]);
    block.expectRestUnchangedAndContextsAsBuiltHere([channels, bitrate](aacencState* here) {
      int size = 0;
      ASSERT_EQ(aacencInit(here, 22050, channels, bitrate, 2, 5, 1, 0, &size), 0);
    });
  }
}

// ---- The class's SBR rows ------------------------------------------------------

struct Encoder {
  std::unique_ptr<KVR::BaseCodec> codec{KVR::CreateAACEncoder()};
  int init(int rate, int channels, int bitrate, int objectType, int aux, int format = 0) {
    KVR::AACEncoderParams p;
    p.inputInfo.channels = channels;
    p.inputInfo.sampleFrequency = rate;
    p.bitrate = bitrate;
    p.audioObjectType = objectType;
    p.auxAudioObjectType = aux;
    p.stereoMode = 1;
    p.outputFormat = format;
    return codec->Init(&p);
  }
};

TEST(SbrEncoderClass, SbrRows) {
  struct Case {
    int rate, channels, bitrate, objectType, aux, format, result;
  };
  // Seven channels in raw output and eight in ADTS reach the core, which
  // refuses SBR beyond six channels.
  for (const Case& c : {Case{44100, 2, 32000, 5, 0, 0, 0}, Case{48000, 2, 48000, 2, 5, 0, 0},
                        Case{44100, 2, 32000, 5, 5, 0, -899}, Case{44100, 2, 16000, 5, 0, 0, -899},
                        Case{24000, 2, 24000, 5, 0, 0, -899}, Case{64000, 1, 44000, 5, 0, 0, -899},
                        Case{44100, 7, 200000, 5, 0, 2, -899}, Case{44100, 8, 200000, 5, 0, 0, -899}}) {
    Encoder e;
    EXPECT_EQ(e.init(c.rate, c.channels, c.bitrate, c.objectType, c.aux, c.format), c.result)
        << c.rate << " " << c.channels << " " << c.bitrate << " " << c.objectType << " " << c.aux;
  }

  Encoder e;
  ASSERT_EQ(e.init(44100, 2, 32000, 5, 0), 0);
  KVR::AudioCodecParams info;
  ASSERT_EQ(e.codec->GetInfo(&info), 0);
  EXPECT_EQ(info.suggestedInputSize, 8192u);
  EXPECT_EQ(info.suggestedOutputSize, 1548u);
  EXPECT_EQ(info.outputInfo.sampleFrequency, 22050);

  std::vector<uint8_t> in(8192, 0), out(1548, 0);
  KVR::MediaData src, dst;
  src.SetBufferPointer(in.data(), 8191);
  src.SetDataSize(8191);
  dst.SetBufferPointer(out.data(), 1548);
  EXPECT_EQ(e.codec->GetFrame(&src, &dst), -996);
  EXPECT_EQ(src.GetDataSize(), 8191u);

  src.SetBufferPointer(in.data(), 8192);
  src.SetDataSize(8192);
  src.ptsStart = 0.0;
  ASSERT_EQ(e.codec->GetFrame(&src, &dst), 0);
  EXPECT_EQ(src.GetDataSize(), 0u);
  EXPECT_DOUBLE_EQ(dst.ptsEnd - dst.ptsStart, static_cast<double>(1024.0f / 22050.0f));
  // ADTS: LC at the core rate's index 7 (22050 Hz), two channels.
  const uint8_t head[4] = {0xFF, 0xF8, 0x5C, 0x80};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], head[i]) << i;

  Encoder f;
  ASSERT_EQ(f.init(48000, 2, 48000, 5, 0), 0);
  src.SetBufferPointer(in.data(), 8192);
  src.SetDataSize(8192);
  dst.SetBufferPointer(out.data(), 1548);
  ASSERT_EQ(f.codec->GetFrame(&src, &dst), 0);
  const uint8_t head48[4] = {0xFF, 0xF8, 0x58, 0x80};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out[static_cast<size_t>(i)], head48[i]) << i;
}

TEST(SbrEncoderClass, NoAllocationInGetFrame) {
  for (int channels : {1, 2, 6}) {
    Encoder e;
    ASSERT_EQ(e.init(44100, channels, channels == 6 ? 160000 : 32000 * channels / 2 + 8000, 5, 0), 0) << channels;
    const aactest::Pcm pcm = aactest::makeSignal(aactest::Signal::Music, 44100, channels, 0.5);
    std::vector<uint8_t> in(4096u * static_cast<size_t>(channels)), out(768u * static_cast<size_t>(channels) + 12);
    const nrxtest::CountingAllocator counter;
    for (size_t f = 0; f * in.size() / 2 + in.size() / 2 <= pcm.samples.size(); ++f) {
      std::memcpy(in.data(), pcm.samples.data() + f * in.size() / 2, in.size());
      KVR::MediaData src, dst;
      src.SetBufferPointer(in.data(), static_cast<unsigned>(in.size()));
      src.SetDataSize(static_cast<unsigned>(in.size()));
      dst.SetBufferPointer(out.data(), static_cast<unsigned>(out.size()));
      ASSERT_EQ(e.codec->GetFrame(&src, &dst), 0);
    }
    EXPECT_EQ(counter.allocations(), 0) << channels;
  }
}

// ---- The fill element in the allocation ------------------------------------------

TEST(SbrAllocation, FillElementBitsLeaveTargetAndRemaining) {
  struct Case {
    int payload, lost;
  };
  for (const Case& c : {Case{112, 119}, Case{120, 135}, Case{0, 7}}) {
    float peMin = 100.0f, peMax = 200.0f, peMin2 = 100.0f, peMax2 = 200.0f;
    int q0 = 0, q1 = 0;
    // A full reservoir, so that the available bits do not cap the target.
    const int t0 = aacencElementTarget(2000, 3000, 12288, 150.0f, &peMin, &peMax, 0, 0, 50, 0, c.payload, &q0);
    const int t1 = aacencElementTarget(2000, 3000, 12288, 150.0f, &peMin2, &peMax2, 0, 0, 50, 1, c.payload, &q1);
    EXPECT_EQ(t0 - t1, c.lost);
    EXPECT_EQ(q0 - q1, c.lost);
  }
}

// ---- Frames read back ----------------------------------------------------------------

std::vector<int16_t> tones(int rate, int channels, double seconds, std::initializer_list<double> hz) {
  const size_t n = static_cast<size_t>(rate * seconds);
  std::vector<int16_t> pcm(n * static_cast<size_t>(channels));
  for (size_t i = 0; i < n; ++i) {
    double v = 0.0;
    for (double f : hz) v += 3000.0 * std::sin(2.0 * M_PI * f * static_cast<double>(i) / rate);
    for (int c = 0; c < channels; ++c) pcm[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<int16_t>(v);
  }
  return pcm;
}

// Runs frames through the core and the reader and checks, per frame and
// channel, that what the reader rebuilds is what the encoder holds.
struct Session {
  HeCore core;
  BlockReader reader;
  explicit Session(int coreRate, int channels, int bitrate)
      : core(coreRate, channels, bitrate), reader(coreRate, channels) {}
  std::vector<aactest::SbrPayloadRead> run(const std::vector<int16_t>& pcm, size_t f) {
    const std::vector<uint8_t> block = core.frame(pcm, f);
    std::vector<std::string> faults;
    std::vector<aactest::SbrPayloadRead> out = reader.read(block, &faults);
    EXPECT_TRUE(faults.empty()) << "frame " << f << "\n" << joined(faults);
    int first = 0;
    for (const aactest::SbrPayloadRead& p : out) {
      for (size_t c = 0; c < p.channels.size(); ++c) {
        const SbrChannelState& ch = core.ch(first + static_cast<int>(c));
        const aactest::SbrChannelRead& r = p.channels[c];
        EXPECT_EQ(r.frameClass, ch.grid.frameClass) << "frame " << f;
        EXPECT_EQ(r.numEnv, ch.grid.numEnv) << "frame " << f;
        EXPECT_EQ(r.ampRes, ch.ampRes) << "frame " << f;
        for (int e = 0; e <= r.numEnv && e < static_cast<int>(r.borders.size()); ++e) {
          // The writer codes a relative border as (length - 2) / 2, so an
          // odd one (only ever in relBord0 of a VARVAR frame) decodes one
          // slot shorter.
          bool oddVarVar = false;
          if (ch.grid.frameClass == sbrVarVar) {
            for (int i = 0; i < ch.grid.numRel0; ++i) oddVarVar = oddVarVar || ch.grid.relBord0[i] % 2 != 0;
            for (int i = 0; i < ch.grid.numRel1; ++i) oddVarVar = oddVarVar || ch.grid.relBord1[i] % 2 != 0;
          }
          if (!oddVarVar) {
            EXPECT_EQ(r.borders[static_cast<size_t>(e)], ch.grid.envBorders[e]) << "frame " << f << " border " << e;
          }
        }
        for (size_t k = 0; k < r.lastEnvHigh.size(); ++k) {
          EXPECT_EQ(r.lastEnvHigh[k], ch.envPrev[k]) << "frame " << f << " band " << k;
        }
        EXPECT_FALSE(r.noise.empty());
        if (r.noise.empty()) continue;
        for (size_t k = 0; k < r.noise.back().size(); ++k) EXPECT_EQ(r.noise.back()[k], ch.noisePrev[k]) << "frame " << f;
      }
      first += static_cast<int>(p.channels.size());
    }
    return out;
  }
};

TEST(SbrFrames, FirstFrameAndSteadyInput) {
  Session s(24000, 2, 48000);
  const std::vector<int16_t> pcm = tones(48000, 2, 2.0, {440.0, 1250.0, 6100.0, 11000.0, 15500.0});
  for (size_t f = 0; f < 40; ++f) {
    if (f == 0) {
      // Nothing analysed before the first frame.
      for (int k = 0; k < 64; ++k) ASSERT_EQ(s.core.ch(0).tnrA[k], 0.0f);
    }
    const std::vector<aactest::SbrPayloadRead> p = s.run(pcm, f);
    ASSERT_EQ(p.size(), 1u);
    if (f == 0) {
      EXPECT_TRUE(p[0].hasHeader);
      for (const aactest::SbrChannelRead& ch : p[0].channels) {
        for (int d : ch.dfEnv) EXPECT_EQ(d, 0);
        for (int d : ch.dfNoise) EXPECT_EQ(d, 0);
      }
    }
    EXPECT_EQ(p[0].hasHeader, f % 11 == 0) << f;  // 48 kHz: every 11 frames
    if (f < 5) continue;                          // the onset
    for (int c = 0; c < 2; ++c) {
      const SbrChannelState& ch = s.core.ch(c);
      EXPECT_EQ(ch.grid.frameClass, sbrFixFix) << f;
      EXPECT_EQ(ch.grid.numEnv, 1) << f;
      EXPECT_EQ(ch.ampRes, 0) << f;
    }
  }
}

TEST(SbrFrames, ReservoirBooksTheFillElement) {
  // The pair's reservoir moves by its budget less the bits from its id to
  // the end of its fill element.
  HeCore core(24000, 2, 48000);
  const std::vector<int16_t> pcm = tones(48000, 2, 1.0, {500.0, 7000.0, 13000.0});
  aactest::RawConfig config;
  config.samplingFrequencyIndex = rateIndex(24000);
  config.channels = 2;
  aactest::AacStreamReader reader(tables());
  for (size_t f = 0; f < 12; ++f) {
    const aacencElementRecord& e = core.state->elementMap[0];
    const int before = e.bitsUsed;
    const aactest::ReadStream s = reader.readRaw(core.frame(pcm, f), config);
    ASSERT_EQ(s.frames.size(), 1u);
    const std::vector<aactest::ReadElement>& el = s.frames[0].elements;
    ASSERT_GE(el.size(), 2u);
    ASSERT_EQ(el[1].type, 6);
    EXPECT_EQ(e.bitsUsed - before, e.bitBudget - el[0].bits - el[1].bits) << f;
    EXPECT_GT(el[1].fillCount, 0) << f;
  }
}

TEST(SbrFrames, HeaderPeriodOne) {
  // A header period of 1 sends a header with every frame.
  Session s(24000, 1, 24000);
  s.core.sbr()->headerRecs[0].headerPeriod = 1;
  const std::vector<int16_t> pcm = tones(48000, 1, 0.5, {1000.0, 9000.0});
  for (size_t f = 0; f < 8; ++f) EXPECT_TRUE(s.run(pcm, f)[0].hasHeader) << f;
}

TEST(SbrFrames, ClickMakesTheGridVariable) {
  Session s(24000, 1, 24000);
  std::vector<int16_t> pcm = tones(48000, 1, 2.0, {700.0, 3000.0});
  // A click in frame 10 (new samples of analysis frame 10).
  const size_t at = 10 * 2048 + 1000;
  for (size_t i = at; i < at + 16; ++i) pcm[i] = static_cast<int16_t>(i % 2 ? 30000 : -30000);
  int fixVar = -1;
  for (size_t f = 0; f < 16; ++f) {
    const SbrChannelState before = s.core.ch(0);
    s.run(pcm, f);
    const SbrChannelState& ch = s.core.ch(0);
    if (f < 6) continue;  // the onset
    if (fixVar < 0 && ch.grid.frameClass == sbrFixVar) {
      fixVar = static_cast<int>(f);
      EXPECT_EQ(ch.ampRes, 1);
      EXPECT_EQ(before.ampRes, 0);
      // The change cleared both permissions, so both are frequency coded.
      EXPECT_EQ(ch.envDir[0], 0);
      EXPECT_EQ(ch.noiseDir[0], 0);
    } else if (fixVar >= 0 && static_cast<int>(f) == fixVar + 1) {
      EXPECT_TRUE(ch.grid.frameClass == sbrVarFix || ch.grid.frameClass == sbrVarVar) << ch.grid.frameClass;
    }
  }
  EXPECT_GE(fixVar, 10);
  EXPECT_LE(fixVar, 12);
}

TEST(SbrFrames, SilenceAndSweepsStayInRange) {
  // Full-scale log sweep into a second of digital silence, then a tone
  // burst: the reader decodes every code (nothing outside a codebook) and
  // agrees with the encoder; in the silence the values settle.
  const int rate = 44100;
  const size_t n = static_cast<size_t>(rate * 3);
  std::vector<int16_t> pcm(2 * n, 0);
  for (size_t i = 0; i < static_cast<size_t>(rate * 1.5); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double phase = 2.0 * M_PI * 100.0 * 1.5 / std::log(200.0) * (std::exp(t / 1.5 * std::log(200.0)) - 1.0);
    pcm[2 * i] = pcm[2 * i + 1] = static_cast<int16_t>(32000.0 * std::sin(phase));
  }
  for (size_t i = static_cast<size_t>(rate * 2.6); i < static_cast<size_t>(rate * 2.62); ++i) {
    pcm[2 * i] = pcm[2 * i + 1] = static_cast<int16_t>(32000.0 * std::sin(2.0 * M_PI * 12000.0 * static_cast<double>(i) / rate));
  }
  Session s(22050, 2, 32000);
  const size_t frames = n / 2048;
  for (size_t f = 0; f < frames; ++f) {
    const std::vector<aactest::SbrPayloadRead> p = s.run(pcm, f);
    if (HasFailure()) return;
    if (f >= 45 && f < 55) {  // inside the silence, settled
      for (const aactest::SbrChannelRead& ch : p[0].channels) {
        for (const auto& env : ch.env) {
          for (int v : env) EXPECT_EQ(v, 0) << f;
        }
        for (const auto& nz : ch.noise) {
          for (int v : nz) EXPECT_EQ(v, 13) << f;
        }
      }
    }
  }
}

TEST(SbrFrames, BurstsMakeEveryClass) {
  // Decaying noise bursts every 40 ms, a little less than a frame apart, in
  // groups of five with a pause between groups.
  Session s(24000, 1, 24000);
  std::vector<int16_t> pcm(48000 * 3, 0);
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (size_t start = 1000, k = 0; start + 1920 < pcm.size(); start += (++k % 5 == 0) ? 9600 : 1920) {
    for (size_t i = 0; i < 600; ++i) pcm[start + i] = static_cast<int16_t>(20000.0 * u(rng) * std::exp(-static_cast<double>(i) / 120.0));
  }
  bool seen[4] = {false, false, false, false};
  for (size_t f = 0; f < pcm.size() / 2048; ++f) {
    s.run(pcm, f);
    seen[s.core.ch(0).grid.frameClass] = true;
  }
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(seen[c]) << c;
}

// The share of frames after a click in which a steady tone with white noise
// 60 dB below it gets its sinusoid added in the tone's band.
double harmonicShare(double toneHz) {
  Session s(24000, 1, 24000);
  const size_t n = 48000 * 3;
  std::vector<int16_t> pcm(n);
  std::mt19937 rng(1);
  std::normal_distribution<double> noise(0.0, 7.0);
  for (size_t i = 0; i < n; ++i) {
    pcm[i] = static_cast<int16_t>(10000.0 * std::sin(2.0 * M_PI * toneHz * static_cast<double>(i) / 48000.0) + noise(rng));
  }
  for (size_t i = 4096 + 500; i < 4096 + 508; ++i) pcm[i] = 30000;
  int frames = 0, flagged = 0;
  const int qmfBand = static_cast<int>(toneHz / 375.0);
  for (size_t f = 0; f < n / 2048; ++f) {
    const std::vector<aactest::SbrPayloadRead> p = s.run(pcm, f);
    if (f < 4 || p.empty() || p[0].channels.empty()) continue;
    ++frames;
    const aactest::SbrChannelRead& ch = p[0].channels[0];
    const auto* t = s.reader.sbr.tables(1);
    if (t == nullptr) return 0.0;
    size_t band = 0;
    while (band + 2 < t->high.size() && t->high[band + 1] <= qmfBand) ++band;
    if (ch.addHarmonicFlag && ch.addHarmonic[band]) ++flagged;
  }
  return frames > 0 ? static_cast<double>(flagged) / frames : 0.0;
}

TEST(SbrFrames, SteadyToneAddsItsHarmonic) {
  // In the middle of a QMF band the tone is predicted in every half frame
  // and keeps its sinusoid; at 12 kHz, exactly on the border of QMF bands 31
  // and 32 at 48 kHz, its prediction fails in some half frames and the
  // sinusoid, once lost, waits for the next transient (recorded).
  const double centre = harmonicShare(12187.5);
  const double border = harmonicShare(12000.0);
  RecordProperty("harmonic_share_12187_5_hz", std::to_string(centre));
  RecordProperty("harmonic_share_12000_hz", std::to_string(border));
  EXPECT_GE(centre, 0.9);
}

TEST(SbrFrames, FivePointOneLfeAndHeaders) {
  // The same PCM in all six channels: the LFE's core input equals the
  // centre's, and each of the three SBR elements carries its own header in
  // frame 0 and every 10 frames.
  Session s(22050, 6, 160000);
  const std::vector<int16_t> pcm = tones(44100, 6, 1.2, {300.0, 2500.0, 9000.0});
  for (size_t f = 0; f < 25; ++f) {
    const std::vector<aactest::SbrPayloadRead> p = s.run(pcm, f);
    ASSERT_EQ(p.size(), 3u);
    for (size_t e = 0; e < 3; ++e) EXPECT_EQ(p[e].hasHeader, f % 10 == 0) << f << " " << e;
    const float* centre = s.core.state->timeBuffers[3 * 0 + s.core.state->historyIndex[1]];
    const float* lfe = s.core.state->timeBuffers[3 * 5 + s.core.state->historyIndex[1]];
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(lfe[i], centre[i]) << "frame " << f << " sample " << i;
  }
}

}  // namespace
