// The RTCP session on its own: the report it builds, read back by the
// independent RTCP reader; the parser fed the builder's datagrams through the
// network session's notifications; the timer, the peer check and the
// lifecycle over loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <errno.h>
#include <stdlib.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <looper/ABuffer.h>
#include <looper/AMessage.h>
#include <looper/testing/NetworkSessionControl.h>
#include <utils/List.h>
#include <utils/String8.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/Properties.h>

#include "media/HostName.h"
#include "media/Rtcp.h"
#include "tests/support/FreePorts.h"
#include "tests/support/MediaTestPeers.h"
#include "support/host/ProcessState.h"
#include "support/streamcheck/RtcpBuilder.h"
#include "support/streamcheck/RtcpReader.h"
#include "tests/support/UdpCapture.h"

namespace norla {
namespace qast {
namespace {

using android::ABuffer;
using android::ANDROID_LOG_DEBUG;
using android::ANDROID_LOG_ERROR;
using android::ANDROID_LOG_INFO;
using android::AMessage;
using android::List;
using android::sp;
using android::String8;
using android::testing::LogCapture;
using android::testing::NetworkSessionControl;
using android::testing::NetworkSessionRecord;
using android::testing::setProperty;
using qast_test::Bytes;
using qast_test::eventually;
using qast_test::rtcpFixture;
using qast_test::RtcpDatagramReport;
using qast_test::threadsNamed;
using qast_test::UdpCapture;
using Peer = RtcpTestPeer;

const char kTag[] = "Rtcp";
const char kParseError[] = "Could not parse RTCP packet";
// Five seconds in nanoseconds, more than 32 bits can hold.
const int64_t kWaitNs = 5000000000LL;

// What one datagram handed over, copied out of the packet objects.
struct Heard {
  // Filled in step with packets: types[i] is the type of packets[i].
  std::vector<uint32_t> types;
  std::vector<sp<RtcpPacket>> packets;
};

class RecordingListener : public Rtcp::IRtcpListener {
 public:
  // Records the delivery and wakes the waiters before it runs the hook. The hook is copied under
  // the lock and called outside it, so a hook may use this listener's own methods without
  // deadlock. A waiter can therefore return from waitForCalls while the hook is still running.
  void onReportAvailable(const List<sp<RtcpPacket>>& packets) override {
    Heard heard;
    for (const sp<RtcpPacket>& p : packets) {
      heard.types.push_back(p->type);
      heard.packets.push_back(p);
    }
    std::function<void()> hook;
    {
      std::lock_guard<std::mutex> l(mLock);
      mHeard.push_back(heard);
      hook = mHook;
    }
    mChanged.notify_all();
    if (hook) hook();
  }

  size_t calls() const {
    std::lock_guard<std::mutex> l(mLock);
    return mHeard.size();
  }
  // Counts deliveries since the listener was made, not since the previous wait: a test that has
  // seen one call must wait for 2 to see the next. Returns false after five seconds.
  bool waitForCalls(size_t count) const {
    std::unique_lock<std::mutex> l(mLock);
    return mChanged.wait_for(l, std::chrono::seconds(5), [&] { return mHeard.size() >= count; });
  }
  // Returns a copy, so the result stays valid while the looper thread records more. Before the
  // first delivery it is an empty Heard.
  Heard last() const {
    std::lock_guard<std::mutex> l(mLock);
    return mHeard.empty() ? Heard() : mHeard.back();
  }
  // Runs inside each onReportAvailable, after it recorded.
  void setHook(std::function<void()> hook) {
    // Replaces the hook for later deliveries; null removes it. A delivery that has already copied
    // the old hook still runs it.
    std::lock_guard<std::mutex> l(mLock);
    mHook = std::move(hook);
  }

 private:
  mutable std::mutex mLock;
  mutable std::condition_variable mChanged;
  std::vector<Heard> mHeard;
  std::function<void()> mHook;
};

// The host name the constructor reads, or a failed read.
void useHostName(const std::string& name, bool fails = false) {
  // The name and the flag are captured by value because the function stays installed after
  // useHostName has returned.
  setHostNameFunction([name, fails](char* out, size_t length) {
    if (fails) {
      errno = ENAMETOOLONG;
      return -1;
    }
    // gethostname(2) truncates and may leave the name unterminated.
    strncpy(out, name.c_str(), length);
    return 0;
  });
}

// Copies the buffer's current range, size() octets from data(), and not its whole capacity.
std::vector<uint8_t> rangeOf(const sp<ABuffer>& buffer) {
  return std::vector<uint8_t>(buffer->data(), buffer->data() + buffer->size());
}

// A socket bound to address:0, for datagrams from a host other than the sink.
class Sender {
 public:
  // Binds port 0, so the system picks a free port, and then reads the chosen number back with
  // getsockname. A failure of socket or bind shows in bound(), which a test has to check before it
  // relies on the address.
  explicit Sender(const char* address) {
    mFd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local = {};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address, &local.sin_addr);
    mBound = mFd >= 0 && bind(mFd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0;
    socklen_t length = sizeof(local);
    getsockname(mFd, reinterpret_cast<sockaddr*>(&local), &length);
    mPort = ntohs(local.sin_port);
  }
  ~Sender() { close(mFd); }
  bool bound() const { return mBound; }
  uint16_t port() const { return mPort; }
  bool sendTo(uint16_t port, const Bytes& bytes) const {
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    return sendto(mFd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                  sizeof(to)) == ssize_t(bytes.size());
  }

 private:
  int mFd = -1;
  bool mBound = false;
  uint16_t mPort = 0;
};

// Binds port on every address, as the session would, to show it is free.
bool portIsFree(uint16_t port) {
  // The address is left zero, which is INADDR_ANY, so a socket holding the port on a single
  // address is enough to make the bind fail. The probe closes its socket at once, and the answer
  // describes just that moment.
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0;
  close(fd);
  return ok;
}

class RtcpTest : public ::testing::Test {
 protected:
  // A fixed one-letter name gives each object the CNAME Qast@h unless a test installs another, so
  // expected octets do not depend on the machine.
  void SetUp() override { useHostName("h"); }
  void TearDown() override { setHostNameFunction(nullptr); }

