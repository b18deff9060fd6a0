#define LOG_TAG "AMessage"

#include <looper/AMessage.h>

#include <string.h>

#include <variant>

#include <looper/ABuffer.h>
#include <looper/AHandler.h>
#include <looper/ALooper.h>
#include <utils/Check.h>

namespace android {

// The alternative held is the field's type, so a find of another type cannot
// match: an object, a buffer and a message are three different types.
struct AMessage::Item {
  std::string name;
  std::variant<int32_t, int64_t, size_t, void*, AString, sp<RefBase>, sp<ABuffer>, sp<AMessage>>
      value;
};

namespace {

template <typename T, typename Item>
bool findValue(const Item* item, T* out) {
  if (item == nullptr) return false;
  const T* value = std::get_if<T>(&item->value);
  if (value == nullptr) return false;
  *out = *value;
  return true;
}

}  // namespace

AMessage::AMessage() : mWhat(0) {}

AMessage::AMessage(uint32_t what, const sp<AHandler>& handler) : mWhat(what), mHandler(handler) {}

AMessage::~AMessage() {}

void AMessage::setTarget(const sp<AHandler>& handler) { mHandler = handler; }

void AMessage::clear() {
  // The fields go after the list is empty, so a destructor they run sees a
  // consistent message.
  std::vector<Item> old;
  old.swap(mItems);
}

AMessage::Item* AMessage::findItem(const char* name) {
  if (name == nullptr) return nullptr;
  for (Item& item : mItems) {
    if (item.name == name) return &item;
  }
  return nullptr;
}

const AMessage::Item* AMessage::findItem(const char* name) const {
  return const_cast<AMessage*>(this)->findItem(name);
}

AMessage::Item& AMessage::editItem(const char* name) {
  CHECK(name != nullptr);
  Item* item = findItem(name);
  if (item != nullptr) return *item;
  mItems.push_back(Item{name, int32_t(0)});
  return mItems.back();
}

bool AMessage::contains(const char* name) const { return findItem(name) != nullptr; }

void AMessage::setInt32(const char* name, int32_t value) { editItem(name).value = value; }

void AMessage::setInt64(const char* name, int64_t value) { editItem(name).value = value; }

void AMessage::setSize(const char* name, size_t value) { editItem(name).value = value; }

void AMessage::setPointer(const char* name, void* value) { editItem(name).value = value; }

void AMessage::setString(const char* name, const char* s, ssize_t len) {
  size_t n = s == nullptr ? 0 : len < 0 ? strlen(s) : size_t(len);
  editItem(name).value = AString(s, n);
}

void AMessage::setString(const char* name, const AString& s) { editItem(name).value = s; }

void AMessage::setObject(const char* name, const sp<RefBase>& obj) { editItem(name).value = obj; }

void AMessage::setBuffer(const char* name, const sp<ABuffer>& buffer) {
  editItem(name).value = buffer;
}

void AMessage::setMessage(const char* name, const sp<AMessage>& msg) { editItem(name).value = msg; }

bool AMessage::findInt32(const char* name, int32_t* value) const {
  return findValue(findItem(name), value);
}

bool AMessage::findInt64(const char* name, int64_t* value) const {
  return findValue(findItem(name), value);
}

bool AMessage::findSize(const char* name, size_t* value) const {
  return findValue(findItem(name), value);
}

bool AMessage::findPointer(const char* name, void** value) const {
  return findValue(findItem(name), value);
}

bool AMessage::findString(const char* name, AString* value) const {
  return findValue(findItem(name), value);
}

bool AMessage::findObject(const char* name, sp<RefBase>* obj) const {
  return findValue(findItem(name), obj);
}

bool AMessage::findBuffer(const char* name, sp<ABuffer>* buffer) const {
  return findValue(findItem(name), buffer);
}

bool AMessage::findMessage(const char* name, sp<AMessage>* msg) const {
  return findValue(findItem(name), msg);
}

bool AMessage::resolveTarget(sp<ALooper>* looper, int32_t* handlerID) const {
  sp<AHandler> handler = mHandler.promote();
  if (handler == nullptr) return false;
  handler->getRegistration(handlerID, looper);
  return *looper != nullptr && *handlerID != 0;
}

status_t AMessage::post(int64_t delayUs) {
  sp<ALooper> looper;
  ALooper::handler_id id = 0;
  if (!resolveTarget(&looper, &id)) return NAME_NOT_FOUND;
  return looper->post(this, id, delayUs, nullptr);
}

status_t AMessage::postAndAwaitResponse(sp<AMessage>* response) {
  sp<ALooper> looper;
  ALooper::handler_id id = 0;
  if (!resolveTarget(&looper, &id)) return NAME_NOT_FOUND;
  sp<AReplyToken> token = new AReplyToken(looper);
  mReplyToken = token;
  status_t err = looper->post(this, id, 0, token);
  if (err != OK) {
    mReplyToken.clear();
    return err;
  }
  // The waiter keeps no looper alive: when every other reference goes, the
  // looper's destruction stops it and so ends this wait.
  looper.clear();

  sp<AMessage> reply;
  err = token->waitForReply(&reply);
  looper = token->mLooper.promote();
  if (looper != nullptr) looper->forgetReplyToken(token);
  looper.clear();
  if (response != nullptr) *response = reply;
  return err;
}

bool AMessage::senderAwaitsResponse(sp<AReplyToken>* replyID) {
  if (mReplyToken == nullptr) return false;
  *replyID = mReplyToken;
  mReplyToken.clear();
  return true;
}

status_t AMessage::postReply(const sp<AReplyToken>& replyID) {
  if (replyID == nullptr) return BAD_VALUE;
  return replyID->setReply(this);
}

sp<AMessage> AMessage::dup() const {
  sp<AMessage> copy = new AMessage;
  copy->mWhat = mWhat;
  copy->mHandler = mHandler;
  copy->mItems = mItems;
  return copy;
}

AReplyToken::AReplyToken(const sp<ALooper>& looper)
    : mLooper(looper), mReplied(false), mCancelled(false) {}

AReplyToken::~AReplyToken() {}

status_t AReplyToken::setReply(const sp<AMessage>& reply) {
  Mutex::Autolock l(mLock);
  if (mReplied) return INVALID_OPERATION;
  if (mCancelled) return NAME_NOT_FOUND;
  mReplied = true;
  mReply = reply;
  mCondition.broadcast();
  return OK;
}

void AReplyToken::cancel() {
  Mutex::Autolock l(mLock);
  if (mReplied) return;
  mCancelled = true;
  mCondition.broadcast();
}

status_t AReplyToken::waitForReply(sp<AMessage>* reply) {
  Mutex::Autolock l(mLock);
  while (!mReplied && !mCancelled) mCondition.wait(mLock);
  if (!mReplied) return NAME_NOT_FOUND;
  // The caller's reference is empty, so nothing is released under the lock.
  *reply = std::move(mReply);
  return OK;
}

}  // namespace android
