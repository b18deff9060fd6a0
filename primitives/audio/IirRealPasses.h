// The moving-average and autoregressive passes of the real IIR filters,
// written once for the float kernels and their 16-bit twins: a source type
// says how inputs are loaded, a sink how outputs are stored, and the sums are
// formed here in the one order every twin shares.
//
// Data pointers may sit at any byte address, so every scalar access goes
// through the unaligned loads and stores of core/Access.h and every vector
// access is an unaligned one.
#ifndef NRX_AUDIO_IIRREALPASSES_H
#define NRX_AUDIO_IIRREALPASSES_H

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/core/Access.h"

namespace nrx {
namespace iir {

inline float loadFloat(const float* p) noexcept { return loadElement(p); }

inline void storeFloat(float* p, float v) noexcept { storeElement(p, v); }

template <int Lane>
inline __m128 broadcast(__m128 v) noexcept {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
}

inline __m128 broadcastLane(__m128 v, int lane) noexcept {
  switch (lane) {
    case 0: return broadcast<0>(v);
    case 1: return broadcast<1>(v);
    case 2: return broadcast<2>(v);
    default: return broadcast<3>(v);
  }
}

// Float inputs: four at a time, or one in lane 0.
struct FloatSource {
  const float* p;
  __m128 four(size_t i) const noexcept { return _mm_loadu_ps(p + i); }
  __m128 one(size_t i) const noexcept { return _mm_set_ss(loadFloat(p + i)); }
};

// 16-bit inputs, each converted to the float of the same value.
struct Int16Source {
  const int16_t* p;
  __m128 four(size_t i) const noexcept {
    const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + i));
    return _mm_cvtepi32_ps(_mm_cvtepi16_epi32(v));
  }
  __m128 one(size_t i) const noexcept {
    return _mm_set_ss(static_cast<float>(loadElement(p + i)));
  }
};

// ---- MA pass: w[k] = sum over j of b'j x[k + N - j] ----------------------

// Outputs k .. k+3 (or k alone in lane 0 when One), taps summed from the
// oldest input: N = 1 and 2 by their fixed forms, from N = 3 on in groups of
// four taps, ((pa + pb) + (pc + pd)) added to the running sum, and a last
// group of one to three taps added last.
template <bool One, class Src>
inline __m128 maOutputs(const Src& src, size_t k, const float* ma, int n) noexcept {
  auto p = [&](int j) {
    const size_t i = k + static_cast<size_t>(n - j);
    const __m128 x = One ? src.one(i) : src.four(i);
    return _mm_mul_ps(x, _mm_load_ps(ma + 4 * j));
  };
  if (n == 1) return _mm_add_ps(p(1), p(0));
  if (n == 2) return _mm_add_ps(_mm_add_ps(p(2), p(1)), p(0));
  if (n == 0) return p(0);
  int j = n;
  __m128 s = _mm_add_ps(_mm_add_ps(p(j), p(j - 1)), _mm_add_ps(p(j - 2), p(j - 3)));
  for (j -= 4; j >= 3; j -= 4) {
    s = _mm_add_ps(s, _mm_add_ps(_mm_add_ps(p(j), p(j - 1)), _mm_add_ps(p(j - 2), p(j - 3))));
  }
  switch (j + 1) {
    case 1: return _mm_add_ps(s, p(0));
    case 2: return _mm_add_ps(s, _mm_add_ps(p(1), p(0)));
    case 3: return _mm_add_ps(s, _mm_add_ps(_mm_add_ps(p(2), p(1)), p(0)));
    default: return s;
  }
}

// The form for a float source off a 4-byte boundary: one product at a time
// from the oldest, starting at 0.
template <bool One, class Src>
inline __m128 maOutputsSerial(const Src& src, size_t k, const float* ma, int n) noexcept {
  __m128 s = _mm_setzero_ps();
  for (int j = n; j >= 0; --j) {
    const size_t i = k + static_cast<size_t>(n - j);
    const __m128 x = One ? src.one(i) : src.four(i);
    s = _mm_add_ps(s, _mm_mul_ps(x, _mm_load_ps(ma + 4 * j)));
  }
  return s;
}

