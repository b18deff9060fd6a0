// The generic sine and cosine kernels, bit for bit: the listed values, the
// replica of the recipe, correct rounding, special values and the hook, the
// floating-point environment, in place and at the ends of the arrays.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "primitives/vmath/VmathKernels.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/PageGuard.h"
#include "tests/support/primitives/VmathErrorHook.h"
#include "tests/support/primitives/VmathReference.h"
#include "tests/support/primitives/VmathReplica.h"
#include "tests/primitives/vmath/VmathTestSupport.h"

namespace {

using nrx::vmath::Kernel;
using nrxtest::floatBits;
using nrxtest::floatFromBits;

// Ties a kernel to its two references, which take one value at a time. The flag picks the matching
// entries among the known rounding exceptions and the name expected from the error hook.
struct Function {
  const char* name;
  Kernel kernel;
  float (*replica)(float);
  float (*rounded)(float, bool*);
  bool cosine;
};

const Function kSine{"sine", own_nrxs_sSin_GenHA, nrxtest::replicaSin, nrxtest::correctlyRoundedSin, false};
const Function kCosine{"cosine", own_nrxs_sCos_GenHA, nrxtest::replicaCos, nrxtest::correctlyRoundedCos, true};
const Function* const kBoth[] = {&kSine, &kCosine};

// Building from bits keeps negative zero, subnormals and NaN payloads exact, which decimal
// literals could not do for all of them.
std::vector<float> fromBits(const std::vector<uint32_t>& bits) {
  std::vector<float> v(bits.size());
  for (size_t i = 0; i < bits.size(); ++i) v[i] = floatFromBits(bits[i]);
  return v;
}

// Runs the kernel over the whole array in one call with a separate output. Callers that pass no
// status pointer learn nothing of a failure except through the values.
std::vector<float> run(const Function& f, const std::vector<float>& x, nrxStatus* status = nullptr) {
  std::vector<float> y(x.size());
  const nrxStatus st = f.kernel(x.data(), y.data(), static_cast<int>(x.size()));
  if (status != nullptr) *status = st;
  return y;
}

// Every float exponent with random mantissas and both signs, and the path
// thresholds 2^17, 2^23, 2^30 and FLT_MAX one ulp either side.
std::vector<uint32_t> stratifiedSample(int perExponent) {
  // The fixed seed makes the sample the same in every run, so a reported bit pattern can be
  // reproduced.
  std::mt19937 rng(20240518);
  std::vector<uint32_t> out;
  // Exponent field 255 is left out because it holds the infinities and NaNs, which have tests of
  // their own.
  for (uint32_t e = 0; e < 255; ++e) {
    for (int k = 0; k < perExponent; ++k) {
      uint32_t mantissa = rng() & 0x7FFFFFu;
      // The first two picks are the ends of each exponent's range, so perExponent should be at
      // least 2 to get both. For exponent 0 the lower end is mantissa 1, the smallest subnormal,
      // since 0 would be zero itself.
      if (k == 0) mantissa = e == 0 ? 1 : 0;
      if (k == 1) mantissa = 0x7FFFFFu;
      out.push_back((e << 23) | mantissa);
    }
  }
  for (uint32_t t : {0x48000000u, 0x4B000000u, 0x4E800000u}) {
    // Bit patterns of positive floats rise with their values, so t - 1 and t + 1 are the
    // neighbouring floats.
    out.insert(out.end(), {t - 1, t, t + 1});
  }
  out.insert(out.end(), {0x7F7FFFFEu, 0x7F7FFFFFu});
  // The count is fixed before the loop because the loop appends to the same vector; testing
  // against out.size() would never end. With 96 per exponent there are 255 * 96 + 9 + 2 = 24491
  // positive values, and 48982 with their negatives.
  const size_t positives = out.size();
  for (size_t i = 0; i < positives; ++i) out.push_back(out[i] | 0x80000000u);
  return out;
}

// Declared ahead because the hook test uses it before its definition near the end.
std::vector<float> mixedArguments(size_t n, uint32_t seed);

// ---- Listed values ------------------------------------------------------------

struct Edge {
  // Argument and both results as bit patterns, so that the comparison is exact and tells -0 from
  // +0.
  uint32_t x;
  uint32_t sin;
  uint32_t cos;
};

const Edge kEdges[] = {
    {0x80000000, 0x80000000, 0x3F800000},  // -0
    {0x00000000, 0x00000000, 0x3F800000},  // +0
    {0x00000001, 0x00000001, 0x3F800000},  // the smallest subnormal
    {0x3F800000, 0x3F576AA4, 0x3F0A5140},  // 1.0
    {0x40490FDB, 0xB3BBBD2E, 0xBF800000},  // pi
    {0x3FC90FDB, 0x3F800000, 0xB33BBD2E},  // pi/2
    {0x3F490FDB, 0x3F3504F3, 0x3F3504F3},  // pi/4
    {0x47FFFFFF, 0xBF7FD979, 0x3D0C6D6A},  // 131071.99, below the reduction
    {0x48000000, 0xBF7FC5EC, 0x3D2C676B},  // 131072.0, reduced
    {0xC8000000, 0x3F7FC5EC, 0x3D2C676B},  // -131072.0
    {0x49742400, 0xBEB33259, 0x3F6FCEFD},  // 1000000.0
    {0x4B000000, 0x3EDD4FA3, 0xBF66D965},  // 8388608.0
    {0x7F7FFFFF, 0xBF0599B3, 0x3F5A5F96},  // FLT_MAX
    {0xFF7FFFFF, 0x3F0599B3, 0x3F5A5F96},  // -FLT_MAX
};

TEST(VmathGeneric, ListedValues) {
  std::vector<uint32_t> xs;
  for (const Edge& e : kEdges) xs.push_back(e.x);
  const std::vector<float> x = fromBits(xs);
  nrxStatus st = -1;
  const std::vector<float> s = run(kSine, x, &st);
  EXPECT_EQ(st, nrxStatusOk);
  const std::vector<float> c = run(kCosine, x, &st);
  EXPECT_EQ(st, nrxStatusOk);
  for (size_t i = 0; i < x.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << std::hex << "x 0x" << kEdges[i].x << " (" << x[i] << ")");
    EXPECT_EQ(floatBits(s[i]), kEdges[i].sin);
    EXPECT_EQ(floatBits(c[i]), kEdges[i].cos);
  }
}