  // The object gets a weak reference; the fixture's own member keeps the listener alive. A sink
  // port of 0 makes a receive-only object, and a local port of 0 leaves the choice to the system,
  // to be read from the session record.
  sp<Rtcp> make(uint16_t sinkRtcpPort, uint16_t localRtcpPort = 0, const char* sinkIp = "127.0.0.1") {
    return new Rtcp(android::wp<Rtcp::IRtcpListener>(listener), String8(sinkIp), sinkRtcpPort,
                    localRtcpPort);
  }

  // Started, with a session: its record in the network-session stand-in.
  NetworkSessionRecord started(const sp<Rtcp>& rtcp) {
    // These are EXPECT checks because the helper returns a value, which ASSERT does not allow.
    // After a failure the caller goes on with a default record.
    EXPECT_EQ(rtcp->start(), 0);
    NetworkSessionRecord record;
    EXPECT_TRUE(NetworkSessionControl::session(Peer::sessionID(rtcp), &record));
    return record;
  }

  // Hands the datagram over as the network session would, from the sink's
  // address, and waits for the listener or the parse error; false when
  // neither came.
  bool notify(const sp<Rtcp>& rtcp, const Bytes& bytes, bool* delivered,
              const std::string& from = "127.0.0.1") {
    // Both counts are taken before the injection, so that deliveries and errors from earlier
    // datagrams are not mistaken for the answer to this one. The log must not be cleared between
    // here and the end of the wait.
    const size_t calls = listener->calls();
    const size_t errors = log.count(ANDROID_LOG_ERROR, kTag, kParseError);
    if (!NetworkSessionControl::injectDatagram(Peer::sessionID(rtcp), bytes, from, 40000)) {
      return false;
    }
    // The datagram is handled on another thread, hence the polling. Either outcome ends the wait,
    // and a refused datagram need not run into the timeout.
    bool done = eventually(
        [&] {
          return listener->calls() > calls || log.count(ANDROID_LOG_ERROR, kTag, kParseError) > errors;
        },
        std::chrono::seconds(5));
    *delivered = listener->calls() > calls;
    return done;
  }

  sp<RecordingListener> listener = new RecordingListener;
  LogCapture log;
};

TEST_F(RtcpTest, SenderReportHoldsTheRecordAndTheCname) {
  sp<Rtcp> rtcp = make(0);
  sp<ABuffer> report = rtcp->createSenderReport(0x11223344, 0x0102030405060708ULL, 0x0A0B0C0D, 5,
                                                6580);
  // A length field counts 32-bit words less one: 6 gives (6 + 1) * 4 = 28 octets for the sender
  // report and 4 gives 20 for the SDES, 48 in all. The SSRC stands least significant octet first,
  // while the other numbers are in network order: 6580 is 00 00 19 B4. The item 01 06 is a CNAME
  // of six characters.
  const std::vector<uint8_t> expected = {
      0x80, 0xC8, 0x00, 0x06, 0x44, 0x33, 0x22, 0x11, 0x01, 0x02, 0x03, 0x04,
      0x05, 0x06, 0x07, 0x08, 0x0A, 0x0B, 0x0C, 0x0D, 0x00, 0x00, 0x00, 0x05,
      0x00, 0x00, 0x19, 0xB4, 0x81, 0xCA, 0x00, 0x04, 0x44, 0x33, 0x22, 0x11,
      0x01, 0x06, 0x51, 0x61, 0x73, 0x74, 0x40, 0x68, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(rangeOf(report), expected);
  EXPECT_EQ(report->capacity(), 1500u);
  EXPECT_EQ(report->offset(), 0u);

  struct Case {
    const char* label;
    std::string hostName;
    bool fails;
    std::string cname;
    size_t sdesOctets;
    uint16_t lengthField;
    size_t padding;
  };
  // The SDES takes 4 octets of header, 4 of SSRC, 2 of item header, the CNAME and one end octet,
  // rounded up to a multiple of four. For Qast@abcde that is 4 + 4 + 2 + 10 + 1 = 21, so 24
  // octets, a length field of 5 and 3 octets of padding. The 254-letter name is cut to 250,
  // because an item's length is one octet and the CNAME may not pass 255.
  const Case cases[] = {
      {"empty", "", false, "Qast@", 16, 3, 0},
      {"h", "h", false, "Qast@h", 20, 4, 3},
      {"abcd", "abcd", false, "Qast@abcd", 20, 4, 0},
      {"abcde", "abcde", false, "Qast@abcde", 24, 5, 3},
      {"read fails", "", true, "Norla Qast", 24, 5, 3},
      {"254 a", std::string(254, 'a'), false, "Qast@" + std::string(250, 'a'), 268, 66, 2},
      // Longer than the buffer: the last character read is forced to NUL.
      {"300 a", std::string(300, 'a'), false, "Qast@" + std::string(250, 'a'), 268, 66, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    log.clear();
    useHostName(c.hostName, c.fails);
    // A new object for each case, because the host name is read by the constructor and a later
    // change would not reach an existing one.
    sp<Rtcp> other = make(0);
    EXPECT_EQ(Peer::cname(other), String8(c.cname.c_str()));
    EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, "Could not get hostname, using default value"),
              c.fails ? 1u : 0u);
    const std::vector<uint8_t> bytes = rangeOf(other->createSenderReport(0xA1B2C3D4, 1, 2, 3, 4));
    RtcpDatagramReport read = qast_test::readRtcpDatagram(bytes);
    EXPECT_TRUE(read.faults.empty()) << read.faultText();
    ASSERT_EQ(read.packets.size(), 2u);
    const qast_test::RtcpPacketRecord& sdes = read.packets[1];
    EXPECT_EQ(sdes.type, 202);
    EXPECT_EQ(sdes.count, 1);
    EXPECT_EQ(sdes.size, c.sdesOctets);
    EXPECT_EQ(sdes.length, c.lengthField);
    // The sender report in front has no report blocks and takes 28 octets in each case, so the
    // SDES begins at offset 28.
    EXPECT_EQ(bytes.size(), 28 + c.sdesOctets);
    EXPECT_EQ(read.cname(), c.cname);
    ASSERT_EQ(sdes.chunks.size(), 1u);
    EXPECT_EQ(sdes.chunks[0].items.size(), 1u);
    // The SSRC as the RTP headers carry it, least significant octet first.
    const qast_test::SsrcOctets ssrc = {0xD4, 0xC3, 0xB2, 0xA1};
    EXPECT_EQ(read.packets[0].ssrcOctets, ssrc);
    EXPECT_EQ(sdes.chunks[0].ssrcOctets, ssrc);
    // The end octet, then zeros to the boundary.
    const size_t itemEnd = 28 + 10 + c.cname.size();
    for (size_t i = itemEnd; i < bytes.size(); i++) EXPECT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes.size() - itemEnd - 1, c.padding);
  }

