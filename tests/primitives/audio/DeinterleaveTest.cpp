// Deinterleaving of 16-bit and float frames: one table of channel counts,
// lengths and offsets against a scalar loop, bit for bit; the cases of the
// description; statuses and what a failure leaves alone.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace nrxtest {
namespace {

template <typename T>
struct Kind;

template <>
struct Kind<int16_t> {
  static constexpr nrxStatus (*fn)(const int16_t*, int, int, int16_t**) = nrxsDeinterleave_16s;
  static std::vector<size_t> offsets() { return {0, 2, 4, 8, 12}; }
};

template <>
struct Kind<float> {
  static constexpr nrxStatus (*fn)(const float*, int, int, float**) = nrxsDeinterleave_32f;
  static std::vector<size_t> offsets() { return {0, 4, 8, 12}; }
};

// Sample patterns: random bits, among them (for floats) signalling NaNs with
// payloads, -0.0 and subnormals, which only a pure bit copy keeps.
template <typename T>
std::vector<T> patterns(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<T> v(n);
  for (size_t i = 0; i < n; ++i) {
    uint32_t u = static_cast<uint32_t>(rng());
    if constexpr (sizeof(T) == 4) {
      switch (i % 5) {
        case 0:
          u = 0x7F800001u | (u & 0x003FFFFEu) | (u & 0x80000000u);  // signalling NaN
          break;
        case 1:
          u = 0x80000000u;  // -0.0
          break;
        case 2:
          u &= 0x807FFFFFu;  // subnormal
          break;
        default:
          break;
      }
    }
    std::memcpy(&v[i], &u, sizeof(T));
  }
  return v;
}

template <typename T>
class DeinterleaveTable : public ::testing::Test {};

using SampleTypes = ::testing::Types<int16_t, float>;
TYPED_TEST_SUITE(DeinterleaveTable, SampleTypes);

// One shape against the scalar loop: the bits, the status by the
// alignment, nothing past any end. The second channel of a pair keeps the
// first's offset only sometimes, so the kernels see mixed alignments too.
template <typename T>
void checkShape(const std::vector<T>& all, int channels, size_t so, size_t dOff, int len) {
  SCOPED_TRACE(::testing::Message() << channels << " channels, len " << len << ", src +" << so << ", dst +" << dOff);
  const size_t n = static_cast<size_t>(len);
  GuardedBuffer<T> src(n * static_cast<size_t>(channels), so);
  std::memcpy(src.ptr(), all.data(), n * static_cast<size_t>(channels) * sizeof(T));
  std::vector<std::unique_ptr<GuardedBuffer<T>>> dst;
  std::vector<T*> ptrs;
  for (int c = 0; c < channels; ++c) {
    const size_t off = c == 1 && len % 3 == 0 ? (dOff + 4) % 16 : dOff;
    dst.push_back(std::make_unique<GuardedBuffer<T>>(n, off));
    ptrs.push_back(dst.back()->ptr());
  }
  bool aligned = so == 0;
  for (T* p : ptrs) aligned = aligned && (reinterpret_cast<uintptr_t>(p) & 15) == 0;
  ASSERT_EQ(Kind<T>::fn(src.ptr(), channels, len, ptrs.data()), aligned ? nrxStatusOk : nrxStatusMisaligned);
  for (int c = 0; c < channels; ++c) {
    std::vector<T> want(n);
    for (size_t i = 0; i < n; ++i) {
      std::memcpy(&want[i], &all[i * static_cast<size_t>(channels) + static_cast<size_t>(c)], sizeof(T));
    }
    ASSERT_TRUE(bitEqual(ptrs[static_cast<size_t>(c)], want.data(), n)) << "channel " << c;
    ASSERT_TRUE(dst[static_cast<size_t>(c)]->guardsIntact()) << "channel " << c;
  }
}

// Channels 1 to 8, lengths 1 to 40, source and destination offsets.
TYPED_TEST(DeinterleaveTable, EveryShapeEqualsTheScalarLoop) {
  using T = TypeParam;
  const std::vector<T> all = patterns<T>(8 * 40, 17);
  for (int channels = 1; channels <= 8; ++channels) {
    for (size_t so : Kind<T>::offsets()) {
      for (size_t dOff : Kind<T>::offsets()) {
        for (int len = 1; len <= 40; ++len) {
          ASSERT_NO_FATAL_FAILURE(checkShape(all, channels, so, dOff, len));
        }
      }
    }
  }
}

// Two channels at lengths around the two-channel kernels' blocks of 64
// frames and at the encoder's frame lengths.
TYPED_TEST(DeinterleaveTable, LongPairsEqualTheScalarLoop) {
  using T = TypeParam;
  const std::vector<T> all = patterns<T>(2 * 2049, 23);
  for (size_t so : Kind<T>::offsets()) {
    for (size_t dOff : Kind<T>::offsets()) {
      for (int len : {63, 64, 65, 71, 72, 127, 128, 129, 199, 1024, 2047, 2048, 2049}) {
        ASSERT_NO_FATAL_FAILURE(checkShape(all, 2, so, dOff, len));
      }
    }
  }
}

TYPED_TEST(DeinterleaveTable, CasesOfTheDescription) {
  using T = TypeParam;
  std::vector<T> src(18);
  for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<T>(i + 1);
  // Three channels, five frames.
  std::vector<T> a(5), b(5), c(5);
  T* three[3] = {a.data(), b.data(), c.data()};
  ASSERT_GE(Kind<T>::fn(src.data(), 3, 5, three), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(b[static_cast<size_t>(i)], src[static_cast<size_t>(1 + 3 * i)]);
  // Two channels with nine frames (one step of eight and one frame) and
  // with three.
  for (int len : {9, 3}) {
    std::vector<T> l(static_cast<size_t>(len)), r(static_cast<size_t>(len));
    T* two[2] = {l.data(), r.data()};
    ASSERT_GE(Kind<T>::fn(src.data(), 2, len, two), 0);
    for (int i = 0; i < len; ++i) {
      EXPECT_EQ(l[static_cast<size_t>(i)], src[static_cast<size_t>(2 * i)]);
      EXPECT_EQ(r[static_cast<size_t>(i)], src[static_cast<size_t>(2 * i + 1)]);
    }
  }
  // One channel is a copy, also onto its own source.
  std::vector<T> copy(18);
  T* one[1] = {copy.data()};
  ASSERT_GE(Kind<T>::fn(src.data(), 1, 18, one), 0);
  EXPECT_TRUE(bitEqual(copy.data(), src.data(), 18));
  T* self[1] = {copy.data()};
  ASSERT_GE(Kind<T>::fn(copy.data(), 1, 18, self), 0);
  EXPECT_TRUE(bitEqual(copy.data(), src.data(), 18));
}

TYPED_TEST(DeinterleaveTable, StatusesWriteNothing) {
  using T = TypeParam;
  GuardedBuffer<T> src(16);
  GuardedBuffer<T> first(8);
  T* ptrs[2] = {first.ptr(), nullptr};
  EXPECT_EQ(Kind<T>::fn(src.ptr(), 2, 8, ptrs), nrxStatusNullPointer);
  EXPECT_TRUE(first.untouched());
  ptrs[1] = first.ptr();
  EXPECT_EQ(Kind<T>::fn(nullptr, 2, 8, ptrs), nrxStatusNullPointer);
  EXPECT_EQ(Kind<T>::fn(src.ptr(), 2, 8, nullptr), nrxStatusNullPointer);
  EXPECT_EQ(Kind<T>::fn(src.ptr(), 0, 0, ptrs), nrxStatusBadChannelCount);
  EXPECT_EQ(Kind<T>::fn(src.ptr(), INT_MIN, 8, ptrs), nrxStatusBadChannelCount);
  EXPECT_EQ(Kind<T>::fn(src.ptr(), 2, 0, ptrs), nrxStatusBadLength);
  EXPECT_EQ(Kind<T>::fn(src.ptr(), 2, -5, ptrs), nrxStatusBadLength);
  EXPECT_TRUE(first.untouched());
}

}  // namespace
}  // namespace nrxtest
