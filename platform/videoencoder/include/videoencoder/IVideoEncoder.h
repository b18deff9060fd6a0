#ifndef ANDROID_VIDEOENCODER_IVIDEOENCODER_H
#define ANDROID_VIDEOENCODER_IVIDEOENCODER_H

#include <stdint.h>

#include <videoencoder/VideoEncoderDefs.h>

namespace android {

// A hardware video encoder. encode and getOutput may be called from two
// threads at once; the configuration calls are serialised with encode.
class IVideoEncoder {
 public:
  virtual Encode_Status start() = 0;
  // Ends encoding; a getOutput waiting for output returns ENCODE_NOT_INIT.
  virtual Encode_Status stop() = 0;
  // Drops the output that was not collected.
  virtual Encode_Status flush() = 0;
  // Codes one picture into the output queue before it returns.
  virtual Encode_Status encode(VideoEncRawBuffer* input, uint32_t timeout) = 0;
  // The oldest coded unit; waits up to timeout milliseconds for one, and
  // ENCODE_NO_OUTPUT when none came.
  virtual Encode_Status getOutput(VideoEncOutputBuffer* output, uint32_t timeout) = 0;
  // Parameters: read at any time, written only before start.
  virtual Encode_Status getParameters(VideoParamConfigSet* params) = 0;
  virtual Encode_Status setParameters(VideoParamConfigSet* params) = 0;
  // Configurations: read and written at any time.
  virtual Encode_Status getConfig(VideoParamConfigSet* config) = 0;
  virtual Encode_Status setConfig(VideoParamConfigSet* config) = 0;
  // The largest unit that getOutput can produce with the parameters set.
  virtual Encode_Status getMaxOutSize(uint32_t* maxSize) = 0;

  virtual ~IVideoEncoder() = default;
};

// The encoder for the MIME type ("video/avc"), or null.
IVideoEncoder* createVideoEncoder(const char* mimeType);
void releaseVideoEncoder(IVideoEncoder* encoder);

}  // namespace android

#endif
