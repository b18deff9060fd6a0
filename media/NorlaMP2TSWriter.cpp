#define LOG_TAG "NorlaMP2TSWriter"

#include "media/NorlaMP2TSWriter.h"

#include <strings.h>

#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <mediafw/MetaData.h>
#include <utils/Check.h>
#include <utils/Log.h>

#include "media/MetaDataKeys.h"

namespace norla {
namespace qast {

using android::Mutex;
using android::OK;
using android::sp;
using android::status_t;

NorlaMP2TSWriter::NorlaMP2TSWriter(const sp<SyncedClock>& clock, bool markUnitEnd,
                                   const sp<QastMediaInterface>& mediaInterface)
    : mStarted(false), mClock(clock), mMarkUnitEnd(markUnitEnd), mMediaInterface(mediaInterface) {}

NorlaMP2TSWriter::~NorlaMP2TSWriter() {}

status_t NorlaMP2TSWriter::start(const android::String8&, uint16_t, uint16_t, uint16_t) {
  Mutex::Autolock l(mLock);
  CHECK(!mStarted);
  mStarted = true;
  return OK;
}

status_t NorlaMP2TSWriter::stop() {
  Mutex::Autolock l(mLock);
  mStarted = false;
  return OK;
}

status_t NorlaMP2TSWriter::addSource(const sp<android::MediaSource>& source) {
  sp<android::MetaData> format = source->getFormat();
  const char* mime = nullptr;
  if (format == nullptr || !format->findCString(kKeyMIMEType, &mime)) {
    return android::ERROR_UNSUPPORTED;
  }
  StreamType type;
  if (!strcasecmp(mime, android::MEDIA_MIMETYPE_AUDIO_RAW) ||
      !strcasecmp(mime, android::MEDIA_MIMETYPE_AUDIO_AAC)) {
    type = StreamAudio;
  } else if (!strcasecmp(mime, android::MEDIA_MIMETYPE_VIDEO_AVC)) {
    type = StreamVideo;
  } else {
    return android::ERROR_UNSUPPORTED;
  }
  Mutex::Autolock l(mLock);
  mSources[type] = source;
  return OK;
}

status_t NorlaMP2TSWriter::removeSource(StreamType type) {
  if (type != StreamAudio && type != StreamVideo) return android::BAD_VALUE;
  Mutex::Autolock l(mLock);
  mSources[type].clear();
  return OK;
}

}  // namespace qast
}  // namespace norla
