// Forwards the source side's RTSP operations to a backend made by a process-wide factory. The
// factory has to be installed before a QastSourceRtsp is constructed, since the backend is fetched
// once, in the constructor. Without a backend, operations returning a status give NO_INIT.
#define LOG_TAG "QastSourceRtsp"

#include <rtsp/QastSourceRtsp.h>

#include <mutex>

#include <rtsp/testing/QastRtspBackend.h>
#include <utils/Log.h>
#include <utils/testing/TestState.h>

namespace norla {
namespace qast {

using android::NO_INIT;
using android::sp;
using android::status_t;

namespace {

struct FactorySlot {
  std::mutex lock;
  RtspBackendFactory factory;
};

// Allocated once and never freed, so the slot is usable during static initialisation and still
// there at process exit.
FactorySlot& factorySlot() {
  static FactorySlot* s = new FactorySlot;
  return *s;
}

sp<QastRtspBackend> makeBackend() {
  RtspBackendFactory factory;
  {
    FactorySlot& s = factorySlot();
    std::lock_guard<std::mutex> l(s.lock);
    factory = s.factory;
  }
  // The factory runs outside the lock, so it may install another one.
  return factory ? factory() : nullptr;
}

void uninstallFactory() { setRtspBackendFactory(RtspBackendFactory()); }

// Registers the removal of the factory with the test-state reset, so one test's backend does not
// reach the next.
const android::testing::TestStateResetRegistration gReset(&uninstallFactory);

}  // namespace

void setRtspBackendFactory(const RtspBackendFactory& factory) {
  // Declared before the guard and so destroyed after the unlock: what the old factory captured may
  // run destructors that use this slot again.
  RtspBackendFactory old;
  FactorySlot& s = factorySlot();
  std::lock_guard<std::mutex> l(s.lock);
  old = s.factory;
  s.factory = factory;
}

// Installing another factory later does not change the backend of an existing object.
QastSourceRtsp::QastSourceRtsp() : mBackend(makeBackend()) {}

QastSourceRtsp::~QastSourceRtsp() = default;

status_t QastSourceRtsp::init(const android::String8& address,
                              const sp<IQastSourceRtspListener>& listener) {
  if (mBackend == nullptr) {
    ALOGE("no RTSP backend installed");
    return NO_INIT;
  }
  return mBackend->init(address, listener);
}

status_t QastSourceRtsp::start() { return mBackend != nullptr ? mBackend->start() : NO_INIT; }

status_t QastSourceRtsp::stop() { return mBackend != nullptr ? mBackend->stop() : NO_INIT; }

status_t QastSourceRtsp::requestPause() {
  return mBackend != nullptr ? mBackend->requestPause() : NO_INIT;
}

status_t QastSourceRtsp::requestPlay() {
  return mBackend != nullptr ? mBackend->requestPlay() : NO_INIT;
}

status_t QastSourceRtsp::requestTeardown() {
  return mBackend != nullptr ? mBackend->requestTeardown() : NO_INIT;
}

status_t QastSourceRtsp::getSessionId(char** sessionId) {
  return mBackend != nullptr ? mBackend->getSessionId(sessionId) : NO_INIT;
}

VideoFormat QastSourceRtsp::renegotiateFormat(VideoFormat format) {
  // With no backend the proposed format stands unchanged.
  return mBackend != nullptr ? mBackend->renegotiateFormat(format) : format;
}

sp<IFormatChangeListener> QastSourceRtsp::selectCodec(VideoFormat format) {
  return mBackend != nullptr ? mBackend->selectCodec(format) : nullptr;
}

}  // namespace qast
}  // namespace norla
