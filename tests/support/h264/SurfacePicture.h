#ifndef QAST_TESTS_SUPPORT_H264_SURFACEPICTURE_H
#define QAST_TESTS_SUPPORT_H264_SURFACEPICTURE_H

#include <stdint.h>

#include "tests/support/h264/EncoderHarness.h"

namespace qast_test {
namespace h264 {

// The visible picture of the surface stand-in's frame index (RGBA) after the
// plain path of the gralloc blit: what a decoded surface-path picture must
// equal.
Visible plainBlitPicture(uint64_t index, uint32_t width, uint32_t height);

}  // namespace h264
}  // namespace qast_test

#endif
