// The vector kernels bit for bit: the listed values of the high-accuracy
// kernels, every kernel against the model of its recipe on a sweep of the
// float patterns in blocks and in the tail, and their accuracy against
// long-double references.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "primitives/vmath/VmathKernels.h"
#include "tests/primitives/vmath/VmathVectorSupport.h"
#include "tests/support/primitives/VmathReference.h"
#include "tests/support/primitives/VmathSinCosModel.h"

namespace {

using nrxtest::floatBits;
using nrxtest::floatFromBits;
using nrxtest::Isa;
using nrxtest::ModelForm;
using nrxtest::VectorKernel;

std::vector<float> fromBits(const std::vector<uint32_t>& bits) {
  std::vector<float> v(bits.size());
  for (size_t i = 0; i < bits.size(); ++i) v[i] = floatFromBits(bits[i]);
  return v;
}

// ---- Listed values ---------------------------------------------------------------

// One table for every kernel; 0 where a function has no listed value.
struct Listed {
  uint32_t x;
  uint32_t sin;
  uint32_t cos;
};

const Listed kListed[] = {
    {0x00000000, 0x00000000, 0x3F800000},  // +0
    {0x80000000, 0x80000000, 0x3F800000},  // -0
    {0x00000001, 0x00000001, 0x3F800000},  // the smallest subnormal
    {0x3F800000, 0x3F576AA4, 0x3F0A5141},  // 1.0; the generic cosine gives 0x3F0A5140
    {0x40000000, 0x3F68C7B7, 0xBED51133},  // 2.0
    {0x3FC90FDB, 0x3F800000, 0xB33BBD2E},  // pi/2
    {0x40490FDB, 0xB3BBBD2E, 0xBF800000},  // pi
    {0x461C4000, 0xBE9C797D, 0xBF73C074},  // 10000.0, the last float of the main path
    {0xC61C4000, 0x3E9C797D, 0xBF73C074},
    {0x461C4001, 0xBE9CF359, 0xBF73ACDD},  // the first of the big-argument path
    {0xC61C4001, 0x3E9CF359, 0xBF73ACDD},
    {0x49742400, 0xBEB33259, 0x3F6FCEFD},  // 1000000.0
    {0x4B000000, 0x3EDD4FA3, 0xBF66D965},  // 8388608.0
    {0x501502F9, 0xBEF99A64, 0x3F5F84C5},  // 1e10
    {0x60AD78EC, 0x3F281569, 0x3F411723},  // 1e20
    {0x7F7FFFFF, 0xBF0599B3, 0x3F5A5F96},  // FLT_MAX
    {0xFF7FFFFF, 0x3F0599B3, 0x3F5A5F96},
    {0x54CE44E2, 0, 0xBF3E125A},
};

// Where a fused rounding moves the AVX2 result by one unit: x, the SSE2 and
// AVX result, the AVX2 result. The big-argument rows come from the listed
// values, the main-path rows are every such float of the main path.
struct Avx2Difference {
  bool cosine;
  uint32_t x;
  uint32_t sse2;
  uint32_t avx2;
};

const Avx2Difference kAvx2Differences[] = {
    {true, 0x49EE29BC, 0xBEB48963, 0xBEB48962},  {true, 0xD85B67C9, 0xBF08AFF9, 0xBF08AFF8},
    {true, 0xF2004142, 0xBE326F2E, 0xBE326F2F},  {false, 0xDBBB69B0, 0x3F113B40, 0x3F113B41},
    // The main path.
    {false, 0x45E8225F, 0x3F7FFFFE, 0x3F7FFFFD}, {false, 0xC5E8225F, 0xBF7FFFFE, 0xBF7FFFFD},
    {false, 0x4601845F, 0x3F7FFFFE, 0x3F7FFFFD}, {false, 0xC601845F, 0xBF7FFFFE, 0xBF7FFFFD},
    {true, 0x454CFD2B, 0x3F800000, 0x3F7FFFFF},  {true, 0xC567E38A, 0xBF800000, 0xBF7FFFFF},
    {true, 0x45CA0B2F, 0x3F800000, 0x3F7FFFFF},  {true, 0x45D7FC09, 0x3F7FFFFE, 0x3F7FFFFD},
    {true, 0xC5E4F18E, 0x3F7FFFFF, 0x3F800000},  {true, 0xC5E6CF14, 0xBF7FFFFF, 0xBF7FFFFE},
    {true, 0xC5FFD7ED, 0x3F7FFFFF, 0x3F800000},  {true, 0x4601006D, 0x3F7FFFF9, 0x3F7FFFF8},
    {true, 0xC60A6D2A, 0x3F800000, 0x3F7FFFFF},  {true, 0x460B687F, 0x3F7FFFFA, 0x3F7FFFF9},
    {true, 0x460D4605, 0x3F7FFFF4, 0x3F7FFFF3},  {true, 0x461260EC, 0x3F7FFFF5, 0x3F7FFFF4},
    {true, 0x461B2A4D, 0xBF7FFFFA, 0xBF7FFFFB},
};

// The listed inputs of a kernel's function with their values, in a block
// of eight (the array padded to a multiple of 8) and alone in the tail.
void expectListed(const VectorKernel& k, const std::vector<uint32_t>& xs, const std::vector<uint32_t>& want) {
  std::vector<float> x = fromBits(xs);
  x.resize((x.size() + 7) / 8 * 8, 1.0f);
  nrxStatus st = -1;
  const std::vector<float> blocks = nrxtest::runBlocks(k, x, &st);
  EXPECT_EQ(st, nrxStatusOk);
  for (size_t i = 0; i < xs.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << std::hex << "x 0x" << xs[i]);
    EXPECT_EQ(floatBits(blocks[i]), want[i]) << "in a block";
    float y = 0.0f;
    EXPECT_EQ(k.fn(&x[i], &y, 1), nrxStatusOk);
    EXPECT_EQ(floatBits(y), want[i]) << "in the tail";
  }
}

