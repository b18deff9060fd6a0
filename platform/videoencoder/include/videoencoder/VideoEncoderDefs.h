#ifndef ANDROID_VIDEOENCODER_VIDEOENCODERDEFS_H
#define ANDROID_VIDEOENCODER_VIDEOENCODERDEFS_H

// Records and statuses of the hardware video encoder library. Every
// parameter and configuration record starts with its type code and its size
// in bytes; a record of the wrong size for its type is refused.

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <type_traits>

namespace android {

typedef int32_t Encode_Status;

enum : int32_t {
  ENCODE_SUCCESS = 0,
  ENCODE_FAIL = -1,
  ENCODE_NULL_PTR = -2,
  ENCODE_INVALID_PARAMS = -3,
  ENCODE_NOT_INIT = -4,
  ENCODE_ALREADY_INIT = -5,
  ENCODE_NOT_SUPPORTED = -6,
  ENCODE_BUFFER_TOO_SMALL = -7,
  // The input names no picture the encoder can read.
  ENCODE_INVALID_SURFACE = -11,
  // No output is there for this request.
  ENCODE_NO_OUTPUT = 5,
};

// Wait without a time limit.
constexpr uint32_t ENCODE_TIMEOUT_INFINITE = 0xFFFFFFFFu;

enum VideoParamConfigType : uint32_t {
  VideoParamsTypeCommon = 0x01000001,
  VideoParamsTypeAVC = 0x01000002,
  VideoParamsTypeHRD = 0x01000008,
  VideoParamsTypeMetadataMode = 0x01000009,
  VideoConfigTypeRateControl = 0x0100000E,
  VideoConfigTypeAVCIntraPeriod = 0x01000013,
  VideoConfigTypeIDRRequest = 0x01000015,
  VideoParamsTypeLayer = 0x01000018,
  VideoConfigTypeCIR = 0x01000019,
};

// Profile numbers of the common parameters.
enum : int32_t {
  VAProfileH264High = 7,
  VAProfileH264ConstrainedBaseline = 13,
};

// Rate-control mode codes.
enum : uint32_t {
  RATE_CONTROL_NONE = 1,
  RATE_CONTROL_CBR = 2,
  RATE_CONTROL_VBR = 4,
  RATE_CONTROL_VCM = 8,
};

// The raw format code of NV12 input.
constexpr uint32_t RAW_FORMAT_NV12 = 8;

struct VideoParamConfigSet {
  uint32_t type;
  uint32_t size;
};

// Every record begins with its header, so a pointer to the record and to the
// header are the same: records travel as VideoParamConfigSet*.
template <typename T>
VideoParamConfigSet* asConfigSet(T* record) {
  return &record->header;
}

// One of the 32 layer records inside the common parameters.
struct VideoParamsLayer {
  VideoParamConfigSet header;
  uint32_t values[7];
};

struct VideoParamsCommon {
  VideoParamConfigSet header;
  int32_t profile;           // a VAProfile number
  uint8_t level;             // level_idc: 31 is level 3.1
  uint8_t reserved13[3];
  uint32_t rawFormat;        // RAW_FORMAT_NV12
  uint32_t width;            // picture size in pixels
  uint32_t height;
  uint32_t frameRateNum;
  uint32_t frameRateDenom;
  uint32_t intraPeriod;      // frames from one IDR to the next; 0 only the first
  uint32_t rcMode;           // a RATE_CONTROL_* code
  uint32_t bitRate;          // bits per second
  uint32_t minQP;
  uint32_t minQPIntra;
  uint32_t maxQP;
  uint32_t minQPInter;
  uint32_t maxQPIntra;
  uint32_t frameSkipControl;
  uint32_t reserved72[3];
  uint32_t refreshControl;
  uint32_t reserved88[4];
  uint32_t qpControl;
  uint32_t reserved108[5];
  uint32_t syncMode;
  uint32_t reserved132;
  uint32_t surfaceCount;
  uint32_t reserved140[35];
  VideoParamsLayer layers[32];
};

struct VideoParamsAVC {
  VideoParamConfigSet header;
  uint32_t reserved8;
  uint8_t vuiFlag;
  uint8_t reserved13[3];
  uint32_t reserved16;
  uint32_t deliveryMode;
  uint32_t reserved24[2];
  // The slice count of a picture is the smaller of the two.
  uint32_t sliceCountFirst;
  uint32_t sliceCountSecond;
  uint32_t reserved40;
  // The picture starts this many 2-pixel steps into the buffer.
  uint32_t cropLeftOffset;
  uint32_t reserved48;
  uint32_t cropTopOffset;
  uint32_t reserved56;
  uint16_t scaledWidth;
  uint16_t scaledHeight;
  uint32_t reserved64[6];
};

struct VideoParamsHRD {
  VideoParamConfigSet header;
  uint32_t bufferSize;         // bits
  uint32_t initBufferFullness; // bits
  uint32_t reserved16;
};

// With enabled set, every input is a serialised NorlaMetadataBuffer that
// names a graphics buffer, not the pixels themselves.
struct VideoParamsMetadataMode {
  VideoParamConfigSet header;
  uint8_t enabled;
  uint8_t reserved9[3];
};

struct VideoConfigRateControl {
  VideoParamConfigSet header;
  uint32_t bitRate;
  uint32_t reserved12[7];
  uint32_t skipFrameControl;
  uint32_t frameDropControl;
  uint32_t reserved48[5];
};

struct VideoConfigAVCIntraPeriod {
  VideoParamConfigSet header;
  uint32_t reserved8;
  uint32_t intraPeriod;
  uint32_t reserved16;
};

// The next input becomes an IDR picture.
struct VideoConfigIDRRequest {
  VideoParamConfigSet header;
};

struct VideoConfigCIR {
  VideoParamConfigSet header;
  uint32_t cirMbs;  // macroblocks refreshed per picture
};

// One input picture.
struct VideoEncRawBuffer {
  uint8_t* data;
  uint32_t size;
  bool bufAvailable;
  int64_t timeStamp;  // microseconds
  uint32_t type;
  uint32_t priv;
};

// Output flags.
enum : uint32_t {
  ENCODE_BUFFERFLAG_SYNCFRAME = 1,
  ENCODE_BUFFERFLAG_ENDOFFRAME = 2,
};

// One coded access unit, written into the caller's buffer.
struct VideoEncOutputBuffer {
  uint8_t* data;
  uint32_t bufferSize;
  uint32_t dataSize;       // filled by getOutput
  uint32_t remainingSize;  // filled by getOutput
  uint32_t flag;           // filled by getOutput: ENCODE_BUFFERFLAG_*
  uint32_t status;
  uint32_t format;         // 0: whole access units, the only form offered
  int64_t timeStamp;       // filled by getOutput: the input's time stamp
};

// Zeroes a record and sets its header, and in the common record the headers
// of its layer records, as every get and set expects them.
template <typename T>
void initVideoRecord(T* record, uint32_t type) {
  memset(static_cast<void*>(record), 0, sizeof(T));
  record->header.type = type;
  record->header.size = sizeof(T);
  if constexpr (std::is_same_v<T, VideoParamsCommon>) {
    for (VideoParamsLayer& layer : record->layers) {
      layer.header.type = VideoParamsTypeLayer;
      layer.header.size = sizeof(VideoParamsLayer);
    }
  }
}

#define QAST_RECORD_LAYOUT(type, field, offset) \
  static_assert(offsetof(type, field) == (offset), #type " layout")

static_assert(sizeof(VideoParamConfigSet) == 8, "record header");
static_assert(sizeof(VideoParamsLayer) == 36, "layer record");
static_assert(sizeof(VideoParamsCommon) == 1432, "common parameters");
QAST_RECORD_LAYOUT(VideoParamsCommon, profile, 8);
QAST_RECORD_LAYOUT(VideoParamsCommon, level, 12);
QAST_RECORD_LAYOUT(VideoParamsCommon, rawFormat, 16);
QAST_RECORD_LAYOUT(VideoParamsCommon, width, 20);
QAST_RECORD_LAYOUT(VideoParamsCommon, height, 24);
QAST_RECORD_LAYOUT(VideoParamsCommon, frameRateNum, 28);
QAST_RECORD_LAYOUT(VideoParamsCommon, frameRateDenom, 32);
QAST_RECORD_LAYOUT(VideoParamsCommon, intraPeriod, 36);
QAST_RECORD_LAYOUT(VideoParamsCommon, rcMode, 40);
QAST_RECORD_LAYOUT(VideoParamsCommon, bitRate, 44);
QAST_RECORD_LAYOUT(VideoParamsCommon, minQP, 48);
QAST_RECORD_LAYOUT(VideoParamsCommon, minQPIntra, 52);
QAST_RECORD_LAYOUT(VideoParamsCommon, maxQP, 56);
QAST_RECORD_LAYOUT(VideoParamsCommon, minQPInter, 60);
QAST_RECORD_LAYOUT(VideoParamsCommon, maxQPIntra, 64);
QAST_RECORD_LAYOUT(VideoParamsCommon, frameSkipControl, 68);
QAST_RECORD_LAYOUT(VideoParamsCommon, refreshControl, 84);
QAST_RECORD_LAYOUT(VideoParamsCommon, qpControl, 104);
QAST_RECORD_LAYOUT(VideoParamsCommon, syncMode, 128);
QAST_RECORD_LAYOUT(VideoParamsCommon, surfaceCount, 136);
QAST_RECORD_LAYOUT(VideoParamsCommon, layers, 280);
static_assert(sizeof(VideoParamsAVC) == 88, "AVC parameters");
QAST_RECORD_LAYOUT(VideoParamsAVC, vuiFlag, 12);
QAST_RECORD_LAYOUT(VideoParamsAVC, deliveryMode, 20);
QAST_RECORD_LAYOUT(VideoParamsAVC, sliceCountFirst, 32);
QAST_RECORD_LAYOUT(VideoParamsAVC, sliceCountSecond, 36);
QAST_RECORD_LAYOUT(VideoParamsAVC, cropLeftOffset, 44);
QAST_RECORD_LAYOUT(VideoParamsAVC, cropTopOffset, 52);
QAST_RECORD_LAYOUT(VideoParamsAVC, scaledWidth, 60);
QAST_RECORD_LAYOUT(VideoParamsAVC, scaledHeight, 62);
static_assert(sizeof(VideoParamsHRD) == 20, "HRD parameters");
QAST_RECORD_LAYOUT(VideoParamsHRD, bufferSize, 8);
QAST_RECORD_LAYOUT(VideoParamsHRD, initBufferFullness, 12);
static_assert(sizeof(VideoParamsMetadataMode) == 12, "metadata-buffer mode");
QAST_RECORD_LAYOUT(VideoParamsMetadataMode, enabled, 8);
static_assert(sizeof(VideoConfigRateControl) == 68, "rate-control configuration");
QAST_RECORD_LAYOUT(VideoConfigRateControl, bitRate, 8);
QAST_RECORD_LAYOUT(VideoConfigRateControl, skipFrameControl, 40);
QAST_RECORD_LAYOUT(VideoConfigRateControl, frameDropControl, 44);
static_assert(sizeof(VideoConfigAVCIntraPeriod) == 20, "intra-period configuration");
QAST_RECORD_LAYOUT(VideoConfigAVCIntraPeriod, intraPeriod, 12);
static_assert(sizeof(VideoConfigIDRRequest) == 8, "IDR request");
static_assert(sizeof(VideoConfigCIR) == 12, "cyclic intra refresh");
QAST_RECORD_LAYOUT(VideoConfigCIR, cirMbs, 8);

#undef QAST_RECORD_LAYOUT

}  // namespace android

#endif
