/*
 * Checks the codec's filterbank: the memory and window tables set up by InitFilterbank, the
 * forward transform, the inverse transform with overlap-add, and the SSR inverse. Each test lets
 * the Filterbank helper do the two-step setup, feeds it seeded random blocks, and compares the
 * result with FilterbankModel, with a second run, or with the input itself. Model comparisons
 * allow a small error relative to the reference peak, while tests that vary only an address or an
 * irrelevant shape demand identical bytes. Input to the forward transform is 2048 samples, the
 * previous block of 1024 followed by the current one. Overlap and the previous window shape are
 * passed in by the caller, so multi-frame tests must carry both from frame to frame.
 */
#include "codec/aacenc/filterbank.h"

#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "codec/aacenc/aac_tables.h"
#include "codec/aacenc/aacenc_core.h"
#include "tests/support/aac/FilterbankModel.h"
#include "tests/support/primitives/AllocHook.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace {

using nrxtest::aac::FilterbankModel;
using nrxtest::aac::Samples;

// A filterbank state with its memory, at a chosen byte offset of pMem.
struct Filterbank {
  // Setup takes two calls: with null state and memory InitFilterbank only reports the size, then
  // the second call builds the state in a buffer of that size. The buffer gets memOffset extra
  // bytes, so shifting the start does not shorten the usable part.
  explicit Filterbank(int objectType = 2, int flags = 3, size_t memOffset = 0) : state(new FilterbankRecord) {
    int size = 0;
    EXPECT_EQ(InitFilterbank(nullptr, nullptr, flags, objectType, &size), aacencStatusOk);
    mem.assign(static_cast<size_t>(size) + memOffset, 0);
    status = InitFilterbank(state.get(), mem.data() + memOffset, flags, objectType, &size);
  }
  std::unique_ptr<FilterbankRecord> state;
  // Kept beside the state so that the memory given to InitFilterbank lives as long as the state
  // does.
  std::vector<uint8_t> mem;
  // Result of the second call, left for the test to assert on. It stays -1 until that call has
  // returned.
  int status = -1;
};

// The same seed gives the same block, so two runs within a test can be compared on equal input.
// The default amplitude covers the 16-bit sample range.
std::vector<float> randomBlock(size_t n, uint32_t seed, float amplitude = 32768.0f) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> d(-amplitude, amplitude);
  std::vector<float> v(n);
  for (float& x : v) x = d(gen);
  return v;
}

// Returns 0 for an empty vector, and for one that is all zeros.
long double maxAbs(const Samples& v) {
  long double m = 0;
  for (long double x : v) m = std::max(m, std::fabs(x));
  return m;
}

