#ifndef QAST_TOOLS_QAST_DEMO_DEMOSUMMARY_H
#define QAST_TOOLS_QAST_DEMO_DEMOSUMMARY_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "tools/qast_demo/DemoOptions.h"
#include "tools/qast_demo/SinkReceiver.h"

namespace qast_demo {

// Every figure of a run that the closing line reports or judges, gathered
// once the session is gone.
struct DemoFigures {
  size_t connected = 0;
  size_t disconnected = 0;
  size_t callbackErrors = 0;
  ReceiverCounts receiver;
  size_t framesTaken = 0;
  size_t framesRefused = 0;
  // The frames rendered into the surface, and those it had no free buffer for.
  uint64_t surfaceQueued = 0;
  uint64_t surfaceRefused = 0;
  // Data lines of the send queue's statistics log.
  size_t dqLogLines = 0;
  // The system's "Could not parse RTCP packet" lines.
  size_t rtcpParseErrors = 0;
  double durationS = 0;
};

// The limits a sink holds the stream to.
const double kMaxPcrGapMs = 100;
const double kMinFpsShare = 0.9;
// The frame rate is judged only over at least this much playing time.
const double kMinFpsWindowS = 1;

// The delivered video frame rate, or a negative value when the playing time
// after each PLAY's first second was too short to measure it.
double videoFps(const ReceiverCounts& c);

// What the figures break, one reason each with its figure. Timing verdicts
// go to *reports instead of *failures when the options only report timing.
void judgeFigures(const DemoOptions& options, const DemoFigures& figures,
                  std::vector<std::string>* failures, std::vector<std::string>* reports);

// The key=value fields of the closing line, in their order.
std::string summaryFields(const DemoFigures& figures);

// "PASS <fields>", "FAIL <reasons> <fields>" (at most kShownReasons, then
// "and N more") or "<verdict> <fields>" for any other verdict given.
const size_t kShownReasons = 10;
std::string summaryLine(const std::string& verdict, const std::vector<std::string>& failures,
                        const DemoFigures& figures);

}  // namespace qast_demo

#endif
