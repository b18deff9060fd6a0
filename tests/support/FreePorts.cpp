/*
 * Finds UDP ports for tests by letting the kernel choose and reading back its choice. A pair is
 * kept by holding both sockets open, while a single port is given up again before it is returned.
 * Failure to get one aborts the process, so callers have no error to check.
 */
#include "tests/support/FreePorts.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qast_test {

namespace {

// A UDP socket bound on 127.0.0.1, or on every address, at the port (0: the
// kernel's choice), or -1.
int boundSocket(uint16_t port, uint16_t* boundPort, uint32_t host = INADDR_LOOPBACK) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) return -1;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(host);
  address.sin_port = htons(port);
  socklen_t length = sizeof(address);
  // With port 0 the number is known only after the bind, so getsockname reads it back into
  // address.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return -1;
  }
  *boundPort = ntohs(address.sin_port);
  return fd;
}

}  // namespace

HeldUdpPortPair::HeldUdpPortPair() {
  for (int attempt = 0; attempt < 64; ++attempt) {
    uint16_t first = 0;
    const int a = boundSocket(0, &first);
    if (a < 0) break;
    uint16_t second = 0;
    // After 65535 the sum would wrap to 0, which asks for any free port instead of the next one.
    const int b = first < 65535 ? boundSocket(uint16_t(first + 1), &second) : -1;
    if (b >= 0) {
      mSockets[0] = a;
      mSockets[1] = b;
      mPort = first;
      return;
    }
    // The neighbour was not available, so the first port is released and another attempt starts
    // with a new choice.
    close(a);
  }
  fprintf(stderr, "HeldUdpPortPair: no two consecutive free UDP ports on 127.0.0.1\n");
  abort();
}

HeldUdpPortPair::~HeldUdpPortPair() {
  for (int fd : mSockets) {
    if (fd >= 0) close(fd);
  }
}

const HeldUdpPortPair& sampleSinkPorts() {
  // Never destroyed: tests that outlive static destruction may still send.
  static const HeldUdpPortPair* pair = new HeldUdpPortPair;
  return *pair;
}

uint16_t releasedUdpPort() {
  uint16_t port = 0;
  const int fd = boundSocket(0, &port, INADDR_ANY);
  if (fd < 0) {
    fprintf(stderr, "releasedUdpPort: cannot bind a UDP socket\n");
    abort();
  }
  close(fd);
  return port;
}

}  // namespace qast_test
