// The allocator a codec creates for itself when its caller gives none: a
// growable table of block records from nrxMalloc. Blocks never move, a freed
// block stays with its record for the next request it can hold, and every
// operation runs under the allocator's recursive mutex, so one allocator can
// serve codecs on several threads.
#ifndef QAST_CODEC_BASE_DEFAULTMEMORYALLOCATOR_H
#define QAST_CODEC_BASE_DEFAULTMEMORYALLOCATOR_H

#include <stdint.h>

#include "codec/base/MemoryAllocator.h"

namespace KVR {

struct MemoryBlockRecord {
  // The block from nrxMalloc; null when the record has none.
  uint8_t* rawPointer;
  // Bytes of the block: the requested size plus the alignment.
  uint32_t rawSize;
  // The MID the record answers to; 0 when the record is free.
  MID mid;
  uint32_t alignment;
  int32_t lockCount;
  // Nonzero once the owner gave the block up.
  int32_t invalidated;
};

class DefaultMemoryAllocator : public MemoryAllocator {
  KVR_CLASS_IDENTITY(DefaultMemoryAllocator, MemoryAllocator)

 public:
  DefaultMemoryAllocator();
  ~DefaultMemoryAllocator() override;

  // Runs Close.
  Result Init(MemoryAllocatorParams* params) override;
  // Releases every block and the table; MIDs issued later still grow.
  Result Close() override;
  // align: a power of two up to 2^21.
  Result Alloc(MID* pNewMID, unsigned size, unsigned flags, unsigned align) override;
  void* Lock(MID mid) override;
  Result Unlock(MID mid) override;
  Result Free(MID mid) override;
  Result DeallocateMem(MID mid) override;

 protected:
  MemoryBlockRecord* blocks;
  int32_t capacity;
  // Records handed out so far; the records from here on are all zero.
  int32_t used;
  MID lastMid;
};

}  // namespace KVR

#endif
