#ifndef NORLA_QAST_RTSP_QASTRTSPTYPES_H
#define NORLA_QAST_RTSP_QASTRTSPTYPES_H

#include <stddef.h>
#include <stdint.h>

#include <utils/String8.h>

namespace norla {
namespace qast {

// What the RTSP library learnt about the sink at SETUP. The EDID bytes belong
// to the library and live only for the callback that carries the record.
struct QastRtspSinkInfo {
  android::String8 sinkIp;
  uint32_t sinkRtpPort = 0;
  uint32_t localRtcpPort = 0;
  uint32_t sinkRtcpPort = 0;
  uint16_t edidLength = 0;
  const uint8_t* edid = nullptr;
  // 1: when the sink's RTCP port is not valid, it is the RTP port + 1.
  uint32_t rtcpPortRule = 0;
  // 0 LPCM, 1 AAC.
  uint32_t audioMode = 0;
  uint16_t lpcmSampleRate = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t fpsNum = 0;
  uint32_t fpsDen = 0;
  uint8_t markUnitEnd = 0;
  // The library's own fields: copied with the record, never read outside it.
  uint8_t reserved[75] = {};
};

// The sink's user-input back-channel capabilities, opaque outside the RTSP
// and UIBC libraries.
struct QastUibcCaps {
  uint8_t data[16] = {};
};

static_assert(sizeof(QastUibcCaps) == 16, "QastUibcCaps is 16 bytes");

// The error code of onRtspError.
enum QastRtspError : int32_t {};

// A video format exchanged with the RTSP library.
struct VideoFormat {
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t fpsNum = 0;
  uint32_t fpsDen = 0;
};

static_assert(sizeof(VideoFormat) == 12, "VideoFormat layout");
static_assert(offsetof(VideoFormat, width) == 0, "VideoFormat layout");
static_assert(offsetof(VideoFormat, height) == 2, "VideoFormat layout");
static_assert(offsetof(VideoFormat, fpsNum) == 4, "VideoFormat layout");
static_assert(offsetof(VideoFormat, fpsDen) == 8, "VideoFormat layout");

// The codec the RTSP library chose for the negotiated format.
struct SelectedCodec {
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t fpsNum = 0;
  uint32_t fpsDen = 0;
  // 1 constrained baseline, 2 constrained high.
  uint32_t profile = 0;
  // 1, 2, 4, 8, 16: levels 3.1, 3.2, 4, 4.1, 4.2.
  uint32_t level = 0;
  uint16_t reserved0 = 0;
  // Slice limits, in macroblocks, and the largest number of slices a picture
  // may have.
  uint16_t minSliceMbs = 0;
  uint16_t maxSliceMbs = 0;
  uint16_t maxSlices = 0;
  // The sink accepts dropped frames.
  uint8_t frameDropSupported = 0;
  uint8_t reserved1[7] = {};
  uint8_t frameRateControlSupported = 0;
  uint8_t reserved2[3] = {};
};

static_assert(sizeof(SelectedCodec) == 40, "SelectedCodec layout");
static_assert(offsetof(SelectedCodec, width) == 0, "SelectedCodec layout");
static_assert(offsetof(SelectedCodec, height) == 2, "SelectedCodec layout");
static_assert(offsetof(SelectedCodec, fpsNum) == 4, "SelectedCodec layout");
static_assert(offsetof(SelectedCodec, fpsDen) == 8, "SelectedCodec layout");
static_assert(offsetof(SelectedCodec, profile) == 12, "SelectedCodec layout");
static_assert(offsetof(SelectedCodec, level) == 16, "SelectedCodec layout");
static_assert(offsetof(SelectedCodec, minSliceMbs) == 22, "SelectedCodec layout");
static_assert(offsetof(SelectedCodec, maxSliceMbs) == 24, "SelectedCodec layout");
static_assert(offsetof(SelectedCodec, maxSlices) == 26, "SelectedCodec layout");
static_assert(offsetof(SelectedCodec, frameDropSupported) == 28, "SelectedCodec layout");
static_assert(offsetof(SelectedCodec, frameRateControlSupported) == 36,
              "SelectedCodec layout");

}  // namespace qast
}  // namespace norla

#endif
