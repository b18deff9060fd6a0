#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/qast_demo/DemoOptions.h"

namespace qast_demo {
namespace {

TEST(DemoOptionsTest, DefaultsWithoutArguments) {
  DemoOptions o;
  std::string error;
  ASSERT_TRUE(parseOptions({}, &o, &error)) << error;
  EXPECT_EQ(o.ifaceHost, "127.0.0.1");
  EXPECT_EQ(o.ifacePort, 7236);
  EXPECT_EQ(o.sinkPort, 19000);
  EXPECT_EQ(o.sinkRtcpPort, 0);
  EXPECT_EQ(o.rtcpRule, 1u);
  EXPECT_EQ(o.localRtcpPort, 19100);
  EXPECT_EQ(o.width, 1280);
  EXPECT_EQ(o.height, 720);
  EXPECT_EQ(o.fpsNum, 30u);
  EXPECT_EQ(o.fpsDen, 1u);
  EXPECT_EQ(o.frameType, 1u);
  EXPECT_EQ(o.audioMode, 0u);
  EXPECT_EQ(o.lpcmSampleRate, 48000);
  EXPECT_EQ(o.aacBitrate, 128000);
  EXPECT_EQ(o.seconds, 10);
  EXPECT_TRUE(o.events.empty());
  EXPECT_EQ(o.logLevel, 'W');
}

TEST(DemoOptionsTest, EveryOptionIsTaken) {
  DemoOptions o;
  std::string error;
  ASSERT_TRUE(parseOptions({"--iface", "127.0.0.5:0", "--sink", "127.9.8.7:0", "--sink-rtcp",
                            "19003", "--rtcp-rule", "0", "--local-rtcp", "0", "--video",
                            "640x480@30000/1001", "--frame-type", "0", "--audio", "lpcm44",
                            "--aac-bitrate", "96000", "--seconds", "2.5", "--capture", "x.ts",
                            "--audio-file", "in.raw", "--pcm-out", "out.raw", "--prop", "qast.abr.enable=true", "--props", "p.txt", "--sysroot",
                            "/tmp/r", "--mark-unit-end", "--silent-teardown", "--log-level", "D",
                            "--quiet"},
                           &o, &error))
      << error;
  EXPECT_EQ(o.ifaceHost, "127.0.0.5");
  EXPECT_EQ(o.ifacePort, 0);
  EXPECT_EQ(o.sinkHost, "127.9.8.7");
  EXPECT_EQ(o.sinkRtcpPort, 19003);
  EXPECT_EQ(o.rtcpRule, 0u);
  EXPECT_EQ(o.width, 640);
  EXPECT_EQ(o.fpsNum, 30000u);
  EXPECT_EQ(o.fpsDen, 1001u);
  EXPECT_EQ(o.frameType, 0u);
  EXPECT_EQ(o.lpcmSampleRate, 44100);
  EXPECT_EQ(o.aacBitrate, 96000);
  EXPECT_DOUBLE_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.capturePath, "x.ts");
  EXPECT_EQ(o.audioFilePath, "in.raw");
  EXPECT_EQ(o.pcmOutPath, "out.raw");
  ASSERT_EQ(o.props.size(), 1u);
  EXPECT_EQ(o.props[0].first, "qast.abr.enable");
  EXPECT_EQ(o.props[0].second, "true");
  EXPECT_EQ(o.propFiles, std::vector<std::string>{"p.txt"});
  EXPECT_TRUE(o.markUnitEnd && o.silentTeardown && o.quiet);
  EXPECT_EQ(o.logLevel, 'D');
  ASSERT_TRUE(parseOptions({"--audio", "aac"}, &o, &error));
  EXPECT_EQ(o.audioMode, 1u);
}

TEST(DemoOptionsTest, BadCommandLinesAreRefused) {
  const std::vector<std::vector<std::string>> kBad = {
      {"--sink", "10.0.0.1:19000"},   {"--iface", "192.168.1.2:7236"},
      {"--sink", "[::1]:19000"},      {"--iface", "::1:7236"},
      {"--sink", "localhost:19000"},  {"--sink", "127.0.0.1"},
      {"--sink", "127.0.0.1:65536"},  {"--video", "1280x720"},
      {"--video", "0x720@30"},        {"--video", "1280x720@30/0"},
      {"--video", "1280x720@0"},      {"--audio", "mp3"},
      {"--seconds", "0"},             {"--seconds", "-1"},
      {"--seconds", "ten"},           {"--log-level", "X"},
      {"--events", "1s:bogus"},       {"--prop", "novalue"},
      {"--frame-type", "-1"},         {"--bogus"},
      {"--seconds"},                  {"stray"},
      {"--sink", "127.0.0.0:19000"},  {"--sink", "127.255.255.255:0"},
      {"--iface", "127.0.0.0:0"},     {"--sink", "127.0.0.1:65535"},
      {"--timing", "loose"},          {"--timing"},
      {"--audio-file", ""},           {"--pcm-out", ""},
      {"--audio-file"},
  };
  for (const auto& args : kBad) {
    DemoOptions o;
    std::string error;
    std::string line;
    for (const std::string& a : args) line += a + " ";
    EXPECT_FALSE(parseOptions(args, &o, &error)) << line;
    EXPECT_FALSE(error.empty()) << line;
  }
}

TEST(DemoOptionsTest, TimingHelpAndTheLastPortWithRtcpElsewhere) {
  DemoOptions o;
  std::string error;
  ASSERT_TRUE(parseOptions({}, &o, &error));
  EXPECT_FALSE(o.timingReportOnly);
  EXPECT_FALSE(o.help);
  ASSERT_TRUE(parseOptions({"--timing", "report", "--help"}, &o, &error)) << error;
  EXPECT_TRUE(o.timingReportOnly);
  EXPECT_TRUE(o.help);
  ASSERT_TRUE(parseOptions({"--timing", "judge"}, &o, &error)) << error;
  EXPECT_FALSE(o.timingReportOnly);
  // Port 65535 is fine when RTCP goes elsewhere or nowhere.
  EXPECT_TRUE(parseOptions({"--sink", "127.0.0.1:65535", "--sink-rtcp", "19001"}, &o, &error));
  EXPECT_TRUE(parseOptions({"--sink", "127.0.0.1:65535", "--rtcp-rule", "0"}, &o, &error));
  EXPECT_FALSE(parseOptions({"--sink", "127.0.0.1:65535"}, &o, &error));
  EXPECT_NE(error.find("65535"), std::string::npos) << error;
  EXPECT_NE(std::string(usageText()).find("130 interrupted by SIGINT"), std::string::npos);
}

TEST(DemoOptionsTest, EventsCountFromThePreviousOneWithDecimalDelays) {
  std::vector<DemoEvent> events;
  std::string error;
  ASSERT_TRUE(parseEvents("3s:pause,1s:resume,0.5s:uibc-on,2s:uibc-off,1s:idr,0s:error,"
                          "10.25s:teardown",
                          &events, &error))
      << error;
  ASSERT_EQ(events.size(), 7u);
  const EventKind kinds[] = {EventKind::kPause,   EventKind::kResume, EventKind::kUibcOn,
                             EventKind::kUibcOff, EventKind::kIdr,    EventKind::kError,
                             EventKind::kTeardown};
  const double delays[] = {3, 1, 0.5, 2, 1, 0, 10.25};
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].kind, kinds[i]);
    EXPECT_DOUBLE_EQ(events[i].delaySeconds, delays[i]);
  }
  EXPECT_EQ(events[2].text, "0.5s:uibc-on");
}

