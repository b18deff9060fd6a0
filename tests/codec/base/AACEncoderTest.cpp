// The AAC encoder codec: parameter mapping, sizes, input and output
// handling, headers, time stamps, lifecycle and the output room.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "codec/base/AACEncoder.h"
#include "codec/base/CodecParams.h"
#include "codec/base/DefaultMemoryAllocator.h"
#include "codec/base/MediaData.h"
#include "tests/codec/base/AllocationCounter.h"
#include "tests/support/primitives/AllocHook.h"

namespace codectest {
namespace {

// The defaults are the common case: 48 kHz stereo at 192 kbit/s, LC, no auxiliary object type (-1)
// and format 0, which is ADTS; 1 is ADIF and 2 raw. Tests change only the fields they are about.
struct Config {
  int rate = 48000;
  int channels = 2;
  int bitrate = 192000;
  int objectType = 2;
  int auxObjectType = -1;
  int stereoMode = 1;
  int format = 0;
  int nsMode = 0;
};

// Leaves memoryAllocator as the record's constructor set it. Tests that bring their own allocator
// set it afterwards, before Init.
std::unique_ptr<KVR::AACEncoderParams> paramsOf(const Config& c) {
  auto p = std::make_unique<KVR::AACEncoderParams>();
  p->inputInfo.channels = c.channels;
  p->inputInfo.sampleFrequency = c.rate;
  p->bitrate = c.bitrate;
  p->audioObjectType = c.objectType;
  p->auxAudioObjectType = c.auxObjectType;
  p->stereoMode = c.stereoMode;
  p->outputFormat = c.format;
  p->nsMode = c.nsMode;
  return p;
}

// Returns the encoder even when Init refuses, so that tests can examine the refused state; the
// status goes to result if one is given. The parameter record is destroyed on return, so the
// encoder must not need it after Init.
std::unique_ptr<KVR::AACEncoder> encoderOf(const Config& c, KVR::Result* result = nullptr) {
  auto e = std::unique_ptr<KVR::AACEncoder>(static_cast<KVR::AACEncoder*>(KVR::CreateAACEncoder()));
  auto p = paramsOf(c);
  const KVR::Result r = e->Init(p.get());
  if (result != nullptr) *result = r;
  return e;
}

// Interleaved noise with a tone, fixed seed.
std::vector<int16_t> signal(int frames, int channels, unsigned seed = 7) {
  // Equal arguments give equal samples, which lets tests call this again instead of keeping a
  // copy. The length is given in frames of 1024 samples per channel.
  std::mt19937 rng(seed);
  std::normal_distribution<double> noise(0.0, 2000.0);
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * 1024 * channels);
  for (size_t i = 0; i < pcm.size(); ++i) {
    // i / channels is the sample's time and i % channels its channel. In stereo, i = 5 is the
    // third sample of channel 1, at 2 / 48000 s, with a 740 Hz tone. The time base stays at 48000
    // even when the encoder runs at another rate.
    const double t = static_cast<double>(i / channels) / 48000.0;
    double v = noise(rng) + 6000.0 * std::sin(2.0 * M_PI * (440.0 + 300.0 * (i % channels)) * t);
    // Limited before the conversion, because the noise has no upper bound and a value past the
    // 16-bit range would wrap into a loud click.
    v = v > 32767 ? 32767 : (v < -32768 ? -32768 : v);
    pcm[i] = static_cast<int16_t>(std::lrint(v));
  }
  return pcm;
}

// Feeds pcm frame by frame; every access unit in order.
std::vector<std::vector<uint8_t>> encode(KVR::AACEncoder* e, const std::vector<int16_t>& pcm, int channels,
                                         std::vector<KVR::Result>* results = nullptr) {
  std::vector<std::vector<uint8_t>> units;
  KVR::MediaData in;
  KVR::MediaData out;
  // 768 bytes per channel plus 12 is the output size that GetInfo suggests: 1548 for stereo.
  std::vector<uint8_t> buffer(static_cast<size_t>(768 * channels + 12));
  // One frame is 1024 samples of two bytes per channel, 4096 bytes for stereo. This helper
  // therefore doesn't suit an encoder with SBR, which takes 2048 samples per channel at a time.
  const size_t frameBytes = static_cast<size_t>(2048 * channels);
  std::vector<uint8_t> bytes(pcm.size() * 2);
  std::memcpy(bytes.data(), pcm.data(), bytes.size());
  // Samples that don't fill a last frame are left out.
  for (size_t at = 0; at + frameBytes <= bytes.size(); at += frameBytes) {
    in.SetBufferPointer(bytes.data() + at, static_cast<unsigned>(frameBytes));
    in.SetDataSize(static_cast<unsigned>(frameBytes));
    // Both descriptors are pointed afresh for each frame, since GetFrame moves the input pointer
    // on, and the unit's length is read from the output's data size.
    out.SetBufferPointer(buffer.data(), static_cast<unsigned>(buffer.size()));
    out.SetDataSize(0);
    const KVR::Result r = e->GetFrame(&in, &out);
    if (results != nullptr) results->push_back(r);
    // Every caller thereby checks that each frame succeeds. A failed frame still adds an entry, so
    // unit numbers stay equal to frame numbers.
    EXPECT_EQ(r, KVR::ResultOk);
    units.emplace_back(buffer.begin(), buffer.begin() + out.GetDataSize());
  }
  return units;
}

// Shows at most n bytes, fewer if the vector is shorter. The four characters of b hold a space,
// two digits and the closing zero.
std::string hexOf(const std::vector<uint8_t>& v, size_t n) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < n && i < v.size(); ++i) {
    std::snprintf(b, sizeof b, i ? " %02X" : "%02X", v[i]);
    s += b;
  }
  return s;
}

