/*
 * Computes windowed MDCT analysis and synthesis in long double, as a reference to compare a
 * filterbank against. The constructor fixes the two block lengths and prepares both window shapes
 * for each. longWeight and shortWeight then choose the weight of every sample from the window
 * sequence and the current and previous shapes, and analysis and synthesis share them so that time
 * aliasing cancels in the overlap-add. synthesise takes the previous frame's overlap and hands
 * back the next one, so the object itself holds no signal state and the caller must run frames in
 * order.
 */
#include "tests/support/aac/FilterbankModel.h"

#include <cmath>

namespace nrxtest {
namespace aac {

namespace {

const long double kPi = 3.141592653589793238462643383279502884L;

long double besselI0(long double x) {
  long double sum = 1, term = 1;
  for (int k = 1; k < 500; ++k) {
    // Each term of the power series follows from the last by (x/2)^2 / k^2: for x = 2 they are 1,
    // 1, 0.25, 0.0278 and so on. The loop ends once a term no longer affects the sum.
    term *= (x / 2) * (x / 2) / (static_cast<long double>(k) * k);
    sum += term;
    if (term < sum * 1e-30L) break;
  }
  return sum;
}

std::vector<float> toFloat(const Samples& v) {
  std::vector<float> f(v.size());
  for (size_t i = 0; i < v.size(); ++i) f[i] = static_cast<float>(v[i]);
  return f;
}

}  // namespace

Samples kbdWindow(int n, int alpha) {
  const long double quarter = n / 4.0L;
  Samples k(static_cast<size_t>(n / 2 + 1));
  long double total = 0;
  // The kernel has n/2 + 1 points, one more than the rising half, and is symmetric. That makes
  // w[i]^2 + w[n/2 - 1 - i]^2 equal 1, which perfect reconstruction needs; leaving the last point
  // out of total would break it.
  for (int p = 0; p <= n / 2; ++p) {
    const long double r = (p - quarter) / quarter;
    k[static_cast<size_t>(p)] = besselI0(kPi * alpha * std::sqrt(1 - r * r));
    total += k[static_cast<size_t>(p)];
  }
  Samples w(static_cast<size_t>(n));
  long double running = 0;
  for (int i = 0; i < n / 2; ++i) {
    running += k[static_cast<size_t>(i)];
    w[static_cast<size_t>(i)] = w[static_cast<size_t>(n - 1 - i)] = std::sqrt(running / total);
  }
  return w;
}

Samples sineWindow(int n) {
  Samples w(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) w[static_cast<size_t>(i)] = std::sin((i + 0.5L) * kPi / n);
  return w;
}

FilterbankModel::FilterbankModel(bool ssr)
    : mLong(ssr ? 512 : 2048),
      mShort(ssr ? 64 : 256),
      mKbdLong(kbdWindow(mLong, 4)),
      mKbdShort(kbdWindow(mShort, 6)),
      mSineLong(sineWindow(mLong)),
      mSineShort(sineWindow(mShort)),
      mLongRef(mLong),
      mShortRef(mShort) {}

// The weight of sample n of a long sequence's block; analysis and synthesis
// use the same weights.
static long double longWeight(const FilterbankModel& m, int sequence, int shape, int prevShape, int n) {
  const int l = m.longLength();
  const int s = m.shortLength();
  const int flatStart = l / 4 - s / 4;      // LONG_STOP: zeros before, the short rise after
  const int flatEnd = 3 * l / 4 - s / 4;    // LONG_START: the short fall after, then zeros
  if (n < l / 2) {
    if (sequence != 3) return m.longWindow(prevShape)[static_cast<size_t>(n)];
    if (n < flatStart) return 0;
    if (n < flatStart + s / 2) return m.shortWindow(prevShape)[static_cast<size_t>(n - flatStart)];
    return 1;
  }
  if (sequence != 1) return m.longWindow(shape)[static_cast<size_t>(n)];
  if (n < flatEnd) return 1;
  if (n < flatEnd + s / 2) return m.shortWindow(shape)[static_cast<size_t>(s / 2 + n - flatEnd)];
  return 0;
}

static long double shortWeight(const FilterbankModel& m, int shape, int prevShape, int window, int j) {
  const int s = m.shortLength();
  // Only the rising half of window 0 overlaps the previous frame; every other half meets a window
  // of this frame and uses its shape.
  return m.shortWindow(j < s / 2 && window == 0 ? prevShape : shape)[static_cast<size_t>(j)];
}

Samples FilterbankModel::windowed(const float* x, int sequence, int shape, int prevShape, bool singleShort) const {
  if (sequence == 2 && singleShort) {
    Samples z(static_cast<size_t>(mShort));
    for (int j = 0; j < mShort; ++j) z[static_cast<size_t>(j)] = x[j] * shortWeight(*this, shape, prevShape, 0, j);
    return z;
  }
  Samples z(static_cast<size_t>(mLong));
  if (sequence == 2) {
    // For the 2048 length start is 448 and windows begin 128 apart, so the last covers 1344 to
    // 1599. The input blocks overlap by half, but each is stored whole, at 256k.
    const int start = mLong / 4 - mShort / 4;
    for (int k = 0; k < 8; ++k) {
      for (int j = 0; j < mShort; ++j) {
        z[static_cast<size_t>(mShort * k + j)] =
            x[start + mShort / 2 * k + j] * shortWeight(*this, shape, prevShape, k, j);
      }
    }
    return z;
  }
  for (int n = 0; n < mLong; ++n) z[static_cast<size_t>(n)] = x[n] * longWeight(*this, sequence, shape, prevShape, n);
  return z;
}

Samples FilterbankModel::analyse(const float* x, int sequence, int shape, int prevShape, bool singleShort) const {
  // The reference transform reads floats; rounding the windowed samples
  // once costs 2^-24 relative, far below what the comparisons allow.
  const std::vector<float> z = toFloat(windowed(x, sequence, shape, prevShape, singleShort));
  if (sequence != 2) return mLongRef.forward(z.data());
  Samples spec;
  const int blocks = singleShort ? 1 : 8;
  for (int k = 0; k < blocks; ++k) {
    const Samples b = mShortRef.forward(z.data() + mShort * k);
    // Spectra are appended window after window, without grouping or interleaving.
    spec.insert(spec.end(), b.begin(), b.end());
  }
  return spec;
}

void FilterbankModel::synthesise(const float* spec, const Samples& overlapIn, int sequence, int shape, int prevShape,
                                 Samples* time, Samples* overlapOut) const {
  const size_t half = static_cast<size_t>(mLong / 2);
  // Zero-filled because the short blocks are added into it: samples they do not reach stay zero,
  // and neighbouring blocks sum where they overlap.
  Samples u(static_cast<size_t>(mLong), 0.0L);
  if (sequence == 2) {
    const int start = mLong / 4 - mShort / 4;
    for (int k = 0; k < 8; ++k) {
      const Samples y = mShortRef.inverse(spec + mShort / 2 * k);
      for (int j = 0; j < mShort; ++j) {
        u[static_cast<size_t>(start + mShort / 2 * k + j)] +=
            y[static_cast<size_t>(j)] * shortWeight(*this, shape, prevShape, k, j);
      }
    }
  } else {
    const Samples y = mLongRef.inverse(spec);
    for (int n = 0; n < mLong; ++n) {
      u[static_cast<size_t>(n)] = y[static_cast<size_t>(n)] * longWeight(*this, sequence, shape, prevShape, n);
    }
  }
  time->assign(u.begin(), u.begin() + static_cast<long>(half));
  // overlapIn is read before overlapOut is written, so one vector may serve as both; time must be
  // a separate one. overlapIn needs at least half a long block of entries.
  for (size_t n = 0; n < half; ++n) (*time)[n] += overlapIn[n];
  overlapOut->assign(u.begin() + static_cast<long>(half), u.end());
}

Samples FilterbankModel::synthesiseSsr(const float* spec, int sequence, int shape, int prevShape) const {
  Samples out(static_cast<size_t>(mLong));
  if (sequence == 2) {
    // The eight short blocks are laid side by side, not overlap-added, so overlapping them is left
    // to the caller.
    for (int k = 0; k < 8; ++k) {
      const Samples y = mShortRef.inverse(spec + mShort / 2 * k);
      for (int j = 0; j < mShort; ++j) {
        out[static_cast<size_t>(mShort * k + j)] = y[static_cast<size_t>(j)] * shortWeight(*this, shape, prevShape, k, j);
      }
    }
    return out;
  }
  const Samples y = mLongRef.inverse(spec);
  for (int n = 0; n < mLong; ++n) {
    out[static_cast<size_t>(n)] = y[static_cast<size_t>(n)] * longWeight(*this, sequence, shape, prevShape, n);
  }
  return out;
}

}  // namespace aac
}  // namespace nrxtest
