// The MDCT transforms against their definition in long double, the closed
// forms of impulses and single coefficients, time-domain aliasing through
// both directions, the mirror relations of the fixed inverse paths, and
// the bits staying the same across placements, buffers and threads.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/primitives/audio/MdctTestUtil.h"
#include "tests/support/audio/MdctReference.h"
#include "tests/support/primitives/AllocHook.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace nrxtest {
namespace mdct {
namespace {

// Drives the forward and inverse transforms through the Mdct wrapper and judges their output in
// two ways: by error bounds against long double references, and bit for bit against a plain
// aligned run of the same context. The numeric tests come first and establish that the values are
// right. The later ones take the aligned out-of-place result as the reference and vary placement,
// work buffer or thread. The inverse at lengths 12 and 36 gets a looser relative bound, and this
// predicate selects it. The closing tests cover a failed allocation and the order of argument
// checks, where the question is what stays unwritten and which status wins.
bool fixedInverse(int n, bool forward) { return !forward && (n == 12 || n == 36); }

// The flag selects the branch in the Mdct constructor and so decides which side is longer: forward
// reads N values and writes N/2, inverse the reverse. The name appears in failure traces.
struct Direction {
  bool forward;
  const char* name;
};
constexpr Direction kDirections[] = {{true, "forward"}, {false, "inverse"}};

TEST(MdctTransform, AgainstTheDefinitionAtEveryLength) {
  for (int n : everyLength()) {
    const MdctReference ref(n);
    for (const Direction& d : kDirections) {
      SCOPED_TRACE(::testing::Message() << d.name << " N = " << n);
      Mdct m(n, d.forward);
      // Seeding with N keeps a failure reproducible while giving the lengths different signals. At
      // N = 12 the forward run reads 12 values and the inverse 6.
      const std::vector<float> x = randomSignal(static_cast<size_t>(m.inputLength()), static_cast<uint32_t>(n));
      std::vector<float> y(static_cast<size_t>(m.outputLength()));
      ASSERT_EQ(m.run(x.data(), y.data()), nrxStatusOk);
      const std::vector<long double> want = d.forward ? ref.forward(x.data()) : ref.inverse(x.data());
      const ErrorFigures e = errorsOf(y.data(), want);
      if (fixedInverse(n, d.forward)) {
        EXPECT_LE(e.maxRelative, 3e-5L);
      } else {
        // At N = 2048 the bound is (2 + 1.5 * 11) * 2^-24, about 1.1e-6. The forward transforms of
        // length 12 and 36 are held to it as well, since the looser branch takes the inverse
        // alone.
        EXPECT_LE(e.rmsRelative, fftBound(n));
        EXPECT_LE(e.maxRelative, 2e-6L);
      }
    }
  }
}

// Forward of an impulse at m: 2 cos(2 pi/N (m + 1/2 + N/4)(k + 1/2));
// inverse of one coefficient at j: (2/N) cos(2 pi/N (n + 1/2 + N/4)(j + 1/2)).
TEST(MdctTransform, ImpulsesAndSingleCoefficientsGiveTheirCosines) {
  for (int n : everyLength()) {
    const MdctReference ref(n);
    for (const Direction& d : kDirections) {
      Mdct m(n, d.forward);
      const int in = m.inputLength();
      // The first two, the middle and the last input position. They stay distinct even for the
      // shortest input, the inverse at N = 12, where they are 0, 1, 3 and 5.
      for (int at : {0, 1, in / 2, in - 1}) {
        SCOPED_TRACE(::testing::Message() << d.name << " N = " << n << " at " << at);
        std::vector<float> x(static_cast<size_t>(in), 0.0f);
        x[static_cast<size_t>(at)] = 1.0f;
        std::vector<float> y(static_cast<size_t>(m.outputLength()));
        ASSERT_EQ(m.run(x.data(), y.data()), nrxStatusOk);
        std::vector<long double> want(y.size());
        for (size_t i = 0; i < y.size(); ++i) {
          // The time index is the first argument of basis and the coefficient index the second, so
          // the fixed position and the running index change places with the direction. The factor
          // is 2 forward and 2/N inverse, for example 1/6 at N = 12.
          want[i] = d.forward ? 2 * ref.basis(at, static_cast<long long>(i))
                              : 2.0L / n * ref.basis(static_cast<long long>(i), at);
        }
        const ErrorFigures e = errorsOf(y.data(), want);
        EXPECT_LE(e.maxRelative, fixedInverse(n, d.forward) ? 3e-5L : 2e-6L);
      }
    }
  }
}

// Inverse of forward: x[n] - x[N/2 - 1 - n] below N/2, x[n] + x[3N/2 - 1 - n]
// from N/2 on, with unit gain.
TEST(MdctTransform, BothDirectionsGiveTheTimeDomainAliasing) {
  for (int n : everyLength()) {
    SCOPED_TRACE(::testing::Message() << "N = " << n);
    Mdct fwd(n, true);
    Mdct inv(n, false);
    const std::vector<float> x = randomSignal(static_cast<size_t>(n), 99u + static_cast<uint32_t>(n));
    std::vector<float> c(static_cast<size_t>(n / 2));
    std::vector<float> y(static_cast<size_t>(n));
    ASSERT_EQ(fwd.run(x.data(), c.data()), nrxStatusOk);
    ASSERT_EQ(inv.run(c.data(), y.data()), nrxStatusOk);
    // This bound is absolute, unlike the relative figures of the earlier tests, and it covers the
    // error of two transforms in a row.
    const long double bound = n == 12 || n == 36 ? 3e-5L : 4 * fftBound(n);
    long double worst = 0;
    for (int i = 0; i < n; ++i) {
      // For N = 12, output 1 must be x[1] - x[4] and output 7 must be x[7] + x[10]. Widening the
      // first operand makes the sum a long double one, so the expected value carries no float
      // rounding of its own.
      const long double want = i < n / 2 ? static_cast<long double>(x[i]) - x[n / 2 - 1 - i]
                                         : static_cast<long double>(x[i]) + x[3 * n / 2 - 1 - i];
      worst = std::fmax(worst, std::fabs(y[static_cast<size_t>(i)] - want));
    }
    EXPECT_LE(worst, bound);  // max |x| is 1
  }
}

TEST(MdctTransform, FixedInversePathsAreExactMirrors) {
  for (int n : {12, 36}) {
    Mdct inv(n, false);
    const std::vector<float> x = randomSignal(static_cast<size_t>(n / 2), 5);
    std::vector<float> y(static_cast<size_t>(n));
    ASSERT_EQ(inv.run(x.data(), y.data()), nrxStatusOk);
    // With N = 12 the pairs are y[3] = -y[2], y[4] = -y[1], y[5] = -y[0], then y[8] = y[9], y[7] =
    // y[10], y[6] = y[11]. The comparison has no tolerance, so a path that computed both halves
    // separately with different rounding would fail.
    const int h = n / 4;  // 3 or 9
    for (int p = 0; p < h; ++p) {
      EXPECT_EQ(y[static_cast<size_t>(h + p)], -y[static_cast<size_t>(h - 1 - p)]) << "N " << n << " p " << p;
      EXPECT_EQ(y[static_cast<size_t>(3 * h - 1 - p)], y[static_cast<size_t>(3 * h + p)]) << "N " << n << " p " << p;
    }
  }
}

// The bits of the aligned, out-of-place call with the context's buffer.
std::vector<float> reference(Mdct& m, const std::vector<float>& x) {
  std::vector<float> y(static_cast<size_t>(m.outputLength()));
  // EXPECT rather than ASSERT, because a fatal assertion can stand only in a function that returns
  // void.
  EXPECT_EQ(m.run(x.data(), y.data()), nrxStatusOk);
  return y;
}

TEST(MdctTransform, PlacementsAndBuffersGiveTheSameBits) {
  for (int n : everyLength()) {
    for (const Direction& d : kDirections) {
      SCOPED_TRACE(::testing::Message() << d.name << " N = " << n);
      Mdct m(n, d.forward);
      const std::vector<float> x = randomSignal(static_cast<size_t>(m.inputLength()), 3u * static_cast<uint32_t>(n));
      const std::vector<float> want = reference(m, x);
      const size_t in = x.size();
      const size_t out = want.size();
      // Source and destination at every 4-byte offset, each alone.
      for (size_t so : {4, 8, 12}) {
        // One side moves while the other stays at offset 0, so a mismatch points at the load or
        // the store side.
        for (bool moveSource : {true, false}) {
          GuardedBuffer<float> src(in, moveSource ? so : 0);
          GuardedBuffer<float> dst(out, moveSource ? 0 : so);
          std::memcpy(src.ptr(), x.data(), in * sizeof(float));
          ASSERT_EQ(m.run(src.ptr(), dst.ptr(), m.alignedBuffer()), nrxStatusOk);
          EXPECT_TRUE(bitEqual(dst.ptr(), want.data(), out)) << (moveSource ? "source" : "destination") << " +" << so;
          EXPECT_TRUE(dst.guardsIntact());
        }
      }
      // In place: room for the larger of input and output.
      {
        // Forward needs the room for its input of N, inverse for its output of N. After a forward
        // call the upper half has no defined result here, so the comparison below stops at the
        // output length.
        GuardedBuffer<float> both(in > out ? in : out, 4);
        std::memcpy(both.ptr(), x.data(), in * sizeof(float));
        ASSERT_EQ(m.runInPlace(both.ptr(), m.alignedBuffer()), nrxStatusOk);
        EXPECT_TRUE(bitEqual(both.ptr(), want.data(), out)) << "in place";
        EXPECT_TRUE(both.guardsIntact());
      }
      // No buffer: one allocated and released within the call.
      {
        std::vector<float> y(out);
        // Created after y, so the vector's own allocation falls outside the counted stretch and
        // the figures belong to the transform call.
        const CountingAllocator counter;
        ASSERT_EQ(m.run(x.data(), y.data(), nullptr), nrxStatusOk);
        EXPECT_TRUE(bitEqual(y.data(), want.data(), out)) << "null buffer";
        EXPECT_EQ(counter.allocations(), 1);
        EXPECT_EQ(counter.releases(), 1);
      }
      // A caller's buffer of exactly workSize bytes at every misalignment:
      // no allocation, nothing written outside it.
      for (size_t offset = 1; offset < 64; ++offset) {
        // The aligned case has already run above, so the offsets start at 1. The size is the
        // reported one with no slack, which makes a work area rounded up inside the buffer run
        // into the guards.
        GuardedBytes buffer(static_cast<size_t>(m.workSize()), offset);
        std::vector<float> y(out);
        const CountingAllocator counter;
        ASSERT_EQ(m.run(x.data(), y.data(), buffer.data()), nrxStatusOk);
        EXPECT_EQ(counter.allocations(), 0);
        ASSERT_TRUE(bitEqual(y.data(), want.data(), out)) << "buffer +" << offset;
        ASSERT_TRUE(buffer.guardsIntact()) << "buffer +" << offset;
      }
    }
  }
}

TEST(MdctTransform, AFailedAllocationWritesNothing) {
  for (int n : {12, 36, 32, 2048}) {
    for (const Direction& d : kDirections) {
      SCOPED_TRACE(::testing::Message() << d.name << " N = " << n);
      Mdct m(n, d.forward);
      const std::vector<float> x = randomSignal(static_cast<size_t>(m.inputLength()), 8);
      GuardedBuffer<float> dst(static_cast<size_t>(m.outputLength()));
      // The null buffer below forces the call to allocate its own, and that allocation fails. For
      // the destination to stay untouched, the allocation has to come before the first store.
      const CountingAllocator failing(1);
      EXPECT_EQ(m.run(x.data(), dst.ptr(), nullptr), nrxStatusNoMemory);
      EXPECT_TRUE(dst.untouched());
    }
  }
}

TEST(MdctTransform, FourThreadsOnOneContextGiveTheSingleThreadBits) {
  for (const Direction& d : kDirections) {
    Mdct m(2048, d.forward);
    const std::vector<float> x = randomSignal(static_cast<size_t>(m.inputLength()), 77);
    const std::vector<float> want = reference(m, x);
    std::vector<std::vector<float>> out(4, std::vector<float>(want.size()));
    // The context is shared by the four threads, while outputs and work buffers are separate. A
    // transform that kept scratch state in the context would therefore show up as differing bits.
    std::vector<std::vector<uint8_t>> buffers(4, std::vector<uint8_t>(static_cast<size_t>(m.workSize())));
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 4; ++t) {
      // The index is captured by value because the loop goes on changing it. The rest is captured
      // by reference and stays alive until the joins below.
      threads.emplace_back([&, t] {
        for (int rep = 0; rep < 50; ++rep) {
          // Thread 3 passes no buffer.
          uint8_t* buffer = t == 3 ? nullptr : buffers[t].data();
          if (m.run(x.data(), out[t].data(), buffer) != nrxStatusOk) return;
        }
      });
    }
    // Joining comes first: the outputs may be read only after the writers have ended.
    for (std::thread& th : threads) th.join();
    for (size_t t = 0; t < 4; ++t) EXPECT_TRUE(bitEqual(out[t].data(), want.data(), want.size())) << d.name << " " << t;
  }
}

TEST(MdctTransform, ContextCheckedBeforeTheData) {
  Mdct fwd(64, true);
  Mdct inv(64, false);
  std::vector<float> x(64, 1.0f);
  std::vector<float> y(64);
  // The cast changes the pointer type and nothing else, so the call has to recognise the wrong
  // kind from the contents of the context.
  auto* fwdAsInv = reinterpret_cast<const nrxsMDCTInvContext_32f*>(fwd.fwd());
  auto* invAsFwd = reinterpret_cast<const nrxsMDCTFwdContext_32f*>(inv.inv());
  // The data pointers are null too, so a call that looked at them first would return
  // nrxStatusNullPointer instead.
  EXPECT_EQ(nrxsMDCTInv_32f(nullptr, nullptr, fwdAsInv, nullptr), nrxStatusWrongObject);
  EXPECT_EQ(nrxsMDCTFwd_32f(nullptr, nullptr, invAsFwd, nullptr), nrxStatusWrongObject);
  EXPECT_EQ(nrxsMDCTInv_32f_I(nullptr, fwdAsInv, nullptr), nrxStatusWrongObject);
  EXPECT_EQ(nrxsMDCTFwd_32f_I(nullptr, invAsFwd, nullptr), nrxStatusWrongObject);
  EXPECT_EQ(nrxsMDCTFwd_32f(x.data(), y.data(), nullptr, nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsMDCTInv_32f(x.data(), y.data(), nullptr, nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsMDCTFwd_32f_I(x.data(), nullptr, nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsMDCTInv_32f_I(x.data(), nullptr, nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsMDCTFwd_32f(nullptr, y.data(), fwd.fwd(), nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsMDCTFwd_32f(x.data(), nullptr, fwd.fwd(), nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsMDCTInv_32f(nullptr, y.data(), inv.inv(), nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsMDCTInv_32f(x.data(), nullptr, inv.inv(), nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsMDCTFwd_32f_I(nullptr, fwd.fwd(), nullptr), nrxStatusNullPointer);
  // A freed context.
  ASSERT_EQ(nrxsMDCTFwdFree_32f(fwd.fwd()), nrxStatusOk);
  ASSERT_EQ(nrxsMDCTInvFree_32f(inv.inv()), nrxStatusOk);
  // The context was built in a vector owned by the Mdct object, which outlives the Free, so the
  // pointer still reaches live memory. Null data again shows that the context is judged first.
  EXPECT_EQ(nrxsMDCTFwd_32f(nullptr, nullptr, fwd.fwd(), nullptr), nrxStatusWrongObject);
  EXPECT_EQ(nrxsMDCTInv_32f(x.data(), y.data(), inv.inv(), nullptr), nrxStatusWrongObject);
}

}  // namespace
}  // namespace mdct
}  // namespace nrxtest
