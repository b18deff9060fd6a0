/*
 * Checks the aligned allocator from both sides: the pointer the caller gets, and the calls the
 * library makes to its replaceable malloc and free hooks. A fixture swaps in hooks that log each
 * request and return blocks at a chosen misalignment, then puts the old hooks back after each
 * test. The tests compare the log with the returned pointers: 68 bytes beyond the request, 64-byte
 * alignment, and the raw pointer handed back on release. Two tests without the fixture use the
 * hooks as they stand, so they depend on that restoring.
 */
#include <gtest/gtest.h>

#include <nrx.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace {

// Hooks that record what the library asks for and hand out raw blocks at a
// chosen offset from a 64-byte boundary.
class RecordingHooks : public ::testing::Test {
 protected:
  void SetUp() override {
    mSavedMalloc = nrxMallocHook;
    mSavedFree = nrxFreeHook;
    // Set before the hooks go in, because both hook functions reach the fixture through it.
    sSelf = this;
    nrxMallocHook = &RecordingHooks::recordMalloc;
    nrxFreeHook = &RecordingHooks::recordFree;
  }
  void TearDown() override {
    nrxMallocHook = mSavedMalloc;
    nrxFreeHook = mSavedFree;
    // Blocks are released only here, since recordFree just logs. The arena start is what must be
    // freed, as the raw pointer may lie inside it.
    for (void* p : mArenas) std::free(p);
    sSelf = nullptr;
  }

  // Logs the size before the mFail check, so refused requests are counted too. The arena size is
  // rounded up to a multiple of 64 for aligned_alloc: a request of 69 gives 192 bytes, enough even
  // at offset 63.
  static void* recordMalloc(size_t size) {
    sSelf->mRequests.push_back(size);
    if (sSelf->mFail) return nullptr;
    // Room for the request at any offset below 64.
    void* arena = std::aligned_alloc(64, (size + 64 + 63) / 64 * 64);
    sSelf->mArenas.push_back(arena);
    void* raw = static_cast<char*>(arena) + sSelf->mOffset;
    sSelf->mRaw.push_back(raw);
    return raw;
  }
  static void recordFree(void* p) { sSelf->mFreed.push_back(p); }

  // The hooks are plain function pointers and carry no object, so this static leads them to the
  // running test.
  static RecordingHooks* sSelf;
  void* (*mSavedMalloc)(size_t) = nullptr;
  void (*mSavedFree)(void*) = nullptr;
  std::vector<size_t> mRequests;
  std::vector<void*> mRaw;
  std::vector<void*> mFreed;
  std::vector<void*> mArenas;
  size_t mOffset = 0;
  bool mFail = false;
};

RecordingHooks* RecordingHooks::sSelf = nullptr;

uintptr_t addressOf(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(MallocHooks, StartAsTheCLibraryFunctions) {
  EXPECT_EQ(nrxMallocHook, &std::malloc);
  EXPECT_EQ(nrxCallocHook, &std::calloc);
  EXPECT_EQ(nrxReallocHook, &std::realloc);
  EXPECT_EQ(nrxFreeHook, &std::free);
}

TEST_F(RecordingHooks, SizesBelowOneAskForNothing) {
  EXPECT_EQ(nrxMalloc(0), nullptr);
  EXPECT_EQ(nrxMalloc(-5), nullptr);
  EXPECT_EQ(nrxMalloc(INT32_MIN), nullptr);
  EXPECT_TRUE(mRequests.empty());
}

TEST_F(RecordingHooks, EveryRawOffsetGivesAnAlignedBlockWithinTheGap) {
  for (size_t offset = 0; offset < 64; ++offset) {
    mOffset = offset;
    for (int n = 1; n <= 200; ++n) {
      // Emptied each round, so that index 0 below belongs to this allocation.
      mRequests.clear();
      mRaw.clear();
      uint8_t* p = static_cast<uint8_t*>(nrxMalloc(n));
      ASSERT_NE(p, nullptr);
      ASSERT_EQ(mRequests.size(), 1u);
      EXPECT_EQ(mRequests[0], static_cast<size_t>(n) + 68);
      EXPECT_EQ(addressOf(p) % 64, 0u) << "offset " << offset << " n " << n;
      const uintptr_t gap = addressOf(p) - addressOf(mRaw[0]);
      // The range 4 to 67 holds 64 values, so exactly one aligned address fits each raw offset.
      // Offset 60 gives a gap of 4, and offset 61 the largest, 67.
      EXPECT_GE(gap, 4u);
      EXPECT_LE(gap, 67u);
      // n usable bytes after p, inside the raw block.
      EXPECT_LE(gap + static_cast<uintptr_t>(n), static_cast<uintptr_t>(n) + 68);
      // Fills the whole block before the release: nrxFree must still find the raw pointer after
      // the caller has used all n bytes.
      for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(i);
      mFreed.clear();
      nrxFree(p);
      ASSERT_EQ(mFreed.size(), 1u);
      EXPECT_EQ(mFreed[0], mRaw[0]);
    }
  }
}

TEST_F(RecordingHooks, TypedWrappersAskForLenTimesTheElementSize) {
  struct Row {
    const char* name;
    std::function<void*(int)> alloc;
    size_t size;
  };
  const std::vector<Row> rows = {
      {"8u", nrxsMalloc_8u, 1},     {"8s", nrxsMalloc_8s, 1},     {"16u", nrxsMalloc_16u, 2},
      {"16s", nrxsMalloc_16s, 2},   {"8sc", nrxsMalloc_8sc, 2},   {"32u", nrxsMalloc_32u, 4},
      {"32s", nrxsMalloc_32s, 4},   {"32f", nrxsMalloc_32f, 4},   {"16sc", nrxsMalloc_16sc, 4},
      {"64s", nrxsMalloc_64s, 8},   {"64f", nrxsMalloc_64f, 8},   {"32sc", nrxsMalloc_32sc, 8},
      {"32fc", nrxsMalloc_32fc, 8}, {"64sc", nrxsMalloc_64sc, 16}, {"64fc", nrxsMalloc_64fc, 16},
  };
  // A raw block 13 bytes past a boundary can't be passed on as it is; the next boundary is 51
  // bytes further.
  mOffset = 13;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (int len = 1; len <= 3; ++len) {
      mRequests.clear();
      void* p = row.alloc(len);
      ASSERT_NE(p, nullptr);
      ASSERT_EQ(mRequests.size(), 1u);
      EXPECT_EQ(mRequests[0], len * row.size + 68);
      EXPECT_EQ(addressOf(p) % 64, 0u);
      nrxsFree(p);
    }
    mRequests.clear();
    EXPECT_EQ(row.alloc(0), nullptr);
    EXPECT_EQ(row.alloc(-1), nullptr);
    EXPECT_TRUE(mRequests.empty());
  }
}

