// The block allocator: alignment and size checks, the lock state machine,
// the reuse of freed blocks, table growth, heap failures and lifetime, all
// seen through the primitives' heap hooks.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "codec/base/DefaultMemoryAllocator.h"
#include "tests/codec/base/TestClasses.h"
#include "tests/support/primitives/AllocHook.h"

namespace codectest {
namespace {

using KVR::MID;
using nrxtest::CountingAllocator;

// What nrxMalloc adds to every request it passes to the hook.
constexpr size_t kMallocOverhead = 68;

uintptr_t addressOf(void* p) { return reinterpret_cast<uintptr_t>(p); }

// Zero size or zero alignment leaves the caller's MID at 77, while a nonzero but unacceptable
// alignment clears it to 0 before failing. Callers can therefore rely on the result code, but not
// on the old MID surviving.
TEST(DefaultMemoryAllocatorTest, AlignmentAndSizeChecks) {
  KVR::DefaultMemoryAllocator a;
  MID mid = 77;
  EXPECT_EQ(a.Alloc(nullptr, 16, 0, 16), KVR::ResultNullPointer);
  // Size 0 or alignment 0 are refused before the new MID is written.
  EXPECT_EQ(a.Alloc(&mid, 0, 0, 16), KVR::ResultBadAlignment);
  EXPECT_EQ(mid, 77u);
  EXPECT_EQ(a.Alloc(&mid, 16, 0, 0), KVR::ResultBadAlignment);
  EXPECT_EQ(mid, 77u);
  // 3 and 12 are not powers of two. 1 << 22 and 0x80000000 are, but they lie above 1 << 21, the
  // largest alignment the next test sees accepted.
  for (unsigned bad : {3u, 12u, 1u << 22, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(bad);
    mid = 77;
    EXPECT_EQ(a.Alloc(&mid, 16, 0, bad), KVR::ResultBadAlignment);
    EXPECT_EQ(mid, 0u);
  }
}

TEST(DefaultMemoryAllocatorTest, EveryAlignmentHoldsOnEveryLock) {
  KVR::DefaultMemoryAllocator a;
  // No block is freed between rounds, so each round takes a new record and the lower alignments
  // stay allocated beside the higher ones.
  for (int k = 0; k <= 21; ++k) {
    SCOPED_TRACE(k);
    const unsigned align = 1u << k;
    MID mid = 0;
    CountingAllocator counter;
    ASSERT_EQ(a.Alloc(&mid, 100, 0, align), KVR::ResultOk);
    ASSERT_NE(mid, 0u);
    const std::vector<size_t> sizes = counter.requestedSizes();
    ASSERT_FALSE(sizes.empty());
    // The block's request is the last one, because a round that needs a first or larger table asks
    // for that table before the block. For k = 4 the block costs 100 + 16 + 68 = 184 bytes. The
    // extra align bytes leave room to move the start up to a boundary, which takes at most align -
    // 1.
    EXPECT_EQ(sizes.back(), 100 + align + kMallocOverhead);

    void* p = a.Lock(mid);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(addressOf(p) % align, 0u);
    memset(p, 0xA5, 100);
    EXPECT_EQ(a.Unlock(mid), KVR::ResultOk);
    // An unlocked block stays where it is, so the second lock must give the same address.
    EXPECT_EQ(a.Lock(mid), p);
    EXPECT_EQ(a.Unlock(mid), KVR::ResultOk);
  }
}

TEST(DefaultMemoryAllocatorTest, SizesBeyondTheHeapCallFailWithoutIt) {
  KVR::DefaultMemoryAllocator a;
  MID first = 0;
  // This first block brings the table into being, so the failing calls below have no table to
  // request and a count of zero speaks for the block requests alone.
  ASSERT_EQ(a.Alloc(&first, 16, 0, 16), KVR::ResultOk);
  CountingAllocator counter;
  // 0xFFFFFFF0 + 16 would wrap to 0 in 32 bits; 2^31 - 1 + 1 no longer fits
  // nrxMalloc's int.
  const struct {
    unsigned size;
    // In the last case 0x80000000 + 0x200000 does not wrap, but at 0x80200000 it is still above
    // the largest int.
    unsigned align;
  } cases[] = {{0xFFFFFFF0u, 16}, {0x7FFFFFFFu, 1}, {0x80000000u, 1u << 21}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    MID mid = 77;
    EXPECT_EQ(a.Alloc(&mid, c.size, 0, c.align), KVR::ResultAllocFailed);
    EXPECT_EQ(mid, 0u);
  }
  EXPECT_EQ(counter.allocations(), 0);
  // The record stays usable.
  MID mid = 0;
  EXPECT_EQ(a.Alloc(&mid, 32, 0, 16), KVR::ResultOk);
  // Only the order is checked here: a later MID is larger than an earlier one, whatever the failed
  // calls did in between.
  EXPECT_GT(mid, first);
}

TEST(DefaultMemoryAllocatorTest, LockStateMachine) {
  KVR::DefaultMemoryAllocator a;
  EXPECT_EQ(a.Lock(0), nullptr);
  EXPECT_EQ(a.Unlock(0), KVR::ResultFailed);
  EXPECT_EQ(a.Free(0), KVR::ResultFailed);
  EXPECT_EQ(a.DeallocateMem(0), KVR::ResultFailed);
  // DeallocateMem treats an unknown nonzero MID as already gone and succeeds, whereas Lock, Unlock
  // and Free refuse it. Only MID 0 is an error for all four.
  EXPECT_EQ(a.DeallocateMem(12345), KVR::ResultOk);
  EXPECT_EQ(a.Lock(12345), nullptr);
  EXPECT_EQ(a.Unlock(12345), KVR::ResultFailed);
  EXPECT_EQ(a.Free(12345), KVR::ResultFailed);

  MID mid = 0;
  ASSERT_EQ(a.Alloc(&mid, 64, 0, 16), KVR::ResultOk);
  // A live block with no lock on it refuses Unlock, so the lock count cannot drop below zero.
  EXPECT_EQ(a.Unlock(mid), KVR::ResultFailed);

  // Free while locked: nobody can lock it any more, but the MID lives until
  // the last unlock.
  void* p = a.Lock(mid);
  ASSERT_NE(p, nullptr);
  // The block now has two locks, so after the Free below it takes two unlocks to give up the
  // record.
  ASSERT_EQ(a.Lock(mid), p);
  EXPECT_EQ(a.Free(mid), KVR::ResultOk);
  EXPECT_EQ(a.Lock(mid), nullptr);
  // The block is already marked for release by the first Free, and a second one is refused
  // although the MID still answers to Unlock.
  EXPECT_EQ(a.Free(mid), KVR::ResultFailed);
  EXPECT_EQ(a.Unlock(mid), KVR::ResultOk);
  EXPECT_EQ(a.Unlock(mid), KVR::ResultOk);
  // Now the record is free and answers to nothing.
  EXPECT_EQ(a.Unlock(mid), KVR::ResultFailed);
  EXPECT_EQ(a.Free(mid), KVR::ResultFailed);

  // DeallocateMem frees a block locked twice at once.
  MID second = 0;
  ASSERT_EQ(a.Alloc(&second, 64, 0, 16), KVR::ResultOk);
  ASSERT_NE(a.Lock(second), nullptr);
  ASSERT_NE(a.Lock(second), nullptr);
  // Unlike Free, this does not wait for the two outstanding locks. Pointers obtained from them
  // must not be used afterwards, and their unlocks fail.
  EXPECT_EQ(a.DeallocateMem(second), KVR::ResultOk);
  EXPECT_EQ(a.Lock(second), nullptr);
  EXPECT_EQ(a.Unlock(second), KVR::ResultFailed);
  EXPECT_EQ(a.DeallocateMem(second), KVR::ResultOk);
}

TEST(DefaultMemoryAllocatorTest, FreedBlocksAreReused) {
  InspectableAllocator a;
  MID big = 0;
  // The block takes 1000 + 16 = 1016 raw bytes in record 0, and Free keeps those bytes attached to
  // the record for a later request.
  ASSERT_EQ(a.Alloc(&big, 1000, 0, 16), KVR::ResultOk);
  void* bigAddress = a.Lock(big);
  ASSERT_EQ(a.Unlock(big), KVR::ResultOk);
  ASSERT_EQ(a.Free(big), KVR::ResultOk);

  {
    CountingAllocator counter;
    MID reuse = 0;
    // 900 + 16 = 916 bytes fit into the 1016 held by record 0, so the old block is handed out
    // again under a new MID, with no heap call and no second record.
    ASSERT_EQ(a.Alloc(&reuse, 900, 0, 16), KVR::ResultOk);
    EXPECT_GT(reuse, big);
    EXPECT_EQ(a.Lock(reuse), bigAddress);
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(a.usedNow(), 1);
    ASSERT_EQ(a.Unlock(reuse), KVR::ResultOk);
    ASSERT_EQ(a.Free(reuse), KVR::ResultOk);
  }

  // Too large for the freed block while the table has room: a new record,
  // the freed block kept.
  {
    CountingAllocator counter;
    MID larger = 0;
    // 2000 + 16 = 2016 bytes do not fit into 1016. Six of the eight records are still untouched
    // after this one, so nothing has to be released to make room.
    ASSERT_EQ(a.Alloc(&larger, 2000, 0, 16), KVR::ResultOk);
    EXPECT_EQ(counter.allocations(), 1);
    EXPECT_EQ(counter.releases(), 0);
    EXPECT_EQ(a.usedNow(), 2);
    EXPECT_EQ(a.record(0).rawPointer != nullptr, true);
    ASSERT_EQ(a.Free(larger), KVR::ResultOk);
  }

  // Fill the table with live blocks; then the last too-small free block
  // (record 1, 2016 bytes) is released and reallocated.
  std::vector<MID> live;
  // Each of these needs 5016 bytes, more than either free block holds, so all six take new
  // records. A request of 2000 bytes or less would settle in a free record and the table would
  // never fill.
  for (int i = 2; i < 8; ++i) {
    MID m = 0;
    ASSERT_EQ(a.Alloc(&m, 5000, 0, 16), KVR::ResultOk);
    live.push_back(m);
  }
  ASSERT_EQ(a.usedNow(), 8);
  ASSERT_EQ(a.capacityNow(), 8);
  // Records 0 and 1 are free, holding 1016 and 2016 bytes.
  {
    CountingAllocator counter;
    MID huge = 0;
    // 3016 bytes fit neither free block and no unused record is left. The allocator gives up the
    // old block of record 1 and requests a new one in its place, which avoids growing the table.
    ASSERT_EQ(a.Alloc(&huge, 3000, 0, 16), KVR::ResultOk);
    EXPECT_EQ(counter.allocations(), 1);
    EXPECT_EQ(counter.releases(), 1);
    EXPECT_EQ(counter.requestedSizes().front(), 3000 + 16 + kMallocOverhead);
    EXPECT_EQ(a.capacityNow(), 8);
    EXPECT_EQ(a.record(1).mid, huge);
    EXPECT_EQ(a.record(1).rawSize, 3016u);
    // Record 0 is also free and too small, but it keeps its block: only one candidate is
    // sacrificed.
    EXPECT_EQ(a.record(0).mid, 0u);
    EXPECT_EQ(a.record(0).rawSize, 1016u);
  }
}

TEST(DefaultMemoryAllocatorTest, TableGrowsFromEightRecords) {
  InspectableAllocator a;
  // A new allocator holds no table; the first Alloc creates it with eight records.
  EXPECT_EQ(a.capacityNow(), 0);
  std::vector<MID> mids;
  std::vector<void*> addresses;
  for (int i = 0; i < 8; ++i) {
    MID m = 0;
    ASSERT_EQ(a.Alloc(&m, 40 + i, 0, 8), KVR::ResultOk);
    EXPECT_EQ(a.capacityNow(), 8);
    mids.push_back(m);
    // These locks are held for the rest of the test, so the growth below happens while callers
    // still hold pointers into the blocks.
    addresses.push_back(a.Lock(m));
  }

  // A failing growth leaves every record as it was.
  {
    // With the argument 1 the first heap request fails. All eight records are live, so that
    // request is the one for the larger table, and the refused attempt is counted too.
    CountingAllocator failing(1);
    MID m = 77;
    EXPECT_EQ(a.Alloc(&m, 40, 0, 8), KVR::ResultAllocFailed);
    EXPECT_EQ(m, 0u);
    EXPECT_EQ(failing.allocations(), 1);
    // The larger table is one request for sixteen records. The old table has to stay in place
    // until that request succeeds, or the eight live blocks would be lost with it.
    EXPECT_EQ(failing.requestedSizes().front(), 8 * sizeof(KVR::MemoryBlockRecord) * 2 + kMallocOverhead);
  }
  EXPECT_EQ(a.capacityNow(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(a.Lock(mids[i]), addresses[i]);
    EXPECT_EQ(a.Unlock(mids[i]), KVR::ResultOk);
  }

  MID ninth = 0;
  ASSERT_EQ(a.Alloc(&ninth, 40, 0, 8), KVR::ResultOk);
  EXPECT_EQ(a.capacityNow(), 16);
  EXPECT_EQ(a.usedNow(), 9);
  // The ninth block sits at index 8, so indices 9 to 15 are the added records nobody has used.
  // They must be zeroed, since stale values could pass for a block or a MID.
  for (int i = 9; i < 16; ++i) {
    const KVR::MemoryBlockRecord& r = a.record(i);
    EXPECT_EQ(r.rawPointer, nullptr);
    EXPECT_EQ(r.rawSize | r.mid | r.alignment | static_cast<uint32_t>(r.lockCount | r.invalidated), 0u);
  }
  for (int i = 0; i < 8; ++i) {
    // Growing moves the records, not the blocks they describe, so pointers handed out earlier stay
    // valid.
    EXPECT_EQ(a.Lock(mids[i]), addresses[i]);
  }
}

TEST(DefaultMemoryAllocatorTest, FailedBlockLeavesItsRecordForTheNext) {
  InspectableAllocator a;
  MID first = 0;
  ASSERT_EQ(a.Alloc(&first, 64, 0, 16), KVR::ResultOk);
  {
    CountingAllocator failing(1);
    MID m = 77;
    // The table has room, so here the failing request is the block's own. Its record has been
    // taken by then and stays counted in used, without a block.
    EXPECT_EQ(a.Alloc(&m, 64, 0, 16), KVR::ResultAllocFailed);
    EXPECT_EQ(m, 0u);
  }
  EXPECT_EQ(a.usedNow(), 2);
  EXPECT_EQ(a.record(1).rawPointer, nullptr);
  MID next = 0;
  ASSERT_EQ(a.Alloc(&next, 64, 0, 16), KVR::ResultOk);
  EXPECT_EQ(a.usedNow(), 2);
  EXPECT_EQ(a.record(1).mid, next);
  // The failed call used up no MID, and the next one fills the empty record 1 instead of taking a
  // third.
  EXPECT_EQ(next, first + 1);
}

TEST(DefaultMemoryAllocatorTest, CloseInitAndDestructorReleaseEverything) {
  // The counter is declared outside the allocator's scope so that it still counts when the
  // destructor runs.
  CountingAllocator counter;
  MID last = 0;
  {
    InspectableAllocator a;
    std::vector<MID> mids;
    // Twelve blocks outgrow the first eight records, so Close has a replaced table behind it as
    // well as the blocks.
    for (int i = 0; i < 12; ++i) {
      MID m = 0;
      ASSERT_EQ(a.Alloc(&m, 100 * (i + 1), 0, 32), KVR::ResultOk);
      mids.push_back(m);
    }
    // One block is left locked and another freed but still holding its memory. Close must release
    // both kinds along with the live ones.
    ASSERT_NE(a.Lock(mids[0]), nullptr);
    ASSERT_EQ(a.Free(mids[1]), KVR::ResultOk);
    last = mids.back();

    EXPECT_EQ(a.Close(), KVR::ResultOk);
    EXPECT_EQ(counter.outstanding(), 0);
    EXPECT_EQ(a.capacityNow(), 0);
    EXPECT_EQ(a.usedNow(), 0);
    EXPECT_EQ(a.Lock(mids[0]), nullptr);

    // MIDs keep growing across Close and Init.
    MID m = 0;
    ASSERT_EQ(a.Alloc(&m, 10, 0, 4), KVR::ResultOk);
    EXPECT_GT(m, last);
    last = m;
    // Init on an allocator in use first releases the block and the table it holds, so every
    // earlier MID is dead afterwards.
    EXPECT_EQ(a.Init(nullptr), KVR::ResultOk);
    EXPECT_EQ(counter.outstanding(), 0);
    ASSERT_EQ(a.Alloc(&m, 10, 0, 4), KVR::ResultOk);
    EXPECT_GT(m, last);
    ASSERT_EQ(a.Alloc(&m, 10, 0, 4), KVR::ResultOk);
    // Two blocks are deliberately left allocated, which gives the destructor something to release.
    EXPECT_GT(counter.outstanding(), 0);
  }
  EXPECT_EQ(counter.outstanding(), 0);
  EXPECT_EQ(counter.releases(), counter.allocations());
}

TEST(DefaultMemoryAllocatorTest, ReopeningWithTheSameSizeTouchesNoHeap) {
  KVR::DefaultMemoryAllocator a;
  MID state = 0;
  // The table and the block are set up before the counter exists, so the rounds below are measured
  // against an allocator that already holds a free block of the right size.
  ASSERT_EQ(a.Alloc(&state, 70000, 0, 64), KVR::ResultOk);
  void* p = a.Lock(state);
  ASSERT_EQ(a.Unlock(state), KVR::ResultOk);
  ASSERT_EQ(a.Free(state), KVR::ResultOk);

  CountingAllocator counter;
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(a.Alloc(&state, 70000, 0, 64), KVR::ResultOk);
    EXPECT_EQ(a.Lock(state), p);
    ASSERT_EQ(a.Unlock(state), KVR::ResultOk);
    ASSERT_EQ(a.Free(state), KVR::ResultOk);
  }
  EXPECT_EQ(counter.allocations(), 0);
  EXPECT_EQ(counter.releases(), 0);
}

}  // namespace
}  // namespace codectest