class VectorValues : public nrxtest::VectorKernelTest {};

TEST_P(VectorValues, ListedValuesInABlockAndInTheTail) {
  std::vector<uint32_t> xs;
  std::vector<uint32_t> want;
  for (const Listed& l : kListed) {
    const uint32_t w = kernel().cosine ? l.cos : l.sin;
    if (w == 0 && l.x != 0 && l.x != 0x80000000u) continue;
    xs.push_back(l.x);
    want.push_back(w);
  }
  for (const Avx2Difference& d : kAvx2Differences) {
    if (d.cosine != kernel().cosine) continue;
    xs.push_back(d.x);
    want.push_back(kernel().isa == Isa::kAvx2 ? d.avx2 : d.sse2);
  }
  expectListed(kernel(), xs, want);
}

INSTANTIATE_TEST_SUITE_P(HighAccuracy, VectorValues,
                         ::testing::ValuesIn(nrxtest::classKernels(nrxtest::ModelClass::kHA)),
                         nrxtest::vectorKernelName);

// The model is anchored on the same listed values, in every form.
TEST(VectorModel, GivesTheListedValues) {
  for (ModelForm form : {ModelForm::kSse2, ModelForm::kAvx2Block, ModelForm::kAvx2Tail}) {
    SCOPED_TRACE(::testing::Message() << "form " << static_cast<int>(form));
    for (const Listed& l : kListed) {
      SCOPED_TRACE(::testing::Message() << std::hex << "x 0x" << l.x);
      const float x = floatFromBits(l.x);
      if (l.sin != 0 || l.x == 0 || l.x == 0x80000000u) {
        EXPECT_EQ(floatBits(nrxtest::modelHaSin(x, form)), l.sin);
      }
      EXPECT_EQ(floatBits(nrxtest::modelHaCos(x, form)), l.cos);
    }
    for (const Avx2Difference& d : kAvx2Differences) {
      const float x = floatFromBits(d.x);
      const float y = d.cosine ? nrxtest::modelHaCos(x, form) : nrxtest::modelHaSin(x, form);
      EXPECT_EQ(floatBits(y), form == ModelForm::kSse2 ? d.sse2 : d.avx2) << std::hex << "x 0x" << d.x;
    }
  }
}

// ---- The sweep against the model ----------------------------------------------------

// Every 4099th pattern; every exponent with random significands, both
// signs; 10000.0, the powers of two from 2^14 to 2^127 and FLT_MAX with
// their neighbours; the special patterns. A multiple of 16 long, so every
// kernel takes it all in blocks.
const std::vector<uint32_t>& sweepPatterns() {
  static const std::vector<uint32_t> all = [] {
    std::vector<uint32_t> v;
    for (uint64_t b = 0; b < (uint64_t{1} << 32); b += 4099) v.push_back(static_cast<uint32_t>(b));
    std::mt19937 rng(20241231);
    for (uint32_t e = 0; e < 256; ++e) {
      for (int k = 0; k < 48; ++k) {
        const uint32_t pattern = (e << 23) | (rng() & 0x7FFFFFu);
        v.push_back(pattern);
        v.push_back(pattern | 0x80000000u);
      }
    }
    std::vector<uint32_t> centres = {0x461C4000u, 0x7F7FFFFFu};
    for (uint32_t e = 127 + 14; e <= 127 + 127; ++e) centres.push_back(e << 23);
    for (uint32_t c : centres) {
      for (uint32_t d : {c - 1, c, c + 1}) {
        if ((d & 0x7F800000u) == 0x7F800000u && c != 0x7F7FFFFFu) continue;
        v.push_back(d);
        v.push_back(d | 0x80000000u);
      }
    }
    for (uint32_t s : {0x00000000u, 0x00000001u, 0x007FFFFFu, 0x00800000u, 0x7F800000u, 0x7F800001u, 0x7FA00001u,
                       0x7FBFFFFFu, 0x7FC00000u, 0x7FC12345u, 0x7FFFFFFFu}) {
      v.push_back(s);
      v.push_back(s | 0x80000000u);
    }
    while (v.size() % 16 != 0) v.push_back(0x3F800000u);
    return v;
  }();
  return all;
}

