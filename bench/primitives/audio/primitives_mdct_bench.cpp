// The MDCT beside two anchors. (a): the same fold, pre-twiddle and
// post-twiddle as plain loops (own translation unit, -O3 -msse4.1) around
// an FFTW single-precision in-place plan of N/4 points, planned with
// FFTW_MEASURE outside the timed loop. (b): libavutil's float MDCT of
// length N/2, the inverse with its full output. Single thread, with a caller's work buffer.
// Also timed: the library's complex FFT of N/4 points alone (its share of
// the transform), the pre- plus post-twiddle kernels alone against the
// anchor's loops, and the 12- and 36-point paths against an O(N^2) loop
// with precomputed cosines.
//
// Targets (ratios in one run): both directions at 2048 and 256 within 2.5x
// of anchor (a)'s time; the twiddle kernels at least 1.5x faster than the
// plain loops; the 12- and 36-point paths at least 3x faster than the
// O(N^2) loop. FFTW picks its code by the processor (AVX2, AVX-512) while
// these kernels are fixed 128-bit SSE, so the ratio to FFTW moves between
// machines; the context records the processor.
//
// Measured on an AMD EPYC with AVX2 and without AVX-512 (FFTW ran its AVX2
// code; a shared machine, load average about 30 on 15 cores, one pinned
// core, medians of 5 rounds), anchor (a)'s time over ours, forward /
// inverse, with the plain loops (fftw) and with the SSE fold and twiddle
// loops (fftw_sse):
//   N = 2048  fftw 1.66 / 1.70   fftw_sse 0.92 / 0.98
//   N = 256   fftw 2.06 / 2.16   fftw_sse 1.22 / 1.31
//   N = 512   fftw 2.05 / 1.91   fftw_sse 1.16 / 1.13
//   N = 64    fftw 2.42 / 2.61   fftw_sse 1.66 / 1.83
//   N = 8192  fftw 1.44 / 1.45   fftw_sse 0.85 / 0.88
//   twiddle kernels against the plain loops: 3.56 / 3.89 at 2048, 3.60 /
//   3.73 at 256 (against the SSE loops 1.39 / 1.52 and 1.37 / 1.57); the
//   FFT of N/4 points is 66% of the forward transform at 2048, 56% at 256,
//   60% at 512, 46% at 64, 70% at 8192
//   12 points 2.13 / 3.76, 36 points 8.00 / 5.13 against the O(N^2) loop
//   (the forward 12-point path is bound by the latency of its chain of a
//   3-point DFT between two twiddles)
// Anchor (b), libavutil 57.28 with its AVX2 code, on the same machine at
// rest, its time over ours, forward / inverse:
//   N = 2048  1.59 / 1.59    256  1.66 / 1.72    512  1.66 / 1.69
//   N = 64    2.19 / 2.21    8192 1.46 / 1.46
#include <benchmark/benchmark.h>

#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bench/MachineContext.h"
#include "bench/RatioReporter.h"
#include "bench/primitives/audio/mdct_anchors/AvtxMdct.h"
#include "bench/primitives/audio/mdct_anchors/MdctAnchors.h"
#include "primitives/audio/MdctContext.h"