  // Too little room: nothing is appended.
  useHostName("h");
  sp<Rtcp> small = make(0);
  // With 28 of 40 octets in use, 12 remain, and the SDES for Qast@h needs 20. The offset and size
  // must come back unchanged, so a refused append leaves the report in front of it as it was.
  sp<ABuffer> buffer = new ABuffer(40);
  buffer->setRange(0, 28);
  small->appendSdes(buffer, 1);
  EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, "buffer too small"), 1u);
  EXPECT_EQ(buffer->offset(), 0u);
  EXPECT_EQ(buffer->size(), 28u);
}

TEST_F(RtcpTest, NtpTimeCountsFromNineteenHundred) {
  struct Case {
    uint64_t us;
    uint64_t ntp;
  };
  // The upper 32 bits are seconds since 1900, where 0x83AA7E80 is 2208988800, the distance to
  // 1970. The lower 32 bits are a binary fraction, rounded down: 1 us is 2^32 / 10^6 = 4294.97,
  // stored as 4294 or 0x10C6, and half a second is 0x80000000.
  const Case cases[] = {
      {0, 0x83AA7E8000000000ULL},         {1, 0x83AA7E80000010C6ULL},
      {500000, 0x83AA7E8080000000ULL},    {999999, 0x83AA7E80FFFFEF39ULL},
      {1500000, 0x83AA7E8180000000ULL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rtcp::getNtpTime(c.us), c.ntp) << c.us;
    // Back through the reader's own conversion, within a microsecond.
    const uint64_t back = qast_test::ntpToMicroseconds(uint32_t(c.ntp >> 32), uint32_t(c.ntp));
    // Equality is exact although the fraction was rounded down: 4294 units are 0.9998 us, so the
    // reader's conversion must not truncate, or it would return 0 for the 1 us case.
    EXPECT_EQ(back, c.us + 2208988800ULL * 1000000ULL) << c.us;
  }
}

TEST_F(RtcpTest, IntervalIsReadAsAtoiWouldWithoutOverflow) {
  struct Case {
    const char* value;  // null: unset
    uint64_t ms;
  };
  // Leading space, a plus sign and trailing text are accepted as atoi does. A value that is not
  // positive or does not fit an int gives the default of 10000: 2147483647 is kept, 2147483648 is
  // not. The unset case has to stay first, since it does not clear the property and would
  // otherwise see the value of the case before it.
  const Case cases[] = {
      {nullptr, 10000}, {"2000", 2000},         {"abc", 10000}, {"0", 10000},
      {"-5", 10000},    {"99999999999", 10000}, {" 300", 300},  {"15ms", 15},
      {"2147483647", 2147483647}, {"2147483648", 10000}, {"+40", 40}, {"", 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    if (c.value != nullptr) setProperty("qast.video.udpmetrics.freqms", c.value);
    EXPECT_EQ(Peer::intervalMs(make(0)), c.ms);
  }
}

TEST_F(RtcpTest, ConstructorOpensNothingAndLogsItsSettings) {
  sp<Rtcp> rtcp = make(5002, 5003, "192.168.4.9");
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag,
                      "Sink IP = 192.168.4.9, Sink RTCP Port = 5002, Local RTCP Port = 5003, "
                      "CNAME = Qast@h"),
            1u);
  EXPECT_TRUE(NetworkSessionControl::sessions().empty());
  EXPECT_EQ(threadsNamed("RtcpLooper"), 0);
  EXPECT_EQ(Peer::sessionID(rtcp), 0);
  // The listener is held weakly, so promoting the reference must give back the very object the
  // fixture owns.
  EXPECT_EQ(Peer::listener(rtcp).promote(), listener);
}