const std::vector<float>& sweepInputs() {
  static const std::vector<float> x = fromBits(sweepPatterns());
  return x;
}

// The model's result for every sweep input, per class, function and form.
const std::vector<float>& modelOnSweep(nrxtest::ModelClass cls, bool cosine, ModelForm form) {
  static std::vector<float> cache[3][2][3];
  std::vector<float>& c = cache[static_cast<int>(cls)][cosine ? 1 : 0][static_cast<int>(form)];
  if (c.empty()) {
    const std::vector<float>& x = sweepInputs();
    c.resize(x.size());
    for (size_t i = 0; i < x.size(); ++i) c[i] = nrxtest::modelSinCos(cls, cosine, x[i], form);
  }
  return c;
}

void expectEqualsModel(const std::vector<float>& got, const std::vector<float>& model, const char* where) {
  const std::vector<uint32_t>& bits = sweepPatterns();
  int mismatches = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    if (floatBits(got[i]) == floatBits(model[i])) continue;
    if (++mismatches <= 10) {
      ADD_FAILURE() << where << std::hex << ", x 0x" << bits[i] << ": kernel 0x" << floatBits(got[i]) << ", model 0x"
                    << floatBits(model[i]);
    }
  }
  EXPECT_EQ(mismatches, 0) << where;
}

class VectorSweep : public nrxtest::VectorKernelTest {};

TEST_P(VectorSweep, EqualsTheModelOnTheSweepInBlocksAndInTheTail) {
  const std::vector<float>& x = sweepInputs();
  const nrxtest::ModelClass cls = kernel().cls;
  expectEqualsModel(nrxtest::runBlocks(kernel(), x), modelOnSweep(cls, kernel().cosine, kernel().blockForm()), "blocks");
  expectEqualsModel(nrxtest::runTails(kernel(), x), modelOnSweep(cls, kernel().cosine, kernel().tailForm()), "tail");
}

// The main path within its class's bound: 0.61 ulp for the high-accuracy
// class, 2.5 ulp for the low-accuracy one, 1.5e-4 absolute for the
// enhanced-performance one; the big-argument path, shared, within 0.61 ulp.
TEST_P(VectorSweep, WithinTheBoundsOfItsClassOnTheSweep) {
  const std::vector<float>& x = sweepInputs();
  const std::vector<float> y = nrxtest::runBlocks(kernel(), x);
  double worst[2] = {0.0, 0.0};  // main path, big-argument path
  uint32_t worstAt[2] = {0, 0};
  for (size_t i = 0; i < x.size(); ++i) {
    if (!std::isfinite(x[i])) continue;
    const long double s = kernel().cosine ? cosl(static_cast<long double>(x[i])) : sinl(static_cast<long double>(x[i]));
    const int path = std::fabs(x[i]) <= 10000.0f ? 0 : 1;
    const double err = path == 0 && kernel().cls == nrxtest::ModelClass::kEP
                           ? static_cast<double>(std::fabs(static_cast<long double>(y[i]) - s))
                           : nrxtest::ulpError(y[i], s);
    if (err > worst[path]) {
      worst[path] = err;
      worstAt[path] = floatBits(x[i]);
    }
  }
  const bool absolute = kernel().cls == nrxtest::ModelClass::kEP;
  std::printf("%s: largest error %.4g %s on the main path (x 0x%08X), %.4f ulp beyond 10000.0 (x 0x%08X)\n",
              kernel().name, worst[0], absolute ? "absolute" : "ulp", worstAt[0], worst[1], worstAt[1]);
  const double bound = kernel().cls == nrxtest::ModelClass::kHA ? 0.61 : absolute ? 1.5e-4 : 2.5;
  const double worstMain = worst[0];
  const double worstBig = worst[1];
  EXPECT_LE(worstMain, bound);
  EXPECT_LE(worstBig, 0.61);
}

