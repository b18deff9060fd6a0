// Addition and subtraction beside their anchors: the plain loop of the same
// semantics (-O3, its own translation unit) and, beyond the caches, the
// memory bandwidth of memcpy over 256 MiB (bytes read plus written). After
// the usual table it prints each case's throughput as a ratio to its
// anchor. Targets: from 64 elements in L1 or L2 at least 0.9 of the loop;
// 4 to 32 elements at least 0.67 (at most 1.5 times its time); beyond the
// caches at least 0.9 of memcpy's bandwidth. The 16-bit, byte and mixed
// cases: every kernel-backed case at least 0.9 of its loop at 1 Ki and
// 64 Ki elements, nrxsAdd_16s32f at 16 Mi at least 0.9 of memcpy; the
// blocks of four of nrxsSubC_16sc_Sfs at sf 1 and -20 move single values
// by design, so their ratios are recorded only.
#include <benchmark/benchmark.h>

#include <nrx.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/AlignedBlock.h"
#include "bench/MachineContext.h"
#include "bench/RatioReporter.h"
#include "bench/primitives/addsub/anchors/AddSubAnchors.h"

namespace {

// The pointer is volatile, so each call loads it anew and the compiler can neither expand the copy
// inline nor drop it.
void* (*volatile gMemcpy)(void*, const void*, size_t) = std::memcpy;

// An operand block holding finite, moderate floats in every four bytes.
class Block : public qastbench::Block {
 public:
  // The values run from 1.0 to at most 25.0: offset 4 holds 2.0, and offset 100 holds 1.75, as 100
  // % 97 = 3. The other element types read the same bits. A pair of these floats read as a double
  // is a normal finite number too, so the 64-bit cases meet no NaN, infinity or denormal.
  explicit Block(size_t bytes) : qastbench::Block(bytes) {
    for (size_t i = 0; i + 4 <= this->bytes(); i += 4) {
      const float f = 1.0f + static_cast<float>(i % 97) * 0.25f;
      std::memcpy(at(i), &f, 4);
    }
  }
};

enum class Fn { kAdd, kAddI, kSub, kSubI, kAddC, kAdd64, kSub64 };

// fn selects the code that runs; the two names only label it. Both get the same suffix in main,
// which is how a case finds its anchor.
struct FloatCase {
  Fn fn;
  const char* name;
  const char* anchor;
  int vectors;  // vectors read plus written per element
  // Sizes the blocks and the byte count, and a value of 8 makes main leave out the misaligned
  // variant.
  size_t elementSize = 4;
};

// The add case must stay first: main takes kFloatCases[0] for the runs it labels nrxsAdd_32f and
// loopAdd_32f.
const FloatCase kFloatCases[] = {
    {Fn::kAdd, "nrxsAdd_32f", "loopAdd_32f", 3},       {Fn::kAddI, "nrxsAdd_32f_I", "loopAdd_32f_I", 3},
    {Fn::kSub, "nrxsSub_32f", "loopSub_32f", 3},       {Fn::kSubI, "nrxsSub_32f_I", "loopSub_32f_I", 3},
    {Fn::kAddC, "nrxsAddC_32f", "loopAddC_32f", 2},
    {Fn::kAdd64, "nrxsAdd_64f", "loopAdd_64f", 3, 8}, {Fn::kSub64, "nrxsSub_64f", "loopSub_64f", 3, 8},
};

// Runs one case on either side, the library's function or the plain loop, over blocks filled
// before timing starts. The switch sits inside the timed loop for both sides alike, so its cost
// weighs equally on them; at 4 elements it is a visible part of the time.
void runFloat(benchmark::State& state, const FloatCase& c, bool library, size_t len, bool misaligned,
              bool readBack) {
  Block b1(len * c.elementSize);
  Block b2(len * c.elementSize);
  Block b3(len * c.elementSize);
  // Sources move by 8 bytes and the destination by 4, so no shift in whole elements brings both to
  // a 16-byte boundary at the same index. The suffix "/dst+4,src+8" in main states these offsets
  // and has to follow them.
  const float* s1 = reinterpret_cast<const float*>(b1.at(misaligned ? 8 : 0));
  float* s2 = reinterpret_cast<float*>(b2.at(misaligned ? 8 : 0));
  float* d = reinterpret_cast<float*>(b3.at(misaligned ? 4 : 0));
  const int n = static_cast<int>(len);
  float sink = 0.0f;
  for (auto _ : state) {
    switch (c.fn) {
      case Fn::kAdd:
        // The cast drops the status the library returns, since both arms of the conditional must
        // be void.
        library ? (void)nrxsAdd_32f(s1, s2, d, n) : nrxbench::anchorAdd_32f(s1, s2, d, n);
        break;
      case Fn::kAddI:
        // In place, d carries over from one iteration to the next. It stays finite however long
        // the run: an element that adds 1.0 stops growing at 2^24 = 16777216, where the sum rounds
        // back to the old value.
        library ? (void)nrxsAdd_32f_I(s1, d, n) : nrxbench::anchorAdd_32f_I(s1, d, n);
        break;
      case Fn::kSub:
        library ? (void)nrxsSub_32f(s1, s2, d, n) : nrxbench::anchorSub_32f(s1, s2, d, n);
        break;
      case Fn::kSubI:
        library ? (void)nrxsSub_32f_I(s1, d, n) : nrxbench::anchorSub_32f_I(s1, d, n);
        break;
      case Fn::kAddC:
        library ? (void)nrxsAddC_32f(s1, 0.5f, d, n) : nrxbench::anchorAddC_32f(s1, 0.5f, d, n);
        break;
      case Fn::kAdd64:
      case Fn::kSub64: {
        // len counts doubles here, and the blocks were sized with elementSize 8. A destination 4
        // bytes off would split a double, which is why main never asks for it.
        const auto* x = reinterpret_cast<const double*>(s1);
        const auto* y = reinterpret_cast<const double*>(s2);
        auto* z = reinterpret_cast<double*>(d);
        if (c.fn == Fn::kAdd64) {
          library ? (void)nrxsAdd_64f(x, y, z, n) : nrxbench::anchorAdd_64f(x, y, z, n);
        } else {
          library ? (void)nrxsSub_64f(x, y, z, n) : nrxbench::anchorSub_64f(x, y, z, n);
        }
        break;
      }
    }
    if (readBack) {
      // A consumer of the result right after the call.
      float acc = 0.0f;
      // A step of 16 floats is 64 bytes, one load per cache line on common processors. That makes
      // the result travel back to the core with little arithmetic added to the time.
      for (size_t i = 0; i < len; i += 16) acc += d[i];
      sink += acc;
    }
    // Makes the compiler treat memory as read and changed here, so the stores of each iteration
    // must really happen.
    benchmark::ClobberMemory();
  }
  // Uses the sums once, or the read-back loop could be removed as dead.
  benchmark::DoNotOptimize(sink);
  // 1024 floats with 3 vectors count as 12288 bytes per iteration. Both sides of a pair use the
  // same formula, so it cancels in their ratio, but it matters against memcpy.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(len * c.elementSize) *
                          c.vectors);
}