template <bool Serial, class Src>
inline void maPassWith(const Src& src, float* w, int len, const float* ma, int n) noexcept {
  const size_t count = static_cast<size_t>(len);
  size_t k = 0;
  for (; k + 8 <= count; k += 8) {
    const __m128 a = Serial ? maOutputsSerial<false>(src, k, ma, n) : maOutputs<false>(src, k, ma, n);
    const __m128 b = Serial ? maOutputsSerial<false>(src, k + 4, ma, n) : maOutputs<false>(src, k + 4, ma, n);
    _mm_storeu_ps(w + k, a);
    _mm_storeu_ps(w + k + 4, b);
  }
  for (; k + 4 <= count; k += 4) {
    _mm_storeu_ps(w + k, Serial ? maOutputsSerial<false>(src, k, ma, n) : maOutputs<false>(src, k, ma, n));
  }
  for (; k < count; ++k) {
    const __m128 v = Serial ? maOutputsSerial<true>(src, k, ma, n) : maOutputs<true>(src, k, ma, n);
    storeFloat(w + k, _mm_cvtss_f32(v));
  }
}

// The order-N pass, the fixed forms of N = 1 and 2 inlined as constants so
// their loops carry no branch.
template <class Src>
inline void maPass(const Src& src, float* w, int len, const float* ma, int n, bool serial) noexcept {
  if (n == 1) {
    maPassWith<false>(src, w, len, ma, 1);
  } else if (n == 2) {
    maPassWith<false>(src, w, len, ma, 2);
  } else if (serial) {
    maPassWith<true>(src, w, len, ma, n);
  } else {
    maPassWith<false>(src, w, len, ma, n);
  }
}

// ---- AR pass: y[N + k] = sum over j of cj y[N + k - j] + w[k] ------------

// Float outputs, every one stored.
struct FloatSink {
  float* y;
  void four(size_t n, __m128 v, bool /*last*/) const noexcept { _mm_storeu_ps(y + n, v); }
  void one(size_t n, float v) const noexcept { storeFloat(y + n, v); }
  static constexpr bool kStoresEveryFloat = true;
};

