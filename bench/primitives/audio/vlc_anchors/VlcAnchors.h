// Plain-loop anchors of the variable-length-coding benchmarks, over plain
// arrays indexed by value + bias.
#ifndef QAST_BENCH_PRIMITIVES_AUDIO_VLCANCHORS_H
#define QAST_BENCH_PRIMITIVES_AUDIO_VLCANCHORS_H

#include <cstddef>
#include <cstdint>

namespace vlcbench {

struct CodeArrays {
  const int32_t* lengths;
  const uint32_t* codes;
  int32_t bias;
};

uint32_t anchorCountBits(const int16_t* src, int n, const CodeArrays& t);
// Returns the bits written from dst on.
size_t anchorEncodeBlock(const int16_t* src, int n, const CodeArrays& t, uint8_t* dst);
// The same over floor(n / 2) pairs with the AAC escape rule.
uint32_t anchorCountEscAac(const int16_t* src, int n, const CodeArrays& t);
size_t anchorEncodeEscAac(const int16_t* src, int n, const CodeArrays& t, uint8_t* dst);

}  // namespace vlcbench

#endif