// The parse table: the result and the messages of parse itself, then the
// same datagram through a notification from the sink.
TEST_F(RtcpTest, ParseTable) {
  // A check receives what the listener heard. Having one at all means that a delivery is expected,
  // even when the check is for an empty list.
  typedef std::function<void(const Heard&)> Check;
  struct Case {
    const char* fixture;
    android::status_t result;
    const char* line;  // the error parse logs, or null
    Check check;       // of what was delivered; null: nothing is
  };
  // These casts are unchecked, so a check must first assert the packet types at the positions it
  // reads. With at(), an index past the end throws instead of reading beyond the vector.
  auto rrOf = [](const Heard& h, size_t i) {
    return static_cast<RtcpRR*>(h.packets.at(i).get());
  };
  auto sdesOf = [](const Heard& h, size_t i) {
    return static_cast<RtcpSdes*>(h.packets.at(i).get());
  };
  auto byeOf = [](const Heard& h, size_t i) {
    return static_cast<RtcpBye*>(h.packets.at(i).get());
  };
  auto types = [](std::vector<uint32_t> expected) {
    // The expected list is captured by value because the returned function outlives this call.
    return [expected](const Heard& h) { EXPECT_EQ(h.types, expected); };
  };
  // The first block has values at the edge of their fields: 16777215 is the largest 24-bit loss
  // count, here read as unsigned, and 0x0003FFFE splits into 3 cycles in the upper half and
  // sequence number 65534 in the lower.
  auto checkRr2 = [rrOf](const Heard& h, size_t i) {
    RtcpRR* rr = rrOf(h, i);
    EXPECT_EQ(rr->ssrc, 0xAABBCCDDu);
    ASSERT_EQ(rr->reports.size(), 2u);
    const RtcpReport& a = *rr->reports.begin();
    const RtcpReport& b = *++rr->reports.begin();
    EXPECT_EQ(a.ssrc, 0x11223344u);
    EXPECT_EQ(a.fractionLost, 0x80);
    EXPECT_EQ(a.cumulativeLost, 16777215u);
    EXPECT_EQ(a.extHighestSeq, 0x0003FFFEu);
    EXPECT_EQ(a.seqCycles, 3);
    EXPECT_EQ(a.highestSeq, 65534);
    EXPECT_EQ(a.jitter, 0x1234u);
    EXPECT_EQ(a.lsr, 0x7E800000u);
    EXPECT_EQ(a.dlsr, 0x00010000u);
    EXPECT_EQ(b.ssrc, 0x01020304u);
    EXPECT_EQ(b.cumulativeLost, 7u);
    EXPECT_EQ(b.highestSeq, 100);
    EXPECT_EQ(b.seqCycles, 0);
  };
  const char* overrunLine = nullptr;  // checked below, per type
  // Accepted datagrams reach the listener even when none of their packets is kept: an empty one, a
  // lone sender report and an unknown type each give a call with an empty list. A rejected
  // datagram gives no call. In the length case the header claims 32 octets, which is more than the
  // 28 that arrived.
  const Case cases[] = {
      {"empty", 0, nullptr, types({})},
      {"short_3", -1007, "Incorrect RTCP header length, expected 4, got 3", nullptr},
      {"version_1", -1010, "Incorrect RTCP version", nullptr},
      {"padding_short_8", -1007, "Padding present, but packet length too short", nullptr},
      {"padding_ff_12", -1007, "Padding present, but packet length too short", nullptr},
      {"length_overrun", -1007, "Invalid packet length. Packet length is 32, total size is 28",
       nullptr},
      {"sr_sdes", 0, nullptr,
       [&](const Heard& h) {
         // The sender report ahead of the SDES is stepped over and not handed on, so the SDES is
         // the first packet in the list.
         ASSERT_EQ(h.types, std::vector<uint32_t>{202});
         RtcpSdes* sdes = sdesOf(h, 0);
         ASSERT_EQ(sdes->chunks.size(), 1u);
         const RtcpSdesChunk& chunk = *sdes->chunks.begin();
         EXPECT_EQ(chunk.ssrc, 0x11223344u);
         ASSERT_EQ(chunk.items.size(), 2u);
         EXPECT_EQ(chunk.items.begin()->type, 1u);
         EXPECT_EQ(chunk.items.begin()->text, String8("Qast@h"));
         EXPECT_EQ((++chunk.items.begin())->type, 2u);
         EXPECT_EQ((++chunk.items.begin())->text, String8("Qast"));
       }},
      {"sr_alone", 0, nullptr, types({})},
      {"rr_count_0", 0, nullptr,
       [&](const Heard& h) {
         ASSERT_EQ(h.types, std::vector<uint32_t>{201});
         EXPECT_EQ(rrOf(h, 0)->ssrc, 0xAABBCCDDu);
         EXPECT_TRUE(rrOf(h, 0)->reports.empty());
       }},
      {"rr_count_2", 0, nullptr,
       [&](const Heard& h) {
         ASSERT_EQ(h.types, std::vector<uint32_t>{201});
         checkRr2(h, 0);
       }},
      {"sdes_2_chunks", 0, nullptr,
       [&](const Heard& h) {
         ASSERT_EQ(h.types, std::vector<uint32_t>{202});
         RtcpSdes* sdes = sdesOf(h, 0);
         std::string seen;
         for (const RtcpSdesChunk& chunk : sdes->chunks) {
           seen += std::to_string(chunk.ssrc) + ":";
           for (const RtcpSdesItem& item : chunk.items) {
             seen += std::to_string(item.type) + "=" + item.text.c_str() + ";";
           }
         }
         // Flattening chunks and items into one string checks their order along with their values.
         // The item 6=; shows that an item without text is kept and not taken for the end of the
         // chunk.
         EXPECT_EQ(seen, std::to_string(0xAABBCCDDu) + ":1=sink@host;6=;" +
                             std::to_string(0x01020304u) + ":2=Other;7=note;");
       }},
      {"bye_1", 0, nullptr,
       [&](const Heard& h) {
         ASSERT_EQ(h.types, std::vector<uint32_t>{203});
         ASSERT_EQ(byeOf(h, 0)->ssrcs.size(), 1u);
         EXPECT_EQ(*byeOf(h, 0)->ssrcs.begin(), 0xAABBCCDDu);
         EXPECT_EQ(byeOf(h, 0)->reason, String8(""));
       }},
      {"bye_2_reason", 0, nullptr,
       [&](const Heard& h) {
         ASSERT_EQ(h.types, std::vector<uint32_t>{203});
         ASSERT_EQ(byeOf(h, 0)->ssrcs.size(), 2u);
         EXPECT_EQ(*byeOf(h, 0)->ssrcs.begin(), 0xAABBCCDDu);
         EXPECT_EQ(*++byeOf(h, 0)->ssrcs.begin(), 0x01020304u);
         EXPECT_EQ(byeOf(h, 0)->reason, String8("bye"));
       }},
      {"bye_1_padded", 0, nullptr,
       [&](const Heard& h) {
         ASSERT_EQ(h.types, std::vector<uint32_t>{203});
         EXPECT_EQ(byeOf(h, 0)->ssrcs.size(), 1u);
         EXPECT_EQ(byeOf(h, 0)->reason, String8(""));
       }},
      {"app_rr", 0, nullptr,
       [&](const Heard& h) {
         // The APP packet is skipped by its length and the receiver report behind it is still read
         // in full.
         ASSERT_EQ(h.types, std::vector<uint32_t>{201});
         checkRr2(h, 0);
       }},
      {"type_210", 0, nullptr, types({})},
      {"rr_bye_sdes", 0, nullptr,
       [&](const Heard& h) {
         // Packets are delivered in the order of the datagram, not sorted by type.
         ASSERT_EQ(h.types, (std::vector<uint32_t>{201, 203, 202}));
         checkRr2(h, 0);
         EXPECT_EQ(byeOf(h, 1)->reason, String8("done"));
         EXPECT_EQ(sdesOf(h, 2)->chunks.begin()->items.begin()->text, String8("sink@host"));
       }},
      {"overrun_rr_count_2_one_block", -1007,
       "RTCP packet type 201 overruns its length of 28 octets", nullptr},
      {"overrun_sdes_count_2_one_chunk", -1007,
       "RTCP packet type 202 overruns its length of 12 octets", nullptr},
      {"overrun_sdes_item", -1007, "RTCP packet type 202 overruns its length of 8 octets", nullptr},
      {"overrun_sdes_unterminated", -1007, "RTCP packet type 202 overruns its length of 8 octets",
       nullptr},
      {"overrun_bye_count_3_two_ssrcs", -1007,
       "RTCP packet type 203 overruns its length of 8 octets", nullptr},
      {"overrun_bye_reason", -1007, "RTCP packet type 203 overruns its length of 8 octets",
       nullptr},
      {"rr_then_version_1", -1010, "Incorrect RTCP version", nullptr},
  };
  (void)overrunLine;

  sp<Rtcp> rtcp = make(0);
  // One session serves the whole table, so a rejected datagram must also leave the object able to
  // take the next.
  started(rtcp);
  size_t covered = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    const Bytes bytes = rtcpFixture(c.fixture);
    // Apart from the fixture that is meant to be empty, no octets means that the name was not
    // found, and the case would otherwise pass or fail for the wrong reason.
    ASSERT_TRUE(!bytes.empty() || std::string(c.fixture) == "empty") << "no such fixture";
    covered++;

    log.clear();
    sp<ABuffer> buffer = new ABuffer(bytes.size());
    // Skipped for the empty datagram because its data pointer may be null, which memcpy does not
    // allow even for a length of 0.
    if (!bytes.empty()) memcpy(buffer->data(), bytes.data(), bytes.size());
    List<sp<RtcpPacket>> packets;
    EXPECT_EQ(rtcp->parse(buffer, packets), c.result);
    if (c.result != 0) {
      EXPECT_TRUE(packets.empty());
    }
    if (c.line != nullptr) {
      EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, c.line), 1u);
    }

    // The direct parse has already logged its own error. Clearing here lets the counts below
    // describe the notification alone.
    log.clear();
    bool delivered = false;
    ASSERT_TRUE(notify(rtcp, bytes, &delivered));
    EXPECT_EQ(delivered, c.check != nullptr);
    EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, kParseError), c.check != nullptr ? 0u : 1u);
    if (delivered && c.check) c.check(listener->last());
  }
  // Every datagram of the table is one of the fuzz seeds too.
  EXPECT_EQ(covered, qast_test::rtcpParseFixtures().size());

  // A valid packet before a bad one: nothing of the datagram is kept.
  List<sp<RtcpPacket>> kept;
  const Bytes bad = rtcpFixture("rr_then_version_1");
  // ABuffer built over existing memory borrows it instead of copying, so bad has to outlive the
  // buffer. The cast is needed because that constructor takes a non-const pointer.
  sp<ABuffer> buffer = new ABuffer(const_cast<uint8_t*>(bad.data()), bad.size());
  EXPECT_EQ(rtcp->parse(buffer, kept), -1010);
  EXPECT_TRUE(kept.empty());

  sp<RtcpPacket> out;
  const uint8_t body[8] = {};
  // A null body is refused with -EINVAL before the length or the count matters, and out is left
  // unset.
  EXPECT_EQ(rtcp->parseRR(nullptr, 8, 0, out), -22);
  EXPECT_EQ(rtcp->parseSdes(nullptr, 8, 0, out), -22);
  EXPECT_EQ(rtcp->parseBye(nullptr, 8, 0, out), -22);
  EXPECT_EQ(out, nullptr);
  // A zero-length body is no reason to read before or after it.
  EXPECT_EQ(rtcp->parseRR(body, 0, 0, out), -1007);
  // SDES and BYE are given a count of 1, which promises data that an empty body cannot hold. The
  // receiver report fails even with a count of 0, because the reporter's own SSRC comes before its
  // blocks.
  EXPECT_EQ(rtcp->parseSdes(body, 0, 1, out), -1007);
  EXPECT_EQ(rtcp->parseBye(body, 0, 1, out), -1007);
}

