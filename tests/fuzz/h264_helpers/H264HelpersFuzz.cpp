// Video access units come from the encoder, and their bytes decide how far
// the slice search and the bit reader go: any bytes at all must be read
// without a step past them, and a delimiter, when made, must be one.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "media/H264Helpers.h"

using namespace norla::qast;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, since the helpers take writable pointers.
  std::vector<uint8_t> unit(data, data + size);
  uint8_t* bytes = unit.empty() ? nullptr : unit.data();

  const int32_t sliceType = getSliceType(bytes, uint32_t(size));
  uint8_t delimiter[7] = {0, 0, 0, 0, 0, 0, 0x5A};
  const int32_t made = genAUD(bytes, int32_t(size), delimiter, 6);
  if ((made == 0) != (sliceType >= 0)) __builtin_trap();
  if (made == 0) {
    static const uint8_t kHead[5] = {0, 0, 0, 1, 0x09};
    const uint8_t last = delimiter[5];
    if (memcmp(delimiter, kHead, 5) != 0 || delimiter[6] != 0x5A) __builtin_trap();
    if (last != 0x10 && last != 0x30 && last != 0x50 && last != 0x70 && last != 0x90) __builtin_trap();
  }
  if (size > 0) parseSliceType(bytes, int32_t(size));

  // The bytes also steer a walk of the bit reader over themselves.
  mp4StreamType stream;
  initMp4Stream(&stream, bytes, uint32_t(size));
  for (size_t i = 0; i < size && i < 256; i++) {
    const uint8_t op = data[i];
    uint32_t u = 0;
    int32_t s = 0;
    switch (op & 3) {
      case 0:
        ShowBits(&stream, uint8_t(op >> 2), &u);
        break;
      case 1:
        ReadBits(&stream, uint8_t(op >> 2), &u);
        break;
      case 2:
        ue_v(&stream, &u);
        break;
      default:
        se_v(&stream, &s);
        break;
    }
    if (stream.position > uint64_t(size) * 8) __builtin_trap();
  }
  return 0;
}
