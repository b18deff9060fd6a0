// The encoder's bitstream writer and ADTS CRC beside plain anchors, one
// thread, in one run:
// - CRC: bs_CRC_update_ptr over 48 bytes (the protected regions of a
//   frame), 1 KiB and 64 KiB, from an aligned address and from one byte
//   after it, against libavutil's av_crc (AV_CRC_16_ANSI from 0xFFFF, whose
//   result is ours byte-swapped; checked once before timing). Target: at
//   least 0.9x the anchor's bytes per second at 1 KiB and 64 KiB.
// - Writing rule: 4000 fields of 1 to 19 bits (fixed seed, like a frame's
//   side information and codes), once merged every 32 fields and once
//   without, against a plain MSB-first writer with a 64-bit accumulator and
//   byte stores. Targets: 1.0x without merges, 0.9x with them. The table
//   compares bytes per second, so the writers count one field as a byte.
//
// Measured on a shared AMD EPYC (libavutil 57; load average about 30 on 15
// cores, one pinned core, medians of 5 rounds), our rate over the anchor's:
//   CRC 48 B 1.08 / 1.04 (offset 0 / 1), 1 KiB 1.31 / 1.28, 64 KiB 1.31 / 1.30
//   writer 1.54 without merges, 1.78 with a merge every 32 fields
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/crc.h>
}

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/MachineContext.h"
#include "bench/RatioReporter.h"
#include "bench/codec/aacenc/anchors/PlainBitWriter.h"
#include "codec/aacenc/bit_buffer.h"

namespace {

constexpr int kFields = 4000;
constexpr int kFlushEvery = 32;

struct Fields {
  std::vector<uint32_t> values;
  std::vector<int> widths;
  Fields() {
    std::mt19937 rng(2024);
    for (int i = 0; i < kFields; ++i) {
      widths.push_back(1 + static_cast<int>(rng() % 19));
      values.push_back(rng());
    }
  }
};

const Fields& fields() {
  static const Fields f;
  return f;
}

// Room for every field and a word more, aligned to a word.
std::vector<uint32_t>& outputWords() {
  static std::vector<uint32_t> words(kFields * 19 / 32 + 2);
  return words;
}

void runWriter(benchmark::State& state, bool flushes) {
  const Fields& f = fields();
  uint8_t* out = reinterpret_cast<uint8_t*>(outputWords().data());
  for (auto _ : state) {
    BitBuffer bb;
    bs_start(&bb, out);
    for (int i = 0; i < kFields; ++i) {
      bs_write(&bb, f.values[i], f.widths[i]);
      if (flushes && (i + 1) % kFlushEvery == 0) bs_flush(&bb);
    }
    bs_flush(&bb);
    benchmark::DoNotOptimize(bs_bit_position(&bb));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFields);
}

void runPlainWriter(benchmark::State& state, bool flushes) {
  const Fields& f = fields();
  uint8_t* out = reinterpret_cast<uint8_t*>(outputWords().data());
  for (auto _ : state) {
    aacbench::PlainBitWriter w;
    aacbench::plainStart(&w, out);
    benchmark::DoNotOptimize(
        aacbench::plainWriteFields(&w, f.values.data(), f.widths.data(), kFields, flushes ? kFlushEvery : 0));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFields);
}

std::vector<uint8_t>& crcBytes() {
  static std::vector<uint8_t> bytes = [] {
    std::vector<uint8_t> b((64 << 10) + 8);
    std::mt19937 rng(7);
    for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
    return b;
  }();
  return bytes;
}

void runCrc(benchmark::State& state, size_t bytes, size_t offset) {
  // The vector's storage is aligned well beyond a word.
  const uint8_t* p = crcBytes().data() + offset;
  const int bits = static_cast<int>(bytes * 8);
  for (auto _ : state) {
    uint32_t crc = 0xFFFF;
    bs_CRC_update_ptr(p, bits, &crc);
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

void runAvCrc(benchmark::State& state, size_t bytes, size_t offset) {
  const AVCRC* table = av_crc_get_table(AV_CRC_16_ANSI);
  const uint8_t* p = crcBytes().data() + offset;
  for (auto _ : state) {
    uint32_t crc = av_crc(table, 0xFFFF, p, bytes);
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

bool crcsAgree() {
  alignas(4) uint8_t check[12] = {};
  memcpy(check, "123456789", 9);
  uint32_t ours = 0xFFFF;
  bs_CRC_update_ptr(check, 72, &ours);
  const uint32_t theirs = av_crc(av_crc_get_table(AV_CRC_16_ANSI), 0xFFFF, check, 9);
  const uint32_t swapped = ((theirs & 0xFF) << 8) | ((theirs >> 8) & 0xFF);
  if (ours != 0xAEE7 || swapped != ours) {
    std::fprintf(stderr, "CRC of \"123456789\": ours 0x%04X, av_crc 0x%04X\n", ours, theirs);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (!crcsAgree()) return 1;
  qastbench::RatioReporter ratios("bytes_per_second");
  for (size_t bytes : {size_t{48}, size_t{1024}, size_t{64} << 10}) {
    for (size_t offset : {size_t{0}, size_t{1}}) {
      const std::string suffix = "/" + (bytes >= 1024 ? std::to_string(bytes >> 10) + "KiB" : std::to_string(bytes) + "B") +
                                 "/offset" + std::to_string(offset);
      const std::string name = "bs_CRC_update_ptr" + suffix;
      const std::string anchor = "av_crc" + suffix;
      benchmark::RegisterBenchmark(anchor.c_str(), [bytes, offset](benchmark::State& s) { runAvCrc(s, bytes, offset); });
      benchmark::RegisterBenchmark(name.c_str(), [bytes, offset](benchmark::State& s) { runCrc(s, bytes, offset); });
      ratios.addPair(name, anchor, bytes >= 1024 ? 0.9 : 0);
    }
  }
  for (bool flushes : {false, true}) {
    const std::string suffix = flushes ? "/flush32" : "/noflush";
    const std::string name = "bs_write" + suffix;
    const std::string anchor = "plain_writer" + suffix;
    benchmark::RegisterBenchmark(anchor.c_str(), [flushes](benchmark::State& s) { runPlainWriter(s, flushes); });
    benchmark::RegisterBenchmark(name.c_str(), [flushes](benchmark::State& s) { runWriter(s, flushes); });
    ratios.addPair(name, anchor, flushes ? 0.9 : 1.0);
  }
  qastbench::addMachineContext();
  return qastbench::runBenchmarks(argc, argv, ratios);
}
