#ifndef QAST_MEDIA_DEFERREDQUEUE_H
#define QAST_MEDIA_DEFERREDQUEUE_H

#include <netinet/in.h>
#include <stdint.h>
#include <sys/socket.h>

#include <vector>

#include <utils/Mutex.h>
#include <utils/RefBase.h>

#include "media/QastMediaInterface.h"

namespace norla {
namespace qast {

// The paced send queue that takes the RTP packets over when adaptive bit-rate
// control is on. For now it keeps a copy of every packet it is given and
// sends nothing.
class DeferredQueue : public android::RefBase {
 public:
  // One packet as it was handed over.
  struct Packet {
    std::vector<uint8_t> bytes;
    sockaddr_in destination;
  };

  DeferredQueue();

  // The socket stays the caller's.
  void setSendSocket(int fd);
  void registerMediaInterface(const android::sp<QastMediaInterface>& mediaInterface);
  void start();
  void stop();
  // Copies the packet; returns its length.
  int32_t sendTo(const uint8_t* data, int32_t length, const sockaddr* destination);

  // What tests may see.
  std::vector<Packet> packets() const;
  int sendSocket() const;
  android::sp<QastMediaInterface> mediaInterface() const;
  bool running() const;

 protected:
  ~DeferredQueue() override {}

 private:
  DeferredQueue(const DeferredQueue&) = delete;
  DeferredQueue& operator=(const DeferredQueue&) = delete;

  mutable android::Mutex mLock;
  int mSocket;  // guarded by mLock, like everything below
  android::sp<QastMediaInterface> mMediaInterface;
  bool mRunning;
  std::vector<Packet> mPackets;
};

}  // namespace qast
}  // namespace norla

#endif
