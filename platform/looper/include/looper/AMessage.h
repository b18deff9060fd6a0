#ifndef ANDROID_LOOPER_AMESSAGE_H
#define ANDROID_LOOPER_AMESSAGE_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <string>
#include <vector>

#include <looper/AString.h>
#include <utils/Condition.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>

namespace android {

class ABuffer;
class AHandler;
class ALooper;
class AMessage;

// The answer slot of one message posted with postAndAwaitResponse. It takes
// one reply; its wait also ends when the looper stops.
class AReplyToken : public RefBase {
 private:
  friend class ALooper;
  friend class AMessage;

  explicit AReplyToken(const sp<ALooper>& looper);
  ~AReplyToken() override;

  // OK; INVALID_OPERATION when it was already answered; NAME_NOT_FOUND when
  // the wait was given up because the looper stopped.
  status_t setReply(const sp<AMessage>& reply);
  void cancel();
  // OK with the reply, or NAME_NOT_FOUND when the wait was given up.
  status_t waitForReply(sp<AMessage>* reply);

  AReplyToken(const AReplyToken&) = delete;
  AReplyToken& operator=(const AReplyToken&) = delete;

  const wp<ALooper> mLooper;
  Mutex mLock;
  Condition mCondition;
  bool mReplied;
  bool mCancelled;
  sp<AMessage> mReply;
};

// A message for a handler: a code and named, typed fields. A find of another
// type than the one stored finds nothing; a set replaces value and type. An
// object, buffer or message field holds its object strongly for as long as the
// message lives.
class AMessage : public RefBase {
 public:
  AMessage();
  AMessage(uint32_t what, const sp<AHandler>& handler);

  void setWhat(uint32_t what) { mWhat = what; }
  uint32_t what() const { return mWhat; }
  // The handler is held weakly; a message cannot keep it alive.
  void setTarget(const sp<AHandler>& handler);

  // Removes every field.
  void clear();
  bool contains(const char* name) const;

  void setInt32(const char* name, int32_t value);
  void setInt64(const char* name, int64_t value);
  void setSize(const char* name, size_t value);
  void setPointer(const char* name, void* value);
  // A negative length takes the string up to its NUL.
  void setString(const char* name, const char* s, ssize_t len = -1);
  void setString(const char* name, const AString& s);
  void setObject(const char* name, const sp<RefBase>& obj);
  void setBuffer(const char* name, const sp<ABuffer>& buffer);
  void setMessage(const char* name, const sp<AMessage>& msg);

  bool findInt32(const char* name, int32_t* value) const;
  bool findInt64(const char* name, int64_t* value) const;
  bool findSize(const char* name, size_t* value) const;
  bool findPointer(const char* name, void** value) const;
  bool findString(const char* name, AString* value) const;
  bool findObject(const char* name, sp<RefBase>* obj) const;
  bool findBuffer(const char* name, sp<ABuffer>* buffer) const;
  bool findMessage(const char* name, sp<AMessage>* msg) const;

  // OK, or NAME_NOT_FOUND when the target is gone or not registered with a
  // living looper.
  status_t post(int64_t delayUs = 0);

  // Posts the message and waits for its reply: OK with the reply, or
  // NAME_NOT_FOUND when the target cannot be reached, the looper stopped
  // before the reply came, or the message was dropped for want of a living
  // handler. Never call it on the target looper's own thread: the handler
  // could not run while this waits.
  status_t postAndAwaitResponse(sp<AMessage>* response);

  // True, with the token, for a message posted with postAndAwaitResponse;
  // the token is handed out once.
  bool senderAwaitsResponse(sp<AReplyToken>* replyID);

  // Answers the waiting sender with this message; see AReplyToken::setReply.
  status_t postReply(const sp<AReplyToken>& replyID);

  // A new message with the same code, target and fields; object fields share
  // their objects.
  sp<AMessage> dup() const;

 protected:
  ~AMessage() override;

 private:
  struct Item;

  Item* findItem(const char* name);
  const Item* findItem(const char* name) const;
  Item& editItem(const char* name);
  bool resolveTarget(sp<ALooper>* looper, int32_t* handlerID) const;

  AMessage(const AMessage&) = delete;
  AMessage& operator=(const AMessage&) = delete;

  uint32_t mWhat;
  wp<AHandler> mHandler;
  sp<AReplyToken> mReplyToken;
  std::vector<Item> mItems;
};

}  // namespace android

#endif
