#ifndef QAST_TESTS_SUPPORT_LOOPERGATE_H
#define QAST_TESTS_SUPPORT_LOOPERGATE_H

#include <condition_variable>
#include <memory>
#include <mutex>

#include <utils/RefBase.h>

#include "media/QastSession.h"

namespace qast_test {

// Holds a session's looper inside one message until opened, so that what the
// test triggers meanwhile queues up behind it. It opens by itself when it
// goes, so a failing test never leaves the looper stuck.
class LooperGate {
 public:
  explicit LooperGate(const android::sp<norla::qast::QastSession>& session);
  ~LooperGate();
  LooperGate(const LooperGate&) = delete;
  LooperGate& operator=(const LooperGate&) = delete;

  // True once the looper is held.
  bool waitHeld();
  void open();

 private:
  struct State {
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
    bool open = false;
  };
  const std::shared_ptr<State> mState;
};

}  // namespace qast_test

#endif
