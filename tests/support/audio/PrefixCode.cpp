/*
 * Builds prefix codes from weights or reads them from comma-separated files, expands magnitude
 * pairs into signed pairs, and turns those into encoder records. PrefixMatcher then decodes a bit
 * stream against such records, one bit at a time through RefBitReader. The file readers share
 * readRows and report unusable content as an empty result, so callers have to check for emptiness
 * before indexing.
 */
#include "tests/support/audio/PrefixCode.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <numeric>
#include <queue>
#include <sstream>

#include "tests/support/audio/RefBits.h"

namespace nrxtest {

namespace {

uint32_t nextRandom(uint32_t* state) {
  uint32_t x = *state;
  x ^= x << 13;
  x ^= x >> 17;
  x ^= x << 5;
  *state = x;
  return x;
}

// Shifting a 32-bit value by 32 is undefined, so a full-length code takes the constant instead.
uint32_t maskOf(int length) { return length >= 32 ? 0xFFFFFFFFu : (1u << length) - 1; }

}  // namespace

std::vector<Code> canonicalCode(size_t n, uint32_t seed, uint32_t maxWeight) {
  uint32_t state = seed * 2654435761u + 0x9E3779B9u;
  // The xorshift step maps zero to zero, so a zero state would never change and every weight would
  // come out as 1.
  if (state == 0) state = 1;
  std::vector<uint64_t> weights(n);
  for (uint64_t& w : weights) w = 1 + nextRandom(&state) % maxWeight;
  return canonicalCodeOf(weights);
}

std::vector<Code> canonicalCodeOf(const std::vector<uint64_t>& weights) {
  const size_t n = weights.size();
  // Huffman merging over (weight, node); leaves are 0..n-1.
  using Item = std::pair<uint64_t, size_t>;
  // Pairs compare by weight first and node number second, so equal weights merge in a fixed order
  // and the same weights give the same lengths on each run.
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
  std::vector<size_t> parent(2 * n, 0);
  for (size_t i = 0; i < n; ++i) queue.push({weights[i], i});
  size_t next = n;
  while (queue.size() > 1) {
    const Item a = queue.top();
    queue.pop();
    const Item b = queue.top();
    queue.pop();
    parent[a.second] = next;
    parent[b.second] = next;
    queue.push({a.first + b.first, next});
    ++next;
  }
  const size_t root = next - 1;
  std::vector<int> lengths(n, 0);
  for (size_t i = 0; i < n; ++i) {
    // A leaf's code length is its number of steps up to the root, the last node created. The root
    // has no parent entry, so the walk must stop there.
    for (size_t node = i; node != root; node = parent[node]) ++lengths[i];
  }
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lengths[a] < lengths[b]; });
  std::vector<Code> codes(n);
  uint64_t code = 0;
  int length = lengths[order[0]];
  for (size_t k = 0; k < n; ++k) {
    const size_t s = order[k];
    // Stepping to a longer length appends zeros to the next free code. Weights {1, 1, 2} give
    // lengths {2, 2, 1}: symbol 2 gets 0, then 1 is shifted to 10 for symbol 0, and symbol 1 gets
    // 11.
    code <<= (lengths[s] - length);
    length = lengths[s];
    codes[s] = {static_cast<uint32_t>(code), length};
    ++code;
  }
  return codes;
}

