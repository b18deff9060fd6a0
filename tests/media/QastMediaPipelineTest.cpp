#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <audio/testing/AudioRecordControl.h>
#include <edid/testing/EdidRecorder.h>
#include <frameserver/FrameInfo.h>
#include <frameserver/testing/ScriptedFrameServer.h>
#include <mediafw/MediaDefs.h>
#include <mediafw/testing/SurfaceMediaSourceControl.h>
#include <rtsp/IRenegotiationProvider.h>
#include <utils/Log.h>
#include <utils/String16.h>
#include <utils/String8.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/Properties.h>
#include <utils/testing/Time.h>

#include "media/IQastMediaListener.h"
#include "media/AacCodecFactory.h"
#include "media/LPCMEncoder.h"
#include "media/MetaDataKeys.h"
#include "media/NorlaAACEncoder.h"
#include "media/QastMediaPipeline.h"
#include "support/edid/EdidSamples.h"
#include "tests/support/MediaTestPeers.h"
#include "tests/support/PipelineTestSupport.h"
#include "support/host/ProcessState.h"
#include "tests/support/RecordingCodec.h"
#include "tests/support/SessionFixture.h"
#include "tests/support/SessionTestPeer.h"
#include "support/host/Sysroot.h"

namespace norla {
namespace qast {
namespace {

using android::ANDROID_LOG_DEBUG;
using android::ANDROID_LOG_ERROR;
using android::ANDROID_LOG_INFO;
using android::ANDROID_LOG_WARN;
using android::sp;
using android::wp;
using android::testing::AudioRecordArgs;
using android::testing::AudioRecordControl;
using android::testing::FrameServerCall;
using android::testing::LogCapture;
using android::testing::LogLine;
using android::testing::ScriptedFrameServer;
using android::testing::SurfaceMediaSourceControl;
using android::testing::SurfaceMediaSourceState;
using qast_test::eventually;
using qast_test::kWaitNs;
using qast_test::sampleEdid;

using Peer = QastMediaPipelineTestPeer;

const char kConfigFile[] = "etc/qast/qast.conf";

class FixedProvider : public IRenegotiationProvider {
 public:
  VideoFormat renegotiateFormat(VideoFormat format) override { return format; }
  sp<IFormatChangeListener> selectCodec(VideoFormat) override { return nullptr; }
};

class QastMediaPipelineTest : public qast_test::PipelineFixture {
 protected:
  QastMediaPipelineTest()
      : PipelineFixture(new FixedProvider),
        provider(static_cast<FixedProvider*>(rtspProvider.get())) {}

  // Tears the pipeline down and starts over with a new one.
  void renew() {
    pipeline->uninit();
    pipeline = new QastMediaPipeline(android::String16(kPackage));
  }
  void writeConfig(const std::string& contents) { sysroot.writeFile(kConfigFile, contents); }
  void removeConfig() {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(sysroot.path()) / kConfigFile, ec);
  }

  sp<android::MediaSource> audioSource() const {
    sp<NorlaMP2TSWriter> writer = Peer::writer(pipeline);
    if (writer == nullptr) return nullptr;
    return NorlaMP2TSWriterTestPeer::source(writer, NorlaMP2TSWriter::StreamAudio);
  }
  std::vector<FrameServerCall> callsOf(FrameServerCall::Kind kind) const {
    std::vector<FrameServerCall> out;
    for (const FrameServerCall& c : frameServer->calls()) {
      if (c.kind == kind) out.push_back(c);
    }
    return out;
  }

