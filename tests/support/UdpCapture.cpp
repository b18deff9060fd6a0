/*
 * The constructor binds a loopback UDP socket and starts a thread that drains it in batches, while
 * callers query the results from their own threads. Each datagram passes from the kernel to the
 * receive loop, then into the kept list under the lock, then to the receiver callback, which runs
 * with the lock released. A write to an eventfd, made by the destructor, ends the loop. The pcap
 * writer works on copies of the kept lists, so it can run while datagrams still arrive.
 */
#include "tests/support/UdpCapture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace qast_test {

namespace {

const int kWantedReceiveBuffer = 8 << 20;
const unsigned kBatch = 64;
const size_t kMaxDatagram = 65536;

int64_t monotonicNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// These two copy in host byte order: a pcap reader learns the order from the magic number. The IP
// and UDP headers inside a record are in network order and need putBE16 instead.
void put16(std::string& out, uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); }
void put32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
void putBE16(std::string& out, uint16_t v) {
  out.push_back(char(v >> 8));
  out.push_back(char(v));
}

void putAddress(std::string& out, uint32_t address) {
  putBE16(out, uint16_t(address >> 16));
  putBE16(out, uint16_t(address));
}

// The pcap record of one datagram, IPv4 and UDP headers included.
void putRecord(std::string& out, const UdpCapture::Datagram& d, uint32_t toAddress,
               uint16_t toPort, uint16_t id) {
  // A payload of 1316 bytes gives a UDP length of 1324 and an IP length of 1344.
  const size_t udpLength = 8 + d.bytes.size();
  const size_t ipLength = 20 + udpLength;
  put32(out, uint32_t(d.arrivalNs / 1000000000));
  put32(out, uint32_t(d.arrivalNs % 1000000000));
  put32(out, uint32_t(ipLength));
  put32(out, uint32_t(ipLength));
  std::string ip;
  ip.push_back(char(0x45));
  ip.push_back(0);
  putBE16(ip, uint16_t(ipLength));
  putBE16(ip, id);
  putBE16(ip, 0x4000);  // don't fragment
  ip.push_back(64);
  ip.push_back(17);  // UDP
  putBE16(ip, 0);    // checksum, below
  putAddress(ip, d.fromAddress);
  putAddress(ip, toAddress);
  // The header checksum is summed while its own field is still zero. Carries are folded until none
  // is left, as one fold can make another: 0x2FFFE becomes 0x10000, then 1.
  uint32_t sum = 0;
  for (size_t k = 0; k < 20; k += 2) sum += uint32_t(uint8_t(ip[k])) << 8 | uint8_t(ip[k + 1]);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  ip[10] = char((~sum >> 8) & 0xFF);
  ip[11] = char(~sum & 0xFF);
  out += ip;
  putBE16(out, d.fromPort);
  putBE16(out, toPort);
  putBE16(out, uint16_t(udpLength));
  putBE16(out, 0);  // no UDP checksum
  out.append(reinterpret_cast<const char*>(d.bytes.data()), d.bytes.size());
}

}  // namespace

UdpCapture::UdpCapture(Receiver receiver, bool keepDatagrams, uint16_t port)
    : mReceiver(std::move(receiver)), mKeep(keepDatagrams) {
  mSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (mSocket < 0) throw std::runtime_error("UdpCapture: no socket");
  // Past rmem_max only with CAP_NET_ADMIN; the plain request is capped.
  if (geteuid() != 0 || setsockopt(mSocket, SOL_SOCKET, SO_RCVBUFFORCE, &kWantedReceiveBuffer,
                                   sizeof(kWantedReceiveBuffer)) != 0) {
    setsockopt(mSocket, SOL_SOCKET, SO_RCVBUF, &kWantedReceiveBuffer, sizeof(kWantedReceiveBuffer));
  }
  // Read back because the kernel may grant a size other than the one asked for.
  socklen_t size = sizeof(mReceiveBuffer);
  getsockopt(mSocket, SOL_SOCKET, SO_RCVBUF, &mReceiveBuffer, &size);
  const int on = 1;
  // Makes the kernel attach the socket's drop counter to received messages, where run() picks it
  // up.
  setsockopt(mSocket, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof(on));

  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(mSocket);
    throw std::runtime_error("UdpCapture: cannot bind");
  }
  // With port 0 the kernel chooses the port during bind, so the number has to be asked for
  // afterwards.
  socklen_t length = sizeof(address);
  getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length);
  mPort = ntohs(address.sin_port);
  mWake = eventfd(0, EFD_CLOEXEC);
  // Started last: run() uses the socket and the eventfd as soon as it begins.
  mThread = std::thread([this] { run(); });
}

UdpCapture::~UdpCapture() {
  // The thread must be joined before the descriptors close, since it polls both of them.
  const uint64_t one = 1;
  if (write(mWake, &one, sizeof(one)) != sizeof(one)) perror("UdpCapture");
  mThread.join();
  close(mWake);
  close(mSocket);
}

