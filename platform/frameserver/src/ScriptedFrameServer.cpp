#include <frameserver/testing/ScriptedFrameServer.h>

namespace android {
namespace testing {

struct ScriptedFrameServer::State {};

ScriptedFrameServer::ScriptedFrameServer() : mState(std::make_shared<State>()) {}
ScriptedFrameServer::~ScriptedFrameServer() = default;
status_t ScriptedFrameServer::start(const sp<IFrameTypeChangeListener>&) { return OK; }
status_t ScriptedFrameServer::stop(bool) { return OK; }
status_t ScriptedFrameServer::setResolution(const FrameServerPolicy*, const sp<IFrameListener>&) { return OK; }
status_t ScriptedFrameServer::returnBuffer(buffer_handle_t) { return OK; }
void ScriptedFrameServer::setStartResult(status_t) {}
void ScriptedFrameServer::setStopResult(status_t) {}
std::vector<FrameServerCall> ScriptedFrameServer::calls() const { return {}; }
size_t ScriptedFrameServer::count(FrameServerCall::Kind) const { return 0; }
bool ScriptedFrameServer::waitFor(FrameServerCall::Kind, size_t, nsecs_t) const { return false; }
sp<IFrameTypeChangeListener> ScriptedFrameServer::typeChangeListener() const { return nullptr; }
sp<IFrameListener> ScriptedFrameServer::frameListener() const { return nullptr; }
std::vector<buffer_handle_t> ScriptedFrameServer::returnedBuffers() const { return {}; }
status_t ScriptedFrameServer::reportFrameType(const FrameInfo& info) { return report(0, info); }
status_t ScriptedFrameServer::reportBufferInfo(const FrameInfo& info) { return report(1, info); }
status_t ScriptedFrameServer::reportShutdownVideo() { return report(2, FrameInfo()); }
status_t ScriptedFrameServer::report(int, const FrameInfo&) { return NO_INIT; }
void ScriptedFrameServer::deliverFrames(size_t, nsecs_t, HWCBufferHandleType) {}
bool ScriptedFrameServer::waitIdle(nsecs_t) const { return true; }
size_t ScriptedFrameServer::framesTaken() const { return 0; }
size_t ScriptedFrameServer::framesRefused() const { return 0; }

}  // namespace testing
}  // namespace android
