// The large-order plan as a scalar model: the per-level split, the sizes
// the context and work buffer need, and the factor-pass twiddle tables,
// written from their rules with a quarter-wave sine function of its own.
#ifndef QAST_TESTS_SUPPORT_FFT_FFTLARGEMODEL_H
#define QAST_TESTS_SUPPORT_FFT_FFTLARGEMODEL_H

#include <cstdint>
#include <vector>

#include "tests/support/fft/FftModel.h"

namespace fftmodel {

// log2 of the sub-transform count of a level of this order (18..30).
int largeFactorOrder(int order);

// Context bytes of the large-path tables (without header) and work bytes.
struct LargeSizes {
  int64_t context;
  int64_t work;
};
LargeSizes largeSizes(int order);

// The factor-pass table of one level of order `order`: quad-split runs of
// (cos, -sin) in group, stage, u, r, m order, from the sine table of
// sineOrder. Only the groups [firstGroup, firstGroup + groupCount) are
// produced; groupCount < 0 means all.
std::vector<float> factorPassTable(int order, const float* sine, int sineOrder, int64_t firstGroup = 0,
                                   int64_t groupCount = -1);
// Bytes one group of that table takes.
int64_t factorPassGroupBytes(int order);

// The factor passes on quad-split data (floats, in place), one rounded
// operation at a time: general form for blockCount >= 2, the one-block form
// with half records otherwise; and the last pass, natural placement, into
// the values of all 4 quarterLen positions of the runs it makes.
void factor4(bool inverse, std::vector<float>& data, int quarterLen, int blockCount, const float* twd);
std::vector<Cf> factor4Last(bool inverse, const float* src, int quarterLen, int len, const float* twd);

// The large-order transform of x (2^order points, 18..28): each level's
// sub-transforms of the decimated inputs (the model's radix-4 kernel,
// scaled when `scaled`, or a nested level), then the factor passes per
// 64-column group with the level's factor-pass table.
std::vector<Cf> largeTransform(Direction dir, const std::vector<Cf>& x, const float* sine, int sineOrder, bool scaled,
                               float scale);

}  // namespace fftmodel

#endif