// Groups of four outputs by the look-ahead rows, the past outputs of each
// group taken from the group before (in registers) and, from the fifth past
// output on, from memory; then the last len mod 4 outputs by the plain
// recursion. y[0 .. N-1] are the outputs before the pass; a sink that does
// not store every float keeps N <= 4.
template <int Fixed, class Sink>
inline void arPassWith(const float* work, const float* y, int len, const float* ar, int nRuntime,
                       const Sink& sink) noexcept {
  const int n = Fixed > 0 ? Fixed : nRuntime;
  const size_t nn = static_cast<size_t>(n);
  const size_t count = static_cast<size_t>(len);
  // Lane 3 the newest past output, lane 0 the fourth newest.
  float init[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < n && i < 4; ++i) init[3 - i] = loadFloat(y + (nn - 1 - static_cast<size_t>(i)));
  __m128 prev = _mm_loadu_ps(init);
  const __m128 t0 = _mm_load_ps(ar + 4 * nn);
  const __m128 t1 = _mm_load_ps(ar + 4 * nn + 4);
  const __m128 t2 = _mm_load_ps(ar + 4 * nn + 8);
  size_t k = 0;
  for (; k + 4 <= count; k += 4) {
    const size_t pos = nn + k;  // index of the group's first output
    const __m128 m = _mm_loadu_ps(work + k);
    const __m128 m0 = _mm_mul_ps(broadcast<0>(m), t0);
    const __m128 m1 = _mm_mul_ps(broadcast<1>(m), t1);
    const __m128 m2 = _mm_mul_ps(broadcast<2>(m), t2);
    auto p = [&](int i) {
      const __m128 past = i < 4 ? broadcastLane(prev, 3 - i)
                                : _mm_set1_ps(loadFloat(y + (pos - 1 - static_cast<size_t>(i))));
      return _mm_mul_ps(past, _mm_load_ps(ar + 4 * i));
    };
    __m128 out;
    if (n == 1) {
      out = _mm_add_ps(_mm_add_ps(p(0), m0), _mm_add_ps(_mm_add_ps(m1, m2), m));
    } else if (n == 2) {
      out = _mm_add_ps(_mm_add_ps(p(1), p(0)), _mm_add_ps(_mm_add_ps(m0, m1), _mm_add_ps(m2, m)));
    } else if (n == 3) {
      out = _mm_add_ps(_mm_add_ps(_mm_add_ps(p(2), p(1)), m), _mm_add_ps(_mm_add_ps(p(0), m0), _mm_add_ps(m1, m2)));
    } else if (n == 4) {
      out = _mm_add_ps(_mm_add_ps(_mm_add_ps(p(3), p(2)), _mm_add_ps(p(1), p(0))),
                       _mm_add_ps(_mm_add_ps(m0, m1), _mm_add_ps(m2, m)));
    } else {
      __m128 s = _mm_setzero_ps();
      int rem = n;
      for (; rem > 4; rem -= 4) {
        s = _mm_add_ps(s, _mm_add_ps(_mm_add_ps(p(rem - 1), p(rem - 2)), _mm_add_ps(p(rem - 3), p(rem - 4))));
      }
      switch (rem) {
        case 1:
          out = _mm_add_ps(s, _mm_add_ps(_mm_add_ps(_mm_add_ps(p(0), m0), m), _mm_add_ps(m1, m2)));
          break;
        case 2:
          out = _mm_add_ps(s, _mm_add_ps(_mm_add_ps(p(1), p(0)), _mm_add_ps(_mm_add_ps(m0, m1), _mm_add_ps(m2, m))));
          break;
        case 3:
          out = _mm_add_ps(_mm_add_ps(s, m),
                           _mm_add_ps(_mm_add_ps(m1, m2), _mm_add_ps(_mm_add_ps(p(2), p(1)), _mm_add_ps(p(0), m0))));
          break;
        default:
          out = _mm_add_ps(s, _mm_add_ps(_mm_add_ps(_mm_add_ps(p(3), p(2)), _mm_add_ps(p(1), p(0))),
                                         _mm_add_ps(_mm_add_ps(m0, m1), _mm_add_ps(m2, m))));
          break;
      }
    }
    sink.four(pos, out, k + 8 > count);
    prev = out;
  }
  if (k == count) return;
  // The plain recursion for the rest; the four newest outputs come from
  // registers, older ones from memory.
  float last[4];
  _mm_storeu_ps(last, prev);
  auto c = [&](int j) { return ar[4 * (j - 1)]; };
  for (; k < count; ++k) {
    const size_t pos = nn + k;
    auto yj = [&](int j) { return j <= 4 ? last[4 - j] : loadFloat(y + (pos - static_cast<size_t>(j))); };
    const float m = loadFloat(work + k);
    float out;
    if (n == 1) {
      out = c(1) * yj(1) + m;
    } else if (n == 2) {
      out = c(1) * yj(1) + (m + c(2) * yj(2));
    } else if (n == 3) {
      out = (c(1) * yj(1) + c(2) * yj(2)) + (m + c(3) * yj(3));
    } else if (n == 4) {
      out = (c(1) * yj(1) + c(2) * yj(2)) + ((c(3) * yj(3) + c(4) * yj(4)) + m);
    } else {
      float s = 0.0f;
      for (int j = n; j >= 1; --j) s = s + c(j) * yj(j);
      out = s + m;
    }
    sink.one(pos, out);
    last[0] = last[1];
    last[1] = last[2];
    last[2] = last[3];
    last[3] = out;
  }
}

template <class Sink>
inline void arPass(const float* work, const float* y, int len, const float* ar, int n, const Sink& sink) noexcept {
  switch (n) {
    case 1: arPassWith<1>(work, y, len, ar, 1, sink); break;
    case 2: arPassWith<2>(work, y, len, ar, 2, sink); break;
    case 3: arPassWith<3>(work, y, len, ar, 3, sink); break;
    case 4: arPassWith<4>(work, y, len, ar, 4, sink); break;
    default: arPassWith<0>(work, y, len, ar, n, sink); break;
  }
}

}  // namespace iir
}  // namespace nrx

#endif