TEST(VmathGeneric, KnownExceptionsToCorrectRounding) {
  for (const nrxtest::KnownRoundingException& k : nrxtest::kKnownRoundingExceptions) {
    const Function& f = k.cosine ? kCosine : kSine;
    SCOPED_TRACE(::testing::Message() << f.name << std::hex << " of 0x" << k.x);
    const float x = floatFromBits(k.x);
    float y = 0.0f;
    ASSERT_EQ(f.kernel(&x, &y, 1), nrxStatusOk);
    // Pins both sides of each exception: kernel and replica must agree on the listed result, and
    // the reference must still give the listed correct rounding. A kernel change that removed an
    // exception would therefore fail here too.
    EXPECT_EQ(floatBits(y), k.result);
    EXPECT_EQ(floatBits(f.replica(x)), k.result);
    EXPECT_EQ(floatBits(f.rounded(x, nullptr)), k.correctlyRounded);
  }
}

// ---- The replica and correct rounding --------------------------------------------

// The kernel on the stratified sample against a per-element reference, the
// known exceptions left out where the reference is the correct rounding.
void expectSampleMatches(const char* what, float (*reference)(const Function&, float), bool skipKnown) {
  const std::vector<uint32_t> bits = stratifiedSample(96);
  const std::vector<float> x = fromBits(bits);
  for (const Function* f : kBoth) {
    SCOPED_TRACE(f->name);
    const std::vector<float> y = run(*f, x);
    int mismatches = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      // Skipped only against correct rounding. The replica is expected to reproduce these results,
      // so that comparison leaves nothing out.
      if (skipKnown && nrxtest::isKnownRoundingException(f->cosine, bits[i])) continue;
      const float want = reference(*f, x[i]);
      // The counter rises only when the bits differ. The first 10 differences are printed, while
      // the final check still counts them all.
      if (floatBits(y[i]) != floatBits(want) && ++mismatches <= 10) {
        ADD_FAILURE() << std::hex << "x 0x" << bits[i] << ": kernel 0x" << floatBits(y[i]) << ", " << what << " 0x"
                      << floatBits(want);
      }
    }
    EXPECT_EQ(mismatches, 0);
  }
}

