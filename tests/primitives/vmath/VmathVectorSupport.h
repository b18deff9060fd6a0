#ifndef QAST_TESTS_PRIMITIVES_VMATH_VMATHVECTORSUPPORT_H
#define QAST_TESTS_PRIMITIVES_VMATH_VMATHVECTORSUPPORT_H

// The vector sine and cosine kernels as the tests see them: each with its
// function, instruction set, the model form of its blocks and of its tail,
// and whether this processor can run it.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "primitives/vmath/VmathKernels.h"
#include "tests/support/primitives/VmathSinCosModel.h"

namespace nrxtest {

enum class Isa { kSse2, kAvx, kAvx2 };

inline bool isaSupported(Isa isa) {
  switch (isa) {
    case Isa::kSse2:
      return true;
    case Isa::kAvx:
      return __builtin_cpu_supports("avx");
    case Isa::kAvx2:
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  }
  return false;
}

struct VectorKernel {
  const char* name;
  nrx::vmath::Kernel fn;
  bool cosine;
  Isa isa;

  ModelForm blockForm() const { return isa == Isa::kAvx2 ? ModelForm::kAvx2Block : ModelForm::kSse2; }
  ModelForm tailForm() const { return isa == Isa::kAvx2 ? ModelForm::kAvx2Tail : ModelForm::kSse2; }
  float model(float x, bool inTail) const {
    const ModelForm form = inTail ? tailForm() : blockForm();
    return cosine ? modelHaCos(x, form) : modelHaSin(x, form);
  }
};

inline std::ostream& operator<<(std::ostream& os, const VectorKernel& k) { return os << k.name; }

inline const std::vector<VectorKernel>& vectorKernels() {
  static const std::vector<VectorKernel> all = {
      {"own_nrxs_sSin_Sse2HA", own_nrxs_sSin_Sse2HA, false, Isa::kSse2},
      {"own_nrxs_sCos_Sse2HA", own_nrxs_sCos_Sse2HA, true, Isa::kSse2},
      {"own_nrxs_sSin_AvxHA", own_nrxs_sSin_AvxHA, false, Isa::kAvx},
      {"own_nrxs_sCos_AvxHA", own_nrxs_sCos_AvxHA, true, Isa::kAvx},
      {"own_nrxs_sSin_Avx2HA", own_nrxs_sSin_Avx2HA, false, Isa::kAvx2},
      {"own_nrxs_sCos_Avx2HA", own_nrxs_sCos_Avx2HA, true, Isa::kAvx2},
  };
  return all;
}

// A fixture parameterised by kernel that skips what the processor cannot run.
class VectorKernelTest : public ::testing::TestWithParam<VectorKernel> {
 protected:
  void SetUp() override {
    if (!isaSupported(GetParam().isa)) GTEST_SKIP() << GetParam().name << " needs an instruction set this processor lacks";
  }
  const VectorKernel& kernel() const { return GetParam(); }
};

inline std::string vectorKernelName(const ::testing::TestParamInfo<VectorKernel>& info) { return info.param.name; }

// Runs a kernel over x, with every element in a block (x.size() a multiple
// of 8) or every element in the tail (calls of at most 7 elements).
inline std::vector<float> runBlocks(const VectorKernel& k, const std::vector<float>& x, nrxStatus* status = nullptr) {
  std::vector<float> y(x.size());
  const nrxStatus st = k.fn(x.data(), y.data(), static_cast<int>(x.size()));
  if (status != nullptr) *status = st;
  return y;
}

inline std::vector<float> runTails(const VectorKernel& k, const std::vector<float>& x) {
  std::vector<float> y(x.size());
  for (size_t i = 0; i < x.size(); i += 7) {
    const size_t n = x.size() - i < 7 ? x.size() - i : 7;
    k.fn(x.data() + i, y.data() + i, static_cast<int>(n));
  }
  return y;
}

}  // namespace nrxtest

#endif
