#ifndef QAST_TESTS_SUPPORT_PIPELINETESTSUPPORT_H
#define QAST_TESTS_SUPPORT_PIPELINETESTSUPPORT_H

#include <stddef.h>

#include <string>

#include <utils/testing/LogCapture.h>

#include "media/IQastMediaListener.h"

namespace qast_test {

// A session that ignores the pipeline's media errors.
class NullMediaListener : public norla::qast::IQastMediaListener {
 public:
  void onMediaError(norla::qast::QastMediaError) override {}
};

// Lines of the level and tag whose text ends with the suffix, or starts with
// the prefix: lines that begin or end with a signature or a pointer.
size_t countLogEndingWith(const android::testing::LogCapture& log, int level,
                          const std::string& tag, const std::string& suffix);
size_t countLogStartingWith(const android::testing::LogCapture& log, int level,
                            const std::string& tag, const std::string& prefix);

// Access units that the video encoders of the process handed out since their
// call log held mark calls.
size_t encoderOutputsSince(size_t mark);

}  // namespace qast_test

#endif
