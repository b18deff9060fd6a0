// The low-accuracy and enhanced-performance kernels: their listed values
// bit for bit in a block and in the tail (and the model's), the hook calls
// of the eight- and sixteen-element blocks, and the cosines whose
// non-finite test looks at x + pi/2 under a directed rounding.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "primitives/vmath/VmathKernels.h"
#include "tests/primitives/vmath/VmathVectorSupport.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/VmathErrorHook.h"
#include "tests/support/primitives/VmathReference.h"
#include "tests/support/primitives/VmathSinCosModel.h"

namespace {

using nrxtest::floatBits;
using nrxtest::floatFromBits;
using nrxtest::Isa;
using nrxtest::ModelClass;
using nrxtest::VectorKernel;

// One listed value: which kernels it holds for, x and the result. An
// empty list of names means every kernel of the class and function.
struct Listed {
  bool cosine;
  uint32_t x;
  uint32_t want;
  std::vector<std::string> only;  // the kernels it holds for; empty: all of the class
  std::vector<std::string> except;
};

const std::vector<std::string> kLaSse2Avx = {"own_nrxs_sSin_Sse2LA", "own_nrxs_sCos_Sse2LA", "own_nrxs_sSin_AvxLA",
                                              "own_nrxs_sCos_AvxLA"};
const std::vector<std::string> kLaAvx2 = {"own_nrxs_sSin_Avx2LA", "own_nrxs_sCos_Avx2LA"};
const std::vector<std::string> kEpAvx2 = {"own_nrxs_sSin_Avx2EP", "own_nrxs_sCos_Avx2EP"};

// Rows both classes share: the big-argument path and the arguments whose
// result is exact.
std::vector<Listed> sharedRows() {
  return {
      {false, 0x00000000, 0x00000000, {}, {}}, {true, 0x00000000, 0x3F800000, {}, {}},
      {false, 0x80000000, 0x80000000, {}, {}}, {true, 0x80000000, 0x3F800000, {}, {}},
      {false, 0x00000001, 0x00000001, {}, {}}, {true, 0x00000001, 0x3F800000, {}, {}},
      {true, 0x0DA24260, 0x3F800000, {}, {}},  {false, 0x3FC90FDB, 0x3F800000, {}, {}},
      {true, 0x40490FDB, 0xBF800000, {}, {}},  {false, 0x461C4001, 0xBE9CF359, {}, {}},
      {true, 0x461C4001, 0xBF73ACDD, {}, {}},  {false, 0xC61C4001, 0x3E9CF359, {}, {}},
      {true, 0xC61C4001, 0xBF73ACDD, {}, {}},  {false, 0x49742400, 0xBEB33259, {}, {}},  // 1000000.0
      {true, 0x49742400, 0x3F6FCEFD, {}, {}},  {false, 0x4B000000, 0x3EDD4FA3, {}, {}},  // 8388608.0
      {true, 0x4B000000, 0xBF66D965, {}, {}},  {false, 0x7F7FFFFF, 0xBF0599B3, {}, {}},  // FLT_MAX
      {true, 0x7F7FFFFF, 0x3F5A5F96, {}, {}},  {false, 0xFF7FFFFF, 0x3F0599B3, {}, {}},
      {true, 0xFF7FFFFF, 0x3F5A5F96, {}, {}},
  };
}

std::vector<Listed> laRows() {
  std::vector<Listed> rows = sharedRows();
  const std::vector<Listed> own = {
      {false, 0x0DA24260, 0x0DA24260, {}, {}},  // 1e-30
      {false, 0x3F800000, 0x3F576AA4, {}, {}},
      {true, 0x3F800000, 0x3F0A5140, {}, {}},
      {true, 0x3FC90FDB, 0xB33BBD2E, {}, {}},
      {false, 0x40490FDB, 0xB3BBBD2E, {}, {}},
      {false, 0x461C4000, 0xBE9C797D, {}, {}},  // 10000.0
      {true, 0x461C4000, 0xBF73C074, {}, {}},
      {false, 0xC61C4000, 0x3E9C797D, {}, {}},
      {true, 0xC61C4000, 0xBF73C074, {}, {}},
      {false, 0x60AD78EC, 0x3F281569, {}, {}},  // 1e20
      {true, 0x60AD78EC, 0x3F411723, {}, {}},
      // cos x and cos(-x) differ: the cosine works on x with its sign.
      {true, 0x43F054F4, 0xBF800000, kLaSse2Avx, {}},
      {true, 0xC3F054F4, 0xBF7FFFFF, kLaSse2Avx, {}},
      {true, 0x45582E4D, 0xBF7FFFFE, kLaSse2Avx, {}},
      {true, 0xC5582E4D, 0xBF7FFFFF, kLaSse2Avx, {}},
      // Where the fused roundings move the result.
      {false, 0x3F71B697, 0x3F4F5DB5, kLaAvx2, {}},
      {false, 0x3F71B697, 0x3F4F5DB4, kLaSse2Avx, {}},
      {true, 0x3E9A1BEA, 0x3F747DA5, kLaAvx2, {}},
      {true, 0x3E9A1BEA, 0x3F747DA6, kLaSse2Avx, {}},
      {true, 0x460869F2, 0xBF7FFFFE, kLaAvx2, {}},
      {true, 0xC60869F2, 0xBF7FFFFF, kLaAvx2, {}},
      {true, 0x4616807E, 0x3F7FFFFF, kLaAvx2, {}},
      {true, 0xC616807E, 0x3F800000, kLaAvx2, {}},
      {false, 0x501502F9, 0xBEF99A64, kLaAvx2, {}},  // 1e10
      {true, 0x501502F9, 0x3F5F84C5, kLaAvx2, {}},
      {true, 0x49EE29BC, 0xBEB48962, kLaAvx2, {}},
      {false, 0xDBBB69B0, 0x3F113B41, kLaAvx2, {}},
      {true, 0x54CE44E2, 0xBF3E125A, kLaAvx2, {}},
      // Beyond 1 in magnitude, unclamped.
      {false, 0x3FC90C13, 0x3F800001, kLaAvx2, {}},
      {false, 0x3FC90C13, 0x3F7FFFFF, kLaSse2Avx, {}},
      {true, 0x44019738, 0xBF800001, kLaAvx2, {}},
  };
  rows.insert(rows.end(), own.begin(), own.end());
  return rows;
}

std::vector<Listed> epRows() {
  std::vector<Listed> rows = sharedRows();
  const std::vector<Listed> own = {
      {false, 0x0DA24260, 0x0DA23D9D, {}, {}},  // 1e-30
      {false, 0x3F800000, 0x3F576F42, {}, {}},
      {true, 0x3F800000, 0x3F0A534F, {}, {}},
      {true, 0x3FC90FDB, 0xB33BB7AB, {}, {}},
      {false, 0x40490FDB, 0xB3BBB7AB, {}, {}},
      {false, 0x461C4000, 0xBE9C7779, {}, {}},  // 10000.0
      {true, 0x461C4000, 0xBF73BB70, {}, kEpAvx2},
      {true, 0x461C4000, 0xBF73BB6F, kEpAvx2, {}},
      {false, 0xC61C4000, 0x3E9C7779, {}, {}},
      {true, 0xC61C4000, 0xBF73BB70, {}, kEpAvx2},
      {true, 0xC61C4000, 0xBF73BB6F, kEpAvx2, {}},
      {true, 0x46117EB9, 0x3F800001, {}, {}},  // 9311.681, beyond 1
      {true, 0xC6117EB9, 0x3F7FFFFF, {}, {}},
      {true, 0xC606D7D2, 0xBF7FFFFE, kEpAvx2, {}},
      {true, 0xC606D7D2, 0xBF800002, {}, kEpAvx2},
      {false, 0x46117EB9, 0x3822D064, kEpAvx2, {}},
      {false, 0x46117EB9, 0x3822D068, {}, kEpAvx2},
      {false, 0xC61768F9, 0xBF7FFFE3, kEpAvx2, {}},
      {false, 0xC61768F9, 0xBF80000A, {}, kEpAvx2},
      {true, 0x49EE29BC, 0xBEB48962, kEpAvx2, {}},
      {true, 0x49EE29BC, 0xBEB48963, {}, kEpAvx2},
      {false, 0xDBBB69B0, 0x3F113B41, kEpAvx2, {}},
      {false, 0xDBBB69B0, 0x3F113B40, {}, kEpAvx2},
      {true, 0x33D6BF95, 0x3F800001, kEpAvx2, {}},  // 1e-7
      {true, 0x33D6BF95, 0x3F800000, {}, kEpAvx2},
  };
  rows.insert(rows.end(), own.begin(), own.end());
  return rows;
}

bool listed(const std::vector<std::string>& names, const char* name) {
  for (const std::string& n : names) {
    if (n == name) return true;
  }
  return false;
}

bool holdsFor(const Listed& row, const VectorKernel& k) {
  if (row.cosine != k.cosine) return false;
  if (!row.only.empty() && !listed(row.only, k.name)) return false;
  return !listed(row.except, k.name);
}

class ClassValues : public nrxtest::VectorKernelTest {};

// Each listed input filling a block and alone in the tail.
TEST_P(ClassValues, ListedValuesInABlockAndInTheTail) {
  const std::vector<Listed> rows = kernel().cls == ModelClass::kLA ? laRows() : epRows();
  const size_t blk = kernel().blockLength();
  int checked = 0;
  for (const Listed& row : rows) {
    if (!holdsFor(row, kernel())) continue;
    ++checked;
    SCOPED_TRACE(::testing::Message() << std::hex << "x 0x" << row.x);
    const std::vector<float> x(blk, floatFromBits(row.x));
    std::vector<float> y(blk);
    ASSERT_EQ(kernel().fn(x.data(), y.data(), static_cast<int>(blk)), nrxStatusOk);
    for (size_t i = 0; i < blk; ++i) EXPECT_EQ(floatBits(y[i]), row.want) << "in a block, lane " << i;
    float alone = 0.0f;
    ASSERT_EQ(kernel().fn(x.data(), &alone, 1), nrxStatusOk);
    EXPECT_EQ(floatBits(alone), row.want) << "in the tail";
    EXPECT_EQ(floatBits(kernel().model(x[0], false)), row.want) << "the model";
  }
  EXPECT_GT(checked, 10);
}

INSTANTIATE_TEST_SUITE_P(LowAccuracy, ClassValues, ::testing::ValuesIn(nrxtest::classKernels(ModelClass::kLA)),
                         nrxtest::vectorKernelName);
INSTANTIATE_TEST_SUITE_P(EnhancedPerformance, ClassValues,
                         ::testing::ValuesIn(nrxtest::classKernels(ModelClass::kEP)), nrxtest::vectorKernelName);

// Infinities in a block of eight, of sixteen, and in the tail: one hook
// call each, in order; the same results in place.
TEST(ClassHook, EachInfinityOfTheWiderBlocksInOrder) {
  struct Case {
    const char* kernel;
    int len;
    std::vector<int> infinities;
  };
  const Case kCases[] = {
      {"own_nrxs_sSin_AvxLA", 11, {2, 6, 9}},   {"own_nrxs_sCos_AvxLA", 11, {2, 6, 9}},
      {"own_nrxs_sSin_Avx2LA", 18, {8, 9, 17}}, {"own_nrxs_sCos_Avx2LA", 18, {8, 9, 17}},
      {"own_nrxs_sSin_Avx2LA", 33, {0, 15, 16, 31, 32}},
  };
  for (const Case& c : kCases) {
    const VectorKernel& k = nrxtest::vectorKernel(c.kernel);
    if (!nrxtest::isaSupported(k.isa)) continue;
    SCOPED_TRACE(::testing::Message() << c.kernel << ", len " << c.len);
    std::vector<float> x(static_cast<size_t>(c.len));
    for (int i = 0; i < c.len; ++i) x[i] = 0.25f * static_cast<float>(i) - 3.0f;
    for (int i : c.infinities) x[i] = i % 2 == 0 ? __builtin_inff() : -__builtin_inff();
    std::vector<float> out(x.size());
    std::vector<int> indices;
    {
      nrxtest::ErrorHookRecorder recorder;
      EXPECT_EQ(k.fn(x.data(), out.data(), c.len), nrxStatusInfiniteInput);
      for (const nrxtest::ErrorHookCall& call : recorder.calls()) indices.push_back(call.index);
    }
    EXPECT_EQ(indices, c.infinities);
    std::vector<float> in = x;
    nrxtest::ErrorHookRecorder recorder;
    EXPECT_EQ(k.fn(in.data(), in.data(), c.len), nrxStatusInfiniteInput);
    EXPECT_EQ(recorder.calls().size(), c.infinities.size());
    for (int i = 0; i < c.len; ++i) {
      EXPECT_EQ(floatBits(in[i]), floatBits(out[i])) << "element " << i;
      const bool inf = (floatBits(x[i]) & 0x7FFFFFFFu) == 0x7F800000u;
      EXPECT_EQ(floatBits(out[i]), inf ? 0xFFC00000u : floatBits(k.model(x[i], false))) << "element " << i;
    }
  }
}

// Under round-up FLT_MAX + pi/2 is infinite: the cosines that test u flag
// the lane, the handler sees a finite x and keeps the big-path value, so
// no hook is called and the status stays 0.
TEST(ClassHook, TheSumTestUnderRoundUpFlagsNoFiniteArgument) {
  for (const char* name : {"own_nrxs_sCos_AvxEP", "own_nrxs_sCos_Avx2EP", "own_nrxs_sCos_Avx2LA"}) {
    const VectorKernel& k = nrxtest::vectorKernel(name);
    if (!nrxtest::isaSupported(k.isa)) continue;
    SCOPED_TRACE(name);
    for (int len : {1, 5, 16, 21}) {
      SCOPED_TRACE(::testing::Message() << "len " << len);
      const std::vector<float> x(static_cast<size_t>(len), floatFromBits(0x7F7FFFFFu));
      std::vector<float> y(x.size());
      nrxtest::ErrorHookRecorder recorder;
      const uint32_t saved = nrxtest::readMxcsr();
      nrxtest::writeMxcsr(0x5F80u);  // round up, every exception masked
      const nrxStatus st = k.fn(x.data(), y.data(), len);
      nrxtest::writeMxcsr(saved);
      EXPECT_EQ(st, nrxStatusOk);
      EXPECT_TRUE(recorder.calls().empty());
      for (float v : y) EXPECT_TRUE(std::isfinite(v)) << std::hex << "0x" << floatBits(v);
    }
  }
}

}  // namespace
