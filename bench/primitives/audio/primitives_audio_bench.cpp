// The variable-length coders beside plain-loop anchors built apart at -O3:
// the counter and the block encoder on the escape codebook's context (from
// codebook 11) and on a 625-record quadruple-style table, and the AAC
// escape counter and encoder with a tenth of the magnitudes at 16 or more,
// on values drawn like quantised spectra. After the usual table it prints
// each case's throughput as a ratio to its anchor. Targets: the counters
// at least 1.0 from 256 values, the block encoder at least 0.8, the escape
// encoder at least 1.0.
//
// Measured on an AMD EPYC with AVX2 and without AVX-512 (a shared machine,
// load average about 30 on 15 cores, one pinned core, medians of 5
// rounds), at 64 / 256 / 1024 values:
//   CountBits        book11 1.08 1.26 1.28   quad625 1.09 1.26 1.28
//   EncodeBlock      book11 0.88 0.97 1.00   quad625 1.09 0.97 0.98
//   CountEscBits_AAC        2.50 3.10 3.38
//   EncodeEscBlock_AAC      1.10 1.20 1.22
// The escape encoder read 0.94 0.99 0.95 under a heavier load and 1.14
// 1.24 1.18 before its pairs without an escape (nine in ten here) were
// sent to their path by one test ahead of the other eight paths and the
// escape sequence was built inline (1.10 to 1.17, 1.20 to 1.28, 1.22 to
// 1.30 since, over builds that differ only in code placement); 1588 /
// 21996 instructions per call at 64 / 1024 values against the anchor's
// 1720 / 26577.
#include <benchmark/benchmark.h>

#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/MachineContext.h"
#include "bench/RatioReporter.h"
#include "bench/primitives/audio/vlc_anchors/VlcAnchors.h"
#include "tests/support/audio/PrefixCode.h"

namespace {

using vlcbench::CodeArrays;

// A built context and the same code as plain arrays for the anchors.
class Coder {
 public:
  explicit Coder(const std::vector<nrxsVLCCodeRecord_32s>& records) {
    int size = 0;
    if (nrxsVLCEncodeGetSize_32s(records.data(), static_cast<int>(records.size()), &size) != nrxStatusOk) std::abort();
    mBlock.resize(static_cast<size_t>(size));
    if (nrxsVLCEncodeInit_32s(records.data(), static_cast<int>(records.size()), ctx()) != nrxStatusOk) std::abort();
    int32_t lo = records[0].value;
    int32_t hi = lo;
    for (const auto& r : records) {
      lo = r.value < lo ? r.value : lo;
      hi = r.value > hi ? r.value : hi;
    }
    mLengths.assign(static_cast<size_t>(hi - lo + 1), 0);
    mCodes.assign(mLengths.size(), 0);
    for (const auto& [value, code] : nrxtest::firstRecordByValue(records)) {
      mLengths[static_cast<size_t>(value - lo)] = code.length;
      mCodes[static_cast<size_t>(value - lo)] = code.code;
    }
    mArrays = {mLengths.data(), mCodes.data(), -lo};
  }
  nrxsVLCEncodeContext_32s* ctx() { return reinterpret_cast<nrxsVLCEncodeContext_32s*>(mBlock.data()); }
  const CodeArrays& arrays() const { return mArrays; }

 private:
  std::vector<uint8_t> mBlock;
  std::vector<int32_t> mLengths;
  std::vector<uint32_t> mCodes;
  CodeArrays mArrays{};
};

// Quantised magnitudes: P(m) proportional to r^m, a random sign.
class Spectrum {
 public:
  Spectrum(double r, uint32_t seed) : mLogR(std::log(r)), mRng(seed) {}
  int next() {
    const double u = std::uniform_real_distribution<double>(1e-12, 1.0)(mRng);
    int m = static_cast<int>(std::floor(std::log(u) / mLogR));
    m = m > 32767 ? 32767 : m;
    return (mRng() & 1) != 0 ? -m : m;
  }

