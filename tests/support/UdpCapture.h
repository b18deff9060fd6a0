#ifndef QAST_TESTS_SUPPORT_UDPCAPTURE_H
#define QAST_TESTS_SUPPORT_UDPCAPTURE_H

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qast_test {

// Receives the datagrams sent to a UDP socket on 127.0.0.1 at an ephemeral
// port, drained with recvmmsg by a thread of its own. The receive buffer is
// as large as the system allows, and the kernel's drop count is read, so
// that a test sees loss instead of guessing at it.
class UdpCapture {
 public:
  struct Datagram {
    std::vector<uint8_t> bytes;
    int64_t arrivalNs;  // CLOCK_MONOTONIC, when recvmmsg returned it
  };
  // Called on the receiving thread for each datagram, in arrival order.
  typedef std::function<void(const Datagram&)> Receiver;

  // Without keepDatagrams only the receiver sees them, for long runs.
  explicit UdpCapture(Receiver receiver = nullptr, bool keepDatagrams = true);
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
  void clear();

  // A capture file of the datagrams (pcap, raw IPv4), for outside tools.
  bool writePcap(const std::string& path) const;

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
  std::vector<Datagram> mDatagrams;
  std::thread mThread;
};

}  // namespace qast_test

#endif
