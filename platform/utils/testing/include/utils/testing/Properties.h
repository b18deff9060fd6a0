#ifndef ANDROID_UTILS_TESTING_PROPERTIES_H
#define ANDROID_UTILS_TESTING_PROPERTIES_H

#include <stdint.h>

#include <string>
#include <vector>

namespace android {
namespace testing {

struct PropertySetRecord {
  uint64_t sequence;  // from nextEventSequence()
  std::string key;
  std::string value;
  int result;
};

// Seeds a property without a history record.
void setProperty(const std::string& key, const std::string& value);
void clearProperties();
// Every property_set call, in order, with its result.
std::vector<PropertySetRecord> propertyHistory();
// Makes property_set of key return result and store nothing; the empty key
// means any key.
void failPropertySet(const std::string& key, int result);

}  // namespace testing
}  // namespace android

#endif
