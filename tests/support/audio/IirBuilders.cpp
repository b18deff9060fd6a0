/*
 * Builds IIR contexts of five kinds through the matching library calls, and offers simple taps and
 * header readers to go with them. stateSize gives the size of the buffer, and buildReal or
 * buildComplex fills it and runs the init for the kind. The returned object owns the memory the
 * context was built in, so it has to live as long as the context is used.
 */
#include "tests/support/audio/IirBuilders.h"

#include <cstring>

namespace nrxtest {
namespace iir {

int stateSize(Kind kind, int n) {
  int size = 0;
  switch (kind) {
    case Kind::kDirect: nrxsIIRGetStateSize_32f(n, &size); break;
    case Kind::kBiquad: nrxsIIRGetStateSize_BiQuad_32f(n, &size); break;
    case Kind::kDf1: nrxsIIRGetStateSize_BiQuad_DF1_32f(n, &size); break;
    case Kind::kComplexDirect: nrxsIIRGetStateSize_32fc(n, &size); break;
    case Kind::kComplexBiquad: nrxsIIRGetStateSize_BiQuad_32fc(n, &size); break;
  }
  return size;
}

RealBuilt buildReal(Kind kind, const float* taps, int n, const float* dly) {
  RealBuilt b;
  // The fill replaces zeros with a known pattern, so state that init leaves unwritten does not
  // look cleared.
  b.buffer.assign(static_cast<size_t>(stateSize(kind, n)), 0xCD);
  // Moving the result hands over the vector's heap block without relocating it, so ctx stays
  // valid.
  uint8_t* p = b.buffer.data();
  switch (kind) {
    case Kind::kDirect: b.status = nrxsIIRInit_32f(&b.ctx, taps, n, dly, p); break;
    case Kind::kBiquad: b.status = nrxsIIRInit_BiQuad_32f(&b.ctx, taps, n, dly, p); break;
    case Kind::kDf1: b.status = nrxsIIRInit_BiQuad_DF1_32f(&b.ctx, taps, n, dly, p); break;
    // A complex kind gets an error status and keeps a null ctx.
    default: b.status = nrxStatusWrongObject; break;
  }
  return b;
}

ComplexBuilt buildComplex(Kind kind, const nrx32fc* taps, int n, const nrx32fc* dly) {
  ComplexBuilt b;
  b.buffer.assign(static_cast<size_t>(stateSize(kind, n)), 0xCD);
  uint8_t* p = b.buffer.data();
  if (kind == Kind::kComplexDirect) {
    b.status = nrxsIIRInit_32fc(&b.ctx, taps, n, dly, p);
  } else if (kind == Kind::kComplexBiquad) {
    b.status = nrxsIIRInit_BiQuad_32fc(&b.ctx, taps, n, dly, p);
  } else {
    b.status = nrxStatusWrongObject;
  }
  return b;
}

std::vector<float> simpleRealTaps(Kind kind, int n) {
  std::vector<float> t;
  if (kind == Kind::kDirect) {
    // Order n takes b0 to bn, then a0 to an: for n = 2 that is six taps with t[0] = 1 and t[3] =
    // 2.
    t.assign(2 * static_cast<size_t>(n) + 2, 0.0f);
    t[0] = 1.0f;
    t[static_cast<size_t>(n) + 1] = 2.0f;
  } else {
    // Both biquad kinds take six taps a section, b0, b1, b2, a0, a1, a2.
    for (int k = 0; k < n; ++k) t.insert(t.end(), {1.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f});
  }
  return t;
}

std::vector<nrx32fc> simpleComplexTaps(Kind kind, int n) {
  const nrx32fc z{0.0f, 0.0f};
  std::vector<nrx32fc> t;
  if (kind == Kind::kComplexDirect) {
    t.assign(2 * static_cast<size_t>(n) + 2, z);
    t[0] = {1.0f, 0.0f};
    t[static_cast<size_t>(n) + 1] = {2.0f, 0.0f};
  } else {
    for (int k = 0; k < n; ++k) t.insert(t.end(), {{1.0f, 0.0f}, z, z, {2.0f, 0.0f}, z, z});
  }
  return t;
}

namespace {
// Copies the bytes out, so the read needs neither an aligned offset nor a matching object type.
template <class T>
T at(const void* ctx, size_t offset) {
  T v;
  std::memcpy(&v, static_cast<const uint8_t*>(ctx) + offset, sizeof v);
  return v;
}
}  // namespace

uint32_t idOf(const void* ctx) { return at<uint32_t>(ctx, 0); }
int32_t orderOf(const void* ctx) { return at<int32_t>(ctx, 24); }
int32_t numBqOf(const void* ctx) { return at<int32_t>(ctx, 48); }
int32_t ownedOf(const void* ctx) { return at<int32_t>(ctx, 76); }
const float* pointerAt(const void* ctx, size_t offset) { return at<const float*>(ctx, offset); }

}  // namespace iir
}  // namespace nrxtest
