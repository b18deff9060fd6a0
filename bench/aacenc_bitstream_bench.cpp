// The encoder's codebook search, channel pair writer and core set-up, one
// thread, on spectra drawn like those of a 128 kbit/s stereo stream at
// 48 kHz (two-sided geometric magnitudes falling with frequency, about 5%
// of the bands above 15):
// - best_codebooks_search on a long window (max_sfb 46) and an EIGHT_SHORT
//   frame of 4 groups, against a plain scalar search with the same
//   eligibility rule and trellis whose band costs come from flat length
//   arrays of the standard's books. Target: at least 0.8x the anchor.
// - enc_channel_pair_element writing a typical frame, against the plain
//   MSB-first writer with a 64-bit accumulator writing the same fields and
//   code words (checked once to be as many bits). Target: at least 0.8x.
// - aacencInit for 48 kHz stereo at 192000 bit/s: a full set-up's time.
//
// Measured on a shared AMD EPYC (load average about 30 on 15 cores, one
// pinned core, medians of 5 rounds), our rate over the anchor's:
//   search long 1.43, EIGHT_SHORT 1.43; pair writer 0.72 (below its 0.8:
//   the anchor's code words are looked up before timing, the writer packs
//   keys and calls the code primitive once per section); aacencInit 131 us.
// An earlier run, under load and from Google Benchmark's last repetition,
// read the search at 2.20 and 1.60.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/MachineContext.h"
#include "bench/RatioReporter.h"
#include "bench/aacenc_anchors/PlainBitWriter.h"
#include "bench/aacenc_anchors/PlainSearch.h"
#include "codec/aacenc/aacenc_core.h"
#include "codec/aacenc/channel_elements.h"
#include "codec/aacenc/huffman.h"
#include "tests/support/audio/PrefixCode.h"

namespace {

// 48 kHz band offsets: long and short windows.
const int kLong[50] = {0,   4,   8,   12,  16,  20,  24,  28,  32,  36,  40,  48,  56,  64,  72,  80,  88,
                       96,  108, 120, 132, 144, 160, 176, 196, 216, 240, 264, 292, 320, 352, 384, 416, 448,
                       480, 512, 544, 576, 608, 640, 672, 704, 736, 768, 800, 832, 864, 896, 928, 1024};
const int kShort[15] = {0, 4, 8, 12, 16, 20, 28, 36, 44, 56, 68, 80, 96, 112, 128};

struct Contexts {
  std::vector<uint8_t> memory;
  nrxsVLCEncodeContext_32s* table[12] = {};
  Contexts() {
    int size = 0;
    BuildHuffmanTables(nullptr, &size);
    memory.assign(static_cast<size_t>(size) + 64, 0);
    table[0] = reinterpret_cast<nrxsVLCEncodeContext_32s*>(memory.data());
    if (BuildHuffmanTables(table, &size) != 0) std::abort();
  }
};

const Contexts& contexts() {
  static const Contexts c;
  return c;
}

// One channel of the typical stream.
struct Channel {
  IcsRecord ics{};
  std::vector<int32_t> offsets;
  int16_t mag[1024] = {};

