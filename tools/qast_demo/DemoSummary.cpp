#include "tools/qast_demo/DemoSummary.h"

#include <stdio.h>

#include <algorithm>
#include <functional>

namespace qast_demo {

namespace {

// A reason longer than this is cut, so that one runaway text cannot make
// the closing line unreadable.
const size_t kMaxReasonLength = 200;

std::string number(double value, int decimals) {
  char text[64];
  snprintf(text, sizeof(text), "%.*f", decimals, value);
  return text;
}

std::string number(unsigned long long value) { return std::to_string(value); }

// One field of the closing line.
struct Field {
  const char* name;
  std::function<std::string(const DemoFigures&)> value;
};

// The closing line's fields in their order; a new figure is one more row.
const std::vector<Field>& fields() {
  static const std::vector<Field> kFields = {
      {"connected", [](const DemoFigures& f) { return number(f.connected); }},
      {"disconnected", [](const DemoFigures& f) { return number(f.disconnected); }},
      {"errors", [](const DemoFigures& f) { return number(f.callbackErrors); }},
      {"rtp_packets", [](const DemoFigures& f) { return number(f.receiver.rtpPackets); }},
      {"rtp_bytes", [](const DemoFigures& f) { return number(f.receiver.rtpBytes); }},
      {"seq_gaps", [](const DemoFigures& f) { return number(f.receiver.sequenceGaps); }},
      {"ts_packets", [](const DemoFigures& f) { return number(f.receiver.tsPackets); }},
      {"cc_errors", [](const DemoFigures& f) { return number(f.receiver.ccErrors); }},
      {"pat", [](const DemoFigures& f) { return number(f.receiver.pat); }},
      {"pmt", [](const DemoFigures& f) { return number(f.receiver.pmt); }},
      {"pcr", [](const DemoFigures& f) { return number(f.receiver.pcr); }},
      {"max_pcr_gap_ms", [](const DemoFigures& f) { return number(f.receiver.maxPcrGapMs, 1); }},
      {"video_pes", [](const DemoFigures& f) { return number(f.receiver.videoPes); }},
      {"audio_pes", [](const DemoFigures& f) { return number(f.receiver.audioPes); }},
      {"video_fps",
       [](const DemoFigures& f) {
         double fps = videoFps(f.receiver);
         return fps < 0 ? std::string("-") : number(fps, 1);
       }},
      {"late_units", [](const DemoFigures& f) { return number(f.receiver.lateUnits); }},
      {"max_late_ms", [](const DemoFigures& f) { return number(f.receiver.maxLateMs, 1); }},
      {"rtcp_sr", [](const DemoFigures& f) { return number(f.receiver.rtcpSenderReports); }},
      {"rtcp_rr", [](const DemoFigures& f) { return number(f.receiver.rtcpReceiverReports); }},
      {"frames_taken", [](const DemoFigures& f) { return number(f.framesTaken); }},
      {"frames_refused", [](const DemoFigures& f) { return number(f.framesRefused); }},
      {"surface_queued", [](const DemoFigures& f) { return number(f.surfaceQueued); }},
      {"surface_refused", [](const DemoFigures& f) { return number(f.surfaceRefused); }},
      {"dq_log_lines", [](const DemoFigures& f) { return number(f.dqLogLines); }},
      {"duration_s", [](const DemoFigures& f) { return number(f.durationS, 1); }},
  };
  return kFields;
}

// One verdict: the reason it fails for, or an empty text.
struct Verdict {
  bool timing;  // only reported when the options say so
  // Also only reported on the surface path, whose frame rate follows the
  // screen: an idle screen is sent at the pipeline's lower idle rate.
  bool followsContent;
  std::function<std::string(const DemoOptions&, const DemoFigures&)> failure;
};

// Every verdict on the figures; a new rule is one more row.
const std::vector<Verdict>& verdicts() {
  static const std::vector<Verdict> kVerdicts = {
      // Media: whatever the run's length, something must have come.
      {false, false,
       [](const DemoOptions&, const DemoFigures& f) {
         return f.receiver.rtpPackets == 0 ? std::string("no RTP") : std::string();
       }},
      {false, false,
       [](const DemoOptions&, const DemoFigures& f) {
         // Nor may video start late: 2 s of a running writer while the sink
         // plays without a video PES fails, on either video path.
         bool none = f.receiver.videoPes == 0 || f.receiver.noVideoInTime;
         return none ? std::string("no video") : std::string();
       }},
      {false, false,
       [](const DemoOptions&, const DemoFigures& f) {
         return f.receiver.audioPes == 0 ? std::string("no audio") : std::string();
       }},
      {false, false,
       [](const DemoOptions&, const DemoFigures& f) {
         if (f.rtcpParseErrors == 0) return std::string();
         return "RTCP parse errors (" + number(f.rtcpParseErrors) + ")";
       }},
      // Timing: the transport standard's PCR interval, and the frame rate
      // the sink asked for.
      {true, false,
       [](const DemoOptions&, const DemoFigures& f) {
         if (f.receiver.maxPcrGapMs <= kMaxPcrGapMs) return std::string();
         return "PCR gap above " + number(kMaxPcrGapMs, 0) +
                " ms (max_pcr_gap_ms=" + number(f.receiver.maxPcrGapMs, 1) + ")";
       }},
      {true, true,
       [](const DemoOptions& o, const DemoFigures& f) {
         double fps = videoFps(f.receiver);
         double wanted = double(o.fpsNum) / double(o.fpsDen);
         if (fps < 0 || f.receiver.videoPes == 0 || fps >= kMinFpsShare * wanted) {
           return std::string();
         }
         return "video frame rate below " + number(kMinFpsShare * 100, 0) + " % of " +
                number(wanted, 2) + " (video_fps=" + number(fps, 1) + ")";
       }},
  };
  return kVerdicts;
}

std::string shortened(const std::string& text) {
  if (text.size() <= kMaxReasonLength) return text;
  return text.substr(0, kMaxReasonLength - 3) + "...";
}

}  // namespace

double videoFps(const ReceiverCounts& c) {
  if (c.fpsWindowS < kMinFpsWindowS) return -1;
  return double(c.fpsFrames) / c.fpsWindowS;
}

void judgeFigures(const DemoOptions& options, const DemoFigures& figures,
                  std::vector<std::string>* failures, std::vector<std::string>* reports) {
  for (const Verdict& v : verdicts()) {
    std::string reason = v.failure(options, figures);
    if (reason.empty()) continue;
    bool reportOnly = options.timingReportOnly || (v.followsContent && options.frameType == 0);
    if (v.timing && reportOnly) {
      reports->push_back(reason);
    } else {
      failures->push_back(reason);
    }
  }
}

std::string summaryFields(const DemoFigures& figures) {
  std::string out;
  for (const Field& f : fields()) {
    if (!out.empty()) out += ' ';
    out += std::string(f.name) + "=" + f.value(figures);
  }
  return out;
}

std::string summaryLine(const std::string& verdict, const std::vector<std::string>& failures,
                        const DemoFigures& figures) {
  std::string line = verdict;
  if (verdict == "FAIL") {
    size_t shown = std::min(failures.size(), kShownReasons);
    for (size_t i = 0; i < shown; ++i) line += (i ? "; " : " ") + shortened(failures[i]);
    if (failures.size() > shown) {
      line += "; and " + std::to_string(failures.size() - shown) + " more";
    }
  }
  return line + " " + summaryFields(figures);
}

}  // namespace qast_demo
