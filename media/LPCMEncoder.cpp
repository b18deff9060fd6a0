#define LOG_TAG "LCPMEncoder"

#include "media/LPCMEncoder.h"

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

// The transport stream's stream type and PES stream id of each header form.
const int32_t kWfdStreamType = 0x83;
const int32_t kWfdStreamId = 0xBD;
const int32_t kOtherStreamType = 0x80;
const int32_t kOtherStreamId = 0xFD;

}  // namespace

LPCMEncoder::LPCMEncoder(const sp<android::MediaSource>& source, bool useWfd)
    : mSource(source), mUseWfd(useWfd) {}

LPCMEncoder::~LPCMEncoder() {}

status_t LPCMEncoder::start(MetaData*) { return OK; }

status_t LPCMEncoder::stop() { return OK; }

sp<MetaData> LPCMEncoder::getFormat() {
  // The source's own format carries the sample rate that the writer needs.
  sp<MetaData> sourceFormat = mSource != nullptr ? mSource->getFormat() : nullptr;
  sp<MetaData> meta = sourceFormat != nullptr ? sourceFormat : new MetaData;
  meta->setCString(kKeyMIMEType, android::MEDIA_MIMETYPE_AUDIO_RAW);
  meta->setInt32(kKeyPMT_stream_type, mUseWfd ? kWfdStreamType : kOtherStreamType);
  meta->setInt32(kKeyPES_stream_id, mUseWfd ? kWfdStreamId : kOtherStreamId);
  return meta;
}

status_t LPCMEncoder::read(android::MediaBuffer** buffer, const ReadOptions*) {
  if (buffer != nullptr) *buffer = nullptr;
  return android::ERROR_END_OF_STREAM;
}

}  // namespace qast
}  // namespace norla
