#ifndef QAST_MEDIA_NORLAMP2TSWRITER_H
#define QAST_MEDIA_NORLAMP2TSWRITER_H

#include <stdint.h>

#include <mediafw/MediaSource.h>
#include <utils/Errors.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/String8.h>

#include "media/QastMediaInterface.h"
#include "media/SyncedClock.h"

namespace norla {
namespace qast {

class NorlaMP2TSWriterTestPeer;

// Multiplexes one audio and one video stream into an MPEG-2 transport stream
// sent to the sink as RTP. For now it only keeps its sources; nothing is
// sent yet.
class NorlaMP2TSWriter : public android::RefBase {
 public:
  // The index of a stream; the lower one has precedence in the mux.
  enum StreamType {
    StreamAudio = 0,
    StreamVideo = 1,
  };

  // markUnitEnd: flag the packet that ends an access unit.
  NorlaMP2TSWriter(const android::sp<SyncedClock>& clock, bool markUnitEnd,
                   const android::sp<QastMediaInterface>& mediaInterface);

  // Must not be called while started.
  android::status_t start(const android::String8& sinkIp, uint16_t rtpPort, uint16_t sinkRtcpPort,
                          uint16_t localRtcpPort);
  android::status_t stop();
  // The stream follows the source's MIME type; ERROR_UNSUPPORTED for a type
  // that is neither raw audio, AAC nor AVC.
  android::status_t addSource(const android::sp<android::MediaSource>& source);
  android::status_t removeSource(StreamType type);

 protected:
  ~NorlaMP2TSWriter() override;

 private:
  friend class NorlaMP2TSWriterTestPeer;

  NorlaMP2TSWriter(const NorlaMP2TSWriter&) = delete;
  NorlaMP2TSWriter& operator=(const NorlaMP2TSWriter&) = delete;

  android::Mutex mLock;
  bool mStarted;  // guarded by mLock
  android::sp<android::MediaSource> mSources[2];  // guarded by mLock
  const android::sp<SyncedClock> mClock;
  const bool mMarkUnitEnd;
  const android::sp<QastMediaInterface> mMediaInterface;
};

}  // namespace qast
}  // namespace norla

#endif
