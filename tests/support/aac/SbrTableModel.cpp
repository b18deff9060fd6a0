/*
 * Computes the SBR band tables from header fields as lists of subband borders. sbrModelTables runs
 * the steps in order: range, master table, high and low tables, noise table, patches, source map.
 * Each step needs the results before it, and the first refusal returns with the earlier fields
 * filled in. sbrModelLimiter stands apart and takes the low table and the patch widths from its
 * caller. No state is kept between calls.
 */
#include "tests/support/aac/SbrTableModel.h"

#include <algorithm>
#include <cmath>

namespace nrxtest::aac {

namespace {

// Indexed by rateIndex without a range check, so callers must pass 0 to 8.
const double kRates[9] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000};

// The standard's start-frequency offsets by rate.
const int kStartOffsets[9][16] = {
    {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20, 24},  {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20, 24},
    {-4, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20},  {-4, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20},
    {-4, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16, 20},  {-6, -4, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16},
    {-5, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 16},  {-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 9, 11, 13},
    {-8, -7, -6, -5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7}};

// Halves round up, for negative values too: 2.5 gives 3 and -2.5 gives -2.
int nint(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// Differences of consecutive rounded values of a geometric sequence from
// a to b in n steps.
std::vector<int> geometricWidths(int a, int b, int n) {
  // Neighbouring widths share a rounded value, so the sum is b - a with no drift. From 10 to 20 in
  // 2 steps the middle is 14.14, which gives widths 4 and 6.
  std::vector<int> w;
  for (int k = 0; k < n; ++k) {
    const double hi = a * std::pow(static_cast<double>(b) / a, static_cast<double>(k + 1) / n);
    const double lo = a * std::pow(static_cast<double>(b) / a, static_cast<double>(k) / n);
    w.push_back(static_cast<int>(hi + 0.5) - static_cast<int>(lo + 0.5));
  }
  return w;
}

std::vector<int> cumulative(int start, const std::vector<int>& widths) {
  std::vector<int> t{start};
  for (int w : widths) t.push_back(t.back() + w);
  return t;
}

}  // namespace

bool sbrModelBoundary(int rateIndex, int startFreq, int stopFreq, int* k0, int* k2) {
  const double fs = kRates[rateIndex];
  const double s1 = fs < 32000 ? 3000 : (fs < 64000 ? 4000 : 5000);
  const double s2 = fs < 32000 ? 6000 : (fs < 64000 ? 8000 : 10000);
  // At 48000 this is 4000 * 128 / 48000 = 10.67, so 11. With startFreq 5 the offset is 2 and k0
  // becomes 13.
  const int startMin = nint(s1 * 128 / fs);
  const int stopMin = nint(s2 * 128 / fs);
  *k0 = startMin + kStartOffsets[rateIndex][startFreq];
  // The 13 widths span stopMin to 64 and are sorted, so the narrowest are added first: stopFreq 0
  // stays at stopMin and 13 reaches 64. Values 14 and 15 take 2 or 3 times k0, capped at 64.
  if (stopFreq < 14) {
    std::vector<int> w;
    for (int j = 0; j < 13; ++j) {
      const double r = 64.0 / stopMin;
      w.push_back(nint(stopMin * std::pow(r, (j + 1) / 13.0)) - nint(stopMin * std::pow(r, j / 13.0)));
    }
    std::sort(w.begin(), w.end());
    int sum = stopMin;
    for (int i = 0; i < stopFreq; ++i) sum += w[static_cast<size_t>(i)];
    *k2 = std::min(64, sum);
  } else {
    *k2 = std::min(64, (stopFreq == 14 ? 2 : 3) * *k0);
  }
  // The widest range allowed, in subbands, shrinks as the output rate rises.
  const int limit = fs >= 48000 ? 32 : (fs == 44100 ? 35 : 48);
  return *k0 <= *k2 && *k2 - *k0 <= limit;
}

std::vector<int> sbrModelMaster(int k0, int k2, int freqScale, int alterScale) {
  if (freqScale == 0) {
    int dk, numBands;
    if (alterScale == 0) {
      dk = 1;
      numBands = 2 * ((k2 - k0) / 2);
    } else {
      dk = 2;
      numBands = 2 * nint((k2 - k0) / 4.0);
    }
    if (numBands <= 0) return {};
    std::vector<int> widths(static_cast<size_t>(numBands), dk);
    // What the even band count leaves over is spread one subband at a time: a surplus widens bands
    // from the top, a shortfall narrows them from the bottom. From 10 to 25 with dk = 2 there are
    // 8 bands, the remainder is -1 and the first band gets width 1.
    int remainder = k2 - (k0 + numBands * dk);
    for (int i = numBands - 1; remainder > 0; --i, --remainder) widths[static_cast<size_t>(i)] += 1;
    for (int i = 0; remainder < 0; ++i, ++remainder) widths[static_cast<size_t>(i)] -= 1;
    return cumulative(k0, widths);
  }
  const int bands = freqScale == 1 ? 12 : (freqScale == 2 ? 10 : 8);
  const double warp = alterScale != 0 ? 1.3 : 1.0;
  // Above this ratio the lower region is exactly one octave, k0 to 2 * k0, and the rest gets its
  // own band count, which warp can lower.
  const bool twoRegions = static_cast<double>(k2) / k0 > 2.2449;
  const int k1 = twoRegions ? 2 * k0 : k2;
  // Halving before rounding and doubling after makes the count even. One octave at 10 bands gives
  // 2 * int(5.5) = 10.
  const int numBands0 = 2 * static_cast<int>(bands * std::log(static_cast<double>(k1) / k0) / (2 * std::log(2.0)) + 0.5);
  std::vector<int> vDk0 = geometricWidths(k0, k1, numBands0);
  std::sort(vDk0.begin(), vDk0.end());
  if (!vDk0.empty() && vDk0.front() < 0) return {};
  std::vector<int> master = cumulative(k0, vDk0);
  if (!twoRegions) return master;
  const int numBands1 =
      2 * static_cast<int>(bands * std::log(static_cast<double>(k2) / k1) / (2 * std::log(2.0) * warp) + 0.5);
  // Also keeps min_element below from being dereferenced on an empty list.
  if (numBands1 < 1) return {};
  std::vector<int> vDk1 = geometricWidths(k1, k2, numBands1);
  if (*std::min_element(vDk1.begin(), vDk1.end()) < 0) return {};
  const int max0 = vDk0.empty() ? 0 : vDk0.back();
  if (*std::min_element(vDk1.begin(), vDk1.end()) < max0) {
    std::sort(vDk1.begin(), vDk1.end());
    // Moves width from the widest upper band to the narrowest, so the sum and the end at k2 stay
    // put. Half the spread is the cap, so the first can't outgrow the last. With max0 = 3, {2, 2,
    // 4, 6} becomes {3, 2, 4, 5}, which is why it is sorted again.
    const int change = std::min(max0 - vDk1.front(), (vDk1.back() - vDk1.front()) / 2);
    vDk1.front() += change;
    vDk1.back() -= change;
  }
  std::sort(vDk1.begin(), vDk1.end());
  std::vector<int> upper = cumulative(k1, vDk1);
  // The first upper border is k1, which already ends the lower region.
  master.insert(master.end(), upper.begin() + 1, upper.end());
  return master;
}

bool sbrModelPatches(const std::vector<int>& master, int k0, int kx, int M, int rateIndex,
                     std::vector<int>* numSubbands, std::vector<int>* startSubband) {
  const int nMaster = static_cast<int>(master.size()) - 1;
  const int goal = nint(2.048e6 / kRates[rateIndex]);
  int k = nMaster;
  // Below the top of the range, k is the first master border at or above the goal. At 48000 the
  // goal is 43.
  if (goal < kx + M) {
    k = 0;
    while (master[static_cast<size_t>(k)] < goal) ++k;
  }
  int msb = k0, usb = kx, sb = 0;
  numSubbands->clear();
  startSubband->clear();
  for (int rounds = 0;; ++rounds) {
    // Turns a search that makes no progress into a refusal instead of an endless loop.
    if (rounds > 1000) return false;
    int j = k + 1, odd = 0;
    do {
      --j;
      if (j < 0) return false;
      sb = master[static_cast<size_t>(j)];
      // Keeps the shift from source to target even. With k0 = msb = usb = 13, sb = 25 gives odd =
      // 0, 12 subbands and source start 1, a shift of 12.
      odd = (sb - 2 + k0) % 2;
    } while (sb > k0 - 1 + msb - odd);
    const int n = std::max(sb - usb, 0);
    if (n > 0) {
      numSubbands->push_back(n);
      startSubband->push_back(k0 - odd - n);
      usb = msb = sb;
    } else {
      msb = kx;
    }
    // Once a patch ends within 3 subbands of the goal border, the search aims at the top of the
    // master table.
    if (master[static_cast<size_t>(k)] - sb < 3) k = nMaster;
    if (sb == kx + M) break;
  }
  // A last patch under 3 subbands is dropped unless it is the only one. The patches then end below
  // kx + M, and sourceSubband keeps -100 there.
  if (numSubbands->size() > 1 && numSubbands->back() < 3) {
    numSubbands->pop_back();
    startSubband->pop_back();
  }
  return numSubbands->size() <= 5;
}

SbrModelTables sbrModelTables(const SbrModelHeader& h) {
  SbrModelTables t;
  if (!sbrModelBoundary(h.rateIndex, h.startFreq, h.stopFreq, &t.k0, &t.k2)) {
    t.refused = SbrRefusal::kBoundary;
    return t;
  }
  t.master = sbrModelMaster(t.k0, t.k2, h.freqScale, h.alterScale);
  const int nMaster = static_cast<int>(t.master.size()) - 1;
  if (t.master.empty() || h.xoverBand > nMaster) {
    t.refused = SbrRefusal::kMaster;
    return t;
  }
  t.high.assign(t.master.begin() + h.xoverBand, t.master.end());
  const int nHigh = static_cast<int>(t.high.size()) - 1;
  const int nLow = (nHigh + 1) / 2;
  t.low.push_back(t.high[0]);
  // Takes every second high border so that the last one is always included. With 5 high bands the
  // indexes are 0, 1, 3, 5, and the first low band covers a single high band.
  for (int k = 1; k <= nLow; ++k) t.low.push_back(t.high[static_cast<size_t>(2 * k - nHigh % 2)]);
  t.kx = t.high[0];
  t.M = t.high.back() - t.kx;
  if (t.kx > 32) {
    t.refused = SbrRefusal::kCrossover;
    return t;
  }
  const int nq = std::max(1, nint(h.noiseBands * std::log2(static_cast<double>(t.k2) / t.kx)));
  if (nq > 5) {
    t.refused = SbrRefusal::kNoise;
    return t;
  }
  int i = 0;
  t.noise.push_back(t.low[0]);
  for (int k = 1; k <= nq; ++k) {
    // Shares the remaining low bands among the remaining noise bands. With nLow = 7 and nq = 3, i
    // goes 2, 4, 7, and the last step always lands on nLow.
    i += (nLow - i) / (nq + 1 - k);
    t.noise.push_back(t.low[static_cast<size_t>(i)]);
  }
  if (!sbrModelPatches(t.master, t.k0, t.kx, t.M, h.rateIndex, &t.patchNumSubbands, &t.patchStartSubband)) {
    t.refused = SbrRefusal::kPatches;
    return t;
  }
  t.sourceSubband.assign(64, -100);
  for (int q = 0; q < t.kx; ++q) t.sourceSubband[static_cast<size_t>(q)] = q;
  int base = t.kx;
  for (size_t p = 0; p < t.patchNumSubbands.size(); ++p) {
    for (int j = 0; j < t.patchNumSubbands[p]; ++j) {
      t.sourceSubband[static_cast<size_t>(base + j)] = t.patchStartSubband[p] + j;
    }
    base += t.patchNumSubbands[p];
  }
  return t;
}

std::vector<int> sbrModelLimiter(int limiterBands, const std::vector<int>& low,
                                 const std::vector<int>& patchNumSubbands) {
  if (limiterBands == 0) return {low.front(), low.back()};
  const double perOctave = limiterBands == 1 ? 1.2 : (limiterBands == 2 ? 2.0 : 3.0);
  std::vector<int> borders{low.front()};
  // Only inner patch ends are summed; the top comes from the low table.
  for (size_t p = 0; p + 1 < patchNumSubbands.size(); ++p) borders.push_back(borders.back() + patchNumSubbands[p]);
  borders.push_back(low.back());
  auto isBorder = [&](int v) { return std::find(borders.begin(), borders.end(), v) != borders.end(); };
  std::vector<int> lim = low;
  lim.insert(lim.end(), borders.begin() + 1, borders.end() - 1);
  std::sort(lim.begin(), lim.end());
  size_t k = 1;
  while (k < lim.size()) {
    const double octaves = std::log2(static_cast<double>(lim[k]) / lim[k - 1]);
    // At 2 bands per octave, 20 to 24 gives 0.53 and stays, while 20 to 23 gives 0.40 and is too
    // close.
    if (octaves * perOctave >= 0.49) {
      ++k;
    } else if (lim[k] == lim[k - 1] || !isBorder(lim[k])) {
      // k stays, so the next border is compared with the same lower neighbour.
      lim.erase(lim.begin() + static_cast<long>(k));
    } else if (isBorder(lim[k - 1])) {
      ++k;
    } else {
      // The patch border wins over the plain one below it. The first entry is itself in borders,
      // so it is never erased here.
      lim.erase(lim.begin() + static_cast<long>(k - 1));
    }
  }
  return lim;
}

}  // namespace nrxtest::aac
