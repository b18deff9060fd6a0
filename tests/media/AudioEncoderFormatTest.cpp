#include <gtest/gtest.h>


#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>

#include "media/MetaDataKeys.h"
#include "media/NorlaAACEncoder.h"

namespace norla {
namespace qast {
namespace {

using android::sp;

struct Expected {
  const char* name;
  const char* mime;
  int32_t streamType;
  int32_t streamId;
};

void expectFormat(const sp<android::MediaSource>& encoder, const Expected& e) {
  SCOPED_TRACE(e.name);
  sp<android::MetaData> format = encoder->getFormat();
  ASSERT_NE(format, nullptr);
  const char* mime = nullptr;
  int32_t streamType = 0, streamId = 0;
  ASSERT_TRUE(format->findCString(kKeyMIMEType, &mime));
  EXPECT_STREQ(mime, e.mime);
  ASSERT_TRUE(format->findInt32(kKeyPMT_stream_type, &streamType));
  EXPECT_EQ(streamType, e.streamType);
  ASSERT_TRUE(format->findInt32(kKeyPES_stream_id, &streamId));
  EXPECT_EQ(streamId, e.streamId);

  // Without a source there is nothing to encode: start refuses, and no
  // access unit is claimed.
  EXPECT_EQ(encoder->start(), android::NO_INIT);
  android::MediaBuffer* buffer = reinterpret_cast<android::MediaBuffer*>(1);
  EXPECT_EQ(encoder->read(&buffer), android::NO_INIT);
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(encoder->stop(), 0);
}

TEST(AudioEncoderFormatTest, EachEncoderAnnouncesItsStreamBeforeItStarts) {
  // Without a source: the format needs nothing but the encoder's own choice.
  sp<NorlaAACEncoder> aac = new NorlaAACEncoder(nullptr, 128000);
  expectFormat(aac, {"AAC", android::MEDIA_MIMETYPE_AUDIO_AAC, 0x0F, 0xCA});
  sp<android::MetaData> format = aac->getFormat();
  const char* component = nullptr;
  ASSERT_TRUE(format->findCString(kKeyDecoderComponent, &component));
  EXPECT_STREQ(component, "NorlaAACEncoder");
}

}  // namespace
}  // namespace qast
}  // namespace norla
