#ifndef QAST_TESTS_SUPPORT_UDPCAPTURE_H
#define QAST_TESTS_SUPPORT_UDPCAPTURE_H

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qast_test {

// Receives the datagrams sent to a UDP socket on 127.0.0.1 at a chosen or an
// ephemeral port, drained with recvmmsg by a thread of its own, and sends
// from that socket. The receive buffer is as large as the system allows,
// and the kernel's drop count is read, so that a test sees loss instead of
// guessing at it.
class UdpCapture {
 public:
  struct Datagram {
    std::vector<uint8_t> bytes;
    int64_t arrivalNs;  // CLOCK_MONOTONIC, when recvmmsg returned it
    uint32_t fromAddress = 0;  // the sender's IPv4 address, host order
    uint16_t fromPort = 0;
  };
  // Called on the receiving thread for each datagram, in arrival order.
  typedef std::function<void(const Datagram&)> Receiver;

  // Without keepDatagrams only the receiver sees them, for long runs. A port
  // of 0 is an ephemeral one; a port that cannot be bound throws.
  explicit UdpCapture(Receiver receiver = nullptr, bool keepDatagrams = true, uint16_t port = 0);
  ~UdpCapture();
  UdpCapture(const UdpCapture&) = delete;
  UdpCapture& operator=(const UdpCapture&) = delete;

  uint16_t port() const { return mPort; }
  // The receive buffer that the kernel granted, in bytes.
  int receiveBufferBytes() const { return mReceiveBuffer; }
  // Datagrams the kernel dropped for want of room since the capture began.
  uint32_t drops() const { return mDrops.load(); }

  std::vector<Datagram> datagrams() const;
  size_t count() const;
  // False when fewer datagrams than count are kept at the timeout.
  bool waitForCount(size_t count, std::chrono::milliseconds timeout) const;
  void clear();

  // One datagram from this socket to 127.0.0.1 at the port; false when the
  // kernel refused it.
  bool sendTo(uint16_t port, const std::vector<uint8_t>& bytes) const;

  // A capture file of the datagrams (pcap, raw IPv4) with their real
  // addresses and ports, for outside tools.
  bool writePcap(const std::string& path) const;
  // The datagrams of several captures in one file, in arrival order.
  static bool writePcap(const std::string& path, const std::vector<const UdpCapture*>& captures);

 private:
  void run();

  int mSocket = -1;
  int mWake = -1;  // eventfd that ends the thread
  uint16_t mPort = 0;
  int mReceiveBuffer = 0;
  std::atomic<uint32_t> mDrops{0};
  const Receiver mReceiver;
  const bool mKeep;
  mutable std::mutex mLock;
  mutable std::condition_variable mChanged;
  std::vector<Datagram> mDatagrams;
  std::thread mThread;
};

}  // namespace qast_test

#endif
