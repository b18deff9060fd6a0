/*
 * Checks how QastSourceRtsp behaves without a backend and when it asks the installed factory for
 * one. Status calls then give NO_INIT, while the format and codec calls give neutral answers. The
 * factory is process-wide state, so a test that sets it must also remove it.
 */
#include <gtest/gtest.h>

#include <rtsp/QastSourceRtsp.h>
#include <rtsp/testing/QastRtspBackend.h>
#include <utils/Log.h>
#include <utils/testing/LogCapture.h>

namespace norla {
namespace qast {
namespace {

using android::NO_INIT;
using android::sp;

TEST(QastSourceRtspTest, WithoutABackendEveryCallFails) {
  android::testing::LogCapture logs;
  sp<QastSourceRtsp> rtsp = new QastSourceRtsp;
  EXPECT_EQ(rtsp->init(android::String8("127.0.0.1:7236"), nullptr), NO_INIT);
  EXPECT_EQ(logs.count(android::ANDROID_LOG_ERROR, "QastSourceRtsp",
                       "no RTSP backend installed"),
            1u);
  EXPECT_EQ(rtsp->start(), NO_INIT);
  EXPECT_EQ(rtsp->stop(), NO_INIT);
  EXPECT_EQ(rtsp->requestPause(), NO_INIT);
  EXPECT_EQ(rtsp->requestPlay(), NO_INIT);
  EXPECT_EQ(rtsp->requestTeardown(), NO_INIT);
  char* id = nullptr;
  EXPECT_EQ(rtsp->getSessionId(&id), NO_INIT);
  EXPECT_EQ(id, nullptr);
  VideoFormat format;
  format.width = 1280;
  format.height = 720;
  format.fpsNum = 30;
  format.fpsDen = 1;
  // There is no status to return here, so the request comes back unchanged.
  VideoFormat same = rtsp->renegotiateFormat(format);
  EXPECT_EQ(same.width, 1280);
  EXPECT_EQ(same.fpsNum, 30u);
  EXPECT_EQ(rtsp->selectCodec(format), nullptr);
}

// The factory is asked once per object, when it is made; an object made
// before the factory was installed keeps having no backend.
TEST(QastSourceRtspTest, FactoryIsAskedAtConstruction) {
  sp<QastSourceRtsp> before = new QastSourceRtsp;
  int made = 0;
  // The lambda refers to a local variable, so it must be uninstalled before the test ends. It
  // returns a null backend, since only the number of calls matters.
  setRtspBackendFactory([&made] {
    ++made;
    return sp<QastRtspBackend>();
  });
  sp<QastSourceRtsp> after = new QastSourceRtsp;
  EXPECT_EQ(made, 1);
  // An empty function removes the factory, so the next object does not raise the count.
  setRtspBackendFactory(RtspBackendFactory());
  sp<QastSourceRtsp> last = new QastSourceRtsp;
  EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace qast
}  // namespace norla
