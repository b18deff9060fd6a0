// Bit-exact scalar models of the IIR filters' arithmetic, written from the
// filters' difference equations one float operation at a time, independent of the
// library's vector code. Every product and sum is its own rounding (the
// project builds without contraction).
#ifndef QAST_TESTS_SUPPORT_AUDIO_IIRMODELS_H
#define QAST_TESTS_SUPPORT_AUDIO_IIRMODELS_H

#include <nrx.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nrxtest {
namespace iir {

// ---- Real direct form ---------------------------------------------------

struct DirectModel {
  int n = 0;
  std::vector<float> b;   // b'0 .. b'N
  std::vector<float> a;   // a[k] = a'k, k = 1..N (a[0] unused)
  std::vector<float> c;   // c[k] = (0 - r) ak, k = 1..N
  std::vector<float> ar;  // 4 (N + 3) floats
  std::vector<float> d;   // N + 1 delays, the last always 0

  // From caller taps b0..bN, a0..aN (a0 not zero).
  static DirectModel fromTaps(const float* taps, int order);

  float step(float x);
  // The MA pass: the fixed forms of N = 1 and 2, and the one-product-at-a-
  // time form that the library uses for a source off a 4-byte boundary.
  void maPass(const float* x, float* w, int len, bool serial) const;
  // The AR pass: reads y[0..N-1], writes y[N..N+len-1].
  void arPass(const float* w, float* y, int len) const;
  // One block of at most 1024 samples through the block path, or sample by
  // sample up to 4N.
  void block(const float* x, float* y, int blk, bool serialMa);
  void filter(const float* x, float* y, int len, bool serialMa);
};

// ---- Real biquad cascade ------------------------------------------------

struct BiquadSectionTables {
  std::array<float, 5> taps;   // the direct-form-I set-up's taps
  std::array<float, 12> ma;
  std::array<float, 20> ar;
  std::array<float, 8> one;
  std::array<float, 32> df1;
};

// The direct-form-I set-up of one section (b0 and a0 not zero).
std::array<float, 5> df1Taps(const float* six);
std::array<float, 32> df1Table(const std::array<float, 5>& taps);
BiquadSectionTables biquadTables(const float* six);

// ---- Direct form I kernels ----------------------------------------------

// A section's taps, table and state x[n-2], x[n-1], y[n-2], y[n-1].
struct Df1Section {
  std::array<float, 5> taps;
  std::array<float, 32> table;
  std::array<float, 4> state{};
};

// One channel: steps until the destination is on a 16-byte boundary,
// blocks of four, tail steps. dstAddress is the destination's address.
void df1Kernel(Df1Section& s, const float* x, float* y, int len, uintptr_t dstAddress);
// Two channels, the prologue counted from the first destination only.
void df1Kernel2(Df1Section& s1, Df1Section& s2, const float* x1, const float* x2, float* y1, float* y2, int len,
                uintptr_t dst1Address);

// The cascade (section 0 from x, the rest in place on y).
void df1Cascade(std::vector<Df1Section>& sections, const float* x, float* y, int len, uintptr_t dstAddress);

// The real biquad cascade's block worker, with the section start read from
// the section's true input: sections of taps, delays d0, d1 each.
struct BiquadModel {
  std::vector<BiquadSectionTables> tables;
  std::vector<float> d;  // 2 per section
  static BiquadModel fromTaps(const float* taps, int numBq);
  void filter(const float* x, float* y, int len, uintptr_t dstAddress, bool firstFormEverywhere = false);
  float one(float x);
};

// Two biquad channels as the two-channel driver filters them.
void biquadPair(BiquadModel& m1, BiquadModel& m2, const float* x1, const float* x2, float* y1, float* y2, int len,
                uintptr_t dst1Address, uintptr_t dst2Address);

// ---- Complex ------------------------------------------------------------

struct ComplexDirectModel {
  int n = 0;
  std::vector<nrx32fc> taps;  // b'0..b'N, a'1..a'N
  std::vector<float> ma;      // 8 (N + 1)
  std::vector<float> ar;      // 16 (N + 1) written floats
  std::vector<float> one;     // 4 + 16 ceil(N / 2)
  std::vector<nrx32fc> d;     // N + 1

  static ComplexDirectModel fromTaps(const nrx32fc* taps, int order);
  // The scalar step (N <= 3).
  nrx32fc step(nrx32fc x);
};

struct ComplexBiquadModel {
  std::vector<nrx32fc> taps;  // five per section
  std::vector<float> ma;      // 24 per section
  std::vector<float> ar;      // 48 per section
  std::vector<float> one;     // 20 per section
  std::vector<nrx32fc> d;     // two per section

  static ComplexBiquadModel fromTaps(const nrx32fc* taps, int numBq);
  // The scalar step (numBq <= 4).
  nrx32fc step(nrx32fc x);
};

// ---- 16-bit output conversion -------------------------------------------

// y 2^-scaleFactor rounded in the current mode and saturated; NaN -32768.
int16_t convert16(float y, int scaleFactor);

}  // namespace iir
}  // namespace nrxtest

#endif
