/*
 * Supplies what pipeline tests share: a fixture that builds a pipeline with its frame server,
 * listener and sink data, and counters over captured logs and encoder calls. The constructor only
 * prepares; a test calls init(), usually with the record from sinkInfo(), and the destructor
 * uninitialises the pipeline. The fixture's count methods narrow the log helpers to the pipeline's
 * own tag.
 */
#include "tests/support/PipelineTestSupport.h"

#include <vector>

#include <utils/String16.h>
#include <videoencoder/testing/VideoEncoderControl.h>

#include "support/edid/EdidSamples.h"
#include "tests/support/SessionFixture.h"

namespace qast_test {

using android::testing::LogLine;

size_t countLogEndingWith(const android::testing::LogCapture& log, int level,
                          const std::string& tag, const std::string& suffix) {
  size_t n = 0;
  for (const LogLine& line : log.lines()) {
    // The text must be longer than the suffix, which keeps the subtraction from wrapping and
    // leaves out a line that is nothing but the suffix.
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
    // A text shorter than the prefix is compared as far as it goes and found unequal, so no length
    // check is needed; a line equal to the prefix counts.
    if (line.level == level && line.tag == tag &&
        line.text.compare(0, prefix.size(), prefix) == 0) {
      ++n;
    }
  }
  return n;
}

const char PipelineFixture::kPackage[] = "com.example.cast";
const char PipelineFixture::kTag[] = "QastMediaPipeline";

PipelineFixture::PipelineFixture(const android::sp<norla::qast::IRenegotiationProvider>& provider)
    : frameServer(new android::testing::ScriptedFrameServer),
      pipeline(new norla::qast::QastMediaPipeline(android::String16(kPackage))),
      listener(new NullMediaListener),
      rtspProvider(provider),
      edid(sampleEdid()),
      localRtcpPort(releasedUdpPort()) {
  // Registered before the test body runs, so the server is in place by the time a test calls
  // init().
  registerFrameServer(frameServer);
}

PipelineFixture::~PipelineFixture() {
  // The check lets a test drop the pipeline itself by clearing the pointer.
  if (pipeline != nullptr) pipeline->uninit();
}

norla::qast::QastRtspSinkInfo PipelineFixture::sinkInfo() const {
  return sampleSinkInfo(edid, localRtcpPort);
}

android::status_t PipelineFixture::init(const norla::qast::QastRtspSinkInfo& info) {
  return pipeline->init(info, listener, rtspProvider, &surfaceInfo);
}

size_t PipelineFixture::count(int level, const std::string& text) const {
  return log.count(level, kTag, text);
}

size_t PipelineFixture::countEndingWith(int level, const std::string& suffix) const {
  return countLogEndingWith(log, level, kTag, suffix);
}

size_t PipelineFixture::countStartingWith(int level, const std::string& prefix) const {
  return countLogStartingWith(log, level, kTag, prefix);
}

// Take the mark from the size of videoEncoderCalls() beforehand: with a mark of 5 and 8 calls now,
// calls 5 to 7 are examined. A mark at or past the end gives 0.
size_t encoderOutputsSince(size_t mark) {
  std::vector<android::testing::VideoEncoderCall> calls = android::testing::videoEncoderCalls();
  size_t n = 0;
  for (size_t k = mark; k < calls.size(); ++k) {
    const android::testing::VideoEncoderCall& c = calls[k];
    // A successful call with a value of 0 is not counted as an access unit.
    if (c.op == android::testing::VideoEncoderCall::kGetOutput &&
        c.result == android::ENCODE_SUCCESS && c.value > 0) {
      ++n;
    }
  }
  return n;
}

}  // namespace qast_test
