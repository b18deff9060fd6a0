#ifndef QAST_SUPPORT_HOST_PROCESSSTATE_H
#define QAST_SUPPORT_HOST_PROCESSSTATE_H

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace qast_test {

// The names of the process's threads, as the OS keeps them (15 characters).
std::vector<std::string> threadNames();
int threadCount();
// How many threads carry exactly this name.
int threadsNamed(const std::string& name);
int openFileDescriptorCount();

// Polls the predicate until it holds; false when the time ran out.
bool eventually(const std::function<bool()>& predicate,
                std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace qast_test

#endif
