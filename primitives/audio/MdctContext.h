// The MDCT context as its functions lay it out and the transforms read it,
// the table builders and the kernels of the power-of-two path.
//
// A context built in caller memory starts at the caller's pointer rounded
// up to 64: the header, the twiddle table at base + 64 and, for powers of
// two, the FFT context of N/4 points at the first 64-byte boundary after
// the table. The header's two pointer fields are 8 bytes, each at the next
// multiple of 8, so it is 40 bytes and still ends before
// the table.
#ifndef NRX_AUDIO_MDCTCONTEXT_H
#define NRX_AUDIO_MDCTCONTEXT_H

#include <nrx.h>

#include <cstddef>
#include <cstdint>

namespace nrx::mdct {

constexpr uint32_t kForwardId = 55;
constexpr uint32_t kInverseId = 56;
constexpr size_t kAlign = 64;
constexpr size_t kTableOffset = 64;

struct Header {
  uint32_t id;        // kForwardId or kInverseId while valid, 0 once freed
  int32_t len;        // N
  int32_t workSize;   // bytes of work buffer one transform needs
  int32_t fftOrder;   // log2(N/4) for powers of two, else 0; never read
  int32_t owned;      // 1 when InitAlloc allocated the parts
  float* twiddles;    // N/2 floats: pair layout (12, 36) or block layout
  nrxsFFTContext_C_32fc* fftContext;  // null for 12 and 36
};

constexpr size_t kHeaderBytes = sizeof(Header);
static_assert(kHeaderBytes <= kTableOffset, "the header ends before the table");

// The lengths that have a fixed path instead of an FFT.
inline bool isFixedLength(int n) { return n == 12 || n == 36; }

}  // namespace nrx::mdct

extern "C" {

// Build the context of one direction in caller memory: the header at
// pMemContext rounded up to 64, the table scaled by s, the FFT context of
// N/4 points for powers of two (pMemInit its scratch). N, the pointers and
// the sizes have been checked.
nrxStatus ownsMDCTFwdInitTables_32f(nrxsMDCTFwdContext_32f** ppContext, int N, uint8_t* pMemContext,
                                    uint8_t* pMemInit, int id, double s);
nrxStatus ownsMDCTInvInitTables_32f(nrxsMDCTInvContext_32f** ppContext, int N, uint8_t* pMemContext,
                                    uint8_t* pMemInit, int id, double s);

// The four linear passes of the power-of-two path, N/32 steps of four-wide
// SSE, each over one 64-byte block of the block-layout table. The work
// side (pDst of the pre-twiddles, pSrc of the post-twiddles) is 64-byte
// aligned; the caller's side may have any 4-byte alignment.
void nrxs_MDCTFwdPreProcPow2_32f(const float* pSrc, float* pDst, int N, const float* pTwiddles);
void nrxs_MDCTFwdPostProcPow2_32f(const float* pSrc, float* pDst, int N, const float* pTwiddles);
void nrxs_MDCTInvPreProcPow2_32f(const float* pSrc, float* pDst, int N, const float* pTwiddles);
void nrxs_MDCTInvPostProcPow2_32f(const float* pSrc, float* pDst, int N, const float* pTwiddles);

}  // extern "C"

namespace nrx::mdct {

// The fixed paths: the forward ones around a 3-point or 3 x 3 DFT, the
// inverse ones without table; none needs the work area. Each reads all of
// its input before it writes.
void forward12or36(const float* src, float* dst, int n, const float* pairs);
void inverse12(const float* src, float* dst);
void inverse36(const float* src, float* dst);

}  // namespace nrx::mdct

#endif