 private:
  double mLogR;
  std::mt19937 mRng;
};

int clip(int v, int limit) { return v < -limit ? -limit : (v > limit ? limit : v); }

// A tenth of the magnitudes at 16 or more: r^16 = 0.1.
const double kEscapeR = std::pow(0.1, 1.0 / 16);
// The quadruple books' smaller values.
constexpr double kQuadR = 0.45;

std::vector<nrxsVLCCodeRecord_32s> book11Records() {
  const auto book = nrxtest::readSpectrumBook(std::string(QAST_SHARED_DATA_DIR) + "/aac/spectrum_book_11.csv");
  if (book.size() != 289) {
    std::fprintf(stderr, "codebook 11 not found under %s\n", QAST_SHARED_DATA_DIR);
    std::exit(1);
  }
  return nrxtest::aacPairRecords(nrxtest::signedPairs(book, 16));
}

// Quadruples of -2..2 packed as 125a + 25b + 5c + d, from -312 to 312, with
// Huffman lengths of their probabilities.
std::vector<nrxsVLCCodeRecord_32s> quadRecords() {
  std::vector<uint64_t> weights;
  std::vector<int32_t> values;
  for (int a = -2; a <= 2; ++a) {
    for (int b = -2; b <= 2; ++b) {
      for (int c = -2; c <= 2; ++c) {
        for (int d = -2; d <= 2; ++d) {
          const int sum = std::abs(a) + std::abs(b) + std::abs(c) + std::abs(d);
          weights.push_back(1 + static_cast<uint64_t>(1e6 * std::pow(kQuadR, sum)));
          values.push_back(125 * a + 25 * b + 5 * c + d);
        }
      }
    }
  }
  const auto codes = nrxtest::canonicalCodeOf(weights);
  std::vector<nrxsVLCCodeRecord_32s> records;
  for (size_t i = 0; i < codes.size(); ++i) records.push_back({values[i], codes[i].code, codes[i].length});
  return records;
}

enum class Table { kBook11, kQuad };
enum class Op { kCount, kEncode, kCountEsc, kEncodeEsc };

constexpr int kBlocks = 16;  // distinct inputs, cycled

// Blocks of values as each operation takes them: pair indices or
// quadruple indices for the counter and the block encoder, raw quantised
// pairs for the escape functions.
std::vector<std::vector<int16_t>> inputs(Table table, Op op, int n) {
  Spectrum s(table == Table::kQuad ? kQuadR : kEscapeR, static_cast<uint32_t>(n) * 7 + static_cast<uint32_t>(op));
  std::vector<std::vector<int16_t>> blocks(kBlocks, std::vector<int16_t>(static_cast<size_t>(n)));
  for (auto& b : blocks) {
    for (int16_t& v : b) {
      if (op == Op::kCountEsc || op == Op::kEncodeEsc) {
        v = static_cast<int16_t>(s.next());
      } else if (table == Table::kBook11) {
        v = static_cast<int16_t>(64 * clip(s.next(), 16) + clip(s.next(), 16) + 16);
      } else {
        int q = 0;
        for (int k = 0; k < 4; ++k) q = 5 * q + clip(s.next(), 2);
        v = static_cast<int16_t>(q);
      }
    }
  }
  return blocks;
}

Coder& coderFor(Table t) {
  static Coder book11(book11Records());
  static Coder quad(quadRecords());
  return t == Table::kBook11 ? book11 : quad;
}

// One call of a case or of its anchor: the count, or the bits written at
// dst.
using Call = size_t (*)(const int16_t* src, int n, Coder& coder, uint8_t* dst);

template <nrxStatus (*F)(const int16_t*, int, int*, const nrxsVLCEncodeContext_32s*)>
size_t libraryCount(const int16_t* src, int n, Coder& coder, uint8_t*) {
  int count = 0;
  F(src, n, &count, coder.ctx());
  return static_cast<size_t>(count);
}

template <nrxStatus (*F)(const int16_t*, int, uint8_t**, int*, const nrxsVLCEncodeContext_32s*)>
size_t libraryEncode(const int16_t* src, int n, Coder& coder, uint8_t* dst) {
  uint8_t* p = dst;
  int offset = 0;
  F(src, n, &p, &offset, coder.ctx());
  return static_cast<size_t>(p - dst) * 8 + static_cast<size_t>(offset);
}

template <uint32_t (*F)(const int16_t*, int, const CodeArrays&)>
size_t anchorCount(const int16_t* src, int n, Coder& coder, uint8_t*) {
  return F(src, n, coder.arrays());
}

template <size_t (*F)(const int16_t*, int, const CodeArrays&, uint8_t*)>
size_t anchorEncode(const int16_t* src, int n, Coder& coder, uint8_t* dst) {
  return F(src, n, coder.arrays(), dst);
}

struct Calls {
  Call library;
  Call anchor;
  bool writes;
};

Calls callsOf(Op op) {
  switch (op) {
    case Op::kCount:
      return {libraryCount<nrxsVLCCountBits_16s32s>, anchorCount<vlcbench::anchorCountBits>, false};
    case Op::kEncode:
      return {libraryEncode<nrxsVLCEncodeBlock_16s1u>, anchorEncode<vlcbench::anchorEncodeBlock>, true};
    case Op::kCountEsc:
      return {libraryCount<nrxsVLCCountEscBits_AAC_16s32s>, anchorCount<vlcbench::anchorCountEscAac>, false};
    case Op::kEncodeEsc:
      break;
  }
  return {libraryEncode<nrxsVLCEncodeEscBlock_AAC_16s1u>, anchorEncode<vlcbench::anchorEncodeEscAac>, true};
}

void run(benchmark::State& state, Table table, Op op, bool anchor, int n) {
  Coder& coder = coderFor(table);
  const Call call = anchor ? callsOf(op).anchor : callsOf(op).library;
  const auto blocks = inputs(table, op, n);
  std::vector<uint8_t> out(static_cast<size_t>(n) * 8 + 64);
  size_t which = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(call(blocks[which].data(), n, coder, out.data()));
    which = (which + 1) % kBlocks;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}

// The anchors must do the same work: equal counts, or equal bits (the
// block encoder's ones after its end aside).
bool sameAsAnchor(Table table, Op op, int n) {
  Coder& coder = coderFor(table);
  const auto src = inputs(table, op, n)[0];
  const Calls calls = callsOf(op);
  std::vector<uint8_t> a(static_cast<size_t>(n) * 8 + 64, 0);
  std::vector<uint8_t> b(a.size(), 0);
  const size_t bits = calls.anchor(src.data(), n, coder, a.data());
  return calls.library(src.data(), n, coder, b.data()) == bits &&
         (!calls.writes || std::memcmp(a.data(), b.data(), bits / 8) == 0);
}

}  // namespace