TEST(AACEncoderTest, SizesFromGetInfo) {
  struct Case {
    int channels;
    unsigned input;
    unsigned output;
    int objectType = 2;  // LTP reports the LC sizes
  };
  // Input is 2048 bytes per channel and output 768 per channel plus 12, so six channels give 12288
  // and 4620.
  for (const Case& c : {Case{2, 4096, 1548}, Case{1, 2048, 780}, Case{6, 12288, 4620}, Case{2, 4096, 1548, 4},
                        Case{1, 2048, 780, 4}, Case{6, 12288, 4620, 4}}) {
    Config cfg;
    cfg.channels = c.channels;
    cfg.objectType = c.objectType;
    KVR::Result r = 0;
    auto e = encoderOf(cfg, &r);
    ASSERT_EQ(r, KVR::ResultOk) << c.channels;
    KVR::AudioCodecParams info;
    EXPECT_EQ(e->GetInfo(&info), KVR::ResultOk);
    EXPECT_EQ(info.suggestedInputSize, c.input);
    EXPECT_EQ(info.suggestedOutputSize, c.output);
    EXPECT_EQ(info.inputInfo.streamType, 1);
    EXPECT_EQ(info.inputInfo.bitsPerSample, 16);
    EXPECT_EQ(info.outputInfo.streamType, 0x800);
    EXPECT_EQ(info.outputInfo.channels, c.channels);
    EXPECT_EQ(info.outputInfo.sampleFrequency, 48000);
    EXPECT_EQ(info.bitrate, 192000);
    // GetInfo also takes the base record and fills in the sizes that it has.
    KVR::BaseCodecParams plain;
    EXPECT_EQ(e->GetInfo(&plain), KVR::ResultOk);
    EXPECT_EQ(plain.suggestedOutputSize, c.output);
  }
  auto e = encoderOf(Config{});
  EXPECT_EQ(e->GetInfo(nullptr), KVR::ResultNullPointer);
}

TEST(AACEncoderTest, InitRefusalsAndAcceptance) {
  struct Case {
    const char* label;
    Config cfg;
    KVR::Result want;
  };
  // Starts from the default Config and lets f change it, so each case shows only what differs from
  // a configuration that is accepted.
  const auto with = [](auto f) {
    Config c;
    f(c);
    return c;
  };
  // Seven and nine channels are refused for ADTS but accepted raw, and nine also as ADIF: the
  // 3-bit channel field of the ADTS header has no value for these counts. A bit rate of 0 is
  // refused, while 1 is accepted.
  const std::vector<Case> cases = {
      {"44000 Hz", with([](Config& c) { c.rate = 44000; }), KVR::ResultBadParams},
      {"0 channels", with([](Config& c) { c.channels = 0; }), KVR::ResultBadParams},
      {"bit rate 0", with([](Config& c) { c.bitrate = 0; }), KVR::ResultBadParams},
      {"object type 3", with([](Config& c) { c.objectType = 3; }), KVR::ResultBadParams},
      {"5 with aux 5", with([](Config& c) { c.objectType = 5; c.auxObjectType = 5; }), KVR::ResultBadParams},
      {"4 with aux 5", with([](Config& c) { c.objectType = 4; c.auxObjectType = 5; }), KVR::ResultBadParams},
      {"object type 4", with([](Config& c) { c.objectType = 4; }), KVR::ResultOk},
      {"format 3", with([](Config& c) { c.format = 3; }), KVR::ResultBadParams},
      {"format -1", with([](Config& c) { c.format = -1; }), KVR::ResultBadParams},
      {"ADTS 7 channels", with([](Config& c) { c.channels = 7; }), KVR::ResultBadParams},
      {"ADTS 9 channels", with([](Config& c) { c.channels = 9; }), KVR::ResultBadParams},
      {"raw 7 channels", with([](Config& c) { c.channels = 7; c.format = 2; }), KVR::ResultOk},
      {"raw 9 channels", with([](Config& c) { c.channels = 9; c.format = 2; }), KVR::ResultOk},
      {"ADIF 9 channels", with([](Config& c) { c.channels = 9; c.format = 1; }), KVR::ResultOk},
      {"1 bit/s", with([](Config& c) { c.bitrate = 1; }), KVR::ResultOk},
  };
  for (const Case& c : cases) {
    KVR::Result r = 0;
    auto e = encoderOf(c.cfg, &r);
    EXPECT_EQ(r, c.want) << c.label;
    if (r != KVR::ResultOk) {
      // A refused Init holds no state block.
      KVR::MediaData in;
      KVR::MediaData out;
      // Enough for a frame of nine channels, which takes 18432 bytes, so a short input can't be
      // the reason for the status that follows.
      std::vector<uint8_t> pcm(4096 * 9);
      in.SetBufferPointer(pcm.data(), static_cast<unsigned>(pcm.size()));
      in.SetDataSize(static_cast<unsigned>(pcm.size()));
      float d = 0.0f;
      // The case with 0 channels skips the GetFrame check; the calls after it are checked for each
      // refused configuration.
      if (c.cfg.channels > 0) {
        EXPECT_EQ(e->GetFrame(&in, &out), KVR::ResultAllocFailed) << c.label;
      }
      EXPECT_EQ(e->GetDuration(&d), KVR::ResultAllocFailed) << c.label;
      EXPECT_EQ(e->MemLock(), KVR::ResultAllocFailed) << c.label;
      // Closing an encoder whose Init was refused is allowed and reports success.
      EXPECT_EQ(e->Close(), KVR::ResultOk) << c.label;
    }
  }
}

