#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_ALIASING_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_ALIASING_H

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/primitives/GuardedBuffer.h"

namespace nrxtest {

// How the operands of a two-source call share memory.
enum class Alias {
  kSeparate,   // three separate vectors
  kDstIsSrc1,  // pDst equals pSrc1
  kDstIsSrc2,  // pDst equals pSrc2
  kInPlace,    // the I form: one source and the source-destination vector
  kOverlap,    // the two sources overlap: pSrc2 = pSrc1 + k elements
};

struct AliasCase {
  Alias mode;
  int k;  // element distance of the overlapping sources
  std::string name() const;
};

// Every mode, with the source overlaps k = 1 (as the encoder uses it), -1
// and 3.
std::vector<AliasCase> aliasCases();

// Operands of a two-source call laid out as an AliasCase says, in guarded
// buffers. Fill the sources through src1()/src2() (or with fill()), take
// the values the call will see with src1Values()/src2Values(), call, then
// compare dst() against a reference computed from those values.
template <typename T>
class AliasedOperands {
 public:
  AliasedOperands(const AliasCase& c, size_t len, size_t byteOffset = 0)
      : mCase(c), mLen(len), mA(len + static_cast<size_t>(std::abs(c.k)), byteOffset), mB(len, byteOffset + 4),
        mC(len, byteOffset + 8) {
    T* a = mA.ptr();
    switch (c.mode) {
      case Alias::kSeparate:
        mSrc1 = a;
        mSrc2 = mB.ptr();
        mDst = mC.ptr();
        break;
      case Alias::kDstIsSrc1:
        mSrc1 = a;
        mSrc2 = mB.ptr();
        mDst = a;
        break;
      case Alias::kDstIsSrc2:
      case Alias::kInPlace:
        mSrc1 = a;
        mSrc2 = mB.ptr();
        mDst = mB.ptr();
        break;
      case Alias::kOverlap:
        mSrc1 = c.k >= 0 ? a : a - c.k;
        mSrc2 = mSrc1 + c.k;
        mDst = mC.ptr();
        break;
    }
  }

  void fill(uint32_t seed) {
    mA.fillRandom(seed);
    mB.fillRandom(seed + 1);
  }

  const T* src1() const { return mSrc1; }
  const T* src2() const { return mSrc2; }
  T* src1Mutable() { return const_cast<T*>(mSrc1); }
  T* src2Mutable() { return const_cast<T*>(mSrc2); }
  T* dst() { return mDst; }
  size_t len() const { return mLen; }
  // Copied bytewise: the operands may sit at any byte offset.
  std::vector<T> src1Values() const { return valuesAt(mSrc1); }
  std::vector<T> src2Values() const { return valuesAt(mSrc2); }

  ::testing::AssertionResult guardsIntact() const {
    for (const GuardedBytes* b : {static_cast<const GuardedBytes*>(&mA), static_cast<const GuardedBytes*>(&mB),
                                  static_cast<const GuardedBytes*>(&mC)}) {
      ::testing::AssertionResult r = b->guardsIntact();
      if (!r) return r;
    }
    return ::testing::AssertionSuccess();
  }

 private:
  std::vector<T> valuesAt(const T* p) const {
    std::vector<T> v(mLen);
    std::memcpy(v.data(), p, mLen * sizeof(T));
    return v;
  }

  AliasCase mCase;
  size_t mLen;
  GuardedBuffer<T> mA;
  GuardedBuffer<T> mB;
  GuardedBuffer<T> mC;
  const T* mSrc1 = nullptr;
  const T* mSrc2 = nullptr;
  T* mDst = nullptr;
};

}  // namespace nrxtest

#endif