TEST_F(RtcpTest, OnlyTheSinksAddressIsHeard) {
  sp<Rtcp> rtcp = make(0);
  const NetworkSessionRecord session = started(rtcp);
  Sender stranger("127.0.0.2");
  ASSERT_TRUE(stranger.bound());
  const std::string ignored =
      "Ignoring RTCP datagram from 127.0.0.2:" + std::to_string(stranger.port());
  // A good and a malformed datagram are both tried. The malformed one must not even log a parse
  // error, which shows that the sender is checked before the content is parsed.
  for (const char* fixture : {"rr_count_2", "short_3"}) {
    SCOPED_TRACE(fixture);
    log.clear();
    ASSERT_TRUE(stranger.sendTo(session.localPort, rtcpFixture(fixture)));
    // Waiting for this line shows that the datagram has been handled. Without it the zero counts
    // below could pass just because nothing had arrived yet.
    EXPECT_TRUE(log.waitFor(ANDROID_LOG_DEBUG, kTag, ignored, kWaitNs));
    EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, kParseError), 0u);
    EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, "Incorrect RTCP header length, expected 4, got 3"),
              0u);
    EXPECT_EQ(listener->calls(), 0u);
  }
  // From the sink's address, and from a port that is not its RTCP port.
  UdpCapture sink;
  ASSERT_TRUE(sink.sendTo(session.localPort, rtcpFixture("rr_count_2")));
  ASSERT_TRUE(listener->waitForCalls(1));
  EXPECT_EQ(listener->last().types, std::vector<uint32_t>{201});
  // A name that is not an address is no match either.
  bool delivered = true;
  ASSERT_TRUE(NetworkSessionControl::injectDatagram(session.sessionID, rtcpFixture("rr_count_0"),
                                                    "localhost", 1));
  // The text is not resolved as a host name, although localhost would lead to the sink's address.
  // The wait also makes sure that the datagram was handled before the call count is compared.
  EXPECT_TRUE(log.waitFor(ANDROID_LOG_DEBUG, kTag, "Ignoring RTCP datagram from localhost:1",
                          kWaitNs));
  (void)delivered;
  EXPECT_EQ(listener->calls(), 1u);
}