::testing::AssertionResult closeTo(const float* actual, const Samples& ref, long double relative) {
  // The tolerance is one absolute value for the whole block, scaled by the reference peak and not
  // by each entry. With a peak of 20000 and relative 1e-5 every entry may be off by 0.2, even
  // where the reference is near zero. An all-zero reference therefore demands exact zeros.
  const long double tol = relative * maxAbs(ref);
  for (size_t i = 0; i < ref.size(); ++i) {
    if (std::fabs(actual[i] - ref[i]) > tol) {
      return ::testing::AssertionFailure() << "entry " << i << ": " << actual[i] << " vs " << static_cast<double>(ref[i])
                                           << " (tolerance " << static_cast<double>(tol) << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// Recomputes the expected memory size from the transform library's own queries. Contexts add up
// over each direction and length in use, but work and init space count once at their largest,
// since one buffer can serve the transforms in turn.
int mdctSizeSum(bool inverse, bool forward, int longLen, int shortLen) {
  int contexts = 0, work = 0, init = 0;
  for (int dir = 0; dir < 2; ++dir) {
    // Direction 0 is the inverse and 1 the forward transform, matching flag bits 1 and 2 in the
    // caller.
    if ((dir == 0 && !inverse) || (dir == 1 && !forward)) continue;
    for (int len : {longLen, shortLen}) {
      int c = 0, i = 0, w = 0;
      EXPECT_EQ(dir == 0 ? nrxsMDCTInvGetSize_32f(len, &c, &i, &w) : nrxsMDCTFwdGetSize_32f(len, &c, &i, &w), 0);
      contexts += c;
      work = std::max(work, w);
      init = std::max(init, i);
    }
  }
  return contexts + work + init;
}

TEST(FilterbankInit, SizeQueriesSumTheMdctSizesForTheNormalLengths) {
  struct Case {
    int flags;
    // Fixed byte counts, so a change in the library's own sizes shows up even when the sum still
    // agrees. Going from one direction to both adds 34288 - 23416 = 10872 bytes.
    int expected;
  } cases[] = {{3, 34288}, {1, 23416}, {2, 23416}};
  for (const Case& c : cases) {
    for (int objectType : {2, 3}) {
      // Starts at -1 so that a call which reports success without writing the size is noticed.
      int size = -1;
      EXPECT_EQ(InitFilterbank(nullptr, nullptr, c.flags, objectType, &size), aacencStatusOk);
      EXPECT_EQ(size, c.expected) << "flags " << c.flags << " object type " << objectType;
      // The lengths stay 2048 and 256 for object type 3 too, although its windows are 512 and 64
      // long: the reported size does not depend on the object type.
      EXPECT_EQ(size, mdctSizeSum(c.flags & 1, c.flags & 2, 2048, 256));
    }
  }
}

TEST(FilterbankInit, BuildsTheWindowTables) {
  struct Case {
    int objectType;
    int longLen;
    int shortLen;
    const float* kbdLong;
    const float* kbdShort;
  } cases[] = {{2, 2048, 256, KBD_long, KBD_short}, {3, 512, 64, KBD_long_ssr, KBD_short_ssr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.objectType);
    Filterbank fb(c.objectType);
    ASSERT_EQ(fb.status, aacencStatusOk);
    const FilterbankRecord& s = *fb.state;
    // Both directions share one work buffer, which is why the size query counts work space only
    // once.
    EXPECT_EQ(s.invWork, s.fwdWork);
    EXPECT_NE(s.invWork, nullptr);
    for (int n = 0; n < c.longLen / 2; ++n) {
      ASSERT_EQ(s.kbdLong[n], c.kbdLong[n]);
      // The source table holds only the rising half; the state stores the full symmetric window.
      // For length 2048, entry 0 is repeated at 2047 and entry 1023 at 1024.
      ASSERT_EQ(s.kbdLong[c.longLen - 1 - n], c.kbdLong[n]);
    }
    for (int n = 0; n < c.shortLen / 2; ++n) {
      ASSERT_EQ(s.kbdShort[n], c.kbdShort[n]);
      ASSERT_EQ(s.kbdShort[c.shortLen - 1 - n], c.kbdShort[n]);
    }
    for (int len : {c.longLen, c.shortLen}) {
      const float* sine = len == c.longLen ? s.sineLong : s.sineShort;
      // The comparison is exact, so the precision of each step matters: pi / len is rounded to
      // float first, the sine is taken in double, and only the result is rounded to float again.
      // Doing the division in double could change last bits.
      const double step = static_cast<double>(3.1415927f / static_cast<float>(len));
      for (int n = 0; n < len; ++n) ASSERT_EQ(sine[n], static_cast<float>(std::sin((n + 0.5) * step))) << n;
    }
    // The SSR state leaves the slots' remaining entries zero.
    for (int n = c.longLen; n < 2048; ++n) ASSERT_EQ(s.kbdLong[n] + s.sineLong[n], 0.0f) << n;
    // For object type 2 both of these loops start at their end and check nothing. For type 3 they
    // cover entries 512 to 2047 and 64 to 255.
    for (int n = c.shortLen; n < 256; ++n) ASSERT_EQ(s.kbdShort[n] + s.sineShort[n], 0.0f) << n;
  }
}

TEST(FilterbankInit, NullMemoryFailsAndAnOddAddressWorks) {
  FilterbankRecord* state = new FilterbankRecord;
  int size = 0;
  // Null memory means a size query only when the state is null as well; with a real state it is an
  // error.
  EXPECT_EQ(InitFilterbank(state, nullptr, 3, 2, &size), aacencStatusPrimitiveFailed);
  delete state;

  Filterbank aligned(2, 3, 0);
  // Starts one byte into its buffer, so its address differs in alignment from the first state's.
  Filterbank odd(2, 3, 1);
  ASSERT_EQ(aligned.status, aacencStatusOk);
  ASSERT_EQ(odd.status, aacencStatusOk);
  const std::vector<float> x = randomBlock(2048, 7);
  for (int seq = 0; seq < 4; ++seq) {
    std::vector<float> a(1024), b(1024), ta(1024), tb(1024), oa(1024, 0.0f), ob(1024, 0.0f);
    FilterbankEnc(aligned.state.get(), x.data(), x.data() + 1024, seq, 1, 0, a.data(), 0);
    FilterbankEnc(odd.state.get(), x.data(), x.data() + 1024, seq, 1, 0, b.data(), 0);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), 4096), 0) << seq;
    FilterbankDec(aligned.state.get(), a.data(), oa.data(), seq, 1, 0, ta.data(), oa.data());
    // Both decoders read the spectrum in a, so this comparison depends on the inverse transform
    // alone. Overlap is read and written in the same buffer.
    FilterbankDec(odd.state.get(), a.data(), ob.data(), seq, 1, 0, tb.data(), ob.data());
    EXPECT_EQ(std::memcmp(ta.data(), tb.data(), 4096), 0) << seq;
  }
}

