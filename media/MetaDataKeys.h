#ifndef QAST_MEDIA_METADATAKEYS_H
#define QAST_MEDIA_METADATAKEYS_H

// The one table of the format and buffer keys that the media components
// exchange. Each key is a four-character code, first character in the most
// significant byte.

#include <utils/FourCC.h>

#include <mediafw/MetaData.h>

namespace norla {
namespace qast {

// Keys the platform defines itself.
using android::kKeyMIMEType;          // string: the stream's MIME type
using android::kKeyWidth;             // int32: picture width in pixels
using android::kKeyHeight;            // int32: picture height in pixels
using android::kKeyColorFormat;       // int32: colour format; 21 is NV12
using android::kKeyTime;              // int64: presentation time in us
using android::kKeyDuration;          // int64: stream duration in us
using android::kKeySampleRate;        // int32: audio sample rate in Hz
using android::kKeyChannelCount;      // int32: audio channel count
using android::kKeyMaxInputSize;      // int32: largest buffer in bytes
using android::kKeyBitRate;           // int32: bits per second
using android::kKeyDecoderComponent;  // string: the producing component
using android::kKeyIsSyncFrame;       // int32: 1 on independently decodable buffers

enum : uint32_t {
  // Format keys.
  kKeyCropLeft = FOURCC('_', 'c', 'r', 'l'),      // int32: left crop in pixels
  kKeyCropTop = FOURCC('_', 'c', 'r', 't'),       // int32: top crop in pixels
  kKeyBufferWidth = FOURCC('b', 'u', 'f', 'w'),   // int32: allocated buffer width
  kKeyBufferHeight = FOURCC('b', 'u', 'f', 'h'),  // int32: allocated buffer height
  kKeyLumaStride = FOURCC('n', 'v', 'l', 's'),    // int32: NV12 luma stride in bytes
  kKeyChromaStride = FOURCC('n', 'v', 'c', 's'),  // int32: NV12 chroma stride in bytes
  kKeyBufferFormat = FOURCC('f', 'o', 'r', 'm'),  // int32: the frame server's format code
  // int32: 1 when buffers carry a serialised graphics-buffer record, not pixels.
  kKeyHandleMode = FOURCC('h', 'a', 'n', 'd'),
  kKeyFrameRateN = FOURCC('f', 'r', 'n', 'm'),       // int32: frame-rate numerator
  kKeyFrameRateD = FOURCC('f', 'r', 'd', 'm'),       // int32: denominator, 1 when absent
  kKeySourceType = FOURCC('s', 'r', 'c', 'T'),       // int32: 1 for the frame-server source
  kKeyScaledWidth = FOURCC('_', 's', 'a', 'w'),      // int32: encoder parameter, 16 bits
  kKeyScaledHeight = FOURCC('_', 's', 'a', 'h'),     // int32: encoder parameter, 16 bits
  kKeyPMT_stream_type = FOURCC('_', 'P', 'S', 'T'),  // int32: the PMT's stream_type
  kKeyPES_stream_id = FOURCC('_', 'P', 'S', 'I'),    // int32: the PES stream_id

  // Buffer keys.
  kKeyComputedTime = FOURCC('c', 'm', 'p', 'T'),  // int64: frame-server capture time in us
  kKeyIMB = FOURCC('_', 'I', 'M', 'B'),           // pointer: the serialised metadata record
  kKeyHandle = FOURCC('_', 'h', 'n', 'd'),        // pointer: the frame server's buffer handle
  kKeyStreamType = FOURCC('_', 's', 't', 'y'),    // int32: the writer's stream of the unit
};

static_assert(kKeyMIMEType == 0x6D696D65, "mime");
static_assert(kKeyWidth == 0x77696474, "widt");
static_assert(kKeyHeight == 0x68656967, "heig");
static_assert(kKeyColorFormat == 0x636F6C66, "colf");
static_assert(kKeyTime == 0x74696D65, "time");
static_assert(kKeyDuration == 0x64757261, "dura");
static_assert(kKeySampleRate == 0x73727465, "srte");
static_assert(kKeyChannelCount == 0x2363686E, "#chn");
static_assert(kKeyMaxInputSize == 0x696E7053, "inpS");
static_assert(kKeyBitRate == 0x62727465, "brte");
static_assert(kKeyDecoderComponent == 0x64656343, "decC");
static_assert(kKeyIsSyncFrame == 0x73796E63, "sync");
static_assert(kKeyCropLeft == 0x5F63726C, "_crl");
static_assert(kKeyCropTop == 0x5F637274, "_crt");
static_assert(kKeyBufferWidth == 0x62756677, "bufw");
static_assert(kKeyBufferHeight == 0x62756668, "bufh");
static_assert(kKeyLumaStride == 0x6E766C73, "nvls");
static_assert(kKeyChromaStride == 0x6E766373, "nvcs");
static_assert(kKeyBufferFormat == 0x666F726D, "form");
static_assert(kKeyHandleMode == 0x68616E64, "hand");
static_assert(kKeyFrameRateN == 0x66726E6D, "frnm");
static_assert(kKeyFrameRateD == 0x6672646D, "frdm");
static_assert(kKeySourceType == 0x73726354, "srcT");
static_assert(kKeyScaledWidth == 0x5F736177, "_saw");
static_assert(kKeyScaledHeight == 0x5F736168, "_sah");
static_assert(kKeyPMT_stream_type == 0x5F505354, "_PST");
static_assert(kKeyPES_stream_id == 0x5F505349, "_PSI");
static_assert(kKeyComputedTime == 0x636D7054, "cmpT");
static_assert(kKeyIMB == 0x5F494D42, "_IMB");
static_assert(kKeyHandle == 0x5F686E64, "_hnd");
static_assert(kKeyStreamType == 0x5F737479, "_sty");

}  // namespace qast
}  // namespace norla

#endif
