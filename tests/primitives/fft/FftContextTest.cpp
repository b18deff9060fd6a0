// FFT contexts: sizes, placement in misaligned caller memory, the header
// words, the statuses and the lifecycle, allocation failures included.
#include <gtest/gtest.h>
#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/primitives/fft/FftTestUtil.h"
#include "tests/support/primitives/AllocHook.h"

namespace {

using ffttest::addr;
using ffttest::BuiltContext;
using ffttest::Sizes;
using ffttest::Type;
using ffttest::word32;
using ffttest::wordAddress;
using ffttest::wordFloat;

using ffttest::kFlags;
constexpr Type kTypes[] = {Type::kComplex, Type::kSplit, Type::kReal};

// Real transforms go one order higher because their radix-4 stage runs at order - 1, as
// expectLayout computes it. Real order 18 therefore needs the same work size as complex order 17,
// 1048640 bytes.
int maxOrder(Type t) { return t == Type::kReal ? 18 : 17; }
int32_t idOf(Type t) { return t == Type::kComplex ? 4 : t == Type::kSplit ? 5 : 6; }
const char* nameOf(Type t) { return t == Type::kComplex ? "C_32fc" : t == Type::kSplit ? "C_32f" : "R_32f"; }

// The sizes written out per order range, in whole bytes.
Sizes expectedSizes(Type t, int order) {
  // With n = 2^order, complex order 6 gives 9 * 64 + 320 = 896 bytes of context and 8 * 64 + 64 =
  // 576 of work. Real order 7 gives 17 * 128 / 2 + 320 = 1408 bytes and the same 576, since its
  // radix-4 part has order 6 too.
  const long n = 1L << order;
  Sizes s{192, 0, 0};
  if (t != Type::kReal) {
    if (order >= 6) s = {static_cast<int>(9 * n + 320), 0, static_cast<int>(8 * n + 64)};
  } else if (order >= 7) {
    s = {static_cast<int>(17 * n / 2 + 320), 0, static_cast<int>(4 * n + 64)};
  } else if (order >= 5) {
    // Real orders 5 and 6 have their two real-transform tables but no radix-4 stage, so the
    // context grows while the work size stays 0. Order 5 gives 4 * 32 + 192 = 320.
    s = {static_cast<int>(4 * n + 192), 0, 0};
  }
  // This comes last because the assignments above reset init to 0. The threshold is on the order
  // itself for complex and real types alike: order 11 needs 2048 + 128 = 2176 bytes, order 10
  // none.
  if (order >= 11) s.init = static_cast<int>(n + 128);
  return s;
}

TEST(FftContextSizes, SpotValuesAndFormulasAtEveryOrderAndFlag) {
  struct Spot {
    Type type;
    int order;
    Sizes sizes;
  };
  // The literals are independent of expectedSizes, so a mistake in its formulas cannot hide an
  // equal mistake in the library. They sit at the lowest and highest orders and around the orders
  // where a formula changes.
  const Spot spots[] = {
      {Type::kComplex, 0, {192, 0, 0}},
      {Type::kComplex, 5, {192, 0, 0}},
      {Type::kComplex, 6, {896, 0, 576}},
      {Type::kComplex, 11, {18752, 2176, 16448}},
      {Type::kComplex, 17, {1179968, 131200, 1048640}},
      {Type::kReal, 0, {192, 0, 0}},
      {Type::kReal, 4, {192, 0, 0}},
      {Type::kReal, 5, {320, 0, 0}},
      {Type::kReal, 7, {1408, 0, 576}},
      {Type::kReal, 12, {35136, 4224, 16448}},
      {Type::kReal, 18, {2228544, 262272, 1048640}},
  };
  for (const Spot& s : spots) {
    const Sizes got = ffttest::getSizes(s.type, s.order, nrxFftNoScale);
    EXPECT_EQ(got.context, s.sizes.context) << nameOf(s.type) << " order " << s.order;
    EXPECT_EQ(got.init, s.sizes.init) << nameOf(s.type) << " order " << s.order;
    EXPECT_EQ(got.work, s.sizes.work) << nameOf(s.type) << " order " << s.order;
  }
  for (Type t : kTypes) {
    for (int order = 0; order <= maxOrder(t); ++order) {
      for (int flag : kFlags) {
        // The expected sizes take no flag, so this loop also shows that scaling does not change
        // how much memory a context needs.
        const Sizes got = ffttest::getSizes(t, order, flag);
        const Sizes want = expectedSizes(t, order);
        EXPECT_EQ(got.context, want.context) << nameOf(t) << " order " << order << " flag " << flag;
        EXPECT_EQ(got.init, want.init) << nameOf(t) << " order " << order << " flag " << flag;
        EXPECT_EQ(got.work, want.work) << nameOf(t) << " order " << order << " flag " << flag;
      }
    }
  }
}

// Where each table of a built context must start, and that it lies inside
// the caller's memory.
void expectLayout(const BuiltContext& b, Type t) {
  const uint8_t* ctx = static_cast<const uint8_t*>(b.ctx());
  const uint8_t* mem = b.memory().data();
  const uint8_t* end = mem + b.memory().bytes();
  const int order = b.order();
  EXPECT_EQ(addr(ctx) % 64, 0u);
  EXPECT_GE(ctx, mem);
  // The context must be the first 64-byte boundary at or after the caller's pointer. Together with
  // the two checks above, a distance under 64 leaves just one possible address.
  EXPECT_LT(ctx - mem, 64);
  EXPECT_EQ(word32(ctx, 0), idOf(t));
  EXPECT_EQ(word32(ctx, 1), order);
  // Word 7 is 0 for a context built in the caller's memory and 1 for one from InitAlloc, as the
  // allocation test checks.
  EXPECT_EQ(word32(ctx, 7), 0);
  for (int w : {8, 12, 13, 16, 17, 18, 21}) EXPECT_EQ(word32(ctx, w), 0) << "word " << w;
  for (int w : {9, 19, 20}) EXPECT_EQ(wordAddress(ctx, w), nullptr) << "word " << w;

  const bool complexType = t != Type::kReal;
  const bool radix4 = complexType ? order >= 6 : order >= 7;
  // A real transform of order k uses the radix-4 tables of a complex transform of order k - 1.
  // Hence its threshold is 7 where the complex one is 6, and table sizes below shift by this
  // value, not by order.
  const int radix4Order = complexType ? order : order - 1;
  if (radix4) {
    EXPECT_EQ(wordAddress(ctx, 10), ctx + 128);
    const uint8_t* twd = wordAddress(ctx, 11);
    EXPECT_EQ(addr(twd) % 64, 0u);
    // The table at ctx + 128 must have room for 2^(radix4Order - 2) + 1 four-byte entries before
    // the twiddles start. At radix-4 order 6 that is 17 entries or 68 bytes, so the twiddles start
    // at ctx + 196 or later, and the 64-byte alignment moves that to at least ctx + 256.
    EXPECT_GE(twd, ctx + 128 + 4 * ((1u << (radix4Order - 2)) + 1));
    EXPECT_LE(twd + (8u << radix4Order) - 32, end);
    // Word 6 is the work size in bytes without alignment slack: 8 << 6 = 512 at radix-4 order 6.
    // GetBufSize must report it with 64 added, 576 here, which is checked at the end of this
    // function.
    EXPECT_EQ(word32(ctx, 6), 8 << radix4Order);
  } else {
    EXPECT_EQ(wordAddress(ctx, 10), nullptr);
    EXPECT_EQ(wordAddress(ctx, 11), nullptr);
    EXPECT_EQ(word32(ctx, 6), 0);
  }
  if (t == Type::kReal && order >= 5) {
    const uint8_t* rec = wordAddress(ctx, 14);
    const uint8_t* ccs = wordAddress(ctx, 15);
    const size_t tableBytes = 2u << order;  // N/4 entries of 8 bytes
    EXPECT_EQ(addr(rec) % 64, 0u);
    EXPECT_EQ(addr(ccs) % 64, 0u);
    if (radix4) {
      // In a real context with radix-4 tables the first real table follows directly after the full
      // twiddle span. Without them, at orders 5 and 6, it takes the place right after the 128-byte
      // header area instead.
      EXPECT_EQ(rec, wordAddress(ctx, 11) + (8u << radix4Order));
    } else {
      EXPECT_EQ(rec, ctx + 128);
    }
    // Both tables have the same size and follow each other without a gap. At order 5 they take 64
    // bytes each, from ctx + 128 to ctx + 256, and the remaining 64 of the 320 context bytes leave
    // room for aligning the start.
    EXPECT_EQ(ccs, rec + tableBytes);
    EXPECT_LE(ccs + tableBytes, end);
  } else {
    EXPECT_EQ(wordAddress(ctx, 14), nullptr);
    EXPECT_EQ(wordAddress(ctx, 15), nullptr);
  }
  int bufSize = -1;
  const nrxStatus st = t == Type::kReal
                           ? nrxsFFTGetBufSize_R_32f(static_cast<const nrxsFFTContext_R_32f*>(b.ctx()), &bufSize)
                       : t == Type::kSplit ? nrxsFFTGetBufSize_C_32f(b.split(), &bufSize)
                                           : nrxsFFTGetBufSize_C_32fc(b.complex(), &bufSize);
  EXPECT_EQ(st, nrxStatusOk);
  // A context without a radix-4 stage must report 0, not the bare 64 bytes of slack. The next
  // check ties the value to what GetSize gave before the context was built.
  EXPECT_EQ(bufSize, word32(ctx, 6) >= 1 ? word32(ctx, 6) + 64 : 0);
  EXPECT_EQ(bufSize, b.sizes().work);
}

void expectScale(const void* ctx, int flag, int order) {
  // Powers of two up to 2^18 and their reciprocals are exact in float, so the one-direction flags
  // can be compared with plain equality.
  const float n = static_cast<float>(1 << order);
  switch (flag) {
    case nrxFftScaleForward:
    case nrxFftScaleInverse:
      EXPECT_EQ(word32(ctx, 2), flag == nrxFftScaleForward ? 1 : 0);
      EXPECT_EQ(word32(ctx, 3), flag == nrxFftScaleInverse ? 1 : 0);
      EXPECT_EQ(wordFloat(ctx, 4), 1.0f / n);
      break;
    case nrxFftScaleSqrt: {
      EXPECT_EQ(word32(ctx, 2), 1);
      EXPECT_EQ(word32(ctx, 3), 1);
      const float exact = static_cast<float>(1.0 / std::sqrt(static_cast<double>(n)));
      const float got = wordFloat(ctx, 4);
      // 1/sqrt(n) is irrational at odd orders, so its float value depends on how it was computed.
      // The correctly rounded value and its neighbour on either side are accepted. At order 0 the
      // upper neighbour is 1 itself.
      EXPECT_TRUE(got == exact || got == std::nextafter(exact, 0.0f) || got == std::nextafter(exact, 1.0f))
          << "order " << order << ": " << got << " against " << exact;
      break;
    }
    default:
      EXPECT_EQ(word32(ctx, 2), 0);
      EXPECT_EQ(word32(ctx, 3), 0);
      // The scale word is compared as an integer, which demands all bits clear; a float comparison
      // would also accept negative zero.
      EXPECT_EQ(word32(ctx, 4), 0);
  }
}

// Every misalignment 0..63 up to order 12, a spread of them above (the
// largest contexts take megabytes each).
std::vector<size_t> offsetsFor(int order) {
  if (order <= 12) {
    std::vector<size_t> all;
    for (size_t o = 0; o < 64; ++o) all.push_back(o);
    return all;
  }
  return {0, 1, 8, 31, 63};
}

TEST(FftContextPlacement, EveryTypeOrderFlagAndMisalignmentStaysInsideItsMemory) {
  for (Type t : kTypes) {
    for (int order = 0; order <= maxOrder(t); ++order) {
      for (int flag : kFlags) {
        for (size_t offset : offsetsFor(order)) {
          SCOPED_TRACE(testing::Message()
                       << nameOf(t) << " order " << order << " flag " << flag << " offset " << offset);
          BuiltContext b(t, order, flag, offset);
          // These are fatal checks because the layout checks below read through the context
          // pointer, which means nothing if Init failed.
          ASSERT_EQ(b.status(), nrxStatusOk);
          ASSERT_TRUE(b.memory().guardsIntact());
          // Guard bytes are checked at every offset. The layout is read at the two ends of the
          // range, where the distance to the next 64-byte boundary differs most.
          if (offset == 0 || offset == 63) {
            expectLayout(b, t);
            expectScale(b.ctx(), flag, order);
          }
        }
      }
    }
  }
}

TEST(FftContextPlacement, HintIsStoredOnlyAndTheSplitTypeDiffersInItsIdAlone) {
  // The orders cover the three shapes of a complex context: no tables (3), radix-4 tables (6), and
  // tables built with the help of an init buffer (11).
  for (int order : {3, 6, 11}) {
    BuiltContext base(Type::kComplex, order, nrxFftScaleSqrt, 0, 0);
    ASSERT_EQ(base.status(), nrxStatusOk);
    const size_t bytes = base.memory().bytes();
    for (int hint : {1, 2, -7, 1 << 30}) {
      BuiltContext other(Type::kComplex, order, nrxFftScaleSqrt, 0, hint);
      ASSERT_EQ(other.status(), nrxStatusOk);
      EXPECT_EQ(word32(other.ctx(), 5), hint);
      // Same bytes except the hint word and the addresses, which point
      // into each context's own memory: compare those relative to it.
      std::vector<uint8_t> a(base.memory().data(), base.memory().data() + bytes);
      std::vector<uint8_t> b(other.memory().data(), other.memory().data() + bytes);
      for (int w = 0; w < 22; ++w) {
        // The listed words are 8-byte addresses, the others 4-byte values. The width decides how
        // many bytes are blanked, so a word that changes its type must be moved between the two
        // groups here.
        const size_t width = (w == 9 || w == 10 || w == 11 || w == 14 || w == 15 || w == 19 || w == 20) ? 8 : 4;
        // The offset is worked out from base and used for both copies, which relies on both
        // contexts lying at the same distance from the start of their memory. Both are built with
        // misalignment 0.
        const size_t off = static_cast<size_t>(static_cast<const uint8_t*>(base.ctx()) - base.memory().data()) +
                           ffttest::kWordOffset[w];
        // Addresses are first compared as distances from their own context, then blanked together
        // with the hint. What is left, tables and padding included, must match byte for byte.
        if (w == 5 || width == 8) {
          if (width == 8 && wordAddress(base.ctx(), w) != nullptr) {
            EXPECT_EQ(wordAddress(base.ctx(), w) - static_cast<const uint8_t*>(base.ctx()),
                      wordAddress(other.ctx(), w) - static_cast<const uint8_t*>(other.ctx()));
          }
          std::memset(a.data() + off, 0, width);
          std::memset(b.data() + off, 0, width);
        }
      }
      EXPECT_EQ(a, b) << "order " << order << " hint " << hint;
    }
  }
}

TEST(FftContextPlacement, SplitContextIsTheInterleavedOneWithIdFive) {
  for (int order : {0, 5, 6, 10, 11, 17}) {
    for (int flag : kFlags) {
      std::vector<uint8_t> mem(static_cast<size_t>(ffttest::getSizes(Type::kComplex, order, flag).context) + 64, 0x5A);
      // An empty vector may return a null data pointer, so at least one byte is requested even for
      // the orders whose init size is 0.
      std::vector<uint8_t> init(static_cast<size_t>(std::max(1, ffttest::getSizes(Type::kComplex, order, flag).init)));
      nrxsFFTContext_C_32fc* c = nullptr;
      ASSERT_EQ(nrxsFFTInit_C_32fc(&c, order, flag, 0, mem.data() + 3, init.data()), nrxStatusOk);
      // Both contexts are built at the same address, one after the other, so even the stored
      // pointers must be equal. The memory is refilled with the same pattern in between, so bytes
      // that Init leaves alone match as well.
      const std::vector<uint8_t> first = mem;
      std::fill(mem.begin(), mem.end(), 0x5A);
      nrxsFFTContext_C_32f* s = nullptr;
      ASSERT_EQ(nrxsFFTInit_C_32f(&s, order, flag, 0, mem.data() + 3, init.data()), nrxStatusOk);
      EXPECT_EQ(static_cast<void*>(s), static_cast<void*>(c));
      EXPECT_EQ(word32(s, 0), 5);
      std::vector<uint8_t> second = mem;
      const size_t idAt = static_cast<size_t>(reinterpret_cast<uint8_t*>(s) - mem.data());
      // Changing the low byte of the little-endian id from 5 to 4 is enough, since the check above
      // has shown the other three bytes to be 0. After that the two images must be identical.
      second[idAt] = 4;
      EXPECT_EQ(second, first) << "order " << order << " flag " << flag;
    }
  }
}

// ---- Statuses and lifecycle ------------------------------------------------

TEST(FftContextStatus, GetSizeChecksOrderPointersFlagAndRangeInThisOrder) {
  // The outputs start at -1, a value no size can have, so the checks at the end of the loop show
  // that no failing call wrote to them.
  int a = -1, b = -1, c = -1;
  using GetSize = nrxStatus (*)(int, int, nrxHintAlgorithm, int*, int*, int*);
  const struct {
    const char* name;
    GetSize fn;
    int top;  // highest order the type knows at all
  } kinds[] = {
      {"C_32fc", nrxsFFTGetSize_C_32fc, 28}, {"C_32f", nrxsFFTGetSize_C_32f, 28}, {"R_32f", nrxsFFTGetSize_R_32f, 29}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    // Each call here breaks more than one rule where it can, and the status shows which check ran
    // first. An order outside 0 to 30 is reported even with null pointers or a bad flag.
    EXPECT_EQ(k.fn(-1, nrxFftNoScale, 0, nullptr, nullptr, nullptr), nrxStatusBadFftOrder);
    EXPECT_EQ(k.fn(31, 3, 0, nullptr, nullptr, nullptr), nrxStatusBadFftOrder);
    // Order 30 passes the first check though it is above what any of the types supports, so the
    // null pointer is reported. The type's own limit is tested last.
    EXPECT_EQ(k.fn(30, nrxFftNoScale, 0, nullptr, &b, &c), nrxStatusNullPointer);
    EXPECT_EQ(k.fn(4, nrxFftNoScale, 0, &a, nullptr, &c), nrxStatusNullPointer);
    EXPECT_EQ(k.fn(4, nrxFftNoScale, 0, &a, &b, nullptr), nrxStatusNullPointer);
    // With a bad flag and an order just above the type's limit, the flag is reported. The next
    // line repeats the order with a good flag and gets the order status.
    EXPECT_EQ(k.fn(k.top + 1, 3, 0, &a, &b, &c), nrxStatusBadFftFlag);
    EXPECT_EQ(k.fn(k.top + 1, nrxFftNoScale, 0, &a, &b, &c), nrxStatusBadFftOrder);
    for (int flag : {0, 3, 5, 16, -1}) EXPECT_EQ(k.fn(4, flag, 0, &a, &b, &c), nrxStatusBadFftFlag);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(b, -1);
    EXPECT_EQ(c, -1);
  }
}

// A header snapshot: the 22 words as this build lays them out.
std::vector<uint8_t> headerBytes(const uint8_t* ctx) { return std::vector<uint8_t>(ctx, ctx + ffttest::kHeaderBytes); }

TEST(FftContextStatus, InitFailuresLeaveTheStatesTheyDocument) {
  std::vector<uint8_t> mem(4096 + 64);
  uint8_t* base = mem.data() + 5;
  // This repeats the rounding Init does, up to the next multiple of 64: an address ending 5 past a
  // boundary moves on by 59. The test needs it because a failing Init does not hand back the
  // context address.
  uint8_t* ctx = reinterpret_cast<uint8_t*>((addr(base) + 63) & ~uintptr_t{63});
  // The value is a marker and is never dereferenced. The last check of the test finds it
  // unchanged, so none of the failing calls stored a context pointer.
  nrxsFFTContext_C_32fc* out = reinterpret_cast<nrxsFFTContext_C_32fc*>(0x1234);

  // The first three checks write nothing.
  std::fill(mem.begin(), mem.end(), 0x77);
  const std::vector<uint8_t> untouched = mem;
  // Order 4 needs no init buffer, so the null last argument is legal here and cannot be the cause
  // of the status.
  EXPECT_EQ(nrxsFFTInit_C_32fc(nullptr, 4, nrxFftNoScale, 0, base, nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsFFTInit_C_32fc(&out, -1, nrxFftNoScale, 0, base, nullptr), nrxStatusBadFftOrder);
  EXPECT_EQ(nrxsFFTInit_C_32fc(&out, 29, nrxFftNoScale, 0, base, nullptr), nrxStatusBadFftOrder);
  EXPECT_EQ(nrxsFFTInit_R_32f(reinterpret_cast<nrxsFFTContext_R_32f**>(&out), 30, nrxFftNoScale, 0, base, nullptr),
            nrxStatusBadFftOrder);
  EXPECT_EQ(nrxsFFTInit_C_32fc(&out, 4, nrxFftNoScale, 0, nullptr, nullptr), nrxStatusNullPointer);
  EXPECT_EQ(mem, untouched);

  // A bad flag: the header zeroed but for the order and the hint.
  for (int flag : {0, 3}) {
    std::fill(mem.begin(), mem.end(), 0x77);
    EXPECT_EQ(nrxsFFTInit_C_32fc(&out, 4, flag, 9, base, nullptr), nrxStatusBadFftFlag);
    std::vector<uint8_t> want(ffttest::kHeaderBytes, 0);
    // Byte 4 is the low byte of word 1, the order, and byte 20 that of word 5, the hint. The id
    // stays 0, which is why Free refuses the context below.
    want[4] = 4;
    want[20] = 9;
    EXPECT_EQ(headerBytes(ctx), want) << "flag " << flag;
    EXPECT_EQ(nrxsFFTFree_C_32fc(reinterpret_cast<nrxsFFTContext_C_32fc*>(ctx)), nrxStatusWrongObject);
  }

  // Order 11 without an init buffer: the header filled in, but id 0, so
  // nothing can use the table-less context.
  std::vector<uint8_t> big(static_cast<size_t>(ffttest::getSizes(Type::kComplex, 11, nrxFftScaleSqrt).context));
  std::fill(big.begin(), big.end(), 0x77);
  uint8_t* bigCtx = reinterpret_cast<uint8_t*>((addr(big.data()) + 63) & ~uintptr_t{63});
  // The square-root flag is used because it sets both direction words, so the checks below can
  // tell a filled header from a zeroed one.
  EXPECT_EQ(nrxsFFTInit_C_32fc(&out, 11, nrxFftScaleSqrt, 2, big.data(), nullptr), nrxStatusNullPointer);
  EXPECT_EQ(word32(bigCtx, 0), 0);
  EXPECT_EQ(word32(bigCtx, 1), 11);
  EXPECT_EQ(word32(bigCtx, 2), 1);
  EXPECT_EQ(word32(bigCtx, 3), 1);
  EXPECT_GT(wordFloat(bigCtx, 4), 0.0f);
  EXPECT_EQ(word32(bigCtx, 5), 2);
  EXPECT_EQ(word32(bigCtx, 6), 0);
  EXPECT_EQ(wordAddress(bigCtx, 10), nullptr);
  EXPECT_EQ(wordAddress(bigCtx, 11), nullptr);
  int bufSize = -1;
  auto* bad = reinterpret_cast<nrxsFFTContext_C_32fc*>(bigCtx);
  EXPECT_EQ(nrxsFFTGetBufSize_C_32fc(bad, &bufSize), nrxStatusWrongObject);
  EXPECT_EQ(nrxsFFTFree_C_32fc(bad), nrxStatusWrongObject);
  // The array holds 2^11 elements, a full transform of this order, so the call has real data and
  // the id is what stops it. The null work pointer must not change the status.
  nrx32fc data[2048] = {};
  EXPECT_EQ(nrxsFFTFwd_CToC_32fc(data, data, bad, nullptr), nrxStatusWrongObject);
  // The same through the split and real types.
  EXPECT_EQ(
      nrxsFFTInit_C_32f(reinterpret_cast<nrxsFFTContext_C_32f**>(&out), 11, nrxFftNoScale, 0, big.data(), nullptr),
      nrxStatusNullPointer);
  EXPECT_EQ(word32(bigCtx, 0), 0);
  // The same memory serves the real type, whose context at order 11 takes 17 * 1024 + 320 = 17728
  // bytes against the 18752 allocated.
  EXPECT_EQ(
      nrxsFFTInit_R_32f(reinterpret_cast<nrxsFFTContext_R_32f**>(&out), 11, nrxFftNoScale, 0, big.data(), nullptr),
      nrxStatusNullPointer);
  EXPECT_EQ(word32(bigCtx, 0), 0);
  EXPECT_EQ(out, reinterpret_cast<nrxsFFTContext_C_32fc*>(0x1234));
}

TEST(FftContextStatus, GetBufSizeAndFreeCheckPointersThenTheId) {
  BuiltContext c(Type::kComplex, 6, nrxFftNoScale);
  BuiltContext s(Type::kSplit, 6, nrxFftNoScale);
  BuiltContext r(Type::kReal, 7, nrxFftNoScale);
  int size = -1;
  EXPECT_EQ(nrxsFFTGetBufSize_C_32fc(nullptr, &size), nrxStatusNullPointer);
  EXPECT_EQ(nrxsFFTGetBufSize_C_32fc(c.complex(), nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsFFTGetBufSize_C_32f(nullptr, &size), nrxStatusNullPointer);
  EXPECT_EQ(nrxsFFTGetBufSize_R_32f(nullptr, &size), nrxStatusNullPointer);
  EXPECT_EQ(nrxsFFTGetBufSize_C_32fc(reinterpret_cast<const nrxsFFTContext_C_32fc*>(s.ctx()), &size),
            nrxStatusWrongObject);
  EXPECT_EQ(nrxsFFTGetBufSize_C_32f(reinterpret_cast<const nrxsFFTContext_C_32f*>(c.ctx()), &size),
            nrxStatusWrongObject);
  EXPECT_EQ(nrxsFFTGetBufSize_R_32f(reinterpret_cast<const nrxsFFTContext_R_32f*>(c.ctx()), &size),
            nrxStatusWrongObject);
  // None of the refused calls above may have written a size, whether the cause was a null pointer
  // or a context of another type.
  EXPECT_EQ(size, -1);
  EXPECT_EQ(nrxsFFTFree_C_32fc(nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsFFTFree_C_32f(nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsFFTFree_R_32f(nullptr), nrxStatusNullPointer);
  EXPECT_EQ(nrxsFFTFree_C_32f(reinterpret_cast<nrxsFFTContext_C_32f*>(c.ctx())), nrxStatusWrongObject);
  EXPECT_EQ(nrxsFFTFree_R_32f(reinterpret_cast<nrxsFFTContext_R_32f*>(s.ctx())), nrxStatusWrongObject);

  // Free of an Init-built context clears the id, and the memory stays the
  // caller's; a second Free is refused.
  EXPECT_EQ(nrxsFFTFree_C_32fc(reinterpret_cast<nrxsFFTContext_C_32fc*>(c.ctx())), nrxStatusOk);
  EXPECT_EQ(word32(c.ctx(), 0), 0);
  EXPECT_TRUE(c.memory().guardsIntact());
  EXPECT_EQ(nrxsFFTFree_C_32fc(reinterpret_cast<nrxsFFTContext_C_32fc*>(c.ctx())), nrxStatusWrongObject);
  EXPECT_EQ(nrxsFFTGetBufSize_C_32fc(c.complex(), &size), nrxStatusWrongObject);
  EXPECT_EQ(nrxsFFTFree_C_32f(reinterpret_cast<nrxsFFTContext_C_32f*>(s.ctx())), nrxStatusOk);
  EXPECT_EQ(nrxsFFTFree_R_32f(reinterpret_cast<nrxsFFTContext_R_32f*>(r.ctx())), nrxStatusOk);
  EXPECT_EQ(nrxsFFTFree_R_32f(reinterpret_cast<nrxsFFTContext_R_32f*>(r.ctx())), nrxStatusWrongObject);
}

// ---- InitAlloc --------------------------------------------------------------

// Each type's InitAlloc and Free behind one signature.
struct AllocOps {
  const char* name;
  // The arguments are the address for the context pointer, the order and the flag. The hint is
  // fixed at 0 in the wrappers below.
  std::function<nrxStatus(void**, int, int)> initAlloc;
  std::function<nrxStatus(void*)> free;
  int32_t id;
};

std::vector<AllocOps> allocOps() {
  return {
      {"C_32fc",
       [](void** pp, int order, int flag) {
         return nrxsFFTInitAlloc_C_32fc(reinterpret_cast<nrxsFFTContext_C_32fc**>(pp), order, flag, 0);
       },
       [](void* c) { return nrxsFFTFree_C_32fc(static_cast<nrxsFFTContext_C_32fc*>(c)); }, 4},
      {"C_32f",
       [](void** pp, int order, int flag) {
         return nrxsFFTInitAlloc_C_32f(reinterpret_cast<nrxsFFTContext_C_32f**>(pp), order, flag, 0);
       },
       [](void* c) { return nrxsFFTFree_C_32f(static_cast<nrxsFFTContext_C_32f*>(c)); }, 5},
      {"R_32f",
       [](void** pp, int order, int flag) {
         return nrxsFFTInitAlloc_R_32f(reinterpret_cast<nrxsFFTContext_R_32f**>(pp), order, flag, 0);
       },
       [](void* c) { return nrxsFFTFree_R_32f(static_cast<nrxsFFTContext_R_32f*>(c)); }, 6},
  };
}

TEST(FftContextAlloc, OwnsItsMemoryAndFreeReleasesIt) {
  for (const AllocOps& ops : allocOps()) {
    for (int order : {0, 6, 12}) {
      SCOPED_TRACE(testing::Message() << ops.name << " order " << order);
      // The counter is created before the context and anew for each case, so the counts below
      // belong to a single InitAlloc and Free pair.
      nrxtest::CountingAllocator count;
      void* ctx = nullptr;
      ASSERT_EQ(ops.initAlloc(&ctx, order, nrxFftScaleInverse), nrxStatusOk);
      EXPECT_EQ(word32(ctx, 0), ops.id);
      EXPECT_EQ(word32(ctx, 7), 1);
      // Word 9 holds the address of the allocated block, here equal to the context itself. It is
      // null in a context built in the caller's memory.
      EXPECT_EQ(wordAddress(ctx, 9), static_cast<uint8_t*>(ctx));
      // The init buffer of order 12 is already released.
      EXPECT_EQ(count.outstanding(), 1);
      EXPECT_EQ(ops.free(ctx), nrxStatusOk);
      EXPECT_EQ(count.outstanding(), 0);
    }
  }
}

TEST(FftContextAlloc, ReleasesEverythingOnEachFailure) {
  for (const AllocOps& ops : allocOps()) {
    SCOPED_TRACE(ops.name);
    void* ctx = reinterpret_cast<void*>(0x99);
    {
      nrxtest::CountingAllocator count;
      EXPECT_EQ(ops.initAlloc(nullptr, 4, nrxFftNoScale), nrxStatusNullPointer);
      EXPECT_EQ(ops.initAlloc(&ctx, 31, nrxFftNoScale), nrxStatusBadFftOrder);
      EXPECT_EQ(ops.initAlloc(&ctx, 4, 3), nrxStatusBadFftFlag);
      // Bad arguments must be found before any memory is requested, so there is nothing to release
      // on these paths.
      EXPECT_EQ(count.allocations(), 0);
    }
    // The context allocation fails, then (order 12) the init buffer's.
    for (int failing : {1, 2}) {
      // The constructor argument picks which allocation fails, and the failing one is counted too.
      // With 2, the context block has already been obtained, so an outstanding count of 0 proves
      // that it was given back.
      nrxtest::CountingAllocator count(failing);
      EXPECT_EQ(ops.initAlloc(&ctx, 12, nrxFftNoScale), nrxStatusNoMemory) << "allocation " << failing;
      EXPECT_EQ(count.allocations(), failing);
      EXPECT_EQ(count.outstanding(), 0);
    }
    EXPECT_EQ(ctx, reinterpret_cast<void*>(0x99));
  }
}

}  // namespace
