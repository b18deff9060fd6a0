#include <utils/Thread.h>

#include <string.h>

#include <string>

namespace android {

Thread::Thread(bool) : mHasThread(false), mRunning(false), mExitPending(false) {}

Thread::~Thread() {}

status_t Thread::readyToRun() { return NO_ERROR; }

namespace {
struct StartInfo {
  Thread* thread;
  std::string name;
};
}  // namespace

status_t Thread::run(const char* name, int32_t, size_t) {
  Mutex::Autolock _l(mLock);
  if (mRunning) {
    return INVALID_OPERATION;
  }
  mExitPending = false;
  mRunning = true;
  mHoldSelf = this;

  StartInfo* info = new StartInfo{this, name ? name : ""};
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  int rc = pthread_create(&mThread, &attr, trampoline, info);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete info;
    mRunning = false;
    mHasThread = false;
    // Dropping the self reference under the lock could destroy the lock; the
    // caller still holds its own reference, since it is calling us.
    mHoldSelf.clear();
    return UNKNOWN_ERROR;
  }
  mHasThread = true;
  if (name && name[0]) {
    // A new thread starts with its creator's name; rename it from here too,
    // so nobody sees two threads of the creator's name in between.
    std::string shortName = std::string(name).substr(0, 15);
    pthread_setname_np(mThread, shortName.c_str());
  }
  return NO_ERROR;
}

void* Thread::trampoline(void* arg) {
  StartInfo* info = static_cast<StartInfo*>(arg);
  Thread* self = info->thread;
  if (!info->name.empty()) {
    // The OS keeps at most 15 characters of a thread name.
    std::string shortName = info->name.substr(0, 15);
    pthread_setname_np(pthread_self(), shortName.c_str());
  }
  delete info;

  sp<Thread> strong;
  {
    Mutex::Autolock _l(self->mLock);
    strong = self->mHoldSelf;
  }

  bool first = true;
  for (;;) {
    bool result;
    if (first) {
      first = false;
      status_t status = self->readyToRun();
      result = (status == NO_ERROR);
      if (result && !self->exitPending()) {
        result = self->threadLoop();
      }
    } else {
      result = self->threadLoop();
    }

    sp<Thread> held;
    {
      Mutex::Autolock _l(self->mLock);
      if (!result || self->mExitPending) {
        self->mExitPending = true;
        self->mRunning = false;
        self->mHasThread = false;
        held = std::move(self->mHoldSelf);
        self->mThreadExitedCondition.broadcast();
        // The last references may go on this thread, after the lock is free.
      }
    }
    if (held != nullptr) {
      held.clear();
      break;
    }
  }
  strong.clear();
  return nullptr;
}

void Thread::requestExit() {
  Mutex::Autolock _l(mLock);
  mExitPending = true;
}

status_t Thread::requestExitAndWait() {
  Mutex::Autolock _l(mLock);
  if (mHasThread && pthread_equal(mThread, pthread_self())) {
    return WOULD_BLOCK;
  }
  mExitPending = true;
  while (mRunning) {
    mThreadExitedCondition.wait(mLock);
  }
  mExitPending = false;
  return NO_ERROR;
}

status_t Thread::join() {
  Mutex::Autolock _l(mLock);
  if (mHasThread && pthread_equal(mThread, pthread_self())) {
    return WOULD_BLOCK;
  }
  while (mRunning) {
    mThreadExitedCondition.wait(mLock);
  }
  return NO_ERROR;
}

bool Thread::isRunning() const {
  Mutex::Autolock _l(mLock);
  return mRunning;
}

bool Thread::exitPending() const {
  Mutex::Autolock _l(mLock);
  return mExitPending;
}

}  // namespace android
