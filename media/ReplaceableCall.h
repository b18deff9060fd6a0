#ifndef QAST_MEDIA_REPLACEABLECALL_H
#define QAST_MEDIA_REPLACEABLECALL_H

#include <errno.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <utility>

namespace norla {
namespace qast {

template <typename Signature>
class ReplaceableCall;

// A libc call that a test may replace for the whole process, so one
// replacement sees and steers every use of it. While nothing is replaced a
// call costs one atomic load; a replacement keeps the errno it set.
template <typename R, typename... Args>
class ReplaceableCall<R(Args...)> {
 public:
  typedef std::function<R(Args...)> Function;

  explicit ReplaceableCall(R (*original)(Args...)) : mOriginal(original) {}
  ReplaceableCall(const ReplaceableCall&) = delete;
  ReplaceableCall& operator=(const ReplaceableCall&) = delete;

  R operator()(Args... args) {
    if (!mReplaced.load(std::memory_order_acquire)) return mOriginal(args...);
    R result;
    int error;
    {
      std::shared_lock<std::shared_mutex> l(mLock);
      if (!mFunction) return mOriginal(args...);
      result = mFunction(args...);
      error = errno;
    }
    // Releasing the lock may touch errno.
    errno = error;
    return result;
  }

  // An empty function restores the libc call. Returns once no call of the
  // function it replaced is running, so its owner may go.
  void replace(Function function) {
    std::unique_lock<std::shared_mutex> l(mLock);
    mReplaced.store(bool(function), std::memory_order_release);
    mFunction = std::move(function);
  }

 private:
  R (*const mOriginal)(Args...);
  // Set while a replacement is installed, so the usual call takes no lock.
  std::atomic<bool> mReplaced{false};
  // Held shared by every call of a replacement, exclusively by a change.
  std::shared_mutex mLock;
  Function mFunction;  // guarded by mLock
};

}  // namespace qast
}  // namespace norla

#endif