TEST_F(RtcpTest, SenderReportsGoToTheSinkEveryInterval) {
  // Set before the object is made, so that the 100 ms apply from its first report.
  setProperty("qast.video.udpmetrics.freqms", "100");
  UdpCapture sink;
  sp<Rtcp> rtcp = make(sink.port());
  RtcpStatistics stats;
  stats.ssrc = 0x0A0B0C0D;
  stats.packetCount = 17;
  stats.octetCount = 17 * 1316;
  // Given before start, so that the very first report already carries these counts.
  rtcp->updateStats(stats);
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Taken before start, so the measured time can only be longer than the timer's own wait, and a
  // full interval is a fair lower limit. It has to be the same clock as the capture's arrival
  // times.
  const int64_t startNs = int64_t(now.tv_sec) * 1000000000LL + now.tv_nsec;
  const NetworkSessionRecord session = started(rtcp);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag,
                      "Created RTCP listening session, id = " + std::to_string(session.sessionID)),
            1u);
  EXPECT_EQ(session.remoteHost, "127.0.0.1");
  EXPECT_EQ(session.remotePort, sink.port());
  ASSERT_TRUE(sink.waitForCount(3, std::chrono::seconds(5)));
  const std::vector<UdpCapture::Datagram> got = sink.datagrams();
  // Not before one interval has gone.
  EXPECT_GE(got[0].arrivalNs - startNs, 100000000LL);
  for (size_t i = 0; i < got.size(); i++) {
    SCOPED_TRACE(i);
    RtcpDatagramReport read = qast_test::readRtcpDatagram(got[i].bytes);
    EXPECT_TRUE(read.faults.empty()) << read.faultText();
    ASSERT_EQ(read.packets.size(), 2u);
    const qast_test::RtcpPacketRecord& sr = read.packets[0];
    EXPECT_EQ(sr.type, 200);
    EXPECT_EQ(sr.packetCount, 17u);
    EXPECT_EQ(sr.octetCount, 17u * 1316);
    // The SSRC 0x0A0B0C0D appears with its least significant octet first, to match the RTP headers
    // of the same stream.
    EXPECT_EQ(sr.ssrcOctets, (qast_test::SsrcOctets{0x0D, 0x0C, 0x0B, 0x0A}));
    EXPECT_EQ(read.cname(), "Qast@h");
    EXPECT_EQ(got[i].fromPort, session.localPort);
    // The RTP timestamp is the NTP time's 90 kHz count, within a tick.
    const uint64_t us = qast_test::ntpToMicroseconds(sr.ntpSeconds, sr.ntpFraction) -
                        2208988800ULL * 1000000ULL;
    // 90000 ticks per 1000000 us reduces to 9 / 100, so one second gives 90000. The product is
    // formed in 64 bits and then cut to 32, where it wraps just as the RTP timestamp does.
    const uint32_t rtp = uint32_t(us * 9 / 100);
    // Adding 1 before the unsigned comparison accepts differences of -1, 0 and 1, which become 0,
    // 1 and 2. A difference of -2 wraps to 4294967295 and fails. This also holds where the
    // timestamps themselves wrap.
    EXPECT_LE(uint32_t(sr.rtpTimestamp - rtp + 1), 2u) << sr.rtpTimestamp << " " << rtp;
    if (i > 0) {
      const double gapMs = double(got[i].arrivalNs - got[i - 1].arrivalNs) / 1e6;
      // Slightly less than the interval, because a report that arrives late shortens the gap to a
      // punctual one behind it.
      EXPECT_GE(gapMs, 90.0);
    }
  }
  // The record keeps the times of the last report.
  const RtcpStatistics last = Peer::lastStats(rtcp);
  EXPECT_NE(last.ntpTime, 0u);
  // Sending fills in the report times but does not count as an update; the one counted is the call
  // to updateStats above.
  EXPECT_EQ(Peer::statsUpdates(rtcp), 1u);
}

TEST_F(RtcpTest, ReceiveOnlySessionParsesAndNeverSends) {
  setProperty("qast.video.udpmetrics.freqms", "50");
  sp<Rtcp> rtcp = make(0);
  const NetworkSessionRecord session = started(rtcp);
  EXPECT_EQ(session.remotePort, 0u);
  UdpCapture sink;
  ASSERT_TRUE(sink.sendTo(session.localPort, rtcpFixture("rr_bye_sdes")));
  ASSERT_TRUE(listener->waitForCalls(1));
  // Four intervals of 50 ms, enough for a wrongly armed timer to show itself in the session's list
  // of sent datagrams.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  NetworkSessionRecord after;
  ASSERT_TRUE(NetworkSessionControl::session(session.sessionID, &after));
  EXPECT_TRUE(after.sent.empty());
  // scheduleRtcpSR on a receive-only object arms nothing twice.
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "RTCP SR already scheduled or session not initialized."),
            0u);
}

TEST_F(RtcpTest, NotificationsOtherThanDatagrams) {
  setProperty("qast.video.udpmetrics.freqms", "100");
  UdpCapture sink;
  // The flag is the send field of the error notification, so both directions are covered. Each
  // pass makes a new object because the error ends its session.
  for (int send : {1, 0}) {
    SCOPED_TRACE(send);
    log.clear();
    sp<Rtcp> rtcp = make(sink.port());
    const NetworkSessionRecord session = started(rtcp);
    ASSERT_TRUE(NetworkSessionControl::injectConnected(session.sessionID));
    ASSERT_TRUE(log.waitFor(ANDROID_LOG_ERROR, kTag,
                            "Reason: kWhatConnected -- unexpected msg for UDP!", kWaitNs));
    ASSERT_TRUE(NetworkSessionControl::injectReason(session.sessionID, 7));
    // The unknown reason leaves no line; a datagram after it shows it passed.
    ASSERT_TRUE(NetworkSessionControl::injectDatagram(session.sessionID, rtcpFixture("rr_count_0"),
                                                      "127.0.0.1", 1));
    // The listener belongs to the fixture and keeps its count over both passes, so the second pass
    // waits for the second call.
    ASSERT_TRUE(listener->waitForCalls(send == 1 ? 1 : 2));
    NetworkSessionRecord record;
    ASSERT_TRUE(NetworkSessionControl::session(session.sessionID, &record));
    // Neither the unexpected connected notification nor the unknown reason closes the session; the
    // error injected next does.
    EXPECT_FALSE(record.destroyed);

    ASSERT_TRUE(NetworkSessionControl::injectError(session.sessionID, -111, send, "sendto"));
    const std::string line = std::string("Error occurred in during RTCP ") +
                             (send ? "send" : "receive") +
                             ", code: -111, detail: sendto, strerror: Connection refused";
    ASSERT_TRUE(log.waitFor(ANDROID_LOG_ERROR, kTag, line, kWaitNs));
    // Polled, since the log line can be visible before the session has been destroyed.
    ASSERT_TRUE(eventually([&] {
      return NetworkSessionControl::session(session.sessionID, &record) && record.destroyed;
    }));
    EXPECT_EQ(Peer::sessionID(rtcp), 0);
    // Drops the reports that went out before the error. The 300 ms after it are three intervals,
    // in which a timer still running would send.
    sink.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(sink.count(), 0u);
    EXPECT_EQ(rtcp->stop(), 0);
  }
}