namespace {

// A context built by InitAlloc and an aligned work buffer of its size.
class Library {
 public:
  Library(int n, bool forward) : mN(n), mForward(forward) {
    int work = 0;
    if (forward) {
      if (nrxsMDCTFwdInitAlloc_32f(&mFwd, n) != nrxStatusOk) std::abort();
      nrxsMDCTFwdGetBufSize_32f(mFwd, &work);
    } else {
      if (nrxsMDCTInvInitAlloc_32f(&mInv, n) != nrxStatusOk) std::abort();
      nrxsMDCTInvGetBufSize_32f(mInv, &work);
    }
    mBuffer = nrxsMalloc_8u(work);
  }
  ~Library() {
    nrxsFree(mBuffer);
    if (mFwd != nullptr) nrxsMDCTFwdFree_32f(mFwd);
    if (mInv != nullptr) nrxsMDCTInvFree_32f(mInv);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  void run(const float* src, float* dst) const {
    if (mForward) {
      nrxsMDCTFwd_32f(src, dst, mFwd, mBuffer);
    } else {
      nrxsMDCTInv_32f(src, dst, mInv, mBuffer);
    }
  }
  const nrx::mdct::Header& header() const {
    return *reinterpret_cast<const nrx::mdct::Header*>(mForward ? static_cast<const void*>(mFwd)
                                                                : static_cast<const void*>(mInv));
  }
  // The pre- and post-twiddle kernels alone on the work buffer.
  void twiddles(const float* src, float* dst) const {
    const nrx::mdct::Header& h = header();
    float* w = reinterpret_cast<float*>(mBuffer);
    if (mForward) {
      nrxs_MDCTFwdPreProcPow2_32f(src, w, mN, h.twiddles);
      nrxs_MDCTFwdPostProcPow2_32f(w, dst, mN, h.twiddles);
    } else {
      nrxs_MDCTInvPreProcPow2_32f(src, w, mN, h.twiddles);
      nrxs_MDCTInvPostProcPow2_32f(w, dst, mN, h.twiddles);
    }
  }
  void fft() const {
    nrx32fc* z = reinterpret_cast<nrx32fc*>(mBuffer);
    nrxsFFTFwd_CToC_32fc(z, z, header().fftContext, mBuffer + 2 * static_cast<size_t>(mN));
  }

 private:
  int mN;
  bool mForward;
  nrxsMDCTFwdContext_32f* mFwd = nullptr;
  nrxsMDCTInvContext_32f* mInv = nullptr;
  uint8_t* mBuffer = nullptr;
};

// 64-byte aligned storage: libavutil's kernels require aligned arrays.
template <typename T>
struct Aligned64 {
  using value_type = T;
  Aligned64() = default;
  template <typename U>
  Aligned64(const Aligned64<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(64))); }
  void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(64)); }
  bool operator==(const Aligned64&) const { return true; }
  bool operator!=(const Aligned64&) const { return false; }
};
using Floats = std::vector<float, Aligned64<float>>;

Floats signal(size_t n) {
  std::mt19937 rng(static_cast<uint32_t>(n));
  Floats v(n);
  for (float& x : v) x = std::uniform_real_distribution<float>(-1.0f, 1.0f)(rng);
  return v;
}

enum class Case {
  kLibrary,
  kAnchor,
  kAnchorSse,
  kAvtx,
  kLibraryTwiddles,
  kAnchorTwiddles,
  kAnchorTwiddlesSse,
  kLibraryFft,
  kDirect
};

