#ifndef QAST_MEDIA_SENDMMSG_H
#define QAST_MEDIA_SENDMMSG_H

#include <netinet/in.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/uio.h>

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

// Sets up one message of a batch: a single buffer of length bytes to the
// address, with no control data and no flags, and nothing sent yet.
inline void setUpMessage(struct mmsghdr& message, struct iovec& vector, void* data, size_t length,
                         sockaddr_in* to) {
  vector.iov_base = data;
  vector.iov_len = length;
  struct msghdr& header = message.msg_hdr;
  header.msg_name = to;
  header.msg_namelen = sizeof(*to);
  header.msg_iov = &vector;
  header.msg_iovlen = 1;
  header.msg_control = nullptr;
  header.msg_controllen = 0;
  header.msg_flags = 0;
  message.msg_len = 0;
}

// Replaces the function for the whole process; an empty one restores the libc
// call. Returns once no call of the function it replaced is running, so its
// owner may go. A replacement must not call sendMmsg itself.
void setSendMmsgFunction(SendMmsgFunction function);

}  // namespace qast
}  // namespace norla

#endif
