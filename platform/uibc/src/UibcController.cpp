#include <uibc/UibcController.h>

#include <uibc/testing/UibcRecorder.h>

namespace android {

UibcController::UibcController() {}
UibcController::~UibcController() {}
status_t UibcController::start(const String8&, const norla::qast::QastUibcCaps&) { return OK; }
void UibcController::stop() {}

namespace testing {
std::vector<UibcEvent> UibcRecorder::events() { return {}; }
size_t UibcRecorder::count(UibcEvent::Kind) { return 0; }
bool UibcRecorder::waitFor(UibcEvent::Kind, size_t, nsecs_t) { return false; }
void UibcRecorder::setStartResult(status_t) {}
void UibcRecorder::setStartDelay(nsecs_t) {}
void UibcRecorder::reset() {}
}  // namespace testing

}  // namespace android
