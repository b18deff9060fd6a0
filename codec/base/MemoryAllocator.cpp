#include "codec/base/MemoryAllocator.h"

namespace KVR {

const char* MemoryAllocator::GetClassName() { return "MemoryAllocator"; }

MemoryAllocator::MemoryAllocator() {}

MemoryAllocator::~MemoryAllocator() {}

}  // namespace KVR