int main(int argc, char** argv) {
  qastbench::addMachineContext();
  struct Family {
    const char* name;
    Table table;
    Op op;
  };
  const Family families[] = {
      {"CountBits/book11", Table::kBook11, Op::kCount},    {"CountBits/quad625", Table::kQuad, Op::kCount},
      {"EncodeBlock/book11", Table::kBook11, Op::kEncode}, {"EncodeBlock/quad625", Table::kQuad, Op::kEncode},
      {"CountEscBits_AAC", Table::kBook11, Op::kCountEsc}, {"EncodeEscBlock_AAC", Table::kBook11, Op::kEncodeEsc},
  };
  qastbench::RatioReporter reporter;
  for (const Family& f : families) {
    for (int n : {64, 256, 1024}) {
      if (!sameAsAnchor(f.table, f.op, n)) {
        std::fprintf(stderr, "%s/%d differs from its anchor\n", f.name, n);
        return 1;
      }
      const std::string suffix = std::string(f.name) + "/" + std::to_string(n);
      const Table table = f.table;
      const Op op = f.op;
      benchmark::RegisterBenchmark(("anchor/" + suffix).c_str(),
                                   [=](benchmark::State& s) { run(s, table, op, true, n); });
      benchmark::RegisterBenchmark(("nrxs/" + suffix).c_str(),
                                   [=](benchmark::State& s) { run(s, table, op, false, n); });
      reporter.addPair("nrxs/" + suffix, "anchor/" + suffix);
    }
  }
  return qastbench::runBenchmarks(argc, argv, reporter);
}
