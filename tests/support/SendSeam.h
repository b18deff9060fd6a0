#ifndef QAST_TESTS_SUPPORT_SENDSEAM_H
#define QAST_TESTS_SUPPORT_SENDSEAM_H

#include <netinet/in.h>
#include <stddef.h>
#include <stdint.h>
#include <sys/socket.h>

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qast_test {

// Stands in for the media engine's sendmmsg while it lives: records every
// call and passes it on to the libc call, unless told to fail it, to send
// only part of it, to answer as scripted, or to discard everything. One at a
// time.
class SendSeam {
 public:
  enum Mode {
    kForward,  // the libc call sends
    kDiscard,  // every message counts as sent and nothing leaves
  };

  struct Call {
    int fd;
    std::vector<size_t> lengths;  // of each message
    std::vector<sockaddr_in> destinations;
    int result;
    int error;  // errno, for a negative result, or as scripted
    std::vector<unsigned> sentLengths;  // msg_len of each message after the call
    std::string thread;  // the calling thread's name
    uint64_t sequence;   // from android::testing::nextEventSequence()
  };

  // A scripted answer. The first max(result, 0) messages are passed on (or
  // count as sent when discarding); then the call returns result, leaves
  // errno at error whatever the result, and reports sentLengths[i] as the
  // sent length of message i. Without an entry a message of the first
  // result counts as sent in full, any other as not sent.
  struct Reply {
    int result;
    int error;
    std::vector<int> sentLengths;
  };

  explicit SendSeam(Mode mode = kForward);
  ~SendSeam();
  SendSeam(const SendSeam&) = delete;
  SendSeam& operator=(const SendSeam&) = delete;

  // The next call, after those already scripted, returns -1 with this errno
  // and sends nothing.
  void failNext(int error);
  // The next call, after those already scripted, sends its first count
  // messages only.
  void sendOnlyNext(unsigned count);
  // The next call, after those already scripted, answers so.
  void replyNext(const Reply& reply);

  std::vector<Call> calls() const;
  size_t callCount() const;
  // Messages over every call.
  size_t messageCount() const;

  // Called after every call on the sending thread, outside the seam's lock.
  void setObserver(std::function<void(const Call&)> observer);

 private:
  struct Action {
    bool fail;
    int error;
    unsigned count;
    bool scripted = false;  // a Reply: result and lengths below
    Reply reply = {0, 0, {}};
  };

  int send(int fd, struct mmsghdr* messages, unsigned int count, int flags);

  const Mode mMode;
  mutable std::mutex mLock;
  std::deque<Action> mActions;
  std::vector<Call> mCalls;
  size_t mMessages = 0;
  std::function<void(const Call&)> mObserver;
};

}  // namespace qast_test

#endif