TEST(FilterbankEnc, MatchesTheDirectFormulaForEverySequenceAndShape) {
  Filterbank fb;
  ASSERT_EQ(fb.status, aacencStatusOk);
  const FilterbankModel model;
  for (int seq = 0; seq < 4; ++seq) {
    for (int s = 0; s < 2; ++s) {
      for (int p = 0; p < 2; ++p) {
        for (uint32_t seed = 0; seed < 10; ++seed) {
          SCOPED_TRACE(::testing::Message() << "sequence " << seq << " s " << s << " p " << p << " seed " << seed);
          // The seed formula gives each combination its own block: seed 3, sequence 2, s 1, p 0
          // uses 3022. The parts cannot collide, as 2 * s + p stays below 10 and 10 * seq + 2 * s
          // + p below 1000.
          const std::vector<float> x = randomBlock(2048, 1000 * seed + 10 * seq + 2 * s + p);
          std::vector<float> spec(1024);
          FilterbankEnc(fb.state.get(), x.data(), x.data() + 1024, seq, s, p, spec.data(), 0);
          ASSERT_TRUE(closeTo(spec.data(), model.analyse(x.data(), seq, s, p), 1e-5L));
        }
      }
    }
  }
}

TEST(FilterbankEnc, SingleShortMakesOneShortTransformOfTheOlderHalf) {
  Filterbank fb;
  const FilterbankModel model;
  for (int s = 0; s < 2; ++s) {
    for (int p = 0; p < 2; ++p) {
      const std::vector<float> x = randomBlock(2048, 77 + 2 * s + p);
      // The fill value 123 marks lines the call must leave alone: only the first 128 belong to a
      // single short transform.
      std::vector<float> spec(1024, 123.0f);
      // The final argument 1 asks for one short transform instead of eight.
      FilterbankEnc(fb.state.get(), x.data(), x.data() + 1024, 2, s, p, spec.data(), 1);
      EXPECT_TRUE(closeTo(spec.data(), model.analyse(x.data(), 2, s, p, true), 1e-5L));
      for (int k = 128; k < 1024; ++k) ASSERT_EQ(spec[k], 123.0f);
    }
  }
}

