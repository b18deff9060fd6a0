#ifndef QAST_MEDIA_HOSTNAME_H
#define QAST_MEDIA_HOSTNAME_H

#include <stddef.h>

#include <functional>

namespace norla {
namespace qast {

// The signature of gethostname(2).
typedef std::function<int(char* name, size_t length)> HostNameFunction;

// The media engine reads the host name through here, so that one
// replacement decides what every reader sees; by default it is the libc
// call. A replacement returns 0 or -1 with errno set, as the libc call does.
int getHostName(char* name, size_t length);

// Replaces the function for the whole process; an empty one restores the libc
// call. Returns once no call of the function it replaced is running, so its
// owner may go. A replacement must not call getHostName itself.
void setHostNameFunction(HostNameFunction function);

}  // namespace qast
}  // namespace norla

#endif
