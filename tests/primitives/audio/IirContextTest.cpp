// IIR contexts: sizes and their limits, placement and layout in caller
// memory, argument statuses, allocation and release.
#include <gtest/gtest.h>

#include <nrx.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/audio/IirBuilders.h"
#include "tests/support/audio/IirReference.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace nrxtest {
namespace iir {
namespace {

// Checks the real and complex IIR contexts through the public calls: sizes, placement in caller
// memory, argument statuses, delay lines, allocation and independence between threads. One table
// from kindCases() drives the size, layout and allocation tests, and the untyped wrappers getSize,
// initAny, initAllocAny and freeAny route a row's kind to its typed library function. Taps travel
// as plain bytes so that one loop can serve float and complex kinds. The IirAllocation fixture
// swaps the global allocation hooks around a test and keeps its counters in static members, which
// SetUp must reset before the library allocates.
int64_t up(int64_t v, int64_t a) { return (v + a - 1) / a * a; }

// The size formulas on this build: the header's pointers are 8 bytes, so
// the real direct form and direct form I carry 48 more bytes than on the
// 32-bit target; the other kinds' slack absorbs the wider header.
constexpr int64_t kRealHeaderGrowth = 48;

// One row of expected numbers for a kind. The formula works in 64 bits so that it can be evaluated
// one past the limit, where the result no longer fits an int. The region offsets must stay in
// ascending order of the addresses they hold, because the layout test walks them in that order.
struct KindCase {
  const char* name;
  Kind kind;
  std::function<int64_t(int64_t)> formula;
  int at1;
  int at2;
  int largest;
  std::vector<size_t> regionOffsets;  // header fields this kind sets
};

// The at1 and at2 values are written out separately so that a slip in a formula shows. For the
// direct kind at order 1: up(12, 16) = 16, up(8, 16) = 16, then 32 + 4280 + 48, which gives 4392.
// At order 2 the first term becomes up(20, 16) = 32 and the total 4440.
std::vector<KindCase> kindCases() {
  return {
      {"direct", Kind::kDirect,
       [](int64_t n) { return up(8 * n + 4, 16) + up(4 * n + 4, 16) + 32 * n + 4280 + kRealHeaderGrowth; }, 4392,
       4440, 48806347, {8, 16, 32, 40, 64}},
      {"biquad", Kind::kBiquad, [](int64_t b) { return up(20 * b, 16) + up(8 * b, 16) + 288 * b + 4240; }, 4576, 4880,
       6795820, {8, 16, 32, 40, 56, 64}},
      {"df1", Kind::kDf1, [](int64_t b) { return up(20 * b, 16) + 16 * b + 128 * b + 48 + 32 + kRealHeaderGrowth; },
       304, 464, 13094411, {8, 16, 64}},
      {"complexDirect", Kind::kComplexDirect,
       [](int64_t n) { return up(16 * n + 8, 32) + up(8 * n + 8, 32) + 128 * n + 8656; }, 8848, 9008, 14128124,
       {8, 16, 32, 40, 56, 64}},
      {"complexBiquad", Kind::kComplexBiquad,
       [](int64_t b) { return up(16 * b, 32) + up(40 * b, 32) + 1184 * b + 8320; }, 9600, 10816, 1731834,
       {8, 16, 32, 40, 56, 64}},
  };
}

bool isComplex(Kind k) { return k == Kind::kComplexDirect || k == Kind::kComplexBiquad; }

// The argument n is the order for the direct kinds and the number of sections for the biquad
// kinds. The return after the switch is reached just for a value outside the five enumerators.
nrxStatus getSize(Kind kind, int n, int* size) {
  switch (kind) {
    case Kind::kDirect: return nrxsIIRGetStateSize_32f(n, size);
    case Kind::kBiquad: return nrxsIIRGetStateSize_BiQuad_32f(n, size);
    case Kind::kDf1: return nrxsIIRGetStateSize_BiQuad_DF1_32f(n, size);
    case Kind::kComplexDirect: return nrxsIIRGetStateSize_32fc(n, size);
    case Kind::kComplexBiquad: return nrxsIIRGetStateSize_BiQuad_32fc(n, size);
  }
  return nrxStatusOk;
}

// Init of any kind through untyped pointers; taps and delay line as the
// kind's element type.
nrxStatus initAny(Kind kind, void** pp, const void* taps, int n, const void* dly, uint8_t* buf) {
  // Both typed views of the same arguments are made up front, and the switch uses the pair that
  // fits the kind. The library writes the context address through pp, so the caller's void*
  // receives it whichever view is taken.
  auto* pr = reinterpret_cast<nrxsIIRContext_32f**>(pp);
  auto* pc = reinterpret_cast<nrxsIIRContext_32fc**>(pp);
  const auto* tr = static_cast<const float*>(taps);
  const auto* tc = static_cast<const nrx32fc*>(taps);
  const auto* dr = static_cast<const float*>(dly);
  const auto* dc = static_cast<const nrx32fc*>(dly);
  switch (kind) {
    case Kind::kDirect: return nrxsIIRInit_32f(pr, tr, n, dr, buf);
    case Kind::kBiquad: return nrxsIIRInit_BiQuad_32f(pr, tr, n, dr, buf);
    case Kind::kDf1: return nrxsIIRInit_BiQuad_DF1_32f(pr, tr, n, dr, buf);
    case Kind::kComplexDirect: return nrxsIIRInit_32fc(pc, tc, n, dc, buf);
    case Kind::kComplexBiquad: return nrxsIIRInit_BiQuad_32fc(pc, tc, n, dc, buf);
  }
  return nrxStatusOk;
}

// Same dispatch as initAny, but without a buffer: the library obtains the memory itself, so a
// context made here has to go back through freeAny.
nrxStatus initAllocAny(Kind kind, void** pp, const void* taps, int n, const void* dly) {
  auto* pr = reinterpret_cast<nrxsIIRContext_32f**>(pp);
  auto* pc = reinterpret_cast<nrxsIIRContext_32fc**>(pp);
  const auto* tr = static_cast<const float*>(taps);
  const auto* tc = static_cast<const nrx32fc*>(taps);
  const auto* dr = static_cast<const float*>(dly);
  const auto* dc = static_cast<const nrx32fc*>(dly);
  switch (kind) {
    case Kind::kDirect: return nrxsIIRInitAlloc_32f(pr, tr, n, dr);
    case Kind::kBiquad: return nrxsIIRInitAlloc_BiQuad_32f(pr, tr, n, dr);
    case Kind::kDf1: return nrxsIIRInitAlloc_BiQuad_DF1_32f(pr, tr, n, dr);
    case Kind::kComplexDirect: return nrxsIIRInitAlloc_32fc(pc, tc, n, dc);
    case Kind::kComplexBiquad: return nrxsIIRInitAlloc_BiQuad_32fc(pc, tc, n, dc);
  }
  return nrxStatusOk;
}

// Release is split by element type and not by filter form, so three real kinds share one function
// and two complex kinds the other.
nrxStatus freeAny(Kind kind, void* ctx) {
  return isComplex(kind) ? nrxsIIRFree_32fc(static_cast<nrxsIIRContext_32fc*>(ctx))
                         : nrxsIIRFree_32f(static_cast<nrxsIIRContext_32f*>(ctx));
}

// Taps of the kind, as bytes, for n sections or order n.
std::vector<uint8_t> tapsBytes(Kind kind, int n) {
  // Copying the typed taps into bytes gives the callers one vector type for all kinds; the size is
  // the element count times the element size, so no tap is cut off.
  std::vector<uint8_t> out;
  if (isComplex(kind)) {
    const std::vector<nrx32fc> t = simpleComplexTaps(kind, n);
    out.resize(t.size() * sizeof(nrx32fc));
    std::memcpy(out.data(), t.data(), out.size());
  } else {
    const std::vector<float> t = simpleRealTaps(kind, n);
    out.resize(t.size() * sizeof(float));
    std::memcpy(out.data(), t.data(), out.size());
  }
  return out;
}

// The value idOf should read from a built context. The five values differ, which is what lets the
// layout test tell that the right init ran.
uint32_t expectedId(Kind kind) {
  switch (kind) {
    case Kind::kDirect: return 0x49493031;
    case Kind::kBiquad: return 0x49493032;
    case Kind::kDf1: return 0x49493239;
    case Kind::kComplexDirect: return 0x49493033;
    case Kind::kComplexBiquad: return 0x49493034;
  }
  return 0;
}

// Compares the size query with the table at fixed points, at 50 scattered orders and on both sides
// of the limit.
TEST(IirContextSizes, EveryKindAtOneTwoAndRandomOrdersAndAtItsLimit) {
  for (const KindCase& c : kindCases()) {
    SCOPED_TRACE(c.name);
    int size = -1;
    ASSERT_EQ(getSize(c.kind, 1, &size), nrxStatusOk);
    EXPECT_EQ(size, c.at1);
    ASSERT_EQ(getSize(c.kind, 2, &size), nrxStatusOk);
    EXPECT_EQ(size, c.at2);
    uint32_t seed = 7;
    for (int i = 0; i < 50; ++i) {
      // The unsigned arithmetic wraps by definition, so the sequence is the same on each run. The
      // orders fall in 1 to 100000, well below the smallest limit in the table, 1731834, so the
      // query has to accept them.
      seed = seed * 1103515245u + 12345u;
      const int n = 1 + static_cast<int>(seed % 100000u);
      ASSERT_EQ(getSize(c.kind, n, &size), nrxStatusOk);
      EXPECT_EQ(size, c.formula(n)) << "order " << n;
    }
    ASSERT_EQ(getSize(c.kind, c.largest, &size), nrxStatusOk);
    EXPECT_EQ(size, c.formula(c.largest));
    EXPECT_LE(c.formula(c.largest), INT32_MAX);
    // The limit is the last count whose size still fits an int. For df1 at 13094411 the formula
    // gives 261888224 + 1885595184 + 128 = 2147483536, just under 2147483647; one section more
    // gives 2147483696, which is over. Widening before the addition keeps the whole evaluation in
    // 64 bits.
    EXPECT_GT(c.formula(int64_t{c.largest} + 1), INT32_MAX);
    // The marker shows that a refused query leaves the output alone.
    size = -1;
    EXPECT_EQ(getSize(c.kind, c.largest + 1, &size), nrxStatusBadFilterOrder);
    EXPECT_EQ(getSize(c.kind, INT32_MAX, &size), nrxStatusBadFilterOrder);
    EXPECT_EQ(size, -1);
    // Both arguments are bad here, so the status also fixes the order of the checks: null pointer
    // first, then the order.
    EXPECT_EQ(getSize(c.kind, 0, nullptr), nrxStatusNullPointer);
    EXPECT_EQ(getSize(c.kind, 0, &size), nrxStatusBadFilterOrder);
    EXPECT_EQ(getSize(c.kind, -5, &size), nrxStatusBadFilterOrder);
  }
}

// The taps cover order 1 and the buffer has 256 bytes, less than the smallest state in the table
// (304). Init therefore has to refuse the order before it reads taps by count or writes any state;
// the sentinel and the marker address show that neither the buffer nor the caller's pointer was
// touched.
TEST(IirContextSizes, InitRefusesOrdersBeyondTheLimitWithoutWriting) {
  for (const KindCase& c : kindCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> taps = tapsBytes(c.kind, 1);
    GuardedBytes buf(256, 0);
    buf.fillSentinel();
    void* ctx = reinterpret_cast<void*>(uintptr_t{0x1234});
    for (int n : {c.largest + 1, INT32_MAX, 0, -1}) {
      EXPECT_EQ(initAny(c.kind, &ctx, taps.data(), n, nullptr, buf.data()), nrxStatusBadFilterOrder) << n;
      EXPECT_TRUE(buf.untouched());
      EXPECT_EQ(ctx, reinterpret_cast<void*>(uintptr_t{0x1234}));
    }
    EXPECT_EQ(initAny(c.kind, nullptr, taps.data(), 1, nullptr, buf.data()), nrxStatusNullPointer);
    EXPECT_EQ(initAny(c.kind, &ctx, nullptr, 1, nullptr, buf.data()), nrxStatusNullPointer);
    EXPECT_EQ(initAny(c.kind, &ctx, taps.data(), 1, nullptr, nullptr), nrxStatusNullPointer);
    // With null taps and order 0 together, the null pointer status wins, as in the size query.
    EXPECT_EQ(initAny(c.kind, &ctx, nullptr, 0, nullptr, buf.data()), nrxStatusNullPointer);
    EXPECT_TRUE(buf.untouched());
  }
}

// The size query cannot know where the caller's buffer will lie, so its result has to include room
// for alignment. Running through 32 consecutive offsets with a buffer of exactly that size proves
// the room is enough for any start within a 32-byte step.
TEST(IirContextLayout, BuiltAtEveryOffsetInExactlyItsSize) {
  for (const KindCase& c : kindCases()) {
    for (int n : {1, 2, 3, 7}) {
      const std::vector<uint8_t> taps = tapsBytes(c.kind, n);
      int size = 0;
      ASSERT_EQ(getSize(c.kind, n, &size), nrxStatusOk);
      for (size_t offset = 0; offset < 32; ++offset) {
        SCOPED_TRACE(::testing::Message() << c.name << " n " << n << " offset " << offset);
        GuardedBytes buf(static_cast<size_t>(size), offset);
        buf.fillSentinel();
        void* ctx = nullptr;
        ASSERT_EQ(initAny(c.kind, &ctx, taps.data(), n, nullptr, buf.data()), nrxStatusOk);
        EXPECT_TRUE(buf.guardsIntact());
        const uintptr_t base = reinterpret_cast<uintptr_t>(buf.data());
        // Rounds the start up to the next multiple of 32. A start at 0x1001 gives 0x1020, losing
        // 31 bytes, the worst case; a start at 0x1020 stays where it is.
        const uintptr_t a = (base + 31) & ~uintptr_t{31};
        EXPECT_EQ(reinterpret_cast<uintptr_t>(ctx), a);
        EXPECT_EQ(idOf(ctx), expectedId(c.kind));
        const bool biquad = c.kind == Kind::kBiquad || c.kind == Kind::kComplexBiquad;
        // The reported order counts delay elements: for n = 3 it is 12 for df1, 6 for the other
        // biquads and 3 for the direct kinds.
        const int order = c.kind == Kind::kDf1 ? 4 * n : biquad ? 2 * n : n;
        EXPECT_EQ(orderOf(ctx), order);
        EXPECT_EQ(numBqOf(ctx), biquad || c.kind == Kind::kDf1 ? n : 0);
        EXPECT_EQ(ownedOf(ctx), 0);
        // Beginning at the context itself, each region must start at least 16 bytes after the one
        // before it and inside the buffer. Since a is a multiple of 32, a distance from it that
        // divides by 16 means the address itself is 16-byte aligned.
        uintptr_t last = a;
        for (size_t field : c.regionOffsets) {
          const uintptr_t r = reinterpret_cast<uintptr_t>(pointerAt(ctx, field));
          EXPECT_EQ((r - a) % 16, 0u) << "field +" << field;
          EXPECT_GE(r, last + 16) << "field +" << field;
          EXPECT_LT(r, base + static_cast<uintptr_t>(size)) << "field +" << field;
          last = r;
        }
        // The field at +8 holds the normalised taps, the first region behind the header: 96 bytes
        // from the context for real kinds, 128 for complex ones.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointerAt(ctx, 8)) - a, isComplex(c.kind) ? 128u : 96u);
      }
    }
  }
}

TEST(IirContextStatuses, WrongKindsAndNullPointers) {
  const std::vector<float> rt = simpleRealTaps(Kind::kDirect, 2);
  const std::vector<nrx32fc> ct = simpleComplexTaps(Kind::kComplexDirect, 2);
  RealBuilt real = buildReal(Kind::kDirect, rt.data(), 2);
  ComplexBuilt cplx = buildComplex(Kind::kComplexDirect, ct.data(), 2);
  ASSERT_EQ(real.status, nrxStatusOk);
  ASSERT_EQ(cplx.status, nrxStatusOk);
  // The casts get a context of the other element type past the compiler, so that the library's own
  // check of the kind is what refuses it.
  auto* complexAsReal = reinterpret_cast<nrxsIIRContext_32f*>(cplx.ctx);
  auto* realAsComplex = reinterpret_cast<nrxsIIRContext_32fc*>(real.ctx);
  float d[4] = {};
  nrx32fc dc[4] = {};
  EXPECT_EQ(nrxsIIRSetTaps_32f(rt.data(), complexAsReal), nrxStatusWrongObject);
  EXPECT_EQ(nrxsIIRSetTaps_32fc(ct.data(), realAsComplex), nrxStatusWrongObject);
  EXPECT_EQ(nrxsIIRGetDlyLine_32f(complexAsReal, d), nrxStatusWrongObject);
  EXPECT_EQ(nrxsIIRSetDlyLine_32f(complexAsReal, d), nrxStatusWrongObject);
  EXPECT_EQ(nrxsIIRGetDlyLine_32fc(realAsComplex, dc), nrxStatusWrongObject);
  EXPECT_EQ(nrxsIIRSetDlyLine_32fc(realAsComplex, dc), nrxStatusWrongObject);
  // A refused free must leave the context intact, as both contexts are used again in the null
  // pointer checks that follow.
  EXPECT_EQ(nrxsIIRFree_32f(complexAsReal), nrxStatusWrongObject);
  EXPECT_EQ(nrxsIIRFree_32fc(realAsComplex), nrxStatusWrongObject);

  EXPECT_EQ(nrxsIIRSetTaps_32f(rt.data(), nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIRSetTaps_32f(nullptr, real.ctx), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIRSetTaps_32fc(nullptr, cplx.ctx), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIRGetDlyLine_32f(real.ctx, nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIRGetDlyLine_32f(nullptr, d), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIRSetDlyLine_32f(nullptr, d), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIRGetDlyLine_32fc(cplx.ctx, nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIRSetDlyLine_32fc(nullptr, dc), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIRFree_32f(nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIRFree_32fc(nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIRInitAlloc_32f(nullptr, rt.data(), 2, nullptr), nrxStatusNullPointer);
  nrxsIIRContext_32f* p = nullptr;
  EXPECT_EQ(nrxsIIRInitAlloc_32f(&p, nullptr, 2, nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsIIRInitAlloc_32f(&p, rt.data(), 0, nullptr), nrxStatusBadFilterOrder);
}

TEST(IirContextDelayLine, CopiedZeroedAndReadBack) {
  const std::vector<float> rt = simpleRealTaps(Kind::kBiquad, 3);
  const float dly[6] = {1, 2, 3, 4, 5, 6};
  RealBuilt b = buildReal(Kind::kBiquad, rt.data(), 3, dly);
  ASSERT_EQ(b.status, nrxStatusOk);
  // Three sections hold two delay values each, six in all. The seventh element is a guard that
  // would change if the read went past the line's length.
  float out[7];
  std::fill(out, out + 7, -1.0f);
  ASSERT_EQ(nrxsIIRGetDlyLine_32f(b.ctx, out), nrxStatusOk);
  EXPECT_EQ(std::vector<float>(out, out + 6), std::vector<float>(dly, dly + 6));
  EXPECT_EQ(out[6], -1.0f);
  // A null source is not an error when setting the delay line: it clears the line to zero.
  ASSERT_EQ(nrxsIIRSetDlyLine_32f(b.ctx, nullptr), nrxStatusOk);
  ASSERT_EQ(nrxsIIRGetDlyLine_32f(b.ctx, out), nrxStatusOk);
  EXPECT_EQ(std::vector<float>(out, out + 6), std::vector<float>(6, 0.0f));

  const std::vector<nrx32fc> ct = simpleComplexTaps(Kind::kComplexDirect, 2);
  ComplexBuilt c = buildComplex(Kind::kComplexDirect, ct.data(), 2);
  // Filled with nines so that the zeros read back come from the context, which was built without a
  // delay line.
  nrx32fc cd[2] = {{9, 9}, {9, 9}};
  ASSERT_EQ(nrxsIIRGetDlyLine_32fc(c.ctx, cd), nrxStatusOk);
  EXPECT_EQ(cd[0].re, 0.0f);
  EXPECT_EQ(cd[1].im, 0.0f);
  const nrx32fc set[2] = {{1, 2}, {3, 4}};
  ASSERT_EQ(nrxsIIRSetDlyLine_32fc(c.ctx, set), nrxStatusOk);
  ASSERT_EQ(nrxsIIRGetDlyLine_32fc(c.ctx, cd), nrxStatusOk);
  EXPECT_EQ(cd[1].re, 3.0f);
  EXPECT_EQ(cd[1].im, 4.0f);
}

// The allocator hooks, replaced for one test: sizes asked for, releases
// counted, an allocation that fails on request, and releases that can be
// held back so a dangling context keeps its bytes.
class IirAllocation : public ::testing::Test {
 protected:
  // The hooks are global, so the previous ones are kept for TearDown. The counters are static and
  // outlive a single test, hence the reset; it comes before the new hooks go in, so no earlier
  // count can leak into the test.
  void SetUp() override {
    mMalloc = nrxMallocHook;
    mFree = nrxFreeHook;
    sSizes.clear();
    sFrees = 0;
    sFail = false;
    sDefer = false;
    nrxMallocHook = &hookMalloc;
    nrxFreeHook = &hookFree;
  }
  // The old hooks go back first, then the blocks held back by hookFree are released with
  // std::free, the counterpart of the std::malloc in hookMalloc.
  void TearDown() override {
    nrxMallocHook = mMalloc;
    nrxFreeHook = mFree;
    for (void* p : sDeferred) std::free(p);
    sDeferred.clear();
  }

  // The request is recorded before the failure switch is looked at, so a failed allocation still
  // shows up in sSizes.
  static void* hookMalloc(size_t n) {
    sSizes.push_back(n);
    return sFail ? nullptr : std::malloc(n);
  }
  // A held-back release counts like a real one; just the return of the memory is postponed to
  // TearDown.
  static void hookFree(void* p) {
    ++sFrees;
    if (sDefer) {
      sDeferred.push_back(p);
    } else {
      std::free(p);
    }
  }

  // The hooks are plain function pointers with no object to work on, so their state has to be
  // static. It has no lock, so tests on this fixture must allocate from one thread.
  static inline std::vector<size_t> sSizes;
  static inline int sFrees = 0;
  static inline bool sFail = false;
  static inline bool sDefer = false;
  static inline std::vector<void*> sDeferred;

 private:
  void* (*mMalloc)(size_t) = nullptr;
  void (*mFree)(void*) = nullptr;
};

TEST_F(IirAllocation, InitAllocTakesExactlyTheStateSizeAndFreeReleasesIt) {
  for (const KindCase& c : kindCases()) {
    SCOPED_TRACE(c.name);
    sSizes.clear();
    sFrees = 0;
    const std::vector<uint8_t> taps = tapsBytes(c.kind, 3);
    void* ctx = nullptr;
    ASSERT_EQ(initAllocAny(c.kind, &ctx, taps.data(), 3, nullptr), nrxStatusOk);
    ASSERT_EQ(sSizes.size(), 1u);
    // The context comes from one block, with 68 bytes requested on top of its state size. For the
    // direct kind at order 3 the table's formula gives 32 + 16 + 96 + 4328 = 4472, so the request
    // is 4540.
    EXPECT_EQ(sSizes[0], static_cast<size_t>(stateSize(c.kind, 3)) + 68);
    EXPECT_EQ(ownedOf(ctx), 1);
    // Stricter than caller memory, where the context is placed on a 32-byte boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ctx) % 64, 0u);
    EXPECT_EQ(freeAny(c.kind, ctx), nrxStatusOk);
    EXPECT_EQ(sFrees, 1);
  }
}

TEST_F(IirAllocation, LimitsAreRefusedBeforeAnyAllocation) {
  for (const KindCase& c : kindCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> taps = tapsBytes(c.kind, 1);
    void* ctx = reinterpret_cast<void*>(uintptr_t{0x40});
    EXPECT_EQ(initAllocAny(c.kind, &ctx, taps.data(), c.largest + 1, nullptr), nrxStatusBadFilterOrder);
    EXPECT_EQ(ctx, reinterpret_cast<void*>(uintptr_t{0x40}));
  }
  // The list is not cleared between kinds, so one request from any of them would fail this check.
  EXPECT_TRUE(sSizes.empty());
}

TEST_F(IirAllocation, FailingTapsReleaseTheBlockAndLeaveNoPointer) {
  struct Case {
    Kind kind;
    std::vector<float> real;
    std::vector<nrx32fc> cplx;
  };
  const nrx32fc z{0, 0};
  // The taps hold the numerator first, then the denominator. A zero a0 is refused in the direct
  // rows, in the second section of the biquad and in the first df1 row. The second df1 row and the
  // complex biquad's second section have a0 = 1 but b0 = 0, which these kinds refuse as well. Bad
  // second sections show that later sections are checked too.
  const std::vector<Case> cases = {
      {Kind::kDirect, {1, 0, 0, 0.5f}, {}},
      {Kind::kBiquad, {1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0}, {}},
      {Kind::kDf1, {1, 0, 0, 0, 0, 0}, {}},
      {Kind::kDf1, {0, 1, 0, 1, 0, 0}, {}},
      {Kind::kComplexDirect, {}, {{1, 0}, z, z, z}},
      {Kind::kComplexBiquad, {}, {{1, 0}, z, z, {1, 0}, z, z, z, z, z, {1, 0}, z, z}},
  };
  for (const Case& c : cases) {
    sSizes.clear();
    sFrees = 0;
    void* ctx = reinterpret_cast<void*>(uintptr_t{0x40});
    const void* taps = isComplex(c.kind) ? static_cast<const void*>(c.cplx.data()) : c.real.data();
    // The direct rows are all of order 1; a section takes six taps, so the twelve-tap rows give n
    // = 2.
    const int n = c.kind == Kind::kDirect || c.kind == Kind::kComplexDirect ? 1
                  : isComplex(c.kind)                                       ? static_cast<int>(c.cplx.size() / 6)
                                                                            : static_cast<int>(c.real.size() / 6);
    EXPECT_EQ(initAllocAny(c.kind, &ctx, taps, n, nullptr), nrxStatusDivideByZero);
    // Here the pointer is cleared, unlike a refused order or a failed allocation, which leave the
    // caller's value as it was. The block has already been released, so its address must not get
    // out.
    EXPECT_EQ(ctx, nullptr);
    EXPECT_EQ(sSizes.size(), 1u);
    EXPECT_EQ(sFrees, 1);
  }
}

TEST_F(IirAllocation, AFailedAllocationLeavesThePointerAlone) {
  // From here the allocation hook returns null after noting the request. Nothing was obtained, so
  // the test also expects no release.
  sFail = true;
  const std::vector<float> taps = simpleRealTaps(Kind::kDirect, 1);
  nrxsIIRContext_32f* ctx = reinterpret_cast<nrxsIIRContext_32f*>(uintptr_t{0x40});
  EXPECT_EQ(nrxsIIRInitAlloc_32f(&ctx, taps.data(), 1, nullptr), nrxStatusNoMemory);
  EXPECT_EQ(ctx, reinterpret_cast<nrxsIIRContext_32f*>(uintptr_t{0x40}));
  const std::vector<nrx32fc> ct = simpleComplexTaps(Kind::kComplexBiquad, 1);
  nrxsIIRContext_32fc* cc = nullptr;
  EXPECT_EQ(nrxsIIRInitAlloc_BiQuad_32fc(&cc, ct.data(), 1, nullptr), nrxStatusNoMemory);
  EXPECT_EQ(cc, nullptr);
  EXPECT_EQ(sFrees, 0);
}

TEST_F(IirAllocation, ASecondFreeOfAnOwnedContextFindsItCleared) {
  // The second free reads the context again. Holding the block back keeps that read within live
  // memory, so the test sees what the first free left in it: a context whose kind is no longer
  // recognised.
  sDefer = true;
  const std::vector<float> taps = simpleRealTaps(Kind::kDirect, 2);
  nrxsIIRContext_32f* ctx = nullptr;
  ASSERT_EQ(nrxsIIRInitAlloc_32f(&ctx, taps.data(), 2, nullptr), nrxStatusOk);
  EXPECT_EQ(nrxsIIRFree_32f(ctx), nrxStatusOk);
  EXPECT_EQ(sFrees, 1);
  EXPECT_EQ(nrxsIIRFree_32f(ctx), nrxStatusWrongObject);
  EXPECT_EQ(sFrees, 1);

  const std::vector<nrx32fc> ct = simpleComplexTaps(Kind::kComplexDirect, 1);
  nrxsIIRContext_32fc* cc = nullptr;
  ASSERT_EQ(nrxsIIRInitAlloc_32fc(&cc, ct.data(), 1, nullptr), nrxStatusOk);
  EXPECT_EQ(nrxsIIRFree_32fc(cc), nrxStatusOk);
  EXPECT_EQ(nrxsIIRFree_32fc(cc), nrxStatusWrongObject);
  EXPECT_EQ(sFrees, 2);
}

TEST_F(IirAllocation, FreeOfACallerMemoryContextDoesNothing) {
  const std::vector<float> taps = simpleRealTaps(Kind::kDf1, 2);
  RealBuilt b = buildReal(Kind::kDf1, taps.data(), 2);
  ASSERT_EQ(b.status, nrxStatusOk);
  // Success without a release: the context is marked as not owned, so free leaves its memory and
  // its id alone, and a repeated call succeeds too, unlike with an owned context.
  EXPECT_EQ(nrxsIIRFree_32f(b.ctx), nrxStatusOk);
  EXPECT_EQ(nrxsIIRFree_32f(b.ctx), nrxStatusOk);
  EXPECT_EQ(idOf(b.ctx), 0x49493239u);
  EXPECT_EQ(sFrees, 0);
}

// Contexts are independent: four threads filtering their own give the bits
// of one thread filtering each in turn.
TEST(IirContextThreads, DistinctContextsOnFourThreads) {
  constexpr int kThreads = 4;
  const std::vector<float> x = randomSignal(5000, 3);
  // A run builds its own two contexts and writes to its own output; the input is shared but just
  // read. The direct filter writes the output and the biquad then works on it in place, so an
  // error in either reaches the comparison. The order 2 + t and the seeds differ by thread, so
  // mixed-up state would change the result.
  auto run = [&](int t, std::vector<float>* out) {
    const std::vector<float> taps = randomDirectTaps(2 + t, 40 + static_cast<uint32_t>(t));
    const std::vector<float> bq = randomBiquadTaps(2, 50 + static_cast<uint32_t>(t));
    RealBuilt d = buildReal(Kind::kDirect, taps.data(), 2 + t);
    RealBuilt b = buildReal(Kind::kBiquad, bq.data(), 2);
    out->assign(x.size(), 0.0f);
    nrxsIIR_32f(x.data(), out->data(), static_cast<int>(x.size()), d.ctx);
    nrxsIIR_32f_I(out->data(), static_cast<int>(x.size()), b.ctx);
  };
  // Both vectors have their full size before a thread starts, so the element addresses handed to
  // the threads stay valid. The joins must come before the comparison.
  std::vector<std::vector<float>> alone(kThreads), together(kThreads);
  for (int t = 0; t < kThreads; ++t) run(t, &alone[t]);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(run, t, &together[t]);
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(std::memcmp(alone[t].data(), together[t].data(), x.size() * sizeof(float)), 0) << t;
  }
}

}  // namespace
}  // namespace iir
}  // namespace nrxtest
