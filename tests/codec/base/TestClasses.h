// Small concrete classes over the abstract ones of the class layer, each
// declaring no identity of its own, with views of the protected state.
#ifndef QAST_TESTS_CODEC_BASE_TESTCLASSES_H
#define QAST_TESTS_CODEC_BASE_TESTCLASSES_H

#include "codec/base/AudioCodec.h"
#include "codec/base/BaseCodec.h"
#include "codec/base/DefaultMemoryAllocator.h"
#include "codec/base/MemoryAllocator.h"

namespace codectest {

// An audio codec that does nothing.
class TestAudioCodec : public KVR::AudioCodec {
 public:
  KVR::Result GetFrame(KVR::MediaData*, KVR::MediaData*) override { return KVR::ResultOk; }
  KVR::Result GetInfo(KVR::BaseCodecParams*) override { return KVR::ResultOk; }
  KVR::Result Reset() override { return KVR::ResultNotImplemented; }

  KVR::MemoryAllocator* allocatorInUse() const { return allocator; }
  bool ownsAllocator() const { return ownAllocator; }
  // Installs a as if the codec had created it.
  void adoptAllocator(KVR::MemoryAllocator* a) {
    allocator = a;
    ownAllocator = true;
  }
};

// A codec derived straight from the root.
class TestBaseCodec : public KVR::BaseCodec {
 public:
  KVR::Result GetFrame(KVR::MediaData*, KVR::MediaData*) override { return KVR::ResultOk; }
  KVR::Result GetInfo(KVR::BaseCodecParams*) override { return KVR::ResultOk; }
  KVR::Result Reset() override { return KVR::ResultNotImplemented; }
};

// An allocator derived straight from the abstract one; it hands out nothing.
class TestRootAllocator : public KVR::MemoryAllocator {
 public:
  KVR::Result Init(KVR::MemoryAllocatorParams*) override { return KVR::ResultOk; }
  KVR::Result Close() override { return KVR::ResultOk; }
  KVR::Result Alloc(KVR::MID*, unsigned, unsigned, unsigned) override { return KVR::ResultAllocFailed; }
  void* Lock(KVR::MID) override { return nullptr; }
  KVR::Result Unlock(KVR::MID) override { return KVR::ResultFailed; }
  KVR::Result Free(KVR::MID) override { return KVR::ResultFailed; }
  KVR::Result DeallocateMem(KVR::MID) override { return KVR::ResultFailed; }
};

// The default allocator with its table in view.
class InspectableAllocator : public KVR::DefaultMemoryAllocator {
 public:
  int capacityNow() const { return capacity; }
  int usedNow() const { return used; }
  const KVR::MemoryBlockRecord& record(int i) const { return blocks[i]; }
};

}  // namespace codectest

#endif
