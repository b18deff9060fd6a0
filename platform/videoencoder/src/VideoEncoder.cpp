// Implements IVideoEncoder as a software AVC encoder that reports its calls to a process-wide log
// and takes its failures from switches kept there. encode finds the pixels of an input, through a
// gralloc handle or as raw NV12, copies them into a padded macroblock picture, has H264Writer code
// it and queues the result; getOutput hands the queued units out in order and may wait on another
// thread. Settings and coding state are under mLock, the queue is under mOutputLock, and where
// both are held mLock comes first. Parameters must be set before start, while configurations are
// also taken between pictures.
#define LOG_TAG "VideoEncoder"

#include <videoencoder/IVideoEncoder.h>

#include <string.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include <graphics/PixelFormat.h>
#include <graphics/gralloc.h>
#include <metadatabuffer/NorlaMetadataBuffer.h>
#include <utils/Log.h>

#include "EncoderRegistry.h"
#include "H264Writer.h"

namespace android {

namespace {

using testing::VideoEncoderCall;

const uint32_t kMaxDimension = 4096;

// The bytes of a record: its declared size when that is sane, else the
// header alone.
std::vector<uint8_t> copyRecord(const VideoParamConfigSet* r, uint32_t expected) {
  if (r == nullptr) return {};
  // A declared size is used as the length to read only when it equals the size known for the type.
  // Unknown types have an expected size of 0 and so yield the header alone.
  size_t n = r->size == expected && expected != 0 ? expected : sizeof(VideoParamConfigSet);
  const uint8_t* p = reinterpret_cast<const uint8_t*>(r);
  return std::vector<uint8_t>(p, p + n);
}

// Copies the bytes of the struct itself, so a pointer inside it is recorded as a pointer, without
// the data behind it.
template <typename T>
std::vector<uint8_t> copyPlain(const T* t) {
  if (t == nullptr) return {};
  const uint8_t* p = reinterpret_cast<const uint8_t*>(t);
  return std::vector<uint8_t>(p, p + sizeof(T));
}

// An unchecked cast: the type and size of the record must have been matched first, as checkRecord
// does.
template <typename T>
const T* as(const VideoParamConfigSet* r) {
  return reinterpret_cast<const T*>(r);
}

// Returns 0 for a type that cannot be passed on its own, which checkRecord turns into an error. A
// new record type needs an entry here and in stored, and in isParameter if it is a parameter.
uint32_t expectedSize(uint32_t type) {
  switch (type) {
    case VideoParamsTypeCommon: return sizeof(VideoParamsCommon);
    case VideoParamsTypeAVC: return sizeof(VideoParamsAVC);
    case VideoParamsTypeHRD: return sizeof(VideoParamsHRD);
    case VideoParamsTypeMetadataMode: return sizeof(VideoParamsMetadataMode);
    case VideoConfigTypeRateControl: return sizeof(VideoConfigRateControl);
    case VideoConfigTypeAVCIntraPeriod: return sizeof(VideoConfigAVCIntraPeriod);
    case VideoConfigTypeIDRRequest: return sizeof(VideoConfigIDRRequest);
    case VideoConfigTypeCIR: return sizeof(VideoConfigCIR);
    default: return 0;
  }
}

bool isParameter(uint32_t type) {
  return type == VideoParamsTypeCommon || type == VideoParamsTypeAVC ||
         type == VideoParamsTypeHRD || type == VideoParamsTypeMetadataMode;
}

// The first n of the calls counted from 1: the one at first, then every
// every-th after it.
bool faultHits(uint32_t n, uint32_t first, uint32_t every) {
  // With first 3 and every 2 the hits are calls 3, 5, 7 and so on; with every 0 only call 3 is
  // hit, and first 0 turns the fault off.
  if (first == 0 || n < first) return false;
  if (n == first) return true;
  return every != 0 && (n - first) % every == 0;
}

// One coded picture with the time stamp of its input, complete with its parameter sets when it is
// an IDR.
struct Unit {
  std::vector<uint8_t> bytes;
  int64_t timeStamp;
  uint32_t flag;
};

// Where the pixels of one input are, and how they lie.
struct Source {
  const uint8_t* base = nullptr;
  size_t size = 0;
  uint32_t bufferWidth = 0;
  uint32_t bufferHeight = 0;
  uint32_t lumaStride = 0;
  uint32_t chromaStride = 0;
  size_t uvOffset = 0;
};

class AvcEncoder : public IVideoEncoder {
 public:
  explicit AvcEncoder(uint64_t id);
  ~AvcEncoder() override;

  Encode_Status start() override;
  Encode_Status stop() override;
  Encode_Status flush() override;
  Encode_Status encode(VideoEncRawBuffer* input, uint32_t timeout) override;
  Encode_Status getOutput(VideoEncOutputBuffer* output, uint32_t timeout) override;
  Encode_Status getParameters(VideoParamConfigSet* params) override;
  Encode_Status setParameters(VideoParamConfigSet* params) override;
  Encode_Status getConfig(VideoParamConfigSet* config) override;
  Encode_Status setConfig(VideoParamConfigSet* config) override;
  Encode_Status getMaxOutSize(uint32_t* maxSize) override;

