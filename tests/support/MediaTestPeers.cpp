#include "tests/support/MediaTestPeers.h"

#include <utils/Mutex.h>

namespace norla {
namespace qast {

using android::MediaSource;
using android::Mutex;
using android::sp;

sp<MediaSource> NorlaMP2TSWriterTestPeer::source(const sp<NorlaMP2TSWriter>& writer,
                                                 NorlaMP2TSWriter::StreamType type) {
  Mutex::Autolock l(writer->mLock);
  return writer->mSources[type];
}

bool NorlaMP2TSWriterTestPeer::markUnitEnd(const sp<NorlaMP2TSWriter>& writer) {
  return writer->mMarkUnitEnd;
}

sp<SyncedClock> NorlaMP2TSWriterTestPeer::clock(const sp<NorlaMP2TSWriter>& writer) {
  return writer->mClock;
}

sp<QastMediaInterface> NorlaMP2TSWriterTestPeer::mediaInterface(
    const sp<NorlaMP2TSWriter>& writer) {
  return writer->mMediaInterface;
}

int32_t NorlaAACEncoderTestPeer::bitRate(const sp<NorlaAACEncoder>& encoder) {
  return encoder->mBitRate;
}

sp<MediaSource> NorlaAACEncoderTestPeer::source(const sp<NorlaAACEncoder>& encoder) {
  return encoder->mSource;
}

int32_t FrameRepeaterTestPeer::framesAvailable(const sp<FrameRepeater>& repeater) {
  Mutex::Autolock l(repeater->mLock);
  return repeater->mFramesAvailable;
}

sp<MediaSource> FrameRepeaterTestPeer::source(const sp<FrameRepeater>& repeater) {
  Mutex::Autolock l(repeater->mLock);
  return repeater->mSource;
}

}  // namespace qast
}  // namespace norla
