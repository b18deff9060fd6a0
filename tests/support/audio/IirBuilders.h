// IIR contexts built in caller memory for the tests, one per kind, with the
// buffer kept beside the context.
#ifndef QAST_TESTS_SUPPORT_AUDIO_IIRBUILDERS_H
#define QAST_TESTS_SUPPORT_AUDIO_IIRBUILDERS_H

#include <nrx.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace nrxtest {
namespace iir {

enum class Kind { kDirect, kBiquad, kDf1, kComplexDirect, kComplexBiquad };

template <class Ctx>
struct Built {
  std::vector<uint8_t> buffer;
  Ctx* ctx = nullptr;
  nrxStatus status = nrxStatusOk;
  Built() = default;
  Built(Built&&) = default;
  Built& operator=(Built&&) = default;
};

using RealBuilt = Built<nrxsIIRContext_32f>;
using ComplexBuilt = Built<nrxsIIRContext_32fc>;

int stateSize(Kind kind, int n);
RealBuilt buildReal(Kind kind, const float* taps, int n, const float* dly = nullptr);
ComplexBuilt buildComplex(Kind kind, const nrx32fc* taps, int n, const nrx32fc* dly = nullptr);

// Valid taps of a kind for an order or section count: b0 = 1, a0 = 2 and
// everything else zero.
std::vector<float> simpleRealTaps(Kind kind, int n);
std::vector<nrx32fc> simpleComplexTaps(Kind kind, int n);

// Header fields at their offsets on this build.
uint32_t idOf(const void* ctx);
int32_t orderOf(const void* ctx);
int32_t numBqOf(const void* ctx);
int32_t ownedOf(const void* ctx);
const float* pointerAt(const void* ctx, size_t offset);

}  // namespace iir
}  // namespace nrxtest

#endif
