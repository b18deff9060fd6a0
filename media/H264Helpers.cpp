#include "media/H264Helpers.h"

#include <stddef.h>
#include <stdint.h>

namespace norla {
namespace qast {

namespace {

const int32_t kOutOfData = -2;
const uint8_t kDelimiterLength = 6;

struct LevelEntry {
  H264Level level;
  int32_t idc;
  const char* name;
};

const LevelEntry kLevels[] = {
    {H264_LEVEL_3_1, 31, "Level 3.1"}, {H264_LEVEL_3_2, 32, "Level 3.2"},
    {H264_LEVEL_4, 40, "Level 4"},     {H264_LEVEL_4_1, 41, "Level 4.1"},
    {H264_LEVEL_4_2, 42, "Level 4.2"},
};

const LevelEntry* findLevel(int32_t level) {
  for (const LevelEntry& entry : kLevels) {
    if (entry.level == level) return &entry;
  }
  return nullptr;
}

// The byte at index, or 0 past the end.
uint32_t byteAt(const mp4StreamType* stream, uint64_t index) {
  return index < stream->size ? stream->data[index] : 0;
}

uint64_t bitsLeft(const mp4StreamType* stream) {
  return uint64_t(stream->size) * 8 - stream->position;
}

bool isSliceType(uint8_t header) {
  const uint8_t type = header & 0x1F;
  return type == 1 || type == 2 || type == 5;
}

// The last byte of the delimiter, primary_pic_type and the stop bit, for a
// slice type: the smallest picture type that allows it.
uint8_t delimiterByte(int32_t sliceType) {
  // P, B, I, SP and SI give primary_pic_type 1, 2, 0, 4 and 3.
  static const uint8_t kByForm[5] = {0x30, 0x50, 0x10, 0x90, 0x70};
  if (sliceType > 9) return 0x10;
  return kByForm[sliceType % 5];
}

}  // namespace

const char* h264ProfileName(int32_t profile) {
  switch (profile) {
    case H264_PROFILE_CONSTRAINED_BASELINE:
      return "Constrained baseline profile";
    case H264_PROFILE_CONSTRAINED_HIGH:
      return "Constrained high profile";
    default:
      return nullptr;
  }
}

const char* h264LevelName(int32_t level) {
  const LevelEntry* entry = findLevel(level);
  return entry != nullptr ? entry->name : nullptr;
}

int32_t h264LevelIdc(int32_t level) {
  const LevelEntry* entry = findLevel(level);
  return entry != nullptr ? entry->idc : 0;
}

const uint32_t kMp4BitMask[33] = {
    0x00000000, 0x00000001, 0x00000003, 0x00000007, 0x0000000F, 0x0000001F, 0x0000003F,
    0x0000007F, 0x000000FF, 0x000001FF, 0x000003FF, 0x000007FF, 0x00000FFF, 0x00001FFF,
    0x00003FFF, 0x00007FFF, 0x0000FFFF, 0x0001FFFF, 0x0003FFFF, 0x0007FFFF, 0x000FFFFF,
    0x001FFFFF, 0x003FFFFF, 0x007FFFFF, 0x00FFFFFF, 0x01FFFFFF, 0x03FFFFFF, 0x07FFFFFF,
    0x0FFFFFFF, 0x1FFFFFFF, 0x3FFFFFFF, 0x7FFFFFFF, 0xFFFFFFFF,
};

void initMp4Stream(mp4StreamType* stream, uint8_t* data, uint32_t size) {
  stream->data = data;
  stream->size = size;
  stream->spare = 0;
  stream->cache = 0;
  stream->position = 0;
  stream->usedBits = 32;
}

int32_t ShowBits(mp4StreamType* stream, uint8_t n, uint32_t* out) {
  if (n > 32) {
    *out = 0;
    return -1;
  }
  if (n == 0) {
    *out = 0;
    return 0;
  }
  if (32 - stream->usedBits < n) {
    // Reload from the byte that holds the current position.
    const uint64_t first = stream->position >> 3;
    stream->cache = byteAt(stream, first) << 24 | byteAt(stream, first + 1) << 16 |
                    byteAt(stream, first + 2) << 8 | byteAt(stream, first + 3);
    stream->usedBits = stream->position & 7;
  }
  // With the cache just loaded off a byte boundary, the last bits of a long
  // field lie in the byte behind it.
  const uint64_t window = uint64_t(stream->cache) << 8 |
                          byteAt(stream, ((stream->position - stream->usedBits) >> 3) + 4);
  *out = uint32_t(window >> (40 - stream->usedBits - n)) & kMp4BitMask[n];
  return 0;
}

int32_t FlushBits(mp4StreamType* stream, uint8_t n) {
  if (n > bitsLeft(stream)) return kOutOfData;
  stream->position += n;
  stream->usedBits = stream->usedBits + n > 32 ? 32 : stream->usedBits + n;
  return 0;
}

int32_t ReadBits(mp4StreamType* stream, uint8_t n, uint32_t* out) {
  if (n > 32 || n > bitsLeft(stream)) {
    *out = 0;
    return kOutOfData;
  }
  ShowBits(stream, n, out);
  FlushBits(stream, n);
  return 0;
}

void ue_v(mp4StreamType* stream, uint32_t* out) {
  uint32_t bits = 0;
  ShowBits(stream, 16, &bits);
  uint32_t zeros = 0;
  while (zeros < 15 && (bits & (0x8000u >> zeros)) == 0) zeros++;
  const uint8_t length = uint8_t(2 * zeros + 1);
  uint32_t code = 0;
  if (zeros <= 7) {
    code = bits >> (16 - length);
    FlushBits(stream, length);
  } else {
    ReadBits(stream, length, &code);
  }
  *out = code - 1;
}

int32_t se_v(mp4StreamType* stream, int32_t* out) {
  uint32_t k = 0;
  ue_v(stream, &k);
  // 1, 2, 3, 4, ... map to 1, -1, 2, -2, ...
  const int64_t magnitude = (int64_t(k) + 1) / 2;
  *out = int32_t((k & 1) ? magnitude : -magnitude);
  return 0;
}

int32_t parseSliceType(uint8_t* nal, int32_t len) {
  if (nal == nullptr || len <= 0) return -1;
  mp4StreamType stream;
  initMp4Stream(&stream, nal, uint32_t(len));
  uint32_t header = 0;
  if (ReadBits(&stream, 8, &header) != 0) return -1;
  // nal_unit_type 1 or 5; nal_ref_idc does not matter.
  if ((header & 0x1B) != 1) return -1;
  uint32_t firstMbInSlice = 0;
  uint32_t sliceType = 0;
  ue_v(&stream, &firstMbInSlice);
  ue_v(&stream, &sliceType);
  return int32_t(sliceType);
}

int32_t getSliceType(uint8_t* data, uint32_t len) {
  if (data == nullptr || len == 0) return -1;
  uint32_t i = 0;
  while (i < len && data[i] == 0) i++;
  if (i == len || data[i] != 0x01 || i < 2) return -1;
  uint32_t nal = i + 1;
  for (;;) {
    // A start code at the very end opens no unit.
    if (nal >= len) return -1;
    if (isSliceType(data[nal])) {
      // The slice header lies at the start: a length past INT32_MAX loses nothing.
      const uint32_t rest = len - nal;
      return parseSliceType(data + nal, int32_t(rest > INT32_MAX ? INT32_MAX : rest));
    }
    uint32_t zeros = 0;
    uint32_t j = nal;
    for (; j < len; j++) {
      if (data[j] == 0) {
        zeros++;
      } else if (data[j] == 0x01 && zeros >= 2) {
        break;
      } else {
        zeros = 0;
      }
    }
    if (j == len) return -1;
    nal = j + 1;
  }
}

int32_t genAUD(uint8_t* accessUnit, int32_t len, uint8_t* out, int32_t outLen) {
  if (outLen != kDelimiterLength || out == nullptr) return -1;
  if (len <= 0) return -1;
  const int32_t sliceType = getSliceType(accessUnit, uint32_t(len));
  if (sliceType < 0) return -1;
  out[0] = 0x00;
  out[1] = 0x00;
  out[2] = 0x00;
  out[3] = 0x01;
  out[4] = 0x09;
  out[5] = delimiterByte(sliceType);
  return 0;
}

}  // namespace qast
}  // namespace norla