void Run(benchmark::State& state, int n, bool forward, Case c) {
  const size_t in = static_cast<size_t>(forward ? n : n / 2);
  const size_t out = static_cast<size_t>(forward ? n / 2 : n);
  const Floats x = signal(in);
  Floats y(out);
  const Library library(n, forward);
  std::unique_ptr<mdctbench::FftwMdct> fftw;
  std::unique_ptr<mdctbench::DirectMdct> direct;
  std::unique_ptr<mdctbench::AvtxMdct> avtx;
  if (c == Case::kAnchor || c == Case::kAnchorTwiddles || c == Case::kAnchorSse || c == Case::kAnchorTwiddlesSse) fftw = std::make_unique<mdctbench::FftwMdct>(n, forward);
  if (c == Case::kAvtx) avtx = std::make_unique<mdctbench::AvtxMdct>(n, forward);
  if (c == Case::kDirect) direct = std::make_unique<mdctbench::DirectMdct>(n, forward);
  for (auto _ : state) {
    switch (c) {
      case Case::kLibrary:
        library.run(x.data(), y.data());
        break;
      case Case::kAnchor:
        fftw->run(x.data(), y.data());
        break;
      case Case::kAnchorSse:
        fftw->runSse(x.data(), y.data());
        break;
      case Case::kAvtx:
        avtx->run(x.data(), y.data());
        break;
      case Case::kAnchorTwiddlesSse:
        fftw->preSse(x.data());
        fftw->postSse(y.data());
        break;
      case Case::kLibraryTwiddles:
        library.twiddles(x.data(), y.data());
        break;
      case Case::kAnchorTwiddles:
        fftw->pre(x.data());
        fftw->post(y.data());
        break;
      case Case::kLibraryFft:
        library.fft();
        break;
      case Case::kDirect:
        direct->run(x.data(), y.data());
        break;
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}

// The anchors compute the same transform: a check before any timing.
bool anchorsAgree(int n, bool forward) {
  const size_t in = static_cast<size_t>(forward ? n : n / 2);
  const size_t out = static_cast<size_t>(forward ? n / 2 : n);
  const Floats x = signal(in);
  Floats a(out), b(out);
  const Library library(n, forward);
  library.run(x.data(), a.data());
  if (n == 12 || n == 36) {
    mdctbench::DirectMdct(n, forward).run(x.data(), b.data());
  } else {
    mdctbench::FftwMdct(n, forward).run(x.data(), b.data());
  }
  double worst = 0;
  double scale = 0;
  for (size_t i = 0; i < out; ++i) {
    worst = std::fmax(worst, std::fabs(static_cast<double>(a[i]) - b[i]));
    scale = std::fmax(scale, std::fabs(static_cast<double>(b[i])));
  }
  if (worst > 1e-4 * scale) return false;
  if (n == 12 || n == 36) return true;
  // The hand-vectorised passes compute every value as the plain ones do.
  Floats c(out);
  mdctbench::FftwMdct(n, forward).runSse(x.data(), c.data());
  mdctbench::FftwMdct(n, forward).run(x.data(), b.data());
  for (size_t i = 0; i < out; ++i) {
    if (c[i] != b[i]) return false;
  }
  // libavutil scales and signs its transform its own way: it must agree
  // with ours up to one factor, fitted by least squares.
  mdctbench::AvtxMdct(n, forward).run(x.data(), b.data());
  double ab = 0, bb = 0;
  for (size_t i = 0; i < out; ++i) {
    ab += static_cast<double>(a[i]) * b[i];
    bb += static_cast<double>(b[i]) * b[i];
  }
  const double k = bb > 0 ? ab / bb : 0;
  worst = 0;
  for (size_t i = 0; i < out; ++i) worst = std::fmax(worst, std::fabs(a[i] - k * b[i]));
  return k != 0 && worst <= 1e-4 * scale;
}

}  // namespace

int main(int argc, char** argv) {
  qastbench::addMachineContext();
  qastbench::RatioReporter reporter;
  for (int n : {2048, 256, 512, 64, 8192, 12, 36}) {
    for (bool forward : {true, false}) {
      if (!anchorsAgree(n, forward)) {
        std::fprintf(stderr, "N = %d %s differs from its anchor\n", n, forward ? "forward" : "inverse");
        return 1;
      }
      const std::string name = std::string(forward ? "Fwd/" : "Inv/") + std::to_string(n);
      auto reg = [&](const char* what, Case c) {
        benchmark::RegisterBenchmark((name + "/" + what).c_str(), Run, n, forward, c);
      };
      reg("nrxs", Case::kLibrary);
      if (n == 12 || n == 36) {
        reg("anchor_direct", Case::kDirect);
        reporter.addPair(name + "/nrxs", name + "/anchor_direct", 3.0);
        continue;
      }
      reg("anchor_fftw", Case::kAnchor);
      reg("anchor_fftw_sse", Case::kAnchorSse);
      reg("anchor_avtx", Case::kAvtx);
      reg("nrxs_twiddles", Case::kLibraryTwiddles);
      reg("anchor_twiddles", Case::kAnchorTwiddles);
      reg("anchor_twiddles_sse", Case::kAnchorTwiddlesSse);
      const bool goal = n == 2048 || n == 256;
      reporter.addPair(name + "/nrxs", name + "/anchor_fftw", goal ? 1.0 / 2.5 : 0);
      reporter.addPair(name + "/nrxs", name + "/anchor_fftw_sse");
      reporter.addPair(name + "/nrxs", name + "/anchor_avtx");
      reporter.addPair(name + "/nrxs_twiddles", name + "/anchor_twiddles", 1.5);
      reporter.addPair(name + "/nrxs_twiddles", name + "/anchor_twiddles_sse");
      if (forward) {
        reg("nrxs_fft_quarter", Case::kLibraryFft);
        // The FFT's share of the transform: its rate over the whole's.
        reporter.addPair(name + "/nrxs", name + "/nrxs_fft_quarter");
      }
    }
  }
  return qastbench::runBenchmarks(argc, argv, reporter);
}
