#ifndef QAST_BENCH_ALIGNEDBLOCK_H
#define QAST_BENCH_ALIGNEDBLOCK_H

// A 64-byte aligned buffer for a benchmark's operands, with 128 bytes of
// room past the size asked for, so that pointers shifted off alignment
// stay inside it; every byte starts as fill.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qastbench {

class Block {
 public:
  explicit Block(size_t bytes, uint8_t fill = 0) : mBytes(bytes + kSlack) {
    mData = static_cast<uint8_t*>(std::aligned_alloc(64, (mBytes + 63) / 64 * 64));
    std::memset(mData, fill, mBytes);
  }
  ~Block() { std::free(mData); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  uint8_t* at(size_t offset) { return mData + offset; }
  size_t bytes() const { return mBytes; }

  static constexpr size_t kSlack = 128;

 private:
  size_t mBytes;
  uint8_t* mData;
};

}  // namespace qastbench

#endif
