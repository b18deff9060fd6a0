// The mutex layer, and one allocator shared by several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "codec/base/DefaultMemoryAllocator.h"
#include "codec/base/VmMutex.h"

namespace codectest {
namespace {

// A KVR::Mutex with its state in view.
class ViewedMutex : public KVR::Mutex {
 public:
  int32_t valid() { return KVR::vm_mutex_is_valid(&mutex); }
};

TEST(MutexTest, NullAndUninitialised) {
  EXPECT_EQ(KVR::vm_mutex_init(nullptr), KVR::ResultNullPointer);
  EXPECT_EQ(KVR::vm_mutex_lock(nullptr), KVR::ResultNullPointer);
  EXPECT_EQ(KVR::vm_mutex_unlock(nullptr), KVR::ResultNullPointer);
  EXPECT_EQ(KVR::vm_mutex_try_lock(nullptr), KVR::ResultNullPointer);
  EXPECT_EQ(KVR::vm_mutex_is_valid(nullptr), 0);
  // These two return nothing, so the check is simply that they come back from a null pointer.
  KVR::vm_mutex_destroy(nullptr);
  KVR::vm_mutex_set_invalid(nullptr);

  // The braces zero the structure. Without them the valid flag would be indeterminate, and the
  // calls below depend on it to refuse a mutex that was never set up.
  KVR::vm_mutex m{};
  EXPECT_EQ(KVR::vm_mutex_is_valid(&m), 0);
  EXPECT_EQ(KVR::vm_mutex_lock(&m), KVR::ResultNotInitialized);
  EXPECT_EQ(KVR::vm_mutex_unlock(&m), KVR::ResultNotInitialized);
  EXPECT_EQ(KVR::vm_mutex_try_lock(&m), KVR::ResultNotInitialized);
}

TEST(MutexTest, RecursiveLockingAndLifecycle) {
  KVR::vm_mutex m{};
  ASSERT_EQ(KVR::vm_mutex_init(&m), KVR::ResultOk);
  EXPECT_NE(KVR::vm_mutex_is_valid(&m), 0);
  // Initialising again replaces the mutex.
  ASSERT_EQ(KVR::vm_mutex_init(&m), KVR::ResultOk);
  EXPECT_EQ(KVR::vm_mutex_lock(&m), KVR::ResultOk);
  EXPECT_EQ(KVR::vm_mutex_lock(&m), KVR::ResultOk);
  // Trying the lock on the thread that already holds it succeeds and counts as a third
  // acquisition, hence the three unlocks that follow.
  EXPECT_EQ(KVR::vm_mutex_try_lock(&m), KVR::ResultOk);
  EXPECT_EQ(KVR::vm_mutex_unlock(&m), KVR::ResultOk);
  EXPECT_EQ(KVR::vm_mutex_unlock(&m), KVR::ResultOk);
  EXPECT_EQ(KVR::vm_mutex_unlock(&m), KVR::ResultOk);
  KVR::vm_mutex_destroy(&m);
  EXPECT_EQ(KVR::vm_mutex_is_valid(&m), 0);
  EXPECT_EQ(KVR::vm_mutex_lock(&m), KVR::ResultNotInitialized);

  ASSERT_EQ(KVR::vm_mutex_init(&m), KVR::ResultOk);
  KVR::vm_mutex_set_invalid(&m);
  EXPECT_EQ(KVR::vm_mutex_is_valid(&m), 0);
  EXPECT_EQ(KVR::vm_mutex_lock(&m), KVR::ResultNotInitialized);
  // set_invalid forgets without destroying; the pthread mutex is still
  // there to destroy.
  m.valid = 1;
  KVR::vm_mutex_destroy(&m);
}

// ThreadSanitizer reports the misuse itself, which is the point of this case.
#if !defined(__SANITIZE_THREAD__)
TEST(MutexTest, UnlockingAMutexNobodyHoldsFails) {
  KVR::vm_mutex m{};
  ASSERT_EQ(KVR::vm_mutex_init(&m), KVR::ResultOk);
  // A recursive pthread mutex reports an error when a thread that does not own it unlocks it, and
  // the layer passes this on as ResultFailed.
  EXPECT_EQ(KVR::vm_mutex_unlock(&m), KVR::ResultFailed);
  KVR::vm_mutex_destroy(&m);
}
#endif

TEST(MutexTest, TryLockFromAnotherThreadIsBusy) {
  KVR::vm_mutex m{};
  ASSERT_EQ(KVR::vm_mutex_init(&m), KVR::ResultOk);
  ASSERT_EQ(KVR::vm_mutex_lock(&m), KVR::ResultOk);
  KVR::Result elsewhere = KVR::ResultOk;
  // The attempt needs a second thread, because the owner would get the recursive mutex again.
  // Joining at once also makes the plain variable safe to read afterwards.
  std::thread([&] { elsewhere = KVR::vm_mutex_try_lock(&m); }).join();
  EXPECT_EQ(elsewhere, KVR::ResultBusy);
  ASSERT_EQ(KVR::vm_mutex_unlock(&m), KVR::ResultOk);
  std::thread([&] {
    elsewhere = KVR::vm_mutex_try_lock(&m);
    // The unlock has to happen on the thread that took the lock; otherwise the mutex would still
    // be held when it is destroyed.
    if (elsewhere == KVR::ResultOk) KVR::vm_mutex_unlock(&m);
  }).join();
  EXPECT_EQ(elsewhere, KVR::ResultOk);
  KVR::vm_mutex_destroy(&m);
}

TEST(MutexTest, MutexComesIntoBeingOnFirstUse) {
  {
    ViewedMutex m;
    EXPECT_EQ(m.valid(), 0);
    EXPECT_EQ(m.Lock(), KVR::ResultOk);
    EXPECT_NE(m.valid(), 0);
    EXPECT_EQ(m.Lock(), KVR::ResultOk);
    EXPECT_EQ(m.Unlock(), KVR::ResultOk);
    EXPECT_EQ(m.Unlock(), KVR::ResultOk);
    m.Close();
    EXPECT_EQ(m.valid(), 0);
  }
  {
    // Unlocking first leaves a new mutex that nobody holds.
    ViewedMutex m;
    // The class creates the mutex here and reports success, where the bare vm_mutex_unlock returns
    // ResultNotInitialized.
    EXPECT_EQ(m.Unlock(), KVR::ResultOk);
    EXPECT_NE(m.valid(), 0);
    // Starting from a failure value means that the ResultOk checked later can only come from the
    // thread.
    KVR::Result elsewhere = KVR::ResultFailed;
    ViewedMutex* shared = &m;
    std::thread([&] {
      elsewhere = shared->Lock();
      if (elsewhere == KVR::ResultOk) shared->Unlock();
    }).join();
    EXPECT_EQ(elsewhere, KVR::ResultOk);
    EXPECT_EQ(m.Init(), KVR::ResultOk);
    EXPECT_NE(m.valid(), 0);
  }
}

// Blocks that are live at the same time, by address, to prove that no two
// overlap.
class LiveBlocks {
 public:
  // Ranges are half open and the stored ones never overlap, so only the two neighbours need
  // checking. With 100 to 150 live, adding 20 bytes at 140 is refused because 150 > 140, while 10
  // bytes at 150 are accepted.
  bool add(uintptr_t begin, size_t size) {
    const std::lock_guard<std::mutex> hold(mLock);
    const auto next = mBlocks.lower_bound(begin);
    if (next != mBlocks.end() && next->first < begin + size) return false;
    if (next != mBlocks.begin() && std::prev(next)->second > begin) return false;
    mBlocks.emplace(begin, begin + size);
    return true;
  }
  void remove(uintptr_t begin) {
    const std::lock_guard<std::mutex> hold(mLock);
    mBlocks.erase(begin);
  }

