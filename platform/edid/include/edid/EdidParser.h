#ifndef ANDROID_EDID_EDIDPARSER_H
#define ANDROID_EDID_EDIDPARSER_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include <utils/Errors.h>
#include <utils/String8.h>

namespace android {

// Reads a sink's EDID. The bytes come from the sink, so every read is
// bounded by the length given and every field is checked before use.
class EdidParser {
 public:
  EdidParser();
  ~EdidParser();

  // Keeps a copy of the bytes. False, keeping nothing, unless there are at
  // least 128 bytes with the EDID header and a base block that sums to 0.
  bool setEdid(const uint8_t* edid, size_t length);
  // The monitor name descriptor's text: printable ASCII only, trailing
  // blanks trimmed; NAME_NOT_FOUND when there is none.
  status_t getProductName(String8& name) const;
  // The speaker allocation of the first CEA extension: first payload byte,
  // second payload byte << 8; NAME_NOT_FOUND when there is none.
  status_t getSpeakerAllocationMap(uint16_t& map) const;

 private:
  EdidParser(const EdidParser&) = delete;
  EdidParser& operator=(const EdidParser&) = delete;

  std::vector<uint8_t> mEdid;
};

}  // namespace android

#endif
