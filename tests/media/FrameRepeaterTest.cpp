/*
 * Exercises FrameRepeater between a scripted upstream source and a reader, checking the buffers,
 * grid timestamps, status codes and log lines that come out. A test queues a frame or status in
 * Upstream, calls onFrameAvailable() and reads from the repeater, which fetches the item and puts
 * its time on the 30/1 slot grid kept by the Timestamper. Without a notification, a session clock
 * past the repeat deadline makes the read hand out the held buffer again. The fixture freezes
 * monotonic time so that slots can be stated exactly; the two threaded tests unfreeze it and use
 * live frames instead.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaErrors.h>
#include <mediafw/SurfaceMediaSource.h>
#include <mediafw/testing/SurfaceMediaSourceControl.h>
#include <utils/Errors.h>
#include <utils/Timers.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/Time.h>

#include "media/FrameRepeater.h"
#include "media/MetaDataKeys.h"
#include "tests/support/MediaTestPeers.h"

namespace norla {
namespace qast {
namespace {

using android::MediaBuffer;
using android::sp;
using android::status_t;
using android::testing::LogCapture;
using android::testing::SurfaceMediaSourceControl;
using Peer = FrameRepeaterTestPeer;

const int kInfo = android::ANDROID_LOG_INFO;
const int kWarn = android::ANDROID_LOG_WARN;
const int kError = android::ANDROID_LOG_ERROR;

// An upstream source that hands out what the test queued, records its calls
// and counts the buffers still held; with nothing queued, -61, or in live
// mode a frame stamped with the monotonic time of the read.
class Upstream : public android::MediaSource, public android::MediaBufferObserver {
 public:
  // One record serves every getFormat() call, so a test can tell by pointer whether the repeater
  // passes on this very record or a copy.
  Upstream() : mFormat(new android::MetaData) {
    mFormat->setInt32(kKeyWidth, 64);
    mFormat->setInt32(kKeyHeight, 32);
  }

  void pushFrame(int64_t timeUs, bool withTime = true) {
    std::lock_guard<std::mutex> l(mLock);
    mItems.push_back({OK_, timeUs, withTime});
  }
  void pushStatus(status_t status) {
    std::lock_guard<std::mutex> l(mLock);
    mItems.push_back({status, 0, false});
  }
  void setLive(bool live) { mLive.store(live); }
  void failStart(status_t status) { mStartResult = status; }

  int reads() const { return mReads.load(); }
  int starts() const { return mStarts.load(); }
  int stops() const { return mStops.load(); }
  int outstanding() const { return mOutstanding.load(); }

  status_t start(android::MetaData*) override {
    ++mStarts;
    return mStartResult;
  }
  status_t stop() override {
    ++mStops;
    return -7;  // ignored by the repeater
  }
  sp<android::MetaData> getFormat() override { return mFormat; }
  status_t read(MediaBuffer** out, const ReadOptions*) override {
    ++mReads;
    *out = nullptr;
    // This status stands when nothing is queued and live mode is off.
    Item item{android::NOT_ENOUGH_DATA, 0, false};
    {
      std::lock_guard<std::mutex> l(mLock);
      if (!mItems.empty()) {
        item = mItems.front();
        mItems.pop_front();
      } else if (mLive.load()) {
        // systemTime() counts nanoseconds, while kKeyTime is kept in microseconds.
        item = Item{OK_, android::systemTime() / 1000, true};
      }
    }
    // A queued status leaves before a buffer exists, so the caller's pointer stays null and the
    // outstanding count doesn't move.
    if (item.status != OK_) return item.status;
    MediaBuffer* buffer = new MediaBuffer(16);
    buffer->setObserver(this);
    // This reference goes to the caller. When the last one is released, the buffer comes back
    // through signalBufferReturned(), which is what keeps mOutstanding exact.
    buffer->add_ref();
    if (item.withTime) buffer->meta_data()->setInt64(kKeyTime, item.timeUs);
    ++mOutstanding;
    *out = buffer;
    return android::OK;
  }
  void signalBufferReturned(MediaBuffer* buffer) override {
    // The observer is detached before the release, so that this release frees the buffer instead
    // of reporting it here again.
    buffer->setObserver(nullptr);
    buffer->release();
    --mOutstanding;
  }

 private:
  static constexpr status_t OK_ = android::OK;
  struct Item {
    status_t status;
    int64_t timeUs;
    bool withTime;
  };
  const sp<android::MetaData> mFormat;
  // Guards mItems only. The live flag and the counters are atomic, and mStartResult is plain, so
  // failStart() belongs before the repeater is started.
  std::mutex mLock;
  std::deque<Item> mItems;
  std::atomic<bool> mLive{false};
  status_t mStartResult = android::OK;
  std::atomic<int> mReads{0}, mStarts{0}, mStops{0}, mOutstanding{0};
};

// Slot k of the 30/1 grid, exactly.
int64_t slot(int64_t k) { return int64_t((__int128)k * 1 * 1000000 / 30); }

// announce() works from this base: with the session clock at 133333, session time 116666 is
// stamped 1000000000 + 116666 - 133333 = 999983333.
const int64_t kT0Us = 1000000000;  // the frozen monotonic time, in us

class FrameRepeaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Time is frozen before the clock is set, because announce() relies on the session clock being
    // tied to kT0Us. The call takes nanoseconds.
    android::testing::freezeMonotonicTime(kT0Us * 1000);
    timestamper->setFrameRate(30, 1, 10);
    timestamper->reset();
    clock->set(0);
    // At 30 slots a second and an idle rate of 10, a repeat falls on every third slot, so two are
    // skipped. The slot numbers expected in the tests rest on this 2.
    ASSERT_EQ(timestamper->getIdleSkip(), 2);
  }
  void TearDown() override {
    // The reader's references go back while upstream, the observer of these buffers, is still
    // alive.
    for (MediaBuffer* b : handedOut) b->release();
    repeater.clear();
    android::testing::unfreezeMonotonicTime();
  }

  // A frame at session time us.
  void announce(int64_t sessionUs) {
    // The monotonic time (frozen at kT0Us) that the session clock maps to sessionUs.
    upstream->pushFrame(kT0Us + sessionUs - clock->get());
    // The frame is queued before the notification, so a read that acts on the notification finds
    // it.
    repeater->onFrameAvailable();
  }
  // Keeps each delivered buffer in handedOut without releasing it. Buffers therefore stay alive,
  // and tests can compare their addresses without one being reused. On failure ts is left as it
  // was.
  status_t read(int64_t* ts) {
    MediaBuffer* out = nullptr;
    status_t err = repeater->read(&out);
    if (err == android::OK) {
      EXPECT_NE(out, nullptr);
      handedOut.push_back(out);
      EXPECT_TRUE(out->meta_data()->findInt64(kKeyTime, ts));
    } else {
      EXPECT_EQ(out, nullptr);
    }
    return err;
  }

  sp<SyncedClock> clock = new SyncedClock;
  sp<Timestamper> timestamper = new Timestamper;
  // Built from the two members above, which must stay declared before it since members are
  // initialised in declaration order.
  sp<FrameRepeater> repeater = new FrameRepeater(clock, timestamper);
  sp<Upstream> upstream = new Upstream;
  std::vector<MediaBuffer*> handedOut;
  LogCapture log;
};

TEST_F(FrameRepeaterTest, SourceChangesOnlyWhileStopped) {
  sp<android::SurfaceMediaSource> source = new android::SurfaceMediaSource(64, 64);
  EXPECT_EQ(repeater->start(), android::UNKNOWN_ERROR);
  EXPECT_EQ(log.count(kError, "FrameRepeater", "mSource is NULL,Start called before setSource ?"),
            1u);
  EXPECT_EQ(repeater->setSource(source), 0);
  EXPECT_EQ(repeater->start(), 0);
  EXPECT_TRUE(SurfaceMediaSourceControl::stateOf(source).started);
  EXPECT_EQ(repeater->start(), 0);
  EXPECT_EQ(log.count(kWarn, "FrameRepeater", "start() called when already started"), 1u);
  EXPECT_EQ(SurfaceMediaSourceControl::stateOf(source).startCount, 1);
  // The refused call, the real start and the redundant one each log this line, so it is written
  // whatever the outcome.
  EXPECT_EQ(log.count(kInfo, "FrameRepeater", "start"), 3u);

  sp<android::SurfaceMediaSource> other = new android::SurfaceMediaSource(32, 32);
  EXPECT_EQ(repeater->setSource(other), android::UNKNOWN_ERROR);
  EXPECT_EQ(log.count(kError, "FrameRepeater",
                      "mStarted shouldn't be true before calling setSource"),
            1u);
  EXPECT_EQ(Peer::source(repeater), source);

  EXPECT_EQ(repeater->stop(), 0);
  EXPECT_FALSE(SurfaceMediaSourceControl::stateOf(source).started);
  EXPECT_EQ(repeater->stop(), 0);
  EXPECT_EQ(log.count(kWarn, "FrameRepeater", "stop() called when not started"), 1u);
  EXPECT_EQ(log.count(kInfo, "FrameRepeater", "stop"), 2u);
  EXPECT_EQ(repeater->setSource(other), 0);
  EXPECT_EQ(Peer::source(repeater), other);
  EXPECT_EQ(repeater->setSource(nullptr), 0);
  EXPECT_EQ(Peer::source(repeater), nullptr);
}

TEST_F(FrameRepeaterTest, FailedSourceStartLeavesItStopped) {
  upstream->failStart(-5);
  ASSERT_EQ(repeater->setSource(upstream), 0);
  EXPECT_EQ(repeater->start(), -5);
  EXPECT_EQ(repeater->stop(), 0);  // not started: only the warning
  // The upstream start was attempted and failed, so the repeater must not balance it with a stop.
  EXPECT_EQ(upstream->stops(), 0);
  // Not started, so the source may still change.
  EXPECT_EQ(repeater->setSource(nullptr), 0);
}

TEST_F(FrameRepeaterTest, StopReleasesTheHeldFrameAndStopsTheSource) {
  ASSERT_EQ(repeater->setSource(upstream), 0);
  ASSERT_EQ(repeater->start(), 0);
  announce(0);
  int64_t ts = -1;
  ASSERT_EQ(read(&ts), 0);
  // Giving up the reader's reference leaves only the one the repeater holds for repeating.
  handedOut.back()->release();
  handedOut.clear();
  EXPECT_EQ(upstream->outstanding(), 1);  // the repeater's own reference
  EXPECT_EQ(repeater->stop(), 0);
  EXPECT_EQ(upstream->outstanding(), 0);
  EXPECT_EQ(upstream->stops(), 1);
}

TEST_F(FrameRepeaterTest, ReleaseStopsAStartedSource) {
  ASSERT_EQ(repeater->setSource(upstream), 0);
  ASSERT_EQ(repeater->start(), 0);
  // Drops the fixture's reference without calling stop(), so the stop must come from the
  // repeater's destruction.
  repeater.clear();
  EXPECT_EQ(upstream->stops(), 1);
}

TEST_F(FrameRepeaterTest, FormatIsTheSourceRecordWithTheGridRate) {
  EXPECT_EQ(repeater->getFormat(), nullptr);
  ASSERT_EQ(repeater->setSource(upstream), 0);
  sp<android::MetaData> format = repeater->getFormat();
  // The same object, not a copy: the repeater writes the frame rate keys into the source's own
  // record, and the width set there stays readable.
  EXPECT_EQ(format.get(), upstream->getFormat().get());
  int32_t n = 0, d = 0, w = 0;
  EXPECT_TRUE(format->findInt32(kKeyFrameRateN, &n));
  EXPECT_TRUE(format->findInt32(kKeyFrameRateD, &d));
  EXPECT_TRUE(format->findInt32(kKeyWidth, &w));
  EXPECT_EQ(n, 30);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(w, 64);
}

TEST_F(FrameRepeaterTest, NothingToRepeatGivesNoDataAndAdvancesTheGrid) {
  ASSERT_EQ(repeater->setSource(upstream), 0);
  ASSERT_EQ(repeater->start(), 0);
  clock->set(100000);  // past the repeated-frame deadline of slot 0
  int64_t ts = -1;
  EXPECT_EQ(read(&ts), android::NOT_ENOUGH_DATA);
  EXPECT_EQ(timestamper->getFrameCount(), 3);  // idle skip 2, then one slot
  // An expired deadline alone never goes upstream; only a notification does.
  EXPECT_EQ(upstream->reads(), 0);
}

TEST_F(FrameRepeaterTest, FramesOnTheGridAndRepeatsWhileIdle) {
  ASSERT_EQ(repeater->setSource(upstream), 0);
  ASSERT_EQ(repeater->start(), 0);
  // Slot 1 runs from 33333 to 66666, so 40000 is moved back to 33333.
  announce(40000);  // inside slot 1
  int64_t ts = -1;
  ASSERT_EQ(read(&ts), 0);
  EXPECT_EQ(upstream->reads(), 1);
  EXPECT_EQ(ts, slot(1));
  MediaBuffer* first = handedOut.back();
  // One reference is the repeater's and one the reader's.
  EXPECT_EQ(first->refcount(), 2);

  // Idle: each repeat is the same buffer, three slots on.
  for (int i = 1; i <= 3; ++i) {
    const int64_t previous = ts;
    // One microsecond past the deadline, so the read repeats at once instead of waiting. After
    // slot 1 the grid stands at 2; skipping two slots gives slot 4 at 133333, then slots 7 and 10.
    clock->set(timestamper->getDupFrameDeadline() + 1);
    ASSERT_EQ(read(&ts), 0);
    EXPECT_EQ(handedOut.back(), first);
    EXPECT_EQ(first->refcount(), 2 + i);
    EXPECT_EQ(ts, slot(1 + 3 * i));
    EXPECT_EQ(ts - previous, 100000);
  }
  EXPECT_EQ(upstream->reads(), 1);
}

TEST_F(FrameRepeaterTest, TwoNotificationsGiveTwoReadsWithoutWaiting) {
  ASSERT_EQ(repeater->setSource(upstream), 0);
  ASSERT_EQ(repeater->start(), 0);
  announce(0);
  announce(slot(1));
  int64_t a = -1, b = -1;
  ASSERT_EQ(read(&a), 0);
  ASSERT_EQ(read(&b), 0);
  EXPECT_EQ(upstream->reads(), 2);
  EXPECT_EQ(a, slot(0));
  EXPECT_EQ(b, slot(1));
  EXPECT_NE(handedOut[0], handedOut[1]);
  // Notifications are counted rather than merged into a flag, and each read took one off.
  EXPECT_EQ(Peer::framesAvailable(repeater), 0);
  // The first frame was given back to its source when the second came.
  for (MediaBuffer* m : handedOut) m->release();
  handedOut.clear();
  EXPECT_EQ(upstream->outstanding(), 1);
}

TEST_F(FrameRepeaterTest, LateFrameIsRefusedThenRepeated) {
  ASSERT_EQ(repeater->setSource(upstream), 0);
  ASSERT_EQ(repeater->start(), 0);
  announce(0);
  int64_t ts = -1;
  ASSERT_EQ(read(&ts), 0);  // slot 0; the grid now stands at slot 1
  clock->set(slot(4));
  announce(slot(4));  // slot 4, grid moves to 5
  ASSERT_EQ(read(&ts), 0);
  EXPECT_EQ(ts, slot(4));
  // A period and a half before the current slot (5).
  announce(slot(5) - 50000);
  // The late frame is fetched from upstream but not delivered, and the grid stays at slot 5.
  EXPECT_EQ(read(&ts), android::NOT_ENOUGH_DATA);
  EXPECT_EQ(log.count(kInfo, "FrameRepeater", "Got frame late, will delay or drop"), 1u);
  EXPECT_EQ(timestamper->getFrameCount(), 5);
  // The next deadline repeats it.
  clock->set(timestamper->getDupFrameDeadline() + 1);
  ASSERT_EQ(read(&ts), 0);
  // The grid stood at 5 and the idle skip adds 2.
  EXPECT_EQ(ts, slot(7));
  EXPECT_EQ(upstream->reads(), 3);
  EXPECT_EQ(handedOut.size(), 3u);
  // The refused frame took the place of the held one, so the repeat carries its buffer and not
  // that of slot 4.
  EXPECT_NE(handedOut[2], handedOut[1]);
}

TEST_F(FrameRepeaterTest, FarBehindConsumerJumpsToTheSlotOfNow) {
  ASSERT_EQ(repeater->setSource(upstream), 0);
  ASSERT_EQ(repeater->start(), 0);
  announce(0);
  int64_t ts = -1;
  ASSERT_EQ(read(&ts), 0);
  const int64_t now = 10000000 + 5000;  // 10 s on, 5 ms into slot 300
  clock->set(now);
  ASSERT_EQ(read(&ts), 0);
  // A plain repeat would land on slot 3, as the grid stood at 1. Being this far behind, it goes
  // straight to 10005000 * 30 / 1000000 = 300, rounded down.
  EXPECT_EQ(ts, slot(300));
  EXPECT_EQ(timestamper->getFrameCount(), 301);
}

TEST_F(FrameRepeaterTest, UpstreamErrorsPassThrough) {
  ASSERT_EQ(repeater->setSource(upstream), 0);
  ASSERT_EQ(repeater->start(), 0);
  struct Case {
    status_t upstream, expected;
    bool logged;
  } cases[] = {
      {android::ERROR_END_OF_STREAM, android::ERROR_END_OF_STREAM, false},
      {android::INFO_FORMAT_CHANGED, android::INFO_FORMAT_CHANGED, false},
      {android::NOT_ENOUGH_DATA, android::NOT_ENOUGH_DATA, false},
      {-5, -5, true},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the counts below belong to one status.
    log.clear();
    upstream->pushStatus(c.upstream);
    // Without the notification the read would wait for the repeat deadline and never reach the
    // queued status.
    repeater->onFrameAvailable();
    int64_t ts = -1;
    EXPECT_EQ(read(&ts), c.expected);
    EXPECT_EQ(log.count(kError, "FrameRepeater",
                        "Failed to read input video frame: " + std::to_string(c.upstream)),
              c.logged ? 1u : 0u);
  }
  EXPECT_EQ(upstream->reads(), 4);
}

TEST_F(FrameRepeaterTest, DiesOnMissingTimeOrOptions) {
  ASSERT_EQ(repeater->setSource(upstream), 0);
  ASSERT_EQ(repeater->start(), 0);
  MediaBuffer* out = nullptr;
  android::MediaSource::ReadOptions options;
  // EXPECT_DEATH runs the call in a child process, so the repeater here is unchanged and can be
  // used for the second case.
  EXPECT_DEATH(repeater->read(&out, &options), "CHECK\\(!options\\) failed");
  upstream->pushFrame(0, false);
  repeater->onFrameAvailable();
  EXPECT_DEATH(repeater->read(&out),
               "tmpIn->meta_data\\(\\)->findInt64\\(kKeyTime, &timestamp\\)");
}

TEST_F(FrameRepeaterTest, NotificationFromAnotherThreadEndsTheWait) {
  android::testing::unfreezeMonotonicTime();
  // Idle rate 1: the repeated-frame deadline lies almost a second away.
  timestamper->setFrameRate(30, 1, 1);
  timestamper->reset();
  // Set again now that time runs, since SetUp() tied the clock to the frozen time.
  clock->set(0);
  // Frames are stamped when they are read, because the fixed times of announce() hold only while
  // time is frozen.
  upstream->setLive(true);
  ASSERT_EQ(repeater->setSource(upstream), 0);
  ASSERT_EQ(repeater->start(), 0);
  std::thread notifier([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    repeater->onFrameAvailable();
  });
  const auto begin = std::chrono::steady_clock::now();
  int64_t ts = -1;
  EXPECT_EQ(read(&ts), 0);
  const auto waited = std::chrono::steady_clock::now() - begin;
  notifier.join();
  // Well above the 5 ms of the notifier and well below the repeat deadline, so only a woken wait
  // passes.
  EXPECT_LT(waited, std::chrono::milliseconds(500));
  EXPECT_EQ(upstream->reads(), 1);
}

TEST_F(FrameRepeaterTest, ProducerAt120FpsAgainstAReader) {
  android::testing::unfreezeMonotonicTime();
  clock->set(0);
  timestamper->reset();
  upstream->setLive(true);
  ASSERT_EQ(repeater->setSource(upstream), 0);
  ASSERT_EQ(repeater->start(), 0);
  std::atomic<bool> done{false};
  std::atomic<int> notified{0};
  std::thread producer([&] {
    while (!done.load()) {
      repeater->onFrameAvailable();
      ++notified;
      std::this_thread::sleep_for(std::chrono::microseconds(8333));
    }
  });
  int handed = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
  while (std::chrono::steady_clock::now() < end) {
    // Reads directly and releases at once. The fixture's read() would keep the buffers, and the
    // final outstanding count could not reach 0.
    MediaBuffer* out = nullptr;
    status_t err = repeater->read(&out);
    if (err == android::OK) {
      ++handed;
      out->release();
    } else {
      // A frame that comes too late for its slot is refused with this status, which is normal at
      // four times the grid rate.
      EXPECT_EQ(err, android::NOT_ENOUGH_DATA);
    }
  }
  done.store(true);
  // Joined before the counters are compared, as a notification still under way would upset the
  // sum.
  producer.join();
  EXPECT_GT(handed, 0);
  // Every notification is either read upstream or still counted.
  EXPECT_EQ(upstream->reads() + Peer::framesAvailable(repeater), notified.load());
  EXPECT_EQ(repeater->stop(), 0);
  EXPECT_EQ(upstream->outstanding(), 0);
}

}  // namespace
}  // namespace qast
}  // namespace norla
