#ifndef ANDROID_LOOPER_AHANDLER_H
#define ANDROID_LOOPER_AHANDLER_H

#include <looper/ALooper.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

namespace android {

class AMessage;

// The receiver of messages on a looper.
class AHandler : virtual public RefBase {
 public:
  AHandler();

  // 0 while not registered.
  ALooper::handler_id id() const;
  // The looper the handler is registered with, or null.
  sp<ALooper> looper() const;

 protected:
  ~AHandler() override;

  // Called on the looper's thread, one message at a time.
  virtual void onMessageReceived(const sp<AMessage>& msg) = 0;

 private:
  friend class ALooper;
  friend class AMessage;

  // False when the handler is already registered.
  bool setRegistration(ALooper::handler_id id, const wp<ALooper>& looper);
  // Forgets the registration when it is still the one with this id.
  void clearRegistration(ALooper::handler_id id);
  void getRegistration(ALooper::handler_id* id, sp<ALooper>* looper) const;
  void deliverMessage(const sp<AMessage>& msg) { onMessageReceived(msg); }

  AHandler(const AHandler&) = delete;
  AHandler& operator=(const AHandler&) = delete;

  mutable Mutex mLock;
  ALooper::handler_id mID;
  wp<ALooper> mLooper;
};

}  // namespace android

#endif
