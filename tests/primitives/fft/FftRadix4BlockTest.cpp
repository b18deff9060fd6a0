// The in-block radix-4 kernels against the natural-order kernels of the
// same direction on the natural-order input, bit for bit.
#include <gtest/gtest.h>
#include <nrx.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "primitives/fft/FftRadix4.h"
#include "primitives/fft/FftRadix4Block.h"
#include "primitives/fft/FftTables.h"
#include "tests/primitives/fft/FftTestUtil.h"
#include "tests/support/fft/FftModel.h"
#include "tests/support/fft/FftOracle.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace {

using fftmodel::Cf;
using nrxtest::GuardedBuffer;

// Both kernel families read the same twd table, so any bit that differs comes from the kernels and
// not from their tables. Only the natural-order kernels take norm; the block kernels expect the
// caller to have reordered the data.
struct Tables {
  explicit Tables(int order) {
    const size_t n = size_t{1} << order;
    std::vector<float> sine(n / 4 + 1);
    nrxs_initTabTwdBase_32f(order, sine.data());
    twd.resize(2 * n + 16);
    // The sine table was built for this same order, so order is passed twice: once for the
    // transform and once for the table it is derived from.
    nrxs_initTabTwd_L1_32f(order, sine.data(), order, twd.data());
    norm.resize(n / 4 + 16);
    // The builder writes uint32_t while the kernels read int32_t. The cast is between the signed
    // and unsigned forms of one type, which may alias.
    nrxs_initTabBitRevNorm(order, reinterpret_cast<uint32_t*>(norm.data()));
  }
  std::vector<float> twd;
  std::vector<int32_t> norm;
};

// Comparing words instead of floats tells 0.0 from -0.0 and lets identical NaNs match, which float
// equality would not do.
std::vector<uint32_t> bitsOf(const float* p, size_t count) {
  std::vector<uint32_t> b(count);
  std::memcpy(b.data(), p, 4 * count);
  return b;
}

// Pairs (re, im) of X[k] from quad-split runs.
std::vector<uint32_t> pairsFromRuns(const float* runs, size_t n) {
  std::vector<float> out(2 * n);
  for (size_t k = 0; k < n; ++k) {
    // Each group of eight floats holds four real parts and then their four imaginary parts. For k
    // = 6 the group starts at 8, so the real part is float 10 and the imaginary part float 14.
    out[2 * k] = runs[8 * (k / 4) + k % 4];
    out[2 * k + 1] = runs[8 * (k / 4) + 4 + k % 4];
  }
  return bitsOf(out.data(), 2 * n);
}

class Radix4Block : public ::testing::TestWithParam<int> {};

