#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <binder/testing/RecordingClient.h>
#include <graphics/IGraphicBufferProducer.h>

namespace android {
namespace {

using testing::DisplayEvent;
using testing::RecordingClient;

constexpr nsecs_t kWait = 5000000000LL;

TEST(RecordingClientTest, RecordsEveryCallbackInOrder) {
  sp<RecordingClient> client = new RecordingClient;
  sp<IGraphicBufferProducer> producer = new IGraphicBufferProducer;
  client->onDisplayConnected(producer, 1280, 720, 0, 0x51A5E001);
  client->onDisplayError(1);
  client->onDisplayDisconnected();

  std::vector<DisplayEvent> events = client->events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, DisplayEvent::kConnected);
  EXPECT_EQ(events[0].producer, producer);
  EXPECT_EQ(events[0].width, 1280u);
  EXPECT_EQ(events[0].height, 720u);
  EXPECT_EQ(events[0].flags, 0u);
  EXPECT_EQ(events[0].session, 0x51A5E001u);
  EXPECT_EQ(events[1].kind, DisplayEvent::kError);
  EXPECT_EQ(events[1].error, 1);
  EXPECT_EQ(events[2].kind, DisplayEvent::kDisconnected);
  EXPECT_LT(events[0].sequence, events[1].sequence);
  EXPECT_LT(events[1].sequence, events[2].sequence);
  EXPECT_EQ(client->count(DisplayEvent::kError), 1u);
  EXPECT_EQ(client->events(DisplayEvent::kConnected).size(), 1u);

  client->clear();
  EXPECT_TRUE(client->events().empty());
}

TEST(RecordingClientTest, WaitForSeesCallbacksOfOtherThreadsAndTheirNames) {
  sp<RecordingClient> client = new RecordingClient;
  EXPECT_FALSE(client->waitFor(DisplayEvent::kError, 1, 1000000));
  std::thread caller([client] {
    pthread_setname_np(pthread_self(), "caller_thread");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    client->onDisplayError(1);
    client->onDisplayError(1);
  });
  EXPECT_TRUE(client->waitFor(DisplayEvent::kError, 2, kWait));
  caller.join();
  EXPECT_EQ(client->events()[1].threadName, "caller_thread");
}

// The hook can drop the last reference to whatever called, even the
// client's own last reference; the wait ends only once the hook is done.
TEST(RecordingClientTest, HookRunsInsideTheCallbackBeforeTheRecord) {
  sp<RecordingClient> client = new RecordingClient;
  std::atomic<bool> hookDone{false};
  std::atomic<size_t> countSeenByHook{99};
  client->setHook([&](const DisplayEvent& e) {
    if (e.kind != DisplayEvent::kDisconnected) return;
    countSeenByHook = client->count(DisplayEvent::kDisconnected);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    hookDone = true;
  });
  std::thread caller([client] { client->onDisplayDisconnected(); });
  EXPECT_TRUE(client->waitFor(DisplayEvent::kDisconnected, 1, kWait));
  EXPECT_TRUE(hookDone);
  EXPECT_EQ(countSeenByHook, 0u);
  caller.join();

  // A caller that held the last reference drops it inside the hook.
  RecordingClient* raw = new RecordingClient;
  sp<RecordingClient> holder = raw;
  raw->setHook([&holder](const DisplayEvent&) { holder.clear(); });
  raw->onDisplayError(1);
  EXPECT_EQ(holder, nullptr);
}

}  // namespace
}  // namespace android
