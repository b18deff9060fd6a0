/*
 * Checks the nrxs copy, move, zero and set functions byte for byte, then the cache-size probe that
 * lets the large copies and fills switch to streaming stores. A table of untyped wrappers lets one
 * test body run over many element types, and helpers returning AssertionResult run one call
 * between guarded buffers and compare the data, the guards and, for copies, the source. Copy is
 * held to a simulated pass direction on overlapping buffers, while Move is held to memmove. The
 * probe tests install a fake processor and read the process-wide counters in nrx::cpuid, so a
 * count means something only if the counters were reset before the call under test.
 */
#include <gtest/gtest.h>

#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "primitives/core/CopySetKernels.h"
#include "primitives/core/CpuidSeam.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FakeCpu.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace {

using nrxtest::GuardedBytes;

// The eleven element types behind one signature each, so a table of cases
// runs over all of them. Values travel as their bytes.
struct TypeFns {
  const char* name;
  // Bytes per element. The wrappers take lengths in elements while the guarded buffers are sized
  // in bytes, so callers multiply by this.
  size_t size;
  nrxStatus (*copy)(const void* src, void* dst, int len);
  nrxStatus (*move)(const void* src, void* dst, int len);
  nrxStatus (*zero)(void* dst, int len);
  // The value arrives as a pointer to its bytes, although the wrapped function takes it by value,
  // so that one signature fits types of different sizes.
  nrxStatus (*set)(const void* value, void* dst, int len);
};

