#ifndef QAST_TESTS_SUPPORT_MEDIATESTPEERS_H
#define QAST_TESTS_SUPPORT_MEDIATESTPEERS_H

#include <stdint.h>

#include <mediafw/MediaSource.h>
#include <utils/RefBase.h>

#include "media/FrameRepeater.h"
#include "media/NorlaAACEncoder.h"
#include "media/NorlaMP2TSWriter.h"

namespace norla {
namespace qast {

// What the tests may see of the pipeline's components beyond their public
// operations.
class NorlaMP2TSWriterTestPeer {
 public:
  // The source of the stream, or null.
  static android::sp<android::MediaSource> source(const android::sp<NorlaMP2TSWriter>& writer,
                                                  NorlaMP2TSWriter::StreamType type);
  static bool markUnitEnd(const android::sp<NorlaMP2TSWriter>& writer);
  static android::sp<SyncedClock> clock(const android::sp<NorlaMP2TSWriter>& writer);
  static android::sp<QastMediaInterface> mediaInterface(
      const android::sp<NorlaMP2TSWriter>& writer);
};

class NorlaAACEncoderTestPeer {
 public:
  static int32_t bitRate(const android::sp<NorlaAACEncoder>& encoder);
  static android::sp<android::MediaSource> source(const android::sp<NorlaAACEncoder>& encoder);
};

class FrameRepeaterTestPeer {
 public:
  static int32_t framesAvailable(const android::sp<FrameRepeater>& repeater);
  static android::sp<android::MediaSource> source(const android::sp<FrameRepeater>& repeater);
};

}  // namespace qast
}  // namespace norla

#endif
