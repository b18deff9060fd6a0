/*
 * Drives the psychoacoustic model frame by frame on whole test signals. The constructor builds the
 * filterbank, common and channel records once; each call of frame then rotates the time buffers,
 * loads the next 1024 samples, runs the model and flips the buffer indices for the next call.
 * Frames only go forward, because the buffers, window shapes and records carry state from one to
 * the next. The free functions generate repeatable input signals.
 */
#include "tests/support/aac/PsyFeeder.h"

#include <gtest/gtest.h>

#include <nrx.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "codec/aacenc/aac_tables.h"

namespace nrxtest {
namespace aac {

PsyFeeder::PsyFeeder(int sfIndex, int channels, int stereoMode, int bitratePerChannel, int longBandwidth,
                     int shortBandwidth)
    : mChannels(channels),
      mStereoMode(stereoMode),
      mFilterbank(new FilterbankRecord),
      mCom(new PsyCommonRecord),
      mBuffers(static_cast<size_t>(3 * channels), std::vector<float>(1024, 0.0f)),
      mShapes(static_cast<size_t>(channels), 1),
      mOldSequences(static_cast<size_t>(channels), 0),
      mSpecOut(static_cast<size_t>(channels), nullptr) {
  int size = 0;
  // Each Init function runs twice with the same settings: the null call obtains the size, the
  // second sets up the record in memory of that size.
  EXPECT_EQ(InitFilterbank(nullptr, nullptr, 3, 2, &size), 0);
  mFilterbankMem.resize(static_cast<size_t>(size));
  EXPECT_EQ(InitFilterbank(mFilterbank.get(), mFilterbankMem.data(), 3, 2, &size), 0);
  EXPECT_EQ(InitPsychoacousticCom(nullptr, nullptr, sfIndex, 0, &size), 0);
  mComMem.resize(static_cast<size_t>(size));
  EXPECT_EQ(InitPsychoacousticCom(mCom.get(), mComMem.data(), sfIndex, 0, &size), 0);
  mCom->filterbank = mFilterbank.get();
  mCom->numLongSfb = sfb_tables[sfIndex].longCount;
  mCom->numShortSfb = sfb_tables[sfIndex].shortCount;
  mCom->longBandwidthLine = longBandwidth;
  mCom->shortBandwidthLine = shortBandwidth;
  // At 64000 bits per second the ratio is 2530 / 253, about 10; a lower rate raises it.
  mCom->attackRatio = static_cast<float>(2530.0 / std::sqrt(static_cast<double>(bitratePerChannel)));
  for (int c = 0; c < channels; ++c) {
    mChannelRecords.emplace_back(new PsyChannelRecord);
    EXPECT_EQ(InitPsychoacoustic(mCom.get(), mChannelRecords.back().get()), 0);
    // Channel c owns buffers 3c to 3c + 2, so channel 1 starts with the order 3, 4, 5.
    mOrder.insert(mOrder.end(), {3 * c, 3 * c + 1, 3 * c + 2});
  }
}

PsyFeeder::~PsyFeeder() {
  // Deleting a record does not free the memory its filterMemory points to, so that goes first,
  // while the records still exist.
  for (auto& ch : mChannelRecords) nrxFree(ch->filterMemory);
}

void PsyFeeder::frame(const std::vector<std::vector<float>>& signals) {
  std::vector<PsyChannelRecord*> chs;
  for (int c = 0; c < mChannels; ++c) {
    // Only indices move, not samples: order 0, 1, 2 becomes 1, 2, 0 and buffer 0 is refilled. Each
    // sample is thus seen as newest, middle and oldest in three successive frames.
    int* order = &mOrder[static_cast<size_t>(3 * c)];
    // The oldest buffer takes the new samples and becomes the newest.
    const int reused = order[0];
    order[0] = order[1];
    order[1] = order[2];
    order[2] = reused;
    std::vector<float>& newest = mBuffers[static_cast<size_t>(reused)];
    const std::vector<float>& s = signals[static_cast<size_t>(c)];
    for (size_t n = 0; n < 1024; ++n) {
      const size_t at = 1024 * static_cast<size_t>(mFrame) + n;
      newest[n] = at < s.size() ? s[at] : 0.0f;
    }
    for (int k = 0; k < 3; ++k) mCom->input[c][k] = mBuffers[static_cast<size_t>(order[k])].data();
    // Saved before the model runs, so previousSequence reports the value the record held on entry.
    mOldSequences[static_cast<size_t>(c)] = mChannelRecords[static_cast<size_t>(c)]->windowSequence;
    chs.push_back(mChannelRecords[static_cast<size_t>(c)].get());
  }
  // mShapes is passed to the model as this frame's shapes, so the previous ones need a copy of
  // their own.
  const std::vector<int> prevShapes = mShapes;
  mLastCurrent = mCom->currentLongBuffer;
  mLastPrevious = mCom->previousLongBuffer;
  Psychoacoustic(chs.data(), mCom.get(), mSpecOut.data(), mShapes.data(), prevShapes.data(), mStereoMode, mChannels);
  // Adding 1 and masking swaps 0 and 1, so the two indices stay opposite.
  mCom->currentLongBuffer = (mCom->currentLongBuffer + 1) & 1;
  mCom->previousLongBuffer = (mCom->previousLongBuffer + 1) & 1;
  ++mFrame;
}

std::vector<float> silence(size_t n) { return std::vector<float>(n, 0.0f); }

std::vector<float> noise(size_t n, float amplitude, uint32_t seed, size_t from) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> d(-amplitude, amplitude);
  std::vector<float> v(n, 0.0f);
  // Samples before from stay zero and use up no random numbers: the first draw of the seed lands
  // at index from.
  for (size_t i = from; i < n; ++i) v[i] = d(gen);
  return v;
}

std::vector<float> tone(size_t n, double frequency, double sampleRate, float amplitude) {
  std::vector<float> v(n);
  const double pi = 3.14159265358979323846;
  for (size_t i = 0; i < n; ++i) {
    // The phase starts at zero: 1000 Hz at a rate of 48000 repeats every 48 samples and peaks
    // first at sample 12.
    v[i] = static_cast<float>(amplitude * std::sin(2 * pi * frequency * static_cast<double>(i) / sampleRate));
  }
  return v;
}

std::vector<float> click(size_t n, size_t at, float amplitude) {
  std::vector<float> v(n, 0.0f);
  if (at < n) v[at] = amplitude;
  return v;
}

std::vector<float> bursts(size_t n, const std::vector<size_t>& starts, size_t length, float amplitude, uint32_t seed) {
  const std::vector<float> source = noise(n, amplitude, seed);
  std::vector<float> v(n, 0.0f);
  for (size_t s : starts) {
    // Bursts are cut from one noise signal at their own positions, so overlapping ones merge
    // instead of adding up, and one running past n is cut short.
    for (size_t i = s; i < s + length && i < n; ++i) v[i] = source[i];
  }
  return v;
}

std::vector<float> mix(const std::vector<float>& a, const std::vector<float>& b) {
  // The result has the longer length, with the shorter input counting as zeros past its end; sums
  // are not clipped.
  std::vector<float> v(std::max(a.size(), b.size()), 0.0f);
  for (size_t i = 0; i < a.size(); ++i) v[i] += a[i];
  for (size_t i = 0; i < b.size(); ++i) v[i] += b[i];
  return v;
}

}  // namespace aac
}  // namespace nrxtest
