// The allocator interface of the codec classes. A codec holds a memory
// identifier (MID) instead of an address across calls: it locks the MID to
// learn the block's address and unlocks it afterwards, so an allocator may
// in principle move unlocked blocks.
#ifndef QAST_CODEC_BASE_MEMORYALLOCATOR_H
#define QAST_CODEC_BASE_MEMORYALLOCATOR_H

#include <stdint.h>

#include "codec/base/ClassIdentity.h"
#include "codec/base/Result.h"
#include "codec/base/VmMutex.h"

namespace KVR {

// 0 names no block.
typedef uint32_t MID;

// Nobody reads any field of it.
struct MemoryAllocatorParams {};

class MemoryAllocator {
  KVR_ROOT_CLASS_IDENTITY(MemoryAllocator)

 public:
  MemoryAllocator();
  virtual ~MemoryAllocator();
  MemoryAllocator(const MemoryAllocator&) = delete;
  MemoryAllocator& operator=(const MemoryAllocator&) = delete;

  virtual Result Init(MemoryAllocatorParams* params) = 0;
  virtual Result Close() = 0;
  // A block of size bytes whose address is a multiple of align; its MID
  // goes to *pNewMID. flags are not used.
  virtual Result Alloc(MID* pNewMID, unsigned size, unsigned flags, unsigned align) = 0;
  // The block's current address, null on failure.
  virtual void* Lock(MID mid) = 0;
  virtual Result Unlock(MID mid) = 0;
  // The owner gives the block up (at its last Unlock when it is locked).
  virtual Result Free(MID mid) = 0;
  // Gives the block up at once, whatever locks are outstanding.
  virtual Result DeallocateMem(MID mid) = 0;

 protected:
  Mutex mutex;
};

}  // namespace KVR

#endif
