// The exported x87 and SSE control helpers and the double classifiers.
// C++ code inside the library uses the scoped helpers of FpControl.h; these
// C entry points exist for callers that want the words themselves.
#ifndef NRX_CORE_FPHELPERS_H
#define NRX_CORE_FPHELPERS_H

#include <cstdint>

extern "C" {

uint32_t ps_get_cw_fpu(void);
uint32_t ps_set_cw_fpu(uint32_t value, uint32_t mask);
uint32_t ps_get_sw_fpu(void);
uint32_t ps_clear_fpu(void);
void nrx_set_cw_fpu(uint32_t cw);
uint32_t nrx_set_rcpc_fpu(uint32_t value, uint32_t mask);
uint32_t ps_get_ssx(void);
uint32_t ps_set_ssx(uint32_t value, uint32_t mask);
void nrx_set_cw_ssx(uint32_t mxcsr);
uint32_t nrx_set_rc_ssx(uint32_t rc);
uint32_t nrx_clear_ssx(void);
int32_t nrx_tst_daz_ssx(void);
uint32_t nrx_control87(uint32_t newWord, uint32_t mask);
uint32_t nrx_status87(void);
uint32_t nrx_clear87(void);
int32_t nrx_isnan(double x);
int32_t nrx_finite(double x);

}  // extern "C"

namespace nrx {
namespace fpenv {

// Bits of the abstract control and status words of nrx_control87,
// nrx_status87 and nrx_clear87.
constexpr uint32_t kAbsInexact = 0x1;
constexpr uint32_t kAbsUnderflow = 0x2;
constexpr uint32_t kAbsOverflow = 0x4;
constexpr uint32_t kAbsZeroDivide = 0x8;
constexpr uint32_t kAbsInvalid = 0x10;
constexpr uint32_t kAbsDenormal = 0x80000;
constexpr uint32_t kAbsRoundMask = 0x300;
constexpr uint32_t kAbsPrecisionMask = 0x30000;
constexpr uint32_t kAbsPrecision64 = 0x0;
constexpr uint32_t kAbsPrecision53 = 0x10000;
constexpr uint32_t kAbsPrecision24 = 0x20000;
constexpr uint32_t kAbsInfinity = 0x40000;

}  // namespace fpenv
}  // namespace nrx

#endif