TEST(FilterbankEnc, ResultDoesNotDependOnAlignment) {
  Filterbank fb;
  const std::vector<float> x = randomBlock(2048, 99);
  for (int seq = 0; seq < 4; ++seq) {
    std::vector<float> ref(1024);
    FilterbankEnc(fb.state.get(), x.data(), x.data() + 1024, seq, 1, 0, ref.data(), 0);
    for (size_t offset : {4u, 8u, 12u}) {
      nrxtest::GuardedBuffer<float> prev(1024, offset), cur(1024, offset), spec(1024, offset);
      std::memcpy(prev.data(), x.data(), 4096);
      std::memcpy(cur.data(), x.data() + 1024, 4096);
      FilterbankEnc(fb.state.get(), prev.ptr(), cur.ptr(), seq, 1, 0, spec.ptr(), 0);
      // Byte equality is stricter than closeTo: rounding may not vary with the address either.
      EXPECT_EQ(std::memcmp(spec.data(), ref.data(), 4096), 0) << "sequence " << seq << " offset " << offset;
      EXPECT_TRUE(spec.guardsIntact());
    }
  }
}

// Input confined to a region and the spectrum that must follow.
TEST(FilterbankEnc, WindowRegions) {
  Filterbank fb;
  struct Case {
    const char* name;
    int sequence;
    // The limits follow from the window layout. The eight short windows are 256 long and start
    // every 128 samples from 448, so the last starts at 448 + 7 * 128 = 1344 and ends before 1600.
    // The long start window finishes its short fall at 1600, and the long stop window begins its
    // short rise at 448.
    int from, to;  // the non-zero input x[from .. to - 1]
  } zeroCases[] = {
      {"LONG_START beyond the short fall", 1, 1600, 2048},
      {"LONG_STOP before the short rise", 3, 0, 448},
      {"EIGHT_SHORT outside the short windows", 2, 0, 448},
      {"EIGHT_SHORT outside the short windows (end)", 2, 1600, 2048},
  };
  for (const Case& c : zeroCases) {
    std::vector<float> x(2048, 0.0f);
    const std::vector<float> r = randomBlock(2048, 5);
    for (int n = c.from; n < c.to; ++n) x[static_cast<size_t>(n)] = r[static_cast<size_t>(n)];
    if (c.sequence == 2) {
      // Both outer regions at once.
      for (int n = 0; n < 448; ++n) x[static_cast<size_t>(n)] = r[static_cast<size_t>(n)];
      for (int n = 1600; n < 2048; ++n) x[static_cast<size_t>(n)] = r[static_cast<size_t>(n)];
    }
    // Filled with ones so that a line which is never written fails the zero check below.
    std::vector<float> spec(1024, 1.0f);
    FilterbankEnc(fb.state.get(), x.data(), x.data() + 1024, c.sequence, 1, 1, spec.data(), 0);
    for (int k = 0; k < 1024; ++k) ASSERT_EQ(spec[k], 0.0f) << c.name << " line " << k;
  }

  // ONLY_LONG: the previous shape only reaches the older half, the current
  // shape only the newer one.
  const std::vector<float> r = randomBlock(2048, 6);
  for (int half = 0; half < 2; ++half) {
    std::vector<float> x(2048, 0.0f);
    // The other half stays zero, so the shape applied to it cannot affect the spectrum.
    for (int n = 1024 * half; n < 1024 * half + 1024; ++n) x[static_cast<size_t>(n)] = r[static_cast<size_t>(n)];
    std::vector<float> a(1024), b(1024);
    // half 1 (newer input): change p; half 0 (older input): change s.
    FilterbankEnc(fb.state.get(), x.data(), x.data() + 1024, 0, half == 1 ? 1 : 0, half == 1 ? 0 : 1, a.data(), 0);
    FilterbankEnc(fb.state.get(), x.data(), x.data() + 1024, 0, 1, 1, b.data(), 0);
    EXPECT_EQ(std::memcmp(a.data(), b.data(), 4096), 0) << "half " << half;
  }
}

