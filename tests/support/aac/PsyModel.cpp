/*
 * Recomputes in double precision the attack decisions and masking thresholds of a psychoacoustic
 * model. AttackModel filters the whole signal up front and then judges eight short blocks per
 * frame against a running energy average. ThresholdModel turns a spectrum into partition energies,
 * spreads them, limits them against the previous block's values and sums them into scale-factor
 * bands. Both keep history between calls, so every frame must be passed once and in order.
 */
#include "tests/support/aac/PsyModel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "codec/aacenc/aac_tables.h"
#include "tests/support/audio/IirReference.h"

namespace nrxtest {
namespace aac {

namespace {

// Builds the coefficient from its exact bit pattern, so no decimal rounding gets in.
double floatOfBits(uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

bool near(double a, double threshold) {
  // The tolerance is relative to the larger value; two zeros count as near.
  return std::fabs(a - threshold) <= 1e-4 * std::max(std::fabs(a), std::fabs(threshold));
}

}  // namespace

double spreading(double b1, double b2) {
  const double d = b2 - b1;
  // Equal positions give a factor of about 1. Far from the peak the result falls by about 30 dB
  // per unit when b2 is above b1, and by about 37.5 dB when it is below.
  const double x = b2 >= b1 ? 3 * d : 1.5 * d;
  const double v = x - 0.5;
  const double w = v * v - 2 * v;
  // z differs from zero only for x between 0.5 and 2.5, where w is negative.
  const double z = w < 0 ? 8 * w : 0;
  const double a = x + 0.474;
  const double y = 15.811389 + 7.5 * a - 17.5 * std::sqrt(1 + a * a);
  if (y < -100) return 0;
  return std::pow(10.0, (z + y) / 10);
}

AttackModel::AttackModel(const std::vector<float>& signal, int frames, double attackRatio) : mRatio(attackRatio) {
  // The stream the detector sees: the zero buffer before the first frame,
  // then the signal, then zeros up to the last look-ahead sample.
  std::vector<double> x(1024 * static_cast<size_t>(frames + 2), 0.0);
  for (size_t i = 0; i < signal.size() && 1024 + i < x.size(); ++i) x[1024 + i] = signal[i];
  // b1 is b0 with the sign bit flipped, so a constant input settles to zero and adds no block
  // energy.
  const double b0 = floatOfBits(0x3EDE4196u), b1 = floatOfBits(0xBEDE4196u), a1 = floatOfBits(0x3E06F9AAu);
  // Filtering the stream in one go carries the filter state across frame borders.
  mFiltered = iir::referenceDirect({b0, b1}, {1.0, a1}, x);
}

AttackModel::Frame AttackModel::frame() {
  Frame fr{};
  // Block k of frame f: B[576 + 128 k ..] with B the input block f - 1.
  const size_t base = 1024 * static_cast<size_t>(mFrame) + 576;
  for (int k = 0; k < 8; ++k) {
    double e = 0;
    for (size_t n = 0; n < 128; ++n) {
      const double v = mFiltered[base + 128 * static_cast<size_t>(k) + n];
      e += v * v;
    }
    fr.e[k] = e;
  }
  fr.nextBlock = -1;
  bool found = false;
  double m = 0;
  double s = mSmoothed;
  for (int k = 0; k < 8; ++k) {
    if (near(fr.e[k], mRatio * s)) fr.nearThreshold = true;
    // Each block is compared with the average before it joins it. With ratio 10 and s = 1e5, an
    // energy of 2e6 passes the limit of 1e6; s then becomes 6.7e5, and the next block needs more
    // than 6.7e6. If several blocks pass, nextBlock keeps the last.
    if (fr.e[k] > mRatio * s) {
      fr.nextBlock = k;
      found = true;
    }
    m = std::max(m, fr.e[k]);
    s = 0.7 * s + 0.3 * fr.e[k];
  }
  if (found && near(m, 1e6)) fr.nearThreshold = true;
  mSmoothed = s;
  fr.smoothed = s;
  // The flag also needs a block energy of at least 1e6, so a sudden rise in a quiet signal sets
  // nextBlock but not the flag.
  fr.flag = found && m >= 1e6 ? 2 : 0;
  ++mFrame;
  return fr;
}

ThresholdModel::ThresholdModel(int sfIndex, int numLongSfb, int numShortSfb, int longBandwidth, int shortBandwidth)
    : mLongBandwidth(longBandwidth), mShortBandwidth(shortBandwidth), mShort(8) {
  for (int side = 0; side < 2; ++side) {
    Side& d = side == 0 ? mL : mS;
    const PsyPartitionTable& t = side == 0 ? psy_partition_tables_long[sfIndex] : psy_partition_tables_short[sfIndex];
    const PsyBandMapRecord* map = side == 0 ? aacenc_p2sb_l[sfIndex] : aacenc_p2sb_s[sfIndex];
    d.lines = side == 0 ? 1024 : 128;
    d.p = t.P;
    for (int q = 0; q < t.P; ++q) {
      d.bval.push_back(t.bval[q]);
      d.qsthr.push_back(t.qsthr[q]);
      d.low.push_back(t.w_low[q]);
      d.high.push_back(t.w_high[q]);
    }
    d.s.resize(static_cast<size_t>(t.P * t.P));
    for (int r = 0; r < t.P; ++r) {
      double sum = 0;
      for (int c = 0; c < t.P; ++c) {
        const double v = spreading(d.bval[static_cast<size_t>(c)], d.bval[static_cast<size_t>(r)]);
        // Row r is the partition that receives energy and column c the one it comes from; spread
        // relies on this layout.
        d.s[static_cast<size_t>(r * t.P + c)] = v;
        sum += v;
      }
      // Dividing by the row sum means equal energy in all partitions comes out of the spreading
      // unchanged.
      d.rnorm.push_back(1 / sum);
    }
    const int bands = side == 0 ? numLongSfb : numShortSfb;
    for (int b = 0; b < bands; ++b) d.bands.push_back({map[b].first, map[b].last, map[b].firstWeight, map[b].lastWeight});
  }
  // The first long frame is limited against the thresholds in quiet, while the short slots start
  // from zero.
  mLong[0] = mLong[1] = mL.qsthr;
  for (auto& slot : mShort) slot.assign(static_cast<size_t>(mS.p), 0.0);
}

std::vector<double> ThresholdModel::spread(const Side& side, const float* spec, int bandwidth) const {
  std::vector<double> e(static_cast<size_t>(side.p), 0.0);
  for (int q = 0; q < side.p; ++q) {
    for (int k = side.low[static_cast<size_t>(q)]; k <= side.high[static_cast<size_t>(q)]; ++k) {
      // Lines at or above the bandwidth count as zero, though their partitions still receive
      // energy spread from below.
      const double v = k < bandwidth ? spec[k] : 0.0;
      e[static_cast<size_t>(q)] += v * v;
    }
  }
  std::vector<double> nb(static_cast<size_t>(side.p));
  for (int r = 0; r < side.p; ++r) {
    double g = 0;
    for (int q = 0; q < side.p; ++q) g += e[static_cast<size_t>(q)] * side.s[static_cast<size_t>(r * side.p + q)];
    nb[static_cast<size_t>(r)] = g * 0.0012589 * side.rnorm[static_cast<size_t>(r)];
  }
  return nb;
}

void ThresholdModel::limit(const std::vector<double>& nb, std::vector<double>& r) {
  // On entry r holds the previous values, on return the new thresholds, kept between 0.01 and 2
  // times the old. With r = 100, nb = 500 gives 200, 50 gives 50 and 0.1 gives 1.
  for (size_t q = 0; q < nb.size(); ++q) r[q] = std::min(2 * r[q], std::max(0.01 * r[q], nb[q]));
}

void ThresholdModel::floor(const Side& side, std::vector<double>& v, int count) {
  for (int q = 0; q < count; ++q) v[static_cast<size_t>(q)] = std::max(v[static_cast<size_t>(q)], side.qsthr[static_cast<size_t>(q)]);
}

double ThresholdModel::band(const Side::Band& b, const std::vector<double>& r) {
  // A band from partition 3 to 6 takes wf of 3, all of 4 and 5, and wl of 6. If first equals last,
  // both weights apply to that one partition.
  double t = b.wf * r[static_cast<size_t>(b.first)] + b.wl * r[static_cast<size_t>(b.last)];
  for (int q = b.first + 1; q < b.last; ++q) t += r[static_cast<size_t>(q)];
  return t;
}

std::vector<double> ThresholdModel::frame(const float* spectrum, int sequence, int prevSequence, int attackBlock) {
  // Entries that belong to no band stay NaN, which compares unequal to everything.
  std::vector<double> out(128, std::numeric_limits<double>::quiet_NaN());
  if (sequence != 2) {
    std::vector<double>& nb = mLong[mCur];
    std::vector<double>& r = mLong[mPrev];
    nb = spread(mL, spectrum, mLongBandwidth);
    if (sequence == 3) {
      // After short blocks the stored long values are out of date, so LONG_STOP uses its own
      // without limiting.
      r = nb;
    } else {
      limit(nb, r);
    }
    // The floor comes after limiting, which needs the raw nb. nb is floored throughout because it
    // is the next frame's reference; r only in its lower half.
    floor(mL, nb, mL.p);
    floor(mL, r, mL.p / 2);
    for (size_t s = 0; s < mL.bands.size(); ++s) {
      double t = band(mL.bands[s], r);
      if (t > 1e9 && s <= 10) t = 1e9;
      out[s] = t;
    }
    mLastNb = mCur;
  } else {
    for (int w = 0; w < 8; ++w) {
      std::vector<double>& nb = mShort[static_cast<size_t>(w)];
      // Window 0 refers to slot 7, left by the last short frame; later windows refer to the one
      // before. r is overwritten in place, so slot w - 1 ends up with window w's thresholds and
      // slot 7 keeps the nb of window 7.
      std::vector<double>& r = mShort[static_cast<size_t>(w == 0 ? 7 : w - 1)];
      nb = spread(mS, spectrum + 128 * w, mShortBandwidth);
      if (w == 0 && prevSequence == 1) {
        r = nb;
      } else {
        limit(nb, r);
      }
      floor(mS, nb, mS.p);
      floor(mS, r, mS.p / 2);
      for (size_t s = 0; s < mS.bands.size(); ++s) {
        double t = band(mS.bands[s], r);
        if (w == attackBlock) {
          // The attack window gets a hundredth of its threshold, at most 100000: 5e6 becomes 5e4,
          // and 1e9 becomes 1e5.
          t = std::min(0.01 * t, 100000.0);
        } else if (t > 1e9 && s <= 1) {
          t = 1e9;
        }
        out[16 * static_cast<size_t>(w) + s] = t;
      }
    }
  }
  // Swapped after short frames too, just as PsyFeeder toggles its indices on every frame.
  std::swap(mCur, mPrev);
  return out;
}

}  // namespace aac
}  // namespace nrxtest
