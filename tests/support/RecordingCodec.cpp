#include "tests/support/RecordingCodec.h"

#include "codec/base/AACEncoder.h"

namespace qast_test {

namespace {

RecordingCodec::Descriptor describe(const KVR::MediaData* d) {
  RecordingCodec::Descriptor out;
  if (d == nullptr) return out;
  out.address = d;
  out.buffer = d->GetBufferPointer();
  out.data = d->GetDataPointer();
  out.bufferSize = d->GetBufferSize();
  out.dataSize = d->GetDataSize();
  return out;
}

void readParams(KVR::BaseCodecParams* params, RecordingCodec::Record* r) {
  if (params == nullptr) {
    r->nullArgument = true;
    return;
  }
  r->memoryAllocator = params->memoryAllocator;
  r->suggestedInputSize = params->suggestedInputSize;
  r->suggestedOutputSize = params->suggestedOutputSize;
  if (KVR::AudioCodecParams* audio = KVR::CastTo<KVR::AudioCodecParams>(params)) {
    r->isAudioParams = true;
    r->channels = audio->inputInfo.channels;
    r->sampleFrequency = audio->inputInfo.sampleFrequency;
    r->bitrate = audio->bitrate;
    r->outputChannels = audio->outputInfo.channels;
    r->outputSampleFrequency = audio->outputInfo.sampleFrequency;
  }
  if (KVR::AACEncoderParams* aac = KVR::CastTo<KVR::AACEncoderParams>(params)) {
    r->isAacParams = true;
    r->audioObjectType = aac->audioObjectType;
    r->auxAudioObjectType = aac->auxAudioObjectType;
    r->stereoMode = aac->stereoMode;
    r->outputFormat = aac->outputFormat;
    r->nsMode = aac->nsMode;
  }
}

}  // namespace

std::atomic<int>& RecordingCodec::destroyed() {
  static std::atomic<int> count{0};
  return count;
}

RecordingCodec::RecordingCodec() : mReal(KVR::CreateAACEncoder()) {}

RecordingCodec::~RecordingCodec() { destroyed()++; }

void RecordingCodec::scriptGetFrame(KVR::Result result) {
  std::lock_guard<std::mutex> l(mLock);
  mScriptedFrames.push_back(result);
}

std::vector<RecordingCodec::Record> RecordingCodec::records() const {
  std::lock_guard<std::mutex> l(mLock);
  return mRecords;
}

size_t RecordingCodec::count(Call call) const {
  std::lock_guard<std::mutex> l(mLock);
  size_t n = 0;
  for (const Record& r : mRecords) n += r.call == call;
  return n;
}

void RecordingCodec::add(const Record& record) {
  std::lock_guard<std::mutex> l(mLock);
  mRecords.push_back(record);
}

KVR::Result RecordingCodec::Init(KVR::BaseCodecParams* params) {
  Record r;
  r.call = Call::kInit;
  readParams(params, &r);
  r.result = mReal->Init(params);
  add(r);
  return r.result;
}

KVR::Result RecordingCodec::GetInfo(KVR::BaseCodecParams* params) {
  Record r;
  r.call = Call::kGetInfo;
  readParams(params, &r);
  r.result = mReal->GetInfo(params);
  add(r);
  return r.result;
}

KVR::Result RecordingCodec::GetFrame(KVR::MediaData* in, KVR::MediaData* out) {
  Record r;
  r.call = Call::kGetFrame;
  r.nullArgument = in == nullptr || out == nullptr;
  r.in = describe(in);
  r.out = describe(out);
  bool scripted = false;
  {
    std::lock_guard<std::mutex> l(mLock);
    if (!mScriptedFrames.empty()) {
      r.result = mScriptedFrames.front();
      mScriptedFrames.erase(mScriptedFrames.begin());
      scripted = true;
    }
  }
  if (!scripted) r.result = mReal->GetFrame(in, out);
  add(r);
  return r.result;
}

KVR::Result RecordingCodec::Reset() {
  Record r;
  r.call = Call::kReset;
  r.result = mReal->Reset();
  add(r);
  return r.result;
}

}  // namespace qast_test
