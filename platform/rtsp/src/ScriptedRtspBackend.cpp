#include <rtsp/testing/ScriptedRtspBackend.h>

namespace norla {
namespace qast {
namespace testing {

using android::sp;
using android::status_t;

struct ScriptedRtspBackend::BackendState {};
struct ScriptedRtspBackend::Item {};

ScriptedFormatChangeListener::ScriptedFormatChangeListener(const SelectedCodec& codec)
    : mCodec(codec) {}
ScriptedFormatChangeListener::~ScriptedFormatChangeListener() = default;
SelectedCodec ScriptedFormatChangeListener::getSelectedCodec() { return mCodec; }
void ScriptedFormatChangeListener::onFirstInputFrame(int64_t) {}
void ScriptedFormatChangeListener::onFirstAccessUnit() {}
size_t ScriptedFormatChangeListener::getSelectedCodecCount() const { return 0; }
std::vector<int64_t> ScriptedFormatChangeListener::firstInputFrames() const { return {}; }
size_t ScriptedFormatChangeListener::firstAccessUnitCount() const { return 0; }

ScriptedRtspBackend::ScriptedRtspBackend() = default;
ScriptedRtspBackend::~ScriptedRtspBackend() = default;
void ScriptedRtspBackend::install() {}
sp<QastRtspBackend> ScriptedRtspBackend::newBackend() { return nullptr; }
void ScriptedRtspBackend::setResult(RtspCall, status_t) {}
void ScriptedRtspBackend::closeLatch(RtspCall) {}
void ScriptedRtspBackend::openLatch(RtspCall) {}
void ScriptedRtspBackend::setTeardownReported(bool) {}
void ScriptedRtspBackend::setAutomatic(bool) {}
void ScriptedRtspBackend::setSessionId(uint32_t) {}
void ScriptedRtspBackend::setNullSessionId(bool) {}
void ScriptedRtspBackend::setSelectedCodec(const SelectedCodec&) {}
void ScriptedRtspBackend::clearSelectedCodec() {}
void ScriptedRtspBackend::setZeroCodecRate(bool) {}
void ScriptedRtspBackend::setNullFormatChangeListener(bool) {}
bool ScriptedRtspBackend::setup(const QastRtspSinkInfo&) { return false; }
bool ScriptedRtspBackend::play() { return false; }
bool ScriptedRtspBackend::pause() { return false; }
bool ScriptedRtspBackend::enableUibc(const QastUibcCaps&) { return false; }
bool ScriptedRtspBackend::disableUibc() { return false; }
bool ScriptedRtspBackend::teardown() { return false; }
bool ScriptedRtspBackend::error(int32_t) { return false; }
bool ScriptedRtspBackend::idr() { return false; }
bool ScriptedRtspBackend::waitIdle(android::nsecs_t) const { return true; }
std::vector<RtspCallRecord> ScriptedRtspBackend::calls() const { return {}; }
std::vector<RtspCallRecord> ScriptedRtspBackend::calls(RtspCall) const { return {}; }
size_t ScriptedRtspBackend::count(RtspCall) const { return 0; }
bool ScriptedRtspBackend::waitForCall(RtspCall, size_t, android::nsecs_t) const { return false; }
std::vector<RtspCallbackRecord> ScriptedRtspBackend::callbacks() const { return {}; }
size_t ScriptedRtspBackend::callbackCount(RtspCallback) const { return 0; }
bool ScriptedRtspBackend::waitForCallback(RtspCallback, size_t, android::nsecs_t) const { return false; }
size_t ScriptedRtspBackend::backendCount() const { return 0; }
bool ScriptedRtspBackend::stopped() const { return false; }
std::vector<sp<ScriptedFormatChangeListener>> ScriptedRtspBackend::formatChangeListeners() const {
  return {};
}
void ScriptedRtspBackend::releaseAll() {}
bool ScriptedRtspBackend::queue(Item) { return false; }

}  // namespace testing
}  // namespace qast
}  // namespace norla
