// Vectors of more than 2^29 floats, whose byte counts pass 2^31: the fills,
// the product kernels and the unary kernels must reach their last element.
#include <gtest/gtest.h>

#include <nrx.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

class LongVector {
 public:
  // An anonymous mapping starts as zeros and takes physical pages only when touched. A failed map
  // does not throw; ok() reports it, and the test asserts that before using data().
  explicit LongVector(size_t count) : mBytes(count * sizeof(float)) {
    mMem = mmap(nullptr, mBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  }
  ~LongVector() {
    if (mMem != MAP_FAILED) munmap(mMem, mBytes);
  }
  LongVector(const LongVector&) = delete;
  LongVector& operator=(const LongVector&) = delete;
  bool ok() const { return mMem != MAP_FAILED; }
  float* data() { return static_cast<float*>(mMem); }

 private:
  size_t mBytes;
  void* mMem;
};

TEST(LongVectors, EveryElementPastTwoGibibytesIsReached) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "too large under a sanitizer";
#endif
  // The size is 2^31 + 148 bytes, yet the element count still fits the int length the calls take.
  constexpr size_t kCount = (size_t{1} << 29) + 37;
  constexpr int kLen = static_cast<int>(kCount);
  LongVector v(kCount);
  ASSERT_TRUE(v.ok());
  float* p = v.data();
  // The last 64 elements begin 27 before the 2^31-byte mark, so this window straddles it.
  auto setEnds = [p](float x) {
    for (size_t i = 0; i < 64; ++i) p[i] = p[kCount - 1 - i] = x;
  };
  auto endsAre = [p](float x) {
    for (size_t i = 0; i < 64; ++i) {
      if (p[i] != x || p[kCount - 1 - i] != x) return false;
    }
    return true;
  };
  setEnds(1.5f);
  ASSERT_EQ(nrxsMulC_32f_I(0.0f, p, kLen), nrxStatusOk);  // the zero service
  EXPECT_TRUE(endsAre(0.0f));
  // Zeros would hide the next product, hence the refill. From here each call works in place on the
  // previous result: 1.5, -3, 3, 9, 81, all exact in float, so == is enough.
  setEnds(1.5f);
  ASSERT_EQ(nrxsMulC_32f_I(-2.0f, p, kLen), nrxStatusOk);  // the product kernel
  EXPECT_TRUE(endsAre(-3.0f));
  ASSERT_EQ(nrxsAbs_32f_I(p, kLen), nrxStatusOk);  // the unary kernel
  EXPECT_TRUE(endsAre(3.0f));
  ASSERT_EQ(nrxsSqr_32f(p, p, kLen), nrxStatusOk);
  EXPECT_TRUE(endsAre(9.0f));
  ASSERT_EQ(nrxsMul_32f_I(p, p, kLen), nrxStatusOk);
  EXPECT_TRUE(endsAre(81.0f));
}

}  // namespace
