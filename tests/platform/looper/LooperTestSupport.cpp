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
