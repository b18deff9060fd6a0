/*
 * Checks the byte layout of the metadata record and how strictly it is parsed. A record is a
 * 32-bit type word, then a pointer-sized handle, then optionally ten 32-bit words of ValueInfo.
 * Serialize yields a pointer and a size, and Unserialize turns such bytes back into a new object
 * or refuses them.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <vector>

#include <graphics/BufferHandle.h>
#include <metadatabuffer/NorlaMetadataBuffer.h>

namespace android {
namespace {

// The value is only stored and compared, never dereferenced, so it need not point at a buffer.
const intptr_t kHandle = intptr_t(0x4752000000001230LL);

// The plain form is exactly the type word and the handle, no padding: the
// converter checks that size.
TEST(NorlaMetadataBuffer, SerialisedFormsAndTheirSizes) {
  NorlaMetadataBuffer plain(NorlaMetadataBufferTypeGrallocHandle, kHandle);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(plain.Serialize(data, size), OK);
  ASSERT_EQ(size, 4 + sizeof(buffer_handle_t));
  uint32_t type;
  intptr_t value;
  memcpy(&type, data, 4);
  memcpy(&value, data + 4, sizeof(value));
  EXPECT_EQ(type, 1u);
  EXPECT_EQ(value, kHandle);

  NorlaMetadataBuffer withInfo(NorlaMetadataBufferTypeHandleWithInfo, kHandle);
  ValueInfo info = {64, 0, 4, 1280, 720, 1280, 1280, 0x3231564E, -1, 0};
  ASSERT_EQ(withInfo.SetValueInfo(&info), OK);
  info.width = 1;  // copied: a later change does not reach the record
  ASSERT_EQ(withInfo.Serialize(data, size), OK);
  // The ten fields take 40 bytes, so a 64-bit build gives 4 + 8 + 40 = 52.
  ASSERT_EQ(size, 4 + sizeof(intptr_t) + 40);
  int32_t words[10];
  memcpy(words, data + 4 + sizeof(intptr_t), sizeof(words));
  const int32_t expected[10] = {64, 0, 4, 1280, 720, 1280, 1280, 0x3231564E, -1, 0};
  EXPECT_EQ(memcmp(words, expected, sizeof(words)), 0);
  EXPECT_EQ(withInfo.SetValueInfo(nullptr), BAD_VALUE);

  // Without SetValueInfo this type falls back to the short form.
  NorlaMetadataBuffer typeOnly(NorlaMetadataBufferTypeHandleWithInfo, kHandle);
  ASSERT_EQ(typeOnly.Serialize(data, size), OK);
  EXPECT_EQ(size, 4 + sizeof(intptr_t));
}

TEST(NorlaMetadataBuffer, ConsumerParsesBothFormsAndRefusesTheRest) {
  NorlaMetadataBuffer source(NorlaMetadataBufferTypeHandleWithInfo, kHandle);
  ValueInfo info = {64, 0, 4, 176, 144, 192, 192, 0x3231564E, -1, 0};
  source.SetValueInfo(&info);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(source.Serialize(data, size), OK);
  NorlaMetadataBuffer* parsed = nullptr;
  ASSERT_EQ(NorlaMetadataBuffer::Unserialize(data, size, parsed), OK);
  // The parsed object belongs to the caller.
  std::unique_ptr<NorlaMetadataBuffer> owner(parsed);
  EXPECT_EQ(parsed->GetType(), NorlaMetadataBufferTypeHandleWithInfo);
  EXPECT_EQ(parsed->GetValue(), kHandle);
  ASSERT_NE(parsed->GetValueInfo(), nullptr);
  EXPECT_EQ(memcmp(parsed->GetValueInfo(), &info, sizeof(info)), 0);

  std::vector<uint8_t> bytes(data, data + size);
  struct Case {
    const char* name;
    uint32_t type;
    uint32_t size;
  } bad[] = {{"unknown type", 2, size},
             {"type 0", 0, size},
             {"short", 256, 4 + uint32_t(sizeof(intptr_t)) - 1},
             {"between the forms", 256, size - 4},
             {"long", 256, size + 4},
             {"empty", 256, 0}};
  for (const Case& c : bad) {
    std::vector<uint8_t> b = bytes;
    // Four spare bytes make the "long" case readable memory.
    b.resize(size + 4);
    memcpy(b.data(), &c.type, 4);
    // A non-null start value proves that a refusal clears the pointer.
    NorlaMetadataBuffer* out = reinterpret_cast<NorlaMetadataBuffer*>(&b);
    EXPECT_EQ(NorlaMetadataBuffer::Unserialize(b.data(), c.size, out), BAD_VALUE) << c.name;
    EXPECT_EQ(out, nullptr) << c.name;
  }
  NorlaMetadataBuffer* out = nullptr;
  EXPECT_EQ(NorlaMetadataBuffer::Unserialize(nullptr, size, out), BAD_VALUE);
}

}  // namespace
}  // namespace android
