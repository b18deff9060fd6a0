// The encoder context of the variable-length coders as the encoders, the
// counters and the escape coders read it, and the word helpers they share.
#ifndef NRX_AUDIO_VLCCONTEXT_H
#define NRX_AUDIO_VLCCONTEXT_H

#include <nrx.h>

#include <cstdint>

#include "primitives/core/Access.h"
#include "primitives/core/Context.h"

namespace nrx::vlc {

// Both contexts live at the pointer their functions are given rounded up
// to 64; a header keeps its fields in the order of the structs below, and
// pointer fields are 8 bytes, each at the next multiple of 8.
constexpr uint32_t kEncodeId = 0x434D415F;
constexpr uint32_t kDecodeId = 0x434D4160;
constexpr uintptr_t kContextAlign = 64;
// The header's 64 bytes; the length table follows it.
constexpr size_t kHeaderBytes = 64;

// At the context pointer rounded up to 64; bytes 24 to 63 are unused.
struct EncodeHeader {
  int32_t* lengthTable;  // the absolute address of the length table, header + 64
  int32_t indexBias;     // -min, its low 32 bits
  int32_t indexBits;     // b: the length table has 2^b entries
  int32_t owned;         // 1 when the block came from nrxsVLCEncodeInitAlloc_32s
  uint32_t id;           // kEncodeId while the context is valid
};

inline EncodeHeader* encodeHeader(nrxsVLCEncodeContext_32s* p) {
  return context::placeAt<kContextAlign>(reinterpret_cast<EncodeHeader*>(p));
}

inline const EncodeHeader* encodeHeader(const nrxsVLCEncodeContext_32s* p) {
  return context::placeAt<kContextAlign>(reinterpret_cast<const EncodeHeader*>(p));
}

// The length and code tables of a valid context, indexed by value + bias.
// A length entry of -1 marks a value the input table did not list.
class CodeTable {
 public:
  explicit CodeTable(const EncodeHeader& h)
      : mLength(h.lengthTable),
        mCode(reinterpret_cast<const uint32_t*>(h.lengthTable) + (size_t{1} << h.indexBits)),
        mBias(h.indexBias),
        mEntries(int64_t{1} << h.indexBits) {}

  // The values whose index falls inside the length table, clipped to
  // [lo, hi]; empty (first > last) when none does.
  void valueSpan(int64_t lo, int64_t hi, int32_t* first, int32_t* last) const {
    const int64_t a = -int64_t{mBias};
    const int64_t b = mEntries - 1 - int64_t{mBias};
    *first = static_cast<int32_t>(a > lo ? (a > hi + 1 ? hi + 1 : a) : lo);
    *last = static_cast<int32_t>(b < hi ? (b < lo - 1 ? lo - 1 : b) : hi);
  }

  // The smallest value of the input table, which is always listed.
  int32_t smallest() const { return static_cast<int32_t>(0u - static_cast<uint32_t>(mBias)); }
  const int32_t* lengths() const { return mLength; }
  const uint32_t* codes() const { return mCode; }
  int32_t bias() const { return mBias; }

 private:
  const int32_t* mLength;
  const uint32_t* mCode;
  int32_t mBias;
  int64_t mEntries;
};

// An entry of the length or the code table by value. The address is
// formed in integer arithmetic: the table start plus the bias may lie
// outside the table, only its sum with a value inside the table's span
// does not.
class ByValue {
 public:
  ByValue(const void* table, int32_t bias)
      : mBase(address(table) + static_cast<uintptr_t>(int64_t{bias} * 4)) {}
  // Zero-extended, so that a -1 length adds 2^32 - 1 to a 64-bit sum and
  // sets bit 31, which no listed length (0 to 31) has.
  uint64_t operator()(int32_t value) const {
    return loadUnaligned<uint32_t>(reinterpret_cast<const void*>(mBase + static_cast<uintptr_t>(int64_t{value} * 4)));
  }

 private:
  uintptr_t mBase;
};

inline ByValue lengthsByValue(const CodeTable& t) { return ByValue(t.lengths(), t.bias()); }
inline ByValue codesByValue(const CodeTable& t) { return ByValue(t.codes(), t.bias()); }

// The escape coders' checks of a bit offset and of linbits.
inline nrxStatus checkBitOffset(int offset) {
  return offset < 0 || offset > 7 ? nrxStatusBadBitOffset : nrxStatusOk;
}
inline nrxStatus checkLinbits(int linbits) {
  return linbits < 0 || linbits > 31 ? nrxStatusBadVlcTable : nrxStatusOk;
}

inline uint32_t loadBe32(const uint8_t* p) { return __builtin_bswap32(loadUnaligned<uint32_t>(p)); }

inline void storeBe32(uint8_t* p, uint32_t v) { storeUnaligned(p, __builtin_bswap32(v)); }

}  // namespace nrx::vlc

#endif
