#define LOG_TAG "NorlaAACEncoder"

#include "media/NorlaAACEncoder.h"

#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>

#include "media/MetaDataKeys.h"

namespace norla {
namespace qast {

using android::MetaData;
using android::OK;
using android::sp;
using android::status_t;

namespace {

// The transport stream's stream type and PES stream id of AAC with ADTS.
const int32_t kAacStreamType = 0x0F;
const int32_t kAacStreamId = 0xCA;

}  // namespace

NorlaAACEncoder::NorlaAACEncoder(const sp<android::MediaSource>& source, int bitRate)
    : mSource(source), mBitRate(bitRate) {}

NorlaAACEncoder::~NorlaAACEncoder() {}

status_t NorlaAACEncoder::start(MetaData*) { return OK; }

status_t NorlaAACEncoder::stop() { return OK; }

sp<MetaData> NorlaAACEncoder::getFormat() {
  sp<MetaData> meta = new MetaData;
  meta->setCString(kKeyMIMEType, android::MEDIA_MIMETYPE_AUDIO_AAC);
  meta->setCString(kKeyDecoderComponent, "NorlaAACEncoder");
  meta->setInt32(kKeyPMT_stream_type, kAacStreamType);
  meta->setInt32(kKeyPES_stream_id, kAacStreamId);
  return meta;
}

status_t NorlaAACEncoder::read(android::MediaBuffer** buffer, const ReadOptions*) {
  if (buffer != nullptr) *buffer = nullptr;
  return android::ERROR_END_OF_STREAM;
}

}  // namespace qast
}  // namespace norla
