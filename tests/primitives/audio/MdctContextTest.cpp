// MDCT contexts: the size table and its limits, building in caller memory
// at every misalignment, statuses and lifecycle, allocation failures of
// InitAlloc, and the twiddle tables against their formula.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "primitives/audio/MdctContext.h"
#include "tests/primitives/audio/MdctTestUtil.h"
#include "tests/support/primitives/AllocHook.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace nrxtest {
namespace mdct {
namespace {

using nrx::mdct::Header;

// Reads the opaque handle as the library's internal header. The pointer must be the one Init or
// InitAlloc returned, not the start of the caller's memory, since Init may move the context up to
// a 64-byte boundary.
const Header& headerOf(const void* ctx) { return *static_cast<const Header*>(ctx); }

// The status alone matters here; the three sizes are required outputs and are dropped.
bool fftOffers(int order) {
  int c = 0, i = 0, b = 0;
  return nrxsFFTGetSize_C_32fc(order, nrxFftNoScale, nrxAlgorithmDefault, &c, &i, &b) == nrxStatusOk;
}

struct SizeCase {
  int n;
  int context;
  int init;
  int buffer;
  // The buffer size from GetSize is larger than this by a fixed amount in the rows that have both:
  // 64 bytes for N = 12 and 36 (176 against 112), 128 bytes for the powers of two (320 against 192
  // for N = 32).
  int workSize;  // -1: not built here
  // For a power of two this is log2(N) - 2, so N = 32 needs order 3 and N = 2048 order 9. The
  // entries for 12 and 36 are 0.
  int needsOrder;  // the FFT order the case needs
};

TEST(MdctSizes, TheSizeTable) {
  const SizeCase cases[] = {
      {12, 180, 0, 176, 112, 0},
      {36, 228, 0, 272, 208, 0},
      {32, 476, 0, 320, 192, 3},
      {64, 540, 0, 448, 320, 4},
      {128, 668, 0, 704, 576, 5},
      {256, 1628, 0, 1792, 1664, 6},
      {512, 2716, 0, 3328, 3200, 7},
      {2048, 9244, 0, 12544, 12416, 9},
      {8192, 35356, 2176, 49408, 49280, 11},
      {1 << 19, 2228764, 131200, 3145984, 3145856, 17},
      {1 << 20, 3539484, 262272, 4325632, 4325504, 18},
      {1 << 28, 806556188, 67108992, 1073873152, -1, 26},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "N = " << c.n);
    // The MDCT of N runs an FFT of this order; the FFT must offer it.
    ASSERT_TRUE(fftOffers(c.needsOrder)) << "the FFT refuses order " << c.needsOrder;
    // Starting at -1, which no row expects, makes an output that was never written show up as a
    // mismatch.
    int ctx = -1, init = -1, buf = -1;
    ASSERT_EQ(nrxsMDCTFwdGetSize_32f(c.n, &ctx, &init, &buf), nrxStatusOk);
    EXPECT_EQ(ctx, c.context);
    EXPECT_EQ(init, c.init);
    EXPECT_EQ(buf, c.buffer);
    int ctx2 = -1, init2 = -1, buf2 = -1;
    ASSERT_EQ(nrxsMDCTInvGetSize_32f(c.n, &ctx2, &init2, &buf2), nrxStatusOk);
    EXPECT_EQ(ctx2, ctx);
    EXPECT_EQ(init2, init);
    EXPECT_EQ(buf2, buf);
    // The largest length would need a context of about 800 MB, so its sizes are queried but no
    // context is built.
    if (c.workSize < 0) continue;
    nrxsMDCTFwdContext_32f* f = nullptr;
    nrxsMDCTInvContext_32f* v = nullptr;
    ASSERT_EQ(nrxsMDCTFwdInitAlloc_32f(&f, c.n), nrxStatusOk);
    ASSERT_EQ(nrxsMDCTInvInitAlloc_32f(&v, c.n), nrxStatusOk);
    int work = -1;
    EXPECT_EQ(nrxsMDCTFwdGetBufSize_32f(f, &work), nrxStatusOk);
    EXPECT_EQ(work, c.workSize);
    EXPECT_EQ(nrxsMDCTInvGetBufSize_32f(v, &work), nrxStatusOk);
    EXPECT_EQ(work, c.workSize);
    EXPECT_EQ(nrxsMDCTFwdFree_32f(f), nrxStatusOk);
    EXPECT_EQ(nrxsMDCTInvFree_32f(v), nrxStatusOk);
  }
}

TEST(MdctSizes, RefusedLengths) {
  // The list mixes near misses: 8 and 16 are powers of two below the smallest accepted one, 1 <<
  // 29 is just above the largest, and 24, 48 and 72 are multiples of 12 that are still refused.
  for (int n : {0, 5, 16, 24, 48, 100, -32, INT_MIN, 1 << 29, 1 << 30, 8, 4, 1, 72, 6, INT_MAX}) {
    SCOPED_TRACE(::testing::Message() << "N = " << n);
    int ctx = 7, init = 7, buf = 7;
    EXPECT_EQ(nrxsMDCTFwdGetSize_32f(n, &ctx, &init, &buf), nrxStatusBadLength);
    EXPECT_EQ(nrxsMDCTInvGetSize_32f(n, &ctx, &init, &buf), nrxStatusBadLength);
    // The outputs still hold 7 each, so a refused query leaves them alone.
    EXPECT_EQ(ctx + init + buf, 21);
    std::vector<uint8_t> mem(4096);
    // The address serves as a recognisable non-null value and is never followed. If a refused call
    // cleared or replaced the pointer, the comparisons at the end of the loop would show it.
    nrxsMDCTFwdContext_32f* f = reinterpret_cast<nrxsMDCTFwdContext_32f*>(&mem);
    nrxsMDCTInvContext_32f* v = reinterpret_cast<nrxsMDCTInvContext_32f*>(&mem);
    EXPECT_EQ(nrxsMDCTFwdInit_32f(&f, n, mem.data(), mem.data()), nrxStatusBadLength);
    EXPECT_EQ(nrxsMDCTInvInit_32f(&v, n, mem.data(), mem.data()), nrxStatusBadLength);
    EXPECT_EQ(nrxsMDCTFwdInitAlloc_32f(&f, n), nrxStatusBadLength);
    EXPECT_EQ(nrxsMDCTInvInitAlloc_32f(&v, n), nrxStatusBadLength);
    EXPECT_EQ(reinterpret_cast<void*>(f), reinterpret_cast<void*>(&mem));
    EXPECT_EQ(reinterpret_cast<void*>(v), reinterpret_cast<void*>(&mem));
  }
}

// Caller memory of exactly the reported size, 0 to 63 bytes past a
// multiple of 64: nothing written outside it, the context at the next
// multiple of 64, the FFT context inside it on a 64-byte boundary.
TEST(MdctPlacement, ExactlyTheReportedSizeAtEveryMisalignment) {
  for (int n : everyLength()) {
    int ctx = 0, init = 0, buf = 0;
    ASSERT_EQ(nrxsMDCTFwdGetSize_32f(n, &ctx, &init, &buf), nrxStatusOk);
    for (size_t offset = 0; offset < 64; ++offset) {
      SCOPED_TRACE(::testing::Message() << "N = " << n << " +" << offset);
      // The block has no spare room beyond the reported size, so any slack the alignment needs
      // must already be part of that size. The forward size is used for the inverse context, as
      // the two directions report the same numbers.
      GuardedBytes mem(static_cast<size_t>(ctx), offset);
      GuardedBytes scratch(static_cast<size_t>(init), offset);
      nrxsMDCTInvContext_32f* v = nullptr;
      ASSERT_EQ(nrxsMDCTInvInit_32f(&v, n, mem.data(), scratch.data()), nrxStatusOk);
      const uintptr_t data = reinterpret_cast<uintptr_t>(mem.data());
      // Rounds up to a multiple of 64: at offset 0 the context starts at data itself, at offset 1
      // it skips 63 bytes, at offset 63 just one.
      EXPECT_EQ(reinterpret_cast<uintptr_t>(v), (data + 63) & ~uintptr_t{63});
      const Header& h = headerOf(v);
      if (n != 12 && n != 36) {
        const uintptr_t fft = reinterpret_cast<uintptr_t>(h.fftContext);
        EXPECT_EQ(fft % 64, 0u);
        // The table holds N / 4 pairs of two floats, which is 2N bytes. For N = 32 that is 8 pairs
        // or 64 bytes, and the FFT context may not start before their end.
        EXPECT_GE(fft, reinterpret_cast<uintptr_t>(h.twiddles) + 2 * static_cast<size_t>(n));
        // This checks the start of the FFT context alone; an overrun at its far end is left to the
        // guard check.
        EXPECT_LT(fft, data + static_cast<size_t>(ctx));
      } else {
        EXPECT_EQ(h.fftContext, nullptr);
      }
      EXPECT_EQ(reinterpret_cast<uintptr_t>(h.twiddles), reinterpret_cast<uintptr_t>(v) + 64);
      ASSERT_TRUE(mem.guardsIntact());
      ASSERT_TRUE(scratch.guardsIntact());
      int work = 0;
      EXPECT_EQ(nrxsMDCTInvGetBufSize_32f(v, &work), nrxStatusOk);
      EXPECT_EQ(work, h.workSize);
      EXPECT_EQ(h.len, n);
      EXPECT_EQ(h.owned, 0);
      // Counting trailing zeros gives log2(N), and taking off 2 gives the order of an FFT over N /
      // 4 points: N = 32 gives 5 - 2 = 3, that is 8 points.
      EXPECT_EQ(h.fftOrder, n == 12 || n == 36 ? 0 : __builtin_ctz(static_cast<unsigned>(n)) - 2);
    }
  }
}

TEST(MdctLifecycle, StatusesOfTheContextFunctions) {
  int a = 0, b = 0, c = 0;
  // With a null output the answer is the null pointer status even for the bad lengths 5 and -1, so
  // GetSize looks at its pointers before the length.
  for (int n : {32, 5, 12, -1}) {
    EXPECT_EQ(nrxsMDCTFwdGetSize_32f(n, nullptr, &b, &c), nrxStatusNullPointer);
    EXPECT_EQ(nrxsMDCTFwdGetSize_32f(n, &a, nullptr, &c), nrxStatusNullPointer);
    EXPECT_EQ(nrxsMDCTInvGetSize_32f(n, &a, &b, nullptr), nrxStatusNullPointer);
  }
  std::vector<uint8_t> mem(2048);
  std::vector<uint8_t> scratch(64);
  nrxsMDCTFwdContext_32f* f = nullptr;
  nrxsMDCTInvContext_32f* v = nullptr;
  // Init uses the opposite order: with a bad length and null pointers together, the length is
  // reported.
  EXPECT_EQ(nrxsMDCTFwdInit_32f(nullptr, 5, nullptr, nullptr), nrxStatusBadLength);
  EXPECT_EQ(nrxsMDCTFwdInit_32f(nullptr, 32, mem.data(), scratch.data()), nrxStatusNullPointer);
  EXPECT_EQ(nrxsMDCTFwdInit_32f(&f, 32, nullptr, scratch.data()), nrxStatusNullPointer);
  // Length 32 needs a non-null scratch pointer although its reported init size is 0. Lengths 12
  // and 36 accept null, as the two successful calls further down show.
  EXPECT_EQ(nrxsMDCTFwdInit_32f(&f, 32, mem.data(), nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsMDCTInvInit_32f(&v, 64, mem.data(), nullptr), nrxStatusNullPointer);
  // The refused calls left both handles as they were. The two calls that follow fill them, and the
  // later checks rely on that.
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(v, nullptr);
  EXPECT_EQ(nrxsMDCTFwdInit_32f(&f, 12, mem.data(), nullptr), nrxStatusOk);
  EXPECT_EQ(nrxsMDCTInvInit_32f(&v, 36, mem.data() + 1024, nullptr), nrxStatusOk);
  EXPECT_EQ(nrxsMDCTFwdInitAlloc_32f(nullptr, 32), nrxStatusNullPointer);
  // InitAlloc checks its pointer first, so the bad length 5 is not what gets reported.
  EXPECT_EQ(nrxsMDCTInvInitAlloc_32f(nullptr, 5), nrxStatusNullPointer);
  EXPECT_EQ(nrxsMDCTFwdFree_32f(nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsMDCTInvFree_32f(nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsMDCTFwdGetBufSize_32f(nullptr, &a), nrxStatusNullPointer);
  EXPECT_EQ(nrxsMDCTFwdGetBufSize_32f(f, nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsMDCTInvGetBufSize_32f(v, nullptr), nrxStatusNullPointer);
  // The other direction's functions.
  auto* fAsInv = reinterpret_cast<nrxsMDCTInvContext_32f*>(f);
  EXPECT_EQ(nrxsMDCTInvGetBufSize_32f(fAsInv, &a), nrxStatusWrongObject);
  EXPECT_EQ(nrxsMDCTInvFree_32f(fAsInv), nrxStatusWrongObject);
  // The refused inverse Free did not invalidate the forward context, which still answers its own
  // functions.
  EXPECT_EQ(nrxsMDCTFwdGetBufSize_32f(f, &a), nrxStatusOk);
}

TEST(MdctLifecycle, FreeOfCallerMemoryChangesOnlyTheIdentifyingWord) {
  for (int n : {36, 256}) {
    Mdct m(n, true);
    const uint8_t* base = reinterpret_cast<const uint8_t*>(m.fwd());
    int ctx = 0, init = 0, buf = 0;
    ASSERT_EQ(nrxsMDCTFwdGetSize_32f(n, &ctx, &init, &buf), nrxStatusOk);
    // Aligning the context can use up to 63 of the reported bytes, so this is the length that
    // surely belongs to it from its aligned start. For N = 36 that is 228 - 63 = 165 bytes.
    const size_t span = static_cast<size_t>(ctx) - 63;
    // The copy is taken before the transform runs, so the later comparison also shows that running
    // does not change the context.
    std::vector<uint8_t> before(base, base + span);
    // The other direction's Free refuses and the context stays usable.
    EXPECT_EQ(nrxsMDCTInvFree_32f(reinterpret_cast<nrxsMDCTInvContext_32f*>(m.fwd())), nrxStatusWrongObject);
    std::vector<float> x = randomSignal(static_cast<size_t>(n), 1);
    std::vector<float> y(static_cast<size_t>(n / 2));
    EXPECT_EQ(m.run(x.data(), y.data()), nrxStatusOk);
    ASSERT_EQ(nrxsMDCTFwdFree_32f(m.fwd()), nrxStatusOk);
    // A nonzero start value makes sure that the zero checked next was read from the context.
    uint32_t id = 1;
    std::memcpy(&id, base, sizeof id);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(std::memcmp(base + 4, before.data() + 4, span - 4), 0);
    int work = 0;
    EXPECT_EQ(nrxsMDCTFwdGetBufSize_32f(m.fwd(), &work), nrxStatusWrongObject);
    EXPECT_EQ(m.run(x.data(), y.data()), nrxStatusWrongObject);
    // A second Free is refused because the first one cleared the identifying word, which the
    // functions check.
    EXPECT_EQ(nrxsMDCTFwdFree_32f(m.fwd()), nrxStatusWrongObject);
  }
}

// InitAlloc with each of its allocations failing in turn: header, the
// FFT's own (one or two), the pair table, the block table. -9 each time,
// *ppContext untouched, every granted block released.
TEST(MdctLifecycle, InitAllocReleasesEverythingAfterEachFailedAllocation) {
  // The lengths cover the three allocation patterns: two blocks for 12 and 36, four for 32 and
  // 2048, and five for 8192, where the FFT makes two allocations of its own.
  for (int n : {12, 36, 32, 2048, 8192}) {
    for (bool forward : {true, false}) {
      SCOPED_TRACE(::testing::Message() << (forward ? "forward" : "inverse") << " N = " << n);
      int total = 0;
      {
        // The inner scope ends this counter before the loop below creates the failing ones. Its
        // total, read before Free, sets how many failure points there are to try.
        const CountingAllocator counter;
        void* ctx = nullptr;
        ASSERT_EQ(forward ? nrxsMDCTFwdInitAlloc_32f(reinterpret_cast<nrxsMDCTFwdContext_32f**>(&ctx), n)
                          : nrxsMDCTInvInitAlloc_32f(reinterpret_cast<nrxsMDCTInvContext_32f**>(&ctx), n),
                  nrxStatusOk);
        total = counter.allocations();
        EXPECT_EQ(headerOf(ctx).owned, 1);
        // At this point the temporary blocks alone are gone. For 8192 that is two of five, and
        // Free must return the other three.
        EXPECT_EQ(counter.releases(), n == 12 || n == 36 ? 0 : 1 + (n >= 8192 ? 1 : 0));  // pairs, FFT scratch
        ASSERT_EQ(forward ? nrxsMDCTFwdFree_32f(static_cast<nrxsMDCTFwdContext_32f*>(ctx))
                          : nrxsMDCTInvFree_32f(static_cast<nrxsMDCTInvContext_32f*>(ctx)),
                  nrxStatusOk);
        EXPECT_EQ(counter.releases(), counter.allocations());
      }
      EXPECT_EQ(total, n == 12 || n == 36 ? 2 : (n >= 8192 ? 5 : 4));
      for (int fail = 1; fail <= total; ++fail) {
        SCOPED_TRACE(::testing::Message() << "allocation " << fail << " fails");
        const CountingAllocator counter(fail);
        // The address of a local is a value no allocation can return, so an unchanged ctx is easy
        // to recognise.
        int sentinel = 0;
        void* ctx = &sentinel;
        EXPECT_EQ(forward ? nrxsMDCTFwdInitAlloc_32f(reinterpret_cast<nrxsMDCTFwdContext_32f**>(&ctx), n)
                          : nrxsMDCTInvInitAlloc_32f(reinterpret_cast<nrxsMDCTInvContext_32f**>(&ctx), n),
                  nrxStatusNoMemory);
        EXPECT_EQ(ctx, &sentinel);
        // When the third allocation fails, for example, the blocks granted before it must have
        // been given back. The comparison is with granted blocks because the failed request has
        // nothing to release.
        EXPECT_EQ(counter.releases(), counter.granted());
      }
    }
  }
}

// ---- Twiddle tables ----------------------------------------------------------

struct Twiddle {
  float s;
  float c;
};

// s sin and s cos of (k + 0.125) (2 pi / N), in the double operations the
// table builder uses, with glibc's sin and cos, rounded once to float.
Twiddle expectedTwiddle(int n, double s, int k) {
  // The step is rounded once and then multiplied. Writing the angle as (k + 0.125) * 2 pi / n
  // would round differently and could break the bit comparison. For n = 32 and k = 0 the angle is
  // about 0.0245.
  const double step = 6.283185307179586 / n;
  const double theta = (k + 0.125) * step;
  return {static_cast<float>(s * std::sin(theta)), static_cast<float>(s * std::cos(theta))};
}

// Within one float ulp of the value in long double.
bool withinOneUlp(float f, long double exact) {
  // The two neighbouring floats bracket f, and the exact value may lie on either bound. The test
  // does not require f to be the nearest float.
  const float below = std::nextafter(f, -INFINITY);
  const float above = std::nextafter(f, INFINITY);
  return exact >= below && exact <= above;
}

// The twiddles of a context, indexed by k, read back through its layout.
std::vector<Twiddle> tableOf(const Header& h) {
  const int n = h.len;
  const int q = n / 4;
  std::vector<Twiddle> t(static_cast<size_t>(q));
  if (n == 12 || n == 36) {
    for (int k = 0; k < q; ++k) t[static_cast<size_t>(k)] = {h.twiddles[2 * k], h.twiddles[2 * k + 1]};
    return t;
  }
  // Each block of 16 floats holds four sines and four cosines from the low end of k, then four of
  // each from the high end. For N = 64, q is 16: block 0 covers k = 0 to 3 and 12 to 15, block 1
  // covers 4 to 7 and 8 to 11. The two ends meet in the middle, so each k is filled once, provided
  // q is a multiple of 8.
  for (int j = 0; j < q / 8; ++j) {
    const float* b = h.twiddles + 16 * j;
    for (int m = 0; m < 4; ++m) {
      t[static_cast<size_t>(4 * j + m)] = {b[m], b[4 + m]};
      t[static_cast<size_t>(q - 4 * j - 4 + m)] = {b[8 + m], b[12 + m]};
    }
  }
  return t;
}

TEST(MdctTwiddles, SpotTablesOfTheDescription) {
  Mdct f12(12, true);
  // The raw layout is read here without tableOf, so a mistake in that helper cannot hide one in
  // the table.
  const float* p = headerOf(f12.fwd()).twiddles;
  const long double pi = 3.141592653589793238462643383279502884L;
  for (int k = 0; k < 3; ++k) {
    const long double theta = 2 * pi * (k + 0.125L) / 12;
    EXPECT_TRUE(withinOneUlp(p[2 * k], std::sqrt(2.0L) * std::sin(theta))) << k;
    EXPECT_TRUE(withinOneUlp(p[2 * k + 1], std::sqrt(2.0L) * std::cos(theta))) << k;
  }
  Mdct i32(32, false);
  const float* b = headerOf(i32.inv()).twiddles;
  for (int k = 0; k < 8; ++k) {
    // The inverse scale for N = 32 is 1 / sqrt(16) = 0.25.
    const long double theta = 2 * pi * (k + 0.125L) / 32;
    // The upper four k start at float 8 of the block: k = 5 has its sine at 9 and its cosine four
    // further on, at 13.
    const int block = k < 4 ? k : 8 + (k - 4);
    EXPECT_TRUE(withinOneUlp(b[block], 0.25L * std::sin(theta))) << k;
    EXPECT_TRUE(withinOneUlp(b[block + 4], 0.25L * std::cos(theta))) << k;
  }
}

TEST(MdctTwiddles, EveryTableFollowsTheFormulaBitForBit) {
  const long double pi = 3.141592653589793238462643383279502884L;
  for (int n : everyLength()) {
    for (bool forward : {true, false}) {
      SCOPED_TRACE(::testing::Message() << (forward ? "forward" : "inverse") << " N = " << n);
      Mdct m(n, forward);
      const Header& h = headerOf(forward ? static_cast<const void*>(m.fwd()) : static_cast<const void*>(m.inv()));
      // The forward scale is sqrt(2) for each length, while the inverse one shrinks with N. The
      // double s goes into the bit comparison, and its long double twin sl into the independent
      // accuracy check.
      const double s = forward ? 1.4142135623730951 : 1.0 / std::sqrt(static_cast<double>(n) / 2);
      const long double sl = forward ? std::sqrt(2.0L) : 1.0L / std::sqrt(n / 2.0L);
      const std::vector<Twiddle> got = tableOf(h);
      for (int k = 0; k < n / 4; ++k) {
        const Twiddle want = expectedTwiddle(n, s, k);
        const Twiddle& t = got[static_cast<size_t>(k)];
        // Comparing the bytes is stricter than ==, which would treat 0 and -0 as equal.
        ASSERT_EQ(std::memcmp(&t.s, &want.s, 4), 0) << "S" << k;
        ASSERT_EQ(std::memcmp(&t.c, &want.c, 4), 0) << "C" << k;
        const long double theta = 2 * pi * (k + 0.125L) / n;
        // The bit comparison alone would accept an error shared by the table and the expected
        // formula, so the values are also held against a more precise calculation.
        ASSERT_TRUE(withinOneUlp(t.s, sl * std::sin(theta))) << "S" << k;
        ASSERT_TRUE(withinOneUlp(t.c, sl * std::cos(theta))) << "C" << k;
      }
      // InitAlloc builds the same table by way of the pair layout.
      void* owned = nullptr;
      ASSERT_EQ(forward ? nrxsMDCTFwdInitAlloc_32f(reinterpret_cast<nrxsMDCTFwdContext_32f**>(&owned), n)
                        : nrxsMDCTInvInitAlloc_32f(reinterpret_cast<nrxsMDCTInvContext_32f**>(&owned), n),
                nrxStatusOk);
      // The length is 2N bytes, the whole table of N / 4 sine and cosine pairs. Its layout is the
      // same whether the context lies in caller memory or was allocated.
      EXPECT_EQ(std::memcmp(headerOf(owned).twiddles, h.twiddles, 2 * static_cast<size_t>(n)), 0);
      EXPECT_EQ(headerOf(owned).workSize, h.workSize);
      EXPECT_EQ(forward ? nrxsMDCTFwdFree_32f(static_cast<nrxsMDCTFwdContext_32f*>(owned))
                        : nrxsMDCTInvFree_32f(static_cast<nrxsMDCTInvContext_32f*>(owned)),
                nrxStatusOk);
    }
  }
}

}  // namespace
}  // namespace mdct
}  // namespace nrxtest
