// The IIR filters beside their anchors: plain scalar loops built at -O3
// -msse4.1 in their own translation unit, and a general-purpose DSP
// library's IIR objects (created outside the timed loop). After the usual
// table it prints each case's speed as a ratio to each of its anchors, with
// the processor in the context, since only ratios from one run count.
//
// Targets against the plain loops: order 1 at least 1.5x at 1024 and 1.2x at
// 64 and 128; orders 2 and 4 at least 1.5x, order 8 1.0x, order 16 0.9x;
// direct form I and the biquad cascade 2x; the two-channel call 1.3x faster
// than two one-channel calls; the complex direct form 1.5x. Every real case
// at least as fast as the library anchor.
//
// The complex loops come twice: with std::complex<float> (its product
// checks for the infinite and NaN cases, so the taps stay scalar) and with
// every product written out (complex_tdf2_explicit, whose taps the
// compiler vectorises). Measured at 1024 samples on a shared AMD EPYC, one
// pinned core, medians of 5 rounds, the library's speed over each: order 2
// 2.47 / 2.76, order 8 19.8 / 1.63, two biquad sections 2.49 / 2.78; only
// order 8 changes much between the two, where the explicit loop's seven
// taps vectorise. Order 8 against the explicit loop was 1.31 while the MA
// pass called its per-step sum out of line and ran one step of two
// outputs at a time (11 cycles per output, now 8); at order 8 a call is
// about 96600 instructions against the loop's 150600, and the MA and AR
// passes take about 8 and 10 cycles per output.
#include <benchmark/benchmark.h>

#include <liquid/liquid.h>

#include <nrx.h>

#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/MachineContext.h"
#include "bench/RatioReporter.h"
#include "bench/primitives/audio/iir_anchors/IirAnchors.h"

namespace {

std::vector<float> signal(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float& x : v) x = u(rng);
  return v;
}

// A stable direct form of order n from n/2 conjugate pole pairs (and one
// real pole for odd n) of modulus 0.5 to 0.85; a0 = 1.
std::vector<float> directTaps(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> mod(0.5, 0.85), ang(0.2, 2.8);
  std::vector<std::complex<double>> poly{1.0};
  auto mulRoot = [&](std::complex<double> r) {
    std::vector<std::complex<double>> q(poly.size() + 1, 0.0);
    for (size_t i = 0; i < poly.size(); ++i) {
      q[i] += poly[i];
      q[i + 1] -= r * poly[i];
    }
    poly = q;
  };
  for (int i = 0; i + 2 <= n; i += 2) {
    const std::complex<double> r = std::polar(mod(rng), ang(rng));
    mulRoot(r);
    mulRoot(std::conj(r));
  }
  if (n % 2) mulRoot(mod(rng));
  std::vector<float> t;
  for (int i = 0; i <= n; ++i) t.push_back(static_cast<float>(0.1 + 0.05 * i));
  for (const auto& c : poly) t.push_back(static_cast<float>(c.real()));
  return t;
}

// Sections {b0, b1, b2, 1, a1, a2} with poles of modulus 0.6 to 0.9.
std::vector<float> biquadTaps(int sections, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> mod(0.6, 0.9), ang(0.2, 2.8);
  std::vector<float> t;
  for (int k = 0; k < sections; ++k) {
    const std::complex<double> p = std::polar(mod(rng), ang(rng));
    t.insert(t.end(), {0.3f, 0.2f, 0.1f, 1.0f, static_cast<float>(-2 * p.real()), static_cast<float>(std::norm(p))});
  }
  return t;
}

std::vector<float> fiveOf(const std::vector<float>& six) {
  std::vector<float> out;
  for (size_t k = 0; k + 6 <= six.size(); k += 6) out.insert(out.end(), {six[k], six[k + 1], six[k + 2], six[k + 4], six[k + 5]});
  return out;
}

// A context in memory of its own size, kept alive with the benchmark.
struct RealContext {
  std::vector<uint8_t> mem;
  nrxsIIRContext_32f* ctx = nullptr;
};

RealContext direct(const std::vector<float>& taps, int n) {
  RealContext c;
  int size = 0;
  nrxsIIRGetStateSize_32f(n, &size);
  c.mem.resize(static_cast<size_t>(size));
  nrxsIIRInit_32f(&c.ctx, taps.data(), n, nullptr, c.mem.data());
  return c;
}

