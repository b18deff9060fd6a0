// The EDID comes from the sink: any bytes at all must parse without a read
// past the input.
#include <stddef.h>
#include <stdint.h>

#include <edid/EdidParser.h>
#include <utils/String8.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  android::EdidParser parser;
  if (!parser.setEdid(data, size)) return 0;
  android::String8 name;
  if (parser.getProductName(name) == android::OK) {
    for (size_t i = 0; i < name.length(); ++i) {
      if (name.c_str()[i] < 0x20 || name.c_str()[i] > 0x7E) __builtin_trap();
    }
  }
  uint16_t map = 0;
  parser.getSpeakerAllocationMap(map);
  return 0;
}