TEST(FilterbankDec, LongStartAndStopRegions) {
  Filterbank fb;
  const std::vector<float> spec = randomBlock(1024, 8, 1000.0f);
  const std::vector<float> overlapIn = randomBlock(1024, 9);
  // Overlap is prefilled with 5 because the tail must be written as zeros, not merely skipped.
  std::vector<float> time(1024), overlap(1024, 5.0f);
  FilterbankDec(fb.state.get(), spec.data(), overlapIn.data(), 1, 0, 1, time.data(), overlap.data());
  // Overlap entry n is window position 1024 + n, so the zero part from 1600 on begins at 1600 -
  // 1024 = 576.
  for (int n = 576; n < 1024; ++n) ASSERT_EQ(overlap[static_cast<size_t>(n)], 0.0f) << n;
  FilterbankDec(fb.state.get(), spec.data(), overlapIn.data(), 3, 1, 0, time.data(), overlap.data());
  // The long stop window is zero over these samples, so the transform adds nothing and the
  // incoming overlap must come out exactly.
  for (int n = 0; n < 448; ++n) ASSERT_EQ(time[static_cast<size_t>(n)], overlapIn[static_cast<size_t>(n)]) << n;
}

TEST(FilterbankDec, MatchesTheModelForEverySequence) {
  Filterbank fb;
  const FilterbankModel model;
  for (int seq = 0; seq < 4; ++seq) {
    for (int s = 0; s < 2; ++s) {
      const std::vector<float> spec = randomBlock(1024, 30 + seq * 2 + s, 1000.0f);
      const std::vector<float> overlapIn = randomBlock(1024, 40 + seq * 2 + s);
      std::vector<float> time(1024), overlap(1024);
      // The two shapes always differ here, so mixing up the current and the previous one would
      // show against the model.
      FilterbankDec(fb.state.get(), spec.data(), overlapIn.data(), seq, s, 1 - s, time.data(), overlap.data());
      Samples mt, mo;
      model.synthesise(spec.data(), Samples(overlapIn.begin(), overlapIn.end()), seq, s, 1 - s, &mt, &mo);
      EXPECT_TRUE(closeTo(time.data(), mt, 1e-5L)) << "sequence " << seq;
      EXPECT_TRUE(closeTo(overlap.data(), mo, 1e-5L)) << "sequence " << seq;
    }
  }
}

TEST(Filterbank, InvalidSequencesWriteNothing) {
  Filterbank fb;
  // The SSR inverse needs a state built for object type 3, so it gets its own.
  Filterbank ssr(3);
  const std::vector<float> x = randomBlock(2048, 10);
  for (int seq : {4, -1, INT_MIN}) {
    nrxtest::GuardedBuffer<float> spec(1024, 0), time(1024, 0), overlap(1024, 0), out(512, 0);
    FilterbankEnc(fb.state.get(), x.data(), x.data() + 1024, seq, 1, 1, spec.ptr(), 0);
    // The single-short flag must not bypass the sequence check.
    FilterbankEnc(fb.state.get(), x.data(), x.data() + 1024, seq, 1, 1, spec.ptr(), 1);
    FilterbankDec(fb.state.get(), x.data(), x.data(), seq, 1, 1, time.ptr(), overlap.ptr());
    FilterbankDecSSR(ssr.state.get(), x.data(), seq, 1, 1, out.ptr());
    EXPECT_TRUE(spec.untouched()) << seq;
    EXPECT_TRUE(time.untouched()) << seq;
    EXPECT_TRUE(overlap.untouched()) << seq;
    EXPECT_TRUE(out.untouched()) << seq;
  }
}

