// The error-report hooks of the vector math functions. They do nothing: a
// host that wants the reports interposes its own definition, which the
// kernels reach because they call these by their exported names.
#include "primitives/vmath/VmathKernels.h"

extern "C" {

void own_nrxs_sError(int, int, const float*, const float*, float*, float*, const void*, ...) {}

void own_nrxs_dError(int, int, const double*, const double*, double*, double*, const void*, ...) {}

void own_nrxs_cError(int, int, const nrx32fc*, const nrx32fc*, nrx32fc*, nrx32fc*, const void*, ...) {}

void own_nrxs_zError(int, int, const nrx64fc*, const nrx64fc*, nrx64fc*, nrx64fc*, const void*, ...) {}

}  // extern "C"
