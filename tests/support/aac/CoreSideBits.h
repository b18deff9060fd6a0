// The side information of each element, as the encoder core counted it
// before quantisation and as the reader finds it written.
#ifndef QAST_TESTS_SUPPORT_AAC_CORESIDEBITS_H
#define QAST_TESTS_SUPPORT_AAC_CORESIDEBITS_H

#include <cstdint>
#include <vector>

#include "codec/aacenc/aacenc_core.h"
#include "tests/support/aac/AacStreamReader.h"

namespace aactest {

// The side bits (with the element id) that the last aacencGetFrame counted
// for each element of the map, in map order.
inline std::vector<int> countedSideBits(const aacencState* state) {
  constexpr intptr_t kPsyChannelStride = 11968;
  std::vector<int> counted;
  for (int c = 0; c < state->channels; c += state->elementMap[c].elementType == aacencElementCpe ? 2 : 1) {
    const auto* psy = reinterpret_cast<const PsyChannelRecord*>(reinterpret_cast<const uint8_t*>(state->psyChannels) +
                                                                kPsyChannelStride * c);
    counted.push_back(psy->sideBits);
  }
  return counted;
}

// An element's bits from its id on, less its channels' section,
// scale-factor and spectral data and its ms_used flags.
inline int writtenSideBits(const ReadFrame& frame, const ReadElement& element) {
  int coded = static_cast<int>(element.msUsed.size());
  for (int ch : element.channels) {
    const ReadChannel& rc = frame.channels[static_cast<size_t>(ch)];
    coded += rc.sectionBits + rc.scaleFactorBits + rc.spectralBits;
  }
  return element.bits - coded;
}

}  // namespace aactest

#endif
