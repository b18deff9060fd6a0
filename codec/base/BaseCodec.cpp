/*
 * Settles which allocator a codec works with and disposes of one it created itself. Derived codecs
 * allocate through the pointer chosen in Init, so they must free their blocks before calling Close
 * here.
 */
#include "codec/base/BaseCodec.h"

#include <new>

#include "codec/base/DefaultMemoryAllocator.h"

namespace KVR {

const char* BaseCodec::GetClassName() { return "BaseCodec"; }

BaseCodec::BaseCodec() : allocator(nullptr), ownAllocator(false) {}

BaseCodec::~BaseCodec() { BaseCodec::Close(); }

Result BaseCodec::Init(BaseCodecParams* params) {
  if (params == nullptr) return ResultNullPointer;
  if (params->memoryAllocator == nullptr) {
    // A repeated Init without a caller's allocator keeps the own one, and blocks taken from it
    // stay valid.
    if (allocator == nullptr) {
      allocator = new (std::nothrow) DefaultMemoryAllocator();
      if (allocator == nullptr) return ResultAllocFailed;
    } else if (!ownAllocator) {
      return ResultBadParams;
    }
    ownAllocator = true;
    return ResultOk;
  }
  if (ownAllocator && allocator != nullptr && allocator != params->memoryAllocator) return ResultBadParams;
  // The own allocator handed back in the record is kept as a caller's: it
  // is no longer owned.
  allocator = params->memoryAllocator;
  ownAllocator = false;
  return ResultOk;
}

Result BaseCodec::Close() {
  if (ownAllocator && allocator != nullptr) {
    delete allocator;
    // Clearing the pointer lets a later Init choose afresh.
    allocator = nullptr;
    ownAllocator = false;
  }
  return ResultOk;
}

Result BaseCodec::SetParams(BaseCodecParams* params) {
  return params == nullptr ? ResultNullPointer : ResultNotImplemented;
}

}  // namespace KVR
