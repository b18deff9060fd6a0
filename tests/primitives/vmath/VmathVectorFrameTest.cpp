// The frame of the vector kernels: every element's result independent of
// its length, place, alignment and neighbours; nothing touched outside the
// arrays; special values lane by lane; the error hook's calls, arguments
// and the destination it sees.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "primitives/vmath/VmathKernels.h"
#include "tests/primitives/vmath/VmathVectorSupport.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/GuardedBuffer.h"
#include "tests/support/primitives/Lengths.h"
#include "tests/support/primitives/PageGuard.h"
#include "tests/support/primitives/VmathErrorHook.h"
#include "tests/support/primitives/VmathReference.h"

namespace {

using nrxtest::floatBits;
using nrxtest::floatFromBits;
using nrxtest::VectorKernel;

constexpr uint32_t kDefaultNaN = 0xFFC00000u;
const float kInf = __builtin_inff();

// Ordinary arguments of every kind: the FFT's range, the main path, the
// big-argument path, any finite float.
std::vector<float> mixedArguments(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<float> v(n);
  for (float& x : v) {
    switch (rng() % 4) {
      case 0:
        x = std::uniform_real_distribution<float>(0.0f, 0.7853982f)(rng);
        break;
      case 1:
        x = std::uniform_real_distribution<float>(-10000.0f, 10000.0f)(rng);
        break;
      case 2:
        x = floatFromBits(rng() & 0xFF7FFFFFu);
        break;
      default:
        x = std::uniform_real_distribution<float>(10000.0f, 1.0e7f)(rng);
        break;
    }
  }
  return v;
}

// Each element alone, at len 1.
std::vector<uint32_t> aloneBits(const VectorKernel& k, const std::vector<float>& x) {
  std::vector<uint32_t> out(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    float y = 0.0f;
    k.fn(&x[i], &y, 1);
    out[i] = floatBits(y);
  }
  return out;
}

class VectorFrame : public nrxtest::VectorKernelTest {};

TEST_P(VectorFrame, EveryLengthGivesEachElementItsBitsAlone) {
  std::vector<int> lengths;
  for (int n = 1; n <= 40; ++n) lengths.push_back(n);
  lengths.insert(lengths.end(), {63, 64, 65, 1000, 100003});
  const std::vector<float> x = mixedArguments(100003, 5);
  const std::vector<uint32_t> alone = aloneBits(kernel(), x);
  for (int n : lengths) {
    SCOPED_TRACE(::testing::Message() << "len " << n);
    std::vector<float> y(static_cast<size_t>(n));
    ASSERT_EQ(kernel().fn(x.data(), y.data(), n), nrxStatusOk);
    for (int i = 0; i < n; ++i) ASSERT_EQ(floatBits(y[i]), alone[i]) << "element " << i;
  }
}

TEST_P(VectorFrame, EveryByteOffsetAndInPlace) {
  constexpr size_t kN = 37;
  const std::vector<float> x = mixedArguments(kN, 11);
  const std::vector<uint32_t> alone = aloneBits(kernel(), x);
  for (size_t srcOffset : nrxtest::allOffsets16()) {
    for (size_t dstOffset : {size_t{0}, size_t{1}, size_t{7}, srcOffset}) {
      SCOPED_TRACE(::testing::Message() << "offsets " << srcOffset << ", " << dstOffset);
      nrxtest::GuardedBuffer<float> src(kN, srcOffset);
      nrxtest::GuardedBuffer<float> dst(kN, dstOffset);
      std::memcpy(src.ptr(), x.data(), kN * sizeof(float));
      dst.fillSentinel();
      ASSERT_EQ(kernel().fn(src.ptr(), dst.ptr(), static_cast<int>(kN)), nrxStatusOk);
      EXPECT_TRUE(dst.guardsIntact());
      EXPECT_TRUE(nrxtest::bytesEqual(dst.ptr(), alone.data(), kN * sizeof(float)));
      // In place, at the source's offset.
      ASSERT_EQ(kernel().fn(src.ptr(), src.ptr(), static_cast<int>(kN)), nrxStatusOk);
      EXPECT_TRUE(src.guardsIntact());
      EXPECT_TRUE(nrxtest::bytesEqual(src.ptr(), alone.data(), kN * sizeof(float)));
    }
  }
}

TEST_P(VectorFrame, NothingReadOrWrittenPastEitherEnd) {
  for (int n : {1, 7, 8, 9, 16, 23}) {
    for (nrxtest::PageSide side : {nrxtest::PageSide::kAfter, nrxtest::PageSide::kBefore}) {
      SCOPED_TRACE(::testing::Message() << "len " << n << (side == nrxtest::PageSide::kAfter ? ", page after" : ", page before"));
      nrxtest::PageGuarded<float> src(static_cast<size_t>(n), side);
      nrxtest::PageGuarded<float> dst(static_cast<size_t>(n), side);
      std::vector<float> x = mixedArguments(static_cast<size_t>(n), 17);
      x[0] = -kInf;  // the special-lane step as well
      std::memcpy(src.ptr(), x.data(), x.size() * sizeof(float));
      ASSERT_EQ(kernel().fn(src.ptr(), dst.ptr(), n), nrxStatusInfiniteInput);
      std::vector<uint32_t> want = aloneBits(kernel(), x);
      EXPECT_TRUE(nrxtest::bytesEqual(dst.ptr(), want.data(), want.size() * sizeof(float)));
      ASSERT_EQ(kernel().fn(src.ptr(), src.ptr(), n), nrxStatusInfiniteInput);
      EXPECT_TRUE(nrxtest::bytesEqual(src.ptr(), want.data(), want.size() * sizeof(float)));
    }
  }
}

// Each unusual value at every lane of a block, and in the tail, among
// ordinary values: it gets its own result and every other element the bits
// it gets alone.
TEST_P(VectorFrame, UnusualValuesAtEveryLaneLeaveTheOtherLanesAlone) {
  struct Unusual {
    uint32_t x;
    uint32_t result;  // 0: whatever it gets alone
    nrxStatus status;
  };
  const Unusual kUnusual[] = {
      {0x7F800000, kDefaultNaN, nrxStatusInfiniteInput}, {0xFF800000, kDefaultNaN, nrxStatusInfiniteInput},
      {0x7FC00000, 0x7FC00000, nrxStatusOk},            {0x7FA00001, 0x7FE00001, nrxStatusOk},
      {0xFFC12345, 0xFFC12345, nrxStatusOk},            {0x7F800001, 0x7FC00001, nrxStatusOk},
      {floatBits(20000.0f), 0, nrxStatusOk},            {floatBits(FLT_MAX), 0, nrxStatusOk},
      {0x461C4000, 0, nrxStatusOk},                     {0x461C4001, 0, nrxStatusOk},
  };
  // Two blocks and a tail of five; every lane of the second block, and the tail.
  const size_t blk = kernel().blockLength();
  const std::vector<float> base = mixedArguments(2 * blk + 5, 23);
  std::vector<size_t> places;
  for (size_t at = blk; at <= 2 * blk; ++at) places.push_back(at);
  places.insert(places.end(), {2 * blk + 2, 2 * blk + 4});
  for (const Unusual& u : kUnusual) {
    for (size_t at : places) {
      SCOPED_TRACE(::testing::Message() << std::hex << "0x" << u.x << std::dec << " at " << at);
      std::vector<float> x = base;
      x[at] = floatFromBits(u.x);
      const std::vector<uint32_t> alone = aloneBits(kernel(), x);
      std::vector<float> y(x.size());
      EXPECT_EQ(kernel().fn(x.data(), y.data(), static_cast<int>(x.size())), u.status);
      for (size_t i = 0; i < x.size(); ++i) EXPECT_EQ(floatBits(y[i]), alone[i]) << "element " << i;
      if (u.result != 0) {
        EXPECT_EQ(floatBits(y[at]), u.result);
      }
    }
  }
}

// ---- The error hook --------------------------------------------------------------------

TEST_P(VectorFrame, EachInfinityCallsTheHookInOrderWithTheKernelsZeroWord) {
  std::vector<float> x = mixedArguments(10, 29);
  x[1] = kInf;
  x[5] = -kInf;
  x[8] = kInf;
  std::vector<float> y(x.size());
  nrxtest::ErrorHookRecorder recorder;
  EXPECT_EQ(kernel().fn(x.data(), y.data(), 10), nrxStatusInfiniteInput);
  const std::vector<nrxtest::ErrorHookCall> calls = recorder.calls();
  ASSERT_EQ(calls.size(), 3u);
  const int indices[3] = {1, 5, 8};
  for (size_t c = 0; c < 3; ++c) {
    SCOPED_TRACE(::testing::Message() << "call " << c);
    EXPECT_EQ(calls[c].status, nrxStatusInfiniteInput);
    EXPECT_EQ(calls[c].index, indices[c]);
    EXPECT_EQ(calls[c].src, x.data());
    EXPECT_EQ(calls[c].src2, x.data());
    EXPECT_EQ(calls[c].dst, y.data());
    EXPECT_EQ(calls[c].dst2, y.data());
    EXPECT_EQ(calls[c].nameArg, calls[0].nameArg) << "one word per kernel";
    EXPECT_TRUE(calls[c].name.empty());
    EXPECT_FALSE(calls[c].hasMagnitude);
    EXPECT_EQ(calls[c].dstBitsAtCall, kDefaultNaN) << "the NaN is stored before the hook runs";
  }
  uint32_t word;
  std::memcpy(&word, calls[0].nameArg, sizeof word);
  EXPECT_EQ(word, 0u) << "the word stays zero";
}

TEST(VectorHook, EveryKernelHasAZeroWordOfItsOwn) {
  std::set<const void*> words;
  int kernels = 0;
  for (const VectorKernel& k : nrxtest::vectorKernels()) {
    if (!nrxtest::isaSupported(k.isa)) continue;
    ++kernels;
    const float x = -kInf;
    float y = 0.0f;
    nrxtest::ErrorHookRecorder recorder;
    ASSERT_EQ(k.fn(&x, &y, 1), nrxStatusInfiniteInput) << k.name;
    ASSERT_EQ(recorder.calls().size(), 1u) << k.name;
    words.insert(recorder.calls()[0].nameArg);
  }
  EXPECT_EQ(words.size(), static_cast<size_t>(kernels));
}

// The block [+inf, 1, -inf, sNaN, 20000, +inf, 3, 4] (with 1.0 up to the
// end of a block of sixteen) and the tail [-inf, 0.5, qNaN], out of place
// and in place.
const uint32_t kHookBlock[8] = {0x7F800000, 0x3F800000, 0xFF800000, 0x7FA00001,
                                0x469C4000, 0x7F800000, 0x40400000, 0x40800000};
const uint32_t kHookTail[3] = {0xFF800000, 0x3F000000, 0x7FC00000};

TEST_P(VectorFrame, TheHookSeesEachInfinityOfABlockAndTheTailInOrder) {
  const size_t blk = kernel().blockLength();
  const size_t n = blk + 3;
  std::vector<float> x(n, 1.0f);
  std::memcpy(x.data(), kHookBlock, sizeof kHookBlock);
  std::memcpy(x.data() + blk, kHookTail, sizeof kHookTail);
  const std::vector<uint32_t> alone = aloneBits(kernel(), x);
  const int tailInf = static_cast<int>(blk);
  for (bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace ? "in place" : "out of place");
    std::vector<float> src = x;
    std::vector<float> out(n, floatFromBits(0x55555555u));
    float* dst = inPlace ? src.data() : out.data();
    nrxtest::ErrorHookRecorder recorder;
    recorder.watch(dst, n);
    EXPECT_EQ(kernel().fn(src.data(), dst, static_cast<int>(n)), nrxStatusInfiniteInput);
    const std::vector<nrxtest::ErrorHookCall> calls = recorder.calls();
    ASSERT_EQ(calls.size(), 4u);
    const int indices[4] = {0, 2, 5, tailInf};
    for (size_t c = 0; c < 4; ++c) EXPECT_EQ(calls[c].index, indices[c]);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(floatBits(dst[i]), alone[i]) << "element " << i;
    for (int i : {0, 2, 5, tailInf}) EXPECT_EQ(floatBits(dst[i]), kDefaultNaN);
    EXPECT_EQ(floatBits(dst[3]), 0x7FE00001u);
    EXPECT_EQ(floatBits(dst[blk + 2]), 0x7FC00000u);
    if (!inPlace) {
      // At the call for element 5: the block's infinities so far handled,
      // its other lanes and the tail as they were.
      const std::vector<uint32_t>& seen = calls[2].watchedAtCall;
      for (size_t i = 0; i < n; ++i) {
        const bool handled = i == 0 || i == 2 || i == 5;
        EXPECT_EQ(seen[i], handled ? kDefaultNaN : 0x55555555u) << "element " << i;
      }
      // At the tail's call the block is stored.
      for (size_t i = 0; i < blk; ++i) EXPECT_EQ(calls[3].watchedAtCall[i], alone[i]) << "element " << i;
    }
  }
}

