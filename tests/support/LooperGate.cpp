/*
 * Parks a looper thread inside a posted message: waitHeld() confirms that it got there, and open()
 * or the destructor lets it go on.
 */
#include "tests/support/LooperGate.h"

#include <chrono>

#include "tests/support/SessionTestPeer.h"

namespace qast_test {

LooperGate::LooperGate(const android::sp<norla::qast::QastSession>& session)
    : mState(std::make_shared<State>()) {
  // The message owns a share of the state, because the looper may still be leaving its wait after
  // the gate is destroyed.
  std::shared_ptr<State> state = mState;
  norla::qast::QastSessionTestPeer::postToLooper(session, [state] {
    std::unique_lock<std::mutex> l(state->lock);
    state->held = true;
    state->changed.notify_all();
    state->changed.wait(l, [&] { return state->open; });
  });
}

LooperGate::~LooperGate() { open(); }

bool LooperGate::waitHeld() {
  std::unique_lock<std::mutex> l(mState->lock);
  return mState->changed.wait_for(l, std::chrono::seconds(10), [&] { return mState->held; });
}

void LooperGate::open() {
  std::lock_guard<std::mutex> l(mState->lock);
  mState->open = true;
  mState->changed.notify_all();
}

}  // namespace qast_test
