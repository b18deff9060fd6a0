#ifndef QAST_MEDIA_SENDMMSG_H
#define QAST_MEDIA_SENDMMSG_H

#include <sys/socket.h>

#include <functional>

namespace norla {
namespace qast {

// The signature of sendmmsg(2).
typedef std::function<int(int fd, struct mmsghdr* messages, unsigned int count, int flags)>
    SendMmsgFunction;

// Every sendmmsg of the media engine goes through here, so that one
// replacement sees and steers all of its sends; by default it is the libc
// call. A replacement sets errno as the libc call would.
int sendMmsg(int fd, struct mmsghdr* messages, unsigned int count, int flags);

// Replaces the function for the whole process; an empty one restores the libc
// call. Returns once no call of the function it replaced is running, so its
// owner may go. A replacement must not call sendMmsg itself.
void setSendMmsgFunction(SendMmsgFunction function);

}  // namespace qast
}  // namespace norla

#endif
