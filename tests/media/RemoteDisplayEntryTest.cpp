/*
 * Checks the exported getRemoteDisplay entry through the library's symbol table, with a null
 * client and with a valid one. The cases share the fixture's log capture and scripted RTSP
 * backend, and judge the session by log lines, thread names and recorded calls. The valid case
 * holds the backend's init call on a latch, so the state between creation and start can be
 * examined before the latch is opened.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <future>
#include <string>

#include <binder/IRemoteDisplay.h>
#include <rtsp/testing/ScriptedRtspBackend.h>
#include <utils/Log.h>
#include <utils/String16.h>
#include <utils/String8.h>
#include <utils/testing/LogCapture.h>

#include "media/QastBuildVersion.h"
#include "media/RemoteDisplayEntry.h"
#include "support/host/ProcessState.h"
#include "tests/support/SessionFixture.h"
#include "tests/support/SessionTestPeer.h"

namespace qast_test {
namespace {

using android::ANDROID_LOG_ERROR;
using android::ANDROID_LOG_INFO;
using android::IRemoteDisplay;
using android::sp;
using android::testing::LogLine;
using norla::qast::IQastSourceRtspListener;
using norla::qast::QastSessionTestPeer;
using norla::qast::testing::RtspCall;

typedef sp<IRemoteDisplay> (*GetRemoteDisplayFn)(const android::String16&,
                                                 const android::String8&,
                                                 const sp<android::IRemoteDisplayClient>&);

class RemoteDisplayEntryTest : public SessionFixture {
 protected:
  // Looks for one info line that names getRemoteDisplay and ends with the build version. The size
  // test comes first because the suffix offset is an unsigned subtraction, which would wrap on a
  // line shorter than the suffix.
  bool versionLogged() const {
    const std::string suffix = std::string(" GIT_VERSION: ") + norla::qast::buildVersion();
    for (const LogLine& line : log.lines()) {
      if (line.level == ANDROID_LOG_INFO && line.tag == kSessionTag &&
          line.text.find("getRemoteDisplay(") != std::string::npos &&
          line.text.size() > suffix.size() &&
          line.text.compare(line.text.size() - suffix.size(), suffix.size(), suffix) == 0) {
        return true;
      }
    }
    return false;
  }
};

TEST_F(RemoteDisplayEntryTest, LibraryExportsTheEntryUnderItsPlainName) {
  // The library this binary runs against, found through one of its symbols.
  Dl_info info;
  // dladdr reports failure as 0, unlike most calls of its kind, so success is any other value.
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&norla::qast::buildVersion), &info), 0);
  ASSERT_NE(info.dli_fname, nullptr);
  EXPECT_NE(std::string(info.dli_fname).find("libqastmedia.so"), std::string::npos);
  // The library is already loaded, so dlopen returns a handle to the same image and the address
  // from dlsym can be compared with the linked one. The dlclose below gives back just this extra
  // reference.
  void* library = dlopen(info.dli_fname, RTLD_NOW);
  ASSERT_NE(library, nullptr) << dlerror();
  void* entry = dlsym(library, "getRemoteDisplay");
  ASSERT_NE(entry, nullptr) << dlerror();
  EXPECT_EQ(entry, reinterpret_cast<void*>(&getRemoteDisplay));
  dlclose(library);
}

TEST_F(RemoteDisplayEntryTest, NullClientIsRefused) {
  sp<IRemoteDisplay> display =
      getRemoteDisplay(android::String16("com.example.cast"), android::String8(kInterfaceAddress),
                       nullptr);
  EXPECT_EQ(display, nullptr);
  EXPECT_TRUE(versionLogged());
  EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kSessionTag, "IRemoteDisplayClient listener is NULL"), 1u);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kPipelineTag, "constructor"), 0u);
  // Linux keeps 15 characters of a thread name, and this string is exactly that long. The count is
  // polled because a thread may take a moment to disappear.
  EXPECT_TRUE(eventually([] { return threadsNamed("qast_session_ha") == 0; }));
  EXPECT_TRUE(eventually([] { return threadsNamed("qast_handler") == 0; }));
  EXPECT_EQ(rtsp->backendCount(), 0u);
}

TEST_F(RemoteDisplayEntryTest, ValidClientGetsASessionThatStartsOnItsLooper) {
  // Closed before the session exists, so that its init call cannot get past the latch unseen.
  rtsp->closeLatch(RtspCall::kInit);
  // Were the RTSP library started on the caller's thread, this would hang.
  std::future<sp<IRemoteDisplay>> created =
      std::async(std::launch::async, [this] { return createSession(); });
  ASSERT_EQ(created.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  sp<IRemoteDisplay> display = created.get();
  ASSERT_NE(display, nullptr);
  EXPECT_TRUE(versionLogged());
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kSessionTag, "QastSession created"), 1u);

  ASSERT_TRUE(rtsp->waitForCall(RtspCall::kInit, 1, kWaitNs));
  EXPECT_TRUE(waitForLog(ANDROID_LOG_INFO, kSessionTag, "Session Start message"));
  std::vector<norla::qast::testing::RtspCallRecord> init = rtsp->calls(RtspCall::kInit);
  ASSERT_EQ(init.size(), 1u);
  EXPECT_EQ(init[0].address, kInterfaceAddress);
  const IQastSourceRtspListener* session = QastSessionTestPeer::of(display).get();
  EXPECT_EQ(init[0].listener, session);
  // Init has been recorded but is still held at the latch, so a start call seen here would mean
  // that start does not wait for init.
  EXPECT_EQ(rtsp->count(RtspCall::kStart), 0u);

  rtsp->openLatch(RtspCall::kInit);
  ASSERT_TRUE(rtsp->waitForCall(RtspCall::kStart, 1, kWaitNs));
  EXPECT_LT(logSequence(ANDROID_LOG_INFO, kSessionTag, "Session Start message"),
            init[0].sequence);
  EXPECT_LT(init[0].sequence, rtsp->calls(RtspCall::kStart)[0].sequence);
  // A new thread carries its creator's name until it names itself.
  EXPECT_TRUE(eventually([] { return threadsNamed("qast_session_ha") == 1; }));
  EXPECT_TRUE(eventually([] { return threadsNamed("qast_handler") == 1; }));
}

}  // namespace
}  // namespace qast_test
