// Block gather and scatter: round trips, the quad-split conversion, and
// nothing written outside the rows and the block.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "primitives/fft/FftBlockCopy.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace {

using nrxtest::GuardedBytes;

struct Geometry {
  int rowStride;  // elements of the strided side
  int rows;
  int cols;
};

const Geometry kGeometries[] = {{24, 3, 16}, {64, 4, 64}, {8, 5, 8}, {INT_MAX, 1, 32}};

// Bytes of the strided side a geometry spans (rows 1 spans one row only).
size_t spanBytes(const Geometry& g, size_t elem) {
  return (static_cast<size_t>(g.rows - 1) * static_cast<size_t>(g.rowStride) + static_cast<size_t>(g.cols)) * elem;
}
size_t blockBytes(const Geometry& g, size_t elem) { return static_cast<size_t>(g.rows) * g.cols * elem; }

// True for a byte of the strided side that lies in one of the rows.
bool inRow(const Geometry& g, size_t elem, size_t byte) {
  const size_t e = byte / elem;
  return g.rows == 1 ? e < static_cast<size_t>(g.cols) : e % static_cast<size_t>(g.rowStride) < static_cast<size_t>(g.cols);
}

// Gather then scatter (quadSplit 0, 2 and -1) restores the rows bit for
// bit, at strided offsets on and off a 16-byte boundary, writing nothing
// between the rows or past the block.
TEST(BlockCopy, InterleavedGatherThenScatterRestoresTheRows) {
  for (const Geometry& g : kGeometries) {
    for (size_t offset : {0, 8}) {
      for (int quad : {0, 2, -1}) {
        const size_t span = spanBytes(g, 8);
        GuardedBytes src(span, offset), block(blockBytes(g, 8), 0), dst(span, offset);
        src.fillRandom(11);
        const std::vector<uint8_t> before = src.snapshot();
        block.fillSentinel();
        dst.fillSentinel();
        nrxs_cFft_BlkMerge_32fc(src.data(), block.data(), g.rowStride, g.rows, g.cols);
        nrxs_cFft_BlkSplit_32fc(dst.data(), block.data(), g.rowStride, g.rows, g.cols, quad);
        ASSERT_TRUE(src.unchangedSince(before));
        ASSERT_TRUE(block.guardsIntact());
        ASSERT_TRUE(dst.guardsIntact());
        for (size_t b = 0; b < span; ++b) {
          const uint8_t want = inRow(g, 8, b) ? before[b] : GuardedBytes::kSentinel;
          ASSERT_EQ(dst.data()[b], want) << "byte " << b << " rows " << g.rows << " offset " << offset;
        }
      }
    }
  }
}

TEST(BlockCopy, SplitGatherThenSplitScatterRestoresBothArrays) {
  for (const Geometry& g : kGeometries) {
    for (size_t offset : {0, 4, 8}) {
      const size_t span = spanBytes(g, 4);
      GuardedBytes re(span, offset), im(span, offset), block(blockBytes(g, 8), 0);
      GuardedBytes dre(span, offset), dim(span, offset);
      re.fillRandom(3);
      im.fillRandom(4);
      dre.fillSentinel();
      dim.fillSentinel();
      const std::vector<uint8_t> r0 = re.snapshot(), i0 = im.snapshot();
      nrxs_crFft_BlkMerge_32f(reinterpret_cast<const float*>(re.data()), reinterpret_cast<const float*>(im.data()),
                              block.data(), g.rowStride, g.rows, g.cols);
      nrxs_crFft_BlkSplit_32f(reinterpret_cast<float*>(dre.data()), reinterpret_cast<float*>(dim.data()), block.data(),
                              g.rowStride, g.rows, g.cols);
      ASSERT_TRUE(re.unchangedSince(r0) && im.unchangedSince(i0));
      ASSERT_TRUE(block.guardsIntact() && dre.guardsIntact() && dim.guardsIntact());
      for (size_t b = 0; b < span; ++b) {
        ASSERT_EQ(dre.data()[b], inRow(g, 4, b) ? r0[b] : GuardedBytes::kSentinel) << b;
        ASSERT_EQ(dim.data()[b], inRow(g, 4, b) ? i0[b] : GuardedBytes::kSentinel) << b;
      }
    }
  }
}

// The split gather builds quad-split runs: scattered with quadSplit 1 they
// are the interleaved values (re[c], im[c]).
TEST(BlockCopy, SplitGatherScatteredWithQuadSplitGivesInterleavedValues) {
  for (const Geometry& g : kGeometries) {
    for (size_t offset : {0, 8}) {
      const size_t span = spanBytes(g, 4);
      GuardedBytes re(span, 0), im(span, 0), block(blockBytes(g, 8), 0), out(spanBytes(g, 8), offset);
      re.fillRandom(5);
      im.fillRandom(6);
      out.fillSentinel();
      nrxs_crFft_BlkMerge_32f(reinterpret_cast<const float*>(re.data()), reinterpret_cast<const float*>(im.data()),
                              block.data(), g.rowStride, g.rows, g.cols);
      nrxs_cFft_BlkSplit_32fc(out.data(), block.data(), g.rowStride, g.rows, g.cols, 1);
      ASSERT_TRUE(out.guardsIntact());
      for (size_t e = 0; e < span / 4; ++e) {
        if (!inRow(g, 4, 4 * e)) continue;
        ASSERT_EQ(std::memcmp(out.data() + 8 * e, re.data() + 4 * e, 4), 0) << e;
        ASSERT_EQ(std::memcmp(out.data() + 8 * e + 4, im.data() + 4 * e, 4), 0) << e;
      }
    }
  }
}

}  // namespace
