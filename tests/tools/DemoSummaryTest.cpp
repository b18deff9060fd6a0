#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/qast_demo/DemoSummary.h"

namespace qast_demo {
namespace {

// A run that meets every rule at 30 frames a second.
DemoFigures goodRun() {
  DemoFigures f;
  f.connected = 1;
  f.disconnected = 1;
  f.receiver.rtpPackets = 1000;
  f.receiver.videoPes = 120;
  f.receiver.audioPes = 400;
  f.receiver.maxPcrGapMs = 60;
  f.receiver.fpsFrames = 90;
  f.receiver.fpsWindowS = 3;
  f.durationS = 4;
  return f;
}

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += t + "|";
  return out;
}

TEST(DemoSummaryTest, EachRuleFailsWithItsReasonAndFigure) {
  struct Case {
    const char* name;
    void (*spoil)(DemoFigures*);
    bool timing;
    const char* reason;  // the whole list of reasons, '|' after each
  };
  const Case kCases[] = {
      {"clean", [](DemoFigures*) {}, false, ""},
      {"no RTP, whatever the length",
       [](DemoFigures* f) {
         f->receiver = ReceiverCounts();
         f->durationS = 2;
       },
       false, "no RTP|no video|no audio|"},
      {"no video", [](DemoFigures* f) { f->receiver.videoPes = 0; }, false, "no video|"},
      {"no audio", [](DemoFigures* f) { f->receiver.audioPes = 0; }, false, "no audio|"},
      {"video only after 2 s of playing",
       [](DemoFigures* f) { f->receiver.noVideoInTime = true; }, false, "no video|"},
      {"RTCP the system could not parse", [](DemoFigures* f) { f->rtcpParseErrors = 3; }, false,
       "RTCP parse errors (3)|"},
      {"PCR gap at the limit", [](DemoFigures* f) { f->receiver.maxPcrGapMs = 100; }, false, ""},
      {"PCR gap above the limit", [](DemoFigures* f) { f->receiver.maxPcrGapMs = 295.3; }, true,
       "PCR gap above 100 ms (max_pcr_gap_ms=295.3)|"},
      {"frame rate at 90 %", [](DemoFigures* f) { f->receiver.fpsFrames = 81; }, false, ""},
      {"frame rate below 90 %", [](DemoFigures* f) { f->receiver.fpsFrames = 80; }, true,
       "video frame rate below 90 % of 30.00 (video_fps=26.7)|"},
      {"too short to measure",
       [](DemoFigures* f) {
         f->receiver.fpsFrames = 1;
         f->receiver.fpsWindowS = 0.9;
       },
       false, ""},
  };
  DemoOptions options;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DemoFigures f = goodRun();
    c.spoil(&f);
    std::vector<std::string> failures, reports;
    judgeFigures(options, f, &failures, &reports);
    EXPECT_EQ(joined(failures), c.reason);
    EXPECT_TRUE(reports.empty());
    // Report-only timing moves the timing reasons, and only those.
    DemoOptions reportOnly;
    reportOnly.timingReportOnly = true;
    failures.clear();
    judgeFigures(reportOnly, f, &failures, &reports);
    EXPECT_EQ(joined(failures), c.timing ? "" : c.reason);
    EXPECT_EQ(joined(reports), c.timing ? c.reason : "");
  }
}

TEST(DemoSummaryTest, TheFrameRateIsJudgedAgainstTheNegotiatedFraction) {
  DemoOptions options;
  options.fpsNum = 30000;
  options.fpsDen = 1001;
  DemoFigures f = goodRun();
  // 29.97 * 0.9 = 26.97: 27 passes, 26.9 fails.
  f.receiver.fpsFrames = 270;
  f.receiver.fpsWindowS = 10;
  std::vector<std::string> failures, reports;
  judgeFigures(options, f, &failures, &reports);
  EXPECT_TRUE(failures.empty()) << joined(failures);
  f.receiver.fpsFrames = 269;
  judgeFigures(options, f, &failures, &reports);
  EXPECT_EQ(joined(failures), "video frame rate below 90 % of 29.97 (video_fps=26.9)|");
}

TEST(DemoSummaryTest, TheSurfacePathsFrameRateIsReportedOnly) {
  // 2 s of changing screen at 30 and 1 s idle at the idle rate of 10.
  DemoFigures f = goodRun();
  f.receiver.fpsFrames = 70;
  f.receiver.maxPcrGapMs = 150;
  DemoOptions surface;
  surface.frameType = 0;
  std::vector<std::string> failures, reports;
  judgeFigures(surface, f, &failures, &reports);
  EXPECT_EQ(joined(failures), "PCR gap above 100 ms (max_pcr_gap_ms=150.0)|");
  EXPECT_EQ(joined(reports), "video frame rate below 90 % of 30.00 (video_fps=23.3)|");
}

TEST(DemoSummaryTest, TheLineCarriesEveryFieldAndAtMostTenReasons) {
  DemoFigures f = goodRun();
  f.receiver.lateUnits = 8;
  f.receiver.maxLateMs = 57.25;
  f.receiver.rtcpSenderReports = 3;
  f.receiver.rtcpReceiverReports = 2;
  f.framesTaken = 90;
  f.framesRefused = 1;
  f.surfaceQueued = 7;
  f.surfaceRefused = 4;
  f.dqLogLines = 15;
  std::string pass = summaryLine("PASS", {}, f);
  EXPECT_EQ(pass.compare(0, 44, "PASS connected=1 disconnected=1 errors=0 rtp"), 0) << pass;
  for (const char* field : {" max_pcr_gap_ms=60.0 ", " video_pes=120 audio_pes=400 ",
                            " video_fps=30.0 late_units=8 max_late_ms=57.2 rtcp_sr=3 rtcp_rr=2 ",
                            " frames_taken=90 frames_refused=1 surface_queued=7 surface_refused=4 "
                            "dq_log_lines=15 duration_s=4.0"}) {
    EXPECT_NE(pass.find(field), std::string::npos) << field << " in " << pass;
  }
  const std::string last = " duration_s=4.0";
  EXPECT_EQ(pass.compare(pass.size() - last.size(), last.size(), last), 0) << pass;
  f.receiver.fpsWindowS = 0;
  EXPECT_NE(summaryLine("PASS", {}, f).find(" video_fps=- "), std::string::npos);

  std::vector<std::string> many;
  for (int i = 0; i < 13; ++i) many.push_back("reason " + std::to_string(i));
  many[1] = std::string(5000, 'x');
  std::string fail = summaryLine("FAIL", many, f);
  EXPECT_EQ(fail.compare(0, 14, "FAIL reason 0;"), 0) << fail;
  EXPECT_NE(fail.find("reason 9; and 3 more connected=1 "), std::string::npos) << fail;
  EXPECT_EQ(fail.find("reason 10"), std::string::npos);
  EXPECT_LT(fail.size(), 1000u + summaryFields(f).size());
  EXPECT_EQ(summaryLine("INTERRUPTED", many, f), "INTERRUPTED " + summaryFields(f));
}

}  // namespace
}  // namespace qast_demo
