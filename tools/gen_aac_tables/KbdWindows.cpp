// The Kaiser-Bessel-derived window: for n = 0 .. N/2 - 1,
//   w[n] = sqrt(sum_{p=0..n} K(p) / sum_{p=0..N/2} K(p)),
//   K(p) = I0(pi alpha sqrt(1 - ((p - N/4) / (N/4))^2)),
// in double precision, each entry rounded once to float.
#include <cmath>
#include <string>
#include <vector>

#include "tools/gen_aac_tables/Generators.h"

namespace genaac {

namespace {

// The modified Bessel function of the first kind and order 0 by its series
// sum ((x/2)^k / k!)^2, summed until a term no longer changes the sum.
double besselI0(double x) {
  const double h = x / 2;
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1;; ++k) {
    term *= h * h / (static_cast<double>(k) * k);
    if (sum + term == sum) break;
    sum += term;
  }
  return sum;
}

std::vector<float> kbdHalf(int n, double alpha) {
  const double pi = 3.14159265358979323846;
  const double quarter = n / 4.0;
  std::vector<double> k(static_cast<size_t>(n / 2 + 1));
  for (int p = 0; p <= n / 2; ++p) {
    const double r = (p - quarter) / quarter;
    k[static_cast<size_t>(p)] = besselI0(pi * alpha * std::sqrt(1.0 - r * r));
  }
  double total = 0;
  for (double v : k) total += v;
  std::vector<float> w;
  double running = 0;
  for (int i = 0; i < n / 2; ++i) {
    running += k[static_cast<size_t>(i)];
    w.push_back(static_cast<float>(std::sqrt(running / total)));
  }
  return w;
}

}  // namespace

SourceFile kbdWindows() {
  SourceFile f("kbd_windows.cpp", "the definition of the Kaiser-Bessel-derived window (no data file)");
  struct Window {
    const char* name;
    int n;
    double alpha;
  };
  // Long windows take alpha 4 and short ones alpha 6; the SSR lengths are a
  // quarter of the normal ones.
  const Window windows[] = {
      {"KBD_long", 2048, 4}, {"KBD_short", 256, 6}, {"KBD_long_ssr", 512, 4}, {"KBD_short_ssr", 64, 6}};
  for (const Window& w : windows) {
    if (&w != windows) f.line();
    f.line("// N = " + std::to_string(w.n) + ", alpha " + std::to_string(static_cast<int>(w.alpha)) + ".");
    f.floatArray("extern \"C\" const float " + std::string(w.name) + "[" + std::to_string(w.n / 2) + "]",
                 kbdHalf(w.n, w.alpha));
  }
  return f;
}

}  // namespace genaac
