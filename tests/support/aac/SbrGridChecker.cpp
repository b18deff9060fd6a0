/*
 * Checks an SBR frame grid against the limits of its bitstream fields and rebuilds the envelope
 * borders a decoder would derive from them. Faults are collected as messages and checking goes on,
 * except after a bad envelope count or frame class, where nothing further can be derived. The
 * borders stored in the grid are then tested on their own.
 */
#include "tests/support/aac/SbrGridChecker.h"

namespace nrxtest::aac {

namespace {

// The relative border a decoder reads from the writer's 2-bit field.
int decoded(int length) { return 2 * ((length - 2) / 2) + 2; }

// Smallest width that holds numEnv + 1 values: 1 envelope needs 1 bit, 2 or 3 need 2, and 4 or 5
// need 3.
int pointerBits(int numEnv) {
  int bits = 0;
  while ((1 << bits) < numEnv + 1) ++bits;
  return bits;
}

}  // namespace

SbrGridCheck checkSbrGrid(const SbrFrameGrid& g) {
  SbrGridCheck c;
  auto fail = [&](const std::string& what) { c.errors.push_back(what); };
  const int n = g.numEnv;
  // Must come first, because n sizes the border list and divides the FIXFIX spacing.
  if (n < 1 || n > 5) {
    fail("numEnv " + std::to_string(n));
    return c;
  }
  std::vector<int> b(static_cast<size_t>(n + 1));
  // Returns the length as decoded, so 5 counts as 4 and 9 as 8, and later borders build on that
  // value. A length other than 2, 4, 6 or 8 is noted separately from the range error, along with
  // whether it occurred only at the end of relBord0.
  auto relative = [&](int v, bool lastOfRelBord0) {
    if (v != 2 && v != 4 && v != 6 && v != 8) {
      c.oddRelative = true;
      if (!lastOfRelBord0) c.oddRelativeOnlyLastOfRelBord0 = false;
    }
    if (v < 2 || v > 9) fail("relative border " + std::to_string(v) + " outside the 2-bit field");
    return decoded(v);
  };
  switch (g.frameClass) {
    case sbrFixFix:
      if (n != 1 && n != 2) fail("FIXFIX with " + std::to_string(n) + " envelopes");
      for (int e = 0; e <= n; ++e) b[static_cast<size_t>(e)] = 16 * e / n;
      break;
    case sbrFixVar:
      if (g.numRel > 3 || g.numRel != n - 1) fail("FIXVAR numRel " + std::to_string(g.numRel));
      if (g.absBord < 16 || g.absBord > 19) fail("FIXVAR absBord " + std::to_string(g.absBord));
      b[static_cast<size_t>(n)] = g.absBord;
      // Works back from the trailing border: absBord 18 with lengths 4 and 2 gives 0, 12, 14, 18.
      // The bound on n - m keeps a wrong numRel inside the list.
      for (int m = 1; m <= g.numRel && n - m >= 0; ++m) {
        b[static_cast<size_t>(n - m)] = b[static_cast<size_t>(n - m + 1)] - relative(g.relBord[m - 1], false);
      }
      b[0] = 0;
      break;
    case sbrVarFix:
      if (g.numRel > 3 || g.numRel != n - 1) fail("VARFIX numRel " + std::to_string(g.numRel));
      if (g.absBord < 0 || g.absBord > 3) fail("VARFIX absBord " + std::to_string(g.absBord));
      b[0] = g.absBord;
      for (int e = 0; e < g.numRel && e + 1 <= n; ++e) {
        b[static_cast<size_t>(e + 1)] = b[static_cast<size_t>(e)] + relative(g.relBord[e], false);
      }
      b[static_cast<size_t>(n)] = 16;
      break;
    case sbrVarVar:
      if (g.numRel0 > 3 || g.numRel1 > 3 || g.numRel0 + g.numRel1 + 1 != n) fail("VARVAR relative counts");
      if (g.absBord0 < 0 || g.absBord0 > 3) fail("VARVAR absBord0 " + std::to_string(g.absBord0));
      if (g.absBord1 < 16 || g.absBord1 > 19) fail("VARVAR absBord1 " + std::to_string(g.absBord1));
      b[0] = g.absBord0;
      // Leading borders grow from the left and trailing ones from the right. With numRel0 +
      // numRel1 + 1 = n they fill the list exactly: 1 and 17 with lengths 4 and 6 give 1, 5, 11,
      // 17.
      for (int e = 0; e < g.numRel0 && e + 1 <= n; ++e) {
        b[static_cast<size_t>(e + 1)] = b[static_cast<size_t>(e)] + relative(g.relBord0[e], e == g.numRel0 - 1);
      }
      b[static_cast<size_t>(n)] = g.absBord1;
      for (int m = 1; m <= g.numRel1 && n - m >= 0; ++m) {
        b[static_cast<size_t>(n - m)] = b[static_cast<size_t>(n - m + 1)] - relative(g.relBord1[m - 1], false);
      }
      break;
    default:
      fail("frame class " + std::to_string(g.frameClass));
      return c;
  }
  c.decodedBorders = b;
  if (g.frameClass != sbrFixFix) {
    // Either limit may be the tighter one: 3 envelopes allow 0..3 by width, 4 envelopes 0..5 by
    // count.
    if (g.pointer < 0 || g.pointer >= (1 << pointerBits(n)) || g.pointer > n + 1) {
      fail("pointer " + std::to_string(g.pointer));
    }
  }
  for (int e = 1; e <= n; ++e) {
    if (g.envBorders[e] <= g.envBorders[e - 1]) fail("envelope borders do not increase");
  }
  if (g.envBorders[0] < 0 || g.envBorders[0] > 3) fail("leading border " + std::to_string(g.envBorders[0]));
  if (g.envBorders[n] < 16 || g.envBorders[n] > 19) fail("trailing border " + std::to_string(g.envBorders[n]));
  if (g.numNoiseEnv != (n == 1 ? 1 : 2)) fail("noise envelopes " + std::to_string(g.numNoiseEnv));
  for (int e = 1; e <= g.numNoiseEnv && e < 3; ++e) {
    if (g.noiseBorders[e] <= g.noiseBorders[e - 1]) fail("noise borders do not increase");
  }
  if (g.noiseBorders[0] != g.envBorders[0] || g.noiseBorders[g.numNoiseEnv] != g.envBorders[n]) {
    fail("noise borders do not span the envelopes");
  }
  return c;
}

}  // namespace nrxtest::aac