void runMemcpy(benchmark::State& state) {
  const size_t bytes = size_t{256} << 20;
  Block src(bytes);
  Block dst(bytes);
  for (auto _ : state) {
    gMemcpy(dst.at(0), src.at(0), bytes);
    benchmark::ClobberMemory();
  }
  // Source and destination both count, 512 MiB per copy, to match how the vectors field counts the
  // other cases.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(2 * bytes));
}

void runSub32s(benchmark::State& state, bool library, size_t len, int sf) {
  Block b1(len * 4);
  Block b2(len * 4);
  Block b3(len * 4);
  const int32_t* s1 = reinterpret_cast<const int32_t*>(b1.at(0));
  const int32_t* s2 = reinterpret_cast<const int32_t*>(b2.at(0));
  int32_t* d = reinterpret_cast<int32_t*>(b3.at(0));
  const int n = static_cast<int>(len);
  for (auto _ : state) {
    if (library) {
      nrxsSub_32s_Sfs(s1, s2, d, n, sf);
    } else {
      nrxbench::anchorSub_32s_Sfs(s1, s2, d, n, sf);
    }
    benchmark::ClobberMemory();
  }
  // Two int32_t read and one written make 12 bytes per element.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(len) * 12);
}

// ---- 16-bit, byte and mixed cases ----