TEST(AACEncoderTest, NullsAndPlainRecords) {
  auto e = std::unique_ptr<KVR::BaseCodec>(KVR::CreateAACEncoder());
  EXPECT_EQ(e->Init(nullptr), KVR::ResultNullPointer);
  KVR::BaseCodecParams base;
  // A base record without the audio fields is answered like a null pointer.
  EXPECT_EQ(e->Init(&base), KVR::ResultNullPointer);
  auto ready = encoderOf(Config{});
  KVR::MediaData md;
  EXPECT_EQ(ready->GetFrame(nullptr, &md), KVR::ResultNullPointer);
  EXPECT_EQ(ready->GetFrame(&md, nullptr), KVR::ResultNullPointer);
  EXPECT_EQ(ready->GetDuration(nullptr), KVR::ResultNullPointer);

  // A plain audio record: LC, stereo mode 1, ADTS, plain quantisation,
  // byte for byte what the same AAC record gives.
  KVR::AudioCodecParams audio;
  audio.inputInfo.channels = 2;
  audio.inputInfo.sampleFrequency = 48000;
  audio.bitrate = 128000;
  auto plain = std::unique_ptr<KVR::AACEncoder>(static_cast<KVR::AACEncoder*>(KVR::CreateAACEncoder()));
  ASSERT_EQ(plain->Init(&audio), KVR::ResultOk);
  Config cfg;
  cfg.bitrate = 128000;
  auto full = encoderOf(cfg);
  const auto pcm = signal(6, 2);
  EXPECT_EQ(encode(plain.get(), pcm, 2), encode(full.get(), pcm, 2));
  // This encoder never had a successful Init, and both calls give the same answer all the same:
  // they are not implemented.
  EXPECT_EQ(e->Reset(), KVR::ResultNotImplemented);
  EXPECT_EQ(e->SetParams(&audio), KVR::ResultNotImplemented);
  int adjusted = 5;
  // 1 bit/s passes and 0 does not, which agrees with what Init accepts. The second argument keeps
  // its 5 in both calls.
  EXPECT_TRUE(plain->CheckBitRate(1, adjusted));
  EXPECT_FALSE(plain->CheckBitRate(0, adjusted));
  EXPECT_EQ(adjusted, 5);
}

// Checks how GetFrame moves through its input. It takes exactly one frame of 4096 bytes or
// nothing, and the caller can feed several frames from one buffer without pointing it again.
TEST(AACEncoderTest, InputIsConsumedByWholeFrames) {
  auto e = encoderOf(Config{});
  std::vector<uint8_t> bytes(4096 * 4, 0);
  const auto pcm = signal(4, 2);
  std::memcpy(bytes.data(), pcm.data(), bytes.size());
  std::vector<uint8_t> buffer(1548);
  KVR::MediaData in;
  KVR::MediaData out;
  in.SetBufferPointer(bytes.data(), static_cast<unsigned>(bytes.size()));
  out.SetBufferPointer(buffer.data(), 1548);

  // One byte short of a frame: the pointer and the size must stay as they were, so that the caller
  // can add data and try again.
  in.SetDataSize(4095);
  EXPECT_EQ(e->GetFrame(&in, &out), KVR::ResultNotEnoughData);
  EXPECT_EQ(in.GetDataPointer(), bytes.data());
  EXPECT_EQ(in.GetDataSize(), 4095u);

  in.SetDataSize(4096);
  EXPECT_EQ(e->GetFrame(&in, &out), KVR::ResultOk);
  EXPECT_EQ(in.GetDataPointer(), bytes.data() + 4096);
  EXPECT_EQ(in.GetDataSize(), 0u);

  // Three and a half frames: three access units, then the half is left.
  in.SetBufferPointer(bytes.data(), static_cast<unsigned>(bytes.size()));
  // 3 * 4096 + 2048 = 14336 bytes. Each successful call takes 4096, and the fourth finds only 2048
  // and leaves them.
  in.SetDataSize(4096 * 3 + 2048);
  for (int i = 0; i < 3; ++i) {
    out.SetDataSize(0);
    EXPECT_EQ(e->GetFrame(&in, &out), KVR::ResultOk) << i;
    // More than the 9 bytes of ADTS header and CRC, so the unit has a payload.
    EXPECT_GT(out.GetDataSize(), 9u);
  }
  EXPECT_EQ(e->GetFrame(&in, &out), KVR::ResultNotEnoughData);
  EXPECT_EQ(in.GetDataPointer(), bytes.data() + 3 * 4096);
  EXPECT_EQ(in.GetDataSize(), 2048u);
}

// A stereo mode outside 0 to 3 is coded like mode 1, shown with 7 and -3. For mono the mode makes
// no difference to the bytes.
TEST(AACEncoderTest, StereoModeMapping) {
  const auto pcm = signal(5, 2, 11);
  const auto bytesFor = [&](int mode) {
    Config c;
    c.stereoMode = mode;
    auto e = encoderOf(c);
    return encode(e.get(), pcm, 2);
  };
  EXPECT_EQ(bytesFor(7), bytesFor(1));
  EXPECT_EQ(bytesFor(-3), bytesFor(1));
  const auto mono = signal(5, 1, 12);
  const auto monoFor = [&](int mode) {
    Config c;
    c.channels = 1;
    c.stereoMode = mode;
    auto e = encoderOf(c);
    return encode(e.get(), mono, 1);
  };
  const auto zero = monoFor(0);
  for (int mode : {1, 2, 3, 7}) EXPECT_EQ(monoFor(mode), zero) << mode;
}