// interleaved 1 equals the natural-order kernel; 0 and 2 give the same
// values as quad-split runs; the split kernels equal the interleaved one;
// a block at 8 mod 16 goes through pBuffer with the same bits.
TEST_P(Radix4Block, EqualsTheNaturalOrderKernelInEveryForm) {
  const int order = GetParam();
  const size_t n = size_t{1} << order;
  const Tables t(order);
  const std::vector<Cf> x = fftoracle::randomSignal(n, 40 + order);
  std::vector<Cf> rev(n);
  // The block kernels start from bit-reversed input. At order 5, slot 1 receives x[16].
  for (size_t j = 0; j < n; ++j) rev[j] = x[fftmodel::reverseBits(static_cast<uint32_t>(j), order)];
  std::vector<float> buffer(2 * n + 8);
  // Rounding up to 16 bytes skips less than 16 bytes, and the 8 spare floats give 32, so 2 n
  // floats still fit behind buf.
  float* buf = reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(buffer.data()) + 15) & ~uintptr_t{15});

  for (bool forward : {true, false}) {
    GuardedBuffer<nrx32fc> ref(n, 0);
    (forward ? nrxs_cRadix4FwdNorm_32fc : nrxs_cRadix4InvNorm_32fc)(reinterpret_cast<const nrx32fc*>(x.data()),
                                                                    ref.ptr(), static_cast<int>(n), t.twd.data(),
                                                                    t.norm.data(), buf);
    const std::vector<uint32_t> want = bitsOf(reinterpret_cast<float*>(ref.ptr()), 2 * n);
    auto kernel = forward ? nrxs_cRadix4Fwd_32fc : nrxs_cRadix4Inv_32fc;
    for (size_t offset : {0, 8}) {
      for (int interleaved : {1, 0, 2}) {
        GuardedBuffer<nrx32fc> blk(n, offset);
        // The kernel overwrites its block, so each combination needs a fresh copy of the reordered
        // input.
        std::memcpy(blk.ptr(), rev.data(), 8 * n);
        kernel(blk.ptr(), static_cast<int>(n), t.twd.data(), buf, interleaved);
        ASSERT_TRUE(blk.guardsIntact());
        const float* out = reinterpret_cast<float*>(blk.ptr());
        const std::vector<uint32_t> got = interleaved == 1 ? bitsOf(out, 2 * n) : pairsFromRuns(out, n);
        ASSERT_EQ(got, want) << "order " << order << " forward " << forward << " offset " << offset
                             << " interleaved " << interleaved;
      }
    }
    // The split kernels are compared from 128 points up; orders 5 and 6 go on to the next
    // direction here.
    if (order < 7) continue;
    for (size_t offset : {0, 4}) {
      GuardedBuffer<float> re(n, offset), im(n, offset);
      for (size_t j = 0; j < n; ++j) {
        re.ptr()[j] = rev[j].re;
        im.ptr()[j] = rev[j].im;
      }
      (forward ? nrxs_crRadix4Fwd_32f : nrxs_crRadix4Inv_32f)(re.ptr(), im.ptr(), static_cast<int>(n), t.twd.data(),
                                                             buf);
      std::vector<float> pairs(2 * n);
      for (size_t k = 0; k < n; ++k) {
        pairs[2 * k] = re.ptr()[k];
        pairs[2 * k + 1] = im.ptr()[k];
      }
      ASSERT_EQ(bitsOf(pairs.data(), 2 * n), want) << "split order " << order << " offset " << offset;
    }
  }
}

// The range is half open: orders 5 to 17, named len32 to len131072.
INSTANTIATE_TEST_SUITE_P(Orders, Radix4Block, ::testing::Range(5, 18),
                         [](const ::testing::TestParamInfo<int>& i) { return "len" + std::to_string(1 << i.param); });

// An aligned block is its own work buffer: pBuffer may point anywhere.
void alignedBlockWithoutBuffer(int order) {
  const size_t n = size_t{1} << order;
  const Tables t(order);
  // Any access to this page faults and ends the process, so the function has to run in the child
  // of a death test.
  float* none = static_cast<float*>(ffttest::inaccessiblePage(8 * n));
  std::vector<float> buffer(2 * n + 8);
  float* buf = reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(buffer.data()) + 15) & ~uintptr_t{15});
  GuardedBuffer<nrx32fc> a(n, 0), b(n, 0);
  const std::vector<Cf> x = fftoracle::randomSignal(n, 9);
  std::memcpy(a.ptr(), x.data(), 8 * n);
  std::memcpy(b.ptr(), x.data(), 8 * n);
  nrxs_cRadix4Fwd_32fc(a.ptr(), static_cast<int>(n), t.twd.data(), none, 0);
  nrxs_cRadix4Fwd_32fc(b.ptr(), static_cast<int>(n), t.twd.data(), buf, 0);
  // The inverse takes the forward output as it stands, in quad-split runs. The result is no round
  // trip; only the equality of a and b matters.
  nrxs_cRadix4Inv_32fc(a.ptr(), static_cast<int>(n), t.twd.data(), none, 1);
  nrxs_cRadix4Inv_32fc(b.ptr(), static_cast<int>(n), t.twd.data(), buf, 1);
  // A null page would prove nothing about the buffer, so it counts as a failure as well.
  std::exit(none != nullptr && std::memcmp(a.ptr(), b.ptr(), 8 * n) == 0 ? 0 : 1);
}

TEST(Radix4BlockBuffer, AlignedBlockNeverTouchesTheBuffer) {
  for (int order : {5, 13, 17}) EXPECT_EXIT(alignedBlockWithoutBuffer(order), ::testing::ExitedWithCode(0), "") << order;
}

}  // namespace
