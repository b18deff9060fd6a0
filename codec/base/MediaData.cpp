/*
 * Keeps a window of valid data, dataPointer and dataSize, inside a byte buffer that is either
 * owned or borrowed. Alloc makes an owned buffer, while SetBufferPointer and copying only borrow
 * one. Producers write at the data pointer and then call SetDataSize; consumers advance with
 * MoveDataPointer. Both refuse a window that would leave the buffer.
 */
#include "codec/base/MediaData.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace KVR {

namespace {

// Bytes from p to end; 0 when p lies at or beyond it.
uint64_t bytesUntil(const unsigned char* p, const unsigned char* end) {
  // Compared as integers because the pointers need not belong to one array; two nulls give 0.
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  const uintptr_t b = reinterpret_cast<uintptr_t>(end);
  return a < b ? b - a : 0;
}

}  // namespace

const char* MediaData::GetClassName() { return "MediaData"; }

// The start time of -1.0 stands for no time given; AACEncoder::GetFrame then uses its own running
// time.
MediaData::MediaData()
    : attribute1(0),
      ptsStart(-1.0),
      ptsEnd(0.0),
      attribute2(0),
      attribute3(0),
      bufferPointer(nullptr),
      dataPointer(nullptr),
      bufferSize(0),
      dataSize(0),
      ownsBuffer(false) {}

MediaData::MediaData(const MediaData& other) : MediaData() { copyFrom(other); }

MediaData::~MediaData() { MediaData::Close(); }

MediaData& MediaData::operator=(const MediaData& other) {
  // Without this test Close would free the buffer that is about to be copied from.
  if (this == &other) return *this;
  Close();
  copyFrom(other);
  return *this;
}

void MediaData::copyFrom(const MediaData& other) {
  attribute1 = other.attribute1;
  ptsStart = other.ptsStart;
  ptsEnd = other.ptsEnd;
  attribute2 = other.attribute2;
  attribute3 = other.attribute3;
  bufferPointer = other.bufferPointer;
  dataPointer = other.dataPointer;
  bufferSize = other.bufferSize;
  dataSize = other.dataSize;
  // The copy shares the other object's bytes without owning them, so it must not be used after the
  // owner releases them.
  ownsBuffer = false;
}

// The times, attribute2 and attribute3 keep their values.
Result MediaData::Close() {
  if (ownsBuffer) {
    free(bufferPointer);
    ownsBuffer = false;
  }
  bufferPointer = nullptr;
  dataPointer = nullptr;
  bufferSize = 0;
  dataSize = 0;
  attribute1 = 0;
  return ResultOk;
}

unsigned char* MediaData::GetBufferPointer() const { return bufferPointer; }
unsigned char* MediaData::GetDataPointer() const { return dataPointer; }
unsigned MediaData::GetBufferSize() const { return bufferSize; }
unsigned MediaData::GetDataSize() const { return dataSize; }

// The buffer remains the caller's to free, and counts as empty until SetDataSize is called.
Result MediaData::SetBufferPointer(unsigned char* p, unsigned size) {
  Close();
  bufferPointer = p;
  dataPointer = p;
  bufferSize = size;
  dataSize = 0;
  return ResultOk;
}

Result MediaData::SetDataSize(unsigned size) {
  if (bufferPointer == nullptr) return ResultNullPointer;
  const uint64_t position = bytesUntil(bufferPointer, dataPointer);
  const uint64_t room = position <= bufferSize ? bufferSize - position : 0;
  if (size > room) return ResultFailed;
  dataSize = size;
  return ResultOk;
}

Result MediaData::MoveDataPointer(int64_t offset) {
  // Both bounds are compared without forming position + offset, which could
  // overflow for offsets near the ends of the 64-bit range.
  const int64_t position = static_cast<int64_t>(bytesUntil(bufferPointer, dataPointer));
  if (offset < -position || offset > static_cast<int64_t>(bufferSize) - position) return ResultFailed;
  // Moving past the end of the data would leave it reaching past the buffer.
  if (offset > static_cast<int64_t>(dataSize)) return ResultFailed;
  // Moving forward shrinks the data and moving back grows it. From position 100 with 400 bytes, an
  // offset of 100 gives 200 and 300, and -50 gives 50 and 450.
  dataPointer = bufferPointer + (position + offset);
  dataSize = static_cast<unsigned>(static_cast<int64_t>(dataSize) - offset);
  return ResultOk;
}

Result MediaData::Reset() {
  ptsStart = -1.0;
  ptsEnd = 0.0;
  dataSize = 0;
  // Back at the start, the whole buffer is available again; it is neither freed nor cleared.
  dataPointer = bufferPointer;
  attribute1 = 0;
  attribute3 = 0;
  return ResultOk;
}

Result MediaData::Alloc(unsigned size) {
  // The old buffer is gone even when the allocation then fails; size 0 just leaves the object
  // empty.
  Close();
  if (size == 0) return ResultOk;
  unsigned char* p = static_cast<unsigned char*>(malloc(size));
  if (p == nullptr) return ResultAllocFailed;
  bufferPointer = p;
  dataPointer = p;
  bufferSize = size;
  dataSize = 0;
  ownsBuffer = true;
  return ResultOk;
}

Result MediaData::MoveDataTo(MediaData* target) {
  if (dataPointer == nullptr) return ResultNotInitialized;
  if (target == nullptr || target->dataPointer == nullptr) return ResultNullPointer;
  const uint64_t targetUsed = bytesUntil(target->bufferPointer, target->dataPointer) + target->dataSize;
  const uint64_t room = targetUsed < target->bufferSize ? target->bufferSize - targetUsed : 0;
  // Takes what fits: with 100 of 1000 bytes used in the target, a source of 1200 hands over 900
  // and keeps 300. A full target takes none and the result is still ResultOk.
  const unsigned n = room < dataSize ? static_cast<unsigned>(room) : dataSize;
  // Copied objects can share one buffer, so the ranges may overlap and memcpy would not do.
  memmove(target->dataPointer + target->dataSize, dataPointer, n);
  target->dataSize += n;
  MoveDataPointer(n);
  target->ptsStart = ptsStart;
  target->ptsEnd = ptsEnd;
  target->attribute1 = attribute1;
  target->attribute3 = attribute3;
  return ResultOk;
}

}  // namespace KVR