TEST(AACEncoderTest, HeaderBytes) {
  {
    // The same samples are encoded in all three formats, to show that a format changes only what
    // stands before the payload.
    Config c;
    c.rate = 44100;
    c.bitrate = 128000;
    c.format = 1;
    auto e = encoderOf(c);
    const auto units = encode(e.get(), signal(3, 2), 2);
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(hexOf(units[0], 14), "41 44 49 46 10 3E 80 00 0A 08 00 00 40 00");
    // The ADIF header appears once, ahead of the first unit; no later unit may begin with its
    // identifier.
    for (size_t i = 1; i < units.size(); ++i) EXPECT_NE(hexOf(units[i], 4), "41 44 49 46");
    // Later units are the raw ones.
    c.format = 2;
    auto raw = encoderOf(c);
    const auto rawUnits = encode(raw.get(), signal(3, 2), 2);
    EXPECT_EQ(units[1], rawUnits[1]);
    EXPECT_EQ(units[2], rawUnits[2]);
    // Compared from the end, because the first ADIF unit is the header followed by the raw unit.
    // The raw unit's size tells where the payload begins.
    EXPECT_EQ(std::vector<uint8_t>(units[0].end() - static_cast<long>(rawUnits[0].size()), units[0].end()),
              rawUnits[0]);
    c.format = 0;
    auto adts = encoderOf(c);
    const auto adtsUnits = encode(adts.get(), signal(3, 2), 2);
    for (size_t i = 0; i < adtsUnits.size(); ++i) {
      // The 9 bytes skipped are the 7-byte ADTS header and the 2-byte CRC.
      EXPECT_EQ(std::vector<uint8_t>(adtsUnits[i].begin() + 9, adtsUnits[i].end()), rawUnits[i]) << i;
    }
  }
  for (int rate : {48000, 44100}) {
    Config c;
    c.rate = rate;
    auto e = encoderOf(c);
    const auto units = encode(e.get(), signal(2, 2), 2);
    for (const auto& u : units) {
      // Of these four bytes only the third depends on the rate; it holds the sampling-rate index.
      EXPECT_EQ(hexOf(u, 4), rate == 48000 ? "FF F8 4C 80" : "FF F8 50 80");
      ASSERT_GE(u.size(), 9u);
      // The ADTS frame length has 13 bits: the low two of byte 3, all of byte 4 and the top three
      // of byte 5. It counts the header too. A length of 520 is stored as 0, 65 and 0, as 65 * 8 =
      // 520.
      const size_t length = (static_cast<size_t>(u[3] & 3) << 11) | (static_cast<size_t>(u[4]) << 3) | (u[5] >> 5);
      EXPECT_EQ(length, u.size());
    }
  }
}

// A negative ptsStart on the input makes the encoder go on with its own clock, which starts at 0.
// A stamp of 0 or later, here 12.5, replaces it. After each frame the encoder writes the next
// start time back into the input.
TEST(AACEncoderTest, TimeStamps) {
  auto e = encoderOf(Config{});
  const auto pcm = signal(4, 2);
  std::vector<uint8_t> bytes(pcm.size() * 2);
  std::memcpy(bytes.data(), pcm.data(), bytes.size());
  std::vector<uint8_t> buffer(1548);
  KVR::MediaData in;
  KVR::MediaData out;
  // Divided in float and then widened. The stamps are compared for exact equality, and a division
  // in double would give a slightly different step.
  const double step = static_cast<double>(1024.0f / 48000.0f);
  double expect = 0.0;
  for (int f = 0; f < 3; ++f) {
    in.SetBufferPointer(bytes.data() + 4096 * f, 4096);
    in.SetDataSize(4096);
    // Set again for each frame, because the call before has put a valid time here.
    in.ptsStart = -1.0;
    out.SetBufferPointer(buffer.data(), 1548);
    ASSERT_EQ(e->GetFrame(&in, &out), KVR::ResultOk);
    EXPECT_EQ(out.ptsStart, expect);
    EXPECT_EQ(out.ptsEnd, expect + step);
    EXPECT_EQ(in.ptsStart, expect + step);
    expect += step;
  }
  in.SetBufferPointer(bytes.data() + 4096 * 3, 4096);
  in.SetDataSize(4096);
  in.ptsStart = 12.5;
  ASSERT_EQ(e->GetFrame(&in, &out), KVR::ResultOk);
  EXPECT_EQ(out.ptsStart, 12.5);
  EXPECT_EQ(out.ptsEnd, 12.5 + step);
  float d = 0.0f;
  EXPECT_EQ(e->GetDuration(&d), KVR::ResultOk);
  // The duration counts coded frames, four so far, and does not follow the jump of the stamps to
  // 12.5.
  EXPECT_EQ(d, 4.0f * 1024.0f / 48000.0f);
}

// Writes each unit at a shifted place in a marked buffer and compares it with the unit written at
// the start of one. Four leads, among them odd ones, show that the output needs no alignment.
TEST(AACEncoderTest, PlacementAtAnyAddressAndDeterminism) {
  const auto pcm = signal(5, 2, 3);
  auto reference = encoderOf(Config{});
  const auto want = encode(reference.get(), pcm, 2);
  for (size_t lead : {1u, 2u, 3u, 5u}) {
    auto e = encoderOf(Config{});
    std::vector<uint8_t> bytes(pcm.size() * 2);
    std::memcpy(bytes.data(), pcm.data(), bytes.size());
    std::vector<uint8_t> buffer(1548 + 64, 0x5A);
    KVR::MediaData in;
    KVR::MediaData out;
    for (size_t f = 0; f < want.size(); ++f) {
      in.SetBufferPointer(bytes.data() + 4096 * f, 4096);
      in.SetDataSize(4096);
      // Marked again for every frame, so that bytes left by the last unit can't hide a write
      // outside the present one.
      std::fill(buffer.begin(), buffer.end(), 0x5A);
      out.SetBufferPointer(buffer.data(), static_cast<unsigned>(buffer.size()));
      out.MoveDataPointer(0);
      out.SetDataSize(static_cast<unsigned>(lead));
      out.MoveDataPointer(static_cast<int64_t>(lead));
      ASSERT_EQ(e->GetFrame(&in, &out), KVR::ResultOk);
      // After the call the data size covers the unit alone, without the lead bytes in front of it.
      const size_t n = out.GetDataSize();
      EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + static_cast<long>(lead),
                                     buffer.begin() + static_cast<long>(lead + n)),
                want[f]);
      for (size_t i = 0; i < lead; ++i) EXPECT_EQ(buffer[i], 0x5A);
      // Also covers the part of the room behind the unit, so the encoder may not use spare output
      // space as scratch memory.
      for (size_t i = lead + n; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], 0x5A) << lead << " " << i;
    }
  }
}

