#ifndef QAST_MEDIA_NANOSLEEP_H
#define QAST_MEDIA_NANOSLEEP_H

#include <time.h>

#include <functional>

namespace norla {
namespace qast {

// The signature of nanosleep(2).
typedef std::function<int(const struct timespec* request, struct timespec* remaining)>
    NanosleepFunction;

// The sleeps of the paced send queue's loop go through here, so that a test
// sees each one in order with the sends and can hold the loop between two
// rounds; by default it is the libc call.
int nanoSleep(const struct timespec* request, struct timespec* remaining);

// Replaces the function for the whole process; an empty one restores the libc
// call. Returns once no call of the function it replaced is running, so its
// owner may go. A replacement must not call nanoSleep itself.
void setNanosleepFunction(NanosleepFunction function);

}  // namespace qast
}  // namespace norla

#endif
