// Test-made channel records for the element writers: a window-order
// spectrum drawn at random, grouped into an IcsRecord, codebooks chosen by
// the encoder's search and scale factors as a quantiser would leave them.
// The window-order spectrum and the shape are kept, so a reader's output
// can be compared with what went in.
#ifndef QAST_TESTS_SUPPORT_AAC_RANDOMCHANNELS_H
#define QAST_TESTS_SUPPORT_AAC_RANDOMCHANNELS_H

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "codec/aacenc/channel_elements.h"
#include "tests/support/aac/AacTables.h"

namespace aactest {

struct ChannelShape {
  int sfIndex = 3;
  int objectType = 2;
  int windowSequence = AACENC_ONLY_LONG;
  int windowShape = 1;
  std::vector<int> groupLengths{1};
  int maxSfb = 1;
};

// One channel; not copyable (the record points into it).
struct TestChannel {
  IcsRecord ics{};
  std::vector<int32_t> offsets;
  std::vector<int> window;  // 1024 values in window order
  ChannelShape shape;
  std::vector<int> bands;  // the window's band offsets

  TestChannel() = default;
  TestChannel(const TestChannel&) = delete;
  TestChannel& operator=(const TestChannel&) = delete;

  // Sets the record's shape fields and offsets; the spectrum all zero.
  void setShape(const AacTables& tables, const ChannelShape& s);
  // Groups window into the record, runs the codebook search and returns
  // its result.
  int groupAndSearch();
  // Scale factors of the coded bands: a walk from start with steps in
  // -60..60 kept within 0..255; every other band 0.
  void walkScaleFactors(std::mt19937& rng, int start);
};

// A random shape: window sequence (EIGHT_SHORT with a random grouping when
// sequence is -1 and the draw says so), shape, max_sfb 1 to the band count.
ChannelShape randomShape(const AacTables& tables, std::mt19937& rng, int sfIndex, int objectType, int sequence = -1);

// Random window-order values for the shape's bands: per band a magnitude
// class (0, 1, 2, 3..4, 5..7, 8..12, 13..15, up to limit), runs of equal
// classes, signs at random.
void randomSpectrum(const AacTables& tables, std::mt19937& rng, TestChannel* ch, int limit = 8191);

// Random LTP fields (object type 4, long windows); data present or not.
void randomLtp(std::mt19937& rng, IcsRecord* ics, bool present);

// The grouping flags of the record from group lengths.
void setGrouping(IcsRecord* ics, const std::vector<int>& groupLengths);

}  // namespace aactest

#endif
