// The slots of the packet sender and the checks of their use.
#include <gtest/gtest.h>

#include <vector>

#include <utils/RefBase.h>
#include <utils/String8.h>

#include "media/PacketSender.h"
#include "tests/support/TsCapture.h"

namespace norla {
namespace qast {
namespace {

using android::sp;
using Sender = NorlaMP2TSWriter::PacketSender;

class PacketSenderTest : public ::testing::Test {
 protected:
  sp<Sender> makeSender() {
    return new Sender(capture.sinkIp(), capture.rtpPort(), nullptr, nullptr, 0, 0, info);
  }
  // A TS packet whose every byte tells its number.
  void writePacket(const sp<Sender>& sender, uint8_t number) {
    uint8_t* slot = sender->startTsPacket(info);
    for (int i = 0; i < 188; i++) {
      EXPECT_EQ(slot[i], 0) << "slot not zeroed";
      slot[i] = number;
    }
    sender->endTsPacket(info);
  }

  qast_test::TsCapture capture;
  NorlaMP2TSWriter::RtpPacketInfo info;
};

TEST_F(PacketSenderTest, BatchesGoOutInOrderWhenFullOrFlushed) {
  sp<Sender> sender = makeSender();
  EXPECT_FALSE(sender->hasBufferedData());
  sender->flush(info);
  EXPECT_EQ(capture.batches(), 0u);
  // 20 RTP packets of 7 TS packets fill a batch, which goes out by itself.
  for (int i = 0; i < 140; i++) writePacket(sender, uint8_t(i));
  EXPECT_EQ(capture.batches(), 1u);
  EXPECT_FALSE(sender->hasBufferedData());
  for (int i = 0; i < 3; i++) writePacket(sender, uint8_t(200 + i));
  EXPECT_TRUE(sender->hasBufferedData());
  EXPECT_EQ(capture.batches(), 1u);
  sender->flush(info);
  EXPECT_EQ(capture.batches(), 2u);
  std::vector<uint8_t> bytes = capture.bytes();
  ASSERT_EQ(bytes.size(), 143u * 188);
  for (size_t p = 0; p < 143; p++) {
    EXPECT_EQ(bytes[p * 188], p < 140 ? p : 200 + p - 140) << p;
    EXPECT_EQ(bytes[p * 188 + 187], bytes[p * 188]) << p;
  }
  // The slots used since are zero again for the next packets.
  for (int i = 0; i < 141; i++) writePacket(sender, 1);
}

TEST_F(PacketSenderTest, MisuseOfTheSlotsIsFatal) {
  sp<Sender> sender = makeSender();
  sender->startTsPacket(info);
  EXPECT_DEATH(sender->startTsPacket(info), "CHECK\\(!mTsPacketStarted\\) failed");
  EXPECT_DEATH(sender->flush(info), "CHECK\\(!mTsPacketStarted\\) failed");
  EXPECT_DEATH(sender->clear(), "CHECK\\(!mTsPacketStarted\\) failed");
  sender->endTsPacket(info);
  EXPECT_DEATH(sender->endTsPacket(info), "CHECK\\(mTsPacketStarted\\) failed");
}

}  // namespace
}  // namespace qast
}  // namespace norla
