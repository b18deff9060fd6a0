/*
 * Encodes 16-bit PCM into AAC access units by driving a core whose whole state sits in one
 * allocator block. Init asks the core for its size, allocates the block and sets the core up in
 * it. GetFrame and GetDuration lock the block, work in it and unlock it again, and Close gives it
 * back. A nonzero stateMid marks a held block, while stateBlock remembers its last address between
 * locks so that a changed address can be noticed.
 */
#include "codec/base/AACEncoder.h"

#include <string.h>

#include <new>

#include "codec/aacenc/aacenc_core.h"
#include "codec/aacenc/bit_buffer.h"
#include "codec/aacenc/stream_headers.h"
#include "codec/base/MediaData.h"

namespace KVR {

namespace {

constexpr int kFormatAdts = 0;
constexpr int kFormatAdif = 1;
constexpr int kSbr = 5;
// Seven bytes of ADTS header followed by the two CRC bytes.
constexpr int kAdtsHeaderBytes = 9;

// Rounds up to a multiple of 64: 64 stays 64, 65 becomes 128.
int32_t roundUp64(int32_t v) { return (v + 63) & ~63; }

}  // namespace

const char* AACEncoder::GetClassName() { return "AACEncoder"; }

AACEncoder::AACEncoder()
    : stateBlock(nullptr),
      channels(0),
      sampleFrequency(0),
      bitrate(0),
      adtsProfile(0),
      adtsId(0),
      audioObjectType(0),
      outputFormat(0),
      auxAudioObjectType(0),
      stateMid(0),
      nextTimeStamp(0.0),
      outputAreaOffset(0) {}

// The block has to go before the base destructor runs, since that may delete the allocator it came
// from. releaseBlock expects a locked block, hence the Lock here.
AACEncoder::~AACEncoder() {
  if (stateMid != 0 && allocator != nullptr) {
    void* p = allocator->Lock(stateMid);
    if (p != nullptr) {
      if (stateBlock != nullptr && p != stateBlock) {
        aacencUpdateMemMap(static_cast<aacencState*>(p),
                           reinterpret_cast<intptr_t>(p) - reinterpret_cast<intptr_t>(stateBlock));
      }
      stateBlock = static_cast<aacencState*>(p);
      releaseBlock();
    }
  }
}

// With the block locked: the core closed, the block unlocked and freed.
void AACEncoder::releaseBlock() {
  // The core is closed first, while its memory is still locked. Clearing stateMid afterwards makes
  // a later Close or the destructor find nothing to release.
  aacencClose(stateBlock);
  if (stateMid != 0) allocator->Unlock(stateMid);
  allocator->Free(stateMid);
  stateMid = 0;
  stateBlock = nullptr;
}

// Each success must be matched by one MemUnlock. Before a successful Init there is no block, and
// the result is ResultAllocFailed.
Result AACEncoder::MemLock() {
  if (allocator == nullptr || stateMid == 0) return ResultAllocFailed;
  void* p = allocator->Lock(stateMid);
  if (p == nullptr) return ResultAllocFailed;
  if (p != stateBlock) {
    if (stateBlock != nullptr) {
      // The core is told the distance moved: from address 0x1000 to 0x1400 it is 0x400.
      aacencUpdateMemMap(static_cast<aacencState*>(p),
                         reinterpret_cast<intptr_t>(p) - reinterpret_cast<intptr_t>(stateBlock));
    }
    stateBlock = static_cast<aacencState*>(p);
  }
  return ResultOk;
}

Result AACEncoder::MemUnlock() {
  if (stateMid == 0) return ResultOk;
  if (allocator == nullptr) return ResultAllocFailed;
  return allocator->Unlock(stateMid) == ResultOk ? ResultOk : ResultAllocFailed;
}

bool AACEncoder::CheckBitRate(int rate, int& adjusted) {
  (void)adjusted;
  return rate > 0;
}

Result AACEncoder::Init(BaseCodecParams* params) {
  // A null record and one that is not an AudioCodecParams both give null here.
  AudioCodecParams* audio = CastTo<AudioCodecParams>(params);
  if (audio == nullptr) return ResultNullPointer;
  // A block still held from an earlier Init goes first.
  if (stateMid != 0) Close();

  channels = audio->inputInfo.channels;
  sampleFrequency = audio->inputInfo.sampleFrequency;
  bitrate = audio->bitrate;
  nextTimeStamp = 0.0;
  int stereoMode = 1;
  int nsMode = 0;
  AACEncoderParams* aac = CastTo<AACEncoderParams>(params);
  if (aac != nullptr) {
    audioObjectType = aac->audioObjectType;
    auxAudioObjectType = aac->auxAudioObjectType;
    // Either field can ask for band replication. The core then runs at half the input rate, 24000
    // for 48000, and sampleFrequency holds that halved rate from here on.
    if (auxAudioObjectType == kSbr) {
      sampleFrequency >>= 1;
    } else if (audioObjectType == kSbr) {
      auxAudioObjectType = kSbr;
      audioObjectType = 2;
      sampleFrequency >>= 1;
    }
    stereoMode = aac->stereoMode;
    outputFormat = aac->outputFormat;
    nsMode = aac->nsMode;
    // The unsigned cast turns negative values into huge ones, so one comparison rejects both ends.
    if (static_cast<uint32_t>(outputFormat) > 2) return ResultBadParams;
    if (audioObjectType != 2 && audioObjectType != 4) return ResultBadParams;
  } else {
    audioObjectType = 2;
    auxAudioObjectType = -1;
    stereoMode = 1;
    outputFormat = kFormatAdts;
    nsMode = 0;
  }
  // The ADTS channel field has three bits and its value 7 means eight channels, which leaves seven
  // channels without a code.
  if (outputFormat == kFormatAdts && (channels > 8 || channels == 7)) return ResultBadParams;
  // ADTS stores the object type less one: 2 becomes 1, 4 becomes 3.
  adtsProfile = audioObjectType - 1;
  // LTP exists only in MPEG-4, which ADTS marks with ID 0; LC is marked as MPEG-2 with ID 1.
  adtsId = audioObjectType == 4 ? 0 : 1;
  const int coreStereo = channels == 1 ? 0 : (stereoMode >= 0 && stereoMode <= 3 ? stereoMode : 1);

  int size = 0;
  // With a null state the call only yields the size needed, and bad parameters end Init before an
  // allocator is chosen.
  if (aacencInit(nullptr, sampleFrequency, channels, bitrate, audioObjectType, auxAudioObjectType, coreStereo, nsMode,
                 &size) != 0) {
    return ResultBadParams;
  }
  if (BaseCodec::Init(params) != ResultOk) return ResultAllocFailed;
  // The output area: one frame's elements with room for the bits the
  // budgets leave uncounted, an ADIF header and the SBR fill elements.
  const int64_t total = static_cast<int64_t>(roundUp64(size)) + 1024 * static_cast<int64_t>(channels) + 1024;
  // The sum is formed in 64 bits so that it can be checked before narrowing. A size of 10000 with
  // two channels gives 10048 + 2048 + 1024 = 13120 bytes, the last 3072 being the output area.
  if (total > INT32_MAX) return ResultBadParams;
  outputAreaOffset = roundUp64(size);
  if (allocator->Alloc(&stateMid, static_cast<unsigned>(total), 1, 16) != ResultOk) {
    stateMid = 0;
    return ResultAllocFailed;
  }
  void* p = allocator->Lock(stateMid);
  if (p == nullptr) {
    allocator->Free(stateMid);
    stateMid = 0;
    stateBlock = nullptr;
    return ResultAllocFailed;
  }
  stateBlock = static_cast<aacencState*>(p);
  // The second call builds the state in the block. It must get the same arguments as the sizing
  // call, or the size would not match.
  if (aacencInit(stateBlock, sampleFrequency, channels, bitrate, audioObjectType, auxAudioObjectType, coreStereo,
                 nsMode, &size) != 0) {
    releaseBlock();
    return ResultBadParams;
  }
  allocator->Unlock(stateMid);
  return ResultOk;
}

Result AACEncoder::GetInfo(BaseCodecParams* params) {
  if (params == nullptr) return ResultNullPointer;
  const int factor = auxAudioObjectType == kSbr ? 2 : 1;
  // Two channels give 4096 bytes of input, or 8192 with band replication, and 768 * 2 + 12 = 1548
  // bytes of output.
  params->suggestedInputSize = static_cast<uint32_t>(2048 * factor * channels);
  params->suggestedOutputSize = static_cast<uint32_t>(768 * channels + 12);
  AudioCodecParams* audio = CastTo<AudioCodecParams>(params);
  if (audio != nullptr) {
    audio->inputInfo.streamType = 1;
    audio->inputInfo.channels = channels;
    audio->inputInfo.sampleFrequency = sampleFrequency;
    audio->inputInfo.bitsPerSample = 16;
    audio->outputInfo.streamType = 0x800;
    audio->outputInfo.channels = channels;
    audio->outputInfo.sampleFrequency = sampleFrequency;
    audio->bitrate = bitrate;
  }
  return ResultOk;
}

// The header for the output format at `at` (aligned); its length in bytes.
int AACEncoder::writeHeader(unsigned char* at, int frameLength) {
  BitBuffer bb;
  bs_start(&bb, at);
  if (outputFormat == kFormatAdts) {
    int sfIndex = 0;
    aacencGetSampleFrequencyIndex(&sfIndex, stateBlock);
    const AdtsFixedHeader fixed{adtsId, 0, 0, adtsProfile, sfIndex, 0, channels == 8 ? 7 : channels, 0, 0};
    const AdtsVariableHeader variable{0, 0, frameLength, 0x7FF, 0};
    enc_adts_header(&fixed, &variable, &bb);
    // Holds the place of the CRC, which GetFrame fills in once the payload exists.
    bs_write(&bb, 0, 16);
  } else if (outputFormat == kFormatAdif) {
    int frames = 0;
    aacencGetNumEncodedFrames(&frames, stateBlock);
    if (frames == 0) {
      AdifHeader adif;
      memset(&adif, 0, sizeof adif);
      adif.adifId = static_cast<int32_t>(AACENC_ADIF_ID);
      adif.bitstreamType = 1;
      adif.bitrate = bitrate;
      // ADIF stores the number of program config elements less one, so 0 announces the single one
      // filled below.
      adif.numProgramConfigElements = 0;
      aacencFillProgramConfigElement(&adif.pce[0], 0, stateBlock);
      enc_adif_header(&adif, &bb);
    }
  }
  bs_flush(&bb);
  Byte_alignment(&bb);
  bs_flush(&bb);
  return bs_bit_position(&bb) / 8;
}

Result AACEncoder::GetFrame(MediaData* in, MediaData* out) {
  if (in == nullptr || out == nullptr) return ResultNullPointer;
  const int factor = auxAudioObjectType == kSbr ? 2 : 1;
  const int64_t samples = static_cast<int64_t>(in->GetDataSize()) / 2;
  // Too little input is refused before anything changes, so the caller can add data and try again.
  if (samples < 1024 * static_cast<int64_t>(factor) * channels) return ResultNotEnoughData;
  if (MemLock() != ResultOk) return ResultAllocFailed;

  unsigned char* area = reinterpret_cast<unsigned char*>(stateBlock) + outputAreaOffset;
  // The frame length is not known yet; this pass only finds where the payload starts.
  const int headerBytes = writeHeader(area, 0);
  int frameBytes = 0;
  aacencGetFrame(reinterpret_cast<const short*>(in->GetDataPointer()), &frameBytes, area + headerBytes, stateBlock);
  const int total = headerBytes + frameBytes;
  if (outputFormat == kFormatAdts) {
    // The header is written again with the real length, such as 9 + 300 = 309. It has the same
    // size as before, so the payload behind it stays intact.
    writeHeader(area, total);
    uint32_t crc = 0;
    bs_CRC_reset(&crc);
    // Covers the header without its CRC field: 9 * 8 - 16 = 56 bits.
    bs_CRC_update_ptr(area, headerBytes * 8 - 16, &crc);
    aacencCrcSaveRecord* table = nullptr;
    aacencGetCrcSaveTable(&table, stateBlock);
    // The CRC depends on order: the header first, then each channel's protected bits followed by
    // its count of zero bits.
    for (int i = 0; i < channels; ++i) {
      bs_CRC_update(table[i].startWord, table[i].startFree, table[i].protectedBits, &crc);
      bs_CRC_update_zero(table[i].zeroBits, &crc);
    }
    area[kAdtsHeaderBytes - 2] = static_cast<unsigned char>(crc >> 8);
    area[kAdtsHeaderBytes - 1] = static_cast<unsigned char>(crc);
  }

  // A negative start means the caller gave no time, so the frame follows on from the previous one.
  const double start = in->ptsStart < 0.0 ? nextTimeStamp : in->ptsStart;
  // At 48000 this is about 21.3 ms. With band replication the halved rate gives 42.7 ms, which
  // matches the 2048 input samples used per channel.
  const float duration = 1024.0f / static_cast<float>(sampleFrequency);
  const double end = start + static_cast<double>(duration);
  nextTimeStamp = end;
  out->ptsStart = start;
  out->ptsEnd = end;

  Result result = ResultFailed;
  unsigned char* to = out->GetDataPointer();
  const uint64_t position =
      to != nullptr && out->GetBufferPointer() != nullptr ? static_cast<uint64_t>(to - out->GetBufferPointer()) : 0;
  // Room counts from the data pointer: a 2000-byte buffer with the pointer at 500 offers 1500.
  const uint64_t room = position <= out->GetBufferSize() ? out->GetBufferSize() - position : 0;
  if (to != nullptr && static_cast<uint64_t>(total) <= room) {
    memcpy(to, area, static_cast<size_t>(total));
    result = out->SetDataSize(static_cast<unsigned>(total));
  }
  // Input is consumed whether or not the copy succeeded, because the core has already moved on
  // past these samples.
  in->MoveDataPointer(2 * 1024 * static_cast<int64_t>(factor) * channels);
  in->ptsStart = end;
  // No path returns between MemLock and this point; an early return added there would leave the
  // block locked.
  MemUnlock();
  return result;
}

Result AACEncoder::GetDuration(float* seconds) {
  if (seconds == nullptr) return ResultNullPointer;
  if (MemLock() != ResultOk) return ResultAllocFailed;
  aacencGetDuration(seconds, stateBlock);
  MemUnlock();
  return ResultOk;
}

Result AACEncoder::Close() {
  if (stateMid == 0 || allocator == nullptr) {
    // An Init that failed after choosing the allocator leaves only that.
    BaseCodec::Close();
    return ResultOk;
  }
  // A failed lock leaves block and allocator in place, so Close can be called again.
  if (MemLock() != ResultOk) return ResultAllocFailed;
  // The block is freed before BaseCodec::Close, which may delete the allocator.
  releaseBlock();
  BaseCodec::Close();
  return ResultOk;
}

Result AACEncoder::Reset() { return ResultNotImplemented; }

Result AACEncoder::SetParams(BaseCodecParams* params) {
  (void)params;
  return ResultNotImplemented;
}

BaseCodec* CreateAACEncoder() { return new (std::nothrow) AACEncoder(); }

}  // namespace KVR