TEST_F(RtcpTest, WithoutAListenerDatagramsAreDropped) {
  for (bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "gone" : "never set");
    log.clear();
    // The only strong reference. Clearing it before start leaves the object with a weak reference
    // that can no longer be promoted, and the other pass uses one that was never set.
    sp<RecordingListener> own = new RecordingListener;
    sp<Rtcp> rtcp = new Rtcp(gone ? android::wp<Rtcp::IRtcpListener>(own)
                                  : android::wp<Rtcp::IRtcpListener>(),
                             String8("127.0.0.1"), 0, 0);
    own.clear();
    started(rtcp);
    ASSERT_TRUE(NetworkSessionControl::injectDatagram(Peer::sessionID(rtcp),
                                                      rtcpFixture("rr_count_2"), "127.0.0.1", 1));
    // The datagram is well formed; the same error line stands for having nobody to deliver it to.
    EXPECT_TRUE(log.waitFor(ANDROID_LOG_ERROR, kTag, kParseError, kWaitNs));
  }
}

TEST_F(RtcpTest, NotificationsWithoutTheirFieldsAreFatal) {
  // Runs in the child process of a death test, so the session and its threads are made inside it.
  // The failing CHECK is reached on another thread, and the sleep keeps the child alive until
  // then. If nothing aborts, the function returns and the death test fails.
  auto dies = [&](const std::function<void(const sp<AMessage>&)>& fill) {
    sp<Rtcp> rtcp = make(0);
    rtcp->start();
    NetworkSessionControl::injectFields(Peer::sessionID(rtcp), fill);
    std::this_thread::sleep_for(std::chrono::seconds(10));
  };
  EXPECT_DEATH(dies([](const sp<AMessage>&) {}),
               "CHECK\\(msg->findInt32\\(\"reason\", &reason\\)\\) failed");
  // Reason 4 is handled as a datagram, so the first thing missed is its data buffer.
  EXPECT_DEATH(dies([](const sp<AMessage>& m) { m->setInt32("reason", 4); }),
               "CHECK\\(msg->findBuffer\\(\"data\", &data\\)\\) failed");
  // Reason 0 is handled as an error. With err and send present, the CHECK that fails is the one
  // for detail, which shows that the other two fields were found.
  EXPECT_DEATH(dies([](const sp<AMessage>& m) {
                 m->setInt32("reason", 0);
                 m->setInt32("err", -1);
                 m->setInt32("send", 0);
               }),
               "CHECK\\(msg->findString\\(\"detail\", &detail\\)\\) failed");
}

TEST_F(RtcpTest, SessionThatCannotBeCreatedIsLoggedAndStartStillSucceeds) {
  // Taken on every address, as the session would bind it.
  int taken = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  // Bound to every address with a port chosen by the system. The socket stays open until the end
  // of the test, so that the first case meets a port in use.
  ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr*>(&local), sizeof(local)), 0);
  socklen_t length = sizeof(local);
  getsockname(taken, reinterpret_cast<sockaddr*>(&local), &length);
  const uint16_t port = ntohs(local.sin_port);

  struct Case {
    const char* sinkIp;
    uint16_t localPort;
    const char* line;
  };
  // The first case fails on the local port with -EADDRINUSE. The second fails on the sink address
  // with -EINVAL, since 1.2.3 has three parts and is not a dotted quad.
  const Case cases[] = {
      {"127.0.0.1", port, "Could not create RTCP session, error -98, strerror = Address already in use"},
      {"1.2.3", 0, "Could not create RTCP session, error -22, strerror = Invalid argument"},
  };
  setProperty("qast.video.udpmetrics.freqms", "50");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    log.clear();
    // The sink port is not 0, so this is a sending object and the missing timer below is due to
    // the missing session.
    sp<Rtcp> rtcp = make(9, c.localPort, c.sinkIp);
    EXPECT_EQ(rtcp->start(), 0);
    EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, c.line), 1u);
    EXPECT_EQ(Peer::sessionID(rtcp), 0);
    EXPECT_TRUE(NetworkSessionControl::sessions().empty());
    // No timer without a session.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(rtcp->stop(), 0);
  }
  close(taken);
}

TEST_F(RtcpTest, FailedSendEndsTheReportsUntilTheNextStart) {
  setProperty("qast.video.udpmetrics.freqms", "50");
  UdpCapture sink;
  sp<Rtcp> rtcp = make(sink.port());
  // Set before start, so the first report already meets the failure.
  NetworkSessionControl::failSends(-101);
  started(rtcp);
  ASSERT_TRUE(log.waitFor(ANDROID_LOG_ERROR, kTag,
                          "RTCP send request failed with error -101, errno = Network is unreachable",
                          kWaitNs));
  // Three intervals with still a single error line: a failed send does not arm the timer again.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag,
                      "RTCP send request failed with error -101, errno = Network is unreachable"),
            1u);
  EXPECT_EQ(sink.count(), 0u);
  NetworkSessionControl::failSends(0);
  // Sending would work again by now, yet nothing arrives. Reports come back with the stop and
  // start below, not with the end of the failure.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(sink.count(), 0u);
  EXPECT_EQ(rtcp->stop(), 0);
  EXPECT_EQ(rtcp->start(), 0);
  // Two reports, because one alone would not show that the timer arms itself again.
  EXPECT_TRUE(sink.waitForCount(2, std::chrono::seconds(5)));
}

