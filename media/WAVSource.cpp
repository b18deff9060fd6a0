#define LOG_TAG "NorlaWAVExtractor"

#include "media/WAVSource.h"

#include <stdint.h>

#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaErrors.h>
#include <utils/Check.h>
#include <utils/Log.h>

#include "media/MetaDataKeys.h"

namespace norla {
namespace qast {

using android::DataSource;
using android::MediaBuffer;
using android::MetaData;
using android::OK;
using android::sp;
using android::status_t;

namespace {

const uint16_t kWaveFormatPcm = 1;
const size_t kBufferSize = 960;

}  // namespace

ssize_t readFullyAt(const sp<DataSource>& source, off64_t offset, void* data, size_t size) {
  uint8_t* out = static_cast<uint8_t*>(data);
  size_t total = 0;
  while (total < size) {
    ssize_t n = source->readAt(offset + off64_t(total), out + total, size - total);
    if (n <= 0) return total > 0 ? ssize_t(total) : n;
    // A source that claims more than it was asked for has given no more.
    total += size_t(n) < size - total ? size_t(n) : size - total;
  }
  return ssize_t(total);
}

WAVSource::WAVSource(const sp<DataSource>& dataSource, const sp<MetaData>& meta,
                     uint16_t waveFormat, int32_t bitsPerSample, off64_t dataOffset,
                     uint32_t dataSize)
    : mDataSource(dataSource),
      mMeta(meta),
      mWaveFormat(waveFormat),
      mSampleRate(0),
      mNumChannels(0),
      mBitsPerSample(bitsPerSample),
      mOffset(dataOffset),
      mSize(dataSize),
      mStarted(false),
      mGroup(nullptr),
      mCurrentPos(dataOffset) {
  CHECK(meta->findInt32(kKeySampleRate, &mSampleRate));
  CHECK(meta->findInt32(kKeyChannelCount, &mNumChannels));
}

WAVSource::~WAVSource() {
  if (mStarted) stop();
}

int32_t WAVSource::frameSize() const { return mBitsPerSample / 8 * mNumChannels; }

status_t WAVSource::start(MetaData*) {
  CHECK(!mStarted);
  mGroup = new android::MediaBufferGroup;
  mGroup->add_buffer(new MediaBuffer(kBufferSize));
  // 8-bit samples widen to 16 bits into a buffer of their own.
  if (mBitsPerSample == 8) mGroup->add_buffer(new MediaBuffer(kBufferSize));
  mCurrentPos = mOffset;
  mStarted = true;
  return OK;
}

status_t WAVSource::stop() {
  CHECK(mStarted);
  delete mGroup;
  mGroup = nullptr;
  mStarted = false;
  return OK;
}

sp<MetaData> WAVSource::getFormat() { return mMeta; }

status_t WAVSource::read(MediaBuffer** out, const ReadOptions* options) {
  *out = nullptr;
  const uint64_t frame = uint64_t(frameSize());

  int64_t seekTimeUs;
  ReadOptions::SeekMode mode;
  if (options != nullptr && options->getSeekTo(&seekTimeUs, &mode)) {
    // A negative time starts at the beginning; 128 bits hold the product of
    // any time and rate, and anything past the data ends there.
    const unsigned __int128 frames =
        seekTimeUs > 0 ? (unsigned __int128)seekTimeUs * uint32_t(mSampleRate) / 1000000 : 0;
    const unsigned __int128 pos = frames * frame;
    mCurrentPos = mOffset + (pos > mSize ? off64_t(mSize) : off64_t(pos));
  }

  MediaBuffer* buffer = nullptr;
  status_t err = mGroup->acquire_buffer(&buffer);
  if (err != OK) return err;

  const size_t maxBytes = mBitsPerSample == 8 ? kBufferSize / 2 : kBufferSize;
  const off64_t end = mOffset + off64_t(mSize);
  size_t toRead = 0;
  if (mCurrentPos < end) {
    const uint64_t left = uint64_t(end - mCurrentPos);
    toRead = left < maxBytes ? size_t(left) : maxBytes;
  }
  // A sample split across buffers would shift every later one.
  toRead -= toRead % frame;

  ssize_t n = toRead > 0 ? readFullyAt(mDataSource, mCurrentPos, buffer->data(), toRead) : 0;
  if (n > 0) n -= ssize_t(uint64_t(n) % frame);
  if (n <= 0) {
    buffer->release();
    return android::ERROR_END_OF_STREAM;
  }
  mCurrentPos += n;
  buffer->set_range(0, size_t(n));

  if (mWaveFormat == kWaveFormatPcm && mBitsPerSample == 8) {
    MediaBuffer* wide = nullptr;
    CHECK_EQ(mGroup->acquire_buffer(&wide, true), OK);
    // (u - 128) * 256 as a little-endian word: a zero low byte, and u with
    // its top bit flipped as the high byte.
    const uint8_t* src = static_cast<const uint8_t*>(buffer->data());
    uint8_t* dst = static_cast<uint8_t*>(wide->data());
    for (ssize_t i = 0; i < n; ++i) {
      dst[2 * i] = 0;
      dst[2 * i + 1] = uint8_t(src[i] ^ 0x80);
    }
    wide->set_range(0, size_t(n) * 2);
    buffer->release();
    buffer = wide;
  } else if (mWaveFormat == kWaveFormatPcm && mBitsPerSample == 24) {
    // In place: each sample's two upper bytes, the lowest dropped.
    uint8_t* p = static_cast<uint8_t*>(buffer->data());
    const size_t samples = size_t(n) / 3;
    for (size_t i = 0; i < samples; ++i) {
      p[2 * i] = p[3 * i + 1];
      p[2 * i + 1] = p[3 * i + 2];
    }
    buffer->set_range(0, samples * 2);
  }

  // The time after this buffer's last frame.
  const int64_t timeUs =
      int64_t(uint64_t(mCurrentPos - mOffset) * 1000000 / frame / uint32_t(mSampleRate));
  buffer->meta_data()->setInt64(kKeyTime, timeUs);
  buffer->meta_data()->setInt32(kKeyIsSyncFrame, 1);
  *out = buffer;
  return OK;
}

}  // namespace qast
}  // namespace norla
