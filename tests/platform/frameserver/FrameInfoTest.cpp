#include <gtest/gtest.h>

#include <string.h>

#include <type_traits>

#include <binder/IBinder.h>
#include <frameserver/FrameInfo.h>
#include <frameserver/IFrameServer.h>
#include <frameserver/testing/ScriptedFrameServer.h>

namespace android {
namespace {

TEST(FrameInfoTest, PlainZeroedRecordComparedWhole) {
  static_assert(sizeof(FrameInfo) == 44, "size");
  static_assert(std::is_trivially_copyable<FrameInfo>::value, "copied as bytes");
  static_assert(std::is_standard_layout<FrameInfo>::value, "offsets are meaningful");
  const uint8_t zero[44] = {};
  FrameInfo info;
  EXPECT_EQ(memcmp(&info, zero, sizeof(info)), 0);

  // The reserved words take part in the comparison.
  FrameInfo other;
  other.reserved1 = 1;
  EXPECT_NE(memcmp(&info, &other, sizeof(info)), 0);
  other = FrameInfo();
  other.reserved0 = 1;
  EXPECT_NE(memcmp(&info, &other, sizeof(info)), 0);

  FrameServerPolicy policy;
  EXPECT_EQ(policy.reserved0, 96);
  EXPECT_EQ(policy.reserved1, 96);
}

TEST(FrameInfoTest, AsInterfaceFindsTheFrameServerBehindItsBinder) {
  sp<testing::ScriptedFrameServer> server = new testing::ScriptedFrameServer;
  sp<IBinder> binder = server;
  sp<IFrameServer> found = IFrameServer::asInterface(binder);
  EXPECT_EQ(found.get(), static_cast<IFrameServer*>(server.get()));

  class OtherBinder : public IBinder {};
  EXPECT_EQ(IFrameServer::asInterface(sp<IBinder>(new OtherBinder)), nullptr);
  EXPECT_EQ(IFrameServer::asInterface(nullptr), nullptr);

  // The interface's own start accepts any listener.
  class BareServer : public BnFrameServer {
   public:
    status_t stop(bool) override { return OK; }
    status_t setResolution(const FrameServerPolicy*, const sp<IFrameListener>&) override {
      return OK;
    }
    status_t returnBuffer(buffer_handle_t) override { return OK; }
  };
  sp<IFrameServer> bare = new BareServer;
  EXPECT_EQ(bare->start(nullptr), OK);
}

}  // namespace
}  // namespace android
