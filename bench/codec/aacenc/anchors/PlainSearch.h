// The anchor of the codebook search benchmark: a plain scalar search with
// the encoder's eligibility rule and section trellis, whose band costs come
// straight from flat code-length arrays indexed by the standard's index.
#ifndef QAST_BENCH_AACENC_ANCHORS_PLAINSEARCH_H
#define QAST_BENCH_AACENC_ANCHORS_PLAINSEARCH_H

#include <cstdint>

namespace aacbench {

// lengths[c][i]: the code length of book c's standard index i (c 1 to 11;
// lengths[0] unused).
struct PlainBooks {
  const uint8_t* lengths[12];
};

// Section plus spectral bits of groups x maxSfb bands (offsets: groups x
// maxSfb + 1 entries into q); each band's codebook into books.
int plainCodebookSearch(const int16_t* q, const int32_t* offsets, int groups, int maxSfb, bool isShort,
                        const PlainBooks& books, int16_t* bandBooks);

}  // namespace aacbench

#endif
