/*
 * Sends message batches through one process-wide replaceable function, which starts as the libc
 * sendmmsg until setSendMmsgFunction moves another in.
 */
#include "media/SendMmsg.h"

#include "media/ReplaceableCall.h"

namespace norla {
namespace qast {

namespace {

ReplaceableCall<int(int, struct mmsghdr*, unsigned int, int)> gSendMmsg(::sendmmsg);

}  // namespace

int sendMmsg(int fd, struct mmsghdr* messages, unsigned int count, int flags) {
  return gSendMmsg(fd, messages, count, flags);
}

void setSendMmsgFunction(SendMmsgFunction function) { gSendMmsg.replace(std::move(function)); }

}  // namespace qast
}  // namespace norla
