#include "media/MessageKeys.h"

namespace norla {
namespace qast {

const char* const kKeyMsgPointer = "msgPointer";
const char* const kKeyInt32Data = "int32data";
const char* const kKeyVideoSourceInfo = "videoSourceInfo";
const char* const kKeySourcePointer = "sourcePointer";
const char* const kKeySourceObject = "source";

}  // namespace qast
}  // namespace norla
