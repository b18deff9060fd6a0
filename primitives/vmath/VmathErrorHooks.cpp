// The error-report hooks of the vector math functions. They do nothing: a
// host that wants the reports interposes its own definition, which the
// kernels reach because they call these by their exported names. They are
// weak, so a program that links these objects itself (the primitives'
// tests) can still define its own.
#include "primitives/vmath/VmathKernels.h"

#define NRX_DEFAULT_HOOK __attribute__((weak))

extern "C" {

NRX_DEFAULT_HOOK void own_nrxs_sError(int, int, const float*, const float*, float*, float*, const void*, ...) {}

NRX_DEFAULT_HOOK void own_nrxs_dError(int, int, const double*, const double*, double*, double*, const void*, ...) {}

NRX_DEFAULT_HOOK void own_nrxs_cError(int, int, const nrx32fc*, const nrx32fc*, nrx32fc*, nrx32fc*, const void*,
                                      ...) {}

NRX_DEFAULT_HOOK void own_nrxs_zError(int, int, const nrx64fc*, const nrx64fc*, nrx64fc*, nrx64fc*, const void*,
                                      ...) {}

}  // extern "C"