TEST(AACEncoderTest, OutputRoomTooSmall) {
  auto e = encoderOf(Config{});
  const auto pcm = signal(3, 2);
  std::vector<uint8_t> bytes(pcm.size() * 2);
  std::memcpy(bytes.data(), pcm.data(), bytes.size());
  // The room is the 100 bytes in the middle, with 20 marked bytes on each side. At 192 kbit/s a
  // frame averages 192000 * 1024 / 48000 = 4096 bits or 512 bytes, so noise can't fit.
  std::vector<uint8_t> buffer(140, 0x33);
  KVR::MediaData in;
  KVR::MediaData out;
  in.SetBufferPointer(bytes.data(), static_cast<unsigned>(bytes.size()));
  in.SetDataSize(static_cast<unsigned>(bytes.size()));
  // The first frames code the zero history: warm up past them.
  std::vector<uint8_t> big(1548);
  for (int f = 0; f < 2; ++f) {
    out.SetBufferPointer(big.data(), 1548);
    ASSERT_EQ(e->GetFrame(&in, &out), KVR::ResultOk);
  }
  out.SetBufferPointer(buffer.data() + 20, 100);
  out.SetDataSize(0);
  // The frame is lost, not held back. The output stays untouched, yet the input is consumed, the
  // clock moves on and the duration counts the frame. A caller that goes on after this failure
  // keeps correct times.
  EXPECT_EQ(e->GetFrame(&in, &out), KVR::ResultFailed);
  EXPECT_EQ(out.GetDataSize(), 0u);
  for (uint8_t b : buffer) ASSERT_EQ(b, 0x33);
  EXPECT_EQ(in.GetDataPointer(), bytes.data() + 3 * 4096);
  const double step = static_cast<double>(1024.0f / 48000.0f);
  EXPECT_EQ(out.ptsStart, 2 * step);
  EXPECT_EQ(in.ptsStart, 3 * step);
  float d = 0.0f;
  e->GetDuration(&d);
  EXPECT_EQ(d, 3.0f * 1024.0f / 48000.0f);
}

// Takes one encoder through its states: before Init, initialised twice, closed, and initialised
// again. Before Init and after Close, the calls that need the state block report
// ResultAllocFailed, while MemUnlock and Close succeed even before Init.
TEST(AACEncoderTest, Lifecycle) {
  auto e = std::unique_ptr<KVR::AACEncoder>(static_cast<KVR::AACEncoder*>(KVR::CreateAACEncoder()));
  float d = 0.0f;
  KVR::MediaData in;
  KVR::MediaData out;
  std::vector<uint8_t> bytes(4096);
  in.SetBufferPointer(bytes.data(), 4096);
  in.SetDataSize(4096);
  EXPECT_EQ(e->GetDuration(&d), KVR::ResultAllocFailed);
  EXPECT_EQ(e->MemLock(), KVR::ResultAllocFailed);
  EXPECT_EQ(e->MemUnlock(), KVR::ResultOk);
  EXPECT_EQ(e->Close(), KVR::ResultOk);
  auto p = paramsOf(Config{});
  ASSERT_EQ(e->Init(p.get()), KVR::ResultOk);
  ASSERT_EQ(e->Init(p.get()), KVR::ResultOk);  // the first block goes first
  const auto units = encode(e.get(), signal(10, 2), 2);
  EXPECT_EQ(e->GetDuration(&d), KVR::ResultOk);
  EXPECT_EQ(d, 10.0f * 1024.0f / 48000.0f);
  EXPECT_EQ(e->Close(), KVR::ResultOk);
  EXPECT_EQ(e->GetDuration(&d), KVR::ResultAllocFailed);
  EXPECT_EQ(e->MemLock(), KVR::ResultAllocFailed);
  EXPECT_EQ(e->GetFrame(&in, &out), KVR::ResultAllocFailed);
  ASSERT_EQ(e->Init(p.get()), KVR::ResultOk);
  // The same bytes as before Close: nothing of the first stream's history may survive into the
  // next.
  EXPECT_EQ(encode(e.get(), signal(10, 2), 2), units);

  // A caller's allocator is used and outlives Close.
  KVR::DefaultMemoryAllocator mine;
  auto q = paramsOf(Config{});
  q->memoryAllocator = &mine;
  auto f = std::unique_ptr<KVR::AACEncoder>(static_cast<KVR::AACEncoder*>(KVR::CreateAACEncoder()));
  ASSERT_EQ(f->Init(q.get()), KVR::ResultOk);
  EXPECT_EQ(encode(f.get(), signal(10, 2), 2), units);
  EXPECT_EQ(f->Close(), KVR::ResultOk);
  ASSERT_EQ(f->Init(q.get()), KVR::ResultOk);
  EXPECT_EQ(encode(f.get(), signal(10, 2), 2), units);
  // Destroyed without a Close this time, while the allocator is still alive.
  f.reset();
}

