#define LOG_TAG "LCPMEncoder"

#include "media/LPCMEncoder.h"

#include <stddef.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <utils/Check.h>
#include <utils/Log.h>

#include "media/MetaDataKeys.h"
#include "media/TsStreamTypes.h"

namespace norla {
namespace qast {

using android::MediaBuffer;
using android::MetaData;
using android::OK;
using android::sp;
using android::status_t;

namespace {

const size_t kHeaderSize = 4;
const int kOutputBuffers = 10;

// Copies n bytes of 16-bit samples with the two bytes of each swapped. A lone
// last byte, which no whole sample holds, is copied as it is, so nothing
// past either range is touched.
void swapSampleBytes(uint8_t* dst, const uint8_t* src, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen samples a step: each 16-bit lane is rotated by eight bits.
  for (; n - i >= 32; i += 32) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 16));
    a = _mm_or_si128(_mm_slli_epi16(a, 8), _mm_srli_epi16(a, 8));
    b = _mm_or_si128(_mm_slli_epi16(b, 8), _mm_srli_epi16(b, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 16), b);
  }
#endif
  for (; n - i >= 2; i += 2) {
    dst[i] = src[i + 1];
    dst[i + 1] = src[i];
  }
  if (i < n) dst[i] = src[i];
}

}  // namespace

LPCMEncoder::LPCMEncoder(const sp<android::MediaSource>& source, bool use_wfd)
    : mSource(source), mGroup(nullptr), mRate(0), mUseWfd(use_wfd) {
  sp<MetaData> sourceFormat = mSource->getFormat();
  CHECK(sourceFormat != nullptr);
  int32_t max_size = 0;
  CHECK(sourceFormat->findInt32(kKeyMaxInputSize, &max_size));
  CHECK(sourceFormat->findInt32(kKeySampleRate, &mRate));
  CHECK((mRate == 44100 && use_wfd) || mRate == 48000);
  mGroup = new android::MediaBufferGroup;
  for (int i = 0; i < kOutputBuffers; ++i) {
    mGroup->add_buffer(new MediaBuffer(size_t(max_size) + kHeaderSize));
  }
}

LPCMEncoder::~LPCMEncoder() { delete mGroup; }

status_t LPCMEncoder::start(MetaData*) { return mSource->start(nullptr); }

status_t LPCMEncoder::stop() { return mSource->stop(); }

sp<MetaData> LPCMEncoder::getFormat() {
  sp<MetaData> meta = mSource->getFormat();
  int32_t max_size = 0;
  CHECK(meta->findInt32(kKeyMaxInputSize, &max_size));
  meta->setInt32(kKeyMaxInputSize, max_size + int32_t(kHeaderSize));
  meta->setInt32(kKeyPMT_stream_type, mUseWfd ? kTsStreamTypeLpcm : kTsStreamTypeLpcmOther);
  meta->setInt32(kKeyPES_stream_id, mUseWfd ? kTsStreamIdLpcm : kTsStreamIdLpcmOther);
  return meta;
}

status_t LPCMEncoder::read(MediaBuffer** out, const ReadOptions*) {
  *out = nullptr;
  MediaBuffer* in = nullptr;
  status_t err = mSource->read(&in, nullptr);
  if (err != OK) {
    ALOGE("Read Failed.");
    return err;
  }
  MediaBuffer* unit = nullptr;
  err = mGroup->acquire_buffer(&unit);
  if (err != OK) {
    in->release();
    return err;
  }

  const size_t n = in->range_length();
  // The source promised no more than its maximum input size.
  CHECK(n <= unit->size() - kHeaderSize);
  uint8_t* dst = static_cast<uint8_t*>(unit->data());
  if (mUseWfd) {
    dst[0] = 0xA0;
    dst[1] = uint8_t(n / 320);
    dst[2] = 0x00;
    dst[3] = mRate == 44100 ? 0x09 : 0x11;
  } else {
    dst[0] = uint8_t(n >> 8);
    dst[1] = uint8_t(n & 0xFF);
    dst[2] = 0x31;
    dst[3] = 0x40;
  }
  swapSampleBytes(dst + kHeaderSize, static_cast<const uint8_t*>(in->data()) + in->range_offset(),
                  n);
  unit->set_range(0, n + kHeaderSize);

  int64_t timeUs = 0;
  CHECK(in->meta_data()->findInt64(kKeyTime, &timeUs));
  unit->meta_data()->clear();
  unit->meta_data()->setInt64(kKeyTime, timeUs);

  in->release();
  *out = unit;
  return OK;
}

}  // namespace qast
}  // namespace norla
