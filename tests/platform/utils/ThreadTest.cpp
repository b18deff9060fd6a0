/*
 * Checks timed waits on Condition and the life of a Thread: running, looping, stopping, running
 * again and outliving its outside references. CountingThread is the probe: each pass raises a
 * counter and wakes waiters, and the first pass also records what must be seen from inside the
 * thread. Tests steer it with stopAfter and read the plain observedName only after the thread has
 * been waited for.
 */
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <utils/Condition.h>
#include <utils/Mutex.h>
#include <utils/Thread.h>

namespace android {
namespace {

class CountingThread : public Thread {
 public:
  std::atomic<int> loops{0};
  // A negative value means no limit on the passes.
  std::atomic<int> stopAfter{-1};
  std::atomic<bool> destroyed{false};
  std::atomic<status_t> selfWait{1};
  std::string observedName;
  Mutex lock;
  Condition looped;
  // Points outside the object, since a member could not be read after destruction; the target must
  // outlive the object.
  std::atomic<bool>* destroyedFlag = nullptr;

  ~CountingThread() override {
    if (destroyedFlag) *destroyedFlag = true;
  }

 private:
  bool threadLoop() override {
    // The counter is kept across runs, so a second run does not overwrite the recorded name.
    if (loops == 0) {
      char name[32] = {};
      pthread_getname_np(pthread_self(), name, sizeof(name));
      observedName = name;
      // A thread waiting for its own end would never return, so the call is expected to give
      // WOULD_BLOCK, and the loop must carry on afterwards.
      selfWait = requestExitAndWait();
    }
    int n = ++loops;
    {
      // Taking the lock prevents a lost wakeup: a waiter that has just seen the old count holds
      // the lock until it is waiting.
      Mutex::Autolock l(lock);
      looped.broadcast();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    return stopAfter < 0 || n < stopAfter;
  }
};

TEST(ConditionTest, WaitRelativeTimesOutOrWakes) {
  Mutex m;
  Condition c;
  {
    Mutex::Autolock l(m);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(c.waitRelative(m, 30000000), TIMED_OUT);
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(30));
  }
  bool flag = false;
  std::thread signaller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Mutex::Autolock l(m);
    flag = true;
    c.signal();
  });
  {
    Mutex::Autolock l(m);
    // The flag covers a signal sent before the wait begins as well as a spurious wakeup; the
    // five-second limit turns a lost signal into a failure instead of a hang.
    status_t rc = OK;
    while (!flag && rc == OK) rc = c.waitRelative(m, 5000000000LL);
    EXPECT_EQ(rc, OK);
    EXPECT_TRUE(flag);
  }
  signaller.join();
}

TEST(ThreadTest, LoopsExitsOnRequestAndRunsAgain) {
  sp<CountingThread> t = new CountingThread;
  ASSERT_EQ(t->run("qast_session_handler"), OK);
  EXPECT_EQ(t->run("again"), INVALID_OPERATION);
  {
    Mutex::Autolock l(t->lock);
    while (t->loops < 3) t->looped.wait(t->lock);
  }
  EXPECT_EQ(t->requestExitAndWait(), OK);
  EXPECT_FALSE(t->isRunning());
  EXPECT_EQ(t->selfWait, WOULD_BLOCK);
  // The OS keeps 15 characters of the name.
  EXPECT_EQ(t->observedName, "qast_session_ha");

  int before = t->loops;
  // If before is 5, the limit is 7: passes 6 and 7 run, and 7 < 7 ends the loop, so join needs no
  // exit request.
  t->stopAfter = before + 2;
  ASSERT_EQ(t->run("second"), OK);
  EXPECT_EQ(t->join(), OK);
  EXPECT_EQ(t->loops, before + 2);
}

TEST(ThreadTest, RunningThreadSurvivesReleaseOfOutsideReferences) {
  std::atomic<bool> destroyed{false};
  CountingThread* raw = new CountingThread;
  raw->destroyedFlag = &destroyed;
  // Twenty passes sleep at least 4 ms in total, so the thread is normally still looping when t
  // goes out of scope.
  raw->stopAfter = 20;
  {
    sp<CountingThread> t = raw;
    ASSERT_EQ(t->run("survivor"), OK);
  }
  // The thread keeps itself alive until its loop ends, then goes.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Reads only the local flag, because raw may already be deleted.
  while (!destroyed && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace android