TEST_P(VectorFrame, NaNsAloneNeedNoHookAndNoStatus) {
  std::vector<float> x = mixedArguments(19, 31);
  for (size_t i : {0u, 3u, 8u, 15u, 17u}) x[i] = floatFromBits(i % 2 == 0 ? 0x7FA00001u : 0xFFC12345u);
  std::vector<float> y(x.size());
  nrxtest::ErrorHookRecorder recorder;
  EXPECT_EQ(kernel().fn(x.data(), y.data(), static_cast<int>(x.size())), nrxStatusOk);
  EXPECT_TRUE(recorder.calls().empty());
}

TEST_P(VectorFrame, WhatTheHookStoresBecomesTheResult) {
  std::vector<float> x = mixedArguments(13, 37);
  x[6] = kInf;
  x[11] = -kInf;
  const std::vector<uint32_t> alone = aloneBits(kernel(), x);
  std::vector<float> y(x.size());
  nrxtest::ErrorHookRecorder recorder;
  recorder.writeBack(0x12345678u);
  EXPECT_EQ(kernel().fn(x.data(), y.data(), static_cast<int>(x.size())), nrxStatusInfiniteInput);
  for (size_t i = 0; i < x.size(); ++i) {
    EXPECT_EQ(floatBits(y[i]), i == 6 || i == 11 ? 0x12345678u : alone[i]) << "element " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryClass, VectorFrame, ::testing::ValuesIn(nrxtest::vectorKernels()),
                         nrxtest::vectorKernelName);

}  // namespace