TEST(VmathGeneric, EqualsTheReplicaOnEveryExponentAndThreshold) {
  // The lambda captures nothing, which is what lets it convert to the plain function pointer the
  // helper takes.
  expectSampleMatches("replica", [](const Function& f, float x) { return f.replica(x); }, false);
}

TEST(VmathGeneric, CorrectlyRoundedOnEveryExponentAndThreshold) {
  expectSampleMatches("correctly rounded", [](const Function& f, float x) { return f.rounded(x, nullptr); }, true);
}

// The FFT's sine tables take their angles from [0, pi/4]: every 64th float
// there, in place as the table builder calls it.
TEST(VmathGeneric, CorrectlyRoundedOnEvery64thFloatUpToPiOver4) {
  constexpr uint32_t kLast = 0x3F490FDB;  // the float nearest pi/4
  constexpr uint32_t kStep = 64;
  // hardware_concurrency may return 0 when the number is unknown, so at least one thread is used,
  // and at most eight.
  const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  // One counter for each thread, so no lock is needed. They are added up only after every thread
  // has been joined.
  std::vector<int> mismatches(threads, 0);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    // The index is captured by value because the loop goes on changing it; the counters are
    // captured by reference and outlive the threads, which are joined below.
    pool.emplace_back([t, threads, &mismatches] {
      constexpr int kChunk = 4096;
      std::vector<float> s(kChunk);
      std::vector<float> c(kChunk);
      // Threads take chunks in turn. A chunk spans 4096 * 64 = 262144 bit patterns, so with eight
      // threads thread 1 starts at 262144 and moves on by 2097152 each time. Together they cover
      // each step once, about 16.6 million values, and start stays far from overflowing 32 bits.
      for (uint32_t start = t * kChunk * kStep; start <= kLast; start += threads * kChunk * kStep) {
        int n = 0;
        // The final chunk may be short, so n and not the vector's size gives the number of valid
        // elements from here on.
        for (uint32_t b = start; n < kChunk && b <= kLast; b += kStep) s[n++] = floatFromBits(b);
        c.assign(s.begin(), s.end());
        // Saved before the calls, which run in place and overwrite the arguments in s and c; the
        // references below still need them.
        const std::vector<float> x(s.begin(), s.begin() + n);
        // A bad status is counted as a mismatch, so it fails the test through the same total.
        if (own_nrxs_sSin_GenHA(s.data(), s.data(), n) != nrxStatusOk) ++mismatches[t];
        if (own_nrxs_sCos_GenHA(c.data(), c.data(), n) != nrxStatusOk) ++mismatches[t];
        for (int i = 0; i < n; ++i) {
          float ws;
          float wc;
          nrxtest::correctlyRoundedSinCos(x[i], &ws, &wc);
          if (floatBits(s[i]) != floatBits(ws) || floatBits(c[i]) != floatBits(wc)) ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& th : pool) th.join();
  int total = 0;
  for (int m : mismatches) total += m;
  EXPECT_EQ(total, 0);
}

// ---- Special values and the error hook ---------------------------------------------

TEST(VmathGeneric, InfinitiesGiveTheDefaultNaNAndOneHookCallEach) {
  const float inf = __builtin_inff();
  const std::vector<float> x = {0.5f, inf, 2.0f, floatFromBits(0x7FC00000), 1.0e6f, -inf, -3.0f, 7.0f};
  for (const Function* f : kBoth) {
    SCOPED_TRACE(f->name);
    // Created inside the loop, so the sine's hook calls do not count towards the cosine's.
    nrxtest::ErrorHookRecorder recorder;
    std::vector<float> y(x.size(), 0.0f);
    EXPECT_EQ(f->kernel(x.data(), y.data(), static_cast<int>(x.size())), nrxStatusInfiniteInput);
    // A copy taken now: the single-element calls further down meet the infinities again, and the
    // count of 2 must not depend on them.
    const std::vector<nrxtest::ErrorHookCall> calls = recorder.calls();
    ASSERT_EQ(calls.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
      const nrxtest::ErrorHookCall& call = calls[k];
      EXPECT_EQ(call.status, nrxStatusInfiniteInput);
      // The index is that of the element, 1 for the positive and 5 for the negative infinity,
      // while the pointers checked next are the starts of the arrays.
      EXPECT_EQ(call.index, k == 0 ? 1 : 5);
      EXPECT_EQ(call.src, x.data());
      EXPECT_EQ(call.src2, x.data());
      EXPECT_EQ(call.dst, y.data());
      EXPECT_EQ(call.dst2, y.data());
      EXPECT_EQ(call.name, f->cosine ? "vsCos" : "vsSin");
      ASSERT_TRUE(call.hasMagnitude);
      // Positive for both calls, although element 5 is the negative infinity.
      EXPECT_EQ(call.magnitude, inf);
      EXPECT_EQ(call.dstBitsAtCall, 0xFFC00000u) << "the NaN is stored before the hook runs";
    }
    // Every element is written, each as it would be alone.
    for (size_t i = 0; i < x.size(); ++i) {
      // Elements after an infinity must come out as usual: the loop goes on past the error and
      // does not stop at it.
      float alone = 0.0f;
      f->kernel(&x[i], &alone, 1);
      EXPECT_EQ(floatBits(y[i]), floatBits(alone)) << "element " << i;
    }
    EXPECT_EQ(floatBits(y[1]), 0xFFC00000u);
    EXPECT_EQ(floatBits(y[5]), 0xFFC00000u);
  }
}

// While the hook runs, every element before the infinite one holds its
// result and every one after it is untouched, wherever in the array it lies.
TEST(VmathGeneric, TheHookSeesTheEarlierResultsAndNothingLater) {
  constexpr uint32_t kUntouched = 0x12345678;
  for (const Function* f : kBoth) {
    for (int at : {0, 5, 13, 17, 19}) {
      SCOPED_TRACE(::testing::Message() << f->name << ", infinity at " << at);
      // These arguments are all finite, so the infinity put in next is the only one and a single
      // hook call is expected. The same seed in each round means only its position changes.
      std::vector<float> x = mixedArguments(20, 3);
      x[at] = -__builtin_inff();
      std::vector<float> y(x.size(), floatFromBits(kUntouched));
      nrxtest::ErrorHookRecorder recorder;
      // Must come before the kernel call, as the hook copies the watched elements while the kernel
      // is still running.
      recorder.watch(y.data(), y.size());
      EXPECT_EQ(f->kernel(x.data(), y.data(), static_cast<int>(x.size())), nrxStatusInfiniteInput);
      const std::vector<nrxtest::ErrorHookCall> calls = recorder.calls();
      ASSERT_EQ(calls.size(), 1u);
      for (int i = 0; i < static_cast<int>(x.size()); ++i) {
        const uint32_t seen = calls[0].watchedAtCall[i];
        // With the infinity at 5, elements 0 to 5 must already hold their final bits and 6 to 19
        // the fill pattern. A kernel that wrote results in blocks ahead of the hook would fail
        // here.
        EXPECT_EQ(seen, i <= at ? floatBits(y[i]) : kUntouched) << "element " << i;
      }
    }
  }
}

TEST(VmathGeneric, NaNsComeBackQuietWithoutHookOrStatus) {
  const std::vector<uint32_t> in = {0x7F800001, 0xFFC12345, 0x7FC00000, 0xFF800001, 0x7FBFFFFF};
  // Each output is its input with the quiet bit 0x00400000 set, sign and payload kept: 0x7F800001
  // becomes 0x7FC00001, while 0xFFC12345 is already quiet and stays as it is.
  const std::vector<uint32_t> out = {0x7FC00001, 0xFFC12345, 0x7FC00000, 0xFFC00001, 0x7FFFFFFF};
  const std::vector<float> x = fromBits(in);
  for (const Function* f : kBoth) {
    SCOPED_TRACE(f->name);
    nrxtest::ErrorHookRecorder recorder;
    nrxStatus st = -1;
    const std::vector<float> y = run(*f, x, &st);
    EXPECT_EQ(st, nrxStatusOk);
    EXPECT_TRUE(recorder.calls().empty());
    for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(floatBits(y[i]), out[i]) << "element " << i;
  }
}

// ---- The floating-point environment --------------------------------------------------

// Arguments below 2^17, where only the x87 unit computes, and above it.
std::vector<float> smallArguments() {
  std::vector<float> v;
  std::mt19937 rng(7);
  for (int i = 0; i < 400; ++i) {
    const uint32_t e = 60 + rng() % 84;  // 2^-67 to 2^16
    v.push_back(floatFromBits((rng() & 0x80000000u) | (e << 23) | (rng() & 0x7FFFFFu)));
  }
  // Adds what the exponent range above cannot give: both zeros, the smallest positive and the
  // largest negative subnormal, and a value just under 2^17.
  v.insert(v.end(), {0.0f, -0.0f, floatFromBits(1), floatFromBits(0x807FFFFF), 131071.99f});
  return v;
}

std::vector<float> largeArguments() {
  // Every value is at or beyond 2^17 in magnitude, so each needs the reduction; 2^17, 2^23 and
  // 2^30 are themselves among them.
  return {131072.0f, -131072.5f, 1.0e6f, 8388608.0f, 5.0e8f, 1073741824.0f, 3.0e20f, -FLT_MAX};
}

class VmathGenericEnv : public nrxtest::FpEnvTest {};

TEST_F(VmathGenericEnv, TheCallersControlWordComesBackAndTheFlagsAreClear) {
  std::vector<float> x = smallArguments();
  const std::vector<float> large = largeArguments();
  x.insert(x.end(), large.begin(), large.end());
  // Infinity goes last, so the control word must come back and the flags be clear on the error
  // road too, and the status below is the same in each round.
  x.push_back(__builtin_inff());
  for (const Function* f : kBoth) {
    SCOPED_TRACE(f->name);
    std::vector<float> reference;
    // The words differ in precision, rounding and exception masks. 0x1372 leaves invalid,
    // zero-divide and overflow unmasked, so a kernel computing under the caller's word could trap.
    // Inexact is masked in all five, so the flag raised below stays pending without a trap.
    for (uint16_t cw : {0x037F, 0x027F, 0x0C7F, 0x1372, 0x137F}) {
      SCOPED_TRACE(::testing::Message() << std::hex << "control word 0x" << cw);
      nrxtest::writeX87Control(cw);
      nrxtest::raiseX87Inexact();
      ASSERT_NE(nrxtest::readX87Status() & nrxtest::kX87Flags, 0);
      nrxStatus st = -1;
      const std::vector<float> y = run(*f, x, &st);
      EXPECT_EQ(nrxtest::readX87Control(), cw);
      EXPECT_EQ(nrxtest::readX87Status() & nrxtest::kX87Flags, 0);
      // Back to the usual word before the comparison, but only after the control word and flags
      // have been read, or the checks would see this write instead.
      nrxtest::writeX87Control(0x037F);
      EXPECT_EQ(st, nrxStatusInfiniteInput);
      // The first round, under 0x037F, supplies the reference, and the other four must match it
      // bit for bit.
      if (reference.empty()) {
        reference = y;
      } else {
        EXPECT_TRUE(nrxtest::bitEqual(y.data(), reference.data(), y.size()));
      }
    }
  }
}

TEST_F(VmathGenericEnv, SmallArgumentsIgnoreEveryX87AndSseMode) {
  const std::vector<float> x = smallArguments();
  for (const Function* f : kBoth) {
    SCOPED_TRACE(f->name);
    const std::vector<float> reference = run(*f, x);
    for (uint16_t rc : {0x0000, 0x0400, 0x0800, 0x0C00}) {
      // Precision settings for single, double and extended; the fourth encoding, 0x0100, is
      // reserved. With the four rounding modes this makes 12 words, each with all exceptions
      // masked by 0x007F.
      for (uint16_t pc : {0x0000, 0x0200, 0x0300}) {
        const uint16_t cw = static_cast<uint16_t>(0x007F | rc | pc);
        nrxtest::writeX87Control(cw);
        const std::vector<float> y = run(*f, x);
        EXPECT_EQ(nrxtest::readX87Control(), cw);
        nrxtest::writeX87Control(0x037F);
        EXPECT_TRUE(nrxtest::bitEqual(y.data(), reference.data(), y.size()))
            << std::hex << "control word 0x" << cw;
      }
    }
    nrxtest::forEachSseMode([&](uint32_t mxcsr) {
      const std::vector<float> y = run(*f, x);
      EXPECT_TRUE(nrxtest::bitEqual(y.data(), reference.data(), y.size()));
      // Without a reduction nothing of the SSE unit is used: MXCSR,
      // flags included, is exactly as the caller left it.
      EXPECT_EQ(nrxtest::readMxcsr(), mxcsr);
    });
  }
}

TEST_F(VmathGenericEnv, LargeArgumentsLeaveTheMxcsrControlAlone) {
  const std::vector<float> x = largeArguments();
  for (const Function* f : kBoth) {
    SCOPED_TRACE(f->name);
    nrxtest::forEachSseMode([&](uint32_t) {
      // Made inside the callback, after the mode is in place, so it is this mode the control bits
      // are held against. The results themselves are not compared here, as the test concerns the
      // environment alone.
      nrxtest::FpEnvGuard guard;
      run(*f, x);
      EXPECT_TRUE(guard.check(nrxtest::StickyFlags::kMaySet));
    });
  }
}

// ---- In place, and the ends of the arrays ------------------------------------------------

std::vector<float> mixedArguments(size_t n, uint32_t seed) {
  // Mixes the four ranges at random, so neighbouring elements often need different treatment. Seed
  // and length fix the sequence, which lets a test rebuild the same input.
  std::mt19937 rng(seed);
  std::vector<float> v(n);
  for (size_t i = 0; i < n; ++i) {
    switch (rng() % 4) {
      case 0:
        v[i] = std::uniform_real_distribution<float>(0.0f, 0.7853982f)(rng);
        break;
      case 1:
        v[i] = std::uniform_real_distribution<float>(-131072.0f, 131072.0f)(rng);
        break;
      case 2:
        // The mask clears bit 23, the lowest exponent bit, so the exponent field is even and at
        // most 254. No infinity or NaN can appear, and callers rely on that when they expect an Ok
        // status.
        v[i] = floatFromBits(rng() & 0xFF7FFFFFu);  // any finite float
        break;
      default:
        v[i] = std::uniform_real_distribution<float>(131072.0f, 1.0e9f)(rng);
        break;
    }
  }
  return v;
}

TEST(VmathGeneric, InPlaceEqualsSeparateArrays) {
  std::vector<size_t> lengths;
  for (size_t n = 1; n <= 40; ++n) lengths.push_back(n);
  lengths.insert(lengths.end(), {1000, 100000});
  for (const Function* f : kBoth) {
    for (size_t n : lengths) {
      SCOPED_TRACE(::testing::Message() << f->name << " len " << n);
      const std::vector<float> x = mixedArguments(n, static_cast<uint32_t>(n));
      const std::vector<float> separate = run(*f, x);
      std::vector<float> inPlace = x;
      // Source and destination are the same array, so a kernel that read an element after storing
      // its result would give different values. The separate run above supplies the expected ones.
      ASSERT_EQ(f->kernel(inPlace.data(), inPlace.data(), static_cast<int>(n)), nrxStatusOk);
      ASSERT_TRUE(nrxtest::bitEqual(inPlace.data(), separate.data(), n));
      // Each element's result is the one it gets alone, whatever its place
      // and its neighbours.
      if (n <= 40) {
        for (size_t i = 0; i < n; ++i) {
          float alone = 0.0f;
          f->kernel(&x[i], &alone, 1);
          ASSERT_EQ(floatBits(alone), floatBits(separate[i])) << "element " << i;
        }
      }
    }
  }
}

TEST(VmathGeneric, NothingPastEitherEndIsTouched) {
  for (const Function* f : kBoth) {
    for (int n : {1, 2, 7, 33}) {
      // Each pass guards one end of the arrays, so both sides are needed to cover reads or writes
      // before the first and after the last element.
      for (nrxtest::PageSide side : {nrxtest::PageSide::kAfter, nrxtest::PageSide::kBefore}) {
        SCOPED_TRACE(::testing::Message() << f->name << " len " << n);
        nrxtest::PageGuarded<float> src(static_cast<size_t>(n), side);
        nrxtest::PageGuarded<float> dst(static_cast<size_t>(n), side);
        const std::vector<float> x = mixedArguments(static_cast<size_t>(n), 99);
        std::memcpy(src.ptr(), x.data(), x.size() * sizeof(float));
        ASSERT_EQ(f->kernel(src.ptr(), dst.ptr(), n), nrxStatusOk);
        // The expected values come from ordinary vectors. The temporary that run returns lives
        // until the end of this statement, so its data pointer is valid for the comparison.
        EXPECT_TRUE(nrxtest::bitEqual(dst.ptr(), run(*f, x).data(), x.size()));
        // Done last because it overwrites the source. Here the guarded array is both read and
        // written, so both kinds of access are tried at the same edge.
        ASSERT_EQ(f->kernel(src.ptr(), src.ptr(), n), nrxStatusOk);
      }
    }
  }
}

}  // namespace
