#ifndef QAST_TESTS_SUPPORT_FREEPORTS_H
#define QAST_TESTS_SUPPORT_FREEPORTS_H

#include <stdint.h>

namespace qast_test {

// Two UDP sockets on 127.0.0.1 at consecutive ports P and P + 1, the first
// picked by the kernel, held open for the object's life and never read: a
// sink that owns the RTP port and the RTCP port that follows it, so what
// the code under test sends lands on ports this process owns. Aborts when
// no such pair is found.
class HeldUdpPortPair {
 public:
  HeldUdpPortPair();
  ~HeldUdpPortPair();
  HeldUdpPortPair(const HeldUdpPortPair&) = delete;
  HeldUdpPortPair& operator=(const HeldUdpPortPair&) = delete;

  uint16_t rtpPort() const { return mPort; }
  uint16_t rtcpPort() const { return uint16_t(mPort + 1); }

 private:
  int mSockets[2] = {-1, -1};
  uint16_t mPort = 0;
};

// The pair of the sample sink record, made on first use and held until the
// process ends.
const HeldUdpPortPair& sampleSinkPorts();

// A UDP port that was free a moment ago on every address: bound at port 0
// and released at once, for code under test that binds a port number itself.
uint16_t releasedUdpPort();

}  // namespace qast_test

#endif