RealContext cascade(const std::vector<float>& taps, int sections, bool df1) {
  RealContext c;
  int size = 0;
  if (df1) {
    nrxsIIRGetStateSize_BiQuad_DF1_32f(sections, &size);
  } else {
    nrxsIIRGetStateSize_BiQuad_32f(sections, &size);
  }
  c.mem.resize(static_cast<size_t>(size));
  if (df1) {
    nrxsIIRInit_BiQuad_DF1_32f(&c.ctx, taps.data(), sections, nullptr, c.mem.data());
  } else {
    nrxsIIRInit_BiQuad_32f(&c.ctx, taps.data(), sections, nullptr, c.mem.data());
  }
  return c;
}

using Body = std::function<void()>;

void timed(benchmark::State& state, const Body& body, int64_t samples) {
  for (auto _ : state) {
    body();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * samples);
}

// Everything a registered case needs, kept for the whole run.
struct Store {
  std::vector<std::vector<float>> floats;
  std::vector<RealContext> contexts;
  std::vector<iirfilt_rrrf> liquid;
};

}  // namespace

int main(int argc, char** argv) {
  qastbench::addMachineContext();
  qastbench::RatioReporter reporter;
  static Store store;
  store.floats.reserve(256);
  store.contexts.reserve(64);
  const std::vector<float> x4096 = signal(4096, 1);
  const std::vector<std::complex<float>> cx = [] {
    const std::vector<float> v = signal(2048, 2);
    std::vector<std::complex<float>> c(1024);
    for (size_t i = 0; i < 1024; ++i) c[i] = {v[2 * i], v[2 * i + 1]};
    return c;
  }();
  static std::vector<float> out(4096), out2(4096);

  auto add = [&](const std::string& name, int64_t samples, Body body, const std::vector<std::string>& anchors) {
    benchmark::RegisterBenchmark(name.c_str(), [body, samples](benchmark::State& s) { timed(s, body, samples); });
    for (const std::string& a : anchors) reporter.addPair(name, a);
  };

  // Real direct form: the detector's order 1 at three lengths, then orders
  // 2 to 16 at 1024.
  struct DirectCase {
    int n;
    int len;
  };
  const uint32_t detector[4] = {0x3EDE4196, 0xBEDE4196, 0x3F800000, 0x3E06F9AA};
  for (const DirectCase c : {DirectCase{1, 64}, DirectCase{1, 128}, DirectCase{1, 1024}, DirectCase{2, 1024},
                             DirectCase{4, 1024}, DirectCase{8, 1024}, DirectCase{16, 1024}}) {
    std::vector<float> taps(2 * static_cast<size_t>(c.n) + 2);
    if (c.n == 1) {
      std::memcpy(taps.data(), detector, sizeof detector);
    } else {
      taps = directTaps(c.n, 10 + static_cast<uint32_t>(c.n));
    }
    const std::string suffix = "/N" + std::to_string(c.n) + "/" + std::to_string(c.len);
    store.contexts.push_back(direct(taps, c.n));
    nrxsIIRContext_32f* ctx = store.contexts.back().ctx;
    const float* x = x4096.data();
    const int len = c.len;
    const std::string anchor = "tdf2_loop" + suffix, lib = "liquid_iirfilt" + suffix;
    store.floats.push_back(std::vector<float>(taps.begin(), taps.begin() + c.n + 1));
    const float* b = store.floats.back().data();
    store.floats.push_back(std::vector<float>(taps.begin() + c.n + 1, taps.end()));
    const float* a = store.floats.back().data();
    store.floats.push_back(std::vector<float>(static_cast<size_t>(c.n) + 1, 0.0f));
    float* d = store.floats.back().data();
    const int n = c.n;
    add(anchor, len, [=] { qastbench::tdf2(b, a, n, d, x, out.data(), len); }, {});
    store.liquid.push_back(iirfilt_rrrf_create(const_cast<float*>(b), static_cast<unsigned>(n + 1),
                                               const_cast<float*>(a), static_cast<unsigned>(n + 1)));
    iirfilt_rrrf q = store.liquid.back();
    add(lib, len, [=] { iirfilt_rrrf_execute_block(q, const_cast<float*>(x), static_cast<unsigned>(len), out.data()); }, {});
    add("nrxsIIR_32f" + suffix, len, [=] { nrxsIIR_32f(x, out.data(), len, ctx); }, {anchor, lib});
  }

  // Cascades at 4096: direct form I (1 and 4 sections), the biquad kind (4).
  for (const int sections : {1, 4}) {
    const std::vector<float> six = biquadTaps(sections, 20 + static_cast<uint32_t>(sections));
    store.floats.push_back(fiveOf(six));
    const float* five = store.floats.back().data();
    store.floats.push_back(std::vector<float>(4 * static_cast<size_t>(sections), 0.0f));
    float* st = store.floats.back().data();
    store.floats.push_back(std::vector<float>(2 * static_cast<size_t>(sections), 0.0f));
    float* dd = store.floats.back().data();
    const std::string suffix = "/" + std::to_string(sections) + "sos/4096";
    const float* x = x4096.data();
    add("df1_loop" + suffix, 4096, [=] { qastbench::df1Biquads(five, sections, st, x, out.data(), 4096); }, {});
    add("tdf2_biquads" + suffix, 4096, [=] { qastbench::tdf2Biquads(five, sections, dd, x, out.data(), 4096); }, {});
    std::vector<float> bs, as;
    for (int k = 0; k < sections; ++k) {
      bs.insert(bs.end(), {six[6 * k], six[6 * k + 1], six[6 * k + 2]});
      as.insert(as.end(), {1.0f, six[6 * k + 4], six[6 * k + 5]});
    }
    store.liquid.push_back(iirfilt_rrrf_create_sos(bs.data(), as.data(), static_cast<unsigned>(sections)));
    iirfilt_rrrf q = store.liquid.back();
    add("liquid_sos" + suffix, 4096,
        [=] { iirfilt_rrrf_execute_block(q, const_cast<float*>(x), 4096u, out.data()); }, {});
    store.contexts.push_back(cascade(six, sections, true));
    nrxsIIRContext_32f* df1 = store.contexts.back().ctx;
    add("nrxsIIR_32f_df1" + suffix, 4096, [=] { nrxsIIR_32f(x, out.data(), 4096, df1); },
        {"df1_loop" + suffix, "liquid_sos" + suffix});
    if (sections == 4) {
      store.contexts.push_back(cascade(six, sections, false));
      nrxsIIRContext_32f* bq = store.contexts.back().ctx;
      add("nrxsIIR_32f_biquad" + suffix, 4096, [=] { nrxsIIR_32f(x, out.data(), 4096, bq); },
          {"tdf2_biquads" + suffix, "liquid_sos" + suffix});
      // Two direct-form-I channels: one call of the pair beside two calls.
      store.contexts.push_back(cascade(six, sections, true));
      nrxsIIRContext_32f* c0 = store.contexts.back().ctx;
      store.contexts.push_back(cascade(six, sections, true));
      nrxsIIRContext_32f* c1 = store.contexts.back().ctx;
      add("two_nrxsIIR_32f_df1" + suffix, 2 * 4096,
          [=] {
            nrxsIIR_32f(x, out.data(), 4096, c0);
            nrxsIIR_32f(x, out2.data(), 4096, c1);
          },
          {});
      add("nrxsIIR_32f_P_df1x2" + suffix, 2 * 4096,
          [=] {
            const float* src[2] = {x, x};
            float* dst[2] = {out.data(), out2.data()};
            nrxsIIRContext_32f* ctx[2] = {c0, c1};
            nrxsIIR_32f_P(src, dst, 4096, 2, ctx);
          },
          {"two_nrxsIIR_32f_df1" + suffix, "df1_loop" + suffix});
    }
  }

  // Complex: direct forms of order 2 and 8, a cascade of two sections.
  static std::vector<std::vector<uint8_t>> cmem;
  static std::vector<std::vector<std::complex<float>>> cvec;
  static std::vector<std::complex<float>> cout(1024);
  cmem.reserve(8);
  cvec.reserve(16);
  for (const int n : {2, 8}) {
    const std::vector<float> t = directTaps(n, 30 + static_cast<uint32_t>(n));
    std::vector<nrx32fc> taps;
    for (size_t i = 0; i < t.size(); ++i) taps.push_back({t[i], 0.05f * static_cast<float>(i % 3)});
    taps[static_cast<size_t>(n) + 1] = {1.0f, 0.0f};
    int size = 0;
    nrxsIIRGetStateSize_32fc(n, &size);
    cmem.emplace_back(static_cast<size_t>(size));
    nrxsIIRContext_32fc* ctx = nullptr;
    nrxsIIRInit_32fc(&ctx, taps.data(), n, nullptr, cmem.back().data());
    cvec.emplace_back();
    for (int i = 0; i <= n; ++i) cvec.back().emplace_back(taps[i].re, taps[i].im);
    const std::complex<float>* b = cvec.back().data();
    cvec.emplace_back();
    for (int i = 0; i <= n; ++i) cvec.back().emplace_back(taps[n + 1 + i].re, taps[n + 1 + i].im);
    const std::complex<float>* a = cvec.back().data();
    cvec.emplace_back(static_cast<size_t>(n) + 1);
    std::complex<float>* d = cvec.back().data();
    const std::string suffix = "/N" + std::to_string(n) + "/1024";
    const std::complex<float>* x = cx.data();
    add("complex_tdf2_loop" + suffix, 1024, [=] { qastbench::tdf2Complex(b, a, n, d, x, cout.data(), 1024); }, {});
    add("complex_tdf2_explicit" + suffix, 1024,
        [=] { qastbench::tdf2ComplexExplicit(b, a, n, d, x, cout.data(), 1024); }, {});
    const nrx32fc* nx = reinterpret_cast<const nrx32fc*>(cx.data());
    nrx32fc* ny = reinterpret_cast<nrx32fc*>(cout.data());
    add("nrxsIIR_32fc" + suffix, 1024, [=] { nrxsIIR_32fc(nx, ny, 1024, ctx); },
        {"complex_tdf2_loop" + suffix, "complex_tdf2_explicit" + suffix});
  }
  {
    const std::vector<float> six = biquadTaps(2, 40);
    std::vector<nrx32fc> taps;
    for (float v : six) taps.push_back({v, 0.0f});
    int size = 0;
    nrxsIIRGetStateSize_BiQuad_32fc(2, &size);
    cmem.emplace_back(static_cast<size_t>(size));
    nrxsIIRContext_32fc* ctx = nullptr;
    nrxsIIRInit_BiQuad_32fc(&ctx, taps.data(), 2, nullptr, cmem.back().data());
    const std::string suffix = "/2sos/1024";
    const nrx32fc* nx = reinterpret_cast<const nrx32fc*>(cx.data());
    nrx32fc* ny = reinterpret_cast<nrx32fc*>(cout.data());
    // The anchor: each section as an order-2 complex loop.
    cvec.emplace_back();
    for (int k = 0; k < 2; ++k) {
      cvec.back().insert(cvec.back().end(), {six[6 * k], six[6 * k + 1], six[6 * k + 2], 1.0f, six[6 * k + 4], six[6 * k + 5]});
    }
    const std::complex<float>* s = cvec.back().data();
    cvec.emplace_back(6);
    std::complex<float>* d = cvec.back().data();
    const std::complex<float>* x = cx.data();
    add("complex_tdf2_loop" + suffix, 1024,
        [=] {
          qastbench::tdf2Complex(s, s + 3, 2, d, x, cout.data(), 1024);
          qastbench::tdf2Complex(s + 6, s + 9, 2, d + 3, cout.data(), cout.data(), 1024);
        },
        {});
    add("complex_tdf2_explicit" + suffix, 1024,
        [=] {
          qastbench::tdf2ComplexExplicit(s, s + 3, 2, d, x, cout.data(), 1024);
          qastbench::tdf2ComplexExplicit(s + 6, s + 9, 2, d + 3, cout.data(), cout.data(), 1024);
        },
        {});
    add("nrxsIIR_32fc_biquad" + suffix, 1024, [=] { nrxsIIR_32fc(nx, ny, 1024, ctx); },
        {"complex_tdf2_loop" + suffix, "complex_tdf2_explicit" + suffix});
  }

  const int rc = qastbench::runBenchmarks(argc, argv, reporter);
  for (iirfilt_rrrf q : store.liquid) iirfilt_rrrf_destroy(q);
  return rc;
}