enum class Narrow { kAdd16s, kSub16s, kAddC8u, kSubC16sc, kAdd16s32f };

// sf is ignored by the two functions without a scale factor, and val is read by kAddC8u alone;
// kSubC16sc subtracts a constant fixed in runNarrow.
struct NarrowCase {
  Narrow fn;
  const char* name;
  const char* anchor;
  int sf;
  int val;
};

// Bytes read plus written per element.
size_t bytesPerElement(Narrow fn) {
  // An element is what len counts: for kSubC16sc a complex pair, 4 bytes in and 4 out. kAdd16s32f
  // reads 2 + 2 and writes 4, and kAdd16s moves three times 2.
  switch (fn) {
    case Narrow::kAdd16s:
    case Narrow::kSub16s:
      return 6;
    case Narrow::kAddC8u:
      return 2;
    case Narrow::kSubC16sc:
    case Narrow::kAdd16s32f:
      return 8;
  }
  // Reached only by a value outside the enum.
  return 0;
}

// Sources aligned; the destination aligned, or 2 bytes off (1 for bytes).
void runNarrow(benchmark::State& state, const NarrowCase& c, bool library, size_t len, bool misaligned) {
  // Bytes per element on each side, which size the blocks. They have to agree with
  // bytesPerElement: for kAdd16s32f two sources of 2 and an output of 4 make its 8.
  const size_t out = c.fn == Narrow::kAdd16s32f || c.fn == Narrow::kSubC16sc ? 4 : (c.fn == Narrow::kAddC8u ? 1 : 2);
  const size_t in = c.fn == Narrow::kSubC16sc ? 4 : (c.fn == Narrow::kAddC8u ? 1 : 2);
  Block b1(len * in);
  Block b2(len * in);
  Block b3(len * out);
  const uint8_t* s1 = b1.at(0);
  const uint8_t* s2 = b2.at(0);
  uint8_t* d = b3.at(misaligned ? (c.fn == Narrow::kAddC8u ? 1 : 2) : 0);
  const int n = static_cast<int>(len);
  const auto* a16 = reinterpret_cast<const int16_t*>(s1);
  const auto* b16 = reinterpret_cast<const int16_t*>(s2);
  auto* d16 = reinterpret_cast<int16_t*>(d);
  for (auto _ : state) {
    switch (c.fn) {
      case Narrow::kAdd16s:
        library ? (void)nrxsAdd_16s_Sfs(a16, b16, d16, n, c.sf) : nrxbench::anchorAdd_16s_Sfs(a16, b16, d16, n, c.sf);
        break;
      case Narrow::kSub16s:
        library ? (void)nrxsSub_16s(a16, b16, d16, n) : nrxbench::anchorSub_16s(a16, b16, d16, n);
        break;
      case Narrow::kAddC8u:
        library ? (void)nrxsAddC_8u_Sfs(s1, static_cast<uint8_t>(c.val), d, n, c.sf)
                : nrxbench::anchorAddC_8u_Sfs(s1, static_cast<uint8_t>(c.val), d, n, c.sf);
        break;
      case Narrow::kSubC16sc:
        // Both sides must subtract the same constant (7, -9). The anchor takes it as two int16_t
        // and the interleaved samples as plain int16_t, with n still counting pairs.
        library ? (void)nrxsSubC_16sc_Sfs(reinterpret_cast<const nrx16sc*>(s1), nrx16sc{7, -9},
                                          reinterpret_cast<nrx16sc*>(d), n, c.sf)
                : nrxbench::anchorSubC_16sc_Sfs(a16, 7, -9, d16, n, c.sf);
        break;
      case Narrow::kAdd16s32f:
        library ? (void)nrxsAdd_16s32f(a16, b16, reinterpret_cast<float*>(d), n)
                : nrxbench::anchorAdd_16s32f(a16, b16, reinterpret_cast<float*>(d), n);
        break;
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(len * bytesPerElement(c.fn)));
}

// The scale factors are picked to reach the separate branches of the rule: 0 clamps only, positive
// ones round, -3 and -2 shift left, and -20 for 16 bits or -8 for bytes lies at or below the bound
// where the sign alone decides.
std::vector<NarrowCase> narrowCases() {
  std::vector<NarrowCase> v;
  for (int sf : {0, 1, 4, -3, -20}) v.push_back({Narrow::kAdd16s, "nrxsAdd_16s_Sfs", "loopAdd_16s_Sfs", sf, 0});
  v.push_back({Narrow::kSub16s, "nrxsSub_16s", "loopSub_16s", 0, 0});
  for (int val : {0, 7}) {
    for (int sf : {0, 1, 3, -2, -8}) v.push_back({Narrow::kAddC8u, "nrxsAddC_8u_Sfs", "loopAddC_8u_Sfs", sf, val});
  }
  for (int sf : {0, 1, -3, -20}) v.push_back({Narrow::kSubC16sc, "nrxsSubC_16sc_Sfs", "loopSubC_16sc_Sfs", sf, 0});
  v.push_back({Narrow::kAdd16s32f, "nrxsAdd_16s32f", "loopAdd_16s32f", 0, 0});
  return v;
}

// Shortens lengths for benchmark names: 65536 becomes "64Ki" and 4 << 20 becomes "4Mi", while 1024
// and 2048 stay in digits. The shift drops remainders, so two lengths within the same Ki or Mi
// would get one name and their pairs could not be told apart.
std::string lengthName(size_t len) {
  if (len >= (1u << 20)) return std::to_string(len >> 20) + "Mi";
  if (len >= 8192) return std::to_string(len >> 10) + "Ki";
  return std::to_string(len);
}

}  // namespace

