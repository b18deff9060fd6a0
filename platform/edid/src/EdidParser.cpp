#include <edid/EdidParser.h>

#include <edid/testing/EdidRecorder.h>

namespace android {

EdidParser::EdidParser() = default;
EdidParser::~EdidParser() = default;
bool EdidParser::setEdid(const uint8_t*, size_t) { return false; }
status_t EdidParser::getProductName(String8&) const { return NAME_NOT_FOUND; }
status_t EdidParser::getSpeakerAllocationMap(uint16_t&) const { return NAME_NOT_FOUND; }

namespace testing {
std::vector<uint8_t> lastGivenEdid() { return {}; }
size_t setEdidCallCount() { return 0; }
}  // namespace testing

}  // namespace android
