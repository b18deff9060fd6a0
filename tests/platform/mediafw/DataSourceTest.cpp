/*
 * Checks that a source backed by a file and one backed by memory give the same results through the
 * DataSource interface. The fixture puts one 1000-byte pattern into the kind of source named by
 * the test parameter, and the parameterised tests compare reads and size with that pattern. The
 * plain tests cover what differs between the two: a missing or growing file, a private copy of the
 * bytes and an empty source.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include <mediafw/FileSource.h>
#include <mediafw/MemorySource.h>

#include "support/host/Sysroot.h"

namespace android {
namespace {

constexpr size_t kSize = 1000;

std::string pattern() {
  std::string bytes(kSize, '\0');
  // Steps by 7 modulo 256, giving 3, 10, 17 and so on. As 7 is odd, the bytes repeat only after
  // 256 positions, so a read from a slightly wrong offset shows up.
  for (size_t i = 0; i < kSize; ++i) bytes[i] = char((i * 7 + 3) & 0xFF);
  return bytes;
}

enum class Kind { File, Memory };

// gtest finds this by argument-dependent lookup and uses it to print the parameter.
void PrintTo(Kind kind, std::ostream* os) { *os << (kind == Kind::File ? "File" : "Memory"); }

class DataSourceTest : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    mBytes = pattern();
    if (GetParam() == Kind::File) {
      mDir.writeFile("clip.bin", mBytes);
      mSource = new FileSource((mDir.path() + "/clip.bin").c_str());
    } else {
      mSource = new MemorySource(mBytes.data(), mBytes.size());
    }
    ASSERT_EQ(mSource->initCheck(), OK);
  }

  // The source is declared last and so destroyed first, before the directory and the bytes it was
  // made from.
  qast_test::TempDir mDir;
  std::string mBytes;
  sp<DataSource> mSource;
};

TEST_P(DataSourceTest, ReadAtReturnsTheBytesUpToTheEnd) {
  // A read across the end is cut short, so 64 bytes at 990 give 10, and a read at or past the end
  // gives 0, not an error. The offset 1 << 40 has 32 zero low bits: cut to 32 bits it would become
  // 0 and return 8 bytes.
  const struct {
    off64_t offset;
    size_t size;
    ssize_t expected;
  } kCases[] = {
      {0, 12, 12},  {500, 100, 100}, {990, 10, 10}, {990, 64, 10},
      {999, 1, 1},  {0, kSize, ssize_t(kSize)},     {0, 2 * kSize, ssize_t(kSize)},
      {1000, 8, 0}, {1001, 8, 0},    {off64_t(1) << 40, 8, 0},  {10, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.offset << " " << c.size);
    // The extra byte catches a write just past the requested size and keeps the buffer non-empty
    // when that size is 0.
    std::vector<char> out(c.size + 1, '\x5A');
    ssize_t n = mSource->readAt(c.offset, out.data(), c.size);
    // Must be an ASSERT, as a negative n would turn into a huge size_t below.
    ASSERT_EQ(n, c.expected);
    if (n > 0) {
      EXPECT_EQ(memcmp(out.data(), mBytes.data() + c.offset, size_t(n)), 0);
    }
    // Nothing is written past what was read.
    for (size_t i = size_t(n); i < out.size(); ++i) ASSERT_EQ(out[i], '\x5A');
  }
}

TEST_P(DataSourceTest, NegativeOffsetIsAnError) {
  char out[8];
  EXPECT_LT(mSource->readAt(-1, out, sizeof(out)), 0);
  EXPECT_LT(mSource->readAt(INT64_MIN, out, sizeof(out)), 0);
}

TEST_P(DataSourceTest, GetSize) {
  off64_t size = -1;
  ASSERT_EQ(mSource->getSize(&size), OK);
  EXPECT_EQ(size, off64_t(kSize));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DataSourceTest, ::testing::Values(Kind::File, Kind::Memory),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           return info.param == Kind::File ? "File" : "Memory";
                         });

TEST(FileSourceTest, MissingFileFailsInitCheck) {
  qast_test::TempDir dir;
  sp<DataSource> source = new FileSource((dir.path() + "/absent.wav").c_str());
  EXPECT_EQ(source->initCheck(), NO_INIT);
  char out[4];
  // An error rather than 0, which would look like the end of a file.
  EXPECT_LT(source->readAt(0, out, sizeof(out)), 0);
  off64_t size = 0;
  EXPECT_NE(source->getSize(&size), OK);
}

TEST(FileSourceTest, ReadsAFileThatGrewAfterOpening) {
  qast_test::TempDir dir;
  dir.writeFile("grow.bin", "abc");
  sp<DataSource> source = new FileSource((dir.path() + "/grow.bin").c_str());
  ASSERT_EQ(source->initCheck(), OK);
  // Rewrites the file under the same path while the source is open. Getting 6 bytes shows that
  // reads are not limited to the 3 bytes present at opening.
  dir.writeFile("grow.bin", "abcdef");
  char out[8] = {};
  EXPECT_EQ(source->readAt(0, out, sizeof(out)), 6);
  EXPECT_STREQ(out, "abcdef");
}

TEST(MemorySourceTest, KeepsItsOwnCopy) {
  std::string bytes = "RIFF....WAVE";
  sp<DataSource> source = new MemorySource(bytes.data(), bytes.size());
  // The length stays the same, so the string overwrites its storage in place, and a source that
  // kept the pointer would now read x's.
  bytes.assign(bytes.size(), 'x');
  char out[12];
  ASSERT_EQ(source->readAt(0, out, sizeof(out)), 12);
  EXPECT_EQ(std::string(out, 12), "RIFF....WAVE");
}

TEST(MemorySourceTest, EmptySource) {
  // A null pointer with size 0 is a valid source that is simply at its end.
  sp<DataSource> source = new MemorySource(nullptr, 0);
  EXPECT_EQ(source->initCheck(), OK);
  char out[4];
  EXPECT_EQ(source->readAt(0, out, sizeof(out)), 0);
  off64_t size = -1;
  ASSERT_EQ(source->getSize(&size), OK);
  EXPECT_EQ(size, 0);
}

}  // namespace
}  // namespace android
