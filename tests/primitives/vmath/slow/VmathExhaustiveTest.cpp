// Every one of the 2^32 float patterns, the reference computed once each:
// - both generic kernels equal to the replica of their recipe everywhere,
//   and correctly rounded everywhere but at the six known inputs;
// - every vector kernel, once in blocks and once with every element in the
//   tail, equal to the model of its form, with its status; AVX equal to
//   SSE2; AVX2 blocks equal to the AVX2 tail; where AVX2 and SSE2 differ,
//   counted; every finite result within 0.61 ulp; the sine odd and the
//   cosine even beyond 10000.0;
// - every low-accuracy and enhanced-performance kernel, in blocks and in the
//   tail, with its status: on the main path equal to the model of its class
//   and form, beyond 10000.0 and for the special values equal to the
//   high-accuracy kernel of its form; AVX equal to SSE2, the second SSE2
//   cosine equal to the first; the main path's largest error; the sine odd.
//   The SSE2 and AVX ones run in the tail on every eighth chunk of patterns.
// The sweep runs as shards of the patterns, each a test of its own. A shard
// checks everything that holds range by range; the counts that only hold
// over the whole sweep are written to the shard's record, which
// VmathExhaustiveTotals reads back once every shard has run.
#include <gtest/gtest.h>

#include <nrx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <time.h>

#include "primitives/vmath/VmathKernels.h"
#include "tests/primitives/vmath/VmathTestSupport.h"
#include "tests/primitives/vmath/slow/VmathSweepRecord.h"
#include "tests/primitives/vmath/VmathVectorSupport.h"
#include "tests/support/primitives/VmathReference.h"
#include "tests/support/primitives/VmathReplica.h"
#include "tests/support/primitives/VmathSinCosModel.h"
#include "tests/support/Shard.h"

namespace {

using nrxtest::floatBits;
using nrxtest::floatFromBits;
using nrxtest::Isa;
using nrxtest::ModelForm;
using nrxtest::VectorKernel;

constexpr int kChunk = 1 << 16;
constexpr int kKernels = 6;  // in nrxtest::vectorKernels() order: sin, cos for SSE2, AVX, AVX2
constexpr int kAll = 19;     // every vector kernel: the six above, then the low-accuracy and enhanced-performance ones

struct Findings {
  // The generic kernels.
  uint64_t replicaMismatches = 0;
  uint64_t roundingMismatches = 0;
  uint64_t knownExceptionsSeen = 0;
  uint64_t badStatuses = 0;
  // The vector kernels.
  uint64_t modelMismatches = 0;
  uint64_t vectorBadStatuses = 0;
  uint64_t avxNotSse2 = 0;
  uint64_t blockNotTail = 0;
  uint64_t oddEvenBroken = 0;
  uint64_t avx2BigDifferences[2] = {0, 0};  // sine, cosine
  std::set<uint32_t> avx2MainDifferences[2];
  double worst[2][2][2] = {};  // [SSE2 or AVX2][sine or cosine][main or big path]
  // The low-accuracy and enhanced-performance kernels.
  uint64_t classModelMismatches = 0;
  uint64_t classBadStatuses = 0;
  uint64_t classNotTwin = 0;
  uint64_t classOddBroken = 0;
  double classWorst[2][2][2] = {};  // [LA or EP][SSE2 or AVX2 form][sine or cosine], main path
  // Thread CPU seconds spent on the reference, the generic, the
  // high-accuracy vector and the other vector checks.
  double seconds[4] = {0, 0, 0, 0};
  std::vector<std::string> examples;

