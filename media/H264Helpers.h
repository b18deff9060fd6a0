#ifndef QAST_MEDIA_H264HELPERS_H
#define QAST_MEDIA_H264HELPERS_H

#include <stdint.h>

namespace norla {
namespace qast {

// The sink's codec choice names its profile and level by these bits.
enum H264Profile : int32_t {
  H264_PROFILE_CONSTRAINED_BASELINE = 1,
  H264_PROFILE_CONSTRAINED_HIGH = 2,
};

enum H264Level : int32_t {
  H264_LEVEL_3_1 = 1,
  H264_LEVEL_3_2 = 2,
  H264_LEVEL_4 = 4,
  H264_LEVEL_4_1 = 8,
  H264_LEVEL_4_2 = 16,
};

// The log name of a profile ("Constrained baseline profile"), or null for a
// value that names none.
const char* h264ProfileName(int32_t profile);
// The log name of a level ("Level 4.1"), or null for a value that names none.
const char* h264LevelName(int32_t level);
// The level_idc of a level (41 for 4.1), or 0 for a value that names none.
int32_t h264LevelIdc(int32_t level);

// A big-endian bit reader over a byte range. Bits are numbered from the most
// significant bit of the first byte.
struct mp4StreamType {
  uint8_t* data;
  uint32_t size;      // bytes
  uint32_t spare;     // 0
  uint32_t cache;     // 32 bits of the data, big-endian
  uint32_t position;  // bits from the start of the data
  uint32_t usedBits;  // bits of the cache already used; 32: empty
};

// 2^n - 1 for n from 0 to 32.
extern const uint32_t kMp4BitMask[33];

// A fresh reader: position 0, cache 0 and 32 used bits.
void initMp4Stream(mp4StreamType* stream, uint8_t* data, uint32_t size);

// The next n bits (n <= 32) without advancing; bits past the end read as 0.
// 0, or -1 with out 0 for n above 32.
int32_t ShowBits(mp4StreamType* stream, uint8_t n, uint32_t* out);
// Advances by n bits: 0, or -2 with nothing changed when that would pass the
// end of the data.
int32_t FlushBits(mp4StreamType* stream, uint8_t n);
// The next n bits (n <= 32), advancing past them: 0, or -2 with out 0 and
// nothing changed when fewer than n bits remain.
int32_t ReadBits(mp4StreamType* stream, uint8_t n, uint32_t* out);
// One unsigned Exp-Golomb code of up to 15 leading zero bits.
void ue_v(mp4StreamType* stream, uint32_t* out);
// One signed Exp-Golomb code; 0.
int32_t se_v(mp4StreamType* stream, int32_t* out);

// The slice_type of a slice NAL unit (nal_unit_type 1 or 5) that starts with
// its header byte, or -1 for any other unit.
int32_t parseSliceType(uint8_t* nal, int32_t len);
// The slice_type of the first slice of an Annex B access unit, or -1 when it
// does not start with a start code or its first VCL unit is no slice.
int32_t getSliceType(uint8_t* data, uint32_t len);
// Writes into out (outLen must be 6) the access unit delimiter whose
// primary_pic_type allows the slice type of the access unit's first slice: 0,
// or -1 when no delimiter can be made.
int32_t genAUD(uint8_t* accessUnit, int32_t len, uint8_t* out, int32_t outLen);

}  // namespace qast
}  // namespace norla

#endif
