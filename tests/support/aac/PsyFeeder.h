// Stands in for the encoder's frame driver around the psychoacoustic model:
// per channel three 1024-sample time buffers that rotate each frame
// (oldest A, middle B, newest N), the common record's input pointers
// written before each call and its long buffer indices toggled after it,
// and each channel's window shape kept as the next frame's previous shape.
// Also the synthetic signals the tests feed.
#ifndef QAST_TESTS_SUPPORT_AAC_PSYFEEDER_H
#define QAST_TESTS_SUPPORT_AAC_PSYFEEDER_H

#include <cstdint>
#include <memory>
#include <vector>

#include "codec/aacenc/filterbank.h"
#include "codec/aacenc/psychoacoustic.h"

namespace nrxtest {
namespace aac {

class PsyFeeder {
 public:
  // The common record is set up as the core does: every band of the rate
  // coded, the given bandwidth lines, attack ratio 2530 / sqrt(bit rate per
  // channel), stereo mode for pairs.
  PsyFeeder(int sfIndex, int channels, int stereoMode = 1, int bitratePerChannel = 64000, int longBandwidth = 1024,
            int shortBandwidth = 128);
  ~PsyFeeder();
  PsyFeeder(const PsyFeeder&) = delete;
  PsyFeeder& operator=(const PsyFeeder&) = delete;

  // Runs one frame; signals[c] holds channel c's whole input, of which
  // frame f reads samples 1024 f .. 1024 f + 1023 (zeros beyond its end).
  void frame(const std::vector<std::vector<float>>& signals);

  int framesDone() const { return mFrame; }
  int channels() const { return mChannels; }
  PsyCommonRecord& common() { return *mCom; }
  PsyChannelRecord& channel(int c) { return *mChannelRecords[static_cast<size_t>(c)]; }
  // Of the last frame.
  int windowShape(int c) const { return mShapes[static_cast<size_t>(c)]; }
  int previousSequence(int c) const { return mOldSequences[static_cast<size_t>(c)]; }
  float* specOut(int c) const { return mSpecOut[static_cast<size_t>(c)]; }
  // The buffer indices the last frame used (before the toggle).
  int lastCurrentIndex() const { return mLastCurrent; }
  int lastPreviousIndex() const { return mLastPrevious; }

 private:
  int mChannels;
  int mStereoMode;
  int mFrame = 0;
  std::unique_ptr<FilterbankRecord> mFilterbank;
  std::vector<uint8_t> mFilterbankMem;
  std::unique_ptr<PsyCommonRecord> mCom;
  std::vector<uint8_t> mComMem;
  std::vector<std::unique_ptr<PsyChannelRecord>> mChannelRecords;
  std::vector<std::vector<float>> mBuffers;  // 3 per channel
  std::vector<int> mOrder;                   // per channel: oldest, middle, newest buffer
  std::vector<int> mShapes;
  std::vector<int> mOldSequences;
  std::vector<float*> mSpecOut;
  int mLastCurrent = 1;
  int mLastPrevious = 0;
};

// Synthetic inputs of n samples.
std::vector<float> silence(size_t n);
std::vector<float> noise(size_t n, float amplitude, uint32_t seed, size_t from = 0);
std::vector<float> tone(size_t n, double frequency, double sampleRate, float amplitude);
// One sample of the given amplitude at index at, zeros elsewhere.
std::vector<float> click(size_t n, size_t at, float amplitude);
// Noise bursts of the given length starting at each of starts.
std::vector<float> bursts(size_t n, const std::vector<size_t>& starts, size_t length, float amplitude, uint32_t seed);
// a + b sample by sample.
std::vector<float> mix(const std::vector<float>& a, const std::vector<float>& b);

}  // namespace aac
}  // namespace nrxtest

#endif
