#ifndef ANDROID_UTILS_THREAD_H
#define ANDROID_UTILS_THREAD_H

#include <pthread.h>

#include <utils/Condition.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

namespace android {

enum {
  PRIORITY_DEFAULT = 0,
  PRIORITY_AUDIO = -16,
  PRIORITY_URGENT_AUDIO = -19,
  PRIORITY_DISPLAY = -4,
};

// A thread that calls threadLoop() again while it returns true and no exit
// was requested. A running thread holds a strong reference to itself until
// its loop ends.
class Thread : virtual public RefBase {
 public:
  explicit Thread(bool canCallJava = false);
  ~Thread() override;

  // The name is cut to the 15 characters the OS keeps; priority and stack
  // size are accepted and ignored. INVALID_OPERATION while running.
  virtual status_t run(const char* name, int32_t priority = PRIORITY_DEFAULT,
                       size_t stack = 0);
  virtual void requestExit();
  virtual status_t readyToRun();
  // WOULD_BLOCK when called on the thread itself.
  status_t requestExitAndWait();
  status_t join();
  bool isRunning() const;

 protected:
  bool exitPending() const;

 private:
  virtual bool threadLoop() = 0;

  static void* trampoline(void* arg);

  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  mutable Mutex mLock;
  Condition mThreadExitedCondition;
  pthread_t mThread;
  bool mHasThread;
  bool mRunning;
  bool mExitPending;
  sp<Thread> mHoldSelf;
};

}  // namespace android

#endif
