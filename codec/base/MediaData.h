// The buffer descriptor that carries data into and out of a codec: a
// buffer (lent by the caller or allocated here), a window of valid data in
// it, and the start and end times of that data. The guarded operations keep
// bufferPointer <= dataPointer and dataPointer + dataSize <= the buffer's
// end; the fields are public, as the codecs read and write them directly.
#ifndef QAST_CODEC_BASE_MEDIADATA_H
#define QAST_CODEC_BASE_MEDIADATA_H

#include <stdint.h>

#include "codec/base/ClassIdentity.h"
#include "codec/base/Result.h"

namespace KVR {

class MediaData {
  KVR_ROOT_CLASS_IDENTITY(MediaData)

 public:
  MediaData();
  // A copy shares the buffer and never owns it, as assignment does.
  MediaData(const MediaData& other);
  virtual ~MediaData();

  // Releases an owned buffer and forgets the buffer and the data.
  virtual Result Close();
  virtual unsigned char* GetBufferPointer() const;
  virtual unsigned char* GetDataPointer() const;
  virtual unsigned GetBufferSize() const;
  virtual unsigned GetDataSize() const;
  // Lends the descriptor a buffer, empty of data.
  virtual Result SetBufferPointer(unsigned char* p, unsigned size);
  virtual Result SetDataSize(unsigned size);
  // Moves the start of the data by offset bytes, the end staying put.
  virtual Result MoveDataPointer(int64_t offset);
  virtual Result Reset();
  // Appends as much of the data as fits behind target's data and consumes
  // it here; target takes the times and the carried words.
  virtual Result MoveDataTo(MediaData* target);

  // An own buffer from malloc; size 0 leaves the descriptor without one.
  Result Alloc(unsigned size);
  // Shares other's buffer and data, never owning them.
  MediaData& operator=(const MediaData& other);

  // Carried with the data; cleared by Reset and Close.
  uint32_t attribute1;
  // Seconds; a negative start says that no time is set.
  double ptsStart;
  double ptsEnd;
  // Copied only by assignment.
  uint32_t attribute2;
  // Carried with the data; cleared by Reset.
  uint32_t attribute3;
  unsigned char* bufferPointer;
  unsigned char* dataPointer;
  unsigned bufferSize;
  unsigned dataSize;
  // The buffer came from Alloc and goes back with free.
  bool ownsBuffer;

 private:
  void copyFrom(const MediaData& other);
};

}  // namespace KVR

#endif