void UdpCapture::run() {
  std::vector<std::vector<uint8_t>> buffers(kBatch, std::vector<uint8_t>(kMaxDatagram));
  std::vector<iovec> iovecs(kBatch);
  std::vector<mmsghdr> messages(kBatch);
  std::vector<std::vector<uint8_t>> controls(kBatch, std::vector<uint8_t>(CMSG_SPACE(sizeof(uint32_t))));
  std::vector<sockaddr_in> senders(kBatch);
  pollfd fds[2] = {{mSocket, POLLIN, 0}, {mWake, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) continue;
    // Checked ahead of the socket, so datagrams still queued when the capture is destroyed are not
    // delivered.
    if (fds[1].revents != 0) return;
    // recvmmsg overwrites the name and control lengths with what it received, so the headers are
    // set up afresh for each batch.
    for (unsigned i = 0; i < kBatch; i++) {
      iovecs[i] = {buffers[i].data(), buffers[i].size()};
      messages[i] = {};
      messages[i].msg_hdr.msg_name = &senders[i];
      messages[i].msg_hdr.msg_namelen = sizeof(senders[i]);
      messages[i].msg_hdr.msg_iov = &iovecs[i];
      messages[i].msg_hdr.msg_iovlen = 1;
      messages[i].msg_hdr.msg_control = controls[i].data();
      messages[i].msg_hdr.msg_controllen = controls[i].size();
    }
    // Takes what is queued, up to kBatch, without waiting for a full batch. With nothing to read
    // the loop goes back to poll, where it can also see the wake.
    const int n = recvmmsg(mSocket, messages.data(), kBatch, MSG_DONTWAIT, nullptr);
    if (n <= 0) continue;
    // One time stamp serves the whole batch, so its datagrams tie on arrivalNs.
    const int64_t now = monotonicNs();
    for (int i = 0; i < n; i++) {
      msghdr& header = messages[i].msg_hdr;
      for (cmsghdr* c = CMSG_FIRSTHDR(&header); c != nullptr; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL) {
          uint32_t dropped;
          memcpy(&dropped, CMSG_DATA(c), sizeof(dropped));
          // The kernel's counter is cumulative, so the newest value replaces the old one instead
          // of being added.
          mDrops.store(dropped);
        }
      }
      if (!mKeep && !mReceiver) continue;
      Datagram datagram{std::vector<uint8_t>(buffers[i].begin(),
                                             buffers[i].begin() + long(messages[i].msg_len)),
                        now, ntohl(senders[i].sin_addr.s_addr), ntohs(senders[i].sin_port)};
      // Listed before the receiver hears of it, so what it counted is there.
      if (mKeep) {
        std::lock_guard<std::mutex> l(mLock);
        mDatagrams.push_back(datagram);
        mChanged.notify_all();
      }
      if (mReceiver) mReceiver(datagram);
    }
  }
}

std::vector<UdpCapture::Datagram> UdpCapture::datagrams() const {
  std::lock_guard<std::mutex> l(mLock);
  return mDatagrams;
}

size_t UdpCapture::count() const {
  std::lock_guard<std::mutex> l(mLock);
  return mDatagrams.size();
}

void UdpCapture::clear() {
  std::lock_guard<std::mutex> l(mLock);
  mDatagrams.clear();
}

bool UdpCapture::waitForCount(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> l(mLock);
  // Without keepDatagrams the list stays empty, so any count above 0 runs into the timeout.
  return mChanged.wait_for(l, timeout, [&] { return mDatagrams.size() >= count; });
}

bool UdpCapture::sendTo(uint16_t port, const std::vector<uint8_t>& bytes) const {
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return sendto(mSocket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&address),
                sizeof(address)) == ssize_t(bytes.size());
}

bool UdpCapture::writePcap(const std::string& path) const { return writePcap(path, {this}); }

bool UdpCapture::writePcap(const std::string& path,
                           const std::vector<const UdpCapture*>& captures) {
  struct Entry {
    Datagram datagram;
    uint16_t toPort;
  };
  std::vector<Entry> all;
  for (const UdpCapture* capture : captures) {
    for (Datagram& d : capture->datagrams()) all.push_back({std::move(d), capture->port()});
  }
  // The sort must be stable: datagrams of one batch carry equal stamps and would otherwise lose
  // their order.
  std::stable_sort(all.begin(), all.end(), [](const Entry& a, const Entry& b) {
    return a.datagram.arrivalNs < b.datagram.arrivalNs;
  });
  std::string out;
  // Global header: magic, version 2.4, zone 0, accuracy 0, snap length,
  // link type 101 (raw IP).
  put32(out, 0xA1B23C4D);  // nanosecond time stamps
  put16(out, 2);
  put16(out, 4);
  put32(out, 0);
  put32(out, 0);
  put32(out, 65535);
  put32(out, 101);
  uint16_t id = 0;
  for (const Entry& e : all) putRecord(out, e.datagram, INADDR_LOOPBACK, e.toPort, id++);
  FILE* file = fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool ok = fwrite(out.data(), 1, out.size(), file) == out.size();
  // fclose flushes buffered data, so its result counts too. It comes first in the condition so
  // that the file is closed even after a short write.
  return fclose(file) == 0 && ok;
}

}  // namespace qast_test
