#include "tests/support/PipelineTestSupport.h"

#include <vector>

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

}  // namespace qast_test
