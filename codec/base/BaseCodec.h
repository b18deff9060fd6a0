// The abstract codec of the class layer: initialised from a parameter
// record, fed frame by frame through KVR::MediaData, closed; it obtains its
// working memory from a KVR::MemoryAllocator, its caller's or its own.
#ifndef QAST_CODEC_BASE_BASECODEC_H
#define QAST_CODEC_BASE_BASECODEC_H

#include "codec/base/ClassIdentity.h"
#include "codec/base/CodecParams.h"
#include "codec/base/Result.h"

namespace KVR {

class MediaData;
class MemoryAllocator;

class BaseCodec {
  KVR_ROOT_CLASS_IDENTITY(BaseCodec)

 public:
  BaseCodec();
  // Runs BaseCodec::Close, which releases only an own allocator: a derived
  // codec closes itself in its own destructor.
  virtual ~BaseCodec();
  BaseCodec(const BaseCodec&) = delete;
  BaseCodec& operator=(const BaseCodec&) = delete;

  // Selects the allocator: the record's, or else the codec's own (created
  // on the first call). A caller's allocator is never replaced by an own
  // one, nor an own one by a different caller's (ResultBadParams).
  virtual Result Init(BaseCodecParams* params);
  virtual Result GetFrame(MediaData* in, MediaData* out) = 0;
  virtual Result GetInfo(BaseCodecParams* info) = 0;
  // Deletes an own allocator; a caller's stays referenced.
  virtual Result Close();
  virtual Result Reset() = 0;
  virtual Result SetParams(BaseCodecParams* params);

 protected:
  MemoryAllocator* allocator;
  bool ownAllocator;
};

}  // namespace KVR

#endif