TEST_P(VectorSweep, SineOddAndBigCosineEvenOnTheSweep) {
  const std::vector<uint32_t>& bits = sweepPatterns();
  std::vector<float> x = sweepInputs();
  std::vector<float> negated(x.size());
  for (size_t i = 0; i < x.size(); ++i) negated[i] = floatFromBits(bits[i] ^ 0x80000000u);
  const std::vector<float> y = nrxtest::runBlocks(kernel(), x);
  const std::vector<float> yn = nrxtest::runBlocks(kernel(), negated);
  int bad = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    if (!std::isfinite(x[i])) continue;
    const uint32_t flip = kernel().cosine ? 0u : 0x80000000u;
    if (kernel().cosine && std::fabs(x[i]) <= 10000.0f) continue;
    if (floatBits(y[i]) != (floatBits(yn[i]) ^ flip) && ++bad <= 5) {
      ADD_FAILURE() << std::hex << "x 0x" << bits[i] << ": 0x" << floatBits(y[i]) << " and 0x" << floatBits(yn[i]);
    }
  }
  EXPECT_EQ(bad, 0);
}

// Kernels that must agree: bit for bit on the whole sweep, or on every
// finite float beyond 10000.0, where every class takes the same big path.
TEST(VectorIdentities, KernelsThatShareARecipeAgreeOnTheSweep) {
  struct Pair {
    const char* a;
    const char* b;
    bool bigOnly;
  };
  const Pair kPairs[] = {
      {"own_nrxs_sSin_AvxLA", "own_nrxs_sSin_Sse2LA", false}, {"own_nrxs_sCos_AvxLA", "own_nrxs_sCos_Sse2LA", false},
      {"own_nrxs_sSin_AvxEP", "own_nrxs_sSin_Sse2EP", false}, {"own_nrxs_sCos_AvxEP", "own_nrxs_sCos_Sse2EP", false},
      {"own_nrxs_sCos_Ssse3EP", "own_nrxs_sCos_Sse2EP", false},
      {"own_nrxs_sSin_Sse2LA", "own_nrxs_sSin_Sse2HA", true},  {"own_nrxs_sCos_Sse2LA", "own_nrxs_sCos_Sse2HA", true},
      {"own_nrxs_sSin_Sse2EP", "own_nrxs_sSin_Sse2HA", true},  {"own_nrxs_sCos_Sse2EP", "own_nrxs_sCos_Sse2HA", true},
      {"own_nrxs_sCos_Ssse3EP", "own_nrxs_sCos_Sse2HA", true}, {"own_nrxs_sSin_AvxLA", "own_nrxs_sSin_Sse2HA", true},
      {"own_nrxs_sCos_AvxLA", "own_nrxs_sCos_Sse2HA", true},   {"own_nrxs_sSin_AvxEP", "own_nrxs_sSin_Sse2HA", true},
      {"own_nrxs_sCos_AvxEP", "own_nrxs_sCos_Sse2HA", true},   {"own_nrxs_sSin_Avx2LA", "own_nrxs_sSin_Avx2HA", true},
      {"own_nrxs_sCos_Avx2LA", "own_nrxs_sCos_Avx2HA", true},  {"own_nrxs_sSin_Avx2EP", "own_nrxs_sSin_Avx2HA", true},
      {"own_nrxs_sCos_Avx2EP", "own_nrxs_sCos_Avx2HA", true},
  };
  const std::vector<uint32_t>& bits = sweepPatterns();
  const std::vector<float>& x = sweepInputs();
  for (const Pair& p : kPairs) {
    const VectorKernel& a = nrxtest::vectorKernel(p.a);
    const VectorKernel& b = nrxtest::vectorKernel(p.b);
    if (!nrxtest::isaSupported(a.isa) || !nrxtest::isaSupported(b.isa)) continue;
    SCOPED_TRACE(::testing::Message() << p.a << " and " << p.b);
    nrxStatus sa = 0;
    nrxStatus sb = 0;
    const std::vector<float> ya = nrxtest::runBlocks(a, x, &sa);
    const std::vector<float> yb = nrxtest::runBlocks(b, x, &sb);
    EXPECT_EQ(sa, sb);
    int bad = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      if (p.bigOnly && (!std::isfinite(x[i]) || std::fabs(x[i]) <= 10000.0f)) continue;
      if (floatBits(ya[i]) != floatBits(yb[i]) && ++bad <= 5) {
        ADD_FAILURE() << std::hex << "x 0x" << bits[i] << ": 0x" << floatBits(ya[i]) << " and 0x" << floatBits(yb[i]);
      }
    }
    EXPECT_EQ(bad, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryClass, VectorSweep, ::testing::ValuesIn(nrxtest::vectorKernels()),
                         nrxtest::vectorKernelName);

}  // namespace
