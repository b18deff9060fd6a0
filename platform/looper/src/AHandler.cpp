#include <looper/AHandler.h>

namespace android {

AHandler::AHandler() : mID(0) {}

AHandler::~AHandler() {}

ALooper::handler_id AHandler::id() const {
  Mutex::Autolock l(mLock);
  return mID;
}

sp<ALooper> AHandler::looper() const {
  wp<ALooper> weak;
  {
    Mutex::Autolock l(mLock);
    weak = mLooper;
  }
  return weak.promote();
}

bool AHandler::setRegistration(ALooper::handler_id id, const wp<ALooper>& looper) {
  Mutex::Autolock l(mLock);
  if (mID != 0) return false;
  mID = id;
  mLooper = looper;
  return true;
}

void AHandler::clearRegistration(ALooper::handler_id id) {
  Mutex::Autolock l(mLock);
  if (mID != id) return;
  mID = 0;
  mLooper.clear();
}

void AHandler::getRegistration(ALooper::handler_id* id, sp<ALooper>* looper) const {
  wp<ALooper> weak;
  {
    Mutex::Autolock l(mLock);
    *id = mID;
    weak = mLooper;
  }
  // Outside the lock: replacing the caller's reference may destroy a looper,
  // which clears the registrations of its handlers.
  *looper = weak.promote();
}

}  // namespace android
