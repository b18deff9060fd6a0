#include "media/Nanosleep.h"

#include "media/ReplaceableCall.h"

namespace norla {
namespace qast {

namespace {

ReplaceableCall<int(const struct timespec*, struct timespec*)> gNanosleep(::nanosleep);

}  // namespace

int nanoSleep(const struct timespec* request, struct timespec* remaining) {
  return gNanosleep(request, remaining);
}

void setNanosleepFunction(NanosleepFunction function) { gNanosleep.replace(std::move(function)); }

}  // namespace qast
}  // namespace norla
