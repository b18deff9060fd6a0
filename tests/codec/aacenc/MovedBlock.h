// A set-up core state block copied elsewhere and rebased with
// aacencUpdateMemMap, for the tests of what the rebasing changes.
//
// The copy keeps the original's alignment modulo 64, so that contexts the
// primitives place on 64-byte boundaries land exactly d bytes further.
#ifndef QAST_TESTS_CODEC_AACENC_MOVEDBLOCK_H
#define QAST_TESTS_CODEC_AACENC_MOVEDBLOCK_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "codec/aacenc/aacenc_core.h"
#include "codec/aacenc/huffman.h"
#include "codec/aacenc/sbr/sbr_analysis.h"
#include "codec/aacenc/sbr/sbr_setup.h"

namespace aacenctest {

class MovedBlock {
 public:
  MovedBlock(const uint8_t* original, size_t size)
      : size_(size), before_(original, original + size), buffer_(size + 128) {
    const uintptr_t want = reinterpret_cast<uintptr_t>(original) & 63;
    uint8_t* p = buffer_.data() + 64;
    p += (want - (reinterpret_cast<uintptr_t>(p) & 63)) & 63;
    at_ = p;
    std::memcpy(at_, original, size);
    d_ = reinterpret_cast<intptr_t>(at_) - reinterpret_cast<intptr_t>(original);
    aacencUpdateMemMap(state(), d_);
    rebased_.assign(at_, at_ + size);
  }

  aacencState* state() const { return reinterpret_cast<aacencState*>(at_); }
  intptr_t displacement() const { return d_; }
  size_t offsetOf(const void* field) const {
    return static_cast<size_t>(reinterpret_cast<const uint8_t*>(field) - at_);
  }

  // Each word at these offsets moved by d.
  void expectMoved(const std::vector<size_t>& offsets) {
    for (size_t off : offsets) {
      uintptr_t was = 0, now = 0;
      std::memcpy(&was, before_.data() + off, sizeof was);
      std::memcpy(&now, rebased_.data() + off, sizeof now);
      EXPECT_EQ(now, was + static_cast<uintptr_t>(d_)) << "word at " << off;
      moved_.push_back(off);
    }
  }

  // Outside the words of expectMoved and the primitives' context memory
  // nothing changed; that memory holds what a set-up right here builds
  // (setUp runs aacencInit with the original parameters on state()).
  void expectRestUnchangedAndContextsAsBuiltHere(const std::function<void(aacencState*)>& setUp) {
    const auto rooms = contextRooms();
    std::vector<uint8_t> rest = rebased_;
    std::vector<uint8_t> old = before_;
    for (size_t off : moved_) std::memcpy(rest.data() + off, old.data() + off, sizeof(uintptr_t));
    for (const auto& r : rooms) {
      std::memset(rest.data() + r.first, 0, r.second - r.first);
      std::memset(old.data() + r.first, 0, r.second - r.first);
    }
    EXPECT_TRUE(rest == old) << "something outside the moved words and the contexts changed";

    setUp(state());
    for (const auto& r : rooms) {
      EXPECT_EQ(0, std::memcmp(at_ + r.first, rebased_.data() + r.first, r.second - r.first))
          << "context memory " << r.first << ".." << r.second << " differs from a set-up here";
    }
    aacencClose(state());
  }

 private:
  // The primitives' context memory, as offsets [from, to): with SBR from
  // the analysis filter bank, else from the Huffman contexts, to the end of
  // the psychoacoustic memory; with LTP also the FFT's memory.
  std::vector<std::pair<size_t, size_t>> contextRooms() const {
    const aacencState* s = state();
    int huffman = 0, filterbank = 0, psy = 0;
    EXPECT_EQ(BuildHuffmanTables(nullptr, &huffman), 0);
    EXPECT_EQ(InitFilterbank(nullptr, nullptr, 3, s->objectType, &filterbank), 0);
    EXPECT_EQ(InitPsychoacousticCom(nullptr, nullptr, s->sampleFrequencyIndex, 0, &psy), 0);
    const size_t from = offsetOf(s->sbrAnalysis != nullptr ? s->sbrAnalysis : s->huffman[0]);
    std::vector<std::pair<size_t, size_t>> rooms{
        {from, offsetOf(s->huffman[0]) + static_cast<size_t>(huffman + filterbank + psy)}};
    if (s->ltpFftWork != nullptr) {
      int context = 0, init = 0, work = 0;
      EXPECT_EQ(nrxsFFTGetSize_R_32f(12, nrxFftScaleInverse, nrxAlgorithmDefault, &context, &init, &work),
                nrxStatusOk);
      const size_t start = offsetOf(s->ltpFftWork) - static_cast<size_t>(context);
      rooms.emplace_back(start, start + static_cast<size_t>(context + work + init));
    }
    return rooms;
  }

  size_t size_;
  std::vector<uint8_t> before_;
  std::vector<uint8_t> buffer_;
  uint8_t* at_ = nullptr;
  intptr_t d_ = 0;
  std::vector<uint8_t> rebased_;
  std::vector<size_t> moved_;
};

// The words every block's rebasing moves, with n channels: the listed core
// pointers (Huffman tables, the per-channel arrays and their buffers, the
// psychoacoustic FFT pointers), then those of the codec's own records the
// list misses (the eight-window offsets, the filterbank record's address
// and its contexts and work buffers).
inline std::vector<size_t> coreWords(const MovedBlock& block, int n) {
  const aacencState* s = block.state();
  std::vector<const void*> fields;
  for (int i = 0; i < 12; ++i) fields.push_back(&s->huffman[i]);
  for (const void* f : {static_cast<const void*>(&s->elementMap), static_cast<const void*>(&s->crcSaveTable),
                        static_cast<const void*>(&s->inputBuffers), static_cast<const void*>(&s->timeBuffers),
                        static_cast<const void*>(&s->psyChannels), static_cast<const void*>(&s->psyCom.fftLong),
                        static_cast<const void*>(&s->psyCom.fftShort),
                        static_cast<const void*>(&s->psyCom.fftWork)}) {
    fields.push_back(f);
  }
  for (int i = 0; i < n; ++i) fields.push_back(&s->inputBuffers[i]);
  for (int i = 0; i < 3 * n; ++i) fields.push_back(&s->timeBuffers[i]);
  const FilterbankRecord& fb = s->filterbank;
  for (const void* f : {static_cast<const void*>(&s->sfbOffsets[AACENC_EIGHT_SHORT]),
                        static_cast<const void*>(&s->psyCom.filterbank), static_cast<const void*>(&fb.invLong),
                        static_cast<const void*>(&fb.invShort), static_cast<const void*>(&fb.invWork),
                        static_cast<const void*>(&fb.fwdLong), static_cast<const void*>(&fb.fwdShort),
                        static_cast<const void*>(&fb.fwdWork)}) {
    fields.push_back(f);
  }
  std::vector<size_t> words;
  for (const void* f : fields) words.push_back(block.offsetOf(f));
  return words;
}

}  // namespace aacenctest

#endif
