#ifndef ANDROID_EDID_TESTING_EDIDRECORDER_H
#define ANDROID_EDID_TESTING_EDIDRECORDER_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace android {
namespace testing {

// The bytes most recently given to any EdidParser::setEdid, whatever its
// result; empty before the first call. Reset between tests.
std::vector<uint8_t> lastGivenEdid();
// The number of setEdid calls since the last reset.
size_t setEdidCallCount();

}  // namespace testing
}  // namespace android

#endif