TEST(AACEncoderTest, WrapperSequenceOverManyCalls) {
  // The wrapper re-points both descriptors before every call.
  auto e = encoderOf(Config{});
  KVR::AudioCodecParams info;
  e->GetInfo(&info);
  const auto pcm = signal(200, 2, 21);
  // A single frame buffer is overwritten before each call, so samples that the encoder needs from
  // earlier frames have to be in its own state, not behind the old input pointer.
  std::vector<uint8_t> source(4096);
  std::vector<uint8_t> buffer(info.suggestedOutputSize);
  KVR::MediaData in;
  KVR::MediaData out;
  for (int f = 0; f < 200; ++f) {
    // 2048 values are one stereo frame, 4096 bytes.
    std::memcpy(source.data(), pcm.data() + 2048 * f, 4096);
    in.SetBufferPointer(source.data(), 4096);
    in.SetDataSize(4096);
    out.SetBufferPointer(buffer.data(), static_cast<unsigned>(buffer.size()));
    out.SetDataSize(0);
    ASSERT_EQ(e->GetFrame(&in, &out), KVR::ResultOk) << f;
    ASSERT_GT(out.GetDataSize(), 9u);
    ASSERT_LE(out.GetDataSize(), info.suggestedOutputSize);
    // Every ADTS unit begins with the sync word, whose first byte is FF.
    EXPECT_EQ(buffer[0], 0xFF);
  }
}

TEST(AACEncoderTest, EncodersAreIndependent) {
  const auto a = signal(8, 2, 31);
  const auto b = signal(8, 2, 32);
  // The expected streams are made one after the other, before a thread starts, and with the
  // default allocator.
  auto alone1 = encoderOf(Config{});
  auto alone2 = encoderOf(Config{});
  const auto wantA = encode(alone1.get(), a, 2);
  const auto wantB = encode(alone2.get(), b, 2);

  // Two encoders on two threads sharing one caller's allocator.
  KVR::DefaultMemoryAllocator shared;
  std::vector<std::vector<uint8_t>> gotA;
  std::vector<std::vector<uint8_t>> gotB;
  const auto run = [&shared](const std::vector<int16_t>* pcm, std::vector<std::vector<uint8_t>>* got) {
    auto p = paramsOf(Config{});
    p->memoryAllocator = &shared;
    auto e = std::unique_ptr<KVR::AACEncoder>(static_cast<KVR::AACEncoder*>(KVR::CreateAACEncoder()));
    // A refused Init leaves the result empty, so the comparison after the joins fails.
    if (e->Init(p.get()) != KVR::ResultOk) return;
    *got = encode(e.get(), *pcm, 2);
  };
  std::thread t1(run, &a, &gotA);
  std::thread t2(run, &b, &gotB);
  // Both threads must have ended before the results are read, and before the vectors and the
  // allocator they use go out of scope.
  t1.join();
  t2.join();
  EXPECT_EQ(gotA, wantA);
  EXPECT_EQ(gotB, wantB);
}

// Input at byte offsets 0, 2, 6 and 10 from a 16-byte boundary, run twice:
// the same bytes every time.
TEST(AACEncoderTest, InputAtAnyOffsetGivesTheSameBytes) {
  const auto pcm = signal(12, 2, 41);
  auto reference = encoderOf(Config{});
  const auto want = encode(reference.get(), pcm, 2);
  // The 64 spare bytes cover up to 15 for the alignment and 10 for the largest offset.
  std::vector<uint8_t> storage(pcm.size() * 2 + 64);
  const uintptr_t base = reinterpret_cast<uintptr_t>(storage.data());
  // The outer mask turns a step of 16 into 0 when the address is aligned already. An address
  // ending in 8 moves on by 8.
  uint8_t* aligned = storage.data() + ((16 - (base & 15)) & 15);
  for (int run = 0; run < 2; ++run) {
    // All offsets are even, as the samples are 16 bits wide, and the three besides 0 break the
    // 16-byte alignment.
    for (size_t offset : {0u, 2u, 6u, 10u}) {
      SCOPED_TRACE(offset);
      uint8_t* at = aligned + offset;
      std::memcpy(at, pcm.data(), pcm.size() * 2);
      auto e = encoderOf(Config{});
      std::vector<uint8_t> buffer(1548);
      KVR::MediaData in;
      KVR::MediaData out;
      for (size_t f = 0; f < want.size(); ++f) {
        in.SetBufferPointer(at + 4096 * f, 4096);
        in.SetDataSize(4096);
        out.SetBufferPointer(buffer.data(), 1548);
        out.SetDataSize(0);
        ASSERT_EQ(e->GetFrame(&in, &out), KVR::ResultOk);
        ASSERT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + out.GetDataSize()), want[f]) << f;
      }
    }
  }
}

// Two encoders fed frame by frame in turn give the streams they give alone.
TEST(AACEncoderTest, AlternatingEncodersMatchTheirSoloStreams) {
  const auto a = signal(10, 2, 51);
  const auto b = signal(10, 2, 52);
  auto soloA = encoderOf(Config{});
  auto soloB = encoderOf(Config{});
  const auto wantA = encode(soloA.get(), a, 2);
  const auto wantB = encode(soloB.get(), b, 2);
  auto ea = encoderOf(Config{});
  auto eb = encoderOf(Config{});
  std::vector<std::vector<uint8_t>> gotA, gotB;
  // Each call to encode brings new descriptors and a new buffer, so whatever links one frame to
  // the next lives inside the encoder. State shared between ea and eb would change at least one of
  // the two streams.
  for (int f = 0; f < 10; ++f) {
    const std::vector<int16_t> fa(a.begin() + 2048 * f, a.begin() + 2048 * (f + 1));
    const std::vector<int16_t> fb(b.begin() + 2048 * f, b.begin() + 2048 * (f + 1));
    gotA.push_back(encode(ea.get(), fa, 2).at(0));
    gotB.push_back(encode(eb.get(), fb, 2).at(0));
  }
  EXPECT_EQ(gotA, wantA);
  EXPECT_EQ(gotB, wantB);
}

