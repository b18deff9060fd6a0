// A scalar model of the FFT tables and kernels, written from their rules
// one rounded single-precision operation at a time, as the bit-exact
// reference for the library's vector code. Bit reversal is computed by
// reversing bits, twiddle constants are picked by their values, and the
// radix-4 transform runs on a plain array in bit-reversed arrangement
// without chunks, so none of the library's shortcuts is shared.
#ifndef QAST_TESTS_SUPPORT_FFT_FFTMODEL_H
#define QAST_TESTS_SUPPORT_FFT_FFTMODEL_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fftmodel {

struct Cf {
  float re;
  float im;
};

enum class Direction { kForward, kInverse };
enum class Storage { kInterleaved, kSplit };

// The float of a bit pattern.
float fromBits(uint32_t b);

// rev_bits(v): the low `bits` bits of v in reverse order.
uint32_t reverseBits(uint32_t v, int bits);

// ---- Tables -------------------------------------------------------------

// The sine table of sine order `order` <= 10 taken from the fixed table
// with stride 2^(10 - order), its last entry 1.0.
std::vector<float> sineTableFromFixed(int order, const float* fixedTable);
// The float angles the computed sine table of order > 10 evaluates: entry
// j the sine of entry j for j <= N/8, the cosine above.
std::vector<float> sineTableAngles(int order);

std::vector<float> radix4Twiddles(int order, const float* sine, int sineOrder);
std::vector<float> realRecombination(int order, const float* sine, int sineOrder);
std::vector<float> ccsRecombination(int order, const float* sine, int sineOrder);
std::vector<uint32_t> bitRevNorm(int order);
std::vector<uint32_t> bitRevSwap(int order);
std::vector<uint32_t> bitRevLarge(int order, int h);

// ---- Kernels ------------------------------------------------------------

// The small kernel of 2^order points (order 0..5) for a storage form,
// direction and scaling, as the library's member of that name computes it.
std::vector<Cf> smallKernel(int order, Storage storage, Direction dir, bool scaled, float scale,
                            const std::vector<Cf>& x);

// The radix-4 natural-order kernel of len points (8 or 16..), with the
// radix-4 table of its order (twiddles unused for len 8).
std::vector<Cf> radix4Kernel(Direction dir, const std::vector<Cf>& x, const float* twiddles);

// ---- Real transforms ----------------------------------------------------

enum class RealLayout { kPerm, kPack, kCcs };

// The small real kernel of 2^order points (order 0..4): forward from N real
// values to Perm, inverse from Perm to N real values.
std::vector<float> smallRealKernel(int order, Direction dir, bool scaled, float scale, const std::vector<float>& x);

// The recombination kernels on n = z.size() complex values with the table
// of the real order log2(2n): forward in place, Z(1..n-1) to X(1..n-1);
// inverse X(1..n-1) of src to 2 Z(1..n-1) in a copy of dst. Element 0 is
// left as it is.
void realRecombine(std::vector<Cf>* z, const float* twiddles);
std::vector<Cf> ccsRecombine(const std::vector<Cf>& src, std::vector<Cf> dst, const float* twiddles);

// A real transform of 2^order points (order 0..18) as the public function
// of the layout computes it with a context whose tables come from the
// sine table given; scaled with `scale` when the direction's flag is set.
// Forward: x has N floats, the result N (CCS N + 2). Inverse: x is the
// packed spectrum, the result N floats.
std::vector<float> realTransform(int order, RealLayout layout, Direction dir, bool scaled, float scale,
                                 const std::vector<float>& x, const float* sine, int sineOrder);

}  // namespace fftmodel

#endif
