#include "media/HostName.h"

#include <errno.h>
#include <unistd.h>

#include <mutex>

namespace norla {
namespace qast {

namespace {

// Held through every call, so a replacement never runs after it was replaced;
// the name is read once per RTCP object, so the lock costs nothing.
std::mutex gLock;
HostNameFunction gFunction;  // guarded by gLock

}  // namespace

int getHostName(char* name, size_t length) {
  int result;
  int error;
  {
    std::lock_guard<std::mutex> l(gLock);
    if (!gFunction) return ::gethostname(name, length);
    result = gFunction(name, length);
    error = errno;
  }
  errno = error;
  return result;
}

void setHostNameFunction(HostNameFunction function) {
  std::lock_guard<std::mutex> l(gLock);
  gFunction = std::move(function);
}

}  // namespace qast
}  // namespace norla
