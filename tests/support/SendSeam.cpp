#include "tests/support/SendSeam.h"

#include <errno.h>
#include <pthread.h>
#include <string.h>

#include <algorithm>

#include <utils/testing/TestState.h>

#include "media/SendMmsg.h"

namespace qast_test {

SendSeam::SendSeam(Mode mode) : mMode(mode) {
  norla::qast::setSendMmsgFunction(
      [this](int fd, struct mmsghdr* messages, unsigned int count, int flags) {
        return send(fd, messages, count, flags);
      });
}

SendSeam::~SendSeam() { norla::qast::setSendMmsgFunction(nullptr); }

void SendSeam::failNext(int error) {
  std::lock_guard<std::mutex> l(mLock);
  mActions.push_back({true, error, 0});
}

void SendSeam::sendOnlyNext(unsigned count) {
  std::lock_guard<std::mutex> l(mLock);
  mActions.push_back({false, 0, count});
}

void SendSeam::replyNext(const Reply& reply) {
  std::lock_guard<std::mutex> l(mLock);
  Action action = {false, 0, 0};
  action.scripted = true;
  action.reply = reply;
  mActions.push_back(action);
}

int SendSeam::send(int fd, struct mmsghdr* messages, unsigned int count, int flags) {
  Call call;
  call.fd = fd;
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof(name));
  call.thread = name;
  for (unsigned i = 0; i < count; i++) {
    const struct msghdr& header = messages[i].msg_hdr;
    size_t length = 0;
    for (size_t k = 0; k < header.msg_iovlen; k++) length += header.msg_iov[k].iov_len;
    call.lengths.push_back(length);
    sockaddr_in to = {};
    if (header.msg_name != nullptr && header.msg_namelen >= sizeof(to)) {
      memcpy(&to, header.msg_name, sizeof(to));
    }
    call.destinations.push_back(to);
  }

  bool scripted = false;
  Action action = {false, 0, count};
  std::function<void(const Call&)> observer;
  {
    std::lock_guard<std::mutex> l(mLock);
    if (!mActions.empty()) {
      scripted = true;
      action = mActions.front();
      mActions.pop_front();
    }
  }

  int result;
  int error = 0;
  if (scripted && action.fail) {
    result = -1;
    error = action.error;
  } else if (scripted && action.scripted) {
    const Reply& reply = action.reply;
    const unsigned passing =
        reply.result > 0 ? std::min(unsigned(reply.result), count) : 0u;
    if (mMode == kDiscard) {
      for (unsigned i = 0; i < passing; i++) messages[i].msg_len = unsigned(call.lengths[i]);
    } else if (passing > 0) {
      ::sendmmsg(fd, messages, passing, flags);
    }
    for (unsigned i = 0; i < count; i++) {
      if (i < reply.sentLengths.size()) {
        messages[i].msg_len = unsigned(reply.sentLengths[i]);
      } else {
        messages[i].msg_len = i < passing ? unsigned(call.lengths[i]) : 0u;
      }
    }
    result = reply.result;
    error = reply.error;
  } else {
    const unsigned sending = action.count < count ? action.count : count;
    if (mMode == kDiscard) {
      for (unsigned i = 0; i < sending; i++) messages[i].msg_len = unsigned(call.lengths[i]);
      result = int(sending);
    } else {
      result = ::sendmmsg(fd, messages, sending, flags);
      if (result < 0) error = errno;
    }
  }
  call.result = result;
  call.error = error;
  for (unsigned i = 0; i < count; i++) call.sentLengths.push_back(messages[i].msg_len);
  call.sequence = android::testing::nextEventSequence();

  {
    std::lock_guard<std::mutex> l(mLock);
    mCalls.push_back(call);
    mMessages += count;
    observer = mObserver;
  }
  if (observer) observer(call);
  errno = error;
  return result;
}

std::vector<SendSeam::Call> SendSeam::calls() const {
  std::lock_guard<std::mutex> l(mLock);
  return mCalls;
}

size_t SendSeam::callCount() const {
  std::lock_guard<std::mutex> l(mLock);
  return mCalls.size();
}

size_t SendSeam::messageCount() const {
  std::lock_guard<std::mutex> l(mLock);
  return mMessages;
}

void SendSeam::setObserver(std::function<void(const Call&)> observer) {
  std::lock_guard<std::mutex> l(mLock);
  mObserver = std::move(observer);
}

}  // namespace qast_test
