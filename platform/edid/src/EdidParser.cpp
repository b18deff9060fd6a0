#include <edid/EdidParser.h>

#include <mutex>

#include <edid/testing/EdidRecorder.h>
#include <utils/testing/TestState.h>

namespace android {

namespace {

constexpr size_t kBlockSize = 128;
constexpr uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
// The four 18-byte descriptors of the base block.
constexpr size_t kDescriptorOffsets[4] = {54, 72, 90, 108};
constexpr uint8_t kProductNameTag = 0xFC;
constexpr size_t kProductNameLength = 13;
constexpr uint8_t kCeaExtensionTag = 0x02;
constexpr uint8_t kSpeakerAllocationBlockTag = 4;
constexpr size_t kSpeakerAllocationPayload = 3;

struct Recorder {
  std::mutex lock;
  std::vector<uint8_t> last;
  size_t calls = 0;
};

Recorder& recorder() {
  static Recorder* r = new Recorder;
  return *r;
}

void resetRecorder() {
  Recorder& r = recorder();
  std::lock_guard<std::mutex> l(r.lock);
  r.last.clear();
  r.calls = 0;
}

const testing::TestStateResetRegistration gReset(&resetRecorder);

bool blockSumsToZero(const uint8_t* block) {
  uint8_t sum = 0;
  for (size_t i = 0; i < kBlockSize; ++i) sum = uint8_t(sum + block[i]);
  return sum == 0;
}

}  // namespace

EdidParser::EdidParser() = default;

EdidParser::~EdidParser() = default;

bool EdidParser::setEdid(const uint8_t* edid, size_t length) {
  std::vector<uint8_t> given;
  if (edid != nullptr) given.assign(edid, edid + length);
  {
    Recorder& r = recorder();
    std::lock_guard<std::mutex> l(r.lock);
    r.last = given;
    ++r.calls;
  }

  mEdid.clear();
  if (given.size() < kBlockSize) return false;
  for (size_t i = 0; i < sizeof(kHeader); ++i) {
    if (given[i] != kHeader[i]) return false;
  }
  if (!blockSumsToZero(given.data())) return false;
  mEdid.swap(given);
  return true;
}

status_t EdidParser::getProductName(String8& name) const {
  if (mEdid.size() < kBlockSize) return NAME_NOT_FOUND;
  for (size_t offset : kDescriptorOffsets) {
    const uint8_t* d = mEdid.data() + offset;
    if (d[0] != 0 || d[1] != 0 || d[2] != 0 || d[3] != kProductNameTag) continue;
    std::string text;
    for (size_t i = 0; i < kProductNameLength; ++i) {
      uint8_t c = d[5 + i];
      if (c == 0x0A) break;
      if (c >= 0x20 && c <= 0x7E) text.push_back(char(c));
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    name.setTo(text.c_str());
    return OK;
  }
  return NAME_NOT_FOUND;
}

status_t EdidParser::getSpeakerAllocationMap(uint16_t& map) const {
  if (mEdid.size() < 2 * kBlockSize) return NAME_NOT_FOUND;
  const uint8_t* ext = mEdid.data() + kBlockSize;
  if (ext[0] != kCeaExtensionTag || !blockSumsToZero(ext)) return NAME_NOT_FOUND;
  // Data blocks run from byte 4 up to the detailed timings; the last byte of
  // the block is its checksum, whatever the offset claims.
  size_t end = ext[2];
  if (end > kBlockSize - 1) end = kBlockSize - 1;
  size_t pos = 4;
  while (pos < end) {
    uint8_t header = ext[pos];
    size_t tag = header >> 5;
    size_t length = header & 0x1F;
    if (pos + 1 + length > end) break;
    if (tag == kSpeakerAllocationBlockTag && length >= kSpeakerAllocationPayload) {
      map = uint16_t(ext[pos + 1] | (ext[pos + 2] << 8));
      return OK;
    }
    pos += 1 + length;
  }
  return NAME_NOT_FOUND;
}

namespace testing {

std::vector<uint8_t> lastGivenEdid() {
  Recorder& r = recorder();
  std::lock_guard<std::mutex> l(r.lock);
  return r.last;
}

size_t setEdidCallCount() {
  Recorder& r = recorder();
  std::lock_guard<std::mutex> l(r.lock);
  return r.calls;
}

}  // namespace testing
}  // namespace android
