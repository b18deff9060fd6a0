#include "codec/base/DefaultMemoryAllocator.h"

#include <nrx.h>

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>

namespace KVR {

namespace {

// Holds an allocator's mutex for one operation.
class ScopedLock {
 public:
  explicit ScopedLock(Mutex& m) : mMutex(m) { mMutex.Lock(); }
  ~ScopedLock() { mMutex.Unlock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  Mutex& mMutex;
};

constexpr unsigned kMaxAlignment = 1u << 21;
constexpr int32_t kFirstCapacity = 8;
// nrxMalloc takes an int.
constexpr size_t kMaxRequest = INT32_MAX;

uintptr_t alignedStart(const MemoryBlockRecord& r, uintptr_t align) {
  const uintptr_t raw = reinterpret_cast<uintptr_t>(r.rawPointer);
  return (raw + (align - 1)) & ~(align - 1);
}

bool fits(const MemoryBlockRecord& r, size_t size, uintptr_t align) {
  const size_t gap = alignedStart(r, align) - reinterpret_cast<uintptr_t>(r.rawPointer);
  return gap + size <= r.rawSize;
}

// Releases a record's block; the record becomes free and empty.
void releaseBlock(MemoryBlockRecord& r) {
  nrxFree(r.rawPointer);
  r.rawPointer = nullptr;
  r.rawSize = 0;
  r.invalidated = 1;
  r.lockCount = 0;
  r.mid = 0;
}

// The record answering to mid (not 0) among the first used ones; null when
// none does.
MemoryBlockRecord* findRecord(MemoryBlockRecord* blocks, int32_t used, MID mid) {
  for (int32_t i = 0; i < used; ++i) {
    if (blocks[i].mid == mid) return &blocks[i];
  }
  return nullptr;
}

}  // namespace

const char* DefaultMemoryAllocator::GetClassName() { return "DefaultMemoryAllocator"; }

DefaultMemoryAllocator::DefaultMemoryAllocator() : blocks(nullptr), capacity(0), used(0), lastMid(0) {
  DefaultMemoryAllocator::Init(nullptr);
}

DefaultMemoryAllocator::~DefaultMemoryAllocator() { DefaultMemoryAllocator::Close(); }

Result DefaultMemoryAllocator::Init(MemoryAllocatorParams*) {
  ScopedLock lock(mutex);
  DefaultMemoryAllocator::Close();
  return ResultOk;
}

Result DefaultMemoryAllocator::Close() {
  ScopedLock lock(mutex);
  for (int32_t i = 0; i < used; ++i) releaseBlock(blocks[i]);
  nrxFree(blocks);
  blocks = nullptr;
  capacity = 0;
  used = 0;
  return ResultOk;
}

Result DefaultMemoryAllocator::Alloc(MID* pNewMID, unsigned size, unsigned, unsigned align) {
  ScopedLock lock(mutex);
  if (pNewMID == nullptr) return ResultNullPointer;
  if (size == 0 || align == 0) return ResultBadAlignment;
  *pNewMID = 0;
  if ((align & (align - 1)) != 0 || align > kMaxAlignment) return ResultBadAlignment;

  // A record without a block or with a block that holds the request is
  // taken at once; the last free block that is too small is kept in mind.
  int32_t chosen = -1;
  int32_t candidate = -1;
  for (int32_t i = 0; i < used; ++i) {
    const MemoryBlockRecord& r = blocks[i];
    if (r.mid != 0) continue;
    if (r.rawPointer == nullptr || fits(r, size, align)) {
      chosen = i;
      break;
    }
    candidate = i;
  }
  if (chosen < 0) {
    if (used < capacity) {
      chosen = used++;
    } else if (candidate >= 0) {
      releaseBlock(blocks[candidate]);
      chosen = candidate;
    } else {
      // The grown table replaces the old one only once the copy is done, so
      // a failure leaves every record as it was.
      const int32_t grown = std::max(2 * capacity, kFirstCapacity);
      const size_t bytes = static_cast<size_t>(grown) * sizeof(MemoryBlockRecord);
      MemoryBlockRecord* table =
          bytes <= kMaxRequest ? static_cast<MemoryBlockRecord*>(nrxMalloc(static_cast<int>(bytes))) : nullptr;
      if (table == nullptr) return ResultAllocFailed;
      if (used > 0) memcpy(table, blocks, static_cast<size_t>(used) * sizeof(MemoryBlockRecord));
      memset(table + used, 0, static_cast<size_t>(grown - used) * sizeof(MemoryBlockRecord));
      nrxFree(blocks);
      blocks = table;
      capacity = grown;
      chosen = used++;
    }
  }

  MemoryBlockRecord& r = blocks[chosen];
  if (r.rawPointer == nullptr || !fits(r, size, align)) {
    if (r.rawPointer != nullptr) releaseBlock(r);
    // The sum may not fit nrxMalloc's int: such a request fails as an
    // allocation would, with the record left without a block.
    const size_t bytes = static_cast<size_t>(size) + align;
    void* block = bytes <= kMaxRequest ? nrxMalloc(static_cast<int>(bytes)) : nullptr;
    if (block == nullptr) return ResultAllocFailed;
    r.rawPointer = static_cast<uint8_t*>(block);
    r.rawSize = static_cast<uint32_t>(bytes);
  }
  r.alignment = align;
  r.lockCount = 0;
  r.invalidated = 0;
  r.mid = ++lastMid;
  *pNewMID = r.mid;
  return ResultOk;
}

void* DefaultMemoryAllocator::Lock(MID mid) {
  if (mid == 0) return nullptr;
  ScopedLock lock(mutex);
  MemoryBlockRecord* r = findRecord(blocks, used, mid);
  if (r == nullptr || r->rawPointer == nullptr || r->invalidated) return nullptr;
  ++r->lockCount;
  return reinterpret_cast<void*>(alignedStart(*r, r->alignment));
}

Result DefaultMemoryAllocator::Unlock(MID mid) {
  ScopedLock lock(mutex);
  if (mid == 0) return ResultFailed;
  MemoryBlockRecord* r = findRecord(blocks, used, mid);
  if (r == nullptr || r->rawPointer == nullptr || r->lockCount <= 0) return ResultFailed;
  if (--r->lockCount == 0 && r->invalidated) r->mid = 0;
  return ResultOk;
}

Result DefaultMemoryAllocator::Free(MID mid) {
  ScopedLock lock(mutex);
  if (mid == 0) return ResultFailed;
  MemoryBlockRecord* r = findRecord(blocks, used, mid);
  if (r == nullptr || r->rawPointer == nullptr || r->invalidated) return ResultFailed;
  r->invalidated = 1;
  if (r->lockCount == 0) r->mid = 0;
  return ResultOk;
}

Result DefaultMemoryAllocator::DeallocateMem(MID mid) {
  ScopedLock lock(mutex);
  if (mid == 0) return ResultFailed;
  MemoryBlockRecord* r = findRecord(blocks, used, mid);
  if (r == nullptr) return ResultOk;
  if (r->rawPointer == nullptr) return ResultFailed;
  r->invalidated = 1;
  r->lockCount = 0;
  r->mid = 0;
  return ResultOk;
}

}  // namespace KVR