  void note(const char* what, uint32_t x, uint32_t got, uint32_t want) {
    if (examples.size() < 30) {
      char line[160];
      std::snprintf(line, sizeof line, "%s of 0x%08X: 0x%08X, expected 0x%08X", what, x, got, want);
      examples.emplace_back(line);
    }
  }
};

// What a chunk needs, allocated once.
struct Work {
  std::vector<float> x = std::vector<float>(kChunk);
  std::vector<float> negated = std::vector<float>(kChunk);
  std::vector<float> s = std::vector<float>(kChunk);
  std::vector<float> c = std::vector<float>(kChunk);
  std::vector<float> blocks[kAll];
  std::vector<float> tails[kAll];
  std::vector<float> negatedBlocks[kAll];
  Work() {
    for (int k = 0; k < kAll; ++k) {
      blocks[k].resize(kChunk);
      tails[k].resize(kChunk);
      negatedBlocks[k].resize(kChunk);
    }
  }
};

bool hasInfinity(uint64_t first, uint64_t n) {
  return (first <= 0x7F800000u && 0x7F800000u < first + n) || (first <= 0xFF800000u && 0xFF800000u < first + n);
}

void genericChunk(uint64_t first, Work& w, const std::vector<nrxtest::SinCosReference>& ref, Findings& f) {
  const nrxStatus ss = own_nrxs_sSin_GenHA(w.x.data(), w.s.data(), kChunk);
  const nrxStatus cs = own_nrxs_sCos_GenHA(w.x.data(), w.c.data(), kChunk);
  const nrxStatus wantStatus = hasInfinity(first, kChunk) ? nrxStatusInfiniteInput : nrxStatusOk;
  uint64_t replicaBad = 0;
  uint64_t roundingBad = 0;
  uint64_t known = 0;
  for (int i = 0; i < kChunk; ++i) {
    const uint32_t xb = static_cast<uint32_t>(first + i);
    const uint32_t sb = floatBits(w.s[i]);
    const uint32_t cb = floatBits(w.c[i]);
    const uint32_t rs = floatBits(nrxtest::replicaSin(w.x[i]));
    const uint32_t rc = floatBits(nrxtest::replicaCos(w.x[i]));
    if (sb != rs) {
      ++replicaBad;
      f.note("replica sin", xb, sb, rs);
    }
    if (cb != rc) {
      ++replicaBad;
      f.note("replica cos", xb, cb, rc);
    }
    if ((xb & 0x7F800000u) == 0x7F800000u) continue;
    for (int fn = 0; fn < 2; ++fn) {
      const uint32_t got = fn == 0 ? sb : cb;
      const uint32_t want = floatBits(fn == 0 ? ref[i].sinRounded : ref[i].cosRounded);
      if (got == want) continue;
      if (nrxtest::isKnownRoundingException(fn == 1, xb)) {
        ++known;
      } else {
        ++roundingBad;
        f.note(fn == 0 ? "rounded sin" : "rounded cos", xb, got, want);
      }
    }
  }
  f.replicaMismatches += replicaBad;
  f.roundingMismatches += roundingBad;
  f.knownExceptionsSeen += known;
  f.badStatuses += (ss != wantStatus ? 1 : 0) + (cs != wantStatus ? 1 : 0);
}

// Kernel k of vectorKernels() over the chunk in blocks, if asked with every
// element in the tail, and if asked over the negated chunk; the number of
// the statuses that are not wantStatus.
int runKernel(const VectorKernel& kernel, int k, Work& w, nrxStatus wantStatus, bool negated, bool tails = true) {
  int bad = kernel.fn(w.x.data(), w.blocks[k].data(), kChunk) != wantStatus ? 1 : 0;
  if (negated) kernel.fn(w.negated.data(), w.negatedBlocks[k].data(), kChunk);
  if (!tails) return bad;
  nrxStatus tailStatus = nrxStatusOk;
  for (int i = 0; i < kChunk; i += 7) {
    const nrxStatus st = kernel.fn(w.x.data() + i, w.tails[k].data() + i, std::min(7, kChunk - i));
    if (st != nrxStatusOk) tailStatus = st;
  }
  if (tailStatus != wantStatus) ++bad;
  return bad;
}

void vectorChunk(uint64_t first, Work& w, const std::vector<nrxtest::SinCosReference>& ref, Findings& f) {
  const std::vector<VectorKernel>& kernels = nrxtest::vectorKernels();
  const nrxStatus wantStatus = hasInfinity(first, kChunk) ? nrxStatusInfiniteInput : nrxStatusOk;
  // The negative half's symmetry is checked from the positive half.
  const bool positive = first < 0x80000000u;
  uint64_t badStatus = 0;
  for (int k = 0; k < kKernels; ++k) badStatus += runKernel(kernels[k], k, w, wantStatus, positive);

  uint64_t modelBad = 0;
  uint64_t avxBad = 0;
  uint64_t tailBad = 0;
  uint64_t symmetryBad = 0;
  uint64_t bigDiff[2] = {0, 0};
  std::vector<uint32_t> mainDiff[2];
  double worst[2][2][2] = {};
  for (int i = 0; i < kChunk; ++i) {
    const uint32_t xb = static_cast<uint32_t>(first + i);
    const float x = w.x[i];
    const bool finite = (xb & 0x7F800000u) != 0x7F800000u;
    const bool big = !(std::fabs(x) <= 10000.0f);
    float model[2][2];  // [SSE2 or AVX2 form][sine or cosine]
    nrxtest::modelHaSinCosBothForms(x, model[0], model[1]);
    for (int k = 0; k < kKernels; ++k) {
      const int fn = kernels[k].cosine ? 1 : 0;
      const int form = kernels[k].isa == Isa::kAvx2 ? 1 : 0;
      const uint32_t want = floatBits(model[form][fn]);
      const uint32_t inBlock = floatBits(w.blocks[k][i]);
      const uint32_t inTail = floatBits(w.tails[k][i]);
      if (inBlock != want) {
        ++modelBad;
        f.note(kernels[k].name, xb, inBlock, want);
      }
      if (inTail != inBlock) {
        ++tailBad;
        // The tail's own model form, where the two forms part.
        const float tailModel = kernels[k].model(x, true);
        if (inTail != floatBits(tailModel)) {
          ++modelBad;
          f.note(kernels[k].name, xb, inTail, floatBits(tailModel));
        }
      }
      if (positive && finite) {
        const uint32_t negated = floatBits(w.negatedBlocks[k][i]);
        if (fn == 0 && negated != (inBlock ^ 0x80000000u)) ++symmetryBad;
        if (fn == 1 && big && negated != inBlock) ++symmetryBad;
      }
      // A correctly rounded result is within 0.5 ulp; only the others can
      // be the largest error.
      const float rounded = fn == 0 ? ref[i].sinRounded : ref[i].cosRounded;
      if (finite && kernels[k].isa != Isa::kAvx && inBlock != floatBits(rounded)) {
        const long double exact = fn == 0 ? ref[i].sin : ref[i].cos;
        double& wk = worst[form][fn][big ? 1 : 0];
        wk = std::max(wk, nrxtest::ulpError(w.blocks[k][i], exact));
      }
    }
    for (int fn = 0; fn < 2; ++fn) {
      const uint32_t sse2 = floatBits(w.blocks[fn][i]);
      if (floatBits(w.blocks[2 + fn][i]) != sse2) ++avxBad;
      if (finite && floatBits(w.blocks[4 + fn][i]) != sse2) {
        if (big) {
          ++bigDiff[fn];
        } else {
          mainDiff[fn].push_back(xb);
        }
      }
    }
  }
  f.vectorBadStatuses += badStatus;
  f.modelMismatches += modelBad;
  f.avxNotSse2 += avxBad;
  f.blockNotTail += tailBad;
  f.oddEvenBroken += symmetryBad;
  for (int fn = 0; fn < 2; ++fn) {
    f.avx2BigDifferences[fn] += bigDiff[fn];
    f.avx2MainDifferences[fn].insert(mainDiff[fn].begin(), mainDiff[fn].end());
  }
  for (int a = 0; a < 2; ++a) {
    for (int b = 0; b < 2; ++b) {
      for (int c = 0; c < 2; ++c) f.worst[a][b][c] = std::max(f.worst[a][b][c], worst[a][b][c]);
    }
  }
}

// For the kernel at k of vectorKernels(): the high-accuracy kernel of its
// function and form, and the kernel it must equal bit for bit (itself when
// none).
struct Relatives {
  int ha[kAll];
  int twin[kAll];
  Relatives() {
    const std::vector<VectorKernel>& kernels = nrxtest::vectorKernels();
    for (int k = 0; k < kAll; ++k) {
      const bool avx2 = kernels[k].isa == Isa::kAvx2;
      ha[k] = (avx2 ? 4 : 0) + (kernels[k].cosine ? 1 : 0);
      twin[k] = k;
      for (int j = 0; j < k; ++j) {
        if (kernels[j].cls == kernels[k].cls && kernels[j].cosine == kernels[k].cosine && kernels[j].isa == Isa::kSse2 &&
            !avx2) {
          twin[k] = j;
          break;
        }
      }
    }
  }
};

void classChunk(uint64_t first, Work& w, const std::vector<nrxtest::SinCosReference>& ref, Findings& f) {
  static const Relatives rel;
  const std::vector<VectorKernel>& kernels = nrxtest::vectorKernels();
  const nrxStatus wantStatus = hasInfinity(first, kChunk) ? nrxStatusInfiniteInput : nrxStatusOk;
  const bool positive = first < 0x80000000u;
  // Calls of seven elements cost most of this pass. The AVX2 kernels, whose
  // tail has forms of its own, run every chunk in the tail; the SSE2 and
  // AVX kernels, whose tail runs the block's operations, every eighth chunk.
  const bool sampledTails = (first / kChunk) % 8 == 0;
  bool tails[kAll];
  uint64_t badStatus = 0;
  for (int k = kKernels; k < kAll; ++k) {
    tails[k] = sampledTails || kernels[k].isa == Isa::kAvx2;
    badStatus += runKernel(kernels[k], k, w, wantStatus, positive && !kernels[k].cosine, tails[k]);
  }

  uint64_t modelBad = 0;
  uint64_t twinBad = 0;
  uint64_t symmetryBad = 0;
  double worst[2][2][2] = {};
  for (int i = 0; i < kChunk; ++i) {
    const uint32_t xb = static_cast<uint32_t>(first + i);
    const float x = w.x[i];
    const bool finite = (xb & 0x7F800000u) != 0x7F800000u;
    const bool main = std::fabs(x) <= 10000.0f;
    // [LA or EP][SSE2 or AVX2 form][sine or cosine]
    float model[2][2][2] = {};
    if (main) {
      for (int form = 0; form < 2; ++form) {
        for (int fn = 0; fn < 2; ++fn) {
          model[0][form][fn] = nrxtest::modelLaMain(x, fn == 1, form == 1);
          model[1][form][fn] = nrxtest::modelEpMain(x, fn == 1, form == 1);
          const float rounded = fn == 0 ? ref[i].sinRounded : ref[i].cosRounded;
          const long double exact = fn == 0 ? ref[i].sin : ref[i].cos;
          if (floatBits(model[0][form][fn]) != floatBits(rounded)) {
            worst[0][form][fn] = std::max(worst[0][form][fn], nrxtest::ulpError(model[0][form][fn], exact));
          }
          const double abs = static_cast<double>(std::fabs(static_cast<long double>(model[1][form][fn]) - exact));
          worst[1][form][fn] = std::max(worst[1][form][fn], abs);
        }
      }
    }
    for (int k = kKernels; k < kAll; ++k) {
      const VectorKernel& kernel = kernels[k];
      const int fn = kernel.cosine ? 1 : 0;
      const uint32_t inBlock = floatBits(w.blocks[k][i]);
      const uint32_t inTail = floatBits(w.tails[k][i]);
      uint32_t wantBlock;
      uint32_t wantTail;
      if (main) {
        wantBlock = wantTail =
            floatBits(model[kernel.cls == nrxtest::ModelClass::kLA ? 0 : 1][kernel.isa == Isa::kAvx2 ? 1 : 0][fn]);
      } else {
        wantBlock = floatBits(w.blocks[rel.ha[k]][i]);
        wantTail = floatBits(w.tails[rel.ha[k]][i]);
      }
      if (inBlock != wantBlock) {
        ++modelBad;
        f.note(kernel.name, xb, inBlock, wantBlock);
      }
      if (tails[k] && inTail != wantTail) {
        ++modelBad;
        f.note(kernel.name, xb, inTail, wantTail);
      }
      if (floatBits(w.blocks[rel.twin[k]][i]) != inBlock) ++twinBad;
      if (positive && finite && fn == 0 && floatBits(w.negatedBlocks[k][i]) != (inBlock ^ 0x80000000u)) ++symmetryBad;
    }
  }
  f.classBadStatuses += badStatus;
  f.classModelMismatches += modelBad;
  f.classNotTwin += twinBad;
  f.classOddBroken += symmetryBad;
  for (int a = 0; a < 2; ++a) {
    for (int b = 0; b < 2; ++b) {
      for (int c = 0; c < 2; ++c) f.classWorst[a][b][c] = std::max(f.classWorst[a][b][c], worst[a][b][c]);
    }
  }
}

double threadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void sweepChunk(uint64_t first, Work& w, std::vector<nrxtest::SinCosReference>& ref, Findings& f, bool vectors) {
  const double t0 = threadSeconds();
  for (int i = 0; i < kChunk; ++i) {
    const uint32_t xb = static_cast<uint32_t>(first + i);
    w.x[i] = floatFromBits(xb);
    w.negated[i] = floatFromBits(xb ^ 0x80000000u);
    ref[i] = (xb & 0x7F800000u) == 0x7F800000u ? nrxtest::SinCosReference{} : nrxtest::sinCosReference(w.x[i]);
  }
  const double t1 = threadSeconds();
  genericChunk(first, w, ref, f);
  const double t2 = threadSeconds();
  if (vectors) vectorChunk(first, w, ref, f);
  const double t3 = threadSeconds();
  if (vectors) classChunk(first, w, ref, f);
  const double t4 = threadSeconds();
  f.seconds[0] += t1 - t0;
  f.seconds[1] += t2 - t1;
  f.seconds[2] += t3 - t2;
  f.seconds[3] += t4 - t3;
}

class VmathExhaustive : public ::testing::TestWithParam<int> {};

TEST_P(VmathExhaustive, EveryFloatPatternThroughTheGenericAndTheVectorKernels) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sweep of every float runs in the default build only";
#endif
  const int shard = GetParam();
  const qast_test::ShardRange range = qast_test::shardRange(nrxtest::kSweepPatterns, shard, nrxtest::kSweepShards);
  ASSERT_EQ(range.begin % kChunk, 0u);
  ASSERT_EQ(range.size() % kChunk, 0u);
  // The vector kernels run where the processor has every instruction set.
  bool vectors = true;
  for (const VectorKernel& k : nrxtest::vectorKernels()) vectors = vectors && nrxtest::isaSupported(k.isa);
  Findings findings;
  {
    Work w;
    std::vector<nrxtest::SinCosReference> ref(kChunk);
    for (uint64_t first = range.begin; first < range.end; first += kChunk) sweepChunk(first, w, ref, findings, vectors);
  }
  const auto inRange = [&](uint32_t x) { return range.begin <= x && x < range.end; };

