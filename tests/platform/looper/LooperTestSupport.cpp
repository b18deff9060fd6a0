#include "tests/platform/looper/LooperTestSupport.h"

#include <dirent.h>

#include <atomic>
#include <fstream>

namespace android {
namespace looper_test {

uint64_t threadSerial() {
  static std::atomic<uint64_t> next{0};
  thread_local uint64_t serial = ++next;
  return serial;
}

AwaitingSender::AwaitingSender(const sp<AMessage>& msg) : mMessage(msg) {
  mThread = std::thread([this] {
    sp<AMessage> response;
    mResult = mMessage->postAndAwaitResponse(&response);
  });
  // The looper's queue holds the message once its count grows past ours; the
  // pause covers the last instructions of the post.
  eventually([this] { return mMessage->getStrongCount() >= 2; });
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

bool threadExists(const std::string& name) {
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return false;
  bool found = false;
  while (struct dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string line;
    if (std::getline(comm, line) && line == name) {
      found = true;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace looper_test
}  // namespace android