std::vector<std::vector<std::string>> readRows(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  if (!std::getline(in, line)) return rows;
  while (std::getline(in, line)) {
    // Files with CRLF line ends would otherwise leave a carriage return in the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::stringstream fields(line);
    std::vector<std::string> row;
    std::string field;
    while (std::getline(fields, field, ',')) row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

namespace {

// Codes from the columns of a code file, in the order of its index column;
// empty unless the indices are exactly 0 .. rows - 1.
std::vector<Code> readCodes(const std::string& path, size_t indexAt, size_t lengthAt, size_t codeAt) {
  std::vector<std::pair<int, Code>> rows;
  for (const std::vector<std::string>& f : readRows(path)) {
    if (f.size() <= std::max({indexAt, lengthAt, codeAt})) return {};
    rows.push_back({std::stoi(f[indexAt]),
                    {static_cast<uint32_t>(std::stoul(f[codeAt], nullptr, 16)), std::stoi(f[lengthAt])}});
  }
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Code> codes;
  for (size_t i = 0; i < rows.size(); ++i) {
    // After sorting, a gap or a duplicate index shows up as a mismatch with the position. Indices
    // 0, 1, 1 fail at i = 2.
    if (rows[i].first != static_cast<int>(i)) return {};
    codes.push_back(rows[i].second);
  }
  return codes;
}

}  // namespace

std::vector<Code> readSpectrumBook(const std::string& path) { return readCodes(path, 0, 1, 2); }

std::vector<Code> readScalefactorBook(const std::string& path) { return readCodes(path, 1, 2, 3); }

std::vector<Code> readSbrBook(const std::string& path) { return readCodes(path, 0, 2, 3); }

std::vector<std::vector<int>> readBandOffsets(const std::string& path) {
  std::vector<std::vector<int>> rows;
  for (const std::vector<std::string>& f : readRows(path)) {
    // Rows must already be in index order, because they are not sorted here. The last field holds
    // the offsets separated by white space, one more than the band count in the third field.
    if (f.size() != 4 || std::stoi(f[1]) != static_cast<int>(rows.size())) return {};
    std::istringstream items(f[3]);
    std::vector<int> offsets;
    int x = 0;
    while (items >> x) offsets.push_back(x);
    if (static_cast<int>(offsets.size()) != std::stoi(f[2]) + 1) return {};
    rows.push_back(offsets);
  }
  return rows;
}

std::vector<PairCode> signedPairs(const std::vector<Code>& magnitudes, int limit) {
  std::vector<PairCode> pairs;
  for (int x = -limit; x <= limit; ++x) {
    for (int y = -limit; y <= limit; ++y) {
      // The magnitude table needs (limit + 1)^2 entries. With limit 16, the pair (-1, 2) uses
      // entry 1 * 17 + 2 = 19 and then appends the sign bits 1 and 0.
      const Code& m = magnitudes[static_cast<size_t>(std::abs(x) * (limit + 1) + std::abs(y))];
      uint32_t code = m.code;
      int length = m.length;
      for (int v : {x, y}) {
        // Zero has no sign, so it adds no bit and the pair (0, 0) keeps its plain code.
        if (v == 0) continue;
        code = (code << 1) | (v < 0 ? 1u : 0u);
        ++length;
      }
      pairs.push_back({x, y, code, length});
    }
  }
  return pairs;
}

// With |y| <= 16, y + 16 lies in 0..32, below the step of 64, so distinct pairs get distinct
// values.
int32_t aacPairValue(int32_t x, int32_t y) { return 64 * x + y + 16; }
int32_t mp3PairValue(int32_t x, int32_t y) { return 32 * x + y + 15; }

namespace {

std::vector<nrxsVLCCodeRecord_32s> pairRecords(const std::vector<PairCode>& pairs,
                                               int32_t (*value)(int32_t, int32_t)) {
  std::vector<nrxsVLCCodeRecord_32s> records;
  for (const PairCode& p : pairs) records.push_back({value(p.x, p.y), p.code, p.length});
  return records;
}

}  // namespace

std::vector<nrxsVLCCodeRecord_32s> aacPairRecords(const std::vector<PairCode>& pairs) {
  return pairRecords(pairs, aacPairValue);
}

std::vector<nrxsVLCCodeRecord_32s> mp3PairRecords(const std::vector<PairCode>& pairs) {
  return pairRecords(pairs, mp3PairValue);
}

std::map<int32_t, Code> firstRecordByValue(const std::vector<nrxsVLCCodeRecord_32s>& records) {
  std::map<int32_t, Code> first;
  for (const nrxsVLCCodeRecord_32s& r : records) {
    // emplace leaves an existing entry alone, which is what keeps the first record of a value.
    // Bits above the length are masked off so that codes compare equal to bits read from a stream.
    first.emplace(r.value, Code{r.code & maskOf(r.length), r.length});
  }
  return first;
}

PrefixMatcher::PrefixMatcher(const std::vector<nrxsVLCCodeRecord_32s>& records) {
  // The length is part of the key because 0 and 00 are the same number but different codes.
  for (const auto& [value, code] : firstRecordByValue(records)) mByCode[{code.length, code.code}] = value;
}

// Tries lengths in ascending order, so the shortest matching code wins. On failure *pos and *value
// stay untouched. The data must reach as far as the bits tried, up to 32 from *pos, as there is no
// end check.
bool PrefixMatcher::next(const uint8_t* data, size_t* pos, int32_t* value) const {
  RefBitReader in(data, *pos);
  uint32_t code = 0;
  for (int length = 0; length <= 32; ++length) {
    const auto it = mByCode.find({length, code});
    if (it != mByCode.end()) {
      *value = it->second;
      *pos = in.pos();
      return true;
    }
    if (length < 32) code = (code << 1) | static_cast<uint32_t>(in.bit());
  }
  return false;
}

}  // namespace nrxtest
