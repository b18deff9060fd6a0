#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_VMATHSINCOSMODEL_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_VMATHSINCOSMODEL_H

// A scalar model of the vector sine and cosine kernels, one element at a
// time in plain float and double arithmetic, std::fma where the eight-lane
// fused kernels fuse. It is written from the kernels' operation lists, not
// from their code, and computes its own tables from their rules with MPFR
// (tests that use it link mpfr and gmp), so a kernel that matches it bit
// for bit matches the recipe.
//
// An element's result is the frame's: the class's main path when
// |x| <= 10000.0, else the big-argument path, and for a non-finite x the
// special value (the default NaN for an infinity, the NaN made quiet for a
// NaN). Each accuracy class has its main path; they share modelElement.

#include <cstdint>

namespace nrxtest {

// Which operation list an element follows.
enum class ModelForm {
  kSse2,       // every operation rounded: the SSE2 and AVX kernels
  kAvx2Block,  // fused where the AVX2 kernels fuse, in a block of eight
  kAvx2Tail,   // the same in the tail, where two sums of the reduction stay unfused
};

// The tables by their rules. Value rows as float bit patterns (w0, w1, w2,
// w3), j = 0 to 255; reduction rows as three words, most significant first,
// e = 0 to 255.
struct ModelValueRow {
  uint32_t w0;
  uint32_t w1;
  uint32_t w2;
  uint32_t w3;
};
const ModelValueRow& modelSinValueRow(int j);
const ModelValueRow& modelCosValueRow(int j);
struct ModelReductionRow {
  uint32_t hi;
  uint32_t mid;
  uint32_t lo;
};
const ModelReductionRow& modelReductionRow(int e);

// The two 32-bit words A:B of the turn fraction of |x| (the digit sum with
// its omissions), and the big-argument path's value for any x.
void modelTurnFraction(float x, uint32_t* a, uint32_t* b);
float modelBigPath(float x, bool cosine, ModelForm form);

// The high-accuracy main path, for |x| <= 10000.0; fused for the AVX2 forms.
float modelHaMain(float x, bool cosine, bool fused);

// The low-accuracy and enhanced-performance main paths, for |x| <= 10000.0;
// fused for the AVX2 forms (the low-accuracy cosine then with its own
// coefficients).
float modelLaMain(float x, bool cosine, bool fused);
float modelEpMain(float x, bool cosine, bool fused);

// The whole element given its main-path value: big path, special values.
float modelElement(float x, float mainValue, bool cosine, ModelForm form);

// The high-accuracy kernels, element by element.
float modelHaSin(float x, ModelForm form);
float modelHaCos(float x, ModelForm form);
// Both at once, the reduction of a big argument shared.
void modelHaSinCos(float x, ModelForm form, float* s, float* c);
// Every class's kernels, element by element.
enum class ModelClass { kLA, kHA, kEP };
float modelSinCos(ModelClass cls, bool cosine, float x, ModelForm form);

// Sine and cosine in the SSE2 form and in the AVX2 block form, the
// reduction shared by all four.
void modelHaSinCosBothForms(float x, float sse2[2], float avx2Block[2]);

}  // namespace nrxtest

#endif