// Nothing is measured until runBenchmarks at the end. Before that, each case registers its anchor
// and the library's function under names that differ only in the prefix, and addPair links the two
// strings.
int main(int argc, char** argv) {
  qastbench::RatioReporter ratios("bytes_per_second");
  // The pairs below refer to this name literally, so it must change together with them.
  benchmark::RegisterBenchmark("memcpy/256MiB", runMemcpy);
  // The longest entry is costly: 64 Mi doubles take 512 MiB per block, 1.5 GiB for the three
  // blocks of runFloat. Blocks are made when a benchmark runs, not here, so registered cases do
  // not add up.
  const size_t lengths[] = {4, 8, 16, 32, 128, 1024, 2048, 65536, 4u << 20, 64u << 20};
  for (const FloatCase& c : kFloatCases) {
    for (size_t len : lengths) {
      for (bool mis : {false, true}) {
        // The 64-bit cases at element-aligned addresses only.
        if (mis && c.elementSize == 8) continue;
        const std::string suffix = "/" + lengthName(len) + (mis ? "/dst+4,src+8" : "/aligned");
        const std::string name = c.name + suffix;
        const std::string anchor = c.anchor + suffix;
        benchmark::RegisterBenchmark(anchor.c_str(), [c, len, mis](benchmark::State& s) {
          runFloat(s, c, false, len, mis, false);
        });
        benchmark::RegisterBenchmark(name.c_str(), [c, len, mis](benchmark::State& s) {
          runFloat(s, c, true, len, mis, false);
        });
        ratios.addPair(name, anchor);
        // From 4 Mi elements, 16 MiB per float vector, a case is also held against the copy, since
        // memory limits it more than arithmetic.
        if (len >= (4u << 20)) ratios.addPair(name, "memcpy/256MiB");
      }
    }
  }
  // The streaming switch of nrxsAdd_32f lies between these two lengths.
  for (size_t len : {size_t{80} << 10, size_t{100} << 10}) {
    for (bool readBack : {false, true}) {
      const std::string suffix = "/" + lengthName(len) + (readBack ? "/then-read" : "/alone");
      // At 80 Ki and 100 Ki floats a vector takes 320 and 400 KiB. Each length runs alone and with
      // the result read back, because stores that bypass the caches look cheap until someone needs
      // the data.
      const FloatCase& add = kFloatCases[0];
      benchmark::RegisterBenchmark((std::string("loopAdd_32f") + suffix).c_str(), [add, len, readBack](benchmark::State& s) {
        runFloat(s, add, false, len, false, readBack);
      });
      benchmark::RegisterBenchmark((std::string("nrxsAdd_32f") + suffix).c_str(), [add, len, readBack](benchmark::State& s) {
        runFloat(s, add, true, len, false, readBack);
      });
      ratios.addPair(std::string("nrxsAdd_32f") + suffix, std::string("loopAdd_32f") + suffix);
    }
  }
  for (size_t len : {size_t{1024}, size_t{64} << 10, size_t{16} << 20}) {
    // One value for each way through the anchor's rule: 0 only clamps, 1 and 7 round, -5
    // multiplies by 32, and -40 saturates by sign.
    for (int sf : {0, 1, 7, -5, -40}) {
      const std::string suffix = "/" + lengthName(len) + "/sf" + std::to_string(sf);
      benchmark::RegisterBenchmark(("loopSub_32s_Sfs" + suffix).c_str(),
                                   [len, sf](benchmark::State& s) { runSub32s(s, false, len, sf); });
      benchmark::RegisterBenchmark(("nrxsSub_32s_Sfs" + suffix).c_str(),
                                   [len, sf](benchmark::State& s) { runSub32s(s, true, len, sf); });
      ratios.addPair("nrxsSub_32s_Sfs" + suffix, "loopSub_32s_Sfs" + suffix);
    }
  }
  for (const NarrowCase& c : narrowCases()) {
    for (size_t len : {size_t{1024}, size_t{64} << 10, size_t{16} << 20}) {
      for (bool mis : {false, true}) {
        std::string suffix = "/" + lengthName(len);
        // Functions that take no scale factor get none in their name.
        if (c.fn != Narrow::kSub16s && c.fn != Narrow::kAdd16s32f) suffix += "/sf" + std::to_string(c.sf);
        // Needed to keep names unique, as the byte cases repeat each sf for val 0 and 7. A full
        // name reads nrxsAddC_8u_Sfs/64Ki/sf1/val7/dst+1.
        if (c.fn == Narrow::kAddC8u) suffix += "/val" + std::to_string(c.val);
        suffix += mis ? "/dst+" + std::to_string(c.fn == Narrow::kAddC8u ? 1 : 2) : std::string("/aligned");
        const std::string name = c.name + suffix;
        const std::string anchor = c.anchor + suffix;
        // The case has to be captured as a copy: c refers into the temporary vector from
        // narrowCases(), which is gone before the benchmarks run.
        benchmark::RegisterBenchmark(anchor.c_str(),
                                     [c, len, mis](benchmark::State& s) { runNarrow(s, c, false, len, mis); });
        benchmark::RegisterBenchmark(name.c_str(),
                                     [c, len, mis](benchmark::State& s) { runNarrow(s, c, true, len, mis); });
        ratios.addPair(name, anchor);
        if (len >= (16u << 20)) ratios.addPair(name, "memcpy/256MiB");
      }
    }
  }
  qastbench::addMachineContext();
  return qastbench::runBenchmarks(argc, argv, ratios);
}
