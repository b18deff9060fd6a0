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
  ModelClass cls;

  ModelForm blockForm() const { return isa == Isa::kAvx2 ? ModelForm::kAvx2Block : ModelForm::kSse2; }
  ModelForm tailForm() const { return isa == Isa::kAvx2 ? ModelForm::kAvx2Tail : ModelForm::kSse2; }
  float model(float x, bool inTail) const { return modelSinCos(cls, cosine, x, inTail ? tailForm() : blockForm()); }
  // Elements per block: sixteen for the AVX2 low-accuracy kernels.
  size_t blockLength() const { return isa == Isa::kAvx2 && cls == ModelClass::kLA ? 16 : 8; }
};

inline std::ostream& operator<<(std::ostream& os, const VectorKernel& k) { return os << k.name; }

// Every vector kernel: the high-accuracy ones first, then the low-accuracy
// and the enhanced-performance ones.
inline const std::vector<VectorKernel>& vectorKernels() {
  using C = ModelClass;
  static const std::vector<VectorKernel> all = {
      {"own_nrxs_sSin_Sse2HA", own_nrxs_sSin_Sse2HA, false, Isa::kSse2, C::kHA},
      {"own_nrxs_sCos_Sse2HA", own_nrxs_sCos_Sse2HA, true, Isa::kSse2, C::kHA},
      {"own_nrxs_sSin_AvxHA", own_nrxs_sSin_AvxHA, false, Isa::kAvx, C::kHA},
      {"own_nrxs_sCos_AvxHA", own_nrxs_sCos_AvxHA, true, Isa::kAvx, C::kHA},
      {"own_nrxs_sSin_Avx2HA", own_nrxs_sSin_Avx2HA, false, Isa::kAvx2, C::kHA},
      {"own_nrxs_sCos_Avx2HA", own_nrxs_sCos_Avx2HA, true, Isa::kAvx2, C::kHA},
      {"own_nrxs_sSin_Sse2LA", own_nrxs_sSin_Sse2LA, false, Isa::kSse2, C::kLA},
      {"own_nrxs_sCos_Sse2LA", own_nrxs_sCos_Sse2LA, true, Isa::kSse2, C::kLA},
      {"own_nrxs_sSin_AvxLA", own_nrxs_sSin_AvxLA, false, Isa::kAvx, C::kLA},
      {"own_nrxs_sCos_AvxLA", own_nrxs_sCos_AvxLA, true, Isa::kAvx, C::kLA},
      {"own_nrxs_sSin_Avx2LA", own_nrxs_sSin_Avx2LA, false, Isa::kAvx2, C::kLA},
      {"own_nrxs_sCos_Avx2LA", own_nrxs_sCos_Avx2LA, true, Isa::kAvx2, C::kLA},
      {"own_nrxs_sSin_Sse2EP", own_nrxs_sSin_Sse2EP, false, Isa::kSse2, C::kEP},
      {"own_nrxs_sCos_Sse2EP", own_nrxs_sCos_Sse2EP, true, Isa::kSse2, C::kEP},
      {"own_nrxs_sCos_Ssse3EP", own_nrxs_sCos_Ssse3EP, true, Isa::kSse2, C::kEP},
      {"own_nrxs_sSin_AvxEP", own_nrxs_sSin_AvxEP, false, Isa::kAvx, C::kEP},
      {"own_nrxs_sCos_AvxEP", own_nrxs_sCos_AvxEP, true, Isa::kAvx, C::kEP},
      {"own_nrxs_sSin_Avx2EP", own_nrxs_sSin_Avx2EP, false, Isa::kAvx2, C::kEP},
      {"own_nrxs_sCos_Avx2EP", own_nrxs_sCos_Avx2EP, true, Isa::kAvx2, C::kEP},
  };
  return all;
}

// The kernels of one class, in the order above.
inline std::vector<VectorKernel> classKernels(ModelClass cls) {
  std::vector<VectorKernel> out;
  for (const VectorKernel& k : vectorKernels()) {
    if (k.cls == cls) out.push_back(k);
  }
  return out;
}

// The kernel of vectorKernels() by its name.
inline const VectorKernel& vectorKernel(const std::string& name) {
  for (const VectorKernel& k : vectorKernels()) {
    if (name == k.name) return k;
  }
  ADD_FAILURE() << "no kernel " << name;
  return vectorKernels()[0];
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
// of the kernel's block length) or every element in the tail (calls of at
// most 7 elements).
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
