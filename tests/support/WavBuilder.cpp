/*
 * The setters store ids, sizes and chunks and return the builder for chaining; no file exists
 * until bytes() lays it out from them. Calling bytes() changes nothing in the builder, so it can
 * be extended and written again.
 */
#include "tests/support/WavBuilder.h"

namespace qast_test {

namespace {

void putU16(WavBytes* out, uint32_t v) {
  out->push_back(uint8_t(v));
  out->push_back(uint8_t(v >> 8));
}

void putU32(WavBytes* out, uint32_t v) {
  putU16(out, v & 0xFFFF);
  putU16(out, v >> 16);
}

}  // namespace

WavBytes wavFmtBody(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                    size_t size) {
  WavBytes body;
  // Two channels of 16 bits give 4 bytes per frame, and at 48000 Hz a byte rate of 192000.
  const uint32_t blockAlign = uint32_t(channels) * bits / 8;
  putU16(&body, format);
  putU16(&body, channels);
  putU32(&body, rate);
  putU32(&body, rate * blockAlign);
  putU16(&body, blockAlign);
  putU16(&body, bits);
  // A size below 16 cuts fields off the end instead of padding.
  body.resize(size, 0);
  return body;
}

WavBuilder& WavBuilder::riffId(const std::string& id) {
  mRiffId = id;
  return *this;
}

WavBuilder& WavBuilder::waveId(const std::string& id) {
  mWaveId = id;
  return *this;
}

WavBuilder& WavBuilder::riffSize(uint32_t size) {
  mRiffSize = size;
  return *this;
}

WavBuilder& WavBuilder::chunk(const WavChunk& chunk) {
  mChunks.push_back(chunk);
  return *this;
}

WavBuilder& WavBuilder::chunk(const std::string& id, const WavBytes& body) {
  WavChunk c;
  c.id = id;
  c.body = body;
  return chunk(c);
}

WavBuilder& WavBuilder::fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                            size_t size) {
  return chunk("fmt ", wavFmtBody(format, channels, rate, bits, size));
}

WavBuilder& WavBuilder::data(const WavBytes& samples, int64_t declaredSize) {
  WavChunk c;
  c.id = "data";
  c.body = samples;
  c.declaredSize = declaredSize;
  return chunk(c);
}

WavBuilder& WavBuilder::truncateAt(size_t length) {
  // -1 stands for no cut, so a length of 0 does give an empty file.
  mTruncateAt = int64_t(length);
  return *this;
}

void WavBuilder::putId(WavBytes* out, const std::string& id) {
  for (size_t i = 0; i < 4; ++i) out->push_back(i < id.size() ? uint8_t(id[i]) : 0);
}

WavBytes WavBuilder::bytes() const {
  WavBytes out;
  putId(&out, mRiffId);
  putU32(&out, 0);
  putId(&out, mWaveId);
  for (const WavChunk& c : mChunks) {
    putId(&out, c.id);
    putU32(&out, c.declaredSize >= 0 ? uint32_t(c.declaredSize) : uint32_t(c.body.size()));
    out.insert(out.end(), c.body.begin(), c.body.end());
    // The body's real size decides on the pad byte, whatever size was declared.
    if (c.padByte && c.body.size() % 2 == 1) out.push_back(0);
  }
  // The field does not count the RIFF id and itself, hence the 8. It is computed before the cut,
  // so a truncated file still declares its full length.
  const uint32_t riff = mRiffSize >= 0 ? uint32_t(mRiffSize) : uint32_t(out.size() - 8);
  for (size_t i = 0; i < 4; ++i) out[4 + i] = uint8_t(riff >> (8 * i));
  if (mTruncateAt >= 0 && size_t(mTruncateAt) < out.size()) out.resize(size_t(mTruncateAt));
  return out;
}

size_t WavBuilder::bodyOffset(size_t index) const {
  // 12 bytes of RIFF header come first, then 8 of id and size per chunk. After a 16-byte "fmt "
  // body, chunk 1 has its body at 12 + 24 + 8 = 44.
  size_t at = 12;
  for (size_t i = 0; i < index && i < mChunks.size(); ++i) {
    const WavChunk& c = mChunks[i];
    at += 8 + c.body.size() + (c.padByte && c.body.size() % 2 == 1 ? 1 : 0);
  }
  return at + 8;
}

WavBytes wavPcmFile(uint16_t channels, uint32_t rate, uint16_t bits, const WavBytes& samples) {
  return WavBuilder().fmt(1, channels, rate, bits).data(samples).bytes();
}

WavBytes wavRamp(size_t size, uint8_t seed) {
  WavBytes out(size);
  for (size_t i = 0; i < size; ++i) out[i] = uint8_t(seed + i);
  return out;
}

}  // namespace qast_test
