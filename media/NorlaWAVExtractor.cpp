#define LOG_TAG "NorlaWAVExtractor"

#include "media/NorlaWAVExtractor.h"

#include <limits.h>
#include <string.h>

#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <utils/Log.h>

#include "media/MetaDataKeys.h"
#include "media/WAVSource.h"

namespace norla {
namespace qast {

using android::DataSource;
using android::MediaSource;
using android::MetaData;
using android::NO_INIT;
using android::OK;
using android::sp;
using android::status_t;

namespace {

enum : uint16_t {
  WAVE_FORMAT_PCM = 1,
  WAVE_FORMAT_ALAW = 6,
  WAVE_FORMAT_MULAW = 7,
};

uint16_t u16le(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

uint32_t u32le(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

bool isRiffWave(const uint8_t* header) {
  return memcmp(header, "RIFF", 4) == 0 && memcmp(header + 8, "WAVE", 4) == 0;
}

}  // namespace

WAVExtractor::WAVExtractor(const sp<DataSource>& source)
    : mDataSource(source),
      mInitCheck(NO_INIT),
      mValidFormat(false),
      mWaveFormat(0),
      mNumChannels(0),
      mSampleRate(0),
      mBitsPerSample(0),
      mDataOffset(0),
      mDataSize(0) {
  mInitCheck = init();
}

WAVExtractor::~WAVExtractor() = default;

size_t WAVExtractor::countTracks() { return mInitCheck == OK ? 1 : 0; }

sp<MediaSource> WAVExtractor::getTrack(size_t index) {
  if (mInitCheck != OK || index != 0) return nullptr;
  return new WAVSource(mDataSource, mTrackMeta, mWaveFormat, int32_t(mBitsPerSample),
                       mDataOffset, mDataSize);
}

sp<MetaData> WAVExtractor::getTrackMetaData(size_t index, uint32_t) {
  if (mInitCheck != OK || index != 0) return nullptr;
  return mTrackMeta;
}

sp<MetaData> WAVExtractor::getMetaData() {
  sp<MetaData> meta = new MetaData;
  if (mInitCheck == OK) meta->setCString(kKeyMIMEType, android::MEDIA_MIMETYPE_CONTAINER_WAV);
  return meta;
}

status_t WAVExtractor::init() {
  uint8_t header[12];
  if (readFullyAt(mDataSource, 0, header, sizeof(header)) < ssize_t(sizeof(header)) ||
      !isRiffWave(header)) {
    ALOGE("Not a RIFF/WAVE file");
    return NO_INIT;
  }
  // Only chunk headers are counted against the RIFF size: each one costs 8
  // bytes, so the walk takes at most one header read per 8 bytes of it.
  uint32_t remaining = u32le(header + 4);
  if (remaining < 8) {
    ALOGE("RIFF size %u is too small", remaining);
    return NO_INIT;
  }
  off64_t offset = 12;
  while (remaining >= 8) {
    const off64_t chunkOffset = offset;
    uint8_t chunkHeader[8];
    if (readFullyAt(mDataSource, offset, chunkHeader, sizeof(chunkHeader)) <
        ssize_t(sizeof(chunkHeader))) {
      ALOGE("Truncated chunk header at offset %lld", (long long)chunkOffset);
      return NO_INIT;
    }
    remaining -= 8;
    offset += 8;
    const uint32_t chunkSize = u32le(chunkHeader + 4);
    if (chunkSize > remaining) {
      ALOGE("Chunk size %u at offset %lld exceeds the remaining %u bytes", chunkSize,
            (long long)chunkOffset, remaining);
      return NO_INIT;
    }
    if (memcmp(chunkHeader, "fmt ", 4) == 0) {
      status_t err = parseFormat(chunkOffset, offset, chunkSize);
      if (err != OK) return err;
      mValidFormat = true;
    } else if (memcmp(chunkHeader, "data", 4) == 0 && mValidFormat) {
      mDataOffset = offset;
      mDataSize = chunkSize;
      const uint32_t frameSize = mBitsPerSample / 8 * mNumChannels;
      const int64_t frames = int64_t(mDataSize / frameSize);
      mTrackMeta = new MetaData;
      const char* mime = mWaveFormat == WAVE_FORMAT_ALAW    ? android::MEDIA_MIMETYPE_AUDIO_G711_ALAW
                         : mWaveFormat == WAVE_FORMAT_MULAW ? android::MEDIA_MIMETYPE_AUDIO_G711_MLAW
                                                            : android::MEDIA_MIMETYPE_AUDIO_RAW;
      mTrackMeta->setCString(kKeyMIMEType, mime);
      mTrackMeta->setInt32(kKeyChannelCount, int32_t(mNumChannels));
      mTrackMeta->setInt32(kKeySampleRate, int32_t(mSampleRate));
      mTrackMeta->setInt64(kKeyDuration, frames * 1000000 / int64_t(mSampleRate));
      return OK;
    }
    // RIFF pads every chunk of odd size with a byte its size leaves out.
    offset += off64_t(chunkSize) + (chunkSize & 1);
  }
  ALOGE("No data chunk after a valid fmt chunk");
  return NO_INIT;
}

status_t WAVExtractor::parseFormat(off64_t chunkOffset, off64_t offset, uint32_t chunkSize) {
  uint8_t fmt[16];
  if (chunkSize < sizeof(fmt) ||
      readFullyAt(mDataSource, offset, fmt, sizeof(fmt)) < ssize_t(sizeof(fmt))) {
    ALOGE("Invalid fmt chunk of %u bytes at offset %lld", chunkSize, (long long)chunkOffset);
    return NO_INIT;
  }
  const uint16_t format = u16le(fmt);
  const uint32_t channels = u16le(fmt + 2);
  const uint32_t sampleRate = u32le(fmt + 4);
  const uint32_t bitsPerSample = u16le(fmt + 14);
  if (format != WAVE_FORMAT_PCM && format != WAVE_FORMAT_ALAW && format != WAVE_FORMAT_MULAW) {
    ALOGE("Unsupported wave format 0x%04x", format);
    return android::ERROR_UNSUPPORTED;
  }
  if (channels != 1 && channels != 2) {
    ALOGE("Unsupported channel count %u", channels);
    return android::ERROR_UNSUPPORTED;
  }
  // The rate travels as an int32 and divides every time stamp.
  if (sampleRate == 0 || sampleRate > uint32_t(INT32_MAX)) {
    ALOGE("Invalid sample rate %u", sampleRate);
    return android::ERROR_MALFORMED;
  }
  const bool bitsAllowed = format == WAVE_FORMAT_PCM
                               ? bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24
                               : bitsPerSample == 8;
  if (!bitsAllowed) {
    ALOGE("Unsupported %u bits per sample for wave format %u", bitsPerSample, unsigned(format));
    return android::ERROR_UNSUPPORTED;
  }
  mWaveFormat = format;
  mNumChannels = channels;
  mSampleRate = sampleRate;
  mBitsPerSample = bitsPerSample;
  return OK;
}

bool SniffWAV(const sp<DataSource>& source, android::String8* mimeType, float* confidence,
              sp<android::AMessage>*) {
  uint8_t header[12];
  if (readFullyAt(source, 0, header, sizeof(header)) < ssize_t(sizeof(header)) ||
      !isRiffWave(header)) {
    return false;
  }
  mimeType->setTo(android::MEDIA_MIMETYPE_CONTAINER_WAV);
  *confidence = 0.3f;
  return true;
}

}  // namespace qast
}  // namespace norla
