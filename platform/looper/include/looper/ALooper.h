#ifndef ANDROID_LOOPER_ALOOPER_H
#define ANDROID_LOOPER_ALOOPER_H

#include <stdint.h>

#include <map>

#include <looper/AString.h>
#include <utils/Condition.h>
#include <utils/Errors.h>
#include <utils/List.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/Thread.h>

namespace android {

class AHandler;
class AMessage;
class AReplyToken;

// A message loop on a thread of its own. Messages are handled in the order of
// their due time (post time plus delay), first in first out at equal due
// times, and never before that time. The looper holds its handlers weakly: a
// message whose handler was unregistered or died is dropped.
class ALooper : public RefBase {
 public:
  typedef int32_t handler_id;

  ALooper();

  // Names the thread of the next start (the OS keeps 15 characters).
  void setName(const char* name);

  // The handler's id, above 0; INVALID_OPERATION when the handler is already
  // registered with a looper, BAD_VALUE for a null handler.
  handler_id registerHandler(const sp<AHandler>& handler);
  void unregisterHandler(handler_id handlerID);

  // Starts the loop on a new thread; INVALID_OPERATION while running. Running
  // on the calling thread is not offered. Posts made while the looper is not
  // running are handled once it starts.
  status_t start(bool runOnCallingThread = false, bool canCallJava = false,
                 int32_t priority = PRIORITY_DEFAULT);

  // Ends the loop, drops every pending message and ends every wait for an
  // answer from this looper with NAME_NOT_FOUND. From another thread it waits
  // for the message in progress and for the thread to end; from the looper's
  // own thread it returns at once and the thread ends after the current
  // handler returns.
  status_t stop();

  // Microseconds of the real monotonic clock, which the test controls of
  // systemTime do not move.
  static int64_t GetNowUs();

 protected:
  // Stops the looper. On the looper's own thread the thread is left to end by
  // itself once the current message is done.
  ~ALooper() override;

 private:
  friend class AMessage;
  class LooperThread;

  struct Event {
    sp<AMessage> message;
    handler_id target = 0;
  };

  // Queues the message for the handler; NAME_NOT_FOUND when the handler is
  // not registered here. With a token, the token's wait ends with the stop.
  status_t post(const sp<AMessage>& msg, handler_id target, int64_t delayUs,
                const sp<AReplyToken>& replyToken);
  void forgetReplyToken(const sp<AReplyToken>& replyToken);

  // Called by the loop thread, which holds no strong reference while it
  // waits. False once this thread no longer serves the looper.
  bool waitForEvent(LooperThread* thread, Event* event);
  void deliver(LooperThread* thread, const Event& event);
  // True while the thread is the one of the current start.
  bool serves(LooperThread* thread);

  ALooper(const ALooper&) = delete;
  ALooper& operator=(const ALooper&) = delete;

  Mutex mLock;
  Condition mQueueChanged;
  AString mName;
  std::map<handler_id, wp<AHandler>> mHandlers;
  // Due time in microseconds; equal keys keep their insertion order.
  std::multimap<int64_t, Event> mEvents;
  List<sp<AReplyToken>> mReplyTokens;
  // The thread of the last start; it stays here after a stop, so that every
  // stop that follows also waits for it to end.
  sp<LooperThread> mThread;
  bool mRunning;
};

}  // namespace android

#endif
