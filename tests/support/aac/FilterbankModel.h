// A long-double model of the encoder's filterbank, written from the AAC
// window definitions and the MDCT by its definition: the KBD and sine
// windows, the windowing of every window sequence, analysis, synthesis
// with overlap-add, and the SSR synthesis of one frame.
#ifndef QAST_TESTS_SUPPORT_AAC_FILTERBANKMODEL_H
#define QAST_TESTS_SUPPORT_AAC_FILTERBANKMODEL_H

#include <vector>

#include "tests/support/audio/MdctReference.h"

namespace nrxtest {
namespace aac {

using Samples = std::vector<long double>;

// The full KBD window of n entries: w[i] = sqrt(sum_{p<=i} K(p) /
// sum_{p<=n/2} K(p)) on the rising half, mirrored on the falling one, with
// K(p) = I0(pi alpha sqrt(1 - ((p - n/4) / (n/4))^2)).
Samples kbdWindow(int n, int alpha);
// The full sine window sin((i + 1/2) pi / n).
Samples sineWindow(int n);

// Window sequences: 0 ONLY_LONG, 1 LONG_START, 2 EIGHT_SHORT, 3 LONG_STOP;
// shapes: 0 sine, otherwise KBD.
class FilterbankModel {
 public:
  // ssr: the lengths 512 and 64 instead of 2048 and 256.
  explicit FilterbankModel(bool ssr = false);

  int longLength() const { return mLong; }
  int shortLength() const { return mShort; }
  const Samples& longWindow(int shape) const { return shape != 0 ? mKbdLong : mSineLong; }
  const Samples& shortWindow(int shape) const { return shape != 0 ? mKbdShort : mSineShort; }

  // The windowed block of x (2048 samples) for a long sequence, or the eight
  // windowed 256-sample blocks of EIGHT_SHORT (window k at 256k); with
  // singleShort one short block of x[0..255].
  Samples windowed(const float* x, int sequence, int shape, int prevShape, bool singleShort = false) const;
  // The spectrum FilterbankEnc computes: 1024 lines, eight blocks of 128,
  // or 128 with singleShort.
  Samples analyse(const float* x, int sequence, int shape, int prevShape, bool singleShort = false) const;
  // FilterbankDec: time = the windowed first half plus overlapIn; the
  // second half becomes the new overlap.
  void synthesise(const float* spec, const Samples& overlapIn, int sequence, int shape, int prevShape,
                  Samples* time, Samples* overlapOut) const;
  // FilterbankDecSSR (an ssr model): 512 windowed samples of one frame.
  Samples synthesiseSsr(const float* spec, int sequence, int shape, int prevShape) const;

 private:
  int mLong;
  int mShort;
  Samples mKbdLong, mKbdShort, mSineLong, mSineShort;
  mdct::MdctReference mLongRef;
  mdct::MdctReference mShortRef;
};

}  // namespace aac
}  // namespace nrxtest

#endif
