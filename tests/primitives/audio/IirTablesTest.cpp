// Tap tables bit for bit against the filters' tap formulas, and the partial
// state a refused set-up leaves.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/support/audio/IirBuilders.h"
#include "tests/support/audio/IirModels.h"
#include "tests/support/audio/IirReference.h"
#include "tests/support/primitives/Compare.h"

namespace nrxtest {
namespace iir {
namespace {

// Header field offsets on this build.
constexpr size_t kTaps = 8, kDly = 16, kMa = 32, kAr = 40, kOne = 56, kWork = 64;

// The bytes are copied rather than converted, so the float has exactly the given pattern, down to
// the last bit. A memcpy is used because reading a uint32_t through a float pointer would be
// undefined behaviour.
float bitsToFloat(uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

TEST(IirRealTables, OrderOneByItsClosedForm) {
  const float taps[4] = {0.3f, 0.7f, 1.25f, 0.6f};
  RealBuilt b = buildReal(Kind::kDirect, taps, 1);
  ASSERT_EQ(b.status, nrxStatusOk);
  // With a0 = 1.25, r is 0.8 and c1 about -0.48, so the first row is roughly -0.48, 0.2304,
  // -0.1106, 0.0531, and each later row is the one above moved right by one. The comparison is on
  // bits and float multiplication is not associative, so the grouping c1 * (c1 * (...)) must stay:
  // regrouping can change the last bit.
  const float r = 1.0f / 1.25f;
  const float c1 = (0.0f - r) * 0.6f;
  const float expect[16] = {c1,   c1 * c1, c1 * (c1 * c1), c1 * (c1 * (c1 * c1)),
                            0.0f, c1,      c1 * c1,        c1 * (c1 * c1),
                            0.0f, 0.0f,    c1,             c1 * c1,
                            0.0f, 0.0f,    0.0f,           c1};
  EXPECT_TRUE(bitEqual(pointerAt(b.ctx, kAr), expect, 16));
  // Each normalised feed-forward tap fills a group of four: about 0.24 four times, then 0.56 four
  // times.
  const float ma[8] = {0.3f * r, 0.3f * r, 0.3f * r, 0.3f * r, 0.7f * r, 0.7f * r, 0.7f * r, 0.7f * r};
  EXPECT_TRUE(bitEqual(pointerAt(b.ctx, kMa), ma, 8));
}

TEST(IirRealTables, DetectorTapsAreStoredUnchanged) {
  const uint32_t bits[4] = {0x3EDE4196, 0xBEDE4196, 0x3F800000, 0x3E06F9AA};
  float taps[4];
  std::memcpy(taps, bits, sizeof bits);
  RealBuilt b = buildReal(Kind::kDirect, taps, 1);
  // taps[2] is the leading recursive tap, here 0x3F800000 or 1.0f, and it has no slot in the
  // stored list.
  const float stored[3] = {taps[0], taps[1], taps[3]};
  EXPECT_TRUE(bitEqual(pointerAt(b.ctx, kTaps), stored, 3));
  // This differs from taps[3] in the sign bit alone: with a leading tap of 1 the first entry is
  // the plain negation, without rounding.
  const float c1 = bitsToFloat(0xBE06F9AA);  // -0.13181177
  EXPECT_TRUE(bitEqual(pointerAt(b.ctx, kAr), &c1, 1));
}

TEST(IirRealTables, DirectFormOrdersTwoToNine) {
  for (int n = 2; n <= 9; ++n) {
    // The seed depends on n, so each order gets its own repeatable taps, and a failure can be
    // reproduced from the printed order.
    const std::vector<float> taps = randomDirectTaps(n, 300 + static_cast<uint32_t>(n));
    RealBuilt b = buildReal(Kind::kDirect, taps.data(), n);
    const DirectModel m = DirectModel::fromTaps(taps.data(), n);
    // The packed order is the same as for order one: the feed-forward taps, then the recursive
    // ones from a1 on, with a0 left out.
    std::vector<float> stored(m.b);
    stored.insert(stored.end(), m.a.begin() + 1, m.a.end());
    EXPECT_TRUE(bitEqual(pointerAt(b.ctx, kTaps), stored.data(), stored.size())) << n;
    EXPECT_TRUE(bitEqual(pointerAt(b.ctx, kAr), m.ar.data(), m.ar.size())) << n;
    std::vector<float> ma;
    for (float v : m.b) ma.insert(ma.end(), 4, v);
    EXPECT_TRUE(bitEqual(pointerAt(b.ctx, kMa), ma.data(), ma.size())) << n;
  }
}

TEST(IirRealTables, BiquadAndDirectFormISections) {
  const std::vector<float> taps = randomBiquadTaps(4, 17);
  RealBuilt bq = buildReal(Kind::kBiquad, taps.data(), 4);
  RealBuilt df = buildReal(Kind::kDf1, taps.data(), 4);
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // Input sections are six taps apart but stored ones five, since a0 is dropped. For k = 2 the
    // input starts at float 12, the stored taps at 10 and the direct-form-I table at 64. A wrong
    // stride would still pass for k = 0, which is why several sections are needed.
    const BiquadSectionTables t = biquadTables(taps.data() + 6 * k);
    EXPECT_TRUE(bitEqual(pointerAt(bq.ctx, kTaps) + 5 * k, t.taps.data(), 5));
    EXPECT_TRUE(bitEqual(pointerAt(bq.ctx, kMa) + 12 * k, t.ma.data(), 12));
    EXPECT_TRUE(bitEqual(pointerAt(bq.ctx, kAr) + 20 * k, t.ar.data(), 20));
    EXPECT_TRUE(bitEqual(pointerAt(bq.ctx, kOne) + 8 * k, t.one.data(), 8));
    EXPECT_TRUE(bitEqual(pointerAt(bq.ctx, kWork) + 32 * k, t.df1.data(), 32));
    EXPECT_TRUE(bitEqual(pointerAt(df.ctx, kTaps) + 5 * k, t.taps.data(), 5));
    EXPECT_TRUE(bitEqual(pointerAt(df.ctx, kWork) + 32 * k, t.df1.data(), 32));
  }
}

TEST(IirRealTables, OnePoleDirectFormITable) {
  // The filter is y[n] = x[n] + 0.5 y[n-1]. In rows of four, rows 2 to 5 hold the impulse response
  // 1, 0.5, 0.25, 0.125, starting one output later for each input. The last row is the share of
  // the previous output, 0.5 down to 0.0625. The remaining rows are zero because b1, b2 and a2 are
  // zero.
  const float taps[6] = {1, 0, 0, 1, -0.5f, 0};
  RealBuilt b = buildReal(Kind::kDf1, taps, 1);
  const float expect[32] = {0, 0, 0, 0,   0,    0,     0,      0,  1,   0.5f, 0.25f, 0.125f, 0, 1, 0.5f, 0.25f,
                            0, 0, 1, 0.5f, 0,    0,     0,      1,  0,   0,    0,     0,      0.5f, 0.25f, 0.125f,
                            0.0625f};
  const float* t = pointerAt(b.ctx, kWork);
  // EXPECT_EQ compares values, so a -0 in the table also passes as 0. The powers of two are exact,
  // so no rounding margin is needed.
  for (int i = 0; i < 32; ++i) EXPECT_EQ(t[i], expect[i]) << i;
}

TEST(IirRealTables, LeadingOneStoresTapsBitForBit) {
  const float taps[6] = {0.1f, -0.3f, 0.7f, 1.0f, 0.11f, -0.23f};
  RealBuilt b = buildReal(Kind::kDf1, taps, 1);
  const float stored[5] = {taps[0], taps[1], taps[2], taps[4], taps[5]};
  EXPECT_TRUE(bitEqual(pointerAt(b.ctx, kTaps), stored, 5));
  const float other[6] = {0.1f, -0.3f, 0.7f, 3.0f, 0.11f, -0.23f};
  // The new taps go into the context that is already set up, so this also shows that a later call
  // replaces the stored ones.
  ASSERT_EQ(nrxsIIRSetTaps_32f(other, b.ctx), nrxStatusOk);
  const float r = 1.0f / 3.0f;
  // The expected values multiply by the rounded reciprocal. Dividing by 3 instead can differ in
  // the last bit and would fail the bit comparison.
  const float scaled[5] = {0.1f * r, -0.3f * r, 0.7f * r, 0.11f * r, -0.23f * r};
  EXPECT_TRUE(bitEqual(pointerAt(b.ctx, kTaps), scaled, 5));
}

// Returns a copy, so a snapshot taken before a call is not affected by what the call writes.
std::vector<uint8_t> bytesOf(const RealBuilt& b) { return b.buffer; }

// The bytes behind the header up to the end of the regions, comparable
// between contexts in different buffers.
template <class B>
std::vector<uint8_t> regionBytes(const B& b, size_t header) {
  const uint8_t* a = reinterpret_cast<const uint8_t*>(b.ctx);
  // The context starts at some offset inside its buffer, and that offset can differ between two
  // buffers. Both cuts move with it: at offset 16 with a 96-byte header, 112 bytes are dropped in
  // front and 16 at the end. The result is thus always the buffer size less 32 and the header, and
  // equal contents compare equal. The offset must not exceed 32.
  const size_t skip = static_cast<size_t>(a - b.buffer.data()) + header;
  return std::vector<uint8_t>(b.buffer.begin() + static_cast<std::ptrdiff_t>(skip),
                              b.buffer.end() - static_cast<std::ptrdiff_t>(32 - (a - b.buffer.data())));
}

TEST(IirSetupFailures, DirectFormKeepsItsPreviousTapsAndNaNIsAccepted) {
  const std::vector<float> taps = randomDirectTaps(3, 5);
  RealBuilt b = buildReal(Kind::kDirect, taps.data(), 3);
  RealBuilt twin = buildReal(Kind::kDirect, taps.data(), 3);
  std::vector<float> bad = taps;
  for (float zero : {0.0f, -0.0f}) {
    // At order 3 the taps b0 to b3 fill indices 0 to 3, so index 4 is a0. Both signs of zero have
    // to be refused.
    bad[4] = zero;
    const std::vector<uint8_t> before = bytesOf(b);
    EXPECT_EQ(nrxsIIRSetTaps_32f(bad.data(), b.ctx), nrxStatusDivideByZero);
    // The whole buffer is compared, header included, so a refused call may not write even one
    // byte.
    EXPECT_EQ(bytesOf(b), before);
  }
  const std::vector<float> x = randomSignal(500, 2);
  std::vector<float> y1(500), y2(500);
  // Equal bytes are followed by equal behaviour: the context that saw two refusals must filter
  // like the twin that saw none.
  nrxsIIR_32f(x.data(), y1.data(), 500, b.ctx);
  nrxsIIR_32f(x.data(), y2.data(), 500, twin.ctx);
  EXPECT_TRUE(bitEqual(y1.data(), y2.data(), 500));

  // NaN compares unequal to zero, so it passes the zero check, and normalising by it then turns
  // the first stored tap into NaN.
  bad[4] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(nrxsIIRSetTaps_32f(bad.data(), b.ctx), nrxStatusOk);
  EXPECT_TRUE(std::isnan(pointerAt(b.ctx, kTaps)[0]));

  const std::vector<nrx32fc> ct = randomComplexDirectTaps(2, 9);
  ComplexBuilt c = buildComplex(Kind::kComplexDirect, ct.data(), 2);
  std::vector<nrx32fc> cbad = ct;
  cbad[3] = {0.0f, -0.0f};
  const std::vector<uint8_t> before = c.buffer;
  EXPECT_EQ(nrxsIIRSetTaps_32fc(cbad.data(), c.ctx), nrxStatusDivideByZero);
  EXPECT_EQ(c.buffer, before);
  // The square of 1e-30 underflows to zero in float, so a zero test on a float squared magnitude
  // would wrongly refuse this a0. One nonzero part is enough for it to be accepted.
  cbad[3] = {0.0f, 1e-30f};
  EXPECT_EQ(nrxsIIRSetTaps_32fc(cbad.data(), c.ctx), nrxStatusOk);
}

// A refused section k: the sections before it are new (taps and, for the
// real kinds, their direct-form-I tables); the rest of the context is as it
// was.
TEST(IirSetupFailures, CascadesStopAtTheRefusedSection) {
  const int sections = 4;
  const std::vector<float> first = randomBiquadTaps(sections, 1);
  const std::vector<float> second = randomBiquadTaps(sections, 2);
  for (Kind kind : {Kind::kBiquad, Kind::kDf1}) {
    for (int bad = 0; bad < sections; ++bad) {
      for (int which : {0, 3}) {  // b0 or a0
        SCOPED_TRACE(::testing::Message() << "section " << bad << " tap " << which);
        RealBuilt b = buildReal(kind, first.data(), sections);
        ASSERT_EQ(b.status, nrxStatusOk);
        // What the context must hold: the old one with the new sections
        // before k written over it.
        RealBuilt expect = buildReal(kind, first.data(), sections);
        float* et = const_cast<float*>(pointerAt(expect.ctx, kTaps));
        float* ew = const_cast<float*>(pointerAt(expect.ctx, kWork));
        // For bad = 0 the loop does not run and nothing may change. For bad = 2 it writes sections
        // 0 and 1, that is ten stored taps and 64 table floats. The other tables keep the values
        // from the first set.
        for (int k = 0; k < bad; ++k) {
          const BiquadSectionTables t = biquadTables(second.data() + 6 * k);
          std::memcpy(et + 5 * k, t.taps.data(), sizeof t.taps);
          std::memcpy(ew + 32 * k, t.df1.data(), sizeof t.df1);
        }
        std::vector<float> taps = second;
        // Section 2 with which = 3, for instance, clears index 15, the a0 of that section.
        taps[6 * bad + which] = 0.0f;
        EXPECT_EQ(nrxsIIRSetTaps_32f(taps.data(), b.ctx), nrxStatusDivideByZero);
        EXPECT_EQ(regionBytes(b, 96), regionBytes(expect, 96));
      }
    }
  }
  // Complex cascade: earlier sections' normalised taps new, no table changed.
  const std::vector<nrx32fc> c1 = randomComplexBiquadTaps(3, 3);
  const std::vector<nrx32fc> c2 = randomComplexBiquadTaps(3, 4);
  for (int which : {0, 3}) {
    ComplexBuilt c = buildComplex(Kind::kComplexBiquad, c1.data(), 3);
    std::vector<nrx32fc> taps = c2;
    // Index 6 starts the second of three sections, so the first is the one section accepted before
    // the refusal.
    taps[6 + which] = {0.0f, 0.0f};
    ComplexBuilt expect = buildComplex(Kind::kComplexBiquad, c1.data(), 3);
    EXPECT_EQ(nrxsIIRSetTaps_32fc(taps.data(), c.ctx), nrxStatusDivideByZero);
    const ComplexBiquadModel m = ComplexBiquadModel::fromTaps(c2.data(), 3);
    // Five complex values are the normalised taps of section 0. The model is built from the
    // unspoiled c2, which has the same first section as the refused set.
    std::memcpy(const_cast<float*>(pointerAt(expect.ctx, kTaps)), m.taps.data(), 5 * sizeof(nrx32fc));
    EXPECT_EQ(regionBytes(c, 128), regionBytes(expect, 128)) << which;
  }
}

TEST(IirComplexTables, DirectFormLayoutsForSmallOrders) {
  for (int n : {1, 2, 3, 5}) {
    SCOPED_TRACE(n);
    const std::vector<nrx32fc> taps = randomComplexDirectTaps(n, 400 + static_cast<uint32_t>(n));
    ComplexBuilt b = buildComplex(Kind::kComplexDirect, taps.data(), n);
    ASSERT_EQ(b.status, nrxStatusOk);
    const ComplexDirectModel m = ComplexDirectModel::fromTaps(taps.data(), n);
    EXPECT_TRUE(bitEqual(reinterpret_cast<const nrx32fc*>(pointerAt(b.ctx, kTaps)), m.taps.data(), m.taps.size()));
    EXPECT_TRUE(bitEqual(pointerAt(b.ctx, kMa), m.ma.data(), m.ma.size()));
    const float* ar = pointerAt(b.ctx, kAr);
    EXPECT_TRUE(bitEqual(ar, m.ar.data(), m.ar.size()));
    uint32_t fifth;
    // Rows are 16 floats long, so for n = 3 this is float 52, and the spare rows start at float
    // 64. Comparing the bits as an integer rules out -0, which a float comparison would accept.
    std::memcpy(&fifth, ar + 16 * n + 4, 4);
    EXPECT_EQ(fifth, 0u) << "row N's fifth float is +0";
    // Rows N + 1 and N + 2 are never written.
    const uint8_t* spare = reinterpret_cast<const uint8_t*>(ar + 16 * (n + 1));
    for (int i = 0; i < 128; ++i) EXPECT_EQ(spare[i], 0xCD) << i;
    // The one-sample table, an odd order's last block half filled.
    const float* one = pointerAt(b.ctx, kOne);
    for (size_t i = 0; i < m.one.size(); ++i) {
      // In the last 16 floats of an odd order, the third and fourth of each group of four keep the
      // fill pattern: offsets 0, 1, 4 and 5 are checked against the model, offsets 2, 3, 6 and 7
      // against the fill.
      const bool unwritten = n % 2 == 1 && i >= m.one.size() - 16 && (i - (m.one.size() - 16)) % 4 >= 2;
      if (unwritten) {
        uint32_t v;
        std::memcpy(&v, one + i, 4);
        EXPECT_EQ(v, 0xCDCDCDCDu) << i;
      } else {
        EXPECT_TRUE(bitEqual(one + i, &m.one[i], 1)) << i;
      }
    }
  }
}

TEST(IirComplexTables, NormalisationCases) {
  const nrx32fc z{0, 0};
  // a0 = (0, 2): r = (0, -0.5), so b0 = (1, 0) becomes (0, -0.5).
  const nrx32fc taps[4] = {{1, 0}, z, {0, 2}, z};
  // The reciprocal is the conjugate over the squared magnitude, (0, -2) / 4 = (0, -0.5). A
  // reciprocal without the conjugate would give +0.5 in the imaginary part.
  ComplexBuilt b = buildComplex(Kind::kComplexDirect, taps, 1);
  const nrx32fc* t = reinterpret_cast<const nrx32fc*>(pointerAt(b.ctx, kTaps));
  EXPECT_EQ(t[0].re, 0.0f);
  EXPECT_EQ(t[0].im, -0.5f);
  // a0 = (1, 0) keeps the taps.
  const nrx32fc same[6] = {{0.3f, -0.2f}, {0.1f, 0.7f}, {-0.4f, 0.25f}, {1, 0}, {0.5f, 0.5f}, {0.125f, -1}};
  ComplexBuilt s = buildComplex(Kind::kComplexDirect, same, 2);
  const nrx32fc* st = reinterpret_cast<const nrx32fc*>(pointerAt(s.ctx, kTaps));
  // same[3] is a0 and is left out, so six input taps become five stored ones.
  const nrx32fc expect[5] = {same[0], same[1], same[2], same[4], same[5]};
  EXPECT_TRUE(bitEqual(st, expect, 5));
}

TEST(IirComplexTables, BiquadSections) {
  const std::vector<nrx32fc> taps = randomComplexBiquadTaps(3, 12);
  ComplexBuilt b = buildComplex(Kind::kComplexBiquad, taps.data(), 3);
  ASSERT_EQ(b.status, nrxStatusOk);
  const ComplexBiquadModel m = ComplexBiquadModel::fromTaps(taps.data(), 3);
  // Each array is compared in one piece over its three sections, so the section strides are
  // checked along with the values.
  EXPECT_TRUE(bitEqual(reinterpret_cast<const nrx32fc*>(pointerAt(b.ctx, kTaps)), m.taps.data(), m.taps.size()));
  EXPECT_TRUE(bitEqual(pointerAt(b.ctx, kMa), m.ma.data(), m.ma.size()));
  EXPECT_TRUE(bitEqual(pointerAt(b.ctx, kAr), m.ar.data(), m.ar.size()));
  EXPECT_TRUE(bitEqual(pointerAt(b.ctx, kOne), m.one.data(), m.one.size()));
  (void)kDly;
}

}  // namespace
}  // namespace iir
}  // namespace nrxtest
