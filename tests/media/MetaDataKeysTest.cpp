/*
 * Pins the numeric values of the media metadata keys and shows that a value stored in MetaData
 * under one integer width cannot be fetched under the other. The first test rebuilds each listed
 * key from four characters and looks for collisions; the second writes a few keys and asks for
 * them both ways.
 */
#include <gtest/gtest.h>

#include <stdint.h>

#include <set>
#include <string>

#include <mediafw/MetaData.h>
#include <utils/RefBase.h>

#include "media/MetaDataKeys.h"

namespace norla {
namespace qast {
namespace {

uint32_t bigEndian(const char* four) {
  uint32_t v = 0;
  // The cast keeps a character above 0x7F from being sign-extended over the bytes already shifted
  // in. For "time", v goes 0x74, 0x7469, 0x74696D, 0x74696D65.
  for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(four[i]);
  return v;
}

TEST(MetaDataKeysTest, EveryKeyPacksItsCharactersBigEndian) {
  struct Case {
    uint32_t key;
    const char* code;
  } cases[] = {
      {kKeyMIMEType, "mime"},       {kKeyWidth, "widt"},         {kKeyHeight, "heig"},
      {kKeyColorFormat, "colf"},    {kKeyTime, "time"},          {kKeyDuration, "dura"},
      {kKeySampleRate, "srte"},     {kKeyChannelCount, "#chn"},  {kKeyMaxInputSize, "inpS"},
      {kKeyBitRate, "brte"},        {kKeyDecoderComponent, "decC"}, {kKeyIsSyncFrame, "sync"},
      {kKeyCropLeft, "_crl"},       {kKeyCropTop, "_crt"},       {kKeyBufferWidth, "bufw"},
      {kKeyBufferHeight, "bufh"},   {kKeyLumaStride, "nvls"},    {kKeyChromaStride, "nvcs"},
      {kKeyBufferFormat, "form"},   {kKeyHandleMode, "hand"},    {kKeyFrameRateN, "frnm"},
      {kKeyFrameRateD, "frdm"},     {kKeySourceType, "srcT"},    {kKeyScaledWidth, "_saw"},
      {kKeyScaledHeight, "_sah"},   {kKeyPMT_stream_type, "_PST"}, {kKeyPES_stream_id, "_PSI"},
      {kKeyComputedTime, "cmpT"},   {kKeyIMB, "_IMB"},           {kKeyHandle, "_hnd"},
      {kKeyStreamType, "_sty"},
  };
  std::set<uint32_t> seen;
  for (const Case& c : cases) {
    EXPECT_EQ(c.key, bigEndian(c.code)) << c.code;
    // insert() answers false when the value is already in the set, so the message names the later
    // of two colliding entries.
    EXPECT_TRUE(seen.insert(c.key).second) << c.code << " is not unique";
  }
  // A literal, so that the helper and the keys cannot agree on a wrong byte order.
  EXPECT_EQ(uint32_t(kKeyTime), 0x74696D65u);
}

TEST(MetaDataKeysTest, KeysAreNotFoundUnderAnotherWidth) {
  android::sp<android::MetaData> meta = new android::MetaData;
  meta->setInt64(kKeyTime, 33366);
  meta->setInt64(kKeyComputedTime, 16683);
  meta->setInt32(kKeyWidth, 1280);
  meta->setInt32(kKeyStreamType, 1);

  int32_t v32 = -1;
  int64_t v64 = -1;
  // Writer and reader have to agree on the width: a mismatch looks just like a missing key.
  EXPECT_FALSE(meta->findInt32(kKeyTime, &v32));
  EXPECT_FALSE(meta->findInt32(kKeyComputedTime, &v32));
  EXPECT_FALSE(meta->findInt64(kKeyWidth, &v64));
  EXPECT_FALSE(meta->findInt64(kKeyStreamType, &v64));
  ASSERT_TRUE(meta->findInt64(kKeyTime, &v64));
  EXPECT_EQ(v64, 33366);
  ASSERT_TRUE(meta->findInt32(kKeyWidth, &v32));
  EXPECT_EQ(v32, 1280);
}

}  // namespace
}  // namespace qast
}  // namespace norla
