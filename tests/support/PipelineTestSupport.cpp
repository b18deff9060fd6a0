#include "tests/support/PipelineTestSupport.h"

#include <vector>

#include <videoencoder/testing/VideoEncoderControl.h>

namespace qast_test {

using android::testing::LogLine;

size_t countLogEndingWith(const android::testing::LogCapture& log, int level,
                          const std::string& tag, const std::string& suffix) {
  size_t n = 0;
  for (const LogLine& line : log.lines()) {
    if (line.level == level && line.tag == tag && line.text.size() > suffix.size() &&
        line.text.compare(line.text.size() - suffix.size(), suffix.size(), suffix) == 0) {
      ++n;
    }
  }
  return n;
}

size_t countLogStartingWith(const android::testing::LogCapture& log, int level,
                            const std::string& tag, const std::string& prefix) {
  size_t n = 0;
  for (const LogLine& line : log.lines()) {
    if (line.level == level && line.tag == tag &&
        line.text.compare(0, prefix.size(), prefix) == 0) {
      ++n;
    }
  }
  return n;
}

size_t encoderOutputsSince(size_t mark) {
  std::vector<android::testing::VideoEncoderCall> calls = android::testing::videoEncoderCalls();
  size_t n = 0;
  for (size_t k = mark; k < calls.size(); ++k) {
    const android::testing::VideoEncoderCall& c = calls[k];
    if (c.op == android::testing::VideoEncoderCall::kGetOutput &&
        c.result == android::ENCODE_SUCCESS && c.value > 0) {
      ++n;
    }
  }
  return n;
}

}  // namespace qast_test