// Analysis then synthesis through a random legal sequence gives the input
// back one frame later.
TEST(Filterbank, ReconstructsTheInput) {
  Filterbank fb;
  for (bool sharedOverlap : {false, true}) {
    SCOPED_TRACE(sharedOverlap ? "overlap in place" : "separate overlap buffers");
    constexpr int kFrames = 40;
    const std::vector<float> input = randomBlock(1024 * (kFrames + 1), 11);
    // Seeded anew in each pass, so both overlap arrangements see the same shapes and sequences.
    std::mt19937 gen(12);
    std::vector<float> prev(1024, 0.0f), spec(1024), time(1024);
    std::vector<float> overlapA(1024, 0.0f), overlapB(1024, 0.0f);
    int seq = 0;
    int prevShape = 0;
    for (int f = 0; f < kFrames; ++f) {
      const int shape = static_cast<int>(gen() & 1);
      const float* cur = input.data() + 1024 * f;
      FilterbankEnc(fb.state.get(), prev.data(), cur, seq, shape, prevShape, spec.data(), 0);
      // With separate buffers the roles swap every frame: even frames read A and write B, odd
      // frames read B and write A. Each frame thus reads what the one before wrote, and frame 0
      // reads zeros.
      float* in = sharedOverlap || f % 2 == 0 ? overlapA.data() : overlapB.data();
      float* out = sharedOverlap ? overlapA.data() : (f % 2 == 0 ? overlapB.data() : overlapA.data());
      FilterbankDec(fb.state.get(), spec.data(), in, seq, shape, prevShape, time.data(), out);
      // Frame 0 yields only the zero history that preceded the input, so comparison starts at
      // frame 1.
      if (f > 0) {
        // The output of frame f is the input block f - 1.
        const float* expected = input.data() + 1024 * (f - 1);
        for (int n = 0; n < 1024; ++n) {
          // The allowed error is about 0.33 on samples of up to 32768.
          ASSERT_NEAR(time[static_cast<size_t>(n)], expected[n], 1e-5 * 32768) << "frame " << f << " sample " << n;
        }
      }
      std::memcpy(prev.data(), cur, 4096);
      // The next frame must window its older half with this frame's shape, or the aliasing of the
      // two halves would not cancel.
      prevShape = shape;
      const bool branch = (gen() & 1) != 0;
      // Neighbouring frames must have matching slopes to reconstruct. A start frame (1) must lead
      // to short windows (2), which repeat or end through a stop frame (3); after a long or stop
      // frame comes another long frame or a start.
      switch (seq) {
        case 0: seq = branch ? 1 : 0; break;
        case 1: seq = 2; break;
        case 2: seq = branch ? 2 : 3; break;
        default: seq = branch ? 1 : 0; break;
      }
    }
  }
}

TEST(FilterbankDecSSR, MatchesTheModel) {
  Filterbank fb(3);
  ASSERT_EQ(fb.status, aacencStatusOk);
  const FilterbankModel model(true);
  for (int seq = 0; seq < 4; ++seq) {
    for (int s = 0; s < 2; ++s) {
      const std::vector<float> spec = randomBlock(256, 50 + 2 * seq + s, 1000.0f);
      std::vector<float> out(512);
      // The SSR inverse takes 256 lines and returns 512 samples without any overlap argument, so
      // the full output is compared with the model before any overlap-add.
      FilterbankDecSSR(fb.state.get(), spec.data(), seq, s, 1 - s, out.data());
      EXPECT_TRUE(closeTo(out.data(), model.synthesiseSsr(spec.data(), seq, s, 1 - s), 1e-5L)) << "sequence " << seq;
    }
  }
}

TEST(FilterbankDec, AllocatesNothingPerFrame) {
  Filterbank fb;
  const std::vector<float> spec = randomBlock(1024, 13, 100.0f);
  std::vector<float> time(1024), overlap(1024, 0.0f);
  // Created after the state and vectors so that their allocations stay out of the count; nothing
  // in the loop may allocate on the test's own behalf.
  const nrxtest::CountingAllocator counter;
  for (int f = 0; f < 100; ++f) {
    // f % 4 runs through all four sequences, 25 times each, with overlap updated in place.
    FilterbankDec(fb.state.get(), spec.data(), overlap.data(), f % 4, f & 1, 1, time.data(), overlap.data());
  }
  EXPECT_EQ(counter.allocations(), 0);
}

}  // namespace
