/*
 * Builds random but consistent channel records. A shape is drawn first, setShape turns it into
 * record fields and band offsets and clears the window, and randomSpectrum then fills that window.
 * groupAndSearch reorders the window into the record and has codebooks chosen, which
 * walkScaleFactors reads, so the calls must run in that order. All randomness comes from the
 * caller's generator, so equal seeds and arguments repeat a case.
 */
#include "tests/support/aac/RandomChannels.h"

#include <algorithm>
#include <cstdlib>

#include "codec/aacenc/huffman.h"
#include "tests/support/aac/CodebookModel.h"

namespace aactest {

namespace {

const std::vector<int>& bandsOf(const AacTables& tables, const ChannelShape& s) {
  const size_t i = static_cast<size_t>(s.sfIndex);
  return s.windowSequence == AACENC_EIGHT_SHORT ? tables.shortOffsets()[i] : tables.longOffsets()[i];
}

int draw(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

}  // namespace

// The flag for window w sits at w - 1 and is 1 when w continues its predecessor's group: lengths
// {3, 5} give 1 1 0 1 1 1 1. A single long window writes no flag.
void setGrouping(IcsRecord* ics, const std::vector<int>& groupLengths) {
  ics->numWindowGroups = static_cast<int32_t>(groupLengths.size());
  int w = 0;
  for (size_t g = 0; g < groupLengths.size(); ++g) {
    ics->windowGroupLength[g] = groupLengths[g];
    for (int k = 0; k < groupLengths[g]; ++k, ++w) {
      if (w > 0) ics->scaleFactorGrouping[w - 1] = k > 0 ? 1 : 0;
    }
  }
}

void TestChannel::setShape(const AacTables& tables, const ChannelShape& s) {
  shape = s;
  ics = IcsRecord{};
  ics.objectType = s.objectType;
  ics.windowSequence = s.windowSequence;
  ics.windowShape = s.windowShape;
  ics.maxSfb = s.maxSfb;
  setGrouping(&ics, s.groupLengths);
  bands = bandsOf(tables, s);
  offsets.clear();
  int at = 0;
  for (int len : s.groupLengths) {
    for (int b = 0; b < s.maxSfb; ++b) {
      // One offset per group and band: a band 4 lines wide in a group of 3 windows takes 12
      // entries. The record keeps a pointer into this vector, so it must not change before the
      // next setShape.
      offsets.push_back(at);
      at += (bands[static_cast<size_t>(b) + 1] - bands[static_cast<size_t>(b)]) * len;
    }
  }
  offsets.push_back(at);
  ics.codedLines = bands[static_cast<size_t>(s.maxSfb)] * (s.windowSequence == AACENC_EIGHT_SHORT ? 8 : 1);
  ics.bandOffsets = offsets.data();
  ics.vlcContexts = builtContexts().table();
  window.assign(1024, 0);
}

int TestChannel::groupAndSearch() {
  size_t at = 0;
  int w0 = 0;
  for (int len : shape.groupLengths) {
    for (int b = 0; b < shape.maxSfb; ++b) {
      for (int w = w0; w < w0 + len; ++w) {
        for (int k = bands[static_cast<size_t>(b)]; k < bands[static_cast<size_t>(b) + 1]; ++k) {
          ics.quantSpectrum[at++] = static_cast<int16_t>(window[static_cast<size_t>(w * 128 + k)]);
        }
      }
    }
    w0 += len;
  }
  for (size_t i = at; i < 1024; ++i) ics.quantSpectrum[i] = 0;
  int16_t mag[1024];
  for (int i = 0; i < 1024; ++i) mag[i] = static_cast<int16_t>(std::abs(ics.quantSpectrum[i]));
  return best_codebooks_search(&ics, mag, ics.quantSpectrum, nullptr, nullptr);
}

void TestChannel::walkScaleFactors(std::mt19937& rng, int start) {
  int sf = start;
  for (int i = 0; i < ics.numWindowGroups * ics.maxSfb; ++i) {
    // A band with codebook 0 does not move the walk, so the step between neighbouring coded bands
    // stays within 60 even across a gap.
    if (ics.bandCodebook[i] == 0) {
      ics.scaleFactor[i] = 0;
      continue;
    }
    sf = std::clamp(sf + draw(rng, -60, 60), 0, 255);
    ics.scaleFactor[i] = static_cast<int16_t>(sf);
  }
}

ChannelShape randomShape(const AacTables& tables, std::mt19937& rng, int sfIndex, int objectType, int sequence) {
  ChannelShape s;
  s.sfIndex = sfIndex;
  s.objectType = objectType;
  s.windowSequence = sequence >= 0 ? sequence : draw(rng, 0, 3);
  s.windowShape = draw(rng, 0, 1);
  if (s.windowSequence == AACENC_EIGHT_SHORT) {
    s.groupLengths = {1};
    for (int w = 1; w < 8; ++w) {
      // Each later window joins the last group or opens a new one, so the lengths sum to 8.
      if (rng() % 2) {
        ++s.groupLengths.back();
      } else {
        s.groupLengths.push_back(1);
      }
    }
  }
  const int count = static_cast<int>(bandsOf(tables, s).size()) - 1;
  // Often the whole band count, so that the last bands are reached.
  s.maxSfb = rng() % 4 == 0 ? count : draw(rng, 1, count);
  return s;
}

void randomSpectrum(const AacTables& tables, std::mt19937& rng, TestChannel* ch, int limit) {
  static const int kLow[8] = {0, 1, 2, 3, 5, 8, 13, 16};
  static const int kHigh[8] = {0, 1, 2, 4, 7, 12, 15, 8191};
  const ChannelShape& s = ch->shape;
  const std::vector<int>& bands = bandsOf(tables, s);
  const int windows = s.windowSequence == AACENC_EIGHT_SHORT ? 8 : 1;
  ch->window.assign(1024, 0);
  int cls = 0;
  for (int b = 0; b < s.maxSfb; ++b) {
    // Runs of equal classes make long sections.
    if (rng() % 3 != 0) cls = static_cast<int>(rng() % 8);
    for (int w = 0; w < windows; ++w) {
      for (int k = bands[static_cast<size_t>(b)]; k < bands[static_cast<size_t>(b) + 1]; ++k) {
        const int hi = std::min(kHigh[cls], limit);
        // Capping lo by hi keeps the draw's range valid: limit 10 turns class 13..15 into 10..10.
        const int lo = std::min(kLow[cls], hi);
        int m = rng() % 2 ? draw(rng, 0, hi) : draw(rng, lo, hi);
        ch->window[static_cast<size_t>(w * 128 + k)] = rng() % 2 ? -m : m;
      }
    }
  }
}

// The fields are drawn even when present is false, so the flag does not shift the generator's
// later values.
void randomLtp(std::mt19937& rng, IcsRecord* ics, bool present) {
  ics->ltpDataPresent = present ? 1 : 0;
  ics->ltpLag = draw(rng, 0, 2047);
  ics->ltpCoef = draw(rng, 0, 7);
  for (int b = 0; b < 40; ++b) ics->ltpLongUsed[b] = b < ics->maxSfb ? draw(rng, 0, 1) : 0;
}

}  // namespace aactest