  uint64_t id() const { return mId; }

 private:
  void log(VideoEncoderCall::Op op, uint32_t type, std::vector<uint8_t> record,
           Encode_Status result, int64_t timeStamp = 0, uint32_t value = 0);
  // The stored record of the type, or null.
  VideoParamConfigSet* stored(uint32_t type);
  Encode_Status checkRecord(const VideoParamConfigSet* r, bool parameter) const;
  Encode_Status validate(const VideoParamConfigSet* r) const;
  uint32_t mbCount() const;
  Encode_Status encodeLocked(const VideoEncRawBuffer& input, Unit* unit);
  Encode_Status resolveMetadata(const VideoEncRawBuffer& input, Source* source,
                                buffer_handle_t* locked);
  Encode_Status resolveRaw(const VideoEncRawBuffer& input, Source* source) const;
  void fillPicture(const Source& source, h264::Picture* picture) const;

  const uint64_t mId;
  // Null when the module could not be loaded; metadata input then fails with
  // ENCODE_INVALID_SURFACE, while raw input needs no gralloc.
  const gralloc_module_t* mGralloc;

  // Parameters, configurations and the coding state; encode holds it
  // throughout, so a configuration lands between two pictures.
  std::mutex mLock;
  VideoParamsCommon mCommon;
  VideoParamsAVC mAvc;
  VideoParamsHRD mHrd;
  VideoParamsMetadataMode mMetadataMode;
  VideoConfigRateControl mRateControl;
  VideoConfigAVCIntraPeriod mIntraPeriodConfig;
  VideoConfigIDRRequest mIdrRequest;
  VideoConfigCIR mCir;
  bool mStarted = false;
  bool mAllSliceTypes = false;
  // The period in force, written by the common parameters and by the intra period configuration,
  // whichever came last. 0 means no periodic IDR pictures.
  uint32_t mIntraPeriod;
  bool mIdrPending = false;
  bool mHaveReference = false;
  // Pictures coded since the last IDR, that one included.
  uint32_t mSinceIdr = 0;
  uint32_t mEncodeCalls = 0;
  // The last coded picture, sample for sample what a decoder shows after it, as the coding loses
  // nothing.
  h264::Picture mReference;
  h264::Picture mCurrent;
  h264::H264Writer mWriter;