TEST_F(RecordingHooks, TheWorkedExampleAndTheByteCountLimit) {
  float* p = nrxsMalloc_32f(1);
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(mRequests.size(), 1u);
  EXPECT_EQ(mRequests[0], 72u);
  nrxsFree(p);
  mRequests.clear();
  // 2^31 bytes do not fit a signed 32-bit count; 2^31 - 1 do.
  EXPECT_EQ(nrxsMalloc_64fc(1 << 27), nullptr);
  // 2^29 elements of 4 bytes make 2^31, just over the limit. The empty log shows that such sizes
  // are refused before the hook is called.
  EXPECT_EQ(nrxsMalloc_32f(1 << 29), nullptr);
  EXPECT_EQ(nrxsMalloc_64fc(INT32_MAX), nullptr);
  EXPECT_TRUE(mRequests.empty());
  // Makes the hook refuse, so the largest permitted request is logged without reserving about 2
  // GB.
  mFail = true;
  EXPECT_EQ(nrxsMalloc_8u(INT32_MAX), nullptr);
  ASSERT_EQ(mRequests.size(), 1u);
  // Widened before the addition, because INT32_MAX + 68 would overflow an int.
  EXPECT_EQ(mRequests[0], static_cast<size_t>(INT32_MAX) + 68);
}

TEST_F(RecordingHooks, ANullFromTheHookIsANullResult) {
  mFail = true;
  EXPECT_EQ(nrxMalloc(100), nullptr);
  EXPECT_EQ(nrxsMalloc_32f(7), nullptr);
  ASSERT_EQ(mRequests.size(), 2u);
  // 100 + 68, and below it 7 floats, 28 + 68. Two entries in all show that a refused request isn't
  // tried again.
  EXPECT_EQ(mRequests[0], 168u);
  EXPECT_EQ(mRequests[1], 96u);
}

TEST_F(RecordingHooks, FreeingNullCallsNothing) {
  nrxFree(nullptr);
  nrxsFree(nullptr);
  EXPECT_TRUE(mFreed.empty());
}

TEST(MallocDefaultHooks, ManyRandomAllocationsAndReleases) {
  // The fixed seed gives the same sequence on each run, so a failure can be repeated.
  std::mt19937 rng(99);
  std::vector<std::pair<uint8_t*, int>> live;
  for (int i = 0; i < 100000; ++i) {
    // An empty list forces an allocation and 64 live blocks force a release; in between, the
    // generator decides.
    if (live.size() < 64 && (live.empty() || rng() % 2 == 0)) {
      const int n = 1 + static_cast<int>(rng() % 4096);
      uint8_t* p = nrxsMalloc_8u(n);
      ASSERT_NE(p, nullptr);
      ASSERT_EQ(addressOf(p) % 64, 0u);
      p[0] = 1;
      // For n = 1 this is the same byte as p[0]. Both marks are checked again when the block is
      // released.
      p[n - 1] = 1;
      live.emplace_back(p, n);
    } else {
      const size_t k = rng() % live.size();
      EXPECT_EQ(live[k].first[0], 1);
      EXPECT_EQ(live[k].first[live[k].second - 1], 1);
      nrxFree(live[k].first);
      // Fills the hole with the last entry instead of shifting the rest, as the order of live
      // blocks doesn't matter.
      live[k] = live.back();
      live.pop_back();
    }
  }
  for (auto& [p, n] : live) nrxsFree(p);
}

}  // namespace
