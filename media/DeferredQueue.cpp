#define LOG_TAG "DeferredQueue"

#include "media/DeferredQueue.h"

#include <string.h>

namespace norla {
namespace qast {

DeferredQueue::DeferredQueue() : mSocket(-1), mRunning(false) {}

void DeferredQueue::setSendSocket(int fd) {
  android::Mutex::Autolock l(mLock);
  mSocket = fd;
}

void DeferredQueue::registerMediaInterface(const android::sp<QastMediaInterface>& mediaInterface) {
  android::Mutex::Autolock l(mLock);
  mMediaInterface = mediaInterface;
}

void DeferredQueue::start() {
  android::Mutex::Autolock l(mLock);
  mRunning = true;
}

void DeferredQueue::stop() {
  android::Mutex::Autolock l(mLock);
  mRunning = false;
  mMediaInterface.clear();
}

int32_t DeferredQueue::sendTo(const uint8_t* data, int32_t length, const sockaddr* destination) {
  Packet packet;
  packet.bytes.assign(data, data + length);
  memcpy(&packet.destination, destination, sizeof(packet.destination));
  android::Mutex::Autolock l(mLock);
  mPackets.push_back(std::move(packet));
  return length;
}

std::vector<DeferredQueue::Packet> DeferredQueue::packets() const {
  android::Mutex::Autolock l(mLock);
  return mPackets;
}

int DeferredQueue::sendSocket() const {
  android::Mutex::Autolock l(mLock);
  return mSocket;
}

android::sp<QastMediaInterface> DeferredQueue::mediaInterface() const {
  android::Mutex::Autolock l(mLock);
  return mMediaInterface;
}

bool DeferredQueue::running() const {
  android::Mutex::Autolock l(mLock);
  return mRunning;
}

}  // namespace qast
}  // namespace norla