TEST_F(RtcpTest, StartAndStopOwnTheLooperTheSessionAndThePort) {
  setProperty("qast.video.udpmetrics.freqms", "50");
  UdpCapture sink;
  // A port number known in advance, so that the test can later check that the session has given it
  // back.
  const uint16_t port = qast_test::releasedUdpPort();
  sp<Rtcp> rtcp = make(sink.port(), port);
  EXPECT_EQ(threadsNamed("RtcpLooper"), 0);
  const NetworkSessionRecord session = started(rtcp);
  EXPECT_EQ(session.localPort, port);
  EXPECT_EQ(threadsNamed("RtcpLooper"), 1);
  // A second start changes nothing.
  EXPECT_EQ(rtcp->start(), 0);
  EXPECT_EQ(NetworkSessionControl::sessions().size(), 1u);
  EXPECT_EQ(threadsNamed("RtcpLooper"), 1);
  ASSERT_TRUE(sink.waitForCount(2, std::chrono::seconds(5)));
  EXPECT_EQ(rtcp->stop(), 0);
  // Taken after stop has returned. The count must stay the same over the next three intervals, so
  // a report sent during stop is allowed but none after it.
  const size_t count = sink.count();
  // Checked without polling: stop has to wait for the looper thread to end before it returns.
  EXPECT_EQ(threadsNamed("RtcpLooper"), 0);
  NetworkSessionRecord record;
  ASSERT_TRUE(NetworkSessionControl::session(session.sessionID, &record));
  EXPECT_TRUE(record.destroyed);
  EXPECT_TRUE(portIsFree(port));
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_EQ(sink.count(), count);
  // Stopping again is harmless.
  EXPECT_EQ(rtcp->stop(), 0);
}

TEST_F(RtcpTest, ManyCyclesWhileStatsAndDatagramsArrive) {
  setProperty("qast.video.udpmetrics.freqms", "20");
  UdpCapture sink;
  // One fixed port for all cycles, so the peer thread can keep sending while sessions come and go.
  // Each start must find the port released by the stop before it.
  const uint16_t port = qast_test::releasedUdpPort();
  sp<Rtcp> rtcp = make(sink.port(), port);
  std::atomic<bool> done{false};
  // Updates the counters from a thread of its own, so updateStats runs against start, stop and the
  // report timer at arbitrary points.
  std::thread stats([&] {
    RtcpStatistics s;
    while (!done) {
      s.packetCount++;
      s.octetCount += 1316;
      rtcp->updateStats(s);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  std::thread peer([&] {
    const Bytes rr = rtcpFixture("rr_count_2");
    while (!done) {
      sink.sendTo(port, rr);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  for (int i = 0; i < 100; i++) {
    ASSERT_EQ(rtcp->start(), 0);
    // Every tenth cycle outlasts the 20 ms interval, so a report can fall due. The others stop
    // right after start and exercise the shortest lifetime.
    if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_EQ(rtcp->stop(), 0);
  }
  done = true;
  stats.join();
  peer.join();
  EXPECT_EQ(threadsNamed("RtcpLooper"), 0);
  EXPECT_TRUE(portIsFree(port));
  // The peer's datagram is valid and the listener lives on, so a parse error here would mean that
  // a stop or start had disturbed the handling of a datagram.
  EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag, kParseError), 0u);
}

TEST_F(RtcpTest, LastReferenceMayGoInsideTheListenerOrWithoutStop) {
  const uint16_t port = qast_test::releasedUdpPort();
  {
    sp<Rtcp> rtcp = make(0, port);
    started(rtcp);
    // The listener owns the object and lets it go while it is heard.
    struct Holder {
      std::mutex lock;
      sp<Rtcp> rtcp;
    };
    auto holder = std::make_shared<Holder>();
    holder->rtcp = rtcp;
    // The hook owns the holder through its captured pointer. Inside, last is declared before the
    // lock guard and so is destroyed after it: the mutex is free again by the time the object's
    // destructor runs.
    listener->setHook([holder] {
      sp<Rtcp> last;
      std::lock_guard<std::mutex> l(holder->lock);
      last = std::move(holder->rtcp);
      holder->rtcp.clear();
      // last goes out of scope here, on the RTCP looper.
    });
    // Must come before the datagram is sent. While the test still had its own reference, the one
    // released in the hook would not be the last.
    rtcp.clear();
    UdpCapture sink;
    ASSERT_TRUE(sink.sendTo(port, rtcpFixture("rr_count_0")));
    ASSERT_TRUE(listener->waitForCalls(1));
    // Polled, because waitForCalls can return before the hook has run, and a looper thread that
    // releases its own owner cannot wait for itself to end.
    EXPECT_TRUE(eventually([] { return threadsNamed("RtcpLooper") == 0; }));
    EXPECT_TRUE(eventually([&] { return portIsFree(port); }));
    listener->setHook(nullptr);
  }
  {
    sp<Rtcp> rtcp = make(0, port);
    started(rtcp);
    EXPECT_FALSE(portIsFree(port));
    rtcp.clear();
    // Here the last reference goes on the test's thread. Destruction has to do the work of stop
    // before clear returns, so the thread and the port are checked without polling.
    EXPECT_EQ(threadsNamed("RtcpLooper"), 0);
    EXPECT_TRUE(portIsFree(port));
  }
}

// The fuzz target starts from every datagram of the parse table; its build
// has no test support, so the seeds are checked in and checked here.
// QAST_WRITE_FUZZ_SEEDS=1 writes them afresh.
TEST(RtcpFuzzSeeds, CorpusHoldsEveryDatagramOfTheParseTable) {
  // Relative, so the test has to run from the folder that contains tests.
  const std::string folder = "tests/fuzz/corpus/rtcp_parser/";
  const char* write = getenv("QAST_WRITE_FUZZ_SEEDS");
  // Only the exact value 1 rewrites the corpus; an empty or different value leaves the files
  // alone.
  const bool rewrite = write != nullptr && std::string(write) == "1";
  for (const qast_test::RtcpFixture& f : qast_test::rtcpParseFixtures()) {
    SCOPED_TRACE(f.name);
    const std::string path = folder + f.name;
    if (rewrite) {
      // Opened in binary mode and truncated, so nothing of a longer old seed remains. The stream
      // closes at the end of this block, before the file is read back below.
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
      ASSERT_TRUE(bool(out)) << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(bool(in)) << "missing seed " << path;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const Bytes seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Compared octet for octet, so a fixture that changes without its seed fails here until the
    // corpus is written again.
    EXPECT_EQ(seed, f.bytes);
  }
}

}  // namespace
}  // namespace qast
}  // namespace norla