  sp<FixedProvider> provider;
};

TEST_F(QastMediaPipelineTest, LivesWithItsLooper) {
  ASSERT_TRUE(eventually([] { return qast_test::threadsNamed("qast_handler") == 1; }));
  EXPECT_EQ(count(ANDROID_LOG_INFO, "constructor"), 1u);
  pipeline.clear();
  EXPECT_EQ(count(ANDROID_LOG_INFO, "Destructor ~QastMediaPipeline()"), 1u);
  EXPECT_TRUE(eventually([] { return qast_test::threadsNamed("qast_handler") == 0; }));
}

TEST_F(QastMediaPipelineTest, InitRejectsABadSinkRecord) {
  struct Case {
    const char* sinkIp;
    uint32_t rtpPort;
    const char* log;
  };
  const Case cases[] = {
      {"", 19000, "sink Ip address is NULL"},
      // Only dotted IPv4 reaches the packet sender.
      {"1.2.3", 19000, "sink Ip address 1.2.3 is invalid"},
      {"256.1.1.1", 19000, "sink Ip address 256.1.1.1 is invalid"},
      {"abc", 19000, "sink Ip address abc is invalid"},
      {" 127.0.0.1", 19000, "sink Ip address  127.0.0.1 is invalid"},
      {"127.0.0.1", 0, "rtp port has invalid value 0"},
      {"127.0.0.1", 65536, "rtp port has invalid value 65536"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    QastRtspSinkInfo info = sinkInfo();
    info.sinkIp = c.sinkIp;
    info.sinkRtpPort = c.rtpPort;
    EXPECT_EQ(init(info), android::BAD_VALUE);
    EXPECT_EQ(count(ANDROID_LOG_ERROR, c.log), 1u);
    EXPECT_FALSE(Peer::initialized(pipeline));
  }
  // Nothing was made, and nothing that was not made is used.
  EXPECT_EQ(SurfaceMediaSourceControl::createdCount(), 0u);
  EXPECT_TRUE(AudioRecordControl::created().empty());
  EXPECT_TRUE(frameServer->calls().empty());
  EXPECT_EQ(pipeline->start(), android::NO_INIT);
  EXPECT_EQ(pipeline->stop(), 0);
  EXPECT_EQ(pipeline->uninit(), 0);

  QastRtspSinkInfo highest = sinkInfo();
  highest.sinkRtpPort = 65535;
  EXPECT_EQ(init(highest), 0);
  EXPECT_TRUE(Peer::initialized(pipeline));
}

TEST_F(QastMediaPipelineTest, RtcpPortsFollowTheRecordAndItsRule) {
  struct Case {
    uint32_t local;
    uint32_t sink;
    uint32_t rule;
    const char* log;
  };
  const Case cases[] = {
      {19100, 0, 1, "Local RTCP port set to 19100, sink RTCP port set to 19001"},
      {0, 0, 0, "Local RTCP port set to 0, sink RTCP port set to 0"},
      {19100, 0, 2, "Local RTCP port set to 19100, sink RTCP port set to 0"},
      {70000, 70000, 0, "Local RTCP port set to 0, sink RTCP port set to 0"},
      {19100, 19005, 1, "Local RTCP port set to 19100, sink RTCP port set to 19005"},
      {19100, 65536, 1, "Local RTCP port set to 19100, sink RTCP port set to 19001"},
      {0, 65535, 0, "Local RTCP port set to 0, sink RTCP port set to 65535"},
      {65536, 1, 0, "Local RTCP port set to 0, sink RTCP port set to 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    QastRtspSinkInfo info = sinkInfo();
    // Numbers only: init binds and sends nothing.
    info.sinkRtpPort = 19000;
    info.localRtcpPort = c.local;
    info.sinkRtcpPort = c.sink;
    info.rtcpPortRule = c.rule;
    size_t before = count(ANDROID_LOG_INFO, c.log);
    EXPECT_EQ(init(info), 0);
    EXPECT_EQ(count(ANDROID_LOG_INFO, c.log), before + 1);
  }
}

TEST_F(QastMediaPipelineTest, FrameRateIsRoundedToWholeFrames) {
  struct Case {
    uint32_t num;
    uint32_t den;
    int32_t fps;
  };
  const Case cases[] = {
      {30000, 1001, 30}, {24, 1, 24}, {0, 0, 1}, {1, 2, 1}, {60000, 1001, 60},
      {0, 1, 1},         {59, 2, 30}, {5, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.num) + "/" + std::to_string(c.den));
    renew();
    QastRtspSinkInfo info = sinkInfo();
    info.fpsNum = c.num;
    info.fpsDen = c.den;
    size_t before = callsOf(FrameServerCall::kSetResolution).size();
    ASSERT_EQ(init(info), 0);
    EXPECT_EQ(Peer::frameRate(pipeline), uint32_t(c.fps));
    // The frame server and the media interface get the same rate.
    std::vector<FrameServerCall> set = callsOf(FrameServerCall::kSetResolution);
    ASSERT_EQ(set.size(), before + 1);
    ASSERT_TRUE(set.back().hasPolicy);
    const android::FrameServerPolicy& policy = set.back().policy;
    EXPECT_EQ(policy.width, 1280);
    EXPECT_EQ(policy.height, 720);
    EXPECT_EQ(policy.reserved0, 96);
    EXPECT_EQ(policy.reserved1, 96);
    EXPECT_EQ(policy.fps, c.fps);
    EXPECT_EQ(log.count(ANDROID_LOG_INFO, "QastMediaInterface",
                        "width =1280, height = 720, fps = " + std::to_string(c.fps)),
              1u);
    log.clear();
  }
}

TEST_F(QastMediaPipelineTest, AudioModeChoosesTheCaptureAndTheEncoder) {
  struct Case {
    const char* name;
    uint32_t mode;
    uint16_t lpcmRate;
    android::status_t result;
    uint32_t sampleRate;  // of the recorder; 0 when none is to be created
    uint32_t frames;
    bool lpcm;                // the pipeline's flag
    int32_t streamType;       // of the encoder the writer got
    size_t aacLines;          // "Using AAC audio"
    size_t wfdLines;          // "Using WFD LPCM audio"
  };
  const Case cases[] = {
      {"LPCM at 32 kHz", 0, 32000, -6, 0, 0, false, 0, 0, 0},
      {"LPCM at 44.1 kHz", 0, 44100, 0, 44100, 480, true, 0x83, 0, 1},
      {"LPCM at 48 kHz", 0, 48000, 0, 48000, 480, true, 0x83, 0, 1},
      {"AAC", 1, 44100, 0, 48000, 1024, false, 0x0F, 2, 0},
      {"another mode", 2, 44100, 0, 48000, 480, false, 0x80, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renew();
    log.clear();
    size_t recorders = AudioRecordControl::created().size();
    QastRtspSinkInfo info = sinkInfo();
    info.audioMode = c.mode;
    info.lpcmSampleRate = c.lpcmRate;
    ASSERT_EQ(init(info), c.result);
    std::vector<AudioRecordArgs> created = AudioRecordControl::created();
    EXPECT_EQ(count(ANDROID_LOG_INFO, "Using AAC audio"), c.aacLines);
    EXPECT_EQ(count(ANDROID_LOG_INFO, "Using WFD LPCM audio"), c.wfdLines);
    if (c.result != 0) {
      EXPECT_EQ(count(ANDROID_LOG_ERROR, "Unknown audio mode 32000"), 1u);
      EXPECT_EQ(created.size(), recorders);
      EXPECT_FALSE(Peer::initialized(pipeline));
      continue;
    }
    ASSERT_EQ(created.size(), recorders + 1);
    const AudioRecordArgs& r = created.back();
    EXPECT_EQ(r.inputSource, android::AUDIO_SOURCE_REMOTE_SUBMIX);
    EXPECT_EQ(r.sampleRate, c.sampleRate);
    EXPECT_EQ(r.format, android::AUDIO_FORMAT_PCM_16_BIT);
    EXPECT_EQ(r.channelMask, android::AUDIO_CHANNEL_IN_STEREO);
    EXPECT_EQ(r.notificationFrames, c.frames);
    EXPECT_EQ(r.packageName, android::String16(kPackage));
    Peer::Audio audio = Peer::audio(pipeline);
    EXPECT_EQ(audio.mode, c.mode);
    EXPECT_EQ(audio.lpcm, c.lpcm);
    EXPECT_EQ(audio.sampleRate, c.sampleRate);
    EXPECT_EQ(audio.frameSize, c.frames);
    EXPECT_EQ(count(ANDROID_LOG_INFO, "Using LPCM audio"), c.mode == 1 ? 0u : 1u);

    sp<android::MediaSource> encoder = audioSource();
    ASSERT_NE(encoder, nullptr);
    sp<android::MetaData> format = encoder->getFormat();
    const char* mime = nullptr;
    int32_t streamType = 0;
    ASSERT_TRUE(format->findCString(kKeyMIMEType, &mime));
    EXPECT_STREQ(mime, c.mode == 1 ? android::MEDIA_MIMETYPE_AUDIO_AAC
                                   : android::MEDIA_MIMETYPE_AUDIO_RAW);
    ASSERT_TRUE(format->findInt32(kKeyPMT_stream_type, &streamType));
    EXPECT_EQ(streamType, c.streamType);
    if (c.mode != 1) {
      EXPECT_NE(dynamic_cast<LPCMEncoder*>(encoder.get()), nullptr);
    }
    if (c.mode == 1) {
      sp<NorlaAACEncoder> aac = dynamic_cast<NorlaAACEncoder*>(encoder.get());
      ASSERT_NE(aac, nullptr);
      EXPECT_EQ(NorlaAACEncoderTestPeer::bitRate(aac), 192000);
    }
  }
}

TEST_F(QastMediaPipelineTest, ConfigLinesAreParsedWhole) {
  const std::string longComment =
      "#" + std::string(126, 'x') + "AudioBitRate=1" + std::string(59, ' ');
  const std::string longValue = std::string(296, 'z');
  ASSERT_EQ(longComment.size(), 200u);
  writeConfig("# Audio settings\n"
              "AudioBitRate=64000\n"
              "AudioBitRate=96000\r\n"
              " AudioBitRate=1\n"
              "no equals sign\n"
              "\n" +
              longComment + "\n" +
              "Foo=" + longValue + "\n" +
              "Key=a=b\r\r\n"
              "=empty key\n"
              "Empty=\n"
              "Last=no line end");
  ASSERT_EQ(pipeline->loadConfig("/etc/qast/qast.conf"), 0);
  struct Entry {
    const char* key;
    std::string value;
  };
  const Entry entries[] = {
      {"AudioBitRate", "96000"}, {" AudioBitRate", "1"}, {"Foo", longValue}, {"Key", "a=b"},
      {"", "empty key"},         {"Empty", ""},          {"Last", "no line end"},
  };
  for (const Entry& e : entries) {
    std::string value;
    EXPECT_TRUE(Peer::configValue(pipeline, e.key, &value)) << '"' << e.key << '"';
    EXPECT_EQ(value, e.value) << '"' << e.key << '"';
  }
  EXPECT_EQ(Peer::configSize(pipeline), sizeof(entries) / sizeof(entries[0]));

  EXPECT_EQ(pipeline->loadConfig(nullptr), -1);
  EXPECT_EQ(count(ANDROID_LOG_ERROR, "Invalid config file name"), 1u);
  EXPECT_EQ(pipeline->loadConfig("/etc/qast/missing.conf"), -1);
  EXPECT_EQ(count(ANDROID_LOG_ERROR, "Unable to open file /etc/qast/missing.conf. Does it exist?"),
            1u);
}

TEST_F(QastMediaPipelineTest, AudioBitRateComesFromTheConfigFile) {
  struct Case {
    const char* name;
    bool present;
    std::string contents;
    int32_t bitRate;
  };
  const Case cases[] = {
      {"after other keys", true, "Alpha=1\nZeta=2\nAudioBitRate=128000", 128000},
      {"zero", true, "AudioBitRate=0\n", 192000},
      {"repeated", true, "AudioBitRate=64000\nAudioBitRate=96000\n", 96000},
      {"commented out", true, "#AudioBitRate=1\n", 192000},
      {"blank before the key", true, " AudioBitRate=1\n", 192000},
      {"CR LF", true, "AudioBitRate=128000\r\n", 128000},
      {"not a number", true, "AudioBitRate=abc\n", 192000},
      {"past column 127 of a comment", true,
       "#" + std::string(126, 'x') + "AudioBitRate=1" + std::string(59, ' ') + "\n", 192000},
      {"after a 300-character line", true,
       "Foo=" + std::string(296, 'z') + "\nAudioBitRate=64000\n", 64000},
      {"no file", false, "", 192000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renew();
    log.clear();
    if (c.present) {
      writeConfig(c.contents);
    } else {
      removeConfig();
    }
    QastRtspSinkInfo info = sinkInfo();
    info.audioMode = 1;
    EXPECT_EQ(init(info), 0);
    EXPECT_EQ(Peer::audio(pipeline).bitRate, c.bitRate);
    sp<NorlaAACEncoder> aac = dynamic_cast<NorlaAACEncoder*>(audioSource().get());
    ASSERT_NE(aac, nullptr);
    EXPECT_EQ(NorlaAACEncoderTestPeer::bitRate(aac), c.bitRate);
    size_t failures = c.present ? 0u : 1u;
    EXPECT_EQ(count(ANDROID_LOG_ERROR, "Unable to load config from /etc/qast/qast.conf!"),
              failures);
    EXPECT_EQ(count(ANDROID_LOG_ERROR,
                    "Parameters could not be set through config file. Using internal defaults."),
              failures);
  }
}

// The rate the AAC encoder itself is set up with, once the wrapper starts.
TEST_F(QastMediaPipelineTest, AacCodecIsInitialisedWithTheConfiguredBitRate) {
  struct Case {
    const char* name;
    bool present;
    int32_t bitRate;
  };
  const Case cases[] = {{"no AudioBitRate", false, 192000}, {"AudioBitRate=128000", true, 128000}};
  std::vector<qast_test::RecordingCodec*> codecs;
  setAacCodecFactory([&codecs]() -> KVR::BaseCodec* {
    codecs.push_back(new qast_test::RecordingCodec);
    return codecs.back();
  });
  struct RestoreFactory {
    ~RestoreFactory() { setAacCodecFactory(nullptr); }
  } restore;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renew();
    if (c.present) {
      writeConfig("AudioBitRate=128000\n");
    } else {
      writeConfig("OtherKey=1\n");
    }
    codecs.clear();
    QastRtspSinkInfo info = sinkInfo();
    info.audioMode = 1;
    ASSERT_EQ(init(info), 0);
    sp<android::MediaSource> aac = audioSource();
    ASSERT_NE(aac, nullptr);
    ASSERT_EQ(aac->start(), 0);
    ASSERT_EQ(codecs.size(), 1u);
    std::vector<qast_test::RecordingCodec::Record> r = codecs[0]->records();
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r[0].call, qast_test::RecordingCodec::Call::kInit);
    EXPECT_EQ(r[0].bitrate, c.bitRate);
    EXPECT_EQ(r[0].sampleFrequency, 48000);
    EXPECT_EQ(r[0].channels, 2);
    EXPECT_EQ(aac->stop(), 0);
  }
}

TEST_F(QastMediaPipelineTest, EdidIsParsedForTheLogOnly) {
  std::vector<uint8_t> baseOnly = qast_test::baseBlock();
  std::vector<uint8_t> badHeader = edid;
  badHeader[0] = 0x01;
  struct Case {
    const char* name;
    const std::vector<uint8_t>* bytes;
    std::vector<std::string> logs;  // "!" before a line that must not appear
  };
  const std::string name = std::string("Edid parser returned product name = ") +
                           qast_test::kSampleProductName;
  const Case cases[] = {
      {"sample", &edid, {"edid size is 256", name, "Edid Speaker Allocation map is 0x17f"}},
      {"base block only", &baseOnly,
       {"edid size is 128", name, "!Edid Speaker Allocation map is 0x17f"}},
      {"bad header", &badHeader, {"edid size is 256", "!" + name, "Failed to setEdid"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    QastRtspSinkInfo info = sinkInfo();
    info.edid = c.bytes->data();
    info.edidLength = uint16_t(c.bytes->size());
    EXPECT_EQ(init(info), 0);
    EXPECT_EQ(android::testing::lastGivenEdid(), *c.bytes);
    for (const std::string& line : c.logs) {
      if (line[0] == '!') {
        EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, line.substr(1)), 0u) << line;
      } else {
        int level = line == "Failed to setEdid" ? ANDROID_LOG_ERROR : ANDROID_LOG_INFO;
        EXPECT_EQ(log.count(level, kTag, line), 1u) << line;
      }
    }
  }
  // Without an EDID there is nothing to parse.
  log.clear();
  size_t calls = android::testing::setEdidCallCount();
  QastRtspSinkInfo info = sinkInfo();
  info.edid = nullptr;
  info.edidLength = 0;
  EXPECT_EQ(init(info), 0);
  EXPECT_EQ(count(ANDROID_LOG_INFO, "edid size is 0"), 1u);
  EXPECT_EQ(countStartingWith(ANDROID_LOG_INFO, "Edid"), 0u);
  EXPECT_EQ(count(ANDROID_LOG_ERROR, "Failed to setEdid"), 0u);
  EXPECT_EQ(android::testing::setEdidCallCount(), calls);
}

TEST_F(QastMediaPipelineTest, FailedAudioSetupLeavesTheSessionWithoutAudio) {
  struct Case {
    const char* name;
    bool minFrameCount;  // else the recorder's initCheck
    android::status_t status;
    size_t recorders;
    const char* log;
  };
  const Case cases[] = {
      {"recorder", false, -19, 1, "Could not open submix device for recording: -19"},
      {"minimum frame count", true, -22, 0, "Could not open submix device for recording: -22"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renew();
    AudioRecordControl::reset();
    if (c.minFrameCount) {
      AudioRecordControl::failMinFrameCount(c.status);
    } else {
      AudioRecordControl::failInitCheck(c.status);
    }
    EXPECT_EQ(init(sinkInfo()), 0);
    EXPECT_EQ(count(ANDROID_LOG_ERROR, c.log), 1u);
    EXPECT_EQ(AudioRecordControl::created().size(), c.recorders);
    EXPECT_EQ(audioSource(), nullptr);
    EXPECT_TRUE(Peer::initialized(pipeline));
  }
}

TEST_F(QastMediaPipelineTest, InitConnectsToAndStartsTheFrameServer) {
  struct Case {
    const char* name;
    bool registered;
    android::status_t startResult;
    android::status_t surfaceResult;
    android::status_t result;
    const char* errorEnd;  // the error line, after the signature
    size_t setResolutions;
  };
  const Case cases[] = {
      {"not registered", false, 0, 0, android::UNKNOWN_ERROR,
       ": Unable to connect to frame server, error -2147483648", 0},
      {"start fails", true, -5, 0, -5, ": Unable to start frame server, error -5", 0},
      {"surface start fails", true, 0, -5, -5, nullptr, 1},
      {"success", true, 0, 0, 0, nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renew();
    log.clear();
    frameServer = new ScriptedFrameServer;
    frameServer->setStartResult(c.startResult);
    qast_test::registerFrameServer(c.registered ? frameServer : nullptr);
    SurfaceMediaSourceControl::failStart(c.surfaceResult);

    EXPECT_EQ(init(sinkInfo()), c.result);
    EXPECT_EQ(Peer::initialized(pipeline), c.result == 0);
    if (c.errorEnd != nullptr) {
      EXPECT_GE(countEndingWith(ANDROID_LOG_ERROR, c.errorEnd), 1u);
    }
    EXPECT_EQ(countEndingWith(ANDROID_LOG_ERROR, ": Could not connect to frame server"),
              c.registered ? 0u : 1u);
    EXPECT_EQ(count(ANDROID_LOG_INFO, "Connected to HWC"), c.registered ? 1u : 0u);
    EXPECT_EQ(count(ANDROID_LOG_ERROR, "Surfacemedia source returning error : -5"),
              c.surfaceResult != 0 ? 1u : 0u);
    EXPECT_EQ(frameServer->count(FrameServerCall::kStart), c.registered ? 1u : 0u);

    std::vector<FrameServerCall> set = callsOf(FrameServerCall::kSetResolution);
    ASSERT_EQ(set.size(), c.setResolutions);
    if (c.setResolutions != 0) {
      const android::IFrameTypeChangeListener* self = pipeline.get();
      EXPECT_EQ(callsOf(FrameServerCall::kStart)[0].typeChangeListener, self);
      EXPECT_NE(set[0].frameListener, nullptr);
      EXPECT_EQ(set[0].policy.width, 1280);
      EXPECT_EQ(set[0].policy.height, 720);
      EXPECT_EQ(set[0].policy.fps, 30);
      EXPECT_EQ(count(ANDROID_LOG_DEBUG, "setResolution returned 0"), 1u);
    }
    // Only a started surface source is kept.
    EXPECT_EQ(Peer::surfaceSource(pipeline) != nullptr, c.surfaceResult == 0);
    EXPECT_EQ(count(ANDROID_LOG_INFO, "Starting surface media source"), c.setResolutions);
    EXPECT_EQ(pipeline->start(), c.result == 0 ? 0 : android::NO_INIT);
  }
}

TEST_F(QastMediaPipelineTest, FailedInitIsUndoneByTheTeardown) {
  SurfaceMediaSourceControl::failStart(-5);
  ASSERT_EQ(init(sinkInfo()), -5);
  // The frame server was started and holds the pipeline through its
  // listeners until the teardown stops it.
  ASSERT_TRUE(Peer::frameServerStarted(pipeline));
  wp<QastMediaPipeline> weak = pipeline;
  EXPECT_EQ(pipeline->stop(), 0);
  EXPECT_EQ(pipeline->uninit(), 0);
  std::vector<FrameServerCall> stops = callsOf(FrameServerCall::kStop);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_FALSE(stops[0].stopFlag);
  EXPECT_EQ(frameServer->frameListener(), nullptr);
  EXPECT_EQ(frameServer->typeChangeListener(), nullptr);
  EXPECT_EQ(Peer::writer(pipeline), nullptr);
  EXPECT_EQ(Peer::clock(pipeline), nullptr);
  pipeline.clear();
  EXPECT_EQ(weak.promote(), nullptr);
}

TEST_F(QastMediaPipelineTest, InitWiresTheComponentsTogether) {
  QastRtspSinkInfo info = sinkInfo();
  info.markUnitEnd = 1;
  ASSERT_EQ(init(info), 0);
  EXPECT_EQ(count(ANDROID_LOG_INFO, "width = 1280, height = 720"), 1u);
  sp<android::SurfaceMediaSource> source = SurfaceMediaSourceControl::lastCreated();
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source, Peer::surfaceSource(pipeline));
  SurfaceMediaSourceState state = SurfaceMediaSourceControl::stateOf(source);
  EXPECT_EQ(state.width, 1280u);
  EXPECT_EQ(state.height, 720u);
  EXPECT_TRUE(state.started);
  EXPECT_EQ(surfaceInfo.producer, source->getProducer());
  EXPECT_EQ(surfaceInfo.width, 1280);
  EXPECT_EQ(surfaceInfo.height, 720);
  EXPECT_TRUE(Peer::initialized(pipeline));

  // The repeater hears of the surface's frames.
  sp<FrameRepeater> repeater = Peer::frameRepeater(pipeline);
  ASSERT_NE(repeater, nullptr);
  sp<android::SurfaceMediaSource::FrameAvailableListener> heard =
      SurfaceMediaSourceControl::listenerOf(source);
  ASSERT_EQ(heard.get(),
            static_cast<android::SurfaceMediaSource::FrameAvailableListener*>(repeater.get()));
  heard->onFrameAvailable();
  heard->onFrameAvailable();
  EXPECT_EQ(FrameRepeaterTestPeer::framesAvailable(repeater), 2);
  EXPECT_EQ(FrameRepeaterTestPeer::source(repeater), nullptr);

  // One clock and one media interface for the whole session.
  sp<NorlaMP2TSWriter> writer = Peer::writer(pipeline);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(NorlaMP2TSWriterTestPeer::clock(writer), Peer::clock(pipeline));
  EXPECT_EQ(NorlaMP2TSWriterTestPeer::mediaInterface(writer), Peer::mediaInterface(pipeline));
  EXPECT_TRUE(NorlaMP2TSWriterTestPeer::markUnitEnd(writer));
  EXPECT_EQ(NorlaMP2TSWriterTestPeer::source(writer, NorlaMP2TSWriter::StreamVideo), nullptr);
  EXPECT_FALSE(Peer::videoAdded(pipeline));

  // A second init replaces the components and hands out the new surface.
  info.markUnitEnd = 0;
  info.width = 640;
  info.height = 480;
  ASSERT_EQ(init(info), 0);
  EXPECT_NE(Peer::writer(pipeline), writer);
  EXPECT_FALSE(NorlaMP2TSWriterTestPeer::markUnitEnd(Peer::writer(pipeline)));
  EXPECT_NE(Peer::surfaceSource(pipeline), source);
  EXPECT_EQ(surfaceInfo.producer, Peer::surfaceSource(pipeline)->getProducer());
  EXPECT_EQ(surfaceInfo.width, 640);
}

TEST_F(QastMediaPipelineTest, SecondInitStopsTheEarlierWriter) {
  ASSERT_EQ(init(sinkInfo()), 0);
  sp<NorlaMP2TSWriter> first = Peer::writer(pipeline);
  ASSERT_NE(first, nullptr);
  // As the first video chain would have started it.
  ASSERT_EQ(first->start(android::String8("127.0.0.1"),
                         qast_test::sampleSinkPorts().rtpPort(), 0, 0), 0);
  EXPECT_TRUE(qast_test::eventually([] { return qast_test::threadsNamed("qast_mux") == 1; }));
  ASSERT_EQ(init(sinkInfo()), 0);
  EXPECT_NE(Peer::writer(pipeline), first);
  EXPECT_FALSE(NorlaMP2TSWriterTestPeer::started(first));
  EXPECT_TRUE(qast_test::eventually([] { return qast_test::threadsNamed("qast_mux") == 0; }));
}

TEST_F(QastMediaPipelineTest, StartRestartsTheTimeLine) {
  ASSERT_EQ(init(sinkInfo()), 0);
  sp<Timestamper> timestamper = Peer::timestamper(pipeline);
  sp<SyncedClock> clock = Peer::clock(pipeline);
  ASSERT_TRUE(timestamper->advanceTS(5000000));
  ASSERT_GT(timestamper->getCurrentTS(), 0);
  clock->set(900000000);

  EXPECT_EQ(pipeline->start(), 0);
  EXPECT_EQ(timestamper->getCurrentTS(), 0);
  EXPECT_LT(clock->get(), 50000);
  EXPECT_TRUE(Peer::started(pipeline));
  // The frame server still runs from init.
  EXPECT_EQ(frameServer->count(FrameServerCall::kStart), 1u);
  EXPECT_EQ(countStartingWith(ANDROID_LOG_WARN, "Cannot start frameServer, mFrameServer = "), 1u);
  EXPECT_EQ(countEndingWith(ANDROID_LOG_WARN, ", mFrameServerStarted = 1"), 1u);
}

TEST_F(QastMediaPipelineTest, StopAndStartCycleTheFrameServer) {
  ASSERT_EQ(init(sinkInfo()), 0);
  ASSERT_EQ(pipeline->start(), 0);
  const android::IFrameListener* first = callsOf(FrameServerCall::kSetResolution)[0].frameListener;

  // Nobody takes a frame before the first video chain exists.
  sp<android::IFrameListener> forwarding = frameServer->frameListener();
  ASSERT_NE(forwarding, nullptr);
  EXPECT_EQ(forwarding->onFramePrepare(1000, 1), android::INVALID_OPERATION);
  frameServer->deliverFrames(2, 1000000);
  ASSERT_TRUE(frameServer->waitIdle(kWaitNs));
  EXPECT_EQ(frameServer->framesRefused(), 2u);
  EXPECT_EQ(frameServer->framesTaken(), 0u);

  EXPECT_EQ(pipeline->stop(), 0);
  std::vector<FrameServerCall> stops = callsOf(FrameServerCall::kStop);
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_FALSE(stops[0].stopFlag);
  EXPECT_FALSE(Peer::started(pipeline));
  EXPECT_FALSE(Peer::frameServerStarted(pipeline));

  EXPECT_EQ(pipeline->stop(), 0);
  EXPECT_EQ(callsOf(FrameServerCall::kStop).size(), 1u);
  EXPECT_EQ(countStartingWith(ANDROID_LOG_WARN, "Cannot stop frameServer, mFrameServer = "), 1u);

  EXPECT_EQ(pipeline->start(), 0);
  EXPECT_EQ(frameServer->count(FrameServerCall::kStart), 2u);
  std::vector<FrameServerCall> set = callsOf(FrameServerCall::kSetResolution);
  ASSERT_EQ(set.size(), 2u);
  // The first one is still held here, so its address cannot come back.
  EXPECT_EQ(forwarding.get(), first);
  EXPECT_NE(set[1].frameListener, first);
  EXPECT_EQ(set[1].frameListener, frameServer->frameListener().get());
  EXPECT_TRUE(Peer::started(pipeline));
}

TEST_F(QastMediaPipelineTest, FrameServerStopErrorIsReportedAndTheFlagStillCleared) {
  ASSERT_EQ(init(sinkInfo()), 0);
  frameServer->setStopResult(-32);
  EXPECT_EQ(pipeline->stopFrameServer(), -32);
  EXPECT_EQ(countEndingWith(ANDROID_LOG_ERROR, ": Unable to stop frame server, error -32"), 1u);
  EXPECT_FALSE(Peer::frameServerStarted(pipeline));
  EXPECT_EQ(pipeline->stopFrameServer(), 0);
  EXPECT_EQ(callsOf(FrameServerCall::kStop).size(), 1u);
}

TEST_F(QastMediaPipelineTest, StatisticsRunWhileThePipelineRuns) {
  android::testing::setProperty("qast.media.statistics", "1");
  ASSERT_EQ(init(sinkInfo()), 0);
  EXPECT_EQ(pipeline->start(), 0);
  EXPECT_EQ(log.count(ANDROID_LOG_DEBUG, "QastStats", "starting..."), 1u);
  EXPECT_EQ(pipeline->stop(), 0);
  EXPECT_EQ(log.count(ANDROID_LOG_DEBUG, "QastStats", "stopping..."), 1u);
  EXPECT_TRUE(log.waitFor(ANDROID_LOG_DEBUG, "QastStats", "Exiting...\n", kWaitNs));
}

TEST_F(QastMediaPipelineTest, StartNeedsAGoodInitAndStopAndUninitAlwaysRun) {
  EXPECT_EQ(pipeline->start(), android::NO_INIT);
  EXPECT_EQ(count(ANDROID_LOG_ERROR, "Media pipeline is not initialized"), 1u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(pipeline->stop(), 0);
    EXPECT_EQ(pipeline->uninit(), 0);
  }
  // No statistics start and no frame server for a pipeline that never ran.
  EXPECT_EQ(log.count(ANDROID_LOG_DEBUG, "QastStats", "starting..."), 0u);
  EXPECT_TRUE(frameServer->calls().empty());

  int32_t listenerRefs = listener->getStrongCount();
  int32_t providerRefs = provider->getStrongCount();
  ASSERT_EQ(init(sinkInfo()), 0);
  EXPECT_GT(listener->getStrongCount(), listenerRefs);
  EXPECT_GT(provider->getStrongCount(), providerRefs);
  EXPECT_EQ(pipeline->start(), 0);
  EXPECT_TRUE(Peer::started(pipeline));
  EXPECT_EQ(pipeline->stop(), 0);
  EXPECT_FALSE(Peer::started(pipeline));
  EXPECT_EQ(pipeline->start(), 0);

  wp<android::SurfaceMediaSource> source = SurfaceMediaSourceControl::lastCreated();
  EXPECT_EQ(pipeline->uninit(), 0);
  EXPECT_FALSE(Peer::started(pipeline));
  EXPECT_FALSE(Peer::initialized(pipeline));
  EXPECT_EQ(source.promote(), nullptr);
  EXPECT_EQ(SurfaceMediaSourceControl::lastCreated(), nullptr);
  EXPECT_EQ(listener->getStrongCount(), listenerRefs);
  EXPECT_EQ(provider->getStrongCount(), providerRefs);
  EXPECT_EQ(pipeline->uninit(), 0);
  EXPECT_EQ(pipeline->start(), android::NO_INIT);
}

TEST_F(QastMediaPipelineTest, UninitReleasesTheComponentsAndKeepsTheConnection) {
  android::testing::setProperty("qast.abr.enable", "true");
  ASSERT_EQ(init(sinkInfo()), 0);
  ASSERT_EQ(pipeline->start(), 0);
  sp<android::SurfaceMediaSource> source = SurfaceMediaSourceControl::lastCreated();
  ASSERT_NE(source, nullptr);
  sp<QastMediaInterface> link = Peer::mediaInterface(pipeline);
  ASSERT_NE(link, nullptr);
  ASSERT_TRUE(link->isEnabled());
  const std::string noEncoder = "Video encoder needs to be created first";
  auto suggest = [&link](int bps) {
    int initial = 0;
    link->safeReclaim(1316, 0, bps, initial);
    link->updateTransportFlowControl();
  };
  // While the pipeline lives, a decision of the media interface reaches it.
  suggest(5000000);
  ASSERT_TRUE(log.waitFor(ANDROID_LOG_INFO, kTag, noEncoder, kWaitNs));

  EXPECT_EQ(pipeline->uninit(), 0);
  SurfaceMediaSourceState state = SurfaceMediaSourceControl::stateOf(source);
  EXPECT_EQ(state.stopCount, 1);
  EXPECT_FALSE(state.started);
  EXPECT_FALSE(state.hasListener);
  EXPECT_EQ(Peer::surfaceSource(pipeline), nullptr);
  EXPECT_EQ(Peer::writer(pipeline), nullptr);
  EXPECT_EQ(Peer::frameRepeater(pipeline), nullptr);
  EXPECT_EQ(Peer::clock(pipeline), nullptr);
  EXPECT_EQ(Peer::timestamper(pipeline), nullptr);
  EXPECT_EQ(Peer::mediaInterface(pipeline), nullptr);
  EXPECT_EQ(Peer::frameServer(pipeline).get(),
            static_cast<android::IFrameServer*>(frameServer.get()));
  EXPECT_EQ(callsOf(FrameServerCall::kStop).size(), 1u);

  // After it, none does: a decision would have been posted before this one.
  android::testing::advanceMonotonicTime(2000000000LL);
  suggest(2500000);
  IVideoConfig* config = pipeline.get();
  EXPECT_EQ(config->setVideoBitrate(3000000), 0);
  ASSERT_TRUE(eventually([&] { return count(ANDROID_LOG_INFO, noEncoder) >= 2; }));
  EXPECT_EQ(count(ANDROID_LOG_INFO, noEncoder), 2u);

  EXPECT_EQ(pipeline->uninit(), 0);
}

TEST_F(QastMediaPipelineTest, VideoRequestsBeforeTheEncoderExistChangeNothing) {
  ASSERT_EQ(init(sinkInfo()), 0);
  EXPECT_EQ(pipeline->requestIdrFrame(), android::NO_INIT);
  EXPECT_EQ(count(ANDROID_LOG_WARN, "Request IDR came, video encoder needs to be created first"),
            1u);
  IVideoConfig* config = pipeline.get();
  EXPECT_EQ(config->setVideoBitrate(4000000), 0);
  EXPECT_TRUE(log.waitFor(ANDROID_LOG_INFO, kTag, "Video encoder needs to be created first",
                          kWaitNs));
}

TEST_F(QastMediaPipelineTest, FrameCallbacksWithoutAVideoChain) {
  EXPECT_EQ(pipeline->shutdownVideo(), 0);
  int out = 0;
  EXPECT_EQ(pipeline->onFramePrepare(1000, 1), android::INVALID_OPERATION);
  EXPECT_EQ(pipeline->onFrameReady(nullptr, android::HWC_BUFFER_HANDLE_PLAIN, 1000, 1),
            android::INVALID_OPERATION);
  EXPECT_EQ(pipeline->onFrameReady(nullptr, 1000, 1, 0, &out), android::INVALID_OPERATION);
}

}  // namespace
}  // namespace qast
}  // namespace norla
