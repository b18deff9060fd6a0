/*
 * Counts and writes variable-length codes one value or pair at a time. The encoders look up code
 * and length at the biased index, push them through a Writer and return the bit count from finish.
 * The counters add up the same lengths without writing.
 */
#include "bench/primitives/audio/vlc_anchors/VlcAnchors.h"

#include <cstring>

namespace vlcbench {

namespace {

// A most-significant-bit-first writer with a 64-bit accumulator.
class Writer {
 public:
  explicit Writer(uint8_t* dst) : mStart(dst), mOut(dst) {}
  void put(uint32_t code, int len) {
    // Fewer than 32 bits are pending here, so up to 32 more fit. code must have no bits set above
    // len.
    mAcc = (mAcc << len) | code;
    mBits += len;
    if (mBits >= 32) {
      mBits -= 32;
      const uint32_t w = __builtin_bswap32(static_cast<uint32_t>(mAcc >> mBits));
      std::memcpy(mOut, &w, 4);
      mOut += 4;
    }
  }
  size_t finish() {
    const size_t bits = static_cast<size_t>(mOut - mStart) * 8 + static_cast<size_t>(mBits);
    // The last 0 to 31 bits go out left-aligned and zero-padded: 11 bits take two bytes, but the
    // returned count stays 11.
    const uint32_t tail = static_cast<uint32_t>(mAcc << (32 - mBits));
    for (int b = 0; b < mBits; b += 8) *mOut++ = static_cast<uint8_t>(tail >> (24 - b));
    return bits;
  }

 private:
  uint8_t* mStart;
  uint8_t* mOut;
  uint64_t mAcc = 0;
  int mBits = 0;
};

int clip16(int v) { return v < -16 ? -16 : (v > 16 ? 16 : v); }

int escapeLength(int v) {
  int m = v < 0 ? -v : v;
  if (m < 16) return 0;
  if (m > 8191) m = 8191;
  return 2 * (31 - __builtin_clz(static_cast<unsigned>(m))) - 3;
}

void putEscape(Writer& w, int v) {
  int m = v < 0 ? -v : v;
  if (m < 16) return;
  if (m > 8191) m = 8191;
  const int n = 31 - __builtin_clz(static_cast<unsigned>(m)) - 4;
  // n ones, a zero, then the low n + 4 bits: 100 gives n = 2 and 11 0 100100, the 9 bits
  // escapeLength counts.
  w.put((((1u << n) - 1) << (n + 5)) | (static_cast<uint32_t>(m) & ((1u << (n + 4)) - 1)), 2 * n + 5);
}

}  // namespace

uint32_t anchorCountBits(const int16_t* src, int n, const CodeArrays& t) {
  uint32_t sum = 0;
  for (int i = 0; i < n; ++i) sum += static_cast<uint32_t>(t.lengths[src[i] + t.bias]);
  return sum;
}

size_t anchorEncodeBlock(const int16_t* src, int n, const CodeArrays& t, uint8_t* dst) {
  Writer w(dst);
  for (int i = 0; i < n; ++i) {
    const int j = src[i] + t.bias;
    w.put(t.codes[j], t.lengths[j]);
  }
  return w.finish();
}

uint32_t anchorCountEscAac(const int16_t* src, int n, const CodeArrays& t) {
  uint32_t sum = 0;
  for (int i = 0; i + 1 < n; i += 2) {
    // The stride of 64 exceeds the 33 clipped values, so pairs never collide: (3, -2) gives 192 -
    // 2 + 16 = 206. An odd last element is skipped.
    const int v = 64 * clip16(src[i]) + clip16(src[i + 1]) + 16;
    sum += static_cast<uint32_t>(t.lengths[v + t.bias] + escapeLength(src[i]) + escapeLength(src[i + 1]));
  }
  return sum;
}

size_t anchorEncodeEscAac(const int16_t* src, int n, const CodeArrays& t, uint8_t* dst) {
  Writer w(dst);
  for (int i = 0; i + 1 < n; i += 2) {
    const int j = 64 * clip16(src[i]) + clip16(src[i + 1]) + 16 + t.bias;
    w.put(t.codes[j], t.lengths[j]);
    putEscape(w, src[i]);
    putEscape(w, src[i + 1]);
  }
  return w.finish();
}

}  // namespace vlcbench