// From the first of 300 GetFrame calls on, nothing is allocated: neither
// through the heap (the interposed counter, outside the sanitizer builds)
// nor through the library's own allocation hooks.
TEST(AACEncoderTest, GetFrameAllocatesNothing) {
  struct Case {
    const char* name;
    Config config;
  };
  // The arguments run channels, bit rate, stereo mode, nsMode, format. All are int, so only their
  // order tells them apart.
  const auto withConfig = [](int channels, int bitrate, int stereoMode, int nsMode, int format) {
    Config c;
    c.channels = channels;
    c.bitrate = bitrate;
    c.stereoMode = stereoMode;
    c.nsMode = nsMode;
    c.format = format;
    return c;
  };
  const Case cases[] = {
      {"mode 1", withConfig(2, 192000, 1, 0, 0)},      {"mode 2", withConfig(2, 128000, 2, 0, 0)},
      {"mode 3", withConfig(2, 128000, 3, 0, 0)},      {"per band", withConfig(2, 128000, 1, 1, 0)},
      {"mode 3 per band", withConfig(2, 256000, 3, 1, 0)}, {"mono", withConfig(1, 64000, 0, 0, 0)},
      {"5.1", withConfig(6, 320000, 1, 0, 0)},         {"ADIF", withConfig(2, 128000, 1, 0, 1)},
      {"raw", withConfig(2, 128000, 1, 0, 2)},
  };
  if (AllocationCounter::available()) {
    // The counter sees the heap at all.
    AllocationCounter::start();
    // Calling through volatile pointers keeps the compiler from removing a malloc and free pair
    // whose result is unused. The two calls are the 2 expected below, which proves that a later
    // count of 0 has meaning.
    void* (*volatile allocate)(size_t) = std::malloc;
    void (*volatile release)(void*) = std::free;
    release(allocate(64));
    EXPECT_EQ(AllocationCounter::stop(), 2);
  }
  constexpr int kCalls = 300;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int channels = c.config.channels;
    // Silence, then noise, clicks that switch to short windows, silence.
    std::vector<int16_t> pcm = signal(kCalls, channels, 61);
    for (size_t i = 0; i < pcm.size(); ++i) {
      // Frames 0 to 29 and 250 to 299 are cleared first and the clicks are set afterwards, so
      // frames 3, 10, 17 and 24 hold a click in the middle of silence. Each click is one
      // full-scale sample at position 500, in every channel.
      const size_t frame = i / (1024u * static_cast<size_t>(channels));
      if (frame < 30 || frame >= 250) pcm[i] = 0;
      if (frame % 7 == 3 && (i / static_cast<size_t>(channels)) % 1024 == 500) pcm[i] = 32767;
    }
    auto e = encoderOf(c.config);
    KVR::AudioCodecParams info;
    ASSERT_EQ(e->GetInfo(&info), KVR::ResultOk);
    std::vector<uint8_t> bytes(pcm.size() * 2);
    std::memcpy(bytes.data(), pcm.data(), bytes.size());
    // All buffers, and the results vector too, get their full size here, before the counting
    // begins.
    std::vector<uint8_t> buffer(info.suggestedOutputSize);
    std::vector<KVR::Result> results(kCalls, KVR::ResultOk);
    KVR::MediaData in;
    KVR::MediaData out;
    long heapCalls = 0;
    int hookCalls = 0;
    {
      // This block limits the life of the hooks to the counted calls. Inside the loop statuses are
      // only stored; an assertion there could allocate and spoil the count.
      nrxtest::CountingAllocator hooks;
      AllocationCounter::start();
      for (int f = 0; f < kCalls; ++f) {
        in.SetBufferPointer(bytes.data() + static_cast<size_t>(f) * info.suggestedInputSize, info.suggestedInputSize);
        in.SetDataSize(info.suggestedInputSize);
        out.SetBufferPointer(buffer.data(), info.suggestedOutputSize);
        out.SetDataSize(0);
        results[static_cast<size_t>(f)] = e->GetFrame(&in, &out);
      }
      heapCalls = AllocationCounter::stop();
      hookCalls = hooks.allocations() + hooks.releases();
    }
    // Checked first, since a count of 0 says little if the frames were refused.
    for (int f = 0; f < kCalls; ++f) ASSERT_EQ(results[static_cast<size_t>(f)], KVR::ResultOk) << f;
    EXPECT_EQ(hookCalls, 0);
    if (AllocationCounter::available()) {
      EXPECT_EQ(heapCalls, 0);
    }
  }
}

