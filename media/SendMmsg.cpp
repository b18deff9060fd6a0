#include "media/SendMmsg.h"

#include <errno.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>

namespace norla {
namespace qast {

namespace {

// Set while a replacement is installed, so the usual send takes no lock.
std::atomic<bool> gReplaced{false};
// Held shared by every call of a replacement, exclusively by a change.
std::shared_mutex gLock;
SendMmsgFunction gFunction;  // guarded by gLock

}  // namespace

int sendMmsg(int fd, struct mmsghdr* messages, unsigned int count, int flags) {
  if (gReplaced.load(std::memory_order_acquire)) {
    int result;
    int error;
    {
      std::shared_lock<std::shared_mutex> l(gLock);
      if (!gFunction) return ::sendmmsg(fd, messages, count, flags);
      result = gFunction(fd, messages, count, flags);
      error = errno;
    }
    errno = error;
    return result;
  }
  return ::sendmmsg(fd, messages, count, flags);
}

void setSendMmsgFunction(SendMmsgFunction function) {
  std::unique_lock<std::shared_mutex> l(gLock);
  gReplaced.store(bool(function), std::memory_order_release);
  gFunction = std::move(function);
}

}  // namespace qast
}  // namespace norla