// The lambdas capture nothing, which is what lets them convert to the plain function pointers of
// TypeFns. S is pasted onto the function names and also becomes the printed name, so it has to be
// spelled exactly as the suffix. The set wrapper copies the value into a local with memcpy because
// the byte vector it comes from is not an object of type T.
#define NRX_TYPE_FNS(S, T)                                                                                  \
  TypeFns{#S, sizeof(T),                                                                                    \
          [](const void* s, void* d, int n) { return nrxsCopy_##S(static_cast<const T*>(s), static_cast<T*>(d), n); }, \
          [](const void* s, void* d, int n) { return nrxsMove_##S(static_cast<const T*>(s), static_cast<T*>(d), n); }, \
          [](void* d, int n) { return nrxsZero_##S(static_cast<T*>(d), n); },                               \
          [](const void* v, void* d, int n) {                                                               \
            T val;                                                                                          \
            std::memcpy(&val, v, sizeof val);                                                               \
            return nrxsSet_##S(val, static_cast<T*>(d), n);                                                 \
          }}

// Order matters: other code picks entries by index, 0 for 8u, 1 for 16s, 5 for 32s, 9 for 64s and
// 10 for 64sc. A new type belongs at the end, or those indices must be changed with it.
const TypeFns kTypes[] = {
    NRX_TYPE_FNS(8u, uint8_t),    NRX_TYPE_FNS(16s, int16_t),  NRX_TYPE_FNS(16sc, nrx16sc),
    NRX_TYPE_FNS(32f, float),     NRX_TYPE_FNS(32fc, nrx32fc), NRX_TYPE_FNS(32s, int32_t),
    NRX_TYPE_FNS(32sc, nrx32sc),  NRX_TYPE_FNS(64f, double),   NRX_TYPE_FNS(64fc, nrx64fc),
    NRX_TYPE_FNS(64s, int64_t),   NRX_TYPE_FNS(64sc, nrx64sc),
};

#undef NRX_TYPE_FNS

// With one-byte elements the length is also the byte count, so tests written in bytes go through
// this entry.
const TypeFns& type8u() { return kTypes[0]; }

// A value of es bytes, all different and none zero.
std::vector<uint8_t> valueBytes(size_t es, uint8_t seed) {
  // The step 0x1D is odd, so the bytes cannot repeat within 256 positions, and the seeds used in
  // these tests do not reach zero within 16 bytes. With seed 0x40 and es 4 the value is 5D 7A 97
  // B4. A fill that starts at the wrong byte of the value would write 7A 97 B4 5D and be caught,
  // which a value of equal bytes would hide.
  std::vector<uint8_t> v(es);
  for (size_t i = 0; i < es; ++i) v[i] = static_cast<uint8_t>(seed + 0x1D * (i + 1));
  return v;
}

// Builds the expected image of a fill: the value's bytes laid end to end, count times, with no
// regard to where the destination starts.
std::vector<uint8_t> repeated(const std::vector<uint8_t>& value, size_t count) {
  std::vector<uint8_t> out;
  out.reserve(value.size() * count);
  for (size_t i = 0; i < count; ++i) out.insert(out.end(), value.begin(), value.end());
  return out;
}

constexpr size_t kMiB = 1u << 20;

struct Offsets {
  size_t src;
  size_t dst;
};

// Source and destination offsets that reach every alignment class of the
// kernels (aligned, 4-, 8-, 12-byte shifted, odd) on either side.
const Offsets kOffsetPairs[] = {{0, 0}, {1, 0}, {0, 1}, {4, 12}, {8, 0}, {12, 0}, {2, 6}, {15, 3}, {63, 40}, {5, 9}};

// Copies len elements between fresh guarded buffers and checks the bytes
// against the source (what memcpy gives), the guards and the source.
::testing::AssertionResult copiesExactly(const TypeFns& t, size_t len, Offsets off, uint32_t seed) {
  // Offsets are in bytes even for wide types, so an offset of 1 puts an 8-byte element off its
  // natural alignment. The length stays in elements, as the wrapped functions expect.
  GuardedBytes src(len * t.size, off.src);
  GuardedBytes dst(len * t.size, off.dst);
  src.fillRandom(seed);
  // The snapshot is both the expected result and the reference for the last check, so a copy that
  // damaged its own source cannot pass by comparing two equally damaged buffers.
  const std::vector<uint8_t> before = src.snapshot();
  if (t.copy(src.data(), dst.data(), static_cast<int>(len)) != nrxStatusOk) {
    return ::testing::AssertionFailure() << "status";
  }
  ::testing::AssertionResult r = nrxtest::bytesEqual(dst.data(), before.data(), before.size());
  if (!r) return r;
  // Checked after the data, so a wrong byte inside the destination is reported before a write
  // outside it.
  r = dst.guardsIntact();
  if (!r) return r;
  return src.unchangedSince(before);
}

TEST(CopyMoveSetStatus, NullPointersThenLengthsAndNothingWritten) {
  for (const TypeFns& t : kTypes) {
    SCOPED_TRACE(t.name);
    // Different odd offsets for the two buffers. The refused calls must leave both as they are,
    // whatever their alignment.
    GuardedBytes src(5 * t.size, 3);
    GuardedBytes dst(5 * t.size, 5);
    src.fillRandom(1);
    const std::vector<uint8_t> srcBefore = src.snapshot();
    nrxtest::StatusTableOptions opt;
    opt.untouched = [&]() -> ::testing::AssertionResult {
      ::testing::AssertionResult r = dst.untouched();
      // The destination is looked at first; the source comparison runs only when that passes, so
      // the message names the first buffer found changed.
      return r ? src.unchangedSince(srcBefore) : r;
    };
    nrxtest::expectStatusTable(t.copy, opt, static_cast<const void*>(src.data()), static_cast<void*>(dst.data()),
                               nrxtest::kLen);
    nrxtest::expectStatusTable(t.move, opt, static_cast<const void*>(src.data()), static_cast<void*>(dst.data()),
                               nrxtest::kLen);
    // Zero and set have one pointer argument, so the same table runs with just the destination and
    // the length placeholder.
    nrxtest::expectStatusTable(t.zero, opt, static_cast<void*>(dst.data()), nrxtest::kLen);
    const std::vector<uint8_t> value = valueBytes(t.size, 7);
    // The value is passed by value, never as a pointer of the function.
    auto set = [&t, &value](void* d, int n) { return t.set(value.data(), d, n); };
    nrxtest::expectStatusTable(set, opt, static_cast<void*>(dst.data()), nrxtest::kLen);
  }
}

TEST(Copy, EveryByteCountBelow300AtEveryOffsetPair) {
  const TypeFns& t = type8u();
  for (size_t n = 1; n <= 300; ++n) {
    std::vector<std::unique_ptr<GuardedBytes>> dsts;
    // The 64 destinations are allocated once per byte count and reused for all 64 source offsets,
    // which keeps 4096 offset pairs per length affordable.
    for (size_t d = 0; d < 64; ++d) dsts.push_back(std::make_unique<GuardedBytes>(n, d));
    for (size_t s = 0; s < 64; ++s) {
      GuardedBytes src(n, s);
      // Since s stays below 64, no two pairs of length and offset share a seed: n = 1 uses 64 to
      // 127, and n = 2 starts at 128.
      src.fillRandom(static_cast<uint32_t>(n * 64 + s));
      const std::vector<uint8_t> before = src.snapshot();
      for (size_t d = 0; d < 64; ++d) {
        GuardedBytes& dst = *dsts[d];
        // Needed because the buffer still holds the previous source's copy. Without the refill,
        // bytes left over from an earlier round could stand in for bytes this call failed to
        // write.
        dst.fillSentinel();
        ASSERT_EQ(t.copy(src.data(), dst.data(), static_cast<int>(n)), nrxStatusOk);
        ASSERT_TRUE(nrxtest::bytesEqual(dst.data(), before.data(), n)) << n << " bytes, offsets " << s << ", " << d;
        ASSERT_TRUE(dst.guardsIntact()) << n << " bytes, offsets " << s << ", " << d;
      }
      // One check after the 64 copies is enough, since damage done by any of them would still show
      // here.
      ASSERT_TRUE(src.unchangedSince(before));
    }
  }
}

TEST(Copy, EveryTypeAtShortLengths) {
  for (const TypeFns& t : kTypes) {
    // Lengths count elements, so the 16-byte types reach 4800 bytes here while 8u stops at 300.
    for (size_t len = 1; len <= 300; ++len) {
      for (const Offsets& off : kOffsetPairs) {
        ASSERT_TRUE(copiesExactly(t, len, off, static_cast<uint32_t>(len)))
            << t.name << " len " << len << " offsets " << off.src << ", " << off.dst;
      }
    }
  }
}

TEST(Copy, LongByteCountsAtSampledOffsets) {
  // Each group sits one below, at and one above a power of two. The last group straddles 1 MiB,
  // where the copy kernel starts to probe the cache size: 1048575 bytes do not probe, 1048576 do.
  const size_t sizes[] = {4095, 4096, 4097, 65535, 65536, 65537, kMiB - 1, kMiB, kMiB + 1};
  for (size_t n : sizes) {
    for (const Offsets& off : kOffsetPairs) {
      ASSERT_TRUE(copiesExactly(type8u(), n, off, static_cast<uint32_t>(n))) << n << " offsets " << off.src << ", "
                                                                            << off.dst;
    }
  }
  // The largest size runs at four offset pairs instead of ten to limit the time and memory spent.
  // The 3 extra bytes leave a tail after the blocks.
  for (const Offsets& off : {Offsets{0, 0}, Offsets{4, 0}, Offsets{1, 7}, Offsets{0, 9}}) {
    ASSERT_TRUE(copiesExactly(type8u(), 8 * kMiB + 3, off, 8)) << "offsets " << off.src << ", " << off.dst;
  }
}

TEST(Copy, EveryTypeAtLongLengths) {
  for (const TypeFns& t : kTypes) {
    // The last length is always one element past 1 MiB in bytes, so each type gets above the
    // copy's probe limit: 262145 elements for a 4-byte type make 1048580 bytes. The cast gives the
    // list a single element type.
    for (size_t len : {4095u, 4097u, 65537u, static_cast<unsigned>(kMiB / t.size + 1)}) {
      for (const Offsets& off : {Offsets{0, 0}, Offsets{4, 12}, Offsets{3, 0}}) {
        ASSERT_TRUE(copiesExactly(t, len, off, 3)) << t.name << " len " << len;
      }
    }
  }
}

// With equal pointers the low address bits are equal too, which
// DirectionFollowsTheLowTwelveAddressBits expects to run backward. Either direction must then
// rewrite each byte with itself, including at lengths above the probe limit.
TEST(Copy, SourceEqualToDestinationLeavesTheDataUnchanged) {
  std::vector<size_t> sizes;
  for (size_t n = 1; n <= 300; ++n) sizes.push_back(n);
  for (size_t n : {4095u, 4096u, 4097u, 65535u, 65536u, 65537u}) sizes.push_back(n);
  for (size_t n : {kMiB - 1, kMiB, kMiB + 1, 8 * kMiB + 3}) sizes.push_back(n);
  for (size_t n : sizes) {
    // Up to 65537 bytes each of the 16 offsets is tried; longer buffers take only 0, 5, 10 and 15.
    for (size_t off = 0; off < 16; off += (n > 65537 ? 5 : 1)) {
      GuardedBytes buf(n, off);
      buf.fillRandom(static_cast<uint32_t>(n + off));
      const std::vector<uint8_t> before = buf.snapshot();
      ASSERT_EQ(nrxsCopy_8u(buf.data(), buf.data(), static_cast<int>(n)), nrxStatusOk);
      ASSERT_TRUE(buf.unchangedSince(before)) << n << " bytes at offset " << off;
    }
  }
}

// The copy direction shows on overlapping buffers: a pass in the safe
// direction gives what memmove gives, the other pass repeats data. Both are
// simulated byte by byte; with the pointers 64 or more bytes apart the
// kernel's block size does not change the outcome.
std::vector<uint8_t> simulateCopy(std::vector<uint8_t> buf, size_t src, size_t dst, size_t n, bool forward) {
  // The buffer is taken by value, so the caller's image stays intact. Take {1, 2, 3} with src 1,
  // dst 0 and n 2: forward gives {2, 3, 3}, as memmove would, while backward first writes 3 to
  // position 1 and then reads it back, giving {3, 3, 3}.
  if (forward) {
    for (size_t i = 0; i < n; ++i) buf[dst + i] = buf[src + i];
  } else {
    for (size_t i = n; i > 0; --i) buf[dst + i - 1] = buf[src + i - 1];
  }
  return buf;
}

TEST(Copy, DirectionFollowsTheLowTwelveAddressBits) {
  struct Row {
    size_t dstMod;  // destination address mod 4096
    long delta;     // source minus destination
    bool forward;
  };
  // Here d is the source's low twelve address bits minus the destination's, not the true distance.
  // In the row {4032, 96} the source lands at 4128, which is 32 mod 4096, so d is 32 - 4032 =
  // -4000. The expected direction is the kernel's own choice, not the one that preserves
  // overlapping data: at 176 the source lies above the destination, yet the pass is backward and
  // repeats data. A kernel changed to act like memmove would fail that row.
  const Row rows[] = {
      {0, 64, true},      // d = 64
      {0, 160, true},     // d = 160, the last forward distance
      {0, 176, false},    // d = 176
      {0, 4096, false},   // d = 0: equal low bits
      {0, 4160, true},    // d = 64 again, a page further
      {4032, 96, true},   // d = 32 - 4032 = -4000
      {4000, 160, false}, // d = 64 - 4000 = -3936, the first backward value
      {64, -64, false},   // d = -64
      {4000, -4000, true} // source at 0 mod 4096: d = -4000
  };
  // Long enough to overlap at distances such as 64 or 176, and far below the probe limit, so
  // streaming plays no part in the outcome.
  const size_t n = 1024;
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "dst mod 4096 " << row.dstMod << ", delta " << row.delta);
    const size_t span = n + static_cast<size_t>(std::labs(row.delta)) + 8192;
    std::vector<uint8_t> storage(span + 8192);
    uint8_t* base = storage.data();
    // Destination at the wanted low bits, at least a page in.
    uint8_t* dst = base + ((4096 - reinterpret_cast<uintptr_t>(base) % 4096) % 4096) + 4096 + row.dstMod;
    if (row.delta < 0) dst += static_cast<size_t>(-row.delta);
    uint8_t* src = dst + row.delta;
    // The compared region starts at the lower pointer and spans both buffers, so src - lo and dst
    // - lo below are the indices the simulation needs; one of them is 0.
    uint8_t* lo = std::min(src, dst);
    const size_t region = n + static_cast<size_t>(std::labs(row.delta));
    // The factor 7 is odd, so bytes less than 256 apart differ, and a stretch repeated at a
    // distance such as 64 or 176 cannot look like the right data.
    for (size_t i = 0; i < region; ++i) lo[i] = static_cast<uint8_t>(i * 7 + 3);
    const std::vector<uint8_t> before(lo, lo + region);
    const std::vector<uint8_t> expected =
        simulateCopy(before, static_cast<size_t>(src - lo), static_cast<size_t>(dst - lo), n, row.forward);
    ASSERT_EQ(nrxsCopy_8u(src, dst, static_cast<int>(n)), nrxStatusOk);
    EXPECT_TRUE(nrxtest::bytesEqual(lo, expected.data(), region));
  }
}

// ---- Move -----------------------------------------------------------------

::testing::AssertionResult movesLikeMemmove(size_t n, long distance, size_t offset) {
  // One buffer holds both ranges, which start gap bytes apart. For n = 4 and distance -1 it has 5
  // bytes, with the source at 1 and the destination at 0; for distance +1 the two swap.
  const size_t gap = static_cast<size_t>(std::labs(distance));
  GuardedBytes buf(n + gap, offset);
  buf.fillRandom(static_cast<uint32_t>(n * 131 + gap));
  std::vector<uint8_t> expected = buf.snapshot();
  const size_t srcAt = distance >= 0 ? 0 : gap;  // distance = dst - src
  const size_t dstAt = distance >= 0 ? gap : 0;
  // The oracle works on the snapshot, whose layout matches the buffer's. Since the whole buffer is
  // compared afterwards, source bytes that the move should not overwrite are checked as well.
  std::memmove(expected.data() + dstAt, expected.data() + srcAt, n);
  if (nrxsMove_8u(buf.data() + srcAt, buf.data() + dstAt, static_cast<int>(n)) != nrxStatusOk) {
    return ::testing::AssertionFailure() << "status";
  }
  ::testing::AssertionResult r = nrxtest::bytesEqual(buf.data(), expected.data(), expected.size());
  if (!r) return r << " (" << n << " bytes, distance " << distance << ", offset " << offset << ")";
  return buf.guardsIntact();
}

TEST(Move, OverlapsAtEveryShortDistanceBothWays) {
  std::vector<size_t> lengths;
  for (size_t n = 1; n <= 140; ++n) lengths.push_back(n);
  for (size_t n : {191u, 255u, 256u, 257u, 1000u, 5003u}) lengths.push_back(n);
  // Distances run past 16 and 64 bytes, so the overlap goes from less than one vector to more than
  // a 64-byte block. Lengths below the distance are included too, where the ranges do not overlap
  // at all.
  for (long dist = 1; dist <= 70; ++dist) {
    for (long sign : {1L, -1L}) {
      for (size_t n : lengths) {
        for (size_t off : {0u, 1u, 4u, 8u, 13u}) {
          ASSERT_TRUE(movesLikeMemmove(n, sign * dist, off));
        }
      }
    }
  }
}

TEST(Move, OverlapsNearAPageApart) {
  for (long k = -3; k <= 3; ++k) {
    for (long sign : {1L, -1L}) {
      // The distances are 4093 to 4099. A length of 4093 makes the ranges touch or leave a small
      // gap, while 4100 and longer overlap at each of them, by a single byte for 4100 at 4099.
      for (size_t n : {4093u, 4100u, 5000u, 9000u, 70001u}) {
        for (size_t off = 0; off < 16; off += 3) {
          ASSERT_TRUE(movesLikeMemmove(n, sign * (4096 + k), off));
        }
      }
    }
  }
}

TEST(Move, OneByteUpAndDownShiftsTheData) {
  const uint8_t data[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  uint8_t up[11] = {};
  std::memcpy(up, data, 10);
  // Moving up by one needs the last byte moved first. A forward pass would carry the first 1
  // through the whole array. The byte at index 0 is outside the destination and keeps its value,
  // hence the two leading ones.
  ASSERT_EQ(nrxsMove_8u(up, up + 1, 10), nrxStatusOk);
  const uint8_t upExpected[11] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_TRUE(nrxtest::bytesEqual(up, upExpected, 11));
  uint8_t down[11] = {};
  std::memcpy(down + 1, data, 10);
  // The mirror case, where the first byte has to go first. Index 10 is not part of the
  // destination, so the 10 appears twice at the end.
  ASSERT_EQ(nrxsMove_8u(down + 1, down, 10), nrxStatusOk);
  const uint8_t downExpected[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10};
  EXPECT_TRUE(nrxtest::bytesEqual(down, downExpected, 11));
}

TEST(Move, SeparateBuffersOfEveryTypeLikeCopy) {
  for (const TypeFns& t : kTypes) {
    // Separate buffers must give the plain copy result, and the source has to survive, which the
    // overlapping cases cannot check.
    for (size_t len : {1u, 2u, 3u, 7u, 16u, 33u, 64u, 100u, 301u, 4097u}) {
      for (const Offsets& off : kOffsetPairs) {
        GuardedBytes src(len * t.size, off.src);
        GuardedBytes dst(len * t.size, off.dst);
        src.fillRandom(static_cast<uint32_t>(len));
        const std::vector<uint8_t> before = src.snapshot();
        ASSERT_EQ(t.move(src.data(), dst.data(), static_cast<int>(len)), nrxStatusOk);
        ASSERT_TRUE(nrxtest::bytesEqual(dst.data(), before.data(), before.size())) << t.name << " len " << len;
        ASSERT_TRUE(dst.guardsIntact());
        ASSERT_TRUE(src.unchangedSince(before));
      }
    }
  }
}

// ---- Zero and Set -----------------------------------------------------------

::testing::AssertionResult fillsExactly(const TypeFns& t, bool zero, size_t len, size_t offset) {
  GuardedBytes dst(len * t.size, offset);
  // The value for set has distinct nonzero bytes, so a fill that starts at the wrong phase or
  // leaves part of the buffer zero is told apart from a right one.
  const std::vector<uint8_t> value = zero ? std::vector<uint8_t>(t.size, 0) : valueBytes(t.size, 0x40);
  const nrxStatus st =
      zero ? t.zero(dst.data(), static_cast<int>(len)) : t.set(value.data(), dst.data(), static_cast<int>(len));
  if (st != nrxStatusOk) return ::testing::AssertionFailure() << "status " << st;
  const std::vector<uint8_t> expected = repeated(value, len);
  ::testing::AssertionResult r = nrxtest::bytesEqual(dst.data(), expected.data(), expected.size());
  if (!r) return r << " (" << t.name << (zero ? " zero" : " set") << ", len " << len << ", offset " << offset << ")";
  return dst.guardsIntact();
}

TEST(ZeroSet, EveryTypeAtShortLengthsAndEveryOffset) {
  for (const TypeFns& t : kTypes) {
    for (size_t len = 1; len <= 300; ++len) {
      // Covers each start within a 64-byte line, including starts that are not a multiple of the
      // element size.
      for (size_t off = 0; off < 64; ++off) {
        ASSERT_TRUE(fillsExactly(t, true, len, off));
        ASSERT_TRUE(fillsExactly(t, false, len, off));
      }
    }
  }
}

TEST(ZeroSet, EveryTypeAtLongLengths) {
  for (const TypeFns& t : kTypes) {
    // Around the probe limits of the byte and the wide fills.
    const size_t probeLen = t.size == 1 ? 524288 : kMiB / t.size;
    // For set, probeLen is the longest count that does not probe and probeLen + 1 the first that
    // does, matching the limits in KernelsProbeOnlyAboveTheirLimits: 524288 for one- and two-byte
    // elements, 262144 for four, 131072 for eight, 65536 for sixteen.
    for (size_t len : {static_cast<size_t>(4097), static_cast<size_t>(65537), probeLen, probeLen + 1}) {
      for (size_t off : {0u, 1u, 2u, 4u, 8u, 12u, 6u}) {
        ASSERT_TRUE(fillsExactly(t, true, len, off));
        ASSERT_TRUE(fillsExactly(t, false, len, off));
      }
    }
  }
}

// The pair 1 and -1 makes the order visible: swapped halves would put -1 at the even positions.
// The words are read through memcpy, so the check does not depend on the buffer's type.
TEST(Set, ComplexShortPairsAreRealThenImaginary) {
  GuardedBytes dst(6 * sizeof(nrx16sc), 2);
  ASSERT_EQ(nrxsSet_16sc(nrx16sc{1, -1}, reinterpret_cast<nrx16sc*>(dst.data()), 6), nrxStatusOk);
  int16_t words[12];
  std::memcpy(words, dst.data(), sizeof words);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(words[i], i % 2 == 0 ? 1 : -1) << i;
  EXPECT_TRUE(dst.guardsIntact());
}

// The value is passed as its integer bit pattern and compared as bytes, because a floating-point
// comparison would treat -0 as 0 and a NaN as unequal to itself. A failed ASSERT here leaves just
// this helper; the calling test goes on.
template <typename T>
void expectEveryElementIs(const GuardedBytes& dst, size_t len, const T& value) {
  for (size_t i = 0; i < len; ++i) {
    ASSERT_TRUE(nrxtest::bytesEqual(dst.data() + i * sizeof(T), &value, sizeof(T))) << "element " << i;
  }
  ASSERT_TRUE(dst.guardsIntact());
}

TEST(Set, NegativeZeroAndNanPayloadsSurvive) {
  // Each set holds a negative zero, a signaling NaN and a negative quiet NaN with a payload.
  // Arithmetic on the signaling one would set its quiet bit and change the pattern, so the fill
  // has to treat the value as plain bits.
  uint32_t fBits[] = {0x80000000u, 0x7FA00001u, 0xFFC12345u};
  uint64_t dBits[] = {0x8000000000000000ull, 0x7FF0000000000ABCull, 0xFFF8000000012345ull};
  for (size_t len : {1u, 5u, 37u, 300u}) {
    for (size_t off : {0u, 2u, 4u, 8u, 3u}) {
      for (int k = 0; k < 3; ++k) {
        float f;
        double d;
        std::memcpy(&f, &fBits[k], 4);
        std::memcpy(&d, &dBits[k], 8);
        GuardedBytes b32(len * 4, off);
        ASSERT_EQ(nrxsSet_32f(f, reinterpret_cast<float*>(b32.data()), static_cast<int>(len)), nrxStatusOk);
        expectEveryElementIs(b32, len, fBits[k]);
        GuardedBytes b64(len * 8, off);
        ASSERT_EQ(nrxsSet_64f(d, reinterpret_cast<double*>(b64.data()), static_cast<int>(len)), nrxStatusOk);
        expectEveryElementIs(b64, len, dBits[k]);
        float g;
        // The imaginary part takes a different entry than the real part, so a swapped or doubled
        // half shows. For k = 0 the float pair is entries 0 and 1, and the double pair further
        // down is entries 0 and 2.
        std::memcpy(&g, &fBits[(k + 1) % 3], 4);
        GuardedBytes c32(len * 8, off);
        ASSERT_EQ(nrxsSet_32fc(nrx32fc{f, g}, reinterpret_cast<nrx32fc*>(c32.data()), static_cast<int>(len)),
                  nrxStatusOk);
        const uint32_t pair32[2] = {fBits[k], fBits[(k + 1) % 3]};
        for (size_t i = 0; i < len; ++i) ASSERT_TRUE(nrxtest::bytesEqual(c32.data() + 8 * i, pair32, 8));
        double e;
        std::memcpy(&e, &dBits[(k + 2) % 3], 8);
        GuardedBytes c64(len * 16, off);
        ASSERT_EQ(nrxsSet_64fc(nrx64fc{d, e}, reinterpret_cast<nrx64fc*>(c64.data()), static_cast<int>(len)),
                  nrxStatusOk);
        const uint64_t pair64[2] = {dBits[k], dBits[(k + 2) % 3]};
        for (size_t i = 0; i < len; ++i) ASSERT_TRUE(nrxtest::bytesEqual(c64.data() + 16 * i, pair64, 16));
        ASSERT_TRUE(c32.guardsIntact());
        ASSERT_TRUE(c64.guardsIntact());
      }
    }
  }
}

TEST(Set, MisalignedStartsGetTheBytesOfAlignedOnes) {
  // Each type at the start its kernel treats specially, at the shortest
  // lengths, around the 16-byte steps and above the probe limits.
  struct Row {
    const TypeFns* type;
    size_t offsets[3];
  };
  const Row rows[] = {
      {&kTypes[5], {2, 6, 1}},   // 32s: 2 mod 4, odd
      {&kTypes[9], {4, 12, 2}},  // 64s: 4 mod 8, other
      {&kTypes[10], {8, 4, 1}},  // 64sc: 8 mod 16, other
      {&kTypes[1], {1, 3, 2}},   // 16s: odd
  };
  for (const Row& row : rows) {
    const size_t probeLen = kMiB / row.type->size;
    // The last length is three elements above the probe limit, 524291 for 16s and 65539 for 64sc,
    // so the special starts are also tried on the path that asks for the cache size.
    for (size_t len : {static_cast<size_t>(1), static_cast<size_t>(2), static_cast<size_t>(3),
                       static_cast<size_t>(4), static_cast<size_t>(5), static_cast<size_t>(17), probeLen + 3}) {
      std::vector<uint8_t> aligned;
      {
        // The reference is the function's own output at offset 0, not a computed pattern; the
        // ZeroSet tests are what compare aligned fills with an independent image. The inner scope
        // frees this buffer before the misaligned ones are made.
        GuardedBytes a(len * row.type->size, 0);
        const std::vector<uint8_t> value = valueBytes(row.type->size, 0x71);
        ASSERT_EQ(row.type->set(value.data(), a.data(), static_cast<int>(len)), nrxStatusOk);
        aligned = a.snapshot();
      }
      for (size_t off : row.offsets) {
        GuardedBytes m(len * row.type->size, off);
        const std::vector<uint8_t> value = valueBytes(row.type->size, 0x71);
        ASSERT_EQ(row.type->set(value.data(), m.data(), static_cast<int>(len)), nrxStatusOk);
        ASSERT_TRUE(nrxtest::bytesEqual(m.data(), aligned.data(), aligned.size()))
            << row.type->name << " len " << len << " offset " << off;
        ASSERT_TRUE(m.guardsIntact());
      }
    }
  }
}

TEST(CopyMoveSet, DenormalsAndNansPassUnderEverySseModeWhichStaysAsItWas) {
  // Denormals, NaNs and a negative zero: patterns that flush-to-zero, denormals-are-zero or NaN
  // quieting would alter if a value passed through arithmetic. The 67 elements make 268 bytes, 12
  // more than a multiple of 16, so a tail is covered too.
  const uint32_t bits[] = {0x00000001u, 0x807FFFFFu, 0x7FA00001u, 0xFFC00000u, 0x80000000u, 0x00400000u};
  const size_t len = 67;
  GuardedBytes src(len * 4, 4);
  for (size_t i = 0; i < len; ++i) std::memcpy(src.data() + 4 * i, &bits[i % 6], 4);
  const std::vector<uint8_t> before = src.snapshot();
  nrxtest::forEachSseMode([&](uint32_t) {
    // Created inside the lambda so that it records the mode currently being tried. The check at
    // the end then covers all four calls together, and even a raised sticky flag counts as a
    // change.
    nrxtest::FpEnvGuard guard;
    GuardedBytes dst(len * 4, 8);
    ASSERT_EQ(nrxsCopy_32f(reinterpret_cast<const float*>(src.data()), reinterpret_cast<float*>(dst.data()),
                           static_cast<int>(len)),
              nrxStatusOk);
    EXPECT_TRUE(nrxtest::bytesEqual(dst.data(), before.data(), before.size()));
    // Moves the fresh copy up by one element within its own buffer, so the ranges overlap. The
    // last source element is left out to stay in bounds, and element 1 onward must then equal the
    // original from element 0.
    ASSERT_EQ(nrxsMove_32f(reinterpret_cast<const float*>(dst.data()), reinterpret_cast<float*>(dst.data() + 4),
                           static_cast<int>(len - 1)),
              nrxStatusOk);
    EXPECT_TRUE(nrxtest::bytesEqual(dst.data() + 4, before.data(), before.size() - 4));
    float denormal;
    std::memcpy(&denormal, &bits[1], 4);
    ASSERT_EQ(nrxsSet_32f(denormal, reinterpret_cast<float*>(dst.data()), static_cast<int>(len)), nrxStatusOk);
    for (size_t i = 0; i < len; ++i) ASSERT_TRUE(nrxtest::bytesEqual(dst.data() + 4 * i, &bits[1], 4));
    ASSERT_EQ(nrxsZero_32f(reinterpret_cast<float*>(dst.data()), static_cast<int>(len)), nrxStatusOk);
    EXPECT_TRUE(dst.guardsIntact());
    EXPECT_TRUE(guard.check(nrxtest::StickyFlags::kUnchanged));
  });
}

// ---- The cache probe and the streaming paths ---------------------------------

class CacheProbe : public nrxtest::CpuStateTest {};

// Descriptor, size in KiB, in the table's order.
struct Descriptor {
  uint8_t code;
  size_t kib;
};
// Sizes never increase down the table. A search that stops at the first table entry found in the
// registers therefore returns the largest cache reported.
const Descriptor kDescriptors[] = {
    {0xEC, 24576}, {0xEB, 18432}, {0x4D, 16384}, {0xEA, 12288}, {0x4C, 12288}, {0xE4, 8192}, {0xDE, 8192},
    {0x4B, 8192},  {0x47, 8192},  {0x4E, 6144},  {0x4A, 6144},  {0xE3, 4096},  {0xDD, 4096}, {0xD8, 4096},
    {0x49, 4096},  {0x29, 4096},  {0x46, 4096},  {0x48, 3072},  {0xE2, 2048},  {0xDC, 2048}, {0xD7, 2048},
    {0xD2, 2048},  {0x25, 2048},  {0x7D, 2048},  {0x85, 2048},  {0x45, 2048},  {0xD6, 1024}, {0xD1, 1024},
    {0x23, 1024},  {0x87, 1024},  {0x7C, 1024},  {0x78, 1024},  {0x84, 1024},  {0x44, 1024}, {0xD0, 512},
    {0x22, 512},   {0x7B, 512},   {0x80, 512},   {0x86, 512},   {0x3E, 512},   {0x7F, 512},  {0x83, 512},
    {0x43, 512},
};

TEST(CacheDescriptorTable, HoldsTheDescriptorsInOrderThenATerminator) {
  ASSERT_EQ(std::size(kDescriptors), 43u);
  for (size_t i = 0; i < std::size(kDescriptors); ++i) {
    // The kernel table is a flat byte array of pairs, the descriptor at 2i and its packed size at
    // 2i + 1. The high four bits of the size byte are shifted left by the low four plus 18: a byte
    // of 0x32 would mean 3 << 20, which is 3 MiB.
    const uint8_t code = ownsCacheDescriptorTable[2 * i + 1];
    EXPECT_EQ(ownsCacheDescriptorTable[2 * i], kDescriptors[i].code) << i;
    EXPECT_EQ((static_cast<size_t>(code >> 4) << ((code & 15) + 18)), kDescriptors[i].kib * 1024) << i;
  }
  // The 43 pairs fill indices 0 to 85, so the zero that ends the search sits at 86. Adding a
  // descriptor moves this index as well as the count.
  EXPECT_EQ(ownsCacheDescriptorTable[86], 0);
}

TEST_F(CacheProbe, EveryDescriptorDecodesToItsSize) {
  for (const Descriptor& d : kDescriptors) {
    // A fresh fake for each descriptor, so nothing set for the previous one can answer for it.
    nrxtest::FakeCpu cpu;
    cpu.setVendor("GenuineNorla");
    // Behind a leading null descriptor, so a top bit of 0x80 and more never
    // lands at the top of a register.
    cpu.setCacheDescriptors({0x00, d.code});
    EXPECT_EQ(nrx::core::largestCacheBytes(), d.kib * 1024) << std::hex << +d.code;
  }
}

TEST_F(CacheProbe, UnknownForAnotherVendorAMultiCallLeafOrNoKnownDescriptor) {
  {
    // The block scopes matter: each fake is gone before the next case, and the last check of the
    // test needs the real processor back. This case offers a known descriptor, so the vendor alone
    // causes the refusal.
    nrxtest::FakeCpu cpu;
    cpu.setVendor("GenuineNorlb").setCacheDescriptors({0x4D});
    EXPECT_EQ(nrx::core::largestCacheBytes(), 0u);
  }
  {
    nrxtest::FakeCpu cpu;
    // The low byte of EAX in leaf 2 is the number of times the leaf must be called. Here it is 2,
    // and the known descriptor 0x4D in the byte above it must be ignored.
    cpu.setVendor("GenuineNorla").setLeaf(2, nrxtest::CpuidRegs{0x00004D02, 0, 0, 0});
    EXPECT_EQ(nrx::core::largestCacheBytes(), 0u);
  }
  {
    nrxtest::FakeCpu cpu;
    // None of these five bytes is in the table, so the probe runs to the terminator and reports 0,
    // its answer for an unknown size.
    cpu.setVendor("GenuineNorla").setCacheDescriptors({0x01, 0x02, 0xFF, 0x30, 0x2C});
    EXPECT_EQ(nrx::core::largestCacheBytes(), 0u);
  }
  // The real processor's vendor string never matches.
  EXPECT_EQ(nrx::core::largestCacheBytes(), 0u);
}

TEST_F(CacheProbe, RegistersWithBit31SetAreDropped) {
  nrxtest::FakeCpu cpu;
  cpu.setVendor("GenuineNorla");
  for (int reg = 0; reg < 4; ++reg) {
    uint32_t words[4] = {0x00000001, 0, 0, 0};
    // The first register needs its low byte for the call count of 1, so its descriptor goes into
    // the third byte; the others take it in the lowest. Clearing bit 31 afterwards, with nothing
    // else changed, must bring the 16 MiB back, which shows that the bit alone hid it.
    words[reg] |= (reg == 0 ? 0x004D0000u : 0x0000004Du) | 0x80000000u;
    cpu.setLeaf(2, nrxtest::CpuidRegs{words[0], words[1], words[2], words[3]});
    EXPECT_EQ(nrx::core::largestCacheBytes(), 0u) << "register " << reg;
    words[reg] &= 0x7FFFFFFFu;
    cpu.setLeaf(2, nrxtest::CpuidRegs{words[0], words[1], words[2], words[3]});
    EXPECT_EQ(nrx::core::largestCacheBytes(), 16 * kMiB) << "register " << reg;
  }
}

TEST_F(CacheProbe, TheFirstMatchInTableOrderWins) {
  nrxtest::FakeCpu cpu;
  // In register order 0x49 comes first and would give 4 MiB, but 0x4C stands earlier in the table
  // and gives 12 MiB. The second set likewise lists 512 KiB, 1 MiB and 3 MiB in rising order and
  // must yield the 3 MiB.
  cpu.setVendor("GenuineNorla").setCacheDescriptors({0x49, 0x4C});
  EXPECT_EQ(nrx::core::largestCacheBytes(), 12 * kMiB);
  cpu.setCacheDescriptors({0x43, 0x00, 0x23, 0x48});
  EXPECT_EQ(nrx::core::largestCacheBytes(), 3 * kMiB);
}

// The fill and copy kernels probe above their limits; with the real
// processor each probe runs CPUID once (the vendor check fails).
TEST_F(CacheProbe, KernelsProbeOnlyAboveTheirLimits) {
  struct Row {
    const char* name;
    // The longest count that must not probe. For the copy it is 1048575, so exactly 1 MiB already
    // asks for the cache size.
    size_t limit;     // in elements (bytes for the byte kernels)
    size_t elemSize;
    void (*call)(uint8_t* dst, const uint8_t* src, size_t len);
  };
  const Row rows[] = {
      {"Zero", 524288, 1, [](uint8_t* d, const uint8_t*, size_t n) { ownsZero_8u(d, n); }},
      {"Set_8u", 524288, 1, [](uint8_t* d, const uint8_t*, size_t n) { ownsSet_8u(9, d, n); }},
      {"Set_16u", 524288, 2,
       [](uint8_t* d, const uint8_t*, size_t n) { ownsSet_16u(9, reinterpret_cast<uint16_t*>(d), n); }},
      {"Set_32s", 262144, 4,
       [](uint8_t* d, const uint8_t*, size_t n) { ownsSet_32s(9, reinterpret_cast<int32_t*>(d), n); }},
      {"Set_64s", 131072, 8,
       [](uint8_t* d, const uint8_t*, size_t n) { ownsSet_64s(9, reinterpret_cast<int64_t*>(d), n); }},
      {"Set_64sc", 65536, 16,
       [](uint8_t* d, const uint8_t*, size_t n) { ownsSet_64sc(9, 8, reinterpret_cast<int64_t*>(d), n); }},
      {"Copy", 1048575, 1, [](uint8_t* d, const uint8_t* s, size_t n) { ownsCopy_8u(s, d, n); }},
  };
  for (const Row& row : rows) {
    // The extra element doubles as the expected CPUID count: 0 at the limit, 1 just past it.
    for (size_t extra : {0u, 1u}) {
      const size_t len = row.limit + extra;
      // Offset 0 keeps the whole count for the main loop. A misaligned start would use up some
      // elements first and shift the length at which the probe happens.
      GuardedBytes dst(len * row.elemSize, 0);
      GuardedBytes src(len * row.elemSize, 0);
      nrx::cpuid::resetCounts();
      row.call(dst.data(), src.data(), len);
      EXPECT_EQ(nrx::cpuid::counts().cpuid, extra) << row.name << " at " << len;
      EXPECT_EQ(nrx::cpuid::counts().streaming, 0u) << row.name;
      EXPECT_TRUE(dst.guardsIntact());
    }
  }
  GuardedBytes a(8 * kMiB, 0);
  GuardedBytes b(8 * kMiB, 0);
  nrx::cpuid::resetCounts();
  // First separate buffers, then an overlapping shift down by one byte, both at sizes where a copy
  // would probe.
  ASSERT_EQ(nrxsMove_8u(a.data(), b.data(), static_cast<int>(8 * kMiB)), nrxStatusOk);
  ASSERT_EQ(nrxsMove_8u(b.data() + 1, b.data(), static_cast<int>(8 * kMiB - 1)), nrxStatusOk);
  EXPECT_EQ(nrx::cpuid::counts().cpuid, 0u) << "Move never probes";
}

// With a known cache size the kernels stream exactly past their thresholds,
// and the results stay exact.
TEST_F(CacheProbe, KernelsStreamExactlyPastTheInjectedSize) {
  struct Row {
    const char* name;
    uint8_t descriptor;  // the injected largest cache
    // Two conditions set this value: the count must pass the kernel's probe limit and the
    // threshold derived from the cache. Copy with a 4 MiB cache turns at 2 MiB, half the cache.
    // With a 1 MiB cache half would be 512 KiB, but the probe limit of 1048575 is higher and
    // decides. The wide sets stay quiet up to and including the cache size, as with 131072
    // elements of 16 bytes for 2 MiB.
    size_t quiet;        // the longest count that does not stream
    size_t elemSize;
    int kind;            // 0 zero, 1 set 8u, 2 set 16s, 3 set 32s, 4 set 64s, 5 set 64sc, 6 copy
  };
  const Row rows[] = {
      {"Zero", 0x44, kMiB - 1, 1, 0},        {"Zero at 512 KiB", 0x43, 524288, 1, 0},
      {"Set_8u", 0x44, kMiB - 1, 1, 1},       {"Set_16s", 0x45, kMiB, 2, 2},
      {"Set_32s", 0x45, 524288, 4, 3},        {"Set_64s", 0x45, 262144, 8, 4},
      {"Set_64sc", 0x45, 131072, 16, 5},      {"Copy", 0x46, 2 * kMiB - 1, 1, 6},
      {"Copy at 1 MiB", 0x44, kMiB - 1, 1, 6},
  };
  for (const Row& row : rows) {
    nrxtest::FakeCpu cpu;
    cpu.setVendor("GenuineNorla").setCacheDescriptors({row.descriptor});
    // The longest quiet count, the first streaming one, and one well past it whose odd remainder
    // leaves work after the streamed blocks.
    for (size_t len : {row.quiet, row.quiet + 1, row.quiet + 1 + 262144 + 37}) {
      for (size_t off : {0u, 8u}) {
        SCOPED_TRACE(::testing::Message() << row.name << " len " << len << " offset " << off);
        const size_t bytes = len * row.elemSize;
        GuardedBytes dst(bytes, off);
        GuardedBytes src(bytes, 3);
        src.fillRandom(5);
        // The counters accumulate across calls, so they are cleared for each length and offset to
        // let the check below expect exactly 0 or 1.
        nrx::cpuid::resetCounts();
        std::vector<uint8_t> value = valueBytes(row.elemSize, 0x33);
        std::vector<uint8_t> expected;
        switch (row.kind) {
          case 0:
            ASSERT_EQ(nrxsZero_8u(dst.data(), static_cast<int>(len)), nrxStatusOk);
            expected.assign(bytes, 0);
            break;
          case 6:
            ASSERT_EQ(nrxsCopy_8u(src.data(), dst.data(), static_cast<int>(len)), nrxStatusOk);
            expected = src.snapshot();
            break;
          default: {
            // The kinds map to kTypes by position, so this choice breaks silently if that table is
            // reordered.
            const TypeFns& t = row.kind == 1   ? kTypes[0]
                               : row.kind == 2 ? kTypes[1]
                               : row.kind == 3 ? kTypes[5]
                               : row.kind == 4 ? kTypes[9]
                                               : kTypes[10];
            ASSERT_EQ(t.set(value.data(), dst.data(), static_cast<int>(len)), nrxStatusOk);
            expected = repeated(value, len);
            break;
          }
        }
        // A misaligned destination takes a few bytes or elements before the
        // probe, so right at the threshold only aligned ones are counted.
        if (off == 0 || len > row.quiet + 64) {
          // A streaming fill or copy must be counted once per call, not once per block.
          EXPECT_EQ(nrx::cpuid::counts().streaming, len > row.quiet ? 1u : 0u);
        }
        // Runs even where the counter is not checked, so the data and the guards are verified on
        // both sides of the threshold.
        EXPECT_TRUE(nrxtest::bytesEqual(dst.data(), expected.data(), bytes));
        EXPECT_TRUE(dst.guardsIntact());
      }
    }
  }
}

TEST_F(CacheProbe, NothingStreamsOnTheRealProcessor) {
  GuardedBytes src(8 * kMiB + 3, 0);
  GuardedBytes dst(8 * kMiB + 3, 0);
  ASSERT_EQ(nrxsCopy_8u(src.data(), dst.data(), static_cast<int>(8 * kMiB + 3)), nrxStatusOk);
  ASSERT_EQ(nrxsZero_8u(dst.data(), static_cast<int>(8 * kMiB + 3)), nrxStatusOk);
  // Both counts here come to 8 MiB, 2097152 elements of 4 bytes and 524288 of 16, so they fit the
  // buffer and lie far above their probe limits.
  ASSERT_EQ(nrxsSet_32s(5, reinterpret_cast<int32_t*>(dst.data()), static_cast<int>(2 * kMiB)), nrxStatusOk);
  ASSERT_EQ(nrxsSet_64sc(nrx64sc{1, 2}, reinterpret_cast<nrx64sc*>(dst.data()), static_cast<int>(kMiB / 2)),
            nrxStatusOk);
  EXPECT_EQ(nrx::cpuid::counts().streaming, 0u);
  // Shows that the probe was really reached. Without it, the streaming count of 0 would also hold
  // if the kernels had never asked for the cache size.
  EXPECT_GT(nrx::cpuid::counts().cpuid, 0u);
}

}  // namespace