// An allocator of one block that moves it on every second lock: the
// contents are copied to a fresh place at another 16-byte offset and the
// old place is overwritten.
class MovingAllocator : public KVR::MemoryAllocator {
 public:
  KVR::Result Init(KVR::MemoryAllocatorParams*) override { return KVR::ResultOk; }
  KVR::Result Close() override { return KVR::ResultOk; }
  // Holds a single block, always known as 1, and ignores the last two arguments. size_ has to be
  // set before place, which reads it. The zeroed vector lives until the end of the call, long
  // enough to be copied.
  KVR::Result Alloc(KVR::MID* mid, unsigned size, unsigned, unsigned) override {
    size_ = size;
    place(std::vector<uint8_t>(size, 0).data());
    *mid = 1;
    return KVR::ResultOk;
  }
  // The first lock returns the block where it is, the second moves it, the third leaves it, and so
  // on. Pointers into the block are therefore good only until the next lock; code that keeps one
  // from an earlier lock reads overwritten or freed memory.
  void* Lock(KVR::MID mid) override {
    if (mid != 1 || at_ == nullptr) return nullptr;
    if (++locks_ % 2 == 0) {
      // Taken out of buffer_ before place replaces it. Otherwise the assignment there would free
      // the old bytes, which the memset below still writes to.
      auto old = std::move(buffer_);
      uint8_t* from = at_;
      place(from);
      std::memset(from, 0xA5, size_);
      ++moves;
    }
    return at_;
  }
  KVR::Result Unlock(KVR::MID) override { return KVR::ResultOk; }
  // With at_ cleared, a later Lock returns null. The counts of locks and moves carry on.
  KVR::Result Free(KVR::MID) override {
    buffer_.reset();
    at_ = nullptr;
    return KVR::ResultOk;
  }
  KVR::Result DeallocateMem(KVR::MID mid) override { return Free(mid); }
  int moves = 0;

 private:
  // A new buffer holding the bytes at from, 16-byte aligned at an offset
  // that changes with each move.
  void place(const uint8_t* from) {
    // The 128 spare bytes hold up to 63 for the alignment and 48 for the offset, 111 in all.
    std::unique_ptr<uint8_t[]> next(new uint8_t[size_ + 128]);
    // Aligned to 64 first, so the offset added next fully decides the position: 0, 16, 32, 48,
    // then 0 again. Alloc and the first move both use 0, because moves is raised only after the
    // copy.
    uint8_t* p = next.get() + ((64 - (reinterpret_cast<uintptr_t>(next.get()) & 63)) & 63);
    p += 16 * (moves % 4);
    std::memcpy(p, from, size_);
    buffer_ = std::move(next);
    at_ = p;
  }
  unsigned size_ = 0;
  std::unique_ptr<uint8_t[]> buffer_;
  uint8_t* at_ = nullptr;
  int locks_ = 0;
};

// Encodes the same samples with an allocator whose block stays put and with one that moves it, for
// LC, LTP, SBR and 5.1. Equal streams show that the state holds no addresses that go stale when
// the block moves.
TEST(AACEncoderTest, ABlockTheAllocatorMovesEncodesTheSameStream) {
  struct Case {
    const char* label;
    Config config;
  };
  Config ltp;
  ltp.objectType = 4;
  Config sbr;
  sbr.rate = 44100;
  sbr.bitrate = 64000;
  sbr.auxObjectType = 5;
  Config surround;
  surround.channels = 6;
  surround.bitrate = 320000;
  const Case cases[] = {{"LC", Config{}}, {"LTP", ltp}, {"SBR", sbr}, {"5.1", surround}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // With SBR a call takes 2048 samples per channel, otherwise 1024. The 24 * 1024 samples made
    // below thus give 12 units with SBR and 24 without.
    const int perFrame = (c.config.auxObjectType == 5 ? 2048 : 1024) * c.config.channels;
    const auto pcm = signal(2 * 12, c.config.channels, 5);
    const auto run = [&](KVR::MemoryAllocator* allocator) {
      auto e = std::unique_ptr<KVR::AACEncoder>(static_cast<KVR::AACEncoder*>(KVR::CreateAACEncoder()));
      auto p = paramsOf(c.config);
      p->memoryAllocator = allocator;
      EXPECT_EQ(e->Init(p.get()), KVR::ResultOk);
      std::vector<std::vector<uint8_t>> units;
      std::vector<uint8_t> source(static_cast<size_t>(perFrame) * 2);
      // Larger than the 768 bytes per channel plus 12 used elsewhere in these tests.
      std::vector<uint8_t> buffer(static_cast<size_t>(1024 * c.config.channels + 1024));
      KVR::MediaData in;
      KVR::MediaData out;
      for (size_t at = 0; at + static_cast<size_t>(perFrame) <= pcm.size(); at += static_cast<size_t>(perFrame)) {
        std::memcpy(source.data(), pcm.data() + at, source.size());
        in.SetBufferPointer(source.data(), static_cast<unsigned>(source.size()));
        in.SetDataSize(static_cast<unsigned>(source.size()));
        out.SetBufferPointer(buffer.data(), static_cast<unsigned>(buffer.size()));
        out.SetDataSize(0);
        EXPECT_EQ(e->GetFrame(&in, &out), KVR::ResultOk);
        units.emplace_back(buffer.begin(), buffer.begin() + out.GetDataSize());
      }
      float seconds = 0.0f;
      EXPECT_EQ(e->GetDuration(&seconds), KVR::ResultOk);
      EXPECT_GT(seconds, 0.0f);
      EXPECT_EQ(e->Close(), KVR::ResultOk);
      return units;
    };
    KVR::DefaultMemoryAllocator still;
    MovingAllocator moving;
    const auto want = run(&still);
    const auto got = run(&moving);
    // Guards against a pass without any movement. Six moves take at least twelve locks.
    EXPECT_GE(moving.moves, 6);
    // The counts must agree before the loop below uses one index for both lists.
    ASSERT_EQ(got.size(), want.size());
    for (size_t f = 0; f < want.size(); ++f) ASSERT_EQ(got[f], want[f]) << "frame " << f;
  }
}

}  // namespace
}  // namespace codectest