  std::printf("CPU seconds: reference %.1f, generic kernels %.1f, high-accuracy vector kernels %.1f, the other "
              "vector kernels %.1f\n",
              findings.seconds[0], findings.seconds[1], findings.seconds[2], findings.seconds[3]);
  for (const std::string& e : findings.examples) ADD_FAILURE() << e;
  EXPECT_EQ(findings.replicaMismatches, 0u);
  EXPECT_EQ(findings.roundingMismatches, 0u);
  EXPECT_EQ(findings.badStatuses, 0u);
  uint64_t knownHere = 0;
  for (const nrxtest::KnownRoundingException& k : nrxtest::kKnownRoundingExceptions) knownHere += inRange(k.x) ? 1 : 0;
  EXPECT_EQ(findings.knownExceptionsSeen, knownHere) << "each known input differs once, no more";

  nrxtest::VmathSweepRecord record;
  record.shard = shard;
  record.vectors = vectors;
  record.knownExceptionsSeen = findings.knownExceptionsSeen;
  for (int i = 0; i < 4; ++i) record.seconds[i] = findings.seconds[i];
  if (!vectors) {
    std::printf("the vector kernels were left out: this processor lacks AVX2 or FMA\n");
    EXPECT_TRUE(nrxtest::writeSweepRecord(record));
    return;
  }
  EXPECT_EQ(findings.modelMismatches, 0u);
  EXPECT_EQ(findings.vectorBadStatuses, 0u);
  EXPECT_EQ(findings.avxNotSse2, 0u);
  EXPECT_EQ(findings.blockNotTail, 0u);
  EXPECT_EQ(findings.oddEvenBroken, 0u);
  // Where AVX2 and SSE2 part on the main path: exactly the known inputs of
  // this shard's range.
  for (int fn = 0; fn < 2; ++fn) {
    std::set<uint32_t> expected;
    for (uint32_t x : nrxtest::kAvx2MainDifferences[fn]) {
      if (inRange(x)) expected.insert(x);
    }
    EXPECT_EQ(findings.avx2MainDifferences[fn], expected) << (fn == 0 ? "sine" : "cosine");
  }
  const char* const kForms[] = {"SSE2 and AVX", "AVX2"};
  const char* const kFunctions[] = {"sine", "cosine"};
  for (int form = 0; form < 2; ++form) {
    for (int fn = 0; fn < 2; ++fn) {
      std::printf("%s %s: largest error %.4f ulp on the main path, %.4f beyond 10000.0\n", kForms[form],
                  kFunctions[fn], findings.worst[form][fn][0], findings.worst[form][fn][1]);
      EXPECT_LE(findings.worst[form][fn][0], nrxtest::kHaWorstUlp);
      EXPECT_LE(findings.worst[form][fn][1], nrxtest::kHaWorstUlp);
    }
  }