  Channel(std::mt19937& rng, bool isShort) {
    ics.objectType = 2;
    ics.windowSequence = isShort ? AACENC_EIGHT_SHORT : AACENC_ONLY_LONG;
    ics.windowShape = 1;
    ics.maxSfb = isShort ? 13 : 46;
    const std::vector<int> groups = isShort ? std::vector<int>{1, 2, 3, 2} : std::vector<int>{1};
    ics.numWindowGroups = static_cast<int>(groups.size());
    for (size_t g = 0; g < groups.size(); ++g) ics.windowGroupLength[g] = groups[g];
    const int* bands = isShort ? kShort : kLong;
    int at = 0;
    for (int len : groups) {
      for (int b = 0; b < ics.maxSfb; ++b) {
        offsets.push_back(at);
        // Mean magnitude falling with frequency; one band in twenty loud.
        const double mean = rng() % 20 == 0 ? 24.0 : 6.0 * std::exp(-b * (isShort ? 0.25 : 0.08)) + 0.2;
        std::geometric_distribution<int> geometric(1.0 / (mean + 1.0));
        for (int k = 0; k < (bands[b + 1] - bands[b]) * len; ++k, ++at) {
          const int m = std::min(geometric(rng), 8191);
          ics.quantSpectrum[at] = static_cast<int16_t>(rng() % 2 ? -m : m);
          mag[at] = static_cast<int16_t>(m);
        }
      }
    }
    offsets.push_back(at);
    ics.bandOffsets = offsets.data();
    ics.vlcContexts = contexts().table;
  }
  int search() { return best_codebooks_search(&ics, mag, ics.quantSpectrum, nullptr, nullptr); }
};

struct FlatBooks {
  std::vector<uint8_t> lengths[12];
  aacbench::PlainBooks books{};
  bool ok = true;
  FlatBooks() {
    for (int c = 1; c < 12; ++c) {
      char name[64];
      std::snprintf(name, sizeof name, "/aac/spectrum_book_%02d.csv", c);
      for (const nrxtest::Code& code : nrxtest::readSpectrumBook(std::string(QAST_SHARED_DATA_DIR) + name)) {
        lengths[c].push_back(static_cast<uint8_t>(code.length));
      }
      ok = ok && !lengths[c].empty();
      books.lengths[c] = lengths[c].data();
    }
  }
};

const FlatBooks& flatBooks() {
  static const FlatBooks f;
  return f;
}

void runSearch(benchmark::State& state, bool isShort) {
  std::mt19937 rng(128);
  Channel ch(rng, isShort);
  for (auto _ : state) benchmark::DoNotOptimize(ch.search());
  state.SetItemsProcessed(state.iterations());
}

void runPlainSearch(benchmark::State& state, bool isShort) {
  std::mt19937 rng(128);
  Channel ch(rng, isShort);
  int16_t books[121];
  for (auto _ : state) {
    benchmark::DoNotOptimize(aacbench::plainCodebookSearch(ch.ics.quantSpectrum, ch.offsets.data(), ch.ics.numWindowGroups,
                                                           ch.ics.maxSfb, isShort, flatBooks().books, books));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// A typical long pair with its codebooks and scale factors.
struct PairFrame {
  Channel left, right;
  CpeRecord cpe{};
  std::vector<uint32_t> values;
  std::vector<int> widths;
  int writtenBits = 0;

  explicit PairFrame(std::mt19937& rng) : left(rng, false), right(rng, false) {
    for (Channel* ch : {&left, &right}) {
      ch->search();
      int sf = 100;
      for (int b = 0; b < ch->ics.maxSfb; ++b) {
        sf += static_cast<int>(rng() % 7) - 3;
        ch->ics.scaleFactor[b] = static_cast<int16_t>(sf);
      }
    }
    cpe.commonWindow = 1;
    cpe.msMaskPresent = 1;
    for (int b = 0; b < left.ics.maxSfb; ++b) cpe.msUsed[b] = static_cast<int32_t>(rng() % 2);
    cpe.first = &left.ics;
    cpe.second = &right.ics;
  }

  void field(uint32_t v, int n) {
    values.push_back(v);
    widths.push_back(n);
  }

  // The fields and code words the writer writes, after one write has
  // built the sections and set the global gains.
  void buildFields() {
    std::map<int32_t, nrxsVLCCodeRecord_32s> byKey[12];
    for (int c = 1; c < 12; ++c) {
      for (int i = 0; i < vlcEncTableSizes[c]; ++i) byKey[c][vlcEncBooks[c][i].value] = vlcEncBooks[c][i];
    }
    field(0, 4);
    field(1, 1);
    field(0, 1);
    field(AACENC_ONLY_LONG, 2);
    field(1, 1);
    field(static_cast<uint32_t>(left.ics.maxSfb), 6);
    field(0, 1);
    field(1, 2);
    for (int b = 0; b < left.ics.maxSfb; ++b) field(static_cast<uint32_t>(cpe.msUsed[b]), 1);
    for (const IcsRecord* ics : {&left.ics, &right.ics}) {
      field(static_cast<uint32_t>(ics->globalGain), 8);
      for (int s = 0; s < ics->numSections[0]; ++s) {
        field(static_cast<uint32_t>(ics->sectionCodebook[s]), 4);
        int length = ics->sectionLength[s];
        for (; length >= 31; length -= 31) field(31, 5);
        field(static_cast<uint32_t>(length), 5);
      }
      int previous = ics->globalGain;
      for (int b = 0; b < ics->maxSfb; ++b) {
        if (ics->bandCodebook[b] == 0) continue;
        const int d = ics->scaleFactor[b] - previous + 60;
        field(sf_huff_codebook[d][1], static_cast<int>(sf_huff_codebook[d][0]));
        previous = ics->scaleFactor[b];
      }
      field(0, 3);
      int band = 0;
      for (int s = 0; s < ics->numSections[0]; ++s) {
        const int c = ics->sectionCodebook[s];
        const int lo = ics->bandOffsets[band];
        band += ics->sectionLength[s];
        const int hi = ics->bandOffsets[band];
        if (c == 0) continue;
        const int sh = vlcEncShifts[c];
        const int o = vlcEncOffsets[c];
        const int16_t* x = ics->quantSpectrum;
        const int dim = vlcEncTypes[c] == AACENC_VLC_QUAD ? 4 : 2;
        for (int i = lo; i < hi; i += dim) {
          int v[4];
          for (int k = 0; k < dim; ++k) v[k] = c == 11 ? std::max(-16, std::min(16, static_cast<int>(x[i + k]))) : x[i + k];
          const int key = dim == 4 ? v[0] * (1 << (3 * sh)) + (v[1] + o) * (1 << (2 * sh)) + (v[2] + o) * (1 << sh) + (v[3] + o)
                                   : v[0] * (1 << sh) + (v[1] + o);
          const nrxsVLCCodeRecord_32s& r = byKey[c].at(static_cast<int16_t>(key));
          field(static_cast<uint32_t>(r.code), r.length);
          for (int k = 0; c == 11 && k < 2; ++k) {
            const int m = std::abs(static_cast<int>(x[i + k]));
            if (m < 16) continue;
            int n = 0;
            while ((m >> (n + 5)) != 0) ++n;
            field(((1u << n) - 1) << 1, n + 1);
            field(static_cast<uint32_t>(m - (1 << (n + 4))), n + 4);
          }
        }
      }
    }
  }
};

PairFrame& pairFrame() {
  static PairFrame* frame = [] {
    std::mt19937 rng(192);
    auto* f = new PairFrame(rng);
    static std::vector<uint32_t> out(4096);
    BitBuffer bb{};
    bs_start(&bb, reinterpret_cast<uint8_t*>(out.data()));
    aacencCrcSaveRecord crc[2];
    enc_channel_pair_element(&f->cpe, 0, &bb, 1, crc);
    bs_flush(&bb);
    f->writtenBits = bs_bit_position(&bb);
    f->buildFields();
    return f;
  }();
  return *frame;
}

std::vector<uint32_t>& output() {
  static std::vector<uint32_t> out(4096);
  return out;
}

void runPairWriter(benchmark::State& state) {
  PairFrame& f = pairFrame();
  uint8_t* out = reinterpret_cast<uint8_t*>(output().data());
  aacencCrcSaveRecord crc[2];
  for (auto _ : state) {
    BitBuffer bb;
    bs_start(&bb, out);
    enc_channel_pair_element(&f.cpe, 0, &bb, 1, crc);
    benchmark::DoNotOptimize(bs_bit_position(&bb));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void runPlainPairWriter(benchmark::State& state) {
  PairFrame& f = pairFrame();
  uint8_t* out = reinterpret_cast<uint8_t*>(output().data());
  for (auto _ : state) {
    aacbench::PlainBitWriter w;
    aacbench::plainStart(&w, out);
    benchmark::DoNotOptimize(
        aacbench::plainWriteFields(&w, f.values.data(), f.widths.data(), static_cast<int>(f.values.size()), 0));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void runInit(benchmark::State& state) {
  int size = 0;
  aacencInit(nullptr, 48000, 2, 192000, 2, 0, 1, 0, &size);
  std::vector<uint8_t> block(static_cast<size_t>(size) + 64);
  auto* s = reinterpret_cast<aacencState*>(block.data());
  for (auto _ : state) {
    if (aacencInit(s, 48000, 2, 192000, 2, 0, 1, 0, &size) != 0) {
      state.SkipWithError("aacencInit failed");
      break;
    }
    aacencClose(s);
  }
  state.SetItemsProcessed(state.iterations());
}

bool checks() {
  if (!flatBooks().ok) {
    std::fprintf(stderr, "the spectrum books are not under %s\n", QAST_SHARED_DATA_DIR);
    return false;
  }
  for (bool isShort : {false, true}) {
    std::mt19937 a(128);
    std::mt19937 b(128);
    Channel ours(a, isShort);
    Channel plain(b, isShort);
    int16_t books[121];
    const int got = ours.search();
    const int want = aacbench::plainCodebookSearch(plain.ics.quantSpectrum, plain.offsets.data(), plain.ics.numWindowGroups,
                                                   plain.ics.maxSfb, isShort, flatBooks().books, books);
    if (got != want) {
      std::fprintf(stderr, "search %s: %d bits, the anchor %d\n", isShort ? "short" : "long", got, want);
      return false;
    }
  }
  int64_t fieldBits = 0;
  for (int w : pairFrame().widths) fieldBits += w;
  if (fieldBits != pairFrame().writtenBits) {
    std::fprintf(stderr, "pair: %d bits written, the anchor's fields %lld\n", pairFrame().writtenBits,
                 static_cast<long long>(fieldBits));
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!checks()) return 1;
  qastbench::RatioReporter ratios("items_per_second");
  for (bool isShort : {false, true}) {
    const std::string suffix = isShort ? "/eight_short_4_groups" : "/long_46";
    const std::string name = "best_codebooks_search" + suffix;
    const std::string anchor = "plain_search" + suffix;
    benchmark::RegisterBenchmark(anchor.c_str(), [isShort](benchmark::State& s) { runPlainSearch(s, isShort); });
    benchmark::RegisterBenchmark(name.c_str(), [isShort](benchmark::State& s) { runSearch(s, isShort); });
    ratios.addPair(name, anchor, 0.8);
  }
  benchmark::RegisterBenchmark("plain_writer/channel_pair", runPlainPairWriter);
  benchmark::RegisterBenchmark("enc_channel_pair_element/channel_pair", runPairWriter);
  ratios.addPair("enc_channel_pair_element/channel_pair", "plain_writer/channel_pair", 0.8);
  benchmark::RegisterBenchmark("aacencInit/48000/2/192000", runInit);
  qastbench::addMachineContext();
  return qastbench::runBenchmarks(argc, argv, ratios);
}
