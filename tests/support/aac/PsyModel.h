// A double-precision model of the psychoacoustic model's attack detector
// and threshold computation (long and short windows, with their state),
// written from the model's description. It reads only the rate tables
// (partition rows and band maps) of the encoder, as data.
#ifndef QAST_TESTS_SUPPORT_AAC_PSYMODEL_H
#define QAST_TESTS_SUPPORT_AAC_PSYMODEL_H

#include <cstddef>
#include <vector>

namespace nrxtest {
namespace aac {

// The spreading function from Bark value b1 to b2, in double.
double spreading(double b1, double b2);

// The attack detector of one channel over a whole input signal: a first-
// order high-pass (the difference equation in double), block energies of
// the eight look-ahead blocks, the smoothed energy and the decisions.
class AttackModel {
 public:
  struct Frame {
    double e[8];
    double smoothed;  // after the frame
    int nextBlock;
    int flag;
    // Some comparison lies within 1e-4 relative of its threshold, so the
    // float detector may decide either way.
    bool nearThreshold;
  };

  // signal: the channel's input from sample 0; frames: how many frames the
  // model will run.
  AttackModel(const std::vector<float>& signal, int frames, double attackRatio);
  // Frames in order from 0.
  Frame frame();

 private:
  std::vector<double> mFiltered;  // from 1024 samples before sample 0
  double mRatio;
  double mSmoothed = 0;
  int mFrame = 0;
};

// The thresholds of one channel: partition energies, spreading, pre-echo
// control, the threshold in quiet and the band mapping, with the long
// buffers and short slots that carry from frame to frame.
class ThresholdModel {
 public:
  ThresholdModel(int sfIndex, int numLongSfb, int numShortSfb, int longBandwidth, int shortBandwidth);

  // One frame of the channel: its spectrum as the filterbank gave it, the
  // new and the old window sequence and the current attack block. Returns
  // the 128 band threshold entries (long: 0 .. numLongSfb - 1; short:
  // 16 w + s); other entries are NaN.
  std::vector<double> frame(const float* spectrum, int sequence, int prevSequence, int attackBlock);

  // The long partition thresholds of the last long frame: the spread and
  // floored nb, and the pre-echo-controlled reference R.
  const std::vector<double>& lastLongNb() const { return mLong[mLastNb]; }
  const std::vector<double>& lastLongR() const { return mLong[1 - mLastNb]; }
  const std::vector<double>& shortSlot(int w) const { return mShort[static_cast<size_t>(w)]; }

 private:
  struct Side {
    int lines;
    int p;
    std::vector<double> bval, qsthr;
    std::vector<int> low, high;
    std::vector<double> s;  // p x p
    std::vector<double> rnorm;
    struct Band {
      int first, last;
      double wf, wl;
    };
    std::vector<Band> bands;
  };
  std::vector<double> spread(const Side& side, const float* spec, int bandwidth) const;
  static void limit(const std::vector<double>& nb, std::vector<double>& r);
  static void floor(const Side& side, std::vector<double>& v, int count);
  static double band(const Side::Band& b, const std::vector<double>& r);

  Side mL, mS;
  int mLongBandwidth, mShortBandwidth;
  std::vector<double> mLong[2];
  int mCur = 1, mPrev = 0, mLastNb = 1;
  std::vector<std::vector<double>> mShort;
};

}  // namespace aac
}  // namespace nrxtest

#endif
