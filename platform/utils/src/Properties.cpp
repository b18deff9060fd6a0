/*
 * Keeps properties in a map inside the process. property_get and property_set work on one locked
 * Store, which the testing functions seed, inspect and make fail. gReset registers
 * clearProperties, so resetTestState empties values, history and planned failures together.
 */
#include <utils/Properties.h>

#include <string.h>

#include <map>
#include <mutex>
#include <string>

#include <utils/testing/Properties.h>
#include <utils/testing/TestState.h>

namespace android {

namespace {
struct Store {
  std::mutex lock;
  std::map<std::string, std::string> values;
  std::vector<testing::PropertySetRecord> history;
  std::map<std::string, int> failures;
};

// Created on first use and never destroyed, so static constructors and code running at exit can
// use it.
Store& store() {
  static Store* s = new Store;
  return *s;
}

const testing::TestStateResetRegistration gReset(&testing::clearProperties);
}  // namespace

int property_get(const char* key, char* value, const char* default_value) {
  std::string result;
  bool found = false;
  if (key != nullptr) {
    Store& s = store();
    std::lock_guard<std::mutex> l(s.lock);
    auto it = s.values.find(key);
    if (it != s.values.end()) {
      result = it->second;
      found = true;
    }
  }
  // The default applies only when the key is null or absent; a stored empty value counts as found.
  if (!found) result = default_value ? default_value : "";
  size_t n = result.size();
  // Longer values are cut to leave room for the terminator, and the cut length is returned. The
  // caller's buffer should hold PROPERTY_VALUE_MAX bytes.
  if (n > PROPERTY_VALUE_MAX - 1) n = PROPERTY_VALUE_MAX - 1;
  memcpy(value, result.data(), n);
  value[n] = '\0';
  return int(n);
}

int property_set(const char* key, const char* value) {
  Store& s = store();
  std::lock_guard<std::mutex> l(s.lock);
  std::string k = key ? key : "";
  std::string v = value ? value : "";
  int result = 0;
  if (k.empty() || v.size() > PROPERTY_VALUE_MAX - 1) {
    result = -1;
  } else {
    auto it = s.failures.find(k);
    // A failure planned for this exact key wins over the one for any key. With "a" set to 0 and
    // the empty key to -5, setting "a" succeeds and setting "b" returns -5.
    if (it == s.failures.end()) it = s.failures.find("");
    if (it != s.failures.end()) result = it->second;
  }
  if (result == 0) s.values[k] = v;
  // Refused and failed calls are recorded too. Stamping under the lock keeps the history in
  // sequence order.
  s.history.push_back(testing::PropertySetRecord{testing::nextEventSequence(), k, v, result});
  return result;
}

namespace testing {

void setProperty(const std::string& key, const std::string& value) {
  Store& s = store();
  std::lock_guard<std::mutex> l(s.lock);
  s.values[key] = value;
}

void clearProperties() {
  Store& s = store();
  std::lock_guard<std::mutex> l(s.lock);
  s.values.clear();
  s.history.clear();
  s.failures.clear();
}

std::vector<PropertySetRecord> propertyHistory() {
  Store& s = store();
  std::lock_guard<std::mutex> l(s.lock);
  return s.history;
}

void failPropertySet(const std::string& key, int result) {
  Store& s = store();
  std::lock_guard<std::mutex> l(s.lock);
  s.failures[key] = result;
}

}  // namespace testing
}  // namespace android
