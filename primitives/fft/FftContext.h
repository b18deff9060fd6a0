// The memory layout of the three FFT context types, shared by the context
// functions, the transforms and every later user of a context (real
// transforms, the large-order plan, the MDCT).
//
// A context starts at the caller's memory rounded up to 64 bytes. Its
// header is 22 words; the address words are pointer fields of 8 bytes and
// every word sits at its natural alignment, so the header takes 128
// bytes:
//
//   byte  word  field          meaning
//      0     0  id             4 (_C_32fc), 5 (_C_32f), 6 (_R_32f); 0 once freed
//      4     1  order          log2 of the length (real: of the real length)
//      8     2  scaleForward   1: the forward transform multiplies by scale
//     12     3  scaleInverse   1: the inverse transform multiplies by scale
//     16     4  scale          1/N, 1/sqrt(N) or 0.0 (float)
//     20     5  hint           as passed; never read
//     24     6  workBytes      bytes of work buffer a transform uses (0: none)
//     28     7  owned          1 when InitAlloc allocated the memory
//     32     8  (reserved)
//     40     9  allocation     what Free releases when owned
//     48    10  bitRev         Norm bit-reversal table, always ctx + 128
//     56    11  twiddle        radix-4 twiddle table
//     64 12,13  (reserved)
//     72    14  realRec        real recombination table (real contexts)
//     80    15  ccsRec         CCS recombination table (real contexts)
//     88 16-18  (reserved)
//    104    19  level0         large-order factor-pass tables, levels 0
//    112    20  level1           and 1
//    120    21  (reserved)
//
// Behind the header, by type and order (each table after the bit-reversal
// table starts at the 64-aligned address its builder returned):
//   complex 0..5    nothing; the small kernels have their twiddles built in
//   complex 6..17   Norm table of the order, radix-4 table of the order
//   real 0..4       nothing
//   real 5..6       real and CCS recombination tables from ctx + 128
//   real 7..18      Norm and radix-4 tables of order - 1, then the real and
//                   CCS recombination tables of the order
// The address words point into the context itself, so a built context is
// read-only and cannot be moved.
#ifndef NRX_FFT_FFTCONTEXT_H
#define NRX_FFT_FFTCONTEXT_H

#include <nrx.h>

#include <cstddef>
#include <cstdint>

#include "primitives/core/Context.h"

namespace nrx {
namespace fft {

constexpr uint32_t kIdComplex = 4;
constexpr uint32_t kIdSplit = 5;
constexpr uint32_t kIdReal = 6;

constexpr int32_t kFlagScaleForward = 1;
constexpr int32_t kFlagScaleInverse = 2;
constexpr int32_t kFlagScaleSqrt = 4;
constexpr int32_t kFlagNoScale = 8;

// Orders the small kernels serve (complex) and the radix-4 path reaches.
constexpr int kMaxSmallOrder = 5;
constexpr int kMaxSmallRealOrder = 4;
constexpr int kMaxRadix4Order = 17;
// Orders every context type accepts at all; above the radix-4 path lies
// the large-order plan.
constexpr int kMaxComplexOrder = 28;
constexpr int kMaxRealOrder = 29;
// The fixed quarter-wave sine table serves every order up to this one.
constexpr int kFixedSineOrder = 10;

struct ContextHeader {
  uint32_t id;
  int32_t order;
  int32_t scaleForward;
  int32_t scaleInverse;
  float scale;
  int32_t hint;
  int32_t workBytes;
  int32_t owned;
  int32_t reserved8;
  void* allocation;
  uint32_t* bitRev;
  float* twiddle;
  int32_t reserved12;
  int32_t reserved13;
  float* realRec;
  float* ccsRec;
  int32_t reserved16;
  int32_t reserved17;
  int32_t reserved18;
  float* level0;
  float* level1;
  int32_t reserved21;
};

constexpr size_t kHeaderBytes = sizeof(ContextHeader);
constexpr size_t kAlign = 64;

// Contexts, the tables after the bit-reversal table and work buffers all
// start on 64-byte boundaries.
template <typename T>
inline T* alignUp64(T* p) {
  return nrx::context::placeAt<kAlign>(p);
}

inline ContextHeader* header(void* ctx) { return static_cast<ContextHeader*>(ctx); }
inline const ContextHeader* header(const void* ctx) { return static_cast<const ContextHeader*>(ctx); }

// The first table byte: right behind the header.
inline uint8_t* tablesOf(ContextHeader* h) { return reinterpret_cast<uint8_t*>(h) + kHeaderBytes; }

}  // namespace fft
}  // namespace nrx

#endif
