#ifndef QAST_TESTS_SUPPORT_PIPELINETESTSUPPORT_H
#define QAST_TESTS_SUPPORT_PIPELINETESTSUPPORT_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <frameserver/testing/ScriptedFrameServer.h>
#include <rtsp/IRenegotiationProvider.h>
#include <rtsp/QastRtspTypes.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/testing/LogCapture.h>

#include "media/IQastMediaListener.h"
#include "media/QastMediaPipeline.h"
#include "support/host/Sysroot.h"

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

// A pipeline beside a frame server registered as "hwc.qast" and the given
// RTSP library, in a system root of its own that holds no configuration file
// unless a test writes one.
class PipelineFixture : public ::testing::Test {
 protected:
  static const char kPackage[];  // the pipeline's package name
  static const char kTag[];      // "QastMediaPipeline"

  explicit PipelineFixture(const android::sp<norla::qast::IRenegotiationProvider>& provider);
  // The frame server keeps a started pipeline alive until it is stopped.
  ~PipelineFixture() override;

  // The sample SETUP record with the fixture's EDID and local RTCP port.
  norla::qast::QastRtspSinkInfo sinkInfo() const;
  android::status_t init(const norla::qast::QastRtspSinkInfo& info);

  size_t count(int level, const std::string& text) const;
  size_t countEndingWith(int level, const std::string& suffix) const;
  size_t countStartingWith(int level, const std::string& prefix) const;

  ScopedSysroot sysroot;
  android::testing::LogCapture log;
  android::sp<android::testing::ScriptedFrameServer> frameServer;
  android::sp<norla::qast::QastMediaPipeline> pipeline;
  android::sp<NullMediaListener> listener;
  android::sp<norla::qast::IRenegotiationProvider> rtspProvider;
  std::vector<uint8_t> edid;
  // Free when the fixture was made, for the pipeline's own RTCP socket.
  const uint16_t localRtcpPort;
  norla::qast::QastMediaSurfaceInfo surfaceInfo;
};

// Access units that the video encoders of the process handed out since their
// call log held mark calls.
size_t encoderOutputsSince(size_t mark);

}  // namespace qast_test

#endif
