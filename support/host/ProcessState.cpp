/*
 * Reads the process's own state from /proc/self and polls for conditions. The thread queries and
 * the descriptor count share one folder-listing helper, and threadsNamed filters what threadNames
 * returns. Each call takes a new snapshot, so threads may start or end between two calls.
 */
#include "support/host/ProcessState.h"

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <thread>

namespace qast_test {

namespace {

// Skips names that start with a dot, which drops the . and .. entries; a folder that can't be
// opened gives an empty list.
std::vector<std::string> entries(const char* folder) {
  std::vector<std::string> out;
  DIR* d = opendir(folder);
  if (d == nullptr) return out;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] != '.') out.push_back(e->d_name);
  }
  closedir(d);
  return out;
}

}  // namespace

std::vector<std::string> threadNames() {
  std::vector<std::string> names;
  for (const std::string& task : entries("/proc/self/task")) {
    std::ifstream in("/proc/self/task/" + task + "/comm");
    std::string name;
    // A thread that ended since the folder was read has no name to give.
    if (std::getline(in, name)) names.push_back(name);
  }
  return names;
}

int threadCount() { return int(entries("/proc/self/task").size()); }

int threadsNamed(const std::string& name) {
  std::vector<std::string> names = threadNames();
  return int(std::count(names.begin(), names.end(), name));
}

int openFileDescriptorCount() {
  // The listing holds the folder's own descriptor while it reads.
  return int(entries("/proc/self/fd").size()) - 1;
}

bool eventually(const std::function<bool()>& predicate, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    // Tested after the predicate, so even a zero timeout runs the predicate once.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace qast_test