  // The coded units on their way out.
  std::mutex mOutputLock;
  // Signalled when a unit is queued and when the output closes. flush does not signal, since
  // emptying the queue gives a waiter nothing to do.
  std::condition_variable mOutputChanged;
  std::deque<Unit> mOutput;
  bool mOutputOpen = false;
  uint32_t mOutputCalls = 0;
};

// The defaults form a complete setup, 640x480 at 30 frames per second, so start works without a
// setParameters call.
AvcEncoder::AvcEncoder(uint64_t id) : mId(id), mGralloc(nullptr) {
  const hw_module_t* module = nullptr;
  if (hw_get_module(GRALLOC_HARDWARE_MODULE_ID, &module) == 0) {
    mGralloc = reinterpret_cast<const gralloc_module_t*>(module);
  }
  initVideoRecord(&mCommon, VideoParamsTypeCommon);
  mCommon.profile = VAProfileH264High;
  mCommon.level = 40;
  mCommon.rawFormat = RAW_FORMAT_NV12;
  mCommon.width = 640;
  mCommon.height = 480;
  mCommon.frameRateNum = 30;
  mCommon.frameRateDenom = 1;
  mCommon.intraPeriod = 30;
  mCommon.rcMode = RATE_CONTROL_CBR;
  mCommon.bitRate = 4000000;
  mCommon.maxQP = 51;
  mCommon.syncMode = 1;
  mCommon.surfaceCount = 2;
  initVideoRecord(&mAvc, VideoParamsTypeAVC);
  mAvc.sliceCountFirst = 1;
  mAvc.sliceCountSecond = 1;
  initVideoRecord(&mHrd, VideoParamsTypeHRD);
  mHrd.bufferSize = 8000000;
  mHrd.initBufferFullness = 6500000;
  initVideoRecord(&mMetadataMode, VideoParamsTypeMetadataMode);
  initVideoRecord(&mRateControl, VideoConfigTypeRateControl);
  // The bit rate and the intra period are held both in the common parameters and in a
  // configuration record; the copies start out equal so that getConfig agrees with getParameters.
  mRateControl.bitRate = mCommon.bitRate;
  initVideoRecord(&mIntraPeriodConfig, VideoConfigTypeAVCIntraPeriod);
  mIntraPeriodConfig.intraPeriod = mCommon.intraPeriod;
  initVideoRecord(&mIdrRequest, VideoConfigTypeIDRRequest);
  initVideoRecord(&mCir, VideoConfigTypeCIR);
  mIntraPeriod = mCommon.intraPeriod;
}

AvcEncoder::~AvcEncoder() {
  // Whoever still waits for output hears that the encoder is gone.
  std::lock_guard<std::mutex> o(mOutputLock);
  mOutputOpen = false;
  mOutputChanged.notify_all();
}

// Called after the locked blocks have ended, so logCall is not entered with mLock or mOutputLock
// held. Calls without a record pass type 0 and an empty vector.
void AvcEncoder::log(VideoEncoderCall::Op op, uint32_t type, std::vector<uint8_t> record,
                     Encode_Status result, int64_t timeStamp, uint32_t value) {
  VideoEncoderCall call;
  call.encoder = mId;
  call.op = op;
  call.type = type;
  call.record = std::move(record);
  call.timeStamp = timeStamp;
  call.value = value;
  call.result = result;
  videoencoder::logCall(std::move(call));
}

// Points into this object, so mLock must be held while the result is used. Callers run checkRecord
// first, which rules out the types that give null here.
VideoParamConfigSet* AvcEncoder::stored(uint32_t type) {
  switch (type) {
    case VideoParamsTypeCommon: return asConfigSet(&mCommon);
    case VideoParamsTypeAVC: return asConfigSet(&mAvc);
    case VideoParamsTypeHRD: return asConfigSet(&mHrd);
    case VideoParamsTypeMetadataMode: return asConfigSet(&mMetadataMode);
    case VideoConfigTypeRateControl: return asConfigSet(&mRateControl);
    case VideoConfigTypeAVCIntraPeriod: return asConfigSet(&mIntraPeriodConfig);
    case VideoConfigTypeIDRRequest: return asConfigSet(&mIdrRequest);
    case VideoConfigTypeCIR: return asConfigSet(&mCir);
    default: return nullptr;
  }
}

// Tests the header before anything reads the body. An unknown type or wrong size is
// ENCODE_INVALID_PARAMS; a known record sent to the wrong pair of methods, such as a rate control
// record to setParameters, is ENCODE_NOT_SUPPORTED.
Encode_Status AvcEncoder::checkRecord(const VideoParamConfigSet* r, bool parameter) const {
  if (r == nullptr) return ENCODE_NULL_PTR;
  uint32_t expected = expectedSize(r->type);
  if (expected == 0 || r->size != expected) return ENCODE_INVALID_PARAMS;
  if (isParameter(r->type) != parameter) return ENCODE_NOT_SUPPORTED;
  if (r->type == VideoParamsTypeCommon) {
    const auto* common = as<VideoParamsCommon>(r);
    // The layers are embedded records with headers of their own. getParameters runs this check
    // too, so a caller must fill in the layer headers before asking for the common parameters.
    for (const VideoParamsLayer& layer : common->layers) {
      if (layer.header.type != VideoParamsTypeLayer ||
          layer.header.size != sizeof(VideoParamsLayer)) {
        return ENCODE_INVALID_PARAMS;
      }
    }
  }
  return ENCODE_SUCCESS;
}

// Judges values only and reads the body according to r->type, so checkRecord must have succeeded
// before.
Encode_Status AvcEncoder::validate(const VideoParamConfigSet* r) const {
  switch (r->type) {
    case VideoParamsTypeCommon: {
      const auto* c = as<VideoParamsCommon>(r);
      bool ok = (c->profile == VAProfileH264High ||
                 c->profile == VAProfileH264ConstrainedBaseline) &&
                c->rawFormat == RAW_FORMAT_NV12 && c->width > 0 && c->width <= kMaxDimension &&
                c->height > 0 && c->height <= kMaxDimension && c->frameRateNum > 0 &&
                c->frameRateDenom > 0 && c->minQP <= c->maxQP &&
                (c->rcMode == RATE_CONTROL_NONE || c->rcMode == RATE_CONTROL_CBR ||
                 c->rcMode == RATE_CONTROL_VBR || c->rcMode == RATE_CONTROL_VCM);
      return ok ? ENCODE_SUCCESS : ENCODE_INVALID_PARAMS;
    }
    case VideoParamsTypeHRD: {
      const auto* h = as<VideoParamsHRD>(r);
      return h->initBufferFullness <= h->bufferSize ? ENCODE_SUCCESS : ENCODE_INVALID_PARAMS;
    }
    case VideoParamsTypeMetadataMode:
      return as<VideoParamsMetadataMode>(r)->enabled <= 1
                 ? ENCODE_SUCCESS
                 : ENCODE_INVALID_PARAMS;
    case VideoConfigTypeRateControl: {
      const auto* rc = as<VideoConfigRateControl>(r);
      return rc->skipFrameControl <= 1 && rc->frameDropControl <= 1 ? ENCODE_SUCCESS
                                                                   : ENCODE_INVALID_PARAMS;
    }
    case VideoConfigTypeCIR:
      // Measured against the picture size now set, for example at most 1200 macroblocks at
      // 640x480.
      return as<VideoConfigCIR>(r)->cirMbs <= mbCount() ? ENCODE_SUCCESS
                                                                        : ENCODE_INVALID_PARAMS;
    default:
      return ENCODE_SUCCESS;
  }
}

// Partial macroblocks count as whole ones: 1920x1080 gives 120 x 68 = 8160. encodeLocked rounds
// the same way, which keeps the bound from getMaxOutSize in step with the pictures coded.
uint32_t AvcEncoder::mbCount() const {
  return ((mCommon.width + 15) / 16) * ((mCommon.height + 15) / 16);
}

Encode_Status AvcEncoder::start() {
  Encode_Status result = ENCODE_SUCCESS;
  {
    std::lock_guard<std::mutex> l(mLock);
    testing::VideoEncoderFaults faults = videoencoder::currentFaults();
    // A second start is refused before the fault switch is looked at, and neither failure touches
    // the running state.
    if (mStarted) {
      result = ENCODE_ALREADY_INIT;
    } else if (faults.startResult != ENCODE_SUCCESS) {
      result = faults.startResult;
    } else {
      mStarted = true;
      // Taken over once per start, so a switch changed later leaves the slice types of a running
      // stream alone.
      mAllSliceTypes = faults.allSliceTypes;
      mIdrPending = false;
      // Without a reference the next picture has to be an IDR, which is also what the fresh writer
      // below needs, as its frame counter begins at 0 again.
      mHaveReference = false;
      mSinceIdr = 0;
      mEncodeCalls = 0;
      mWriter = h264::H264Writer();
      // Nested inside mLock. Taking the two locks the other way round elsewhere could deadlock.
      std::lock_guard<std::mutex> o(mOutputLock);
      mOutput.clear();
      mOutputOpen = true;
      mOutputCalls = 0;
    }
  }
  log(VideoEncoderCall::kStart, 0, {}, result);
  return result;
}

// Drops the units not yet fetched and wakes waiting getOutput calls, which then return
// ENCODE_NOT_INIT. Parameters and configurations are kept for the next start.
Encode_Status AvcEncoder::stop() {
  Encode_Status result = ENCODE_SUCCESS;
  {
    std::lock_guard<std::mutex> l(mLock);
    if (!mStarted) {
      result = ENCODE_NOT_INIT;
    } else {
      mStarted = false;
      std::lock_guard<std::mutex> o(mOutputLock);
      mOutput.clear();
      mOutputOpen = false;
      mOutputChanged.notify_all();
    }
  }
  log(VideoEncoderCall::kStop, 0, {}, result);
  return result;
}

// Empties the output queue and nothing else: the reference, the frame counter and the IDR count go
// on as before. It succeeds whether or not the encoder is started.
Encode_Status AvcEncoder::flush() {
  {
    std::lock_guard<std::mutex> o(mOutputLock);
    mOutput.clear();
  }
  log(VideoEncoderCall::kFlush, 0, {}, ENCODE_SUCCESS);
  return ENCODE_SUCCESS;
}

Encode_Status AvcEncoder::getParameters(VideoParamConfigSet* params) {
  Encode_Status result;
  {
    std::lock_guard<std::mutex> l(mLock);
    result = checkRecord(params, true);
    if (result == ENCODE_SUCCESS) {
      // The caller's header stays as it is; it already says type and size.
      const VideoParamConfigSet* from = stored(params->type);
      // The length is sound because checkRecord has matched params->size to the stored struct.
      memcpy(reinterpret_cast<uint8_t*>(params) + sizeof(VideoParamConfigSet),
             reinterpret_cast<const uint8_t*>(from) + sizeof(VideoParamConfigSet),
             params->size - sizeof(VideoParamConfigSet));
    }
  }
  // Read after the copy, so on success the log shows the record as the caller receives it.
  uint32_t type = params != nullptr ? params->type : 0;
  log(VideoEncoderCall::kGetParameters, type, copyRecord(params, expectedSize(type)), result);
  return result;
}

Encode_Status AvcEncoder::setParameters(VideoParamConfigSet* params) {
  Encode_Status result;
  {
    std::lock_guard<std::mutex> l(mLock);
    result = checkRecord(params, true);
    // Size, profile and crop are read anew for each picture, so refusing changes while started
    // holds them constant within a stream.
    if (result == ENCODE_SUCCESS && mStarted) result = ENCODE_ALREADY_INIT;
    if (result == ENCODE_SUCCESS) result = validate(params);
    if (result == ENCODE_SUCCESS) {
      memcpy(static_cast<void*>(stored(params->type)), params, params->size);
      // The common parameters override earlier configurations: an intra period of 60 from
      // setConfig is back to 30 after a common record that says 30.
      if (params->type == VideoParamsTypeCommon) {
        mIntraPeriod = mCommon.intraPeriod;
        mIntraPeriodConfig.intraPeriod = mCommon.intraPeriod;
        mRateControl.bitRate = mCommon.bitRate;
      }
    }
  }
  uint32_t type = params != nullptr ? params->type : 0;
  log(VideoEncoderCall::kSetParameters, type, copyRecord(params, expectedSize(type)), result);
  return result;
}

Encode_Status AvcEncoder::getConfig(VideoParamConfigSet* config) {
  Encode_Status result;
  {
    std::lock_guard<std::mutex> l(mLock);
    // The false asks for a configuration; parameter records are turned away with
    // ENCODE_NOT_SUPPORTED.
    result = checkRecord(config, false);
    if (result == ENCODE_SUCCESS) {
      const VideoParamConfigSet* from = stored(config->type);
      memcpy(reinterpret_cast<uint8_t*>(config) + sizeof(VideoParamConfigSet),
             reinterpret_cast<const uint8_t*>(from) + sizeof(VideoParamConfigSet),
             config->size - sizeof(VideoParamConfigSet));
    }
  }
  uint32_t type = config != nullptr ? config->type : 0;
  log(VideoEncoderCall::kGetConfig, type, copyRecord(config, expectedSize(type)), result);
  return result;
}

// Works before and after start. Since encode holds mLock while coding, a change made meanwhile
// waits and applies from the next picture on.
Encode_Status AvcEncoder::setConfig(VideoParamConfigSet* config) {
  Encode_Status result;
  {
    std::lock_guard<std::mutex> l(mLock);
    testing::VideoEncoderFaults faults = videoencoder::currentFaults();
    result = checkRecord(config, false);
    if (result == ENCODE_SUCCESS) result = validate(config);
    // The injected results come after the checks, so a malformed record still reports its own
    // error. A failure of either sort leaves the stored record and the coding state unchanged.
    if (result == ENCODE_SUCCESS && config->type == VideoConfigTypeRateControl) {
      result = faults.bitRateConfigResult;
    }
    if (result == ENCODE_SUCCESS && config->type == VideoConfigTypeIDRRequest) {
      result = faults.idrRequestResult;
    }
    if (result == ENCODE_SUCCESS) {
      switch (config->type) {
        case VideoConfigTypeRateControl: {
          uint32_t bitRate = as<VideoConfigRateControl>(config)->bitRate;
          // Compares with the old record, so it must run before the memcpy below. Setting the same
          // rate again is not reported as a change.
          if (bitRate != mRateControl.bitRate) videoencoder::recordBitRateChange(bitRate);
          break;
        }
        case VideoConfigTypeAVCIntraPeriod:
          mIntraPeriod = as<VideoConfigAVCIntraPeriod>(config)->intraPeriod;
          break;
        case VideoConfigTypeIDRRequest:
          // A flag, not a count: several requests before the next picture give one IDR. start
          // clears it, as the first picture is an IDR anyway.
          mIdrPending = true;
          break;
        default:
          break;
      }
      memcpy(static_cast<void*>(stored(config->type)), config, config->size);
    }
  }
  uint32_t type = config != nullptr ? config->type : 0;
  log(VideoEncoderCall::kSetConfig, type, copyRecord(config, expectedSize(type)), result);
  return result;
}

Encode_Status AvcEncoder::getMaxOutSize(uint32_t* maxSize) {
  uint32_t size = 0;
  {
    std::lock_guard<std::mutex> l(mLock);
    // For 640x480 this is 1200 * 386 * 3 / 2 + 4096 = 698896 bytes. The size limit in validate
    // keeps the value well inside 32 bits.
    size = uint32_t(h264::H264Writer::maxAccessUnitSize(mbCount()));
  }
  // The size is worked out and logged even when there is nowhere to store it.
  Encode_Status result = maxSize == nullptr ? ENCODE_NULL_PTR : ENCODE_SUCCESS;
  if (maxSize != nullptr) *maxSize = size;
  log(VideoEncoderCall::kGetMaxOutSize, 0, {}, result, 0, size);
  return result;
}

// Codes the picture before returning, so the timeout is not used. The unit is filled under mLock
// and queued afterwards under mOutputLock, which lets getOutput run while a picture is being
// coded.
Encode_Status AvcEncoder::encode(VideoEncRawBuffer* input, uint32_t) {
  Encode_Status result = ENCODE_SUCCESS;
  Unit unit;
  if (input == nullptr) {
    result = ENCODE_NULL_PTR;
  } else {
    std::lock_guard<std::mutex> l(mLock);
    if (!mStarted) {
      result = ENCODE_NOT_INIT;
    } else {
      testing::VideoEncoderFaults faults = videoencoder::currentFaults();
      // Counts each call made while started, failed ones included. An injected failure skips the
      // coding altogether, so the reference and frame counter stay put and the next picture
      // continues the stream.
      if (faultHits(++mEncodeCalls, faults.encodeFailFirst, faults.encodeFailEvery)) {
        result = faults.encodeFailStatus;
      } else {
        result = encodeLocked(*input, &unit);
      }
    }
  }
  if (result == ENCODE_SUCCESS) {
    std::lock_guard<std::mutex> o(mOutputLock);
    mOutput.push_back(std::move(unit));
    mOutputChanged.notify_all();
  }
  log(VideoEncoderCall::kEncode, 0, copyPlain(input), result,
      input != nullptr ? input->timeStamp : 0, input != nullptr ? input->size : 0);
  return result;
}

// Takes a gralloc handle out of the serialised record in the input, locks it and describes its
// memory in source. The lock passes to the caller through *locked.
Encode_Status AvcEncoder::resolveMetadata(const VideoEncRawBuffer& input, Source* source,
                                          buffer_handle_t* locked) {
  NorlaMetadataBuffer* record = nullptr;
  if (NorlaMetadataBuffer::Unserialize(input.data, input.size, record) != OK) {
    return ENCODE_INVALID_PARAMS;
  }
  buffer_handle_t handle = reinterpret_cast<buffer_handle_t>(record->GetValue());
  ValueInfo info{};
  const bool hasInfo = record->GetValueInfo() != nullptr;
  // Copied by value because the record is deleted before the fields are used.
  if (hasInfo) info = *record->GetValueInfo();
  delete record;

  gralloc_buffer_info_t buffer;
  if (mGralloc == nullptr || mGralloc->lock(mGralloc, handle, &buffer) != 0) {
    return ENCODE_INVALID_SURFACE;
  }
  *locked = handle;
  // From here on the buffer is locked, so the error returns below leave *locked set and
  // encodeLocked does the unlocking.
  if (buffer.format != HAL_PIXEL_FORMAT_NV12) return ENCODE_INVALID_SURFACE;
  source->base = static_cast<const uint8_t*>(buffer.base);
  source->size = buffer.size;
  // Value info sent with the buffer takes precedence over the allocator's own layout.
  if (hasInfo) {
    if (info.width <= 0 || info.height <= 0 || info.lumaStride < info.width ||
        info.chromaStride < info.width) {
      return ENCODE_INVALID_SURFACE;
    }
    source->bufferWidth = uint32_t(info.width);
    source->bufferHeight = uint32_t(info.height);
    source->lumaStride = uint32_t(info.lumaStride);
    source->chromaStride = uint32_t(info.chromaStride);
    // With value info the chroma plane is taken to follow the luma rows directly: a stride of 640
    // and a height of 480 put it at 307200.
    source->uvOffset = size_t(info.lumaStride) * uint32_t(info.height);
  } else {
    source->bufferWidth = buffer.width;
    source->bufferHeight = buffer.height;
    source->lumaStride = buffer.lumaStride;
    source->chromaStride = buffer.chromaStride;
    source->uvOffset = buffer.uvOffset;
  }
  // The geometry must fit the memory the allocator has for the buffer.
  size_t needed = source->uvOffset + size_t(source->chromaStride) * ((source->bufferHeight + 1) / 2);
  // Luma must end before chroma begins, and chroma must end within the buffer. For 640x480 without
  // padding that is 307200 + 640 * 240 = 460800 bytes.
  if (size_t(source->lumaStride) * source->bufferHeight > source->uvOffset ||
      needed > source->size) {
    return ENCODE_INVALID_SURFACE;
  }
  return ENCODE_SUCCESS;
}

Encode_Status AvcEncoder::resolveRaw(const VideoEncRawBuffer& input, Source* source) const {
  // Raw NV12 of luma stride x buffer height x 3 / 2 bytes, whose buffer
  // ends with the picture: the buffer height is the top crop plus the
  // picture height, and the stride follows from the size.
  uint32_t bufferHeight = 2 * mAvc.cropTopOffset + mCommon.height;
  if (input.data == nullptr || input.size == 0) return ENCODE_INVALID_PARAMS;
  // For 640x480 without crop, 460800 * 2 / (3 * 480) gives 640.
  size_t stride = size_t(input.size) * 2 / (size_t(3) * bufferHeight);
  // Multiplying back exposes a size that the division rounded: 460801 also gives 640, but 640 *
  // 480 * 3 / 2 is 460800. The stride must also have room for the left crop and the picture.
  if (stride * bufferHeight * 3 / 2 != input.size ||
      stride < 2 * size_t(mAvc.cropLeftOffset) + mCommon.width) {
    return ENCODE_INVALID_PARAMS;
  }
  source->base = input.data;
  source->size = input.size;
  // Raw input states no width of its own, so the whole stride counts as usable columns.
  source->bufferWidth = uint32_t(stride);
  source->bufferHeight = bufferHeight;
  source->lumaStride = uint32_t(stride);
  source->chromaStride = uint32_t(stride);
  source->uvOffset = stride * bufferHeight;
  return ENCODE_SUCCESS;
}

// Copies the cropped picture to the top left of p, which must already have its size, and splits
// the interleaved chroma into two planes.
void AvcEncoder::fillPicture(const Source& s, h264::Picture* p) const {
  const uint32_t width = mCommon.width;
  const uint32_t height = mCommon.height;
  const uint32_t left = 2 * mAvc.cropLeftOffset;
  const uint32_t top = 2 * mAvc.cropTopOffset;
  // Samples outside the picture or the buffer are padding of fixed values.
  const uint32_t lumaW = p->mbWidth * 16;
  for (uint32_t y = 0; y < p->mbHeight * 16; ++y) {
    uint8_t* row = &p->y[size_t(y) * lumaW];
    // The row is padded first and then overwritten where there are pixels. Constant padding keeps
    // an edge macroblock equal to the reference while its visible pixels are unchanged, so a P
    // picture can still skip it.
    memset(row, 16, lumaW);
    uint32_t by = top + y;
    if (y >= height || by >= s.bufferHeight || left >= s.bufferWidth) continue;
    uint32_t n = width;
    // A buffer narrower than the crop demands supplies what it has, and the padding remains to the
    // right.
    if (n > s.bufferWidth - left) n = s.bufferWidth - left;
    memcpy(row, s.base + size_t(by) * s.lumaStride + left, n);
  }
  const uint32_t chromaW = p->mbWidth * 8;
  for (uint32_t y = 0; y < p->mbHeight * 8; ++y) {
    uint8_t* cb = &p->cb[size_t(y) * chromaW];
    uint8_t* cr = &p->cr[size_t(y) * chromaW];
    memset(cb, 128, chromaW);
    memset(cr, 128, chromaW);
    uint32_t by = top + 2 * y;
    if (2 * y >= height || by >= s.bufferHeight) continue;
    // The row is halved but left is not: a Cb and Cr pair takes two bytes and spans two luma
    // columns. As left is even, it lands on a Cb byte.
    const uint8_t* from = s.base + s.uvOffset + size_t(by / 2) * s.chromaStride + left;
    for (uint32_t x = 0; x < chromaW; ++x) {
      uint32_t bx = left + 2 * x;
      // The last test covers the second byte of the pair, which must still lie within the chroma
      // row.
      if (2 * x >= width || bx >= s.bufferWidth || bx + 1 >= s.chromaStride) break;
      cb[x] = from[2 * x];
      cr[x] = from[2 * x + 1];
    }
  }
}

// Runs with mLock held by encode. Fills unit and advances the coding state once the source is
// resolved; a failed source leaves the reference, counters and writer alone.
Encode_Status AvcEncoder::encodeLocked(const VideoEncRawBuffer& input, Unit* unit) {
  Source source;
  buffer_handle_t locked = nullptr;
  Encode_Status status = mMetadataMode.enabled ? resolveMetadata(input, &source, &locked)
                                               : resolveRaw(input, &source);
  if (status == ENCODE_SUCCESS) {
    h264::StreamSettings s;
    s.constrainedBaseline = mCommon.profile == VAProfileH264ConstrainedBaseline;
    s.profileIdc = s.constrainedBaseline ? 66 : 100;
    s.levelIdc = mCommon.level;
    s.mbWidth = (mCommon.width + 15) / 16;
    s.mbHeight = (mCommon.height + 15) / 16;
    // Half the padding, as the stream crops in steps of two pixels.
    s.cropRight = (s.mbWidth * 16 - mCommon.width) / 2;
    s.cropBottom = (s.mbHeight * 16 - mCommon.height) / 2;
    // One count serves IDR and P pictures alike, so the smaller is used; writeSlices turns 0 into
    // 1 and caps it at the number of macroblock rows.
    s.sliceCount = mAvc.sliceCountFirst < mAvc.sliceCountSecond ? mAvc.sliceCountFirst
                                                                : mAvc.sliceCountSecond;
    s.allSliceTypes = mAllSliceTypes;
    mCurrent.resize(s.mbWidth, s.mbHeight);
    fillPicture(source, &mCurrent);

    // An IDR leaves mSinceIdr at 1, so with a period of 30 the pictures 1, 31 and 61 are IDRs. A
    // reference of another size cannot be compared macroblock by macroblock and forces one too.
    bool idr = !mHaveReference || mIdrPending ||
               (mIntraPeriod > 0 && mSinceIdr >= mIntraPeriod) ||
               mReference.mbWidth != s.mbWidth || mReference.mbHeight != s.mbHeight;
    unit->timeStamp = input.timeStamp;
    if (idr) {
      mWriter.writeIdr(s, mCurrent, &unit->bytes);
      unit->flag = ENCODE_BUFFERFLAG_SYNCFRAME | ENCODE_BUFFERFLAG_ENDOFFRAME;
      // Any IDR answers a pending request, including one that was due by the period.
      mIdrPending = false;
      mSinceIdr = 1;
    } else {
      mWriter.writeP(s, mCurrent, mReference, &unit->bytes);
      unit->flag = ENCODE_BUFFERFLAG_ENDOFFRAME;
      ++mSinceIdr;
    }
    // What a decoder now holds is the input itself, so it is the next
    // reference.
    std::swap(mReference, mCurrent);
    mHaveReference = true;
    // Callers size their buffers by the same bound, so a larger unit is reported as ENCODE_FAIL
    // and encode does not queue it.
    if (unit->bytes.size() > h264::H264Writer::maxAccessUnitSize(mbCount())) {
      ALOGE("access unit of %zu bytes is above the bound", unit->bytes.size());
      status = ENCODE_FAIL;
    }
  }
  // Reached after success and failure alike, and after fillPicture has copied the pixels, since
  // source.base points into the locked buffer.
  if (locked != nullptr) mGralloc->unlock(mGralloc, locked);
  return status;
}

Encode_Status AvcEncoder::getOutput(VideoEncOutputBuffer* output, uint32_t timeout) {
  Encode_Status result = ENCODE_SUCCESS;
  if (output == nullptr || output->data == nullptr) {
    result = ENCODE_NULL_PTR;
  } else {
    std::unique_lock<std::mutex> o(mOutputLock);
    // Counted before the wait, so calls that time out use up a number too. start sets the count
    // back to 0.
    uint32_t call = ++mOutputCalls;
    // Tested before waiting and after each wakeup, so a unit queued earlier is found at once and a
    // spurious wakeup does not end the wait.
    auto ready = [&] { return !mOutput.empty() || !mOutputOpen; };
    if (timeout == ENCODE_TIMEOUT_INFINITE) {
      mOutputChanged.wait(o, ready);
    } else {
      mOutputChanged.wait_for(o, std::chrono::milliseconds(timeout), ready);
    }
    // Read after the wait, so a switch set while this call was waiting already applies to it.
    testing::VideoEncoderFaults faults = videoencoder::currentFaults();
    // Closing is tested first: a call woken by stop returns ENCODE_NOT_INIT rather than
    // ENCODE_NO_OUTPUT.
    if (!mOutputOpen) {
      result = ENCODE_NOT_INIT;
    } else if (mOutput.empty()) {
      result = ENCODE_NO_OUTPUT;
    } else if (faults.outputFailAt != 0 && call == faults.outputFailAt) {
      // The injected failure loses the unit, so the next call gets the one after it. The switch
      // acts on one numbered call and has no effect if that call finds the queue empty.
      mOutput.pop_front();
      result = faults.outputFailStatus;
    } else if (output->bufferSize < mOutput.front().bytes.size()) {
      // The unit stays at the front of the queue, so the caller can try again with a larger
      // buffer.
      result = ENCODE_BUFFER_TOO_SMALL;
    } else {
      const Unit& unit = mOutput.front();
      memcpy(output->data, unit.bytes.data(), unit.bytes.size());
      output->dataSize = uint32_t(unit.bytes.size());
      // A unit is handed over whole or not at all, so nothing is ever left over.
      output->remainingSize = 0;
      output->flag = unit.flag;
      output->timeStamp = unit.timeStamp;
      mOutput.pop_front();
    }
  }
  log(VideoEncoderCall::kGetOutput, 0, copyPlain(output), result,
      result == ENCODE_SUCCESS ? output->timeStamp : 0,
      result == ENCODE_SUCCESS ? output->dataSize : 0);
  return result;
}

}  // namespace

// Returns null for a type other than video/avc or when the switch asks for failure. The caller
// owns the encoder and gives it back through releaseVideoEncoder.
IVideoEncoder* createVideoEncoder(const char* mimeType) {
  if (mimeType == nullptr || strcmp(mimeType, "video/avc") != 0 ||
      videoencoder::currentFaults().createFails) {
    testing::VideoEncoderCall call;
    call.op = testing::VideoEncoderCall::kCreate;
    call.result = ENCODE_FAIL;
    videoencoder::logCall(std::move(call));
    return nullptr;
  }
  // Drawn after the failure test, so failed creations use up no number.
  uint64_t id = videoencoder::encoderCreated();
  testing::VideoEncoderCall call;
  call.encoder = id;
  call.op = testing::VideoEncoderCall::kCreate;
  videoencoder::logCall(std::move(call));
  return new AvcEncoder(id);
}

// Null is ignored without a log entry. The encoder must come from createVideoEncoder, because the
// cast below does not check the type.
void releaseVideoEncoder(IVideoEncoder* encoder) {
  if (encoder == nullptr) return;
  testing::VideoEncoderCall call;
  // The number has to be read before the delete, as the release is logged after the object is
  // gone.
  call.encoder = static_cast<AvcEncoder*>(encoder)->id();
  delete encoder;
  videoencoder::encoderReleased();
  call.op = testing::VideoEncoderCall::kRelease;
  videoencoder::logCall(std::move(call));
}

}  // namespace android