TEST(DemoOptionsTest, AMalformedEventIsNamed) {
  for (const char* item : {"1s:bogus", "1:pause", "s:pause", "1s", "1s:", "-1s:pause",
                           "1.2.3s:pause", "1ms:pause", "", "1s:pause "}) {
    std::vector<DemoEvent> events;
    std::string error;
    EXPECT_FALSE(parseEvents(std::string("1s:idr,") + item, &events, &error)) << item;
    EXPECT_EQ(error, std::string("bad event '") + item + "'");
    EXPECT_TRUE(events.empty());
  }
}

TEST(DemoOptionsTest, PropertyFileLines) {
  std::vector<std::pair<std::string, std::string>> props;
  std::string error;
  ASSERT_TRUE(parsePropsText("# comment\nqast.a=1\r\n\nqast.b=x=y\nqast.c=", &props, &error));
  ASSERT_EQ(props.size(), 3u);
  EXPECT_EQ(props[0], (std::pair<std::string, std::string>("qast.a", "1")));
  EXPECT_EQ(props[1], (std::pair<std::string, std::string>("qast.b", "x=y")));
  EXPECT_EQ(props[2], (std::pair<std::string, std::string>("qast.c", "")));
  EXPECT_FALSE(parsePropsText("qast.a=1\nnot a property\n", &props, &error));
  EXPECT_NE(error.find("line 2"), std::string::npos);
}

}  // namespace
}  // namespace qast_demo