  EXPECT_EQ(findings.classModelMismatches, 0u);
  EXPECT_EQ(findings.classBadStatuses, 0u);
  EXPECT_EQ(findings.classNotTwin, 0u);
  EXPECT_EQ(findings.classOddBroken, 0u);
  for (int form = 0; form < 2; ++form) {
    for (int fn = 0; fn < 2; ++fn) {
      std::printf("low accuracy, %s %s: largest error %.4f ulp on the main path\n", kForms[form], kFunctions[fn],
                  findings.classWorst[0][form][fn]);
      std::printf("enhanced performance, %s %s: largest error %.4g on the main path\n", kForms[form],
                  kFunctions[fn], findings.classWorst[1][form][fn]);
      EXPECT_LE(findings.classWorst[0][form][fn], nrxtest::kLaWorstUlp);
      EXPECT_LE(findings.classWorst[1][form][fn], nrxtest::kEpWorstAbs);
    }
  }
  for (int fn = 0; fn < 2; ++fn) record.avx2BigDifferences[fn] = findings.avx2BigDifferences[fn];
  std::copy(&findings.worst[0][0][0], &findings.worst[0][0][0] + 8, &record.worst[0][0][0]);
  std::copy(&findings.classWorst[0][0][0], &findings.classWorst[0][0][0] + 8, &record.classWorst[0][0][0]);
  EXPECT_TRUE(nrxtest::writeSweepRecord(record));
}

QAST_INSTANTIATE_SHARDS(Patterns, VmathExhaustive, nrxtest::kSweepShards);

}  // namespace
