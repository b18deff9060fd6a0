#ifndef QAST_MEDIA_MESSAGEKEYS_H
#define QAST_MEDIA_MESSAGEKEYS_H

namespace norla {
namespace qast {

// Field names of the session's and the pipeline's messages.

// The record a message carries: the sink information of a setup, the
// capabilities of a UIBC enable.
extern const char* const kKeyMsgPointer;
// The bit rate of the pipeline's set-bit-rate message.
extern const char* const kKeyInt32Data;
// The video source record of the pipeline's video-setup message.
extern const char* const kKeyVideoSourceInfo;
// The video source as a plain pointer in the video-setup message.
extern const char* const kKeySourcePointer;
// The same source as an object, which keeps it alive while the message waits.
extern const char* const kKeySourceObject;

}  // namespace qast
}  // namespace norla

#endif