 private:
  // A standard mutex guards the map, so this bookkeeping does not depend on the locking under
  // test.
  std::mutex mLock;
  std::map<uintptr_t, uintptr_t> mBlocks;
};

TEST(MutexTest, OneAllocatorServesFourThreads) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 10000;
  KVR::DefaultMemoryAllocator allocator;
  LiveBlocks live;
  std::atomic<int> failures{0};

  auto worker = [&](int id) {
    // A fixed seed per thread repeats the same sizes and alignments on each run; only the
    // interleaving varies.
    std::mt19937 rng(1000 + id);
    // The base patterns are 0x11, 0x22, 0x33 and 0x44, and a round adds at most 6, so no two
    // threads ever write the same byte value.
    const uint8_t pattern = static_cast<uint8_t>(0x11 * (id + 1));
    for (int round = 0; round < kRounds; ++round) {
      const unsigned size = 1 + rng() % 512;
      const unsigned align = 1u << (rng() % 7);
      KVR::MID mid = 0;
      if (allocator.Alloc(&mid, size, 0, align) != KVR::ResultOk || mid == 0) {
        ++failures;
        return;
      }
      uint8_t* p = static_cast<uint8_t*>(allocator.Lock(mid));
      if (p == nullptr || !live.add(reinterpret_cast<uintptr_t>(p), size)) {
        ++failures;
        return;
      }
      memset(p, pattern + round % 7, size);
      // Unlocking without freeing must leave the block and its contents to this thread, even while
      // the others allocate and free.
      allocator.Unlock(mid);
      uint8_t* again = static_cast<uint8_t*>(allocator.Lock(mid));
      bool intact = again == p;
      for (unsigned i = 0; intact && i < size; ++i) intact = p[i] == static_cast<uint8_t>(pattern + round % 7);
      if (!intact) ++failures;
      // The range has to be taken off the list before the block is freed. Once it is free another
      // thread may get the same address, and its add would report a false overlap.
      live.remove(reinterpret_cast<uintptr_t>(p));
      allocator.Unlock(mid);
      if (allocator.Free(mid) != KVR::ResultOk) ++failures;
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(worker, i);
  // The workers refer to locals of this test, so all of them must end before those go out of scope
  // and before the count is read.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace codectest
